// Primitive builders: fill a triangle-mesh body with a box, a sphere or a
// torus. The parameter panels of the primitives come with the window library.
#pragma once

struct GEO_OBJEKT;
struct Vec3;

// A box of 8 points and 12 triangles (flag 0) around the centre, with the
// edge lengths a (x), b (y) and d (z); the body's former mesh is replaced.
// 1, or 0 when the body cannot take the points or triangles.
int prim_build_box(GEO_OBJEKT* body, const Vec3* centre, float a, float b, float d);

// A sphere of radius r with `rings` rings (at least 3) and `segments`
// segments around the X axis, appended to the body (with `replace` set the
// body's mesh is discarded first): segments x (rings - 1) + 2 points,
// 2 x segments x (rings - 1) triangles with flag 7. 0 when the arrays cannot
// grow or segments is negative, else 1.
int prim_build_sphere(GEO_OBJEKT* body, const Vec3* centre, float r, int rings, int segments, int replace);

// A torus about the X axis: tube radius r, ring radius R, n tube segments
// (at least 3) and m ring segments; m x n points and 2 x m x n triangles
// with flag 7, replacing the body's mesh. 1, or 0 on failure (also for a
// negative m).
int prim_build_torus(GEO_OBJEKT* body, const Vec3* centre, float r, float R, int n, int m);
