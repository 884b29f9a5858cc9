// Deferred calls and notices: one per 0.1 s tick from the message loop, in
// order, and the timer stops once the queue is empty.
#include <string>
#include <vector>

#include "modeler/app/shell_services.h"
#include "objects/system/services.h"
#include "modeler/ui/ui_services.h"
#include "tests/tovak/tovak_fixture.h"

namespace {

std::vector<std::string> g_log;

void first() { g_log.push_back("1"); }
void second() { g_log.push_back("2"); }
void third() { g_log.push_back("3"); }
void with_arg(intptr_t arg) { g_log.push_back("arg " + std::to_string(arg)); }
// Queues another call while it runs (the timer is still the queue's then).
void queues_more()
{
    g_log.push_back("more");
    EXPECT_EQ(gui_defer_call(third), 1);
}
int other_timer() { return 1; }

class Defer : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_log.clear();
        main = open_window(50, 50, 300, 200);
        shell_settings.main_window = main;
        // The object model's calls come through its hook.
        shell_svc.gui_defer_call = gui_defer_call;
    }
    void TearDown() override
    {
        gui_defer_clear();
        shell_services_reset();
        TovakTest::TearDown();
    }
    TwinWindow* main = nullptr;
};

TEST_F(Defer, ThreeCallsRunOnThreeTicksThenTheTimerStops)
{
    ASSERT_EQ(gui_defer_call(first), 1);
    ASSERT_EQ(gui_defer_call(second), 1);
    ASSERT_EQ(svc_gui_defer_call(with_arg, 7), 1);
    EXPECT_EQ(gui_defer_pending(), 3);
    plat_test_run_until_idle();
    EXPECT_TRUE(g_log.empty());  // nothing runs inside the current event

    struct Step {
        int ms;
        std::vector<std::string> log;
    } steps[] = {{99, {}}, {1, {"1"}}, {100, {"1", "2"}}, {100, {"1", "2", "arg 7"}}};
    for (const Step& s : steps) {
        plat_test_advance_time(s.ms);
        EXPECT_EQ(g_log, s.log) << plat_test_now();
    }
    EXPECT_NE(twin_timer.id, 0u);  // the fourth tick finds the queue empty
    plat_test_advance_time(100);
    EXPECT_EQ(twin_timer.id, 0u);
    EXPECT_EQ(g_log.size(), 3u);

    // Queuing again starts the timer anew.
    ASSERT_EQ(gui_defer_call(first), 1);
    EXPECT_NE(twin_timer.id, 0u);
    plat_test_advance_time(100);
    EXPECT_EQ(g_log.back(), "1");
}

TEST_F(Defer, ACallQueuedFromARunningCallRunsOnTheNextTick)
{
    ASSERT_EQ(gui_defer_call(queues_more), 1);
    plat_test_advance_time(100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"more"}));
    plat_test_advance_time(100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"more", "3"}));
}

// The modeler's table gives the object model the queue: a call the object
// windows or the sequence manager defer (a field written back, a path
// deleted while the plot-body list is changing) waits for the next tick
// instead of running inside the current event.
TEST_F(Defer, TheModelersTableQueuesTheObjectModelsCalls)
{
    shell_services_reset();
    shell_services_install();
    ASSERT_EQ(svc_gui_defer_call(with_arg, 5), 1);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(gui_defer_pending(), 1);
    plat_test_advance_time(100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"arg 5"}));
}

TEST_F(Defer, TimerHeldElsewhereRefusesTheCall)
{
    char error[100] = "";
    ASSERT_EQ(ttimer_start(other_timer, 1.0f, error), 1);
    EXPECT_EQ(gui_defer_call(first), 0);
    EXPECT_EQ(gui_defer_message("Hallo"), 0);
    EXPECT_EQ(gui_defer_call(nullptr), 0);
    EXPECT_EQ(gui_defer_pending(), 0);
    plat_test_advance_time(1000);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(twin_timer.callback, other_timer);  // left running
    ttimer_stop();
}

// Each notice shows its own text, cut at 99 bytes without splitting a
// character, in a box over the main window.
TEST_F(Defer, EachNoticeKeepsItsOwnText)
{
    std::string long_text(98, 'x');
    long_text += "ä";  // its second byte would be the 100th
    ASSERT_EQ(gui_defer_message("Erste Meldung"), 1);
    ASSERT_EQ(gui_defer_message("Zweite Meldung"), 1);
    ASSERT_EQ(gui_defer_message(long_text.c_str()), 1);
    for (int i = 0; i < 3; ++i)
        plat_test_msgbox_answer(IDOK);
    plat_test_advance_time(300);
    const auto& shown = plat_test_msgbox_transcript();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Erste Meldung");
    EXPECT_EQ(shown[1].text, "Zweite Meldung");
    EXPECT_EQ(shown[2].text, std::string(98, 'x'));
    EXPECT_EQ(shown[0].title, "Meldung");
}

}  // namespace
