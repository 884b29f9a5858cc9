// Texture mapping: a hit point becomes a material through a texture record,
// and a bump picture tilts the shading normal.
#pragma once

#include "base/vec.h"
#include "renderer/scene/store.h"

// What the last projection left for the bump step: the (u, v) of the hit,
// the point relative to the projection centre with its length, and the
// in-plane part of the point with its length. One per tracing thread.
struct RndTexLast {
    float u, v;
    Vec3 rel;
    double rel_length;
    Vec3 inplane;
    double inplane_length;
};
extern thread_local constinit RndTexLast rnd_tex_last;

// Evaluates texture at point (object: the hit primitive's number) into out.
// 0 when the projection rejects the point (out then holds the base
// material), else 1.
int rnd_tex_apply(const Vec3* point, RndTexture* texture, int32_t object, RndMaterial* out);
// Tilts the shading normal by the texture's bump picture at the (u, v) of
// the last projection. Returns 1.
int rnd_tex_apply_bump(Vec3* normal, RndTexture* texture);

// Picture coordinates of (u, v): pixel column and row and their fractions.
void rnd_tex_pixel_coords(const RndTexture* texture, const RndTexPicture* picture, float u, float v, int* px, int* py,
                          float* fx, float* fy);
// The material of pixel (px, py) of the colour picture.
void rnd_tex_pixel_material(RndTexture* texture, int px, int py, RndMaterial* out);
// The colour operation: the base material changed by the picture at (u, v).
int rnd_tex_colour(RndTexture* texture, float u, float v, RndMaterial* out);
