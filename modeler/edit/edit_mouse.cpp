// The edit mode's mouse hooks on the Display-Manager's views: the geo modes
// (move, turn, scale, angles, orientation, zero point, frame moves) and the
// point tools (select, rectangle, move, turn, stretch, delete, add). Each
// hook returns 0 when it consumed the event and 1 to pass it on.
#include <cmath>
#include <cstdio>

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "tovak/treq_panels.h"
#include "tovak/tdraw.h"

namespace {

constexpr double kRadToDeg = 180.0 * 0.31831015504887655;
constexpr float kMinFactor = 0.0001f;

float& comp(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

bool is_move(int m) { return m == EDM_GEO_MOVE_XY || m == EDM_GEO_MOVE_XZ || m == EDM_GEO_MOVE_YZ; }
bool is_rotation(int m) { return m == EDM_GEO_ROT_XY || m == EDM_GEO_ROT_XZ || m == EDM_GEO_ROT_YZ; }
int plane_of(int m)
{
    if (m == EDM_GEO_MOVE_XZ || m == EDM_GEO_ROT_XZ)
        return 1;
    if (m == EDM_GEO_MOVE_YZ || m == EDM_GEO_ROT_YZ)
        return 2;
    return 0;
}

bool camera_view(int view) { return view_get_type(view) == VIEW_TYPE_CAMERA; }

// Screen to space in a plane: camera views use the plane selector, parallel
// views their own screen plane.
bool to_space(int x, int y, int plane, Vec3* p)
{
    if (camera_view(edm.view))
        return dm_screen_to_space_ex(x, y, p, plane, 1) != 0;
    return dm_screen_to_space(x, y, p) != 0;
}

// The view's axis pair, replaced by the mode's plane in camera views.
void take_axes(int view, int mode)
{
    int ax = 0, ay = 1, fx = 0, fy = 0;
    dm_view_axes(view, &ax, &ay, &fx, &fy);
    edm.a1 = ax;
    edm.a2 = ay;
    if (camera_view(view)) {
        int p = plane_of(mode);
        edm.a1 = p == 2 ? 1 : 0;
        edm.a2 = p == 0 ? 1 : 2;
    }
}

double angle_in_plane(const Vec3& v)
{
    Vec3 w = v;
    return vec_angle_2d(comp(w, edm.a1), comp(w, edm.a2));
}

int view_under(int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    int active = dm_activate_view_at(x, y);
    return active ? active : view;
}

void xor_on(void) { dm_set_draw_mode(edm_window(), 2); }
void xor_off(void) { dm_set_draw_mode(edm_window(), 0); }

void rubber_line(const Vec3& a, const Vec3& b)
{
    int x0, y0, x1, y1;
    if (view_project_object(&a, edm.view, &x0, &y0) && view_project_object(&b, edm.view, &x1, &y1))
        tdraw_line(edm_window(), x0, y0, x1, y1);
}

void status_value(const char* label, double v)
{
    char text[100];
    std::snprintf(text, sizeof text, "%s  %3.2f", label, v);
    dm_draw_status_line(text);
}

// ---- Geo modes ---------------------------------------------------------------------------

// The dragged object in XOR in every shown view, each drawing clipped to its
// own view (never over the bars or a neighbour); the clip then returns to the
// drag view for the rubber lines. Drawn once to show, once more to erase.
void draw_dragged(GEO_OBJEKT* o)
{
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next) {
        const int view = static_cast<int>(n->data);
        view_clip_to_view(view);
        geo_draw(o, view);
    }
    list_free(shown);
    view_clip_to_view(edm.view);
}

// After a change the object is projected anew in every shown view, so that
// the next drawing shows it where it is now.
void project_dragged(GEO_OBJEKT* o)
{
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next)
        geo_update_view_projection(o, static_cast<int>(n->data));
    list_free(shown);
}

void finish_geo_drag(GEO_OBJEKT* o)
{
    draw_dragged(o);
    edm_end_edit_all(o);
    project_dragged(o);
    xor_off();
    edm_notify_moved(o);
    GEO_OBJEKT* aligned = view_aligned_on;
    if (aligned && (aligned == o || geo_is_ancestor_of(o, aligned)))
        view_align_on_object(aligned);
    edm.last_dragged = o;
    edm.drag_object = nullptr;
    edm.drag = 0;
    edm_redraw_all();
}

