// The body actions as the modeler runs them: the orientation's waves drawn
// in the Display-Manager's shown views under the wait cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "modeler/tools/body_shown.h"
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
        bench.open(pkl_main_id, '4');
        window = bench.win;
        // The views' triangle plotter watched: what it draws, in which view.
        shell_svc.plot_triangles_mode0 = [](PointSet*, int count, const uint32_t* tris, int view) {
            std::vector<int> first_corners;
            for (int i = 0; i < count; i++)
                first_corners.push_back(static_cast<int>(tris[3 * i]));
            calls.push_back({view, tdraw_get_color(view_find(view)->window) == tdraw_white_color(window), first_corners,
                             twin_lib.current_cursor == twin_lib.wait_cursor});
            return 1;
        };
        calls.clear();
    }
    void TearDown() override
    {
        bench.close_dm();
        pkl_free_all();
        BodyToolTest::TearDown();
        bench.close();
    }
    struct Call {
        int view;
        bool white;
        std::vector<int> first_corners;  // one per triangle drawn
        bool busy;                       // the wait cursor shown meanwhile
    };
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
    static inline std::vector<Call> calls;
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
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 0}, Case{true, 1, 3 * shown.size()}}) {
        calls.clear();
        if (c.in_main_list)
            pkl_add_object(pkl_main_id, b);
        ASSERT_EQ(body_orient_shown(b, 4, all, c.draw), 1);
        ASSERT_EQ(calls.size(), c.calls) << c.in_main_list << c.draw;
    }
    // The start and its neighbour, then one triangle per wave; each wave in
    // every shown view, in white, and the window's colour given back.
    const std::vector<std::vector<int>> waves = {{0, 1}, {2}, {3}};
    for (size_t k = 0; k < calls.size(); k++) {
        EXPECT_EQ(calls[k].view, shown[k % shown.size()]);
        EXPECT_TRUE(calls[k].white);
        EXPECT_TRUE(calls[k].busy);
        std::vector<int> firsts = calls[k].first_corners;
        std::sort(firsts.begin(), firsts.end());
        EXPECT_EQ(firsts, waves[k / shown.size()]);
    }
    EXPECT_EQ(tdraw_get_color(window), colour);
    EXPECT_EQ(twin_lib.current_cursor, cursor);
}

}  // namespace
