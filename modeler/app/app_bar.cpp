// The button bar "Qvl3", the creation and control panels and the global
// hotkeys.
#include <cstring>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/licht.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "platform/presenter.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/layout/layout.h"
#include "modeler/managers/managers.h"
#include "modeler/render/rlink.h"
#include "modeler/seq/seqman.h"
#include "modeler/tools/prim_requester.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "objects/classes/bezier.h"
#include "objects/classes/pol_generators.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"
#include "object_editors/bezier_panel.h"
#include "object_editors/pol_gen_panel.h"

namespace {

// Builds the bar and the panels it leads to, and routes their buttons and the hotkeys to the rest
// of the modeler. A bar button passes its index to app_bar_dispatch, which opens a panel or starts
// an action; a panel row passes its index to a select function, which opens a sub-panel, a
// requester or a manager. All windows are kept in the shared app state, and label order, index and
// slot must agree throughout. The main window has to exist before the panels and the bar are made,
// because both refer to it.
const char* const bar_labels[5] = {"Kontrolle", "Erzeugen", "Geometrie", "Display", "Render"};

// ---- Panel label tables -------------------------------------------------------
const char* const create_labels[] = {"Dreieck", "3D-Linie", "Polygon", "Bezier", "Material", "Lichtquelle"};
const char* const dreieck_labels[] = {"Quader", "Kugel",  "Torus",         "Tetra",  "Zylinder",
                                      "Schach", "Funkt.", "Bild->Gebirge", "3D-Text"};
const char* const bezier_labels[] = {"flach"};
const char* const linie_labels[] = {"Kreis", "Spirale"};
const char* const polygon_labels[] = {"Kreis"};
const char* const material_labels[] = {"Oberfläche", "Textur", "Nebel"};
const char* const licht_labels[] = {"Punkt", "Spot", "lokal", "LokalSpot"};
const char* const control_labels[] = {"Fenster", "Darstellung", "Tools"};
const char* const fenster_labels[] = {"Skala", "Koordinaten", "Sequenz"};
const char* const darstellung_labels[] = {"Ansicht", "Plotfarbe", "PlotModus"};
const char* const tools_labels[] = {"PKL     (shift p)", "Hira    (shift h)", "Material(shift m)"};

// Takes the array by reference, so the size comes from the type and a plain pointer does not
// compile; a label added to a table is counted by itself.
template <size_t N>
constexpr int count_of(const char* const (&)[N])
{
    return static_cast<int>(N);
}

void bar_close(TwinWindow*)
{
    // Only a close request that came by signal ends the program; for any other this does nothing.
    if (plat_close_by_signal())
        twin_quit();
}

// The index is the loop counter that app_create_bar gave the button, 0 to 4 in the order of
// bar_labels.
void bar_button(intptr_t index) { app_bar_dispatch(static_cast<int>(index)); }

// Shows a panel beside another one, or hides it when shown.
void toggle_beside(TwinWindow* panel, TwinWindow* beside)
{
    if (!panel)
        return;
    if (panel->open) {
        twin_close_window(panel);
        return;
    }
    // Puts the panel at the right edge of the one that leads to it, before it opens: a parent at x
    // = 100 that is 80 wide puts it at 180.
    if (beside)
        twin_move_window(panel, beside->x + beside->w, beside->y);
    twin_open_window(panel);
}

// ---- Close functions: each sub-panel first ends what it opened --------------
void panel_closed(TwinWindow*)
{
    if (plat_close_by_signal())
        twin_quit();
}
void dreieck_closed(TwinWindow* w)
{
    // The requesters opened from this panel end first; panel_closed then handles a close by
    // signal, as for every panel.
    prim_close_all_requesters();
    panel_closed(w);
}
void linie_closed(TwinWindow* w)
{
    pol_close_line_generators();
    panel_closed(w);
}
void polygon_closed(TwinWindow* w)
{
    pol2d_close_generator();
    panel_closed(w);
}
void bezier_closed(TwinWindow* w)
{
    bez_close_creation_panels();
    panel_closed(w);
}

// ---- Select functions ---------------------------------------------------------
void create_select(int index) { toggle_beside(app.create_subs[index], app.create_panel); }
void control_select(int index) { toggle_beside(app.control_subs[index], app.control_panel); }
void dreieck_select(int index)
{
    if (!prim_requester(index, nullptr))
        app_notice("Nicht geklappt");
}
void linie_select(int index)
{
    if (!pol_open_line_generator(index, nullptr))
        app_notice("Nicht geklappt");
}
// The panel has a single row, so the index is ignored and generator 0 is opened.
void polygon_select(int)
{
    if (!pol2d_open_generator(0, nullptr))
        app_notice("Nicht geklappt");
}
void bezier_select(int index)
{
    if (!bez_open_creation_panel(index, nullptr))
        app_notice("Nicht geklappt");
}
void fenster_select(int index)
{
    // Koordinaten and Sequenz have toggles of their own; the remaining row, Skala, goes to
    // dm_toggle_window with index 0.
    if (index == 1)
        edm_coord_window_toggle();
    else if (index == 2)
        seq_toggle_window();
    else
        dm_toggle_window(0, index);
}
void darstellung_select(int index) { dm_toggle_window(1, index); }
void tools_select(int index)
{
    // The rows are not in the order of the manager numbers: row 1, Hira, opens manager 2 and row
    // 2, Material, opens manager 1.
    static const int managers[3] = {0, 2, 1};  // PKL, HIRARCHIE, MATERIAL
    app_open_manager(managers[index]);
}
void material_select(int index) { app_create_material_at(index); }
void licht_select(int index) { app_create_light_at(index); }

// One row of the table in app_create_panels. slot is the address of the app field that receives
// the window, so a single loop can create and store them all.
struct PanelEntry {
    TwinWindow** slot;
    const char* title;
    const char* const* labels;
    int count;
    TwinCloseFn close;
    TreqChoiceFn select;
};

// ---- Hotkeys -------------------------------------------------------------------
TwinWindow* last_w_focus;

int key_space(int)
{
    // The main window gets the focus first, then the bar is opened or closed.
    if (app.main_window)
        twin_focus(app.main_window);
    dm_set_title(dm.nav_mode);
    if (app.bar_window) {
        if (app.bar_window->open)
            twin_close_window(app.bar_window);
        else
            twin_open_window(app.bar_window);
    }
    return 0;
}

// The next open window after the one this key focused last.
int key_w(int)
{
    if (!app.screen)
        return 0;
    // Closed windows are left out beforehand, so the step below can simply take the next entry.
    ListNode* open = nullptr;
    for (ListNode* n = app.screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->open)
            list_append(&open, n->data);
    }
    if (!open)
        return 0;
    // The remembered window is looked up by its address among the open ones; when it is closed or
    // gone, the search gives null and the round starts at the first.
    ListNode* at = last_w_focus ? list_find(reinterpret_cast<intptr_t>(last_w_focus), open) : nullptr;
    // Wraps at the end: with A, B and C open and B focused last, the key goes to C, then to A.
    ListNode* next = at && at->next ? at->next : open;
    last_w_focus = reinterpret_cast<TwinWindow*>(next->data);
    // The window was taken out of its node before this, because next belongs to the list freed
    // here.
    list_free(open);
    twin_focus(last_w_focus);
    return 0;
}

