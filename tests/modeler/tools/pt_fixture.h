// Fixture of the edit mode's object tools: the body fixture with a fake
// Display-Manager of one view (id 1, 200 x 200 pixels at (0, 0)) looking
// down the Z axis: screen (x, y) is world ((x - 100) / 10, (100 - y) / 10, 0),
// the view's axis pair is (0, 1). The tools' messages and status texts are
// recorded.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "modeler/edit/edit_mode.h"

class PointToolTest : public BodyToolTest {
public:
    static inline ViewRecord view{};
    static inline std::string status;
    static inline int hooks = 0;

    void SetUp() override
    {
        BodyToolTest::SetUp();
        view = ViewRecord{1, nullptr, 0, 200, 200, 0, 0, 10.0f, 1};
        status.clear();
        hooks = 0;
        shell_svc.view_find = [](int id) { return id == 1 ? &view : nullptr; };
        shell_svc.view_get_type = [](int id) { return id == 1 ? view.type : -1; };
        shell_svc.dm_screen_to_space = [](int x, int y, Vec3* p) {
            *p = Vec3{(x - 100) / 10.0f, (100 - y) / 10.0f, 0.0f};
            return 1;
        };
        shell_svc.dm_view_axes = [](int, int* ax, int* ay, int* fx, int* fy) { *ax = 0, *ay = 1, *fx = 0, *fy = 0; };
        shell_svc.view_project_object = [](const Vec3* w, int, int* x, int* y) {
            *x = static_cast<int>(std::lround(100 + 10 * w->x));
            *y = static_cast<int>(std::lround(100 - 10 * w->y));
            return 1;
        };
        shell_svc.dm_set_status_text = [](const char* text) { status = text; };
        shell_svc.dm_add_view_hook = [](DmViewHook) { return ++hooks, 1; };
        shell_svc.dm_remove_view_hook = [](DmViewHook) { --hooks; };
    }

    void TearDown() override
    {
        edm_exit();
        BodyToolTest::TearDown();
    }

    // The edit mode with four bars that only keep their buttons' states and
    // call their callbacks, as the image button bars would.
    struct FakeBar {
        BarCellFn select, release;
        uint8_t down[EDM_CELLS];
    };
    static inline FakeBar bars[4];
    static inline int bar_count = 0;
    static FakeBar* fb(ImageButtonBar* b) { return reinterpret_cast<FakeBar*>(b); }
    static void start_edit_mode()
    {
        bar_count = 0;
        shell_svc.bar_new = [](TwinWindow*, int, const TwinPictureDescription* const*, int, int, int, int,
                               BarCellFn select, BarCellFn release, int) {
            FakeBar* b = bar_count < 4 ? &bars[bar_count++] : nullptr;
            if (b)
                *b = FakeBar{select, release, {}};
            return reinterpret_cast<ImageButtonBar*>(b);
        };
        shell_svc.bar_set_pictures = [](ImageButtonBar* b, const TwinPictureDescription* const*) {
            std::memset(fb(b)->down, 0, sizeof fb(b)->down);
            return 1;
        };
        shell_svc.bar_select = [](ImageButtonBar* b, int i) {
            if (!fb(b)->down[i]) {
                fb(b)->down[i] = 1;
                fb(b)->select(i);
            }
        };
        shell_svc.bar_toggle = [](ImageButtonBar* b, int i) {
            if (fb(b)->down[i]) {
                fb(b)->down[i] = 0;
                fb(b)->release(i);
            }
        };
        shell_svc.bar_is_down = [](ImageButtonBar* b, int i) { return int(fb(b)->down[i]); };
        shell_svc.dm_add_mouse_hook = [](int, DmMouseHook) { return 1; };
        shell_svc.dm_add_key_hook = [](DmKeyHook) { return 1; };
        shell_svc.dm_activate_view_at = [](int, int) { return 1; };
        ASSERT_EQ(edm_init(), 1);
    }

    static int sx(float x) { return static_cast<int>(std::lround(100 + 10 * x)); }
    static int sy(float y) { return static_cast<int>(std::lround(100 - 10 * y)); }

    // Projects the body's points into the view as the view registry would,
    // so that picks find them.
    static void project(GEO_OBJEKT* b)
    {
        pts_add_view_proj(&b->points, 1);
        geo_sync_points(b);
        int32_t *x = nullptr, *y = nullptr;
        ASSERT_TRUE(pts_get_view_arrays(&b->points, 1, &x, &y));
        for (int i = 0; i < b->points.count; i++) {
            Vec3 w = world_point(b, i);
            x[i] = sx(w.x);
            y[i] = sy(w.y);
        }
    }
    static std::vector<Vec3> points(GEO_OBJEKT* b)
    {
        std::vector<Vec3> out;
        for (int i = 0; i < geo_get_point_count(b); i++) {
            Vec3 p{};
            geo_get_point(b, i, &p);
            out.push_back(p);
        }
        return out;
    }
    static std::vector<Triangle> triangles(GEO_OBJEKT* b)
    {
        std::vector<Triangle> out;
        for (int i = 0; i < drei_get_triangle_count(b); i++) {
            int a, bb, c, x;
            drei_get_triangle(b, i, &a, &bb, &c, &x);
            out.push_back(Triangle{uint32_t(a), uint32_t(bb), uint32_t(c)});
        }
        return out;
    }
};
