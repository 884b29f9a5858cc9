// Mouse and key events: handler order and consumption, click routing,
// hotkeys, key forwarding.
#include <string>
#include <vector>

#include "tovak/tgad.h"
#include "tovak_fixture.h"

namespace {

// Each test feeds synthetic mouse or key input to windows and compares a log of the handlers that
// ran with the expected order. Most input goes through the platform's queue and takes effect when
// plat_test_run_until_idle drains it; a few cases call twin_button_event or twin_key_event
// directly. The handlers are plain functions, so they report through variables at file level, and
// some read their answer from there too. A log must therefore be cleared before each new phase of
// a test.
std::vector<std::string> g_calls;
int g_x = 0, g_y = 0;
// What handler_a returns: 1 lets the click go on to the next handler, 0 consumes it.
int g_answer_a = 1;

int handler_a(TwinWindow*, int x, int y)
{
    g_calls.push_back("a");
    g_x = x;
    g_y = y;
    return g_answer_a;
}

int handler_b(TwinWindow*, int, int)
{
    g_calls.push_back("b");
    return 1;
}

class TovakEvents : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_calls.clear();
        // The first test leaves this at 0, which would make handler_a consume clicks in later
        // tests.
        g_answer_a = 1;
    }
};

TEST_F(TovakEvents, MouseHandlersLastAddedFirstAndZeroConsumes)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    // Added first, so it runs second, and only when handler_a answers 1.
    twin_add_mouse_handler(w, TWIN_LEFT_DOWN, handler_b);
    twin_add_mouse_handler(w, TWIN_LEFT_DOWN | TWIN_RIGHT_DOWN, handler_a);
    // The window's corner is at (100, 100), so screen (150, 160) arrives as 150 - 100 = 50 and 160
    // - 100 = 60.
    plat_test_click(150, 160, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g_x, 50);  // window coordinates: from the outer corner
    EXPECT_EQ(g_y, 60);
    g_calls.clear();
    g_answer_a = 0;
    plat_test_click(150, 160, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
    g_calls.clear();
    // Takes away just one of the two buttons handler_a was added for. No handler is left for the
    // right button, so its mask bit goes; handler_b alone is enough to keep the left bit.
    twin_remove_mouse_handler(w, TWIN_RIGHT_DOWN, handler_a);
    EXPECT_EQ(w->data->event_mask & TWIN_RIGHT_DOWN, 0);
    EXPECT_EQ(w->data->event_mask & TWIN_LEFT_DOWN, TWIN_LEFT_DOWN);
    plat_test_click(150, 160, 1);
    plat_test_run_until_idle();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TovakEvents, ClicksOnTheCaptionAndBorderLinesReachNoHandler)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    twin_add_mouse_handler(w, TWIN_LEFT_DOWN, handler_a);
    plat_test_click(150, 110, 0);  // caption
    plat_test_run_until_idle();
    EXPECT_TRUE(g_calls.empty());
    // The points are window coordinates in a window of 300 by 200. At y = 50, x = 2 and x = 298
    // still reach the handler, while 1 and 299 fall on the border lines.
    struct {
        int x, y;
        bool reaches;
    } cases[] = {{1, 50, false}, {2, 50, true}, {298, 50, true}, {299, 50, false}, {50, 1, false}, {50, 199, false}};
    for (const auto& c : cases) {
        g_calls.clear();
        twin_button_event(w, c.x, c.y, TWIN_LEFT_DOWN);
        EXPECT_EQ(!g_calls.empty(), c.reaches) << c.x << "," << c.y;
    }
}

void on_gadget(intptr_t) { g_calls.push_back("gadget"); }

TEST_F(TovakEvents, GadgetsTakeLeftClicksFirst)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    twin_add_mouse_handler(w, TWIN_LEFT_DOWN | TWIN_RIGHT_DOWN, handler_a);
    // A button under (50, 60) in window coordinates takes the left click
    // whole; the right click passes it by to the handler.
    ASSERT_GT(tgad_button(w, 20, 40, 80, 40, "Knopf", 0, nullptr, 0, on_gadget), 0);
    plat_test_run_until_idle();
    // handler_a is registered for the left button too and would log a second "a" if the button let
    // this click through.
    plat_test_click(150, 160, 0);
    plat_test_click(150, 160, 1);
    plat_test_run_until_idle();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gadget", "a"}));
    // Beside the button the left click reaches the handler.
    g_calls.clear();
    plat_test_click(250, 160, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
}

