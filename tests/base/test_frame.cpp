// Local coordinate frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "base/frame.h"

namespace {

// Drives one Frame at a time through building, moving, turning, transforming and angle conversion,
// then reads its fields back. A frame is first filled by frame_init or frame_set; later operations
// alter axes, origin or scale, after which the matrix must agree with them and the change counter
// must have gone up by one. Angles travel both ways: frame_set_angles turns them into axes, and
// frame_get_angles recovers them, using the stored angles to pick between two equivalent
// solutions.
constexpr double kPi = 3.14159265358979;

// The tolerance is absolute because a turn by kPi / 2 leaves tiny residues where the exact result
// is 0.
void expect_vec(const Vec3& v, double x, double y, double z, double tol = 1e-6)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// The matrix must always have the rows X·scale, Y·scale, Z·scale, origin.
void expect_matrix_matches(const Frame& f)
{
    const Vec3* rows[4] = {&f.x_axis, &f.y_axis, &f.z_axis, &f.origin};
    for (int r = 0; r < 4; r++) {
        // Scale belongs to the three axis rows; the origin row is taken as it is, so s falls back
        // to 1 for r = 3.
        double s = r < 3 ? f.scale : 1;
        EXPECT_FLOAT_EQ(f.matrix.m[4 * r + 0], float(rows[r]->x * s));
        EXPECT_FLOAT_EQ(f.matrix.m[4 * r + 1], float(rows[r]->y * s));
        EXPECT_FLOAT_EQ(f.matrix.m[4 * r + 2], float(rows[r]->z * s));
        EXPECT_EQ(f.matrix.m[4 * r + 3], r < 3 ? 0.0f : 1.0f);
    }
}

TEST(FrameLayout, FieldOrder)
{
    // Pins the byte layout: three axes of 12 bytes run from 12 to 48, three angles from 52 to 64,
    // and the 64-byte matrix ends at 128. Inserting or resizing a field shifts the later offsets.
    EXPECT_EQ(offsetof(Frame, x_axis), 12u);
    EXPECT_EQ(offsetof(Frame, scale), 48u);
    EXPECT_EQ(offsetof(Frame, angles), 52u);
    EXPECT_EQ(offsetof(Frame, matrix), 64u);
    EXPECT_EQ(offsetof(Frame, unused), 128u);
    EXPECT_EQ(offsetof(Frame, changes), 192u);
    EXPECT_EQ(offsetof(Frame, flags), 196u);
}

TEST(FrameBuild, InitAndSet)
{
    Frame f;
    // A nonzero start value shows that frame_init really clears the flags.
    f.flags = 77;
    frame_init(&f);
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.scale, 1);
    // k % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4x4 matrix.
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(f.matrix.m[k], k % 5 == 0 ? 1.0f : 0.0f);

    Vec3 o = {1, 2, 3}, x = {0, 1, 0}, y = {-1, 0, 0}, z = {0, 0, 1};
    f.flags = 5;
    frame_set(&f, &o, &x, &y, &z, 2);
    // frame_set counts on from the 1 left by frame_init instead of starting again.
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.flags, 0);
    expect_matrix_matches(f);
    // x.y is 1 and the scale is 2, so m[1] is 2, while m[12] holds origin.x unscaled.
    EXPECT_EQ(f.matrix.m[1], 2);
    EXPECT_EQ(f.matrix.m[12], 1);
}

// Every changing operation rebuilds the matrix and counts up exactly once.
TEST(FrameBuild, EachOperationCountsOnce)
{
    Vec3 shift = {1, 2, 3};
    Mat4 m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}};
    // Lambdas without captures convert to plain function pointers, so operations with different
    // parameters share one signature and ignore what they don't need.
    void (*ops[])(Frame*, const Vec3*, const Mat4*) = {
        [](Frame* f, const Vec3* v, const Mat4*) { frame_translate(f, v); },
        [](Frame* f, const Vec3*, const Mat4*) { frame_set_scale(f, 3); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_move_along_x(f, 2), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_move_along_y(f, 2), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_move_along_z(f, 2), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_rotate_x(f, 0.3), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_rotate_y(f, 0.3), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { EXPECT_EQ(frame_rotate_z(f, 0.3), 1); },
        [](Frame* f, const Vec3*, const Mat4*) { frame_rotate_in_plane(f, nullptr, 0.6, 0.8, 0, 2); },
        [](Frame* f, const Vec3*, const Mat4* mm) { frame_transform(f, mm); },
        [](Frame* f, const Vec3*, const Mat4*) { frame_set_angles(f, 0.1, 0.2, 0.3); },
    };
    Frame f;
    frame_init(&f);
    // With a scale other than 1, an operation that forgets the scale when rebuilding the matrix is
    // noticed.
    frame_set_scale(&f, 1.5);
    int32_t before = f.changes;
    // The operations run on the same frame without a reset, so each also has to cope with the
    // state left by the one before.
    for (auto op : ops) {
        op(&f, &shift, &m);
        EXPECT_EQ(f.changes, ++before);
        expect_matrix_matches(f);
    }
    frame_get_angles(&f, nullptr, nullptr, nullptr);  // reads only
    EXPECT_EQ(f.changes, before);
}

