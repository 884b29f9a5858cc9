// Shading and lighting: a grey sphere under one light against values
// worked out by hand, shadows, glass, mirrors and spots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/renderer/render_kit.h"
#include "renderer/settings.h"
#include "renderer/tracer_thread.h"

namespace {

// Unit sphere at the origin, eye at (0, -5, 0) looking along +y through a
// view plane 1 wide and high at distance 2; one white light at the eye.
void sphere_scene()
{
    kit::reset();
    kit::sphere({0, 0, 0}, 1);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
}

}  // namespace

// Background 0 around a grey disc; the centre pixel follows the lighting:
// (0.8 x 0 + 0.2) x 0.5 ambient and self-luminance, plus 0.8 x 1 x 0.5
// diffuse: 0.5, which is byte 128. A point at the rim gets the cosine.
TEST(RndShade, GreySphereFollowsLightingFormula)
{
    sphere_scene();
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    ASSERT_EQ(pic.width, 10);
    ASSERT_EQ(pic.height, 10);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(pic.at(5, 4, c), 128) << c;  // line 5, pixel 5: the view axis
        EXPECT_EQ(pic.at(0, 0, c), 0);         // corner: background
        EXPECT_EQ(pic.at(9, 9, c), 0);
    }
    // Pixel 7 on line 5: direction (0.2, 2, 0) from the eye.
    double dx = 0.2, dy = 2.0, a = dx * dx + dy * dy, b = 2 * (dy * -5), cc = 25 - 1;
    double t = (-b - std::sqrt(b * b - 4 * a * cc)) / (2 * a);
    double px = t * dx, py = -5 + t * dy;  // hit point = normal
    double lx = -px, ly = -5 - py, ll = std::sqrt(lx * lx + ly * ly);
    double d = (px * lx + py * ly) / ll;
    double value = 0.1 + 0.8 * 0.5 * d;
    EXPECT_EQ(pic.at(7, 4, 0), static_cast<int>(value * 256.0));
}

// A highlight along the mirror direction takes the curve's value at angle 0.
TEST(RndShade, HighlightAtMirrorDirection)
{
    sphere_scene();
    int m = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, 0, 0.2f, 1.0f);
    rnd_scene.materials[m].specular[0] = 128;
    rnd_scene.prims[1]->material = static_cast<int16_t>(m);
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    // 0.5 + 128 x 0.0039063 = 1.0000064: full.
    EXPECT_EQ(pic.at(5, 4, 0), 255);
}

// The specular curve interpolates between its knots.
TEST(RndShade, SpecularCurve)
{
    uint16_t curve[13] = {200, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50};
    const double deg = 0.0174532925199432958;
    EXPECT_NEAR(rnd_spec_curve(0.0, curve), 200 * 0.0039063, 1e-9);
    EXPECT_NEAR(rnd_spec_curve(1.0 * deg, curve), 150 * 0.0039063, 1e-6);
    EXPECT_NEAR(rnd_spec_curve(150.0 * deg, curve), 25 * 0.0039063, 1e-6);
}

// Every angle from 0 to pi (and a little beyond both ends) takes the
// segment between the knots that enclose its 16-bit index, as found by
// bisection over the knot indices.
TEST(RndShade, SpecularCurveSegmentsOverAllAngles)
{
    const double knots[13] = {0, 2, 4, 6, 8, 10, 15, 20, 30, 50, 80, 120, 180};
    uint16_t curve[13] = {255, 230, 200, 170, 140, 110, 80, 60, 40, 20, 10, 5, 0};
    const double deg = 0.0174532925199432958;
    int index[13];
    for (int i = 0; i < 13; i++)
        index[i] = static_cast<int>(knots[i] * deg * 651.89865);
    for (int step = -20; step <= 20020; step++) {
        double angle = step * (M_PI / 20000.0);
        int k = static_cast<int>(angle * 651.89865);
        int lo = 0, hi = 12;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            (index[mid] < k ? lo : hi) = mid;
        }
        double want = ((static_cast<double>(curve[hi]) - curve[lo]) / ((knots[hi] - knots[lo]) * deg) *
                           (angle - knots[lo] * deg) +
                       curve[lo]) *
                      0.0039063;
        ASSERT_NEAR(rnd_spec_curve(angle, curve), want, 1e-9) << "step " << step;
    }
}

