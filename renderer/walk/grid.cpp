// Voxel grid: the grid module's settings and set-up, the top grid and the
// reach of the scene's objects.
#include "renderer/walk/grid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer/config.h"
#include "renderer/frame_state.h"
#include "renderer/walk/intersect.h"
#include "renderer/pool.h"
#include "renderer/rstats.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/walk/grid_parts.h"

int rnd_grid_threshold[RND_GRID_LEVELS] = {3, 6, 6, 6, 6};
int rnd_grid_cell_limit = 60;
int rnd_grid_nest_visits = 30;
Vec3 rnd_grid_min = {0, 0, 0};
double rnd_grid_scale = 1.0;
uint32_t rnd_grid_serial = 1;
double rnd_grid_reach[2][3] = {{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, {HUGE_VAL, HUGE_VAL, HUGE_VAL}};
double rnd_grid_build_seconds = 0.0;
const uint16_t (*rnd_grid_object_box)[6] = nullptr;

static constexpr std::array<uint8_t, 256> make_bit_counts()
{
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; v++)
        table[v] = static_cast<uint8_t>((v & 1) + table[v >> 1]);
    return table;
}
constexpr std::array<uint8_t, 256> rnd_bit_count = make_bit_counts();

static const int cells_per_object[24] = {60, 58, 56, 54, 50, 46, 42, 38, 37, 36, 35, 34,
                                         33, 32, 31, 30, 28, 27, 26, 25, 24, 23, 22, 21};

static VoxelGrid* top_grid = nullptr;
static int top_tried = 0;
static int grid_inited = 0;
static uint32_t root_list[3];

// ---- Module set-up ----------------------------------------------------------------

int rnd_grid_init()
{
    rnd_grid_release();
    rnd_stats.grids_built = 0;
    rnd_stats.lists_stored = 0;
    rnd_stats.lists_shared = 0;
    rnd_stats.objects_stored = 0;
    memset(rnd_stats.cells_per_level, 0, sizeof rnd_stats.cells_per_level);
    memset(rnd_stats.list_histogram, 0, sizeof rnd_stats.list_histogram);
    rnd_stats.store_high = 0;
    rnd_stats.grid_bytes = 0;
    rnd_grid_build_seconds = 0.0;
    rnd_grid_threshold[0] = 3;
    for (int l = 1; l < RND_GRID_LEVELS; l++)
        rnd_grid_threshold[l] = rnd_settings.max_list;
    // Large pages for the grid memory of a large scene: its top grid alone
    // takes about 40 bytes of list storage per object, its grids together
    // about 100 bytes per object, and a large page pays once half of it is
    // used.
    store_large_first = rnd_scene.prim_count >= 12000;
    grid_arena.large_first = rnd_scene.prim_count >= 10000;
    int index = rnd_scene.prim_count / 1024;
    if (index > 80)
        index = 80;
    rnd_grid_cell_limit = index >= 80 ? 0 : (index < 24 ? cells_per_object[index] : 20);
    char text[64];
    snprintf(text, sizeof text, "max_listen_len     : %d", rnd_settings.max_list);
    rnd_status(text);
    grid_inited = 1;
    return 1;
}

void rnd_grid_release()
{
    rnd_grid_serial++;
    // The grids' memory stays mapped (up to a bound) for the next scene;
    // the boxes of this one are forgotten.
    rnd_arena_reset(&grid_arena, ARENA_KEEP);
    box_cache_size = 0;
    box_cache = nullptr;
    box_known = nullptr;
    rnd_grid_object_box = nullptr;
    top_grid = nullptr;
    for (int a = 0; a < 3; a++)
        rnd_grid_reach[0][a] = -HUGE_VAL, rnd_grid_reach[1][a] = HUGE_VAL;
    top_tried = 0;
    packed = nullptr;  // it lay in the arena
    packed_n = packed_cap = 0;
    // List storage blocks are kept as spares for the next scene.
    store_blocks_release();
    // The build's table keeps its room for the next scene unless a large
    // scene made it large.
    if (work_bytes > 4 * RND_BIG_PAGE)
        work_release();
    large_objs.clear();
    large_objs.shrink_to_fit();
    std::vector<uint64_t>().swap(large_bits);
    grid_inited = 0;
}

