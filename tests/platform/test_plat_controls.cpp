// The layer's own controls: the "edit" and "scrollbar" controls, menu bars
// with pull-downs, and the open-file dialog with scripted answers.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/testing_controls.h"
#include "platform/windows.h"

namespace {

struct Note {
    UINT msg;
    int code;
    int pos;
};
std::vector<Note> g_notes;
std::vector<int> g_commands;
std::vector<int> g_keys;    // WM_KEYDOWN codes the parent heard
int g_destroy_bar_on = -1;  // a scroll code on which the parent destroys the bar

LRESULT parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        g_notes.push_back(Note{msg, LOWORD(wp), static_cast<int16_t>(HIWORD(wp))});
        if (LOWORD(wp) == g_destroy_bar_on)
            DestroyWindow(reinterpret_cast<HWND>(lp));
        return 0;
    case WM_COMMAND: g_commands.push_back(LOWORD(wp)); return 0;
    case WM_KEYDOWN: g_keys.push_back(static_cast<int>(wp)); return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

class PlatControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        g_notes.clear();
        g_commands.clear();
        g_keys.clear();
        g_destroy_bar_on = -1;
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = "parent";
        ASSERT_NE(RegisterClassA(&wc), 0);
        parent = CreateWindowExA(0, "parent", "p", 0x02C80000, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);
        ShowWindow(parent, SW_SHOWNORMAL);
        plat_test_run_until_idle();
    }
    HWND child(const char* cls, DWORD style, int x, int y, int w, int h, const char* text = "")
    {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(intptr_t{7}), nullptr, nullptr);
        EXPECT_TRUE(c);
        plat_test_run_until_idle();
        return c;
    }
    // A click at client coordinates of a window.
    void click_at(HWND hwnd, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
    }
    // A left-button drag from p to q, client coordinates of a window.
    void drag(HWND hwnd, POINT p, POINT q)
    {
        ClientToScreen(hwnd, &p);
        ClientToScreen(hwnd, &q);
        plat_test_mouse_move(p.x, p.y);
        plat_test_mouse_down(p.x, p.y, 0);
        plat_test_run_until_idle();
        plat_test_mouse_move(q.x, q.y);
        plat_test_run_until_idle();
        plat_test_mouse_up(q.x, q.y, 0);
        plat_test_run_until_idle();
    }
    std::string text(HWND h, int size = 256)
    {
        std::vector<char> buf(static_cast<size_t>(size), '#');
        SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf.data()));
        return buf.data();
    }
    void key(int vk)
    {
        plat_test_key(vk, 0);
        plat_test_run_until_idle();
    }
    HWND parent = nullptr;
};

TEST_F(PlatControls, EditTypingAndCaretKeys)
{
    HWND e = child("edit", WS_BORDER, 10, 10, 120, 20);
    click_at(e, 5, 5);
    EXPECT_EQ(GetFocus(), e);
    plat_test_type("abc");
    plat_test_run_until_idle();
    EXPECT_EQ(text(e), "abc");
    key(VK_LEFT);
    key(VK_LEFT);
    plat_test_type("X");
    plat_test_run_until_idle();
    EXPECT_EQ(text(e), "aXbc");
    key(VK_HOME);
    key(VK_DELETE);
    EXPECT_EQ(text(e), "Xbc");
    key(VK_END);
    key(VK_BACK);
    EXPECT_EQ(text(e), "Xb");
    key(VK_RIGHT);  // at the end already
    key(VK_DELETE);
    EXPECT_EQ(text(e), "Xb");
    EXPECT_EQ(SendMessageA(e, WM_GETTEXTLENGTH, 0, 0), 2);
    // WM_GETTEXT answers at most size - 1 bytes.
    EXPECT_EQ(text(e, 2), "X");
    char none[1] = {'#'};
    EXPECT_EQ(SendMessageA(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(none)), 0);
    EXPECT_EQ(none[0], '#');
}

