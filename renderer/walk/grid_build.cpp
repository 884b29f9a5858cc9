// Voxel grid: building a grid, its cells' lists and its record, with the
// objects' boxes in grid units and the tests whether an object meets a cell.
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

// ---- Object boxes and cell overlap -------------------------------------------------

static inline int obj_weight(const RndPrimitive* prim) { return prim->type == RND_PRIM_SPHERE ? 2 : 1; }

static inline int32_t to_units(double value, double base)
{
    double u = (value - base) * rnd_grid_scale;
    if (u < -1.0)
        u = -1.0;
    if (u > RND_GRID_UNITS + 1.0)
        u = RND_GRID_UNITS + 1.0;
    return static_cast<int32_t>(u);
}

// Integer box of an object, widened by 3 % about its middle.
static void rnd_grid_obj_box(const RndPrimitive* prim, int32_t box[6])
{
    double lo[3], hi[3];
    if (prim->type == RND_PRIM_SPHERE) {
        const Vec3& m = rnd_scene.points[prim->sphere.centre];
        double r = prim->sphere.radius;
        lo[0] = m.x - r, hi[0] = m.x + r;
        lo[1] = m.y - r, hi[1] = m.y + r;
        lo[2] = m.z - r, hi[2] = m.z + r;
    } else {
        // The smallest and largest corner per axis, in the order of the
        // corners (a later corner replaces only a strictly smaller or larger
        // one); widening a float to double keeps the order.
        const Vec3& a = rnd_scene.points[prim->point[0]];
        const Vec3& b = rnd_scene.points[prim->point[1]];
        const Vec3& c = rnd_scene.points[prim->point[2]];
        lo[0] = std::min(std::min(a.x, b.x), c.x), hi[0] = std::max(std::max(a.x, b.x), c.x);
        lo[1] = std::min(std::min(a.y, b.y), c.y), hi[1] = std::max(std::max(a.y, b.y), c.y);
        lo[2] = std::min(std::min(a.z, b.z), c.z), hi[2] = std::max(std::max(a.z, b.z), c.z);
    }
    const double base[3] = {rnd_grid_min.x, rnd_grid_min.y, rnd_grid_min.z};
#pragma GCC unroll 3
    for (int i = 0; i < 3; i++) {
        double mid = (lo[i] + hi[i]) * 0.5, half = (hi[i] - lo[i]) * 0.5;
        box[2 * i] = to_units(mid - 1.03 * half, base[i]);
        box[2 * i + 1] = to_units(mid + 1.03 * half, base[i]);
    }
}

struct TriPlanes {
    double plane[4][4];  // face plane, then the three edge planes
};

static void tri_planes(const RndPrimitive* prim, TriPlanes* tp)
{
    const Vec3& n = prim->normal;
    tp->plane[0][0] = n.x, tp->plane[0][1] = n.y, tp->plane[0][2] = n.z, tp->plane[0][3] = prim->plane_d;
#pragma GCC unroll 3
    for (int i = 0; i < 3; i++) {
        const Vec3& a = rnd_scene.points[prim->point[i]];
        const Vec3& b = rnd_scene.points[prim->point[(i + 1) % 3]];
        double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y,
               ez = static_cast<double>(b.z) - a.z;
        // N x (b - a): the triangle lies on its positive side.
        double px = n.y * ez - n.z * ey, py = n.z * ex - n.x * ez, pz = n.x * ey - n.y * ex;
        double len = std::sqrt(px * px + py * py + pz * pz);
        if (len == 0.0)
            len = 1.0;
        px /= len, py /= len, pz /= len;
        tp->plane[i + 1][0] = px, tp->plane[i + 1][1] = py, tp->plane[i + 1][2] = pz;
        tp->plane[i + 1][3] = px * a.x + py * a.y + pz * a.z;
    }
}

// The cell test of one object against the cells of one grid. A cell is
// taken a little larger than it is, so that rounding can only add an object
// to a cell, never lose it. A sphere meets a cell when its surface can pass
// through the cell's bounding sphere; a triangle when its face plane passes
// through the cell and none of its edge planes has the cell wholly on its
// outer side. Every term that stays the same from cell to cell (the cell
// corners per axis, the plane terms per axis, the reach of a plane across a
// cell) is worked out once per object; each cell then costs a few additions,
// summed in the same order as for a cell on its own, so the same cells are
// taken.
struct CellTest {
    int sphere = 0;
    double side = 0;       // enlarged cell side
    double r = 0, r2 = 0;  // half diagonal of the enlarged cell, and twice it
    double low[3][8];      // spheres: low corner of the enlarged cells, per axis and index
    // Triangles: per axis and index the terms of the four planes (face, then
    // the three edges) side by side, so that a cell's four plane tests run
    // two at a time; the planes' distances and their reach across a cell.
    alignas(16) double term[3][8][4];
    alignas(16) double dist[4];
    double pos[4], neg[4];
    // A plane passes through a cell when its term s (signed distance of the
    // cell's low corner) lies above lo and, for s > 0, below hi: s + pos > 0
    // holds exactly when s > -pos, and s + neg < 0 when s < -neg, since a
    // rounded sum keeps the sign of the exact one.
    alignas(16) double lo[4], hi[4];
    // Spheres: centre and radius.
    double centre[3] = {0, 0, 0}, radius = 0;
};

