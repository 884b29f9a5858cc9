// Edit mode: its state, the helpers its files share, the switch between
// the geo set and the point set, and its life cycle (start, end, on and off,
// the edited object).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/tool_regs.h"
#include "tovak/twin_loop.h"
#include "modeler/tools/body_tools.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/edit/edit_pictures.h"
#include "modeler/edit/ptedit.h"
#include "modeler/edit/pttool.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "modeler/state/app_state.h"
#include "tovak/treq.h"

namespace {
// Off, geo set, nothing current.
EditModeState initial_state(void)
{
    EditModeState s{};
    // Zero is a real value for all of these (mode 0 and point tool 0 are the switch buttons, cell
    // 0 a bar button), so "none" has to be -1 and the cleared record alone would not do.
    s.geo_mode = s.geo_remembered = s.point_tool = s.point_remembered = s.tool_button = -1;
    s.chosen = -1;
    s.previous_factor = 1.0f;
    s.a1 = 0, s.a2 = 1;  // typed turns before any drag: the ground plane
    return s;
}
}  // namespace

// The one state record that the bars, the coordinate window and the apply callbacks share. Going
// back to the initial state only overwrites it, so lists, bars and the wire model it owns must be
// freed before.
EditModeState edm = initial_state();

namespace edit_mode {

// Each node's data is the function pointer itself. The next node is read after the hook returns,
// so a hook must not take its own node out of the list.
void run_hooks(ListNode* hooks, GEO_OBJEKT* o)
{
    for (ListNode* n = hooks; n; n = n->next)
        reinterpret_cast<EdmObjectHook>(n->data)(o);
}

int lock_allows(GEO_OBJEKT* o, uint32_t mask) { return obj_lock_allows(OBJ(o), 0, mask); }

// Null clears the pre-selection. Pointer and flag change together because edm_typed_target looks
// at both. The offset is zeroed because edm_apply_move adds it to the typed point, and one left
// from an earlier grab would shift the object.
void set_preselection(GEO_OBJEKT* o)
{
    edm.preselected = o;
    edm.has_preselection = o ? 1 : 0;
    edm.grab_offset = {0, 0, 0};  // typed positions place its origin
}

// Both show calls also set the base values, so deltas typed next count from this origin and from
// angle 0.
void show_origin_of(GEO_OBJEKT* o)
{
    Vec3 p;
    geo_get_world_origin(o, &p);
    edm_coord_show_point(&p);
    edm_coord_show_angle(0.0f);
}

// ---- Sets -----------------------------------------------------------------------

namespace {

void fill_work_plane(GEO_OBJEKT* o)
{
    if (!edm.plane_made || !o)
        return;
    // The bounds are in the object's own coordinates, and so are the twelve points made from them.
    // The axis pair 0, 1 lays the plane along the first two axes.
    Vec3 mn, mx, pts[12];
    geo_get_bounds(o, &mn, &mx);
    edm_work_plane_points(&mn, &mx, 0, 1, pts);
    for (int i = 0; i < 12; i++)
        wire_set_point(&edm.plane, i, &pts[i]);
}

// Packs the tools that fit the edited object's class into the cells from 0 up, without gaps and in
// list order. With kinds A, B, A and an object of kind A only, the first and third tool land in
// cells 0 and 1. Matches beyond EDM_CELLS get no cell, and without an object the bar stays empty.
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
        bar_set_pictures(edm.bars[EDM_BAR_OBJECT_TOOLS], pictures);
    // The cells may now hold other tools, so an old button number or record would no longer fit.
    edm.tool_button = -1;
    edm.tool = nullptr;
}

}  // namespace

// A set owns two neighbouring bars: set 0 has bars 0 and 1, set 1 has bars 2 and 3. The arrays in
// edm_init follow the same order.
void set_bars(int set, int show)
{
    for (int b = 0; b < 2; b++) {
        ImageButtonBar* bar = edm.bars[set * 2 + b];
        if (!bar)
            continue;
        if (show)
            bar_show(bar);
        else
            bar_hide(bar);
    }
}

}  // namespace edit_mode

using namespace edit_mode;

namespace {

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
        treq_message(app.main_window, msg);
}

void edm_redraw_all(void) { dm_redraw(); }

// A pre-selected object wins over the one dragged last. The result can be null, so callers have to
// test it.
GEO_OBJEKT* edm_typed_target(void)
{
    if (edm.has_preselection && edm.preselected)
        return edm.preselected;
    return edm.last_dragged;
}

// Opens the edit on the object and on its items. edm_end_edit_all reads the item list afresh, so
// the items must stay the same between the two calls or the begin and end calls no longer pair up.
// The copied list belongs to this function and is freed here.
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

// The flag ties the pop to our own push. Without it, a call outside a drag would take away a poll
// hook that someone else had pushed.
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

