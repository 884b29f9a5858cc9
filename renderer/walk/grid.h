// The voxel grid: the scene's primitives sorted into nested 8 x 8 x 8 grids.
//
// The top grid covers the scene cube; a crowded cell receives a nested grid
// of its own, built when a ray first reaches it (by shadow rays only after
// several have passed), down to level 4. Inside the
// grid all positions are integer units: the scene cube is 2^26 units wide,
// so every cell border is exact. Object lists are packed runs of 32-bit
// words; identical short lists of one grid are stored once. A list with a
// header word has the box of its objects' boxes (rnd_grid_object_box) in
// the RND_LIST_BOX_WORDS words before it.
#pragma once

#include <array>
#include <cstdint>

#include "base/vec.h"
#include "renderer/tracer_thread.h"

constexpr int32_t RND_GRID_UNITS = 1 << 26;
constexpr int RND_GRID_SHIFT[RND_GRID_LEVELS] = {23, 20, 17, 14, 11};

// Packed object list words.
constexpr uint32_t RND_LIST_LAST = 0x80000000u;     // last word of a list
constexpr uint32_t RND_LIST_RUN = 0x40000000u;      // first word of a run; the next word is its end
constexpr uint32_t RND_LIST_HEADER = 0x20000000u;   // header word: weighted count
constexpr uint32_t RND_LIST_NO_NEST = 0x10000000u;  // header: a nested grid may not nest further
constexpr uint32_t RND_LIST_COUNT = 0x00FFFFFFu;    // count bits of a header
constexpr uint32_t RND_LIST_NUMBER = 0x0FFFFFFFu;   // object number bits
constexpr int32_t RND_GRID_MAX_OBJECTS = 0x0FFFFFFF;
constexpr int RND_LIST_BOX_WORDS = 3;  // six 16-bit box values

struct VoxelGrid {
    int32_t zero;        // always 0: tells a grid from a packed list
    int32_t level;       // 0 = top
    float origin[3];     // cube origin
    float side;          // cube side
    int32_t iorigin[3];  // integer origin
    int32_t iside;       // integer side (2^26 at the top)
    uint32_t* large;     // packed list of large objects, or null
    uint16_t layer[8];   // non-empty cells in layers 0..z
    uint8_t occ[64];     // byte y + 8 z, bit x: cell (x, y, z) not empty
    void** cells;        // one pointer per non-empty cell, in cell order
    int32_t lowest;      // lowest object number
    int32_t list16;      // always 0: lists hold 32-bit words
    uint32_t* block;     // the packed lists owned by the grid
    int32_t block_bytes;
    uint16_t row_start[64];  // non-empty cells before row y + 8 z (from the layer counts and bit counts)
    // Per direction of travel (0 rising, 1 falling) and axis: the highest
    // index of a non-empty cell, or minus the lowest. A ray moving with sign
    // s whose cell index c has s * c above it meets nothing more in this grid.
    int8_t last_cell[2][3];
    uint8_t* visits;  // per non-empty cell: rays that tested its list directly
    // The box of the non-empty cells in units, widened by one unit on every
    // side: box[0] the low corner, box[1] the high one (the low corner lies
    // above the high one when no cell is filled). A ray that misses it
    // crosses only empty cells of this grid.
    double box[2][3];
};

// A crowded cell met by a ray gets its nested grid only after this many rays
// have tested its list directly: most such cells are crossed by a few rays
// only (shadow rays, mirror and refraction rays), and building a grid costs
// as much as dozens of direct tests.
extern int rnd_grid_nest_visits;
// While a frame is rendered: the visits for its size. In a small frame the
// crowded cells' direct tests are a large part of the whole frame and the
// grids built early serve every later ray, so they nest sooner:
// rnd_grid_nest_visits times pixels / (1024 x 768), at least half and at
// most once (measured: 320 x 240 frames of 10k-60k triangles take a third
// less time than with four times the visits, larger frames are unchanged).
// Width 0 ends the frame: rnd_grid_nest_visits itself holds again.
void rnd_grid_nest_frame(int width, int height);

// Thresholds and limits set by rnd_grid_init.
extern int rnd_grid_threshold[RND_GRID_LEVELS];  // nested grid when the weighted count exceeds it
extern int rnd_grid_cell_limit;                  // cells per object before it counts as large

