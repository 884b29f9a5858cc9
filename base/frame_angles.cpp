// The user's three rotation angles of a frame: from the axes and back.
#include <cmath>

#include "base/frame.h"

namespace {

struct D3 {
    double x, y, z;
};

inline D3 d3(const Vec3& v) { return {v.x, v.y, v.z}; }

inline Vec3 f3(const D3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

inline double wrapped(double angle)
{
    vec_angle_normalize(&angle);
    return angle;
}

}  // namespace

void frame_get_angles(Frame* frame, float* a1, float* a2, float* a3)
{
    D3 ax[3] = {d3(frame->x_axis), d3(frame->y_axis), d3(frame->z_axis)};
    D3 &x = ax[0], &y = ax[1];

    // The angle of Y about the world Z axis; turn everything back by it.
    double r1 = wrapped(vec_angle_2d(y.y, y.x));
    double s = std::sin(-r1), c = std::cos(-r1);
    for (D3& v : ax) {
        double vx = v.x, vy = v.y;
        v.x = vx * c + vy * s;
        v.y = vy * c - vx * s;
    }

    // The tilt of Y out of the XY plane; turn everything back by it.
    double r2 = wrapped(vec_angle_2d(y.y, y.z));
    s = std::sin(-r2), c = std::cos(-r2);
    for (D3& v : ax) {
        double vy = v.y, vz = v.z;
        v.y = vy * c - vz * s;
        v.z = vz * c + vy * s;
    }

    // The roll of X about the remaining axis.
    double r3 = wrapped(vec_angle_2d(x.x, x.z));

    // Of the two solutions take the one nearer the stored angles (first on a tie).
    double b1, b2, b3;
    frame_alt_angles(r1, r2, r3, &b1, &b2, &b3);
    const float* prev = frame->angles;
    double d1 = frame_angle_distance(prev[0], prev[1], prev[2], r1, r2, r3);
    double d2 = frame_angle_distance(prev[0], prev[1], prev[2], b1, b2, b3);
    if (d2 < d1)
        r1 = b1, r2 = b2, r3 = b3;

    frame->angles[0] = static_cast<float>(r1);
    frame->angles[1] = static_cast<float>(r2);
    frame->angles[2] = static_cast<float>(r3);
    if (a1)
        *a1 = frame->angles[0];
    if (a2)
        *a2 = frame->angles[1];
    if (a3)
        *a3 = frame->angles[2];
}

void frame_set_angles(Frame* frame, double a1, double a2, double a3)
{
    // Roll: turn in the x/z components by a3.
    D3 ax[3] = {{std::cos(a3), 0, std::sin(a3)}, {0, 1, 0}, {-std::sin(a3), 0, std::cos(a3)}};

    // Tilt: turn every axis in the y/z components by a2.
    double s = std::sin(a2), c = std::cos(a2);
    for (D3& v : ax) {
        double vy = v.y, vz = v.z;
        v.y = vy * c - vz * s;
        v.z = vz * c + vy * s;
    }

    // Turn: every axis in the x/y components by −a1.
    s = std::sin(-a1), c = std::cos(-a1);
    for (D3& v : ax) {
        double vx = v.x, vy = v.y;
        v.x = vx * c - vy * s;
        v.y = vy * c + vx * s;
    }

    frame->x_axis = f3(ax[0]);
    frame->y_axis = f3(ax[1]);
    frame->z_axis = f3(ax[2]);
    frame->angles[0] = static_cast<float>(-a1);
    frame->angles[1] = static_cast<float>(a2);
    frame->angles[2] = static_cast<float>(a3);
    frame_rebuild(frame);
}

double frame_angle_diff(double a, double b)
{
    double d = b - a;
    if (std::fabs(d) > 10000)
        return 0;
    while (d < -3.14159)
        d += 6.2831853;
    while (d > 3.14159)
        d -= 6.2831853;
    return d;
}

void frame_alt_angles(double a1, double a2, double a3, double* b1, double* b2, double* b3)
{
    *b1 = a1 + 3.14159;
    *b2 = 3.14159 - a2;
    *b3 = a3 + 3.14159;
}

double frame_angle_distance(double p1, double p2, double p3, double q1, double q2, double q3)
{
    return std::fabs(frame_angle_diff(p1, q1)) + std::fabs(frame_angle_diff(p2, q2)) +
           std::fabs(frame_angle_diff(p3, q3));
}
