// The curve generators: circle and spiral presets and their panels with the
// live preview, on a headless window library.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <cmath>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "object_editors/editors.h"
#include "object_editors/pol_gen_panel.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_generators.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/treq_panels.h"

namespace {

// Opens the curve generators' panels on a test desktop and checks the preview object that each
// panel keeps up to date. A panel test opens a generator by number, where 0 is the circle, 1 the
// spiral and 2 the polygon generator, and fetches its preview and window by the same number. Edits
// go through the panel's parameter data: change() rebuilds the preview from the preset values,
// create() accepts it. Pools, classes, services and panels are global, so SetUp resets them before
// each test and TearDown clears the panels before the remaining objects.
std::string notice;

class PolGeneratorTest : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        pkl_reset();
        delhook_reset();
        obj_class_init();
        geo_class_init();
        pol_class_init();
        pol2d_class_init();
        treq_panels_reset();
        pol_generators_reset();
        // Registered after delhook_reset has run, so that delhook_run in the deleted-preview test
        // reaches the generators and closes the panel.
        mgr_add_delete_hook(pol_preview_deleted);
        tovak_svc.notice = [](const char* text) { notice = text; };
        notice.clear();
        pkl_main_id = pkl_new();
        main = open_window(100, 50, 400, 300);
        shell_settings.main_window = main;
    }
    void TearDown() override
    {
        pol_generators_reset();
        treq_panels_exit();
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        pkl_reset();
        // Cleared before the window is disposed of, so that the shell settings never point to a
        // window that is gone.
        shell_settings.main_window = nullptr;
        twin_dispose_window(main);
        TovakTest::TearDown();
    }
    // The result of geo_get_point is not looked at and p starts at zero, so the callers check the
    // point count first.
    static Vec3 pt(GEO_OBJEKT* o, int i)
    {
        Vec3 p{};
        geo_get_point(o, i, &p);
        return p;
    }
    TwinWindow* main = nullptr;
};

TEST_F(PolGeneratorTest, DefaultCircleAndAccept)
{
    ASSERT_EQ(pol_open_line_generator(0, "Kreis"), 1);
    // The panel opens below the main window, from its middle on.
    EXPECT_EQ(pol_generator_window(0)->x, main->x + main->w / 2);
    EXPECT_EQ(pol_generator_window(0)->y, main->y + main->h);
    GEO_OBJEKT* demo = pol_generator_preview(0);
    ASSERT_NE(demo, nullptr);
    EXPECT_STREQ(demo->obj.name, "Kreis_demo");
    EXPECT_EQ(pkl_contains(pkl_main_id, demo), 1);
    ASSERT_EQ(geo_get_point_count(demo), 20);
    EXPECT_EQ(pol_is_closed(demo), 1);
    EXPECT_NEAR(pt(demo, 0).x, 0, 1e-5);
    EXPECT_NEAR(pt(demo, 0).y, 1, 1e-5);
    // The 20 points are 19 steps apart and stop one 19th of a turn short of 360 degrees: (360 -
    // 18.95) / 19 = 17.95 degrees a step, so point 19 lies at 341.05 degrees. The closed line
    // supplies the last side, and no point repeats the first.
    const double step = (360.0 - 360.0 / 19) / 19 * M_PI / 180;
    for (int i : {1, 7, 19}) {
        Vec3 p = pt(demo, i);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-4);
        EXPECT_NEAR(p.x, std::sin(i * step), 1e-4) << i;
        EXPECT_NEAR(p.y, std::cos(i * step), 1e-4) << i;
    }
    // "#Punkte" 2 builds 3 points.
    pol_circle_values.points = 2;
    treq_param_data(pol_generator_window(0))->change();
    EXPECT_EQ(geo_get_point_count(pol_generator_preview(0)), 3);
    pol_circle_values.points = 20;
    treq_param_data(pol_generator_window(0))->change();
    // Fetched before create(), because afterwards the generator has no preview. The object itself
    // is kept: it loses the "_demo" ending and its lock, and no copy is made.
    GEO_OBJEKT* kept = pol_generator_preview(0);
    treq_param_data(pol_generator_window(0))->create(0);
    EXPECT_STREQ(kept->obj.name, "Kreis");
    EXPECT_EQ(obj_lock_allows(&kept->obj, 0, 0xFFFF), 1);
    EXPECT_EQ(pol_generator_preview(0), nullptr);
    EXPECT_FALSE(pol_generator_window(0)->open);
}