TEST(FrameMove, AlongOwnAxes)
{
    Frame f;
    frame_init(&f);
    // After this quarter turn the frame's own x axis points along world y, so moving 2 along it
    // ends at (0, 2, 0).
    frame_rotate_z(&f, kPi / 2);
    frame_move_along_x(&f, 2);
    expect_vec(f.origin, 0, 2, 0);
    frame_move_along_z(&f, -1);
    expect_vec(f.origin, 0, 2, -1);
}

TEST(FrameRotate, OwnAxes)
{
    Frame f;
    frame_init(&f);
    frame_rotate_z(&f, kPi / 2);
    expect_vec(f.x_axis, 0, 1, 0);
    expect_vec(f.y_axis, -1, 0, 0);
    expect_vec(f.z_axis, 0, 0, 1);
    EXPECT_EQ(f.changes, 2);

    // Turns accumulate, so the frame is reset before the next axis is tried.
    frame_init(&f);
    frame_rotate_x(&f, kPi / 2);
    expect_vec(f.y_axis, 0, 0, 1);
    expect_vec(f.z_axis, 0, -1, 0);

    frame_init(&f);
    frame_rotate_y(&f, kPi / 2);
    // A positive angle here turns x towards z; a right-handed turn about y would take x to -z.
    expect_vec(f.x_axis, 0, 0, 1);
    expect_vec(f.z_axis, -1, 0, 0);
    // The stored angles stay.
    EXPECT_EQ(f.angles[0], 0);
    EXPECT_EQ(f.angles[2], 0);
}

TEST(FrameRotate, InPlaneWithAndWithoutCentre)
{
    Frame f;
    Vec3 o = {2, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    frame_set(&f, &o, &x, &y, &z, 1);
    // The numbers after the centre are sine, then cosine, then the two axis indices: sine 1 and
    // cosine 0 make a quarter turn from axis 0 towards axis 1. With a null centre the origin stays
    // put.
    EXPECT_EQ(frame_rotate_in_plane(&f, nullptr, 1, 0, 0, 1), 1);
    expect_vec(f.origin, 2, 0, 0);
    expect_vec(f.x_axis, 0, 1, 0);
    expect_vec(f.y_axis, -1, 0, 0);

    frame_set(&f, &o, &x, &y, &z, 1);
    Vec3 centre = {1, 0, 0};
    // The origin lies (1, 0, 0) from the centre; the quarter turn makes that (0, 1, 0), which
    // added to the centre gives (1, 1, 0).
    frame_rotate_in_plane(&f, &centre, 1, 0, 0, 1);
    expect_vec(f.origin, 1, 1, 0);
}

TEST(FrameRotate, InPlaneRefusesBadAxisIndex)
{
    Frame f;
    frame_init(&f);
    // Valid indices are 0 to 2. The values just outside are refused with 0, and the counter still
    // shows the 1 from frame_init.
    EXPECT_EQ(frame_rotate_in_plane(&f, nullptr, 1, 0, 0, 3), 0);
    EXPECT_EQ(frame_rotate_in_plane(&f, nullptr, 1, 0, -1, 1), 0);
    EXPECT_EQ(f.changes, 1);
    expect_vec(f.x_axis, 1, 0, 0);
}

TEST(FrameTransform, TranslationMovesOnlyOrigin)
{
    Frame f;
    frame_init(&f);
    frame_rotate_z(&f, 0.5);
    Vec3 x = f.x_axis, y = f.y_axis;
    // Offsets this large would be obvious in an axis that was wrongly transformed as a point.
    Mat4 shift = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1000, -2000, 3, 1}};
    frame_transform(&f, &shift);
    expect_vec(f.origin, 1000, -2000, 3);
    EXPECT_EQ(vec_equal(&f.x_axis, &x), 1);
    EXPECT_EQ(vec_equal(&f.y_axis, &y), 1);
}

TEST(FrameTransform, AxesAsDirections)
{
    Frame f;
    frame_init(&f);
    // Turn 90° about Z, then shift: axes turn, origin turns and shifts.
    Mat4 m = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}};
    Vec3 o = {1, 0, 0};
    frame_translate(&f, &o);
    frame_transform(&f, &m);
    // The origin (1, 0, 0) turns to (0, 1, 0) and is then shifted by 5 in x.
    expect_vec(f.origin, 5, 1, 0);
    expect_vec(f.x_axis, 0, 1, 0);
    expect_vec(f.y_axis, -1, 0, 0);
    EXPECT_EQ(f.scale, 1);
}

