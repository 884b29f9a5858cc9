// Tracing and shading: a ray becomes a colour.
//
// rnd_trace_ray follows a secondary ray through the voxel grid to its
// nearest hit and shades it; rnd_shade_hit evaluates the hit's material,
// the light arriving at the point (rnd_shade_lights) and spawns mirrored,
// refracted or continuing rays one level deeper. Primary rays are found by
// the line tracer, which calls rnd_shade_hit directly.
#pragma once

#include <cstdint>

#include "renderer/frame_state.h"
#include "renderer/walk/intersect.h"
#include "renderer/settings.h"
#include "renderer/walk/traverse.h"

struct RndMaterial;
struct RndLight;

// The tracer reads its settings from rnd_settings (ray depth, shadows) and
// the state of the render from rnd_frame (media around the eye, scene
// diagonal, depth map); what a ray changes is its thread's
// (renderer/tracer_thread.h).

// Counts one ray; once every 65536 rays one window message is handled.
void rnd_count_ray();

// Background colour: the plain colour, a texture evaluated along the
// direction, or (pixel mode, primary rays only) a picture fitted to the
// screen at picture position (x, y) in pixels, lines counted from 1.
void rnd_background(const Vec3* direction, float colour[3], int pixel_mode, double x, double y);
// The background a secondary ray sees along a direction.
void rnd_background_along(const Vec3* direction, float colour[3]);

// The material of a material number: a material record, a texture's base
// material (copied into *local and evaluated at the point), or a medium's
// material. Never null. object is the hit primitive (sphere projections
// read its radius).
const RndMaterial* rnd_material_select(int32_t number, const Vec3* point, RndMaterial* local, int32_t object = 0);

// Traces a secondary ray. 1 when it hit something, else 0 (the colour is
// then the background along the ray for a secondary ray).
int rnd_trace_ray(const RndRay* ray, int level, int32_t excluded, float colour[3], float weight, int32_t* material_out,
                  const InsideList* inside, float* distance_out);

// Shades a hit (hit point and back-face flag in *hit). 1, or for a
// pass-through surface the result of the continuing ray.
int rnd_shade_hit(const RndPrimitive* prim, int32_t object, int level, int32_t* material_out, const Vec3* direction,
                  float weight, const InsideList* inside, const RndHitState* hit, float colour[3], float* distance_out);

// Mirror and highlight directions at a hit (all unit vectors).
void rnd_trace_mirror_dirs(const Vec3* view, Vec3* normal, Vec3* shading, Vec3* mirror, Vec3* highlight,
                           Vec3* normal_used, double* cosine, int bent, int back);
// Refracted direction; 1 when the ray is totally mirrored instead.
int rnd_trace_refract_dir(const RndMaterial* material, double cosine, const Vec3* normal, const Vec3* view,
                          Vec3* direction, int back);
// Start point of a ray spawned at a hit: spheres move the origin a little
// along the direction.
void rnd_trace_ray_start(RndRay* ray, const Vec3* point, const Vec3* direction, double scale, int32_t object);

// Media bodies that hold the eye, into rnd_frame.camera_inside.
void rnd_trace_camera_media(const Vec3* eye);

// ---- Lighting (light.cpp) ----------------------------------------------------------

// Highlight strength of the specular curve for an angle in radians.
double rnd_spec_curve(double angle, const uint16_t curve[13]);
// Local light at a point: ambient, self-luminance, diffuse and highlights
// of every light, each scaled by its shadow factor.
void rnd_shade_lights(int32_t object, const RndMaterial* material, const Vec3* normal, const Vec3* shading,
                      const Vec3* highlight, const Vec3* point, float colour[3], const InsideList* inside);
// Transmission 0..1 from the point towards the light.
double rnd_shadow_segment(int32_t object, const InsideList* inside, int inside_flag, const RndLight* light,
                          const Vec3* to_light, double distance, const Vec3* point);
// Transmission between the eye and a light.
double rnd_light_visibility(const RndLight* light, const Vec3* eye);