void slider_start(int x, int y)
{
    (void)y;
    ViewRecord* v = view_find(edm.view);
    edm.left = v ? v->origin_x : 0;
    edm.width = v ? v->width : 1;
    (void)x;
}

float slider_t(int x)
{
    float t = edm.width > 0 ? static_cast<float>(x - edm.left) / static_cast<float>(edm.width) : 0.5f;
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

void move_object_world(GEO_OBJEKT* o, Vec3 v)
{
    geo_set_world_position(o, &v);
    vec_add(&edm.moved, &v);
}

// Turns the object by an angle in the pair about a centre (world).
void turn_object(GEO_OBJEKT* o, double a, const Vec3& centre)
{
    geo_rotate_axes_rel(o, &centre, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), edm.a1, edm.a2);
    edm.turned += a;
}

int geo_down(int x, int y)
{
    int m = edm.geo_mode;
    edm.view = view_under(x, y);
    take_axes(edm.view, m);
    if (m == EDM_GEO_SWITCH_PT) {
        edm.drag = 1;
        edm_push_switch_poll();
        return 0;
    }
    if (m == EDM_GEO_ROT1_XY && edm.phase == 2 && edm.drag_object) {
        Vec3 p = edm.pivot;
        if (!to_space(x, y, 0, &p))
            return 0;
        Vec3 d = p;
        vec_sub(&d, &edm.pivot);
        edm.start_angle = edm.angle = angle_in_plane(d);
        edm.phase = 0;
        edm.drag = 1;
        return 0;
    }
    GEO_OBJEKT* o = edm_pick_locked(x, y, 256);
    if (!o)
        return 0;
    Vec3 origin;
    geo_get_world_origin(o, &origin);
    Vec3 p = origin;
    if (is_move(m) || is_rotation(m) || m == EDM_GEO_ROT1_XY || m == EDM_GEO_MOVE_0) {
        int plane = is_move(m) || is_rotation(m) ? plane_of(m) : 0;
        if (!to_space(x, y, plane, &p))
            return 0;
    }
    edm.drag_object = o;
    edm.moved = {0, 0, 0};
    edm.turned = 0.0;
    edm_begin_edit_all(o);
    project_dragged(o);
    xor_on();
    draw_dragged(o);
    edm.drag = 1;
    if (is_move(m)) {
        Vec3 grab = origin;
        if (edm.grab == 1) {
            Vec3 mn, mx;
            geo_get_bounds(o, &mn, &mx);
            vec_midpoint(&mn, &mx, &grab);
            geo_point_to_world(o, &grab);
        } else if (edm.grab == 2) {
            int dist = 0;
            int i = geo_pick_point(o, edm.view, x, y, &dist);
            if (i >= 0 && geo_get_point(o, i, &grab))
                geo_point_to_world(o, &grab);
            else
                grab = origin;
        }
        Vec3 v = p;
        vec_sub(&v, &grab);
        comp(v, 3 - edm.a1 - edm.a2) = 0.0f;
        draw_dragged(o);
        move_object_world(o, v);
        project_dragged(o);
        draw_dragged(o);
        edm.grab_offset = origin;
        vec_sub(&edm.grab_offset, &grab);
        edm.start = edm.current = edm.last = p;
        edm_coord_show_point(&p);
        return 0;
    }
    if (is_rotation(m) || m == EDM_GEO_ROT1_XY) {
        Vec3 d = p;
        vec_sub(&d, &origin);
        edm.start_angle = edm.angle = angle_in_plane(d);
        edm.pivot = origin;
        edm.start = p;
        edm_coord_show_angle(0.0f);
        if (m == EDM_GEO_ROT1_XY) {
            edm.phase = 1;
            edm.current = p;
            rubber_line(origin, p);
        }
        return 0;
    }
    if (m == EDM_GEO_SIZE) {
        slider_start(x, y);
        edm.start_scale = o->frame.scale;
        return 0;
    }
    if (m == EDM_GEO_ROLL || m == EDM_GEO_STEIG || m == EDM_GEO_DREH) {
        slider_start(x, y);
        geo_get_angles(o, edm.start_angles);
        return 0;
    }
    if (m == EDM_GEO_STD_OR) {
        Frame f;
        frame_init(&f);
        Vec3 keep = o->frame.origin;
        draw_dragged(o);
        geo_set_coord_system(o, &keep, &f.x_axis, &f.y_axis, &f.z_axis, f.scale);
        project_dragged(o);
        draw_dragged(o);
        finish_geo_drag(o);
        return 0;
    }
    if (m == EDM_GEO_NEW_OR) {
        draw_dragged(o);
        edm_end_edit_all(o);
        xor_off();
        edm.drag = 0;
        edm.drag_object = nullptr;
        if (!geo_bake_scale(o)) {
            edm_show_message("Kein Speicher");
        } else {
            ListNode* sons = geo_get_sons(o);
            for (ListNode* n = sons; n; n = n->next)
                edm_notify_moved(reinterpret_cast<GEO_OBJEKT*>(n->data));
            list_free(sons);
            edm.last_dragged = o;
        }
        edm_redraw_all();
        return 0;
    }
    if (m == EDM_GEO_MOVE_0) {
        edm.start = origin;
        int a3 = 3 - edm.a1 - edm.a2;
        comp(edm.start, a3) = comp(p, a3);
        edm.current = edm.last = p;
        rubber_line(edm.start, p);
        return 0;
    }
    if (m == EDM_GEO_LM_VOR || m == EDM_GEO_LM_RECHTS || m == EDM_GEO_LM_HOCH) {
        slider_start(x, y);
        edm.frame_origin = o->frame.origin;
        Vec3 mn, mx;
        geo_get_bounds(o, &mn, &mx);
        edm.box_size = mx;
        vec_sub(&edm.box_size, &mn);
        return 0;
    }
    return 0;
}

