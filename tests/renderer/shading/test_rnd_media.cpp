// Fog and media: colour along segments, shadow pieces, constant and
// variable densities, the mix of overlapping bodies, and rendered scenes
// with a fog body and a camera standing in fog.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/renderer/render_kit.h"
#include "renderer/output/frame_driver.h"
#include "renderer/shading/media.h"
#include "renderer/settings.h"

namespace {

const double LN2 = 0.69314718055994530942;

// A fog material of colour c with constant density of half-light distance h.
int fog(float r, float g, float b, double h, float ambient = 0, float glow = 0)
{
    int m = kit::material(r, g, b, 0, 0, 0, 0, 1.0f);
    RndMaterial& mat = rnd_scene.materials[m];
    mat.medium = 1;
    mat.fog_density = static_cast<float>(LN2 / (h * 31.4159));
    mat.fog_more[0] = ambient;
    mat.fog_more[1] = glow;
    return m;
}

// A medium record around centre with radius r, base value m0, exponent n.
int medium(Vec3 centre, float r, float m0, int n)
{
    int m = fog(0, 0, 0, 1.0);
    rnd_scene.materials[m].fog_value = n;
    int k = rnd_medium_new();
    RndMedium& md = rnd_scene.media[k];
    md.centre = centre;
    md.radius = r;
    md.radius20 = 20 * r;
    md.base_value = m0;
    md.material = m;
    return RND_MEDIUM_BASE + k;
}

InsideList list_of(std::initializer_list<int32_t> bodies)
{
    InsideList l;
    l.count = 0;
    for (int32_t b : bodies)
        l.body[l.count++] = b;
    return l;
}

}  // namespace

// A black fog crossed over its half-light distance h halves the colour;
// twice h leaves a quarter; a segment of length 0 leaves the colour.
TEST(RndMedia, BlackFogHalvesAtItsHalfLightDistance)
{
    struct Case {
        double h, length, expect;
    } cases[] = {{1.0, 1.0, 0.5}, {3.0, 3.0, 0.5}, {2.0, 4.0, 0.25}, {2.0, 0.0, 1.0}, {0.5, 0.5, 0.5}};
    for (const Case& c : cases) {
        kit::reset();
        InsideList in = list_of({fog(0, 0, 0, c.h)});
        float colour[3] = {0.8f, 0.4f, 1.0f};
        Vec3 a = {1, 2, 3}, b = {1, 2, static_cast<float>(3 + c.length)};
        rnd_media_attenuate(&in, colour, &a, &b, 0);
        EXPECT_NEAR(colour[0], 0.8 * c.expect, 1e-5) << c.h << " " << c.length;
        EXPECT_NEAR(colour[1], 0.4 * c.expect, 1e-5);
        EXPECT_NEAR(colour[2], 1.0 * c.expect, 1e-5);
    }
}

// Two equal overlapping fogs tint with the mean of their colours (lit by
// the ambient light through their ambient weight, plus their glow).
TEST(RndMedia, OverlappingFogsTintWithTheirMean)
{
    kit::reset();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 1.0f;
    InsideList in = list_of({fog(1, 0, 0, 0.01, 1.0f), fog(0, 0, 1, 0.01, 1.0f)});
    float colour[3] = {0, 1, 0};
    Vec3 a = {0, 0, 0}, b = {0, 10, 0};
    rnd_media_attenuate(&in, colour, &a, &b, 0);
    EXPECT_NEAR(colour[0], 0.5, 1e-5);
    EXPECT_NEAR(colour[1], 0.0, 1e-5);
    EXPECT_NEAR(colour[2], 0.5, 1e-5);
    // Glow alone, without ambient light.
    kit::reset();
    InsideList g = list_of({fog(1, 1, 1, 0.01, 0, 0.5f)});
    float c2[3] = {0, 0, 0};
    rnd_media_attenuate(&g, c2, &a, &b, 0);
    EXPECT_NEAR(c2[0], 0.5, 1e-5);
}

