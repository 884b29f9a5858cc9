// Which objects a grid puts into which cells: the grid build against a plain
// cell-by-cell reference over random scenes, at the top and in nested grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/renderer/render_kit.h"
#include "renderer/rstats.h"

namespace {

// ---- Reference: every cell tested on its own, term by term -------------------

int32_t ref_units(double value, int axis)
{
    double base = axis == 0 ? rnd_grid_min.x : (axis == 1 ? rnd_grid_min.y : rnd_grid_min.z);
    double u = (value - base) * rnd_grid_scale;
    if (u < -1.0)
        u = -1.0;
    if (u > RND_GRID_UNITS + 1.0)
        u = RND_GRID_UNITS + 1.0;
    return static_cast<int32_t>(u);
}

void ref_box(const RndPrimitive* prim, int32_t box[6])
{
    double lo[3], hi[3];
    if (prim->type == RND_PRIM_SPHERE) {
        const Vec3& m = rnd_scene.points[prim->sphere.centre];
        double r = prim->sphere.radius;
        const double c[3] = {m.x, m.y, m.z};
        for (int i = 0; i < 3; i++)
            lo[i] = c[i] - r, hi[i] = c[i] + r;
    } else {
        for (int i = 0; i < 3; i++)
            lo[i] = HUGE_VAL, hi[i] = -HUGE_VAL;
        for (int k = 0; k < 3; k++) {
            const Vec3& p = rnd_scene.points[prim->point[k]];
            const double c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; i++)
                lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
        }
    }
    for (int i = 0; i < 3; i++) {
        double mid = (lo[i] + hi[i]) * 0.5, half = (hi[i] - lo[i]) * 0.5;
        box[2 * i] = ref_units(mid - 1.03 * half, i);
        box[2 * i + 1] = ref_units(mid + 1.03 * half, i);
    }
}

// Face plane, then the edge planes N x (b - a) through each edge.
void ref_planes(const RndPrimitive* prim, double plane[4][4])
{
    const Vec3& n = prim->normal;
    plane[0][0] = n.x, plane[0][1] = n.y, plane[0][2] = n.z, plane[0][3] = prim->plane_d;
    for (int i = 0; i < 3; i++) {
        const Vec3& a = rnd_scene.points[prim->point[i]];
        const Vec3& b = rnd_scene.points[prim->point[(i + 1) % 3]];
        double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y,
               ez = static_cast<double>(b.z) - a.z;
        double px = n.y * ez - n.z * ey, py = n.z * ex - n.x * ez, pz = n.x * ey - n.y * ex;
        double len = std::sqrt(px * px + py * py + pz * pz);
        if (len == 0.0)
            len = 1.0;
        px /= len, py /= len, pz /= len;
        plane[i + 1][0] = px, plane[i + 1][1] = py, plane[i + 1][2] = pz;
        plane[i + 1][3] = px * a.x + py * a.y + pz * a.z;
    }
}

int ref_box_plane(const double* plane, const double low[3], double side, double r2)
{
    double s = plane[0] * low[0] + plane[1] * low[1] + plane[2] * low[2] - plane[3];
    if (!(s > -r2 && s < r2))
        return 0;
    double pos = 0, neg = 0;
    for (int i = 0; i < 3; i++) {
        double a = plane[i] * side;
        if (a > 0)
            pos += a;
        else
            neg += a;
    }
    return s <= 0 ? s + pos > 0 : s + neg < 0;
}

int ref_cell(const RndPrimitive* prim, const double plane[4][4], const double low_in[3], double side)
{
    double margin = side * 1e-3;
    double low[3] = {low_in[0] - margin, low_in[1] - margin, low_in[2] - margin};
    double s = side + 2 * margin;
    double r = s * std::sqrt(3.0) * 0.5;
    if (prim->type == RND_PRIM_SPHERE) {
        const Vec3& m = rnd_scene.points[prim->sphere.centre];
        double R = prim->sphere.radius;
        double dx = m.x - (low[0] + s * 0.5), dy = m.y - (low[1] + s * 0.5), dz = m.z - (low[2] + s * 0.5);
        double d2 = dx * dx + dy * dy + dz * dz;
        if (R <= r)
            return d2 <= r * r + 2 * r * R + R * R;
        return d2 <= (r + R) * (r + R) && d2 > (R - r) * (R - r);
    }
    if (!ref_box_plane(plane[0], low, s, 2 * r))
        return 0;
    for (int i = 1; i < 4; i++) {
        double e = plane[i][0] * low[0] + plane[i][1] * low[1] + plane[i][2] * low[2] - plane[i][3];
        if (!(e > 0 || ref_box_plane(plane[i], low, s, 2 * r)))
            return 0;
    }
    return 1;
}

struct CubeOfGrid {
    Vec3 lo, hi;
    int32_t iorigin[3];
    int32_t iside;
    int level;
};

