// Window objects: opening, closing, the close box, disposing, moving and
// resizing with their clamps.
#include <algorithm>
#include <vector>

#include "tovak/tdraw.h"
#include "tovak_fixture.h"

namespace {

int g_closes = 0;
void count_close(TwinWindow*) { ++g_closes; }

std::vector<RECT> g_refreshes;
void record_refresh(TwinWindow*, int x0, int y0, int x1, int y1) { g_refreshes.push_back(RECT{x0, y0, x1, y1}); }

// The centre of the close box of a window (at the right end of its caption).
POINT close_box(TwinWindow* w)
{
    int b = (w->data->flags & TWIN_SIZABLE) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXBORDER);
    return POINT{w->x + w->w - b - 10, w->y + b + GetSystemMetrics(SM_CYCAPTION) / 2};
}

class TovakWindows : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_closes = 0;
        g_refreshes.clear();
    }
};

TEST_F(TovakWindows, CloseBoxCallsTheCloseFunctionOnce)
{
    TwinWindow* w = open_window(100, 100, 300, 200, TWIN_MOVABLE, count_close);
    POINT p = close_box(w);
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(w->open, 0);
    EXPECT_EQ(w->data->hwnd, nullptr);
    ASSERT_EQ(twin_open_window(w), 1);  // the object stays and opens again
    twin_close_window(w);               // closing by program calls nothing
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(twin_dispose_window(w), 1);
    EXPECT_EQ(twin_dispose_window(w), 0);  // no longer a window of the list
}

TEST_F(TovakWindows, DefaultCloseDisposesWithoutTouchingFreedRecords)
{
    // The default close function disposes the window while the system is
    // still destroying its native window; later messages find no object.
    TwinWindow* w = open_window(100, 100, 300, 200);
    POINT p = close_box(w);
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(twin_all_windows, nullptr);
    // A new window may take the freed address; it still gets its events.
    TwinWindow* again = open_window(100, 100, 300, 200, TWIN_MOVABLE, count_close, record_refresh);
    g_refreshes.clear();
    InvalidateRect(again->data->hwnd, nullptr, TRUE);
    plat_test_run_until_idle();
    EXPECT_EQ(g_refreshes.size(), 1u);
}

TEST_F(TovakWindows, DisposingAnOpenWindowClearsItsWindowWord)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    HWND hwnd = w->data->hwnd;
    EXPECT_EQ(GetWindowLongA(hwnd, 0), reinterpret_cast<LONG_PTR>(w));
    PostMessageA(hwnd, WM_CHAR, 'x', 0);
    EXPECT_EQ(twin_dispose_window(w), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(plat_test_run_until_idle(), 0);  // the late message went with the window
}

TEST_F(TovakWindows, RefreshOnOpenAndOnPaint)
{
    TwinWindow* w = open_window(100, 100, 300, 200, TWIN_MOVABLE, nullptr, record_refresh);
    ASSERT_EQ(g_refreshes.size(), 1u);  // once on opening, the paint of showing suppressed
    EXPECT_EQ(g_refreshes[0].right, 300);
    EXPECT_EQ(g_refreshes[0].bottom, 200);
    g_refreshes.clear();
    RECT r{10, 10, 20, 30};  // client coordinates
    InvalidateRect(w->data->hwnd, &r, FALSE);
    plat_test_run_until_idle();
    ASSERT_EQ(g_refreshes.size(), 1u);
    int lb = twin_border(w, 2), tb = twin_border(w, 0);
    EXPECT_EQ(g_refreshes[0].left, 10 + lb);
    EXPECT_EQ(g_refreshes[0].top, 10 + tb);
    EXPECT_EQ(g_refreshes[0].right, 20 + lb);
    EXPECT_EQ(g_refreshes[0].bottom, 30 + tb);
    // A paint with nothing damaged (sent, not posted) refreshes the whole
    // window, as on opening.
    g_refreshes.clear();
    SendMessageA(w->data->hwnd, WM_PAINT, 0, 0);
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_EQ(g_refreshes[0].left, lb);
    EXPECT_EQ(g_refreshes[0].top, tb);
    EXPECT_EQ(g_refreshes[0].right, w->w + lb);
    EXPECT_EQ(g_refreshes[0].bottom, w->h + tb);
}

