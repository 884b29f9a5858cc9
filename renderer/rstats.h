// Statistics counters of the tracer: rays by kind and object tests.
//
// The counters only ever grow during a render; rnd_stats_clear starts them
// anew. The benchmark and the status text read them by name.
#pragma once

#include <cstdint>
#include <cstdio>

struct RndStats {
    uint64_t primary_rays;    // pixels of the line tracer (hit or not)
    uint64_t primary_hits;    // pixels whose primary ray hit something
    uint64_t aa_rays;         // antialiasing sub-rays of the line tracer
    uint64_t aa_marked;       // pixels marked by the antialiasing
    uint64_t span_tests;      // object tests of the line tracer
    uint64_t secondary_rays;  // mirror, refraction and continuing rays
    uint64_t shadow_rays;     // shadow segments (each restart counted)
    uint64_t triangle_tests;  // ray-triangle tests in the grid walk
    uint64_t sphere_tests;    // ray-sphere tests in the grid walk
    uint64_t cells_visited;   // occupied cells whose list was tested
    uint64_t grids_built;     // top and nested grids
    uint64_t lists_stored;    // packed lists written
    uint64_t lists_shared;    // lists found in the sharing table
    uint64_t objects_stored;  // object entries of all packed lists
    uint64_t cells_per_level[5];
    uint64_t list_histogram[50];  // lists by weighted count (up to 49)
    uint64_t grid_bytes;          // memory taken by grid records and lists
    int64_t store_high;           // highest list-storage index reached
};

extern RndStats rnd_stats;
// The counters the calling thread adds to: rnd_stats itself, or while a
// frame is traced by several threads each tracing thread's own, which the
// frame adds into rnd_stats when its lines are done.
extern thread_local constinit RndStats* rnd_stats_here;
void rnd_stats_clear();
// Adds the counters of from into into (the highest storage index is the
// larger of both).
void rnd_stats_add(RndStats* into, const RndStats& from);
