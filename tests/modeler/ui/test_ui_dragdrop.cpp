// The drag-and-drop layer: items picked up with the left button, followed by
// an outline and dropped onto another item or free space; callbacks that free
// what the layer holds.
#include <algorithm>
#include <string>
#include <vector>

#include "modeler/ui/ui_services.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/twin_loop.h"

namespace {

struct Drop {
    intptr_t data;
    int x, y, mouse_x, mouse_y;
    intptr_t target;
    int target_x, target_y;
    bool operator==(const Drop&) const = default;
};

std::vector<Drop> g_drops;
std::vector<std::string> g_log;
int g_press_answer = 1;
DragItem* g_free_item = nullptr;  // freed by the next callback that looks at it
DropArea* g_free_area = nullptr;

void dropped(TwinWindow*, intptr_t data, int x, int y, int mx, int my, intptr_t target, int tx, int ty)
{
    g_drops.push_back({data, x, y, mx, my, target, tx, ty});
}

int pressed(TwinWindow*, intptr_t data, int dx, int dy)
{
    g_log.push_back("press " + std::to_string(data) + " " + std::to_string(dx) + " " + std::to_string(dy));
    return g_press_answer;
}

// A hit callback that takes only the left half of the item.
int left_half(TwinWindow*, intptr_t data, int x, int)
{
    g_log.push_back("hit " + std::to_string(data));
    return x < 260 + 25;
}

void after_drop() { g_log.push_back("after"); }
void moved(int x, int y) { g_log.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }

// Callbacks that free their own records.
void drop_frees(TwinWindow*, intptr_t, int, int, int, int, intptr_t, int, int)
{
    g_log.push_back("drop frees");
    if (g_free_item)
        dnd_item_free(g_free_item);
    if (g_free_area)
        dnd_area_free(g_free_area);
    g_free_item = nullptr;
    g_free_area = nullptr;
}
int press_frees(TwinWindow*, intptr_t, int, int)
{
    g_log.push_back("press frees");
    dnd_area_free(g_free_area);
    return 1;
}
void move_frees(int, int)
{
    g_log.push_back("move frees");
    dnd_item_free(g_free_item);
}
int hit_frees(TwinWindow*, intptr_t, int, int)
{
    g_log.push_back("hit frees");
    dnd_item_free(g_free_item);
    return 1;
}

class DragDrop : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_drops.clear();
        g_log.clear();
        g_press_answer = 1;
        g_free_item = nullptr;
        g_free_area = nullptr;
        win = open_window(100, 100, 400, 300);
        dnd_init();
        area = dnd_area_new(win);
        ASSERT_TRUE(area);
        dnd_area_enable(area);
    }
    void TearDown() override
    {
        dnd_exit();
        TovakTest::TearDown();
    }
    // An item of data placed at (x, y), its creation drop forgotten.
    DragItem* item(intptr_t data, int x, int y, int w, int h, DndPressFn press = nullptr, DndDropFn drop = dropped,
                   DndHitFn hit = nullptr)
    {
        DragItem* i = dnd_item_new(area, data, w, h, press, drop, hit);
        EXPECT_TRUE(i);
        dnd_item_set_pos(i, x, y);
        g_drops.clear();
        return i;
    }
    std::vector<uint8_t> pixels()
    {
        std::vector<uint8_t> v(400 * 300);
        tdraw_get_bytes(win, 0, 0, 399, 299, v.data());
        return v;
    }
    TwinWindow* win = nullptr;
    DropArea* area = nullptr;
};

TEST_F(DragDrop, NewItemsStartAtTheCentreAndAreNumberedFromOne)
{
    EXPECT_EQ(dnd_area_new(win), nullptr);  // one area per window
    DragItem* a = dnd_item_new(area, 11, 40, 20, nullptr, dropped, nullptr);
    DragItem* b = dnd_item_new(area, 12, 40, 20, nullptr, dropped, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(a->x, 200);
    EXPECT_EQ(a->y, 150);
    EXPECT_EQ(g_drops, (std::vector<Drop>{{11, 200, 150, 200, 150, 0, -1, -1}, {12, 200, 150, 200, 150, 0, -1, -1}}));
    EXPECT_EQ(area->items->data, reinterpret_cast<intptr_t>(b));  // newest first
    dnd_exit();
    dnd_init();
    area = dnd_area_new(win);
    EXPECT_EQ(dnd_item_new(area, 13, 5, 5, nullptr, nullptr, nullptr)->id, 1);
}

// A drag follows the mouse with the item's outline and drops it with its
// offset kept: on free space without target, on another item with the mouse
// relative to it. The after-drop function runs once.
TEST_F(DragDrop, DragToFreeSpaceAndOntoAnotherItem)
{
    item(1, 10, 10, 40, 20);
    item(2, 260, 50, 50, 50, nullptr, dropped, left_half);
    std::vector<uint8_t> before = pixels();
    dnd_set_after_drop(after_drop);
    dnd_area_set_move_callback(area, moved);

    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    EXPECT_EQ(area->dragging, 1);
    EXPECT_NE(pixels(), before);  // outline drawn
    twin_move_event(win, 150, 120);
    twin_button_event(win, 150, 120, TWIN_LEFT_UP);
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);  // nothing there any more
    EXPECT_EQ(area->dragging, 0);

    // Onto item 2: its left half accepts (x below 285), its right half is
    // free space, also for picking item 1 up from under it.
    struct Case {
        int press_x, press_y, x, y;
        Drop drop;
    } cases[] = {{150, 120, 270, 70, {1, 260, 65, 270, 70, 2, 10, 20}},
                 {290, 70, 300, 70, {1, 270, 65, 300, 70, 0, -1, -1}}};
    for (const Case& c : cases) {
        twin_button_event(win, c.press_x, c.press_y, TWIN_LEFT_DOWN);
        twin_button_event(win, c.x, c.y, TWIN_LEFT_UP);
        EXPECT_EQ(g_drops.back(), c.drop);
    }
    EXPECT_EQ(g_drops.front(), (Drop{1, 140, 115, 150, 120, 0, -1, -1}));
    EXPECT_EQ(g_drops.size(), 3u);
    EXPECT_EQ(g_log[0], "move 150 120");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "after"), 1);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_NORMAL);
    EXPECT_EQ(twin_poll_interrupt(), 0);  // the drag's pending-input hook is gone
}

