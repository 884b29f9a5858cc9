// Sweep, rotation and helix builders that fill triangle-mesh bodies from 3D
// lines and polygons, the grid mesher they share, the band between two
// lines and the wrap of an object's points onto a sphere.
#pragma once

struct GEO_OBJEKT;
struct Vec3;

// Appends triangles (flag 0) between consecutive rows of m points that
// start at point `first`; r rows; close_rows joins each row's last point to
// its first, close_columns joins the last row to the first. 0 only when the
// triangle count cannot be set.
int gen_mesh_grid(GEO_OBJEKT* body, int first, int m, int r, int close_rows, int close_columns);

// The profile's points placed along the path, meshed (rows = path points).
int gen_sweep_lines(GEO_OBJEKT* path, GEO_OBJEKT* profile, GEO_OBJEKT* body);

// A circle of the radius and segment count swept along the path.
int gen_tube(GEO_OBJEKT* path, float radius, int segments, GEO_OBJEKT* body);

// n rows blended from the first line (row 0) to the second (row n - 1).
int gen_band_between(GEO_OBJEKT* first, GEO_OBJEKT* second, int n, GEO_OBJEKT* body);

// n copies of the profile turned about the axis object's X axis over the
// angle (radians), appended and meshed; a full turn joins the last row to
// the first.
int gen_rotate_profile(GEO_OBJEKT* profile, GEO_OBJEKT* axis, int n, float angle, GEO_OBJEKT* body);

// As gen_rotate_profile, with the rows growing to `scale` times the
// profile's size, moving by `offset` (axis coordinates) and turning their
// angles by `turn` (three angles) towards the last row; never closed
// between the last row and the first.
int gen_helix_profile(GEO_OBJEKT* profile, GEO_OBJEKT* axis, int n, float angle, float scale, const Vec3* offset,
                      const float* turn, GEO_OBJEKT* body);

// Wraps the source's points onto a sphere of radius R into the copy (same
// point count); a = angle over y, b = angle over z, c = start angle of z,
// all in radians.
int gen_wrap_sphere(GEO_OBJEKT* source, GEO_OBJEKT* copy, float R, float a, float b, float c);
