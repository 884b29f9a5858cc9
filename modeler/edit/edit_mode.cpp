// Edit mode: state, the four bars with their mode and tool tables, set
// switching, the object tool list, the hook lists, the work plane, the view
// overlay, the deletion handler and the keys of the view window.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/list.h"
#include "objects/classes.h"
#include "objects/geo_objekt.h"
#include "objects/pkl.h"
#include "objects/tool_regs.h"
#include "tovak/twin_loop.h"
#include "modeler/tools/body_tools.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/edit/edit_pictures.h"
#include "modeler/edit/ptedit.h"
#include "modeler/edit/pttool.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"

namespace {
// Off, geo set, nothing current.
EditModeState initial_state(void)
{
    EditModeState s{};
    s.geo_mode = s.geo_remembered = s.point_tool = s.point_remembered = s.tool_button = -1;
    s.chosen = -1;
    s.previous_factor = 1.0f;
    s.a1 = 0, s.a2 = 1;  // typed turns before any drag: the ground plane
    return s;
}
}  // namespace

EditModeState edm = initial_state();

namespace {

// Cells of the geo bars: the mode of each cell, -1 for an empty cell.
const int kGeoButtonModes[EDM_CELLS] = {0, 2, 14, 15, 4, 6, 8, 10, 9, -1, -1, -1, -1, -1, -1};
const int kGeoToolModes[EDM_CELLS] = {1, 13, 3, 16, 5, 7, 17, 18, 19, 11, -1, -1, -1, -1, -1};

struct GeoModeText {
    const char* help;
    const char* status;
};
const GeoModeText kGeoModes[EDM_GEO_MODES] = {
    {"TL_SWITCH_PT", ""},
    {"TL_GEO_SELECT", "Selectiere Geo-Obj."},
    {"TL_GEO_MOVE_XY", "Bewege Geo-Obj in Nord-Süd-West-Ost-Ebene"},
    {"TL_GEO_ROT_XY", "Rotiere Geo-Obj.in Nord-Süd-West-Ost-Ebene"},
    {"TL_GEO_ROT1_XY", "Rotiere Geo-Obj. um Punkt"},
    {"TL_GEO_SIZE", "Vergroessere Geo-Obj."},
    {"TL_GEO_STD_OR", "Standard-Orientierung"},
    {"TL_GEO_NEW_OR", "Neue Grundorientierung"},
    {"TL_GEO_ROLL", "Rolle Geo-Obj"},
    {"TL_GEO_STEIG", "Steige Geo-Obj"},
    {"TL_GEO_DREH", "drehe Geo-Obj"},
    {"TL_GEO_MOVE_0", "Bewege 0-Pkt"},
    {"", ""},
    {"TL_GEO_MOVE_XZ", "Bewege Geo-Obj in Nord-Süd-Oben-Unten-Ebene."},
    {"TL_GEO_MOVE_YZ", "Bewege Geo-Obj in West-Ost-Oben-Unten-Ebene.."},
    {"TL_GEO_ROT_XZ", "Rotiere Geo-Obj.in Nord-Süd-Oben-Unten-Ebene"},
    {"TL_GEO_ROT_YZ", "Rotiere Geo-Obj.in West-Ost-Oben-Unten-Ebene"},
    {"TL_GEO_LM_VOR", "Geo-Objekt vor/zurueck"},
    {"TL_GEO_LM_RECHTS", "Geo-Objekt links/rechts"},
    {"TL_GEO_LM_HOCH", "Geo-Objekt hoch/runter"},
};

const GeoModeText kPointTools[EDM_PT_TOOLS] = {
    {"TL_SWITCH_GEO", ""},
    {"TL_SELECT_ALL_PTS", ""},
    {"TL_UNSELECT_ALL_PTS", ""},
    {"TL_SELECT_PT", "Selektiere Punkt"},
    {"TL_UNSELECT_PT", "Deselektiere Punkt"},
    {"TL_SELECT_PT_RECT", "Selektiere  Punkte mit Rechteck"},
    {"TL_UNSELECT_PT_RECT", "Deselektiere  Punkte mit Rechteck"},
    {"TL_MV_SELECTED", "Bewege selekt. Punkte"},
    {"TL_ROT_SELECTED", "Rotiere selekt. Punkte"},
    {"TL_SIZE_SELECTED", "Dehne selekt. Punkte"},
    {"TL_SIZE2D_SELECTED", "Dehne selekt. Punkte in Ebene"},
    {"TL_MV_PT", "Bewege Punkt"},
    {"TL_DEL_PT", "Loesche Punkt"},
    {"TL_DEL_SELECTED", "Loesche_selekt.Punkte"},
    {"", "Neuer Punkt"},
};

int geo_cell_of_mode(int mode, int* bar)
{
    for (int c = 0; c < EDM_CELLS; c++) {
        if (kGeoButtonModes[c] == mode) {
            *bar = EDM_BAR_GEO_BUTTONS;
            return c;
        }
        if (kGeoToolModes[c] == mode) {
            *bar = EDM_BAR_GEO_TOOLS;
            return c;
        }
    }
    return -1;
}

// Puts a bar button up; its release callback runs when it was down.
void release_cell(int bar, int cell)
{
    if (edm.bars[bar] && cell >= 0 && svc_bar_is_down(edm.bars[bar], cell))
        svc_bar_toggle(edm.bars[bar], cell);
}

// Presses a bar button; its select callback runs when it was up.
void press_cell(int bar, int cell)
{
    if (edm.bars[bar] && cell >= 0 && !svc_bar_is_down(edm.bars[bar], cell))
        svc_bar_select(edm.bars[bar], cell);
}

void run_hooks(ListNode* hooks, GEO_OBJEKT* o)
{
    for (ListNode* n = hooks; n; n = n->next)
        reinterpret_cast<EdmObjectHook>(n->data)(o);
}

int push_hook(ListNode** list, EdmObjectHook fn)
{
    return fn ? list_push_front(list, reinterpret_cast<intptr_t>(fn)) : 0;
}

int lock_allows(GEO_OBJEKT* o, uint32_t mask) { return obj_lock_allows(OBJ(o), 0, mask); }

// The objects of the main list whose lock allows moving.
ListNode* movable_objects(void)
{
    ListNode* out = nullptr;
    for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next) {
        auto* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (o && lock_allows(o, 256))
            list_append(&out, n->data);
    }
    return out;
}