static void cell_test_prepare(CellTest* ct, const RndPrimitive* prim, const Vec3* cube_min, double side,
                              const int range[6])
{
    double margin = side * 1e-3;
    ct->side = side + 2 * margin;
    ct->r = ct->side * std::sqrt(3.0) * 0.5;
    ct->r2 = 2 * ct->r;
    const double origin[3] = {cube_min->x, cube_min->y, cube_min->z};
    ct->sphere = prim->type == RND_PRIM_SPHERE;
    if (ct->sphere) {
        for (int a = 0; a < 3; a++)
            for (int i = range[2 * a]; i <= range[2 * a + 1]; i++)
                ct->low[a][i] = (origin[a] + i * side) - margin;
        const Vec3& m = rnd_scene.points[prim->sphere.centre];
        ct->centre[0] = m.x, ct->centre[1] = m.y, ct->centre[2] = m.z;
        ct->radius = prim->sphere.radius;
        return;
    }
    TriPlanes tp;
    tri_planes(prim, &tp);
    const double(*plane)[4] = tp.plane;
#pragma GCC unroll 3
    for (int a = 0; a < 3; a++) {
        const double p0 = plane[0][a], p1 = plane[1][a], p2 = plane[2][a], p3 = plane[3][a];
        for (int i = range[2 * a]; i <= range[2 * a + 1]; i++) {
            const double low = (origin[a] + i * side) - margin;
            double* t = ct->term[a][i];
            t[0] = p0 * low, t[1] = p1 * low, t[2] = p2 * low, t[3] = p3 * low;
        }
    }
    for (int p = 0; p < 4; p++) {
        ct->dist[p] = plane[p][3];
        double pos = 0, neg = 0;
#pragma GCC unroll 3
        for (int a = 0; a < 3; a++) {
            // Adding 0 leaves either sum as it is (neither is ever -0).
            const double v = plane[p][a] * ct->side;
            pos += v > 0 ? v : 0.0;
            neg += v > 0 ? 0.0 : v;
        }
        ct->pos[p] = pos, ct->neg[p] = neg;
        // The larger and the smaller, as fmax and fmin give them (a NaN
        // reach leaves the bound).
        ct->lo[p] = -pos > -ct->r2 ? -pos : -ct->r2;
        ct->hi[p] = -neg < ct->r2 ? -neg : ct->r2;
    }
}

// The face plane's distance term of cell (x, y, z), and whether a cell
// with that term meets the plane.
static inline double face_term(const CellTest* ct, int x, int y, int z)
{
    return ct->term[0][x][0] + ct->term[1][y][0] + ct->term[2][z][0] - ct->dist[0];
}

// Without branches: which cells an object meets follows no pattern a
// branch predictor could learn.
static inline bool rnd_grid_box_plane(const CellTest* ct, double s)
{
    return (s > ct->lo[0]) & ((s <= 0) | (s < ct->hi[0]));
}

// 1 when the face plane misses every cell of row (y, z) from x0 to x1. The
// term grows or shrinks steadily along the row (rounded sums keep the order
// of their terms), and the terms whose cells meet the plane form one
// interval; so when both end cells miss on the same side, every cell of the
// row between them misses as well.
static inline int row_missed(const CellTest* ct, int x0, int x1, int y, int z)
{
    if (ct->sphere)
        return 0;
    double a = face_term(ct, x0, y, z), b = face_term(ct, x1, y, z);
    if (rnd_grid_box_plane(ct, a) || rnd_grid_box_plane(ct, b))
        return 0;
    return (a <= 0 && b <= 0) || (a > 0 && b > 0);
}

// 1 when the triangle meets cell (x, y, z): its face plane must pass through
// the cell, and the cell lie on the inner side of each edge plane or
// straddle it. Each plane's term is summed as for one plane alone (x, y, z,
// then the distance), two planes at a time; no branches, since which cells
// an object meets follows no pattern a branch predictor could learn.
#if defined(__SSE2__)
static inline int tri_cell_meets(const CellTest* ct, int x, int y, int z)
{
    const double *tx = ct->term[0][x], *ty = ct->term[1][y], *tz = ct->term[2][z];
    const __m128d s01 =
        _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_load_pd(tx), _mm_load_pd(ty)), _mm_load_pd(tz)), _mm_load_pd(ct->dist));
    const __m128d s23 =
        _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_load_pd(tx + 2), _mm_load_pd(ty + 2)), _mm_load_pd(tz + 2)),
                   _mm_load_pd(ct->dist + 2));
    const __m128d above =
        _mm_and_pd(_mm_cmpgt_pd(s01, _mm_load_pd(ct->lo)), _mm_cmpgt_pd(s23, _mm_load_pd(ct->lo + 2)));
    // The reach above applies to the face plane only (the low lane).
    const __m128d edge1 = _mm_castsi128_pd(_mm_set_epi64x(-1, 0));
    const __m128d below =
        _mm_or_pd(_mm_or_pd(_mm_cmple_pd(s01, _mm_setzero_pd()), _mm_cmplt_pd(s01, _mm_load_pd(ct->hi))), edge1);
    return _mm_movemask_pd(_mm_and_pd(above, below)) == 3;
}
#else
static inline int tri_cell_meets(const CellTest* ct, int x, int y, int z)
{
    bool in = true;
    for (int p = 0; p < 4; p++) {
        const double s = ct->term[0][x][p] + ct->term[1][y][p] + ct->term[2][z][p] - ct->dist[p];
        in &= s > ct->lo[p];
        if (p == 0)
            in &= (s <= 0) | (s < ct->hi[0]);
    }
    return in;
}
#endif

