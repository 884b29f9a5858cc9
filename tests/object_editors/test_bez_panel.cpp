// The Bezier creation panel "Bezier-Flach", with the editors registered
// (they install the panels' delete hook).
#include <gtest/gtest.h>

#include <string>

#include "tests/objects/bezier_fixture.h"
#include "object_editors/bezier_panel.h"
#include "object_editors/editors.h"

namespace {

class BezierTest : public BezierFixture {
protected:
    void SetUp() override
    {
        BezierFixture::SetUp();
        obj_editors_register();
        bez_notice = keep_notice;
    }
};

TEST_F(BezierTest, CreationPanelPreviewLifeCycle)
{
    bez_register_to_drei_tool();
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    GEO_OBJEKT* p1 = bez_panel_preview(0);
    ASSERT_NE(p1, nullptr);
    EXPECT_STREQ(p1->obj.name, "Bezier-Flach_demo");
    EXPECT_EQ(pkl_contains(pkl_main_id, p1), 1);
    EXPECT_EQ(BEZ(p1)->nx, 5);
    EXPECT_EQ(bez_open_creation_panel(1, "x"), 0);
    // Unchanged values keep the preview; changed ones rebuild it.
    EXPECT_EQ(bez_panel_values(0, nullptr, 1.0f, 1.0f, 5, 5), 1);
    EXPECT_EQ(bez_panel_preview(0), p1);
    EXPECT_EQ(bez_panel_values(0, "Dach", 2.0f, 1.0f, 3, 4), 1);
    GEO_OBJEKT* p2 = bez_panel_preview(0);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(BEZ(p2)->nx, 3);
    EXPECT_STREQ(p2->obj.name, "Dach_demo");
    EXPECT_EQ(bez_panel_values(0, nullptr, 2.0f, 1.0f, 1, 4), 0);
    EXPECT_EQ(last_notice, "nicht kleiner als 2");
    EXPECT_EQ(bez_panel_values(0, nullptr, 2.0f, 1.0f, 3, 4), 1);
    // A long name from the field is cut between whole characters.
    std::string long_name = std::string(30, 'd') + "\xc3\xa4";
    EXPECT_EQ(bez_panel_values(0, long_name.c_str(), 2.0f, 1.0f, 3, 4), 1);
    GEO_OBJEKT* cut = bez_panel_ok(0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->obj.name), std::string(30, 'd'));
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    EXPECT_EQ(bez_panel_values(0, "Dach", 2.0f, 1.0f, 3, 4), 1);
    GEO_OBJEKT* kept = bez_panel_ok(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->obj.name, "Dach");
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    // A preview deleted elsewhere is forgotten and its panel closed.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    GEO_OBJEKT* p3 = bez_panel_preview(0);
    delhook_run(&p3->obj);
    obj_delete(&p3->obj);
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    bez_close_creation_panels();
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    EXPECT_NE(obj_find_exact("Dach"), nullptr);
}

}  // namespace