// No density (a plain sheet marked as medium, or entries that name nothing)
// leaves the colour; the mix then gives nothing either.
TEST(RndMedia, NoDensityLeavesTheColour)
{
    kit::reset();
    int sheet = kit::material(1, 1, 1, 0, 0, 1, 0, 1);
    rnd_scene.materials[sheet].medium = 1;
    InsideList in = list_of({sheet, 4999, 5000 + 77, -3});
    float colour[3] = {0.3f, 0.6f, 0.9f};
    Vec3 a = {0, 0, 0}, b = {0, 100, 0};
    rnd_media_attenuate(&in, colour, &a, &b, 0);
    EXPECT_FLOAT_EQ(colour[0], 0.3f);
    EXPECT_FLOAT_EQ(colour[2], 0.9f);
    float mixed[3] = {9, 9, 9}, amb = 9, glow = 9;
    EXPECT_EQ(rnd_media_density(&in), 0.0);
    rnd_media_mix(&in, 0.0, mixed, &amb, &glow);
    EXPECT_EQ(mixed[0], 0.0f);
    EXPECT_EQ(amb, 0.0f);
    EXPECT_EQ(glow, 0.0f);
}

// Variable density: the smallest half-light distance met along the segment.
// Through the centre with base value m0 and exponent 1 the samples come
// close to m0; a segment far outside keeps 20 r.
TEST(RndMedia, VariableDensityFollowsTheSegment)
{
    kit::reset();
    int body = medium({0, 0, 0}, 1.0f, 0.5f, 1);
    InsideList in = list_of({body});
    Vec3 a = {0, -1, 0}, b = {0, 1, 0};  // N = 30 samples, one at the centre
    float colour[3] = {1, 1, 1};
    rnd_media_attenuate(&in, colour, &a, &b, 0);
    EXPECT_NEAR(rnd_media_density(&in), LN2 / (0.5 * 31.4159), 1e-6);
    Vec3 c = {100, -1, 0}, d = {100, 1, 0};
    rnd_media_attenuate(&in, colour, &c, &d, 0);
    EXPECT_NEAR(rnd_media_density(&in), LN2 / (20.0 * 31.4159), 1e-9);
    // An exponent below 1 gives the constant base value.
    rnd_scene.materials[rnd_scene.media[body - RND_MEDIUM_BASE].material].fog_value = 0;
    EXPECT_FLOAT_EQ(static_cast<float>(rnd_media_density(&in)), 0.5f);
}

// Values from a file that would divide by zero, never end or give NaN:
// radius 0 uses the base value, a huge segment is sampled a bounded number
// of times, m <= 0 and NaN base values keep every colour finite.
TEST(RndMedia, FileValuesStayFinite)
{
    struct Case {
        float radius, base;
        int exponent;
        float length;
    } cases[] = {
        {0.0f, 0.25f, 2, 10.0f},  {1.0f, -5.0f, 1, 2.0f},    {1.0f, 0.0f, 2, 2.0f},
        {1e-30f, 1.0f, 3, 1e30f}, {1.0f, NAN, 2, 2.0f},      {1.0f, 1.0f, 2000000000, 1e20f},
        {NAN, 1.0f, 2, 2.0f},     {1.0f, INFINITY, 1, 2.0f}, {-1.0f, 1.0f, 1, 2.0f},
    };
    for (const Case& c : cases) {
        kit::reset();
        rnd_frame.scene_diagonal = 1e30;
        InsideList in = list_of({medium({0, 0, 0}, c.radius, c.base, c.exponent)});
        float colour[3] = {0.5f, 0.5f, 0.5f};
        Vec3 a = {0, -c.length / 2, 0}, b = {0, c.length / 2, 0};
        rnd_media_attenuate(&in, colour, &a, &b, 0);
        Vec3 dir = {0, 1, 0};
        rnd_media_attenuate(&in, colour, &a, &dir, 1);
        double factor = 1.0;
        rnd_media_shadow(&in, &a, &b, &factor);
        for (float v : colour)
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 0.5f) << c.radius << " " << c.base << " " << v;
        EXPECT_TRUE(std::isfinite(factor) && factor >= 0.0 && factor <= 1.0) << c.radius << " " << c.base;
    }
    // Radius 0: the base value is the density.
    kit::reset();
    InsideList in = list_of({medium({0, 0, 0}, 0.0f, 0.25f, 2)});
    EXPECT_FLOAT_EQ(static_cast<float>(rnd_media_density(&in)), 0.25f);
}