// Only points strictly inside an item pick it up; a disabled area passes
// every press on.
TEST_F(DragDrop, PickUpNeedsAPointStrictlyInsideAndAnEnabledArea)
{
    item(1, 10, 10, 40, 20);
    struct Case {
        int x, y;
        int dragging;
    } cases[] = {{10, 15, 0}, {50, 15, 0}, {30, 10, 0}, {30, 30, 0}, {11, 11, 1}, {49, 29, 1}};
    for (const Case& c : cases) {
        twin_button_event(win, c.x, c.y, TWIN_LEFT_DOWN);
        EXPECT_EQ(area->dragging, c.dragging) << c.x << " " << c.y;
        twin_button_event(win, c.x, c.y, TWIN_LEFT_UP);
    }
    dnd_area_disable(area);
    g_drops.clear();
    twin_button_event(win, 30, 20, TWIN_LEFT_DOWN);
    EXPECT_EQ(area->dragging, 0);
    twin_button_event(win, 30, 20, TWIN_LEFT_UP);
    EXPECT_TRUE(g_drops.empty());
}

// A press callback answering 0 takes the press: nothing is drawn, moves do
// not move the item, and the release still drops it.
TEST_F(DragDrop, PressTakenWithoutDraggingStillDrops)
{
    item(5, 10, 10, 40, 20, pressed);
    g_press_answer = 0;
    std::vector<uint8_t> before = pixels();
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    EXPECT_EQ(g_log, (std::vector<std::string>{"press 5 -10 -5"}));
    EXPECT_EQ(area->press_consumed, 1);
    twin_move_event(win, 200, 200);
    twin_button_event(win, 200, 200, TWIN_LEFT_UP);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(g_drops, (std::vector<Drop>{{5, 10, 10, 200, 200, 0, -1, -1}}));
    EXPECT_EQ(area->current, nullptr);
}

// Callbacks freeing the dragged item, its target or the whole area: the
// layer goes on without touching them (the sanitizer build checks).
TEST_F(DragDrop, CallbacksMayFreeWhatTheLayerHolds)
{
    // The drop callback frees its own item and the area.
    DragItem* a = item(1, 10, 10, 40, 20, nullptr, drop_frees);
    g_log.clear();  // its creation drop
    g_free_item = a;
    g_free_area = area;
    dnd_set_after_drop(after_drop);
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    twin_button_event(win, 100, 100, TWIN_LEFT_UP);
    EXPECT_EQ(g_log, (std::vector<std::string>{"drop frees", "after"}));
    EXPECT_EQ(dnd_areas, nullptr);
    EXPECT_EQ(dnd_items, nullptr);
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);  // the handlers went with the area

    // The press callback frees the area.
    area = dnd_area_new(win);
    dnd_area_enable(area);
    item(2, 10, 10, 40, 20, press_frees);
    g_free_area = area;
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    EXPECT_EQ(dnd_areas, nullptr);
    EXPECT_EQ(twin_poll_interrupt(), 0);

    // The move callback frees the dragged item: the drag ends there.
    area = dnd_area_new(win);
    dnd_area_enable(area);
    DragItem* c = item(3, 10, 10, 40, 20);
    dnd_area_set_move_callback(area, move_frees);
    g_free_item = c;
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    twin_move_event(win, 60, 60);
    twin_button_event(win, 60, 60, TWIN_LEFT_UP);
    EXPECT_EQ(area->dragging, 0);
    EXPECT_EQ(area->items, nullptr);
    EXPECT_EQ(twin_poll_interrupt(), 0);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_NORMAL);

    // The target's hit callback frees the target: the drop finds no target.
    dnd_area_set_move_callback(area, nullptr);
    item(4, 10, 10, 40, 20);
    DragItem* e = item(5, 200, 200, 40, 40, nullptr, dropped, hit_frees);
    g_free_item = e;
    twin_button_event(win, 20, 15, TWIN_LEFT_DOWN);
    twin_button_event(win, 210, 210, TWIN_LEFT_UP);
    EXPECT_EQ(g_drops, (std::vector<Drop>{{4, 200, 205, 210, 210, 0, -1, -1}}));
    EXPECT_EQ(list_count(area->items), 1);

    // A creation drop that frees the new item: no item comes back.
    g_free_item = nullptr;
    g_free_area = nullptr;
    struct Freer {
        static void drop(TwinWindow*, intptr_t, int, int, int, int, intptr_t, int, int)
        {
            dnd_item_free(reinterpret_cast<DragItem*>(list_last_data(dnd_items)));
        }
    };
    EXPECT_EQ(dnd_item_new(area, 6, 10, 10, nullptr, Freer::drop, nullptr), nullptr);
    EXPECT_EQ(list_count(area->items), 1);
}

}  // namespace
