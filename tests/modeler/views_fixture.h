// Fixture of the view and plotting tests: the shell's views installed in an
// empty object world and laid over one open window of the window library on
// the headless desktop, point sets with projection records, and what the
// platform received from the drawing: its record of drawing calls (calls,
// points, the pen in use) and its count of input polls.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <vector>

#include "base/list.h"
#include "modeler/app/shell_services.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "modeler/views/wire.h"
#include "objects/geo/pointset.h"
#include "objects/system/services.h"
#include "tests/modeler/window_fixture.h"

class ViewsTest : public WindowTest {
protected:
    void SetUp() override
    {
        list_pool_init();
        WindowTest::SetUp();
        open_views_window();
        shell_services_reset();
        tovak_services_reset();
        shell_services_install();
        view_init();
        plot_ramp_base = 0;
        plot_ramp_count = 0;
        watch_drawing();
    }
    void TearDown() override
    {
        for (PointSet* s : sets)
            pts_destroy(s, 1);
        sets.clear();
        view_free_all();
        shell_services_reset();
        tovak_services_reset();
        twin_poll_hooks_free();
        WindowTest::TearDown();
        list_pool_free();
    }

    // The window the views lie in. Its drawing area reaches over the caption
    // to the border, as the modeler sets its main window's to the area of its
    // views, so that a view may lie at the window's top-left corner.
    void open_views_window()
    {
        win = open_window(0, 0, 320, 240);
        ASSERT_TRUE(win);
        tdraw_set_clip(win, 0, 0, win->w - 1, win->h - 1);
    }

    // From here on the platform records the drawing calls (from empty), and
    // the plotters' input polls go to the platform through a poll hook.
    static void watch_drawing()
    {
        plat_test_record_drawing(true);
        poll_answers.clear();
        twin_poll_hooks_free();
        twin_push_poll_hook(poll_for_input);
        polls_before = plat_test_input_polls();
    }

    // The plotters ask the window library whether input waits; the hook asks
    // the platform whether a button press waits in the window. A scripted
    // answer 1 first posts such a press; a press answered before is taken
    // out of the queue again (which is no poll).
    static inline std::deque<int> poll_answers;  // then 0
    static inline int polls_before = 0;
    static int poll_for_input()
    {
        HWND hwnd = win->data->hwnd;
        MSG m;
        while (PeekMessageA(&m, hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        if (!poll_answers.empty()) {
            if (poll_answers.front())
                PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
            poll_answers.pop_front();
        }
        return twin_input_pending(win, TWIN_PENDING_LEFT_DOWN);
    }
    // The input polls the platform answered since watch_drawing or the last
    // count_polls_from_here.
    static int polls() { return plat_test_input_polls() - polls_before; }
    static void count_polls_from_here() { polls_before = plat_test_input_polls(); }

    // The recorded calls of one kind, and the record emptied.
    static std::vector<PlatDrawCall> calls(PlatDrawKind kind)
    {
        std::vector<PlatDrawCall> out;
        for (const PlatDrawCall& c : plat_test_drawing())
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    static void forget_drawing() { plat_test_record_drawing(true); }
    // Every polyline the platform drew, in one Polyline call or many in one
    // PolyPolyline call: their lengths.
    static std::vector<int> polyline_lengths()
    {
        std::vector<int> out;
        for (const PlatDrawCall& c : plat_test_drawing())
            if (c.kind == PLAT_DRAW_POLYLINE || c.kind == PLAT_DRAW_POLYPOLYLINE)
                out.insert(out.end(), c.counts.begin(), c.counts.end());
        return out;
    }
    static int points_of(const PlatDrawCall& c) { return std::accumulate(c.counts.begin(), c.counts.end(), 0); }
    // The window's drawing colour and line style.
    static int pen() { return tdraw_get_color(win); }
    static int style() { return tdraw_get_line_style(win); }

    // The window's true colours (0xRRGGBB) at a point of it.
    static uint32_t colour_at(int x, int y)
    {
        std::vector<uint32_t> rgb;
        int w = 0, h = 0;
        EXPECT_EQ(plat_test_snapshot_rgb(win->data->hwnd, rgb, &w, &h), 1);
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }

    static inline TwinWindow* win = nullptr;

    // A view of the type over (x0, y0)-(x1, y1).
    static int make_view(int type, int x0, int y0, int x1, int y1, float ratio = 1.0f)
    {
        int id = view_create(win, type);
        EXPECT_NE(id, 0);
        EXPECT_EQ(view_set_rect(id, ratio, x0, y0, x1, y1), 1);
        return id;
    }

    // A point set of the world points with a projection record for the view.
    PointSet* points(std::initializer_list<Vec3> pts, int view)
    {
        PointSet* s = static_cast<PointSet*>(std::calloc(1, sizeof(PointSet)));
        pts_init(s);
        sets.push_back(s);
        pts_set_count(s, static_cast<int>(pts.size()));
        int i = 0;
        for (const Vec3& p : pts) {
            pts_set_point(s, i, &p);
            s->tx[i] = p.x, s->ty[i] = p.y, s->tz[i] = p.z;
            i++;
        }
        if (view) {
            EXPECT_EQ(pts_add_view_proj(s, view), 1);
        }
        return s;
    }

    // A point set of n points whose screen positions in the view are set
    // directly (x, y pairs; NP for a point that is not projected).
    PointSet* screen_points(std::initializer_list<std::pair<int, int>> xy, int view)
    {
        PointSet* s = points({}, view);
        pts_set_count(s, static_cast<int>(xy.size()));
        ViewProjection* vp = pts_find_view_proj(s, view);
        int i = 0;
        for (auto [x, y] : xy)
            vp->sx[i] = x, vp->sy[i] = y, i++;
        return s;
    }

    std::vector<PointSet*> sets;
};

constexpr int NP = PTS_NOT_PROJECTED;