// 1 when the object meets cell (x, y, z).
static inline int rnd_grid_cell_overlap(const CellTest* ct, int x, int y, int z)
{
    if (ct->sphere) {
        double s = ct->side, r = ct->r, R = ct->radius;
        double dx = ct->centre[0] - (ct->low[0][x] + s * 0.5), dy = ct->centre[1] - (ct->low[1][y] + s * 0.5),
               dz = ct->centre[2] - (ct->low[2][z] + s * 0.5);
        double d2 = dx * dx + dy * dy + dz * dz;
        if (R <= r)
            return d2 <= r * r + 2 * r * R + R * R;
        return d2 <= (r + R) * (r + R) && d2 > (R - r) * (R - r);
    }
    return tri_cell_meets(ct, x, y, z);
}

// ---- Building -------------------------------------------------------------------

static int32_t cell_count[512], cell_weight[512];
static uint8_t cell_mark[512];
static int32_t cell_single[512];  // objects entered into this cell only (not large)
static int32_t cell_position[512];
// Cells with entries in the build under way, one bit per cell: only
// those are visited and cleared, not all 512 of every build.
static uint64_t cell_used[8];
std::vector<int32_t> large_objs;
// The large objects of the build under way, one bit per object number:
// set while the cells' lists drop them, clear between builds.
std::vector<uint64_t> large_bits;
// The build's cell entries in the order they are made, then the same
// entries sorted by cell: one counting pass while the objects are entered,
// one writing pass after, and each cell's list lies contiguous, in list
// order. Both tables share one run, kept from build to build: for a large
// scene one run of large pages, whose pages are all mapped at one fault.
struct CellEntry {
    int32_t object;
    int32_t cell;
};
static unsigned char* work_run = nullptr;
size_t work_bytes = 0;
static bool work_large = false;
static CellEntry* work_entries = nullptr;  // at the start of the run
static size_t work_cap = 0;                // entries the run holds in both tables
static size_t work_n = 0;                  // entries made so far
static int32_t cell_start[512];

// Room for at least want entries, the entries made so far kept; 0 without
// memory.
static int work_grow(size_t want)
{
    if (want <= work_cap)
        return 1;
    const bool large = rnd_scene.prim_count >= 12000;
    size_t bytes = std::max(want * (sizeof(CellEntry) + sizeof(int32_t)), 2 * work_bytes);
    if (large)
        bytes = (bytes + RND_BIG_PAGE - 1) / RND_BIG_PAGE * RND_BIG_PAGE;
    auto* run = static_cast<unsigned char*>(rnd_big_map(bytes, large));
    if (!run)
        return 0;
    if (work_n > 0)
        memcpy(run, work_run, work_n * sizeof(CellEntry));
    if (work_run)
        rnd_big_unmap(work_run, work_bytes, work_large);
    work_run = run, work_bytes = bytes, work_large = large;
    work_entries = reinterpret_cast<CellEntry*>(run);
    work_cap = bytes / (sizeof(CellEntry) + sizeof(int32_t));
    return 1;
}

void work_release()
{
    if (work_run)
        rnd_big_unmap(work_run, work_bytes, work_large);
    work_run = nullptr, work_bytes = 0, work_large = false;
    work_entries = nullptr, work_cap = work_n = 0;
}

// The sorted table, after the room of the entries.
static inline int32_t* work_lists() { return reinterpret_cast<int32_t*>(work_run + work_cap * sizeof(CellEntry)); }
// Grid cells and packed lists of the scene's grids.
RndArena grid_arena;

// The kept integer boxes of the objects (see BOX_SHIFT, grid_parts.h).
uint8_t* box_known = nullptr;  // 0, or the object's weight once its box is kept
uint16_t (*box_cache)[6] = nullptr;
int box_cache_size = 0;