void set_preselection(GEO_OBJEKT* o)
{
    edm.preselected = o;
    edm.has_preselection = o ? 1 : 0;
    edm.grab_offset = {0, 0, 0};  // typed positions place its origin
}

void show_origin_of(GEO_OBJEKT* o)
{
    Vec3 p;
    geo_get_world_origin(o, &p);
    edm_coord_show_point(&p);
    edm_coord_show_angle(0.0f);
}

// ---- Sets -----------------------------------------------------------------------

void fill_work_plane(GEO_OBJEKT* o)
{
    if (!edm.plane_made || !o)
        return;
    Vec3 mn, mx, pts[12];
    geo_get_bounds(o, &mn, &mx);
    edm_work_plane_points(&mn, &mx, 0, 1, pts);
    for (int i = 0; i < 12; i++)
        wire_set_point(&edm.plane, i, &pts[i]);
}

void fill_object_tool_bar(void)
{
    const TwinPictureDescription* pictures[EDM_CELLS] = {};
    for (auto& c : edm.cells)
        c = nullptr;
    int k = 0;
    for (ListNode* n = edm.tools; n && k < EDM_CELLS; n = n->next) {
        auto* r = reinterpret_cast<const BarToolRecord*>(n->data);
        if (edm.object && obj_is_a(OBJ(edm.object), r->object_kind)) {
            edm.cells[k] = r;
            pictures[k] = r->icon ? r->icon : edm_tool_picture();
            k++;
        }
    }
    if (edm.bars[EDM_BAR_OBJECT_TOOLS])
        svc_bar_set_pictures(edm.bars[EDM_BAR_OBJECT_TOOLS], pictures);
    edm.tool_button = -1;
    edm.tool = nullptr;
}

void set_bars(int set, int show)
{
    for (int b = 0; b < 2; b++) {
        ImageButtonBar* bar = edm.bars[set * 2 + b];
        if (!bar)
            continue;
        if (show)
            svc_bar_show(bar);
        else
            svc_bar_hide(bar);
    }
}

// ---- Bar callbacks --------------------------------------------------------------

void geo_select_mode(int m);
void geo_release_mode(int m);

void geo_buttons_select(int cell) { geo_select_mode(kGeoButtonModes[cell]); }
void geo_buttons_release(int cell) { geo_release_mode(kGeoButtonModes[cell]); }
void geo_tools_select(int cell) { geo_select_mode(kGeoToolModes[cell]); }
void geo_tools_release(int cell) { geo_release_mode(kGeoToolModes[cell]); }

