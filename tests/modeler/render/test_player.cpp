// The frame count of a recorded preview: counts below 2 are refused, as the
// spacing of the frames divides by the count less one. The count is typed
// into the window library's value requester as the user types it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeler/state/app_state.h"
#include "modeler/render/player.h"
#include "tests/modeler/requester_answers.h"
#include "tests/modeler/message_boxes.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/treq.h"

namespace {

BoxTexts notices{"Meldung"};  // the refusals shown

class Player : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        ASSERT_EQ(treq_init(), 1);
    }
    void TearDown() override
    {
        treq_exit();
        TovakTest::TearDown();
    }
};

TEST_F(Player, FrameCountBelowTwoIsRefused)
{
    TwinWindow* main = open_window(100, 50, 400, 300);
    TwinWindow* saved_main = app.main_window;
    app.main_window = main;
    plat_test_set_idle_hook(requester_answers::answer);
    struct Case {
        std::vector<int32_t> typed;
        int result, frames, refusals;
    };
    // The field takes digits only: no count below 0 can be typed.
    const Case cases[] = {
        {{1, 0, 1, 2}, 1, 2, 3},
        {{25}, 1, 25, 0},
        {{1}, 0, 10, 1},  // refused, then cancelled: the count stays
        {{}, 0, 10, 0},
    };
    for (const Case& c : cases) {
        requester_answers::script_counts(c.typed);
        notices.clear();
        int frames = 10;
        EXPECT_EQ(anim_ask_frame_count(&frames), c.result);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(static_cast<int>(notices.size()), c.refusals);
        EXPECT_EQ(requester_answers::titles,
                  std::vector<std::string>(static_cast<size_t>(c.refusals) + 1, "Wieviel Bilder"));
        EXPECT_EQ(requester_answers::shown(), nullptr);
    }
    plat_test_set_idle_hook(nullptr);
    app.main_window = saved_main;
    twin_dispose_window(main);
}

// The playback keys: "1" normal speed, "2" fast, "3" one step further, Esc
// stop; each is consumed. Any other key is passed on unchanged.
TEST(PlayerKeys, PlaybackKeysAreConsumedAndOthersPassedOn)
{
    const PlayerState saved = player_state;
    struct Case {
        int key, passed_on;
        float delay;
        int single_step, steps, stop;
    } cases[] = {
        {'1', 0, 0.5f, 0, 4, 0}, {'2', 0, 0.0f, 0, 4, 0}, {'3', 0, 0.7f, 1, 5, 0},
        {27, 0, 0.7f, 1, 4, 1},  {'4', 1, 0.7f, 1, 4, 0}, {'q', 1, 0.7f, 1, 4, 0},
    };
    for (const Case& c : cases) {
        player_state = PlayerState{};
        player_state.normal_delay = 0.5f;
        player_state.delay = 0.7f;
        player_state.single_step = 1;
        player_state.steps = 4;
        EXPECT_EQ(player_key(nullptr, c.key), c.passed_on) << c.key;
        EXPECT_EQ(player_state.delay, c.delay) << c.key;
        EXPECT_EQ(player_state.single_step, c.single_step) << c.key;
        EXPECT_EQ(player_state.steps, c.steps) << c.key;
        EXPECT_EQ(player_state.stop, c.stop) << c.key;
    }
    player_state = saved;
}

}  // namespace