int key_layout_save(int)
{
    // The three layout keys differ only in the command number: 0 for 'X', 2 for 'x' and 3 for key
    // 24.
    layout_menu_command(0);
    return 0;
}
int key_layout_apply(int)
{
    layout_menu_command(2);
    return 0;
}
int key_layout_delete(int)
{
    layout_menu_command(3);
    return 0;
}
int key_hira(int)
{
    // The manager numbers in these keys are the indices of titles in app_open_manager: 0 PKL, 1
    // Material, 2 Hirarchie.
    app_open_manager(2);
    return 0;
}
int key_material(int)
{
    app_open_manager(1);
    return 0;
}
int key_pkl(int)
{
    app_open_manager(0);
    return 0;
}
int key_display(int)
{
    // Takes the same path as the bar's Display button, including its animation guard.
    app_bar_dispatch(3);
    return 0;
}
int key_all_to_front(int)
{
    if (!app.screen)
        return 0;
    // Works on a list of its own, so the second loop does not walk the screen's list while
    // twin_to_front acts on its windows.
    ListNode* open = nullptr;
    for (ListNode* n = app.screen->windows; n; n = n->next)
        if (reinterpret_cast<TwinWindow*>(n->data)->open)
            list_append(&open, n->data);
    for (ListNode* n = open; n; n = n->next)
        twin_to_front(reinterpret_cast<TwinWindow*>(n->data));
    list_free(open);
    return 0;
}

}  // namespace

