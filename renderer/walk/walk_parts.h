// What the walk's files share among themselves and nothing outside them
// uses: reading a cell's slot, telling a grid from a list, and the nested
// grids of crowded cells (nest.cpp) that the walk asks for.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "renderer/walk/grid.h"
#include "renderer/walk/traverse.h"

// A cell's slot as another thread may be replacing it: a list that becomes
// a nested grid is published with the grid complete.
static inline void* slot_load(void* const* slot)
{
    return std::atomic_ref<void*>(*const_cast<void**>(slot)).load(std::memory_order_acquire);
}

static inline bool is_grid(const void* entry) { return *static_cast<const int32_t*>(entry) == 0; }

// 1 when the cell's list asks for a nested grid at this level.
static inline bool wants_nested(const uint32_t* list, int level)
{
    const uint32_t w0 = std::atomic_ref<uint32_t>(*const_cast<uint32_t*>(list)).load(std::memory_order_relaxed);
    return (w0 & RND_LIST_HEADER) && level < RND_GRID_LEVELS - 1 &&
           static_cast<int>(w0 & RND_LIST_COUNT) > rnd_grid_threshold[level];
}

// Builds a nested grid for the cell of the slot: 1 when the walk can enter it
// (nest.cpp).
int build_nested(WalkState* s, int level, void** slot, uint32_t* list, bool first_visit);
// The visits a crowded cell waits for in this frame, or -1 outside a frame
// (nest.cpp).
extern int frame_nest_visits;
