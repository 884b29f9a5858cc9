// The frame count of a recorded preview: counts below 2 are refused, as the
// spacing of the frames divides by the count less one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeler/render/player.h"
#include "objects/system/services.h"
#include "tests/modeler/message_boxes.h"

namespace {

std::vector<int32_t> answers;
BoxTexts notices{"Meldung"};  // the refusals shown

int scripted_values(const char*, int, const char* const*, int32_t* values)
{
    if (answers.empty())
        return 0;
    values[0] = answers.front();
    answers.erase(answers.begin());
    return 1;
}

TEST(Player, FrameCountBelowTwoIsRefused)
{
    TovakServices saved = tovak_svc;
    tovak_svc.ask_values = scripted_values;
    struct Case {
        std::vector<int32_t> typed;
        int result, frames, refusals;
    };
    const Case cases[] = {
        {{1, 0, -3, 2}, 1, 2, 3},
        {{25}, 1, 25, 0},
        {{1}, 0, 10, 1},  // refused, then cancelled: the count stays
        {{}, 0, 10, 0},
    };
    for (const Case& c : cases) {
        answers = c.typed;
        notices.clear();
        int frames = 10;
        EXPECT_EQ(anim_ask_frame_count(&frames), c.result);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(static_cast<int>(notices.size()), c.refusals);
    }
    tovak_svc = saved;
}

}  // namespace
