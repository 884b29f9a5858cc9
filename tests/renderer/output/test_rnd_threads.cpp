// A frame traced by several threads: the thread count from QVL3_THREADS,
// the same picture and counters for 1, 2, 3 and 8 threads, and a stop in
// the middle of a threaded frame.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/bfile.h"
#include "tests/renderer/render_kit.h"
#include "renderer/output/frame_lines.h"
#include "renderer/rstats.h"
#include "renderer/settings.h"
#include "renderer/shading/texmap.h"
#include "renderer/scene/texpic.h"
#include "renderer/scene/texrec.h"
#include "renderer/tracer_thread.h"

namespace {

// The cores the test may run on.
int cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned n = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                                   : std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > 64 ? 64 : static_cast<int>(n));
}

TEST(RndThreads, CountFromTheVariable)
{
    struct Case {
        const char* text;
        int threads;  // 0: the number of cores
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"8", 8},
        {"64", 64},
        {"65", 64},
        {"1000", 64},
        {"0", 0},
        {"-2", 0},
        {"abc", 0},
        {"4x", 0},
        {"2.5", 0},
        {"x4", 0},
        {"+5", 5},
        {"99999999999999999999999", 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rnd_threads_from(c.text), c.threads ? c.threads : cores()) << (c.text ? c.text : "(none)");
}

// Bound to fewer cores than the machine has (taskset), a frame is traced by
// as many threads as it may run on, not by one per core of the machine.
TEST(RndThreads, CountFollowsTheCoresTheProcessMayUse)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> mine;
    for (int c = 0; c < CPU_SETSIZE && mine.size() < 2; c++)
        if (CPU_ISSET(c, &all))
            mine.push_back(c);
    for (size_t want = 1; want <= mine.size(); want++) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < want; i++)
            CPU_SET(mine[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(rnd_threads_from(nullptr), static_cast<int>(want));
        EXPECT_EQ(rnd_threads_from("0"), static_cast<int>(want));
        EXPECT_EQ(rnd_threads_from("3"), 3);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
}

// ---- The same frame on any number of threads -----------------------------------------

// A picture read back and the counters of its frame.
struct Frame {
    kit::Picture pic;
    RndStats stats;
};

Frame render_with(int threads, int width, int height)
{
    setenv("QVL3_THREADS", std::to_string(threads).c_str(), 1);
    rnd_scene.new_scene = 1;
    rnd_stats_clear();
    Frame f{};
    EXPECT_TRUE(kit::render(width, height, &f.pic)) << threads << " threads";
    f.stats = rnd_stats;
    unsetenv("QVL3_THREADS");
    return f;
}

// A ball of flat triangles, rings x segments quads.
void mesh_ball(Vec3 c, float r, int rings, int segments, int material)
{
    auto at = [&](int i, int j) {
        const double th = M_PI * i / rings, ph = 2 * M_PI * j / segments;
        return Vec3{static_cast<float>(c.x + r * std::sin(th) * std::cos(ph)),
                    static_cast<float>(c.y + r * std::sin(th) * std::sin(ph)),
                    static_cast<float>(c.z + r * std::cos(th))};
    };
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segments; j++) {
            if (i > 0)
                kit::tri(at(i, j), at(i + 1, j), at(i, j + 1), material);
            if (i < rings - 1)
                kit::tri(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), material);
        }
}

// A mirror floor, a glass ball, plain and mesh balls under two lights, seen
// from the front (ray depth 4: mirrors of mirrors, light through glass).
void mirror_glass_scene(int mesh_rings)
{
    kit::reset();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0.2f;
    rnd_scene.background[0] = 0.1f, rnd_scene.background[2] = 0.3f;
    const int mirror = kit::material(0.3f, 0.3f, 0.3f, 0.5f, 0.6f, 0, 0.05f, 1);
    const int glass = kit::material(0.9f, 0.95f, 1, 0.1f, 0.1f, 0.85f, 0, 0.67f);
    const int red = kit::material(0.9f, 0.2f, 0.2f, 0.8f, 0, 0, 0.05f, 1);
    const int green = kit::material(0.2f, 0.8f, 0.3f, 0.8f, 0.2f, 0, 0.05f, 1);
    kit::tri({-30, -30, 0}, {30, -30, 0}, {30, 30, 0}, mirror);
    kit::tri({-30, -30, 0}, {30, 30, 0}, {-30, 30, 0}, mirror);
    for (int i = 0; i < 4; i++)
        mesh_ball({-9.0f + 6 * i, 4, 2.5f}, 2.2f, mesh_rings, 2 * mesh_rings, i % 2 ? red : green);
    for (int i = 0; i < 6; i++)
        kit::sphere({-10.0f + 4 * i, -6, 1}, 1, i % 3 == 0 ? glass : red);
    kit::sphere({0, -10, 3.5f}, 3.5f, glass);
    kit::light({-20, -40, 40}, 0.6f, 0.6f, 0.6f);
    kit::light({25, -30, 30}, 0.5f, 0.5f, 0.5f);
    kit::camera_y({0, -40, 12}, 2, 2.4f, 1.8f);
    rnd_settings.ray_depth = 4;
}

