// The polygon tools' operations: open/close, the selected stretch copied
// onto the end, Bezier stretches, halved edges and arcs over edges.
#include <cmath>
#include <string>

#include "base/list.h"
#include "objects/classes/pol_tools.h"
#include "tests/objects/pol_fixture.h"

namespace {

// Runs the editing operations behind the polygon tools on small lines and checks the resulting
// points, the return value and the message for a refused request. An edge has the index of the
// point it starts at, so the last index means the closing edge and exists on closed lines alone.
// The operations write their messages into the fixture's buffer, which starts empty in each test.
class PolToolTest : public PolFixture {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called here before anything
        // else is prepared.
        PolFixture::SetUp();
        geo_install_curve_hook();
    }
    char msg[POLTOOL_MSG_SIZE] = "";
};

TEST_F(PolToolTest, OpenCloseTwiceRestores)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Two toggles leave the line as it was, so the second round starts with an open line and
    // closes it itself.
    for (int start : {0, 1}) {
        if (start)
            pol_close(l);
        EXPECT_EQ(pol_toggle_closed(l), 1);
        EXPECT_EQ(pol_is_closed(l), !start);
        EXPECT_EQ(pol_toggle_closed(l), 1);
        EXPECT_EQ(pol_is_closed(l), start);
    }
}

TEST_F(PolToolTest, HalvingEdges)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    EXPECT_EQ(pol_halve_edge(l, 2, msg), 0);
    EXPECT_STREQ(msg, "Letzter Pkt nur bei geschlossenem Polygon");
    EXPECT_EQ(geo_get_point_count(l), 3);
    ASSERT_EQ(pol_halve_edge(l, 0, msg), 1);
    expect_vec(pt(l, 1), 1, 0, 0, "midpoint");
    pol_close(l);
    // The first halving made four points, so the closing edge now has index 3. Its midpoint
    // between (2, 2, 0) and (0, 0, 0) is appended as point 4.
    ASSERT_EQ(pol_halve_edge(l, 3, msg), 1);  // the closing edge
    ASSERT_EQ(geo_get_point_count(l), 5);
    expect_vec(pt(l, 4), 1, 1, 0, "closing midpoint");
}

TEST_F(PolToolTest, SplineStretchCountsAndLimits)
{
    // The requested number of points is held to 2..100: 0 and 1 become 2, 7 stays, and 500 becomes
    // 100.
    struct Case {
        int answer, inserted;
    } cases[] = {{1, 2}, {0, 2}, {7, 7}, {500, 100}};
    for (const Case& c : cases) {
        GEO_OBJEKT* l = line({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}});
        // The ends may be given in either order. Points 1 and 2 between them are replaced, so a
        // request for 7 leaves 5 - 2 + 7 = 10 points, with the old point 3 at index 8.
        ASSERT_EQ(pol_spline_stretch(l, 3, 0, c.answer, msg), 1) << msg;
        EXPECT_EQ(geo_get_point_count(l), 5 - 2 + c.inserted) << c.answer;
        expect_vec(pt(l, 0), 0, 0, 0, "first kept");
        expect_vec(pt(l, c.inserted + 1), 3, 0, 0, "second kept");
        // The new points are left selected, without the two ends.
        ListNode* sel = geo_get_selected_points(l);
        EXPECT_EQ(list_count(sel), c.inserted);
        list_free(sel);
    }
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(pol_spline_stretch(l, 1, 1, 5, msg), 0);
    EXPECT_STREQ(msg, "Anderen Pkt waehlen");
    // More than 300 points in the stretch: refused, nothing changed.
    GEO_OBJEKT* big = GEO(obj_create(CLS_POL_OBJEKT));
    for (int i = 0; i < 302; i++) {
        Vec3 p = {float(i), 0, 0};
        geo_set_point(big, geo_add_point(big), &p);
    }
    EXPECT_EQ(pol_spline_stretch(big, 0, 301, 10, msg), 0);
    EXPECT_STREQ(msg, "Nicht geklappt");
    EXPECT_EQ(geo_get_point_count(big), 302);
}

TEST_F(PolToolTest, ArcOverAnEdge)
{
    GEO_OBJEKT* poly = line({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, CLS_POL2D_OBJEKT);
    pol_close(poly);
    PolArc arc;
    // The mouse on the edge itself: a half circle about the edge's middle.
    ASSERT_EQ(pol_arc_of_edge(poly, 0, 0.5, 0, &arc, msg), 1);
    EXPECT_NEAR(arc.cx, 1, 1e-9);
    EXPECT_NEAR(arc.cy, 0, 1e-9);
    EXPECT_NEAR(arc.r, 1, 1e-9);
    // The three new points go between points 0 and 1 of the polygon, at the indices 1 to 3.
    ASSERT_EQ(pol_insert_arc(poly, 0, &arc, 3, msg), 1);
    ASSERT_EQ(geo_get_point_count(poly), 7);
    for (int k = 1; k <= 3; k++) {
        Vec3 p = pt(poly, k);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1, 1e-5) << k;
    }
    // The count is held to 1..100; an edge of length zero gives no arc.
    GEO_OBJEKT* two = line({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, CLS_POL2D_OBJEKT);
    ASSERT_EQ(pol_arc_of_edge(two, 0, 1, 1, &arc, msg), 1);
    // The request for 1000 is cut to 100, which with the three existing points makes 103.
    ASSERT_EQ(pol_insert_arc(two, 0, &arc, 1000, msg), 1);
    EXPECT_EQ(geo_get_point_count(two), 103);
    GEO_OBJEKT* zero = line({{1, 1, 0}, {1, 1, 0}}, CLS_POL2D_OBJEKT);
    EXPECT_EQ(pol_arc_of_edge(zero, 0, 0, 0, &arc, msg), 0);
    GEO_OBJEKT* open = line({{0, 0, 0}, {1, 0, 0}}, CLS_POL2D_OBJEKT);
    EXPECT_EQ(pol_arc_of_edge(open, 1, 0, 0, &arc, msg), 0);
    EXPECT_STREQ(msg, "Letzter Pkt nur bei geschlossenem Polygon");
}

TEST_F(PolToolTest, SelectedStretchCopiedOntoTheEnd)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 0}});
    geo_select_point(l, 1);
    EXPECT_EQ(pol_add_selected_copy(l, msg), 0);
    EXPECT_STREQ(msg, "mindestens 2 Punkte selektieren");
    geo_select_point(l, 2);
    // The copy is shifted so that its first point (1, 0, 0) falls on the last point (5, 5, 0), an
    // offset of (4, 5, 0). That first point is not added twice, so one new point appears: (1, 1,
    // 0) moved to (5, 6, 0).
    ASSERT_EQ(pol_add_selected_copy(l, msg), 1);
    ASSERT_EQ(geo_get_point_count(l), 5);
    expect_vec(pt(l, 4), 5, 6, 0, "copied point");
}

}  // namespace
