// Grid traversal: locating, setting up and walking rays.
#include "renderer/walk/traverse.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer/pool.h"
#include "renderer/rstats.h"
#include "renderer/scene/store.h"
#include "renderer/tracer_thread.h"
#include "renderer/walk/walk_parts.h"

// Per object, for spheres: 0 not yet known, 1 no other object comes near
// the sphere, 2 some may (or the check was not afforded).
static std::vector<uint8_t> sphere_alone;
static int64_t alone_budget = 0;  // object checks left for this scene

static const int64_t cell_int[RND_GRID_LEVELS] = {8388608, 1048576, 131072, 16384, 2048};
// 1 / cell size: powers of two, so multiplying by them divides exactly.
static const double cell_inv[RND_GRID_LEVELS] = {1.0 / 8388608.0, 1.0 / 1048576.0, 1.0 / 131072.0, 1.0 / 16384.0,
                                                 1.0 / 2048.0};

int rnd_walk_thread_tables()
{
    RndTracerThread* t = rnd_tracer;
    int need = rnd_scene.prim_count + 1;
    if (need > t->mailbox_size) {
        // A large scene's mailboxes in large pages: one fault for them all
        // instead of one per 4 KB page.
        const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(need);
        const bool large = bytes >= RND_BIG_PAGE / 16;
        auto* fresh = static_cast<uint32_t*>(rnd_big_map(bytes, large));
        if (!fresh)
            return 0;
        rnd_walk_thread_free();
        t->mailbox = fresh;
        t->mailbox_size = need;
        t->mailbox_large = large;
    }
    memset(t->mailbox, 0, sizeof(uint32_t) * static_cast<size_t>(t->mailbox_size));
    t->ray_counter = 0;
    t->located.top = nullptr;
    return 1;
}

void rnd_walk_thread_free()
{
    RndTracerThread* t = rnd_tracer;
    rnd_big_unmap(t->mailbox, sizeof(uint32_t) * static_cast<size_t>(t->mailbox_size), t->mailbox_large);
    t->mailbox = nullptr;
    t->mailbox_size = 0;
    t->ray_counter = 0;
    t->located.top = nullptr;
}

int rnd_trace_tables()
{
    int need = rnd_scene.prim_count + 1;
    if (!rnd_walk_thread_tables())
        return 0;
    try {
        sphere_alone.assign(static_cast<size_t>(need), 0);
    } catch (...) {
        sphere_alone.clear();
    }
    alone_budget = 8000000;
    return 1;
}

void rnd_trace_tables_free()
{
    rnd_walk_thread_free();
    sphere_alone.clear();
    sphere_alone.shrink_to_fit();
}

static uint32_t next_ray_number(RndTracerThread* t)
{
    if (++t->ray_counter == 0) {
        // The counter wrapped: old mailbox entries could match new rays.
        if (t->mailbox)
            memset(t->mailbox, 0, sizeof(uint32_t) * static_cast<size_t>(t->mailbox_size));
        t->ray_counter = 1;
    }
    return t->ray_counter;
}

static inline int clamp_cell(double v)
{
    if (!(v >= 0.0))
        return 0;  // also NaN
    if (v >= 7.0)
        return 7;
    return static_cast<int>(v);
}

static inline void ray_locate(WalkState* s, const Vec3* start)
{
    VoxelGrid* top = rnd_grid_top();  // first: it fixes the unit conversion
    s->ray.origin = *start;
    s->ou[0] = (static_cast<double>(start->x) - rnd_grid_min.x) * rnd_grid_scale;
    s->ou[1] = (static_cast<double>(start->y) - rnd_grid_min.y) * rnd_grid_scale;
    s->ou[2] = (static_cast<double>(start->z) - rnd_grid_min.z) * rnd_grid_scale;
    s->flags |= 1;
    s->level = 0;
    s->misses = 0;
    s->lv[0].grid = top;
    if (!top) {
        s->misses = 1;
        return;
    }
    s->outside = !(s->ou[0] >= 0.0 && s->ou[0] < RND_GRID_UNITS && s->ou[1] >= 0.0 && s->ou[1] < RND_GRID_UNITS &&
                   s->ou[2] >= 0.0 && s->ou[2] < RND_GRID_UNITS);
    if (s->outside)
        return;
    // Inside the cube the unit position's integer part decides every cell:
    // a cell's borders are integers, so the point lies in [lo, hi) exactly
    // when its integer part does, and its cell index at a level is that
    // part's offset in the grid shifted by the level's cell size.
    const int32_t iu[3] = {static_cast<int32_t>(s->ou[0]), static_cast<int32_t>(s->ou[1]),
                           static_cast<int32_t>(s->ou[2])};
    // Rays of neighbouring pixels, and the rays towards several lights from
    // one point, start close together: when the point lies in a nested grid
    // that held the last located point, the cells above it are the same as
    // then and the descent starts there.
    int level = 0;
    VoxelGrid* grid = top;
    RndLocated& located = rnd_tracer->located;
    if (located.top == top && located.serial == rnd_grid_serial) {
        for (int d = located.level; d >= 1; d--) {
            const VoxelGrid* g = located.grid[d];
            if (static_cast<uint32_t>(iu[0] - g->iorigin[0]) >= static_cast<uint32_t>(g->iside) ||
                static_cast<uint32_t>(iu[1] - g->iorigin[1]) >= static_cast<uint32_t>(g->iside) ||
                static_cast<uint32_t>(iu[2] - g->iorigin[2]) >= static_cast<uint32_t>(g->iside))
                continue;
            for (int l = 0; l < d; l++) {
                RndWalkLevel& lv = s->lv[l];
                lv.grid = const_cast<VoxelGrid*>(located.grid[l]);
                lv.cell[0] = located.cell[l][0];
                lv.cell[1] = located.cell[l][1];
                lv.cell[2] = located.cell[l][2];
            }
            level = d;
            grid = const_cast<VoxelGrid*>(g);
            break;
        }
    }
    for (;;) {
        RndWalkLevel& lv = s->lv[level];
        lv.grid = grid;
        const int shift = RND_GRID_SHIFT[level];
        for (int a = 0; a < 3; a++)
            lv.cell[a] = (iu[a] - grid->iorigin[a]) >> shift;
        if (level + 1 >= RND_GRID_LEVELS)
            break;
        void** slot = rnd_grid_cell_entry(grid, lv.cell[0], lv.cell[1], lv.cell[2]);
        void* entry = slot ? slot_load(slot) : nullptr;
        if (!entry || !is_grid(entry))
            break;
        grid = static_cast<VoxelGrid*>(entry);
        level++;
    }
    s->level = level;
    located.top = top;
    located.serial = rnd_grid_serial;
    located.level = level;
    for (int l = 0; l <= level; l++) {
        located.grid[l] = s->lv[l].grid;
        for (int a = 0; a < 3; a++)
            located.cell[l][a] = s->lv[l].cell[a];
    }
}