// Both tables live in the grid arena beside the scene's grids, as long as
// they do: no run of fresh pages of their own. Without memory for them
// every build works the boxes out afresh.
void box_cache_alloc(int count)
{
    const size_t n = static_cast<size_t>(count) + 1;
    void* run = rnd_arena_take(&grid_arena, n * sizeof *box_cache + n);
    box_cache_size = 0;
    box_cache = static_cast<uint16_t(*)[6]>(run);
    box_known = run ? reinterpret_cast<uint8_t*>(box_cache + n) : nullptr;
    if (!run)
        return;
    memset(box_known, 0, n);
    box_cache_size = count;
}

// The kept box of object n (n <= box_cache_size).
static inline const uint16_t* cached_box(int32_t n, const RndPrimitive* prim, int weight)
{
    if (!box_known[n]) {
        int32_t box[6];
        rnd_grid_obj_box(prim, box);
#pragma GCC unroll 6
        for (int i = 0; i < 6; i++)
            box_cache[n][i] = static_cast<uint16_t>((box[i] >> BOX_SHIFT) + 2);
        box_known[n] = static_cast<uint8_t>(weight);
    }
    return box_cache[n];
}

// Makes sure the entries below end exist (without writing them, so that
// their pages are not touched); 0 without memory.
static inline int store_reserve(int64_t end)
{
    if (end < 1 || static_cast<uint64_t>(end - 1) / STORE_BLOCK < store_count)
        return 1;
    return store_grow(static_cast<size_t>(end - 1) / STORE_BLOCK);
}

// Counts n writes to the list storage: the window system is served every
// 65536 writes, and the highest entry is noted for the statistics.
static inline void store_wrote(int64_t n, int64_t highest)
{
    int64_t before = store_writes;
    store_writes += n;
    if ((before >> 16) != (store_writes >> 16))
        rnd_event_pump();
    if (highest > rnd_stats_here->store_high)
        rnd_stats_here->store_high = highest;
}

// Marks the build's large objects in large_bits for the life of the record.
struct LargeMarks {
    bool ok = true;
    LargeMarks()
    {
        if (large_objs.empty())
            return;
        const size_t words = static_cast<size_t>(rnd_scene.prim_count >> 6) + 1;
        try {
            if (large_bits.size() < words)
                large_bits.resize(words, 0);
        } catch (...) {
            ok = false;
            return;
        }
        for (int32_t n : large_objs)
            large_bits[static_cast<size_t>(n) >> 6] |= uint64_t{1} << (n & 63);
    }
    ~LargeMarks()
    {
        if (ok)
            for (int32_t n : large_objs)
                large_bits[static_cast<size_t>(n) >> 6] &= ~(uint64_t{1} << (n & 63));
    }
    LargeMarks(const LargeMarks&) = delete;
    LargeMarks& operator=(const LargeMarks&) = delete;
};

// Drops the marked large objects from a cell's list, keeping the order of
// the rest: the number kept, and their weight summed in list order.
static int drop_large(int32_t* cell_objs, int count, bool any_sphere, int* weight)
{
    const uint64_t* bits = large_bits.data();
    int kept_n = 0, w = 0;
    for (int k = 0; k < count; k++) {
        const int32_t n = cell_objs[k];
        if ((bits[static_cast<size_t>(n) >> 6] >> (n & 63)) & 1)
            continue;
        cell_objs[kept_n++] = n;
        if (!any_sphere)
            w++;
        else if (n <= box_cache_size && box_known[n])
            w += box_known[n];
        else
            w += obj_weight(rnd_scene.prims[n]);
    }
    *weight = w;
    return kept_n;
}

static int build_fail(const char* text)
{
    rnd_status(text);
    rnd_grid_store_trim(STORE_BLOCK);
    return 0;
}

static int grid_build(const Vec3* cube_min, const Vec3* cube_max, const uint32_t* list, int level, VoxelGrid** result,
                      const int32_t iorigin[3], int32_t iside, int nesting);

int rnd_grid_build(const Vec3* cube_min, const Vec3* cube_max, const uint32_t* list, int level, VoxelGrid** result,
                   const int32_t iorigin[3], int32_t iside, int nesting)
{
    auto t0 = std::chrono::steady_clock::now();
    int done = grid_build(cube_min, cube_max, list, level, result, iorigin, iside, nesting);
    rnd_grid_build_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return done;
}

// Enters object n into cell c: its entry, the cell's count and weight.
static inline void enter_cell(CellEntry*& out, int32_t n, int c, int weight)
{
    *out++ = {n, c};
    cell_used[c >> 6] |= uint64_t{1} << (c & 63);
    cell_count[c]++;
    cell_weight[c] += weight;
}

// Enters object n into every cell of its range, which is a line of cells
// along one axis; the number of cells.
static int32_t enter_line(int32_t n, int weight, const int range[6], int* last_cell)
{
    const int first = range[0] + 8 * range[2] + 64 * range[4];
    int stride = 64, count = range[5] - range[4] + 1;
    if (range[1] > range[0])
        stride = 1, count = range[1] - range[0] + 1;
    else if (range[3] > range[2])
        stride = 8, count = range[3] - range[2] + 1;
    CellEntry* out = work_entries + work_n;
    for (int k = 0, c = first; k < count; k++, c += stride)
        enter_cell(out, n, c, weight);
    *last_cell = first + (count - 1) * stride;
    work_n += static_cast<size_t>(count);
    return count;
}