// The fixture does not clear this log, so the key tests do it themselves.
std::vector<std::string> g_keys;
int g_hotkey_answer = 0;

int hotkey_q(int ch)
{
    g_keys.push_back(std::string("hot:") + static_cast<char>(ch));
    return g_hotkey_answer;
}

// The title in the entry tells which window got the key, which the forwarding test relies on.
int key_one(TwinWindow* w, int ch)
{
    g_keys.push_back(std::string(w->title) + ":" + static_cast<char>(ch));
    return 1;
}

TEST_F(TovakEvents, HotkeysComeBeforeWindows)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    twin_add_key_handler(w, key_one);
    twin_add_hotkey('q', hotkey_q);
    g_keys.clear();
    g_hotkey_answer = 0;
    // The hotkey answers 0 and so keeps 'q' from the window; 'x' has no hotkey and goes straight
    // there.
    plat_test_type("qx");
    plat_test_key(VK_F1, 0);  // no character: no key event
    plat_test_run_until_idle();
    EXPECT_EQ(g_keys, (std::vector<std::string>{"hot:q", "Fenster:x"}));
    g_keys.clear();
    g_hotkey_answer = 1;  // does not consume
    plat_test_type("q");
    plat_test_run_until_idle();
    EXPECT_EQ(g_keys, (std::vector<std::string>{"hot:q", "Fenster:q"}));
    g_keys.clear();
    g_hotkey_answer = 0;
    // With the switch on, the hotkey is not even called: it would answer 0 and consume the 'q'.
    twin_hotkeys_off = 1;  // as while a requester runs
    plat_test_type("q");
    plat_test_run_until_idle();
    twin_hotkeys_off = 0;
    EXPECT_EQ(g_keys, (std::vector<std::string>{"Fenster:q"}));
}

TEST_F(TovakEvents, KeyForwardingVisitsEachWindowOnce)
{
    TwinWindow* a = twin_create_window(screen, 10, 10, 100, 100, "A", nullptr, nullptr, 0);
    TwinWindow* b = twin_create_window(screen, 200, 10, 100, 100, "B", nullptr, nullptr, 0);
    TwinWindow* c = twin_create_window(screen, 400, 10, 100, 100, "C", nullptr, nullptr, 0);
    for (TwinWindow* w : {a, b, c})
        twin_add_key_handler(w, key_one);
    // The links form cycles: A to B, B back to A and on to C, C back to A. Without a record of
    // visited windows the key would circle forever.
    twin_add_key_forward(a, b);
    twin_add_key_forward(b, a);
    twin_add_key_forward(b, c);
    twin_add_key_forward(c, a);
    g_keys.clear();
    EXPECT_EQ(twin_key_event(a, 'k'), 1);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"A:k", "B:k", "C:k"}));
    twin_remove_key_handler(b, key_one);
    EXPECT_EQ(b->data->event_mask & TWIN_KEY, 0);
    twin_close_window(c);  // a closed window passes
    g_keys.clear();
    // B has lost its handler but still forwards: A logs the key, and the link from A back to B is
    // not followed again.
    twin_key_event(b, 'm');
    EXPECT_EQ(g_keys, (std::vector<std::string>{"A:m"}));
}

int g_moves = 0;
int count_move(TwinWindow*, int, int)
{
    ++g_moves;
    return 1;
}

TEST_F(TovakEvents, MovesReachMoveHandlers)
{
    TwinWindow* w = open_window(100, 100, 300, 200);
    g_moves = 0;
    twin_add_mouse_handler(w, TWIN_MOVE, count_move);
    plat_test_mouse_move(150, 150);
    // Draining the queue after each move keeps the count at 2 even where waiting moves are merged
    // into one.
    plat_test_run_until_idle();
    plat_test_mouse_move(160, 150);
    plat_test_run_until_idle();
    EXPECT_EQ(g_moves, 2);
    int x = 0, y = 0;
    // The last move went to screen (160, 150), which is (60, 50) from the window's corner.
    twin_mouse_pos(w, &x, &y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 50);
}

}  // namespace
