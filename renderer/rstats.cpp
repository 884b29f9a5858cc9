// Statistics counters of the tracer.
#include "renderer/rstats.h"

#include <cstring>

// Tracing code counts through rnd_stats_here, and rnd_stats holds the totals. A thread with
// counters of its own has them merged by rnd_stats_add.
RndStats rnd_stats;
// Every thread starts out pointing at the shared totals.
thread_local constinit RndStats* rnd_stats_here = &rnd_stats;

void rnd_stats_clear() { memset(&rnd_stats, 0, sizeof rnd_stats); }

void rnd_stats_add(RndStats* into, const RndStats& from)
{
    // A new counter in RndStats needs its own line here, or the counts of tracing threads are
    // lost.
    into->primary_rays += from.primary_rays;
    into->primary_hits += from.primary_hits;
    into->aa_rays += from.aa_rays;
    into->aa_marked += from.aa_marked;
    into->span_tests += from.span_tests;
    into->secondary_rays += from.secondary_rays;
    into->shadow_rays += from.shadow_rays;
    into->triangle_tests += from.triangle_tests;
    into->sphere_tests += from.sphere_tests;
    into->cells_visited += from.cells_visited;
    into->grids_built += from.grids_built;
    into->lists_stored += from.lists_stored;
    into->lists_shared += from.lists_shared;
    into->objects_stored += from.objects_stored;
    for (int i = 0; i < 5; i++)
        into->cells_per_level[i] += from.cells_per_level[i];
    for (int i = 0; i < 50; i++)
        into->list_histogram[i] += from.list_histogram[i];
    into->grid_bytes += from.grid_bytes;
    // A high mark is not a sum: 300 and 500 give 500.
    if (from.store_high > into->store_high)
        into->store_high = from.store_high;
}