// Enters object n into the cells of its range that it meets; the number of
// cells. Kept out of line: its cell test set-up is large and most objects
// do not need it.
static __attribute__((noinline)) int32_t enter_tested(const RndPrimitive* prim, int32_t n, int weight,
                                                      const int range[6], const Vec3* cube_min, double side,
                                                      int* last_cell)
{
    CellTest ct;
    cell_test_prepare(&ct, prim, cube_min, side, range);
    CellEntry* out = work_entries + work_n;
    int c = 0;
    // A row of a few cells is tested cell by cell at once: the test of its
    // two end cells would cost as much as it saves.
    const bool long_rows = range[1] - range[0] >= 3;
    for (int z = range[4]; z <= range[5]; z++) {
        // The cells of a layer z are the bits of cell_used[z]: they are
        // gathered here and noted once per layer.
        uint64_t used = 0;
        for (int y = range[2]; y <= range[3]; y++) {
            if (long_rows && row_missed(&ct, range[0], range[1], y, z))
                continue;
            // Without branches on the outcome, which follows no pattern: the
            // entry is written in any case and kept when the cell is met.
            for (int x = range[0]; x <= range[1]; x++) {
                const int in = rnd_grid_cell_overlap(&ct, x, y, z);
                const int cell = x + 8 * y + 64 * z;
                *out = {n, cell};
                out += in;
                used |= static_cast<uint64_t>(in) << (cell & 63);
                cell_count[cell] += in;
                cell_weight[cell] += in * weight;
                c = in ? cell : c;
            }
        }
        cell_used[z] |= used;
    }
    *last_cell = c;
    const auto entered = static_cast<int32_t>(out - (work_entries + work_n));
    work_n += static_cast<size_t>(entered);
    return entered;
}

// What a build's objects need while they are entered: the grid's cells, and
// the sums over the objects entered so far.
struct EnterRun {
    const Vec3* cube_min;
    double side;  // of a cell
    int level;
    const int32_t* iorigin;
    int32_t icell;
    int cell_shift;  // log2 of icell, or -1
    bool coarse;     // the kept boxes serve this grid
    int64_t coarse_origin[3];
    int64_t next_free;        // the list storage as accounted
    int64_t entries = 0;      // cell entries of all objects
    bool any_sphere = false;  // else every object weighs 1
    int64_t reserve_end = 0;
};

// The cells an object's box covers, per axis low and high clamped to 0..7,
// from the box sides' distances to the origin (dist, below 0 when the side
// lies before it) in cells of 2^shift units, or of icell units when the
// cell size is no power of two (cell_shift < 0). 0 when the box misses
// the grid on an axis.
static inline __attribute__((always_inline)) int rnd_grid_cell_range(const int64_t dist[6], int shift, int cell_shift,
                                                                     int32_t icell, int range[6])
{
#pragma GCC unroll 3
    for (int a = 0; a < 3; a++) {
        // Below the origin the range is clamped anyway; above it the
        // power-of-two cell size divides by a shift.
        int64_t dlo = dist[2 * a], dhi = dist[2 * a + 1];
        int64_t lo = dlo < 0 ? 0 : (cell_shift >= 0 ? dlo >> shift : dlo / icell);
        int64_t hi = dhi < 0 ? -1 : (cell_shift >= 0 ? dhi >> shift : dhi / icell);
        if (lo < 0)
            lo = 0;
        if (hi > 7)
            hi = 7;
        if (lo > 7)
            lo = 8;
        range[2 * a] = static_cast<int>(lo);
        range[2 * a + 1] = static_cast<int>(hi);
    }
    return range[0] <= range[1] && range[2] <= range[3] && range[4] <= range[5];
}

// An object whose cell range spans more than one cell along at least two
// axes is tested against each cell; else every cell of its range is taken.
static inline bool rnd_grid_range_needs_test(const int range[6])
{
    return (range[1] > range[0]) + (range[3] > range[2]) + (range[5] > range[4]) >= 2;
}

