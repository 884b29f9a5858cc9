// The tools of the Display-Manager's icon window, clicked or dropped on a
// point of the views, and the dual-tool icon that two-object tools start
// from.
#include "modeler/views/dm_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "animation/sequence.h"
#include "modeler/help/help.h"
#include "modeler/ui/ui_services.h"
#include "modeler/edit/edit_mode.h"
#include "tovak/tdraw.h"
#include "tovak/twin_window.h"
#include "object_editors/obj_window.h"

void dm_info_click(void) { help_show(dm.window, "DISPMAN_INFO"); }

namespace {
// Declared ahead because dm_center_click uses both before their definitions. The default for also
// may stand only here, not at the definition again.
std::vector<GEO_OBJEKT*> tool_objects(bool textures, bool (*also)(GEO_OBJEKT*) = nullptr);
GEO_OBJEKT* choose_from(const char* title, const std::vector<GEO_OBJEKT*>& objects);
}  // namespace

void dm_center_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Zentrieren auf", tool_objects(false)))
        dm_center_on(o, 1);
}

// ---- Tools ----------------------------------------------------------------------------------

namespace {
// The PKL's objects a tool offers: those not secret, with the texture
// objects where asked.
std::vector<GEO_OBJEKT*> tool_objects(bool textures, bool (*also)(GEO_OBJEKT*))
{
    std::vector<GEO_OBJEKT*> out;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        // A secret object passes only as a texture object and only when textures is set. The also
        // filter, where given, applies to both kinds.
        if ((!o->obj.secret || (textures && o->obj.class_id == CLS_TEXTUR_OBJ)) && (!also || also(o)))
            out.push_back(o);
    }
    return out;
}

// Null stands for no choice: an empty list, which opens no popup, a popup that returns 0, or an
// index outside the list. The labels point into the objects' own names, so the objects must live
// until the popup returns.
GEO_OBJEKT* choose_from(const char* title, const std::vector<GEO_OBJEKT*>& objects)
{
    std::vector<const char*> labels;
    for (GEO_OBJEKT* o : objects)
        labels.push_back(o->obj.name);
    int index = 0;
    if (objects.empty() ||
        !gui_popup_choice(dm.window, title, static_cast<int>(labels.size()), labels.data(), &index, 0))
        return nullptr;
    return index >= 0 && index < static_cast<int>(objects.size()) ? objects[index] : nullptr;
}

std::vector<GEO_OBJEKT*> choose_several(const char* title)
{
    // The lists hold only pointers to the objects. The choice is copied into the vector before
    // both lists are freed, so the caller owns nothing but the vector. With nothing to offer no
    // chooser opens.
    ListNode* offered = nullptr;
    for (GEO_OBJEKT* o : tool_objects(true))
        list_append(&offered, reinterpret_cast<intptr_t>(o));
    std::vector<GEO_OBJEKT*> out;
    if (!offered)
        return out;
    ListNode* chosen = app_choose_objects(title, offered, 0, 0);
    for (ListNode* n = chosen; n; n = n->next)
        out.push_back(reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(chosen);
    list_free(offered);
    return out;
}

// The object under a point of the views (its screen box, with a margin of
// two pixels, around the point; the nearest box centre).
GEO_OBJEKT* pick_at(int x, int y)
{
    // The edit mode's own pick comes first; only when it finds nothing are the objects' boxes
    // searched. A point in no view gives null.
    if (GEO_OBJEKT* o = edm_pick_object_at(x, y))
        return o;
    dm_activate_view_at(x, y);
    int view = 0;
    dm_view_at(x, y, &view);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    int best_distance = 0;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        int32_t mn[2], mx[2];
        if (!geo_screen_rect(o, view, mn, mx))
            continue;
        if (x < mn[0] - 2 || x > mx[0] + 2 || y < mn[1] - 2 || y > mx[1] + 2)
            continue;
        // The distance is the sum of the horizontal and vertical offsets from the box centre. For
        // a box from (10, 30) to (20, 50) and the point (18, 44) it is 3 + 4 = 7. On a tie the
        // object earlier in the PKL stays, because only a smaller distance replaces it.
        int d = std::abs(x - (mn[0] + mx[0]) / 2) + std::abs(y - (mn[1] + mx[1]) / 2);
        if (!best || d < best_distance)
            best = o, best_distance = d;
    }
    return best;
}