// Opening a window reads the program-wide background colour back from the
// window's palette at the background grey, all three components.
TEST_F(TovakWindows, OpeningReadsTheBackgroundColourBack)
{
    twin_background_rgb[0] = twin_background_rgb[1] = twin_background_rgb[2] = -1;
    TwinWindow* w = open_window(100, 100, 300, 200, TWIN_MOVABLE, nullptr, nullptr);
    int r = -2, g = -2, b = -2;
    twin_get_palette_entry(w, twin_colour_grey, &r, &g, &b);
    EXPECT_EQ(twin_background_rgb[0], r);
    EXPECT_EQ(twin_background_rgb[1], g);
    EXPECT_EQ(twin_background_rgb[2], b);
    EXPECT_EQ(r, 192);
}

TEST_F(TovakWindows, BordersAndInnerClip)
{
    TwinWindow* fixed = twin_new_window(screen, 0, 0, 200, 100, "f", nullptr, nullptr, TWIN_MENU_BAR);
    TwinWindow* sizable = twin_new_window(screen, 0, 0, 200, 100, "s", nullptr, nullptr, TWIN_SIZABLE);
    EXPECT_EQ(twin_border(fixed, 0), 19 + 19 + 1);
    EXPECT_EQ(twin_border(fixed, 1), 1);
    EXPECT_EQ(twin_border(sizable, 0), 19 + 4);
    EXPECT_EQ(twin_border(sizable, 3), 4);
    sizable->data->border_top = 2;  // overrides
    sizable->data->border_left = 3;
    EXPECT_EQ(twin_border(sizable, 0), 2);
    EXPECT_EQ(twin_border(sizable, 2), 3);
    int x0, y0, x1, y1;
    tdraw_get_clip(fixed, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 199);  // a new window clips to 0, 0, w-1, h-1
    twin_update_inner(fixed);
    tdraw_get_clip(fixed, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(y0, 39);
    EXPECT_EQ(x1, 200 - 1 - 2);
    EXPECT_EQ(y1, 100 - 1 - 2);
    tdraw_set_clip(fixed, -5, -5, 500, 500);  // kept off the outermost lines
    tdraw_get_clip(fixed, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(x1, 198);
    EXPECT_EQ(y1, 98);
}

TEST_F(TovakWindows, MoveAndResizeClampToTheScreen)
{
    screen->width = 800;
    screen->height = 600;
    TwinWindow* w = twin_new_window(screen, 50, 50, 300, 200, "m", nullptr, nullptr, TWIN_MOVABLE);
    struct {
        int x, y, ex, ey;
    } moves[] = {{-5, 0, 0, 0}, {700, 10, 499, 10}, {1, 1, 1, 1}, {10, 550, 10, 399}};
    for (const auto& m : moves) {
        EXPECT_EQ(twin_move_window(w, m.x, m.y), 1);
        EXPECT_EQ(w->x, m.ex) << m.x;
        EXPECT_EQ(w->y, m.ey) << m.y;
    }
    twin_move_window(w, 100, 100);
    twin_move_window_by(w, -20, 5);
    EXPECT_EQ(w->x, 80);
    EXPECT_EQ(w->y, 105);
    twin_resize_window(w, 900, 0);
    EXPECT_EQ(w->w, 800 - 80 - 1);
    EXPECT_EQ(w->h, 0);
    // An open window is made again at its new place.
    twin_resize_window(w, 300, 200);
    ASSERT_EQ(twin_open_window(w), 1);
    ASSERT_EQ(twin_move_window(w, 200, 150), 1);
    RECT r;
    ASSERT_TRUE(GetWindowRect(w->data->hwnd, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
}

TEST_F(TovakWindows, SizableWindowKeepsItsSizeOverCloseAndOpen)
{
    TwinWindow* w = open_window(100, 100, 300, 200, TWIN_MOVABLE | TWIN_SIZABLE);
    for (int i = 0; i < 3; ++i) {
        twin_close_window(w);
        ASSERT_EQ(twin_open_window(w), 1);
    }
    EXPECT_EQ(w->w, 300);
    EXPECT_EQ(w->h, 200);
    // Sized by the user at the frame: the size read back is the new one exactly.
    plat_test_mouse_down(100 + 299, 100 + 199, 0);
    plat_test_run_until_idle();
    plat_test_mouse_up(100 + 299 + 40, 100 + 199 + 10, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(w->w, 340);
    EXPECT_EQ(w->h, 210);
    twin_close_window(w);
    EXPECT_EQ(w->w, 340);
    EXPECT_EQ(w->h, 210);
    int x0, y0, x1, y1;
    tdraw_get_clip(w, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 340 - 4 - 2);
}

TEST_F(TovakWindows, OnlyMovableWindowsFollowTheCaption)
{
    struct {
        int32_t flags;
        int ex;
    } cases[] = {{0, 100}, {TWIN_MOVABLE, 150}};
    for (const auto& c : cases) {
        TwinWindow* w = open_window(100, 100, 300, 200, c.flags);
        plat_test_mouse_down(200, 110, 0);
        plat_test_run_until_idle();
        plat_test_mouse_up(250, 130, 0);
        plat_test_run_until_idle();
        EXPECT_EQ(w->x, c.ex) << c.flags;
        twin_close_window(w);
        EXPECT_EQ(w->x, c.ex);
        twin_dispose_window(w);
    }
}

TEST_F(TovakWindows, ScaledCoordinatesAndTitles)
{
    twin_close_screen(screen);
    screen = twin_open_screen(512, 384);  // half the display in each direction
    ASSERT_TRUE(screen);
    TwinWindow* w =
        twin_new_window(screen, 10, 20, 100, 50, "ein sehr langer Titel, der nicht in die 64 Bytes des Fensters passt",
                        nullptr, nullptr, TWIN_SCALED);
    EXPECT_EQ(w->x, 20);
    EXPECT_EQ(w->y, 40);
    EXPECT_EQ(w->w, 200);
    EXPECT_EQ(w->h, 100);
    EXPECT_EQ(strlen(w->title), 63u);
    EXPECT_EQ(twin_set_title(w, "x"), 0);  // not open
    ASSERT_EQ(twin_open_window(w), 1);
    EXPECT_EQ(twin_set_title(w, "Neu"), 1);
    char buf[16];
    GetWindowTextA(w->data->hwnd, buf, sizeof buf);
    EXPECT_STREQ(buf, "Neu");
    EXPECT_EQ(twin_first_open_window(w), w);
}

// Something drawn over the caption and the inner area goes: the rectangle it
// covered is painted again, the caption at once, the inner part by the
// refresh function (handed the damaged part only) or, without one, cleared.
TEST_F(TovakWindows, RepaintedRectangleShowsWhatAFreshWindowShows)
{
    struct Case {
        const char* name;
        TwinRefreshFn refresh;
        int x0, y0, x1, y1;  // window coordinates
        bool inner;          // the rectangle reaches the inner area
    };
    const Case cases[] = {
        {"caption and inside, refreshed", record_refresh, 0, 0, 60, 60, true},
        {"caption and inside, cleared", nullptr, 0, 0, 60, 60, true},
        {"caption only", record_refresh, 30, 2, 90, 12, false},
        {"inside only", record_refresh, 50, 50, 120, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwinWindow* w = open_window(100, 100, 300, 200, TWIN_MOVABLE, nullptr, c.refresh);
        std::vector<BYTE> fresh, now;
        int ww = 0, wh = 0;
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, fresh, &ww, &wh));
        tdraw_set_clip(w, 0, 0, w->w, w->h);
        tdraw_set_color(w, tdraw_text_color(w));
        tdraw_fill_rect(w, c.x0, c.y0, c.x1, c.y1);
        plat_test_run_until_idle();
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, now, &ww, &wh));
        ASSERT_NE(now, fresh);
        g_refreshes.clear();
        twin_repaint_rect(w, c.x0, c.y0, c.x1, c.y1);
        plat_test_run_until_idle();
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, now, &ww, &wh));
        EXPECT_EQ(now, fresh);
        if (c.refresh) {
            ASSERT_EQ(g_refreshes.size(), c.inner ? 1u : 0u);
            if (c.inner) {
                // Right and bottom as the paint hands them on: one past the corner.
                EXPECT_EQ(g_refreshes[0].left, std::max(c.x0, twin_border(w, 2)));
                EXPECT_EQ(g_refreshes[0].top, std::max(c.y0, twin_border(w, 0)));
                EXPECT_EQ(g_refreshes[0].right, c.x1 + 1);
                EXPECT_EQ(g_refreshes[0].bottom, c.y1 + 1);
            }
        }
        twin_dispose_window(w);
    }
}

}  // namespace
