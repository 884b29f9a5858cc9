// B-spline patch evaluator: conversion, evaluation, clamping, normals.
#include "objects/classes/bspline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/list.h"
#include "base/tree.h"
#include "objects/system/register.h"

namespace {

class BsplinePatchTest : public ::testing::Test {
protected:
    void SetUp() override { objects_reset(); }
    void TearDown() override { bsp_free_patch(p); }

    // A net whose control point (i, j) is f(i, j).
    template <typename F>
    void make(int nx, int ny, F f)
    {
        p = bsp_create_patch(nx, ny, 42);
        ASSERT_NE(p, nullptr);
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++) {
                float xyz[3];
                f(i, j, xyz);
                ASSERT_EQ(bsp_control_point(p, i, j, xyz, 1), 1);
            }
        bsp_build_bezier_net(p);
    }

    float z_at(float u, float v)
    {
        float out[3];
        bsp_surface_point(p, u, v, out);
        return out[2];
    }

    BsplinePatch* p = nullptr;
};

TEST_F(BsplinePatchTest, TwoByTwoNetHasItsControlPointsAsCornersAndIsBilinear)
{
    const float pts[4][3] = {{0, 0, 0}, {2, 0, 1}, {0, 3, 2}, {2, 3, 7}};
    make(2, 2, [&](int i, int j, float* o) {
        for (int c = 0; c < 3; c++)
            o[c] = pts[j * 2 + i][c];
    });
    EXPECT_EQ(p->user, 42);
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; k++) {
        float out[3];
        bsp_surface_point(p, corners[k][0], corners[k][1], out);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(out[c], pts[k][c], 2e-3) << k;
    }
    float mid[3];
    bsp_surface_point(p, 0.5f, 0.5f, mid);
    EXPECT_NEAR(mid[0], 1.0, 1e-5);
    EXPECT_NEAR(mid[1], 1.5, 1e-5);
    EXPECT_NEAR(mid[2], 2.5, 1e-5);  // mean of the corners
}

TEST_F(BsplinePatchTest, PlanarNetReproducesItsPlane)
{
    // Uneven spacing, plane z = 0.5 x - 2 y + 3.
    make(5, 4, [](int i, int j, float* o) {
        o[0] = static_cast<float>(i * i) * 0.7f;
        o[1] = static_cast<float>(j) * 1.3f + static_cast<float>(i) * 0.1f;
        o[2] = 0.5f * o[0] - 2.0f * o[1] + 3.0f;
    });
    for (float u : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f})
        for (float v : {0.0f, 0.31f, 0.66f, 1.0f}) {
            float out[3];
            bsp_surface_point(p, u, v, out);
            EXPECT_NEAR(out[2], 0.5f * out[0] - 2.0f * out[1] + 3.0f, 1e-4) << u << " " << v;
        }
}

TEST_F(BsplinePatchTest, InnerControlPointIsApproximatedNotInterpolated)
{
    // Flat 3 x 3 net with the middle point raised to 1: the surface passes
    // through the corners but reaches only (2/3)^2 at the middle.
    make(3, 3, [](int i, int j, float* o) {
        o[0] = static_cast<float>(i);
        o[1] = static_cast<float>(j);
        o[2] = (i == 1 && j == 1) ? 1.0f : 0.0f;
    });
    EXPECT_NEAR(z_at(0.5f, 0.5f), 4.0 / 9.0, 1e-6);
    EXPECT_NEAR(z_at(0.0f, 0.0f), 0.0, 1e-6);
}

