// The voxel grid and its walk against brute force over random scenes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "tests/renderer/render_kit.h"
#include "renderer/rstats.h"
#include "renderer/shading/shade.h"

namespace {

struct Nearest {
    int32_t object;
    double t;
};

Nearest brute_force(const RndRay& ray, int32_t excluded, double limit)
{
    RndHitState hit;
    hit.nearest = limit;
    hit.object = 0;
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        if (i != excluded)
            rnd_isect_object(&ray, i, &hit);
    return Nearest{hit.object, hit.object ? hit.nearest : 0.0};
}

Nearest walk(const RndRay& ray, int32_t excluded, double limit, bool shadow = false)
{
    WalkState ws;
    ws.shadow = shadow;
    if (!rnd_ray_trace_nearest(&ws, &ray.origin, &ray.dir, excluded, limit))
        return Nearest{0, 0.0};
    return Nearest{ws.hit.object, ws.hit.nearest};
}

// Random small triangles and spheres in the cube [-10, 10].
void random_scene(std::mt19937& rng, int triangles, int spheres, float size)
{
    kit::reset();
    std::uniform_real_distribution<float> pos(-10, 10), off(-size, size), rad(0.05f, size);
    for (int i = 0; i < triangles; i++) {
        Vec3 c = {pos(rng), pos(rng), pos(rng)};
        kit::tri(Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                 Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                 Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)});
    }
    for (int i = 0; i < spheres; i++)
        kit::sphere(Vec3{pos(rng), pos(rng), pos(rng)}, rad(rng));
}

Vec3 random_dir(std::mt19937& rng)
{
    std::normal_distribution<float> n(0, 1);
    return Vec3{n(rng), n(rng), n(rng)};
}

void expect_same(const Nearest& grid, const Nearest& brute, const char* what, int ray)
{
    ASSERT_EQ(grid.object != 0, brute.object != 0) << what << " ray " << ray;
    if (!brute.object)
        return;
    // Two objects at the very same parameter may be found in either order.
    if (grid.object != brute.object) {
        EXPECT_NEAR(grid.t, brute.t, 1e-6 * (1 + brute.t)) << what << " ray " << ray;
    } else {
        EXPECT_DOUBLE_EQ(grid.t, brute.t) << what << " ray " << ray;
    }
}

// Puts the number of visits before a crowded cell is nested back as it was.
struct NestVisits {
    int saved = rnd_grid_nest_visits;
    ~NestVisits() { rnd_grid_nest_visits = saved; }
};

}  // namespace

// Nearest hits of rays from inside, from outside (clipped to the cube) and
// from inside spheres agree with testing every object, for scenes from a few
// objects to crowded ones with nested grids.
TEST(RndGridWalk, NearestHitMatchesBruteForce)
{
    struct Case {
        int triangles, spheres;
        float size;
    };
    const Case cases[] = {{5, 2, 3.0f}, {150, 40, 1.0f}, {2500, 200, 0.6f}, {800, 0, 6.0f}};
    // Crowded cells nested at the first ray, and after repeated visits.
    const NestVisits restore;
    for (int visits : {0, 30}) {
        rnd_grid_nest_visits = visits;
        std::mt19937 rng(20261212);
        for (const Case& c : cases) {
            random_scene(rng, c.triangles, c.spheres, c.size);
            ASSERT_TRUE(kit::prepare());
            std::uniform_real_distribution<float> inside(-12, 12), far(-60, 60);
            for (int i = 0; i < 1500; i++) {
                RndRay ray;
                ray.origin =
                    i % 3 == 0 ? Vec3{far(rng), far(rng), far(rng)} : Vec3{inside(rng), inside(rng), inside(rng)};
                ray.dir = random_dir(rng);
                expect_same(walk(ray, 0, 100000.0), brute_force(ray, 0, 100000.0), "random", i);
                if (HasFatalFailure())
                    return;
            }
            // Rays that start at a sphere's centre meet its inside.
            for (int n = 1; n <= rnd_scene.prim_count; n++) {
                const RndPrimitive* p = rnd_scene.prims[n];
                if (p->type != RND_PRIM_SPHERE)
                    continue;
                RndRay ray;
                ray.origin = rnd_scene.points[p->sphere.centre];
                ray.dir = random_dir(rng);
                Nearest g = walk(ray, 0, 100000.0), b = brute_force(ray, 0, 100000.0);
                expect_same(g, b, "sphere inside", n);
                ASSERT_NE(b.object, 0);
            }
            if (visits == 0 && c.triangles >= 2500) {
                EXPECT_GT(rnd_stats.grids_built, 1u) << "nested grids were built";
            }
        }
    }
}

// Rays that start on a cell border of any level, or one float step to
// either side of it: every cell located for the start holds it, and the
// walk finds the nearest hit that testing every object finds.
TEST(RndGridWalk, StartsOnAndBesideCellBorders)
{
    std::mt19937 rng(20261213);
    random_scene(rng, 2500, 200, 0.6f);
    ASSERT_TRUE(kit::prepare());
    ASSERT_NE(rnd_grid_top(), nullptr);
    const double unit = 1.0 / rnd_grid_scale;
    const float min[3] = {rnd_grid_min.x, rnd_grid_min.y, rnd_grid_min.z};
    std::uniform_int_distribution<int> level_of(0, RND_GRID_LEVELS - 1), axis_of(0, 2), side_of(-1, 1);
    std::uniform_real_distribution<float> inside(-10, 10);
    for (int i = 0; i < 3000; i++) {
        const int level = level_of(rng), axis = axis_of(rng);
        const int64_t cell = int64_t{1} << RND_GRID_SHIFT[level];
        std::uniform_int_distribution<int64_t> border_of(1, RND_GRID_UNITS / cell - 1);
        float p[3] = {inside(rng), inside(rng), inside(rng)};
        // The float nearest the border, then one step down or up.
        p[axis] = static_cast<float>(min[axis] + static_cast<double>(border_of(rng) * cell) * unit);
        const int side = side_of(rng);
        if (side != 0)
            p[axis] = std::nextafter(p[axis], side < 0 ? -1e30f : 1e30f);
        RndRay ray;
        ray.origin = Vec3{p[0], p[1], p[2]};
        ray.dir = random_dir(rng);
        // Every located cell holds the start point.
        WalkState ws;
        ws.flags = 0;
        rnd_ray_locate(&ws, &ray.origin);
        ASSERT_FALSE(ws.outside) << i;
        for (int l = 0; l <= ws.level; l++) {
            const VoxelGrid* g = ws.lv[l].grid;
            const double size = static_cast<double>(int64_t{1} << RND_GRID_SHIFT[l]);
            for (int a = 0; a < 3; a++) {
                const double lo = g->iorigin[a] + ws.lv[l].cell[a] * size;
                ASSERT_TRUE(ws.ou[a] >= lo && ws.ou[a] < lo + size)
                    << "start " << i << " level " << l << " axis " << a << " at " << ws.ou[a];
            }
        }
        expect_same(walk(ray, 0, 100000.0), brute_force(ray, 0, 100000.0), "border", i);
        if (HasFatalFailure())
            return;
    }
}