int geo_move(int x, int y)
{
    int m = edm.geo_mode;
    GEO_OBJEKT* o = edm.drag_object;
    if (m == EDM_GEO_SWITCH_PT)
        return dm_mouse_move_handler(edm_window(), x, y);
    if (!o)
        return 0;
    if (is_move(m)) {
        Vec3 q = edm.last;
        if (!to_space(x, y, plane_of(m), &q))
            return 0;
        Vec3 v = q;
        vec_sub(&v, &edm.last);
        rubber_line(edm.start, edm.last);
        draw_dragged(o);
        move_object_world(o, v);
        project_dragged(o);
        draw_dragged(o);
        rubber_line(edm.start, q);
        edm.last = edm.current = q;
        edm_coord_readout_point(&q);
        return 0;
    }
    if (m == EDM_GEO_ROT1_XY && edm.phase == 1) {
        Vec3 q = edm.current;
        if (!to_space(x, y, 0, &q))
            return 0;
        rubber_line(edm.pivot, edm.current);
        rubber_line(edm.pivot, q);
        edm.current = q;
        return 0;
    }
    if (m == EDM_GEO_ROT1_XY && edm.phase == 2)
        return 0;
    if (is_rotation(m) || m == EDM_GEO_ROT1_XY) {
        Vec3 q = edm.start;
        if (!to_space(x, y, m == EDM_GEO_ROT1_XY ? 0 : plane_of(m), &q))
            return 0;
        Vec3 d = q;
        vec_sub(&d, &edm.pivot);
        double a = angle_in_plane(d);
        double step = a - edm.angle;
        draw_dragged(o);
        turn_object(o, step, edm.pivot);
        project_dragged(o);
        draw_dragged(o);
        edm.angle = a;
        double shown = a - edm.start_angle;
        vec_angle_normalize(&shown);
        edm_coord_readout_angle(static_cast<float>(shown * kRadToDeg));
        return 0;
    }
    if (m == EDM_GEO_SIZE) {
        float f = edm_slider_factor(x, edm.left, edm.width);
        if (f < kMinFactor)  // a scale of 0 could never be undone
            f = kMinFactor;
        draw_dragged(o);
        geo_set_scale(o, edm.start_scale * f);
        project_dragged(o);
        draw_dragged(o);
        status_value("Vergroesserung", f);
        return 0;
    }
    if (m == EDM_GEO_ROLL || m == EDM_GEO_STEIG || m == EDM_GEO_DREH) {
        float a[3] = {edm.start_angles[0], edm.start_angles[1], edm.start_angles[2]};
        float angle = (slider_t(x) - 0.5f) * 6.28318f;
        a[m == EDM_GEO_ROLL ? 2 : m == EDM_GEO_STEIG ? 1 : 0] = angle;
        draw_dragged(o);
        geo_set_angles(o, a);
        project_dragged(o);
        draw_dragged(o);
        edm_coord_readout_angle(static_cast<float>(angle * kRadToDeg));
        status_value("Winkel", angle * kRadToDeg);
        return 0;
    }
    if (m == EDM_GEO_MOVE_0) {
        Vec3 q = edm.last;
        if (edm.drag & 2) {
            Vec3 h = edm.last;
            if (!to_space(x, y, 1, &h))
                return 0;
            q.z = h.z;
        } else if (!to_space(x, y, 0, &q)) {
            return 0;
        }
        int x0, y0;
        if (view_project_object(&edm.last, edm.view, &x0, &y0))
            geo_draw_marker(edm_window(), x0, y0);
        if (view_project_object(&q, edm.view, &x0, &y0))
            geo_draw_marker(edm_window(), x0, y0);
        edm.last = edm.current = q;
        char text[160];
        std::snprintf(text, sizeof text, "%s : %3.3f %3.3f %3.3f ,  %s : %3.3f %3.3f %3.3f", "Cursor", q.x, q.y, q.z,
                      "Delta", q.x - edm.start.x, q.y - edm.start.y, q.z - edm.start.z);
        dm_draw_status_line(text);
        return 0;
    }
    if (m == EDM_GEO_LM_VOR || m == EDM_GEO_LM_RECHTS || m == EDM_GEO_LM_HOCH) {
        float s = (slider_t(x) - 0.5f) * 20.0f;
        Vec3 axis;
        float size;
        if (m == EDM_GEO_LM_VOR) {
            axis = o->frame.y_axis, size = edm.box_size.y, s = -s;
        } else if (m == EDM_GEO_LM_RECHTS) {
            axis = o->frame.x_axis, size = edm.box_size.x;
        } else {
            axis = o->frame.z_axis, size = edm.box_size.z;
        }
        if (size != 0.0f)
            s *= size;
        Vec3 to = {edm.frame_origin.x + axis.x * s, edm.frame_origin.y + axis.y * s, edm.frame_origin.z + axis.z * s};
        draw_dragged(o);
        geo_move_by(o, &to);
        project_dragged(o);
        draw_dragged(o);
        char text[40];
        std::snprintf(text, sizeof text, "%3.2f", s);
        dm_draw_status_line(text);
        return 0;
    }
    return 0;
}