// The world cube of a nested grid from its integer origin and side, as the
// walk gives it: a cube, the same side on every axis.
void nested_cube(CubeOfGrid& g)
{
    const double unit = 1.0 / rnd_grid_scale;
    g.lo = {static_cast<float>(rnd_grid_min.x + g.iorigin[0] * unit),
            static_cast<float>(rnd_grid_min.y + g.iorigin[1] * unit),
            static_cast<float>(rnd_grid_min.z + g.iorigin[2] * unit)};
    g.hi.x = static_cast<float>(rnd_grid_min.x + (g.iorigin[0] + g.iside) * unit);
    g.hi.y = static_cast<float>(g.lo.y + (g.hi.x - g.lo.x));
    g.hi.z = static_cast<float>(g.lo.z + (g.hi.x - g.lo.x));
}

// The objects of every cell of a grid over the cube, the objects that cover
// more cells than the limit taken out below the top level.
std::vector<std::vector<int32_t>> ref_cells(const CubeOfGrid& g, std::vector<int32_t>* large,
                                            const std::vector<int32_t>* only = nullptr)
{
    std::vector<std::vector<int32_t>> cells(512);
    double side = (static_cast<double>(g.hi.x) - g.lo.x) / 8.0;
    int32_t icell = g.iside / 8;
    for (int32_t n = 1; n <= rnd_scene.prim_count; n++) {
        if (only && !std::binary_search(only->begin(), only->end(), n))
            continue;
        const RndPrimitive* prim = rnd_scene.prims[n];
        if (!prim || !rnd_isect_type_known(prim->type))
            continue;
        int32_t box[6];
        ref_box(prim, box);
        int range[6];
        for (int a = 0; a < 3; a++) {
            int64_t lo = (static_cast<int64_t>(box[2 * a]) - g.iorigin[a]) / icell;
            int64_t hi = (static_cast<int64_t>(box[2 * a + 1]) - g.iorigin[a]) / icell;
            if (box[2 * a] < g.iorigin[a])
                lo = 0;
            if (box[2 * a + 1] < g.iorigin[a])
                hi = -1;
            lo = std::max<int64_t>(lo, 0), hi = std::min<int64_t>(hi, 7);
            if (lo > 7)
                lo = 8;
            range[2 * a] = static_cast<int>(lo), range[2 * a + 1] = static_cast<int>(hi);
        }
        if (range[0] > range[1] || range[2] > range[3] || range[4] > range[5])
            continue;
        bool exact = (range[1] > range[0]) + (range[3] > range[2]) + (range[5] > range[4]) >= 2;
        double plane[4][4] = {};
        if (exact && prim->type != RND_PRIM_SPHERE)
            ref_planes(prim, plane);
        std::vector<int> taken;
        for (int z = range[4]; z <= range[5]; z++)
            for (int y = range[2]; y <= range[3]; y++)
                for (int x = range[0]; x <= range[1]; x++) {
                    double low[3] = {g.lo.x + x * side, g.lo.y + y * side, g.lo.z + z * side};
                    if (!exact || ref_cell(prim, plane, low, side))
                        taken.push_back(x + 8 * y + 64 * z);
                }
        if (g.level >= 1 && static_cast<int>(taken.size()) > rnd_grid_cell_limit) {
            large->push_back(n);
            continue;
        }
        for (int c : taken)
            cells[c].push_back(n);
    }
    return cells;
}

std::vector<int32_t> numbers_of(const uint32_t* list)
{
    std::vector<int32_t> out;
    if (list)
        rnd_list_each(list, [&](int32_t n) { out.push_back(n); });
    return out;
}

void random_scene(uint32_t seed, int triangles, int spheres, float size)
{
    std::mt19937 rng(seed);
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

}  // namespace

