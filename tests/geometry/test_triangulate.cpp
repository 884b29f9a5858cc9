// Planar triangulation of outlines with holes, and lines made polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "geometry/triangulate.h"

namespace {

// Triangulates flat outlines and checks the result by its triangles instead of by exact corner
// order. Each test adds closed outlines to a shared list, and run() hands that list to the
// triangulator together with the body that receives the mesh. areas() then reads the mesh back as
// signed areas, so one set of numbers shows count, coverage and winding. The last test uses
// neither the list nor the body: it turns a line object straight into a polygon.
class TriangulateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        pol2d_class_init();
        body = GEO(obj_create(CLS_DREI_OBJEKT));
    }
    void TearDown() override
    {
        list_free(outlines);
        outlines = nullptr;
        // The loop ends only when ObjectWorld is null, so it relies on obj_delete unlinking the
        // object at the head.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    GEO_OBJEKT* outline(const std::vector<Vec3>& pts)
    {
        GEO_OBJEKT* l = GEO(obj_create(CLS_POL2D_OBJEKT));
        for (const Vec3& p : pts)
            geo_set_point(l, geo_add_point(l), &p);
        pol_close(l);
        // The list carries the object pointer as an integer. Freeing the list in a test leaves the
        // outline objects to the ObjectWorld loop in TearDown.
        list_append(&outlines, reinterpret_cast<intptr_t>(l));
        return l;
    }
    static std::vector<Vec3> square(float x0, float y0, float s, bool clockwise = false)
    {
        std::vector<Vec3> v = {{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0}};
        // Swapping the second and fourth corners keeps the start corner and reverses the winding:
        // (0,0), (2,0), (2,2), (0,2) becomes (0,0), (0,2), (2,2), (2,0).
        if (clockwise)
            std::swap(v[1], v[3]);
        return v;
    }
    // Signed areas of the triangles in the x-y plane.
    std::vector<double> areas()
    {
        std::vector<double> out;
        for (int i = 0; i < drei_get_triangle_count(body); i++) {
            int a, b, c, x;
            drei_get_triangle(body, i, &a, &b, &c, &x);
            Vec3 p, q, r;
            geo_get_point(body, a, &p);
            geo_get_point(body, b, &q);
            geo_get_point(body, c, &r);
            // Half the cross product of two edges, positive for counter-clockwise corners: (0,0),
            // (2,0), (0,2) gives (2 * 2 - 0 * 0) / 2 = 2, and swapping two corners gives -2.
            out.push_back(((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2);
        }
        return out;
    }
    int run()
    {
        // Emptied before each run so that a text found afterwards comes from this run and not from
        // an earlier case.
        msg[0] = 0;
        return tri_triangulate(outlines, body, nullptr, msg);
    }
    GEO_OBJEKT* body = nullptr;
    ListNode* outlines = nullptr;
    char msg[TRI_MSG_SIZE] = "";
};

// Outer outlines of either winding: count and area, all counter-clockwise.
TEST_F(TriangulateTest, SimpleOutlines)
{
    struct Case {
        std::vector<Vec3> pts;
        int triangles;
        double area;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 2},
        {square(0, 0, 2), 2, 4},
        {square(0, 0, 2, true), 2, 4},
        // An L shape (concave).
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 4, 3},
    };
    for (const Case& c : cases) {
        list_free(outlines);
        outlines = nullptr;
        // All cases share one body, so the previous mesh has to go or its triangles would enter
        // this case's count and area. Triangles name points by index and are therefore dropped
        // before the points.
        drei_clear_triangles(body);
        geo_set_point_count(body, 0);
        outline(c.pts);
        ASSERT_EQ(run(), 1) << msg;
        std::vector<double> a = areas();
        // A simple outline of n corners splits into n - 2 triangles, so the six corners of the L
        // give 4.
        EXPECT_EQ(static_cast<int>(a.size()), c.triangles);
        double total = 0;
        for (double x : a) {
            EXPECT_GT(x, 0) << "clockwise triangle";
            total += x;
        }
        EXPECT_NEAR(total, c.area, 1e-6);
    }
}

TEST_F(TriangulateTest, SquareWithCentredHole)
{
    outline(square(0, 0, 4));
    outline(square(1, 1, 2));  // counter-clockwise: turned round
    ASSERT_EQ(run(), 1) << msg;
    std::vector<double> a = areas();
    // A hole adds its corners and two more triangles: 4 + 4 corners + 2 - 2 = 8. The area is 16 -
    // 4 = 12.
    EXPECT_EQ(a.size(), 8u);
    double total = 0;
    for (double x : a) {
        EXPECT_GT(x, 0);
        total += x;
    }
    EXPECT_NEAR(total, 12, 1e-6);
}

// Outlines that only touch do not cross: a hole with a corner on the
// border's edge is no overlap.
TEST_F(TriangulateTest, HoleTouchingTheBorderIsNoOverlap)
{
    outline(square(0, 0, 4));
    outline({{1, 1, 0}, {2, 4, 0}, {3, 1, 0}});  // clockwise, its corner (2, 4) on the top edge
    ASSERT_EQ(run(), 1) << msg;
    // Without this check an empty mesh would pass, because the loop below would have nothing to
    // test.
    EXPECT_FALSE(areas().empty());
    for (double x : areas())
        EXPECT_GT(x, 0);
}

TEST_F(TriangulateTest, OverlapsAreRefused)
{
    struct Case {
        // An empty hole leaves the outer outline alone, as for the bow tie, whose own edges cross
        // at (1, 1).
        std::vector<Vec3> outer, hole;
    } cases[] = {
        {square(0, 0, 4), square(10, 10, 1)},                // hole outside
        {square(0, 0, 4), square(3, 3, 2)},                  // hole crossing the border
        {{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {}},  // bow tie
    };
    for (const Case& c : cases) {
        list_free(outlines);
        outlines = nullptr;
        outline(c.outer);
        if (!c.hole.empty())
            outline(c.hole);
        EXPECT_EQ(run(), 0);
        EXPECT_STREQ(msg, "Polygone ueberlappen sich");
    }
}

TEST_F(TriangulateTest, LargeCircleBeyondTheOldLimit)
{
    std::vector<Vec3> pts;
    for (int i = 0; i < 200; i++) {
        double a = 2 * M_PI * i / 200;
        pts.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
    }
    outline(pts);
    ASSERT_EQ(run(), 1) << msg;
    // 200 corners without a hole give 200 - 2 triangles. The angles stop one step short of the
    // full turn, so the first corner is not repeated.
    EXPECT_EQ(drei_get_triangle_count(body), 198);
}

TEST_F(TriangulateTest, LineBecomesPolygon)
{
    GEO_OBJEKT* line = GEO(obj_create(CLS_POL_OBJEKT));
    for (Vec3 p : square(0, 0, 1))
        geo_set_point(line, geo_add_point(line), &p);
    pol_close(line);
    Vec3 at = {5, 0, 0};
    geo_set_position(line, &at);
    GEO_OBJEKT* poly = tri_line_to_polygon(line);
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(obj_is_a(&poly->obj, CLS_POL2D_OBJEKT));
    // Closing the line is a property of its own and adds no fifth point.
    EXPECT_EQ(geo_get_point_count(poly), 4);
    EXPECT_EQ(pol_is_closed(poly), 1);
    Vec3 o;
    geo_get_origin(poly, &o);
    // The line was moved after its points were set, so this shows that its position carries over
    // to the polygon.
    EXPECT_FLOAT_EQ(o.x, 5);
}

}  // namespace
