// Rendering benchmark: deterministic built-in scenes of about 1k, 10k and
// 60k triangles with spheres, one or four lights, a mirror and a glass
// scene, at 320x240 and 1024x768; a scene with a textured floor, a fog
// body, a mirror ball and a glass ball at antialias levels 0, 1 and 3; a
// scene with a light showing every lens flare and a camera with depth of
// field; and the 60,000-triangle mirror scene with 2 lights at 4096x3072.
//
// Every scene is rendered with 1, 2, 3 and 8 threads (the variants /t1,
// /t2, /t3 and /t8, through QVL3_THREADS). The picture must not depend on
// the number of threads: a variant whose checksum differs from the same
// scene's first variant fails with an error, and the end of the run lists
// every scene's checksum with the thread counts that gave it.
//
// For each it reports the time of the phases (per-scene set-up of the
// triangles and tables, top grid build, nested grids built before the first
// line, nested grids built on demand during the frame, pre-pass,
// line loop without the nested grid builds, picture write, post pass), rays
// per second by kind over the line loop, the peak memory and a checksum of
// the picture file, so that a change of speed cannot hide a change of pixels;
// and the whole frame's time (frame_ms) with, for 2 threads and more, its
// speed-up over the same scene's frame on one thread. The nested grids
// built on demand are timed summed over the threads that built them.
// Run: build/bench/bench_render [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pictures/picture.h"

#include "base/list.h"
#include "renderer/output/flare.h"
#include "renderer/output/frame_driver.h"
#include "renderer/walk/grid.h"
#include "renderer/walk/intersect.h"
#include "renderer/pool.h"
#include "renderer/output/post.h"
#include "renderer/walk/prepass.h"
#include "renderer/rstats.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "renderer/shading/texmap.h"
#include "renderer/scene/texpic.h"
#include "renderer/scene/texrec.h"
#include "renderer/walk/traverse.h"

namespace {

enum SceneKind { PLAIN, MIRROR, GLASS, TEXTURED, FLARES };

int add_point(double x, double y, double z)
{
    Vec3 p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return rnd_point_add(&p);
}

void add_tri(int a, int b, int c, int material)
{
    RndPrimitive* p = rnd_prim_new(RND_PRIM_FLAT);
    p->point[0] = a, p->point[1] = b, p->point[2] = c;
    p->material = static_cast<int16_t>(material);
}

int add_material(float r, float g, float b, float diffuse, float mirror, float transparency, float luminance,
                 float ratio, uint16_t highlight)
{
    int n = rnd_material_new();
    RndMaterial& m = rnd_scene.materials[n];
    m.colour[0] = r, m.colour[1] = g, m.colour[2] = b;
    m.factors[0] = diffuse, m.factors[1] = mirror, m.factors[2] = transparency, m.factors[3] = luminance;
    m.factors[4] = ratio;
    static const uint16_t curve[13] = {255, 200, 120, 60, 30, 15, 5, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 13; i++)
        m.specular[i] = static_cast<uint16_t>(curve[i] * highlight / 255);
    return n;
}

// A triangulated ball of about 2 x rings x segments triangles.
void add_mesh_ball(double cx, double cy, double cz, double r, int rings, int segments, int material)
{
    int base = rnd_scene.point_count;
    for (int i = 0; i <= rings; i++) {
        double th = M_PI * i / rings;
        for (int j = 0; j < segments; j++) {
            double ph = 2 * M_PI * j / segments;
            add_point(cx + r * std::sin(th) * std::cos(ph), cy + r * std::sin(th) * std::sin(ph),
                      cz + r * std::cos(th));
        }
    }
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segments; j++) {
            int a = base + i * segments + j, b = base + i * segments + (j + 1) % segments;
            int c = a + segments, d = b + segments;
            if (i > 0)
                add_tri(a, c, b, material);
            if (i < rings - 1)
                add_tri(b, c, d, material);
        }
}

