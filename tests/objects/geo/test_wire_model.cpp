// Wire models: shapes, edge arrays, points and tags.
#include "objects/geo/wire_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/list.h"

namespace {

// The point sets keep their projection records in list nodes.
class WireModels : public ::testing::Test {
protected:
    // Each test releases its models before it ends, because TearDown frees the pool that their
    // nodes come from.
    void SetUp() override { list_pool_init(); }
    void TearDown() override { list_pool_free(); }
};

// Every edge joins two points of the model.
bool edges_valid(const WireModel* w)
{
    // An edge from a point to itself also fails, while a model without edges passes, as the 1 x 1
    // x 1 lattice does.
    for (int e = 0; e < w->edge_count; e++)
        if (w->edge_from[e] < 0 || w->edge_from[e] >= w->points.count || w->edge_to[e] < 0 ||
            w->edge_to[e] >= w->points.count || w->edge_from[e] == w->edge_to[e])
            return false;
    return true;
}

TEST_F(WireModels, LatticesAndGridsHaveAllTheirLines)
{
    // The edges are the sum of (n - 1) along one axis times the points across the other two: 4 x 2
    // x 1 gives 3*2*1 + 4*1*1 + 0 = 10.
    const struct {
        int nx, ny, nz, points, edges;
    } lattices[] = {{2, 2, 2, 8, 12}, {3, 3, 3, 27, 54}, {4, 2, 1, 8, 10}, {1, 1, 1, 1, 0}};
    for (auto c : lattices) {
        WireModel* w = wire_new_lattice(c.nx, c.ny, c.nz, 2, "Gitter");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->points.count, c.points);
        EXPECT_EQ(w->edge_count, c.edges);
        EXPECT_TRUE(edges_valid(w));
        EXPECT_EQ(w->tag_count, 2);
        EXPECT_STREQ(w->name, "Gitter");
        EXPECT_EQ(w->style[2], 1);
        // No edge twice.
        std::set<std::pair<int, int>> seen;
        // Ordering each pair by min and max makes a-b and b-a the same entry, so the set is
        // smaller than the edge count if a line is stored twice in either direction.
        for (int e = 0; e < w->edge_count; e++)
            seen.insert({std::min(w->edge_from[e], w->edge_to[e]), std::max(w->edge_from[e], w->edge_to[e])});
        EXPECT_EQ(static_cast<int>(seen.size()), c.edges);
        wire_delete(w);
    }
    EXPECT_EQ(wire_new_lattice(0, 2, 2, 0, "x"), nullptr);

    WireModel g;
    ASSERT_EQ(wire_init(&g), 1);
    ASSERT_EQ(wire_make_grid_2d(&g, 4, 3), 1);
    EXPECT_EQ(g.points.count, 12);
    // Three rows of 3 edges and four columns of 2 give 9 + 8 = 17.
    EXPECT_EQ(g.edge_count, 17);
    EXPECT_TRUE(edges_valid(&g));
    // Rows first, then columns.
    EXPECT_EQ(g.edge_from[0], 0);
    EXPECT_EQ(g.edge_to[0], 1);
    // Edge 9 is the first after the 9 row edges; it joins point 0 to point 4, one row of 4 points
    // further on.
    EXPECT_EQ(g.edge_from[9], 0);
    EXPECT_EQ(g.edge_to[9], 4);
    EXPECT_EQ(wire_make_grid_2d(&g, 0, 3), 0);
    wire_release(&g);
}