static inline int ray_setup(WalkState* s, const Vec3* d)
{
    s->ray.dir = *d;
    if (!rnd_walkable_direction(d))
        return 0;
    double dd[3] = {d->x, d->y, d->z};
    int moving = 0;  // axes with a non-zero component
    for (int a = 0; a < 3; a++) {
        s->sign[a] = dd[a] >= 0 ? 1 : -1;
        s->du[a] = dd[a] * rnd_grid_scale;
        s->inv[a] = 0.0;
        if (s->du[a] != 0.0) {
            s->inv[a] = 1.0 / s->du[a];
            moving++;
        }
    }
    s->flags = (s->flags & ~4) | (moving == 3 ? 2 | 4 : 2);
    return 1;
}

// Cell borders of one level for a ray that is in cell lv.cell at parameter t.
static inline void rnd_walk_boundaries(WalkState* s, RndWalkLevel& lv, int level, double t)
{
    lv.tenter = t;
    const int64_t size = cell_int[level];
    const int32_t* io = lv.grid->iorigin;
    const int64_t e0 = io[0] + (lv.cell[0] + (s->sign[0] > 0 ? 1 : 0)) * size;
    const int64_t e1 = io[1] + (lv.cell[1] + (s->sign[1] > 0 ? 1 : 0)) * size;
    const int64_t e2 = io[2] + (lv.cell[2] + (s->sign[2] > 0 ? 1 : 0)) * size;
    lv.bound[0] = e0, lv.bound[1] = e1, lv.bound[2] = e2;
    lv.tmax[0] = s->du[0] != 0.0 ? (static_cast<double>(e0) - s->ou[0]) * s->inv[0] : HUGE_VAL;
    lv.tmax[1] = s->du[1] != 0.0 ? (static_cast<double>(e1) - s->ou[1]) * s->inv[1] : HUGE_VAL;
    lv.tmax[2] = s->du[2] != 0.0 ? (static_cast<double>(e2) - s->ou[2]) * s->inv[2] : HUGE_VAL;
}

// Cell of a nested grid at the point of parameter t.
static inline void level_enter(WalkState* s, int level, VoxelGrid* grid, double t)
{
    RndWalkLevel& lv = s->lv[level];
    lv.grid = grid;
    for (int a = 0; a < 3; a++) {
        double p = s->ou[a] + t * s->du[a];
        lv.cell[a] = clamp_cell((p - grid->iorigin[a]) * cell_inv[level]);
    }
    rnd_walk_boundaries(s, lv, level, t);
}

static inline void walk_levels_init(WalkState* s)
{
    if (s->misses)
        return;
    if (!s->outside) {
        // The levels above the start's own get their borders when the walk
        // climbs back to them (most rays end before that).
        rnd_walk_boundaries(s, s->lv[s->level], s->level, 0.0);
        s->levels_set = 1u << s->level;
        return;
    }
    // Clip the ray to the scene cube and enter it where it crosses it.
    double t0 = 0.0, t1 = HUGE_VAL;
    for (int a = 0; a < 3; a++) {
        if (s->du[a] == 0.0) {
            if (!(s->ou[a] >= 0.0 && s->ou[a] <= RND_GRID_UNITS)) {
                s->misses = 1;
                return;
            }
            continue;
        }
        double ta = (0.0 - s->ou[a]) * s->inv[a];
        double tb = (static_cast<double>(RND_GRID_UNITS) - s->ou[a]) * s->inv[a];
        if (ta > tb)
            std::swap(ta, tb);
        if (ta > t0)
            t0 = ta;
        if (tb < t1)
            t1 = tb;
    }
    if (!(t0 <= t1)) {
        s->misses = 1;
        return;
    }
    s->level = 0;
    level_enter(s, 0, s->lv[0].grid, t0);
    s->levels_set = 1;
}