TEST_F(PlatControls, EditKeepsUtf8CharactersWhole)
{
    HWND e = child("edit", WS_BORDER, 10, 10, 120, 20, "a\xC3\xA4\xE2\x82\xAC");  // a ä €
    SetFocus(e);
    key(VK_BACK);  // after WM_SETTEXT or creation the caret is at the end
    EXPECT_EQ(text(e), "a\xC3\xA4");
    // A buffer of 3 takes 2 bytes: "a" and half an "ä" - only "a" arrives.
    EXPECT_EQ(text(e, 3), "a");
    EXPECT_EQ(text(e, 4), "a\xC3\xA4");
    key(VK_LEFT);
    key(VK_DELETE);
    EXPECT_EQ(text(e), "a");
    SetWindowTextA(e, "\xC3\xA4x");
    key(VK_HOME);
    key(VK_RIGHT);
    plat_test_type("y");
    plat_test_run_until_idle();
    EXPECT_EQ(text(e), "\xC3\xA4yx");
    // A text beyond what the control holds is cut before the character
    // that would not fit whole.
    std::string huge(29999, 'a');
    SetWindowTextA(e, (huge + "\xC3\xA4").c_str());
    EXPECT_EQ(SendMessageA(e, WM_GETTEXTLENGTH, 0, 0), 29999);
    HWND made = child("edit", 0, 10, 40, 120, 20, (huge + "b\xC3\xA4").c_str());
    EXPECT_EQ(SendMessageA(made, WM_GETTEXTLENGTH, 0, 0), 30000);
}

// Window titles through the default handling: the length copied, never more
// than size - 1 bytes, and never half a character.
TEST_F(PlatControls, WindowTextKeepsUtf8CharactersWhole)
{
    SetWindowTextA(parent,
                   "Gr\xC3\xB6\xC3\x9F"
                   "e");  // "Größe"
    struct {
        int size;
        int copied;
        const char* text;
    } cases[] = {
        {1, 0, ""},
        {3, 2, "Gr"},
        {4, 2, "Gr"},
        {5, 4, "Gr\xC3\xB6"},
        {6, 4, "Gr\xC3\xB6"},
        {7, 6, "Gr\xC3\xB6\xC3\x9F"},
        {8, 7,
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {50, 7,
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(static_cast<size_t>(c.size) + 1, '#');
        EXPECT_EQ(GetWindowTextA(parent, buf.data(), c.size), c.copied) << c.size;
        EXPECT_STREQ(buf.data(), c.text) << c.size;
    }
}

WNDPROC g_old_edit = nullptr;
int g_enters = 0;

LRESULT swallow_x(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CHAR && wp == 'x')
        return 0;
    if (msg == WM_CHAR && wp == 13) {
        ++g_enters;
        return 0;
    }
    return CallWindowProcA(g_old_edit, hwnd, msg, wp, lp);
}

TEST_F(PlatControls, EditSubclassedThroughWindowProc)
{
    HWND e = child("edit", WS_BORDER | ES_WANTRETURN | ES_AUTOHSCROLL, 10, 10, 120, 20);
    g_enters = 0;
    g_old_edit = reinterpret_cast<WNDPROC>(SetWindowLongA(e, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(swallow_x)));
    ASSERT_TRUE(g_old_edit);
    SetFocus(e);
    plat_test_type("axb\r");
    plat_test_run_until_idle();
    EXPECT_EQ(text(e), "ab");
    EXPECT_EQ(g_enters, 1);
    // Enter and Tab typed into an edit without a subclass change nothing.
    SetWindowLongA(e, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_old_edit));
    plat_test_type("\r\t");
    plat_test_run_until_idle();
    EXPECT_EQ(text(e), "ab");
}

TEST_F(PlatControls, ScrollCodesInWindowsOrder)
{
    const int codes[] = {SB_LINEUP,     SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION,
                         SB_THUMBTRACK, SB_TOP,      SB_BOTTOM, SB_ENDSCROLL};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(codes[i], i);
    EXPECT_EQ(WM_HSCROLL, 0x114u);
    EXPECT_EQ(WM_VSCROLL, 0x115u);
}