// Rays along the axes (zero direction components) and rays that start on a
// triangle and exclude it.
TEST(RndGridWalk, AxisRaysAndExcludedStart)
{
    std::mt19937 rng(77);
    random_scene(rng, 600, 30, 1.0f);
    ASSERT_TRUE(kit::prepare());
    std::uniform_real_distribution<float> inside(-11, 11);
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 600; i++) {
        RndRay ray;
        ray.origin = Vec3{inside(rng), inside(rng), inside(rng)};
        ray.dir = axes[i % 6];
        expect_same(walk(ray, 0, 100000.0), brute_force(ray, 0, 100000.0), "axis", i);
    }
    for (int n = 1; n <= rnd_scene.prim_count; n++) {
        const RndPrimitive* p = rnd_scene.prims[n];
        if (p->type >= RND_PRIM_SPHERE)
            continue;
        RndRay ray;
        const Vec3 &a = rnd_scene.points[p->point[0]], &b = rnd_scene.points[p->point[1]],
                   &c = rnd_scene.points[p->point[2]];
        ray.origin = Vec3{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        ray.dir = random_dir(rng);
        Nearest g = walk(ray, n, 100000.0), b2 = brute_force(ray, n, 100000.0);
        EXPECT_NE(g.object, n);
        expect_same(g, b2, "from surface", n);
    }
}

// The walk's steps one by one, on one walk state reused for ray after ray,
// some along the axes and some not: each ray finds the nearest hit testing
// every object finds, whatever the rays before it were.
TEST(RndGridWalk, StepsReuseOneWalkState)
{
    std::mt19937 rng(31);
    random_scene(rng, 2500, 40, 0.6f);
    ASSERT_TRUE(kit::prepare());
    rnd_grid_nest_all(RND_GRID_LEVELS - 1);
    std::uniform_real_distribution<float> inside(-11, 11);
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    WalkState ws;
    ws.flags = 0;
    ws.shadow = 0;
    for (int i = 0; i < 1200; i++) {
        RndRay ray;
        ray.origin = Vec3{inside(rng), inside(rng), inside(rng)};
        ray.dir = i % 2 ? axes[static_cast<size_t>(i / 2) % 6] : random_dir(rng);
        rnd_ray_locate(&ws, &ray.origin);
        ASSERT_TRUE(rnd_ray_setup(&ws, &ray.dir));
        rnd_walk_levels_init(&ws);
        rnd_ray_start(&ws, 0, 100000.0);
        int32_t object = 0;
        const int found = rnd_ray_nearest(&ws, &object);
        const Nearest g = found ? Nearest{object, ws.hit.nearest} : Nearest{0, 0.0};
        expect_same(g, brute_force(ray, 0, 100000.0), "steps", i);
        if (HasFatalFailure())
            return;
    }
}

// A shadow segment is blocked exactly when some object lies on it.
TEST(RndGridWalk, ShadowQueriesMatchBruteForce)
{
    std::mt19937 rng(4242);
    random_scene(rng, 1200, 60, 0.8f);
    ASSERT_TRUE(kit::prepare());
    std::uniform_real_distribution<float> inside(-10, 10);
    int blocked = 0;
    for (int i = 0; i < 2000; i++) {
        RndRay ray;
        ray.origin = Vec3{inside(rng), inside(rng), inside(rng)};
        Vec3 to = {inside(rng), inside(rng), inside(rng)};
        ray.dir = Vec3{to.x - ray.origin.x, to.y - ray.origin.y, to.z - ray.origin.z};
        Nearest g = walk(ray, 0, 1.0, true), b = brute_force(ray, 0, 1.0);
        ASSERT_EQ(g.object != 0, b.object != 0) << "segment " << i;
        blocked += b.object != 0;
    }
    EXPECT_GT(blocked, 100);
    EXPECT_LT(blocked, 1900);
}