// The floor of the mirror scene textured with a checker picture, tiled.
struct Checker {
    std::vector<uint8_t> bytes;
    RndTexPicture pic;
    Checker() : bytes(16 * 16)
    {
        memset(&pic, 0, sizeof pic);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                bytes[static_cast<size_t>(y) * 16 + x] = static_cast<uint8_t>(((x / 4 + y / 4) % 2) + (x == y ? 2 : 0));
        pic.kind = RND_TEXPIC_CHUNKY;
        pic.bytes = bytes.data();
        pic.width = pic.height = 16;
        pic.colour_count = 256;
        pic.min_height = -1.0f;
        const float palette[4][3] = {{0.9f, 0.9f, 0.8f}, {0.1f, 0.1f, 0.2f}, {0.9f, 0.2f, 0.1f}, {0.1f, 0.6f, 0.9f}};
        for (int i = 0; i < 4; i++)
            for (int c = 0; c < 3; c++)
                pic.palette[c][i] = palette[i][c];
        rnd_tex_attach_accessors(&pic);
    }
};

void texture_floor(RndTexPicture* pic)
{
    ASSERT_TRUE(rnd_textures_reserve(1));
    rnd_scene.texture_count = 1;
    RndTexture& t = rnd_scene.textures[1];
    memset(&t, 0, sizeof t);
    t.kind = 2;
    t.base_material = static_cast<int16_t>(kit::material(0.5f, 0.5f, 0.5f, 0.7f, 0.3f, 0, 0.05f, 1));
    t.origin = {-30, -30, 0};
    t.a1 = {4, 0, 0};
    t.a2 = {0, 4, 0};
    t.length_a1 = t.length_a2 = 4;
    t.axis = {0, 0, 1};
    rnd_tex_flat_basis(&t);
    t.flags = 256 | 16;
    t.umax = t.vmax = t.su = t.sv = 1;
    t.colour_picture = t.first_picture = pic;
    rnd_tex_set_projection(&t, 2);
    rnd_tex_set_colour(&t);
    rnd_tex_set_key(&t);
    for (int i = 1; i <= 2; i++)
        rnd_scene.prims[i]->material = -1;
}

// A fog body around the middle mesh balls.
void fog_body()
{
    const int fog = kit::material(0.8f, 0.8f, 0.85f, 0, 0, 0, 0, 1);
    rnd_scene.materials[fog].medium = 1;
    rnd_scene.materials[fog].fog_density = 0.02f;
    const int k = rnd_medium_new();
    ASSERT_GE(k, 0);
    RndPrimitive* s = kit::sphere({0, -2, 3}, 14, RND_MEDIUM_BASE + k);
    rnd_scene.media[k].centre = rnd_scene.points[s->sphere.centre];
    rnd_scene.media[k].radius = 14;
    rnd_scene.media[k].material = fog;
    rnd_scene.media[k].base_value = 0.02f;
}

// The counters that follow from the rays alone: equal for every number of
// threads whatever the order of the lines.
void expect_same_rays(const RndStats& a, const RndStats& b, const std::string& what)
{
    EXPECT_EQ(a.primary_rays, b.primary_rays) << what;
    EXPECT_EQ(a.primary_hits, b.primary_hits) << what;
    EXPECT_EQ(a.aa_rays, b.aa_rays) << what;
    EXPECT_EQ(a.aa_marked, b.aa_marked) << what;
    EXPECT_EQ(a.span_tests, b.span_tests) << what;
    EXPECT_EQ(a.secondary_rays, b.secondary_rays) << what;
    EXPECT_EQ(a.shadow_rays, b.shadow_rays) << what;
}