// Enters object n into the cells it meets; a failure's text, or null. Kept
// inline: it runs once per object of every build.
static inline __attribute__((always_inline)) const char* enter_object(EnterRun& e, int32_t n)
{
    const int32_t prim_count = rnd_scene.prim_count;
    const bool coarse = e.coarse;
    const int cell_shift = e.cell_shift;
    const int32_t icell = e.icell;
    const int32_t* iorigin = e.iorigin;
    const int64_t* coarse_origin = e.coarse_origin;
    if (n < 1 || n > prim_count)
        return nullptr;
    // An object with a kept box is of a known type and its weight is
    // kept with it: the object itself is read only for the exact test.
    const bool kept = coarse && n <= box_cache_size && box_known[n];
    const RndPrimitive* prim = kept ? nullptr : rnd_scene.prims[n];
    if (!kept && (!prim || !rnd_isect_type_known(prim->type)))
        return nullptr;
    const int weight = kept ? box_known[n] : obj_weight(prim);
    int range[6];
    int64_t dist[6];  // box sides from the origin, in cells of coarse shift; below 0 when outside
    int shift = cell_shift;
    if (coarse && n <= box_cache_size) {
        // The origin lies on a border of the kept resolution, so the
        // differences there divide down to the same cells.
        const uint16_t* box = kept ? box_cache[n] : cached_box(n, prim, weight);
#pragma GCC unroll 3
        for (int a = 0; a < 3; a++) {
            dist[2 * a] = static_cast<int64_t>(box[2 * a]) - 2 - coarse_origin[a];
            dist[2 * a + 1] = static_cast<int64_t>(box[2 * a + 1]) - 2 - coarse_origin[a];
        }
        shift = cell_shift - BOX_SHIFT;
    } else {
        int32_t box[6];
        rnd_grid_obj_box(prim, box);
#pragma GCC unroll 3
        for (int a = 0; a < 3; a++) {
            dist[2 * a] = static_cast<int64_t>(box[2 * a]) - iorigin[a];
            dist[2 * a + 1] = static_cast<int64_t>(box[2 * a + 1]) - iorigin[a];
        }
    }
    if (!rnd_grid_cell_range(dist, shift, cell_shift, icell, range))
        return nullptr;
    const int64_t span =
        static_cast<int64_t>(range[1] - range[0] + 1) * (range[3] - range[2] + 1) * (range[5] - range[4] + 1);
    // The list storage is reserved for the object's cells as if they
    // were all entered; its blocks are made once after the loop.
    if (e.next_free + 3 * span > e.reserve_end)
        e.reserve_end = e.next_free + 3 * span;
    if (work_n + static_cast<size_t>(span) > work_cap && !work_grow(work_n + static_cast<size_t>(span)))
        return "schreibe-stack gescheitert\n";
    e.any_sphere |= weight != 1;
    int last_cell = 0;
    int32_t entered = 1;
    if (span == 1) {
        // Most objects lie in one cell.
        last_cell = range[0] + 8 * range[2] + 64 * range[4];
        CellEntry* out = work_entries + work_n;
        enter_cell(out, n, last_cell, weight);
        work_n++;
    } else {
        // Spanning more than one cell along at least two axes, the
        // object is tested against each cell; else it is in every cell
        // of its range.
        entered = rnd_grid_range_needs_test(range)
                      ? enter_tested(prim ? prim : rnd_scene.prims[n], n, weight, range, e.cube_min, e.side, &last_cell)
                      : enter_line(n, weight, range, &last_cell);
    }
    e.next_free += 3 * static_cast<int64_t>(entered);
    e.entries += entered;
    // The writes of a chained node per cell and of the object's count.
    const int64_t writes_before = store_writes;
    store_writes += 4 * static_cast<int64_t>(entered) + 1;
    if ((writes_before >> 16) != (store_writes >> 16))
        rnd_event_pump();
    if (e.level >= 1 && entered > rnd_grid_cell_limit) {
        try {
            large_objs.push_back(n);
        } catch (...) {
            return "schreibe-stack gescheitert\n";
        }
    } else if (entered == 1) {
        cell_single[last_cell]++;  // stays in the one cell it lies in
    }
    return nullptr;
}

// Writes the cells' lists into the grid's block: the entries sorted by
// cell, the large objects left out, the cells that want a nested grid able
// to nest further marked. The filled cells' bits into filled and their
// number into *nonempty; 0 after a failure.
static int write_cell_lists(int level, int nesting, bool any_sphere, uint64_t filled[8], int* nonempty)
{
    // The entries sorted by cell: each cell's run starts after the runs of
    // the cells before it, and the entries come in list order.
    {
        int32_t at = 0;
        for (int w = 0; w < 8; w++)
            for (uint64_t bits = cell_used[w]; bits; bits &= bits - 1) {
                int c = w * 64 + __builtin_ctzll(bits);
                cell_start[c] = at;
                at += cell_count[c];
            }
        int32_t* out = work_lists();
        int32_t next[512];
        memcpy(next, cell_start, sizeof next);
        for (size_t i = 0; i < work_n; i++)
            out[next[work_entries[i].cell]++] = work_entries[i].object;
    }

    // Remove the large objects from the cells and mark the cells that want a
    // nested grid able to nest further.
    *nonempty = 0;
    for (int w = 0; w < 8; w++)
        filled[w] = 0;
    const LargeMarks marks;
    if (!marks.ok)
        return build_fail("liste_in_ram gescheitert\n");
    for (int w = 0; w < 8; w++) {
        for (uint64_t bits = cell_used[w]; bits; bits &= bits - 1) {
            int c = w * 64 + __builtin_ctzll(bits);
            int32_t* cell_objs = work_lists() + cell_start[c];
            // Without large objects the cell keeps all its objects and the
            // weight summed as they were entered.
            int kept_n = cell_count[c];
            int weight = cell_weight[c];
            if (!large_objs.empty())
                kept_n = drop_large(cell_objs, cell_count[c], any_sphere, &weight);
            const int single = cell_single[c];  // objects of the cell that lie in no other
            cell_weight[c] = weight;
            if (kept_n == 0)
                continue;
            cell_mark[c] = weight > 6 && single > 6;
            int64_t pos = liste_in_ram(cell_objs, kept_n, cell_mark[c], weight, level, nesting);
            if (pos < 0)
                return build_fail("liste_in_ram gescheitert\n");
            cell_position[c] = static_cast<int32_t>(pos);
            filled[w] |= uint64_t{1} << (c & 63);
            ++*nonempty;
        }
    }
    return 1;
}

