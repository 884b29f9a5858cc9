// The window manager: activation, hit testing, drags, close box, words, close requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

LRESULT g_mouse_activate = MA_ACTIVATE;
bool g_refuse_move = false;
std::vector<UINT> g_msgs;
POINT g_last_click{};
std::vector<HWND> g_key_windows;  // the windows WM_KEYDOWN went to
std::vector<POINT> g_sizes;       // the client sizes WM_SIZE told

LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_MOUSEACTIVATE: return g_mouse_activate;
    case WM_WINDOWPOSCHANGING:
        if (g_refuse_move)
            reinterpret_cast<WINDOWPOS*>(lp)->flags |= SWP_NOMOVE;
        return 0;
    case WM_LBUTTONDOWN:
        g_last_click = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        g_msgs.push_back(msg);
        return 0;
    case WM_KEYDOWN: g_key_windows.push_back(hwnd); return 0;
    case WM_SIZE: g_sizes.push_back(POINT{LOWORD(lp), HIWORD(lp)}); break;
    case WM_CLOSE:
    case WM_DESTROY: g_msgs.push_back(msg); break;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class PlatWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        g_mouse_activate = MA_ACTIVATE;
        g_refuse_move = false;
        g_msgs.clear();
        g_key_windows.clear();
        g_sizes.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = 20;
        wc.lpszClassName = "w";
        ASSERT_NE(RegisterClassA(&wc), 0);
        EXPECT_EQ(RegisterClassA(&wc), 0);  // the name is taken
    }
    HWND make(int x, int y, int w, int h, DWORD style = 0x02CF0000)
    {
        HWND hwnd = CreateWindowExA(0, "W", "t", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        plat_test_run_until_idle();
        return hwnd;
    }
};

TEST_F(PlatWindows, RectanglesAndWords)
{
    HWND h = make(100, 50, 300, 200);
    RECT r, c;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r.right - r.left, 300);  // right and bottom are exclusive
    EXPECT_EQ(r.bottom - r.top, 200);
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(c.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    // The window is told its client size once it is made, frame and caption off.
    ASSERT_FALSE(g_sizes.empty());
    EXPECT_EQ(g_sizes[0].x, c.right);
    EXPECT_EQ(g_sizes[0].y, c.bottom);
    int big = 0;
    SetWindowLongA(h, 0, reinterpret_cast<LONG_PTR>(&big));
    EXPECT_EQ(GetWindowLongA(h, 0), reinterpret_cast<LONG_PTR>(&big));  // pointer-sized word 0
    EXPECT_EQ(GetWindowLongA(h, 20), 0);                                // beyond the extra bytes
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_THICKFRAME, static_cast<LONG_PTR>(WS_THICKFRAME));
    // The layer's own controls have no extra bytes: a word there is refused.
    for (const char* cls : {"edit", "scrollbar"}) {
        HWND control = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, h, nullptr, nullptr, nullptr);
        ASSERT_NE(control, nullptr) << cls;
        EXPECT_EQ(SetWindowLongA(control, 0, 42), 0) << cls;
        EXPECT_EQ(GetWindowLongA(control, 0), 0) << cls;
        DestroyWindow(control);
    }
}

// What is invalidated is cut to the client area, in client coordinates,
// whatever the frame and caption around it.
TEST_F(PlatWindows, InvalidatedPartStaysInsideTheClientArea)
{
    HWND h = make(100, 50, 300, 200);
    RECT c;
    GetClientRect(h, &c);
    const struct {
        bool whole;
        RECT asked, expected;
    } cases[] = {
        {true, {}, {0, 0, c.right, c.bottom}},
        {false, {-20, -20, 1000, 1000}, {0, 0, c.right, c.bottom}},
        {false,
         {c.right - 5, c.bottom - 4, c.right + 50, c.bottom + 50},
         {c.right - 5, c.bottom - 4, c.right, c.bottom}},
        {false, {3, 4, 10, 12}, {3, 4, 10, 12}},
    };
    for (const auto& k : cases) {
        plat_test_run_until_idle();  // painted: nothing left to update
        RECT u{1, 1, 1, 1};
        EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
        ASSERT_TRUE(InvalidateRect(h, k.whole ? nullptr : &k.asked, FALSE));
        ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
        EXPECT_EQ(u.left, k.expected.left) << k.asked.left;
        EXPECT_EQ(u.top, k.expected.top) << k.asked.left;
        EXPECT_EQ(u.right, k.expected.right) << k.asked.left;
        EXPECT_EQ(u.bottom, k.expected.bottom) << k.asked.left;
    }
}

