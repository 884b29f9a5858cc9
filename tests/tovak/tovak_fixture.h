// A started window library on a fresh headless desktop with one open screen.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

class TovakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        strcpy(twin_program.class_name, "prog");
        ASSERT_EQ(twin_init(&twin_program), 1);
        screen = twin_open_screen(1024, 768);
        ASSERT_TRUE(screen);
    }
    void TearDown() override { twin_exit(); }

    // A window at (x, y) of w x h, opened; flags as twin_new_window takes them.
    TwinWindow* open_window(int x, int y, int w, int h, int32_t flags = TWIN_MOVABLE, TwinCloseFn close = nullptr,
                            TwinRefreshFn refresh = nullptr)
    {
        TwinWindow* win = twin_create_window(screen, x, y, w, h, "Fenster", close, refresh, flags);
        EXPECT_TRUE(win);
        plat_test_run_until_idle();
        return win;
    }

    TwinScreen* screen = nullptr;
};
