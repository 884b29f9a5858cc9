// Shadow buffers: per light, the objects seen from it, sorted by direction.
//
// Most shadow segments of a frame reach their light unblocked, and proving
// that by walking the grid from the lit point to the light is the largest
// part of a frame's work. A shadow buffer looks at the scene from a point
// light: six faces of a cube around it, each cut into cells of directions,
// each cell listing (nearest first) the objects that lie in its directions.
// A segment from a point to the light runs along one direction; when none of
// the objects listed there meets it, none in the scene does, and the walk is
// not needed. When one does, the walk decides as before: the buffer never
// changes a result, only spares walks.
#pragma once

#include <cstdint>

#include "base/vec.h"

struct RndLight;

// Builds the buffers of the scene's lights for the frame (the grid and the
// triangle set-up exist). Without memory there are none, and every segment
// is walked.
void rnd_shadow_buffers_build();
void rnd_shadow_buffers_free();

// 1 when no object other than `excluded` meets the segment from start along
// to_light (parameters above the hit epsilon and below 1), as the
// intersection routines decide; 0 when one may, or the light has no buffer.
int rnd_shadow_buffer_clear(const RndLight* light, const Vec3* start, const Vec3* to_light, int32_t excluded);

// Off: every segment is walked (the tests compare both).
extern int rnd_shadow_buffers_on;
