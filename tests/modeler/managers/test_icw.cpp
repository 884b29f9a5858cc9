// The icon-window engine driven headless: icons of types, tool buttons and
// their widths, right-button selection and the rubber band, and the drops
// that call the owner back.
#include <string>
#include <vector>

#include "modeler/managers/icw.h"
#include "platform/presenter.h"
#include "modeler/ui/ui_services.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace {

std::vector<std::string> g_log;
IconWindow* g_current_seen = nullptr;

int accept_small(intptr_t d) { return d < 10; }
int accept_even(intptr_t d) { return d % 2 == 0; }
const char* label(intptr_t d)
{
    static std::string s;
    s = "Objekt" + std::to_string(d);
    return s.c_str();
}
void dropped(intptr_t a, intptr_t b)
{
    g_current_seen = icw_current();
    g_log.push_back("drop " + std::to_string(a) + " on " + std::to_string(b));
}
void tool_click() { g_log.push_back("click"); }
void tool_object(intptr_t o)
{
    g_current_seen = icw_current();
    g_log.push_back("object " + std::to_string(o));
}
void tool_position(int, int) { g_log.push_back("position"); }
std::vector<int> g_pre_draw_rect;
int record_pre_draw(IconWindow*, int x0, int y0, int x1, int y1)
{
    g_pre_draw_rect = {x0, y0, x1, y1};
    return 1;
}

class IconWindows : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_log.clear();
        g_current_seen = nullptr;
        win = open_window(50, 50, 600, 400);
        dnd_init();
        icw_init();
        iw = icw_create("Probe", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(iw);
        ASSERT_EQ(icw_open_window(iw, win), 1);
        ASSERT_TRUE(icw_add_type(iw, accept_small, nullptr, nullptr, label, dropped, nullptr));
        ASSERT_TRUE(icw_add_type(iw, accept_even, nullptr, nullptr, label, nullptr, nullptr));
        ASSERT_EQ(icw_open(iw), 1);
    }
    void TearDown() override
    {
        icw_destroy_all();
        dnd_exit();
        TovakTest::TearDown();
    }
    // An icon of d at (x, y).
    void place(intptr_t d, int x, int y)
    {
        ASSERT_EQ(icw_add_object(iw, d), 1);
        ASSERT_EQ(icw_move_icon(iw, d, x, y), 1);
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        twin_button_event(win, x0, y0, TWIN_LEFT_DOWN);
        twin_move_event(win, x1, y1);
        twin_button_event(win, x1, y1, TWIN_LEFT_UP);
    }
    void right_click(int x0, int y0, int x1, int y1)
    {
        twin_button_event(win, x0, y0, TWIN_RIGHT_DOWN);
        twin_button_event(win, x1, y1, TWIN_RIGHT_UP);
    }
    bool selected(intptr_t d) { return list_find(d, icw_get_selection(iw)) != nullptr; }
    std::vector<uint8_t> pixels(int x0, int y0, int x1, int y1)
    {
        std::vector<uint8_t> px(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        tdraw_get_bytes(win, x0, y0, x1, y1, px.data());
        return px;
    }
    TwinWindow* win = nullptr;
    IconWindow* iw = nullptr;
};

