// What the edit mode's bar buttons do: the geo modes, the point tools and
// the object tools chosen and put back, and their release from elsewhere.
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
#include "modeler/state/app_state.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/edit/edit_pictures.h"
#include "modeler/edit/ptedit.h"
#include "modeler/edit/pttool.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "tovak/twin_init.h"

namespace edit_mode {
namespace {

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

// ---- Bar callbacks --------------------------------------------------------------

void geo_select_mode(int m);
void geo_release_mode(int m);

}  // namespace

void geo_buttons_select(int cell) { geo_select_mode(kGeoButtonModes[cell]); }
void geo_buttons_release(int cell) { geo_release_mode(kGeoButtonModes[cell]); }
void geo_tools_select(int cell) { geo_select_mode(kGeoToolModes[cell]); }
void geo_tools_release(int cell) { geo_release_mode(kGeoToolModes[cell]); }

namespace {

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
            QVL_OBJEKT* q = app_choose_object("Geo-Objekt", movable, 0, 0);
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
    dm_set_status_text(kGeoModes[m].status);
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
        twin_busy_on();
        if (o)
            geo_delete_selected_points(o);
        twin_busy_off();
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
    dm_set_status_text(kPointTools[t].status);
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

}  // namespace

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

}  // namespace edit_mode

using namespace edit_mode;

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