int geo_up(int x, int y)
{
    int m = edm.geo_mode;
    if (m == EDM_GEO_SWITCH_PT) {
        edm_end_switch_drag();
        edm.drag = 0;
        GEO_OBJEKT* o = edm_pick_locked(x, y, 3072);
        if (o) {
            edm.object = o;
            edm_release_geo_mode();
            edm_switch_set();
        }
        return 0;
    }
    GEO_OBJEKT* o = edm.drag_object;
    if (!o) {
        edm.drag = 0;
        return 0;
    }
    if (m == EDM_GEO_ROT1_XY && edm.phase == 1) {
        Vec3 p = edm.current;
        if (!to_space(x, y, 0, &p))
            return 0;
        rubber_line(edm.pivot, edm.current);
        edm.pivot = p;
        edm.phase = 2;
        edm.drag = 0;
        return 0;
    }
    if (is_move(m))
        rubber_line(edm.start, edm.last);
    if (m == EDM_GEO_ROLL || m == EDM_GEO_STEIG || m == EDM_GEO_DREH) {
        float a[3];
        geo_get_angles(o, a);
        geo_set_angles(o, a);
    }
    if (m == EDM_GEO_MOVE_0) {
        Vec3 v = edm.current;
        vec_sub(&v, &edm.start);
        draw_dragged(o);
        edm_end_edit_all(o);
        geo_vector_to_object(o, &v);
        geo_edit_update(o, &v);
        edm_begin_edit_all(o);
        project_dragged(o);
        draw_dragged(o);
    }
    finish_geo_drag(o);
    return 0;
}

