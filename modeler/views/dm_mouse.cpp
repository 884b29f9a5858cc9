// The Display-Manager's mouse and keys: dragging, recentring and orbiting
// in the views, the window's mouse and key events (handed to the edit mode's
// hooks when it is on), the object under the pointer and the view keys.
#include "modeler/views/dm_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/geo/pointset.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"
#include "modeler/edit/edit_mode.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"

namespace {
// Events reach the navigation only while the Display-Manager is the icon
// window shown in its window (or has none).
bool in_front(void)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    return dm.window && (!iw || iw->window != dm.window || icw_is_open(iw));
}
}  // namespace

// ---- Mouse navigation -----------------------------------------------------------------------

namespace {
int pointer_x, pointer_y;

bool camera_world_frame(QVL_OBJEKT* cam, Vec3* eye, Vec3* y_axis)
{
    if (!cam)
        return false;
    GEO_OBJEKT* g = GEO(cam);
    *eye = g->frame.origin;
    *y_axis = g->frame.y_axis;
    if (GEO_OBJEKT* father = geo_get_father(g)) {
        geo_point_to_world(father, eye);
        geo_vector_to_world(father, y_axis);
    }
    return true;
}

void record_press(int view, int slot, int x, int y)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    dm.drag_view = view;
    dm.drag_slot = slot;
    dm.drag_x0 = float(x0), dm.drag_y0 = float(y0);
    dm.drag_width = float(x1 - x0), dm.drag_height = float(y1 - y0);
    dm.press_x = x, dm.press_y = y;
    dm.press_u = dm.drag_width > 0 ? (x - x0) / dm.drag_width : 0;
    dm.press_v = dm.drag_height > 0 ? (y - y0) / dm.drag_height : 0;
}

// The orbit's centre lies on the camera's line of sight (its frame's -Y
// axis), so a press alone leaves the camera as it looks: where the sight
// meets the horizontal plane through the scene's middle when that lies in
// front of the eye, else the point of the sight nearest the middle, or as
// far ahead as the middle is from the eye when the middle is behind it.
bool orbit_centre(const Vec3& eye, const Vec3& y_axis, Vec3* centre)
{
    Vec3 mn, mx;
    if (!pkl_get_bounds(dm.pkl, &mn, &mx, not_camera))
        return false;
    Vec3 mid = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    Vec3 sight = y_axis;
    vec_negate(&sight);
    if (!vec_normalize(&sight))
        return false;
    double ahead = -1;
    if (std::fabs(sight.z) >= 0.0001)
        ahead = (mid.z - eye.z) / sight.z;
    if (!(ahead > 0)) {
        Vec3 to_mid = mid;
        vec_sub(&to_mid, &eye);
        ahead = vec_dot(&to_mid, &sight);
        if (!(ahead > 0))
            ahead = vec_length(&to_mid);
    }
    vec_lincomb(centre, &eye, 1.0, &sight, ahead);
    return true;
}
}  // namespace

int dm_activate_view_at(int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    if (view)
        view_clip_to_view(view);
    return view;
}

int dm_aim_camera_at(int view, int x, int y)
{
    ShellView* v = view_find_shell(view);
    QVL_OBJEKT* cam = dm_get_camera();
    if (!v || is_parallel(view) || !cam)
        return 0;
    // The point under the pointer, as the view projects it.
    Vec3 p;
    if (!view_camera_screen_point(view, x, y, &p))
        return 0;
    aim_camera_at_world(cam, p);
    view_set_camera_view(view, GEO(cam));
    return 1;
}

int dm_orbit_to(int x, int y)
{
    QVL_OBJEKT* cam = dm_get_camera();
    ShellView* v = view_find_shell(dm.drag_view);
    if (!dm.orbit || !cam || !v || !(dm.drag_width > 0) || !(dm.drag_height > 0))
        return 0;
    // Back at the press point the camera stays as it is.
    if (x == dm.press_x && y == dm.press_y)
        return 0;
    float a = (dm.press_y - y) / dm.drag_height;
    float b = (x - dm.press_x) / dm.drag_width * (v->ratio > 0 ? v->ratio : 1.0f);
    Vec3 eye = dm_orbit_eye(&dm.orbit_centre, dm.orbit_radius, dm.orbit_azimuth, dm.orbit_elevation, a, b);
    // The eye in the father's coordinates when the camera hangs under one.
    if (GEO_OBJEKT* father = geo_get_father(GEO(cam)))
        geo_point_to_object(father, &eye);
    geo_move_by(GEO(cam), &eye);  // sets the origin
    aim_camera_at_world(cam, dm.orbit_centre);
    view_set_camera_view(dm.drag_view, GEO(cam));
    return 1;
}