// Every cell of the top grid and of nested grids at levels 1 and 2 holds
// exactly the objects that testing each cell on its own puts there, for
// scenes of small and large triangles and spheres; objects over more cells
// than the limit form the large-object list of a nested grid.
TEST(RndGridCells, SameCellsAsTestingEachCellAlone)
{
    struct Case {
        uint32_t seed;
        int triangles, spheres;
        float size;
        int level;
    } cases[] = {
        {1, 400, 30, 1.0f, 0},  {2, 3000, 0, 0.4f, 0},  {3, 200, 60, 4.0f, 0}, {4, 3000, 50, 0.5f, 1},
        {5, 2000, 20, 2.5f, 2}, {6, 3000, 40, 1.5f, 1}, {7, 3000, 0, 9.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " level " << c.level);
        random_scene(c.seed, c.triangles, c.spheres, c.size);
        ASSERT_TRUE(kit::prepare());
        const VoxelGrid* grid = rnd_grid_top();
        ASSERT_NE(grid, nullptr);
        CubeOfGrid g;
        g.level = c.level;
        g.iside = RND_GRID_UNITS >> (3 * c.level);
        // The nested cube: the cell at this level that holds the middle of
        // the scene, as the walk would build it.
        for (int a = 0; a < 3; a++)
            g.iorigin[a] = c.level ? (RND_GRID_UNITS / 2 - g.iside / 2) / g.iside * g.iside : 0;
        if (c.level == 0) {
            g.lo = rnd_scene.bounds_min, g.hi = rnd_scene.bounds_max;
        } else {
            nested_cube(g);
            const uint32_t count = static_cast<uint32_t>(rnd_scene.prim_count);
            const uint32_t all[3] = {count | RND_LIST_HEADER, 1u | RND_LIST_RUN, count | RND_LIST_LAST};
            VoxelGrid* nested = nullptr;
            ASSERT_EQ(rnd_grid_build(&g.lo, &g.hi, all, c.level, &nested, g.iorigin, g.iside, 1), 1);
            grid = nested;
        }
        std::vector<int32_t> large;
        auto cells = ref_cells(g, &large);
        int filled = 0;
        for (int z = 0; z < 8; z++)
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++) {
                    void** slot = rnd_grid_cell_entry(grid, x, y, z);
                    const auto& want = cells[x + 8 * y + 64 * z];
                    ASSERT_EQ(slot != nullptr, !want.empty()) << x << " " << y << " " << z;
                    if (!slot)
                        continue;
                    EXPECT_EQ(numbers_of(static_cast<const uint32_t*>(*slot)), want) << x << " " << y << " " << z;
                    filled++;
                }
        EXPECT_GT(filled, 8);
        EXPECT_EQ(numbers_of(grid->large), large);
        if (c.level == 0) {
            // The list-store statistic: three entries for each object of the
            // list and three for each cell entry, as chained nodes take.
            int64_t entries = 0;
            for (const auto& cell : cells)
                entries += static_cast<int64_t>(cell.size());
            EXPECT_EQ(rnd_stats.store_high, 3 * (rnd_scene.prim_count + entries));
        }
        // The span of the filled cells per axis.
        for (int a = 0; a < 3; a++) {
            int lo = 8, hi = -1;
            for (int cell = 0; cell < 512; cell++) {
                if (cells[cell].empty())
                    continue;
                int i = a == 0 ? cell % 8 : (a == 1 ? cell / 8 % 8 : cell / 64);
                lo = std::min(lo, i), hi = std::max(hi, i);
            }
            EXPECT_EQ(grid->last_cell[0][a], hi) << "axis " << a;
            EXPECT_EQ(grid->last_cell[1][a], -lo) << "axis " << a;
        }
    }
}

// A nested grid built from a cell's list as the walk hands it over: single
// numbers, runs and gaps, with a header, some objects skipped (type 255).
// Its cells hold exactly the listed objects the reference puts there, and
// the list storage reaches three entries per listed object and cell entry.
TEST(RndGridCells, NestedGridFromListWithRunsAndGaps)
{
    random_scene(21, 2500, 30, 1.2f);
    ASSERT_TRUE(kit::prepare());
    ASSERT_NE(rnd_grid_top(), nullptr);
    // Objects 1-3 of every 5 in runs, every 7th on its own, some skipped.
    std::vector<int32_t> only;
    for (int32_t n = 1; n <= rnd_scene.prim_count; n++)
        if (n % 5 < 3 || n % 7 == 0)
            only.push_back(n);
    for (int32_t n = 40; n <= rnd_scene.prim_count; n += 97)
        rnd_scene.prims[n]->type = 255;
    std::vector<uint32_t> list = {static_cast<uint32_t>(only.size()) | RND_LIST_HEADER};
    for (size_t i = 0; i < only.size();) {
        size_t j = i;
        while (j + 1 < only.size() && only[j + 1] == only[j] + 1)
            j++;
        if (j == i) {
            list.push_back(static_cast<uint32_t>(only[i]));
        } else {
            list.push_back(static_cast<uint32_t>(only[i]) | RND_LIST_RUN);
            list.push_back(static_cast<uint32_t>(only[j]));
        }
        i = j + 1;
    }
    list.back() |= RND_LIST_LAST;

    CubeOfGrid g;
    g.level = 1;
    g.iside = RND_GRID_UNITS >> 3;
    for (int a = 0; a < 3; a++)
        g.iorigin[a] = 3 * g.iside;
    nested_cube(g);
    rnd_stats.store_high = 0;
    VoxelGrid* grid = nullptr;
    ASSERT_EQ(rnd_grid_build(&g.lo, &g.hi, list.data(), 1, &grid, g.iorigin, g.iside, 1), 1);

    std::vector<int32_t> large;
    auto cells = ref_cells(g, &large, &only);
    int64_t entries = 0, filled = 0;
    for (int c = 0; c < 512; c++) {
        void** slot = rnd_grid_cell_entry(grid, c % 8, c / 8 % 8, c / 64);
        ASSERT_EQ(slot != nullptr, !cells[c].empty()) << c;
        entries += static_cast<int64_t>(cells[c].size());
        if (!slot)
            continue;
        EXPECT_EQ(numbers_of(static_cast<const uint32_t*>(*slot)), cells[c]) << c;
        filled++;
    }
    EXPECT_GT(filled, 8);
    EXPECT_EQ(numbers_of(grid->large), large);
    // Large objects were entered into their cells before they were taken out.
    int64_t large_entries = 0;
    for (int32_t n : large) {
        CubeOfGrid alone = g;
        std::vector<int32_t> one = {n}, none;
        alone.level = 0;  // no large-object list: count the cells it covers
        for (const auto& cell : ref_cells(alone, &none, &one))
            large_entries += static_cast<int64_t>(cell.size());
    }
    EXPECT_EQ(rnd_stats.store_high, 3 * (static_cast<int64_t>(only.size()) + entries + large_entries));
}