// Tests the objects of a packed list, each once a ray (its mailbox), in the
// list's order; an object that passes (skip(n) true) is marked but not
// tested. Returns 1 when a shadow ray stopped.
template <typename Skip>
[[gnu::always_inline]] static inline int test_list_skipping(WalkState* s, const uint32_t* list, Skip skip)
{
    const uint32_t number = s->ray_number;
    uint32_t* mailbox = s->mailbox;
    const int stop = rnd_list_until(list, [&](int32_t n) {
        if (mailbox[n] == number)
            return false;
        mailbox[n] = number;
        if (skip(n))
            return false;
        const RndPrimitive* prim = rnd_scene.prims[n];
        RndIsectFn fn = rnd_isect_table[prim->type];
        if (!fn || !fn(&s->ray, prim, &s->hit))
            return false;
        return s->shadow && rnd_stops_shadow(prim);
    });
    if (stop)
        s->stop = 1;
    return stop;
}

static inline int test_list(WalkState* s, const uint32_t* list)
{
    return test_list_skipping(s, list, [](int32_t) { return false; });
}

// The same for a grid's large-object list: met once per ray and level, kept
// out of the walk's loop so the cell lists' test stays inside it.
__attribute__((noinline)) static int test_large(WalkState* s, const uint32_t* list) { return test_list(s, list); }

// Begins a ray: its own number, no hit yet, and the object it leaves marked
// as tested, so that the ray cannot hit the surface it starts on.
static inline void rnd_ray_begin(WalkState* s, int32_t start_object, double limit)
{
    RndTracerThread* t = rnd_tracer;
    s->ray_number = next_ray_number(t);
    s->mailbox = t->mailbox;
    s->hit.nearest = limit;
    s->hit.object = 0;
    s->hit.back = 0;
    s->stop = 0;
    s->result = 0;
    if (start_object > 0 && start_object < t->mailbox_size)
        s->mailbox[start_object] = s->ray_number;
}

static inline void ray_start(WalkState* s, int32_t start_object, double limit)
{
    rnd_ray_begin(s, start_object, limit);
    if (s->misses)
        return;
    for (int l = 0; l <= s->level; l++) {
        const VoxelGrid* grid = s->lv[l].grid;
        if (grid->large && test_large(s, grid->large))
            return;
    }
}

// 1 when the walk builds the nested grid of a crowded cell now; otherwise
// the cell's list is tested directly and the visit counted. The result is
// the same either way: a shadow ray meets the same objects, and a ray
// looking for the nearest hit finds it at the same distance (an object hit
// inside the cell is in one of the nested cells along the ray, one hit
// beyond it in a later cell the walk still reaches).
static inline int nest_visits_wanted() { return frame_nest_visits >= 0 ? frame_nest_visits : rnd_grid_nest_visits; }

static inline bool nest_now(const VoxelGrid* grid, void** slot)
{
    // Counted by every thread that walks the grid; the count never passes
    // the number of visits asked for.
    std::atomic_ref<uint8_t> visits(grid->visits[slot - grid->cells]);
    const int wanted = nest_visits_wanted();
    uint8_t seen = visits.load(std::memory_order_relaxed);
    do {
        if (seen >= wanted)
            return true;
    } while (!visits.compare_exchange_weak(seen, static_cast<uint8_t>(seen + 1), std::memory_order_relaxed));
    return false;
}

namespace {

// The ray's own values in the walk, fixed for the whole walk.
struct WalkRay {
    int sg0, sg1, sg2;  // direction of travel per axis: 1 or -1
    double o0, o1, o2;  // start point in units
    double i0, i1, i2;  // 1 / direction in units
    int n0, n1, n2;     // per axis the side of a box the ray enters by: 0 low, 1 high
    bool box_ok;        // the ray crosses every axis, so the box test applies
    double reach;       // where the ray leaves the box of the scene's objects
    // The objects' boxes (rnd_grid_object_box) apply: the ray crosses every
    // axis and starts near enough for its own rounding to stay far below
    // the boxes' margin. Start point and 1 / direction in box steps.
    bool object_boxes;
    double q[3], qz[2];  // qz: q[2] twice
    double j[3], jz[2];
};

// The walk state of the current level: grid, cell, next borders, the ray
// parameters at them and where the ray entered the cell.
struct WalkCell {
    VoxelGrid* grid;
    int c0, c1, c2;
    int64_t b0, b1, b2;
    double m0, m1, m2, tenter;
};

// What visiting a cell left the walk to do.
enum WalkVisit { VISIT_PASS, VISIT_DESCEND, VISIT_STOP };

// What a step left the walk to do.
enum WalkStep { STEP_MOVED, STEP_LEFT, STEP_ENDED };

}  // namespace

