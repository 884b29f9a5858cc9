// MessageBoxA: the headless answers with scripts and transcript, and the box
// as a modal window of the layer worked through mouse and keys.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "platform/wm_state.h"

namespace {

// Messages the program's own windows received.
std::vector<UINT> g_input;

LRESULT app_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((msg >= WM_KEYDOWN && msg <= WM_CHAR) || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE ||
        msg == WM_NCLBUTTONDOWN)
        g_input.push_back(msg);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// While a box waits, each call of the idle hook does the next step.
std::vector<std::function<void()>> g_steps;
size_t g_step = 0;

int box_step()
{
    if (g_step >= g_steps.size())
        return 0;
    g_steps[g_step++]();
    return 1;
}

void press(int answer)
{
    POINT p{};
    ASSERT_TRUE(plat_test_msgbox_button(answer, &p)) << "no button for " << answer;
    plat_test_click(p.x, p.y, 0);
}

void key(int vk) { plat_test_key(vk, vk == VK_RETURN ? '\r' : vk == VK_ESCAPE ? 27 : 0); }

class PlatMsgBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        g_input.clear();
        g_steps.clear();
        g_step = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = app_proc;
        wc.lpszClassName = "app";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main_win = CreateWindowExA(0, "app", "Haupt", WS_CAPTION | WS_SYSMENU, 10, 10, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        field = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 22, main_win, nullptr,
                                nullptr, nullptr);
        other = CreateWindowExA(0, "app", "Neben", WS_CAPTION | WS_SYSMENU, 600, 400, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(main_win && field && other);
        ShowWindow(other, SW_SHOWNORMAL);
        ShowWindow(main_win, SW_SHOWNORMAL);
        SetFocus(field);
        plat_test_run_until_idle();
        g_input.clear();
        plat_test_msgbox_windows(true);
        plat_test_set_idle_hook(box_step);
    }
    void TearDown() override { plat_test_set_idle_hook(nullptr); }
    // Runs one box; afterwards it is gone and every window takes input again.
    int box(UINT style, const char* text = "Weiter?", HWND owner = nullptr)
    {
        g_step = 0;
        int r = MessageBoxA(owner, text, "Frage", style);
        EXPECT_EQ(plat_test_msgbox_window(), nullptr);
        EXPECT_EQ(FindWindowA("#msgbox", nullptr), nullptr);
        EXPECT_TRUE(IsWindowEnabled(main_win));
        EXPECT_TRUE(IsWindowEnabled(other));
        return r;
    }
    HWND main_win = nullptr, field = nullptr, other = nullptr;
};

TEST(PlatMsgBoxHeadless, AnswersWithoutWindowScriptedFirstAndRecordsEverything)
{
    plat_test_reset();
    struct Case {
        UINT style;
        int answer;
    };
    const Case cases[] = {{MB_OK, IDOK},          {MB_OKCANCEL, IDOK},        {MB_YESNO, IDNO},
                          {MB_YESNOCANCEL, IDNO}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "t", "T", c.style), c.answer) << c.style;
    plat_test_msgbox_answer(IDYES);
    plat_test_msgbox_answer(IDCANCEL);
    plat_test_msgbox_windows(true);  // scripts come before the window
    EXPECT_EQ(MessageBoxA(nullptr, "eins", "Frage", MB_YESNO | MB_TASKMODAL), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "zwei", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(FindWindowA("#msgbox", nullptr), nullptr);
    const auto& t = plat_test_msgbox_transcript();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[6].title, "Frage");
    EXPECT_EQ(t[6].text, "eins");
    EXPECT_EQ(t[6].style, MB_YESNO | MB_TASKMODAL);
    EXPECT_EQ(t[6].answer, IDYES);
    EXPECT_EQ(t[7].title, "Error");
    plat_test_reset();  // the window switch is off again
    EXPECT_EQ(MessageBoxA(nullptr, "t", "T", MB_YESNO), IDNO);
}

