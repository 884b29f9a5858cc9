// The view registry and the projection of points into parallel and camera
// views.
#include "modeler/views/view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "objects/geo/geo_objekt.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

ListNode* view_list = nullptr;
GEO_OBJEKT* view_aligned_on = nullptr;

namespace {

int32_t next_id = 1;

// The picture the camera views frame (view_set_camera_picture).
struct CameraPicture {
    int width = 0, height = 0;
    float field_ratio = 1.0f;
} camera_picture;

ShellView* find(int id)
{
    for (ListNode* n = view_list; n; n = n->next) {
        ShellView* v = reinterpret_cast<ShellView*>(n->data);
        if (v->head.id == id)
            return v;
    }
    return nullptr;
}

bool is_camera(const ShellView* v) { return v->head.type == VIEW_TYPE_CAMERA; }

void bump(ShellView* v) { v->head.change_counter++; }

void drop_zbuffer(ShellView* v)
{
    std::free(v->zbuffer);
    v->zbuffer = nullptr;
    v->has_zbuffer = 0;
}

// The renderer's view plane is the field ratio r wide and 1 high, centred on
// the camera's axis. The frame takes the picture's shape on the screen
// (width : height), and the plane's edges fall on the frame's first and last
// pixel of a row and of a column. Only the picture's shape counts, not its
// size: every resolution of one shape shows the same view, as the pictures
// of those resolutions show the same plane, only sampled finer or coarser.
void camera_scales(ShellView* v)
{
    const CameraPicture& p = camera_picture;
    const double r = p.field_ratio > 0.0f ? p.field_ratio : 1.0;
    const double shape = p.width > 0 && p.height > 0 ? double(p.width) / p.height : r;
    const int32_t W = v->head.width, H = v->head.height;
    const double aspect = H > 0 ? double(W) / H : shape;
    if (aspect > shape) {
        v->frame_width = static_cast<int32_t>(shape / aspect * W);
        v->frame_height = H;
    } else {
        v->frame_width = W;
        v->frame_height = static_cast<int32_t>(aspect / shape * H);
    }
    v->frame_left = (W - v->frame_width) / 2;
    v->frame_top = (H - v->frame_height) / 2;
    v->camera_scale_x = static_cast<float>((v->frame_width - 1) / r);
    v->camera_scale_y = static_cast<float>(v->frame_height - 1);
    // The plane's left edge lies at u = (1 - r) / 2 of the unit screen.
    v->camera_x = static_cast<float>(v->frame_left - (1.0 - r) / 2.0 * v->camera_scale_x);
    v->camera_y = static_cast<float>(v->frame_top);
    v->x_offset = v->frame_left;
}

// Scales after a change of rectangle or type.
void recompute_scales(ShellView* v)
{
    float ratio = v->ratio > 0.0f ? v->ratio : 1.0f;
    if (is_camera(v)) {
        camera_scales(v);
        return;
    }
    v->zoom = 1.0f;
    v->base_width = static_cast<float>(v->head.width) / ratio;
    v->x_offset = (v->head.width - static_cast<int32_t>(v->base_width)) / 2;
    v->scale_x = v->base_width / v->zoom;
    v->scale_y = static_cast<float>(v->head.height) / v->zoom;
    v->head.scale = v->scale_x;
}

// Truncation to a screen coordinate. A point far outside the view (or just
// in front of the eye) is kept at a distance that every drawing routine
// clips away, instead of overflowing the integer.
int32_t screen(float v)
{
    constexpr float limit = 1 << 28;
    if (!(v > -limit))
        return -(1 << 28);
    if (v > limit)
        return 1 << 28;
    return static_cast<int32_t>(v);
}

float plane_value(const float* plane, const Vec3& p)
{
    return plane[1] * p.x + plane[2] * p.y + plane[3] * p.z + plane[0];
}

void set_plane(float* plane, const Vec3& normal, const Vec3& eye)
{
    plane[1] = normal.x, plane[2] = normal.y, plane[3] = normal.z;
    plane[0] = -static_cast<float>(vec_dot(&normal, &eye));
}

// One world point (already in the aligned object's coordinates for a
// parallel view): 1 with the screen position, 0 when it lies behind the eye.
int project_one(const ShellView* v, const Vec3& p, int32_t* sx, int32_t* sy)
{
    const int32_t x0 = v->head.origin_x, y0 = v->head.origin_y;
    const int32_t x1 = x0 + v->head.width, y1 = y0 + v->head.height;
    if (is_camera(v)) {
        float d = plane_value(v->depth_plane, p);
        if (d > -0.0001f)
            return 0;
        float u = plane_value(v->horizontal_plane, p) / d;
        float w = -(plane_value(v->vertical_plane, p) / d);
        *sx = x0 + screen(std::floor(v->camera_x + u * v->camera_scale_x + 0.5f));
        *sy = y0 + screen(std::floor(v->camera_y + (1.0f - w) * v->camera_scale_y + 0.5f));
        return 1;
    }
    const float dx = (p.x - v->reference.x) * v->scale_x, dy = (p.y - v->reference.y) * v->scale_x;
    const float hz = (p.z - v->reference.z) * v->scale_y, hy = (p.y - v->reference.y) * v->scale_y;
    const int32_t off = v->x_offset;
    switch (v->head.type) {
    case 0: *sx = x0 + off + screen(dy), *sy = y1 - screen(hz); break;
    case 1: *sx = x1 - screen(dy) - off, *sy = y1 - screen(hz); break;
    case 2: *sx = x1 - screen(dx) - off, *sy = y1 - screen(hz); break;
    case 3: *sx = x0 + off + screen(dx), *sy = y1 - screen(hz); break;
    case 4: *sx = x1 - screen(dx) - off, *sy = y0 + screen(hy); break;
    case 5: *sx = x0 + off + screen(dx), *sy = y0 + screen(hy); break;
    default: return 0;
    }
    return 1;
}

// The point as the view sees it: through the aligned object's world-to-object
// matrix in a parallel view.
Vec3 view_point(const ShellView* v, Vec3 p)
{
    if (view_aligned_on && !is_camera(v))
        m4_transform_point(&view_aligned_on->inverse, &p, &p);
    return p;
}

// Projects point i of a set into one record.
int project_index(const ShellView* v, const PointSet* set, ViewProjection* vp, int i)
{
    if (i < 0 || i >= set->count || i >= vp->count)
        return 0;
    Vec3 p = view_point(v, Vec3{set->tx[i], set->ty[i], set->tz[i]});
    if (!project_one(v, p, &vp->sx[i], &vp->sy[i])) {
        vp->sx[i] = PTS_NOT_PROJECTED;
        vp->sy[i] = 0;
        return 0;
    }
    return 1;
}

// Projects the points of one record; 0 when waiting input stopped a camera
// projection.
int project_record(PointSet* set, ViewProjection* vp, const ListNode* list)
{
    if (!vp->view)
        return 0;
    ShellView* v = find(vp->view->id);
    if (!v)
        return 0;
    if (list) {
        for (const ListNode* l = list; l; l = l->next)
            project_index(v, set, vp, static_cast<int>(l->data));
        return 1;
    }
    const int n = set->count < vp->count ? set->count : vp->count;
    uint8_t counter = 0;
    for (int i = 0; i < n; i++) {
        project_index(v, set, vp, i);
        // A camera projection asks for waiting input every 256 points and
        // stops part way when there is some.
        if (is_camera(v) && counter++ == 0 && twin_poll_interrupt())
            return 0;
    }
    return 1;
}

}  // namespace