// A 64 x 64 checker picture with a colour ramp, written with the picture
// writer once per process.
std::string texture_picture()
{
    static std::string name;
    if (!name.empty())
        return name;
    name = "/tmp/bench_render_tex_" + std::to_string(getpid()) + ".rgb";
    if (img_open_write(name.c_str(), 64, 64, IMG_TYPE_RGB, 0) != 1)
        return name;
    std::vector<uint8_t> r(64), g(64), b(64);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            bool dark = ((x / 8) + (y / 8)) % 2;
            r[x] = static_cast<uint8_t>(dark ? 40 : 200 + x / 2);
            g[x] = static_cast<uint8_t>(dark ? 40 : 120 + y);
            b[x] = static_cast<uint8_t>(dark ? 60 : 90);
        }
        img_write_line(r.data(), g.data(), b.data());
    }
    img_close_write();
    return name;
}

// Texture record 1: the picture tiled flat over the floor, 4 units a tile,
// with bilinear colours.
int add_floor_texture(int base)
{
    if (!rnd_textures_reserve(1))
        return base;
    rnd_scene.texture_count = 1;
    RndTexture& t = rnd_scene.textures[1];
    memset(&t, 0, sizeof t);
    t.kind = 2;
    t.base_material = static_cast<int16_t>(base);
    t.origin = {-30, -30, 0};
    t.a1 = {4, 0, 0};
    t.a2 = {0, 4, 0};
    t.length_a1 = t.length_a2 = 4;
    t.axis = {0, 0, 1};
    t.plane_c = 0;
    rnd_tex_flat_basis(&t);
    t.flags = 256 | 16;
    t.umax = t.vmax = t.su = t.sv = 1;
    t.colour_picture = t.first_picture = rnd_tex_get(texture_picture().c_str());
    if (!t.colour_picture)
        return base;
    rnd_tex_set_projection(&t, 2);
    rnd_tex_set_colour(&t);
    rnd_tex_set_key(&t);
    return -1;
}

