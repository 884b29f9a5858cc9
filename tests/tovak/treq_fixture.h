// The panel code fresh on a started window library, with one open window
// `win` for the panels to hang on.
#pragma once

#include "tests/tovak/tovak_fixture.h"
#include "tovak/treq_panels.h"

class TreqPanelTest : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        treq_panels_reset();
        win = open_window(100, 100, 400, 300);
        ASSERT_TRUE(win);
    }
    void TearDown() override
    {
        treq_panels_exit();
        twin_dispose_window(win);
        TovakTest::TearDown();
    }

    TwinWindow* win = nullptr;
};
