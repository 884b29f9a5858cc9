// Vectors and 4x4 matrices.
//
// Vec3 is three floats, used for points and directions alike; angles are in
// radians. A box is a pair of Vec3 (minimum corner, maximum corner). A plane
// is four floats {nx, ny, nz, d}: unit normal and d = n·p.
//
// Mat4 is sixteen floats stored row by row (element (r, c) at 4r + c).
// Points are row vectors multiplied from the left: (x, y, z, 1)·M, so rows
// 0 to 2 hold the images of the unit axes and row 3 the translation; the
// product A·B applies A first and B second.
//
// All arithmetic is done in double; results are stored as floats. Every
// routine works on caller-owned storage and allocates nothing. Where an
// operation has a result vector, the result may be one of the inputs unless
// said otherwise.
#pragma once

struct ListNode;

struct Vec3 {
    float x, y, z;
};

struct Mat4 {
    float m[16];
};

static_assert(sizeof(Vec3) == 12, "Vec3 is three floats");
static_assert(sizeof(Mat4) == 64, "Mat4 is sixteen floats");

// Vector arithmetic (in place).
void vec_zero(Vec3* v);                                 // v = (0, 0, 0)
void vec_set_all(Vec3* v, double value);                // every component = value
void vec_copy(const Vec3* source, Vec3* destination);   // destination = source
void vec_add(Vec3* a, const Vec3* b);                   // a += b
Vec3* vec_sub(Vec3* a, const Vec3* b);                  // a -= b; returns a
void vec_scale(Vec3* a, double s);                      // a *= s
void vec_divide(Vec3* a, double s);                     // a /= s (s is not tested)
void vec_negate(Vec3* a);                               // a = -a
double vec_dot(const Vec3* a, const Vec3* b);           // a·b
void vec_cross(const Vec3* a, const Vec3* b, Vec3* c);  // c = a × b
double vec_length(const Vec3* a);                       // Euclidean length
// Divides a by its length: 1; 0 with a unchanged when the length is 1e-8 or less.
int vec_normalize(Vec3* a);
int vec_equal(const Vec3* a, const Vec3* b);               // 1 when all components are exactly equal
void vec_midpoint(const Vec3* a, const Vec3* b, Vec3* c);  // c = (a + b)·0.5
// c = a·s + b·t; c is written from a first, so c must not be b.
void vec_lincomb(Vec3* c, const Vec3* a, double s, const Vec3* b, double t);
// Index 0, 1 or 2 of the component of largest magnitude; the lower index wins ties.
int vec_major_axis(const Vec3* a);

// Boxes and segments.
// Per component: min = p where p is smaller, max = q where q is larger.
// Pass one point twice to grow a box by it, or another box's corners to unite.
void vec_bbox_extend(Vec3* min, Vec3* max, const Vec3* p, const Vec3* q);
// Scales the segment a-b about its midpoint by factor.
void vec_scale_segment(Vec3* a, Vec3* b, double factor);
// Turns the box a-b into the cube about its midpoint whose edge is the
// largest signed extent of the box.
void vec_cube_about_mid(Vec3* a, Vec3* b);

// Angles.
// Angle of the direction (x, y) in [0, 2π).
double vec_angle_2d(double x, double y);
// Wraps an angle into (−π, π]. Non-finite angles are left as they are.
void vec_angle_normalize(double* angle);
// Length, azimuth (from +Y towards +X, in [0, 2π)) and elevation (in [0, 2π))
// of v. Any of the outputs may be null.
void vec_to_polar(const Vec3* v, double* azimuth, double* elevation, double* length);

// Planes and perpendiculars.
// Plane through three points: 1; for degenerate points the plane is
// (1, 0, 0, 0) and the result 0.
int vec_plane_from_points(const Vec3* p0, const Vec3* p1, const Vec3* p2, float plane[4]);
// Two unit vectors perpendicular to n and to each other.
void vec_perpendiculars(const Vec3* n, Vec3* u, Vec3* w);
// The renderer's names for two of them (used by its scene reader, its
// triangle set-up and its tracer): out = a x b; the plane through three
// points, unit normal and constant (normal . p = constant on it), 1, or 0
// with the plane (1, 0, 0, 0) for points on one line.
inline void rnd_vec_cross(const Vec3* a, const Vec3* b, Vec3* out) { vec_cross(a, b, out); }
inline int rnd_plane_from_points(const Vec3* p0, const Vec3* p1, const Vec3* p2, float plane[4])
{
    return vec_plane_from_points(p0, p1, p2, plane);
}

// Matrices.
void m4_copy(const Mat4* source, Mat4* destination);
// R = A·B; R may be A or B.
void m4_multiply(const Mat4* a, const Mat4* b, Mat4* r);
// out = (p, 1)·M; the fourth column is not used. out may be p.
void m4_transform_point(const Mat4* m, const Vec3* p, Vec3* out);
// Transforms n points held in three source arrays into three destination
// arrays; nothing happens for n below 1. Sources and destinations may be
// the same arrays.
void m4_transform_arrays(const Mat4* m, int n, const float* xs, const float* ys, const float* zs, float* xd, float* yd,
                         float* zd);
// The same for only those point indices that stand as data words of the
// nodes of a list; the other destination entries are left as they are.
// Negative indices are skipped; the caller guarantees the others lie
// within the arrays.
void m4_transform_listed(const Mat4* m, const ListNode* list, const float* xs, const float* ys, const float* zs,
                         float* xd, float* yd, float* zd);