void build_scene(int triangles, int lights, SceneKind kind)
{
    rnd_scn_delete();
    rnd_lights_free();
    rnd_materials_set_defaults();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0.2f;
    rnd_scene.background[0] = 0.1f, rnd_scene.background[1] = 0.15f, rnd_scene.background[2] = 0.3f;
    int red = add_material(0.9f, 0.2f, 0.2f, 0.8f, 0, 0, 0.05f, 1, 200);
    int green = add_material(0.2f, 0.8f, 0.3f, 0.8f, 0, 0, 0.05f, 1, 120);
    int floor_m = kind == MIRROR ? add_material(0.3f, 0.3f, 0.3f, 0.5f, 0.6f, 0, 0.05f, 1, 0)
                                 : add_material(0.7f, 0.7f, 0.6f, 0.8f, 0, 0, 0.05f, 1, 0);
    int glass = add_material(0.9f, 0.95f, 1.0f, 0.1f, 0.1f, 0.85f, 0, 0.67f, 255);
    if (kind == TEXTURED) {
        floor_m = add_floor_texture(floor_m);
        // A fog body around the middle of the ball grid.
        int fog = add_material(0.8f, 0.8f, 0.85f, 0, 0, 0, 0, 1, 0);
        rnd_scene.materials[fog].medium = 1;
        // Light is halved over about 4.4 units inside it.
        rnd_scene.materials[fog].fog_density = 0.005f;
        int k = rnd_medium_new();
        if (k >= 0) {
            RndPrimitive* s = rnd_prim_new(RND_PRIM_SPHERE);
            s->sphere.centre = add_point(-5, 3, 3);
            s->sphere.radius = 6.0f;
            s->material = static_cast<int16_t>(RND_MEDIUM_BASE + k);
            rnd_scene.media[k].centre = rnd_scene.points[s->sphere.centre];
            rnd_scene.media[k].radius = 6.0f;
            rnd_scene.media[k].material = fog;
            rnd_scene.media[k].base_value = 0.005f;  // as a scene file gives it: the fog's first value
        }
        int mirror = add_material(0.8f, 0.8f, 0.8f, 0.2f, 0.8f, 0, 0, 1, 255);
        RndPrimitive* m = rnd_prim_new(RND_PRIM_SPHERE);
        m->sphere.centre = add_point(8, -14, 3.5);
        m->sphere.radius = 3.5f;
        m->material = static_cast<int16_t>(mirror);
    }
    // Floor.
    int a = add_point(-30, -30, 0), b = add_point(30, -30, 0), c = add_point(30, 30, 0), d = add_point(-30, 30, 0);
    add_tri(a, b, c, floor_m);
    add_tri(a, c, d, floor_m);
    // A grid of balls sharing the triangle budget.
    int balls = 16;
    int per_ball = triangles / balls;
    int segments = std::max(6, static_cast<int>(std::sqrt(per_ball / 2.0) * 1.4));
    int rings = std::max(3, per_ball / (2 * segments));
    for (int i = 0; i < balls; i++) {
        double x = -15 + 10 * (i % 4), y = -5 + 8 * (i / 4);
        add_mesh_ball(x, y, 2.5, 2.2, rings, segments, i % 2 ? red : green);
    }
    // True spheres.
    for (int i = 0; i < 12; i++) {
        RndPrimitive* s = rnd_prim_new(RND_PRIM_SPHERE);
        s->sphere.centre = add_point(-18 + 3.3 * i, -12, 1.0);
        s->sphere.radius = 1.0f;
        s->material = static_cast<int16_t>(kind == GLASS && i % 3 == 0 ? glass : (i % 2 ? green : red));
    }
    if (kind == GLASS || kind == TEXTURED) {
        RndPrimitive* s = rnd_prim_new(RND_PRIM_SPHERE);
        s->sphere.centre = add_point(0, -16, 4);
        s->sphere.radius = 3.5f;
        s->material = static_cast<int16_t>(glass);
    }
    const Vec3 light_pos[4] = {{-20, -40, 40}, {25, -30, 30}, {0, 30, 50}, {-30, 10, 20}};
    for (int i = 0; i < lights; i++) {
        RndLight* l = rnd_light_new();
        l->position = light_pos[i];
        l->colour[0] = l->colour[1] = l->colour[2] = lights == 1 ? 1.0f : 0.45f;
    }
    rnd_scene.dof_on = 0;
    if (kind == FLARES) {
        // A light above the ball grid with core, halo, ring, ghosts and
        // star; the focus on the front row of balls.
        RndLight* l = rnd_light_new();
        l->position = Vec3{8, -6, 12};
        l->colour[0] = 1.0f, l->colour[1] = 0.9f, l->colour[2] = 0.7f;
        l->flare_flags = 1 | 2 | 4 | 8 | 16;
        rnd_scene.dof_on = 1;
        rnd_scene.dof_values[0] = 35.0f;
        rnd_scene.dof_values[1] = 45.0f;
    }
    rnd_scn_bounds();
    // Camera from the front, looking along +y and a little down.
    Vec3 eye = {0, -45, 14};
    Vec3 target = {0, 0, 2};
    double dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    double dl = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= dl, dy /= dl, dz /= dl;
    Vec3 right = {1, 0, 0};
    // up = right x direction
    Vec3 up = {static_cast<float>(0 * dz - 0 * dy), static_cast<float>(0 * dx - 1 * dz),
               static_cast<float>(1 * dy - 0 * dx)};
    double f = 1.866;
    rnd_scene.camera.eye = eye;
    rnd_scene.camera.right = Vec3{right.x * 4.0f / 3.0f, 0, 0};
    rnd_scene.camera.up = up;
    rnd_scene.camera.centre = Vec3{static_cast<float>(eye.x + dx * f), static_cast<float>(eye.y + dy * f),
                                   static_cast<float>(eye.z + dz * f)};
    rnd_scene.camera.corner = Vec3{rnd_scene.camera.centre.x - (rnd_scene.camera.right.x + up.x) / 2,
                                   rnd_scene.camera.centre.y - (rnd_scene.camera.right.y + up.y) / 2,
                                   rnd_scene.camera.centre.z - (rnd_scene.camera.right.z + up.z) / 2};
    rnd_scene.scene_has_camera = 1;
    rnd_settings.ray_depth = 3;
    rnd_settings.shadows_on = 1;
    rnd_settings.antialias_level = 0;
    rnd_settings.output_type = 3;
    rnd_scene.new_scene = 1;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

uint64_t file_checksum(const std::string& name)
{
    FILE* f = fopen(name.c_str(), "rb");
    if (!f)
        return 0;
    uint64_t h = 1469598103934665603ull;
    int c;
    while ((c = fgetc(f)) != EOF)
        h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ull;
    fclose(f);
    return h;
}

// Time to write the picture once more through the picture front end.
double time_picture_write(const std::string& name, int width, int height)
{
    int h, w, t;
    if (!img_open_read(name.c_str(), &h, &w, &t))
        return 0;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        uint8_t* row = &rows[static_cast<size_t>(y) * width * 3];
        img_read_line(row, row + width, row + 2 * width);
    }
    img_close_read();
    const std::string copy = name + ".copy";
    auto t0 = std::chrono::steady_clock::now();
    if (img_open_write(copy.c_str(), height, width, 3, 0)) {
        for (int y = 0; y < height; y++) {
            const uint8_t* row = &rows[static_cast<size_t>(y) * width * 3];
            img_write_line(row, row + width, row + 2 * width);
        }
        img_close_write();
    }
    double seconds = seconds_since(t0);
    remove(copy.c_str());
    return seconds;
}