// The walk's counters and the grids built: equal as well when every grid
// a ray meets is there before the ray (nested grids built at the first
// visit, or before the lines).
void expect_same_walks(const RndStats& a, const RndStats& b, const std::string& what)
{
    EXPECT_EQ(a.triangle_tests, b.triangle_tests) << what;
    EXPECT_EQ(a.sphere_tests, b.sphere_tests) << what;
    EXPECT_EQ(a.cells_visited, b.cells_visited) << what;
    EXPECT_EQ(a.grids_built, b.grids_built) << what;
    EXPECT_EQ(a.objects_stored, b.objects_stored) << what;
}

class RndThreadsFrame : public ::testing::Test {
protected:
    void TearDown() override
    {
        rnd_grid_nest_visits = saved_visits;
        unsetenv("QVL3_THREADS");
        rnd_frame_scene_free();
        kit::reset();
    }
    int saved_visits = rnd_grid_nest_visits;
};

TEST_F(RndThreadsFrame, SamePictureAndCountersForEveryThreadCount)
{
    Checker checker;
    struct Case {
        const char* name;
        int antialias;  // level (3: supersampled edges)
        bool textured;
        int nest_visits;  // visits before a crowded cell gets its nested grid
        bool walks_equal;
    } cases[] = {
        {"mirror and glass", 0, false, 0, true},
        {"mirror and glass, nested grids on demand", 0, false, 3, false},
        {"textured floor and fog", 0, true, 0, true},
        {"antialiased, averaged", 1, true, 0, true},
        {"antialiased, supersampled", 3, false, 0, true},
        {"antialiased, nested grids on demand", 3, true, 3, false},
    };
    for (const Case& c : cases) {
        mirror_glass_scene(24);
        if (c.textured) {
            texture_floor(&checker.pic);
            fog_body();
        }
        rnd_settings.antialias_level = c.antialias;
        rnd_settings.supersample = 2;
        rnd_grid_nest_visits = c.nest_visits;
        const Frame one = render_with(1, 96, 72);
        ASSERT_EQ(one.pic.width, 96) << c.name;
        EXPECT_GT(one.stats.secondary_rays, 0u) << c.name;
        EXPECT_GT(one.stats.grids_built, 1u) << c.name << ": nested grids";
        if (c.antialias) {
            EXPECT_GT(one.stats.aa_marked, 0u) << c.name;
        }
        for (int threads : {2, 3, 8}) {
            const Frame many = render_with(threads, 96, 72);
            const std::string what = std::string(c.name) + ", " + std::to_string(threads) + " threads";
            ASSERT_EQ(many.pic.width, one.pic.width) << what;
            EXPECT_TRUE(many.pic.r == one.pic.r && many.pic.g == one.pic.g && many.pic.b == one.pic.b) << what;
            expect_same_rays(one.stats, many.stats, what);
            if (c.walks_equal)
                expect_same_walks(one.stats, many.stats, what);
        }
    }
}

// More threads than lines, and a picture of one line: every line is still
// written once and in order.
TEST_F(RndThreadsFrame, MoreThreadsThanLines)
{
    for (int height : {1, 2, 5}) {
        mirror_glass_scene(6);
        const Frame one = render_with(1, 40, height);
        const Frame many = render_with(16, 40, height);
        ASSERT_EQ(many.pic.height, height);
        EXPECT_TRUE(many.pic.r == one.pic.r && many.pic.g == one.pic.g && many.pic.b == one.pic.b) << height;
        EXPECT_EQ(many.stats.primary_rays, 40u * height);
    }
}

// ---- A stop while the threads trace ----------------------------------------------------

std::thread::id pump_thread;
int pump_calls = 0;
int pump_stop_at = 0;
bool pump_elsewhere = false;

void counting_pump()
{
    pump_elsewhere |= std::this_thread::get_id() != pump_thread;
    if (++pump_calls == pump_stop_at)
        rnd_frame.stop_request = 1;
}

