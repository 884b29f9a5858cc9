// Primitive builders: point and triangle counts, coordinates and flags of
// the box, sphere, torus, tetrahedron and height field.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/system/services.h"
#include "geometry/body_functions.h"
#include "geometry/primitives.h"

namespace {

// Builds the primitives into one triangle body and compares counts, corner indices and coordinates
// with values derived from the ring and segment numbers. The fixture registers the classes and
// installs the body tools, after which the tests reach the builders both directly and through the
// svc_prim_ calls. Steps within a test share the body b, so later expectations often depend on
// what the previous build left there. A refused build returns 0, and the sphere and torus tests
// check that it leaves the earlier mesh in place.
class PrimitiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        // The tool services are cleared before body_tools_install runs, so what it installs is
        // still there when the tests use it.
        tool_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        body_tools_install();
        b = GEO(obj_create(CLS_DREI_OBJEKT));
    }
    void TearDown() override
    {
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    Vec3 point(int i)
    {
        Vec3 p{};
        geo_get_point(b, i, &p);
        return p;
    }
    // Returns the three corners in stored order, so that comparisons check the turning direction
    // too; the fourth value read is dropped.
    std::vector<int> tri(int i)
    {
        // The second corner is called bb because a local b would hide the body that the next call
        // needs.
        int a, bb, c, x;
        drei_get_triangle(b, i, &a, &bb, &c, &x);
        return {a, bb, c};
    }
    GEO_OBJEKT* b = nullptr;
};

