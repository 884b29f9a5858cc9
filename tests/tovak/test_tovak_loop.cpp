// The message loop, the timer, input tests, the poll-hook stack and modal loops.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/presenter.h"
#include "tovak_fixture.h"

namespace {

std::vector<DWORD> g_tick_times;
int g_stop_after = 3;

int tick()
{
    g_tick_times.push_back(GetTickCount());
    if (static_cast<int>(g_tick_times.size()) == g_stop_after) {
        twin_quit();
        return 0;
    }
    return 1;
}

class TovakLoop : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_tick_times.clear();
        g_stop_after = 3;
    }
};

TEST_F(TovakLoop, TimerTicksAtItsPeriodAndStopsOnZero)
{
    struct {
        float seconds;
        DWORD period;
    } cases[] = {{1.0f, 1000}, {0.1f, 100}, {-2.0f, 1}, {0.0f, 1}};  // the shortest period is 1 ms
    for (const auto& c : cases) {
        g_tick_times.clear();
        DWORD start = GetTickCount();
        char error[200] = "";
        ASSERT_EQ(ttimer_start(tick, c.seconds, error), 1);
        twin_main_loop();  // the third tick quits
        ASSERT_EQ(g_tick_times.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g_tick_times[i] - start, c.period * (i + 1));
        EXPECT_EQ(twin_timer.id, 0u);  // stopped by the 0
        plat_test_advance_time(5000);
        EXPECT_EQ(g_tick_times.size(), 3u);
    }
}

int g_restarts = 0;
int tick_then_restart()
{
    ++g_restarts;
    ttimer_stop();
    char error[200];
    ttimer_start(tick, 0.5f, error);
    return 0;  // stops only its own timer, which is gone already
}

TEST_F(TovakLoop, CallbackReturningZeroStopsOnlyItsOwnTimer)
{
    char error[200] = "";
    ASSERT_EQ(ttimer_start(tick_then_restart, 1.0f, error), 1);
    EXPECT_EQ(ttimer_start(tick, 1.0f, error), 0);
    EXPECT_STREQ(error, "Timer läuft schon");
    g_stop_after = 1;
    twin_main_loop();
    EXPECT_EQ(g_restarts, 1);
    EXPECT_EQ(g_tick_times.size(), 1u);  // the new timer ticked
}

int g_proc_ticks = 0;
void stray_timer(HWND, UINT, UINT_PTR, DWORD) { ++g_proc_ticks; }

LRESULT quit_on_timer(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER)
        PostQuitMessage(9);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(TovakLoop, MainLoopDropsThreadMessagesAndStrayTimers)
{
    g_proc_ticks = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = quit_on_timer;
    wc.lpszClassName = "quitter";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "quitter", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetTimer(nullptr, 0, 100, stray_timer);  // no program timer runs: dropped
    SetTimer(hwnd, 1, 1000, nullptr);        // a window's timer: dispatched
    PostMessageA(nullptr, WM_USER, 0, 0);
    twin_main_loop();
    EXPECT_EQ(twin_program.exit_code, 9);
    EXPECT_EQ(g_proc_ticks, 0);
    EXPECT_GE(GetTickCount(), 1000u);
}

TEST_F(TovakLoop, QuitSurvivesPumpingDuringLongWork)
{
    TwinWindow* w = open_window(10, 10, 100, 100);
    PostQuitMessage(5);
    PostMessageA(w->data->hwnd, WM_USER, 0, 0);
    for (int i = 0; i < 4; ++i)
        twin_pump_message();  // long work pumps; it takes the quit as well
    twin_main_loop();         // and still ends here
    EXPECT_EQ(twin_program.exit_code, 5);
}

