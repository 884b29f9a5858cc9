// Caption titles, background erasing with the class brush, and the
// presenter calls of the window manager, checked by pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

constexpr BYTE k_grey = 0, k_black = 1, k_white = 2, k_navy = 6, k_dark_grey = 9;
constexpr int k_caption_top = 1, k_caption_bottom = 19;  // bordered window: the caption band's rows

std::vector<int> g_erase_answers;  // fErase of each BeginPaint

LRESULT paint_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        g_erase_answers.push_back(ps.fErase);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

struct Snapshot {
    std::vector<BYTE> px;
    int w = 0, h = 0;
    BYTE at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
    // Columns of the caption band holding the index; -1 when none does.
    int first_column(BYTE index, int x0, int x1) const
    {
        for (int x = x0; x < x1; ++x)
            for (int y = k_caption_top; y < k_caption_bottom; ++y)
                if (at(x, y) == index)
                    return x;
        return -1;
    }
    int last_column(BYTE index, int x0, int x1) const
    {
        for (int x = x1 - 1; x >= x0; --x)
            for (int y = k_caption_top; y < k_caption_bottom; ++y)
                if (at(x, y) == index)
                    return x;
        return -1;
    }
};

class PlatCaption : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        g_erase_answers.clear();
        struct {
            const char* name;
            int stock;  // -1: no brush
        } classes[] = {{"bg_grey", LTGRAY_BRUSH}, {"bg_black", BLACK_BRUSH}, {"bg_none", -1}};
        for (const auto& c : classes) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = paint_proc;
            wc.lpszClassName = c.name;
            wc.hbrBackground = c.stock >= 0 ? static_cast<HBRUSH>(GetStockObject(c.stock)) : nullptr;
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }
    HWND make(const char* cls, const char* title, int x, int y, int w, int h, DWORD style)
    {
        HWND hwnd = CreateWindowExA(0, cls, title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(hwnd);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        plat_test_run_until_idle();
        return hwnd;
    }
    static Snapshot shot(HWND hwnd)
    {
        Snapshot s;
        EXPECT_EQ(plat_test_snapshot(hwnd, s.px, &s.w, &s.h), 1);
        return s;
    }
    static int system_font_width(const char* text)
    {
        HDC dc = GetDC(nullptr);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
        ReleaseDC(nullptr, dc);
        return static_cast<int>(size.cx);
    }
};

constexpr DWORD k_captioned = WS_CAPTION | WS_SYSMENU;  // WS_CAPTION carries WS_BORDER: a 1-pixel border

TEST_F(PlatCaption, ActiveCaptionShowsTitleInWhiteAsUtf8)
{
    const char* title = "Grüße";
    HWND hwnd = make("bg_grey", title, 20, 20, 200, 80, k_captioned);
    Snapshot s = shot(hwnd);
    int left = s.first_column(k_white, 1, 200 - 20);
    int right = s.last_column(k_white, 1, 200 - 20);
    ASSERT_GE(left, 0) << "no title in the caption";
    // Starts 4 pixels into the caption (the glyph's own side bearing aside).
    EXPECT_GE(left, 1 + 4);
    EXPECT_LE(left, 1 + 4 + 2);
    // Ends within the string's own extent: two-byte characters are one glyph each.
    int extent = system_font_width(title);
    EXPECT_LT(right, 1 + 4 + extent);
    EXPECT_GT(right, 1 + 4 + extent - 4);
    EXPECT_LT(extent, system_font_width("GrÃ¼ÃŸe"));
    // The caption around the text stays navy, the client area is untouched.
    EXPECT_EQ(s.at(2, 2), k_navy);
    EXPECT_EQ(s.at(right + 3, 10), k_navy);
    EXPECT_EQ(s.at(50, 40), k_grey);
}

TEST_F(PlatCaption, LongTitleStopsBeforeTheCloseBox)
{
    HWND hwnd = make("bg_grey", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 0, 0, 160, 60, k_captioned);
    Snapshot s = shot(hwnd);
    // Close box: 16 wide, two pixels inside the caption's right end (159 - 2).
    int box_left = 160 - 1 - 2 - 16;
    EXPECT_EQ(s.last_column(k_white, 1, box_left), box_left - 3);  // the text runs to the 2-pixel gap
    for (int x = box_left - 2; x < box_left; ++x)
        for (int y = k_caption_top; y < k_caption_bottom; ++y)
            ASSERT_EQ(s.at(x, y), k_navy) << x << "," << y;
    EXPECT_EQ(s.first_column(k_white, box_left, 159), -1);  // the box keeps its own look
    EXPECT_EQ(s.at(box_left, 3), k_black);
}

