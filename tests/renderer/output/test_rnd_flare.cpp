// Lens flares: the formula slots, the flare variables and the records the
// set-up makes for the lights of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/renderer/render_kit.h"
#include "renderer/config.h"
#include "renderer/output/flare.h"
#include "renderer/pool.h"
#include "renderer/settings.h"

namespace {

// Each test starts from fresh pools, the default formulas, an empty scene and a camera at (0, -5,
// 0) looking along +y. Tests place lights, call frame() and check the copies it returns, or walk
// rnd_flare_list, which stays filled until rnd_flare_release().
class RndFlares : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        ASSERT_TRUE(rnd_recpool_create());
        ASSERT_TRUE(rnd_fml_set_defaults());
        kit::reset();
        // With shadows off, an object in front of a light does not suppress its flares, so only
        // the hidden-light test has to care about what stands in between.
        rnd_settings.shadows_on = 0;
        kit::camera_y({0, -5, 0}, 2, 1, 1);
    }
    void TearDown() override
    {
        // The flare records come from the record pool, so they have to go back before
        // rnd_recpool_free() takes the pool away.
        rnd_flare_release();
        rnd_fml_free_all();
        // Both hooks are globals that one test sets; left in place, later tests would still call
        // capture().
        rnd_flare_formula_hook = nullptr;
        rnd_hooks.status_hook = nullptr;
        kit::reset();
        rnd_recpool_free();
    }
    // A light seen at (col, row) of the picture, twice as far as the view plane.
    RndLight* light_at(double col, double row, int flags, float grey = 1.0f)
    {
        // col and row are fractions of the picture, row counted downwards while z points up. The
        // view plane lies 2 before the eye and the light 4, so offsets from the centre double: col
        // 0.25, row 0.75 gives x = -0.5, z = -0.5.
        Vec3 p = {static_cast<float>(2 * (-0.5 + col)), -1.0f, static_cast<float>(2 * (0.5 - row))};
        RndLight* l = kit::light(p, grey, grey, grey);
        l->flare_flags = flags;
        return l;
    }
    // Renders a frame without output; the flare records stay in the list.
    std::vector<RndFlare> frame(int width = 100, int height = 80)
    {
        rnd_scn_bounds();
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(rnd_render_frame("scene", width, height, "")) << rnd_main_error;
        std::vector<RndFlare> out;
        // Copies the records in list order, so the tests may index them and the copies outlive a
        // release of the list.
        for (ListNode* n = rnd_flare_list; n; n = n->next)
            out.push_back(*reinterpret_cast<RndFlare*>(n->data));
        return out;
    }
};

std::string captured;
// Keeps a copy of the text, so that it can be read after the hook has returned.
void capture(const char* text) { captured = text; }

}  // namespace

