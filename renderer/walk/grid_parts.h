// What the voxel grid's files share among themselves and nothing outside
// them uses: the list storage and the packed area the build writes into
// (grid_store.cpp), the build's tables and the kept object boxes that the
// set-up frees and reads (grid_build.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/pool.h"
#include "renderer/walk/grid.h"

// ---- List storage and packed area (grid_store.cpp) -------------------------------

constexpr int64_t STORE_BLOCK = 16384;  // entries of 65536 bytes
extern size_t store_count, store_cap;
extern int64_t store_writes;
extern bool store_large_first;
void store_blocks_release();
int store_grow(size_t block);

extern uint32_t* packed;
extern int64_t packed_n, packed_cap;
void share_reset();
int64_t liste_in_ram(const int32_t* numbers, int n, int marked, int weighted, int level, int nesting);

// ---- The build's tables and kept boxes (grid_build.cpp) --------------------------

extern std::vector<int32_t> large_objs;
extern std::vector<uint64_t> large_bits;
extern size_t work_bytes;
void work_release();
// Grid cells and packed lists of the scene's grids.
extern RndArena grid_arena;
constexpr size_t ARENA_KEEP = size_t{64} << 20;

// The integer boxes of the scene's objects, worked out the first time a build
// meets each object and shared by every later build of the scene. They are
// kept at the resolution of the finest cells, 2^BOX_SHIFT units, which
// gives the same cell ranges in every grid whose cells are that size or
// larger and whose origin lies on a cell border: 12 bytes per object
// instead of 24, a megabyte less of fresh pages for a large scene. Each
// value is (units >> BOX_SHIFT) + 2, from 1 up to 32770.
constexpr int BOX_SHIFT = RND_GRID_SHIFT[RND_GRID_LEVELS - 1];
extern uint8_t* box_known;
extern uint16_t (*box_cache)[6];
extern int box_cache_size;
void box_cache_alloc(int count);