void redraw_pkl_manager(void)
{
    if (IconWindow* iw = mgr_windows[MGR_PKL]; iw && icw_is_open(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

void delete_objects(const std::vector<GEO_OBJEKT*>& objects)
{
    // Each pointer is looked up in ObjectWorld before it is used, so an object that has already
    // left the world by its turn is passed over and not touched.
    for (GEO_OBJEKT* o : objects)
        if (list_find(reinterpret_cast<intptr_t>(o), ObjectWorld))
            mgr_delete(OBJ(o), nullptr);
    dm_redraw();
}

void remove_from_pkl(const std::vector<GEO_OBJEKT*>& objects)
{
    // All objects leave the PKL before the first label is renewed, so the second loop and the
    // redraws see the final membership.
    for (GEO_OBJEKT* o : objects)
        pkl_remove_object(dm.pkl, o);
    for (GEO_OBJEKT* o : objects)
        mgr_object_renamed(OBJ(o));  // the "+ " of the label becomes "- "
    redraw_pkl_manager();
    dm_redraw();
}

bool without_sequence(GEO_OBJEKT* o) { return !seq_find_for_object(OBJ(o)); }

// The objects waiting for the end of the drop. The callback takes no arguments, so the list
// travels through this variable, which owns it until render_after_drop takes it over.
ListNode* pending_render;
void render_after_drop()
{
    ListNode* objects = pending_render;
    // Cleared before the hook runs: a render() called from inside it would otherwise free the list
    // still being rendered.
    pending_render = nullptr;
    if (objects && app_hooks.render_with_hierarchy)
        app_hooks.render_with_hierarchy(objects);
    list_free(objects);
}
// Renders the objects once the drop is over: the camera goes with them
// when it is not among them.
void render(const std::vector<GEO_OBJEKT*>& objects, bool with_camera)
{
    // When either guard refuses, a request already pending stays as it is.
    if (!app_guard_no_animation() || !app_guard_no_render())
        return;
    // A second request before the callback has run replaces the first; the two are not merged.
    list_free(pending_render);
    pending_render = nullptr;
    for (GEO_OBJEKT* o : objects)
        list_append(&pending_render, reinterpret_cast<intptr_t>(o));
    QVL_OBJEKT* cam = dm_get_camera();
    // The camera is looked up first so that it does not stand in the list twice when it was itself
    // chosen.
    if (with_camera && cam && !list_find(reinterpret_cast<intptr_t>(cam), pending_render))
        list_append(&pending_render, reinterpret_cast<intptr_t>(cam));
    icw_set_after_drop(render_after_drop);
}

// For the click variants, which get no position of their own. Without a window the result is 0.
int pointer_in_window_x(void)
{
    int x = 0, y = 0;
    if (dm.window)
        twin_mouse_pos(dm.window, &x, &y);
    return x;
}
int pointer_in_window_y(void)
{
    int x = 0, y = 0;
    if (dm.window)
        twin_mouse_pos(dm.window, &x, &y);
    return y;
}
}  // namespace

void dm_edit_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Objekt Editieren", tool_objects(true)))
        obj_window_open(OBJ(o));
}
void dm_edit_drop(int x, int y)
{
    // A drop that the edit mode's bars take ends here, so the tool does not also act on an object
    // lying below the bar. The other drops start with the same test.
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        obj_window_open(OBJ(o));
}

// A cancelled or empty choice arrives as an empty vector; then nothing is deleted and only the
// redraw runs.
void dm_del_click(void) { delete_objects(choose_several("Objekte Loeschen")); }
void dm_del_drop(int x, int y)
{
    // On the edit mode's bars "Del" switches the edit mode.
    if (edm_bar_event(x, y)) {
        edm_toggle();
        return;
    }
    if (GEO_OBJEKT* o = pick_at(x, y))
        delete_objects({o});
}

void dm_del_pkl_click(void) { remove_from_pkl(choose_several("Objekte aus PKL loeschen")); }
void dm_del_pkl_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        remove_from_pkl({o});
}