// 1, or 0 without memory. Once per loaded scene.
int rnd_grid_init();
void rnd_grid_release();
// The top grid, built on first use; null when it cannot be built (the error
// text is "kein Speicher" then).
VoxelGrid* rnd_grid_top();
// Builds one grid over the cube for the objects of the packed list. 1 with
// the grid in *result, or 0.
int rnd_grid_build(const Vec3* cube_min, const Vec3* cube_max, const uint32_t* list, int level, VoxelGrid** result,
                   const int32_t iorigin[3], int32_t iside, int nesting);

// Seconds spent building grids since rnd_grid_init, nested grids included.
extern double rnd_grid_build_seconds;

// Changes whenever the scene's grids are built anew or released, so that
// a grid remembered elsewhere can be checked for being still the scene's.
extern uint32_t rnd_grid_serial;

// The box of every object of the scene that a ray can hit, in units, widened
// far beyond the rounding of hit points: [0] the low corner, [1] the high
// one. A ray that leaves it meets nothing more. Set with the top grid; it
// spans everything when the objects' boxes are not known.
extern double rnd_grid_reach[2][3];

// Per object number the object's box for the walk, in steps of
// RND_OBJECT_BOX_STEP units counted from RND_OBJECT_BOX_BASE steps below the
// scene cube: low x, low y, high x, high y, low z, high z. Each side lies
// outside the object by more than the rounding of the object's hit points
// (its plane and edges are kept in floats) can ever move them, so a ray
// that misses the box cannot hit the object. Spheres and objects of other
// kinds span the whole range. Set with the top grid; null when a box does
// not fit the range.
constexpr double RND_OBJECT_BOX_STEP = 2048.0;
constexpr int RND_OBJECT_BOX_BASE = 64;
extern const uint16_t (*rnd_grid_object_box)[6];

// Number of set bits of every byte value.
extern const std::array<uint8_t, 256> rnd_bit_count;

// The pointer slot of cell (x, y, z) of a grid, or null for an empty cell:
// the cells before it in cell order, counted from the occupancy set.
inline void** rnd_grid_cell_entry(const VoxelGrid* grid, int x, int y, int z)
{
    const int row = y + 8 * z;
    const unsigned bits = grid->occ[row];
    if (!(bits & (1u << x)))
        return nullptr;
    return &grid->cells[grid->row_start[row] + rnd_bit_count[bits & ((1u << x) - 1)]];
}

// List storage: 32-bit entries in blocks of 16384.
int rnd_grid_store_put(int64_t index, int32_t value);
int64_t rnd_grid_store_get(int64_t index);
void rnd_grid_store_trim(int64_t count);

// Integer-unit conversion of the scene cube.
extern Vec3 rnd_grid_min;      // scene cube minimum
extern double rnd_grid_scale;  // units per scene unit (2^26 / side)

// The runs of a packed list in order (first and last object number; a
// single number is a run of one) through fn until it returns true: 1 when
// it did (the rest of the list is not visited), 0 after the whole list.
template <typename Fn>
inline int rnd_list_runs(const uint32_t* list, Fn fn)
{
    const uint32_t* w = list;
    if (*w & RND_LIST_HEADER) {
        if (*w & RND_LIST_LAST)
            return 0;
        w++;
    }
    for (;;) {
        const uint32_t word = *w;
        if (word & RND_LIST_RUN) {
            const uint32_t last_word = w[1];
            if (fn(word & RND_LIST_NUMBER, last_word & RND_LIST_NUMBER))
                return 1;
            if (last_word & RND_LIST_LAST)
                return 0;
            w += 2;
        } else {
            if (fn(word & RND_LIST_NUMBER, word & RND_LIST_NUMBER))
                return 1;
            if (word & RND_LIST_LAST)
                return 0;
            w++;
        }
    }
}

// The object numbers of a packed list in order through fn until it returns
// true: 1 when it did, 0 after the whole list.
template <typename Fn>
inline int rnd_list_until(const uint32_t* list, Fn fn)
{
    return rnd_list_runs(list, [&](uint32_t first, uint32_t last) {
        for (uint32_t n = first; n <= last; n++)
            if (fn(static_cast<int32_t>(n)))
                return true;
        return false;
    });
}

// The object numbers of a packed list, in order, through fn.
template <typename Fn>
inline void rnd_list_each(const uint32_t* list, Fn fn)
{
    rnd_list_until(list, [&](int32_t n) {
        fn(n);
        return false;
    });
}
