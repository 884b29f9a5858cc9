// Walking a ray through the voxel grid.
//
// A ray is located at its start point, set up from its direction, started
// (large-object lists of the grids around the start), and then walked cell
// by cell in the order it meets them, descending into nested grids (built
// on demand) and climbing back out, until the nearest hit inside the cells
// visited is known or the ray leaves the top grid. A ray that starts outside
// the scene cube is clipped to the cube and enters at the clipped point.
//
// The walk steps in the integer units of the grid: every cell border is an
// exact integer, and the ray parameter at each border is computed afresh
// from it, so the walk never drifts.
//
// Several threads may walk the grids at once, each with its own mailboxes
// (renderer/tracer_thread.h). A nested grid built on demand is built under
// a lock and published in its cell complete; the grid is the same
// whichever ray asks for it. Which rays tested the cell's list directly
// before it was built depends on the order the threads came in, so the
// walk's counters (cells visited, objects tested) may differ a little from
// run to run, never a hit.
#pragma once

#include <cmath>
#include <cstdint>

#include "renderer/frame_state.h"
#include "renderer/walk/grid.h"
#include "renderer/walk/intersect.h"
#include "renderer/scene/store.h"

struct RndWalkLevel {
    VoxelGrid* grid;
    int32_t cell[3];   // 0..7
    int64_t bound[3];  // next cell border per axis in the direction of travel (units)
    double tmax[3];    // ray parameter at those borders
    double tenter;     // ray parameter where the ray entered the cell
};

struct WalkState {
    int32_t result;       // of the last walk: 1 hit, 0 none
    int32_t flags;        // 1 start point set, 2 direction set up, 4 no zero component
    int16_t sign[3];      // 1 for a component >= 0, else -1
    int32_t level;        // current (deepest) level
    uint32_t levels_set;  // bit per level whose cell borders are set
    int32_t outside;      // the start point lies outside the scene cube
    int32_t misses;       // the ray misses the scene cube altogether
    int32_t shadow;       // a shadow ray: stops at the first opaque object
    int32_t stop;         // a shadow ray met an opaque object
    RndRay ray;           // start point and direction (scene units)
    double ou[3];         // start point in units
    double du[3];         // direction in units
    double inv[3];        // 1 / du (0 for a zero component)
    RndWalkLevel lv[RND_GRID_LEVELS];
    RndHitState hit;
    uint32_t ray_number;
    uint32_t* mailbox;  // the walking thread's mailboxes
};

// 1 when the walk can follow the direction: its largest component lies
// between 1e-5 and 1e11.
inline bool rnd_walkable_direction(const Vec3* d)
{
    const double ax = std::fabs(d->x), ay = std::fabs(d->y), az = std::fabs(d->z);
    const double big = ay >= ax ? (az >= ay ? az : ay) : (az >= ax ? az : ax);
    return big >= 1e-5 && !(big > 1e11);
}

// 1 for an object of a plain material that stops a shadow ray at once.
inline bool rnd_stops_shadow(const RndPrimitive* prim)
{
    return prim->material >= 0 && prim->material < RND_MEDIUM_BASE && prim->material < rnd_scene.material_count &&
           rnd_scene.materials[prim->material].factors[2] < 0.05f;
}

// Per-scene tables: the per-object mailboxes (the calling thread's) and
// what is known of the spheres. 1, or 0 without memory.
int rnd_trace_tables();
void rnd_trace_tables_free();
// The calling thread's mailboxes alone, sized for the scene and cleared (a
// line worker's, for its frame). 1, or 0 without memory.
int rnd_walk_thread_tables();
void rnd_walk_thread_free();
// Decides for every sphere of the scene, in number order, whether a ray
// starting inside it can be answered without a walk: then the frame's
// threads only read that table, and what they find does not depend on
// which of them asked first.
void rnd_walk_spheres_prepare();

// Sets the start point and finds the nested grids around it.
void rnd_ray_locate(WalkState* state, const Vec3* start);
// Sets the direction; 0 when the ray cannot be walked (its dominant
// component is below 1e-5 or above 1e11).
int rnd_ray_setup(WalkState* state, const Vec3* direction);
// Sets the cell borders of every level around the start point (or the
// point where the ray enters the scene cube).
void rnd_walk_levels_init(WalkState* state);
// Begins a ray: fresh ray number, hit state cleared, the start object
// excluded, nearest distance = limit; tests the large-object lists of the
// grids around the start.
void rnd_ray_start(WalkState* state, int32_t start_object, double limit);
// Walks the ray: 1 with the nearest object, or 0.
int rnd_ray_nearest(WalkState* state, int32_t* object);

// Convenience: locate, set up, init, start and walk in one call. 1 with the
// hit in state->hit, 0 for no hit (or a ray that cannot be walked).
// Builds, in one pass before any ray, the nested grids down to level deepest
// that the walk would otherwise build on demand when a ray first reaches
// their cell. Deeper grids are still built on demand.
void rnd_grid_nest_all(int deepest);
// The level down to which a frame builds its nested grids before the first
// line: the grids of the top grid's crowded cells are met by nearly every
// frame, deeper ones only where rays go.
constexpr int RND_NEST_BEFORE_LINES = 1;

int rnd_ray_trace_nearest(WalkState* state, const Vec3* origin, const Vec3* direction, int32_t excluded, double limit);
// The same steps for a ray whose caller tells an unwalkable direction from
// a miss: -1 when the direction cannot be walked, else 1 with the nearest
// object in state->hit (a shadow ray: an opaque one on the segment), or 0.
int rnd_ray_walk(WalkState* state, const Vec3* origin, const Vec3* direction, int32_t excluded, double limit);

// Notes the sphere a ray starts from (rnd_trace_ray_start moves the start
// into or off its surface) and that start point. A walk from that point
// while it lies inside the sphere, when no other object comes near the
// sphere, meets the sphere's far side first: it is found without walking.
void rnd_walk_from_sphere(int32_t sphere, const Vec3* start);

// Geometric normal of an object at a point (sphere: (p - centre) / radius).
void rnd_geom_normal(int32_t object, const Vec3* point, Vec3* normal);
// 1 when added (or ignored on a full list... returns 0 then).
int rnd_inside_add(InsideList* list, int32_t body);
void rnd_inside_remove(InsideList* list, int32_t body);
// Adds the body when the direction leaves the surface along its normal
// (d . n > 0), else removes it. *result = 1 when the list is not empty.
void rnd_inside_cross(InsideList* list, int32_t object, int32_t body, const Vec3* point, const Vec3* direction,
                      int* result);
