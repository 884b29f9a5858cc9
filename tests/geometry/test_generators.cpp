// Sweep, band, rotation, helix and sphere-wrap builders and the grid mesher.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "geometry/generators.h"

namespace {

// Runs the generators on profiles of a few points and compares point counts, triangle counts and
// chosen coordinates with values worked out by hand. The fixture sets up the object system afresh
// for each test and supplies an empty triangle body as target and an axis object that stays
// unmoved. Sources come mostly from line(), and results are read back through pt() and
// edge_uses(). Meshes are stored row after row, so with m points per row, point i of row r has
// index r * m + i; the literal indices in the tests rely on this.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pools and cleared registries come first, then the class registrations, so that the
        // classes are known when obj_create asks for them.
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        body = GEO(obj_create(CLS_DREI_OBJEKT));
        axis = GEO(obj_create(CLS_GEO_OBJEKT));
    }
    void TearDown() override
    {
        // The head is read again on every pass because deleting an object changes the list. The
        // loop ends only if each obj_delete takes its object out of ObjectWorld.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    static GEO_OBJEKT* line(std::initializer_list<Vec3> pts, bool closed = false)
    {
        GEO_OBJEKT* l = GEO(obj_create(CLS_POL_OBJEKT));
        for (const Vec3& p : pts)
            geo_set_point(l, geo_add_point(l), &p);
        // Closing comes last, once the line has its points.
        if (closed)
            pol_close(l);
        return l;
    }
    Vec3 pt(GEO_OBJEKT* o, int i)
    {
        Vec3 p{};
        geo_get_point(o, i, &p);
        return p;
    }
    // How many triangles use each undirected edge.
    std::map<std::pair<int, int>, int> edge_uses()
    {
        std::map<std::pair<int, int>, int> uses;
        for (int i = 0; i < drei_get_triangle_count(body); i++) {
            int a, b, c, x;
            drei_get_triangle(body, i, &a, &b, &c, &x);
            // The smaller index goes first in the key, so an edge run as 3-7 by one triangle and
            // 7-3 by its neighbour counts on the same entry.
            for (auto e : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)})
                uses[{std::min(e.first, e.second), std::max(e.first, e.second)}]++;
        }
        return uses;
    }
    GEO_OBJEKT* body = nullptr;
    GEO_OBJEKT* axis = nullptr;
};

TEST_F(GeneratorTest, MeshGridCounts)
{
    // Triangles are 2 * cells along m * cells along r. An open direction has one cell fewer than
    // points, a closed one as many: 4 x 3 open gives 2 * 3 * 2 = 12, closed rows 2 * 4 * 2 = 16,
    // closed columns 2 * 3 * 3 = 18, both 24. A single row has no cells across, hence 0.
    struct Case {
        int m, r, close_rows, close_columns, triangles;
    } cases[] = {{4, 3, 0, 0, 12}, {4, 3, 1, 0, 16}, {4, 3, 0, 1, 18}, {4, 3, 1, 1, 24}, {4, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        drei_clear_triangles(body);
        // The mesher is given only index ranges, so the points its triangles name are made
        // beforehand.
        geo_set_point_count(body, c.m * c.r);
        ASSERT_EQ(gen_mesh_grid(body, 0, c.m, c.r, c.close_rows, c.close_columns), 1);
        EXPECT_EQ(drei_get_triangle_count(body), c.triangles) << c.m << " " << c.r << " " << c.close_rows;
    }
}

TEST_F(GeneratorTest, ClosedPathAndCircleGiveASeamlessTube)
{
    GEO_OBJEKT* path = line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true);
    ASSERT_EQ(gen_tube(path, 0.5f, 6, body), 1);
    // 4 path points times 6 circle points; with both directions closed there are 4 * 6 cells of
    // two triangles. In a surface without a border or seam, two triangles meet at every edge.
    EXPECT_EQ(geo_get_point_count(body), 24);
    EXPECT_EQ(drei_get_triangle_count(body), 48);
    for (auto& [edge, uses] : edge_uses())
        EXPECT_EQ(uses, 2) << edge.first << "-" << edge.second;
}

