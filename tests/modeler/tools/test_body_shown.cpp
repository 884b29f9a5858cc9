// The body actions as the modeler runs them: the orientation's waves drawn
// in the Display-Manager's shown views under the wait cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "modeler/tools/body_shown.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pointset.h"
#include "platform/testing.h"
#include "tovak/tdraw.h"
#include "tovak/twin_entry.h"

namespace {

// Making a body's orientation consistent with drawing on shows each wave of
// the walk in white in every view the Display-Manager shows (its four views
// here), and only for a body in the main plot-body list.
class OrientDrawing : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        pkl_reset();
        pkl_main_id = pkl_new();
        // A camera in front of the strips, so that the camera view projects
        // them as the parallel views do.
        kam_class_init();
        GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
        ASSERT_NE(cam, nullptr);
        Vec3 eye = {2, -10, 4}, target = {2, 0, 0};
        geo_move_by(cam, &eye);
        geo_aim_at(cam, &target);
        pkl_add_object(pkl_main_id, cam);
        bench.open(pkl_main_id, '4');
        window = bench.win;
        // The views' drawing watched as the platform receives it.
        plat_test_record_drawing(true);
    }
    void TearDown() override
    {
        bench.close_dm();
        pkl_free_all();
        BodyToolTest::TearDown();
        bench.close();
    }
    // Each triangle batch the platform drew, as one call of the views'
    // triangle plotter: its triangles' corners (screen points), whether it
    // was drawn in white, and whether the wait cursor showed meanwhile.
    struct Call {
        std::vector<std::array<POINT, 3>> triangles;
        bool white;
        bool busy;
    };
    static std::vector<Call> calls(int white)
    {
        std::vector<Call> out;
        for (const PlatDrawCall& c : plat_test_drawing()) {
            if (c.kind != PLAT_DRAW_POLYPOLYLINE)
                continue;
            Call call{{}, c.colour == white, c.cursor == twin_lib.wait_cursor};
            for (size_t i = 0; i + 3 < c.points.size(); i += 4)  // a, b, c, a
                call.triangles.push_back({c.points[i], c.points[i + 1], c.points[i + 2]});
            out.push_back(call);
        }
        return out;
    }
    // The platform's palette index of the window's white, as a line drawn
    // in it shows (the record is emptied after).
    static int white_index()
    {
        plat_test_record_drawing(true);
        int colour = tdraw_get_color(window);
        tdraw_set_color(window, tdraw_white_color(window));
        tdraw_line(window, 1, 1, 2, 2);
        tdraw_set_color(window, colour);
        int index = plat_test_drawing().empty() ? -1 : plat_test_drawing().back().colour;
        plat_test_record_drawing(true);
        return index;
    }
    // The corners of triangles (i, i + 1, i + 2) of a strip as the view
    // projects them, in the order drawn.
    static std::vector<std::array<POINT, 3>> projected(GEO_OBJEKT* b, int view, const std::vector<int>& firsts)
    {
        std::vector<std::array<POINT, 3>> out;
        const ViewProjection* vp = pts_find_view_proj(&b->points, view);
        if (!vp)
            return out;
        for (int i : firsts)
            out.push_back({POINT{vp->sx[i], vp->sy[i]}, POINT{vp->sx[i + 1], vp->sy[i + 1]},
                           POINT{vp->sx[i + 2], vp->sy[i + 2]}});
        return out;
    }
    // A strip of n triangles over n + 2 points.
    static GEO_OBJEKT* strip(int n, const char* name)
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        obj_set_name(&b->obj, name);
        geo_set_point_count(b, n + 2);
        for (int i = 0; i < n + 2; i++) {
            Vec3 p = {float(i), float(i % 2), 0};
            geo_set_point(b, i, &p);
        }
        for (int i = 0; i < n; i++)
            drei_add_triangle(b, i, i + 1, i + 2);
        return b;
    }
    static inline DmBench bench;
    static inline TwinWindow* window = nullptr;
};

TEST_F(OrientDrawing, EachWaveIsDrawnWhiteInEveryShownView)
{
    GEO_OBJEKT* b = strip(4, "Band");  // triangle i starts at point i
    RangeList all[3] = {0, 3, -1};
    int colour = tdraw_get_color(window);
    HCURSOR cursor = twin_lib.current_cursor;
    ASSERT_NE(twin_lib.wait_cursor, cursor);
    struct Case {
        bool in_main_list;
        int draw;
        size_t calls;
    };
    // The views shown now, in the order they are drawn.
    std::vector<int> shown;
    ListNode* list = dm_shown_views();
    for (ListNode* n = list; n; n = n->next)
        shown.push_back(static_cast<int>(n->data));
    list_free(list);
    ASSERT_EQ(shown.size(), 4u);
    const int white = white_index();
    ASSERT_GE(white, 0);
    std::vector<Call> drawn;
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 0}, Case{true, 1, 3 * shown.size()}}) {
        plat_test_record_drawing(true);
        if (c.in_main_list)
            pkl_add_object(pkl_main_id, b);
        ASSERT_EQ(body_orient_shown(b, 4, all, c.draw), 1);
        drawn = calls(white);
        ASSERT_EQ(drawn.size(), c.calls) << c.in_main_list << c.draw;
    }
    // The start and its neighbour, then one triangle per wave; each wave in
    // every shown view (its triangles where that view projects them), in
    // white, and the window's colour given back.
    const std::vector<std::vector<int>> waves = {{0, 1}, {2}, {3}};
    // Triangles compared by where their corners lie: the orientation may
    // have turned a triangle round, which changes the order of its corners.
    auto by_place = [](std::vector<std::array<POINT, 3>> t) {
        auto before = [](const POINT& p, const POINT& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
        for (std::array<POINT, 3>& corners : t)
            std::sort(corners.begin(), corners.end(), before);
        std::sort(t.begin(), t.end(), [&](const std::array<POINT, 3>& p, const std::array<POINT, 3>& q) {
            return std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end(), before);
        });
        return t;
    };
    auto same = [](const std::vector<std::array<POINT, 3>>& p, const std::vector<std::array<POINT, 3>>& q) {
        if (p.size() != q.size())
            return false;
        for (size_t i = 0; i < p.size(); i++)
            for (int k = 0; k < 3; k++)
                if (p[i][k].x != q[i][k].x || p[i][k].y != q[i][k].y)
                    return false;
        return true;
    };
    for (size_t k = 0; k < drawn.size(); k++) {
        const int view = shown[k % shown.size()];
        const std::vector<std::array<POINT, 3>> want = projected(b, view, waves[k / shown.size()]);
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(same(by_place(drawn[k].triangles), by_place(want))) << "batch " << k << " in view " << view;
        EXPECT_TRUE(drawn[k].white);
        EXPECT_TRUE(drawn[k].busy);
    }
    EXPECT_EQ(tdraw_get_color(window), colour);
    EXPECT_EQ(twin_lib.current_cursor, cursor);
}

}  // namespace