void view_init(void)
{
    view_free_all();
    next_id = 1;
    view_aligned_on = nullptr;
    camera_picture = CameraPicture{};
}

void view_free_all(void)
{
    while (view_list) {
        ShellView* v = reinterpret_cast<ShellView*>(list_pop_front(&view_list));
        drop_zbuffer(v);
        delete v;
    }
    view_aligned_on = nullptr;
}

int view_create(TwinWindow* window, int type)
{
    ShellView* v = new (std::nothrow) ShellView{};
    if (!v)
        return 0;
    v->head.id = next_id;
    v->head.window = window;
    v->head.type = type;
    v->ratio = 1.0f;
    v->zoom = 1.0f;
    if (!list_push_front(&view_list, reinterpret_cast<intptr_t>(v))) {
        delete v;
        return 0;
    }
    return next_id++;
}

void view_delete(int id)
{
    ShellView* v = find(id);
    if (!v)
        return;
    list_remove(&view_list, reinterpret_cast<intptr_t>(v));
    drop_zbuffer(v);
    delete v;
}

ViewRecord* view_find(int id)
{
    ShellView* v = find(id);
    return v ? &v->head : nullptr;
}

ShellView* view_find_shell(int id) { return find(id); }

int view_get_type(int id)
{
    ShellView* v = find(id);
    return v ? v->head.type : -1;
}

