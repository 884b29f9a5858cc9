// Fixture of the edit mode's object tools: the body fixture with the
// modeler's own Display-Manager showing the view from above (dm_fixture.h:
// the space origin at the view's centre, grid snapping to 0.5). sx and sy
// are the screen column of a space x and the screen row of a space y
// through the real view; the status texts are the Display-Manager's status
// line and the hooks are its view hooks.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/ui/ui_services.h"

class PointToolTest : public BodyToolTest {
public:
    static inline DmBench bench;
    static inline int base_hooks = 0;

    void SetUp() override
    {
        BodyToolTest::SetUp();
        pkl_main_id = pkl_new();
        bench.open(pkl_main_id, 'o');
        base_hooks = list_count(dm.view_hooks);
    }

    void TearDown() override
    {
        edm_exit();
        bench.close_dm();
        BodyToolTest::TearDown();
        bench.close();
    }

    static int view() { return DmBench::view(); }
    static std::string status() { return dm.status; }
    // The view hooks the tools hold (beyond the edit mode's own).
    static int hooks() { return list_count(dm.view_hooks) - base_hooks; }

    // The edit mode on the Display-Manager's window with the modeler's own
    // image bars.
    static void start_edit_mode()
    {
        ASSERT_EQ(edm_init(), 1);
        base_hooks = list_count(dm.view_hooks);
    }
    // The edit mode's bar of the index (the geo buttons and tools, the point
    // buttons, the object tools).
    static ImageButtonBar* bar(int index) { return edm.bars[index]; }
    // A click through the desktop on a cell of a shown image bar.
    static void click_cell(const ImageButtonBar* on, int cell)
    {
        ASSERT_TRUE(on && on->shown);
        const int x = (on->x0 + on->x1) / 2;
        const int y = on->y0 + 3 + cell * (on->cell_height + 1) + on->cell_height / 2;
        ASSERT_EQ(bar_index_at(on, x, y), cell);
        bench.left_down(x, y);
        bench.left_up(x, y);
    }

    static int sx(float x)
    {
        int px, py;
        DmBench::screen_of(Vec3{x, 0, 0}, &px, &py);
        return px;
    }
    static int sy(float y)
    {
        int px, py;
        DmBench::screen_of(Vec3{0, y, 0}, &px, &py);
        return py;
    }

    // Projects the body's points into the view through the view registry,
    // so that picks find them.
    static void project(GEO_OBJEKT* b)
    {
        pts_add_view_proj(&b->points, view());
        geo_sync_points(b);
        ASSERT_EQ(svc_view_project_points(b, view()), 1);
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
