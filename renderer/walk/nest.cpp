// Grid traversal: the nested grids of crowded cells, built when the walk
// reaches them or all at once.
#include "renderer/walk/traverse.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "renderer/pool.h"
#include "renderer/rstats.h"
#include "renderer/scene/store.h"
#include "renderer/tracer_thread.h"
#include "renderer/walk/walk_parts.h"

// Nested grids built while several threads walk the grids are built one at
// a time: the builder's tables are shared.
static std::mutex nest_lock;

// Builds a nested grid of level + 1 for cell (cx, cy, cz) of the parent,
// whose slot holds the list: 1 when the slot now leads to the new grid.
static int nest_cell(const VoxelGrid* parent, int level, int cx, int cy, int cz, void** slot, uint32_t* list)
{
    int32_t iside = parent->iside / 8;
    const int cell[3] = {cx, cy, cz};
    int32_t iorigin[3];
    for (int a = 0; a < 3; a++)
        iorigin[a] = parent->iorigin[a] + cell[a] * iside;
    // The world cube of the cell, from its exact integer position.
    double unit = 1.0 / rnd_grid_scale;
    Vec3 lo = {static_cast<float>(rnd_grid_min.x + iorigin[0] * unit),
               static_cast<float>(rnd_grid_min.y + iorigin[1] * unit),
               static_cast<float>(rnd_grid_min.z + iorigin[2] * unit)};
    Vec3 hi = {static_cast<float>(rnd_grid_min.x + (iorigin[0] + iside) * unit),
               static_cast<float>(rnd_grid_min.y + (iorigin[1] + iside) * unit),
               static_cast<float>(rnd_grid_min.z + (iorigin[2] + iside) * unit)};
    // Keep the cube a cube: the cell side is the same on every axis.
    hi.y = static_cast<float>(lo.y + (hi.x - lo.x));
    hi.z = static_cast<float>(lo.z + (hi.x - lo.x));
    VoxelGrid* child = nullptr;
    int nesting = !(list[0] & RND_LIST_NO_NEST);
    if (rnd_grid_build(&lo, &hi, list, level + 1, &child, iorigin, iside, nesting) && child) {
        std::atomic_ref<void*>(*slot).store(child, std::memory_order_release);
        return 1;
    }
    // Never tried again.
    std::atomic_ref<uint32_t>(list[0]).store(RND_LIST_HEADER, std::memory_order_relaxed);
    return 0;
}

// Builds a nested grid for the cell of the slot: 1 when the walk can enter it.
// Another thread may have built it (or failed to) since the walk looked.
// While another thread builds, the walk tests the cell's list instead (the
// same objects, see nest_now) and asks again at the next visit, rather than
// wait; only when every cell is to be nested at its first visit does it wait,
// so that no ray ever tests a list of a crowded cell.
int build_nested(WalkState* s, int level, void** slot, uint32_t* list, bool first_visit)
{
    const RndWalkLevel& lv = s->lv[level];
    std::unique_lock<std::mutex> hold(nest_lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        if (!first_visit)
            return 0;
        hold.lock();
    }
    if (is_grid(slot_load(slot)))
        return 1;
    if (!wants_nested(list, level))
        return 0;
    return nest_cell(lv.grid, level, lv.cell[0], lv.cell[1], lv.cell[2], slot, list);
}

// Builds the nested grids of the grid's crowded cells, and theirs in turn,
// down to level deepest.
static void nest_all(VoxelGrid* grid, int level, int deepest)
{
    if (level >= deepest)
        return;
    for (int z = 0; z < 8; z++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                void** slot = rnd_grid_cell_entry(grid, x, y, z);
                if (!slot)
                    continue;
                if (!is_grid(*slot)) {
                    auto* list = static_cast<uint32_t*>(*slot);
                    if (!wants_nested(list, level) || !nest_cell(grid, level, x, y, z, slot, list))
                        continue;
                }
                nest_all(static_cast<VoxelGrid*>(*slot), level + 1, deepest);
            }
}

void rnd_grid_nest_all(int deepest)
{
    VoxelGrid* top = rnd_grid_top();
    if (top)
        nest_all(top, 0, deepest < RND_GRID_LEVELS ? deepest : RND_GRID_LEVELS - 1);
}

int frame_nest_visits = -1;  // the frame's visits, or -1 outside a frame

void rnd_grid_nest_frame(int width, int height)
{
    if (width <= 0 || height <= 0) {
        frame_nest_visits = -1;
        return;
    }
    double factor = static_cast<double>(width) * height / (1024.0 * 768.0);
    factor = factor < 0.5 ? 0.5 : (factor > 1.0 ? 1.0 : factor);
    const double visits = std::round(rnd_grid_nest_visits * factor);
    frame_nest_visits = visits > 255.0 ? 255 : static_cast<int>(visits);
}