// Clusters of small triangles, each filling a block of 2 x 2 x 2 cells of a
// nested grid, with feelers: triangles with a corner a hair inside a face of
// the block. A ray that meets a feeler near that corner must enter the
// nested grid; rays aimed at the block's corners and edges, just inside and
// just outside, and rays along the axes find the nearest hit that testing
// every object finds, and shadow segments agree as well.
TEST(RndGridWalk, RaysGrazingANestedGridsFilledCells)
{
    // The scene cube is fixed by two markers, so the cell borders are known
    // before the clusters are placed.
    auto markers = [] {
        kit::reset();
        kit::tri({-15, -15, -15}, {-14.9f, -15, -15}, {-15, -14.9f, -15});
        kit::tri({15, 15, 15}, {14.9f, 15, 15}, {15, 14.9f, 15});
        kit::tri({-14, 14, -14}, {14, 14, -14}, {14, 14, 14});  // a wall behind the clusters
        kit::tri({-14, 14, -14}, {14, 14, 14}, {-14, 14, 14});
        // Enough objects that the cube hugs the markers.
        for (int i = 0; i < 200; i++)
            kit::tri({-14.5f, -14.5f, -14.5f + 0.01f * i}, {-14.4f, -14.5f, -14.5f}, {-14.5f, -14.4f, -14.5f});
    };
    markers();
    ASSERT_TRUE(kit::prepare());
    const Vec3 cube_min = rnd_grid_min;
    const double scale = rnd_grid_scale;
    const double cell1 = (RND_GRID_UNITS / 64) / scale;  // nested cell side
    // Block corners in nested cells: top cell (tx, ty, tz), nested cell 3.
    const int tops[3][3] = {{2, 3, 2}, {3, 4, 4}, {5, 2, 3}};
    std::mt19937 rng(1313);
    std::uniform_real_distribution<float> in(0.05f, 0.95f), tiny(-0.02f, 0.02f);
    struct Feeler {
        Vec3 corner, a, b;
    };
    std::vector<Feeler> feelers;
    std::vector<std::pair<Vec3, Vec3>> blocks;
    std::vector<std::array<Vec3, 3>> tris;
    for (const auto& t : tops) {
        double lo[3], side = 2 * cell1;
        for (int k = 0; k < 3; k++)
            lo[k] = cube_min.x * (k == 0) + cube_min.y * (k == 1) + cube_min.z * (k == 2) + (8 * t[k] + 3) * cell1;
        auto at = [&](double u, double v, double w) {
            return Vec3{static_cast<float>(lo[0] + u * side), static_cast<float>(lo[1] + v * side),
                        static_cast<float>(lo[2] + w * side)};
        };
        blocks.emplace_back(at(0, 0, 0), at(1, 1, 1));
        for (int i = 0; i < 300; i++) {
            Vec3 p = at(in(rng), in(rng), in(rng));
            tris.push_back(
                {p, Vec3{p.x + tiny(rng), p.y + tiny(rng), p.z}, Vec3{p.x, p.y + tiny(rng), p.z + tiny(rng)}});
        }
        // A feeler per face: its corner 1e-4 cells inside the face.
        for (int axis = 0; axis < 3; axis++)
            for (double face : {1e-4 / 2, 1 - 1e-4 / 2}) {
                double c[3] = {in(rng), in(rng), in(rng)};
                c[axis] = face;
                Vec3 corner = at(c[0], c[1], c[2]);
                double inward = face < 0.5 ? 0.2 : -0.2;
                double d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
                d1[axis] = d2[axis] = inward;
                d1[(axis + 1) % 3] = 0.15, d2[(axis + 2) % 3] = 0.15;
                Vec3 a = at(c[0] + d1[0], c[1] + d1[1], c[2] + d1[2]), b = at(c[0] + d2[0], c[1] + d2[1], c[2] + d2[2]);
                feelers.push_back({corner, a, b});
                tris.push_back({corner, a, b});
            }
    }
    markers();
    for (const auto& t : tris)
        kit::tri(t[0], t[1], t[2]);
    const NestVisits restore;
    rnd_grid_nest_visits = 0;
    ASSERT_TRUE(kit::prepare());
    ASSERT_EQ(rnd_grid_scale, scale);
    rnd_grid_nest_all(RND_GRID_LEVELS - 1);
    std::uniform_real_distribution<float> around(-14, 14);
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto check = [&](const RndRay& ray, const char* what, int i, double limit) -> int32_t {
        Nearest b = brute_force(ray, 0, 100000.0);
        expect_same(walk(ray, 0, 100000.0), b, what, i);
        EXPECT_EQ(walk(ray, 0, limit, true).object != 0, brute_force(ray, 0, limit).object != 0)
            << what << " segment " << i;
        return b.object;
    };
    // Rays onto the feelers next to their corners, from anywhere and along
    // the axes, and segments ending just past that point.
    int i = 0, feeler_hits = 0;
    for (const Feeler& f : feelers)
        for (int k = 0; k < 12; k++, i++) {
            auto near_corner = [](float c, float a, float b) {
                return static_cast<float>(0.9998 * c + 0.0001 * (static_cast<double>(a) + b));
            };
            Vec3 aim = {near_corner(f.corner.x, f.a.x, f.b.x), near_corner(f.corner.y, f.a.y, f.b.y),
                        near_corner(f.corner.z, f.a.z, f.b.z)};
            RndRay ray;
            if (k < 6) {
                ray.dir = axes[k];
                ray.origin = Vec3{aim.x - 20 * ray.dir.x, aim.y - 20 * ray.dir.y, aim.z - 20 * ray.dir.z};
            } else {
                ray.origin = Vec3{around(rng), around(rng), around(rng)};
            }
            ray.dir = Vec3{aim.x - ray.origin.x, aim.y - ray.origin.y, aim.z - ray.origin.z};
            feeler_hits += check(ray, "feeler", i, 1.0 + 1e-6) != 0;
            if (HasFatalFailure())
                return;
        }
    EXPECT_GT(feeler_hits, static_cast<int>(feelers.size()) * 10);
    // Rays at the blocks' corners and edge middles, nudged in or out.
    const float nudges[] = {-1e-3f, -1e-5f, 0.0f, 1e-5f, 1e-3f};
    std::uniform_int_distribution<int> third(0, 2);
    for (int n = 0; n < 3000; n++, i++) {
        const auto& [lo, hi] = blocks[static_cast<size_t>(n) % blocks.size()];
        float f[3];
        for (float& v : f)
            v = 0.5f * static_cast<float>(third(rng));
        const float nudge = nudges[static_cast<size_t>(n / 7) % 5];
        Vec3 aim = {lo.x + f[0] * (hi.x - lo.x) + nudge * (f[0] < 0.5f ? -1 : 1),
                    lo.y + f[1] * (hi.y - lo.y) + nudge * (f[1] < 0.5f ? -1 : 1),
                    lo.z + f[2] * (hi.z - lo.z) + nudge * (f[2] < 0.5f ? -1 : 1)};
        RndRay ray;
        if (n % 5 == 4) {
            ray.dir = axes[static_cast<size_t>(n / 5) % 6];
            ray.origin = Vec3{aim.x - 20 * ray.dir.x, aim.y - 20 * ray.dir.y, aim.z - 20 * ray.dir.z};
        } else {
            ray.origin = Vec3{around(rng), around(rng), around(rng)};
            ray.dir = Vec3{aim.x - ray.origin.x, aim.y - ray.origin.y, aim.z - ray.origin.z};
        }
        check(ray, "grazing", i, 1.0 + 1e-4 * (n % 3 - 1));
        if (HasFatalFailure())
            return;
    }
}