// The scene's objects' box from the boxes the top grid's build kept: each
// kept side lies within a cell of the finest size outside the object's own
// box (widened by 3 % about its middle), and two further cells of margin
// cover hit points that rounding puts just off an object. Left spanning
// everything when an object that a ray can hit has no kept box.
static void objects_reach()
{
    for (int a = 0; a < 3; a++)
        rnd_grid_reach[0][a] = -HUGE_VAL, rnd_grid_reach[1][a] = HUGE_VAL;
    if (!top_grid || box_cache_size < rnd_scene.prim_count)
        return;
    int lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int n = 1; n <= rnd_scene.prim_count; n++) {
        if (!box_known[n]) {
            const RndPrimitive* prim = rnd_scene.prims[n];
            if (prim && rnd_isect_type_known(prim->type))
                return;
            continue;
        }
        const uint16_t* box = box_cache[n];
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], static_cast<int>(box[2 * a]));
            hi[a] = std::max(hi[a], static_cast<int>(box[2 * a + 1]));
        }
    }
    if (lo[0] > hi[0])
        return;
    // A kept value is (units >> BOX_SHIFT) + 2; a side clamped to the
    // scene cube (one unit beyond it) may hide an object reaching further.
    const double cell = static_cast<double>(1 << BOX_SHIFT);
    const int clamped_lo = (-1 >> BOX_SHIFT) + 2, clamped_hi = ((RND_GRID_UNITS + 1) >> BOX_SHIFT) + 2;
    for (int a = 0; a < 3; a++) {
        if (lo[a] > clamped_lo)
            rnd_grid_reach[0][a] = (lo[a] - 2) * cell - 2 * cell;
        if (hi[a] < clamped_hi)
            rnd_grid_reach[1][a] = (hi[a] - 1) * cell + 2 * cell;
    }
}

