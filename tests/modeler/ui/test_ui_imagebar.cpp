// Bars of picture buttons: cell geometry, the button under a point, clicks
// selecting and releasing, drawing, and the limits of the button count.
#include <string>
#include <vector>

#include "modeler/ui/ui_services.h"
#include "tests/tovak/tovak_fixture.h"

namespace {

// A 10 x 10 picture filled black.
const int16_t k_black_words[] = {1, 1, 0, 0, 9, 9};
const TwinPictureDescription k_black{10, 10, 1, 6, k_black_words};

std::vector<std::string> g_log;
ImageButtonBar* g_bar_to_free = nullptr;

void selected(int i) { g_log.push_back("select " + std::to_string(i)); }
void released(int i) { g_log.push_back("release " + std::to_string(i)); }
int window_down(TwinWindow*, int x, int)
{
    g_log.push_back("window " + std::to_string(x));
    return 0;
}
void select_frees(int i)
{
    g_log.push_back("frees " + std::to_string(i));
    bar_free(g_bar_to_free);
}

class ImageBar : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_log.clear();
        win = open_window(100, 100, 400, 300);
    }
    void TearDown() override
    {
        while (bar_all)
            bar_free(reinterpret_cast<ImageButtonBar*>(bar_all->data));
        TovakTest::TearDown();
    }
    uint8_t pixel(int x, int y)
    {
        uint8_t b = 0;
        tdraw_get_bytes(win, x, y, x, y, &b);
        return b;
    }
    // A horizontal bar of five buttons, cells of 20 x 17 from x = 11.
    ImageButtonBar* five(BarButtonFn select = selected)
    {
        const TwinPictureDescription* pictures[5] = {&k_black, nullptr, &k_black, nullptr, nullptr};
        return bar_new(win, 5, pictures, 10, 20, 119, 40, select, released, 0);
    }
    TwinWindow* win = nullptr;
};

