// Shadow buffers: a segment they show free meets no object (against testing
// every object), and a frame is the same with them as without.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/renderer/render_kit.h"
#include "renderer/output/frame_driver.h"
#include "renderer/rstats.h"
#include "renderer/shading/shadow_buffer.h"

namespace {

// 1 when an object other than `excluded` meets the segment (parameters
// between the hit epsilon and 1), testing every object.
bool brute_meets(const Vec3& start, const Vec3& to_light, int32_t excluded)
{
    const RndRay ray = {start, to_light};
    for (int n = 1; n <= rnd_scene.prim_count; n++) {
        RndHitState hit;
        hit.nearest = 1.0;
        hit.object = 0;
        hit.back = 0;
        if (n != excluded && rnd_isect_object(&ray, n, &hit))
            return true;
    }
    return false;
}

// 1 when the object meets the segment clear of both ends (0.001 to 0.999).
bool blocks(const Vec3& start, const Vec3& to_light, int32_t n)
{
    const RndRay ray = {start, to_light};
    RndHitState hit;
    hit.nearest = 0.999;
    hit.object = 0;
    hit.back = 0;
    return rnd_isect_object(&ray, n, &hit) && hit.nearest > 0.001;
}

// A triangle whose corners lie around c, each coordinate moved by scale
// times a draw of off.
RndPrimitive* tri_around(const Vec3& c, float scale, std::uniform_real_distribution<float>& off, std::mt19937& rng,
                         int material = 1, uint8_t type = RND_PRIM_FLAT)
{
    Vec3 corner[3];
    for (Vec3& p : corner)
        p = {c.x + scale * off(rng), c.y + scale * off(rng), c.z + scale * off(rng)};
    return kit::tri(corner[0], corner[1], corner[2], material, type);
}

// Random triangles (small and large) and spheres in [-10, 10].
void random_scene(std::mt19937& rng, int triangles, int spheres, float size)
{
    kit::reset();
    std::uniform_real_distribution<float> pos(-10, 10), off(-size, size), rad(0.05f, size);
    for (int i = 0; i < triangles; i++) {
        const float s = i % 50 == 0 ? 8.0f : 1.0f;  // now and then a large one
        Vec3 c = {pos(rng), pos(rng), pos(rng)};
        tri_around(c, s, off, rng);
    }
    for (int i = 0; i < spheres; i++)
        kit::sphere(Vec3{pos(rng), pos(rng), pos(rng)}, rad(rng));
}

struct BuffersOn {
    int saved = rnd_shadow_buffers_on;
    ~BuffersOn()
    {
        rnd_shadow_buffers_on = saved;
        rnd_shadow_buffers_free();
    }
};

}  // namespace