// The walk's view of the ray set up in s.
[[gnu::always_inline]] static inline WalkRay walk_ray(const WalkState* s)
{
    WalkRay r;
    r.sg0 = s->sign[0], r.sg1 = s->sign[1], r.sg2 = s->sign[2];
    r.o0 = s->ou[0], r.o1 = s->ou[1], r.o2 = s->ou[2];
    r.i0 = s->inv[0], r.i1 = s->inv[1], r.i2 = s->inv[2];
    r.n0 = r.sg0 > 0 ? 0 : 1, r.n1 = r.sg1 > 0 ? 0 : 1, r.n2 = r.sg2 > 0 ? 0 : 1;
    // The box test needs a crossing on every axis; a ray parallel to an axis
    // enters every nested grid it meets.
    r.box_ok = s->flags & 4;
    // Every hit lies inside the objects' box: beyond where the ray leaves
    // it, no cell holds a hit, as beyond the nearest hit so far. An axis the
    // ray does not cross sets no bound.
    r.reach = HUGE_VAL;
    const double far0 = (rnd_grid_reach[r.n0 ^ 1][0] - r.o0) * r.i0;
    const double far1 = (rnd_grid_reach[r.n1 ^ 1][1] - r.o1) * r.i1;
    const double far2 = (rnd_grid_reach[r.n2 ^ 1][2] - r.o2) * r.i2;
    if (s->du[0] != 0.0 && far0 < r.reach)
        r.reach = far0;
    if (s->du[1] != 0.0 && far1 < r.reach)
        r.reach = far1;
    if (s->du[2] != 0.0 && far2 < r.reach)
        r.reach = far2;
    constexpr double near_enough = 1e12;  // units
    r.object_boxes = r.box_ok && rnd_grid_object_box && std::fabs(r.o0) < near_enough &&
                     std::fabs(r.o1) < near_enough && std::fabs(r.o2) < near_enough;
    constexpr double per_step = 1.0 / RND_OBJECT_BOX_STEP;
    r.q[0] = r.o0 * per_step + RND_OBJECT_BOX_BASE, r.j[0] = r.i0 * RND_OBJECT_BOX_STEP;
    r.q[1] = r.o1 * per_step + RND_OBJECT_BOX_BASE, r.j[1] = r.i1 * RND_OBJECT_BOX_STEP;
    r.q[2] = r.o2 * per_step + RND_OBJECT_BOX_BASE, r.j[2] = r.i2 * RND_OBJECT_BOX_STEP;
    r.qz[0] = r.qz[1] = r.q[2], r.jz[0] = r.jz[1] = r.j[2];
    return r;
}

// 1 when the ray cannot hit the object of this box (rnd_grid_object_box)
// before the nearest hit so far: it misses the box, or meets it only
// behind its start or beyond that hit. Per axis the parameters at the box's
// low and high side: the smaller is where the ray enters the slab, the
// larger where it leaves. The ray meets the box between 0 and the nearest
// hit when no entry (nor 0) lies beyond any exit (nor the nearest hit).
#if defined(__SSE2__)
[[gnu::always_inline]] static inline bool object_box_missed(const WalkRay& r, const uint16_t* box, double nearest)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t z_words;
    memcpy(&z_words, box + 4, sizeof z_words);
    // Low x, low y, high x, high y; low z, high z.
    const __m128i xy = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(box)), zero);
    const __m128i z = _mm_unpacklo_epi16(_mm_cvtsi32_si128(z_words), zero);
    const __m128d q_xy = _mm_loadu_pd(r.q), j_xy = _mm_loadu_pd(r.j);
    const __m128d low = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(xy), q_xy), j_xy);
    const __m128d high = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(xy, 0x4E)), q_xy), j_xy);
    const __m128d side_z = _mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(z), _mm_loadu_pd(r.qz)), _mm_loadu_pd(r.jz));
    const __m128d other_z = _mm_shuffle_pd(side_z, side_z, 1);
    const __m128d near = _mm_max_pd(_mm_max_pd(_mm_min_pd(low, high), _mm_min_pd(side_z, other_z)), _mm_setzero_pd());
    const __m128d far =
        _mm_min_pd(_mm_min_pd(_mm_max_pd(low, high), _mm_max_pd(side_z, other_z)), _mm_set1_pd(nearest));
    const __m128d beyond = _mm_or_pd(_mm_cmpgt_pd(near, far), _mm_cmpgt_pd(near, _mm_shuffle_pd(far, far, 1)));
    return _mm_movemask_pd(beyond) != 0;
}
#else
[[gnu::always_inline]] static inline bool object_box_missed(const WalkRay& r, const uint16_t* words, double nearest)
{
    uint16_t box[6];
    memcpy(box, words, sizeof box);  // a list's box lies in its 32-bit words
    const double lo0 = (box[0] - r.q[0]) * r.j[0], hi0 = (box[2] - r.q[0]) * r.j[0];
    const double lo1 = (box[1] - r.q[1]) * r.j[1], hi1 = (box[3] - r.q[1]) * r.j[1];
    const double lo2 = (box[4] - r.q[2]) * r.j[2], hi2 = (box[5] - r.q[2]) * r.j[2];
    const double near0 = lo0 < hi0 ? lo0 : hi0, far0 = lo0 < hi0 ? hi0 : lo0;
    const double near1 = lo1 < hi1 ? lo1 : hi1, far1 = lo1 < hi1 ? hi1 : lo1;
    const double near2 = lo2 < hi2 ? lo2 : hi2, far2 = lo2 < hi2 ? hi2 : lo2;
    double near = near0 > near1 ? near0 : near1, far = far0 < far1 ? far0 : far1;
    near = near2 > near ? near2 : near;
    far = far2 < far ? far2 : far;
    return !(near <= far && far >= 0.0 && near < nearest);
}
#endif

