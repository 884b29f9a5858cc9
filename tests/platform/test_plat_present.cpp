// When the window manager opens, shows and closes the presenter, seen
// through a recording presenter put in place of the chosen one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

struct Record {
    int opens = 0;
    int open_w = 0, open_h = 0;
    int closes = 0;
    int presents = 0;
    int pumps = 0;
    std::vector<BYTE> last;
};
Record g_rec;

const PlatPresenter k_recorder = {
    .name = "recorder",
    .open =
        [](int w, int h) {
            ++g_rec.opens;
            g_rec.open_w = w;
            g_rec.open_h = h;
            return 1;
        },
    .present =
        [](const BYTE* indices, int w, int h) {
            ++g_rec.presents;
            g_rec.last.assign(indices, indices + static_cast<size_t>(w) * static_cast<size_t>(h));
        },
    .present_rgb = nullptr,
    .display_depth = nullptr,
    .pump_input = [](int) { return ++g_rec.pumps, 0; },
    .close = [] { ++g_rec.closes; },
};

class PlatPresent : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        g_rec = Record{};
        plat_test_use_presenter(&k_recorder);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "p";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override
    {
        plat_screen_close();
        plat_test_use_presenter(nullptr);
    }
    static HWND make(DWORD style, HWND parent = nullptr)
    {
        return CreateWindowExA(0, "p", "t", style, 10, 10, 100, 80, parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(PlatPresent, OpensOnceWhenTheFirstTopLevelWindowIsShown)
{
    HWND top = make(WS_CAPTION);
    make(WS_CHILD | WS_VISIBLE, top);
    plat_test_run_until_idle();
    EXPECT_EQ(g_rec.opens, 0) << "nothing is shown yet";
    EXPECT_EQ(g_rec.presents, 0);
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_EQ(g_rec.opens, 1);
    EXPECT_EQ(g_rec.open_w, 1024);
    EXPECT_EQ(g_rec.open_h, 768);
    make(WS_CAPTION | WS_VISIBLE);
    EXPECT_EQ(g_rec.opens, 1);
    EXPECT_EQ(plat_screen_is_open(), 1);
    EXPECT_EQ(g_rec.closes, 0);
    plat_screen_close();
    EXPECT_EQ(g_rec.closes, 1);
    plat_screen_close();
    EXPECT_EQ(g_rec.closes, 1) << "closed twice";
    plat_screen_show(true);
    EXPECT_EQ(g_rec.presents, 0) << "shown after closing";
}

TEST_F(PlatPresent, ShowsOnlyWhatChanged)
{
    HWND hwnd = make(WS_CAPTION | WS_VISIBLE);
    plat_test_run_until_idle();
    ASSERT_EQ(g_rec.presents, 1);
    std::vector<BYTE> desk;
    int w = 0, h = 0;
    plat_test_snapshot(nullptr, desk, &w, &h);
    EXPECT_EQ(g_rec.last, desk) << "the presenter got the composed desktop";
    plat_test_run_until_idle();
    EXPECT_EQ(g_rec.presents, 1) << "nothing changed";

    // A drawn pixel.
    BYTE* buf = plat_window_buffer(hwnd, &w, &h);
    buf[40 * w + 40] = 77;
    plat_test_run_until_idle();
    EXPECT_EQ(g_rec.presents, 2);
    EXPECT_EQ(g_rec.last[50 * 1024 + 50], 77);

    // A palette change alone recolours the desktop.
    // (Realising sets the free entries index for index: entry 25 changes.)
    alignas(LOGPALETTE) BYTE block[sizeof(LOGPALETTE) + 31 * sizeof(PALETTEENTRY)] = {};
    auto* lp = reinterpret_cast<LOGPALETTE*>(block);
    lp->palVersion = 0x300;
    lp->palNumEntries = 32;
    lp->palPalEntry[25] = PALETTEENTRY{12, 34, 56, PC_NOCOLLAPSE};
    HPALETTE pal = CreatePalette(lp);
    HDC dc = GetDC(hwnd);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    ReleaseDC(hwnd, dc);
    plat_test_run_until_idle();
    EXPECT_EQ(g_rec.presents, 3);
    DeleteObject(pal);

    // A moved window.
    SetWindowPos(hwnd, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    plat_test_run_until_idle();
    EXPECT_EQ(g_rec.presents, 4);
    plat_screen_show(true);
    EXPECT_EQ(g_rec.presents, 5) << "forced";
}

// In real time the picture is shown before the program waits for input, and
// now and then while it only peeks.
TEST_F(PlatPresent, ShownBeforeWaitingAndWhilePeeking)
{
    plat_test_virtual_time(false);  // the picture is shown before a real wait
    make(WS_CAPTION | WS_VISIBLE);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_PAINT);
    DispatchMessageA(&m);
    // The timer is set just before the wait and long enough that a loaded
    // machine still reaches the wait before it is due.
    UINT_PTR timer = SetTimer(nullptr, 0, 250, nullptr);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_GE(g_rec.pumps, 1);
    EXPECT_EQ(g_rec.presents, 1);
    KillTimer(nullptr, timer);

    // While a program only peeks, the throttle decides, on the layer's clock.
    plat_test_virtual_time(true);
    HWND other =
        CreateWindowExA(0, "p", "u", WS_CAPTION | WS_VISIBLE, 300, 300, 100, 80, nullptr, nullptr, nullptr, nullptr);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    plat_test_advance_time(20);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_rec.presents, 2) << "the second window while peeking";
    plat_test_advance_time(20);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // nothing new to show
    EXPECT_EQ(g_rec.presents, 2);
    DestroyWindow(other);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_rec.presents, 2) << "at most every 15 ms";
    plat_test_advance_time(15);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_rec.presents, 3) << "the destroyed window's area after 15 ms";
}

}  // namespace

