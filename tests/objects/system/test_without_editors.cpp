// The object model without its editors library: every class registers, no
// class has an object window, and the window-library table is neutral.
#include "objects/system/register.h"

#include "objects/classes/bezier.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "tests/objects/objects_fixture.h"

namespace {

using WithoutEditors = ObjWorld;

const int every_class[] = {CLS_QVL_OBJEKT,   CLS_GEO_OBJEKT, CLS_DREI_OBJEKT, CLS_BEZIER, CLS_POL_OBJEKT,
                           CLS_POL2D_OBJEKT, CLS_GRUND_MAT,  CLS_OBERFL_MAT,  CLS_NEBEL,  CLS_KAMERA,
                           CLS_LICHT,        CLS_TEXTUR_MAT, CLS_TEXTUR_OBJ};

TEST_F(WithoutEditors, EveryClassRegistersAndNoneBuildsARequester)
{
    ASSERT_EQ(obj_register_classes(), 1);
    for (int id : every_class) {
        ASSERT_NE(ClassTable[id], nullptr) << id;
        EXPECT_EQ(ClassTable[id][SLOT_obj_build_requester].fn, nullptr) << id;
        QVL_OBJEKT* o = obj_create(id);
        ASSERT_NE(o, nullptr) << id;
        int w = 7, h = 9;
        EXPECT_EQ(obj_build_requester(o, nullptr, &w, &h), 0) << id;
        EXPECT_EQ(o->window, nullptr) << id;
    }
    // The light's property edits are the geometric object's own.
    EXPECT_EQ(ClassTable[CLS_LICHT][SLOT_obj_prop_begin].fn, geo_class_desc[SLOT_obj_prop_begin].fn);
    EXPECT_EQ(ClassTable[CLS_LICHT][SLOT_obj_prop_end].fn, geo_class_desc[SLOT_obj_prop_end].fn);
}

TEST_F(WithoutEditors, TheWindowTableDrawsNothingAndIsNeverInterrupted)
{
    EXPECT_EQ(svc_twin_poll_interrupt(), 0);
    EXPECT_EQ(svc_tdraw_get_color(nullptr), 0);
    EXPECT_EQ(svc_tdraw_white_color(nullptr), 0);
    EXPECT_EQ(svc_tdraw_get_line_style(nullptr), 0);
    EXPECT_EQ(svc_obj_window_refresh(nullptr), 0);
    // Drawing a light and a Bezier net in a view goes through the table.
    ASSERT_EQ(obj_register_classes(), 1);
    GEO_OBJEKT* l = GEO(obj_create(CLS_LICHT));
    GEO_OBJEKT* b = GEO(obj_create(CLS_BEZIER));
    ASSERT_TRUE(l && b);
    ASSERT_EQ(bez_build_flat(b, 1.0f, 1.0f, 3, 3, nullptr), 1);
    for (GEO_OBJEKT* g : {l, b}) {
        ASSERT_EQ(geo_add_view(g, 1), 1);
        EXPECT_EQ(geo_draw(g, 1), 1);
        geo_remove_view(g, 1);
    }
}

}  // namespace
