// The object-model fixture on a started window library: a fresh headless
// desktop, one screen and the shell's main window, so object windows and
// their gadget groups are real windows and gadgets, with the editors
// registered.
#pragma once
#include <cstring>

#include "object_editors/editors.h"
#include "object_editors/obj_window.h"
#include "objects_fixture.h"
#include "platform/testing.h"
#include "tovak/tgad.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

class ObjWindowWorld : public ObjWorld {
protected:
    void SetUp() override
    {
        ObjWorld::SetUp();
        // The base and geometric classes' editors; fixtures that register
        // further classes register the editors again after them.
        obj_editors_register();
        plat_test_reset();
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        std::strcpy(twin_program.class_name, "prog");
        ASSERT_EQ(twin_init(&twin_program), 1);
        screen = twin_open_screen(1024, 768);
        ASSERT_TRUE(screen);
        main_window = twin_create_window(screen, 0, 0, 300, 200, "Modeler", nullptr, nullptr, TWIN_MOVABLE);
        ASSERT_TRUE(main_window);
        shell_settings.main_window = main_window;
        shell_settings.screen = screen;
        plat_test_run_until_idle();
    }
    void before_pools_free() override { twin_exit(); }

    // The gadget i of an object's group, or none.
    static TwinGadget* gadget(QVL_OBJEKT* o, const char* group, int i) { return obj_group_gadget(o, group, i); }

    TwinScreen* screen = nullptr;
    TwinWindow* main_window = nullptr;
};