// Lights outside the scene, inside it among the objects, inside a sphere and
// on an object; segments from random points and from points on objects (the
// object excluded, as the lighting does): every segment the buffer shows free
// meets nothing, every one it shows blocked meets its blocker well inside,
// and it knows many of either.
TEST(RndShadowBuffer, FreeSegmentsMeetNoObject)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    std::mt19937 rng(20261213);
    struct Case {
        int triangles, spheres;
        float size;
    };
    const Case cases[] = {{40, 10, 2.0f}, {600, 60, 0.8f}, {3000, 0, 0.4f}};
    for (const Case& c : cases) {
        random_scene(rng, c.triangles, c.spheres, c.size);
        // The last sphere holds a light; another light sits on a triangle's corner.
        const RndPrimitive* ball = c.spheres ? rnd_scene.prims[rnd_scene.prim_count] : nullptr;
        const Vec3 corner = rnd_scene.points[rnd_scene.prims[1]->point[0]];
        const Vec3 lights[] = {{-30, -40, 50},
                               {0.5f, 0.25f, -0.5f},
                               {12, 0, 0},
                               corner,
                               ball ? rnd_scene.points[ball->sphere.centre] : Vec3{3, 3, 3}};
        for (const Vec3& l : lights)
            kit::light(l);
        ASSERT_TRUE(kit::prepare());
        rnd_shadow_buffers_build(100000 * (1 + c.spheres % 8));
        std::uniform_real_distribution<float> inside(-12, 12), unit(0, 1);
        int free = 0, blocked = 0, tested = 0;
        for (int li = 0; li < rnd_scene.light_count; li++) {
            const RndLight* light = rnd_scene.lights[li];
            for (int i = 0; i < 1500; i++) {
                Vec3 p = {inside(rng), inside(rng), inside(rng)};
                int32_t excluded = 0;
                if (i % 2) {
                    // A point on a triangle, as a hit gives it.
                    excluded = 1 + static_cast<int32_t>(rng() % static_cast<unsigned>(rnd_scene.prim_count));
                    const RndPrimitive* prim = rnd_scene.prims[excluded];
                    if (prim->type == RND_PRIM_SPHERE) {
                        excluded = 0;
                    } else {
                        float a = unit(rng), b = unit(rng);
                        if (a + b > 1)
                            a = 1 - a, b = 1 - b;
                        const Vec3& p0 = rnd_scene.points[prim->point[0]];
                        const Vec3& p1 = rnd_scene.points[prim->point[1]];
                        const Vec3& p2 = rnd_scene.points[prim->point[2]];
                        p = {p0.x + a * (p1.x - p0.x) + b * (p2.x - p0.x), p0.y + a * (p1.y - p0.y) + b * (p2.y - p0.y),
                             p0.z + a * (p1.z - p0.z) + b * (p2.z - p0.z)};
                    }
                }
                const Vec3 L = {light->position.x - p.x, light->position.y - p.y, light->position.z - p.z};
                tested++;
                int32_t blocker = 0;
                const int known = rnd_shadow_buffer_query(light, &p, &L, excluded, &blocker);
                if (known > 0) {
                    free++;
                    ASSERT_FALSE(brute_meets(p, L, excluded))
                        << c.triangles << " triangles, light " << li << ", segment " << i;
                } else if (known < 0) {
                    blocked++;
                    ASSERT_TRUE(blocker != excluded && blocks(p, L, blocker))
                        << c.triangles << " triangles, light " << li << ", segment " << i;
                }
            }
        }
        EXPECT_GT(free, tested / 10) << c.triangles << " triangles: the buffer shows few segments free";
        EXPECT_GT(blocked, tested / 20) << c.triangles << " triangles: the buffer shows few segments blocked";
        rnd_shadow_buffers_free();
    }
}

// Segments aimed through the corners of small triangles, a hair inside
// each: their directions lie at the very edge of the triangle's box in its
// cells (in the box's first or last step), so a box that lost a step on any
// side would show some of them free. None of them may be shown free while
// it meets an object, and most meet their triangle.
TEST(RndShadowBuffer, SegmentsThroughCornersAreSeen)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    std::mt19937 rng(17);
    random_scene(rng, 3000, 0, 0.4f);
    const RndLight* lights[] = {kit::light({-30, -40, 50}), kit::light({0.5f, 0.25f, -0.5f})};
    ASSERT_TRUE(kit::prepare());
    rnd_shadow_buffers_build(4000000);
    int meeting = 0, tested = 0;
    for (const RndLight* light : lights) {
        const Vec3& l = light->position;
        for (int n = 1; n <= 600; n++) {
            const RndPrimitive* prim = rnd_scene.prims[n];
            const Vec3 c[3] = {rnd_scene.points[prim->point[0]], rnd_scene.points[prim->point[1]],
                               rnd_scene.points[prim->point[2]]};
            const Vec3 m = {(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3,
                            (c[0].z + c[1].z + c[2].z) / 3};
            for (const Vec3& k : c) {
                // A point a hair inside the corner, and a start beyond it.
                const Vec3 q = {k.x + 2e-5f * (m.x - k.x), k.y + 2e-5f * (m.y - k.y), k.z + 2e-5f * (m.z - k.z)};
                const Vec3 p = {l.x + 1.5f * (q.x - l.x), l.y + 1.5f * (q.y - l.y), l.z + 1.5f * (q.z - l.z)};
                const Vec3 L = {l.x - p.x, l.y - p.y, l.z - p.z};
                int32_t blocker = 0;
                const int known = rnd_shadow_buffer_query(light, &p, &L, 0, &blocker);
                const bool meets = brute_meets(p, L, 0);
                tested++;
                meeting += meets;
                if (known > 0) {
                    EXPECT_FALSE(meets) << "triangle " << n;
                }
            }
        }
    }
    EXPECT_GT(meeting, tested * 3 / 4) << "few segments meet their triangle";
    rnd_shadow_buffers_free();
}