// The objects' boxes for the walk (rnd_grid_object_box), in the grid
// arena beside the scene's grids. A triangle's hit point lies on its plane
// as kept in floats and inside its edges as kept in floats: both differ
// from the corners' own by a few float roundings of the scene's largest
// coordinate at most, far less than the margin taken here.
static void object_boxes()
{
    rnd_grid_object_box = nullptr;
    const auto count = static_cast<size_t>(rnd_scene.prim_count) + 1;
    auto* table = static_cast<uint16_t(*)[6]>(rnd_arena_take(&grid_arena, count * sizeof(uint16_t[6])));
    if (!table)
        return;
    const double base[3] = {rnd_grid_min.x, rnd_grid_min.y, rnd_grid_min.z};
    double largest = 0.0;
    for (int a = 0; a < 3; a++) {
        const double lo = a == 0 ? rnd_scene.bounds_min.x : (a == 1 ? rnd_scene.bounds_min.y : rnd_scene.bounds_min.z);
        const double hi = a == 0 ? rnd_scene.bounds_max.x : (a == 1 ? rnd_scene.bounds_max.y : rnd_scene.bounds_max.z);
        largest = std::max(largest, std::max(std::fabs(lo), std::fabs(hi)));
    }
    const double margin = 64.0 * std::ldexp(largest, -24) * rnd_grid_scale + 16.0;
    // Per axis the box steps of a coordinate c are c * scale - offset (with
    // the base steps added); the sides move out by the margin.
    const double scale = rnd_grid_scale / RND_OBJECT_BOX_STEP;
    const double low_offset[3] = {base[0] * scale + (margin / RND_OBJECT_BOX_STEP - RND_OBJECT_BOX_BASE),
                                  base[1] * scale + (margin / RND_OBJECT_BOX_STEP - RND_OBJECT_BOX_BASE),
                                  base[2] * scale + (margin / RND_OBJECT_BOX_STEP - RND_OBJECT_BOX_BASE)};
    const double high_offset[3] = {base[0] * scale - (margin / RND_OBJECT_BOX_STEP + RND_OBJECT_BOX_BASE),
                                   base[1] * scale - (margin / RND_OBJECT_BOX_STEP + RND_OBJECT_BOX_BASE),
                                   base[2] * scale - (margin / RND_OBJECT_BOX_STEP + RND_OBJECT_BOX_BASE)};
    for (size_t n = 0; n < count; n++) {
        uint16_t* box = table[n];
        const RndPrimitive* prim = n > 0 ? rnd_scene.prims[n] : nullptr;
        if (!prim || prim->type > RND_PRIM_SMOOTH) {
            box[0] = box[1] = box[4] = 0;
            box[2] = box[3] = box[5] = UINT16_MAX;
            continue;
        }
        const Vec3& p0 = rnd_scene.points[prim->point[0]];
        const Vec3& p1 = rnd_scene.points[prim->point[1]];
        const Vec3& p2 = rnd_scene.points[prim->point[2]];
        const float lo[3] = {std::min(std::min(p0.x, p1.x), p2.x), std::min(std::min(p0.y, p1.y), p2.y),
                             std::min(std::min(p0.z, p1.z), p2.z)};
        const float hi[3] = {std::max(std::max(p0.x, p1.x), p2.x), std::max(std::max(p0.y, p1.y), p2.y),
                             std::max(std::max(p0.z, p1.z), p2.z)};
        static constexpr int low_word[3] = {0, 1, 4}, high_word[3] = {2, 3, 5};
#pragma GCC unroll 3
        for (int a = 0; a < 3; a++) {
            // Far beyond the rounding of these terms, the margin keeps the
            // sides outside the object; a low side not below 0 rounds down
            // when cut to an integer, and a high side is rounded up.
            const double low = lo[a] * scale - low_offset[a];
            const double high = hi[a] * scale - high_offset[a];
            if (!(low >= 0.0 && high <= UINT16_MAX - 1))
                return;
            const auto low_int = static_cast<int32_t>(low), high_int = static_cast<int32_t>(high);
            box[low_word[a]] = static_cast<uint16_t>(low_int);
            box[high_word[a]] = static_cast<uint16_t>(high_int + (high_int < high));
        }
    }
    rnd_grid_object_box = table;
}

VoxelGrid* rnd_grid_top()
{
    if (top_grid || top_tried)
        return top_grid;
    top_tried = 1;
    rnd_grid_serial++;
    Vec3 lo = rnd_scene.bounds_min, hi = rnd_scene.bounds_max;
    double side = static_cast<double>(hi.x) - lo.x;
    rnd_grid_min = lo;
    rnd_grid_scale = side > 0 ? RND_GRID_UNITS / side : 0.0;
    if (!(side > 0) || rnd_scene.prim_count < 1 || rnd_scene.prim_count > RND_GRID_MAX_OBJECTS) {
        if (rnd_scene.prim_count > 0)
            rnd_set_error("kein Speicher");
        return nullptr;
    }
    uint32_t count = static_cast<uint32_t>(rnd_scene.prim_count);
    root_list[0] = (count > RND_LIST_COUNT ? RND_LIST_COUNT : count) | RND_LIST_HEADER;
    root_list[1] = 1u | RND_LIST_RUN;
    root_list[2] = count | RND_LIST_LAST;
    box_cache_alloc(rnd_scene.prim_count);
    object_boxes();  // the boxes of the grids' long lists are made from them
    int32_t origin[3] = {0, 0, 0};
    if (!rnd_grid_build(&lo, &hi, root_list, 0, &top_grid, origin, RND_GRID_UNITS, 1)) {
        top_grid = nullptr;
        rnd_set_error("kein Speicher");
    }
    objects_reach();
    return top_grid;
}