TEST_F(ImageBar, CellsFromTheRectangleAndTheCount)
{
    const TwinPictureDescription* pictures[32] = {};
    struct Case {
        int count, x0, y0, x1, y1, vertical;
        bool made;
        int cell_w, cell_h;    // made by bar_new
        int reset_w, reset_h;  // after bar_set_rect to the same rectangle
    } cases[] = {
        {5, 10, 20, 119, 40, 0, true, 20, 17, 20, 17},
        {4, 0, 0, 30, 99, 1, true, 27, 23, 27, 24},
        {32, 0, 0, 32 * 12 + 1, 20, 0, true, 10, 17, 10, 17},
        {0, 0, 0, 100, 20, 0, false, 0, 0, 0, 0},
        {33, 0, 0, 500, 20, 0, false, 0, 0, 0, 0},
        {-1, 0, 0, 100, 20, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ImageButtonBar* bar = bar_new(win, c.count, pictures, c.x0, c.y0, c.x1, c.y1, nullptr, nullptr, c.vertical);
        ASSERT_EQ(bar != nullptr, c.made) << c.count;
        if (!bar)
            continue;
        EXPECT_EQ(bar->cell_width, c.cell_w) << c.count;
        EXPECT_EQ(bar->cell_height, c.cell_h) << c.count;
        EXPECT_EQ(bar->width, c.x1 - c.x0 + 1);
        EXPECT_EQ(bar->shown, 0);
        ASSERT_EQ(bar_set_rect(bar, c.x0, c.y0, c.x1, c.y1), 1);
        EXPECT_EQ(bar->cell_width, c.reset_w) << c.count;
        EXPECT_EQ(bar->cell_height, c.reset_h) << c.count;
        bar_free(bar);
    }
    EXPECT_EQ(bar_new(nullptr, 5, pictures, 0, 0, 100, 20, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(bar_all, nullptr);
}

// The button under a point: none within 2 pixels of the left or right edge
// or before the first picture, none past the last cell.
TEST_F(ImageBar, ButtonUnderAPoint)
{
    ImageButtonBar* h = five();
    ASSERT_TRUE(h);
    struct Case {
        int x, y, index;
    } cases[] = {{11, 30, -1}, {12, 30, -1}, {13, 30, 0},   {33, 30, 0},
                 {34, 30, 1},  {116, 30, 4}, {117, 30, -1}, {119, 30, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(bar_index_at(h, c.x, c.y), c.index) << c.x;
    EXPECT_EQ(bar_hit(h, 10, 20), 1);
    EXPECT_EQ(bar_hit(h, 119, 40), 1);
    EXPECT_EQ(bar_hit(h, 120, 40), 0);
    EXPECT_EQ(bar_hit(h, 50, 19), 0);

    // Vertical: 4 cells of 23 rows from y = 1.
    ImageButtonBar* v = bar_new(win, 4, nullptr, 200, 0, 230, 99, nullptr, nullptr, 1);
    ASSERT_TRUE(v);
    struct VCase {
        int x, y, index;
    } vcases[] = {{215, 1, -1}, {215, 2, -1}, {215, 3, 0}, {215, 26, 0}, {215, 27, 1}, {215, 98, 3}, {201, 50, -1}};
    for (const VCase& c : vcases)
        EXPECT_EQ(bar_index_at(v, c.x, c.y), c.index) << c.y;
}

// A click selects an up button and releases a down one; bar_select and
// bar_toggle only change a button in their direction. Hidden bars take no
// clicks, and the window's handlers go with its last bar.
TEST_F(ImageBar, ClicksSelectAndRelease)
{
    ImageButtonBar* bar = five();
    ASSERT_TRUE(bar);
    twin_button_event(win, 40, 30, TWIN_LEFT_DOWN);  // hidden: not taken
    EXPECT_TRUE(g_log.empty());
    bar_show(bar);
    struct Step {
        int x;
        const char* logged;  // or none
        int state1;
    } steps[] = {{11, nullptr, 0}, {40, "select 1", 1}, {40, "release 1", 0}, {118, nullptr, 0}};
    for (const Step& s : steps) {
        g_log.clear();
        twin_button_event(win, s.x, 30, TWIN_LEFT_DOWN);
        twin_button_event(win, s.x, 30, TWIN_LEFT_UP);
        EXPECT_EQ(g_log, s.logged ? std::vector<std::string>{s.logged} : std::vector<std::string>{}) << s.x;
        EXPECT_EQ(bar->state[1], s.state1) << s.x;
    }
    g_log.clear();
    bar_toggle(bar, 2);  // up: nothing
    bar_select(bar, 2);
    bar_select(bar, 2);  // down already: nothing
    bar_toggle(bar, 2);
    bar_select(bar, 5);  // no such button
    EXPECT_EQ(g_log, (std::vector<std::string>{"select 2", "release 2"}));

    bar_select(bar, 3);
    const TwinPictureDescription* none[5] = {};
    ASSERT_EQ(bar_set_pictures(bar, none), 1);
    EXPECT_EQ(bar->state[3], 0);

    ImageButtonBar* second = bar_new(win, 2, nullptr, 10, 100, 60, 120, selected, released, 0);
    ASSERT_TRUE(second);
    bar_free(bar);
    EXPECT_NE(win->data->left_down_handlers, nullptr);
    bar_free(second);
    EXPECT_EQ(win->data->left_down_handlers, nullptr);
    EXPECT_EQ(win->data->left_up_handlers, nullptr);
}

// A press on a shown bar is taken by the bar; a press beside it goes on to
// the window's own handler.
TEST_F(ImageBar, PressOnABarIsNotPassedOn)
{
    ASSERT_EQ(twin_add_mouse_handler(win, TWIN_LEFT_DOWN, window_down), 1);
    ImageButtonBar* bar = five();
    ASSERT_TRUE(bar);
    bar_show(bar);
    for (int x : {40, 200}) {
        twin_button_event(win, x, 30, TWIN_LEFT_DOWN);
        twin_button_event(win, x, 30, TWIN_LEFT_UP);
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"select 1", "window 200"}));
    twin_remove_mouse_handler(win, TWIN_LEFT_DOWN, window_down);
}

// Buttons are boxes drawn raised or pressed, each with its picture scaled
// into the cell at +2, +2; a button without picture shows none.
TEST_F(ImageBar, DrawsBoxesAndScaledPictures)
{
    ImageButtonBar* bar = five();
    ASSERT_TRUE(bar);
    bar_redraw(bar);  // hidden: draws nothing
    EXPECT_NE(pixel(14, 24), tdraw_black_color(win));
    bar_show(bar);
    int black = tdraw_black_color(win);
    // Button 0 (from x 11) and button 2 (from x 53) carry the picture, scaled to 17 x 14
    // from +2, +2; button 1 has none.
    EXPECT_EQ(pixel(13, 23), black);
    EXPECT_EQ(pixel(13 + 15, 23 + 12), black);  // 9 of 10 scaled to 15 of 17, 12 of 14
    EXPECT_EQ(pixel(55 + 8, 30), black);
    EXPECT_NE(pixel(32 + 8, 30), black);

    std::vector<uint8_t> raised(21 * 18), pressed(21 * 18);
    tdraw_get_bytes(win, 32, 21, 52, 38, raised.data());
    bar_select(bar, 1);
    tdraw_get_bytes(win, 32, 21, 52, 38, pressed.data());
    EXPECT_NE(raised, pressed);
    bar_toggle(bar, 1);
    tdraw_get_bytes(win, 32, 21, 52, 38, pressed.data());
    EXPECT_EQ(raised, pressed);
}

// Showing a bar clears its whole rectangle first: what stood beneath the
// edges and past the last cell (x 115 to 119) is gone, also in a bar wider
// than it is high; the window beside the bar is left as it was.
TEST_F(ImageBar, ShowingClearsTheWholeRectangle)
{
    ImageButtonBar* bar = five();
    ASSERT_TRUE(bar);
    const int black = tdraw_black_color(win);
    tdraw_set_color(win, black);
    tdraw_fill_rect(win, 0, 0, 150, 60);
    bar_show(bar);
    const int background = tdraw_background_color(win);
    struct Case {
        int x, y, colour;
    } cases[] = {
        {10, 20, background},  {10, 40, background},  {115, 30, background},
        {119, 20, background}, {119, 40, background}, {117, 40, background},
        {120, 30, black},      {50, 41, black},       {9, 30, black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// A select callback that frees its own bar: the click ends there.
TEST_F(ImageBar, CallbackMayFreeItsBar)
{
    g_bar_to_free = five(select_frees);
    ASSERT_TRUE(g_bar_to_free);
    bar_show(g_bar_to_free);
    twin_button_event(win, 40, 30, TWIN_LEFT_DOWN);
    twin_button_event(win, 40, 30, TWIN_LEFT_UP);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frees 1"}));
    EXPECT_EQ(bar_all, nullptr);
}

}  // namespace