TEST_F(PrimitiveTest, BoxCornersAndTriangles)
{
    Vec3 c = {1, 2, 3};
    ASSERT_EQ(svc_prim_build_box(b, &c, 2, 4, 6), 1);
    ASSERT_EQ(geo_get_point_count(b), 8);
    ASSERT_EQ(drei_get_triangle_count(b), 12);
    // The point c is the middle of the box: 1 - 2/2, 2 - 4/2 and 3 - 6/2 put the lowest corner at
    // the origin. Corners 0 to 3 go round the face at z = 0, and 4 to 7 repeat them at z = 6.
    const float want[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}, {0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}};
    for (int i = 0; i < 8; i++) {
        Vec3 p = point(i);
        EXPECT_FLOAT_EQ(p.x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(p.y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(p.z, want[i][2]) << i;
    }
    EXPECT_EQ(tri(0), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(tri(9), (std::vector<int>{7, 5, 6}));
    EXPECT_EQ(tri(11), (std::vector<int>{1, 3, 2}));
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(drei_get_triangle_flag(b, i), 0);
    // Building again replaces the box.
    ASSERT_EQ(prim_build_box(b, &c, 1, 1, 1), 1);
    EXPECT_EQ(geo_get_point_count(b), 8);
    EXPECT_EQ(drei_get_triangle_count(b), 12);
    // A plain geometry object is no triangle body, so the builder refuses it.
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(prim_build_box(g, &c, 1, 1, 1), 0);
}

TEST_F(PrimitiveTest, SphereCountsRaisesRingsAndAppends)
{
    struct Case {
        int rings, segments, points, triangles;
    };
    // With at least 3 rings, points are segments * (rings - 1) + 2 poles and triangles 2 *
    // segments * (rings - 1). The case of 2 rings and 1 segment is raised as well: 1 * 2 + 2 = 4
    // points and 4 triangles.
    const Case cases[] = {
        {10, 10, 10 * 9 + 2, 2 * 10 * 9},
        {1, 4, 4 * 2 + 2, 2 * 4 * 2},  // raised to 3 rings
        {2, 1, 1 * 2 + 2, 2 * 1 * 2},
        {5, 0, 2, 0},  // no segment: the two poles only
    };
    Vec3 c = {0, 0, 0};
    for (const Case& k : cases) {
        ASSERT_EQ(prim_build_sphere(b, &c, 1.0f, k.rings, k.segments, 1), 1);
        EXPECT_EQ(geo_get_point_count(b), k.points) << k.rings << "x" << k.segments;
        EXPECT_EQ(drei_get_triangle_count(b), k.triangles) << k.rings << "x" << k.segments;
    }
    // The body still holds the last case, 5 rings without segments, so points 0 and 1 are the
    // poles on the x axis. The refused call with -1 segments must leave these two.
    EXPECT_FLOAT_EQ(point(0).x, 1.0f);
    EXPECT_FLOAT_EQ(point(1).x, -1.0f);
    EXPECT_EQ(prim_build_sphere(b, &c, 1.0f, 3, -1, 1), 0);
    EXPECT_EQ(geo_get_point_count(b), 2);
    // Appended after an existing box: indices start behind its points.
    ASSERT_EQ(prim_build_box(b, &c, 1, 1, 1), 1);
    Vec3 centre = {5, 0, 0};
    // The last argument 0 appends, while the 1 used above replaces the contents.
    ASSERT_EQ(svc_prim_build_sphere(b, &centre, 2.0f, 4, 6, 0), 1);
    EXPECT_EQ(geo_get_point_count(b), 8 + 6 * 3 + 2);
    EXPECT_EQ(drei_get_triangle_count(b), 12 + 2 * 6 * 3);
    EXPECT_FLOAT_EQ(point(8).x, 7.0f);
    EXPECT_FLOAT_EQ(point(9).x, 3.0f);
    // Segment 0, ring 1: theta = pi/4, phi = 0.
    Vec3 p = point(10);
    EXPECT_NEAR(p.x, 5 + 2 * std::cos(3.14159 / 4), 1e-5);
    EXPECT_NEAR(p.y, 2 * std::sin(3.14159 / 4), 1e-5);
    EXPECT_NEAR(p.z, 0.0, 1e-6);
    // Segment 1 lies a sixth of a turn further.
    p = point(10 + 3);
    EXPECT_NEAR(p.z, 2 * std::sin(3.14159 / 4) * std::sin(M_PI / 3), 1e-5);
    // Each segment makes six triangles: one at the first pole, two for each of the two cells
    // between rings, one at the other pole. Triangle 12 thus joins pole 8 to ring 1 of segments 0
    // and 1, and triangle 17 joins pole 9 to their ring 3, points 12 and 15.
    EXPECT_EQ(tri(12), (std::vector<int>{8, 10, 13}));
    EXPECT_EQ(tri(13), (std::vector<int>{10, 14, 13}));
    EXPECT_EQ(tri(14), (std::vector<int>{10, 11, 14}));
    EXPECT_EQ(tri(17), (std::vector<int>{9, 15, 12}));
    EXPECT_EQ(drei_get_triangle_flag(b, 12), 7);
    // The last segment closes onto the first.
    EXPECT_EQ(tri(12 + 5 * 6), (std::vector<int>{8, 10 + 15, 10}));
}

TEST_F(PrimitiveTest, TorusCountsAndPoints)
{
    Vec3 c = {0, 0, 0};
    ASSERT_EQ(svc_prim_build_torus(b, &c, 0.3f, 1.0f, 10, 20), 1);
    EXPECT_EQ(geo_get_point_count(b), 200);
    EXPECT_EQ(drei_get_triangle_count(b), 400);
    // Ten tube points are stored per ring step. The ring of radius 1 lies in the y-z plane, and
    // the tube of radius 0.3 starts out along x.
    Vec3 p = point(0);  // phi 0, theta 0
    EXPECT_NEAR(p.x, 0.3, 1e-6);
    EXPECT_NEAR(p.y, 1.0, 1e-6);
    // Five of twenty ring steps make 90 degrees, which carries y = 1 over to z = 1.
    p = point(10 * 5 + 0);  // a quarter turn round the ring
    EXPECT_NEAR(p.y, 0.0, 1e-5);
    EXPECT_NEAR(p.z, 1.0, 1e-5);
    EXPECT_EQ(tri(0), (std::vector<int>{0, 11, 10}));
    EXPECT_EQ(tri(1), (std::vector<int>{0, 1, 11}));
    // The last cell wraps both ways: after point 199 the tube goes on at 190, and the ring goes on
    // at point 0.
    EXPECT_EQ(tri(399), (std::vector<int>{199, 190, 0}));
    EXPECT_EQ(drei_get_triangle_flag(b, 0), 7);
    ASSERT_EQ(prim_build_torus(b, &c, 0.3f, 1.0f, 2, 4), 1);  // raised to 3
    EXPECT_EQ(geo_get_point_count(b), 12);
    EXPECT_EQ(drei_get_triangle_count(b), 24);
    ASSERT_EQ(prim_build_torus(b, &c, 0.3f, 1.0f, 5, 0), 1);  // no ring segment: m x n = 0
    EXPECT_EQ(geo_get_point_count(b), 0);
    EXPECT_EQ(drei_get_triangle_count(b), 0);
    // Two ring segments are accepted as they are, giving 5 * 2 = 10 points; only the tube count is
    // raised to 3. The refused call after it must leave those 10.
    ASSERT_EQ(prim_build_torus(b, &c, 0.3f, 1.0f, 5, 2), 1);
    EXPECT_EQ(prim_build_torus(b, &c, 0.3f, 1.0f, 5, -1), 0);
    EXPECT_EQ(geo_get_point_count(b), 10);
}

// Each directed edge of a closed, consistently turned surface is used once,
// and its reverse once.
TEST_F(PrimitiveTest, TetraIsClosedAndTurnedOneWay)
{
    Vec3 c = {5, 5, 5};
    ASSERT_EQ(prim_build_tetra(b, &c, 2, 2, 2), 1);
    ASSERT_EQ(geo_get_point_count(b), 4);
    ASSERT_EQ(drei_get_triangle_count(b), 4);
    EXPECT_EQ(tri(0), (std::vector<int>{0, 1, 3}));
    std::map<std::pair<int, int>, int> directed;
    for (int i = 0; i < 4; i++) {
        const std::vector<int> t = tri(i);
        for (int k = 0; k < 3; k++)
            directed[{t[k], t[(k + 1) % 3]}]++;
    }
    // Four triangles with three sides each give 12 different directed edges only if no side is run
    // twice in the same direction.
    EXPECT_EQ(directed.size(), 12u);
    for (const auto& [edge, uses] : directed) {
        EXPECT_EQ(uses, 1) << edge.first << "-" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(prim_build_tetra(g, &c, 1, 1, 1), 0);
}

// The two factors differ, so swapping x and y in the builder would give other heights.
float slope(float x, float y) { return 2 * x + y; }

// A grid of 3 x 4 points from a height function: points row by row, two
// triangles per cell, the cells in two groups like a chess board.
TEST_F(PrimitiveTest, HeightFieldPointsCellsAndGroups)
{
    // Size 2 by 3 over 3 by 4 points gives a spacing of 2 / 2 and 3 / 3, so both steps are 1 from
    // the start (-1, 10).
    ASSERT_EQ(prim_build_height_field(b, 2, 3, -1, 10, 3, 4, nullptr, slope), 1);
    ASSERT_EQ(geo_get_point_count(b), 12);
    ASSERT_EQ(drei_get_triangle_count(b), 12);
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 3; i++) {
            const Vec3 p = point(j * 3 + i);
            const float x = -1.0f + float(i), y = 10.0f + float(j);
            EXPECT_FLOAT_EQ(p.x, x) << i << "," << j;
            EXPECT_FLOAT_EQ(p.y, y) << i << "," << j;
            EXPECT_FLOAT_EQ(p.z, slope(x, y)) << i << "," << j;
        }
    // A cell with first point p is split into p, p+4, p+3 and p, p+1, p+4. The last cell has p = 2
    // * 3 + 1 = 7, which gives 7, 8, 11.
    EXPECT_EQ(tri(0), (std::vector<int>{0, 4, 3}));
    EXPECT_EQ(tri(1), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(tri(11), (std::vector<int>{7, 8, 11}));
    for (const char* name : {"Weiss", "Schwarz"}) {
        int count = 0;
        RangeList* ranges = nullptr;
        ASSERT_TRUE(drei_find_point_group_data(b, name, &count, &ranges)) << name;
        EXPECT_EQ(count, 6) << name;  // three cells of two triangles
    }
    // Without a height function the field is flat; only bodies take it.
    ASSERT_EQ(prim_build_height_field(b, 1, 1, 0, 0, 2, 2, nullptr, nullptr), 1);
    EXPECT_EQ(geo_get_point_count(b), 4);
    EXPECT_FLOAT_EQ(point(3).z, 0.0f);
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(prim_build_height_field(g, 1, 1, 0, 0, 3, 3, nullptr, slope), 0);
}

}  // namespace