TEST_F(RndFlares, FormulaSlotsTakeOnlyTextsThatCompile)
{
    EXPECT_STREQ(rnd_fml_text(0), "0.006");
    EXPECT_STREQ(rnd_fml_text(9), "0.03+(0.02*COS((720/NFK)*FKI))");
    EXPECT_STREQ(rnd_fml_text(20), "0.5");
    EXPECT_EQ(rnd_fml_text(21), nullptr);
    EXPECT_STREQ(rnd_settings.dof_formula[RND_DOF_RAD], "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2");

    const struct {
        int slot;
        const char* text;
        const char* message;  // prefix; null: taken
    } cases[] = {
        {9, "0.03+$", "Unerlaubte Zeichen in Formel : "},
        {9, "0.03+", "Fehler in Formel : "},
        {9, "0.03*WIDTH", "Fehler in Formel : "},  // an unknown variable
        {21, "1", "Falsche nr"},
        {-1, "1", "Falsche nr"},
        {9, "X+Y+R+G+B+INTENS+NFK+FKI", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char message[200] = "";
        // Slot 9 is compared in the cases with a bad slot number too: a refused call must not
        // change it. Only the last case replaces its text.
        std::string before = rnd_fml_text(9);
        int ok = rnd_fml_set(c.slot, c.text, message, sizeof message);
        if (!c.message) {
            EXPECT_EQ(ok, 1);
            EXPECT_STREQ(rnd_fml_text(c.slot), c.text);
        } else {
            EXPECT_EQ(ok, 0);
            // rfind with start 0 can match only at position 0, so this checks the prefix and lets
            // any text follow it.
            EXPECT_EQ(std::string(message).rfind(c.message, 0), 0u) << message;
            EXPECT_EQ(rnd_fml_text(9), before);
        }
    }
}

TEST_F(RndFlares, VariablesByFirstLetterAndWholeName)
{
    light_at(0.25, 0.75, 1, 0.5f);
    // The frame is rendered only for its side effect: it sets the flare variables from the light,
    // which rnd_flare_var() reads below.
    frame();
    const struct {
        const char* name;
        int known;
        double value;
    } cases[] = {
        {"X", 1, 0.25},     {"XPOS", 1, 0.25}, {"Y", 1, 0.75}, {"ROT", 1, 0.5}, {"G", 1, 0.5}, {"BLAU", 1, 0.5},
        {"INTENS", 1, 0.5}, {"I", 1, 0.5},     {"NFK", 1, 0},  {"FKI", 1, 0},   {"NF", 0, 0},  {"FOCUS", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected value is negative, so a known name that leaves v unwritten fails.
        double v = -1;
        EXPECT_EQ(rnd_flare_var(c.name, &v), c.known);
        if (c.known) {
            EXPECT_NEAR(v, c.value, 1e-5);
        }
    }
}

// A bad text from the configuration keeps the default; its message goes to
// the status line.
TEST_F(RndFlares, RefusedConfigurationTextKeepsItsDefault)
{
    // rnd_cfg_line() passes formula texts on through this hook; here FL_RAD ends up in slot 9 and
    // LF_SK_RAD in slot 0.
    rnd_flare_formula_hook = rnd_fml_from_config;
    rnd_hooks.status_hook = capture;
    captured.clear();
    rnd_cfg_line("FL_RAD 0.03+#");
    EXPECT_STREQ(rnd_fml_text(9), "0.03+(0.02*COS((720/NFK)*FKI))");
    EXPECT_EQ(captured.rfind("Unerlaubte Zeichen in Formel : ", 0), 0u) << captured;
    rnd_cfg_line("LF_SK_RAD 0.01");
    EXPECT_STREQ(rnd_fml_text(0), "0.01");
}

TEST_F(RndFlares, OnlyLightsNearThePictureGetFlares)
{
    // Each of the four flags gives one record. A light outside the picture, at 1.5 or -0.9 widths,
    // still gets them; at 2.0 it gets none.
    const struct {
        double col;
        size_t records;
    } cases[] = {{0.5, 4}, {1.5, 4}, {-0.9, 4}, {2.0, 0}, {2.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        kit::reset();
        rnd_settings.shadows_on = 0;
        kit::camera_y({0, -5, 0}, 2, 1, 1);
        light_at(c.col, 0.5, 1 | 2 | 4 | 16);
        EXPECT_EQ(frame().size(), c.records);
    }
    // Behind the eye: no flares.
    kit::reset();
    rnd_settings.shadows_on = 0;
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -8, 0})->flare_flags = 1;
    EXPECT_TRUE(frame().empty());
}

TEST_F(RndFlares, HiddenLightsGetNoneGlassLetsThemThrough)
{
    // Both triangles cross the line from the eye to the light at the origin. Opaque ones hide the
    // light only while shadows are on; flags 1 and 16 give the two records.
    const struct {
        float transparency;
        int shadows;
        size_t records;
    } cases[] = {{0.0f, 1, 0}, {0.95f, 1, 2}, {0.0f, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transparency);
        kit::reset();
        kit::camera_y({0, -5, 0}, 2, 1, 1);
        rnd_settings.shadows_on = c.shadows;
        int m = kit::material(1, 1, 1, 0.8f, 0, c.transparency, 0, 1.0f);
        kit::tri({-2, 0, -2}, {2, 0, -2}, {0, 0, 2}, m);
        kit::tri({-2, 0, 2}, {2, 0, 2}, {0, 0, -2}, m);
        kit::light({0, 5, 0})->flare_flags = 1 | 16;
        EXPECT_EQ(frame().size(), c.records);
    }
}

TEST_F(RndFlares, RecordsFollowTheFormulas)
{
    char message[200];
    ASSERT_TRUE(rnd_fml_set(RND_FML_SK_RAD, "0", message, sizeof message));
    light_at(0.5, 0.25, 1 | 2 | 4 | 16);
    // Width and height differ to show the scales: x = 0.5 x 200, y = 0.25 x 100, but radii go by
    // the width, so 0.15 becomes 30.
    std::vector<RndFlare> f = frame(200, 100);
    ASSERT_EQ(f.size(), 4u);
    const int32_t kinds[] = {RND_FLARE_CORE, RND_FLARE_SOFT_DISC, RND_FLARE_SOFT_RING, RND_FLARE_STAR};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(f[i].kind, kinds[i]);
        EXPECT_NEAR(f[i].x, 100.0f, 1e-3);
        EXPECT_NEAR(f[i].y, 25.0f, 1e-3);
    }
    EXPECT_NEAR(f[0].radius1, 0.001f * 200, 1e-5);  // "0" becomes the smallest radius
    EXPECT_NEAR(f[0].strength1, 1.0f, 1e-5);        // 0.5 + INTENS x 0.5
    EXPECT_NEAR(f[1].radius1, 0.15f * 200, 1e-3);   // INTENS x 0.15
    EXPECT_NEAR(f[2].radius1, 0.15f * 200, 1e-3);
    EXPECT_NEAR(f[2].radius2, 0.16f * 200, 1e-3);
    EXPECT_NEAR(f[3].radius2, 0.25f * 200, 1e-3);
    EXPECT_EQ(f[3].rays, 8.0f);
    EXPECT_EQ(f[3].ray_width, 0.5f);
}

