// Test fixture of the object model: its global state reset (objects_reset),
// the class table with QVL_OBJEKT and GEO_OBJEKT registered, a small fake
// view registry, and an empty world afterwards.
#pragma once
#include <gtest/gtest.h>

#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/system/cmdtable.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "tests/objects/wire_drawing.h"

namespace objtest {
// Views 1 to 4 exist; a world point (x, y, z) shows at (10x, 10y) unless x
// is negative.
struct FakeViews {
    static ViewRecord views[4];
    static ViewRecord* find(int id)
    {
        for (ViewRecord& v : views)
            if (v.id == id)
                return &v;
        return nullptr;
    }
    static int project(const Vec3* p, int view, int* x, int* y)
    {
        if (!find(view) || p->x < 0)
            return 0;
        *x = static_cast<int>(p->x * 10);
        *y = static_cast<int>(p->y * 10);
        return 1;
    }
};
}  // namespace objtest

class ObjWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        install_wire_drawing();
        shell_svc.view_find = objtest::FakeViews::find;
        shell_svc.view_project_object = objtest::FakeViews::project;
        obj_class_init();
        geo_class_init();
    }

    void TearDown() override
    {
        cmd_free_commands();
        pkl_free_all();
        // Everything left in the world goes, bound objects first set free.
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            if (obj_is_a(o, CLS_GEO_OBJEKT))
                GEO(o)->deformer = nullptr;
        }
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        obj_free_listeners();
        list_free(geo_object_list);
        geo_object_list = nullptr;
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        before_pools_free();
        tree_pool_free();
        list_pool_free();
    }
    // Runs after the world is empty, while the node pools still stand.
    virtual void before_pools_free() {}

    static GEO_OBJEKT* geo(const char* name = nullptr)
    {
        QVL_OBJEKT* o = obj_create(CLS_GEO_OBJEKT);
        if (o && name)
            obj_set_name(o, name);
        return GEO(o);
    }
    static QVL_OBJEKT* base(const char* name = nullptr)
    {
        QVL_OBJEKT* o = obj_create(CLS_QVL_OBJEKT);
        if (o && name)
            obj_set_name(o, name);
        return o;
    }
    static int world_count() { return list_count(ObjectWorld); }
};