// ---- Point tools -----------------------------------------------------------------------

// The final rectangle of a rubber band selects (tool 5) or deselects (6)
// the points inside it.
void rect_finished(int x0, int y0, int x1, int y1)
{
    GEO_OBJEKT* o = edm.object;
    int t = edm.point_tool;
    if (!o || (t != EDM_PT_SELECT_RECT && t != EDM_PT_UNSELECT_RECT))
        return;
    const int32_t rect[4] = {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
    ListNode* inside = geo_points_in_rect(o, edm.view, rect);
    if (t == EDM_PT_SELECT_RECT)
        geo_select_point_list(o, inside);
    else
        geo_deselect_point_list(o, inside);
    list_free(inside);
    edm_redraw_all();
}

void end_point_drag(GEO_OBJEKT* o, int t)
{
    pkl_clear_dirty(pkl_main_id);
    if (t != EDM_PT_ROT_SELECTED && t != EDM_PT_SIZE_SELECTED)
        rubber_line(edm.start, edm.last);
    edm_end_edit_all(o);
    pkl_refresh_main_views(0, o);
    xor_off();
    edm.drag = 0;
    edm_notify_points_moved(o);
    edm_redraw_all();
}

// A point of the pointer with the third coordinate of the last point; the
// right button held changes only the height.
bool pointer_point(int x, int y, Vec3* q)
{
    *q = edm.last;
    if (edm.drag & 2) {
        Vec3 h = edm.last;
        if (!to_space(x, y, 1, &h))
            return false;
        q->z = h.z;
        return true;
    }
    Vec3 p = edm.last;
    if (!to_space(x, y, 0, &p))
        return false;
    int a3 = 3 - edm.a1 - edm.a2;
    comp(p, a3) = comp(edm.last, a3);
    *q = p;
    return true;
}

int point_down(int x, int y)
{
    GEO_OBJEKT* o = edm.object;
    int t = edm.point_tool;
    if (!o)
        return 0;
    edm.view = view_under(x, y);
    take_axes(edm.view, EDM_GEO_MOVE_XY);
    int dist = 0;
    switch (t) {
    case EDM_PT_SELECT:
    case EDM_PT_UNSELECT: {
        int i = geo_pick_point(o, edm.view, x, y, &dist);
        if (i < 0 || dist >= 1000000)
            return 0;
        if (t == EDM_PT_SELECT)
            geo_select_point(o, i);
        else
            geo_deselect_point(o, i);
        edm_redraw_all();
        return 0;
    }
    case EDM_PT_SELECT_RECT:
    case EDM_PT_UNSELECT_RECT: edm.drag = 1; return 0;
    case EDM_PT_MOVE_SELECTED:
    case EDM_PT_ROT_SELECTED:
    case EDM_PT_SIZE_SELECTED:
    case EDM_PT_SIZE2D_SELECTED: {
        ListNode* sel = geo_get_selected_points(o);
        int n = list_count(sel);
        if (n < 1 || ((t == EDM_PT_SIZE_SELECTED || t == EDM_PT_SIZE2D_SELECTED) && n < 2)) {
            list_free(sel);
            return 0;
        }
        Vec3 p;
        if (!pointer_point(x, y, &p)) {
            list_free(sel);
            return 0;
        }
        edm_begin_edit_all(o);
        pkl_mark_dirty(pkl_main_id);
        xor_on();
        edm.drag = 1;
        edm.start = edm.last = edm.current = p;
        if (t == EDM_PT_ROT_SELECTED) {
            PointSet* s = geo_get_point_set(o);
            Vec3 mn, mx;
            pts_get_bounds(s, sel, &mn, &mx);
            vec_midpoint(&mn, &mx, &edm.pivot);
            Vec3 po = p;
            geo_point_to_object(o, &po);
            Vec3 d = po;
            vec_sub(&d, &edm.pivot);
            edm.start_angle = edm.angle = angle_in_plane(d);
        } else if (t != EDM_PT_MOVE_SELECTED) {
            slider_start(x, y);
            pts_get_bounds(geo_get_point_set(o), sel, &edm.box_min, &edm.box_max);
            edm.previous_factor = 1.0f;
        }
        list_free(sel);
        return 0;
    }
    case EDM_PT_MOVE: {
        int i = geo_pick_point(o, edm.view, x, y, &dist);
        if (i < 0)
            return 0;
        Vec3 p;
        geo_get_point(o, i, &p);
        geo_point_to_world(o, &p);
        edm.chosen = i;
        edm.start = edm.last = edm.current = p;
        edm_coord_show_point(&p);
        edm_begin_edit_all(o);
        xor_on();
        edm.drag = 1;
        return 0;
    }
    case EDM_PT_DELETE: {
        int i = geo_pick_point(o, edm.view, x, y, &dist);
        if (i < 0 || !geo_delete_point(o, i)) {
            edm_show_message("Nicht geklappt");
            return 0;
        }
        edm_notify_points_moved(o);
        edm_redraw_all();
        return 0;
    }
    case EDM_PT_NEW: {
        Vec3 p;
        if (!pointer_point(x, y, &p))
            return 0;
        const float v[4] = {p.x, p.y, p.z, 0.0f};
        edm_apply_new_point(2, v, edm.base);
        return 0;
    }
    default: return 1;
    }
}

int point_move(int x, int y)
{
    GEO_OBJEKT* o = edm.object;
    int t = edm.point_tool;
    if (!o)
        return 0;
    if (t == EDM_PT_MOVE_SELECTED || t == EDM_PT_MOVE) {
        Vec3 q;
        if (!pointer_point(x, y, &q))
            return 0;
        Vec3 v = q;
        vec_sub(&v, &edm.last);
        geo_vector_to_object(o, &v);
        if (t == EDM_PT_MOVE_SELECTED) {
            geo_transform_points(o, &v);
        } else if (edm.chosen >= 0) {
            Vec3 p;
            geo_get_point(o, edm.chosen, &p);
            vec_add(&p, &v);
            geo_set_point(o, edm.chosen, &p);
            geo_points_changed(o);
        }
        rubber_line(edm.start, edm.last);
        rubber_line(edm.start, q);
        edm.last = edm.current = q;
        edm_coord_readout_point(&q);
        return 0;
    }
    if (t == EDM_PT_ROT_SELECTED) {
        Vec3 q;
        if (!pointer_point(x, y, &q))
            return 0;
        geo_point_to_object(o, &q);
        Vec3 d = q;
        vec_sub(&d, &edm.pivot);
        double a = angle_in_plane(d);
        geo_transform_points_ex(o, static_cast<float>(a - edm.angle), &edm.pivot, edm.a1, edm.a2);
        edm.angle = a;
        double shown = a - edm.start_angle;
        vec_angle_normalize(&shown);
        char text[60];
        std::snprintf(text, sizeof text, "%s %3.2f", "Winkel", shown * kRadToDeg);
        dm_draw_status_line(text);
        return 0;
    }
    if (t == EDM_PT_SIZE_SELECTED || t == EDM_PT_SIZE2D_SELECTED) {
        float f = edm_slider_factor(x, edm.left, edm.width);
        if (f < kMinFactor)
            f = kMinFactor;
        float r = f / edm.previous_factor;
        Vec3 k = {r, r, r};
        if (t == EDM_PT_SIZE2D_SELECTED)
            comp(k, 3 - edm.a1 - edm.a2) = 1.0f;
        geo_transform_points_box(o, &k);
        edm.previous_factor = f;
        status_value("Vergroesserung", f);
        return 0;
    }
    return 0;
}

int point_up(int x, int y)
{
    GEO_OBJEKT* o = edm.object;
    int t = edm.point_tool;
    if (!o) {
        edm.drag = 0;
        return 0;
    }
    if (t == EDM_PT_SELECT_RECT || t == EDM_PT_UNSELECT_RECT) {
        edm.drag = 0;
        treq_value_bar(edm_window(), 0, 1, x, y, x + 50, y + 50, nullptr, rect_finished);
        return 0;
    }
    end_point_drag(o, t);
    return 0;
}

}  // namespace