TEST_F(PlatWindows, MouseActivateDecidesTheZOrder)
{
    HWND back = make(0, 0, 200, 200);
    HWND front = make(100, 100, 200, 200);
    EXPECT_EQ(plat_test_window_at(150, 150), front);
    g_mouse_activate = MA_NOACTIVATE;
    plat_test_click(50, 50, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(plat_test_window_at(150, 150), front);  // stays where it is
    EXPECT_EQ(GetActiveWindow(), front);
    RECT c;
    GetClientRect(back, &c);
    EXPECT_EQ(g_last_click.x, 50 - GetSystemMetrics(SM_CXFRAME));  // client coordinates
    EXPECT_EQ(g_last_click.y, 50 - GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    g_mouse_activate = MA_ACTIVATE;
    plat_test_click(50, 50, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(plat_test_window_at(150, 150), back);
    EXPECT_EQ(GetActiveWindow(), back);
}

// A click on a control of a window behind asks the window itself, through
// the control's default handling: MA_NOACTIVATE keeps it behind.
TEST_F(PlatWindows, MouseActivateOfAControlAsksItsWindow)
{
    HWND back = make(0, 0, 200, 200);
    HWND field = CreateWindowExA(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 90, 16, back, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(field);
    HWND front = make(100, 100, 200, 200);
    POINT p{45, 8};  // on the track
    ClientToScreen(field, &p);
    g_mouse_activate = MA_NOACTIVATE;
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(GetActiveWindow(), front);
    EXPECT_EQ(plat_test_window_at(150, 150), front);
    g_mouse_activate = MA_ACTIVATE;
    plat_test_click(p.x, p.y, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(GetActiveWindow(), back);
}

// Without a window manager the keys follow the user: a press into a window
// gives it the keys, also when it answers MA_NOACTIVATE and stays behind;
// when the window holding them goes (closed or hidden), the one in front of
// those left takes them, whether it was the active one or not.
TEST_F(PlatWindows, KeysFollowClicksAndPassOnWhenAWindowGoes)
{
    struct Case {
        const char* name;
        LRESULT activate;  // the answer to WM_MOUSEACTIVATE
        bool hide;         // hidden instead of destroyed
    } cases[] = {
        {"no activation, destroyed", MA_NOACTIVATE, false},
        {"no activation, hidden", MA_NOACTIVATE, true},
        {"activation, destroyed", MA_ACTIVATE, false},
    };
    auto typed_into = [](HWND expected) {
        g_key_windows.clear();
        plat_test_key('K', 'k');
        plat_test_run_until_idle();
        return g_key_windows == std::vector<HWND>{expected};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_mouse_activate = c.activate;
        HWND back = make(0, 0, 200, 200);
        HWND middle = make(300, 0, 200, 200);
        HWND front = make(600, 0, 200, 200);
        EXPECT_TRUE(typed_into(front));
        plat_test_click(100, 100, 0);  // into the window at the back
        plat_test_run_until_idle();
        EXPECT_EQ(GetFocus(), back);
        EXPECT_TRUE(typed_into(back));
        EXPECT_EQ(GetActiveWindow(), c.activate == MA_NOACTIVATE ? front : back);
        plat_test_click(400, 100, 0);
        plat_test_run_until_idle();
        EXPECT_TRUE(typed_into(middle));
        if (c.hide)
            ShowWindow(middle, SW_HIDE);
        else
            DestroyWindow(middle);
        plat_test_run_until_idle();
        HWND expected = c.activate == MA_NOACTIVATE ? front : back;  // the frontmost left
        EXPECT_EQ(GetFocus(), expected);
        EXPECT_TRUE(typed_into(expected));
    }
}

TEST_F(PlatWindows, CaptionDragMovesUnlessRefused)
{
    HWND h = make(100, 100, 200, 150);
    plat_test_mouse_down(150, 108, 0);  // on the caption
    plat_test_run_until_idle();
    plat_test_mouse_move(180, 128);
    plat_test_mouse_up(200, 158, 0);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 150);
    g_refuse_move = true;
    plat_test_mouse_down(200, 158, 0);
    plat_test_run_until_idle();
    plat_test_mouse_up(260, 200, 0);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 150);  // WM_WINDOWPOSCHANGING said SWP_NOMOVE
}

TEST_F(PlatWindows, FrameDragSizes)
{
    HWND h = make(100, 100, 200, 150);
    plat_test_mouse_down(299, 249, 0);  // bottom-right corner of the frame
    plat_test_mouse_up(329, 269, 0);    // released before the press was handled
    plat_test_run_until_idle();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 230);
    EXPECT_EQ(r.bottom - r.top, 170);
}

TEST_F(PlatWindows, CloseBoxAndCloseRequestClose)
{
    HWND h = make(100, 100, 200, 150);
    // The close box sits at the right end of the caption.
    plat_test_click(100 + 200 - 4 - 2 - 8, 100 + 4 + 9, 0);
    plat_test_run_until_idle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(g_msgs, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));

    HWND a = make(0, 0, 100, 100);
    HWND b = make(200, 0, 100, 100);
    plat_test_request_close();  // as SIGINT would
    plat_test_run_until_idle();
    EXPECT_FALSE(IsWindow(b));  // the top window
    EXPECT_TRUE(IsWindow(a));
    DestroyWindow(a);
    plat_test_request_close();
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);  // no window: the program quits
}