// Only the three hook lists are carried over the reset. Bar tools are not, so they have to be
// registered after this call.
int edm_init(void)
{
    // Windows built earlier in the pass may have registered their hooks
    // already; the end of the previous pass freed its own.
    ListNode* move_hooks = edm.move_hooks;
    ListNode* release_hooks = edm.release_hooks;
    ListNode* point_hooks = edm.point_hooks;
    reset_state();
    edm.move_hooks = move_hooks;
    edm.release_hooks = release_hooks;
    edm.point_hooks = point_hooks;
    TwinWindow* win = edm_window();
    // This array and the two callback arrays below are indexed by bar number. The object tool bar
    // has no fixed pictures; it starts empty and fill_object_tool_bar fills it at each switch to
    // the point set.
    const TwinPictureDescription* const* pictures[4] = {edm_geo_button_pictures(), edm_geo_tool_pictures(),
                                                        edm_point_button_pictures(), nullptr};
    const TwinPictureDescription* empty[EDM_CELLS] = {};
    BarButtonFn selects[4] = {geo_buttons_select, geo_tools_select, point_buttons_select, object_tool_select};
    BarButtonFn releases[4] = {geo_buttons_release, geo_tools_release, point_buttons_release, object_tool_release};
    for (int b = 0; b < 4; b++) {
        edm.bars[b] =
            bar_new(win, EDM_CELLS, pictures[b] ? pictures[b] : empty, 0, 0, 50, 50, selects[b], releases[b], 1);
        if (!edm.bars[b]) {
            // Only the bars made before the failing one exist: a failure at bar 2 frees bars 0 and
            // 1.
            for (int k = 0; k < b; k++)
                bar_free(edm.bars[k]);
            reset_state();
            return 0;
        }
    }
    bool hooks = dm_add_mouse_hook(1, hook_left_down) && dm_add_mouse_hook(4, hook_right_down) &&
                 dm_add_mouse_hook(2, hook_left_up) && dm_add_mouse_hook(8, hook_right_up) &&
                 dm_add_mouse_hook(16, hook_move) && dm_add_key_hook(hook_key);
    bool plane = hooks && wire_init(&edm.plane) && wire_alloc(&edm.plane, 12, 8, 0, nullptr, "Arbeitsebene");
    if (!plane) {
        // When a hook was refused, the && chain never reached wire_init, so there is no wire model
        // to release.
        if (hooks)
            wire_release(&edm.plane);
        for (auto& bar : edm.bars)
            bar_free(bar);
        reset_state();
        return 0;
    }
    edm.plane_made = 1;
    // The first four edges close the loop 0-1-2-3, the other four are separate lines. The counts
    // must match the 12 points and 8 edges allocated above.
    const int edges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 6}, {5, 7}, {8, 10}, {9, 11}};
    for (int i = 0; i < 8; i++)
        wire_set_edge(&edm.plane, i, edges[i][0], edges[i][1]);
    // An object leaving the main list or deleted gives up its place in the
    // edit mode. (The lock listeners are not used: they run on every lock
    // change, and the tools lock the edited object while they work on it.)
    pkl_add_remove_listener(deleted_geo);
    mgr_add_delete_hook(deleted_obj);
    dm_add_view_hook(edm_view_overlay);
    // The result is not needed: without the window the coordinate functions still keep the values,
    // and typed entry through edm_coord_enter works.
    edm_coord_window_create();
    return 1;
}

void edm_exit(void)
{
    edm_end_switch_drag();
    edm_coord_window_free();
    dm_remove_view_hook(edm_view_overlay);
    // The tool records belong to the edit mode and are deleted before their list. The hook lists
    // hold plain function pointers, so freeing the lists is enough.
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
            bar_free(bar);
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
        // Select sits in the tool bar, so the bar number returned in b is not used.
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
        edm_release_geo_mode();
        edm_release_point_tool();
        edm_release_object_tool();
        // The remembered values go too, so that a later edm_restore_tool_selection(1) finds
        // nothing to press.
        edm.geo_mode = edm.geo_remembered = edm.point_tool = edm.point_remembered = edm.tool_button = -1;
        edm_hide_bars();
        edm.on = 0;
        dm_set_title(1);
    } else {
        edm.on = 1;
        // The layout gives the bars their strip before they are drawn.
        edm.bars_shown = 1;
        dm_layout_window(edm_window());
        edm_show_bars();
        dm_set_title(0);  // the views' mouse and keys come to the edit mode first
    }
    // By now bars_shown has its final value in both branches, which the layout needs to give the
    // strip to the bars or take it back.
    dm_layout_window(edm_window());
    edm_redraw_bars();
    edm_redraw_all();
}

// With the point set active, the mode first goes back to the geo set and then forward again. That
// second switch is what rebuilds the work plane and the object tool bar, so it must run after the
// new object is stored.
int edm_set_object(GEO_OBJEKT* o)
{
    if (edm.on && edm.set == 1) {
        if (edm.object)
            run_hooks(edm.release_hooks, edm.object);
        edm_switch_set();
    }
    // A pre-selection survives only when it is the very object to be edited.
    if (edm.has_preselection && edm.preselected != o) {
        int b = 0;
        release_cell(EDM_BAR_GEO_TOOLS, geo_cell_of_mode(EDM_GEO_SELECT, &b));
        set_preselection(nullptr);
    }
    edm.object = o;
    // The mode must be on before the switch, because edm_switch_set returns at once when it is
    // off.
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
            // Until a new point is entered, the centre of the object's box serves as the last
            // position. A box from (0, 0, 0) to (4, 2, 6) gives (2, 1, 3), which is then turned
            // into world coordinates.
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
    // The old pair is hidden before the set number flips, since set_bars picks the bars by that
    // number.
    set_bars(edm.set, 0);
    edm.set ^= 1;
    // After the flip, set ^ 1 is the set just left. Its rectangle is handed to the new pair,
    // because edm_layout_bars places only the active set and the new bars may never have been laid
    // out.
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