TEST_F(TovakLoop, InputPendingLooksWithoutRemoving)
{
    TwinWindow* w = open_window(10, 10, 100, 100);
    TwinWindow* other = open_window(200, 10, 100, 100);
    PostMessageA(w->data->hwnd, WM_KEYDOWN, 'A', 0);
    struct {
        int32_t mask;
        int expected;
    } cases[] = {{32, 1}, {1, 0}, {0, 0}, {1 | 2 | 4 | 8 | 16 | 512, 0}, {32 | 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(twin_input_pending(w, c.mask), c.expected) << c.mask;
    EXPECT_EQ(twin_input_pending(other, 32), 0);
    EXPECT_EQ(twin_input_pending_any(32), 1);
    PostMessageA(other->data->hwnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(twin_input_pending(other, 256), 1);
    twin_close_window(other);
    EXPECT_EQ(twin_input_pending(other, 256), 0);  // no native window
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, w->data->hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));  // still there
}

int hook_a() { return 11; }
int hook_b() { return 22; }

TEST_F(TovakLoop, PollHookStack)
{
    EXPECT_EQ(twin_poll_interrupt(), 0);
    twin_push_poll_hook(hook_a);
    twin_push_poll_hook(hook_b);
    EXPECT_EQ(twin_poll_interrupt(), 22);
    twin_pop_poll_hook();
    EXPECT_EQ(twin_poll_interrupt(), 11);
    twin_pop_poll_hook();
    EXPECT_EQ(twin_poll_interrupt(), 0);
    twin_pop_poll_hook();  // more pops than pushes
    EXPECT_EQ(twin_poll_interrupt(), 0);
}

int g_keys_seen = 0;
int count_key(TwinWindow*, int)
{
    ++g_keys_seen;
    return 1;
}

TEST_F(TovakLoop, DelayZeroPumpsOneMessage)
{
    TwinWindow* w = open_window(10, 10, 100, 100);
    twin_add_key_handler(w, count_key);
    g_keys_seen = 0;
    PostMessageA(w->data->hwnd, WM_CHAR, 'a', 0);
    PostMessageA(w->data->hwnd, WM_CHAR, 'b', 0);
    twin_delay(0);
    EXPECT_EQ(g_keys_seen, 1);
    twin_delay(2);  // virtual time passes while pumping
    EXPECT_EQ(g_keys_seen, 2);
}

std::vector<std::string> g_events;

int requester_click(TwinWindow* w, int, int)
{
    g_events.push_back("requester");
    twin_end_requester(w);
    return 0;
}

int main_click(TwinWindow*, int, int)
{
    g_events.push_back("main");
    return 0;
}

int hotkey(int)
{
    g_events.push_back("hotkey");
    return 0;
}

void keep_window(TwinWindow*) {}

int requester_key(TwinWindow*, int)
{
    g_events.push_back("requester-key");
    return 1;
}

TEST_F(TovakLoop, RequesterLoopKeepsOtherWindowsWaiting)
{
    g_events.clear();
    TwinWindow* main_win = open_window(0, 0, 300, 300);
    twin_add_mouse_handler(main_win, TWIN_LEFT_DOWN, main_click);
    TwinWindow* req = twin_new_window(screen, 400, 100, 200, 150, "Frage", keep_window, nullptr, 0);
    twin_add_mouse_handler(req, TWIN_LEFT_DOWN, requester_click);
    twin_add_key_handler(req, requester_key);
    twin_add_hotkey('h', hotkey);
    // The user's input, as the requester will find it: a click on the main
    // window, a key, then a click in the requester.
    plat_test_click(100, 100, 0);
    static int step = 0;
    step = 0;
    plat_test_set_idle_hook([]() {
        if (step++ == 0) {
            plat_test_type("h");
            plat_test_mouse_down(500, 200, 0);  // nothing follows for the requester
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(twin_run_requester(req), 1);  // ends right after the click's dispatch
    plat_test_mouse_up(500, 200, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"requester-key", "requester"}));
    EXPECT_EQ(req->open, 0);
    EXPECT_EQ(req->data->requester, 0);
    EXPECT_EQ(twin_hotkeys_off, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(g_events.back(), "main");  // handled after the requester ended
    // The requester runs again; this time the user closes it at its close box.
    plat_test_set_idle_hook([]() {
        plat_test_click(400 + 200 - 1 - 10, 100 + 10, 0);
        return 1;
    });
    EXPECT_EQ(twin_run_requester(req), 1);
    EXPECT_EQ(req->open, 0);
    plat_test_set_idle_hook(nullptr);
}

// The modeler's polling timer runs while a requester waits for the user: the
// requester's loop takes no thread timer message, so it must simply wait for
// input instead of spinning on the timer that is due.
TEST_F(TovakLoop, RequesterWaitsForInputWhileTheProgramTimerIsDue)
{
    g_events.clear();
    char error[200] = "";
    ASSERT_EQ(ttimer_start(tick, 1.0f, error), 1);
    TwinWindow* req = twin_new_window(screen, 400, 100, 200, 150, "Frage", keep_window, nullptr, 0);
    twin_add_mouse_handler(req, TWIN_LEFT_DOWN, requester_click);
    static int idle_calls = 0;
    idle_calls = 0;
    plat_test_set_idle_hook([]() {
        ++idle_calls;
        plat_clock_advance(3000);  // the user takes a while; the timer falls due
        plat_test_click(500, 200, 0);
        return 1;
    });
    EXPECT_EQ(twin_run_requester(req), 1);
    plat_test_set_idle_hook(nullptr);
    EXPECT_EQ(idle_calls, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"requester"}));
    EXPECT_TRUE(g_tick_times.empty());  // modal loops do not tick the timer
    g_stop_after = 1;
    twin_main_loop();  // the main loop does
    EXPECT_EQ(g_tick_times.size(), 1u);
}

// SIGINT or SIGTERM while a requester waits: the close request reaches the
// requester on top, which keeps itself open on its close box; the loop ends
// anyway and the quit it posts ends the main loop, as the program's "end"
// would. In a child process: the signal stays noted for good.
TEST_F(TovakLoop, ASignalEndsTheRequesterLoopAndTheMainLoop)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                plat_install_close_signals();
                TwinWindow* req = twin_new_window(screen, 400, 100, 200, 150, "Frage", keep_window, nullptr, 0);
                static int raised = 0;
                raised = signal;
                plat_test_set_idle_hook([]() {
                    if (!raised)
                        return 0;  // nothing more comes: a loop still waiting is the fault
                    raise(raised);
                    raised = 0;
                    return 1;
                });
                twin_run_requester(req);
                twin_main_loop();  // ends at once on the quit the requester's loop posted
                exit(req->open == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