TEST_F(PolGeneratorTest, LinePreviewHoldsTheDrawingPenUntilAccepted)
{
    // Static, so that the lambdas below can reach it without a capture. Setting a pen is recorded
    // with its number, clearing one as -1.
    static std::vector<std::pair<GEO_OBJEKT*, int>> pens;
    pens.clear();
    shell_svc.dm_get_pen_cycle = [](int* out, int n) { return n > 0 ? (out[0] = 7, 1) : 0; };
    shell_svc.dm_set_object_pen = [](GEO_OBJEKT* o, int pen) { pens.push_back({o, pen}); };
    shell_svc.dm_clear_object_pen = [](GEO_OBJEKT* o) { pens.push_back({o, -1}); };
    ASSERT_EQ(pol_open_line_generator(1, "Spirale"), 1);
    GEO_OBJEKT* demo = pol_generator_preview(1);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0].first, demo);
    EXPECT_EQ(pens[0].second, 7);
    treq_param_data(pol_generator_window(1))->create(1);
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[1].first, demo);
    EXPECT_EQ(pens[1].second, -1);
}

TEST_F(PolGeneratorTest, DefaultSpiral)
{
    ASSERT_EQ(pol_open_line_generator(1, nullptr), 1);
    GEO_OBJEKT* demo = pol_generator_preview(1);
    ASSERT_NE(demo, nullptr);
    EXPECT_STREQ(demo->obj.name, "Spirale_demo");
    // 59 steps cover three turns, 1080 / 59 = 18.3 degrees each, while z climbs from 0 to 1.
    ASSERT_EQ(geo_get_point_count(demo), 60);
    EXPECT_EQ(pol_is_closed(demo), 0);
    EXPECT_NEAR(pt(demo, 0).z, 0, 1e-5);
    EXPECT_NEAR(pt(demo, 59).z, 1, 1e-4);
    // The last point at 1080 degrees: back above the first.
    EXPECT_NEAR(pt(demo, 59).x, 0, 1e-4);
    EXPECT_NEAR(pt(demo, 59).y, 1, 1e-4);
}

TEST_F(PolGeneratorTest, ToggleEscapeAndDeletedPreviews)
{
    ASSERT_EQ(pol_open_line_generator(0, nullptr), 1);
    ASSERT_EQ(pol_open_line_generator(0, nullptr), 1);  // second time: closed
    EXPECT_EQ(pol_generator_preview(0), nullptr);
    EXPECT_EQ(obj_find_exact("Kreis_demo"), nullptr);
    // Escape in a line panel closes both line generators.
    ASSERT_EQ(pol_open_line_generator(0, nullptr), 1);
    ASSERT_EQ(pol_open_line_generator(1, nullptr), 1);
    // The key goes to the focused window, here the spiral's, yet the circle's panel has to close
    // too.
    twin_focus(pol_generator_window(1));
    plat_test_key(27, 27);
    plat_test_run_until_idle();
    EXPECT_EQ(pol_generator_preview(0), nullptr);
    EXPECT_EQ(pol_generator_preview(1), nullptr);
    EXPECT_FALSE(pol_generator_window(0)->open);
    // A preview deleted elsewhere, line or polygon, closes its panel.
    for (int g : {0, 2}) {
        ASSERT_EQ(g == 2 ? pol2d_open_generator(0, nullptr) : pol_open_line_generator(0, nullptr), 1);
        GEO_OBJEKT* demo = pol_generator_preview(g);
        ASSERT_NE(demo, nullptr);
        // The hooks run while the object still exists, as they need its address to find the
        // generator that owns it.
        delhook_run(&demo->obj);
        obj_delete(&demo->obj);
        EXPECT_EQ(pol_generator_preview(g), nullptr) << g;
        EXPECT_FALSE(pol_generator_window(g)->open) << g;
    }
}

// A formula error comes back as the text for the caller to show; the
// generator shows nothing itself.
TEST_F(PolGeneratorTest, FormulaErrorsAreShown)
{
    GEO_OBJEKT* line = GEO(obj_create(CLS_POL_OBJEKT));
    char msg[POLGEN_MSG_SIZE] = "";
    EXPECT_EQ(pol_from_formulas(line, "T", "T*2", "T*+", 0, 1, 5, msg), 0);
    EXPECT_FALSE(std::string(msg).empty());
    EXPECT_TRUE(notice.empty()) << notice;
    EXPECT_EQ(geo_get_point_count(line), 0);
    // The 5 counts points, not steps: T runs 0, 0.25, 0.5, 0.75, 1, so the last y is 1 * 2 = 2.
    // Success also empties the message left by the failed call.
    EXPECT_EQ(pol_from_formulas(line, "T", "T*2", "0", 0, 1, 5, msg), 1);
    EXPECT_STREQ(msg, "");
    ASSERT_EQ(geo_get_point_count(line), 5);
    EXPECT_NEAR(pt(line, 4).y, 2, 1e-5);
}

}  // namespace