// A sheet of two large triangles (one flat, one smooth) just below a light,
// over many small ones: the sheet spans most of the light's directions, and
// a segment from below meets it near its far end (parameter about 0.85),
// one from above crosses its plane behind the start. Every segment from
// below is known blocked by the sheet, every one from above known free.
TEST(RndShadowBuffer, LargeTrianglesNearTheLightBlockWhatLiesBelow)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    std::mt19937 rng(31);
    random_scene(rng, 2000, 0, 0.4f);
    const RndPrimitive* flat = kit::tri({-60, -60, 16}, {60, -60, 16}, {60, 60, 16});
    const RndPrimitive* smooth = kit::tri({-60, -60, 16}, {60, 60, 16}, {-60, 60, 16}, 1, RND_PRIM_SMOOTH);
    const RndLight* light = kit::light({0.3f, -0.2f, 19});
    ASSERT_TRUE(kit::prepare());
    rnd_shadow_buffers_build(4000000);
    std::uniform_real_distribution<float> across(-12, 12), below(-10, 10), above(16.5f, 18.5f);
    for (int i = 0; i < 400; i++) {
        for (bool under : {true, false}) {
            const Vec3 p =
                under ? Vec3{across(rng), across(rng), below(rng)} : Vec3{across(rng) / 6, across(rng) / 6, above(rng)};
            const Vec3 L = {light->position.x - p.x, light->position.y - p.y, light->position.z - p.z};
            int32_t blocker = 0;
            const int known = rnd_shadow_buffer_query(light, &p, &L, 0, &blocker);
            if (under) {
                EXPECT_EQ(known, -1) << "segment " << i << " from below";
                EXPECT_TRUE(blocker == flat->number || blocker == smooth->number) << "segment " << i << ": " << blocker;
            } else {
                EXPECT_EQ(known, 1) << "segment " << i << " from above";
            }
        }
    }
    rnd_shadow_buffers_free();
}

// Two wide triangles facing the same way below a light, in planes 7.5 and 6
// below it: the one in the farther plane lies straight below the light and
// comes first in the list, the other lies off to the side. Segments from
// between the planes cross only the nearer plane, where the side triangle
// blocks them; from above both, they cross neither plane.
TEST(RndShadowBuffer, ParallelWideTrianglesEachGetTheirOwnPlaneStep)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    std::mt19937 rng(11);
    random_scene(rng, 3000, 0, 0.4f);
    kit::tri({-7.4f, -7.4f, 22.5f}, {7.4f, -7.4f, 22.5f}, {7.4f, 7.4f, 22.5f});
    const RndPrimitive* side = kit::tri({4.5f, 1, 24}, {6, 1, 24}, {6, 6, 24});
    const RndLight* light = kit::light({0, 0, 30});
    ASSERT_TRUE(kit::prepare());
    rnd_shadow_buffers_build(4000000);
    std::uniform_real_distribution<float> along(0.05f, 0.95f), across(0.1f, 0.9f), between(22.7f, 23.8f),
        above(24.2f, 26);
    for (int i = 0; i < 200; i++) {
        // A point of the side triangle, and points below and above it in its
        // direction from the light.
        const float t = along(rng), x = 4.5f + 1.5f * t, y = 1 + (5 * t) * across(rng);
        for (float z : {between(rng), above(rng)}) {
            const float f = (30 - z) / 6;
            const Vec3 p = {x * f, y * f, z};
            const Vec3 L = {-p.x, -p.y, 30 - p.z};
            int32_t blocker = 0;
            const int known = rnd_shadow_buffer_query(light, &p, &L, 0, &blocker);
            if (z < 24) {
                EXPECT_EQ(known, -1) << "segment " << i << " from " << z;
                EXPECT_EQ(blocker, side->number) << "segment " << i << " from " << z;
            } else {
                EXPECT_EQ(known, 1) << "segment " << i << " from " << z;
            }
        }
    }
    rnd_shadow_buffers_free();
}