TEST_F(PlatCaption, InactiveTitleGreyAndNewTitlesRedrawn)
{
    HWND back = make("bg_grey", "Hinten", 0, 0, 200, 60, k_captioned);
    make("bg_grey", "Vorne", 300, 0, 200, 60, k_captioned);
    Snapshot s = shot(back);
    EXPECT_EQ(s.at(2, 2), k_dark_grey);
    EXPECT_GE(s.first_column(k_grey, 1, 150), 5) << "inactive title in light grey";
    EXPECT_EQ(s.first_column(k_white, 1, 150), -1);

    SetWindowTextA(back, "");
    s = shot(back);
    EXPECT_EQ(s.first_column(k_grey, 1, 150), -1) << "the old title stays after SetWindowTextA";
    SetWindowTextA(back, "Neu");
    EXPECT_GE(shot(back).first_column(k_grey, 1, 150), 5);
}

TEST_F(PlatCaption, WindowsWithoutCaptionShowNoTitle)
{
    HWND hwnd = make("bg_black", "Titel", 0, 0, 120, 50, WS_BORDER);
    Snapshot s = shot(hwnd);
    for (int x = 1; x < 119; ++x)
        ASSERT_EQ(s.at(x, 5), k_black) << x;  // the client area erased black, no text on it
}

// The class brush fills the invalidated part when erasing is asked for; the
// rest keeps what was drawn. fErase tells the paint code whether it must erase.
TEST_F(PlatCaption, EraseFillsInvalidatedPartWithClassBrush)
{
    struct Case {
        const char* cls;
        BOOL erase;
        BYTE inside;   // expected inside the invalidated rectangle
        BOOL f_erase;  // expected PAINTSTRUCT.fErase
    } cases[] = {
        {"bg_grey", TRUE, k_grey, FALSE},
        {"bg_black", TRUE, k_black, FALSE},
        {"bg_black", FALSE, 77, FALSE},
        {"bg_none", TRUE, 77, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.erase ? " erase" : " no erase"));
        HWND hwnd = make(c.cls, "t", 10, 10, 100, 80, k_captioned);
        int w = 0, h = 0;
        BYTE* buf = plat_window_buffer(hwnd, &w, &h);
        ASSERT_TRUE(buf);
        RECT cr;
        GetClientRect(hwnd, &cr);
        int ox = 1, oy = 1 + 19;  // client origin in the window buffer
        for (int y = 0; y < cr.bottom; ++y)
            for (int x = 0; x < cr.right; ++x)
                buf[(oy + y) * w + ox + x] = 77;
        g_erase_answers.clear();
        RECT part{10, 5, 30, 25};
        InvalidateRect(hwnd, &part, c.erase);
        plat_test_run_until_idle();
        ASSERT_EQ(g_erase_answers.size(), 1u);
        EXPECT_EQ(g_erase_answers[0], c.f_erase);
        buf = plat_window_buffer(hwnd, &w, &h);
        auto client = [&](int x, int y) { return buf[(oy + y) * w + ox + x]; };
        EXPECT_EQ(client(10, 5), c.inside);
        EXPECT_EQ(client(29, 24), c.inside);
        EXPECT_EQ(client(9, 5), 77);    // just outside: left
        EXPECT_EQ(client(30, 24), 77);  // right
        EXPECT_EQ(client(10, 25), 77);  // below
        DestroyWindow(hwnd);
    }
}

TEST_F(PlatCaption, NewWindowIsErasedWithItsBrush)
{
    HWND hwnd = make("bg_black", "t", 10, 10, 100, 80, k_captioned);
    Snapshot s = shot(hwnd);
    EXPECT_EQ(s.at(1, 20), k_black);
    EXPECT_EQ(s.at(98, 78), k_black);
    EXPECT_EQ(s.at(0, 40), k_black);  // the border line
    EXPECT_EQ(s.at(50, 10), k_navy);  // the caption is not erased
}

// Headless, the window manager opens the (empty) presenter with the first
// window and never composes a picture for it.
TEST_F(PlatCaption, HeadlessPresenterOpensAndShowsNothing)
{
    if (!plat_headless())
        GTEST_SKIP() << "a display is in use";
    int before = plat_screen_presented_count();
    make("bg_grey", "t", 10, 10, 100, 80, k_captioned);
    EXPECT_EQ(plat_screen_is_open(), 1);
    plat_screen_show(true);
    EXPECT_EQ(plat_screen_presented_count(), before);
}

}  // namespace