void geo_select_mode(int m)
{
    if (m < 0) {  // an empty cell only toggles back
        int bar;
        (void)bar;
        for (int b = 0; b < 2; b++)
            for (int c = 0; c < EDM_CELLS; c++)
                if ((b == 0 ? kGeoButtonModes[c] : kGeoToolModes[c]) < 0)
                    release_cell(b, c);
        return;
    }
    int bar = 0;
    int cell = geo_cell_of_mode(m, &bar);
    if (m == EDM_GEO_SELECT) {
        ListNode* objects = pkl_get_objects(pkl_main_id);
        if (!objects) {
            release_cell(bar, cell);
            return;
        }
        ListNode* movable = movable_objects();
        int n = list_count(movable);
        GEO_OBJEKT* chosen = nullptr;
        if (n == 0) {
            edm_show_message("Kein Objekt der PKL darf bewegt werden");
        } else if (n == 1) {
            chosen = reinterpret_cast<GEO_OBJEKT*>(movable->data);
        } else {
            QVL_OBJEKT* q = svc_app_choose_object("Geo-Objekt", movable);
            chosen = q ? GEO(q) : nullptr;
        }
        list_free(movable);
        if (!chosen) {
            release_cell(bar, cell);
            return;
        }
        set_preselection(chosen);
        show_origin_of(chosen);
        edm_redraw_all();
        return;
    }
    int previous = edm.geo_mode;
    if (previous >= 0 && previous != m) {
        edm.in_mode_change = 1;
        int pb = 0;
        int pc = geo_cell_of_mode(previous, &pb);
        release_cell(pb, pc);
        if (edm.geo_mode == previous)  // no bar took the release
            geo_release_mode(previous);
        edm.in_mode_change = 0;
    }
    switch (m) {
    case EDM_GEO_MOVE_XY:
    case EDM_GEO_MOVE_XZ:
    case EDM_GEO_MOVE_YZ: edm.apply = edm_apply_move; break;
    case EDM_GEO_ROT_XY:
    case EDM_GEO_ROT_XZ:
    case EDM_GEO_ROT_YZ:
        edm.apply = edm_apply_rotation;
        edm.applied_angle = 0.0;
        break;
    case EDM_GEO_ROLL:
    case EDM_GEO_STEIG:
    case EDM_GEO_DREH: edm.apply = edm_apply_angle; break;
    default: edm.apply = nullptr; break;
    }
    edm.geo_mode = m;
    if (previous < 0)
        dm_set_title(0);  // the views' events come to the edit mode
    svc_dm_set_status_text(kGeoModes[m].status);
    if (m != EDM_GEO_SWITCH_PT)
        return;
    GEO_OBJEKT* take = nullptr;
    if (edm.has_preselection) {
        take = edm.preselected;
    } else {
        ListNode* objects = pkl_get_objects(pkl_main_id);
        int n = list_count(objects);
        if (n == 0) {
            release_cell(bar, cell);
            edm.geo_mode = -1;
            return;
        }
        if (n >= 2)
            return;  // the next click in a view picks the object
        take = reinterpret_cast<GEO_OBJEKT*>(objects->data);
    }
    edm.object = take;
    release_cell(bar, cell);
    if (edm.geo_mode == EDM_GEO_SWITCH_PT)
        geo_release_mode(EDM_GEO_SWITCH_PT);
    if (take && lock_allows(take, 3072))
        edm_switch_set();
}

void geo_release_mode(int m)
{
    if (m < 0)
        return;
    if (m == EDM_GEO_SELECT) {
        set_preselection(nullptr);
        edm_redraw_all();
        return;
    }
    if (edm.geo_mode != m)
        return;
    edm.apply = nullptr;
    if (m == EDM_GEO_SWITCH_PT)
        edm_end_switch_drag();
    if (edm.drag)
        edm_cancel_drag();
    if (m == EDM_GEO_ROT1_XY && edm.phase == 2 && edm.drag_object) {
        dm_set_draw_mode(edm_window(), 0);
        edm_end_edit_all(edm.drag_object);
    }
    edm.phase = 0;
    edm.geo_mode = -1;
    // The switch to the points is a one-off: taking the selection back
    // must not switch again.
    if (!edm.in_mode_change && m != EDM_GEO_SWITCH_PT)
        edm.geo_remembered = m;
}

void point_select(int t);
void point_release(int t);

void object_tool_select(int cell);
void object_tool_release(int cell);

void point_select(int t)
{
    if (t >= EDM_PT_TOOLS) {
        release_cell(EDM_BAR_POINT_BUTTONS, t);
        return;
    }
    if (t == EDM_PT_MOVE_SELECTED || t == EDM_PT_MOVE || t == EDM_PT_NEW) {
        for (int i = 0; i < 4; i++)
            edm.values[i] = edm.base[i] = 0.0f;
        edm.apply = t == EDM_PT_MOVE_SELECTED ? edm_apply_point_move
                    : t == EDM_PT_MOVE        ? edm_apply_single_point
                                              : edm_apply_new_point;
        if (t == EDM_PT_NEW)
            edm.first_new_point = 1;
        if (t == EDM_PT_MOVE)
            edm.chosen = -1;
        if (t == EDM_PT_MOVE_SELECTED)
            edm.start = {0, 0, 0};
    }
    edm_release_object_tool();
    int previous = edm.point_tool;
    if (previous >= 0 && previous != t) {
        release_cell(EDM_BAR_POINT_BUTTONS, previous);
        if (edm.point_tool == previous)
            point_release(previous);
    }
    GEO_OBJEKT* o = edm.object;
    switch (t) {
    case EDM_PT_SWITCH_GEO:
        if (o)
            run_hooks(edm.release_hooks, o);
        release_cell(EDM_BAR_POINT_BUTTONS, t);
        edm_switch_set();
        return;
    case EDM_PT_SELECT_ALL:
    case EDM_PT_UNSELECT_ALL:
        if (o) {
            if (t == EDM_PT_SELECT_ALL)
                geo_select_all_points(o);
            else
                geo_deselect_all_points(o);
        }
        release_cell(EDM_BAR_POINT_BUTTONS, t);
        edm_redraw_all();
        return;
    case EDM_PT_DELETE_SELECTED:
        svc_wait_cursor(1);
        if (o)
            geo_delete_selected_points(o);
        svc_wait_cursor(0);
        release_cell(EDM_BAR_POINT_BUTTONS, t);
        if (o)
            run_hooks(edm.point_hooks, o);
        edm_redraw_all();
        return;
    default: break;
    }
    edm.point_tool = t;
    if (previous < 0)
        dm_set_title(0);
    svc_dm_set_status_text(kPointTools[t].status);
}

