// The window "Koordinaten" of the edit mode: Nord, Ost, Höhe and Winkel with
// their deltas, and the grab cycle. Entering a value updates its partner
// field and calls the apply callback the current mode set; the callbacks
// below act only when the last field of their group is entered.
#include <cmath>

#include "base/list.h"
#include "objects/geo_objekt.h"
#include "objects/pkl.h"
#include "tools/edit_mode_internal.h"

namespace {

float fields[8];  // Nord, Ost, Höhe, Winkel, and the four deltas

// Typed angles are in degrees, while std::sin and std::cos take radians; 90 becomes about 1.5708.
constexpr double kDegToRad = 0.01745327777777778;

// After a typed change of the object: busy cursor, views, move hooks.
void object_changed(GEO_OBJEKT* o)
{
    svc_wait_cursor(1);
    pkl_show_object_in_views(pkl_main_id, o);
    svc_wait_cursor(0);
    edm_notify_moved(o);
    edm_redraw_all();
}

// Höhe or its delta. Nord and Ost typed before it wait in edm.values, so the object moves once
// with all three.
bool position_field(int field) { return field == 2 || field == 6; }
bool angle_field(int field) { return field == 3 || field == 7; }

}  // namespace

int edm_coord_window_create(void) { return 1; }
void edm_coord_window_free(void) { edm.coord_open = 0; }
int edm_coord_window_open(void)
{
    edm.coord_open = 1;
    return 1;
}
int edm_coord_window_is_open(void) { return edm.coord_open; }
int edm_coord_window_toggle(void)
{
    edm.coord_open = !edm.coord_open;
    return 1;
}

void edm_coord_enter(int field, float value)
{
    if (field < 0 || field > 7)
        return;
    if (field < 4) {
        edm.values[field] = value;
        fields[field] = value;
        // With a base of 100, typing 130 into field 0 puts 30 into field 4.
        fields[field + 4] = value - edm.base[field];
    } else {
        int i = field - 4;
        // The reverse way: base 100 and a typed delta of 30 give the value 130.
        edm.values[i] = edm.base[i] + value;
        fields[field] = value;
        fields[i] = edm.values[i];
    }
    // Runs last, so the callback finds both partners up to date; without a callback only the
    // numbers change.
    if (edm.apply)
        edm.apply(field, edm.values, edm.base);
}

float edm_coord_field(int field) { return field >= 0 && field < 8 ? fields[field] : 0.0f; }

void edm_coord_show_point(const Vec3* p)
{
    const float v[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 3; i++) {
        // The point becomes the new base, so later deltas count from here.
        edm.values[i] = edm.base[i] = fields[i] = v[i];
        fields[i + 4] = 0.0f;
    }
}

void edm_coord_show_angle(float angle)
{
    edm.values[3] = edm.base[3] = fields[3] = angle;
    fields[7] = 0.0f;
}

void edm_coord_readout_point(const Vec3* p)
{
    const float v[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 3; i++) {
        edm.values[i] = fields[i] = v[i];
        // The base stays, so the delta grows with the movement: base 100 and readout 120 show 20.
        fields[i + 4] = v[i] - edm.base[i];
    }
}

void edm_coord_readout_angle(float angle)
{
    edm.values[3] = fields[3] = angle;
    fields[7] = angle - edm.base[3];
}

void edm_coord_set_grab(int grab)
{
    if (grab >= 0 && grab <= 2)
        edm.grab = grab;
}

// ---- Apply callbacks ------------------------------------------------------------------

void edm_apply_move(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!position_field(field) || !o)
        return;
    Vec3 origin;
    geo_get_world_origin(o, &origin);
    // Difference between the typed point plus grab_offset and the current world origin: 50 typed,
    // offset 0, origin 20 gives 30.
    Vec3 v = {values[0] + edm.grab_offset.x - origin.x, values[1] + edm.grab_offset.y - origin.y,
              values[2] + edm.grab_offset.z - origin.z};
    edm_begin_edit_all(o);
    geo_set_world_position(o, &v);
    edm_end_edit_all(o);
    object_changed(o);
}

void edm_apply_rotation(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!angle_field(field) || !o)
        return;
    // The typed angle is absolute but the rotation is relative, so the part already applied is
    // taken off: 90 typed after 30 turns by 60.
    double a = values[3] * kDegToRad - edm.applied_angle;
    vec_angle_normalize(&a);
    Vec3 origin;
    geo_get_world_origin(o, &origin);
    edm_begin_edit_all(o);
    geo_rotate_axes_rel(o, &origin, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), edm.a1, edm.a2);
    edm_end_edit_all(o);
    // Without this sum, entering the same angle twice would turn the object twice.
    edm.applied_angle += a;
    object_changed(o);
}

void edm_apply_angle(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!angle_field(field) || !o)
        return;
    float a[3];
    geo_get_angles(o, a);
    // Only one of the three angles is replaced; the other two go back as they were read.
    int index = edm.geo_mode == EDM_GEO_DREH ? 0 : edm.geo_mode == EDM_GEO_STEIG ? 1 : 2;
    a[index] = static_cast<float>(values[3] * kDegToRad);
    edm_begin_edit_all(o);
    geo_set_angles(o, a);
    edm_end_edit_all(o);
    object_changed(o);
}

void edm_apply_point_move(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    if (!position_field(field) || !o)
        return;
    Vec3 now = {values[0], values[1], values[2]};
    // The step from the last applied position, not from the base: start 10 and typed 15 give 5.
    Vec3 v = {now.x - edm.start.x, now.y - edm.start.y, now.z - edm.start.z};
    geo_vector_to_object(o, &v);
    geo_transform_points(o, &v);
    svc_view_invalidate_object_caches(&o->points);
    // Moves the start along, so that a following 17 shifts the points by 2 and not by 7.
    edm.start = now;
    edm_notify_points_moved(o);
    object_changed(o);
}

void edm_apply_single_point(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    // A negative edm.chosen means that no point is picked.
    if (!position_field(field) || !o || edm.chosen < 0)
        return;
    Vec3 now = {values[0], values[1], values[2]};
    Vec3 v = {now.x - edm.start.x, now.y - edm.start.y, now.z - edm.start.z};
    geo_vector_to_object(o, &v);
    Vec3 p;
    if (!geo_get_point(o, edm.chosen, &p))
        return;
    vec_add(&p, &v);
    geo_set_point(o, edm.chosen, &p);
    geo_points_changed(o);
    edm.start = now;
    edm_notify_points_moved(o);
    object_changed(o);
}

void edm_apply_new_point(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    // Only the absolute Höhe creates a point; its delta, field 6, just updates the numbers.
    if (field != 2 || !o)
        return;
    Vec3 world = {values[0], values[1], values[2]};
    Vec3 p = world;
    geo_point_to_object(o, &p);
    int i = geo_add_point(o);
    if (i < 0 || !geo_set_point(o, i, &p)) {
        edm_show_message("Nicht geklappt");
        return;
    }
    geo_select_point(o, i);
    geo_points_changed(o);
    pkl_project_point_in_main_views(0, o, i);
    // From the second point on, the base moves to the new point and its successor's deltas count
    // from there; the first point leaves the base as it was.
    if (!edm.first_new_point)
        edm_coord_show_point(&world);
    edm.first_new_point = 0;
    edm.last = world;
    edm_notify_points_moved(o);
    edm_redraw_all();
}
