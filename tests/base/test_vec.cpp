// Vectors and 4x4 matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "base/list.h"
#include "base/vec.h"

namespace {

// Checks the vector, angle, plane and matrix functions against results worked out by hand. Most
// results go through expect_vec, which compares with a tolerance; exact comparison is kept for
// values that must stay untouched or come from the same arithmetic. The matrix tests share
// sample_matrix and treat points as row vectors, so a product applies its left operand first.
// Several tests pass the same object as source and destination, because the functions must allow
// that. Only the test with an index list needs set-up, as its nodes depend on the list pool.
constexpr double kPi = 3.14159265358979;

void expect_vec(const Vec3& v, double x, double y, double z, double tol = 1e-6)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// A matrix with rotation-like rows and a translation, row-vector convention.
Mat4 sample_matrix()
{
    return {{0, 1, 0, 0,   //
             -1, 0, 0, 0,  //
             0, 0, 2, 0,   //
             10, 20, 30, 1}};
}

TEST(VecArith, InPlaceOperations)
{
    // The steps build on each other: a carries the result of one call into the next, so moving a
    // line changes the expected values after it.
    Vec3 a = {1, 2, 3}, b = {4, 5, 6}, c;
    vec_add(&a, &b);
    expect_vec(a, 5, 7, 9);
    // The call returns its first operand, which allows calls to be nested.
    EXPECT_EQ(vec_sub(&a, &b), &a);
    expect_vec(a, 1, 2, 3);
    vec_scale(&a, 2);
    expect_vec(a, 2, 4, 6);
    vec_divide(&a, 4);
    expect_vec(a, 0.5, 1, 1.5);
    vec_negate(&a);
    expect_vec(a, -0.5, -1, -1.5);
    vec_set_all(&a, 7);
    expect_vec(a, 7, 7, 7);
    vec_copy(&b, &a);
    EXPECT_EQ(vec_equal(&a, &b), 1);
    // Equality is exact: the next float above 7 already makes the vectors differ.
    a.z = std::nextafter(a.z, 100.0f);
    EXPECT_EQ(vec_equal(&a, &b), 0);
    vec_zero(&a);
    expect_vec(a, 0, 0, 0);

    Vec3 x = {1, 0, 0}, y = {0, 1, 0};
    vec_cross(&x, &y, &c);
    expect_vec(c, 0, 0, 1);
    vec_cross(&y, &x, &c);
    expect_vec(c, 0, 0, -1);
    Vec3 p = {1, 2, 3}, q = {4, 5, 6};
    vec_cross(&p, &q, &c);  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4)
    expect_vec(c, -3, 6, -3);
    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_DOUBLE_EQ(vec_dot(&p, &q), 32);
    Vec3 v34 = {3, 4, 0};
    EXPECT_DOUBLE_EQ(vec_length(&v34), 5);
    vec_midpoint(&p, &q, &c);
    expect_vec(c, 2.5, 3.5, 4.5);
}

TEST(VecArith, LincombMayWriteIntoFirstOperand)
{
    Vec3 a = {1, 2, 3}, b = {10, 20, 30};
    // Computes a * 2 + b * 0.5, for x 1 * 2 + 10 * 0.5 = 7. The destination is also the first
    // operand, so a component must be read before it is overwritten.
    vec_lincomb(&a, &a, 2, &b, 0.5);
    expect_vec(a, 7, 14, 21);
}

TEST(VecArith, NormalizeRefusesTinyVectors)
{
    struct Case {
        Vec3 v;
        // A vector of length 1e-9 is treated like the zero vector: the result is 0 and the vector
        // keeps its value, so the caller has to test the result before relying on unit length. (3,
        // 0, 4) has length 5 and becomes (0.6, 0, 0.8).
        int result;
    } cases[] = {{{0, 0, 0}, 0}, {{1e-9f, 0, 0}, 0}, {{3, 0, 4}, 1}};
    for (const Case& c : cases) {
        Vec3 v = c.v;
        EXPECT_EQ(vec_normalize(&v), c.result);
        if (c.result)
            expect_vec(v, 0.6, 0, 0.8);
        else
            EXPECT_EQ(vec_equal(&v, &c.v), 1);
    }
}

