// Vector arithmetic, boxes, angles, planes and perpendiculars.
#include "base/vec.h"

#include <cmath>

namespace {

// Stores three doubles into a vector.
inline void vec_store(Vec3* v, double x, double y, double z)
{
    // The arguments arrive fully computed in double and are narrowed only here, so a caller may
    // pass one of its own inputs as v without a later component reading an overwritten one.
    v->x = static_cast<float>(x);
    v->y = static_cast<float>(y);
    v->z = static_cast<float>(z);
}

}  // namespace

// Component-wise arithmetic.
void vec_zero(Vec3* v) { vec_store(v, 0, 0, 0); }

void vec_set_all(Vec3* v, double value) { vec_store(v, value, value, value); }

void vec_copy(const Vec3* source, Vec3* destination) { *destination = *source; }

void vec_add(Vec3* a, const Vec3* b) { vec_store(a, double(a->x) + b->x, double(a->y) + b->y, double(a->z) + b->z); }

// Returns a so that the difference can be passed straight into another call.
Vec3* vec_sub(Vec3* a, const Vec3* b)
{
    vec_store(a, double(a->x) - b->x, double(a->y) - b->y, double(a->z) - b->z);
    return a;
}

void vec_scale(Vec3* a, double s) { vec_store(a, a->x * s, a->y * s, a->z * s); }

void vec_divide(Vec3* a, double s) { vec_store(a, a->x / s, a->y / s, a->z / s); }

void vec_negate(Vec3* a) { vec_store(a, -double(a->x), -double(a->y), -double(a->z)); }

double vec_dot(const Vec3* a, const Vec3* b) { return double(a->x) * b->x + double(a->y) * b->y + double(a->z) * b->z; }

void vec_cross(const Vec3* a, const Vec3* b, Vec3* c)
{
    double x = double(a->y) * b->z - double(b->y) * a->z;
    double y = double(a->z) * b->x - double(b->z) * a->x;
    double z = double(a->x) * b->y - double(a->y) * b->x;
    vec_store(c, x, y, z);
}

double vec_length(const Vec3* a) { return std::sqrt(vec_dot(a, a)); }

int vec_normalize(Vec3* a)
{
    double len = vec_length(a);
    // A negated greater-than refuses a NaN length as well as a tiny one.
    if (!(len > 1e-8))
        return 0;
    vec_divide(a, len);
    return 1;
}

