// Scanline pixel tracer: the primary rays of one picture line.
//
// The line's span entries (from the pre-pass) are tested farthest first,
// each over the pixels its column interval covers, with a direct plane or
// sphere test; every pixel's first hit is then shaded, and a pixel without
// a hit shows the background.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vec.h"
#include "renderer/walk/prepass.h"

// Per-pixel scratch of the line tracer, sized once per frame.
int rnd_scanline_alloc(int pixels);
void rnd_scanline_free();

// Nearest objects of the pixels: object numbers (0 none), parameters and
// back-face flags in the scratch rows. The columns of pixel i lie at
// x0 + i x step (sub-sample units of the spans).
int rnd_line_first_hits(std::vector<RndSpan>* spans, const Vec3* directions, int pixels, double x0, double step);
// Shades a pixel's first hit at level 0: 0 for object 0.
int rnd_shade_first_hit(const Vec3* direction, double t, int32_t object, int back, float colour[3], float weight,
                        int32_t* material_out, float* distance_out);
// Traces one line into the three byte rows, the material numbers, the
// object numbers and (with the depth map on) the distances.
int rnd_trace_line(double line, std::vector<RndSpan>* spans, const Vec3* directions, int pixels, double x0, double step,
                   uint8_t* red, uint8_t* green, uint8_t* blue, float weight, int32_t* materials, int32_t* objects,
                   float* distances);

// A colour channel as a pixel byte: value x 256 truncated, 255 at most.
inline uint8_t rnd_channel_byte(float value)
{
    float v = value * 256.0f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}