// The light that reaches a point does not depend on the points shaded
// before it. A floor lit by a low light, with an opaque wall to one side, an
// opaque ball and a glass sheet: every point gets the same colour after a
// point shadowed by the wall, after one shadowed by the ball, and in plain
// row order; points beyond the wall get no light from it, while the wall
// lies on the far side of the light for the points before it.
TEST(RndShade, LightAtAPointDoesNotDependOnThePointsBefore)
{
    kit::reset();
    int glass = kit::material(1, 1, 1, 0.8f, 0, 0.5f, 0, 1.0f);
    int grey = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, 0, 0.1f, 1.0f);
    kit::tri({-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, grey);  // floor z = 0
    kit::tri({-10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, grey);
    kit::tri({3, -10, 0.5f}, {3, 10, 0.5f}, {3, 10, 8});  // opaque wall x = 3
    kit::tri({3, -10, 0.5f}, {3, 10, 8}, {3, -10, 8});
    kit::tri({-4, -8, 2}, {0, -8, 2}, {0, -4, 2}, glass);  // glass sheet
    kit::sphere({-6, 5, 2}, 1.5f);                         // opaque ball
    kit::light({0, 0, 4});
    ASSERT_TRUE(kit::prepare());
    const RndMaterial* mat = &rnd_scene.materials[grey];
    const Vec3 up = {0, 0, 1};
    auto shade = [&](const Vec3& p) {
        InsideList none{0, {}};
        std::array<float, 3> out;
        rnd_shade_lights(1, mat, &up, &up, &up, &p, out.data(), &none);
        return out;
    };
    const Vec3 behind_wall = {6, 0, 0}, behind_ball = {-9, 7.5f, 0};
    const auto unlit = shade(behind_wall);
    EXPECT_EQ(shade(behind_ball), unlit);
    int lit = 0, dark = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++) {
            const Vec3 p = {-9.5f + x * 0.65f, -9.5f + y * 0.65f, 0};
            const auto in_row = shade(p);
            shade(behind_wall);
            const auto after_wall = shade(p);
            shade(behind_ball);
            const auto after_ball = shade(p);
            ASSERT_EQ(after_wall, in_row) << p.x << " " << p.y;
            ASSERT_EQ(after_ball, in_row) << p.x << " " << p.y;
            if (p.x > 3.2f) {
                EXPECT_EQ(in_row, unlit) << p.x << " " << p.y;
            }
            (in_row == unlit ? dark : lit)++;
        }
    EXPECT_GT(lit, 300);
    EXPECT_GT(dark, 200);
}

// Two lights over a floor with an opaque wall and ball, shaded as camera
// hits (level 0) and as hits of deeper rays (levels 1 to 3) in a mixed order:
// every point gets the colour it gets in a fresh state, without the
// blockers the points before it left behind.
TEST(RndShade, LightAtAPointIsTheSameAtEveryLevelAndInAnyOrder)
{
    kit::reset();
    int grey = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, 0, 0.1f, 1.0f);
    kit::tri({-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, grey);  // floor z = 0
    kit::tri({-10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, grey);
    kit::tri({3, -10, 0.5f}, {3, 10, 0.5f}, {3, 10, 8});  // opaque wall x = 3
    kit::tri({3, -10, 0.5f}, {3, 10, 8}, {3, -10, 8});
    kit::sphere({-6, 5, 2}, 1.5f);  // opaque ball
    kit::light({0, 0, 4});
    kit::light({-2, 9, 6}, 0.5f, 0.7f, 0.9f);
    ASSERT_TRUE(kit::prepare());
    const RndMaterial* mat = &rnd_scene.materials[grey];
    const Vec3 up = {0, 0, 1};
    auto shade = [&](const Vec3& p, int level) {
        InsideList none{0, {}};
        std::array<float, 3> out;
        rnd_tracer->cur_level = level;
        rnd_shade_lights(1, mat, &up, &up, &up, &p, out.data(), &none);
        rnd_tracer->cur_level = 0;
        return out;
    };
    auto fresh = [&](const Vec3& p) {
        std::fill(rnd_tracer->light_blocker.begin(), rnd_tracer->light_blocker.end(), 0);
        return shade(p, 0);
    };
    std::vector<Vec3> points;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            points.push_back(Vec3{-9.5f + x * 0.8f, -9.5f + y * 0.8f, 0});
    std::vector<std::array<float, 3>> expected;
    int shadowed = 0;
    for (const Vec3& p : points) {
        expected.push_back(fresh(p));
        rnd_settings.shadows_on = 0;
        shadowed += fresh(p) != expected.back();
        rnd_settings.shadows_on = 1;
    }
    EXPECT_GT(shadowed, 50);
    EXPECT_LT(shadowed, static_cast<int>(points.size()) - 50);
    // Both kinds of hit walk the rows, one of them from the far end, so each
    // meets the blockers the other left at points far away.
    const size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        const size_t j = n - 1 - i;
        ASSERT_EQ(shade(points[i], 0), expected[i]) << points[i].x << " " << points[i].y;
        ASSERT_EQ(shade(points[j], 1 + static_cast<int>(i % 3)), expected[j]) << points[j].x << " " << points[j].y;
        ASSERT_EQ(shade(points[i], 1), expected[i]) << points[i].x << " " << points[i].y;
    }
}