// Per scene (its name without the thread variant): the checksums of its
// pictures and the thread counts that gave each, in the order run.
std::map<std::string, std::vector<std::pair<uint64_t, std::string>>> checksums_seen;
// Per scene: the frame's time with one thread, for the other variants' speed-up.
std::map<std::string, double> one_thread_frame;

// Notes a variant's checksum; false when it differs from the scene's first.
bool note_checksum(const std::string& scene, int threads, uint64_t checksum)
{
    auto& seen = checksums_seen[scene];
    const std::string variant = "t" + std::to_string(threads);
    for (auto& entry : seen)
        if (entry.first == checksum) {
            entry.second += " " + variant;
            return &entry == &seen.front();
        }
    seen.emplace_back(checksum, variant);
    return seen.size() == 1;
}

void print_checksums()
{
    printf("\nchecksums by scene (thread variants that gave each):\n");
    bool same = true;
    for (const auto& [scene, seen] : checksums_seen) {
        for (const auto& [checksum, variants] : seen)
            printf("  %-36s %016llx  %s\n", scene.c_str(), static_cast<unsigned long long>(checksum), variants.c_str());
        same = same && seen.size() == 1;
    }
    printf(same ? "every scene: the same picture for every thread count\n" : "PICTURES DIFFER between thread counts\n");
}