TEST_F(RndThreadsFrame, StopInTheMiddleDiscardsThePicture)
{
    mirror_glass_scene(24);
    rnd_scn_bounds();
    rnd_settings.antialias_level = 3;
    rnd_settings.supersample = 2;
    const std::string name = kit::temp_name("stopped.pic");
    for (int threads : {1, 4, 8}) {
        setenv("QVL3_THREADS", std::to_string(threads).c_str(), 1);
        rnd_scene.new_scene = 1;
        pump_thread = std::this_thread::get_id();
        pump_calls = 0;
        pump_stop_at = 20;
        pump_elsewhere = false;
        rnd_hooks.event_hook = counting_pump;
        rnd_stats_clear();
        const int result = rnd_render_frame("scene", 120, 90, name.c_str());
        rnd_hooks.event_hook = nullptr;
        const bool stopped = rnd_frame.stop_request != 0;
        rnd_frame.stop_request = 0;
        EXPECT_EQ(result, 1) << threads << " threads: a stop is no error (" << rnd_main_error << ")";
        EXPECT_TRUE(stopped) << threads;
        EXPECT_FALSE(pump_elsewhere) << threads << " threads: the pump ran on a line worker";
        EXPECT_FALSE(file_is_regular(name.c_str())) << threads << " threads: the stopped picture stays";
        EXPECT_LT(rnd_stats.primary_rays, 120u * 90) << threads << " threads: every line was traced";
        EXPECT_TRUE(rnd_frame.picture.empty()) << threads;
        remove(name.c_str());
    }
}

// A message pump that runs out of memory at its n-th call.
int pump_calls_left = 0;
void pump_without_memory()
{
    if (--pump_calls_left == 0)
        throw std::bad_alloc();
}

// Memory that runs out on the main thread while the line threads trace
// (in its message pump, as in writing a line) ends the frame with "kein
// Speicher": the threads are stopped and joined, the picture begun is not
// left behind, and the next frame renders whole.
TEST_F(RndThreadsFrame, MainThreadWithoutMemoryEndsTheFrameKeinSpeicher)
{
    mirror_glass_scene(24);
    rnd_scn_bounds();
    const std::string name = kit::temp_name("nomem_main.pic");
    remove(name.c_str());
    for (int threads : {1, 4}) {
        setenv("QVL3_THREADS", std::to_string(threads).c_str(), 1);
        rnd_scene.new_scene = 1;
        pump_calls_left = 20;
        rnd_hooks.event_hook = pump_without_memory;
        const int result = rnd_render_frame("scene", 120, 90, name.c_str());
        rnd_hooks.event_hook = nullptr;
        EXPECT_EQ(pump_calls_left, 0) << threads;
        EXPECT_EQ(result, 0) << threads;
        EXPECT_STREQ(rnd_main_error, "kein Speicher") << threads;
        EXPECT_FALSE(file_exists(name.c_str())) << threads << " threads: the picture begun stays";
        EXPECT_TRUE(rnd_frame.picture.empty()) << threads;
        EXPECT_EQ(rnd_render_frame("scene", 120, 90, name.c_str()), 1) << threads << ": " << rnd_main_error;
        EXPECT_TRUE(file_is_regular(name.c_str())) << threads;
        remove(name.c_str());
    }
}

// ---- The status line stays with the main thread ----------------------------------------

int status_calls = 0;
void counting_status(const char*) { status_calls++; }

// A line worker building a nested grid may report its progress or failure:
// the status line and its window are the main thread's, so the worker's
// text goes nowhere (drawing it beside the main thread broke the window).
TEST(RndThreads, StatusFromALineWorkerReachesNoWindow)
{
    rnd_hooks.status_hook = counting_status;
    status_calls = 0;
    rnd_status("Zeile :    1 ");
    EXPECT_EQ(status_calls, 1);
    std::thread worker([] {
        RndTracerThread state;
        state.pumps = false;
        rnd_tracer = &state;
        rnd_status("alle objekte in gitter_liste\n");
        rnd_tracer = &rnd_main_tracer;
    });
    worker.join();
    rnd_hooks.status_hook = nullptr;
    EXPECT_EQ(status_calls, 1);
    EXPECT_STREQ(rnd_status_text, "Zeile :    1 ");
}

}  // namespace

// Line workers that run out of memory at once each set the error text: it
// holds one of their texts whole, never a mix of two.
TEST(RndThreads, ErrorTextSetByWorkersAtOnceStaysWhole)
{
    const std::vector<std::string> texts = {"kein Speicher fuer Gitter A", "kein Speicher fuer Gitter B",
                                            "kein Speicher fuer Gitter C", "kein Speicher fuer Gitter D"};
    for (int round = 0; round < 20; round++) {
        std::vector<std::thread> workers;
        for (const std::string& text : texts)
            workers.emplace_back([&text] {
                for (int i = 0; i < 200; i++)
                    rnd_set_error("%s", text.c_str());
            });
        for (std::thread& t : workers)
            t.join();
        const std::string got = rnd_main_error;
        EXPECT_NE(std::find(texts.begin(), texts.end(), got), texts.end()) << got;
    }
    rnd_set_error("%s", "");
}