// Shadows: a small opaque sphere between the light and a floor darkens the
// floor to its ambient part; glass sheets of transparency 0.5 let half, two
// of them a quarter of the light through.
TEST(RndShade, ShadowsThroughGlass)
{
    kit::reset();
    int glass = kit::material(1, 1, 1, 0.8f, 0, 0.5f, 0, 1.0f);
    kit::tri({-10, -10, 0}, {10, -10, 0}, {10, 10, 0});  // floor z = 0
    kit::tri({-10, -10, 0}, {10, 10, 0}, {-10, 10, 0});
    kit::tri({-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, glass);  // sheet at z = 5 over (0.5, -0.5)
    kit::tri({-1, -1, 6}, {1, -1, 6}, {1, 1, 6}, glass);  // a second one above it
    kit::sphere({-5, 5, 5}, 0.5f);                        // opaque, over (-5, 5)
    RndLight* light = kit::light({0, 0, 10});
    ASSERT_TRUE(kit::prepare());
    InsideList none{0, {}};
    struct Case {
        Vec3 point;
        double factor;
    } cases[] = {{{0.5f, -0.5f, 0}, 0.25}, {{-3, 3, 0}, 0.0}, {{5, -5, 0}, 1.0}};
    // (-3, 3, 0) to the light passes (-5*.., ..): check it against the sphere
    // by construction: the segment from (-10, 10, 0) to the light meets it.
    cases[1].point = Vec3{-10, 10, 0};
    for (const Case& c : cases) {
        Vec3 L = {light->position.x - c.point.x, light->position.y - c.point.y, light->position.z - c.point.z};
        double dist = std::sqrt(L.x * L.x + L.y * L.y + L.z * L.z);
        EXPECT_NEAR(rnd_shadow_segment(1, &none, 0, light, &L, dist, &c.point), c.factor, 1e-6)
            << c.point.x << " " << c.point.y;
    }
}

// The shaded object is left out of its own shadow segments, spheres too: a
// glass sphere lit from behind gets the light unweakened at the point seen,
// while a segment started from a triangle in front of it meets both sides
// of the sphere and keeps a quarter.
TEST(RndShade, ShadowSegmentLeavesOutTheShadedSphere)
{
    kit::reset();
    int glass = kit::material(1, 1, 1, 0.8f, 0, 0.5f, 0, 1.0f);
    RndPrimitive* ball = kit::sphere({0, 0, 0}, 1, glass);
    kit::tri({-0.1f, -1.5f, -0.1f}, {0.1f, -1.5f, -0.1f}, {0, -1.5f, 0.1f});
    RndLight* light = kit::light({0, 5, 0});
    ASSERT_TRUE(kit::prepare());
    InsideList none{0, {}};
    const Vec3 front = {0, -1, 0};  // the sphere's near side, the light behind it
    Vec3 L = {light->position.x - front.x, light->position.y - front.y, light->position.z - front.z};
    EXPECT_NEAR(rnd_shadow_segment(ball->number, &none, 0, light, &L, 6.0, &front), 1.0, 1e-6);
    const Vec3 before = {0, -1.5f, 0};
    L = Vec3{light->position.x - before.x, light->position.y - before.y, light->position.z - before.z};
    EXPECT_NEAR(rnd_shadow_segment(2, &none, 0, light, &L, 6.5, &before), 0.25, 1e-6);
}

// Spots light what lies in their cone and nothing behind them; a light with
// distance fall-off too weak to matter is dropped.
TEST(RndShade, SpotConeAndFallOff)
{
    sphere_scene();
    RndLight* l = rnd_scene.lights[0];
    l->flags = 2;
    l->cone_limit = std::cos(10 * 0.0174533);
    // The axis is the light's Y axis; a spot shines along -Y.
    l->spot_axis = Vec3{0, -1, 0};  // shining from the eye towards the sphere
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 128);
    l->spot_axis = Vec3{0, 1, 0};  // shining away from it
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 25);  // 0.1: ambient and self-luminance only
    // Fall-off at distance 4: 1/17 per channel, sum 0.176, kept.
    l->flags = 1;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), static_cast<int>((0.1 + 0.8 * 0.5 / 17.0) * 256.0));
}