// A sheet of two wide triangles in the plane x + z = 0, and a light a
// hair off that plane beside it; segments to the light start a hair off the
// plane on the light's side, far out over the sheet. Start and light lie on
// the same side, yet to_light rounds to floats, and where that puts the
// segment's end past the plane the segment crosses it over the sheet, well
// before the end: such segments are never known free, though most others
// are. (Small triangles off the plane make the sheet span many cells.)
TEST(RndShadowBuffer, GrazingSegmentsEndingPastThePlaneAreNotFree)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    kit::reset();
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> off(-0.4f, 0.4f), along(-14, 14), high(2, 28), side(2, 10);
    for (int i = 0; i < 2000; i++) {
        const float x = along(rng), y = high(rng), z = side(rng) - x;
        tri_around({x, y, z}, 1, off, rng);
    }
    kit::tri({-15, 0.1f, 15}, {15, 0.1f, -15}, {15, 30, -15});
    kit::tri({-15, 0.1f, 15}, {15, 30, -15}, {-15, 30, 15}, 1, RND_PRIM_SMOOTH);
    const RndLight* light = kit::light({0.3f, 0, -0.3f + 1e-7f});
    ASSERT_TRUE(kit::prepare());
    rnd_shadow_buffers_build(4000000);
    std::uniform_real_distribution<float> across(-8, 8), out(10, 20);
    int free = 0, crossing = 0;
    for (int i = 0; i < 4000; i++) {
        const float s = across(rng);
        const Vec3 p = {s, out(rng), -s + 1e-5f};
        const Vec3 L = {light->position.x - p.x, light->position.y - p.y, light->position.z - p.z};
        int32_t blocker = 0;
        const int known = rnd_shadow_buffer_query(light, &p, &L, 0, &blocker);
        const bool meets = brute_meets(p, L, 0);
        free += known == 1;
        crossing += meets;
        if (known == 1) {
            EXPECT_FALSE(meets) << "segment " << i;
        }
    }
    EXPECT_GT(crossing, 10) << "few segments end past the plane";
    EXPECT_GT(free, 2000) << "the buffer shows few segments free";
    rnd_shadow_buffers_free();
}

// Below a light, 36 square tiles side by side, each in its own plane a
// little farther from the light than the one before and each made of two
// triangles, and two wide spheres among them (74 wide objects on one face,
// more than the 64 of its head that the query gathers by planes); far above
// the light a cluster of small triangles makes the cells fine. Segments from points at all depths
// in the tiles' directions meet a tile, a sphere, both or nothing: the
// buffer must name a blocker that blocks whenever it shows one, and miss
// none (where it shows a segment free, nothing meets it).
TEST(RndShadowBuffer, EveryWideObjectIsSeen)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    kit::reset();
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> cluster(-0.5f, 0.5f), off(-0.03f, 0.03f);
    for (int i = 0; i < 5000; i++) {
        tri_around({cluster(rng), cluster(rng), 30 + cluster(rng)}, 1, off, rng);
    }
    for (int k = 0; k < 36; k++) {
        const float h = 3 + 0.25f * k, z = 20 - h;
        const float x0 = (-0.9f + 0.3f * (k % 6)) * h, x1 = x0 + 0.3f * h;
        const float y0 = (-0.9f + 0.3f * (k / 6)) * h, y1 = y0 + 0.3f * h;
        kit::tri({x0, y0, z}, {x1, y0, z}, {x1, y1, z});
        kit::tri({x0, y0, z}, {x1, y1, z}, {x0, y1, z}, 1, RND_PRIM_SMOOTH);
    }
    kit::sphere({1.5f, 1.5f, 14}, 1);
    kit::sphere({-2, -1.5f, 12}, 1.2f);
    const RndLight* light = kit::light({0, 0, 20});
    ASSERT_TRUE(kit::prepare());
    rnd_shadow_buffers_build(4000000);
    std::uniform_real_distribution<float> across(-0.9f, 0.9f), depth(2.5f, 13);
    int free = 0, blocked = 0, meeting = 0;
    for (int i = 0; i < 3000; i++) {
        const float u = across(rng), v = across(rng), t = depth(rng);
        const Vec3 p = {u * t, v * t, 20 - t};
        const Vec3 L = {-p.x, -p.y, t};
        int32_t blocker = 0;
        const int known = rnd_shadow_buffer_query(light, &p, &L, 0, &blocker);
        const bool meets = brute_meets(p, L, 0);
        meeting += meets;
        if (known > 0) {
            free++;
            EXPECT_FALSE(meets) << "segment " << i << " from " << p.x << " " << p.y << " " << p.z;
        } else if (known < 0) {
            blocked++;
            EXPECT_TRUE(blocks(p, L, blocker)) << "segment " << i << ": " << blocker;
        }
    }
    EXPECT_GT(meeting, 1200) << "few segments meet an object";
    EXPECT_GT(blocked, 1200) << "the buffer shows few segments blocked";
    EXPECT_GT(free, 900) << "the buffer shows few segments free: " << free;
    rnd_shadow_buffers_free();
}

