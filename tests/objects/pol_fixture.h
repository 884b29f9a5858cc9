// Fixture of the line and polygon tests: the base, geometric, line and
// polygon classes, and helpers to make lines and compare points.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "tests/objects/wire_drawing.h"

// Gives each test fresh pools, classes and shell services, and afterwards deletes whatever objects
// it left. The pools are set up before the resets, and the classes follow from base to derived.
// Tests build a line with line(), change it, then read points back through pt() and compare them
// with expect_vec().
class PolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        obj_class_init();
        geo_class_init();
        pol_class_init();
        pol2d_class_init();
    }
    void TearDown() override
    {
        // Starts from the list head on each pass, so the loop ends only because obj_delete takes
        // the object out of ObjectWorld.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        plot_window_close();
    }
    static GEO_OBJEKT* line(std::initializer_list<Vec3> pts, int cls = CLS_POL_OBJEKT)
    {
        GEO_OBJEKT* l = GEO(obj_create(cls));
        for (const Vec3& p : pts) {
            int i = geo_add_point(l);
            geo_set_point(l, i, &p);
        }
        return l;
    }
    static Vec3 pt(GEO_OBJEKT* l, int i)
    {
        Vec3 p{};
        geo_get_point(l, i, &p);
        return p;
    }
    static void expect_vec(const Vec3& a, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(a.x, x, 1e-5) << what;
        EXPECT_NEAR(a.y, y, 1e-5) << what;
        EXPECT_NEAR(a.z, z, 1e-5) << what;
    }
};