int view_type_of(int id) { return view_get_type(id); }

int view_set_type(int id, int type)
{
    ShellView* v = find(id);
    if (!v)
        return 0;
    bool was_camera = is_camera(v);
    v->head.type = type;
    bump(v);
    if (was_camera != is_camera(v))
        recompute_scales(v);
    return 1;
}

int view_set_rect(int id, float ratio, int x0, int y0, int x1, int y1)
{
    ShellView* v = find(id);
    // A rectangle under 1 x 1 or a ratio that is not positive would give
    // scales of zero or infinity: the view stays as it was.
    if (!v || x1 < x0 || y1 < y0 || !(ratio > 0.0f))
        return 0;
    drop_zbuffer(v);
    v->head.origin_x = x0;
    v->head.origin_y = y0;
    v->head.width = x1 - x0 + 1;
    v->head.height = y1 - y0 + 1;
    v->ratio = ratio;
    bump(v);
    recompute_scales(v);
    return 1;
}

void view_set_camera_picture(int width, int height, float field_ratio)
{
    camera_picture.width = width;
    camera_picture.height = height;
    camera_picture.field_ratio = field_ratio > 0.0f ? field_ratio : 1.0f;
    // The plot-body lists etch the frame's edges from the picture's shape.
    const float shape = width > 0 && height > 0 ? float(width) / float(height) : camera_picture.field_ratio;
    shell_settings.picture_ratio = shape * (shell_settings.display_ratio > 0.0f ? shell_settings.display_ratio : 1.0f);
    for (ListNode* n = view_list; n; n = n->next) {
        ShellView* v = reinterpret_cast<ShellView*>(n->data);
        if (is_camera(v)) {
            drop_zbuffer(v);
            recompute_scales(v);
            bump(v);
        }
    }
}

int view_get_rect(int id, int* x0, int* y0, int* x1, int* y1)
{
    ShellView* v = find(id);
    if (!v)
        return 0;
    *x0 = v->head.origin_x;
    *y0 = v->head.origin_y;
    *x1 = v->head.origin_x + v->head.width - 1;
    *y1 = v->head.origin_y + v->head.height - 1;
    return 1;
}

int view_clip_to_view(int id)
{
    ShellView* v = find(id);
    if (!v || !v->valid || !v->head.window || !v->head.window->open)
        return 0;
    const int x0 = v->head.origin_x, y0 = v->head.origin_y;
    int left = x0 + 1, right = x0 + v->head.width - 1;
    // A camera view wider than the picture shows the picture between two
    // etched edges and hatches the strips beside it: drawing stays inside
    // the edges.
    int offset = 0;
    if (pkl_camera_view_scale(id, &offset)) {
        left = x0 + offset + 2;
        right = x0 + v->head.width - offset - 1;
    }
    tdraw_set_clip(v->head.window, left, y0 + 1, right, y0 + v->head.height - 1);
    return 1;
}

int view_set_parallel(int id, const Vec3* reference, float zoom)
{
    ShellView* v = find(id);
    if (!v || is_camera(v))
        return 0;
    if (vec_equal(reference, &v->reference) && zoom == v->zoom && v->valid)
        return 1;
    v->reference = *reference;
    v->zoom = zoom;
    v->scale_x = v->base_width / zoom;
    v->scale_y = static_cast<float>(v->head.height) / zoom;
    v->head.scale = v->scale_x;
    bump(v);
    v->valid = 1;
    return 0;
}

