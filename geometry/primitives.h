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

struct FormulaTree;

// A tetrahedron of 4 points and 4 triangles (flag 0) from the same box
// corners as prim_build_box; the mesh is replaced.
int prim_build_tetra(GEO_OBJEKT* body, const Vec3* centre, float a, float b, float d);

// Height callback of a height field: z at (x, y).
typedef float (*PrimHeightFn)(float x, float y);

// A grid of nx x ny points (counts below 3 become 2) over w x d from
// (x0, y0), z from the compiled formula (X, Y bound by the caller's
// variable callback through prim_formula_xy), else the callback, else 0;
// 2 (nx-1)(ny-1) triangles and, unless the grid is a single cell, the
// chess groups "Weiss" and "Schwarz". The mesh is replaced.
int prim_build_height_field(GEO_OBJEKT* body, float w, float d, float x0, float y0, int nx, int ny,
                            FormulaTree* formula, PrimHeightFn height);

// The cylinder of radius `rad` and length `length` along X: `around`
// segments about the axis, `along` along it, closed caps (triangle flag 0)
// and round walls (flag 1), coinciding points melted. 1, or 0.
int prim_build_cylinder(GEO_OBJEKT* body, float rad, float length, int around, int along);

// Variable callback of the formula surface: "X"/"x" and "Y"/"y" are the
// point being computed; any other name is unknown.
int prim_formula_xy(const char* name, double* value);
