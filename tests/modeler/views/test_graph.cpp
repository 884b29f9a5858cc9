// Curve graphs: value mapping, tick spacing and the drawn axes.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "modeler/views/graph.h"
#include "tests/modeler/window_fixture.h"

namespace {

TEST(Graph, ValuesMapToPixelsAndBackWithinHalfAPixel)
{
    GraphMapping* g = graph_new(nullptr, 10, 20, 209, 119, 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->owner, 7);
    EXPECT_EQ(g->line_style, 2);
    graph_set_value_rect(g, -3.0f, 50.0f, 7.0f, 100.0f);
    const double half_x = 0.5 * 10.0 / 199, half_y = 0.5 * 50.0 / 99;
    for (double v : {-3.0, -2.99, 0.0, 1.234, 6.5, 7.0}) {
        int x = graph_value_to_x(g, v);
        EXPECT_NEAR(graph_x_to_value(g, x), v, half_x + 1e-9) << v;
    }
    for (double v : {50.0, 61.7, 99.99, 100.0}) {
        int y = graph_value_to_y(g, v);
        EXPECT_NEAR(graph_y_to_value(g, y), v, half_y + 1e-9) << v;
    }
    // Pixel y grows downwards, the values upwards.
    EXPECT_EQ(graph_value_to_y(g, 100.0), 20);
    EXPECT_EQ(graph_value_to_y(g, 50.0), 119);
    // No extent: everything goes to the start, nothing is divided by zero.
    graph_set_value_rect(g, 2.0f, 5.0f, 2.0f, 5.0f);
    EXPECT_EQ(graph_value_to_x(g, 3.0), 10);
    EXPECT_EQ(graph_value_to_y(g, 3.0), 119);
    GraphMapping* flat = graph_new(nullptr, 10, 20, 10, 20, 0);
    EXPECT_EQ(graph_x_to_value(flat, 50), flat->vx0);
    EXPECT_EQ(graph_y_to_value(flat, 50), flat->vy0);
    // Colours: -1 keeps a value.
    graph_set_colours(g, 1, -1, 3, -1, 5, 1);
    EXPECT_EQ(g->white, 1);
    EXPECT_EQ(g->text, 3);
    EXPECT_EQ(g->line_style, 1);
    graph_free(flat);
    graph_free(g);
}

// Removing an item of the graph's list by its id frees its block and counts
// it off; an id not in the list changes nothing.
TEST(Graph, RemovingAnItemTakesItOutOfTheListAndTheCount)
{
    const bool own_pool = list_pool_init() == 1;
    GraphMapping* g = graph_new(nullptr, 0, 0, 99, 99, 0);
    ASSERT_NE(g, nullptr);
    for (intptr_t id : {11, 12, 13}) {
        auto* item = static_cast<intptr_t*>(std::malloc(2 * sizeof(intptr_t)));
        ASSERT_NE(item, nullptr);
        item[0] = id, item[1] = 0;
        ASSERT_TRUE(list_append(&g->items, reinterpret_cast<intptr_t>(item)));
        g->item_count++;
    }
    auto ids = [g] {
        std::vector<intptr_t> out;
        for (ListNode* n = g->items; n; n = n->next)
            out.push_back(reinterpret_cast<intptr_t*>(n->data)[0]);
        return out;
    };
    const struct {
        intptr_t id;
        std::vector<intptr_t> left;
    } cases[] = {{12, {11, 13}}, {99, {11, 13}}, {11, {13}}, {13, {}}, {13, {}}};
    for (const auto& c : cases) {
        graph_remove_item(g, c.id);
        EXPECT_EQ(ids(), c.left) << c.id;
        EXPECT_EQ(g->item_count, static_cast<int32_t>(c.left.size())) << c.id;
    }
    graph_free(g);
    if (own_pool)
        list_pool_free();
}

TEST(Graph, TickStepsFitTheirLabelsAndFollowTheRangesDirection)
{
    const struct {
        double lo, hi;
        int room;
        double step, first;
    } cases[] = {
        // 0..10 in 80 characters: from 10 halved while twice the labels fit,
        // down to 1.25 (10 labels of 5 characters and a gap).
        {0, 10, 80, 1.25, 0},
        // Little room: the decade's step stays.
        {0, 10, 12, 10, 0},
        // Downwards: a negative step from the top.
        {10, 0, 80, -1.25, 10},
        // Above zero the first tick lies one step inside.
        {3, 4, 80, 0.125, 3.125},
    };
    for (auto c : cases) {
        GraphTicks t;
        double step = 0;
        ASSERT_EQ(graph_ticks_horizontal(c.lo, c.hi, c.room, 0, &step, &t), 1) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(t.step, c.step) << c.lo << ".." << c.hi << " room " << c.room;
        EXPECT_DOUBLE_EQ(step, t.step);
        EXPECT_DOUBLE_EQ(t.first, c.first) << c.lo << ".." << c.hi;
        EXPECT_LE((t.label_width + 1) * t.count, c.room);
    }
    GraphTicks down;
    double step = 0;
    ASSERT_EQ(graph_ticks_vertical(1.0, -1.0, 20, 0, &step, &down), 1);
    EXPECT_LT(down.step, 0.0);
    // A fixed step is kept.
    step = 0.25;
    GraphTicks fixed;
    ASSERT_EQ(graph_ticks_horizontal(0, 1, 80, 1, &step, &fixed), 1);
    EXPECT_DOUBLE_EQ(fixed.step, 0.25);
    EXPECT_EQ(fixed.decimals, 2);
    // No range, or a fixed step of 0: no ticks.
    GraphTicks none;
    step = 1;
    EXPECT_EQ(graph_ticks_horizontal(3, 3, 80, 0, &step, &none), 0);
    EXPECT_EQ(none.count, 0);
    step = 0;
    EXPECT_EQ(graph_ticks_horizontal(0, 1, 80, 1, &step, &none), 0);
    EXPECT_EQ(graph_ticks_vertical(0, 1, 80, 1, &step, &none), 0);
    // A zero vertical range counts as 0.00001.
    step = 0;
    ASSERT_EQ(graph_ticks_vertical(2, 2, 10, 0, &step, &none), 1);
    EXPECT_GT(none.step, 0.0);
}

TEST(Graph, DecadesStayWithinTheTable)
{
    const struct {
        double m;
        int e;
    } cases[] = {{1.0, 0}, {9.99, 0}, {10.0, 1}, {0.5, -1}, {0.05, -2}, {1e-20, -10}, {1e30, 10}, {0.0, 0}};
    for (auto c : cases)
        EXPECT_EQ(graph_decade(c.m), c.e) << c.m;
    EXPECT_FLOAT_EQ(graph_pow10[0], 1e-10f);
    EXPECT_FLOAT_EQ(graph_pow10[20], 1e10f);
}

class GraphWindow : public WindowTest {};

// Pixels of the grid colour above the base line of an axis.
int ticks_above(TwinWindow* win, int x0, int x1, int y, int h, int colour)
{
    int n = 0;
    for (int x = x0; x <= x1; x++)
        for (int yy = y - h + 1; yy < y; yy++)
            n += WindowTest::at(win, x, yy) == colour;
    return n;
}

TEST_F(GraphWindow, NarrowAxesDrawTheBaseLineOnlyAndWideOnesTheirTicks)
{
    TwinWindow* win = open_window(50, 50, 600, 200);
    tdraw_set_line_style(win, TDRAW_LINE_DOTTED);
    const int cw = tdraw_font_width(win);
    const int black = tdraw_black_color(win), white = tdraw_white_color(win);
    const int y = 60, h = 30;
    graph_draw_x_axis(win, 0.0, 10.0, 20, 20 + 4 * cw, y, h, -1, black, white);
    for (int x = 20; x < 20 + 4 * cw; x++)
        EXPECT_EQ(at(win, x, y), black) << x;
    EXPECT_EQ(ticks_above(win, 20, 20 + 4 * cw, y, h, black), 0);

    const int y2 = 150;
    graph_draw_x_axis(win, 10.0, 0.0, 20, 560, y2, h, black, black, white);
    EXPECT_GT(ticks_above(win, 20, 560, y2, h, black), h);
    // Downward ticks: the first tick (10) at the left edge.
    EXPECT_EQ(at(win, 20, y2 - h / 2), black);
    // The window's drawing state comes back.
    EXPECT_EQ(tdraw_get_line_style(win), TDRAW_LINE_DOTTED);
}

// Ticks that fall outside the axis's range (the range starts and ends
// between two ticks) draw nothing beside the axis, with labels or without.
TEST_F(GraphWindow, AxisDrawsNothingBesideItsRange)
{
    TwinWindow* win = open_window(50, 50, 600, 200);
    const int black = tdraw_black_color(win), white = tdraw_white_color(win);
    const int x0 = 100, x1 = 500, h = 30;
    for (int label : {-1, black}) {
        const int y = label == -1 ? 60 : 150;
        graph_draw_x_axis(win, 0.37, 9.63, x0, x1, y, h, label, black, white);
        EXPECT_GT(ticks_above(win, x0, x1, y, h, black), h) << label;
        for (int yy = y - h - 4; yy < y + 40; yy++) {
            for (int x = x0 - 40; x < x0; x++)
                ASSERT_NE(at(win, x, yy), black) << x << ", " << yy << " label " << label;
            for (int x = x1 + 1; x < x1 + 40; x++)
                ASSERT_NE(at(win, x, yy), black) << x << ", " << yy << " label " << label;
        }
    }
}

TEST_F(GraphWindow, GridNeedsTwoLabelHeightsAndDrawsItsLines)
{
    TwinWindow* win = open_window(50, 50, 600, 300);
    const int black = tdraw_black_color(win), white = tdraw_white_color(win);
    const int ch = tdraw_font_height(win);
    double xs = 0, ys = 0;
    int w = 0;
    std::vector<BYTE> before = pixels(win, &w);
    graph_draw_grid(win, 0, 0, 100, 1, 10, 10, 500, 10 + ch, 0, 1, 1, black, black, white, 0, &xs, &ys);
    EXPECT_EQ(pixels(win, &w), before);
    EXPECT_EQ(xs, 0.0);
    graph_draw_grid(win, 0, 0, 100, 1, 10, 10, 500, 250, 0, 1, 1, black, black, white, 0, &xs, &ys);
    EXPECT_GT(xs, 0.0);
    EXPECT_GT(ys, 0.0);
    EXPECT_NE(pixels(win, &w), before);
    // Vertical grid lines run through the rectangle, one a tick.
    std::vector<BYTE> after = pixels(win, &w);
    int columns = 0;
    for (int x = 12; x < 498; x++) {
        int run = 0;
        for (int yy = 12; yy < 248; yy++)
            run += after[static_cast<size_t>(yy * w + x)] == black;
        columns += run > 200;
    }
    // 0 to 100 in 490 pixels: the ticks at the edges are clipped away with
    // the rectangle's border, the first inside lies at one step.
    EXPECT_GE(columns, 1);
    const int first_inside = 10 + static_cast<int>(xs * 490 / 100);
    EXPECT_EQ(after[static_cast<size_t>(100 * w + first_inside)], black);
}

}  // namespace
