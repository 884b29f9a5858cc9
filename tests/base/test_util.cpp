// Edge hash, view axes, small helpers, curves, tabulated formulas and
// matrix inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "base/expr.h"
#include "base/util.h"

namespace {

// Checks the helpers by calling them with small inputs whose results can be worked out by hand,
// and compares return codes, outputs and what a refused call leaves behind. The edge hash keeps
// the arrays handed to edge_hash_init for the later insert and lookup calls, so a test calls init
// first and its arrays must live until its last call. The Bezier function reads its control points
// through the global hook curve_point_fetch, which a fixture sets before a test and clears after
// it. The other helpers get their data as arguments. Outputs are often filled with odd values
// beforehand to show whether they were written.
constexpr double kPi = 3.14159265358979;

TEST(UtilEdgeHash, InsertAndFindUnordered)
{
    int32_t first[7], second[7];
    // A leftover value in the array shows that init itself marks the slots empty with -1.
    first[3] = 99;
    edge_hash_init(first, second, 7);
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(first[k], -1);
    int32_t slot = edge_hash_insert(3, 5);
    // The home slot is the product of the two numbers modulo the table size: 3 * 5 = 15, and 15 %
    // 7 = 1. A product does not depend on the order, so 5-3 starts at the same slot as 3-5.
    EXPECT_EQ(slot, 15 % 7);
    EXPECT_EQ(first[slot], 3);
    EXPECT_EQ(second[slot], 5);
    EXPECT_EQ(edge_hash_contains(5, 3), 1);
    // 3 * 6 = 18 has home slot 4, which is still empty, so the search ends there.
    EXPECT_EQ(edge_hash_contains(3, 6), 0);
    EXPECT_EQ(edge_hash_insert(5, 3), slot);  // the same pair, the same slot

    // Pairs with the same home slot probe forward and wrap round.
    int32_t s1 = edge_hash_insert(1, 6);  // home 6
    int32_t s2 = edge_hash_insert(2, 3);  // home 6, taken: wraps to 0
    EXPECT_EQ(s1, 6);
    EXPECT_EQ(s2, 0);
    // The lookup has to follow the same path as the insert: slot 6 holds 1-6, the next one after
    // the wrap, slot 0, holds 2-3.
    EXPECT_EQ(edge_hash_contains(3, 2), 1);
}

TEST(UtilEdgeHash, FullTableAndOverflowAreRefused)
{
    int32_t first[5], second[5];
    edge_hash_init(first, second, 5);
    // With 0 in each pair the products are 0, so the five pairs share home slot 0 and can only be
    // placed by probing. Five different slots in the set mean that no pair overwrote another.
    std::set<int32_t> slots;
    for (int32_t k = 1; k <= 5; k++)
        slots.insert(edge_hash_insert(0, k));
    EXPECT_EQ(slots.size(), 5u);
    EXPECT_EQ(edge_hash_insert(1, 2), -1);  // full: no endless probing
    EXPECT_EQ(edge_hash_contains(1, 2), 0);
    // The probe for a stored pair still reaches it in a full table, where no empty slot ends the
    // search.
    EXPECT_EQ(edge_hash_contains(0, 5), 1);

    edge_hash_init(first, second, 5);
    // 50000 * 50000 is 2500000000, above the int32_t limit of 2147483647. The lookup below has to
    // refuse the same product. 46340 squared is 2147395600 and fits, while 46341 squared does not.
    EXPECT_EQ(edge_hash_insert(50000, 50000), -1);  // product beyond 32 bits
    EXPECT_EQ(edge_hash_insert(-1, 3), -1);
    EXPECT_EQ(edge_hash_contains(50000, 50000), 0);
    EXPECT_GE(edge_hash_insert(46340, 46340), 0);  // the largest square that fits

    // A table of size 0 has no home slot, as a remainder by 0 is undefined, so the insert must
    // give up before computing one.
    edge_hash_init(first, second, 0);
    EXPECT_EQ(edge_hash_insert(1, 2), -1);
}

TEST(UtilAxes, ViewAxesTable)
{
    // Rows are view codes, columns the horizontal axis, the vertical axis and two flags. Codes
    // come in pairs that share their axes and differ in the first flag; the second flag is 1 for
    // codes 4 and 5.
    const int expected[6][4] = {{1, 2, 0, 0}, {1, 2, 1, 0}, {0, 2, 1, 0}, {0, 2, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 1}};
    for (int code = 0; code < 6; code++) {
        int h = -1, v = -1, f1 = -1, f2 = -1;
        EXPECT_EQ(axis_of_view(code, &h, &v, &f1, &f2), 1);
        EXPECT_EQ(h, expected[code][0]) << code;
        EXPECT_EQ(v, expected[code][1]) << code;
        EXPECT_EQ(f1, expected[code][2]) << code;
        EXPECT_EQ(f2, expected[code][3]) << code;
    }
    // An unknown code returns 0 and keeps the caller's axes, but still clears both flags. The
    // start value 9 tells the two apart.
    int h = 9, v = 9, f1 = 9, f2 = 9;
    EXPECT_EQ(axis_of_view(6, &h, &v, &f1, &f2), 0);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
}

TEST(UtilAxes, ThirdAndOthers)
{
    EXPECT_EQ(axis_third(0, 2), 1);
    EXPECT_EQ(axis_third(2, 1), 0);
    EXPECT_EQ(axis_third(0, 1), 2);
    // Two equal axes leave two candidates; the lower one, 0, is expected.
    EXPECT_EQ(axis_third(1, 1), 0);
    const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int a = 0; a < 3; a++) {
        int f = -1, s = -1;
        axis_others(a, &f, &s);
        EXPECT_EQ(f, others[a][0]);
        EXPECT_EQ(s, others[a][1]);
    }
}

