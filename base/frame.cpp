// Local coordinate frame: building, moving, turning and carrying a frame.
#include "base/frame.h"

#include <cmath>
#include <initializer_list>

namespace {

// Component i (0 = x, 1 = y, 2 = z) of a vector.
inline float& vec_at(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// a' = a·c + b·s and b' = b·c − a·s, the turn of two axes by one angle.
void turn_pair(Vec3* a, Vec3* b, double angle)
{
    // Example: a quarter turn (s = 1, c = 0) makes a the old b, and b the negated old a.
    double s = std::sin(angle), c = std::cos(angle);
    // The second combination needs a as it was before the turn, but the first one overwrites it.
    Vec3 old_a = *a;
    vec_lincomb(a, &old_a, c, b, s);
    vec_lincomb(b, b, c, &old_a, -s);
}

}  // namespace

void frame_init(Frame* frame)
{
    vec_zero(&frame->origin);
    frame->x_axis = {1, 0, 0};
    frame->y_axis = {0, 1, 0};
    frame->z_axis = {0, 0, 1};
    frame->scale = 1;
    frame->angles[0] = frame->angles[1] = frame->angles[2] = 0;
    // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, hence the remainder by 5.
    for (int k = 0; k < 16; k++)
        frame->matrix.m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
    frame->changes = 1;
    frame->flags = 0;
}

void frame_set(Frame* frame, const Vec3* origin, const Vec3* x, const Vec3* y, const Vec3* z, double scale)
{
    frame->origin = *origin;
    frame->x_axis = *x;
    frame->y_axis = *y;
    frame->z_axis = *z;
    frame->scale = static_cast<float>(scale);
    frame->changes = 1;
    frame->flags = 0;
    frame_rebuild(frame);
}

void frame_rebuild(Frame* frame)
{
    const Vec3* rows[4] = {&frame->x_axis, &frame->y_axis, &frame->z_axis, &frame->origin};
    float* m = frame->matrix.m;
    for (int r = 0; r < 4; r++) {
        // The scale applies to the axis rows only; the origin is already in the parent's units.
        // With scale 2, X = (1, 0, 0) and origin (5, 0, 0), the point (1, 0, 0) maps to (7, 0, 0).
        double f = r < 3 ? frame->scale : 1.0;
        m[4 * r + 0] = static_cast<float>(rows[r]->x * f);
        m[4 * r + 1] = static_cast<float>(rows[r]->y * f);
        m[4 * r + 2] = static_cast<float>(rows[r]->z * f);
        m[4 * r + 3] = r < 3 ? 0.0f : 1.0f;
    }
    frame->changes++;
}

// Moving and scaling.
void frame_translate(Frame* frame, const Vec3* vector)
{
    vec_add(&frame->origin, vector);
    frame_rebuild(frame);
}

void frame_set_scale(Frame* frame, double scale)
{
    frame->scale = static_cast<float>(scale);
    frame_rebuild(frame);
}

namespace {

int move_along(Frame* frame, const Vec3* axis, double distance)
{
    // Scaling happens in place, so it works on a copy; otherwise the frame's own axis would be
    // stretched. The frame's scale does not enter the distance.
    Vec3 step = *axis;
    vec_scale(&step, distance);
    frame_translate(frame, &step);
    return 1;
}

}  // namespace

int frame_move_along_x(Frame* frame, double distance) { return move_along(frame, &frame->x_axis, distance); }

int frame_move_along_y(Frame* frame, double distance) { return move_along(frame, &frame->y_axis, distance); }

int frame_move_along_z(Frame* frame, double distance) { return move_along(frame, &frame->z_axis, distance); }

// Turning.
int frame_rotate_x(Frame* frame, double angle)
{
    turn_pair(&frame->y_axis, &frame->z_axis, angle);
    frame_rebuild(frame);
    return 1;
}

int frame_rotate_y(Frame* frame, double angle)
{
    // X is passed first, so a positive angle turns X towards Z and Z towards minus X.
    turn_pair(&frame->x_axis, &frame->z_axis, angle);
    frame_rebuild(frame);
    return 1;
}

int frame_rotate_z(Frame* frame, double angle)
{
    turn_pair(&frame->x_axis, &frame->y_axis, angle);
    frame_rebuild(frame);
    return 1;
}

int frame_rotate_in_plane(Frame* frame, const Vec3* centre, double sine, double cosine, int i, int j)
{
    // Refused before anything is written, so axes, matrix and change counter stay as they were.
    if (i < 0 || i > 2 || j < 0 || j > 2)
        return 0;
    double s = sine, c = cosine;

    // The axes turn as directions.
    for (Vec3* axis : {&frame->x_axis, &frame->y_axis, &frame->z_axis}) {
        // Both components are read before either is written, since each result needs both. With i
        // = 0, j = 1, sine 1 and cosine 0, the axis (1, 0, 0) becomes (0, 1, 0).
        double ai = vec_at(*axis, i), aj = vec_at(*axis, j);
        vec_at(*axis, i) = static_cast<float>(ai * c - aj * s);
        vec_at(*axis, j) = static_cast<float>(aj * c + ai * s);
    }

    // The origin turns about the centre, if there is one.
    if (centre) {
        Vec3 p = *centre;
        // Example in the x/y plane: centre (1, 0), origin (3, 0) and a quarter turn give di = 2,
        // dj = 0 and the new origin (1, 2).
        double di = double(vec_at(frame->origin, i)) - vec_at(p, i);
        double dj = double(vec_at(frame->origin, j)) - vec_at(p, j);
        vec_at(frame->origin, i) = static_cast<float>(c * di - s * dj + vec_at(p, i));
        vec_at(frame->origin, j) = static_cast<float>(c * dj + s * di + vec_at(p, j));
    }
    frame_rebuild(frame);
    return 1;
}

void frame_transform(Frame* frame, const Mat4* m)
{
    // The origin as a point; the axes as directions, i.e. the image of the
    // axis minus the image of (0, 0, 0), which is the 3x3 part of M alone.
    m4_transform_point(m, &frame->origin, &frame->origin);
    const float* a = m->m;
    for (Vec3* axis : {&frame->x_axis, &frame->y_axis, &frame->z_axis}) {
        // Vectors are rows multiplied from the left, so each result takes a column of M. The
        // translation in elements 12 to 14 is left out. Any scaling in M ends up in the axis
        // lengths.
        double x = axis->x, y = axis->y, z = axis->z;
        axis->x = static_cast<float>(a[0] * x + a[4] * y + a[8] * z);
        axis->y = static_cast<float>(a[1] * x + a[5] * y + a[9] * z);
        axis->z = static_cast<float>(a[2] * x + a[6] * y + a[10] * z);
    }
    frame_rebuild(frame);
}