TEST(FrameAngles, DiffAndDistance)
{
    // diff is b - a brought into the half turn either side of 0, so 4 becomes about -2.28. 10000
    // is still wrapped, to about -2.83, but 20000 gives 0 instead of its wrapped value of about
    // 0.62.
    struct Case {
        double a, b, diff;
    } cases[] = {
        {0, 20000, 0}, {0, 4, 4 - 6.2831853}, {0, -4, -4 + 6.2831853},
        {1, 2, 1},     {0, 3.14159, 3.14159}, {0, 10000, 10000 - 1592 * 6.2831853},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(frame_angle_diff(c.a, c.b), c.diff, 1e-6) << c.b;

    double b1, b2, b3;
    frame_alt_angles(0.5, 0.25, -1, &b1, &b2, &b3);
    // The tolerance of 1e-9 is finer than the gap between 3.14159 and kPi, so the shortened
    // constant is part of the expected result. The sums are not wrapped either.
    EXPECT_NEAR(b1, 0.5 + 3.14159, 1e-9);
    EXPECT_NEAR(b2, 3.14159 - 0.25, 1e-9);
    EXPECT_NEAR(b3, -1 + 3.14159, 1e-9);
    // Adds the absolute wrapped differences: 1, 2 and about 2.28.
    EXPECT_NEAR(frame_angle_distance(0, 0, 0, 1, -2, 4), 1 + 2 + (6.2831853 - 4), 1e-6);
}

TEST(FrameAngles, IdentityGivesZero)
{
    Frame f;
    frame_init(&f);
    // The 9s prove that the outputs are written, not merely left at zero.
    float a1 = 9, a2 = 9, a3 = 9;
    frame_get_angles(&f, &a1, &a2, &a3);
    EXPECT_NEAR(a1, 0, 1e-6);
    EXPECT_NEAR(a2, 0, 1e-6);
    EXPECT_NEAR(a3, 0, 1e-6);
}

// frame_set_angles then frame_get_angles gives the angles back (wrapped),
// the first one positive; the axes stay orthonormal.
TEST(FrameAngles, RoundTrip)
{
    struct Case {
        double a1, a2, a3;
    } cases[] = {
        {0.3, 0, 0}, {0, 0.4, 0}, {0, 0, 0.5}, {0.3, 0.4, 0.5}, {-1.2, 0.7, -2.5}, {2.0, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        Frame f;
        frame_init(&f);
        frame_set_angles(&f, c.a1, c.a2, c.a3);
        // The first angle is stored with its sign reversed, unlike the value frame_get_angles
        // returns.
        EXPECT_NEAR(f.angles[0], -c.a1, 1e-6);
        EXPECT_NEAR(vec_length(&f.x_axis), 1, 1e-6);
        EXPECT_NEAR(vec_dot(&f.x_axis, &f.y_axis), 0, 1e-6);
        EXPECT_NEAR(vec_dot(&f.y_axis, &f.z_axis), 0, 1e-6);
        float a1, a2, a3;
        frame_get_angles(&f, &a1, &a2, &a3);
        EXPECT_NEAR(a1, c.a1, 1e-5) << c.a1 << " " << c.a2 << " " << c.a3;
        EXPECT_NEAR(a2, c.a2, 1e-5);
        EXPECT_NEAR(a3, c.a3, 1e-5);
        // Reading also stores the result: for a1 = 0.3, angles[0] goes from -0.3 to 0.3.
        EXPECT_EQ(f.angles[0], a1);
        EXPECT_EQ(f.angles[2], a3);
    }
}

TEST(FrameAngles, ChoosesSolutionNearStoredAngles)
{
    Frame f;
    frame_init(&f);
    frame_set_angles(&f, 0.3, 0.4, 0.5);
    // Stored angles near the second solution: it is taken.
    double b1, b2, b3;
    frame_alt_angles(0.3, 0.4, 0.5, &b1, &b2, &b3);
    // Writing the fields directly leaves the axes alone, so the orientation is unchanged and just
    // the preferred solution differs.
    f.angles[0] = float(b1);
    f.angles[1] = float(b2);
    f.angles[2] = float(b3);
    float a1, a2, a3;
    frame_get_angles(&f, &a1, &a2, &a3);
    // Compared through the wrapped difference, since b1 is about 3.44 and an equal angle may come
    // back as about -2.84.
    EXPECT_NEAR(frame_angle_diff(a1, b1), 0, 1e-5);
    EXPECT_NEAR(frame_angle_diff(a2, b2), 0, 1e-5);
    EXPECT_NEAR(frame_angle_diff(a3, b3), 0, 1e-5);
}

}  // namespace