void edm_cancel_drag(void)
{
    if (edm.drag_object) {
        edm_end_edit_all(edm.drag_object);
        edm.drag_object = nullptr;
    } else if (edm.object && edm.set == 1 && edm.drag) {
        edm_end_edit_all(edm.object);
    }
    xor_off();
    edm.drag = 0;
}

int edm_abort_drag(void)
{
    GEO_OBJEKT* o = edm.drag_object;
    int m = edm.geo_mode;
    if (m == EDM_GEO_SWITCH_PT && edm.poll_pushed) {
        edm_end_switch_drag();
        edm.drag = 0;
        return 1;
    }
    if (!o || !(edm.drag || edm.phase == 2))
        return 0;
    if (is_move(m)) {
        Vec3 back = edm.moved;
        vec_negate(&back);
        geo_set_world_position(o, &back);
    } else if (is_rotation(m) || (m == EDM_GEO_ROT1_XY && edm.phase != 1)) {
        geo_rotate_axes_rel(o, &edm.pivot, static_cast<float>(std::sin(-edm.turned)),
                            static_cast<float>(std::cos(-edm.turned)), edm.a1, edm.a2);
    } else if (m == EDM_GEO_SIZE) {
        geo_set_scale(o, edm.start_scale);
    }
    edm_end_edit_all(o);
    xor_off();
    edm.drag = 0;
    edm.phase = 0;
    edm.drag_object = nullptr;
    edm.last_dragged = o;
    edm_notify_moved(o);
    edm_redraw_all();
    return 1;
}