TEST_F(PlatControls, ScrollBarClicksAndThumbDrag)
{
    // 100 long, 16 thick: arrows 0..15 and 84..99, thumb 16 long on the track between.
    HWND s = child("scrollbar", SBS_HORZ, 10, 40, 100, 16);
    ASSERT_TRUE(SetScrollRange(s, SB_CTL, 0, 100, FALSE));
    EXPECT_EQ(SetScrollPos(s, SB_CTL, 0, TRUE), 0);
    struct Case {
        int x;
        int code;
    } cases[] = {{5, SB_LINEUP}, {95, SB_LINEDOWN}, {60, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        g_notes.clear();
        click_at(s, c.x, 8);
        ASSERT_EQ(g_notes.size(), 2u) << c.x;
        EXPECT_EQ(g_notes[0].msg, WM_HSCROLL);
        EXPECT_EQ(g_notes[0].code, c.code) << c.x;
        EXPECT_EQ(g_notes[1].code, SB_ENDSCROLL);
    }
    // The control does not move itself.
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 0);
    SetScrollPos(s, SB_CTL, 50, TRUE);
    g_notes.clear();
    click_at(s, 20, 8);  // before the thumb (now at 42..57)
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes[0].code, SB_PAGEUP);

    // Dragging the thumb from 0 to the middle of the track.
    SetScrollPos(s, SB_CTL, 0, TRUE);
    g_notes.clear();
    drag(s, POINT{20, 8}, POINT{46, 8});
    // Each move sends THUMBTRACK; the release THUMBPOSITION and ENDSCROLL.
    ASSERT_GE(g_notes.size(), 3u);
    size_t n = g_notes.size();
    for (size_t i = 0; i + 2 < n; ++i) {
        EXPECT_EQ(g_notes[i].code, SB_THUMBTRACK);
        EXPECT_EQ(g_notes[i].pos, 50);
    }
    EXPECT_EQ(g_notes[n - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(g_notes[n - 2].pos, 50);
    EXPECT_EQ(g_notes[n - 1].code, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The program may destroy the bar while it hears of the release: the bar
// then says nothing more and touches nothing of itself.
TEST_F(PlatControls, ScrollBarDestroyedWhileReleased)
{
    HWND s = child("scrollbar", SBS_HORZ, 10, 40, 100, 16);
    g_destroy_bar_on = SB_THUMBPOSITION;
    drag(s, POINT{20, 8}, POINT{46, 8});
    EXPECT_FALSE(IsWindow(s));
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.back().code, SB_THUMBPOSITION);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PlatControls, ScrollRangeAndVerticalBar)
{
    HWND v = child("scrollbar", SBS_VERT, 200, 10, 16, 100);
    EXPECT_TRUE(SetScrollRange(v, SB_CTL, -10, 10, FALSE));
    EXPECT_FALSE(SetScrollRange(v, SB_CTL, 5, 1, FALSE));
    SetScrollPos(v, SB_CTL, -99, FALSE);
    EXPECT_EQ(GetScrollPos(v, SB_CTL), -10);
    SetScrollPos(v, SB_CTL, 99, FALSE);
    EXPECT_EQ(GetScrollPos(v, SB_CTL), 10);
    EXPECT_EQ(GetScrollPos(v, SB_HORZ), 0);  // only the control's own bar
    g_notes.clear();
    click_at(v, 8, 95);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes[0].msg, WM_VSCROLL);
    EXPECT_EQ(g_notes[0].code, SB_LINEDOWN);
}

// Each arrow box holds a black triangle whose tip points the way its press
// scrolls: its rows across the bar grow from the tip towards the track.
TEST_F(PlatControls, ScrollBarArrowsPointTheWayTheyScroll)
{
    struct Case {
        const char* what;
        DWORD style;
        int w, h;
    } const cases[] = {{"vertical", SBS_VERT, 16, 100}, {"horizontal", SBS_HORZ, 120, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND bar = child("scrollbar", c.style, 10, 10, c.w, c.h);
        SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
        SetScrollPos(bar, SB_CTL, 5, TRUE);
        plat_test_run_until_idle();
        std::vector<BYTE> px;
        int w = 0, h = 0;
        ASSERT_EQ(plat_test_snapshot(bar, px, &w, &h), 1);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        const bool vertical = c.style == SBS_VERT;
        const int length = vertical ? h : w, thickness = vertical ? w : h;
        // Black pixels across the bar at each position along it.
        std::vector<int> across(static_cast<size_t>(length), 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (px[static_cast<size_t>(y) * w + x] == 1)
                    across[static_cast<size_t>(vertical ? y : x)]++;
        auto widths = [&](int from, int to) {
            std::vector<int> v;
            for (int a = from; a < to; a++)
                if (across[static_cast<size_t>(a)] > 0)
                    v.push_back(across[static_cast<size_t>(a)]);
            return v;
        };
        const std::vector<int> start = widths(0, thickness), end = widths(length - thickness, length);
        ASSERT_GE(start.size(), 2u);
        ASSERT_GE(end.size(), 2u);
        EXPECT_LT(start.front(), start.back()) << "tip towards the start";
        EXPECT_GT(end.front(), end.back()) << "tip towards the end";
        EXPECT_TRUE(std::is_sorted(start.begin(), start.end()));
        EXPECT_TRUE(std::is_sorted(end.rbegin(), end.rend()));
        // A quarter of the box on each side of the middle: five rows, the
        // widest half the bar's thickness and one.
        EXPECT_EQ(start, (std::vector<int>{1, 3, 5, 7, 9}));
        EXPECT_EQ(end, (std::vector<int>{9, 7, 5, 3, 1}));
        // Nothing black between the arrow boxes (the thumb and the track).
        EXPECT_TRUE(widths(thickness, length - thickness).empty());
        DestroyWindow(bar);
    }
}

class PlatMenus : public PlatControls {
protected:
    void SetUp() override
    {
        PlatControls::SetUp();
        bar = CreateMenu();
        HMENU file = CreateMenu();
        recent = CreateMenu();
        ASSERT_TRUE(AppendMenuA(recent, MF_STRING, 201, "Eins"));
        ASSERT_TRUE(AppendMenuA(recent, MF_STRING, 202, "Zwei"));
        ASSERT_TRUE(AppendMenuA(file, MF_STRING, 101, "Laden"));
        ASSERT_TRUE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Zuletzt"));
        ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, 103, "Drucken"));
        ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "Datei"));
        ASSERT_TRUE(AppendMenuA(bar, MF_STRING, 300, "Hilfe"));
        ASSERT_TRUE(SetMenu(parent, bar));
        plat_test_run_until_idle();
    }
    void click_point(POINT p)
    {
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
    }
    void click_bar(int index)
    {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_bar_item(parent, index, &p));
        click_point(p);
    }
    void click_item(int level, int index)
    {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_popup_item(level, index, &p));
        click_point(p);
    }
    HMENU bar = nullptr, recent = nullptr;
};