TEST_F(PlatMsgBox, WindowShowsCaptionAndTextCentredAndIsSaved)
{
    HWND seen = nullptr;
    g_steps = {[&] {
        seen = plat_test_msgbox_window();
        ASSERT_TRUE(seen);
        EXPECT_EQ(GetActiveWindow(), seen);
        EXPECT_EQ(GetFocus(), seen);
        EXPECT_EQ(plat_test_window_at(200, 200), main_win);  // the box is small and in the middle
        char caption[64] = {0};
        GetWindowTextA(seen, caption, sizeof caption);
        EXPECT_STREQ(caption, "Frage");
        RECT r{};
        GetWindowRect(seen, &r);
        EXPECT_LE(std::abs((r.left + r.right) / 2 - 512), 1);
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 384), 1);
        std::vector<BYTE> px;
        int w = 0, h = 0;
        ASSERT_TRUE(plat_test_snapshot(seen, px, &w, &h));
        EXPECT_EQ(w, r.right - r.left);
        // The text line (client top + 12, in the first line height) holds
        // black pixels; the band between text and buttons holds none.
        RECT c{};
        GetClientRect(seen, &c);
        POINT org{0, 0};
        ClientToScreen(seen, &org);
        int cx = org.x - r.left, cy = org.y - r.top;
        int black_text = 0, black_gap = 0;
        for (int y = cy + 12; y < cy + 28; ++y)
            for (int x = cx + 12; x < w - 12; ++x)
                black_text += px[static_cast<size_t>(y * w + x)] == 1;
        for (int y = cy + 2; y < cy + 10; ++y)
            for (int x = cx; x < cx + c.right; ++x)
                black_gap += px[static_cast<size_t>(y * w + x)] == 1;
        EXPECT_GT(black_text, 20);
        EXPECT_EQ(black_gap, 0);
        std::string file = ::testing::TempDir() + "qvl3_msgbox.bmp";
        EXPECT_TRUE(plat_test_write_bmp(file.c_str(), nullptr));
        EXPECT_EQ(remove(file.c_str()), 0);
        press(IDYES);
    }};
    EXPECT_EQ(box(MB_YESNO | MB_TASKMODAL, "Soll die Szene gespeichert werden?"), IDYES);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(GetActiveWindow(), main_win);  // back where it was
    EXPECT_EQ(GetFocus(), field);
    const auto& t = plat_test_msgbox_transcript();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "Soll die Szene gespeichert werden?");
    EXPECT_EQ(t[0].style, MB_YESNO | MB_TASKMODAL);
    EXPECT_EQ(t[0].answer, IDYES);
}

