// Fixture of the Bezier tests: the classes a Bezier surface meets, a main
// plot-body list, notices kept in last_notice, and one Bezier surface.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "tests/objects/wire_drawing.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"

// Gives each test a fresh object system holding one Bezier surface without a net. SetUp empties
// the pools, tables and registers before the classes are initialised, and the surface is created
// last, when its class and the main list exist.
inline std::string last_notice;
// Copies the text, so a test can compare it after the caller's buffer is gone.
inline void keep_notice(const char* text) { last_notice = text; }

class BezierFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        install_wire_drawing();
        tovak_services_reset();
        pkl_reset();
        toolreg_reset();
        delhook_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        nebel_class_init();
        txm_class_init();
        drei_class_init();
        bez_class_init();
        bez_notice = keep_notice;
        last_notice.clear();
        pkl_main_id = pkl_new();
        bez = GEO(obj_create(CLS_BEZIER));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // bez without checking it.
        ASSERT_NE(bez, nullptr);
    }
    void TearDown() override
    {
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            // An object may refuse to be deleted; taking it off the list by hand lets the loop
            // still come to its end.
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        pkl_reset();
        toolreg_reset();
        delhook_reset();
        plot_window_close();
    }
    GEO_OBJEKT* bez = nullptr;
};
