// A headless screen for the tools' windows: the window library and its
// requesters started on a fresh test display.
#pragma once
#include <cstring>

#include "platform/testing.h"
#include "tovak/treq.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

// The screen, or null when the window library could not start.
inline TwinScreen* tools_open_test_screen()
{
    plat_test_reset();
    twin_program = ProgramDescriptor{};
    twin_program.instance = GetModuleHandleA(nullptr);
    std::strcpy(twin_program.class_name, "prog");
    if (twin_init(&twin_program) != 1 || treq_init() != 1)
        return nullptr;
    return twin_open_screen(1024, 768);
}

inline void tools_close_test_screen()
{
    treq_exit();
    twin_exit();
}