void point_release(int t)
{
    if (t == EDM_PT_MOVE_SELECTED || t == EDM_PT_MOVE || t == EDM_PT_NEW)
        edm.apply = nullptr;
    if (edm.point_tool != t)
        return;
    if (edm.drag)
        edm_cancel_drag();
    edm.point_tool = -1;
    if (!edm.switching && edm.tool_button < 0)
        edm.point_remembered = t;
}

void object_tool_select(int cell)
{
    if (edm.tool_button >= 0 && edm.tool_button != cell)
        edm_release_object_tool();
    edm_release_point_tool();
    const BarToolRecord* r = cell >= 0 && cell < EDM_CELLS ? edm.cells[cell] : nullptr;
    if (!r || !edm.object) {
        release_cell(EDM_BAR_OBJECT_TOOLS, cell);
        return;
    }
    char msg[EDM_MSG_SIZE] = "";
    if (r->action) {
        if (!r->action(edm.object, msg))
            edm_show_message(msg);
        release_cell(EDM_BAR_OBJECT_TOOLS, cell);
        return;
    }
    edm.tool_button = cell;
    edm.tool = r;
    if (r->start && !r->start(edm.object, edm_window(), msg)) {
        edm_show_message(msg);
        edm_release_object_tool();
    }
}

void object_tool_release(int cell)
{
    if (edm.tool_button != cell)
        return;
    const BarToolRecord* r = edm.tool;
    edm.tool_button = -1;
    edm.tool = nullptr;
    if (edm.drag)
        edm.drag = 0;
    if (r && r->end)
        r->end();
}

void point_buttons_select(int cell) { point_select(cell); }
void point_buttons_release(int cell) { point_release(cell); }

// The deletion handler in its three listener forms.
void deleted_geo(GEO_OBJEKT* o) { edm_object_deleted(o); }
void deleted_obj(QVL_OBJEKT* o) { edm_object_deleted(GEO(o)); }

// Pending mouse-move input stops long drawing during a mode-0 drag.
int move_pending(void) { return twin_input_pending_any(TWIN_PENDING_MOVE); }

}  // namespace

// ---- Shared helpers -----------------------------------------------------------------

TwinWindow* edm_window(void) { return dm.window; }

void edm_show_message(const char* msg)
{
    if (msg && *msg)
        svc_notice(msg);
}

void edm_redraw_all(void) { svc_dm_redraw(); }

GEO_OBJEKT* edm_typed_target(void)
{
    if (edm.has_preselection && edm.preselected)
        return edm.preselected;
    return edm.last_dragged;
}