// The first type that accepts an object takes its icon, once; objects no
// type accepts get none; a closed window keeps icons and places.
TEST_F(IconWindows, IconsGoToTheFirstAcceptingTypeOnce)
{
    EXPECT_EQ(icw_add_object(iw, 4), 1);  // both types accept 4
    EXPECT_EQ(icw_add_object(iw, 4), 1);
    EXPECT_EQ(icw_add_object(iw, 13), 0);
    EXPECT_EQ(icw_add_object(iw, 12), 1);
    auto* first = reinterpret_cast<IconType*>(iw->types->data);
    auto* second = reinterpret_cast<IconType*>(iw->types->next->data);
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(reinterpret_cast<Icon*>(second->icons->data)->data, 12);

    // Measured from the label when the type has no size callback.
    int tw = 0, th = 0, w = 0, h = 0;
    tdraw_text_size(win, "Objekt4", &tw, &th);
    ASSERT_EQ(icw_get_icon_size(iw, 4, &w, &h), 1);
    EXPECT_EQ(w, tw * 4 / 3);
    EXPECT_EQ(h, th * 4 / 3);
    EXPECT_EQ(icw_get_icon_size(iw, 13, &w, &h), 0);

    // New icons do not overlap and lie below the tool row.
    int x4, y4, x12, y12;
    icw_get_icon_pos(iw, 4, &x4, &y4);
    icw_get_icon_pos(iw, 12, &x12, &y12);
    EXPECT_GE(y4, iw->icon_top);
    EXPECT_TRUE(x12 >= x4 + w || y12 >= y4 + h);

    icw_move_icon(iw, 4, 200, 150);
    icw_close(iw);
    EXPECT_EQ(icw_is_open(iw), 0);
    EXPECT_EQ(icw_add_object(iw, 6), 1);
    icw_open(iw);
    int x, y;
    ASSERT_EQ(icw_get_icon_pos(iw, 4, &x, &y), 1);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(icw_get_icon_pos(iw, 6, &x, &y), 1);

    EXPECT_EQ(icw_remove_object(iw, 4), 1);
    EXPECT_EQ(icw_remove_object(iw, 4), 0);
    EXPECT_EQ(first->count, 1);  // 6 is left
    EXPECT_EQ(reinterpret_cast<Icon*>(first->icons->data)->data, 6);
}

// Tool names keep 31 characters; after equalising every button of every
// icon window is as wide as the widest name's button.
TEST_F(IconWindows, ToolNamesAndEqualWidths)
{
    std::string long_name(40, 'W');
    IconToolButton* a = icw_add_tool(iw, "Info", tool_click, nullptr, nullptr);
    IconToolButton* b = icw_add_tool(iw, long_name.c_str(), tool_click, tool_object, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::string(b->name), long_name.substr(0, 31));
    EXPECT_EQ(a->kind, 3);
    EXPECT_EQ(b->kind, 2);

    IconWindow* other = icw_create("Zweites", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    TwinWindow* win2 = open_window(700, 50, 200, 200);
    ASSERT_EQ(icw_open_window(other, win2), 1);
    IconToolButton* c = icw_add_tool(other, "Del", tool_click, tool_object, nullptr);
    ASSERT_TRUE(c);

    int tw = 0, th = 0;
    tdraw_text_size(win, b->name, &tw, &th);
    int widest = tw * 6 / 5 + 13;
    EXPECT_EQ(b->width, widest);
    EXPECT_EQ(b->height, th * 7 / 6 + 5);
    EXPECT_LT(a->width, widest);
    icw_equalise_tools();
    for (IconToolButton* t : {a, b, c})
        EXPECT_EQ(t->width, widest) << t->name;
}

// A tool button's name, descenders included, stands inside its face: clear
// of the top frame and ending above the face's bottom edge, with a free row
// between, for both kinds of button; the face has its edges.
TEST_F(IconWindows, ToolNamesStandInsideTheirFaces)
{
    const struct {
        const char* name;
        bool draggable;  // kind 2; else kind 3
    } rows[] = {{"Seq", true}, {"Seq", false}, {"Info", true}, {"jpg", false}};
    for (const auto& row : rows) {
        icw_add_tool(iw, row.name, tool_click, row.draggable ? tool_object : nullptr, nullptr);
    }
    ASSERT_EQ(icw_relayout(iw, 1, 0, 0, 0, 0), 1);
    int w = 0, h = 0;
    const BYTE* px = plat_window_buffer(win->data->hwnd, &w, &h);
    ASSERT_TRUE(px);
    const int ink = tdraw_text_color(win);
    for (ListNode* n = iw->tools; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        const int x0 = t->x, y0 = t->y, x1 = t->x + t->width - 4, y1 = t->y + t->height - 4;
        int first = -1, last = -1;
        for (int y = y0 + 2; y <= y1 - 2; y++)
            for (int x = x0 + 4; x <= x1 - 2; x++)
                if (px[size_t(y) * w + x] == ink) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        SCOPED_TRACE(std::string(t->name) + " kind " + std::to_string(t->kind));
        ASSERT_GE(first, 0) << "name not drawn";
        EXPECT_GT(first, y0 + 2);
        EXPECT_LT(last, y1 - 2);
        // The face is edged on the left and right: a box for a button that
        // is only clicked, an outline with its shadow for one that is dragged.
        const int background = tdraw_background_color(win), middle = (y0 + y1) / 2;
        const int right = t->kind == 2 ? x1 : x1 + 3;
        EXPECT_NE(px[size_t(middle) * w + x0], background);
        EXPECT_NE(px[size_t(middle) * w + right], background);
    }
}

// A right release under 4 pixels from the press toggles the icons under it;
// 4 pixels away it toggles nothing.
TEST_F(IconWindows, RightClickTogglesOnlyCloseToThePress)
{
    place(2, 100, 200);
    int w, h;
    icw_get_icon_size(iw, 2, &w, &h);
    struct Case {
        int dx, dy;
        bool selected_after;
    } cases[] = {{0, 0, true}, {3, 3, false}, {4, 0, false}, {0, 4, false}, {-3, 0, true}};
    for (const Case& c : cases) {
        right_click(105, 205, 105 + c.dx, 205 + c.dy);
        if (treq_value_bar_active())
            plat_test_key(0x1B, 'q');  // a rubber band started: cancel it
        twin_key_event(win, 'q');
        EXPECT_EQ(selected(2), c.selected_after) << c.dx << " " << c.dy;
    }
}

// A right click on free space starts a rubber band; it selects the icons
// wholly inside it and no others.
TEST_F(IconWindows, RubberBandSelectsIconsWhollyInside)
{
    place(2, 200, 200);
    place(4, 280, 300);  // reaches out of the band
    place(6, 400, 200);  // outside
    right_click(250, 230, 250, 230);
    ASSERT_TRUE(treq_value_bar_active());
    twin_move_event(win, 320, 310);
    twin_button_event(win, 320, 310, TWIN_RIGHT_DOWN);
    twin_button_event(win, 320, 310, TWIN_RIGHT_UP);
    EXPECT_FALSE(treq_value_bar_active());
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(4));
    EXPECT_FALSE(selected(6));
}