// ---- Hooks ------------------------------------------------------------------------------

int edm_left_down(int x, int y)
{
    if (!edm.on)
        return 1;
    if (edm.set == 0 && edm.geo_mode >= 0)
        return geo_down(x, y);
    if (edm.set == 1 && edm.tool && edm.tool->left_down) {
        edm.view = view_under(x, y);
        char msg[EDM_MSG_SIZE] = "";
        if (edm.tool->left_down(edm.view, x, y, msg))
            edm.drag = 1;
        else
            edm_show_message(msg);
        return 0;
    }
    if (edm.set == 1 && edm.point_tool >= 0)
        return point_down(x, y);
    return 1;
}

int edm_left_up(int x, int y)
{
    if (!edm.on || !edm.drag)
        return 1;
    if (edm.set == 0 && edm.geo_mode >= 0)
        return geo_up(x, y);
    if (edm.set == 1 && edm.tool) {
        char msg[EDM_MSG_SIZE] = "";
        if (!edm.tool->left_up || edm.tool->left_up(edm.view, x, y, msg))
            edm.drag = 0;
        else
            edm_show_message(msg);
        return 0;
    }
    if (edm.set == 1 && edm.point_tool >= 0)
        return point_up(x, y);
    edm.drag = 0;
    return 0;
}

int edm_mouse_move(int x, int y)
{
    if (!edm.on || !edm.drag)
        return 1;
    if (edm.set == 0 && edm.geo_mode >= 0)
        return geo_move(x, y);
    if (edm.set == 1 && edm.tool) {
        char msg[EDM_MSG_SIZE] = "";
        if (edm.tool->move && !edm.tool->move(edm.view, x, y, msg)) {
            edm.drag = 0;
            edm_show_message(msg);
        }
        return 0;
    }
    if (edm.set == 1 && edm.point_tool >= 0)
        return point_move(x, y);
    return 0;
}

int edm_right_down(int, int)
{
    if (!edm.on || !edm.drag)
        return 1;
    edm.drag |= 2;
    return 0;
}

int edm_right_up(int, int)
{
    if (!edm.on || !(edm.drag & 2))
        return 1;
    edm.drag &= ~2;
    return 0;
}