// Tests the objects of a cell's list as test_list does, but an object only
// when the ray can meet its box before the nearest hit so far: one whose box
// it misses cannot be hit (its mailbox is marked all the same, as for a
// tested object), and the others are tested in the list's order, so the
// nearest hit, and which of two objects at the same distance is taken,
// stay what they were. Returns 1 when a shadow ray stopped.
[[gnu::always_inline]] static inline int test_cell_list(WalkState* s, const WalkRay& r, const uint32_t* list)
{
    // A long list has the box of its objects' boxes before it: a ray that
    // misses it meets none of them.
    if (r.object_boxes && (list[0] & RND_LIST_HEADER) &&
        object_box_missed(r, reinterpret_cast<const uint16_t*>(list - RND_LIST_BOX_WORDS), s->hit.nearest))
        return 0;
    const uint16_t(*boxes)[6] = rnd_grid_object_box;
    return test_list_skipping(
        s, list, [&](int32_t n) { return r.object_boxes && object_box_missed(r, boxes[n], s->hit.nearest); });
}

// The parameter from which on no cell can hold a nearer hit: the nearest
// hit so far, or where the ray leaves the objects' box when that comes first.
[[gnu::always_inline]] static inline double walk_bound(const WalkState* s, const WalkRay& r)
{
    return s->hit.nearest < r.reach ? s->hit.nearest : r.reach;
}

[[gnu::always_inline]] static inline void cell_load(const WalkState* s, int level, WalkCell& w)
{
    const RndWalkLevel& lv = s->lv[level];
    w.grid = lv.grid;
    w.c0 = lv.cell[0], w.c1 = lv.cell[1], w.c2 = lv.cell[2];
    w.b0 = lv.bound[0], w.b1 = lv.bound[1], w.b2 = lv.bound[2];
    w.m0 = lv.tmax[0], w.m1 = lv.tmax[1], w.m2 = lv.tmax[2];
    w.tenter = lv.tenter;
}

[[gnu::always_inline]] static inline void cell_save(WalkState* s, int level, const WalkCell& w)
{
    RndWalkLevel& lv = s->lv[level];
    lv.cell[0] = w.c0, lv.cell[1] = w.c1, lv.cell[2] = w.c2;
    lv.bound[0] = w.b0, lv.bound[1] = w.b1, lv.bound[2] = w.b2;
    lv.tmax[0] = w.m0, lv.tmax[1] = w.m1, lv.tmax[2] = w.m2;
    lv.tenter = w.tenter;
}

// 1 when the ray, after entering the current cell at tenter, meets the box
// of the nested grid's non-empty cells before bound (the nearest hit so far,
// or where the ray leaves the objects' box); box_near is then where it
// enters the box.
[[gnu::always_inline]] static inline bool meets_box(const WalkRay& r, const VoxelGrid* child, double tenter,
                                                    double bound, double& box_near)
{
    // Per axis the parameters at the box's low and high side: the smaller
    // is where the ray enters the slab, the larger where it leaves (the
    // low side lies below the high one, and the ray crosses every axis).
    const double(*box)[3] = child->box;
    const double lo0 = (box[0][0] - r.o0) * r.i0, hi0 = (box[1][0] - r.o0) * r.i0;
    const double lo1 = (box[0][1] - r.o1) * r.i1, hi1 = (box[1][1] - r.o1) * r.i1;
    const double lo2 = (box[0][2] - r.o2) * r.i2, hi2 = (box[1][2] - r.o2) * r.i2;
    double near = lo0 < hi0 ? lo0 : hi0, far = lo0 < hi0 ? hi0 : lo0;
    const double near1 = lo1 < hi1 ? lo1 : hi1, far1 = lo1 < hi1 ? hi1 : lo1;
    const double near2 = lo2 < hi2 ? lo2 : hi2, far2 = lo2 < hi2 ? hi2 : lo2;
    near = near1 > near ? near1 : near;
    far = far1 < far ? far1 : far;
    near = near2 > near ? near2 : near;
    far = far2 < far ? far2 : far;
    box_near = near;
    return near <= far && far >= tenter && near < bound;
}