TEST_F(WireModels, RingsUseTheTableAtThirtyTwoAndAreCappedBeforeSizing)
{
    WireModel w;
    ASSERT_EQ(wire_init(&w), 1);
    ASSERT_EQ(wire_make_three_rings(&w, 2.0, 32), 1);
    ASSERT_EQ(w.points.count, 96);
    for (int k = 0; k < 32; k++) {
        // EXPECT_FLOAT_EQ allows a few float steps, not an absolute error. At k = 8 the cosine
        // comes out near 6e-17 instead of 0, and the model has to hold that same tiny value.
        const float c = 2.0f * static_cast<float>(std::cos(k * M_PI / 16)),
                    s = 2.0f * static_cast<float>(std::sin(k * M_PI / 16));
        Vec3 p;
        pts_get_point(&w.points, k, &p);
        EXPECT_FLOAT_EQ(p.x, c);
        EXPECT_FLOAT_EQ(p.y, s);
        EXPECT_EQ(p.z, 0.0f);
        pts_get_point(&w.points, 32 + k, &p);
        EXPECT_FLOAT_EQ(p.z, s) << "second ring in the XZ plane";
        EXPECT_EQ(p.y, 0.0f);
        pts_get_point(&w.points, 64 + k, &p);
        EXPECT_EQ(p.x, 0.0f) << "third ring in the YZ plane";
        EXPECT_FLOAT_EQ(p.y, c);
        // The world copy follows (no matrix: the same points).
        EXPECT_EQ(w.points.tx[k], w.points.x[k]);
    }
    EXPECT_EQ(w.edge_from[31], 31);
    EXPECT_EQ(w.edge_to[31], 0);

    // The 300 segments asked for are cut to 195 per ring, so 3 * 195 = 585 points, in the model
    // that held 96 before.
    ASSERT_EQ(wire_make_three_rings(&w, 1.0, 300), 1);
    EXPECT_EQ(w.points.count, 585);
    EXPECT_EQ(w.edge_count, 585);
    EXPECT_TRUE(edges_valid(&w));
    for (int r = 0; r < 3; r++) {
        // For r = 1, edge 389 runs from point 389 back to point 195, the start of its own ring.
        EXPECT_EQ(w.edge_from[r * 195 + 194], r * 195 + 194);
        EXPECT_EQ(w.edge_to[r * 195 + 194], r * 195) << "each ring is closed";
    }
    Vec3 last;
    pts_get_point(&w.points, 584, &last);
    EXPECT_NEAR(std::hypot(last.y, last.z), 1.0, 1e-5);
    EXPECT_EQ(wire_make_three_rings(&w, 1.0, 2), 0);
    wire_release(&w);
}

TEST_F(WireModels, EdgeArraysGrowButNeverShrink)
{
    WireModel w;
    ASSERT_EQ(wire_init(&w), 1);
    ASSERT_EQ(wire_make_box(&w), 1);
    EXPECT_EQ(w.points.count, 8);
    EXPECT_EQ(w.edge_count, 12);
    EXPECT_TRUE(edges_valid(&w));
    const Vec3 a = {0, 1, 2}, b = {3, 4, 5};
    wire_set_box_corners(&w, &a, &b);
    Vec3 p;
    // Corner 2 takes x and y from b but z from a, giving (3, 4, 2).
    pts_get_point(&w.points, 2, &p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(p.z, 2.0f);
    pts_get_point(&w.points, 7, &p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 5.0f);
    // Only the eight corners move: a ninth point stays where it is.
    ASSERT_EQ(wire_set_point_count(&w, 9), 1);
    const Vec3 ninth = {7, 8, 9};
    ASSERT_EQ(wire_set_point(&w, 8, &ninth), 1);
    wire_set_box_corners(&w, &b, &a);
    pts_get_point(&w.points, 0, &p);
    EXPECT_EQ(p.x, 3.0f);
    pts_get_point(&w.points, 8, &p);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 8.0f);
    EXPECT_EQ(p.z, 9.0f);
    // Back to eight points, so that index 8 is out of range for the last checks.
    ASSERT_EQ(wire_set_point_count(&w, 8), 1);

    int32_t* from = w.edge_from;
    ASSERT_EQ(wire_resize_edges(&w, 5), 1);
    EXPECT_EQ(w.edge_count, 5);
    EXPECT_EQ(w.edge_capacity, 12);
    EXPECT_EQ(w.edge_from, from);
    // The limit is the edge count of 5, not the capacity of 12.
    EXPECT_EQ(wire_set_edge(&w, 5, 0, 1), 0);
    ASSERT_EQ(wire_resize_edges(&w, 40), 1);
    EXPECT_EQ(w.edge_capacity, 40);
    // Edge 11 lay beyond the reduced count of 5, so growing must carry over the old contents past
    // the edges in use.
    EXPECT_EQ(w.edge_from[11], 3) << "kept while growing";
    EXPECT_EQ(w.edge_to[39], 0);
    EXPECT_EQ(wire_set_edge(&w, 39, 7, 6), 1);
    // Points and tags out of range are refused.
    EXPECT_EQ(wire_set_point(&w, 8, &a), 0);
    EXPECT_EQ(wire_set_tag(&w, 0, 1, "A"), 0);
    wire_release(&w);
}

}  // namespace
