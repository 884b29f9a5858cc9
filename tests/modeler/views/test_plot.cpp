// Wireframe plotting: triangle outlines in the three plot modes, polylines,
// segment batches, grids, circles and curve previews.
#include <algorithm>
#include <numeric>

#include "modeler/app/shell_services.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/register.h"
#include "tests/modeler/views_fixture.h"

namespace {

// One triangle (corners 0, 1, 2) in each plot mode: how many outlines are
// drawn solid and how many dotted. Each triangle reaches the platform as a
// closed run of four points (a, b, c, a) in one PolyPolyline call per batch,
// so a batch's points over four are its triangles.
TEST_F(ViewsTest, TriangleModesDrawByScreenOrientation)
{
    int v = make_view(0, 0, 0, 99, 99);
    const uint32_t tri[3] = {0, 1, 2};
    const struct {
        const char* what;
        std::initializer_list<std::pair<int, int>> corners;
        int mode0, mode1, mode2_solid, mode2_dotted;
    } cases[] = {
        {"positive", {{0, 0}, {10, 0}, {0, 10}}, 1, 1, 1, 0},
        {"reversed", {{0, 0}, {0, 10}, {10, 0}}, 1, 0, 0, 1},
        {"zero area", {{0, 0}, {5, 5}, {10, 10}}, 1, 0, 1, 0},
        {"unprojected corner", {{0, 0}, {NP, 0}, {0, 10}}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PointSet* s = screen_points(c.corners, v);
        // Pen style -1: any.
        auto drawn = [](int pen_style) {
            int n = 0;
            for (const PlatDrawCall& b : calls(PLAT_DRAW_POLYPOLYLINE))
                if (pen_style < 0 || b.style == pen_style)
                    n += points_of(b) / 4;
            return n;
        };
        forget_drawing();
        EXPECT_EQ(plot_triangles_mode0(s, 1, tri, v), 1);
        EXPECT_EQ(drawn(-1), c.mode0) << c.what;
        forget_drawing();
        EXPECT_EQ(plot_triangles_mode1(s, 1, tri, v), 1);
        EXPECT_EQ(drawn(-1), c.mode1) << c.what;
        forget_drawing();
        tdraw_set_line_style(win, 7);
        EXPECT_EQ(plot_triangles_mode2(s, 1, tri, v), 1);
        EXPECT_EQ(drawn(PS_SOLID), c.mode2_solid) << c.what;
        EXPECT_EQ(drawn(PS_DOT), c.mode2_dotted) << c.what;
        EXPECT_EQ(style(), 7) << "the window's line style comes back";
    }
    // A set without a record for the view draws nothing.
    PointSet* other = points({{0, 0, 0}}, 0);
    EXPECT_EQ(plot_triangles_mode0(other, 1, tri, v), 0);
}

// 1000 triangles: batches of 667; input waiting at the second poll stops the
// plot after the first batch, and the routine still answers 1.
TEST_F(ViewsTest, WaitingInputStopsATrianglePlotBeforeTheNextBatch)
{
    int v = make_view(0, 0, 0, 99, 99);
    PointSet* s = screen_points({{0, 0}, {10, 0}, {0, 10}}, v);
    std::vector<uint32_t> tris(3 * 1000);
    for (int t = 0; t < 1000; t++)
        tris[3 * t] = 0, tris[3 * t + 1] = 1, tris[3 * t + 2] = 2;
    // A batch is one PolyPolyline call of four points per triangle.
    EXPECT_EQ(plot_triangles_mode0(s, 1000, tris.data(), v), 1);
    std::vector<PlatDrawCall> batches = calls(PLAT_DRAW_POLYPOLYLINE);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(points_of(batches[0]) / 4, 667);
    EXPECT_EQ(points_of(batches[1]) / 4, 333);

    forget_drawing();
    count_polls_from_here();
    poll_answers = {0, 1};
    EXPECT_EQ(plot_triangles_mode0(s, 1000, tris.data(), v), 1);
    batches = calls(PLAT_DRAW_POLYPOLYLINE);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(points_of(batches[0]) / 4, 667);
    EXPECT_EQ(polls(), 2);

    // The group plot walks the ranges (3 to 5, 900 to 901) of the same body.
    forget_drawing();
    const int32_t ranges[] = {3, 5, 900, 901, -1};
    EXPECT_EQ(plot_group_mode1(s, 5, tris.data(), reinterpret_cast<const RangeList*>(ranges), v), 1);
    batches = calls(PLAT_DRAW_POLYPOLYLINE);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(points_of(batches[0]) / 4, 5);
}

TEST_F(ViewsTest, PolylinesBreakAtUnprojectedPointsAndCloseOnlyBetweenProjectedEnds)
{
    int v = make_view(0, 0, 0, 99, 99);
    const struct {
        const char* what;
        std::initializer_list<std::pair<int, int>> pts;
        std::vector<int> runs;
        int closing;
    } cases[] = {
        {"all shown", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {4}, 1},
        {"first not shown", {{NP, 0}, {1, 1}, {2, 2}, {3, 3}}, {3}, 0},
        {"last not shown", {{0, 0}, {1, 1}, {2, 2}, {NP, 0}}, {3}, 0},
        {"break in the middle", {{0, 0}, {1, 1}, {NP, 0}, {3, 3}, {4, 4}}, {2, 2}, 1},
        {"lone points", {{0, 0}, {NP, 0}, {2, 2}, {NP, 0}, {4, 4}}, {}, 1},
    };
    for (const auto& c : cases) {
        PointSet* s = screen_points(c.pts, v);
        forget_drawing();
        EXPECT_EQ(plot_polyline_in_view(s, v, 1), 1);
        EXPECT_EQ(polyline_lengths(), c.runs) << c.what;
        EXPECT_EQ(static_cast<int>(calls(PLAT_DRAW_LINE).size()), c.closing) << c.what;
        forget_drawing();
        plot_polyline_in_view(s, v, 0);
        EXPECT_EQ(calls(PLAT_DRAW_LINE).size(), 0u) << c.what;
    }
    PointSet* one = screen_points({{1, 1}}, v);
    forget_drawing();
    EXPECT_EQ(plot_polyline_in_view(one, v, 1), 1);
    EXPECT_TRUE(polyline_lengths().empty());
}

// A wire model of 1000 edges draws all of them, in batches of at most 300;
// edges with an end that is not projected or out of range are left out. A
// batch is one PolyPolyline call of one polyline of two points per edge.
TEST_F(ViewsTest, SegmentsAreDrawnInBatchesOfThreeHundred)
{
    int v = make_view(3, 0, 0, 199, 99);
    const Vec3 ref = {0, 0, 0};
    view_set_parallel(v, &ref, 10.0f);
    WireModel* w = wire_new();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(wire_alloc(w, 1001, 1000, 0, nullptr, "Kette"), 1);
    for (int i = 0; i < 1001; i++) {
        const Vec3 p = {static_cast<float>(i % 10), 0, 1};
        wire_set_point(w, i, &p);
    }
    for (int e = 0; e < 1000; e++)
        wire_set_edge(w, e, e, e + 1);
    ASSERT_EQ(pts_add_view_proj(&w->points, v), 1);
    ASSERT_EQ(wire_refresh_projection(w, v), 1);
    forget_drawing();
    EXPECT_EQ(wire_draw_in_view(w, v), 1);
    int total = 0;
    for (const PlatDrawCall& b : calls(PLAT_DRAW_POLYPOLYLINE)) {
        EXPECT_LE(b.counts.size(), 300u);
        EXPECT_EQ(points_of(b), 2 * static_cast<int>(b.counts.size()));
        total += static_cast<int>(b.counts.size());
    }
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(calls(PLAT_DRAW_POLYPOLYLINE).size(), 4u);

    forget_drawing();
    wire_set_edge(w, 0, 0, 5000);
    pts_find_view_proj(&w->points, v)->sx[10] = NP;
    wire_draw_in_view(w, v);
    const std::vector<PlatDrawCall> batches = calls(PLAT_DRAW_POLYPOLYLINE);
    EXPECT_EQ(std::accumulate(batches.begin(), batches.end(), 0,
                              [](int a, const PlatDrawCall& b) { return a + static_cast<int>(b.counts.size()); }),
              1000 - 3);
    pts_remove_view_proj(&w->points, v);
    EXPECT_EQ(wire_draw_in_view(w, v), 0);
    wire_delete(w);
}

// 250 rows of two points and one lone point: the polylines go out at most
// 200 at a time (one PolyPolyline call each), the lone point at a row's end
// as a polyline of two.
TEST_F(ViewsTest, GridRowsAreHandedOverAtTwoHundredPolylines)
{
    int v = make_view(0, 0, 0, 99, 99);
    PointSet* s = screen_points({{1, 1}, {2, 2}, {NP, 0}, {4, 4}}, v);
    std::vector<int32_t> lengths, indices;
    for (int r = 0; r < 250; r++) {
        lengths.push_back(2);
        indices.insert(indices.end(), {0, 1});
    }
    lengths.push_back(3);  // a lone point before an unprojected one is dropped
    indices.insert(indices.end(), {3, 2, 0});
    lengths.push_back(2);  // a lone point at the end is drawn
    indices.insert(indices.end(), {2, 3});
    forget_drawing();
    EXPECT_EQ(plot_grid_lines(s, static_cast<int>(lengths.size()), lengths.data(), indices.data(), v), 1);
    const std::vector<PlatDrawCall> batches = calls(PLAT_DRAW_POLYPOLYLINE);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].counts.size(), 200u);
    EXPECT_EQ(batches[1].counts.size(), 52u);
    EXPECT_EQ(polyline_lengths().size(), 252u);
    EXPECT_EQ(polyline_lengths().back(), 2);