// Builds the nested grid of the walk's current cell when it is due: 1 when
// the walk can enter it. Kept out of the walk's loop: it is met about once
// per nested grid, and inlined (with the lock) it makes the loop's code
// larger and its register use worse.
__attribute__((noinline, cold)) static bool nest_visit(WalkState* s, int L, const WalkCell& w, void** slot,
                                                       uint32_t* list)
{
    cell_save(s, L, w);  // the build reads the cell from the level record
    return build_nested(s, L, slot, list, nest_visits_wanted() <= 0);
}

// Visits the current cell of level L, a non-empty one (bits is its row's
// occupancy): tests its list, or builds its nested grid when it is due, and
// decides whether the walk descends into the nested grid. VISIT_DESCEND
// leaves the nested grid in w.grid and where the ray enters its box in
// box_near; nearest follows the nearest hit so far.
[[gnu::always_inline]] static inline WalkVisit rnd_cell_hits(WalkState* s, const WalkRay& r, WalkCell& w, int L,
                                                             int row, unsigned bits, double& nearest, double& box_near)
{
    VoxelGrid* grid = w.grid;
    void** slot = &grid->cells[grid->row_start[row] + rnd_bit_count[bits & ((1u << w.c0) - 1)]];
    void* entry = slot_load(slot);
    if (!is_grid(entry)) {
        auto* list = static_cast<uint32_t*>(entry);
        bool nested = false;
        if (wants_nested(list, L) && nest_now(grid, slot)) {
            nested = nest_visit(s, L, w, slot, list);
            if (nested)
                entry = slot_load(slot);
        }
        if (!nested) {
            rnd_stats_here->cells_visited++;
            if (test_cell_list(s, r, list))
                return VISIT_STOP;
            nearest = walk_bound(s, r);
        }
    }
    if (!is_grid(entry))
        return VISIT_PASS;
    // The ray meets the nested grid's large objects wherever it crosses the
    // cell; its cells only when it meets their box, before the nearest hit.
    // Otherwise every cell it would cross there is empty, and the walk goes
    // on as past an empty cell.
    const auto* child = static_cast<VoxelGrid*>(entry);
    if (child->large) {
        if (test_large(s, child->large))
            return VISIT_STOP;
        nearest = walk_bound(s, r);
    }
    box_near = w.tenter;
    if (r.box_ok && !meets_box(r, child, w.tenter, nearest, box_near))
        return VISIT_PASS;
    w.grid = const_cast<VoxelGrid*>(child);
    return VISIT_DESCEND;
}

// Descends from the current cell of level L into its nested grid w.grid:
// the enclosing level goes on from this cell when the ray climbs back, and
// the walk starts in the nested grid's cell where the ray entered the
// enclosing cell, or entered the grid's box (at box_near) later.
[[gnu::always_inline]] static inline void walk_descend(WalkState* s, const WalkRay& r, WalkCell& w, int& L,
                                                       double box_near)
{
    VoxelGrid* grid = w.grid;
    cell_save(s, L, w);  // the cell only: the level's grid stays the enclosing one
    L++;
    s->levels_set |= 1u << L;
    // The nested grid's cells before its box are empty: the walk starts
    // there in the cell where the ray enters the box, which lies one unit
    // outside the filled cells (the box is widened by one unit), so it is an
    // empty cell the ray crosses, and from there the walk steps as it would
    // have from the cell border.
    if (box_near > w.tenter)
        w.tenter = box_near;
    const double t = w.tenter;
    const int32_t* io = grid->iorigin;
    const double inv_size = cell_inv[L];
    const int64_t size = cell_int[L];
    const double* du = s->du;
    w.c0 = clamp_cell(((r.o0 + t * du[0]) - io[0]) * inv_size);
    w.c1 = clamp_cell(((r.o1 + t * du[1]) - io[1]) * inv_size);
    w.c2 = clamp_cell(((r.o2 + t * du[2]) - io[2]) * inv_size);
    w.b0 = io[0] + (w.c0 + (r.sg0 > 0 ? 1 : 0)) * size;
    w.b1 = io[1] + (w.c1 + (r.sg1 > 0 ? 1 : 0)) * size;
    w.b2 = io[2] + (w.c2 + (r.sg2 > 0 ? 1 : 0)) * size;
    w.m0 = du[0] != 0.0 ? (static_cast<double>(w.b0) - r.o0) * r.i0 : HUGE_VAL;
    w.m1 = du[1] != 0.0 ? (static_cast<double>(w.b1) - r.o1) * r.i1 : HUGE_VAL;
    w.m2 = du[2] != 0.0 ? (static_cast<double>(w.b2) - r.o2) * r.i2 : HUGE_VAL;
    s->lv[L].grid = grid;
}

// Climbs from level L back to the enclosing level, in the cell the ray has
// just finished there.
[[gnu::always_inline]] static inline void walk_climb(WalkState* s, WalkCell& w, int& L)
{
    L--;
    if (!(s->levels_set & (1u << L))) {
        // The start's cell at this level, as located.
        rnd_walk_boundaries(s, s->lv[L], L, 0.0);
        s->levels_set |= 1u << L;
    }
    cell_load(s, L, w);
}

