// The Display-Manager's navigation: view axes and the view under a point,
// recentring, screen positions into space with grid snapping, centring on
// the scene or an object, zoom and its drag bar, the camera orbit's
// arithmetic and the "Skala" value.
#include "modeler/views/dm_internal.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "base/list.h"
#include "base/util.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/views/view.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"

// Turns pointer positions, zoom factors and requests to fit the scene into a new reference point
// and zoom for a parallel view, or a new direction and opening angle for the camera. Work on a
// point starts with the view under it; is_parallel then chooses between the two ways of reckoning.
// A parallel view shows the reference point plus zoom along each axis, the reference being the low
// corner, so a change of zoom must also shift the reference to keep the middle in place.
// dm_recentre_at and dm_zoom leave the redraw to their caller; centring, the zoom bar and the
// "Skala" value redraw themselves.
bool is_parallel(int view)
{
    int t = view_get_type(view);
    return t >= 0 && t < 6;
}

// ---- Navigation -----------------------------------------------------------------------------

void dm_view_axes(int view, int* ax, int* ay, int* fx, int* fy)
{
    if (!axis_of_view(view_get_type(view), ax, ay, fx, fy))
        *ax = 1, *ay = 0;
}

// Returns the index into dm.rects (0 for the single view, 1-4 for four views), not the slot in
// dm.views, which is one less with four views. On a miss it returns -1 and *view is 0. The edges
// count as inside; the gaps between the rectangles belong to no view.
int dm_view_at(int x, int y, int* view)
{
    *view = 0;
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++) {
        const DmRect& r = dm.rects[dm.mode == 7 ? s + 1 : 0];
        if (dm.views[s] && x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
            *view = dm.views[s];
            return dm.mode == 7 ? s + 1 : 0;
        }
    }
    return -1;
}

