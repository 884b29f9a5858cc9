// The body actions as the modeler runs them: the orientation's waves drawn
// in the views under the wait cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "objects/editors/editors.h"
#include "platform/testing.h"
#include "tests/geometry/tools_fixture.h"
#include "modeler/tools/body_shown.h"
#include "tovak/tdraw.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

// Making a body's orientation consistent with drawing on shows each wave of
// the walk in white in every shown view, and only for a body in the main
// plot-body list.
class OrientDrawing : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        // The window library's drawing calls and wait cursor.
        obj_editors_register();
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        std::strcpy(twin_program.class_name, "prog");
        ASSERT_EQ(twin_init(&twin_program), 1);
        TwinScreen* screen = twin_open_screen(640, 480);
        ASSERT_TRUE(screen);
        window = twin_create_window(screen, 0, 0, 300, 200, "Ansicht", nullptr, nullptr, TWIN_MOVABLE);
        ASSERT_TRUE(window);
        for (int i = 0; i < 2; i++)
            views[i] = ViewRecord{i + 1, window, 0, 300, 200, 0, 0, 1.0f, 0};
        shell_svc.view_find = [](int id) -> ViewRecord* { return id == 1 || id == 2 ? &views[id - 1] : nullptr; };
        shell_svc.dm_shown_views = []() {
            ListNode* l = nullptr;
            list_append(&l, 1);
            list_append(&l, 2);
            return l;
        };
        shell_svc.plot_triangles_mode0 = [](PointSet*, int count, const uint32_t* tris, int view) {
            std::vector<int> first_corners;
            for (int i = 0; i < count; i++)
                first_corners.push_back(static_cast<int>(tris[3 * i]));
            calls.push_back({view, tdraw_get_color(views[view - 1].window) == tdraw_white_color(window), first_corners,
                             twin_lib.current_cursor == twin_lib.wait_cursor});
            return 1;
        };
        calls.clear();
        pkl_reset();
        pkl_main_id = pkl_new();
    }
    void TearDown() override
    {
        pkl_free_all();
        BodyToolTest::TearDown();
        twin_exit();
        tovak_services_reset();
        shell_services_reset();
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
    static TwinWindow* window;
    static ViewRecord views[2];
    static std::vector<Call> calls;
};
TwinWindow* OrientDrawing::window;
ViewRecord OrientDrawing::views[2];
std::vector<OrientDrawing::Call> OrientDrawing::calls;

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
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 0}, Case{true, 1, 6}}) {
        calls.clear();
        if (c.in_main_list)
            pkl_add_object(pkl_main_id, b);
        ASSERT_EQ(body_orient_shown(b, 4, all, c.draw), 1);
        ASSERT_EQ(calls.size(), c.calls) << c.in_main_list << c.draw;
    }
    // The start and its neighbour, then one triangle per wave; each wave in
    // view 1 and view 2, in white, and the window's colour given back.
    const std::vector<std::vector<int>> waves = {{0, 1}, {2}, {3}};
    for (size_t k = 0; k < calls.size(); k++) {
        EXPECT_EQ(calls[k].view, static_cast<int>(k % 2) + 1);
        EXPECT_TRUE(calls[k].white);
        EXPECT_TRUE(calls[k].busy);
        std::vector<int> firsts = calls[k].first_corners;
        std::sort(firsts.begin(), firsts.end());
        EXPECT_EQ(firsts, waves[k / 2]);
    }
    EXPECT_EQ(tdraw_get_color(window), colour);
    EXPECT_EQ(twin_lib.current_cursor, cursor);
}

}  // namespace