// Rays started into spheres as mirror and refraction rays and shadow
// segments are (moved a little inside), for spheres alone in their space,
// one touching a triangle and two overlapping: nearest hits and blocked
// segments agree with testing every object, with and without the sphere
// excluded. A ray from inside a lone sphere is answered without walking.
TEST(RndGridWalk, RaysFromInsideSpheres)
{
    std::mt19937 rng(909);
    random_scene(rng, 800, 20, 1.0f);
    const int glass = kit::material(0.9f, 0.9f, 1.0f, 0.1f, 0.1f, 0.85f, 0, 0.67f);
    struct Ball {
        Vec3 centre;
        float radius;
        int material;
        bool alone;
    };
    const Ball balls[] = {
        {{15, 15, 15}, 1.5f, glass, true},   {{-15, 14, -13}, 2.0f, 1, true},
        {{15, -15, 0}, 1.0f, glass, false},                                          // a triangle passes just beside it
        {{-15, -15, 5}, 1.2f, glass, false}, {{-14, -14.5f, 5.5f}, 0.8f, 1, false},  // overlapping
    };
    std::vector<int32_t> numbers;
    for (const Ball& b : balls)
        numbers.push_back(kit::sphere(b.centre, b.radius, b.material)->number);
    kit::tri({14, -15, -3}, {14, -15, 3}, {14.0005f, -12, 0});
    const int32_t wall = kit::tri({-20, 10, -17}, {-20, 18, -17}, {-20, 14, -9})->number;  // beside the second
    ASSERT_TRUE(kit::prepare());
    std::normal_distribution<float> n(0, 1);
    std::uniform_real_distribution<double> reach(0.05, 3.0);
    int inside_alone = 0;
    for (size_t k = 0; k < std::size(balls); k++) {
        const Ball& b = balls[k];
        const int32_t self = numbers[k];
        for (int i = 0; i < 300; i++) {
            Vec3 u = random_dir(rng);
            const double len = std::sqrt(static_cast<double>(u.x) * u.x + static_cast<double>(u.y) * u.y +
                                         static_cast<double>(u.z) * u.z);
            const Vec3 p = {static_cast<float>(b.centre.x + b.radius * u.x / len),
                            static_cast<float>(b.centre.y + b.radius * u.y / len),
                            static_cast<float>(b.centre.z + b.radius * u.z / len)};
            Vec3 d = {n(rng), n(rng), n(rng)};
            if (d.x * u.x + d.y * u.y + d.z * u.z > 0)
                d = Vec3{-d.x, -d.y, -d.z};  // into the sphere
            RndRay ray;
            rnd_trace_ray_start(&ray, &p, &d, 1.0, self);
            const uint64_t cells = rnd_stats.cells_visited;
            const Nearest g = walk(ray, 0, 100000.0);
            // A start moved along a nearly grazing direction may lie just
            // outside the sphere: that ray is walked.
            const double ox = static_cast<double>(ray.origin.x) - b.centre.x,
                         oy = static_cast<double>(ray.origin.y) - b.centre.y,
                         oz = static_cast<double>(ray.origin.z) - b.centre.z;
            if (b.alone && ox * ox + oy * oy + oz * oz <= static_cast<double>(b.radius) * b.radius) {
                EXPECT_EQ(rnd_stats.cells_visited, cells) << "ball " << k << " ray " << i;
                inside_alone++;
            }
            expect_same(g, brute_force(ray, 0, 100000.0), "from inside", i);
            rnd_trace_ray_start(&ray, &p, &d, 1.0, self);
            const double limit = reach(rng);
            EXPECT_EQ(walk(ray, 0, limit, true).object != 0, brute_force(ray, 0, limit).object != 0)
                << "ball " << k << " segment " << i;
            rnd_trace_ray_start(&ray, &p, &d, 1.0, self);
            expect_same(walk(ray, self, 100000.0), brute_force(ray, self, 100000.0), "sphere excluded", i);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(inside_alone, 300);
    // A start moved back through the second sphere and out beyond the wall
    // lies outside: the walk meets the wall first.
    const Vec3 p = {-13, 14, -13}, d = {1, 0, 0};
    RndRay ray;
    rnd_trace_ray_start(&ray, &p, &d, -2.0 * 0.001 / 9.0, numbers[1]);
    ASSERT_NEAR(ray.origin.x, -22.0f, 1e-3f);
    EXPECT_EQ(walk(ray, 0, 100000.0).object, wall);
}

// A scene far flatter than its cube: a floor of triangles and spheres and
// slanted triangles standing on it. The walk ends where a ray leaves the
// objects' box; rays grazing the floor far off, skimming the tops of the
// spheres and the upper corners of the triangles, and segments ending just
// past such hits still find what testing every object finds.
TEST(RndGridWalk, RaysSkimmingTheTopOfAFlatScene)
{
    kit::reset();
    const float floor_y = 0.3f;
    for (int i = 0; i < 40; i++)
        for (int k = 0; k < 40; k++) {
            const float x = -10 + 0.5f * i, z = -10 + 0.5f * k;
            kit::tri({x, floor_y, z}, {x + 0.5f, floor_y, z}, {x + 0.5f, floor_y, z + 0.5f});
            kit::tri({x, floor_y, z}, {x + 0.5f, floor_y, z + 0.5f}, {x, floor_y, z + 0.5f});
        }
    std::mt19937 rng(4040);
    std::uniform_real_distribution<float> pos(-9, 9), rad(0.05f, 0.7f), lean(-0.3f, 0.3f);
    std::vector<Vec3> tops;
    for (int i = 0; i < 60; i++) {
        const float r = rad(rng);
        const Vec3 c = {pos(rng), floor_y + r, pos(rng)};
        kit::sphere(c, r);
        tops.push_back(Vec3{c.x, c.y + r, c.z});
        const Vec3 b = {pos(rng), floor_y, pos(rng)}, t = {b.x + lean(rng), floor_y + 2 * rad(rng), b.z + lean(rng)};
        kit::tri(b, Vec3{b.x + 0.3f, floor_y, b.z + 0.1f}, t);
        tops.push_back(t);
    }
    // Above everything, level shelves with crowds of small triangles just
    // under them: the highest objects have no height, and the cells around
    // them are nested down to the finest.
    const float shelf_y = floor_y + 1.6f;
    std::uniform_real_distribution<float> under(-0.04f, 0.0f), speck(-0.01f, 0.01f), spot(0.0f, 0.5f);
    const Vec3 shelves[3] = {{-6, shelf_y, 2}, {1, shelf_y, -4}, {5, shelf_y, 5}};
    for (const Vec3& c : shelves) {
        kit::tri(c, Vec3{c.x + 0.5f, c.y, c.z}, Vec3{c.x + 0.5f, c.y, c.z + 0.5f});
        kit::tri(c, Vec3{c.x + 0.5f, c.y, c.z + 0.5f}, Vec3{c.x, c.y, c.z + 0.5f});
        for (int i = 0; i < 150; i++) {
            const Vec3 p = {c.x + spot(rng), c.y - 0.001f + under(rng), c.z + spot(rng)};
            kit::tri(p, Vec3{p.x + speck(rng), p.y, p.z + speck(rng)},
                     Vec3{p.x + speck(rng), p.y + speck(rng) / 10, p.z});
        }
    }
    const NestVisits restore;
    rnd_grid_nest_visits = 0;
    ASSERT_TRUE(kit::prepare());
    rnd_grid_nest_all(RND_GRID_LEVELS - 1);
    // The objects' box ends far below the cube's top: the walk's early end
    // is what these rays put to the test.
    const double top_units = (shelf_y + 0.1 - rnd_grid_min.y) * rnd_grid_scale;
    ASSERT_LT(rnd_grid_reach[1][1], top_units);
    ASSERT_LT(top_units, 0.6 * RND_GRID_UNITS);
    std::uniform_real_distribution<float> inside(-12, 12), height(0.0f, 0.02f), aside(-1e-3f, 1e-3f);
    auto check = [&](const RndRay& ray, const char* what, int i) {
        const Nearest b = brute_force(ray, 0, 100000.0);
        expect_same(walk(ray, 0, 100000.0), b, what, i);
        if (b.object) {
            // Shadow segments ending just past the hit and just before it.
            for (double end : {b.t * (1 + 1e-9), b.t * (1 - 1e-9)})
                EXPECT_EQ(walk(ray, 0, end, true).object != 0, brute_force(ray, 0, end).object != 0)
                    << what << " segment " << i;
        }
        return b.object;
    };
    int hits = 0;
    for (int i = 0; i < 1500; i++) {
        RndRay ray;
        // Just above the floor, sinking onto it far away or rising off it.
        ray.origin = Vec3{inside(rng), floor_y + height(rng), inside(rng)};
        ray.dir = Vec3{inside(rng), i % 2 ? -height(rng) : height(rng), inside(rng)};
        hits += check(ray, "grazing", i) != 0;
        // From anywhere (outside the cube too) onto a top, or just past it.
        const Vec3& t = tops[static_cast<size_t>(i) % tops.size()];
        const float reach = i % 3 ? 12.0f : 40.0f;
        ray.origin = Vec3{reach * (inside(rng) / 12), floor_y + reach * height(rng) * 20, reach * (inside(rng) / 12)};
        ray.dir =
            Vec3{t.x + aside(rng) - ray.origin.x, t.y + aside(rng) - ray.origin.y, t.z + aside(rng) - ray.origin.z};
        hits += check(ray, "top", i) != 0;
        // From below onto a shelf, rising slowly.
        const Vec3& c = shelves[i % 3];
        const Vec3 on = {c.x + spot(rng), shelf_y, c.z + spot(rng)};
        ray.origin = Vec3{inside(rng), shelf_y - 0.1f * height(rng), inside(rng)};
        ray.dir = Vec3{on.x - ray.origin.x, on.y - ray.origin.y, on.z - ray.origin.z};
        hits += check(ray, "shelf", i) != 0;
    }
    EXPECT_GT(hits, 2000);
}

// Two triangles sharing an edge: a ray through the edge hits one of them,
// and a ray through a corner of a fan of four hits too.
TEST(RndGridWalk, HitsOnSharedEdges)
{
    kit::reset();
    kit::tri({-1, 0, -1}, {1, 0, -1}, {1, 0, 1});
    kit::tri({-1, 0, -1}, {1, 0, 1}, {-1, 0, 1});
    for (int i = 0; i < 300; i++)
        kit::sphere(Vec3{20.0f + i * 0.01f, 20, 20}, 0.001f);  // a crowded far corner
    ASSERT_TRUE(kit::prepare());
    for (int i = 0; i <= 20; i++) {
        float s = -1 + i * 0.1f;
        RndRay ray;
        ray.origin = Vec3{s, -5, s};
        ray.dir = Vec3{0, 1, 0};
        Nearest g = walk(ray, 0, 100000.0);
        EXPECT_TRUE(g.object == 1 || g.object == 2) << s;
        EXPECT_NEAR(g.t, 5.0, 1e-5);
    }
}

// The walk tests an object of a cell's list only when the ray meets the
// object's box: rays aimed at the corners of triangles and at points on
// their edges, where the hit lies on the box's sides, and just beside them,
// find what testing every object finds. A scene far from the origin keeps
// its planes in floats much coarser than its cells, so that hit points lie
// off the corners' own box by more than a cell of the finest grids; flat
// triangles have boxes of no height. Crowded cells are nested at once, or
// their long lists (which carry the box of their objects' boxes) are
// tested directly for many rays.
TEST(RndGridWalk, RaysAtCornersAndEdgesOfObjectBoxes)
{
    struct Case {
        float offset;  // of the scene's centre on every axis
        float size;    // of the triangles
        int visits;    // before a crowded cell is nested
    };
    const Case cases[] = {
        {0.0f, 0.3f, 0}, {30000.0f, 0.3f, 0}, {-200.0f, 2.0f, 0}, {0.0f, 0.3f, 255}, {30000.0f, 0.3f, 255}};
    const NestVisits restore;
    std::mt19937 rng(5150);
    for (const Case& c : cases) {
        rnd_grid_nest_visits = c.visits;
        kit::reset();
        std::uniform_real_distribution<float> pos(-8, 8), off(-c.size, c.size);
        for (int i = 0; i < 1500; i++) {
            const Vec3 m = {c.offset + pos(rng), c.offset + pos(rng), c.offset + pos(rng)};
            const Vec3 a = {m.x + off(rng), m.y + off(rng), m.z + off(rng)};
            const Vec3 b = {m.x + off(rng), m.y + off(rng), m.z + off(rng)};
            Vec3 t = {m.x + off(rng), m.y + off(rng), m.z + off(rng)};
            if (i % 4 == 0)
                t.y = a.y, kit::tri(a, Vec3{b.x, a.y, b.z}, t);  // flat: a box of no height
            else
                kit::tri(a, b, t, 1, i % 2 ? RND_PRIM_SMOOTH : RND_PRIM_FLAT);
        }
        ASSERT_TRUE(kit::prepare());
        ASSERT_NE(rnd_grid_object_box, nullptr);
        std::uniform_real_distribution<float> from(-12, 12), far(-60, 60), part(0, 1);
        int hits = 0;
        for (int n = 1; n <= rnd_scene.prim_count; n++) {
            const RndPrimitive* p = rnd_scene.prims[n];
            const Vec3 q[3] = {rnd_scene.points[p->point[0]], rnd_scene.points[p->point[1]],
                               rnd_scene.points[p->point[2]]};
            for (int k = 0; k < 6; k++) {
                // A corner, or a point on an edge.
                const Vec3 &u = q[k % 3], &v = q[(k + 1) % 3];
                const float w = k < 3 ? 0.0f : part(rng);
                Vec3 aim = {u.x + w * (v.x - u.x), u.y + w * (v.y - u.y), u.z + w * (v.z - u.z)};
                for (int side = 0; side < 3; side++) {
                    RndRay ray;
                    const float reach = side == 2 ? 5.0f : 1.0f;
                    ray.origin =
                        Vec3{c.offset + reach * from(rng), c.offset + reach * from(rng), c.offset + reach * from(rng)};
                    if (side == 1)  // the aim moved off the corner by a few float steps
                        aim = Vec3{std::nextafter(aim.x, far(rng) > 0 ? 1e9f : -1e9f),
                                   std::nextafter(aim.y, far(rng) > 0 ? 1e9f : -1e9f), aim.z};
                    ray.dir = Vec3{aim.x - ray.origin.x, aim.y - ray.origin.y, aim.z - ray.origin.z};
                    const Nearest b = brute_force(ray, 0, 100000.0);
                    expect_same(walk(ray, 0, 100000.0), b, "aimed", n);
                    if (b.object) {
                        EXPECT_NE(walk(ray, 0, b.t * (1 + 1e-9), true).object, 0) << "segment " << n;
                    }
                    if (HasFailure())
                        return;
                    hits += b.object != 0;
                }
            }
        }
        EXPECT_GT(hits, 10000) << c.offset << " " << c.visits;
    }
}

// A ray whose direction is too small to walk misses everything; a ray that
// starts outside the cube and points away misses too. The one-call walk
// tells the unwalkable direction (-1) from the miss (0) and the hit (1).
TEST(RndGridWalk, UnwalkableAndMissingRays)
{
    kit::reset();
    kit::sphere({0, 0, 0}, 1);
    ASSERT_TRUE(kit::prepare());
    RndRay ray;
    ray.origin = Vec3{0, -5, 0};
    ray.dir = Vec3{0, 1e-6f, 0};
    EXPECT_EQ(walk(ray, 0, 100000.0).object, 0);
    WalkState ws;
    ws.shadow = 0;
    EXPECT_EQ(rnd_ray_walk(&ws, &ray.origin, &ray.dir, 0, 100000.0), -1);
    ray.origin = Vec3{0, -50, 0};
    ray.dir = Vec3{0, -1, 0};
    EXPECT_EQ(walk(ray, 0, 100000.0).object, 0);
    EXPECT_EQ(rnd_ray_walk(&ws, &ray.origin, &ray.dir, 0, 100000.0), 0);
    ray.dir = Vec3{0, 1, 0};
    Nearest g = walk(ray, 0, 100000.0);
    EXPECT_EQ(g.object, 1);
    EXPECT_NEAR(g.t, 49.0, 1e-4);
    EXPECT_EQ(rnd_ray_walk(&ws, &ray.origin, &ray.dir, 0, 100000.0), 1);
    EXPECT_EQ(ws.hit.object, 1);
}

// While a frame is rendered, crowded cells wait for visits in proportion
// to the frame's pixels over 1024 x 768 (from half to once the set number,
// rounded); outside a frame the set number holds.
TEST(RndGridWalk, SmallFramesNestAfterFewerVisits)
{
    const NestVisits restore;
    struct EndFrame {
        ~EndFrame() { rnd_grid_nest_frame(0, 0); }
    } end_frame;
    rnd_grid_nest_visits = 5;
    struct Case {
        int width, height, visits;
    };
    const Case cases[] = {{1024, 768, 5}, {2048, 1536, 5}, {896, 672, 4}, {640, 480, 3},
                          {320, 240, 3},  {64, 48, 3},     {0, 0, 5}};
    for (const Case& c : cases) {
        std::mt19937 rng(778);
        kit::reset();
        std::uniform_real_distribution<float> unit(0, 1), off(-0.03f, 0.03f);
        for (int i = 0; i < 1500; i++) {
            Vec3 p = {-8 + 2 * unit(rng), -8 + 2 * unit(rng), -8 + 2 * unit(rng)};
            kit::tri(Vec3{p.x + off(rng), p.y + off(rng), p.z + off(rng)},
                     Vec3{p.x + off(rng), p.y + off(rng), p.z + off(rng)},
                     Vec3{p.x + off(rng), p.y + off(rng), p.z + off(rng)});
        }
        kit::tri({9, 9, 9}, {9.1f, 9, 9}, {9, 9.1f, 9});  // the cube reaches past the cluster
        ASSERT_TRUE(kit::prepare());
        ASSERT_NE(rnd_grid_top(), nullptr);
        rnd_grid_nest_frame(c.width, c.height);
        const uint64_t before = rnd_stats.grids_built;
        // The same shadow segment through the cluster again and again: it
        // nests on the walk after the last counted visit.
        RndRay ray;
        ray.origin = Vec3{-10.0f, -7.0f, -7.1f};
        ray.dir = Vec3{4.0f, 0.05f, 0.03f};
        int first_build = -1;
        for (int i = 0; i < 40 && first_build < 0; i++) {
            walk(ray, 0, 1.0, true);
            if (rnd_stats.grids_built > before)
                first_build = i;
        }
        EXPECT_EQ(first_build, c.visits) << c.width << "x" << c.height;
    }
}

// Packed lists: a run and a single number; identical short lists of two
// cells are stored once.
TEST(RndGridLists, PackingAndSharing)
{
    kit::reset();
    // Objects 1-4 far apart, then 5, 6, 7 in two cells each (spanning a cell
    // border along x only), and a sphere 8.
    kit::tri({-9, -9, -9}, {-8.9f, -9, -9}, {-9, -8.9f, -9});
    kit::tri({9, 9, 9}, {8.9f, 9, 9}, {9, 8.9f, 9});
    kit::tri({-9, 9, -9}, {-8.9f, 9, -9}, {-9, 8.9f, -9});
    kit::tri({9, -9, 9}, {8.9f, -9, 9}, {9, -8.9f, 9});
    for (int i = 0; i < 3; i++)
        kit::tri({-0.5f, 1.1f + i * 0.1f, 1.1f}, {0.5f, 1.1f + i * 0.1f, 1.1f}, {0, 1.15f + i * 0.1f, 1.2f});
    ASSERT_TRUE(kit::prepare());
    const VoxelGrid* top = rnd_grid_top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->level, 0);
    EXPECT_GE(rnd_stats.lists_shared, 1u);
    // Find a cell list that holds 5, 6 and 7: a single run.
    bool found = false;
    for (int z = 0; z < 8; z++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                void** slot = rnd_grid_cell_entry(top, x, y, z);
                if (!slot)
                    continue;
                const uint32_t* list = static_cast<const uint32_t*>(*slot);
                int n = 0, sum = 0;
                rnd_list_each(list, [&](int32_t o) { n++, sum += o; });
                if (n == 3 && sum == 18) {
                    const uint32_t* w = list[0] & RND_LIST_HEADER ? list + 1 : list;
                    EXPECT_EQ(w[0], 5u | RND_LIST_RUN);
                    EXPECT_EQ(w[1], 7u | RND_LIST_LAST);
                    found = true;
                }
            }
    EXPECT_TRUE(found);
}

// Every scene starts its grid statistics afresh: preparing the same scene
// twice gives the same counts, not their sum.
TEST(RndGridLists, StatisticsStartAfreshPerScene)
{
    std::mt19937 rng(5);
    random_scene(rng, 300, 20, 1.0f);
    ASSERT_TRUE(kit::prepare());
    const RndStats first = rnd_stats;
    ASSERT_GT(first.lists_stored, 0u);
    ASSERT_TRUE(kit::prepare());
    EXPECT_EQ(rnd_stats.grids_built, first.grids_built);
    EXPECT_EQ(rnd_stats.lists_stored, first.lists_stored);
    EXPECT_EQ(rnd_stats.lists_shared, first.lists_shared);
    EXPECT_EQ(rnd_stats.objects_stored, first.objects_stored);
    EXPECT_EQ(rnd_stats.cells_per_level[0], first.cells_per_level[0]);
    EXPECT_EQ(rnd_stats.grid_bytes, first.grid_bytes);
    EXPECT_EQ(rnd_stats.store_high, first.store_high);
}

// Inside lists: at most 20 bodies (a 21st is ignored), removing takes the
// last occurrence and closes the gap, removing an absent body changes
// nothing; crossing a surface against its outward normal enters the body,
// along it leaves.
TEST(RndInsideList, AddRemoveAndCross)
{
    InsideList list{0, {}};
    for (int i = 0; i < RND_INSIDE_MAX; i++)
        EXPECT_EQ(rnd_inside_add(&list, 5000 + i), 1);
    EXPECT_EQ(rnd_inside_add(&list, 6000), 0);
    EXPECT_EQ(list.count, RND_INSIDE_MAX);
    rnd_inside_remove(&list, 7000);
    EXPECT_EQ(list.count, RND_INSIDE_MAX);

    list = InsideList{4, {5001, 5002, 5001, 5003}};
    rnd_inside_remove(&list, 5001);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.body[0], 5001);
    EXPECT_EQ(list.body[1], 5002);
    EXPECT_EQ(list.body[2], 5003);

    kit::reset();
    kit::sphere({0, 0, 0}, 1, 5000);
    ASSERT_TRUE(kit::prepare());
    list = InsideList{0, {}};
    const Vec3 point = {-1, 0, 0}, in = {1, 0, 0}, out = {-1, 0, 0};
    int result = -1;
    rnd_inside_cross(&list, 1, 5000, &point, &in, &result);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(result, 1);
    rnd_inside_cross(&list, 1, 5000, &point, &out, &result);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(result, 0);
}