void edm_begin_edit_all(GEO_OBJEKT* o)
{
    if (!o)
        return;
    geo_begin_edit(o);
    ListNode* items = geo_copy_item_list(o);
    for (ListNode* n = items; n; n = n->next)
        geo_begin_edit(reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(items);
}

void edm_end_edit_all(GEO_OBJEKT* o)
{
    if (!o)
        return;
    geo_end_edit(o);
    ListNode* items = geo_copy_item_list(o);
    for (ListNode* n = items; n; n = n->next)
        geo_end_edit(reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(items);
}

void edm_end_switch_drag(void)
{
    if (edm.poll_pushed) {
        twin_pop_poll_hook();
        edm.poll_pushed = 0;
    }
}

void edm_push_switch_poll(void)
{
    if (!edm.poll_pushed) {
        twin_push_poll_hook(move_pending);
        edm.poll_pushed = 1;
    }
}

void edm_release_geo_mode(void)
{
    int m = edm.geo_mode;
    if (m < 0)
        return;
    int bar = 0;
    int cell = geo_cell_of_mode(m, &bar);
    release_cell(bar, cell);
    if (edm.geo_mode == m)
        geo_release_mode(m);
}

void edm_release_point_tool(void)
{
    int t = edm.point_tool;
    if (t < 0)
        return;
    release_cell(EDM_BAR_POINT_BUTTONS, t);
    if (edm.point_tool == t)
        point_release(t);
}

void edm_release_object_tool(void)
{
    int b = edm.tool_button;
    if (b < 0)
        return;
    release_cell(EDM_BAR_OBJECT_TOOLS, b);
    if (edm.tool_button == b)
        object_tool_release(b);
}

void edm_geo_button_press(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return;
    int b = bar ? EDM_BAR_GEO_TOOLS : EDM_BAR_GEO_BUTTONS;
    press_cell(b, cell);
}
void edm_geo_button_release(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return;
    release_cell(bar ? EDM_BAR_GEO_TOOLS : EDM_BAR_GEO_BUTTONS, cell);
}
void edm_point_button_press(int cell) { press_cell(EDM_BAR_POINT_BUTTONS, cell); }
void edm_point_button_release(int cell) { release_cell(EDM_BAR_POINT_BUTTONS, cell); }
void edm_tool_button_press(int cell) { press_cell(EDM_BAR_OBJECT_TOOLS, cell); }
void edm_tool_button_release(int cell) { release_cell(EDM_BAR_OBJECT_TOOLS, cell); }

int edm_geo_mode_of_cell(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return -1;
    return bar ? kGeoToolModes[cell] : kGeoButtonModes[cell];
}
const char* edm_geo_help_id(int mode) { return mode >= 0 && mode < EDM_GEO_MODES ? kGeoModes[mode].help : ""; }
const char* edm_geo_status_text(int mode) { return mode >= 0 && mode < EDM_GEO_MODES ? kGeoModes[mode].status : ""; }
const char* edm_point_help_id(int tool) { return tool >= 0 && tool < EDM_PT_TOOLS ? kPointTools[tool].help : ""; }
const char* edm_point_status_text(int tool) { return tool >= 0 && tool < EDM_PT_TOOLS ? kPointTools[tool].status : ""; }

// ---- Life cycle ------------------------------------------------------------------------

namespace {
void reset_state(void) { edm = initial_state(); }

// The hooks as the view window calls them.
int hook_left_down(TwinWindow*, int x, int y) { return edm_left_down(x, y); }
int hook_left_up(TwinWindow*, int x, int y) { return edm_left_up(x, y); }
int hook_right_down(TwinWindow*, int x, int y) { return edm_right_down(x, y); }
int hook_right_up(TwinWindow*, int x, int y) { return edm_right_up(x, y); }
int hook_move(TwinWindow*, int x, int y) { return edm_mouse_move(x, y); }
int hook_key(TwinWindow*, int key) { return edm_key(key); }
}  // namespace

int edm_init(void)
{
    reset_state();
    TwinWindow* win = edm_window();
    const TwinPictureDescription* const* pictures[4] = {edm_geo_button_pictures(), edm_geo_tool_pictures(),
                                                        edm_point_button_pictures(), nullptr};
    const TwinPictureDescription* empty[EDM_CELLS] = {};
    BarCellFn selects[4] = {geo_buttons_select, geo_tools_select, point_buttons_select, object_tool_select};
    BarCellFn releases[4] = {geo_buttons_release, geo_tools_release, point_buttons_release, object_tool_release};
    for (int b = 0; b < 4; b++) {
        edm.bars[b] =
            svc_bar_new(win, EDM_CELLS, pictures[b] ? pictures[b] : empty, 0, 0, 50, 50, selects[b], releases[b], 1);
        if (!edm.bars[b]) {
            for (int k = 0; k < b; k++)
                svc_bar_free(edm.bars[k]);
            reset_state();
            return 0;
        }
    }
    bool hooks = svc_dm_add_mouse_hook(1, hook_left_down) && svc_dm_add_mouse_hook(4, hook_right_down) &&
                 svc_dm_add_mouse_hook(2, hook_left_up) && svc_dm_add_mouse_hook(8, hook_right_up) &&
                 svc_dm_add_mouse_hook(16, hook_move) && svc_dm_add_key_hook(hook_key);
    bool plane = hooks && wire_init(&edm.plane) && wire_alloc(&edm.plane, 12, 8, 0, nullptr, "Arbeitsebene");
    if (!plane) {
        if (hooks)
            wire_release(&edm.plane);
        for (auto& bar : edm.bars)
            svc_bar_free(bar);
        reset_state();
        return 0;
    }
    edm.plane_made = 1;
    const int edges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 6}, {5, 7}, {8, 10}, {9, 11}};
    for (int i = 0; i < 8; i++)
        wire_set_edge(&edm.plane, i, edges[i][0], edges[i][1]);
    // An object leaving the main list or deleted gives up its place in the
    // edit mode. (The lock listeners are not used: they run on every lock
    // change, and the tools lock the edited object while they work on it.)
    pkl_add_remove_listener(deleted_geo);
    mgr_add_delete_hook(deleted_obj);
    svc_dm_add_view_hook(edm_view_overlay);
    edm_coord_window_create();
    return 1;
}

void edm_exit(void)
{
    edm_end_switch_drag();
    edm_coord_window_free();
    svc_dm_remove_view_hook(edm_view_overlay);
    for (ListNode* n = edm.tools; n; n = n->next)
        delete reinterpret_cast<BarToolRecord*>(n->data);
    list_free(edm.tools);
    list_free(edm.move_hooks);
    list_free(edm.release_hooks);
    list_free(edm.point_hooks);
    if (edm.plane_made)
        wire_release(&edm.plane);
    for (auto& bar : edm.bars)
        if (bar)
            svc_bar_free(bar);
    reset_state();
}

