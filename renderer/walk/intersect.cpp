// Ray-primitive intersection, normals and the per-scene triangle set-up.
#include "renderer/walk/intersect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "renderer/rstats.h"
#include "renderer/scene/store.h"
#include "base/vec.h"

Vec3* rnd_point_normals = nullptr;
int rnd_point_normal_count = 0;

static inline double comp(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

static inline double dot3(const Vec3& a, const Vec3& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

// Both triangle routines share the plane step; smooth triangles refuse
// w1 = 1 exactly.
//
// Most tests miss, but where they miss (behind the nearest hit, outside the
// first weight's range, outside the second's) varies from test to test: a
// branch per step would often be guessed wrong. All steps are worked out
// and their outcomes combined, so that only the rare hit branches. The
// values and comparisons are those of a step-by-step test; a step whose
// input a failed earlier step left meaningless (a ray along the plane, a
// hit point behind the nearest hit) only feeds comparisons whose result no
// longer matters.
template <bool Smooth>
static inline int isect_triangle(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit)
{
    rnd_stats_here->triangle_tests++;
    const double n[3] = {prim->normal.x, prim->normal.y, prim->normal.z};
    const double o[3] = {ray->origin.x, ray->origin.y, ray->origin.z};
    const double d[3] = {ray->dir.x, ray->dir.y, ray->dir.z};
    float c0[3];
    std::memcpy(c0, &rnd_scene.points[prim->point[0]], sizeof c0);
    double denom, t = 0.0;
    rnd_plane_crossing(n, prim->plane_d, o, d, &denom, &t);
    if (!((denom != 0.0) & (t < hit->nearest) & (t > RND_HIT_EPSILON)))
        return 0;
    double px = ray->origin.x + t * ray->dir.x;
    double py = ray->origin.y + t * ray->dir.y;
    double pz = ray->origin.z + t * ray->dir.z;
    // The two projected axes are picked by index, without branching on them.
    const double p[3] = {px, py, pz};
    double a = p[prim->axis_u] - c0[prim->axis_u];
    double b = p[prim->axis_v] - c0[prim->axis_v];
    double w1 = (a * prim->e2v - b * prim->e2u) * prim->inv_det;
    // The second weight divides by the larger projected edge, never 0 on a
    // triangle the set-up kept.
    const double nums[2] = {b, a};
    const float e1s[2] = {prim->e1v, prim->e1u};
    const float e2s[2] = {prim->e2v, prim->e2u};
    const int form = prim->form;
    double w2 = (nums[form] - w1 * e1s[form]) / e2s[form];
    const bool first_in = Smooth ? (w1 >= 0.0) & (w1 < 1.0) : (w1 >= 0.0) & (w1 <= 1.0);
    const bool second_in = (w2 >= 0.0) & (w1 + w2 <= 1.0);
    if (!(first_in & second_in))
        return 0;
    hit->nearest = t;
    hit->object = prim->number;
    hit->back = denom > 0.0;
    hit->point = Vec3{static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
    return 1;
}

int rnd_isect_flat_tri(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit)
{
    return isect_triangle<false>(ray, prim, hit);
}

int rnd_isect_smooth_tri(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit)
{
    return isect_triangle<true>(ray, prim, hit);
}

int rnd_isect_sphere(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit)
{
    rnd_stats_here->sphere_tests++;
    const Vec3& m = rnd_scene.points[prim->sphere.centre];
    double r = prim->sphere.radius;
    double ox = static_cast<double>(ray->origin.x) - m.x;
    double oy = static_cast<double>(ray->origin.y) - m.y;
    double oz = static_cast<double>(ray->origin.z) - m.z;
    double a = dot3(ray->dir, ray->dir);
    if (a == 0.0)
        return 0;
    double b = 2.0 * (ox * ray->dir.x + oy * ray->dir.y + oz * ray->dir.z);
    double c = ox * ox + oy * oy + oz * oz - r * r;
    double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return 0;
    double root = std::sqrt(disc);
    double t1 = -(b + root) / (2.0 * a);
    double t2 = (root - b) / (2.0 * a);
    if (t2 <= 0.0)
        return 0;
    double t = t1;
    int back = 0;
    if (t1 <= RND_HIT_EPSILON) {
        t = t2;
        back = 1;
    }
    // The far root of a ray that starts on the surface must clear the
    // epsilon as well, or the ray would meet its own start point.
    if (!(t > RND_HIT_EPSILON) || !(t < hit->nearest))
        return 0;
    hit->nearest = t;
    hit->object = prim->number;
    hit->back = back;
    hit->point =
        Vec3{static_cast<float>(ray->origin.x + t * ray->dir.x), static_cast<float>(ray->origin.y + t * ray->dir.y),
             static_cast<float>(ray->origin.z + t * ray->dir.z)};
    return 1;
}

static RndIsectFn isect_entry(int type)
{
    if (type <= 6)
        return rnd_isect_flat_tri;
    if (type == RND_PRIM_SMOOTH)
        return rnd_isect_smooth_tri;
    if (type == RND_PRIM_SPHERE)
        return rnd_isect_sphere;
    return nullptr;
}

RndIsectFn rnd_isect_table[256] = {
    rnd_isect_flat_tri, rnd_isect_flat_tri, rnd_isect_flat_tri,   rnd_isect_flat_tri, rnd_isect_flat_tri,
    rnd_isect_flat_tri, rnd_isect_flat_tri, rnd_isect_smooth_tri, rnd_isect_sphere,
};

int rnd_isect_object(const RndRay* ray, int32_t number, RndHitState* hit)
{
    const RndPrimitive* prim = rnd_scene.prims[number];
    RndIsectFn fn = rnd_isect_table[prim->type];
    return fn ? fn(ray, prim, hit) : 0;
}

// ---- Normals ---------------------------------------------------------------

void rnd_smooth_weights(const RndPrimitive* prim, const Vec3* point, double w[3])
{
    const Vec3& c0 = rnd_scene.points[prim->point[0]];
    double a = comp(*point, prim->axis_u) - comp(c0, prim->axis_u);
    double b = comp(*point, prim->axis_v) - comp(c0, prim->axis_v);
    double w1 = (prim->e2v * a - prim->e2u * b) * prim->inv_det;
    double w2 = prim->form ? (a - prim->e1u * w1) / prim->e2u : (b - prim->e1v * w1) / prim->e2v;
    w[0] = w1;
    w[1] = w2;
    w[2] = 1.0 - w2 - w1;
}

int rnd_normal_flat_tri(const RndPrimitive* prim, const Vec3*, Vec3* normal, Vec3* shading)
{
    *normal = prim->normal;
    *shading = prim->normal;
    return 0;
}

int rnd_normal_smooth_tri(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading)
{
    *normal = prim->normal;
    if (!rnd_point_normals) {
        *shading = prim->normal;
        return 0;
    }
    double w[3];
    rnd_smooth_weights(prim, point, w);
    const Vec3& n2 = rnd_point_normals[prim->point[2]];
    const Vec3& n1 = rnd_point_normals[prim->point[1]];
    const Vec3& n0 = rnd_point_normals[prim->point[0]];
    double x = w[0] * n2.x + w[1] * n1.x + w[2] * n0.x;
    double y = w[0] * n2.y + w[1] * n1.y + w[2] * n0.y;
    double z = w[0] * n2.z + w[1] * n1.z + w[2] * n0.z;
    double len = std::sqrt(x * x + y * y + z * z);
    if (len <= 1e-12) {
        *shading = prim->normal;
        return 0;
    }
    *shading = Vec3{static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
    return 1;
}

int rnd_normal_sphere(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading)
{
    const Vec3& m = rnd_scene.points[prim->sphere.centre];
    double r = prim->sphere.radius;
    if (r == 0.0)
        r = 1.0;
    *normal = Vec3{static_cast<float>((static_cast<double>(point->x) - m.x) / r),
                   static_cast<float>((static_cast<double>(point->y) - m.y) / r),
                   static_cast<float>((static_cast<double>(point->z) - m.z) / r)};
    *shading = *normal;
    return 0;
}

int rnd_hit_normal(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading)
{
    if (prim->type == RND_PRIM_SPHERE)
        return rnd_normal_sphere(prim, point, normal, shading);
    if (prim->type == RND_PRIM_SMOOTH)
        return rnd_normal_smooth_tri(prim, point, normal, shading);
    return rnd_normal_flat_tri(prim, point, normal, shading);
}

// ---- Per-scene preparation -----------------------------------------------------

void rnd_prep_triangles(const Vec3* eye)
{
    for (int i = 1; i <= rnd_scene.prim_count; i++) {
        RndPrimitive* prim = rnd_scene.prims[i];
        if (!prim || prim->type >= RND_PRIM_SPHERE || !isect_entry(prim->type))
            continue;
        const Vec3& p0 = rnd_scene.points[prim->point[0]];
        const Vec3& p1 = rnd_scene.points[prim->point[1]];
        const Vec3& p2 = rnd_scene.points[prim->point[2]];
        float plane[4];
        if (!rnd_plane_from_points(&p0, &p1, &p2, plane)) {
            prim->type = RND_PRIM_DEGENERATE;
            continue;
        }
        prim->normal = Vec3{plane[0], plane[1], plane[2]};
        prim->plane_d = plane[3];
        double nx = std::fabs(plane[0]), ny = std::fabs(plane[1]);
        if (nx > 0.5) {
            prim->axis_u = 1;
            prim->axis_v = 2;
        } else if (ny > 0.5) {
            prim->axis_u = 0;
            prim->axis_v = 2;
        } else {
            prim->axis_u = 0;
            prim->axis_v = 1;
        }
        // E1 runs to corner 2, E2 to corner 1: the weights w1 and w2 then
        // belong to corners 2 and 1.
        double e1u = comp(p2, prim->axis_u) - comp(p0, prim->axis_u);
        double e1v = comp(p2, prim->axis_v) - comp(p0, prim->axis_v);
        double e2u = comp(p1, prim->axis_u) - comp(p0, prim->axis_u);
        double e2v = comp(p1, prim->axis_v) - comp(p0, prim->axis_v);
        double det = e1u * e2v - e1v * e2u;
        if (det == 0.0 || !std::isfinite(1.0 / det)) {
            prim->type = RND_PRIM_DEGENERATE;
            continue;
        }
        prim->e1u = static_cast<float>(e1u);
        prim->e1v = static_cast<float>(e1v);
        prim->e2u = static_cast<float>(e2u);
        prim->e2v = static_cast<float>(e2v);
        prim->inv_det = static_cast<float>(1.0 / det);
        prim->form = std::fabs(e2u) > std::fabs(e2v);
        prim->camera_d = static_cast<float>(plane[3] - dot3(prim->normal, *eye));
    }
}

// Adds a face normal to a point normal.
static inline void rnd_prep_add_normal(Vec3* n, const Vec3* face)
{
    n->x += face->x;
    n->y += face->y;
    n->z += face->z;
}

int rnd_prep_smooth_normals()
{
    // The point normals serve smooth triangles only: a scene without them
    // needs none (and does not clear a table of fresh pages for them).
    bool any_smooth = false;
    for (int i = 1; i <= rnd_scene.prim_count && !any_smooth; i++)
        any_smooth = rnd_scene.prims[i] && rnd_scene.prims[i]->type == RND_PRIM_SMOOTH;
    if (!any_smooth)
        return 1;
    if (rnd_point_normal_count < rnd_scene.point_count) {
        Vec3* fresh =
            static_cast<Vec3*>(realloc(rnd_point_normals, sizeof(Vec3) * static_cast<size_t>(rnd_scene.point_count)));
        if (!fresh)
            return 0;
        rnd_point_normals = fresh;
        rnd_point_normal_count = rnd_scene.point_count;
    }
    for (int i = 0; i < rnd_point_normal_count; i++)
        rnd_point_normals[i] = Vec3{0, 0, 0};
    for (int i = 1; i <= rnd_scene.prim_count; i++) {
        const RndPrimitive* prim = rnd_scene.prims[i];
        if (!prim || prim->type != RND_PRIM_SMOOTH)
            continue;
        for (int k = 0; k < 3; k++)
            rnd_prep_add_normal(&rnd_point_normals[prim->point[k]], &prim->normal);
    }
    for (int i = 0; i < rnd_point_normal_count; i++) {
        Vec3& n = rnd_point_normals[i];
        double len = std::sqrt(dot3(n, n));
        if (len == 0.0)
            len = 1.0;
        n = Vec3{static_cast<float>(n.x / len), static_cast<float>(n.y / len), static_cast<float>(n.z / len)};
    }
    return 1;
}

void rnd_prep_free()
{
    free(rnd_point_normals);
    rnd_point_normals = nullptr;
    rnd_point_normal_count = 0;
}