// A mirror at depth 0 shows the background, at depth 1 the sphere it faces;
// an invisible sheet (transparency 0.96, ratio 1) shows what lies behind.
TEST(RndShade, MirrorAndPassThrough)
{
    kit::reset();
    int mirror = kit::material(0, 0, 0, 0, 1.0f, 0, 0, 1.0f);
    rnd_scene.background[0] = 0.25f;
    // Mirror plane y = 0 facing the eye, tilted by 45 degrees about z so it
    // sends the view ray along +x onto a white self-luminous sphere.
    int white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    kit::tri({-2, -2, -2}, {2, 2, -2}, {2, 2, 2}, mirror);
    kit::tri({-2, -2, -2}, {2, 2, 2}, {-2, -2, 2}, mirror);
    kit::sphere({6, 0, 0}, 1, white);
    kit::camera_y({0, -5, 0}, 2, 0.2f, 0.2f);
    kit::light({0, -5, 0});
    rnd_settings.ray_depth = 0;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 64);  // background 0.25 through the mirror factor 1
    rnd_settings.ray_depth = 1;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 255);

    kit::reset();
    int clear = kit::material(1, 0, 0, 0.8f, 0, 0.96f, 0, 1.0f);
    kit::tri({-2, -3, -2}, {2, -3, -2}, {2, -3, 2}, clear);
    kit::tri({-2, -3, -2}, {2, -3, 2}, {-2, -3, 2}, clear);
    kit::sphere({0, 0, 0}, 1);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    rnd_settings.shadows_on = 0;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 128);
    EXPECT_EQ(pic.at(5, 4, 1), 128);
}

// A medium boundary costs a level even when its surface is one to pass
// through. At ray depth 2 the view ray meets mirror A (level 0), its mirror
// ray (level 1) crosses an invisible medium sheet and goes on at level 2 to
// mirror B, which at the maximum level shows the background and not the
// white sphere it faces.
TEST(RndShade, PassThroughMediumSheetCostsALevel)
{
    kit::reset();
    int mirror = kit::material(0, 0, 0, 0, 1.0f, 0, 0, 1.0f);
    int white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    int sheet = kit::material(1, 1, 1, 0, 0, 1.0f, 0, 1.0f);
    rnd_scene.materials[sheet].medium = 1;
    kit::tri({-2, -2, -2}, {2, 2, -2}, {2, 2, 2}, mirror);  // A: sends +y along +x
    kit::tri({-2, -2, -2}, {2, 2, 2}, {-2, -2, 2}, mirror);
    kit::tri({3, -2, -2}, {3, 2, -2}, {3, 2, 2}, sheet);  // the sheet x = 3
    kit::tri({3, -2, -2}, {3, 2, 2}, {3, -2, 2}, sheet);
    kit::tri({4, -2, -2}, {8, 2, -2}, {8, 2, 2}, mirror);  // B: sends +x along +y
    kit::tri({4, -2, -2}, {8, 2, 2}, {4, -2, 2}, mirror);
    kit::sphere({6, 6, 0}, 1, white);
    kit::camera_y({0, -5, 0}, 2, 0.2f, 0.2f);
    kit::light({0, -5, 0});
    rnd_settings.shadows_on = 0;
    rnd_scene.background[0] = 0.25f;
    rnd_settings.ray_depth = 2;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic)) << rnd_main_error;
    EXPECT_EQ(pic.at(5, 4, 0), 64);
    // One level more and mirror B shows the sphere.
    rnd_settings.ray_depth = 3;
    ASSERT_TRUE(kit::render(10, 10, &pic)) << rnd_main_error;
    EXPECT_EQ(pic.at(5, 4, 0), 255);
    rnd_settings.ray_depth = 1;
}