// A top-level cell gets a nested grid when its weighted count exceeds 3: two
// spheres (count 4) do, three triangles (count 3) do not. The cell list's
// header holds the weighted count.
TEST(RndGridLists, SpheresCountTwiceForNesting)
{
    // The first ray into a crowded cell nests it.
    const NestVisits restore;
    rnd_grid_nest_visits = 0;
    kit::reset();
    kit::sphere({-10, -10, -10}, 0.1f);
    kit::sphere({-10, -10, -9.5f}, 0.1f);
    for (int i = 0; i < 3; i++)
        kit::tri({9.5f, 10 + i * 0.2f, 10}, {10, 10 + i * 0.2f, 10}, {9.7f, 10.1f + i * 0.2f, 10.3f});
    kit::tri({-9, 9, 9}, {-8.9f, 9, 9}, {-9, 8.9f, 9});  // far corners, so the cube is wide
    kit::tri({9, -9, -9}, {8.9f, -9, -9}, {9, -8.9f, -9});
    ASSERT_TRUE(kit::prepare());
    const VoxelGrid* top = rnd_grid_top();
    ASSERT_NE(top, nullptr);
    auto header_at = [&](Vec3 p) -> uint32_t {
        int c[3];
        const float v[3] = {p.x, p.y, p.z};
        const float m[3] = {rnd_grid_min.x, rnd_grid_min.y, rnd_grid_min.z};
        for (int a = 0; a < 3; a++)
            c[a] = static_cast<int>((v[a] - m[a]) * rnd_grid_scale) >> 23;
        void** slot = rnd_grid_cell_entry(top, c[0], c[1], c[2]);
        return slot ? *static_cast<const uint32_t*>(*slot) : 0;
    };
    EXPECT_EQ(header_at({-10, -10, -10}) & (RND_LIST_HEADER | RND_LIST_COUNT), RND_LIST_HEADER | 4u);
    EXPECT_EQ(header_at({9.7f, 10.1f, 10.1f}) & (RND_LIST_HEADER | RND_LIST_COUNT), RND_LIST_HEADER | 3u);

    const uint64_t grids = rnd_stats.grids_built;
    Nearest tri = walk(RndRay{{9.7f, 10.05f, 20}, {0, 0, -1}}, 0, 100000.0);
    EXPECT_NE(tri.object, 0);
    EXPECT_EQ(rnd_stats.grids_built, grids);
    Nearest sph = walk(RndRay{{-10, -10, -20}, {0, 0, 1}}, 0, 100000.0);
    EXPECT_EQ(sph.object, 1);
    EXPECT_EQ(rnd_stats.grids_built, grids + 1);
}