TEST_F(PlatMsgBox, EachButtonOfEachStyleAnswersItsCode)
{
    struct Case {
        UINT style;
        std::vector<int> buttons;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        for (int answer : c.buttons) {
            g_steps = {[answer] { press(answer); }};
            EXPECT_EQ(box(c.style), answer) << "style " << c.style;
            ++count;
        }
        // Only the style's buttons are there.
        int expected = static_cast<int>(c.buttons.size());
        g_steps = {[&c, expected] {
            int found = 0;
            POINT p{};
            for (int a : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
                found += plat_test_msgbox_button(a, &p);
            EXPECT_EQ(found, expected);
            press(c.buttons[0]);
        }};
        box(c.style);
        ++count;
    }
    EXPECT_EQ(plat_test_msgbox_transcript().size(), count);
    EXPECT_EQ(plat_test_msgbox_transcript().back().answer, IDABORT);
}

TEST_F(PlatMsgBox, PressAndReleaseMustMeetOnTheSameButton)
{
    g_steps = {[] {
                   POINT yes{}, no{};
                   ASSERT_TRUE(plat_test_msgbox_button(IDYES, &yes));
                   ASSERT_TRUE(plat_test_msgbox_button(IDNO, &no));
                   plat_test_mouse_down(yes.x, yes.y, 0);
                   plat_test_mouse_up(no.x, no.y, 0);  // slid off: no answer
               },
               [] { press(IDNO); }};
    EXPECT_EQ(box(MB_YESNO), IDNO);
    EXPECT_EQ(g_step, 2u);
}

TEST_F(PlatMsgBox, KeysEnterEscapeAndFocusMoves)
{
    struct Case {
        UINT style;
        std::vector<int> keys;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, {VK_RETURN}, IDOK},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL, {VK_RETURN}, IDOK},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO, {VK_ESCAPE}, IDNO},
        {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
        {MB_YESNO, {VK_TAB, VK_TAB, VK_SPACE}, IDYES},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_LEFT, VK_RETURN}, IDCANCEL},
        {MB_RETRYCANCEL, {VK_RETURN}, IDRETRY},
        {MB_RETRYCANCEL, {VK_RIGHT, VK_RETURN}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {VK_ESCAPE, VK_RETURN}, IDABORT},  // no way out by Escape here
    };
    for (const Case& c : cases) {
        g_steps.clear();
        for (int k : c.keys)
            g_steps.push_back([k] { key(k); });
        EXPECT_EQ(box(c.style), c.answer) << "style " << c.style << ", keys " << c.keys.size();
        EXPECT_EQ(g_step, c.keys.size());
    }
    // Closing the window is the same as Escape; where Escape does nothing, so does closing.
    g_steps = {[] { PostMessageA(plat_test_msgbox_window(), WM_CLOSE, 0, 0); }};
    EXPECT_EQ(box(MB_OKCANCEL), IDCANCEL);
    g_steps = {[] { PostMessageA(plat_test_msgbox_window(), WM_CLOSE, 0, 0); }, [] { press(IDRETRY); }};
    EXPECT_EQ(box(MB_ABORTRETRYIGNORE), IDRETRY);
    EXPECT_TRUE(g_input.empty());
}

TEST_F(PlatMsgBox, OtherWindowsGetNoInputWhileItRuns)
{
    g_steps = {[&] {
                   EXPECT_FALSE(IsWindowEnabled(main_win));
                   EXPECT_FALSE(IsWindowEnabled(other));
                   POINT f{20, 10};
                   ClientToScreen(field, &f);
                   plat_test_click(f.x, f.y, 0);  // the entry field of a disabled window
                   plat_test_click(200, 200, 0);  // the window itself
                   plat_test_click(700, 450, 0);  // the other window
                   plat_test_click(100, 15, 0);   // a caption
                   plat_test_type("abc");         // keys
               },
               [&] {
                   EXPECT_EQ(GetActiveWindow(), plat_test_msgbox_window());
                   key(VK_RETURN);
               }};
    EXPECT_EQ(box(MB_OK), IDOK);
    EXPECT_TRUE(g_input.empty());
    char text[16] = "x";
    GetWindowTextA(field, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Afterwards the windows take input again.
    plat_test_click(200, 200, 0);
    plat_test_run_until_idle();
    EXPECT_FALSE(g_input.empty());
}

TEST_F(PlatMsgBox, AnOwnedBoxDisablesOnlyItsOwnerUnlessTaskModal)
{
    g_steps = {[&] {
        EXPECT_FALSE(IsWindowEnabled(main_win));
        EXPECT_TRUE(IsWindowEnabled(other));
        press(IDOK);
    }};
    EXPECT_EQ(box(MB_OK, "x", field), IDOK);  // a child as owner stands for its window
    g_steps = {[&] {
        EXPECT_FALSE(IsWindowEnabled(main_win));
        EXPECT_FALSE(IsWindowEnabled(other));
        press(IDOK);
    }};
    EXPECT_EQ(box(MB_OK | MB_TASKMODAL, "x", main_win), IDOK);
    // A window the program disabled itself stays disabled.
    EnableWindow(other, FALSE);
    g_steps = {[] { press(IDOK); }};
    g_step = 0;
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), IDOK);
    EXPECT_FALSE(IsWindowEnabled(other));
}