int view_get_parallel(int id, float* ratio, Vec3* reference, float* zoom)
{
    ShellView* v = find(id);
    if (!v || is_camera(v))
        return 0;
    *ratio = v->ratio;
    *reference = v->reference;
    *zoom = v->zoom;
    return 1;
}

int view_get_camera_frame(int id, float* ratio, Vec3* eye, Vec3* corner, Vec3* screen_x, Vec3* screen_z)
{
    ShellView* v = find(id);
    if (!v || !is_camera(v))
        return 0;
    *ratio = v->ratio;
    *eye = v->eye;
    *corner = v->corner;
    *screen_x = v->screen_x;
    *screen_z = v->screen_z;
    return 1;
}

int view_set_camera_frame(int id, const Vec3* eye, const Vec3* x, const Vec3* y, const Vec3* z, float f)
{
    ShellView* v = find(id);
    if (!v || !is_camera(v))
        return 0;
    Vec3 yf = *y;
    vec_scale(&yf, -f);
    Vec3 half = *x;
    vec_add(&half, z);
    vec_scale(&half, 0.5);
    Vec3 corner = *eye;
    vec_add(&corner, &yf);
    vec_sub(&corner, &half);
    if (v->valid && vec_equal(eye, &v->eye) && vec_equal(&corner, &v->corner) && vec_equal(x, &v->screen_x) &&
        vec_equal(z, &v->screen_z))
        return 1;
    v->eye = *eye;
    v->corner = corner;
    v->screen_x = *x;
    v->screen_z = *z;
    Vec3 e = *eye;
    vec_sub(&e, &corner);
    Vec3 n;
    vec_cross(z, x, &n);
    // The camera looks along -Y, X is the screen's right. A right-handed
    // frame has Z x X = Y. A mirrored one (X x Y = -Z, as a file may bring)
    // has Z x X along -Y, where every point in front of the eye would land
    // behind it: the three planes then turn round together, which keeps the
    // screen parameters (their ratios) and puts the points in front on the
    // negative side of the depth plane.
    const double turn = vec_dot(&n, y) < 0.0 ? -1.0 : 1.0;
    vec_scale(&n, turn);
    set_plane(v->depth_plane, n, *eye);
    vec_cross(z, &e, &n);
    vec_scale(&n, turn);
    set_plane(v->horizontal_plane, n, *eye);
    vec_cross(x, &e, &n);
    vec_scale(&n, turn);
    set_plane(v->vertical_plane, n, *eye);
    bump(v);
    v->valid = 1;
    return 1;
}

int view_set_camera_view(int id, GEO_OBJEKT* camera)
{
    ShellView* v = find(id);
    if (!v || !is_camera(v) || !camera)
        return 0;
    Vec3 eye = camera->frame.origin, x = camera->frame.x_axis, y = camera->frame.y_axis, z = camera->frame.z_axis;
    float f = obj_is_a(&camera->obj, CLS_KAMERA) ? KAM(camera)->symbol_depth : 0.5f;
    if (GEO_OBJEKT* father = geo_get_father(camera)) {
        geo_point_to_world(father, &eye);
        geo_vector_to_world(father, &x);
        geo_vector_to_world(father, &y);
        geo_vector_to_world(father, &z);
    }
    return view_set_camera_frame(id, &eye, &x, &y, &z, f);
}

int view_align_on_object(GEO_OBJEKT* o)
{
    if (o && !geo_update_inverse(o))
        return 0;
    view_aligned_on = o;
    if (o)
        for (ListNode* n = view_list; n; n = n->next) {
            ShellView* v = reinterpret_cast<ShellView*>(n->data);
            if (!is_camera(v))
                bump(v);
        }
    return 1;
}

