// Bezier surfaces: the creation panel "Bezier-Flach" with its live preview,
// the flat net it builds, and the sampling form "Netzfeinheit".
#include "object_editors/bezier_panel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objects/classes/bezier.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_text.h"
#include "tovak/twin_window.h"

namespace {

// Runs the creation panel for a flat Bezier net, keeping one real object in the main list as a
// live preview while the user edits its size and point counts. Field changes go through
// bez_panel_values, which rebuilds the preview by deleting the old object and building a new one.
// OK hands the preview over as a finished object, while closing deletes it. The panel slots are
// shared by the window callbacks, the public calls and the delete hook, so each slot's pointer is
// cleared before the object or window behind it is freed.
struct BezPanel {
    int open;
    char name[OBJ_NAME_LEN];
    float dx, dy;
    int u, v;
    GEO_OBJEKT* preview;
    TwinWindow* window;  // the parameter window, or none
    // The variables its fields are bound to.
    char text[TREQ_PARAM_TEXT + 1];
    float field_dx, field_dy;
    int32_t field_u, field_v;
};

BezPanel panels[2];
// The slot whose preview is being rebuilt (-1 for none): its own deletion
// of the old preview is not a deletion from elsewhere.
int rebuilding = -1;

// The default of 5 for u and v lies above the minimum of 2 that build_preview checks, so an
// untouched panel passes that check.
void set_defaults(BezPanel& p)
{
    p = BezPanel{};
    std::snprintf(p.name, sizeof p.name, "%s", "Bezier-Flach");
    p.dx = p.dy = 1.0f;
    p.u = p.v = 5;
}

// The slot forgets the object before obj_delete runs, so the delete hook finds no match and does
// not close the panel in the middle of a rebuild. Without a preview nothing happens.
void drop_preview(int index)
{
    GEO_OBJEKT* old = panels[index].preview;
    panels[index].preview = nullptr;
    if (!old)
        return;
    rebuilding = index;
    obj_delete(&old->obj);
    rebuilding = -1;
}

// Clearing the pointer first means panel_of no longer finds the window while it is being freed.
void free_window(int index)
{
    TwinWindow* w = panels[index].window;
    panels[index].window = nullptr;
    if (w)
        treq_param_window_free(w);
}

// Gives -1 for a null window too; otherwise a null argument would match a slot that has no window.
int panel_of(TwinWindow* w)
{
    for (int i = 0; i < 2; i++)
        if (w && panels[i].window == w)
            return i;
    return -1;
}

// A field changed: the panel's values follow the fields.
void fields_changed()
{
    BezPanel& p = panels[0];
    bez_panel_values(0, p.text, p.field_dx, p.field_dy, p.field_u, p.field_v);
}

// "Erzeuge": the preview becomes a real object.
void create_pressed(intptr_t index)
{
    // Redraws only when an object was kept; with no preview standing, the panel closes and the
    // scene is unchanged.
    if (bez_panel_ok(static_cast<int>(index)))
        svc_dm_redraw();
}

// The close box: the panel closes and its preview goes.
void closed_by_user(TwinWindow* w)
{
    int i = panel_of(w);
    if (i >= 0)
        bez_close_creation_panel(i);
}

// Escape closes both panels.
int panel_key(TwinWindow* w, int ch)
{
    // Returns 1 without acting for other keys and for windows that belong to no slot. After Escape
    // the window is already freed, so nothing here may touch w again.
    if (ch != 27 || panel_of(w) < 0)
        return 1;
    bez_close_creation_panels();
    svc_dm_redraw();
    return 0;
}

void open_window(int index, const char* title)
{
    TwinWindow* main = shell_settings.main_window;
    BezPanel& p = panels[index];
    if (!main || p.window)
        return;
    // The fields work on copies inside the slot, filled before the window is made because vars
    // hands out their addresses. The slot is static, so those addresses stay valid after this
    // function returns.
    std::memset(p.text, 0, sizeof p.text);
    std::memcpy(p.text, p.name, strnlen(p.name, sizeof p.name - 1));
    p.field_dx = p.dx, p.field_dy = p.dy;
    p.field_u = p.u, p.field_v = p.v;
    // Each row starts with its field count, followed by a pair for each field: 1 + 2 + 2 gives
    // five fields, in the same order as labels and vars. A new field needs an entry in all three.
    static const int32_t rows[] = {1, TREQ_PARAM_STRING, 20,                       //
                                   2, TREQ_PARAM_FLOAT,  8,  TREQ_PARAM_FLOAT, 8,  //
                                   2, TREQ_PARAM_INT,    8,  TREQ_PARAM_INT,   8};
    static const char* const labels[] = {"Name", "Dx", "Dy", "U", "V"};
    void* const vars[] = {p.text, &p.field_dx, &p.field_dy, &p.field_u, &p.field_v};
    TwinWindow* w = treq_param_window(main, title && *title ? title : "Bezier-Flach", 3, rows, vars, nullptr, labels,
                                      index, nullptr, closed_by_user, 0, fields_changed, create_pressed);
    if (!w)
        return;
    twin_add_key_handler(w, panel_key);
    // Below the window it is opened from, kept on the screen.
    int x = main->x, y = main->y + main->h;
    // The right and bottom edges are corrected first, the left and top last, so a window larger
    // than the screen still shows its upper left corner. On a screen 640 wide, a window of 200 at
    // x 500 moves to 439; one of 700 at x 0 gets -61 and then 0.
    if (TwinScreen* s = main->screen) {
        if (x + w->w > s->width)
            x = s->width - w->w - 1;
        if (y + w->h > s->height)
            y = s->height - w->h - 1;
        if (x < 0)
            x = 0;
        if (y < 0)
            y = 0;
    }
    twin_move_window(w, x, y);
    p.window = w;
    twin_open_window(w);
}

int build_preview(int index)
{
    BezPanel& p = panels[index];
    // The old preview goes before the values are checked, so a refused value such as u = 1 leaves
    // no preview standing.
    drop_preview(index);
    char msg[200] = "";
    if (p.u < 2 || p.v < 2) {
        bez_notice("nicht kleiner als 2");
        return 0;
    }
    QVL_OBJEKT* o = obj_create(CLS_BEZIER);
    if (!o)
        return 0;
    char name[OBJ_NAME_LEN + 8];
    std::snprintf(name, sizeof name, "%s_demo", p.name);
    obj_set_name(o, name);
    // The object joins the main list only after its net is built; on failure it is deleted here,
    // and neither the list nor the slot has seen it.
    if (!bez_build_flat(GEO(o), p.dx, p.dy, p.u, p.v, msg)) {
        obj_delete(o);
        return 0;
    }
    p.preview = GEO(o);
    pkl_add_object(pkl_main_id, p.preview);
    svc_dm_redraw();
    return 1;
}

}  // namespace