TEST_F(PlatMenus, ThreeLevelsAndPlainTitle)
{
    click_bar(0);
    EXPECT_EQ(plat_test_menu_open_levels(), 1);
    click_item(0, 1);  // "Zuletzt" opens its own pull-down
    EXPECT_EQ(plat_test_menu_open_levels(), 2);
    EXPECT_TRUE(g_commands.empty());
    click_item(1, 1);
    EXPECT_EQ(plat_test_menu_open_levels(), 0);
    EXPECT_EQ(g_commands, std::vector<int>{202});

    click_bar(1);  // a title without pull-down is a command of its own
    EXPECT_EQ(plat_test_menu_open_levels(), 0);
    EXPECT_EQ(g_commands, (std::vector<int>{202, 300}));

    click_bar(0);
    click_item(0, 0);
    EXPECT_EQ(g_commands.back(), 101);
}

// The item under the pointer is shown in navy over exactly the rows where a
// click chooses it: the 18 rows around the middle of each item.
TEST_F(PlatMenus, HotItemFillsTheRowsItsClickTakes)
{
    click_bar(0);
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        POINT c{};
        ASSERT_TRUE(plat_test_menu_popup_item(0, index, &c));
        plat_test_mouse_move(c.x, c.y);
        plat_test_run_until_idle();
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        ASSERT_EQ(plat_test_snapshot_rgb(nullptr, px, &w, &h), 1);
        int first = -1, last = -1;
        for (int y = c.y - 20; y <= c.y + 20; y++) {
            bool navy = false;
            for (int x = c.x - 20; x <= c.x + 20; x++)
                navy = navy || px[static_cast<size_t>(y) * w + x] == 0x000080;
            if (navy) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        EXPECT_EQ(first, c.y - 9);
        EXPECT_EQ(last, c.y + 8);
    }
}

TEST_F(PlatMenus, GrayedItemsAndClicksOutside)
{
    click_bar(0);
    click_item(0, 2);  // grayed: nothing, the pull-down stays
    EXPECT_EQ(plat_test_menu_open_levels(), 1);
    EXPECT_TRUE(g_commands.empty());
    click_point(POINT{900, 700});  // outside: every pull-down closes
    EXPECT_EQ(plat_test_menu_open_levels(), 0);
    EXPECT_TRUE(g_commands.empty());
    click_bar(0);
    click_bar(0);  // the same title again closes it
    EXPECT_EQ(plat_test_menu_open_levels(), 0);
}

