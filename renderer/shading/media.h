// Participating media: fog bodies and medium bodies weaken the colour of a
// ray along every segment that runs inside them and add their own tint and
// glow; shadow pieces through them lose light the same way.
#pragma once

#include "base/vec.h"
#include "renderer/scene/store.h"
#include "renderer/walk/traverse.h"

// The colour along a segment through the media of the inside list: from
// start to *end (with a hit), or along the direction *end over the far
// distance (no_hit set).
void rnd_media_attenuate(const InsideList* inside, float colour[3], const Vec3* start, const Vec3* end, int no_hit);
// The light factor of a shadow piece from start to end.
void rnd_media_shadow(const InsideList* inside, const Vec3* start, const Vec3* end, double* factor);
// The summed density of the list's bodies along the stored segment; the
// single densities are kept for the mix.
double rnd_media_density(const InsideList* inside);
// The density of a medium record sampled along the stored segment.
double rnd_media_variable_density(const RndMedium* medium);
// Colour, ambient weight and glow of the list's materials weighted by their
// share of the total density (all 0 when the total is 0).
void rnd_media_mix(const InsideList* inside, double total, float colour[3], float* ambient, float* glow);