// A sphere casts its shadow on a floor: the shadowed pixel keeps only the
// ambient and self-luminous part; with shadows off it gets the diffuse light.
TEST(RndShade, SphereShadowOnFloorInPicture)
{
    kit::reset();
    kit::sphere({0, 0, 0}, 1);
    kit::tri({-20, -20, -1}, {20, -20, -1}, {20, 20, -1});
    kit::tri({-20, -20, -1}, {20, 20, -1}, {-20, 20, -1});
    kit::camera_y({0, -5, 0}, 2, 2, 2);
    kit::light({-6, 0, 5});
    kit::Picture pic;
    // Pixel 7 of line 7: direction (0.4, 2, -0.4), floor point (1, 0, -1).
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(7, 6, 0), 25);
    rnd_settings.shadows_on = 0;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(7, 6, 0), static_cast<int>((0.1 + 0.8 * 0.5 * 6 / std::sqrt(85.0)) * 256.0));
}

// A glass sheet (transparency 0.5, ratio 1) in front of a white sphere: at
// depth 0 the refraction sees the black background, at depth 1 half of the
// white sphere.
TEST(RndShade, GlassSheetAtDepthZeroAndOne)
{
    kit::reset();
    int glass = kit::material(1, 1, 1, 0, 0, 0.5f, 0, 1.0f);
    int white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    kit::tri({-2, -3, -2}, {2, -3, -2}, {2, -3, 2}, glass);
    kit::tri({-2, -3, -2}, {2, -3, 2}, {-2, -3, 2}, glass);
    kit::sphere({0, 0, 0}, 1, white);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    rnd_settings.ray_depth = 0;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 0);
    rnd_settings.ray_depth = 1;
    ASSERT_TRUE(kit::render(10, 10, &pic));
    EXPECT_EQ(pic.at(5, 4, 0), 128);
}

// Two facing perfect mirrors keep the full weight at every bounce: a ray
// depth of 32767 (the largest the script takes) must not outgrow the stack.
// The eye looks at one mirror between the two; every bounce ends in the
// background once the levels run out.
TEST(RndShade, DeepRayDepthBetweenFacingMirrors)
{
    kit::reset();
    int mirror = kit::material(0, 0, 0, 0, 1.0f, 0, 0, 1.0f);
    kit::tri({-50, 1, -50}, {50, 1, -50}, {50, 1, 50}, mirror);
    kit::tri({-50, 1, -50}, {50, 1, 50}, {-50, 1, 50}, mirror);
    kit::tri({-50, -1, -50}, {50, -1, -50}, {50, -1, 50}, mirror);
    kit::tri({-50, -1, -50}, {50, -1, 50}, {-50, -1, 50}, mirror);
    kit::camera_y({0, 0, 0}, 0.5f, 0.01f, 0.01f);
    kit::light({0, 0, 0});
    rnd_scene.background[1] = 0.5f;
    rnd_settings.ray_depth = 32767;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(2, 2, &pic)) << rnd_main_error;
    EXPECT_EQ(pic.at(0, 0, 1), 128);
    EXPECT_EQ(pic.at(1, 1, 1), 128);
    rnd_settings.ray_depth = 1;
}

