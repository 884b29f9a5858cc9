// The pop-up choice list at the mouse and the width of the widest label.
#include <algorithm>
#include <cstring>

#include "modeler/ui/ui_services.h"
#include "tests/tovak/tovak_fixture.h"

namespace {

const char* const k_labels[] = {"Kugel", "Quader", "Kegel"};

// What the idle hook does to the list once it waits: press a key on it.
int g_key = 0;
int g_list_x = -1, g_list_y = -1;

// Matches on the title alone, so it must stay the same "Wahl" that the tests pass to
// gui_popup_choice. Null means that no such list is open, which the first test also uses to check
// that the list is gone.
TwinWindow* open_list()
{
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (strcmp(w->title, "Wahl") == 0)
            return w;
    }
    return nullptr;
}

// Runs as the idle hook while gui_popup_choice waits, since that call returns only after the list
// has been answered. Without a list or a pending key it returns 0 and does nothing.
int answer_list()
{
    TwinWindow* list = open_list();
    if (!list || !g_key)
        return 0;
    // Read before the key is sent, because the key can end the list.
    g_list_x = list->x;
    g_list_y = list->y;
    twin_key_event(list, g_key);
    // One key per armed g_key: later idle calls find 0 and press nothing.
    g_key = 0;
    // Wakes the list's loop, which then sees that it ended.
    if (list->open && list->data && list->data->hwnd)
        PostMessageA(list->data->hwnd, WM_NULL, 0, 0);
    return 1;
}

class Choice : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        win = open_window(100, 80, 400, 300);
        g_list_x = g_list_y = -1;
        plat_test_set_idle_hook(answer_list);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        TovakTest::TearDown();
    }
    TwinWindow* win = nullptr;
};

TEST_F(Choice, KeyChoosesAndEscapeLeavesTheIndex)
{
    plat_test_mouse_move(100 + 40, 80 + 30);
    plat_test_run_until_idle();
    int mx = 0, my = 0;
    twin_mouse_pos(win, &mx, &my);

    // Keys count from 1, the index from 0: '2' gives index 1. Escape (27) returns 0 and leaves the
    // preset -5.
    struct Case {
        int key;
        int result;
        int index;
    } cases[] = {{'2', 1, 1}, {'3', 1, 2}, {27, 0, -5}};
    for (const Case& c : cases) {
        int index = -5;
        g_key = c.key;
        EXPECT_EQ(gui_popup_choice(win, "Wahl", 3, k_labels, &index, 0), c.result) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
        EXPECT_EQ(g_list_x, win->x + mx);
        EXPECT_EQ(g_list_y, win->y + my);
        EXPECT_FALSE(open_list());  // freed again
    }
}

TEST_F(Choice, NothingToChooseFails)
{
    int index = -5;
    // Armed so that a list opened by mistake would be answered instead of waiting.
    g_key = '1';
    EXPECT_EQ(gui_popup_choice(win, "Wahl", 0, k_labels, &index, 0), 0);
    EXPECT_EQ(gui_popup_choice(nullptr, "Wahl", 3, k_labels, &index, 0), 0);
    EXPECT_EQ(gui_popup_choice(win, "Wahl", 3, nullptr, &index, 0), 0);
    EXPECT_EQ(index, -5);
}

TEST_F(Choice, WidestLabelTimesFourThirdsAtLeastTheMinimum)
{
    int widest = 0;
    for (const char* l : k_labels) {
        int w = 0, h = 0;
        tdraw_text_size(win, l, &w, &h);
        widest = std::max(widest, w);
    }
    ASSERT_GT(widest, 3);
    // With a widest label of 30 pixels the second case expects 40, and in the third the minimum of
    // 60 wins. Without labels the minimum alone counts.
    struct Case {
        int count;
        int minimum;
        int expected;
    } cases[] = {{0, 17, 17}, {3, 0, widest * 4 / 3}, {3, widest * 2, widest * 2}};
    for (const Case& c : cases)
        EXPECT_EQ(gui_max_text_width(win, k_labels, c.count, c.minimum), c.expected) << c.count << " " << c.minimum;
}

}  // namespace