// ---- The bar ----------------------------------------------------------------------

int app_create_bar(void)
{
    TwinScreen* s = app.screen;
    // Made at full screen size for now: the borders can be asked only of an existing window, and
    // the height depends on the number of rows.
    TwinWindow* w = twin_new_window(s, 0, 0, s->width, s->height, "Qvl3", bar_close, nullptr, 17);
    if (!w)
        return 0;
    int usable = s->width - twin_border(w, 2) - twin_border(w, 3);
    int widest = 0, tw = 0, th = 0;
    for (const char* label : bar_labels) {
        tdraw_text_size_screen(label, &tw, &th);
        if (tw > widest)
            widest = tw;
    }
    // A third more than the text needs in both directions: a text height of 12 gives buttons 16
    // high and, from half, 6 between rows.
    int bw = widest * 4 / 3, bh = th * 4 / 3, half = th / 2;
    // At least one button per row, however narrow the screen.
    int per_row = usable / (bw + 5);
    if (per_row < 1)
        per_row = 1;
    if (per_row > 5)
        per_row = 5;
    // Stretches the buttons to fill the row. With 400 usable and a first width of 120, three fit,
    // each becomes (400 - 15) / 3 = 128 wide, and five buttons need two rows.
    bw = (usable - 5 * per_row) / per_row;
    int rows = (5 + per_row - 1) / per_row;
    // A single row keeps 5 free at both ends and between the buttons, six gaps in all: 640 usable
    // gives 610 / 5 = 122.
    if (rows == 1)
        bw = (usable - 30) / 5;
    // The 4 extra are 2 above the first row, where y starts, and 2 below the last.
    twin_resize_window(w, s->width, twin_border(w, 0) + rows * bh + (rows - 1) * half + twin_border(w, 1) + 4);
    int x = twin_border(w, 2) + 5, y = twin_border(w, 0) + 2;
    for (int i = 0; i < 5; i++) {
        if (i > 0 && i % per_row == 0) {
            x = twin_border(w, 2) + 5;
            y += bh + half;
        }
        if (!tgad_button(w, x, y, bw, bh, bar_labels[i], TGAD_LABEL_CENTRED, nullptr, i, bar_button)) {
            // app.bar_window is not set yet, so the app_shutdown that follows in app_init does not
            // dispose the window a second time.
            twin_dispose_window(w);
            return 0;
        }
        x += bw + 5;
    }
    twin_add_key_forward(w, app.main_window);
    app.bar_window = w;
    return 1;
}

// The cases follow bar_labels. A guard that refuses ends the call with nothing changed, and an
// index outside 0 to 4 is ignored.
void app_bar_dispatch(int index)
{
    switch (index) {
    case 0:
        if (app.control_panel) {
            if (app.control_panel->open)
                twin_close_window(app.control_panel);
            else
                twin_open_window(app.control_panel);
        }
        break;
    case 1:
        if (!app_guard_no_animation() || !app.create_panel)
            return;
        if (!app.create_panel->open) {
            twin_open_window(app.create_panel);
        } else {
            // Closing Erzeugen takes its open sub-panels along. Each one's close function is
            // called here as well, so that what the sub-panel opened can end with it.
            for (TwinWindow* sub : app.create_subs)
                if (sub && sub->open) {
                    twin_close_window(sub);
                    if (sub->data && sub->data->close)
                        sub->data->close(sub);
                }
            twin_close_window(app.create_panel);
        }
        break;
    case 2:
        if (!app_guard_no_animation())
            return;
        // Manager 4 is brought forward only when edit mode is about to go on, so the state must be
        // read before edm_toggle changes it.
        if (!edm_is_on() && manager_in_front() != 4)
            manager_show(4, app.main_window);
        edm_toggle();
        break;
    case 3:
        if (!app_guard_no_animation())
            return;
        // With a separate drag-drop window, or with manager 4 already in front, the main window
        // needs only a refresh.
        if (app.dragdrop_window || manager_in_front() == 4)
            twin_refresh(app.main_window);
        else
            manager_show(4, app.main_window);
        break;
    case 4: {
        if (!app_guard_no_animation() || !app_guard_no_render())
            return;
        // The list is made for this call and freed after rendering; only the list goes, not
        // through obj_delete.
        ListNode* all = obj_world_oldest_first();
        rlink_render_scene(all);
        list_free(all);
        break;
    }
    default: break;
    }
}

// ---- Panels -------------------------------------------------------------------------