// With 80 x 1024 objects or more every object of a nested grid is a large
// object, so no nested grid can be built: the cell keeps its list, marked
// never to be tried again, and rays still find their nearest hits.
TEST(RndGridLists, FailedNestedGridKeepsTheCellList)
{
    // The first ray into a crowded cell nests it.
    const NestVisits restore;
    rnd_grid_nest_visits = 0;
    std::mt19937 rng(99);
    random_scene(rng, 80 * 1024, 0, 0.05f);
    ASSERT_TRUE(kit::prepare());
    EXPECT_EQ(rnd_grid_cell_limit, 0);
    std::uniform_real_distribution<float> inside(-10, 10);
    int hits = 0;
    for (int i = 0; i < 40; i++) {
        RndRay ray;
        ray.origin = Vec3{inside(rng), inside(rng), inside(rng)};
        ray.dir = random_dir(rng);
        Nearest g = walk(ray, 0, 100000.0), b = brute_force(ray, 0, 100000.0);
        expect_same(g, b, "crowded", i);
        hits += b.object != 0;
    }
    EXPECT_GT(hits, 0);
    EXPECT_EQ(rnd_stats.grids_built, 1u);
    const VoxelGrid* top = rnd_grid_top();
    int marked = 0;
    for (int z = 0; z < 8; z++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                void** slot = rnd_grid_cell_entry(top, x, y, z);
                if (slot && *static_cast<const uint32_t*>(*slot) == RND_LIST_HEADER)
                    marked++;
            }
    EXPECT_GT(marked, 0);
}