void bez_panels_reset(void)
{
    // Called at start-up: no panel window stands yet.
    for (BezPanel& p : panels)
        set_defaults(p);
    rebuilding = -1;
}

int bez_open_creation_panel(int index, const char* title)
{
    if (index != 0)
        return 0;
    BezPanel& p = panels[0];
    if (!p.name[0])
        set_defaults(p);
    if (p.open) {
        bez_close_creation_panel(0);
        return 1;
    }
    // The panel counts as open even if the preview fails, because bez_panel_values ignores a
    // closed panel and the user could then not correct the values.
    p.open = 1;
    int built = build_preview(0);
    open_window(0, title);
    return built;
}

int bez_panel_values(int index, const char* name, float dx, float dy, int u, int v)
{
    if (index != 0 || !panels[0].open)
        return 0;
    BezPanel& p = panels[0];
    if (name) {
        std::string wanted(name);  // the name may come from the panel's own field
        twin_copy_text(p.name, sizeof p.name, wanted.c_str());
    }
    // A change of name alone ends here, so the preview keeps its old "_demo" name until OK renames
    // it. If the last build failed there is no preview, and even equal values try again.
    if (p.preview && p.dx == dx && p.dy == dy && p.u == u && p.v == v)
        return 1;
    p.dx = dx, p.dy = dy, p.u = u, p.v = v;
    return build_preview(0);
}

GEO_OBJEKT* bez_panel_ok(int index)
{
    if (index != 0 || !panels[0].open)
        return nullptr;
    BezPanel& p = panels[0];
    GEO_OBJEKT* kept = p.preview;
    // Ownership passes to the caller: once the slot is empty, closing the panel cannot delete the
    // kept object.
    p.preview = nullptr;
    if (kept)
        obj_set_name(&kept->obj, p.name);
    p.open = 0;
    free_window(0);
    return kept;
}

TwinWindow* bez_panel_window(int index) { return index == 0 || index == 1 ? panels[index].window : nullptr; }

GEO_OBJEKT* bez_panel_preview(int index) { return index == 0 || index == 1 ? panels[index].preview : nullptr; }

// Harmless on a panel that is already closed, since both helpers do nothing when their pointer is
// null.
void bez_close_creation_panel(int index)
{
    if (index != 0 && index != 1)
        return;
    drop_preview(index);
    panels[index].open = 0;
    free_window(index);
}

void bez_close_creation_panels(void)
{
    bez_close_creation_panel(0);
    bez_close_creation_panel(1);
}

void bez_panel_delete_hook(QVL_OBJEKT* o)
{
    // The object is already being deleted by someone else, so the slot only forgets it and must
    // not call obj_delete again.
    for (int i = 0; i < 2; i++)
        if (panels[i].preview && &panels[i].preview->obj == o && rebuilding != i) {
            panels[i].preview = nullptr;
            panels[i].open = 0;
            free_window(i);
        }
}