int edm_is_on(void) { return edm.on; }
GEO_OBJEKT* edm_edited_object(void) { return edm.object; }
int edm_active_set(void) { return edm.set; }
int edm_geo_mode(void) { return edm.geo_mode; }
int edm_point_tool(void) { return edm.point_tool; }
int edm_object_tool(void) { return edm.tool_button; }
GEO_OBJEKT* edm_preselected(void) { return edm.has_preselection ? edm.preselected : nullptr; }

void edm_toggle(void)
{
    if (edm.on) {
        edm_end_switch_drag();
        if (edm.drag)
            edm_cancel_drag();
        int b = 0;
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
        edm_release_geo_mode();
        edm_release_point_tool();
        edm_release_object_tool();
        edm.geo_mode = edm.geo_remembered = edm.point_tool = edm.point_remembered = edm.tool_button = -1;
        edm_hide_bars();
        edm.on = 0;
        dm_set_title(1);
    } else {
        edm.on = 1;
        edm_show_bars();
        dm_set_title(0);  // the views' mouse and keys come to the edit mode first
    }
    dm_layout_window(edm_window());
    edm_redraw_bars();
    edm_redraw_all();
}

int edm_set_object(GEO_OBJEKT* o)
{
    if (edm.on && edm.set == 1) {
        if (edm.object)
            run_hooks(edm.release_hooks, edm.object);
        edm_switch_set();
    }
    if (edm.has_preselection && edm.preselected != o) {
        int b = 0;
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
    }
    edm.object = o;
    if (!edm.on)
        edm_toggle();
    if (edm.set == 0)
        edm_switch_set();
    return 1;
}

void edm_switch_set(void)
{
    if (!edm.on)
        return;
    edm.switching = 1;
    if (edm.set == 0) {
        edm_release_geo_mode();
        fill_work_plane(edm.object);
        fill_object_tool_bar();
        if (edm.object) {
            Vec3 mn, mx, c;
            geo_get_bounds(edm.object, &mn, &mx);
            vec_midpoint(&mn, &mx, &c);
            geo_point_to_world(edm.object, &c);
            edm.last = c;
        }
    } else {
        edm_release_object_tool();
        edm_release_point_tool();
    }
    int shown = edm.bars_shown;
    set_bars(edm.set, 0);
    edm.set ^= 1;
    if (edm.rect_valid[edm.set ^ 1]) {
        const int32_t* r = edm.rect[edm.set ^ 1];
        edm_layout_bars(r[0], r[1], r[2], r[3]);
    }
    if (shown)
        set_bars(edm.set, 1);
    edm.switching = 0;
    edm_redraw_bars();
    edm_redraw_all();
}

// ---- Bars ------------------------------------------------------------------------------

void edm_layout_bars(int x0, int y0, int x1, int y1)
{
    int s = edm.set;
    if (edm.rect_valid[s] && edm.rect[s][0] == x0 && edm.rect[s][1] == y0 && edm.rect[s][2] == x1 &&
        edm.rect[s][3] == y1)
        return;
    int m = (x0 + x1) / 2;
    if (edm.bars[s * 2])
        svc_bar_set_rect(edm.bars[s * 2], m, y0, x1, y1);
    if (edm.bars[s * 2 + 1])
        svc_bar_set_rect(edm.bars[s * 2 + 1], x0, y0, m, y1);
    edm.rect[s][0] = x0, edm.rect[s][1] = y0, edm.rect[s][2] = x1, edm.rect[s][3] = y1;
    edm.rect_valid[s] = 1;
}

void edm_redraw_bars(void)
{
    if (!edm.on || !edm.bars_shown)
        return;
    for (int b = 0; b < 2; b++)
        if (edm.bars[edm.set * 2 + b])
            svc_bar_redraw(edm.bars[edm.set * 2 + b]);
}

void edm_show_bars(void)
{
    edm.bars_shown = 1;
    set_bars(edm.set, 1);
}

void edm_hide_bars(void)
{
    edm.bars_shown = 0;
    set_bars(edm.set, 0);
}

int edm_bars_shown(void) { return edm.bars_shown; }

int edm_bar_event(int x, int y)
{
    if (!edm.on)
        return 0;
    for (int b = 0; b < 2; b++)
        if (edm.bars[edm.set * 2 + b] && svc_bar_hit(edm.bars[edm.set * 2 + b], x, y))
            return 1;
    return 0;
}

int edm_bar_event_none(int, int) { return 0; }