// Tool buttons dropped on free space: up to 5 pixels away a click, farther
// the position callback; on an icon the object callback.
TEST_F(IconWindows, ToolButtonDrops)
{
    IconToolButton* t = icw_add_tool(iw, "Dup", tool_click, tool_object, tool_position);
    ASSERT_TRUE(t);
    icw_relayout(iw, 1, 0, 0, 0, 0);
    int x = t->x + 5, y = t->y + 5;
    struct Case {
        int dx, dy;
        const char* log;
    } cases[] = {{5, 0, "click"}, {3, 2, "click"}, {6, 0, "position"}, {0, 40, "position"}};
    for (const Case& c : cases) {
        g_log.clear();
        drag(x, y, x + c.dx, y + c.dy);
        ASSERT_EQ(g_log.size(), 1u) << c.dx;
        EXPECT_EQ(g_log[0], c.log) << c.dx << " " << c.dy;
        EXPECT_EQ(t->x, t->home_x);
    }
    place(8, 300, 250);
    g_log.clear();
    drag(x, y, 305, 255);
    EXPECT_EQ(g_log, (std::vector<std::string>{"object 8"}));
    EXPECT_EQ(g_current_seen, iw);
    EXPECT_EQ(icw_current(), nullptr);
}

// An icon dropped on another runs its type's drop callback with icw_current
// set; dropped on a tool button the tool's object callback; on free space it
// stays where it was dropped.
TEST_F(IconWindows, IconDrops)
{
    IconToolButton* t = icw_add_tool(iw, "Del", tool_click, tool_object, nullptr);
    ASSERT_TRUE(t);
    icw_relayout(iw, 1, 0, 0, 0, 0);
    place(2, 100, 200);
    place(4, 300, 200);
    drag(105, 205, 305, 205);
    EXPECT_EQ(g_log, (std::vector<std::string>{"drop 2 on 4"}));
    EXPECT_EQ(g_current_seen, iw);
    EXPECT_EQ(icw_current(), nullptr);

    g_log.clear();
    g_current_seen = nullptr;
    drag(105, 205, t->x + 5, t->y + 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"object 2"}));
    EXPECT_EQ(g_current_seen, iw);
    int x, y;
    icw_get_icon_pos(iw, 2, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);

    g_log.clear();
    drag(105, 205, 155, 285);
    EXPECT_TRUE(g_log.empty());
    icw_get_icon_pos(iw, 2, &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 280);
    int hx, hy;
    icw_get_home_pos(iw, 2, &hx, &hy);
    EXPECT_EQ(hx, 150);

    // Above the icon area it goes home.
    drag(155, 285, 155, iw->icon_top - 10);
    icw_get_icon_pos(iw, 2, &x, &y);
    EXPECT_EQ(y, 280);
}