// A presenter on a host display of more than 8 bits: the layer asks it for
// the depth, reports a true-colour display, and hands it the colours shown,
// where colour DIBs keep their own colours until something is drawn over
// them. A host of 8 bits or one that cannot tell keeps the palette display.
namespace {

int g_host_depth = 24;
std::vector<uint32_t> g_shown;
const PlatPresenter k_true_colour = {
    .name = "true colour",
    .open = [](int, int) { return 1; },
    .present = nullptr,
    .present_rgb = [](const uint32_t* pixels, int w,
                      int h) { g_shown.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h)); },
    .display_depth = [] { return g_host_depth; },
    .pump_input = [](int) { return 0; },
    .close = nullptr,
};

}  // namespace

TEST_F(PlatPresent, TrueColourHostShowsTheColoursOfDibs)
{
    const struct {
        int host_depth, depth;
    } cases[] = {{24, 24}, {32, 24}, {16, 24}, {8, 8}, {0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host_depth);
        plat_test_use_presenter(&k_true_colour);
        plat_test_set_display_depth(0);  // as a program starts: the presenter tells
        g_host_depth = c.host_depth;
        g_shown.clear();
        HDC screen_dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(GetDeviceCaps(screen_dc, BITSPIXEL), c.depth);
        EXPECT_EQ((GetDeviceCaps(screen_dc, RASTERCAPS) & RC_PALETTE) != 0, c.depth == 8);
        DeleteDC(screen_dc);

        HWND hwnd = make(WS_POPUP | WS_VISIBLE);
        plat_test_run_until_idle();  // painted first
        HDC dc = GetWindowDC(hwnd);
        BITMAPINFO info{};
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        const BYTE row[12] = {3, 2, 1, 7, 100, 250, 92, 91, 90};  // blue, green, red
        SetDIBitsToDevice(dc, 5, 6, 3, 1, 0, 0, 0, 1, row, &info, DIB_RGB_COLORS);
        SetPixel(dc, 7, 6, PALETTEINDEX(2));  // white over the third
        ReleaseDC(hwnd, dc);
        plat_test_run_until_idle();
        ASSERT_EQ(g_shown.size(), 1024u * 768u);
        const uint32_t* at = g_shown.data() + 16 * 1024 + 15;
        if (c.depth == 24) {
            EXPECT_EQ(at[0], 0x010203u);
            EXPECT_EQ(at[1], 0xFA6407u);
        } else {
            EXPECT_EQ(at[0], 0x000000u) << "the nearest palette colour";
            EXPECT_EQ(at[1], 0xFF0000u);
        }
        EXPECT_EQ(at[2], 0xFFFFFFu) << "drawn over";
        std::vector<uint32_t> snapshot;
        int w = 0, h = 0;
        ASSERT_EQ(plat_test_snapshot_rgb(nullptr, snapshot, &w, &h), 1);
        EXPECT_EQ(snapshot, g_shown);

        DestroyWindow(hwnd);
        plat_screen_close();
        plat_test_use_presenter(&k_recorder);
    }
}