namespace {
int nav_left_down(int x, int y)
{
    // The dual-tool icon is dragged to another object.
    if (!dm.drag && dm_dual_hit(x, y)) {
        dm.dual_drag = 1;
        return 0;
    }
    int view = 0;
    int slot = dm_view_at(x, y, &view);
    if (!view || dm.drag)
        return 1;
    record_press(view, slot, x, y);
    dm.right_drag = 0;
    if (is_parallel(view)) {
        dm.drag = 1;
        return 0;
    }
    Vec3 eye, dir, centre;
    if (!camera_world_frame(dm_get_camera(), &eye, &dir) || !orbit_centre(eye, dir, &centre) ||
        !dm_orbit_start(&eye, &centre, &dm.orbit_radius, &dm.orbit_azimuth, &dm.orbit_elevation))
        return 0;
    dm.orbit_centre = centre;
    dm.orbit = 1;
    dm.drag = 2;
    return 0;
}

int nav_left_up(int x, int y)
{
    if (dm.dual_drag) {
        dm.dual_drag = 0;
        dm_dual_dropped(x, y);
        return 0;
    }
    if (!dm.drag || dm.right_drag)
        return 1;
    int view = dm.drag_view;
    dm.drag = 0;
    dm.orbit = 0;
    tdraw_mode_normal(dm.window);
    pkl_show_objects_in_view(dm.pkl, view);
    dm_redraw_view(view);
    return 0;
}

int nav_right_down(int x, int y)
{
    int view = 0;
    int slot = dm_view_at(x, y, &view);
    if (!view || dm.drag)
        return 1;
    record_press(view, slot, x, y);
    dm.right_drag = 1;
    dm.drag = 2;
    return 0;
}

int nav_right_up(int x, int y)
{
    if (dm.drag != 2 || !dm.right_drag)
        return 1;
    int view = dm.drag_view;
    dm.drag = 0;
    dm.right_drag = 0;
    if (is_parallel(view))
        dm_recentre_at(view, x, y);
    else
        dm_aim_camera_at(view, x, y);
    twin_busy_on();
    pkl_show_objects_in_view(dm.pkl, view);
    twin_busy_off();
    dm_draw_status_line(dm.status);
    dm_redraw_view(view);
    return 0;
}

int nav_move(int x, int y)
{
    pointer_x = x, pointer_y = y;
    if (dm.dual_drag) {
        dm_set_dual(dm.dual, x, y);  // the icon follows, its old place repainted
        dm_redraw();
        return 0;
    }
    if (dm.orbit) {
        dm_orbit_to(x, y);
        dm_redraw_view(dm.drag_view);
        dm_draw_camera_compass();
        return 0;
    }
    dm_show_object_at(x, y);
    return 1;
}
}  // namespace

int dm_left_down(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode) {
        // A press beside the views (the tool buttons) is no edit; it goes on
        // to the window's other handlers as in navigation mode.
        int view = 0;
        dm_view_at(x, y, &view);
        return view ? run_mouse_hooks(DM_LEFT_DOWN, x, y) : 1;
    }
    return nav_left_down(x, y);
}

int dm_left_up(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode)
        return run_mouse_hooks(DM_LEFT_UP, x, y);
    return nav_left_up(x, y);
}

int dm_right_down(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_mouse_hooks(DM_RIGHT_DOWN, x, y))
        return 0;
    return nav_right_down(x, y);
}

int dm_right_up(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_mouse_hooks(DM_RIGHT_UP, x, y))
        return 0;
    return nav_right_up(x, y);
}

int dm_mouse_move_handler(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode) {
        pointer_x = x, pointer_y = y;
        return run_mouse_hooks(DM_MOVE, x, y);
    }
    return nav_move(x, y);
}

int dm_key_handler(TwinWindow*, int c)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_key_hooks(c))
        return 0;
    return dm_key(c);
}

GEO_OBJEKT* dm_object_at(int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    int best_distance = 0;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        int32_t mn[2], mx[2];
        if (o->obj.secret || !pts_get_screen_bounds(&o->points, view, mn, mx))
            continue;
        if (!(x > mn[0] && x < mx[0] && y > mn[1] && y < mx[1]))
            continue;
        int d = std::abs(x - (mn[0] + mx[0]) / 2) + std::abs(y - (mn[1] + mx[1]) / 2);
        if (!best || d < best_distance)
            best = o, best_distance = d;
    }
    return best;
}

void dm_show_object_at(int x, int y)
{
    if (!dm.window || y < dm.status_top + dm.status_height || edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = dm_object_at(x, y);
    const char* name = o ? o->obj.name : "";
    if (std::strcmp(name, dm.last_shown) == 0)
        return;
    std::snprintf(dm.last_shown, sizeof dm.last_shown, "%s", name);
    if (o) {
        // The kept text stays for when the pointer leaves the object.
        char kept[DM_STATUS_MAX + 1];
        std::memcpy(kept, dm.status, sizeof kept);
        dm_draw_status_line(name);
        std::memcpy(dm.status, kept, sizeof kept);
    } else {
        dm_draw_status_line(dm.status);
    }
}

int dm_key(int c)
{
    int view = 0;
    dm_view_at(pointer_x, pointer_y, &view);
    switch (c) {
    case '0':
    case '1':
    case '2': dm_set_plot_mode(c - '0'); return 0;
    case '5':
    case '6': {
        ListNode* shown = dm_shown_views();
        for (ListNode* n = shown; n; n = n->next)
            if (!view || static_cast<int>(n->data) == view)
                dm_zoom(static_cast<int>(n->data), c == '5' ? 2.0f : 0.5f);
        list_free(shown);
        dm_redraw();
        return 0;
    }
    case 'Z': dm_center_on(nullptr, 1); return 0;
    case 'z':
        if (view)
            dm_center_on_views(nullptr, 1, view);
        return 0;
    case '<':
    case '>': dm_zoom_bar(view ? view : dm.views[0], c == '<'); return 0;
    case 'A':
    case 'a': dm_toggle_mode(); return 0;
    case 'G':
        view_align_on_object(nullptr);
        dm_set_title(dm.nav_mode);
        dm_redraw();
        return 0;
    case 'S': dm_toggle_window(0, 0); return 0;
    case 'W': tman_repeat_last_tool(); return 0;
    case 'w': tman_choose_again(); return 0;
    case 'g': dm_toggle_solid(pointer_x, pointer_y); return 0;
    default: break;
    }
    if (dm_view_command(c))
        return 0;
    return dm.nav_mode ? 0 : 1;
}