// Esc closes the innermost pull-down and goes no further; with the last one
// the menu ends. However a menu closes (Esc, a click outside, a choice), the
// desktop is again exactly what it was, the bar's titles included; the keys
// after it reach the window again.
TEST_F(PlatMenus, EscAndClicksOutsideRestoreWhatTheMenuCovered)
{
    child("edit", 0, 10, 40, 200, 20, "Feld unter dem Menü");
    std::vector<BYTE> before, now;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_test_snapshot(nullptr, before, &w, &h));
    struct Case {
        const char* name;
        std::vector<int> levels;   // what to open: the title, then items that open pull-downs
        std::vector<int> escapes;  // open levels left after each Esc
        bool click_outside;
        bool choose;
    } cases[] = {
        {"Esc on one pull-down", {0}, {0}, false, false},
        {"Esc twice on two pull-downs", {0, 1}, {1, 0}, false, false},
        {"click outside two pull-downs", {0, 1}, {}, true, false},
        {"Esc, then a click outside", {0, 1}, {1}, true, false},
        {"a choice", {0}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_keys.clear();
        click_bar(c.levels[0]);
        for (size_t i = 1; i < c.levels.size(); i++)
            click_item(static_cast<int>(i) - 1, c.levels[i]);
        ASSERT_EQ(plat_test_menu_open_levels(), static_cast<int>(c.levels.size()));
        ASSERT_TRUE(plat_test_snapshot(nullptr, now, &w, &h));
        EXPECT_NE(now, before);
        for (int left : c.escapes) {
            key(VK_ESCAPE);
            EXPECT_EQ(plat_test_menu_open_levels(), left);
        }
        if (c.click_outside)
            click_point(POINT{900, 700});
        if (c.choose)
            click_item(0, 0);
        EXPECT_EQ(plat_test_menu_open_levels(), 0);
        EXPECT_TRUE(g_keys.empty()) << "Esc reached the window";
        ASSERT_TRUE(plat_test_snapshot(nullptr, now, &w, &h));
        EXPECT_EQ(now, before);
        key('A');
        EXPECT_EQ(g_keys, std::vector<int>{'A'});
    }
    EXPECT_EQ(g_commands, std::vector<int>{101});
}

// The window that carries the bar goes while a pull-down is open: the
// pull-downs go with it and give the mouse back.
TEST_F(PlatMenus, PullDownsCloseWithTheirWindow)
{
    click_bar(0);
    click_item(0, 1);
    ASSERT_EQ(plat_test_menu_open_levels(), 2);
    ASSERT_NE(GetCapture(), nullptr);
    DestroyWindow(parent);  // with the bar still set
    EXPECT_EQ(plat_test_menu_open_levels(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(plat_test_window_at(500, 400), nullptr);
    DestroyMenu(bar);
}

TEST_F(PlatMenus, PullDownsGoWithTheirBar)
{
    EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), "selbst"));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenu(parent), nullptr);
    EXPECT_FALSE(DestroyMenu(recent));
}

class PlatFileDialog : public PlatControls {
protected:
    OPENFILENAMEA ofn(char* file, DWORD size, char* title_buf, DWORD title_size)
    {
        OPENFILENAMEA o{};
        o.lStructSize = 76;
        o.hwndOwner = parent;
        o.lpstrFile = file;
        o.nMaxFile = size;
        o.lpstrFileTitle = title_buf;
        o.nMaxFileTitle = title_size;
        o.lpstrInitialDir = "c:\\bilder";
        o.lpstrTitle = "Bild laden";
        o.Flags = OFN_NONETWORKBUTTON;
        return o;
    }
};

TEST_F(PlatFileDialog, ScriptedAnswersAndTranscript)
{
    char file[64] = "c:\\bilder\\*.*";
    char name[16] = "";
    OPENFILENAMEA o = ofn(file, sizeof file, name, sizeof name);
    plat_test_filedlg_answer("c:\\bilder\\haus.tga");
    plat_test_filedlg_cancel();
    EXPECT_TRUE(GetOpenFileNameA(&o));
    EXPECT_STREQ(file, "c:\\bilder\\haus.tga");
    EXPECT_STREQ(name, "haus.tga");
    EXPECT_EQ(o.nFileOffset, 10);
    EXPECT_EQ(o.nFileExtension, 15);
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(GetOpenFileNameA(&o));  // headless without a script: Cancel
    const auto& t = plat_test_filedlg_transcript();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].title, "Bild laden");
    EXPECT_EQ(t[0].initial_dir, "c:\\bilder");
    EXPECT_EQ(t[0].file, "c:\\bilder\\*.*");
    EXPECT_EQ(t[0].flags, OFN_NONETWORKBUTTON);
    EXPECT_EQ(t[0].ok, 1);
    EXPECT_EQ(t[1].ok, 0);
}