namespace {

// Counts, below grid, the grids per level and the cells whose list still
// asks for a nested grid.
void count_nesting(const VoxelGrid* grid, int level, int grids[RND_GRID_LEVELS], int wanting[RND_GRID_LEVELS])
{
    grids[level]++;
    for (int z = 0; z < 8; z++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                void** slot = rnd_grid_cell_entry(grid, x, y, z);
                if (!slot)
                    continue;
                const auto* entry = static_cast<const uint32_t*>(*slot);
                if (entry[0] == 0) {
                    count_nesting(static_cast<const VoxelGrid*>(*slot), level + 1, grids, wanting);
                } else if ((entry[0] & RND_LIST_HEADER) && level < RND_GRID_LEVELS - 1 &&
                           static_cast<int>(entry[0] & RND_LIST_COUNT) > rnd_grid_threshold[level]) {
                    wanting[level]++;
                }
            }
}

}  // namespace

// Nested grids built in one pass before any ray: down to the level asked
// for, every crowded cell holds its grid; with all levels built, rays find
// the same nearest hits as testing every object and build no grid of their
// own; with the first level only, the deeper grids are still built on demand.
TEST(RndGridWalk, NestedGridsBuiltBeforeTheRays)
{
    for (int deepest : {1, RND_GRID_LEVELS - 1}) {
        std::mt19937 rng(424242);
        random_scene(rng, 2500, 200, 0.6f);
        // A crowded cluster, so that cells below the first level want grids.
        std::uniform_real_distribution<float> cluster(0, 1), off(-0.03f, 0.03f);
        for (int i = 0; i < 2000; i++) {
            Vec3 c = {cluster(rng), cluster(rng), cluster(rng)};
            kit::tri(Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                     Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                     Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)});
        }
        ASSERT_TRUE(kit::prepare());
        rnd_grid_nest_all(deepest);
        int grids[RND_GRID_LEVELS] = {}, wanting[RND_GRID_LEVELS] = {};
        count_nesting(rnd_grid_top(), 0, grids, wanting);
        EXPECT_GT(grids[1], 0) << deepest;
        for (int l = 0; l < deepest; l++)
            EXPECT_EQ(wanting[l], 0) << "level " << l << ", built down to " << deepest;
        for (int l = deepest + 1; l < RND_GRID_LEVELS; l++)
            EXPECT_EQ(grids[l], 0) << "level " << l << ", built down to " << deepest;
        int total = 0;
        for (int g : grids)
            total += g;
        EXPECT_EQ(rnd_stats.grids_built, static_cast<uint64_t>(total));
        if (deepest == 1) {
            EXPECT_GT(wanting[1], 0) << "the scene has crowded cells below level 1";
        }

        std::uniform_real_distribution<float> inside(-12, 12);
        for (int i = 0; i < 500; i++) {
            RndRay ray;
            ray.origin = Vec3{inside(rng), inside(rng), inside(rng)};
            ray.dir = random_dir(rng);
            expect_same(walk(ray, 0, 100000.0), brute_force(ray, 0, 100000.0), "nested before", i);
            if (HasFatalFailure())
                return;
        }
        if (deepest == RND_GRID_LEVELS - 1) {
            EXPECT_EQ(rnd_stats.grids_built, static_cast<uint64_t>(total)) << "no grid built by a ray";
        }
    }
}