TEST_F(BsplinePatchTest, SegmentChoiceAndClamping)
{
    // nx = 4: u = 0.5 lies in segment 1 at local 0.5; the Bezier row of
    // z = (0, 0, 6, 0) has segment 1 = (1, 2, 4, 4), so z = 23/8.
    const float zs[4] = {0, 0, 6, 0};
    make(4, 2, [&](int i, int j, float* o) {
        o[0] = static_cast<float>(i);
        o[1] = static_cast<float>(j);
        o[2] = zs[i];
    });
    EXPECT_NEAR(z_at(0.5f, 0.3f), 2.875, 1e-5);
    float a[3], b[3];
    bsp_surface_point(p, 1.0f, 1.0f, a);
    bsp_surface_point(p, 0.9999f, 0.9999f, b);
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(a[c], b[c]);
    bsp_surface_point(p, -0.5f, 0.3f, a);
    bsp_surface_point(p, 0.0f, 0.3f, b);
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(a[c], b[c]);
    // A parameter that is no number reads as 0.0 instead of indexing
    // outside the net; infinities clamp like any other value.
    struct {
        float u, v, as_u, as_v;
    } odd[] = {{NAN, 0.3f, 0.0f, 0.3f}, {0.6f, NAN, 0.6f, 0.0f}, {INFINITY, -INFINITY, 0.9999f, 0.0f}};
    for (const auto& c : odd) {
        bsp_surface_point(p, c.u, c.v, a);
        bsp_surface_point(p, c.as_u, c.as_v, b);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(a[k], b[k]) << c.u << " " << c.v;
        float n[3];
        bsp_surface_point_normal(p, c.u, c.v, a, n);
        for (int k = 0; k < 3; k++)
            EXPECT_FALSE(std::isnan(a[k]));
    }
    // Segment numbers past either end read as the first or the last
    // segment (3 by 1 here), one past the end as well as far past it.
    struct {
        int s, t, as_s, as_t;
    } segments[] = {{3, 0, 2, 0}, {4, 0, 2, 0}, {9, 1, 2, 0}, {-1, -1, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}};
    for (const auto& c : segments) {
        bsp_segment_point(p, c.s, c.t, 0.25, 0.5, a);
        bsp_segment_point(p, c.as_s, c.as_t, 0.25, 0.5, b);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(a[k], b[k]) << "segment " << c.s << ", " << c.t;
    }
}

TEST_F(BsplinePatchTest, NormalOfFlatNetAndOfItsFarEdge)
{
    make(4, 3, [](int i, int j, float* o) {
        o[0] = static_cast<float>(i);
        o[1] = static_cast<float>(j);
        o[2] = 0.0f;
    });
    for (float uv : {0.3f, 1.0f}) {
        float pt[3], n[3];
        EXPECT_EQ(bsp_surface_point_normal(p, uv, uv, pt, n), 1);
        EXPECT_NEAR(n[0], 0.0, 1e-5);
        EXPECT_NEAR(n[1], 0.0, 1e-5);
        EXPECT_NEAR(n[2], -1.0, 1e-5);
    }
    // At the far edge the point is taken one step back.
    float pt[3], n[3];
    bsp_surface_point_normal(p, 1.0f, 0.5f, pt, n);
    EXPECT_NEAR(pt[0], 3.0 * 0.999, 1e-3);
}

TEST_F(BsplinePatchTest, DegenerateNetGivesZeroNormal)
{
    make(3, 3, [](int, int, float* o) { o[0] = o[1] = o[2] = 1.0f; });
    float pt[3], n[3] = {9, 9, 9};
    EXPECT_EQ(bsp_surface_point_normal(p, 0.5f, 0.5f, pt, n), 0);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 0.0f);
}

TEST_F(BsplinePatchTest, ControlPointOutsideTheNetIsRefused)
{
    make(3, 2, [](int i, int j, float* o) { o[0] = static_cast<float>(i), o[1] = static_cast<float>(j), o[2] = 5; });
    float v[3] = {1, 2, 3};
    EXPECT_EQ(bsp_control_point(p, 3, 0, v, 1), 0);
    EXPECT_EQ(bsp_control_point(p, 0, 2, v, 1), 0);
    EXPECT_EQ(bsp_control_point(p, -1, 0, v, 0), 0);
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 3; i++) {
            float got[3];
            ASSERT_EQ(bsp_control_point(p, i, j, got, 0), 1);
            EXPECT_EQ(got[2], 5.0f);
        }
    EXPECT_EQ(bsp_create_patch(0, 3, 0), nullptr);
}

TEST(BsplineCross, CrossProduct)
{
    float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3];
    bsp_cross(a, b, c);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 1.0f);
}

}  // namespace