TEST(UtilHelpers, SignAndPointCopy)
{
    struct Case {
        double f;
        // There is no tolerance around zero: 1e-30 counts as positive, while negative zero gives 0
        // like positive zero.
        int sign;
    } cases[] = {{-0.0, 0}, {0.0, 0}, {-2, -1}, {1e-30, 1}, {3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(num_sign(c.f), c.sign) << c.f;

    float xs[3] = {}, ys[3] = {}, zs[3] = {};
    Vec3 v = {1, 2, 3};
    // The last argument picks the direction: 1 writes the vector into the arrays at index 2, 0
    // reads it back from there.
    xyz_copy_point(xs, ys, zs, 2, &v, 1);
    EXPECT_EQ(xs[2], 1);
    EXPECT_EQ(ys[2], 2);
    EXPECT_EQ(zs[2], 3);
    EXPECT_EQ(xs[1], 0);
    Vec3 w = {};
    xyz_copy_point(xs, ys, zs, 2, &w, 0);
    EXPECT_EQ(vec_equal(&v, &w), 1);
}

// Curve tests fetch control points from a table of their own.
class UtilCurve : public ::testing::Test {
protected:
    static std::vector<Vec3> points;
    // A plain function pointer carries no fixture instance, so this function and the table are
    // static. Comparing the object's address proves that the curve code hands it through
    // unchanged; a foreign object or an index outside the table makes the fetch fail.
    static int fetch(void* object, int index, Vec3* out)
    {
        if (object != &points || index < 0 || index >= int(points.size()))
            return 0;
        *out = points[index];
        return 1;
    }
    void SetUp() override
    {
        points = {{0, 0, 0}, {2, 4, 0}, {4, 4, 2}, {6, 0, 8}};
        curve_point_fetch = fetch;
    }
    void TearDown() override { curve_point_fetch = nullptr; }
};
std::vector<Vec3> UtilCurve::points;

TEST_F(UtilCurve, BezierPoints)
{
    const int32_t line[] = {0, 1};
    Vec3 p;
    // The number after the index list is the degree, one less than the count of control points:
    // degree 1 uses two points, and t = 0.5 gives their midpoint.
    ASSERT_EQ(curve_bezier_point(&points, line, 1, 0.5, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);

    const int32_t cubic[] = {0, 1, 2, 3};
    struct Case {
        double t;
        Vec3 expect;
    } cases[] = {
        {0, {0, 0, 0}},
        {1, {6, 0, 8}},
        // (P0 + 3 P1 + 3 P2 + P3) / 8
        {0.5, {(0 + 6 + 12 + 6) / 8.0f, (0 + 12 + 12 + 0) / 8.0f, (0 + 0 + 6 + 8) / 8.0f}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(curve_bezier_point(&points, cubic, 3, c.t, &p), 1);
        EXPECT_NEAR(p.x, c.expect.x, 1e-6) << c.t;
        EXPECT_NEAR(p.y, c.expect.y, 1e-6) << c.t;
        EXPECT_NEAR(p.z, c.expect.z, 1e-6) << c.t;
    }

    // Degree 0 has one control point, so t has no influence and the point comes back exactly.
    const int32_t single[] = {2};
    ASSERT_EQ(curve_bezier_point(&points, single, 0, 0.7, &p), 1);
    EXPECT_EQ(vec_equal(&p, &points[2]), 1);
}

TEST_F(UtilCurve, BezierRefusals)
{
    // One index more than the limit, each within the table of four points, so the refusal can come
    // only from the count. Degree CURVE_MAX_CONTROL - 1 uses exactly the permitted number of
    // points.
    std::vector<int32_t> many(CURVE_MAX_CONTROL + 1);
    for (size_t k = 0; k < many.size(); k++)
        many[k] = int32_t(k % 4);
    Vec3 p = {7, 7, 7};
    EXPECT_EQ(curve_bezier_point(&points, many.data(), CURVE_MAX_CONTROL - 1, 0.3, &p), 1);
    EXPECT_EQ(curve_bezier_point(&points, many.data(), CURVE_MAX_CONTROL, 0.3, &p), 0);

    const int32_t bad[] = {0, 9};
    EXPECT_EQ(curve_bezier_point(&points, bad, 1, 0.5, &p), 0);  // fetch fails

    curve_point_fetch = nullptr;
    const int32_t line[] = {0, 1};
    EXPECT_EQ(curve_bezier_point(&points, line, 1, 0.5, &p), 0);
}

TEST(UtilArc, SweepAndDirection)
{
    // Direction 0 runs with growing angles, 1 with falling ones. Three points give the start, the
    // middle and the end of the sweep, and the middle one tells the short way from the long way:
    // from 0 back to pi/2 is -3 pi/2, with its middle at -3 pi/4.
    struct Case {
        double a0, a1;
        int direction;
        double mid_angle, end_angle;
    } cases[] = {
        {0, kPi / 2, 0, kPi / 4, kPi / 2},            // the short way round
        {0, kPi / 2, 1, -3 * kPi / 4, -3 * kPi / 2},  // the long way back
        {kPi / 2, 0, 1, kPi / 4, 0},
        {1, 1, 1, 1 + kPi, 1 + 2 * kPi},  // equal angles: a whole circle
    };
    for (const Case& c : cases) {
        float xs[3], ys[3];
        curve_arc_points(1, 2, 2, c.a0, c.a1, c.direction, 3, xs, ys);
        EXPECT_NEAR(xs[0], 1 + 2 * std::cos(c.a0), 1e-5);
        EXPECT_NEAR(ys[0], 2 + 2 * std::sin(c.a0), 1e-5);
        EXPECT_NEAR(xs[1], 1 + 2 * std::cos(c.mid_angle), 1e-5) << c.a0 << " " << c.a1;
        EXPECT_NEAR(ys[1], 2 + 2 * std::sin(c.mid_angle), 1e-5);
        EXPECT_NEAR(xs[2], 1 + 2 * std::cos(c.end_angle), 1e-5);
        EXPECT_NEAR(ys[2], 2 + 2 * std::sin(c.end_angle), 1e-5);
    }

    float one[2] = {-9, -9}, y1[2] = {-9, -9};
    // A single point leaves no step to divide the sweep by; the start point is written and the
    // next element keeps its -9.
    curve_arc_points(0, 0, 1, 0, 1, 0, 1, one, y1);
    EXPECT_FLOAT_EQ(one[0], 1);
    EXPECT_EQ(one[1], -9);
    curve_arc_points(0, 0, 1, 0, 1, 0, 0, one, y1);
    EXPECT_FLOAT_EQ(one[0], 1);
}

TEST(UtilTabulate, EvaluatesOverInputs)
{
    const float in[3] = {0, 1, 2.5f};
    float out[3] = {};
    char error[EXPR_ERROR_SIZE] = "";
    // The lower-case t matches the variable name T. For the input 2.5 the result is 2.5 * 2 + 1 =
    // 6.
    ASSERT_EQ(expr_tabulate("t*2+1", "T", 3, in, out, error), 1);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[1], 3);
    EXPECT_FLOAT_EQ(out[2], 6);

    // Every variable with the same first letter takes the input.
    ASSERT_EQ(expr_tabulate("TIME+T", "T", 3, in, out, error), 1);
    EXPECT_FLOAT_EQ(out[2], 5);

    // On failure the error text holds the unknown name itself, or the message of the evaluation.
    // The division fails because the first input is 0.
    EXPECT_EQ(expr_tabulate("X+1", "T", 3, in, out, error), 0);
    EXPECT_STREQ(error, "X");
    EXPECT_EQ(expr_tabulate("1/T", "T", 3, in, out, error), 0);
    EXPECT_STREQ(error, "Division durch 0");
}

TEST(UtilMatrix, InvertRegularMatrices)
{
    const float diag[4] = {2, 0, 0, 4};
    float inv[4];
    ASSERT_EQ(matn_invert(2, diag, inv), 1);
    EXPECT_FLOAT_EQ(inv[0], 0.5f);
    EXPECT_FLOAT_EQ(inv[1], 0);
    EXPECT_FLOAT_EQ(inv[3], 0.25f);

    const float swap[4] = {0, 1, 1, 0};  // needs a row exchange
    ASSERT_EQ(matn_invert(2, swap, inv), 1);
    for (int k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(inv[k], swap[k]);

    // Full 10x10 matrices, source times inverse is the identity: one with its
    // largest entries on the diagonal, one with them off it, so that rows are
    // exchanged at every step of the elimination.
    const int n = MATN_MAX_ROWS;
    for (int shift : {0, 3}) {
        // Adds the shift to failure messages, since both matrices run through the same checks.
        SCOPED_TRACE(shift);
        float a[n * n], b[n * n];
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                a[r * n + c] = c == (r + shift) % n ? 10.0f + r : float((r * 7 + c * 3) % 5) - 2;
        ASSERT_EQ(matn_invert(n, a, b), 1);
        for (int r = 0; r < n; r++) {
            for (int c = 0; c < n; c++) {
                double sum = 0;
                for (int k = 0; k < n; k++)
                    sum += double(a[r * n + k]) * b[k * n + c];
                EXPECT_NEAR(sum, r == c ? 1 : 0, 1e-5) << r << "," << c;
            }
        }
    }
}

TEST(UtilMatrix, SingularAndOversizedAreRefused)
{
    struct Case {
        int n;
        std::vector<float> m;
    } singular[] = {
        {2, {1, 2, 2, 4}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, {0, 0, 0, 0}},
        {1, {0}},
    };
    for (const Case& c : singular) {
        // The fill value 123 shows that a refused singular matrix has the identity written to its
        // destination.
        std::vector<float> d(c.n * c.n, 123);
        EXPECT_EQ(matn_invert(c.n, c.m.data(), d.data()), 0) << c.n;
        for (int r = 0; r < c.n; r++)
            for (int k = 0; k < c.n; k++)
                EXPECT_EQ(d[r * c.n + k], r == k ? 1.0f : 0.0f);
    }

    float big[11 * 11] = {}, out[11 * 11];
    std::memset(out, 0, sizeof out);
    out[0] = 42;
    // A size above the limit is refused before the destination is touched. The zero matrix is
    // singular too, so the singular path would have put 1 in out[0].
    EXPECT_EQ(matn_invert(11, big, out), 0);
    EXPECT_EQ(out[0], 42);  // left untouched
    EXPECT_EQ(matn_invert(0, big, out), 0);
}

// An inverse whose entries lie beyond the float range is refused like a
// singular one; a smaller matrix inverted right after it comes out whole,
// whatever the larger one left in the work rows past its own.
TEST(UtilMatrix, InverseBeyondFloatRangeIsRefused)
{
    // Entries of 1e-40: the inverse holds entries of some 1e39.
    float tiny[9];
    // With k % 4 == 0 marking the diagonal of a 3x3 matrix, the inverse has 7.5e39 on it and
    // -2.5e39 beside it, both beyond the largest float of about 3.4e38.
    for (int k = 0; k < 9; k++)
        tiny[k] = k % 4 == 0 ? 2e-40f : 1e-40f;
    float out[9];
    EXPECT_EQ(matn_invert(3, tiny, out), 0);
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(out[k], k % 4 == 0 ? 1.0f : 0.0f) << k;
    // The determinant is 2 * 1 - 1 * 1 = 1, so the inverse consists of whole numbers.
    const float m[4] = {2, 1, 1, 1};
    float inv[4];
    ASSERT_EQ(matn_invert(2, m, inv), 1);
    const float want[4] = {1, -1, -1, 2};
    for (int k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(inv[k], want[k]) << k;
}

}  // namespace