namespace {
// Returns a reference, so callers can also assign to the chosen component.
float& axis(Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
}  // namespace

int dm_recentre_at(int view, int x, int y)
{
    ShellView* v = view_find_shell(view);
    if (!v || !is_parallel(view))
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    float width = float(x1 - x0), height = float(y1 - y0);
    if (width - 2 * v->x_offset <= 0 || height <= 0)
        return 0;
    // Without the side margins the remaining width stands for exactly one zoom. Both fractions
    // count from the centre, so a click there moves nothing: with zoom 10, a click at three
    // quarters of that width gives u = 0.25 and shifts the reference by 2.5.
    float u = (x - v->x_offset - x0) / (width - 2 * v->x_offset) - 0.5f;
    float w = (y - y0) / height - 0.5f;
    int ax, ay, fx, fy;
    dm_view_axes(view, &ax, &ay, &fx, &fy);
    Vec3 r = v->reference;
    axis(r, ax) += (fx ? -1 : 1) * v->zoom * u;
    // Screen y grows downwards, hence the sign opposite to that of the horizontal axis.
    axis(r, ay) += (fy ? 1 : -1) * v->zoom * w;
    view_set_parallel(view, &r, v->zoom);
    return 1;
}

float dm_snap_value(float value, float step)
{
    if (step <= 0)
        return value;
    // Rounds to the nearest multiple, halves upwards: 2.6 with step 0.5 gives 2.5, and -1.25 gives
    // -1.
    return std::floor(value / step + 0.5f) * step;
}

namespace {
// Camera views: the ray from the eye through the screen point meets the
// plane through the scene's centre (or the kept point) across z, y or x.
int camera_to_space(int view, ShellView* v, int x, int y, Vec3* point, int plane, int keep)
{
    Vec3 r = keep ? *point : Vec3{0, 0, 0};
    if (!keep) {
        Vec3 mn, mx;
        if (pkl_get_bounds(dm.pkl, &mn, &mx, not_camera))
            r = Vec3{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    }
    Vec3 p;
    if (!view_camera_screen_point(view, x, y, &p))
        return 0;
    Vec3 d = {p.x - v->eye.x, p.y - v->eye.y, p.z - v->eye.z};
    int k = plane == 1 ? 1 : plane == 2 ? 0 : 2;  // the axis across the plane
    Vec3 eye = v->eye;
    double len = vec_length(&d);
    // A ray almost parallel to the plane has no usable meeting point; *point then stays untouched.
    if (!(len > 0) || std::fabs(axis(d, k)) / len < 0.0001)
        return 0;
    float t = (axis(r, k) - axis(eye, k)) / axis(d, k);
    Vec3 out = {eye.x + t * d.x, eye.y + t * d.y, eye.z + t * d.z};
    // Sets the component across the plane exactly, free of rounding; the snapping below leaves it
    // out too, so the point stays on the plane.
    axis(out, k) = axis(r, k);
    if (dm.snap)
        for (int a = 0; a < 3; a++)
            if (a != k)
                axis(out, a) = dm_snap_value(axis(out, a), a == 0 ? dm.step_x : dm.step_y);
    *point = out;
    return 1;
}
}  // namespace

int dm_screen_to_space(int x, int y, Vec3* point) { return dm_screen_to_space_ex(x, y, point, 0, 0); }

// With keep, the component a parallel view cannot show (its depth) stays as *point brought it in,
// otherwise it becomes 0. The plane matters to camera views only. On failure *point is unchanged.
int dm_screen_to_space_ex(int x, int y, Vec3* point, int plane, int keep)
{
    int view = 0;
    dm_view_at(x, y, &view);
    ShellView* v = view_find_shell(view);
    if (!v)
        return 0;
    if (!is_parallel(view))
        return camera_to_space(view, v, x, y, point, plane, keep);
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    float width = float(x1 - x0), height = float(y1 - y0);
    if (width <= 0 || height <= 0)
        return 0;
    float u = (x - x0) / width, w = 1 - (y - y0) / height;
    // The view is ratio times as wide as high, and the surplus is split between both sides. With
    // zoom 10 and ratio 2, s is 20 and h is 5, so a runs from -5 at the left edge to 15 at the
    // right; a2 is the same mirrored, for views whose horizontal axis runs leftwards.
    float s = v->zoom * v->ratio, h = (v->ratio - 1) * 0.5f * v->zoom;
    float a = u * s - h, a2 = (1 - u) * s - h;
    const Vec3& r = v->reference;
    if (!keep)
        *point = Vec3{0, 0, 0};
    int ax = 0, ay = 0;
    switch (view_get_type(view)) {
    case 0: point->y = a + r.y, point->z = w * v->zoom + r.z, ax = 1, ay = 2; break;
    case 1: point->y = a2 + r.y, point->z = w * v->zoom + r.z, ax = 1, ay = 2; break;
    case 2: point->x = a2 + r.x, point->z = w * v->zoom + r.z, ax = 0, ay = 2; break;
    case 3: point->x = a + r.x, point->z = w * v->zoom + r.z, ax = 0, ay = 2; break;
    case 4: point->x = a2 + r.x, point->y = (1 - w) * v->zoom + r.y, ax = 0, ay = 1; break;
    default: point->x = a + r.x, point->y = (1 - w) * v->zoom + r.y, ax = 0, ay = 1; break;
    }
    if (dm.snap) {
        axis(*point, ax) = dm_snap_value(axis(*point, ax), dm.step_x);
        axis(*point, ay) = dm_snap_value(axis(*point, ay), dm.step_y);
    }
    return 1;
}

// Serves as the filter for bounds and counts, so that the camera's own place does not widen the
// scene it is fitted to.
int not_camera(GEO_OBJEKT* o)
{
    QVL_OBJEKT* cam = dm_get_camera();
    return OBJ(o) != cam && !(cam && GEO(OBJ(o)) == kam_get_material(GEO(cam)));
}

int aim_camera_at_world(QVL_OBJEKT* cam, const Vec3& point)
{
    if (!cam)
        return 0;
    Vec3 p = point;
    if (GEO_OBJEKT* father = geo_get_father(GEO(cam)))
        if (!geo_point_to_object(father, &p))
            return 0;
    return geo_aim_at(GEO(cam), &p);
}

namespace {
// Fitting the whole scene also gives the parallel views that are not shown
// now the fitted cube, so that they show the scene once they are.
void fit_hidden_slots(const Vec3& mn, const Vec3& mx)
{
    Vec3 a = mn, b = mx;
    vec_scale_segment(&a, &b, 1.25);
    float edge = b.x - a.x;
    if (!(edge > 0))
        return;
    if (dm.mode == 7) {
        dm.single_reference = a;
        dm.single_zoom = edge;
        return;
    }
    // Slot 1 is left out, as the layout restores no parallel zoom there.
    for (int s : {0, 2, 3}) {
        dm.slot_reference[s] = a;
        dm.slot_zoom[s] = edge;
    }
    // A single camera view leaves the stored single parallel view hidden as well, so it is fitted
    // too.
    if (dm.mode == 6) {
        dm.single_reference = a;
        dm.single_zoom = edge;
    }
}
}  // namespace

int dm_center_on(GEO_OBJEKT* o, int place_camera) { return dm_center_on_views(o, place_camera, 0); }

int dm_center_on_views(GEO_OBJEKT* o, int place_camera, int only_view)
{
    // An empty list has no bounds to centre on: the views stay as they are.
    if (!o && !pkl_count_matching(dm.pkl, not_camera))
        return 0;
    Vec3 mn, mx;
    bool ok = o ? geo_subtree_bounds(o, &mn, &mx) : pkl_get_bounds(dm.pkl, &mn, &mx, not_camera);
    // An object without points has no bounds (an empty box comes back
    // inside out): the views stay as they are.
    if (!ok || mn.x > mx.x || mn.y > mx.y || mn.z > mx.z)
        return 0;
    // A parallel view has one zoom for all axes; with a cube the edge can be measured along x
    // alone.
    vec_cube_about_mid(&mn, &mx);
    if (!o && !only_view)
        fit_hidden_slots(mn, mx);
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next) {
        int view = static_cast<int>(n->data);
        if (only_view && view != only_view)
            continue;
        if (!is_parallel(view)) {
            QVL_OBJEKT* cam = dm_get_camera();
            // The camera is never centred on itself or its material.
            if (cam && (!o || not_camera(o))) {
                // The camera is only turned towards the middle, its position stays.
                if (place_camera) {
                    Vec3 mid;
                    vec_midpoint(&mn, &mx, &mid);
                    aim_camera_at_world(cam, mid);
                    float angle = 0;
                    if (kam_get_opening_angle(GEO(cam), &angle))
                        kam_set_opening_angle(GEO(cam), angle);
                }
                view_set_camera_view(view, GEO(cam));
            }
            continue;
        }
        Vec3 a = mn, b = mx;
        vec_scale_segment(&a, &b, 1.25);
        float edge = b.x - a.x;
        ShellView* v = view_find_shell(view);
        // An empty list or a point-sized box keeps the view's zoom.
        if (!(edge > 0) && v) {
            Vec3 mid;
            vec_midpoint(&a, &b, &mid);
            edge = v->zoom;
            // The reference is a corner, so half the edge is taken off: middle 3 and zoom 10 give
            // -2.
            a = Vec3{mid.x - edge / 2, mid.y - edge / 2, mid.z - edge / 2};
        }
        view_set_parallel(view, &a, edge);
    }
    list_free(shown);
    dm_redraw();
    return 1;
}

void dm_zoom(int view, float factor)
{
    ShellView* v = view_find_shell(view);
    if (!v || !(factor > 0))
        return;
    if (!is_parallel(view)) {
        if (QVL_OBJEKT* cam = dm_get_camera()) {
            float a = 0;
            kam_get_opening_angle(GEO(cam), &a);
            kam_set_opening_angle(GEO(cam), dm_camera_zoom_angle(a, factor));
            view_set_camera_view(view, GEO(cam));
        }
        return;
    }
    float old_zoom = v->zoom, zoom = old_zoom / factor;
    Vec3 r = v->reference;
    // Half the change goes to each side: zoom 10 with factor 2 becomes 5 and the reference moves
    // by 2.5, so 0..10 turns into 2.5..7.5 about the same middle.
    float d = (old_zoom - zoom) * 0.5f;
    r.x += d, r.y += d, r.z += d;
    view_set_parallel(view, &r, zoom);
}

namespace {
// The view whose bar is being dragged, 0 when there is none; bar_grow and bar_length belong to the
// same drag.
int bar_view;
int bar_grow;
int bar_length;
void bar_cancelled() { bar_view = 0; }
void bar_finished(int x0, int, int x1, int)
{
    int view = bar_view;
    bar_view = 0;
    if (!view)
        return;
    // The band is drawn about the view's centre: half its width is the
    // dragged length.
    float factor = dm_bar_factor(bar_grow, float(bar_length), std::abs(x1 - x0) * 0.5f);
    if (factor == 1.0f)
        return;
    dm_zoom(view, factor);
    pkl_show_objects_in_view(dm.pkl, view);
    dm_redraw();
}
}  // namespace

int dm_zoom_bar(int view, int grow)
{
    // A second bar would overwrite the values the running one still needs when it finishes.
    if (!view || !dm.window || treq_value_bar_active())
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    bar_view = view;
    bar_grow = grow;
    bar_length = x1 - cx;
    return treq_value_bar(dm.window, 0, 1, cx, cy, x1, cy, bar_cancelled, bar_finished);
}

// With a bar of 200 pulled to 100, grow gives 0.5 (twice the extent is shown) and otherwise 2. An
// unusable length gives 1, which bar_finished takes as no change.
float dm_bar_factor(int grow, float bar_length, float dragged)
{
    if (!(bar_length > 0) || !(dragged > 0))
        return 1.0f;
    return grow ? dragged / bar_length : bar_length / dragged;
}

// Factor 2 turns 60 degrees into 30; factor 0.5 would give 120 and is held at 89.5.
float dm_camera_zoom_angle(float degrees, float factor)
{
    float a = factor > 0 ? degrees / factor : degrees;
    if (!(a > 0.5f))
        a = 0.5f;
    if (a > 89.5f)
        a = 89.5f;
    return a;
}

// Returns 0 with the outputs untouched when eye and centre coincide, since no direction can be
// derived then.
int dm_orbit_start(const Vec3* eye, const Vec3* centre, float* radius, float* azimuth, float* elevation)
{
    Vec3 d = {eye->x - centre->x, eye->y - centre->y, eye->z - centre->z};
    float r = static_cast<float>(vec_length(&d));
    if (!(r > 1e-6f))
        return 0;
    *radius = r;
    // eye = centre + r (-cos e cos a, cos e sin a, sin e)
    *elevation = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
    *azimuth = std::atan2(d.y, -d.x);
    return 1;
}

// Inverse of dm_orbit_start: a = b = 0 gives the starting eye back. A full a is a quarter turn of
// elevation, a full b half a turn of azimuth, so from azimuth and elevation 0, b = 1 takes the eye
// to the opposite side.
Vec3 dm_orbit_eye(const Vec3* c, float radius, float azimuth, float elevation, float a, float b)
{
    float e = elevation - 1.570795f * a, z = azimuth - 3.14159f * b;
    return Vec3{c->x - radius * std::cos(e) * std::cos(z), c->y + radius * std::cos(e) * std::sin(z),
                c->z + radius * std::sin(e)};
}

int dm_skala_value(float value)
{
    if (value == 0.0f) {
        treq_message(dm.window, "Bitte sinnvollen Wert eingeben");
        return 0;
    }
    dm.skala = value;
    dm.fix = 1;
    dm.ruler = 1;
    // Set here as well as by the ruler, which only parallel views draw, so that snapping follows
    // the value at once. A negative value is kept in dm.skala, but the steps are its magnitude.
    dm.step_x = dm.step_y = std::fabs(value);
    dm_redraw();
    return 1;
}