    // A row longer than the point buffer goes on without a gap.
    PointSet* long_row = points({}, v);
    pts_set_count(long_row, 4500);
    ViewProjection* vp = pts_find_view_proj(long_row, v);
    std::vector<int32_t> all(4500);
    for (int i = 0; i < 4500; i++)
        vp->sx[i] = i, vp->sy[i] = 0, all[i] = i;
    const int32_t one[] = {4500};
    forget_drawing();
    EXPECT_EQ(plot_grid_lines(long_row, 1, one, all.data(), v), 1);
    const std::vector<int> runs = polyline_lengths();
    EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), 0) - static_cast<int>(runs.size()), 4499);
    // Waiting input stops before the next row.
    forget_drawing();
    poll_answers = {1};
    EXPECT_EQ(plot_grid_lines(s, static_cast<int>(lengths.size()), lengths.data(), indices.data(), v), 1);
    EXPECT_TRUE(calls(PLAT_DRAW_POLYPOLYLINE).empty());
}

TEST_F(ViewsTest, CirclePointsNeedTwoAndStayWithinTwoHundred)
{
    int v = make_view(0, 0, 0, 199, 99, 2.0f);
    int32_t xs[PLOT_CIRCLE_POINTS], ys[PLOT_CIRCLE_POINTS];
    const struct {
        int n, filled;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 3}, {9, 10}, {199, 200}, {500, 200}};
    for (auto c : cases)
        EXPECT_EQ(plot_circle_points(v, 50, 40, 20, c.n, xs, ys), c.filled) << c.n;
    // Radius 20: 10 in x at ratio 2, 20 x 100 / 200 = 10 in y; closed.
    ASSERT_EQ(plot_circle_points(v, 50, 40, 20, 5, xs, ys), 6);
    EXPECT_EQ(xs[0], 60);
    EXPECT_EQ(ys[0], 40);
    EXPECT_EQ(ys[1], 50);
    EXPECT_EQ(xs[2], 40);
    EXPECT_EQ(xs[4], 60);
    EXPECT_EQ(plot_circle_points(77, 50, 40, 20, 5, xs, ys), 0);
}