TEST_F(GeneratorTest, BandRows)
{
    GEO_OBJEKT* a = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    GEO_OBJEKT* b = line({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    ASSERT_EQ(gen_band_between(a, b, 3, body), 1);
    EXPECT_EQ(geo_get_point_count(body), 9);
    EXPECT_EQ(drei_get_triangle_count(body), 8);
    // Point 4 is the middle of row 1, halfway between the lines at z 0 and 1; point 8 ends the
    // last row and lies on b.
    EXPECT_FLOAT_EQ(pt(body, 4).z, 0.5f);
    EXPECT_FLOAT_EQ(pt(body, 8).z, 1.0f);
    // One row: the first line itself, no triangles.
    GEO_OBJEKT* one = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_EQ(gen_band_between(a, b, 1, one), 1);
    EXPECT_EQ(geo_get_point_count(one), 3);
    EXPECT_EQ(drei_get_triangle_count(one), 0);
    EXPECT_FLOAT_EQ(pt(one, 2).x, 2.0f);
    EXPECT_FLOAT_EQ(pt(one, 2).z, 0.0f);
    // A body framed as a moved line: its rows lie on the lines in the world.
    Vec3 at = {0, 0, 5};
    geo_set_position(a, &at);
    geo_update_world_matrix(a);
    GEO_OBJEKT* framed = GEO(obj_create(CLS_DREI_OBJEKT));
    geo_copy_coord_system(a, framed);
    geo_update_world_matrix(framed);
    ASSERT_EQ(gen_band_between(a, b, 2, framed), 1);
    // With two rows of three, point 1 is the middle of the row on a and point 4 the middle of the
    // row on b. In the world a lies at z = 0 + 5, while b was not moved and stays at 1.
    Vec3 first = pt(framed, 1), last = pt(framed, 4);
    geo_point_to_world(framed, &first);
    geo_point_to_world(framed, &last);
    EXPECT_NEAR(first.z, 5, 1e-5);
    EXPECT_NEAR(last.z, 1, 1e-5);
}

TEST_F(GeneratorTest, RotationFullTurnJoinsAndHalfTurnStaysOpen)
{
    GEO_OBJEKT* profile = line({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    // Ten rows span the full turn in nine steps of 40 degrees, so row 9 (points 27 to 29) comes
    // back to row 0.
    ASSERT_EQ(gen_rotate_profile(profile, axis, 10, 6.2831853f, body), 1);
    ASSERT_EQ(geo_get_point_count(body), 30);
    // The last row lies on the first and is joined to it.
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(pt(body, 27 + i).y, pt(body, i).y, 1e-5);
        EXPECT_NEAR(pt(body, 27 + i).z, pt(body, i).z, 1e-5);
    }
    EXPECT_EQ(drei_get_triangle_count(body), 10 * 2 * 2);
    // Row 5 of 10 over 360 degrees: turned by -200 degrees, radius kept.
    Vec3 p = pt(body, 15);
    EXPECT_NEAR(std::hypot(p.y, p.z), 1.0, 1e-5);
    // atan2 answers within half a turn either way, so -200 degrees is expected as 160, which is
    // why 2 * pi is added.
    EXPECT_NEAR(std::atan2(p.z, p.y), -200.0 * M_PI / 180 + 2 * M_PI, 1e-4);

    GEO_OBJEKT* half = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_EQ(gen_rotate_profile(profile, axis, 10, 3.14159265f, half), 1);
    // Only the nine gaps between the ten rows are filled here, against ten in the full turn with
    // its extra join.
    EXPECT_EQ(drei_get_triangle_count(half), 9 * 2 * 2);
    Vec3 last;
    geo_get_point(half, 27, &last);
    EXPECT_NEAR(last.y, -1.0, 1e-5);
}

TEST_F(GeneratorTest, HelixGrowsMovesAndNeverCloses)
{
    GEO_OBJEKT* profile = line({{0, 1, 0}, {0, 2, 0}});
    Vec3 offset = {3, 0, 0};
    float turn[3] = {0, 0, 0};
    ASSERT_EQ(gen_helix_profile(profile, axis, 5, 6.2831853f, 2.0f, &offset, turn, body), 1);
    EXPECT_EQ(geo_get_point_count(body), 10);
    // Five rows leave four gaps of one cell each. A join from the last row to the first would add
    // two more triangles, although the angle is a full turn.
    EXPECT_EQ(drei_get_triangle_count(body), 4 * 2);
    // The last row: a full turn, moved by the offset, twice the size about
    // the profile's origin.
    EXPECT_NEAR(pt(body, 8).x, 3.0, 1e-5);
    EXPECT_NEAR(pt(body, 8).y, 2.0, 1e-4);
    EXPECT_NEAR(pt(body, 9).y, 4.0, 1e-4);
}

TEST_F(GeneratorTest, WrapOntoSphereClosesAndKeepsMaxXAtRadius)
{
    GEO_OBJEKT* src = GEO(obj_create(CLS_POL_OBJEKT));
    GEO_OBJEKT* copy = GEO(obj_create(CLS_POL_OBJEKT));
    for (int j = 0; j <= 4; j++)
        for (int k = 0; k <= 2; k++) {
            Vec3 p = {1.0f, float(j), float(k)};
            geo_set_point(src, geo_add_point(src), &p);
        }
    geo_set_point_count(copy, geo_get_point_count(src));
    const float R = 8, rad = 0.01745327777777778f;
    ASSERT_EQ(gen_wrap_sphere(src, copy, R, 360 * rad, 90 * rad, 45 * rad), 1);
    // The source has x = 1 throughout, so its points must all land at distance R from the centre.
    // That centre lies R beyond x = 1, at y = 0 and in the middle of the z range 0 to 2.
    Vec3 centre = {R + 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < geo_get_point_count(copy); i++) {
        Vec3 p = pt(copy, i);
        EXPECT_NEAR(std::sqrt((p.x - centre.x) * (p.x - centre.x) + p.y * p.y + (p.z - centre.z) * (p.z - centre.z)), R,
                    1e-3)
            << i;
    }
    // y from 0 to 360 degrees: the last column meets the first.
    EXPECT_NEAR(pt(copy, 12).x, pt(copy, 0).x, 1e-3);
    EXPECT_NEAR(pt(copy, 12).y, pt(copy, 0).y, 1e-3);
    // A source flat in z gives finite points.
    GEO_OBJEKT* flat = line({{0, 0, 0}, {0, 1, 0}});
    GEO_OBJEKT* fcopy = line({{0, 0, 0}, {0, 0, 0}});
    ASSERT_EQ(gen_wrap_sphere(flat, fcopy, 2, 90 * rad, 90 * rad, 45 * rad), 1);
    for (int i = 0; i < 2; i++)
        EXPECT_TRUE(std::isfinite(pt(fcopy, i).x) && std::isfinite(pt(fcopy, i).z));
}

}  // namespace
