// Adaptive antialiasing: the newly traced line and the line before it give
// the output line. Pixel pairs whose contrast exceeds the threshold
// (MAX_ANTIAL) are averaged over their 2 x 2 block (levels 1 and 2) or
// supersampled with k x k sub-rays (level 3; k = 3 for a requested
// level 4); the rest is copied.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec.h"

// Buffers for a frame of that width, sized for the pre-pass candidates.
// 1, or 0 when memory runs out.
int rnd_aa_alloc(int width);
void rnd_aa_free();
// View of the frame: eye, lower left view point, spans and height.
void rnd_aa_view(const Vec3* eye, const Vec3* origin, const Vec3* hspan, const Vec3* vspan, int height);
// The rows of a line pair: the traced line y and line y - 1 (colours and
// the object first hit per pixel), and the output rows of line y.
struct RndAaRows {
    int width;
    const uint8_t* cur[3];
    const uint8_t* prev[3];
    const int32_t* cur_objects;
    const int32_t* prev_objects;
    uint8_t* out[3];
};

// The buffers and the view are the calling thread's (each thread that
// traces a frame's lines has its own).
//
// Marks the pixels of the current line pair:
// 0 copy, 1 average, 2 supersample. Returns the number of marked pixels.
int rnd_aa_mark(const uint8_t* const cur[3], const uint8_t* const prev[3], const int32_t* cur_objects,
                const int32_t* prev_objects, int width, int threshold, int mark, uint8_t* marks);
// Length of the run of equal marks from x (up to the width).
int rnd_aa_run_length(const uint8_t* marks, int x, int width);
// Fills the output rows of line y (y >= 2) from the current and previous
// lines; active and prev_active are the pre-pass candidates of both lines.
void rnd_aa_line(int y, const RndAaRows& rows, const std::vector<int32_t>* active,
                 const std::vector<int32_t>* prev_active);
// Sums of the k x k sub-samples of pixels x0..x1 of line y.
void rnd_aa_supersample_run(int y, int x0, int x1, const std::vector<int32_t>* active,
                            const std::vector<int32_t>* prev_active);
