// Ray-primitive intersection and the normals at a hit.
//
// Flat triangles (types 0-6), smooth triangles (7) and spheres (8) are
// tested through a table indexed by the type byte; types without a routine
// (255, degenerate) never hit. The triangle routines read the fields the
// triangle set-up (rnd_prep_triangles) derived.
#pragma once

#include <cstdint>

#include "base/vec.h"

struct RndPrimitive;

// A ray: origin and direction (not necessarily unit length).
struct RndRay {
    Vec3 origin;
    Vec3 dir;
};

// Nearest hit so far of one ray.
struct RndHitState {
    double nearest;  // nearest hit parameter, also the bound for further hits
    int32_t object;  // primitive hit, 0 none
    Vec3 point;      // hit point
    int32_t back;    // 1 when the ray met the surface from behind
};

constexpr double RND_HIT_EPSILON = 0.0001;

// The first step of the triangle tests: where the ray from o along d
// crosses the plane n . X = plane_d, as a parameter of the ray (0 at o, 1 at
// o + d), and n . d (0 when the ray runs along the plane; then *t is not
// set). All in doubles, the floats of a primitive and a ray exactly. A
// caller that looks at a triangle's plane before its full test gets the very
// values the test works with.
inline void rnd_plane_crossing(const double n[3], double plane_d, const double o[3], const double d[3], double* denom,
                               double* t)
{
    *denom = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    if (*denom == 0.0)
        return;
    // The plane constant is always taken relative to this ray's own origin,
    // so rays that restart at a hit point are never measured from the eye.
    *t = (plane_d - (n[0] * o[0] + n[1] * o[1] + n[2] * o[2])) / *denom;
}

using RndIsectFn = int (*)(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit);
extern RndIsectFn rnd_isect_table[256];

// 1 on a hit nearer than hit->nearest (the state is updated), else 0.
int rnd_isect_object(const RndRay* ray, int32_t number, RndHitState* hit);
int rnd_isect_flat_tri(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit);
int rnd_isect_smooth_tri(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit);
int rnd_isect_sphere(const RndRay* ray, const RndPrimitive* prim, RndHitState* hit);

// Normals at a hit point on the primitive: the geometric normal and the
// shading normal; 1 when the shading normal differs from the geometric one.
int rnd_normal_flat_tri(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading);
int rnd_normal_smooth_tri(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading);
int rnd_normal_sphere(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading);
int rnd_hit_normal(const RndPrimitive* prim, const Vec3* point, Vec3* normal, Vec3* shading);

// Barycentric weights (w1, w2, w0) of a point on a triangle, from its
// projected edges; w0 belongs to corner 0, w2 to corner 1, w1 to corner 2.
void rnd_smooth_weights(const RndPrimitive* prim, const Vec3* point, double w[3]);

// Point normals of smooth triangles, one per point of the store (built by
// rnd_prep_smooth_normals).
extern Vec3* rnd_point_normals;
extern int rnd_point_normal_count;

// Per-scene triangle set-up: face planes, projection axes and edges; a
// degenerate triangle becomes type 255. The camera-relative plane constants
// are taken for the eye given.
void rnd_prep_triangles(const Vec3* eye);
// Point normals of smooth triangles; 1, or 0 without memory.
int rnd_prep_smooth_normals();
void rnd_prep_free();

// 1 for a type byte that has an intersection routine.
inline bool rnd_isect_type_known(uint8_t type) { return rnd_isect_table[type] != nullptr; }