// Steps the ray on to the next cell of the current level, along the axis
// whose border comes first. STEP_ENDED when that border lies at or beyond
// the nearest hit so far (no later cell can hold a nearer one), STEP_LEFT
// when the ray passes the level's last non-empty cell on that axis (last0..2)
// and so leaves the level's grid; step0..2 move a border by one cell.
[[gnu::always_inline]] static inline WalkStep rnd_walk_step(const WalkRay& r, WalkCell& w, int last0, int last1,
                                                            int last2, int64_t step0, int64_t step1, int64_t step2,
                                                            double nearest)
{
    int a = w.m0 <= w.m1 ? 0 : 1;
    if (w.m2 < (a == 0 ? w.m0 : w.m1))
        a = 2;
    if (a == 0) {
        if (w.m0 >= nearest)
            return STEP_ENDED;
        w.tenter = w.m0;
        w.c0 += r.sg0;
        if (r.sg0 * w.c0 > last0)
            return STEP_LEFT;
        w.b0 += step0;
        w.m0 = (static_cast<double>(w.b0) - r.o0) * r.i0;
    } else if (a == 1) {
        if (w.m1 >= nearest)
            return STEP_ENDED;
        w.tenter = w.m1;
        w.c1 += r.sg1;
        if (r.sg1 * w.c1 > last1)
            return STEP_LEFT;
        w.b1 += step1;
        w.m1 = (static_cast<double>(w.b1) - r.o1) * r.i1;
    } else {
        if (w.m2 >= nearest)
            return STEP_ENDED;
        w.tenter = w.m2;
        w.c2 += r.sg2;
        if (r.sg2 * w.c2 > last2)
            return STEP_LEFT;
        w.b2 += step2;
        w.m2 = (static_cast<double>(w.b2) - r.o2) * r.i2;
    }
    return STEP_MOVED;
}

// Kept out of line: inlined into its caller the loop is slower (its
// registers are shared with the caller's set-up).
__attribute__((noinline)) static int rnd_walk_run(WalkState* s)
{
    if (s->misses)
        return s->hit.object != 0;
    const WalkRay r = walk_ray(s);
    int L = s->level;
    // The walk state of the current level lives in these locals (the
    // helpers that take them are always inlined, so they stay locals the
    // compiler keeps in registers where it can); it goes into the level
    // record only when the walk descends (the enclosing level goes on from
    // there when the ray climbs back) or a nested grid is built from it.
    // Once the walk ends nothing reads the records again.
    WalkCell w;
    cell_load(s, L, w);
    double box_near = 0.0;
    bool visit = true;
    for (;;) {
        const uint8_t* occ = w.grid->occ;
        // Past the last non-empty cell in the direction of travel on any
        // axis, the rest of this grid is empty for the ray: it leaves the
        // level there.
        const int last0 = w.grid->last_cell[r.n0][0], last1 = w.grid->last_cell[r.n1][1],
                  last2 = w.grid->last_cell[r.n2][2];
        const int64_t size = cell_int[L];
        const int64_t step0 = r.sg0 * size, step1 = r.sg1 * size, step2 = r.sg2 * size;
        // When the ray leaves the cell at or beyond the nearest hit so far,
        // no later cell can hold a nearer one.
        double nearest = walk_bound(s, r);
        bool descend = false;
        for (;;) {
            if (visit) {
                const int row = w.c1 + 8 * w.c2;
                const unsigned bits = occ[row];
                if (bits & (1u << w.c0)) {
                    const WalkVisit v = rnd_cell_hits(s, r, w, L, row, bits, nearest, box_near);
                    if (v == VISIT_STOP)
                        return 1;
                    if (v == VISIT_DESCEND) {
                        descend = true;
                        break;
                    }
                }
            }
            visit = true;
            const WalkStep step = rnd_walk_step(r, w, last0, last1, last2, step0, step1, step2, nearest);
            if (step == STEP_ENDED)
                return s->hit.object != 0;
            if (step == STEP_LEFT)
                break;
        }
        if (descend) {
            walk_descend(s, r, w, L, box_near);
            visit = true;
            continue;
        }
        // The ray left this level's grid.
        if (L == 0)
            return s->hit.object != 0;
        walk_climb(s, w, L);
        visit = false;
    }
}

void rnd_ray_locate(WalkState* s, const Vec3* start) { ray_locate(s, start); }
int rnd_ray_setup(WalkState* s, const Vec3* direction) { return ray_setup(s, direction); }
void rnd_walk_levels_init(WalkState* s) { walk_levels_init(s); }
void rnd_ray_start(WalkState* s, int32_t start_object, double limit) { ray_start(s, start_object, limit); }

int rnd_ray_nearest(WalkState* s, int32_t* object)
{
    if (s->stop) {
        *object = s->hit.object;
        return s->result = 1;
    }
    int found = rnd_walk_run(s);
    *object = found ? s->hit.object : 0;
    return s->result = found;
}

// ---- Rays from inside a lone sphere -----------------------------------------------

void rnd_walk_from_sphere(int32_t sphere, const Vec3* start)
{
    RndTracerThread* t = rnd_tracer;
    t->from_sphere = sphere;
    t->from_start = *start;
}