void dm_tools1_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Tool1", tool_objects(false)))
        tman_click_object(OBJ(o), pointer_in_window_x(), pointer_in_window_y());
}
void dm_tools1_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = pick_at(x, y);
    // pick_at also returns secret objects, so the filter that tool_objects(false) applies for the
    // click is repeated here.
    if (o && !o->obj.secret)
        tman_click_object(OBJ(o), x, y);
}

void dm_tools2_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Tool2", tool_objects(false))) {
        // A click has no drop point, so the icon is put at the middle of the content area: x from
        // 100 to 500 gives 300.
        dm_set_dual(o, (dm.content.x0 + dm.content.x1) / 2, (dm.content.y0 + dm.content.y1) / 2);
        dm_redraw();
    }
}
void dm_tools2_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y)) {
        dm_set_dual(o, x, y);
        dm_redraw();
    }
}

// Returns 0 only when there was no icon to drop. A drop on empty ground or on the icon's own
// object still counts as handled and returns 1.
int dm_dual_dropped(int x, int y)
{
    // Kept in a local because dm_set_dual clears dm.dual before the tool needs the first object.
    GEO_OBJEKT* dual = dm.dual;
    if (!dual)
        return 0;
    // The icon goes in every case; another object under it gets the chooser
    // of the two-object tools.
    dm_set_dual(nullptr, 0, 0);
    dm_redraw();
    GEO_OBJEKT* o = pick_at(x, y);
    if (o && o != dual)
        tman_drop_object(OBJ(dual), OBJ(o), x, y);
    return 1;
}

void dm_seq_click(void)
{
    // The without_sequence filter offers only objects for which no sequence is found yet.
    if (GEO_OBJEKT* o = choose_from("Sequenz erzeugen", tool_objects(false, without_sequence)))
        mgr_sequence(reinterpret_cast<intptr_t>(o));
}
void dm_seq_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = pick_at(x, y);
    // The drop tests the class only: a sequence path is refused, any other object is passed on.
    if (o && o->obj.class_id != CLS_SEQUENZ_PFAD)
        mgr_sequence(reinterpret_cast<intptr_t>(o));
}

// The click renders all objects that are not secret and always asks for the camera as well.
void dm_render_click(void) { render(tool_objects(false), true); }
void dm_render_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    int view = 0;
    dm_view_at(x, y, &view);
    // The camera goes along only when the drop hit a view that is not parallel; in a parallel view
    // the object is rendered without it.
    if (GEO_OBJEKT* o = pick_at(x, y))
        render({o}, view && !is_parallel(view));
}

void dm_save_click(void)
{
    ListNode* objects = nullptr;
    for (GEO_OBJEKT* o : tool_objects(false))
        list_append(&objects, reinterpret_cast<intptr_t>(o));
    // With nothing to save no callback is registered, and a save already pending is left alone.
    if (!objects)
        return;
    // The list now belongs to dm_save_objects and must not be freed here.
    dm_save_objects(objects);
}
void dm_save_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y)) {
        ListNode* objects = nullptr;
        list_append(&objects, reinterpret_cast<intptr_t>(o));
        dm_save_objects(objects);
    }
}

namespace {
// Owns the objects between dm_save_objects and the end of the drop, as pending_render does for
// rendering.
ListNode* pending_save;
void save_after_drop()
{
    ListNode* objects = pending_save;
    pending_save = nullptr;
    char msg[APP_MSG] = "";
    // A notice appears only when the write fails and has left a text; msg starts empty so that
    // this test is valid.
    if (objects && !app_write_with_hierarchy(objects, msg) && msg[0])
        app_notice(msg);
    list_free(objects);
}
}  // namespace

// Takes ownership of the list: it is freed after the write, or by the next call if that comes
// first. The writing itself waits for the end of the drop.
void dm_save_objects(ListNode* objects)
{
    list_free(pending_save);
    pending_save = objects;
    icw_set_after_drop(save_after_drop);
}