// Rays from points close together, as the rays of neighbouring pixels start,
// find the same nearest objects as testing every object: a start that falls
// in the nested grid of the one before and one that leaves it.
TEST(RndGridCells, NeighbouringStartsFindTheNearestObject)
{
    random_scene(11, 6000, 40, 0.3f);
    ASSERT_TRUE(kit::prepare());
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f), far(-9, 9);
    std::normal_distribution<float> n(0, 1);
    int hits = 0;
    Vec3 p = {0, 0, 0};
    for (int i = 0; i < 600; i++) {
        if (i % 50 == 0)
            p = Vec3{far(rng), far(rng), far(rng)};
        p = Vec3{p.x + jitter(rng), p.y + jitter(rng), p.z + jitter(rng)};
        RndRay ray{p, Vec3{n(rng), n(rng), n(rng)}};
        RndHitState want;
        want.nearest = 100000.0;
        want.object = 0;
        for (int k = 1; k <= rnd_scene.prim_count; k++)
            rnd_isect_object(&ray, k, &want);
        WalkState ws;
        ws.shadow = 0;
        int found = rnd_ray_trace_nearest(&ws, &ray.origin, &ray.dir, 0, 100000.0);
        ASSERT_EQ(found != 0, want.object != 0) << "ray " << i;
        if (want.object) {
            EXPECT_NEAR(ws.hit.nearest, want.nearest, 1e-6 * (1 + want.nearest)) << "ray " << i;
            hits++;
        }
    }
    EXPECT_GT(hits, 100);
}

// List storage: entries live in blocks of 16384; trimming drops the blocks
// past the count (their entries read as missing) and writing there again
// brings blocks back, with the entries as written.
TEST(RndGridCells, ListStorageTrimAndGrowAgain)
{
    random_scene(21, 50, 0, 0.5f);
    ASSERT_TRUE(kit::prepare());
    const int64_t far = 5 * 16384 + 17;
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(rnd_grid_store_put(far, 1234 + round), 1);
        ASSERT_EQ(rnd_grid_store_put(16384 + 3, -5), 1);
        EXPECT_EQ(rnd_grid_store_get(far), 1234 + round);
        EXPECT_EQ(rnd_grid_store_get(16384 + 3), -5);
        rnd_grid_store_trim(16384);
        EXPECT_EQ(rnd_grid_store_get(far), -1);
        EXPECT_EQ(rnd_grid_store_get(16384 + 3), -1);
        EXPECT_NE(rnd_grid_store_get(100), -1);  // the first block stays
    }
    EXPECT_EQ(rnd_grid_store_put(0, 1), 0);  // entry 0 is never written
}

// A scene whose lists fill more memory than is kept from scene to scene
// (runs of 32 blocks, 8 runs kept): the next scene as large gets blocks of
// its own for every list, none shared with another.
TEST(RndGridCells, ListStorageOfALargeSceneServesTheNextScene)
{
    const int64_t blocks = 10 * 32 + 5;
    for (int scene = 0; scene < 2; scene++) {
        SCOPED_TRACE(scene);
        random_scene(21, 50, 0, 0.5f);
        ASSERT_TRUE(kit::prepare());
        for (int64_t b = 0; b < blocks; b++)
            ASSERT_EQ(rnd_grid_store_put(b * 16384 + 1, int32_t(b + 1000 * scene)), 1);
        int64_t wrong = 0;
        for (int64_t b = 0; b < blocks; b++)
            wrong += rnd_grid_store_get(b * 16384 + 1) != b + 1000 * scene;
        EXPECT_EQ(wrong, 0);
        rnd_grid_release();
    }
}