int app_create_panels(void)
{
    // A panel added here needs its slot in app_free_panels too, or it is not freed at shut-down.
    const PanelEntry panels[] = {
        {&app.create_panel, "Erzeugen", create_labels, count_of(create_labels), panel_closed, create_select},
        {&app.create_subs[0], "Dreieck", dreieck_labels, count_of(dreieck_labels), dreieck_closed, dreieck_select},
        {&app.create_subs[1], "3D-Linie", linie_labels, count_of(linie_labels), linie_closed, linie_select},
        {&app.create_subs[2], "Polygon", polygon_labels, count_of(polygon_labels), polygon_closed, polygon_select},
        {&app.create_subs[3], "Bezier", bezier_labels, count_of(bezier_labels), bezier_closed, bezier_select},
        {&app.create_subs[4], "Material", material_labels, count_of(material_labels), panel_closed, material_select},
        {&app.create_subs[5], "Lichtquelle", licht_labels, count_of(licht_labels), panel_closed, licht_select},
        {&app.control_panel, "Kontrolle", control_labels, count_of(control_labels), panel_closed, control_select},
        {&app.control_subs[0], "Fenster", fenster_labels, count_of(fenster_labels), panel_closed, fenster_select},
        {&app.control_subs[1], "Darstellung", darstellung_labels, count_of(darstellung_labels), panel_closed,
         darstellung_select},
        {&app.control_subs[2], "Tools", tools_labels, count_of(tools_labels), panel_closed, tools_select},
    };
    // A first pass carries the widest label of all panels along, so app.panel_width is set before
    // the first panel is created.
    int width = 0;
    for (const PanelEntry& p : panels)
        width = gui_max_text_width(app.main_window, p.labels, p.count, width);
    app.panel_width = width;
    for (const PanelEntry& p : panels) {
        *p.slot = treq_choice(app.main_window, p.title, p.count, p.labels, p.close, p.select, nullptr, 0);
        // Frees the panels made so far. Slots the loop has not reached must hold null by then, as
        // app_free_panels leaves them for the next round of the restart loop.
        if (!*p.slot) {
            app_free_panels();
            return 0;
        }
        // The panels start hidden; the bar and the panels show them.
        if ((*p.slot)->open)
            twin_close_window(*p.slot);
    }
    return 1;
}

// May run twice: after a failed app_create_panels, app_shutdown calls it again and finds only null
// slots.
void app_free_panels(void)
{
    TwinWindow** slots[] = {&app.create_panel,    &app.create_subs[0],  &app.create_subs[1], &app.create_subs[2],
                            &app.create_subs[3],  &app.create_subs[4],  &app.create_subs[5], &app.control_panel,
                            &app.control_subs[0], &app.control_subs[1], &app.control_subs[2]};
    for (TwinWindow** s : slots) {
        if (*s)
            treq_list_window_free(*s);
        *s = nullptr;
    }
}

// ---- Managers and hotkeys -------------------------------------------------------

void app_open_manager(int manager)
{
    if (!app_guard_no_animation())
        return;
    static const char* const titles[4] = {"PKL", "Material", "Hirarchie", "Tools"};
    // Managers appear in the drag-drop window when there is one, otherwise in the main window,
    // whose title is left alone.
    TwinWindow* host = app.dragdrop_window ? app.dragdrop_window : app.main_window;
    manager_show(manager, host);
    if (host && !host->open)
        twin_open_window(host);
    else if (host)
        twin_to_front(host);
    // The title goes to the window on the screen, so once it is open.
    if (app.dragdrop_window && manager >= 0 && manager < 4)
        twin_set_title(host, titles[manager]);
}

int app_register_hotkeys(void)
{
    const struct {
        int key;
        TwinHotkeyFn fn;
    } keys[] = {
        {' ', key_space}, {'w', key_w},        {'X', key_layout_save}, {'x', key_layout_apply}, {24, key_layout_delete},
        {'H', key_hira},  {'M', key_material}, {'P', key_pkl},         {'D', key_display},      {'y', key_all_to_front},
    };
    // The restart loop may have closed the windows of the round before, so the remembered one is
    // dropped.
    last_w_focus = nullptr;
    int ok = 1;
    // A key that cannot be added makes the result 0 but does not keep the others from being
    // registered.
    for (const auto& k : keys)
        if (!twin_add_hotkey(k.key, k.fn))
            ok = 0;
    return ok;
}
