// B-spline patch evaluator: a rectangular net of control points read as
// uniform cubic B-splines in both directions (ends clamped to the first and
// last control points), converted once into a net of cubic Bezier segments
// and evaluated at (u, v) in the unit square.
#pragma once
#include <cstdint>
#include "base/list.h"

struct BsplinePatch {
    int32_t nx;                          // control points per row (u)
    int32_t ny;                          // control points per column (v)
    int32_t segs_u;                      // nx - 1
    int32_t segs_v;                      // ny - 1
    int32_t count;                       // nx * ny
    float *bx, *by, *bz;                 // Bezier net, (3(nx-1)+1) * (3(ny-1)+1), row-major
    float **brow_x, **brow_y, **brow_z;  // 3(ny-1)+1 row pointers into the Bezier net
    float *cx, *cy, *cz;                 // control points, row-major (row j = v index j)
    float **crow_x, **crow_y, **crow_z;  // ny row pointers into the control arrays
    intptr_t user;                       // given at creation, kept
    TrackingList blocks;                 // owns every array above
};

// A patch for nx x ny control points (each at least 1), all arrays zeroed;
// null when any allocation fails (nothing is left allocated then).
BsplinePatch* bsp_create_patch(int nx, int ny, intptr_t user);
void bsp_free_patch(BsplinePatch* p);  // null is allowed
// Reads (write 0) or stores (write != 0) control point (i, j): 1, or 0 when
// i or j lies outside the net.
int bsp_control_point(BsplinePatch* p, int i, int j, float xyz[3], int write);
// Converts the control net into the Bezier net; run after control points
// change and before evaluating.
void bsp_build_bezier_net(BsplinePatch* p);
// Surface point at (u, v); u and v are clamped to [0, 0.9999] (a NaN reads as 0).
void bsp_surface_point(const BsplinePatch* p, float u, float v, float out[3]);
// Point of segment (s, t) at the local parameters (lu, lv) in [0, 1].
void bsp_segment_point(const BsplinePatch* p, int s, int t, double lu, double lv, float out[3]);
// Surface point and unit normal (v-step x u-step); the point is taken at
// the parameters actually used (stepped back by 0.001 at the far edges).
// 1, or 0 for a degenerate spot, where the normal is (0, 0, 0).
int bsp_surface_point_normal(const BsplinePatch* p, float u, float v, float point[3], float normal[3]);
// out = a x b (out may be a or b).
void bsp_cross(const float a[3], const float b[3], float out[3]);
