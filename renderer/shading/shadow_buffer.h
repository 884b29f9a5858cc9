// Shadow buffers: per light, the objects seen from it, sorted by direction.
//
// Most shadow segments of a frame reach their light unblocked, and proving
// that by walking the grid from the lit point to the light is the largest
// part of a frame's work. A shadow buffer looks at the scene from a point
// light: six faces of a cube around it, each cut into cells of directions,
// each cell listing (nearest first) the objects that lie in its directions.
// A segment from a point to the light runs along one direction; when none of
// the objects listed there meets it, none in the scene does, and the walk is
// not needed; nor when an opaque one meets it well inside. Otherwise the
// walk decides as before: the buffer never changes a result, only spares
// walks.
#pragma once

#include <cstdint>

#include "base/vec.h"

struct RndLight;

// Builds the buffers of the scene's lights for a frame of that many pixels
// (the grid and the triangle set-up exist). A frame of fewer than two pixels
// an object gets none, nor does a light whose buffer would grow far beyond its
// objects' count, nor any without memory: their segments are walked.
void rnd_shadow_buffers_build(int64_t pixels);
void rnd_shadow_buffers_free();

// What the light's buffer knows of the segment from start along to_light
// (parameters above the hit epsilon and below 1), as the intersection
// routines decide, `excluded` left out: 1 no object meets it; -1 an opaque
// object (*blocker) meets it clear of both ends, so that at most its
// transparency gets through; 0 the walk must decide (or the light has no
// buffer).
int rnd_shadow_buffer_query(const RndLight* light, const Vec3* start, const Vec3* to_light, int32_t excluded,
                            int32_t* blocker);

// Off: every segment is walked (the tests compare both).
extern int rnd_shadow_buffers_on;
