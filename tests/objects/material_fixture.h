// Test fixture of the materials and fog: the object model reset with the
// classes they stand on registered, and an empty world afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/register.h"
#include "objects/system/services.h"

class MaterialWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        nebel_class_init();
    }
    void TearDown() override
    {
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    // The object's info text as the info window shows it.
    static std::string info(QVL_OBJEKT* o)
    {
        char* t = obj_info_text(o);
        std::string s = t ? t : "";
        std::free(t);
        return s;
    }
};