// Arranging without icon types has no columns to share and leaves things
// as they are; with types each type gets a column.
TEST_F(IconWindows, ArrangeInColumnsAndWithoutTypes)
{
    IconWindow* empty = icw_create("Leer", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(empty);
    ASSERT_EQ(icw_open_window(empty, win), 1);
    icw_arrange(empty);  // no division by zero

    place(2, 300, 300);
    place(4, 400, 350);
    place(12, 100, 100);
    icw_arrange(iw);
    int x2, y2, x4, y4, x12, y12, w, h;
    icw_get_icon_pos(iw, 2, &x2, &y2);
    icw_get_icon_pos(iw, 4, &x4, &y4);
    icw_get_icon_pos(iw, 12, &x12, &y12);
    icw_get_icon_size(iw, 2, &w, &h);
    EXPECT_EQ(x2, x4);
    EXPECT_EQ(y2, iw->icon_top + 2);
    EXPECT_EQ(y4, y2 + 2 * h);
    EXPECT_EQ(x12 - x2, (iw->right - iw->left) / 2);
}

// Erasing an icon clears its frame's rectangle and draws again every other
// icon whose selection frame meets it, also one that only touches it with
// its frame's outermost row or column, on each of the four sides.
TEST_F(IconWindows, ErasingRedrawsNeighboursThatTouchTheFrame)
{
    place(2, 200, 200);
    int w, h;
    ASSERT_EQ(icw_get_icon_size(iw, 2, &w, &h), 1);
    struct Case {
        const char* side;
        int x, y;  // of the selected neighbour
    } cases[] = {
        {"right", 200 + w + 4, 200},
        {"left", 200 - w - 4, 200},
        {"below", 200, 200 + h + 4},
        {"above", 200, 200 - h - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        place(2, 200, 200);
        place(4, c.x, c.y);
        ASSERT_EQ(icw_select(iw, 4, 1), 1);
        icw_draw_contents(iw, 0, 0, win->w - 1, win->h - 1);
        const std::vector<uint8_t> before = pixels(c.x - 2, c.y - 2, c.x + w + 2, c.y + h + 2);
        ASSERT_EQ(icw_erase_icon(iw, 2), 1);
        EXPECT_EQ(pixels(c.x - 2, c.y - 2, c.x + w + 2, c.y + h + 2), before);
        icw_clear_selection(iw);
        icw_remove_object(iw, 4);
    }
}

// The owner's drawing step before the icons gets the rectangle to draw.
TEST_F(IconWindows, PreDrawGetsTheRectangle)
{
    IconWindow* own = icw_create("Vorher", nullptr, nullptr, nullptr, record_pre_draw, nullptr, nullptr, nullptr);
    ASSERT_TRUE(own);
    TwinWindow* win2 = open_window(700, 50, 300, 300);
    ASSERT_EQ(icw_open_window(own, win2), 1);
    ASSERT_EQ(icw_open(own), 1);
    icw_draw_contents(own, 10, 30, 250, 200);
    EXPECT_EQ(g_pre_draw_rect, (std::vector<int>{10, 30, 250, 200}));
}

// A rectangle fits a window from (1, 1) on, ending before its right and
// bottom edges.
TEST_F(IconWindows, RectangleFitsInsideTheWindow)
{
    struct Case {
        int x, y, width, height, fits;
    } cases[] = {
        {1, 1, 10, 10, 1},         {0, 1, 10, 10, 0},         {1, 0, 10, 10, 0}, {1, 1, win->w - 2, win->h - 2, 1},
        {1, 1, win->w - 1, 10, 0}, {1, 1, 10, win->h - 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(icw_rect_fits(win, c.x, c.y, c.width, c.height), c.fits) << c.x << "," << c.y << " " << c.width;
    EXPECT_EQ(icw_rect_fits(nullptr, 1, 1, 10, 10), 0);
}

}  // namespace
