// Spline surfaces: an m x n control grid taken as a uniform bicubic
// B-spline net whose border passes through the border control points,
// converted into a net of bicubic Bezier patches and evaluated at (u, v).
#pragma once

#include "base/list.h"
#include "base/vec.h"

struct RndSpline {
    int m, n;             // control points per row (at least 2), rows
    int m1, n1;           // patch counts along u and v
    int mn;               // m x n
    int net_m, net_n;     // Bezier net size: 3 (m - 1) + 1 by 3 (n - 1) + 1
    float* net[3];        // x, y, z of the Bezier net
    int* net_rows;        // start of each net row
    float* grid[3];       // x, y, z of the control grid
    int* grid_rows;       // start of each grid row
    int flags;            // 0 as made by the reader
    TrackingList blocks;  // every block above, freed together
};

// A record for an m x n grid; null when a size is below 2 or too large, or
// memory runs out.
RndSpline* rnd_spline_new(int m, int n, int flags);
void rnd_spline_free(RndSpline* spline);
// Writes (write != 0) or reads control point (i, j); 0 outside the grid.
int rnd_spline_point(RndSpline* spline, int i, int j, Vec3* point, int write);
// Converts control values c[0..count-1] into Bezier values p[0..3(count-1)].
void rnd_spline_row_to_bezier(const float* c, int count, float* p);
void rnd_spline_build_net(RndSpline* spline);
void rnd_spline_eval(const RndSpline* spline, double u, double v, Vec3* point);
