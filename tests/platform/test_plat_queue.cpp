// The message queue's rules: order, filters, WM_QUIT, paint and timer synthesis.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "platform/windows.h"

namespace {

// Drives the message queue through the Windows-style calls and checks what comes out and in which
// order. The fixture gives each test a freshly reset platform and one window, whose procedure logs
// chosen messages in this list. Tests of retrieval read the MSG from PeekMessageA or GetMessageA;
// the key test pumps until idle and compares the log, which it clears after setup so that earlier
// messages don't count.
std::vector<UINT> g_seen;

LRESULT recording_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only these messages are logged, so others that come with showing or activating a window
    // can't upset an exact comparison.
    if (msg == WM_PAINT || msg == WM_USER || msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_TIMER)
        g_seen.push_back(msg);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class PlatQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset must come before the registration: a class name still taken would make
        // RegisterClassA return 0.
        plat_test_reset();
        g_seen.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = "rec";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd = CreateWindowExA(0, "rec", "A", WS_CAPTION | WS_SYSMENU, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_TRUE(hwnd);
    }
    HWND hwnd = nullptr;
};

TEST_F(PlatQueue, PostedBeforeQuitBeforePaintBeforeTimer)
{
    ShowWindow(hwnd, SW_SHOW);  // the whole client area needs painting
    SetTimer(hwnd, 9, 10, nullptr);
    plat_test_advance_time(0);  // paints now; the timer is not due yet
    g_seen.clear();
    InvalidateRect(hwnd, nullptr, FALSE);
    Sleep(20);  // the timer is due
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER, 0, 0);
    MSG m;
    std::vector<UINT> order;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        order.push_back(m.message);
        // A paint request lasts until the window is validated. Without this pair the fourth peek
        // would give WM_PAINT again and WM_TIMER would never be reached.
        if (m.message == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(PlatQueue, PaintStaysUntilValidatedAndTimersDoNotPileUp)
{
    ShowWindow(hwnd, SW_SHOW);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);  // nobody called BeginPaint
    DispatchMessageA(&m);            // DefWindowProcA paints
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    SetTimer(hwnd, 1, 100, nullptr);
    Sleep(1000);  // ten periods pass unseen
    int timers = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        timers += m.message == WM_TIMER;
    EXPECT_EQ(timers, 1);
}

TEST_F(PlatQueue, FiltersTakeWindowChildrenAndRanges)
{
    HWND child = CreateWindowExA(0, "rec", "c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, hwnd, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExA(0, "rec", "B", 0, 300, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child && other);
    PostMessageA(other, WM_USER, 1, 0);
    PostMessageA(child, WM_USER + 1, 2, 0);
    PostMessageA(nullptr, WM_USER + 2, 3, 0);
    MSG m;
    // Of the three posted messages only the child's passes: the filter on hwnd takes its children,
    // but neither the other window nor the message posted to no window.
    ASSERT_TRUE(PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_FALSE(PeekMessageA(&m, hwnd, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // A filter of -1 takes only messages posted to no window. The one there was has just been
    // removed, so this finds nothing although the message for `other` still waits.
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(intptr_t{-1}), 0, 0, PM_NOREMOVE) == FALSE);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);

    // A quit answers every filter; a destroyed filter window gives -1.
    PostQuitMessage(4);
    EXPECT_EQ(GetMessageA(&m, other, WM_USER, WM_USER), 0);
    EXPECT_EQ(m.wParam, 4u);
    DestroyWindow(other);
    EXPECT_EQ(GetMessageA(&m, other, 0, 0), -1);
}

TEST_F(PlatQueue, KeyDownThenCharAndSendIsSynchronous)
{
    ShowWindow(hwnd, SW_SHOW);
    plat_test_run_until_idle();
    g_seen.clear();
    plat_test_key('A', 'a');
    plat_test_key(VK_F1, 0);  // no character
    plat_test_run_until_idle();
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN}));
    g_seen.clear();
    // Nothing pumps the queue before the check, so the log can hold WM_USER only if the procedure
    // ran inside this call.
    SendMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER}));
}

int g_ticks = 0;
void CALLBACK_tick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

TEST_F(PlatQueue, ThreadTimerTicksUnderVirtualTime)
{
    g_ticks = 0;
    UINT_PTR a = SetTimer(nullptr, 1, 250, CALLBACK_tick);
    UINT_PTR b = SetTimer(nullptr, 1, 250, CALLBACK_tick);
    EXPECT_NE(a, b);  // thread timers get their own ids
    // Left running, the second timer would count into g_ticks as well and double the ticks.
    KillTimer(nullptr, b);
    // Ticks fall at 250, 500 and 750 ms, so 999 ms gives three; one more millisecond reaches 1000
    // and the fourth.
    plat_test_advance_time(999);
    EXPECT_EQ(g_ticks, 3);
    plat_test_advance_time(1);
    EXPECT_EQ(g_ticks, 4);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_FALSE(KillTimer(nullptr, a));
    plat_test_advance_time(5000);
    EXPECT_EQ(g_ticks, 4);
}

}  // namespace