// A frame of fewer than two pixels an object walks its segments: no buffer
// is built for it.
TEST(RndShadowBuffer, TinyFramesGetNone)
{
    const BuffersOn restore;
    rnd_shadow_buffers_on = 1;
    std::mt19937 rng(5);
    random_scene(rng, 400, 0, 1.0f);
    const RndLight* light = kit::light({0, 0, 40});
    ASSERT_TRUE(kit::prepare());
    const Vec3 p = {30, 30, -30}, L = {-30, -30, 70};  // past every object
    int32_t blocker = 0;
    for (int64_t pixels : {int64_t{1}, int64_t{50}, int64_t{400}, int64_t{799}, int64_t{800}, int64_t{320 * 240}}) {
        rnd_shadow_buffers_build(pixels);
        EXPECT_EQ(rnd_shadow_buffer_query(light, &p, &L, 0, &blocker), pixels >= 800 ? 1 : 0) << pixels;
    }
    rnd_shadow_buffers_free();
}

// Frames of a scene with glass, mirrors, spheres, a light among the objects
// and one over them, with and without shadow buffers: the same picture and
// the same rays from the camera and mirrors (only the shadow walks'
// counters differ).
TEST(RndShadowBuffer, FramesAreTheSameWithoutThem)
{
    const BuffersOn restore;
    kit::reset();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0.2f;
    const int mirror = kit::material(0.3f, 0.3f, 0.3f, 0.5f, 0.6f, 0, 0.05f, 1);
    const int glass = kit::material(0.9f, 0.95f, 1, 0.1f, 0.1f, 0.85f, 0, 0.67f);
    const int red = kit::material(0.9f, 0.2f, 0.2f, 0.8f, 0, 0, 0.05f, 1);
    kit::tri({-30, -30, 0}, {30, -30, 0}, {30, 30, 0}, mirror);
    kit::tri({-30, -30, 0}, {30, 30, 0}, {-30, 30, 0}, mirror);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-8, 8), off(-0.6f, 0.6f);
    for (int i = 0; i < 400; i++) {
        const Vec3 c = {pos(rng), pos(rng) + 4, 1.5f + off(rng) * 2};
        tri_around(c, 1, off, rng, i % 7 ? red : glass, i % 2 ? RND_PRIM_SMOOTH : 0);
    }
    for (int i = 0; i < 6; i++)
        kit::sphere({-10.0f + 4 * i, -6, 1}, 1, i % 3 == 0 ? glass : red);
    kit::light({-20, -40, 40}, 0.6f, 0.6f, 0.6f);
    kit::light({2, 2, 3}, 0.5f, 0.5f, 0.5f);  // among the objects
    kit::camera_y({0, -40, 12}, 2, 2.4f, 1.8f);
    rnd_settings.ray_depth = 4;
    kit::Picture with, without;
    RndStats with_stats{}, without_stats{};
    for (int on : {1, 0}) {
        rnd_shadow_buffers_on = on;
        rnd_scene.new_scene = 1;
        rnd_stats_clear();
        ASSERT_TRUE(kit::render(160, 120, on ? &with : &without)) << on;
        (on ? with_stats : without_stats) = rnd_stats;
    }
    rnd_frame_scene_free();
    EXPECT_EQ(with.r, without.r);
    EXPECT_EQ(with.g, without.g);
    EXPECT_EQ(with.b, without.b);
    EXPECT_EQ(with_stats.primary_hits, without_stats.primary_hits);
    EXPECT_EQ(with_stats.secondary_rays, without_stats.secondary_rays);
    // The buffers spared walks (and a blocked segment counts once, where
    // the walk may pass transparent objects before the opaque one).
    EXPECT_LE(with_stats.shadow_rays, without_stats.shadow_rays);
    EXPECT_LT(with_stats.cells_visited, without_stats.cells_visited);
    kit::reset();
}