void BM_Render(benchmark::State& state, std::string scene, int triangles, int lights, SceneKind kind, int width,
               int height, int antialias, int threads)
{
    setenv("QVL3_THREADS", std::to_string(threads).c_str(), 1);
    // One name per process, so two benchmark runs at once do not write each
    // other's picture and checksum.
    const std::string picture = "/tmp/bench_render_" + std::to_string(getpid()) + "_" + std::to_string(width) + ".rgb";
    double t_frame = 0, t_setup = 0, t_grid = 0, t_nestall = 0, t_nested = 0, t_prepass = 0, t_lines = 0, t_write = 0,
           t_post = 0;
    uint64_t checksum = 0;
    RndStats stats{};
    for (auto _ : state) {
        state.PauseTiming();
        build_scene(triangles, lights, kind);
        rnd_settings.antialias_level = antialias;
        rnd_settings.supersample = 2;
        state.ResumeTiming();
        // Per-scene set-up, then the top grid build.
        auto t0 = std::chrono::steady_clock::now();
        rnd_frame_scene_prepare();
        t_setup = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        rnd_grid_top();
        t_grid = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        rnd_grid_nest_all(RND_NEST_BEFORE_LINES);
        t_nestall = seconds_since(t0);
        // Pre-pass alone, timed on its second run: the frame's own pre-pass
        // finds its memory mapped, and the first run's page faults would make
        // the line loop's share come out too small.
        for (int run = 0; run < 2; run++) {
            t0 = std::chrono::steady_clock::now();
            rnd_prepass_frame(height, width, 1, &rnd_scene.camera.eye, &rnd_scene.camera.corner,
                              &rnd_scene.camera.right, &rnd_scene.camera.up);
            t_prepass = seconds_since(t0);
        }
        // The frame, written: pre-pass again, the line loop and the output.
        rnd_stats_clear();
        const double built_before = rnd_grid_build_seconds;
        t0 = std::chrono::steady_clock::now();
        rnd_render_frame("bench", width, height, picture.c_str());
        t_frame = seconds_since(t0);
        t_nested = rnd_grid_build_seconds - built_before;
        stats = rnd_stats;
        // The post pass: flares and depth-of-field blur, the picture type.
        t0 = std::chrono::steady_clock::now();
        char message[256];
        rnd_post_pass(message, sizeof message);
        t_post = seconds_since(t0);
        state.PauseTiming();
        checksum = file_checksum(picture);
        t_write = time_picture_write(picture, width, height);
        t_lines = t_frame - t_prepass - t_write - t_nested;
        remove(picture.c_str());
        state.ResumeTiming();
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const double rays = static_cast<double>(stats.primary_rays + stats.secondary_rays + stats.shadow_rays);
    state.counters["setup_ms"] = t_setup * 1000;
    state.counters["grid_ms"] = t_grid * 1000;
    state.counters["nested_ms"] = t_nested * 1000;
    state.counters["nest_ms"] = t_nestall * 1000;
    state.counters["grids"] = static_cast<double>(stats.grids_built);
    state.counters["prepass_ms"] = t_prepass * 1000;
    state.counters["lines_ms"] = t_lines * 1000;
    state.counters["write_ms"] = t_write * 1000;
    state.counters["post_ms"] = t_post * 1000;
    state.counters["primary/s"] = stats.primary_rays / t_lines;
    state.counters["secondary/s"] = stats.secondary_rays / t_lines;
    state.counters["shadow/s"] = stats.shadow_rays / t_lines;
    state.counters["rays/s"] = rays / t_lines;
    if (antialias) {
        state.counters["aa/s"] = stats.aa_rays / t_lines;
        state.counters["marked_%"] = 100.0 * stats.aa_marked / (static_cast<double>(width) * height);
    }
    state.counters["peak_MB"] = ru.ru_maxrss / 1024.0;
    state.counters["prims"] = rnd_scene.prim_count;
    char label[64];
    snprintf(label, sizeof label, "checksum %016llx", static_cast<unsigned long long>(checksum));
    state.SetLabel(label);
    state.counters["threads"] = threads;
    // The whole frame (pre-pass, lines, nested grids, picture) against the
    // same scene's frame on one thread.
    state.counters["frame_ms"] = t_frame * 1000;
    if (threads == 1)
        one_thread_frame[scene] = t_frame;
    else if (one_thread_frame.count(scene) && t_frame > 0)
        state.counters["speedup"] = one_thread_frame[scene] / t_frame;
    if (!note_checksum(scene, threads, checksum))
        state.SkipWithError("the picture differs from the scene's first thread variant");
    rnd_settings.antialias_level = 0;
    rnd_scn_delete();
    unsetenv("QVL3_THREADS");
}

const int thread_variants[] = {1, 2, 3, 8};

void register_scene(const std::string& scene, int triangles, int lights, SceneKind kind, int width, int height,
                    int antialias)
{
    for (int threads : thread_variants) {
        const std::string name = scene + "/t" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), BM_Render, scene, triangles, lights, kind, width, height, antialias,
                                     threads)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void register_all()
{
    struct Scene {
        const char* name;
        int triangles, lights;
        SceneKind kind;
    } scenes[] = {
        {"tri1k_1light", 1000, 1, PLAIN},    {"tri10k_1light", 10000, 1, PLAIN}, {"tri60k_1light", 60000, 1, PLAIN},
        {"tri10k_4lights", 10000, 4, PLAIN}, {"mirror10k", 10000, 1, MIRROR},    {"glass10k", 10000, 1, GLASS},
    };
    const int sizes[2][2] = {{320, 240}, {1024, 768}};
    for (const Scene& s : scenes)
        for (const auto& size : sizes) {
            std::string name = std::string(s.name) + "/" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            register_scene(name, s.triangles, s.lights, s.kind, size[0], size[1], 0);
        }
    for (int level : {0, 1, 3})
        register_scene("textured_fog10k/640x480/aa" + std::to_string(level), 10000, 2, TEXTURED, 640, 480, level);
    for (const auto& size : sizes) {
        std::string name = "flares_dof10k/" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
        register_scene(name, 10000, 1, FLARES, size[0], size[1], 0);
    }
    register_scene("mirror60k_2lights/4096x3072", 60000, 2, MIRROR, 4096, 3072, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    list_pool_init();
    if (!rnd_recpool_create() || !rnd_fml_set_defaults())
        return 1;
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_checksums();
    remove(texture_picture().c_str());
    return 0;
}