// The grid's record after its lists, with its filled cells; 0 after a
// failure.
static int make_record(const Vec3* cube_min, double side, int level, const int32_t iorigin[3], int32_t iside,
                       int32_t lowest, int nonempty, const uint64_t filled[8], int64_t large_pos, VoxelGrid** result)
{
    // The lists keep the part of the block they use. The record comes from
    // the grid arena right after them, and its cells after it: the arena's
    // blocks stay mapped from scene to scene, and a walk reading the record
    // reads its cells next. Every field is set below, so the record is not
    // cleared first.
    rnd_arena_shrink_last(&grid_arena, packed, sizeof(uint32_t) * static_cast<size_t>(packed_n));
    auto* grid = static_cast<VoxelGrid*>(rnd_arena_take(&grid_arena, sizeof(VoxelGrid)));
    if (!grid)
        return build_fail("kein speicher fuer neues gitter\n");
    grid->cells = static_cast<void**>(rnd_arena_take(&grid_arena, sizeof(void*) * static_cast<size_t>(nonempty)));
    if (!grid->cells)
        return build_fail("kein speicher fuer neue listen\n");
    grid->visits = static_cast<uint8_t*>(rnd_arena_take(&grid_arena, static_cast<size_t>(nonempty)));
    grid->block = packed;
    if (!grid->visits) {
        grid->cells = nullptr;
        rnd_set_error("kein Speicher");
        return build_fail("kein Speicher");
    }
    memset(grid->visits, 0, static_cast<size_t>(nonempty));
    grid->block_bytes = static_cast<int32_t>(packed_n * 4);
    grid->zero = 0;
    grid->level = level;
    grid->origin[0] = cube_min->x, grid->origin[1] = cube_min->y, grid->origin[2] = cube_min->z;
    grid->side = static_cast<float>(side * 8.0);
    for (int a = 0; a < 3; a++)
        grid->iorigin[a] = iorigin[a];
    grid->iside = iside;
    grid->lowest = lowest;
    grid->list16 = 0;
    grid->large = large_pos >= 0 ? grid->block + large_pos : nullptr;
    // The filled cells in cell order (x fastest, then y, then z) are the
    // set bits in ascending order; each row of 8 cells is one byte.
    int k = 0;
    for (int row = 0; row < 64; row++) {
        auto bits = static_cast<uint8_t>(filled[row >> 3] >> (8 * (row & 7)));
        grid->occ[row] = bits;
        grid->row_start[row] = static_cast<uint16_t>(k);
        for (unsigned b = bits; b; b &= b - 1)
            grid->cells[k++] = grid->block + cell_position[row * 8 + __builtin_ctz(b)];
        if ((row & 7) == 7)
            grid->layer[row >> 3] = static_cast<uint16_t>(k);
    }
    int lo[3] = {7, 7, 7}, hi[3] = {0, 0, 0};
    for (int row = 0; row < 64; row++) {
        unsigned bits = grid->occ[row];
        if (!bits)
            continue;
        int y = row & 7, z = row >> 3;
        lo[0] = std::min(lo[0], __builtin_ctz(bits));
        hi[0] = std::max(hi[0], 31 - __builtin_clz(bits));
        lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        lo[2] = std::min(lo[2], z), hi[2] = std::max(hi[2], z);
    }
    const int64_t cell_size = iside / 8;
    for (int a = 0; a < 3; a++) {
        grid->last_cell[0][a] = static_cast<int8_t>(hi[a]);
        grid->last_cell[1][a] = static_cast<int8_t>(-lo[a]);
        grid->box[0][a] = static_cast<double>(iorigin[a] + lo[a] * cell_size - 1);
        grid->box[1][a] = static_cast<double>(iorigin[a] + (hi[a] + 1) * cell_size + 1);
    }
    rnd_stats_here->cells_per_level[level] += static_cast<uint64_t>(nonempty);
    rnd_stats_here->grids_built++;
    rnd_stats_here->grid_bytes +=
        sizeof(VoxelGrid) + (sizeof(void*) + 1) * static_cast<size_t>(nonempty) + static_cast<size_t>(packed_n) * 4;
    rnd_grid_store_trim(STORE_BLOCK);
    *result = grid;
    return 1;
}