// 1 when no object other than the sphere comes within a margin of it: then
// a ray segment inside the sphere meets no other object.
static bool sphere_is_alone(int32_t number)
{
    if (static_cast<size_t>(number) >= sphere_alone.size())
        return false;
    uint8_t& known = sphere_alone[static_cast<size_t>(number)];
    if (known)
        return known == 1;
    known = 2;
    if (alone_budget < rnd_scene.prim_count)
        return false;
    alone_budget -= rnd_scene.prim_count;
    const RndPrimitive* sp = rnd_scene.prims[number];
    const Vec3& c = rnd_scene.points[sp->sphere.centre];
    const double cx = c.x, cy = c.y, cz = c.z;
    // Far beyond the rounding of hit points and start points near the
    // surface, which is what a segment inside the sphere can reach.
    const double reach =
        sp->sphere.radius * (1.0 + 1e-3) + 1e-5 * (std::fabs(cx) + std::fabs(cy) + std::fabs(cz)) + 1e-6;
    for (int n = 1; n <= rnd_scene.prim_count; n++) {
        const RndPrimitive* p = rnd_scene.prims[n];
        if (n == number || !p || !rnd_isect_table[p->type])
            continue;
        if (p->type == RND_PRIM_SPHERE) {
            const Vec3& m = rnd_scene.points[p->sphere.centre];
            const double dx = m.x - cx, dy = m.y - cy, dz = m.z - cz, r = reach + p->sphere.radius;
            if (dx * dx + dy * dy + dz * dz <= r * r)
                return false;
            continue;
        }
        if (p->type > RND_PRIM_SMOOTH)
            return false;
        // A triangle: the distance from the centre to its bounding box.
        double d2 = 0.0;
        for (int a = 0; a < 3; a++) {
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int k = 0; k < 3; k++) {
                const Vec3& q = rnd_scene.points[p->point[k]];
                const double v = a == 0 ? q.x : (a == 1 ? q.y : q.z);
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            const double x = a == 0 ? cx : (a == 1 ? cy : cz);
            const double gap = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
            d2 += gap * gap;
        }
        if (d2 <= reach * reach)
            return false;
    }
    known = 1;
    return true;
}

void rnd_walk_spheres_prepare()
{
    for (int n = 1; n <= rnd_scene.prim_count && static_cast<size_t>(n) < sphere_alone.size(); n++) {
        const RndPrimitive* p = rnd_scene.prims[n];
        if (p && p->type == RND_PRIM_SPHERE)
            sphere_is_alone(n);
    }
}

// The hit of a ray that starts inside a lone sphere, as the walk finds it:
// the segment up to the sphere's far side lies inside the sphere, where no
// other object comes. 1 with the hit, or -2 when the walk must decide.
static int hit_from_inside(WalkState* s, const Vec3* origin, const Vec3* direction, int32_t excluded, double limit)
{
    const RndTracerThread* t = rnd_tracer;
    const int32_t number = t->from_sphere;
    if (number <= 0 || number == excluded || number > rnd_scene.prim_count ||
        memcmp(origin, &t->from_start, sizeof *origin) != 0)
        return -2;
    const RndPrimitive* sp = rnd_scene.prims[number];
    if (!sp || sp->type != RND_PRIM_SPHERE || !rnd_grid_top())
        return -2;
    // A direction the walk cannot follow is left to it.
    if (!rnd_walkable_direction(direction))
        return -2;
    const Vec3& c = rnd_scene.points[sp->sphere.centre];
    const double dx = static_cast<double>(origin->x) - c.x, dy = static_cast<double>(origin->y) - c.y,
                 dz = static_cast<double>(origin->z) - c.z, r = sp->sphere.radius;
    if (!(dx * dx + dy * dy + dz * dz <= r * r) || !sphere_is_alone(number))
        return -2;
    s->ray.origin = *origin;
    s->ray.dir = *direction;
    s->hit.nearest = limit;
    s->hit.object = 0;
    s->hit.back = 0;
    s->stop = 0;
    if (!rnd_isect_sphere(&s->ray, sp, &s->hit))
        return -2;
    // A shadow ray stops at an opaque sphere, as the walk's list test does.
    s->stop = s->shadow && rnd_stops_shadow(sp);
    return s->result = 1;
}

int rnd_ray_walk(WalkState* s, const Vec3* origin, const Vec3* direction, int32_t excluded, double limit)
{
    if (rnd_tracer->from_sphere) {
        const int inside = hit_from_inside(s, origin, direction, excluded, limit);
        if (inside >= 0)
            return inside;
    }
    s->flags = 0;
    ray_locate(s, origin);
    if (!ray_setup(s, direction))
        return -1;
    walk_levels_init(s);
    ray_start(s, excluded, limit);
    if (s->stop)
        return s->result = 1;
    return s->result = rnd_walk_run(s);
}

int rnd_ray_trace_nearest(WalkState* s, const Vec3* origin, const Vec3* direction, int32_t excluded, double limit)
{
    int found = rnd_ray_walk(s, origin, direction, excluded, limit);
    if (found < 0) {
        s->hit.object = 0;
        return 0;
    }
    return found;
}
