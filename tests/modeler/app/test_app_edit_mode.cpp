// The edit mode inside the modeler: a new body opens its points, "t" in the
// view window opens "Koordinaten", the point set's first button returns to
// the geo set and a typed height moves the pre-selected body.
#include <string>

#include "tests/modeler/app_fixture.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "modeler/views/dm.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"

namespace shell_test {
namespace {

class AppEditMode : public App {};

TEST_F(AppEditMode, NewBodyOpensItsPointsAndTypedValuesMoveIt)
{
    GEO_OBJEKT* body = nullptr;
    // Erzeugen > Dreieck > Neu: the new body in the point set.
    choose_menu(3, 0, 0);
    step([&] {
        body = GEO(obj_find_exact("Neu-Drei"));
        ASSERT_TRUE(body);
        EXPECT_EQ(edm_is_on(), 1);
        EXPECT_EQ(edm_active_set(), 1);
        EXPECT_EQ(edm_edited_object(), body);
        EXPECT_EQ(edm_bars_shown(), 1);
        plat_test_type("D");  // the Display-Manager to the front
    });
    step([] { plat_test_type("t"); });
    step([&] {
        EXPECT_EQ(edm_coord_window_is_open(), 1);
        // Back to the geo set, the body pre-selected, moved by typing.
        edm_point_button_press(EDM_PT_SWITCH_GEO);
        ASSERT_EQ(edm_active_set(), 0);
        edm.preselected = body;
        edm.has_preselection = 1;
        edm_geo_button_press(0, 1);  // TL_GEO_MOVE_XY
        EXPECT_EQ(edm_geo_mode(), EDM_GEO_MOVE_XY);
        EXPECT_STREQ(dm.status, "Bewege Geo-Obj in Nord-Süd-West-Ost-Ebene");
        Vec3 before, o;
        geo_get_world_origin(body, &before);
        edm_coord_enter(0, 1.0f);
        edm_coord_enter(1, 2.0f);
        geo_get_world_origin(body, &o);
        EXPECT_FLOAT_EQ(o.x, before.x);
        EXPECT_FLOAT_EQ(o.y, before.y);
        edm_coord_enter(2, 3.0f);
        geo_get_world_origin(body, &o);
        EXPECT_NEAR(o.x, 1.0f, 1e-5);
        EXPECT_NEAR(o.y, 2.0f, 1e-5);
        EXPECT_NEAR(o.z, 3.0f, 1e-5);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
