// A started window library on a fresh headless desktop with one open screen
// and one open window, for drawing that is checked pixel by pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

class WindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        std::strcpy(twin_program.class_name, "views");
        ASSERT_EQ(twin_init(&twin_program), 1);
        screen = twin_open_screen(1024, 768);
        ASSERT_TRUE(screen);
    }
    void TearDown() override { twin_exit(); }

    TwinWindow* open_window(int x, int y, int w, int h, const char* title = "Ansicht")
    {
        TwinWindow* win = twin_create_window(screen, x, y, w, h, title, nullptr, nullptr, TWIN_MOVABLE);
        EXPECT_TRUE(win && win->open);
        plat_test_run_until_idle();
        tdraw_clear(win);
        return win;
    }
    // The window's pixels (palette indices) and one of them.
    static std::vector<BYTE> pixels(TwinWindow* win, int* width)
    {
        int w = 0, h = 0;
        BYTE* p = plat_window_buffer(win->data->hwnd, &w, &h);
        *width = w;
        return std::vector<BYTE>(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
    }
    static int at(TwinWindow* win, int x, int y)
    {
        int w = 0;
        std::vector<BYTE> p = pixels(win, &w);
        return p[static_cast<size_t>(y * w + x)];
    }

    TwinScreen* screen = nullptr;
};
