// Scene bounds, root object list, camera and view set-up.
#include "renderer/scene/camera.h"

#include <cmath>

#include "renderer/settings.h"
#include "renderer/scene/store.h"

// Prepares a scene for tracing: a cube around its objects, the root object list, and a camera
// given by an eye, a view plane corner and the two plane edges right and up. The camera comes
// either from scene data through rnd_cam_from_scene or from the cube through rnd_cam_setup, so
// rnd_scn_bounds has to run before the latter. Both ways compute the corner first and then apply
// the display ratio. The results are kept in the shared rnd_scene.
static float& axis(Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

void rnd_scn_bounds()
{
    // The box starts inside out, so the first object sets both ends. With no objects the half edge
    // below stays 0 and the cube shrinks to the origin.
    Vec3 lo = {1000000.0f, 1000000.0f, 1000000.0f};
    Vec3 hi = {-1000000.0f, -1000000.0f, -1000000.0f};
    // Primitives are numbered from 1, and empty slots are skipped.
    for (int n = 1; n <= rnd_scene.prim_count; n++) {
        const RndPrimitive* prim = rnd_scene.prims[n];
        if (!prim)
            continue;
        // Types from RND_PRIM_SPHERE up have a centre and radius, except the degenerate one, which
        // is measured by its three points.
        if (prim->type >= RND_PRIM_SPHERE && prim->type != RND_PRIM_DEGENERATE) {
            Vec3 c = rnd_scene.points[prim->sphere.centre];
            float r = prim->sphere.radius;
            Vec3 a = {c.x - r, c.y - r, c.z - r};
            Vec3 b = {c.x + r, c.y + r, c.z + r};
            vec_bbox_extend(&lo, &hi, &a, &b);
        } else {
            for (int k = 0; k < 3; k++) {
                const Vec3* p = &rnd_scene.points[prim->point[k]];
                vec_bbox_extend(&lo, &hi, p, p);
            }
        }
    }
    // A cube about the centre of the box; roomier for small scenes.
    double h = 0.0;
    for (int i = 0; i < 3; i++)
        h = std::max(h, (static_cast<double>(axis(hi, i)) - axis(lo, i)) / 2.0);
    // A box of 10 x 4 x 2 has h = 5: below 200 primitives the cube reaches 15 to each side of the
    // centre, otherwise 5.05.
    double e = rnd_scene.prim_count < 200 ? h * 3.0 : h * 1.01;
    for (int i = 0; i < 3; i++) {
        double c = (static_cast<double>(axis(hi, i)) + axis(lo, i)) / 2.0;
        axis(rnd_scene.bounds_min, i) = static_cast<float>(c - e);
        axis(rnd_scene.bounds_max, i) = static_cast<float>(c + e);
    }
}

void rnd_scn_root_list_build()
{
    uint32_t n = static_cast<uint32_t>(rnd_scene.prim_count);
    // The count shares its words with mark bits and must stay below 2^29. For 12 primitives the
    // words are 0x2000000C, 0x40000001 and 0x8000000C.
    rnd_scene.root_list[0] = n | (1u << 29);
    rnd_scene.root_list[1] = 1u | (1u << 30);
    rnd_scene.root_list[2] = n | (1u << 31);
}

void rnd_scn_root_list_free() { rnd_scene.root_list[0] = rnd_scene.root_list[1] = rnd_scene.root_list[2] = 0; }

void rnd_cam_view_vectors(const Vec3* eye, Vec3* d, Vec3* right, Vec3* up, const Vec3* target)
{
    *d = *target;
    vec_sub(d, eye);
    vec_normalize(d);
    // The divisions by d->x below need a value other than 0, so tiny components of either sign
    // become 0.00001.
    for (int i = 0; i < 3; i++)
        if (std::fabs(axis(*d, i)) < 0.00001f)
            axis(*d, i) = 0.00001f;
    *right = {-d->y / d->x, 1.0f, 0.0f};
    *up = {-d->z / d->x, 0.0f, 1.0f};
    // Right and up are both perpendicular to d, but not yet to each other. Scaling up and adding
    // right cancels their dot product: for d along (1,1,1), right (-1,1,0) and up (-1,0,1) turn up
    // into (1,1,-2), later negated to (-1,-1,2). If the product is almost 0 they already fit, and
    // dividing by it would fail.
    double ru = vec_dot(right, up);
    if (std::fabs(ru) >= 0.00001) {
        vec_scale(up, -vec_dot(right, right) / ru);
        vec_add(up, right);
    }
    vec_normalize(right);
    vec_normalize(up);
    if (up->z < 0)
        vec_negate(up);
    // Right changes sides with the view direction: looking along +x it is +y, along -x it is -y.
    if (d->x < 0)
        vec_negate(right);
}

// Screen distance of a half opening angle in degrees; the angle is kept
// away from 0 and 180 degrees, where the distance has no finite value.
static double screen_distance(double degrees)
{
    // Written as a negated test so that a NaN angle is caught as well.
    if (!(degrees >= 0.1))
        degrees = 0.1;
    if (degrees > 179.9)
        degrees = 179.9;
    double a = degrees * 0.0174533;
    // This is the distance at which a plane of width 1 fills the angle: 0.5 for 45 degrees, about
    // 1.866 for 15.
    return std::cos(a) / (2.0 * std::sin(a));
}

void rnd_cam_view_plane(const Vec3* eye, const Vec3* d, Vec3* corner, const Vec3* right, const Vec3* up, double angle)
{
    double f = screen_distance(angle);
    Vec3 half = *right;
    vec_add(&half, up);
    vec_scale(&half, 0.5);
    *corner = *eye;
    // The corner is the plane's centre, f along d from the eye, less half of both edges. From the
    // origin along +x with right +y, up +z and 45 degrees it is (0.5, -0.5, -0.5).
    Vec3 step = *d;
    vec_scale(&step, f);
    vec_add(corner, &step);
    vec_sub(corner, &half);
}

// The view plane keeps its centre while right and up take the display's
// aspect: right x ratio, up x vertical scale.
static void apply_display_ratio()
{
    // The centre must be found with the unscaled edges that the corner was made from. A second
    // call for the same camera would scale them again.
    Vec3 half = rnd_scene.camera.right;
    vec_add(&half, &rnd_scene.camera.up);
    vec_scale(&half, 0.5);
    rnd_scene.camera.centre = rnd_scene.camera.corner;
    vec_add(&rnd_scene.camera.centre, &half);
    vec_scale(&rnd_scene.camera.right, rnd_settings.display_ratio);
    vec_scale(&rnd_scene.camera.up, rnd_settings.vertical_scale);
    half = rnd_scene.camera.right;
    vec_add(&half, &rnd_scene.camera.up);
    vec_scale(&half, 0.5);
    rnd_scene.camera.corner = rnd_scene.camera.centre;
    vec_sub(&rnd_scene.camera.corner, &half);
}

void rnd_cam_from_scene(const RndSceneCamera* cam)
{
    rnd_scene.camera.eye = cam->origin;
    rnd_scene.camera.right = cam->x_axis;
    rnd_scene.camera.up = cam->z_axis;
    // The camera's y axis points away from the view direction, hence the sign change.
    Vec3 d = cam->y_axis;
    vec_negate(&d);
    rnd_cam_view_plane(&rnd_scene.camera.eye, &d, &rnd_scene.camera.corner, &rnd_scene.camera.right,
                       &rnd_scene.camera.up, cam->angle);
    apply_display_ratio();
    // rnd_load_scene reads this flag to decide whether the default camera is needed.
    rnd_scene.scene_has_camera = 1;
    rnd_scene.camera_needed = 0;
    rnd_scene.dof_on = 0;
    if (cam->flags & 1) {
        rnd_scene.dof_on = 1;
        rnd_scene.dof_values[0] = cam->dof[0];
        rnd_scene.dof_values[1] = cam->dof[1];
        double a = cam->angle * 0.0174533;
        // The angle goes to radians and back to degrees, so 30 stays about 30.
        rnd_scene.dof_angle = static_cast<float>(a * 180.0 * 0.3183102);
    }
}

int rnd_cam_setup(int setup_camera)
{
    Vec3 c, h;
    for (int i = 0; i < 3; i++) {
        axis(c, i) = (axis(rnd_scene.bounds_max, i) + axis(rnd_scene.bounds_min, i)) / 2.0f;
        axis(h, i) = axis(rnd_scene.bounds_max, i) - axis(c, i);
    }
    if (setup_camera) {
        // The eye stands two half edges from the centre on each axis: for a cube of half edge 5
        // about the origin, at (-10, -10, 10), looking at the centre.
        rnd_scene.camera.eye = {c.x - 2 * h.x, c.y - 2 * h.y, c.z + 2 * h.z};
        Vec3 d;
        rnd_cam_view_vectors(&rnd_scene.camera.eye, &d, &rnd_scene.camera.right, &rnd_scene.camera.up, &c);
        rnd_cam_view_plane(&rnd_scene.camera.eye, &d, &rnd_scene.camera.corner, &rnd_scene.camera.right,
                           &rnd_scene.camera.up, 15.0);
        apply_display_ratio();
    }
    // A scene without lights gets a white one at the eye, so the camera must be in place by now,
    // even when setup_camera is 0.
    if (rnd_scene.light_count == 0) {
        RndLight* light = rnd_light_new();
        if (!light)
            return 0;
        light->position = rnd_scene.camera.eye;
        light->colour[0] = light->colour[1] = light->colour[2] = 1.0f;
        light->flags = 0;
        light->flare_flags = 0;
    }
    return 1;
}
