// The line loop of a frame, on one thread or on a pool of threads.
//
// The lines of a picture are traced by as many threads as the process has
// cores to run on, or as QVL3_THREADS says (1 to 64). The main thread hands the lines
// out in order, writes the finished lines in order, runs the message pump
// and the status line and stops the frame on a stop request; the picture and
// the statistics are the same for every number of threads. With one thread
// the main thread traces every line itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/vec.h"

// One frame's line loop: the picture's size and view, what is wanted per
// line, and where the finished lines go.
struct RndLineLoop {
    int width, height;
    int start_line;  // first line traced (a continued picture starts later)
    Vec3 eye, origin, hspan, vspan;
    bool antialias;
    bool distances;  // each line's distances for the depth map
    // Takes line y's output rows (and the distances when wanted), on the
    // main thread, line after line: false when the line could not be
    // written, which ends the loop.
    bool (*write)(void* user, int y, uint8_t* const rows[3], const float* distances);
    void* user;
    char* status;  // the status line text, "Zeile : ..."
    size_t status_size;
};

enum RndLoopEnd {
    RND_LOOP_DONE,       // every line written
    RND_LOOP_STOPPED,    // a stop request ended it
    RND_LOOP_FAILED,     // a line could not be written
    RND_LOOP_NO_MEMORY,  // memory ran out for the lines in flight or a thread's tables
};

// A test hook: the pre-pass of line n (1 = first) gets no memory, as when
// its tables cannot grow; 0, the default, for none.
extern int rnd_line_no_memory_at;
// A test hook: an allocation made while line n is traced fails with
// std::bad_alloc, on whichever thread traces it; 0, the default, for none.
extern int rnd_line_bad_alloc_at;

// Runs the line loop with the given number of threads (1: on the calling
// thread alone). The pre-pass, the grids and the antialiasing's settings
// must be set up for the frame.
RndLoopEnd rnd_line_loop(const RndLineLoop& loop, int threads);