TEST_F(PlatWindows, FocusTakesKeysAndDestroyedWindowsLoseMessages)
{
    HWND a = make(0, 0, 100, 100);
    EXPECT_EQ(GetFocus(), a);
    PostMessageA(a, WM_USER, 0, 0);
    DestroyWindow(a);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
}

std::vector<HWND> g_destroyed;
HWND g_parent = nullptr;

// A child that takes its parent down with it while it is being destroyed.
LRESULT kid_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        g_destroyed.push_back(hwnd);
        DestroyWindow(g_parent);
        SendMessageA(hwnd, WM_USER, 0, 0);  // a window being destroyed still answers
        return 0;
    }
    if (msg == WM_USER)
        return 5;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY)
        g_destroyed.push_back(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(PlatWindows, EveryWindowHearsWmDestroyOnce)
{
    g_destroyed.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = kid_proc;
    wc.lpszClassName = "kid";
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "parent";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND p = CreateWindowExA(0, "parent", "p", 0x02C80000, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    g_parent = p;
    HWND k = CreateWindowExA(0, "kid", "", WS_CHILD, 0, 0, 20, 20, p, nullptr, nullptr, nullptr);
    ASSERT_TRUE(p && k);
    EXPECT_TRUE(DestroyWindow(k));
    EXPECT_FALSE(IsWindow(k));
    EXPECT_FALSE(IsWindow(p));
    EXPECT_EQ(g_destroyed, (std::vector<HWND>{k, p}));
}

}  // namespace

namespace {

TEST_F(PlatWindows, DesktopComposesWindowsBackToFront)
{
    make(10, 10, 100, 80, WS_CAPTION | WS_SYSMENU);
    HWND top = make(50, 40, 100, 80, WS_CAPTION | WS_SYSMENU);
    int w = 0, h = 0;
    BYTE* buf = plat_window_buffer(top, &w, &h);
    ASSERT_TRUE(buf);
    buf[40 * w + 40] = 77;  // drawing in the client area of the top window
    std::vector<BYTE> desk;
    ASSERT_EQ(plat_test_snapshot(nullptr, desk, &w, &h), 1);
    ASSERT_EQ(w, 1024);
    auto at = [&](int x, int y) { return desk[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)]; };
    EXPECT_EQ(at(5, 5), 8);     // the desktop
    EXPECT_EQ(at(10, 10), 1);   // border line
    EXPECT_EQ(at(30, 15), 9);   // the back window's caption: inactive
    EXPECT_EQ(at(80, 45), 6);   // the top window's caption: active
    EXPECT_EQ(at(90, 80), 77);  // the top window's own pixel
    std::string path = testing::TempDir() + "desk.ppm";
    EXPECT_EQ(plat_test_write_ppm(path.c_str(), nullptr), 1);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), static_cast<long>(strlen("P6\n1024 768\n255\n") + 1024 * 768 * 3));
    fclose(f);
    remove(path.c_str());
}

}  // namespace