// A shadow piece samples a variable fog along itself, whatever segment was
// stored before; a ray without hit along its own direction over the far
// distance.
TEST(RndMedia, ShadowPieceAndMissSampleTheirOwnSegment)
{
    kit::reset();
    InsideList in = list_of({medium({0, 0, 0}, 1.0f, 0.5f, 1)});
    float colour[3] = {1, 1, 1};
    Vec3 far_a = {100, 0, 0}, far_b = {101, 0, 0};
    rnd_media_attenuate(&in, colour, &far_a, &far_b, 0);  // stores a segment far outside
    double factor = 1.0;
    Vec3 a = {0, -1, 0}, b = {0, 1, 0};
    rnd_media_shadow(&in, &a, &b, &factor);
    EXPECT_NEAR(factor, std::exp(-LN2 / (0.5 * 31.4159) * 2.0 * 31.4159), 1e-6);  // 0.0625

    rnd_frame.scene_diagonal = 4.0;
    rnd_media_attenuate(&in, colour, &far_a, &far_b, 0);
    Vec3 start = {0, -2, 0}, dir = {0, 0.5f, 0};  // through the centre at 2 of 4
    float c2[3] = {1, 1, 1};
    rnd_media_attenuate(&in, c2, &start, &dir, 1);
    EXPECT_NEAR(c2[0], std::exp(-LN2 / 0.5 * 4.0), 1e-5);
}

// The fog of an older object file (a material number below 5000) is
// constant whatever its exponent.
TEST(RndMedia, OlderFogStaysConstant)
{
    kit::reset();
    int m = fog(0, 0, 0, 2.0);
    rnd_scene.materials[m].fog_value = 4;
    InsideList in = list_of({m});
    for (float x : {0.0f, 50.0f}) {
        float colour[3] = {1, 1, 1};
        Vec3 a = {x, 0, 0}, b = {x, 2, 0};
        rnd_media_attenuate(&in, colour, &a, &b, 0);
        EXPECT_NEAR(colour[0], 0.5, 1e-5) << x;
    }
}

// Rendered: a black fog ball of radius 1 on the view axis with half-light
// distance 2, crossed along its diameter, halves the background behind it.
TEST(RndMedia, FogBallHalvesTheBackground)
{
    kit::reset();
    kit::sphere({0, 0, 0}, 1, fog(0, 0, 0, 2.0));
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    rnd_scene.background[0] = rnd_scene.background[1] = rnd_scene.background[2] = 0.75f;
    rnd_settings.ray_depth = 3;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic)) << rnd_main_error;
    EXPECT_NEAR(pic.at(5, 4, 0), 96, 1);  // 0.75 x 0.5 x 256
    EXPECT_EQ(pic.at(0, 0, 0), 192);      // beside the ball
}

// A camera standing in fog sees a body through the fog up to it, and the
// background over the far distance.
TEST(RndMedia, CameraInFogSeesBodiesAttenuated)
{
    kit::reset();
    kit::sphere({0, 0, 0}, 1);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    rnd_settings.shadows_on = 0;  // the light at the eye would be fogged as well
    kit::Picture clear;
    ASSERT_TRUE(kit::render(10, 10, &clear)) << rnd_main_error;
    ASSERT_EQ(clear.at(5, 4, 0), 128);
    rnd_scene.global_medium = fog(0, 0, 0, 4.0);  // the eye is 4 from the sphere
    rnd_scene.background[0] = 1.0f;
    kit::Picture foggy;
    ASSERT_TRUE(kit::render(10, 10, &foggy)) << rnd_main_error;
    EXPECT_NEAR(foggy.at(5, 4, 0), 64, 1);
    EXPECT_LT(foggy.at(0, 0, 0), 255);  // the background is fogged too
    EXPECT_EQ(rnd_frame.camera_inside.count, 1);
}

// A wall inside a fog ball lit from outside it: the shadow piece from the
// wall to the ball's surface runs in fog and halves the light before the
// surface takes the ball off the list; the view ray through the fog halves
// the colour again.
TEST(RndMedia, ShadowPieceLeavingFogIsAttenuated)
{
    for (int shadows : {0, 1}) {
        kit::reset();
        InsideList l = list_of({medium({0, 0, 0}, 2.0f, static_cast<float>(LN2 / (2.0 * 31.4159)), 0)});
        kit::sphere({0, 0, 0}, 2, l.body[0]);
        kit::tri({-10, 0, -10}, {10, 0, -10}, {10, 0, 10});  // the wall y = 0
        kit::tri({-10, 0, -10}, {10, 0, 10}, {-10, 0, 10});
        kit::camera_y({0, -5, 0}, 2, 0.1f, 0.1f);
        kit::light({0, -5, 0});
        rnd_settings.shadows_on = shadows;
        rnd_settings.ray_depth = 3;
        kit::Picture pic;
        ASSERT_TRUE(kit::render(10, 10, &pic)) << rnd_main_error;
        // (0.1 + 0.4 x light) x 0.5: light 1 without shadows, 0.5 with.
        EXPECT_NEAR(pic.at(5, 4, 0), shadows ? 38 : 64, 1) << shadows;
    }
}
