// The five managers in one test window, the TOOL-Manager shown, over a fresh
// object world with a camera and the ambient light: the common ground of the
// manager tests.
#pragma once

#include <string>
#include <vector>

#include "modeler/app/shell_services.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "tests/tovak/tovak_fixture.h"

class ManagersFixture : public TovakTest {
protected:
    // Prepares what a test observes before the managers are created.
    virtual void wire_ops() {}

    void SetUp() override
    {
        TovakTest::SetUp();
        objects_reset();
        obj_register_classes();
        pkl_main_id = pkl_new();
        win = open_window(20, 20, 700, 500);
        app = AppState{};
        app.main_window = win;
        wire_ops();
        dnd_init();
        shell_services_install();
        ASSERT_EQ(managers_engine_init(), 1);
        ASSERT_EQ(managers_create(win, win), 1);
        // The manager tests work in the TOOL-Manager (the program starts
        // with the Display-Manager, which is not set up here).
        manager_show(MGR_TOOL, win);
        app.camera = named(CLS_KAMERA, "Kamera");
        app.ambient = named(CLS_GRUND_MAT, "Ambientes Licht");
        mat_ambient_light = app.ambient;
        plat_test_run_until_idle();
    }
    void TearDown() override
    {
        while (ObjectWorld) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            obj_unlock(o, o->lock_owner);
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        tman_exit();
        managers_engine_exit();
        dnd_exit();
        mat_ambient_light = nullptr;
        app = AppState{};
        list_free(geo_object_list);
        geo_object_list = nullptr;
        pkl_reset();
        obj_classes_reset();
        shell_services_reset();
        TovakTest::TearDown();
    }

    static QVL_OBJEKT* named(int cls, const char* name)
    {
        QVL_OBJEKT* o = obj_create(cls);
        EXPECT_TRUE(o);
        obj_set_name(o, name);
        return o;
    }
    static std::vector<std::string> notices()
    {
        std::vector<std::string> out;
        for (const PlatMessageBoxRecord& r : plat_test_msgbox_transcript())
            out.push_back(r.text);
        return out;
    }
    static intptr_t word(const void* o) { return reinterpret_cast<intptr_t>(o); }

    TwinWindow* win = nullptr;
};