// A crowded cell crossed by rays gets its nested grid only once the set
// number of rays have tested its list directly; until then and after,
// shadow rays block exactly where testing every object does, and rays
// looking for the nearest hit find what testing every object finds.
TEST(RndGridWalk, RaysNestAfterRepeatedVisits)
{
    const int saved = rnd_grid_nest_visits;
    rnd_grid_nest_visits = 5;
    std::mt19937 rng(777);
    kit::reset();
    // Two crowded clusters far apart, each filling cells of the top grid.
    std::uniform_real_distribution<float> unit(0, 1), off(-0.03f, 0.03f);
    for (float base : {-8.0f, 6.0f})
        for (int i = 0; i < 1500; i++) {
            Vec3 c = {base + 2 * unit(rng), base + 2 * unit(rng), base + 2 * unit(rng)};
            kit::tri(Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                     Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)},
                     Vec3{c.x + off(rng), c.y + off(rng), c.z + off(rng)});
        }
    ASSERT_TRUE(kit::prepare());
    ASSERT_NE(rnd_grid_top(), nullptr);
    const uint64_t top_only = rnd_stats.grids_built;

    // Shadow segments across the first cluster, each a little apart.
    auto segment = [](int i) {
        RndRay ray;
        ray.origin = Vec3{-10.0f, -7.0f + 0.01f * i, -7.0f + 0.013f * i};
        ray.dir = Vec3{4.0f, 0.0f, 0.0f};
        return ray;
    };
    int blocked = 0;
    for (int i = 0; i < 5; i++) {
        RndRay ray = segment(i);
        Nearest g = walk(ray, 0, 1.0, true), b = brute_force(ray, 0, 1.0);
        ASSERT_EQ(g.object != 0, b.object != 0) << "segment " << i;
        blocked += b.object != 0;
        EXPECT_EQ(rnd_stats.grids_built, top_only) << "segment " << i << " built a grid";
    }
    EXPECT_GT(blocked, 0);
    for (int i = 5; i < 40; i++) {
        RndRay ray = segment(i);
        Nearest g = walk(ray, 0, 1.0, true), b = brute_force(ray, 0, 1.0);
        ASSERT_EQ(g.object != 0, b.object != 0) << "segment " << i;
    }
    const uint64_t after_shadows = rnd_stats.grids_built;
    EXPECT_GT(after_shadows, top_only) << "repeated shadow rays build the nested grid";

    // Rays through the other cluster looking for the nearest hit: the same
    // hits before its grids are built and after.
    auto nearest_ray = [](int i) {
        RndRay ray;
        ray.origin = Vec3{5.0f, 6.2f + 0.04f * i, 6.3f + 0.035f * i};
        ray.dir = Vec3{1.0f, 0.01f, 0.02f};
        return ray;
    };
    int hits = 0;
    for (int i = 0; i < 40; i++) {
        RndRay ray = nearest_ray(i);
        Nearest b = brute_force(ray, 0, 100000.0);
        expect_same(walk(ray, 0, 100000.0), b, "nearest", i);
        hits += b.object != 0;
        if (i < 5) {
            EXPECT_EQ(rnd_stats.grids_built, after_shadows) << "nearest ray " << i << " built a grid";
        }
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(rnd_stats.grids_built, after_shadows) << "repeated nearest-hit rays build the nested grid";
    rnd_grid_nest_visits = saved;
}