static int grid_build(const Vec3* cube_min, const Vec3* cube_max, const uint32_t* list, int level, VoxelGrid** result,
                      const int32_t iorigin[3], int32_t iside, int nesting)
{
    *result = nullptr;
    if (level < 0 || level >= RND_GRID_LEVELS)
        return 0;
    share_reset();
    packed = nullptr;  // the block of the last grid built: no list goes there now
    packed_n = packed_cap = 0;
    double side = (static_cast<double>(cube_max->x) - cube_min->x) / 8.0;
    int32_t icell = iside / 8;
    if (icell <= 0)
        return 0;
    const int cell_shift = (icell & (icell - 1)) == 0 ? __builtin_ctz(static_cast<unsigned>(icell)) : -1;
    // The kept boxes serve a grid of cells no finer than theirs whose origin
    // lies on its cell borders.
    bool coarse = cell_shift >= BOX_SHIFT && box_cache_size > 0;
    int64_t coarse_origin[3] = {0, 0, 0};
    for (int a = 0; a < 3; a++) {
        coarse = coarse && (iorigin[a] & (icell - 1)) == 0;
        coarse_origin[a] = iorigin[a] >> BOX_SHIFT;
    }
    // Clear the cells the previous build used.
    for (int w = 0; w < 8; w++) {
        for (uint64_t bits = cell_used[w]; bits; bits &= bits - 1) {
            int c = w * 64 + __builtin_ctzll(bits);
            cell_count[c] = cell_weight[c] = cell_single[c] = 0, cell_mark[c] = 0;
        }
        cell_used[w] = 0;
    }

    // The list storage is accounted as if every object and every cell entry
    // took a node of three entries there (its blocks, the "GRID: " dots, the
    // highest index and the event pump all follow that count), but the build
    // keeps its entries in a table of its own.
    int32_t lowest = 0x7fffffff;
    int64_t object_count = 0;
    rnd_list_runs(list, [&](uint32_t first, uint32_t last) {
        if (static_cast<int32_t>(first) < lowest)
            lowest = static_cast<int32_t>(first);
        object_count += static_cast<int64_t>(last) - first + 1;
        return false;
    });
    int64_t idx = 1 + 3 * object_count;
    if (object_count > 0) {
        if (!store_reserve(idx))
            return build_fail("schreibe-stack gescheitert\n");
        store_wrote(4 * object_count - 1, idx - 1);
    }
    large_objs.clear();
    work_n = 0;
    EnterRun e;
    e.cube_min = cube_min, e.side = side, e.level = level, e.iorigin = iorigin;
    e.icell = icell, e.cell_shift = cell_shift, e.coarse = coarse, e.next_free = idx;
    for (int a = 0; a < 3; a++)
        e.coarse_origin[a] = coarse_origin[a];
    const char* failure = nullptr;
    rnd_list_runs(list, [&](uint32_t first, uint32_t last) {
        for (uint32_t number = first; number <= last && !failure; number++)
            failure = enter_object(e, static_cast<int32_t>(number));
        return failure != nullptr;  // nothing more is entered after a failure
    });
    if (!failure && e.reserve_end > 0 && !store_reserve(e.reserve_end))
        failure = "schreibe-stack gescheitert\n";
    if (failure)
        return build_fail(failure);
    if (e.next_free - 1 > rnd_stats_here->store_high)
        rnd_stats_here->store_high = e.next_free - 1;

    int any = 0;
    for (uint64_t w : cell_used)
        any |= w != 0;
    if (!any) {
        rnd_grid_store_trim(STORE_BLOCK);
        return 0;
    }

    // The grid's block at its largest: a list of n objects packs into at most
    // n + 1 words.
    int used_cells = 0;
    for (uint64_t w : cell_used)
        used_cells += __builtin_popcountll(w);
    packed_cap = e.entries + (1 + RND_LIST_BOX_WORDS) * used_cells + static_cast<int64_t>(large_objs.size()) + 1;
    packed_n = 0;
    packed = static_cast<uint32_t*>(rnd_arena_take(&grid_arena, sizeof(uint32_t) * static_cast<size_t>(packed_cap)));
    if (!packed) {
        packed_cap = 0;
        return build_fail("liste_in_ram gescheitert\n");
    }

    int nonempty = 0;
    uint64_t filled[8];
    if (!write_cell_lists(level, nesting, e.any_sphere, filled, &nonempty))
        return 0;
    if (nonempty == 0) {
        rnd_arena_shrink_last(&grid_arena, packed, 0);
        rnd_status("alle objekte in gitter_liste\n");
        rnd_grid_store_trim(STORE_BLOCK);
        return 0;
    }
    int64_t large_pos = -1;
    if (!large_objs.empty()) {
        large_pos = liste_in_ram(large_objs.data(), static_cast<int>(large_objs.size()), 0,
                                 static_cast<int>(large_objs.size()), level, 0);
        if (large_pos < 0)
            return build_fail("liste_in_ram gescheitert\n");
    }

    return make_record(cube_min, side, level, iorigin, iside, lowest, nonempty, filled, large_pos, result);
}
