// What one tracing thread owns while it traces.
//
// A frame's lines can be traced by several threads at once. Everything a ray
// changes while it is traced (the walk's mailboxes and ray numbers, the
// last located cells, the sphere a ray starts in, the lights' last
// blockers, the line tracer's and the antialiasing's scratch rows, the
// level and pass-through chain of the shading) lives in one record per
// thread; the scene, the grids and the frame's settings are shared and only
// read while the lines are traced (nested grids built on demand are built
// under a lock, see walk/nest.cpp).
//
// rnd_tracer names the calling thread's record: the main thread's, which
// every program and test that traces on one thread uses, or a line
// worker's own for the length of a frame. rnd_frame_thread_count says how
// many threads trace a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec.h"

// The levels of the voxel grid: 0 (top) to 4 (renderer/walk/grid.h).
constexpr int RND_GRID_LEVELS = 5;
struct VoxelGrid;
struct RndAaState;  // antialias.cpp

// The grids and cells of the last point a walk located (see traverse.cpp).
struct RndLocated {
    const VoxelGrid* top;
    uint32_t serial;
    int level;
    const VoxelGrid* grid[RND_GRID_LEVELS];
    int32_t cell[RND_GRID_LEVELS][3];
};

struct RndTracerThread {
    // Only the main thread runs the program's message pump; a line worker's
    // rays never do.
    bool pumps = true;
    // The walk: one mailbox per object (the number of the ray that tested
    // it last) and the ray numbers.
    uint32_t* mailbox = nullptr;
    int mailbox_size = 0;
    bool mailbox_large = false;
    uint32_t ray_counter = 0;
    RndLocated located = {nullptr, 0, 0, {}, {}};
    // The sphere the next ray starts from, and its start point.
    int32_t from_sphere = 0;
    Vec3 from_start = {0, 0, 0};
    // Lighting: per light the opaque object that blocked it last, and the
    // one that ended the last shadow segment.
    std::vector<int32_t> light_blocker;
    int32_t segment_blocker = 0;
    // Shading: rays counted towards the message pump, the length of the
    // current chain of pass-through surfaces, the level being shaded.
    uint16_t ray_counter16 = 0;
    int pass_chain = 0;
    int cur_level = 0;
    // The line tracer's rows and whether it traces antialiasing sub-rays.
    double* px_t = nullptr;
    int32_t* px_object = nullptr;
    uint8_t* px_back = nullptr;
    int px_size = 0;
    int aa_active = 0;
    // The antialiasing's buffers, while a frame antialiases.
    RndAaState* aa = nullptr;
};

extern RndTracerThread rnd_main_tracer;
extern thread_local constinit RndTracerThread* rnd_tracer;

// Forgets what a thread's rays left for the rays after them (the lights'
// blockers, the sphere of the last start): a line then traces the same
// whichever thread traced the lines before it.
void rnd_tracer_line_start();

// The number of threads QVL3_THREADS asks for: a whole number from 1 up
// (more than 64 gives 64); anything else (none, empty, 0, negative, not a
// number) gives the number of cores the process may run on, at most 64.
int rnd_threads_from(const char* text);
// The threads a frame is traced by now (QVL3_THREADS read anew).
int rnd_frame_thread_count();