int edm_bar_help_id(int x, int y, char* buffer)
{
    if (!edm.on || !buffer)
        return 0;
    for (int b = 0; b < 2; b++) {
        int bar = edm.set * 2 + b;
        if (!edm.bars[bar] || !svc_bar_hit(edm.bars[bar], x, y))
            continue;
        int cell = svc_bar_index_at(edm.bars[bar], x, y);
        if (bar == EDM_BAR_OBJECT_TOOLS) {
            const BarToolRecord* r = cell >= 0 && cell < EDM_CELLS ? edm.cells[cell] : nullptr;
            if (!r) {
                std::strcpy(buffer, "Tool_Leiste");
                return 1;
            }
            if (r->help_id)
                return r->help_id(buffer);
            std::snprintf(buffer, 64, "Tool-Leiste: Button %d", cell);
            return 1;
        }
        if (bar == EDM_BAR_POINT_BUTTONS) {
            if (cell < 0 || cell >= EDM_PT_TOOLS) {
                std::strcpy(buffer, "Button_Leiste");
                return 1;
            }
            std::strcpy(buffer, kPointTools[cell].help);
            return 2;
        }
        int mode = edm_geo_mode_of_cell(bar, cell);
        if (mode < 0) {
            std::strcpy(buffer, "Button_Leiste");
            return 1;
        }
        std::strcpy(buffer, kGeoModes[mode].help);
        return 2;
    }
    return 0;
}

int edm_restore_tool_selection(int flag)
{
    if (!edm.on)
        return 0;
    if (flag == 0) {
        if (edm.set == 0) {
            int m = edm.geo_mode;
            edm_release_geo_mode();
            edm.geo_remembered = m;
        } else {
            int t = edm.point_tool;
            edm_release_point_tool();
            edm.point_remembered = t;
        }
        edm_release_object_tool();
        dm_set_title(1);
        return 1;
    }
    dm_set_title(0);
    if (edm.set == 0 && edm.geo_remembered >= 0 && edm.geo_mode < 0) {
        int bar = 0;
        int cell = geo_cell_of_mode(edm.geo_remembered, &bar);
        press_cell(bar, cell);
    } else if (edm.set == 1 && edm.point_remembered >= 0 && edm.point_tool < 0) {
        press_cell(EDM_BAR_POINT_BUTTONS, edm.point_remembered);
    }
    return 1;
}

// ---- Tools and hooks ---------------------------------------------------------------------

int edm_add_bar_tool(int object_kind, const TwinPictureDescription* icon, EdmActionFn action, EdmHelpFn help_id)
{
    auto* r = new (std::nothrow) BarToolRecord{};
    if (!r)
        return 0;
    r->object_kind = object_kind;
    r->icon = icon;
    r->action = action;
    r->help_id = help_id;
    if (!list_append(&edm.tools, reinterpret_cast<intptr_t>(r))) {
        delete r;
        return 0;
    }
    return 1;
}

int edm_add_bar_tool_set(int object_kind, const TwinPictureDescription* icon, EdmStartFn start, EdmMouseFn left_down,
                         EdmMouseFn left_up, EdmMouseFn move, EdmSeventhFn seventh, EdmEndFn end, EdmHelpFn help_id)
{
    auto* r = new (std::nothrow) BarToolRecord{};
    if (!r)
        return 0;
    *r = BarToolRecord{object_kind, icon, nullptr, start, left_down, left_up, move, seventh, end, help_id};
    if (!list_append(&edm.tools, reinterpret_cast<intptr_t>(r))) {
        delete r;
        return 0;
    }
    return 1;
}

int edm_tool_count(void) { return list_count(edm.tools); }
const BarToolRecord* edm_tool_at(int index)
{
    return reinterpret_cast<const BarToolRecord*>(list_nth_data(edm.tools, index));
}
const BarToolRecord* edm_tool_in_cell(int cell) { return cell >= 0 && cell < EDM_CELLS ? edm.cells[cell] : nullptr; }

int edm_add_move_hook(EdmObjectHook fn) { return push_hook(&edm.move_hooks, fn); }
int edm_add_release_hook(EdmObjectHook fn) { return push_hook(&edm.release_hooks, fn); }
int edm_add_point_move_hook(EdmObjectHook fn) { return push_hook(&edm.point_hooks, fn); }
void edm_notify_moved(GEO_OBJEKT* o) { run_hooks(edm.move_hooks, o); }
void edm_notify_points_moved(GEO_OBJEKT* o) { run_hooks(edm.point_hooks, o); }
void edm_notify_released(GEO_OBJEKT* o) { run_hooks(edm.release_hooks, o); }

// ---- Picking ----------------------------------------------------------------------------

namespace {
GEO_OBJEKT* pick(int x, int y, bool locked, uint32_t mask)
{
    int view = svc_dm_activate_view_at(x, y);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    long best_d = 0;
    for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next) {
        auto* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (!o || (locked && !lock_allows(o, mask)))
            continue;
        int32_t mn[2], mx[2];
        if (!geo_screen_rect(o, view, mn, mx))
            continue;
        if (x < mn[0] - 2 || x > mx[0] + 2 || y < mn[1] - 2 || y > mx[1] + 2)
            continue;
        long d = std::labs((mn[0] + mx[0]) / 2 - x) + std::labs((mn[1] + mx[1]) / 2 - y);
        if (!best || d < best_d) {
            best = o;
            best_d = d;
        }
    }
    return best;
}
}  // namespace