// The lens ghosts: 16 soft discs and 6 soft rings from the light through
// the centre, none for a dark light.
TEST_F(RndFlares, LensGhostsOfBrightLightsOnly)
{
    // The limit is strict: a grey of 0.02 still counts as dark, 0.021 does not.
    const struct {
        float grey;
        size_t records;
    } cases[] = {{1.0f, 22}, {0.021f, 22}, {0.02f, 0}, {0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grey);
        kit::reset();
        rnd_settings.shadows_on = 0;
        kit::camera_y({0, -5, 0}, 2, 1, 1);
        light_at(0.25, 0.5, 8, c.grey);
        std::vector<RndFlare> f = frame(100, 100);
        ASSERT_EQ(f.size(), c.records);
        // Without records, the element accesses below would be out of range.
        if (c.records == 0)
            continue;
        int discs = 0, rings = 0;
        for (const RndFlare& r : f)
            (r.kind == RND_FLARE_SOFT_DISC ? discs : rings) += 1;
        EXPECT_EQ(discs, 16);
        EXPECT_EQ(rings, 6);
        // Position 1 (the 11th record) is the picture centre; the last ring
        // lies beyond the light mirrored through the centre.
        EXPECT_NEAR(f[0].x, 25.0f, 1e-3);
        EXPECT_NEAR(f[10].x, 50.0f, 1e-3);
        EXPECT_NEAR(f[10].radius1, 0.4f, 1e-4);
        EXPECT_NEAR(f[10].colour[2], 1.0f * c.grey, 1e-5);
        // A ghost at position t lies at 25 + 25 t: 0 is the light, 1 the centre, 2 the mirrored
        // light at 75, and 2.33 gives 83.25.
        EXPECT_NEAR(f.back().x, 25.0f + 25.0f * 2.33f, 1e-3);
    }
}

// Records go back to the record pool: the next records taken are the same.
TEST_F(RndFlares, RecordsGoBackToThePool)
{
    light_at(0.5, 0.5, 1 | 2 | 4 | 8 | 16);
    std::vector<void*> records;
    frame();
    // Walks the list itself, since frame() returns copies and the test needs the addresses of the
    // pool's records. 4 flares and 22 ghosts make 26.
    for (ListNode* n = rnd_flare_list; n; n = n->next)
        records.push_back(reinterpret_cast<void*>(n->data));
    ASSERT_EQ(records.size(), 26u);
    rnd_flare_release();
    EXPECT_EQ(rnd_flare_list, nullptr);
    for (size_t i = 0; i < records.size(); i++) {
        void* again = rnd_recpool_take();
        // The order in which the pool hands the records out again is left open; each must only be
        // one of the old addresses.
        EXPECT_NE(std::find(records.begin(), records.end(), again), records.end());
    }
}