// While a box waits, windows its loop shows or brings forward (a timer of
// the program reopening its windows, say) stay behind it and get no input;
// a second box comes in front of the first. The box is never left hidden.
TEST_F(PlatMsgBox, StaysInFrontOfWindowsShownWhileItWaits)
{
    HWND reopened = nullptr, first = nullptr;
    auto front = [] { return wm_desktop().zorder.front(); };
    g_steps = {[&] {
                   HWND box = plat_test_msgbox_window();
                   ASSERT_EQ(front(), box);
                   reopened = CreateWindowExA(0, "app", "Neu", WS_CAPTION | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                              nullptr, nullptr, nullptr);
                   ShowWindow(other, SW_SHOWNORMAL);
                   SetForegroundWindow(main_win);
                   EXPECT_EQ(front(), box);
                   EXPECT_EQ(GetActiveWindow(), box);
                   EXPECT_FALSE(IsWindowEnabled(reopened));
                   plat_test_click(400, 300, 0);  // on the new window
               },
               [&] {
                   first = plat_test_msgbox_window();
                   MessageBoxA(nullptr, "Zweite", "Meldung", MB_OK | MB_TASKMODAL);
               },
               [&] {
                   EXPECT_NE(plat_test_msgbox_window(), first);
                   EXPECT_EQ(front(), plat_test_msgbox_window());
                   key(VK_RETURN);
               },
               [&] {
                   EXPECT_EQ(front(), first);
                   key(VK_RETURN);
               }};
    EXPECT_EQ(box(MB_OK | MB_TASKMODAL), IDOK);
    EXPECT_TRUE(g_input.empty());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(IsWindowEnabled(reopened));
}

TEST_F(PlatMsgBox, LongTextWrapsWithinTheDesktop)
{
    RECT one{}, many{}, word{};
    auto measure = [](RECT* r) {
        return [r] {
            GetWindowRect(plat_test_msgbox_window(), r);
            press(IDOK);
        };
    };
    g_steps = {measure(&one)};
    box(MB_OK, "Kurz.");
    std::string words;
    for (int i = 0; i < 80; ++i)
        words += "Wort ";
    g_steps = {measure(&many)};
    box(MB_OK, (words + "\nEnde\r\nletzte Zeile").c_str());
    std::string umlauts;
    for (int i = 0; i < 400; ++i)
        umlauts += "ä";  // one word far wider than a line, two bytes a character
    g_steps = {measure(&word)};
    box(MB_OK, umlauts.c_str());
    int one_h = one.bottom - one.top;
    EXPECT_LE(many.right - many.left, 1024 * 5 / 8 + 40);
    EXPECT_GT(many.right - many.left, 1024 / 2);
    EXPECT_GE(many.bottom - many.top, one_h + 4 * 12);  // several lines more
    EXPECT_LE(word.right - word.left, 1024 * 5 / 8 + 40);
    EXPECT_GT(word.bottom - word.top, one_h);
    EXPECT_GE(word.left, 0);
    EXPECT_GE(word.top, 0);
    // A text with more lines than the desktop holds still fits on it.
    std::string tall;
    for (int i = 0; i < 200; ++i)
        tall += "Zeile\n";
    RECT big{};
    g_steps = {measure(&big)};
    box(MB_OK, tall.c_str());
    EXPECT_GE(big.top, 0);
    EXPECT_LE(big.bottom, 768);
}

}  // namespace

// SIGINT or SIGTERM while a box waits: the close request reaches the box on
// top, and the box must not take it for its own close and let the program go
// on. It goes without an answer, and the quit that ends the program's own
// loop is posted. In a child process: the signal stays noted for good.
TEST_F(PlatMsgBox, ASignalEndsTheBoxAndThenTheProgram)
{
    struct Case {
        UINT style;
        int signal;
    } cases[] = {{MB_OK, SIGTERM}, {MB_YESNO, SIGINT}, {MB_OKCANCEL, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EXIT(
            {
                plat_install_close_signals();
                g_steps = {[&] { raise(c.signal); }};
                int answer = box(c.style);
                MSG m{};
                bool quit = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT;
                if (answer != 0)
                    fprintf(stderr, "answered %d\n", answer);
                if (!quit)
                    fprintf(stderr, "no quit posted\n");
                exit(answer == 0 && quit && !::testing::Test::HasFailure() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