// Previews and single points of an object: a curve needs two samples, a
// box or path is drawn only where all its corners are projected.
TEST_F(ViewsTest, CurvePreviewsBoxesAndPointsOfAnObject)
{
    objects_reset();  // the service tables too
    shell_services_install();
    watch_drawing();
    obj_class_init();
    geo_class_init();
    GEO_OBJEKT* o = GEO(obj_create(CLS_GEO_OBJEKT));
    ASSERT_NE(o, nullptr);
    const Vec3 pts[3] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 0}};
    for (const Vec3& p : pts)
        geo_set_point(o, geo_add_point(o), &p);
    int v = make_view(3, 0, 0, 99, 99);
    const Vec3 ref = {-1, 0, -1};
    view_set_parallel(v, &ref, 4.0f);
    const int32_t control[3] = {0, 1, 2};
    const struct {
        int n, result, drawn;
    } previews[] = {{-3, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 2}, {9, 1, 9}, {5000, 1, PLOT_GRID_POINTS}};
    for (auto c : previews) {
        forget_drawing();
        EXPECT_EQ(plot_curve_preview(o, control, 3, c.n, v), c.result) << c.n;
        int drawn = 0;
        for (int n : polyline_lengths())
            drawn += n;
        EXPECT_EQ(drawn, c.drawn) << c.n;
    }
    const int32_t bad[2] = {0, 7};
    EXPECT_EQ(plot_curve_preview(o, bad, 2, 5, v), 0);

    // The box of two corners: twelve lines in the given pen, the pen back.
    tdraw_set_color(win, 4);
    forget_drawing();
    const Vec3 a = {0, 0, 0}, b = {1, 1, 1};
    EXPECT_EQ(plot_box_in_view(o, &a, &b, 9, v), 1);
    EXPECT_EQ(calls(PLAT_DRAW_LINE).size(), 12u);
    for (const PlatDrawCall& line : calls(PLAT_DRAW_LINE))
        EXPECT_EQ(line.colour, 9);
    EXPECT_EQ(pen(), 4);
    // Seen along the depth of space y, every edge of the box runs along a
    // side of the square its corners make on the screen.
    int left = 1 << 30, right = -left, top = left, bottom = -left;
    for (const PlatDrawCall& line : calls(PLAT_DRAW_LINE))
        for (const POINT& p : line.points)
            left = std::min<int>(left, p.x), right = std::max<int>(right, p.x), top = std::min<int>(top, p.y),
            bottom = std::max<int>(bottom, p.y);
    EXPECT_GT(right, left);
    EXPECT_GT(bottom, top);
    for (const PlatDrawCall& line : calls(PLAT_DRAW_LINE)) {
        ASSERT_EQ(line.points.size(), 2u);
        const POINT p = line.points[0], q = line.points[1];
        const bool side =
            (p.x == q.x && (p.x == left || p.x == right)) || (p.y == q.y && (p.y == top || p.y == bottom));
        EXPECT_TRUE(side) << p.x << "," << p.y << " - " << q.x << "," << q.y;
    }
    // The axis-parallel path between two points: one polyline of four.
    forget_drawing();
    EXPECT_EQ(plot_line_in_view(&a, &b, v), 1);
    EXPECT_EQ(polyline_lengths(), std::vector<int>{4});
    // A single point: a pixel, or the callback with its screen position.
    static int marked_x, marked_y;
    const Vec3 centre = {1, 0, 1};
    EXPECT_EQ(plot_point_in_view(&centre, v,
                                 [](TwinWindow*, int x, int y) {
                                     marked_x = x, marked_y = y;
                                     return 1;
                                 }),
              1);
    EXPECT_EQ(marked_x, 50);
    EXPECT_EQ(marked_y, 50);
    EXPECT_EQ(plot_point_in_view(&centre, 99, nullptr), 0);
    // A path of points: a 7 x 7 square around each listed point of the
    // object, the first and the last included, in the given pen; numbers
    // outside the points and points not projected get none.
    ASSERT_EQ(pts_add_view_proj(&o->points, v), 1);
    ViewProjection* vp = pts_find_view_proj(&o->points, v);
    const int sx[3] = {10, 20, 30}, sy[3] = {40, 50, 60};
    for (int i = 0; i < 3; i++)
        vp->sx[i] = sx[i], vp->sy[i] = sy[i];
    const int32_t path[5] = {0, 2, -1, 3, 1};
    ListNode* views = nullptr;
    list_append(&views, v);
    for (int hidden : {-1, 1}) {
        if (hidden >= 0)
            vp->sx[hidden] = NP;
        tdraw_set_color(win, 4);
        forget_drawing();
        EXPECT_EQ(plot_point_path_in_views(o, 5, path, 9, views), 1);
        std::vector<int> corners;
        for (const PlatDrawCall& c : calls(PLAT_DRAW_POLYLINE)) {
            EXPECT_EQ(c.colour, 9);
            ASSERT_EQ(c.points.size(), 5u);
            corners.push_back(c.points[0].x * 1000 + c.points[0].y);
            EXPECT_EQ(c.points[2].x - c.points[0].x, 6);
            EXPECT_EQ(c.points[2].y - c.points[0].y, 6);
        }
        std::vector<int> expected = {7 * 1000 + 37, 27 * 1000 + 57};
        if (hidden < 0)
            expected.push_back(17 * 1000 + 47);
        EXPECT_EQ(corners, expected) << "hidden " << hidden;
        EXPECT_EQ(pen(), 4);
    }
    list_free(views);
    obj_delete(&o->obj);
    obj_classes_reset();
}

}  // namespace