TEST_F(PlatFileDialog, BuffersAreRespected)
{
    char file[12] = "x";
    char name[4] = "";
    OPENFILENAMEA o = ofn(file, sizeof file, name, sizeof name);
    plat_test_filedlg_answer("c:\\bilder\\langer_name.tga");
    EXPECT_FALSE(GetOpenFileNameA(&o));  // the path does not fit the program's buffer
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(file, "x");
    plat_test_filedlg_answer("c:\\a\\b.tga");
    EXPECT_TRUE(GetOpenFileNameA(&o));
    EXPECT_STREQ(file, "c:\\a\\b.tga");
    EXPECT_STREQ(name, "b.t");  // the title buffer is cut to its size
    plat_test_filedlg_answer("c:\\ab\xC3\xA4.t");
    EXPECT_TRUE(GetOpenFileNameA(&o));
    EXPECT_STREQ(name, "ab");  // ... never in the middle of a character
    o.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace

namespace {

// The dialog window worked through input: each call of the idle hook does
// the next step of g_steps.
std::vector<std::string> g_steps;
size_t g_step = 0;

void click_dialog(int x, int y)
{
    HWND d = FindWindowA("#filedlg", nullptr);
    ASSERT_TRUE(d);
    POINT p{x, y};
    ClientToScreen(d, &p);
    plat_test_click(p.x, p.y, 0);
}

// The dialog as it looked at a "snap" step, and where its client area lies.
std::vector<BYTE> g_dialog_px;
int g_dialog_w = 0, g_dialog_client_x = 0, g_dialog_client_y = 0;

void snap_dialog()
{
    HWND d = FindWindowA("#filedlg", nullptr);
    ASSERT_TRUE(d);
    int h = 0;
    ASSERT_EQ(plat_test_snapshot(d, g_dialog_px, &g_dialog_w, &h), 1);
    POINT origin{0, 0};
    ClientToScreen(d, &origin);
    RECT r{};
    GetWindowRect(d, &r);
    g_dialog_client_x = origin.x - r.left;
    g_dialog_client_y = origin.y - r.top;
}

int dialog_step()
{
    if (g_step >= g_steps.size())
        return 0;
    const std::string s = g_steps[g_step++];
    if (s == "snap")
        snap_dialog();
    else if (s == "ok")
        click_dialog(200, 250);
    else if (s == "cancel")
        click_dialog(280, 250);
    else if (s[0] == '#')
        click_dialog(12, 8 + (s[1] - '0') * 16 + 8);  // a list row
    else
        plat_test_type(s.c_str());
    return 1;
}

class PlatFileDialogWindow : public PlatControls {
protected:
    void SetUp() override
    {
        PlatControls::SetUp();
        char tmpl[] = "/tmp/qvl3_filedlg_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        for (const char* f : {"/b.txt", "/a.txt"})
            fclose(fopen((dir + f).c_str(), "w"));
        CreateDirectoryA((dir + "/sub").c_str(), nullptr);
        fclose(fopen((dir + "/sub/c.txt").c_str(), "w"));
        plat_test_filedlg_interactive(true);
        plat_test_set_idle_hook(dialog_step);
        g_step = 0;
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    BOOL run(char* file, DWORD size)
    {
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.hwndOwner = parent;
        o.lpstrFile = file;
        o.nMaxFile = size;
        o.lpstrInitialDir = dir.c_str();
        o.lpstrTitle = "Laden";
        BOOL r = GetOpenFileNameA(&o);
        EXPECT_EQ(FindWindowA("#filedlg", nullptr), nullptr);  // gone again
        EXPECT_TRUE(IsWindowEnabled(parent));
        return r;
    }
    std::string dir;
};

TEST_F(PlatFileDialogWindow, FolderThenFileThenOk)
{
    // Rows: "..", "sub\", "a.txt", "b.txt"; a second click on a folder enters it.
    g_steps = {"#1", "#1", "#1", "ok"};
    char file[256] = "*.*";
    ASSERT_TRUE(run(file, sizeof file));
    EXPECT_EQ(std::string(file), dir + "\\sub\\c.txt");
}

// ".." goes up one folder, also from a folder written with a trailing
// separator (as programs pass their folders).
TEST_F(PlatFileDialogWindow, UpFromAFolderWithTrailingSeparator)
{
    for (const std::string& start : {dir + "/sub/", dir + "\\sub\\", dir + "/sub"}) {
        g_steps = {"#0", "#0", "#2", "ok"};  // "..", entered; then "a.txt"
        g_step = 0;
        char file[256] = "*.*";
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.hwndOwner = parent;
        o.lpstrFile = file;
        o.nMaxFile = sizeof file;
        o.lpstrInitialDir = start.c_str();
        ASSERT_TRUE(GetOpenFileNameA(&o)) << start;
        EXPECT_EQ(std::string(file), dir + "\\a.txt") << start;
    }
}

// The dialog shows its buttons' labels whole and inside the buttons, and
// marks folders with a trailing "/" (a stroke rising to the right).
TEST_F(PlatFileDialogWindow, ButtonLabelsWholeAndFoldersMarkedWithSlash)
{
    g_steps = {"snap", "cancel"};
    char file[256] = "*.*";
    EXPECT_FALSE(run(file, sizeof file));
    ASSERT_FALSE(g_dialog_px.empty());
    auto black = [&](int cx, int cy) {
        size_t at = static_cast<size_t>(cy + g_dialog_client_y) * g_dialog_w + (cx + g_dialog_client_x);
        return at < g_dialog_px.size() && g_dialog_px[at] == 1;
    };
    // Text pixels inside each button (client coordinates of the dialog),
    // well clear of its frame on both sides.
    struct Button {
        const char* label;
        int left, top, right, bottom;
    } const buttons[] = {{"OK", 144, 240, 234, 264}, {"Abbrechen", 242, 240, 344, 264}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.label);
        int lo = 10000, hi = -1;
        for (int y = b.top + 2; y < b.bottom - 2; y++)
            for (int x = b.left + 1; x < b.right - 1; x++)
                if (black(x, y))
                    lo = std::min(lo, x), hi = std::max(hi, x);
        ASSERT_GE(hi, 0) << "no label";
        EXPECT_GE(lo, b.left + 3);
        EXPECT_LE(hi, b.right - 4);
        // Centred within a few pixels.
        EXPECT_LE(std::abs((lo - b.left) - (b.right - 1 - hi)), 3);
    }
    // The folder's name left of the buttons stays clear of them.
    for (int y = 240; y < 264; y++)
        for (int x = 138; x < 144; x++)
            EXPECT_FALSE(black(x, y)) << x << ", " << y;
    // Row 1 is "sub" and its marker: the marker is the rightmost glyph;
    // its topmost pixel stands right of its lowest one.
    const int row_top = 8 + 16, row_bottom = 8 + 32;
    int right = -1;
    for (int x = 8; x < 344; x++)
        for (int y = row_top; y < row_bottom; y++)
            if (black(x, y))
                right = std::max(right, x);
    ASSERT_GT(right, 8);
    int top_y = 1000, top_x = 0, low_y = -1, low_x = 0;
    for (int x = right - 5; x <= right; x++)
        for (int y = row_top; y < row_bottom; y++)
            if (black(x, y)) {
                if (y < top_y)
                    top_y = y, top_x = x;
                if (y > low_y)
                    low_y = y, low_x = x;
            }
    EXPECT_GT(top_x, low_x) << "a backslash, not a slash";
}

TEST_F(PlatFileDialogWindow, TypedNameAndCancel)
{
    g_steps = {"neu.txt\r"};  // Enter in the name field is OK
    char file[256] = "*.*";
    ASSERT_TRUE(run(file, sizeof file));
    EXPECT_EQ(std::string(file), dir + "\\neu.txt");
    g_steps = {"#2", "cancel"};
    g_step = 0;
    EXPECT_FALSE(run(file, sizeof file));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    g_steps = {"x\x1b"};  // Escape
    g_step = 0;
    EXPECT_FALSE(run(file, sizeof file));
    const auto& t = plat_test_filedlg_transcript();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].answer, dir + "\\neu.txt");
    EXPECT_EQ(t[1].ok, 0);
    // A long typed name arrives whole.
    std::string name(300, 'n');
    g_steps = {name + "\r"};
    g_step = 0;
    char big[1024] = "*.*";
    ASSERT_TRUE(run(big, sizeof big));
    EXPECT_EQ(std::string(big), dir + "\\" + name);
}

}  // namespace