// No tolerance is applied: 0.0 equals -0.0, and a vector with a NaN component differs even from
// itself.
int vec_equal(const Vec3* a, const Vec3* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

void vec_midpoint(const Vec3* a, const Vec3* b, Vec3* c)
{
    vec_store(c, (double(a->x) + b->x) * 0.5, (double(a->y) + b->y) * 0.5, (double(a->z) + b->z) * 0.5);
}

void vec_lincomb(Vec3* c, const Vec3* a, double s, const Vec3* b, double t)
{
    // Computed in full before c is written, so c may be a (or even b).
    vec_store(c, a->x * s + b->x * t, a->y * s + b->y * t, a->z * s + b->z * t);
}

int vec_major_axis(const Vec3* a)
{
    double ax = std::fabs(a->x), ay = std::fabs(a->y), az = std::fabs(a->z);
    int axis = 0;
    double best = ax;
    // Strict comparisons keep the earlier axis on a tie: (-3, 3, 2) gives 0.
    if (ay > best) {
        axis = 1;
        best = ay;
    }
    if (az > best)
        axis = 2;
    return axis;
}

// Boxes and segments.
void vec_bbox_extend(Vec3* min, Vec3* max, const Vec3* p, const Vec3* q)
{
    // p is tested only against min and q only against max, so two points in no known order need a
    // call each.
    if (p->x < min->x)
        min->x = p->x;
    if (p->y < min->y)
        min->y = p->y;
    if (p->z < min->z)
        min->z = p->z;
    if (q->x > max->x)
        max->x = q->x;
    if (q->y > max->y)
        max->y = q->y;
    if (q->z > max->z)
        max->z = q->z;
}

void vec_scale_segment(Vec3* a, Vec3* b, double factor)
{
    // Midpoint and half extents are both taken before a is overwritten. For x from 0 to 10 and
    // factor 0.5 they are 5 and 2.5, giving 2.5 to 7.5; a negative factor swaps the ends.
    double mx = (double(a->x) + b->x) * 0.5, my = (double(a->y) + b->y) * 0.5, mz = (double(a->z) + b->z) * 0.5;
    double hx = (double(b->x) - a->x) * 0.5 * factor, hy = (double(b->y) - a->y) * 0.5 * factor,
           hz = (double(b->z) - a->z) * 0.5 * factor;
    vec_store(a, mx - hx, my - hy, mz - hz);
    vec_store(b, mx + hx, my + hy, mz + hz);
}

void vec_cube_about_mid(Vec3* a, Vec3* b)
{
    double dx = double(b->x) - a->x, dy = double(b->y) - a->y, dz = double(b->z) - a->z;
    // The box (0, 0, 0)-(4, 2, 1) has e = 4 and midpoint (2, 1, 0.5), so it becomes (0, -1,
    // -1.5)-(4, 3, 2.5).
    double e = dx;
    if (dy > e)
        e = dy;
    if (dz > e)
        e = dz;
    double mx = (double(a->x) + b->x) * 0.5, my = (double(a->y) + b->y) * 0.5, mz = (double(a->z) + b->z) * 0.5;
    double h = e * 0.5;
    vec_store(a, mx - h, my - h, mz - h);
    vec_store(b, mx + h, my + h, mz + h);
}

// Angles.
double vec_angle_2d(double x, double y)
{
    int quadrant;
    if (x >= 0)
        quadrant = y >= 0 ? 0 : 3;
    else
        quadrant = y >= 0 ? 1 : 2;

    double base;
    // Avoids dividing by a vanishing x; the direction (0, 0) also lands here and yields 1.5707963.
    if (std::fabs(x) < 1e-8) {
        base = 1.5707963;
    } else {
        double r = std::fabs(y / x);
        // Steep slopes use the reciprocal, which keeps the argument of atan at 1 or below.
        base = r > 1 ? 1.5707963 - std::atan(1 / r) : std::atan(r);
    }

    // base is the acute angle to the x axis, unfolded here by quadrant: (-1, -1) has base 0.7854
    // in quadrant 2 and gives 3.9270.
    switch (quadrant) {
    case 1: return 3.1415927 - base;
    case 2: return base + 3.1415927;
    case 3: return 6.2831853 - base;
    default: return base;
    }
}

void vec_angle_normalize(double* angle)
{
    const double turn = 6.2831853;
    double a = *angle;
    // An infinite angle would never leave the loops below, as subtracting a turn does not change
    // it.
    if (!std::isfinite(a))
        return;
    // Far-off angles are brought near the range first, so that the stepping
    // below always ends (a step of one turn is lost on huge magnitudes).
    if (std::fabs(a) > 1000 * turn)
        a = std::fmod(a, turn);
    // fmod keeps the sign, so a reduced angle can still be negative and needs this step too.
    while (a < 0)
        a += turn;
    while (a > turn)
        a -= turn;
    // Moves the upper half of the turn to negative angles: 4 becomes -2.2831853.
    if (a > 3.14159)
        a -= turn;
    *angle = a;
}

void vec_to_polar(const Vec3* v, double* azimuth, double* elevation, double* length)
{
    double len = vec_length(v);
    double az = 0;
    // y is passed as the first coordinate, so azimuth 0 lies along +Y. A nearly vertical vector
    // has no usable azimuth and keeps 0.
    if (std::fabs(v->y) >= 1e-6 || std::fabs(v->x) >= 1e-6)
        az = vec_angle_2d(v->y, v->x);
    // Projects (y, x) onto the azimuth direction, which gives the horizontal length. For (1, 0, 1)
    // the azimuth is 1.5707963, h is 1 and the elevation 0.7854.
    double h = az != 0 ? v->y * std::cos(az) + v->x * std::sin(az) : double(v->y);
    double el = vec_angle_2d(h, v->z);
    if (azimuth)
        *azimuth = az;
    if (elevation)
        *elevation = el;
    if (length)
        *length = len;
}

// Planes and perpendiculars.
int vec_plane_from_points(const Vec3* p0, const Vec3* p1, const Vec3* p2, float plane[4])
{
    double ux = double(p1->x) - p0->x, uy = double(p1->y) - p0->y, uz = double(p1->z) - p0->z;
    double vx = double(p2->x) - p0->x, vy = double(p2->y) - p0->y, vz = double(p2->z) - p0->z;
    // The normal is (p1 - p0) × (p2 - p0), so swapping p1 and p2 reverses it. (0, 0, 5), (1, 0,
    // 5), (0, 1, 5) give the plane (0, 0, 1, 5).
    double nx = uy * vz - vy * uz, ny = uz * vx - vz * ux, nz = ux * vy - uy * vx;
    double nn = nx * nx + ny * ny + nz * nz;
    if (nn == 0) {
        plane[0] = 1;
        plane[1] = plane[2] = plane[3] = 0;
        return 0;
    }
    double len = std::sqrt(nn);
    nx /= len;
    ny /= len;
    nz /= len;
    plane[0] = static_cast<float>(nx);
    plane[1] = static_cast<float>(ny);
    plane[2] = static_cast<float>(nz);
    // Uses the double normal rather than the rounded floats just stored, which keeps the constant
    // more accurate.
    plane[3] = static_cast<float>(nx * p0->x + ny * p0->y + nz * p0->z);
    return 1;
}

void vec_perpendiculars(const Vec3* n, Vec3* u, Vec3* w)
{
    // Tiny components are lifted to a small float so the divisions stay finite.
    const float tiny = 1e-5f;
    Vec3 t = *n;
    if (std::fabs(t.x) < 1e-5)
        t.x = tiny;
    if (std::fabs(t.y) < 1e-5)
        t.y = tiny;
    if (std::fabs(t.z) < 1e-5)
        t.z = tiny;

    // Both start vectors have a zero dot product with t: for (1, 1, 1) they are (-1, 1, 0) and
    // (-1, 0, 1).
    double ux = -double(t.y) / t.x, uy = 1, uz = 0;
    double wx = -double(t.z) / t.x, wy = 0, wz = 1;

    // Make w perpendicular to u.
    double wu = wx * ux + wy * uy + wz * uz;
    // w·f + u stays perpendicular to t, and f is chosen so that its dot product with u vanishes.
    // In the example wu = 1 and f = -2, giving (1, 1, -2). A wu near zero is already perpendicular
    // and would make f blow up.
    if (std::fabs(wu) > 1e-5) {
        double f = -(ux * ux + uy * uy + uz * uz) / wu;
        wx = wx * f + ux;
        wy = wy * f + uy;
        wz = wz * f + uz;
    }

    double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    double wl = std::sqrt(wx * wx + wy * wy + wz * wz);
    ux /= ul, uy /= ul, uz /= ul;
    wx /= wl, wy /= wl, wz /= wl;

    // Reversing a vector keeps it perpendicular, so the signs only settle which of two opposite
    // directions is returned. w ends with z not negative, and u along (-t.y, t.x, 0) whatever the
    // sign of t.x.
    if (wz < 0)
        wx = -wx, wy = -wy, wz = -wz;
    if (t.x < 0)
        ux = -ux, uy = -uy, uz = -uz;
    vec_store(u, ux, uy, uz);
    vec_store(w, wx, wy, wz);
}