GEO_OBJEKT* edm_pick_object_at(int x, int y) { return pick(x, y, false, 0); }

GEO_OBJEKT* edm_pick_locked(int x, int y, uint32_t mask)
{
    if (mask == 256 && edm.has_preselection && edm.preselected) {
        svc_dm_activate_view_at(x, y);
        return edm.preselected;
    }
    GEO_OBJEKT* o = pick(x, y, true, mask);
    if (o && mask == 256)
        show_origin_of(o);
    return o;
}

void edm_object_deleted(GEO_OBJEKT* o)
{
    if (!o)
        return;
    if (edm.poll_pushed) {  // a mode-0 drag picks among objects that change now
        edm_end_switch_drag();
        edm.drag = 0;
    }
    if (edm.drag_object == o || edm.object == o) {
        edm_end_switch_drag();
        if (edm.drag)
            edm_cancel_drag();
    }
    if (edm.drag_object == o)
        edm.drag_object = nullptr;
    if (edm.last_dragged == o)
        edm.last_dragged = nullptr;
    if (edm.object == o) {
        if (edm.set == 1) {
            run_hooks(edm.release_hooks, o);
            edm.object = nullptr;
            edm_switch_set();
        }
        edm.object = nullptr;
        for (auto& c : edm.cells)
            c = nullptr;
    }
    if (edm.preselected == o) {
        int b = 0;
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
    }
}

// ---- View overlay -----------------------------------------------------------------------

void edm_view_overlay(int view)
{
    if (!edm.on)
        return;
    if (edm.set == 1 && edm.object) {
        geo_draw_points(edm.object, view);
        geo_draw_selection(edm.object, view);
    }
    if (edm.has_preselection && edm.preselected)
        geo_draw_bounds_named(edm.preselected, view);
}

// ---- Keys -------------------------------------------------------------------------------

int edm_key(int key)
{
    if (!edm.on)
        return 1;
    if (key == 't' || key == 'T') {
        edm_coord_window_open();
        return 0;
    }
    if (key == 'q' || key == 'Q')
        return edm_abort_drag() ? 0 : 1;
    if (edm.drag)
        return 1;
    struct KeyCell {
        int key, geo_mode, point_tool;
    };
    const KeyCell keys[] = {{'!', 0, 0}, {'"', 14, 1}, {0xA7, 15, 2}, {'$', 4, 3},
                            {'%', 6, 5}, {'&', 8, -1}, {'/', 9, -1}};
    for (const KeyCell& k : keys) {
        if (k.key != key)
            continue;
        if (edm.set == 0) {
            int bar = 0;
            int cell = geo_cell_of_mode(k.geo_mode, &bar);
            press_cell(bar, cell);
            return 0;
        }
        if (k.point_tool < 0)
            return 1;
        press_cell(EDM_BAR_POINT_BUTTONS, k.point_tool);
        return 0;
    }
    return 1;
}

// ---- Work plane -------------------------------------------------------------------------

void edm_work_plane_points(const Vec3* mn, const Vec3* mx, int a1, int a2, Vec3 out[12])
{
    auto get = [](const Vec3* v, int i) { return i == 0 ? v->x : i == 1 ? v->y : v->z; };
    auto set = [](Vec3* v, int i, float f) { (i == 0 ? v->x : i == 1 ? v->y : v->z) = f; };
    int a3 = 3 - a1 - a2;
    float mid = (get(mn, a3) + get(mx, a3)) * 0.5f;
    float l1 = get(mn, a1), h1 = get(mx, a1), l2 = get(mn, a2), h2 = get(mx, a2);
    const float w[2] = {0.3333f, 0.6666f};
    auto put = [&](int i, float u, float v) {
        out[i] = {0, 0, 0};
        set(&out[i], a1, u);
        set(&out[i], a2, v);
        set(&out[i], a3, mid);
    };
    put(0, l1, l2);
    put(1, h1, l2);
    put(2, h1, h2);
    put(3, l1, h2);
    // 4, 5 on the low side of the first axis, 6, 7 on its high side.
    put(4, l1, l2 + (h2 - l2) * w[0]);
    put(5, l1, l2 + (h2 - l2) * w[1]);
    put(6, h1, l2 + (h2 - l2) * w[0]);
    put(7, h1, l2 + (h2 - l2) * w[1]);
    put(8, l1 + (h1 - l1) * w[0], l2);
    put(9, l1 + (h1 - l1) * w[1], l2);
    put(10, l1 + (h1 - l1) * w[0], h2);
    put(11, l1 + (h1 - l1) * w[1], h2);
}

float edm_slider_factor(int x, int left, int width)
{
    float t = width > 0 ? static_cast<float>(x - left) / static_cast<float>(width) : 0.5f;
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    return t < 0.5f ? 2.0f * t : (t - 0.5f) * 2.0f + 1.0f;
}

// ---- Registration -------------------------------------------------------------------------

void edm_register_tool_sets(void)
{
    bodytool_register_tools();
    ptedit_register_tools();
    pttool_register_tools();
}