int view_alloc_zbuffer(int id)
{
    ShellView* v = find(id);
    if (!v)
        return 0;
    drop_zbuffer(v);
    if (v->head.width <= 0 || v->head.height <= 0)
        return 0;
    size_t cells = static_cast<size_t>(v->head.width) * static_cast<size_t>(v->head.height);
    v->zbuffer = static_cast<float*>(std::malloc(cells * sizeof(float)));
    if (!v->zbuffer)
        return 0;
    v->has_zbuffer = 1;
    view_clear_zbuffer(id);
    return 1;
}

int view_clear_zbuffer(int id)
{
    ShellView* v = find(id);
    if (!v || !v->zbuffer)
        return 0;
    size_t cells = static_cast<size_t>(v->head.width) * static_cast<size_t>(v->head.height);
    for (size_t i = 0; i < cells; i++)
        v->zbuffer[i] = VIEW_FAR;
    return 1;
}

void view_free_zbuffer(int id)
{
    if (ShellView* v = find(id))
        drop_zbuffer(v);
}

int view_has_zbuffer(int id)
{
    ShellView* v = find(id);
    return v && v->has_zbuffer ? 1 : 0;
}

float* view_get_zbuffer(int id)
{
    ShellView* v = find(id);
    return v ? v->zbuffer : nullptr;
}

int view_draw_object(int id, GEO_OBJEKT* o)
{
    ShellView* v = find(id);
    if (!v || !o)
        return 0;
    return v->has_zbuffer ? geo_draw_solid(o, id) : geo_draw(o, id);
}

int view_project_points(PointSet* set, int id, const ListNode* list)
{
    // With an alignment, listed points go into the aligned object's
    // coordinates for the projection only: the world copy stays as it is.
    int result = 1;
    for (ListNode* n = set->views; n; n = n->next) {
        ViewProjection* vp = reinterpret_cast<ViewProjection*>(n->data);
        if (!vp->view || (id != 0 && vp->view->id != id))
            continue;
        if (!project_record(set, vp, list))
            result = 0;
    }
    return result;
}

void view_refresh_object_cache(PointSet* set, int id)
{
    for (ListNode* n = set->views; n; n = n->next) {
        ViewProjection* vp = reinterpret_cast<ViewProjection*>(n->data);
        if (!vp->view || (id != 0 && vp->view->id != id))
            continue;
        ShellView* v = find(vp->view->id);
        if (!v || vp->cached_counter == v->head.change_counter)
            continue;
        if (project_record(set, vp, nullptr))
            vp->cached_counter = v->head.change_counter;
    }
}

void view_invalidate_object_view(PointSet* set, int id)
{
    ViewProjection* vp = pts_find_view_proj(set, id);
    if (vp && vp->view)
        vp->cached_counter = vp->view->change_counter - 1;
}

void view_invalidate_object_caches(PointSet* set)
{
    for (ListNode* n = set->views; n; n = n->next) {
        ViewProjection* vp = reinterpret_cast<ViewProjection*>(n->data);
        if (vp->view)
            vp->cached_counter = vp->view->change_counter - 1;
    }
}

int view_project_object(const Vec3* point, int id, int* sx, int* sy)
{
    ShellView* v = find(id);
    if (!v || !point)
        return 0;
    int32_t x = 0, y = 0;
    if (!project_one(v, view_point(v, *point), &x, &y))
        return 0;
    *sx = x;
    *sy = y;
    return 1;
}

int view_camera_screen_point(int id, int sx, int sy, Vec3* point)
{
    ShellView* v = find(id);
    if (!v || !point || !is_camera(v) || !v->valid || !(v->camera_scale_x > 0.0f) || !(v->camera_scale_y > 0.0f))
        return 0;
    // The projection's steps backwards: screen position to the parameters
    // (u, w) of the screen rectangle, and from them to the point.
    const double u = (sx - v->head.origin_x - double(v->camera_x)) / v->camera_scale_x;
    const double w = 1.0 - (sy - v->head.origin_y - double(v->camera_y)) / v->camera_scale_y;
    Vec3 p = v->corner;
    vec_lincomb(&p, &p, 1.0, &v->screen_x, u);
    vec_lincomb(&p, &p, 1.0, &v->screen_z, w);
    *point = p;
    return 1;
}