TEST(VecArith, MajorAxisPrefersLowerIndexOnTies)
{
    struct Case {
        Vec3 v;
        // Magnitudes are compared, not signed values: -3 beats 2, and 2 against -2 is a tie that
        // goes to the lower axis. The zero vector gives axis 0.
        int axis;
    } cases[] = {{{1, -1, 0.5f}, 0}, {{0, 0, 0}, 0}, {{0, -3, 2}, 1}, {{1, 2, -2}, 1}, {{0, 0, -1}, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(vec_major_axis(&c.v), c.axis);
}

TEST(VecBox, ExtendScaleAndCube)
{
    Vec3 mn = {0, 0, 0}, mx = {1, 1, 1}, p = {-1, 0.5f, 3};
    // The same point serves as both corners of the added box. Its y of 0.5 already lies inside, so
    // the y range stays 0 to 1.
    vec_bbox_extend(&mn, &mx, &p, &p);
    expect_vec(mn, -1, 0, 0);
    expect_vec(mx, 1, 1, 3);

    Vec3 a = {0, 0, 0}, b = {2, 4, 6};
    // Both ends move away from the midpoint (1, 2, 3), which stays where it is; factor 2 doubles
    // their distance from it.
    vec_scale_segment(&a, &b, 2);
    expect_vec(a, -1, -2, -3);
    expect_vec(b, 3, 6, 9);

    Vec3 c0 = {0, 0, 0}, c1 = {2, 4, 1};
    // The longest side, 4 along y, becomes the edge of the cube. Half of it is laid off both ways
    // from the midpoint (1, 2, 0.5), so z runs from -1.5 to 2.5.
    vec_cube_about_mid(&c0, &c1);
    expect_vec(c0, -1, 0, -1.5);
    expect_vec(c1, 3, 4, 2.5);
}

TEST(VecAngle, Angle2dQuadrants)
{
    struct Case {
        double x, y, angle;
    } cases[] = {
        {0, 0, 1.5707963},        {0, -1, 6.2831853 - 1.5707963}, {-1, 0, 3.1415927},    {1, 0, 0},
        {1, 1, kPi / 4},          {-1, 1, 3 * kPi / 4},           {-1, -1, 5 * kPi / 4}, {1, -1, 7 * kPi / 4},
        {1, 3, std::atan2(3, 1)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vec_angle_2d(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
}

TEST(VecAngle, NormalizeWraps)
{
    struct Case {
        double in, out;
    } cases[] = {
        {3 * kPi / 2, -kPi / 2}, {-7, -7 + 6.2831853}, {kPi, kPi - 6.2831853}, {1, 1}, {20, 20 - 3 * 6.2831853},
    };
    for (const Case& c : cases) {
        double a = c.in;
        vec_angle_normalize(&a);
        EXPECT_NEAR(a, c.out, 1e-6) << c.in;
    }
    double m7 = -7;
    vec_angle_normalize(&m7);
    EXPECT_NEAR(m7, -0.7168, 1e-4);
}

TEST(VecAngle, NormalizeEndsOnHugeAndInfiniteAngles)
{
    // Near 1e30 neighbouring doubles lie about 1e14 apart, so subtracting one turn changes nothing
    // and a loop of single turns would not end. The exact remainder is lost to rounding, hence the
    // check of the range alone. Infinity has no remainder and stays infinite.
    double huge = -1e30, inf = INFINITY;
    vec_angle_normalize(&huge);
    EXPECT_GT(huge, -kPi - 1e-3);
    EXPECT_LE(huge, kPi + 1e-3);
    vec_angle_normalize(&inf);
    EXPECT_TRUE(std::isinf(inf));
}

TEST(VecAngle, ToPolar)
{
    double az, el, len;
    Vec3 v = {1, 0, 0};
    vec_to_polar(&v, &az, &el, &len);
    EXPECT_NEAR(len, 1, 1e-9);
    EXPECT_NEAR(az, kPi / 2, 1e-6);  // from +Y towards +X
    EXPECT_NEAR(el, 0, 1e-6);

    // Straight up there is no horizontal part to measure an azimuth from; it is set to exactly 0.
    Vec3 up = {0, 0, 2};
    vec_to_polar(&up, &az, &el, &len);
    EXPECT_NEAR(len, 2, 1e-9);
    EXPECT_EQ(az, 0);
    EXPECT_NEAR(el, kPi / 2, 1e-6);

    // Equal parts along Y and Z give an elevation of 45 degrees above the XY plane.
    Vec3 w = {0, 1, 1};
    vec_to_polar(&w, &az, &el, &len);
    EXPECT_NEAR(az, 0, 1e-6);
    EXPECT_NEAR(el, kPi / 4, 1e-6);
}

TEST(VecPlane, ThroughThreePoints)
{
    Vec3 p0 = {0, 0, 5}, p1 = {1, 0, 5}, p2 = {0, 1, 5};
    float plane[4];
    // The normal follows (p1 - p0) x (p2 - p0), here +Z, so swapping two points would flip it. The
    // fourth value is the dot product of the normal with a point of the plane, 5, and not its
    // negative.
    EXPECT_EQ(vec_plane_from_points(&p0, &p1, &p2, plane), 1);
    EXPECT_NEAR(plane[0], 0, 1e-7);
    EXPECT_NEAR(plane[1], 0, 1e-7);
    EXPECT_NEAR(plane[2], 1, 1e-7);
    EXPECT_NEAR(plane[3], 5, 1e-6);

    // Points on one line span no plane. The result is 0, and the old contents are replaced by the
    // fixed plane (1, 0, 0, 0).
    Vec3 q0 = {0, 0, 0}, q1 = {1, 1, 1}, q2 = {2, 2, 2};
    EXPECT_EQ(vec_plane_from_points(&q0, &q1, &q2, plane), 0);
    EXPECT_EQ(plane[0], 1);
    EXPECT_EQ(plane[1], 0);
    EXPECT_EQ(plane[2], 0);
    EXPECT_EQ(plane[3], 0);
}

TEST(VecPlane, PerpendicularsAreUnitAndOrthogonal)
{
    // The list holds the three axes, where a helper direction parallel to the normal would give a
    // zero cross product, and normals that are not of unit length.
    const Vec3 normals[] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 2, 3}, {-2, 0.5f, -1}, {0.3f, -4, 2}};
    for (const Vec3& n : normals) {
        Vec3 u, w;
        vec_perpendiculars(&n, &u, &w);
        // Scaled to unit length, so that the tolerance of the dot products means the same for long
        // and short normals.
        Vec3 unit = n;
        vec_normalize(&unit);
        EXPECT_NEAR(vec_length(&u), 1, 1e-5);
        EXPECT_NEAR(vec_length(&w), 1, 1e-5);
        EXPECT_NEAR(vec_dot(&u, &w), 0, 1e-4);
        EXPECT_NEAR(vec_dot(&u, &unit), 0, 1e-4);
        EXPECT_NEAR(vec_dot(&w, &unit), 0, 1e-4);
        // Of the two opposite choices for the second perpendicular, the one that does not point
        // downwards is expected.
        EXPECT_GE(w.z, 0);
    }
}

TEST(VecMatrix, MultiplyAppliesFirstOperandFirst)
{
    Mat4 turn = sample_matrix();
    Mat4 shift = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
    Mat4 r;
    // Turn first, then shift: (1, 1, 1) goes to (9, 21, 32) and on to (10, 23, 35). The other
    // order would give (7, 22, 38).
    m4_multiply(&turn, &shift, &r);
    Vec3 p = {1, 1, 1}, a, b;
    m4_transform_point(&r, &p, &a);
    m4_transform_point(&turn, &p, &b);
    m4_transform_point(&shift, &b, &b);
    expect_vec(a, b.x, b.y, b.z);
    expect_vec(b, 10 - 1 + 1, 20 + 1 + 2, 30 + 2 + 3);

    // The result may be one of the operands.
    Mat4 in_place = turn;
    // Writing straight into an operand would destroy entries that later sums still need, on either
    // side. The arithmetic is the same as for r, so the entries must match exactly.
    m4_multiply(&in_place, &shift, &in_place);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(in_place.m[k], r.m[k]);
    Mat4 in_b = shift;
    m4_multiply(&turn, &in_b, &in_b);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(in_b.m[k], r.m[k]);

    Mat4 copy;
    m4_copy(&r, &copy);
    for (int k = 0; k < 16; k++)
        EXPECT_EQ(copy.m[k], r.m[k]);
}

TEST(VecMatrix, TransformArrays)
{
    Mat4 m = sample_matrix();
    float xs[3] = {1, 0, 2}, ys[3] = {0, 1, 2}, zs[3] = {0, 0, 1};
    float xd[3] = {-9, -9, -9}, yd[3] = {-9, -9, -9}, zd[3] = {-9, -9, -9};
    // A count of 0 leaves the destinations at -9.
    m4_transform_arrays(&m, 0, xs, ys, zs, xd, yd, zd);
    for (float v : xd)
        EXPECT_EQ(v, -9);

    m4_transform_arrays(&m, 3, xs, ys, zs, xd, yd, zd);
    EXPECT_FLOAT_EQ(xd[0], 10);
    EXPECT_FLOAT_EQ(yd[0], 21);
    EXPECT_FLOAT_EQ(xd[1], 9);
    EXPECT_FLOAT_EQ(yd[1], 20);
    EXPECT_FLOAT_EQ(zd[2], 32);

    // In place: sources and destinations the same arrays.
    m4_transform_arrays(&m, 3, xs, ys, zs, xs, ys, zs);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(xs[i], xd[i]);
        EXPECT_EQ(ys[i], yd[i]);
        EXPECT_EQ(zs[i], zd[i]);
    }
}

class VecListed : public ::testing::Test {
protected:
    void SetUp() override { list_pool_init(); }
    void TearDown() override
    {
        // The nodes belong to the pool, so the list goes back before the pool is freed.
        list_free(list);
        list_pool_free();
    }
    ListNode* list = nullptr;
};

TEST_F(VecListed, TransformsOnlyListedIndices)
{
    Mat4 m = sample_matrix();
    float xs[4] = {1, 1, 1, 1}, ys[4] = {0, 0, 0, 0}, zs[4] = {0, 0, 0, 0};
    float xd[4] = {-9, -9, -9, -9}, yd[4] = {-9, -9, -9, -9}, zd[4] = {-9, -9, -9, -9};
    // The values in the list are indices into the arrays: 1 and 3 are transformed, 0 and 2 keep
    // their -9. The point (1, 0, 0) becomes (10, 21, 30).
    ASSERT_EQ(list_push_front(&list, 3), 1);
    ASSERT_EQ(list_push_front(&list, 1), 1);
    m4_transform_listed(&m, list, xs, ys, zs, xd, yd, zd);
    EXPECT_EQ(xd[0], -9);
    EXPECT_EQ(xd[2], -9);
    EXPECT_FLOAT_EQ(xd[1], 10);
    EXPECT_FLOAT_EQ(yd[1], 21);
    EXPECT_FLOAT_EQ(zd[3], 30);

    m4_transform_listed(&m, nullptr, xs, ys, zs, xd, yd, zd);  // empty list: nothing
    EXPECT_EQ(xd[0], -9);
}

}  // namespace