void dm_info_drop(int x, int y)
{
    char id[64] = "";
    // The places are asked from top to bottom: the edit mode's bars, then the dual icon, then the
    // objects below them.
    if (edm_bar_help_id(x, y, id)) {
        help_show(dm.window, id);
        return;
    }
    if (dm_dual_hit(x, y)) {
        char text[400];
        // The %s inside the first argument is copied as plain text here, because only the format
        // string is interpreted. The second snprintf then uses the result as its format and puts
        // the object's name in that place.
        std::snprintf(text, sizeof text, "%s%s%s", "Dies ist ein DUAL-TOOL-Icon fuer das Objekt %s.\n",
                      "Durch schieben dieses Icons auf ein anderes Objekt koennen Sie\n",
                      "Auf die Tool-Funktionen wie im Tool-Fenster auswaehlen\n");
        char page[500];
        std::snprintf(page, sizeof page, text, dm.dual->obj.name);
        help_show_text(dm.window, page);
        return;
    }
    if (GEO_OBJEKT* o = pick_at(x, y))
        mgr_object_info(reinterpret_cast<intptr_t>(o));
}

void dm_center_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        dm_center_on(o, 1);
}

// ---- The dual-tool icon ---------------------------------------------------------------------

namespace {
// Needs dm.dual and dm.window to be set. The width is four thirds of the wider text and the height
// both texts plus 3: text widths of 60 and 45 with heights of 12 give 80 by 27. The label must be
// built as in dm_draw_dual_icon, or frame and text no longer fit.
void dual_icon_size(int* width, int* height)
{
    int lw = 0, lh = 0, tw = 0, th = 0;
    char label[40];
    // The sign tells whether the object is in the PKL. A name too long for the 40 bytes is cut
    // off.
    std::snprintf(label, sizeof label, "%s%s", pkl_contains(dm.pkl, dm.dual) ? "+ " : "- ", OBJ(dm.dual)->name);
    tdraw_text_size(dm.window, label, &lw, &lh);
    tdraw_text_size(dm.window, "DUAL_TOOL", &tw, &th);
    *width = std::max(lw, tw) * 4 / 3;
    *height = lh + th + 3;
}
}  // namespace

void dm_set_dual(GEO_OBJEKT* o, int x, int y)
{
    // The icon that goes leaves its place to the window's redraw.
    if (dm.dual && dm.window && !dm.suppressed && (o != dm.dual || x != dm.dual_x || y != dm.dual_y)) {
        // Must run before dm.dual changes, since dual_icon_size measures the label of the icon
        // still shown.
        int w = 0, h = 0;
        dual_icon_size(&w, &h);
        int x0 = dm.dual_x - w / 2, y0 = dm.dual_y - h / 2;
        twin_repaint_rect(dm.window, x0, y0, x0 + w, y0 + h);
    }
    // Null takes the icon away. The new icon is not drawn here; callers follow with dm_redraw.
    dm.dual = o;
    dm.dual_x = x, dm.dual_y = y;
}

void dm_draw_dual_icon(void)
{
    if (!dm.dual || !dm.window || dm.suppressed)
        return;
    int w = 0, h = 0;
    dual_icon_size(&w, &h);
    // The position is the icon's centre. dm_set_dual computes the same rectangle for its repaint,
    // so a change here has to be made there too, or remains of the icon stay on the screen.
    int x0 = dm.dual_x - w / 2, y0 = dm.dual_y - h / 2;
    tdraw_set_color(dm.window, 0);
    tdraw_fill_rect(dm.window, x0, y0, x0 + w, y0 + h);
    tdraw_set_color(dm.window, tdraw_text_color(dm.window));
    tdraw_box(dm.window, x0, y0, x0 + w, y0 + h, 0);
    char label[40];
    std::snprintf(label, sizeof label, "%s%s", pkl_contains(dm.pkl, dm.dual) ? "+ " : "- ", OBJ(dm.dual)->name);
    int tw = 0, th = 0;
    tdraw_text_size(dm.window, "DUAL_TOOL", &tw, &th);
    // The title is placed by its own height below the top edge and the label 2 above the bottom
    // edge: with both texts 12 high the frame is 27 high and they sit at 12 and 25.
    tdraw_text(dm.window, "DUAL_TOOL", x0 + 2, y0 + th);
    tdraw_text(dm.window, label, x0 + 2, y0 + h - 2);
}

int dm_dual_hit(int x, int y)
{
    if (!dm.dual)
        return 0;
    int w = 0, h = 0;
    dual_icon_size(&w, &h);
    // Half the size to each side of the centre, edges included: an icon 80 wide is hit up to 40
    // pixels left or right of dual_x.
    return std::abs(x - dm.dual_x) <= w / 2 && std::abs(y - dm.dual_y) <= h / 2;
}