// A light straight above a point: the highlight the light gives for a
// highlight direction at angle a from it is the curve's value at a, exactly
// as rnd_spec_curve gives it, for curves whose last knots are zero (where no
// acos is needed far inside the zero segments) and for angles swept finely
// across every knot, the edges of the zero segments included.
TEST(RndShade, HighlightOfCurvesWithZeroKnotsAtEveryAngle)
{
    kit::reset();
    rnd_settings.shadows_on = 0;
    kit::light({0, 0, 10});
    const int m = kit::material(1, 1, 1, 0, 0, 0, 0, 1.0f);
    RndMaterial& mat = rnd_scene.materials[m];
    mat.precomputed = 0;
    const uint16_t curves[][13] = {
        {255, 200, 120, 60, 30, 15, 5, 0, 0, 0, 0, 0, 0},      // zero from knot 7
        {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // from knot 1
        {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 0, 0},    // from knot 10
        {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 0, 0},  // from knot 11
        {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 1, 0},  // the last knot only
        {0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // a zero start, then zero from knot 3
        {5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9},               // zeros inside, none at the end
    };
    const Vec3 normal = {0, 0, 1}, point = {0, 0, 0};
    for (const auto& curve : curves) {
        std::copy(curve, curve + 13, mat.specular);
        for (int step = 0; step <= 40000; step++) {
            const double angle = step * (M_PI / 40000.0);
            const Vec3 h = {static_cast<float>(std::sin(angle)), 0, static_cast<float>(std::cos(angle))};
            float colour[3];
            rnd_shade_lights(0, &mat, &normal, &normal, &h, &point, colour, nullptr);
            // The direction to the light is (0, 0, 1): the cosine is h.z.
            const double x = std::clamp(static_cast<double>(h.z), -1.0, 1.0);
            const float want = static_cast<float>(rnd_spec_curve(std::acos(x), curve));
            ASSERT_EQ(colour[0], want) << "knot 0 = " << curve[0] << ", step " << step;
        }
    }
    rnd_settings.shadows_on = 1;
}

// Refraction with ratio 1.5, where the ratio and its inverse differ: a ray
// meeting the front of a surface is bent with the ratio itself (sine of the
// new angle = 1.5 x sine of the old one), a ray meeting the back with its
// inverse, as a ray going into a glass sphere and out of it again. A ray
// too steep for the ratio is totally mirrored.
TEST(RndShade, RefractionUsesTheRatioInAndItsInverseOut)
{
    kit::reset();
    const int glass = kit::material(1, 1, 1, 0, 0, 0.9f, 0, 1.5f);
    const RndMaterial* mat = &rnd_scene.materials[glass];
    const Vec3 normal = {0, 0, 1};
    struct Case {
        const char* name;
        int back;
        double sine_in, sine_out;  // of the angles to the normal
        int total;
    } cases[] = {
        {"into the sphere", 0, 0.5, 0.75, 0},
        {"out of the sphere", 1, 0.75, 0.5, 0},
        {"too steep going in", 0, 0.7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double cos_in = std::sqrt(1 - c.sine_in * c.sine_in);
        // The view vector points back towards where the ray came from.
        const Vec3 view = {static_cast<float>(-c.sine_in), 0, static_cast<float>(cos_in)};
        Vec3 t{};
        ASSERT_EQ(rnd_trace_refract_dir(mat, cos_in, &normal, &view, &t, c.back), c.total);
        if (c.total)
            continue;
        // Onwards along +x, below the surface.
        EXPECT_NEAR(t.x, c.sine_out, 1e-6);
        EXPECT_NEAR(t.y, 0, 1e-6);
        EXPECT_NEAR(t.z, -std::sqrt(1 - c.sine_out * c.sine_out), 1e-6);
    }
}

// A glass slab of ratio 1.5 between y = -3 and y = -2 (faces turned
// outwards) shifts a ray that meets it at 30 degrees sideways by the
// thickness times (tan of the angle inside - tan 30); the ray leaves
// parallel to where it came from. Traced from (0, -5, 0), it meets a small
// bright ball at that place on y = 0, and passes a ball where the ray
// would be with the ratios of front and back swapped.
TEST(RndShade, GlassSlabShiftsTheRayByTheHandComputedOffset)
{
    kit::reset();
    const int glass = kit::material(0, 0, 0, 0, 0, 0.9f, 0, 1.5f);
    const int white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    const int red = kit::material(1, 0, 0, 0, 0, 0, 1.0f, 1.0f);
    kit::tri({-20, -3, -20}, {20, -3, -20}, {20, -3, 20}, glass);  // front, normal -y
    kit::tri({-20, -3, -20}, {20, -3, 20}, {-20, -3, 20}, glass);
    kit::tri({-20, -2, -20}, {20, -2, 20}, {20, -2, -20}, glass);  // back, normal +y
    kit::tri({-20, -2, -20}, {-20, -2, 20}, {20, -2, 20}, glass);
    const double tan30 = std::tan(M_PI / 6);
    const double inside = 0.75 / std::sqrt(1 - 0.75 * 0.75);          // sine 0.75 in the glass
    const double swapped = (0.5 / 1.5) / std::sqrt(1 - 0.25 / 2.25);  // sine 1/3
    const double at_y0 = 5 * tan30 + (inside - tan30);                // 3.4433
    const double at_y0_swapped = 5 * tan30 + (swapped - tan30);       // 2.6625
    kit::sphere({static_cast<float>(at_y0), 0, 0}, 0.1f, white);
    kit::sphere({static_cast<float>(at_y0_swapped), 0, 0}, 0.1f, red);
    kit::sphere({0, -6, 15}, 0.1f);  // keeps the ray's start inside the scene
    rnd_settings.ray_depth = 4;
    rnd_settings.shadows_on = 0;
    ASSERT_TRUE(kit::prepare());
    RndRay ray{{0, -5, 0}, {0.5f, static_cast<float>(std::cos(M_PI / 6)), 0}};
    float colour[3] = {0, 0, 0};
    int32_t m = 0;
    InsideList none{0, {}};
    ASSERT_EQ(rnd_trace_ray(&ray, 1, 0, colour, 1.0f, &m, &none, nullptr), 1);
    // Through both faces, 0.9 of the ball's light each time.
    EXPECT_NEAR(colour[0], 0.81, 1e-5);
    EXPECT_NEAR(colour[1], 0.81, 1e-5) << "the red ball was met";
    rnd_settings.ray_depth = 1;
    rnd_settings.shadows_on = 1;
}

// A spot's cone is an angle: points off its axis inside the cone are lit
// as by a plain light, points outside it are not, near the light and far
// from it alike.
TEST(RndShade, SpotConeIsAnAngleAtEveryDistance)
{
    kit::reset();
    kit::sphere({40, 40, 40}, 0.5f);  // something for the grid, far away
    const int grey = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, 0, 0, 1.0f);
    const RndMaterial* mat = &rnd_scene.materials[grey];
    RndLight* spot = kit::light({0, 0, 10});
    spot->spot_axis = Vec3{0, 0, 1};  // from a lit point towards the light: shining down
    spot->cone_limit = static_cast<float>(std::cos(20 * M_PI / 180));
    rnd_settings.shadows_on = 0;
    ASSERT_TRUE(kit::prepare());
    InsideList none{0, {}};
    for (double distance : {0.5, 8.0}) {
        for (double degrees : {15.0, 25.0}) {
            SCOPED_TRACE(testing::Message() << distance << " from the light, " << degrees << " degrees off its axis");
            const double a = degrees * M_PI / 180;
            const Vec3 p = {static_cast<float>(distance * std::sin(a)), 0,
                            static_cast<float>(10 - distance * std::cos(a))};
            const Vec3 n = {static_cast<float>(-std::sin(a)), 0, static_cast<float>(std::cos(a))};  // facing it
            float plain[3], lit[3];
            spot->flags = 0;
            rnd_shade_lights(0, mat, &n, &n, &n, &p, plain, &none);
            spot->flags = 2;
            rnd_shade_lights(0, mat, &n, &n, &n, &p, lit, &none);
            ASSERT_GT(plain[0], 0.3f);
            EXPECT_EQ(lit[0], degrees < 20 ? plain[0] : 0.0f);
        }
    }
    rnd_settings.shadows_on = 1;
}

// A light behind the surface lights a transparent material through it
// wherever the shading normal still faces the light (a bent or smooth
// normal), with its diffuse part only; an opaque material stays dark.
TEST(RndShade, LightBehindATransparentSurfaceGivesDiffuseOnly)
{
    kit::reset();
    rnd_settings.shadows_on = 0;
    kit::light({10, 0, -1});
    const Vec3 normal = {0, 0, 1}, shading = {0.6f, 0, 0.8f}, point = {0, 0, 0};
    const double len = std::sqrt(101.0);
    const Vec3 to_light = {static_cast<float>(10 / len), 0, static_cast<float>(-1 / len)};
    const double d = (0.6 * 10 - 0.8 * 1) / len;  // shading normal . direction to the light
    for (float transparency : {0.5f, 0.0f}) {
        const int m = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, transparency, 0, 1.0f);
        RndMaterial& mat = rnd_scene.materials[m];
        mat.precomputed = 0;
        mat.specular[0] = 128;  // a highlight along the direction to the light
        float colour[3];
        rnd_shade_lights(0, &mat, &normal, &shading, &to_light, &point, colour, nullptr);
        EXPECT_NEAR(colour[0], transparency > 0 ? 0.8 * 0.5 * d : 0.0, 1e-6) << transparency;
    }
    rnd_settings.shadows_on = 1;
}
