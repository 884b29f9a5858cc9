// Scanline pixel tracer.
#include "renderer/shading/scanline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "renderer/rstats.h"
#include "renderer/shading/shade.h"
#include "renderer/shading/media.h"
#include "renderer/scene/store.h"
#include "renderer/tracer_thread.h"

// A float vector from double components.
static inline Vec3 vf(double x, double y, double z)
{
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

constexpr double PX_FAR = 999999986991104.0;

int rnd_scanline_alloc(int pixels)
{
    RndTracerThread* t = rnd_tracer;
    if (pixels <= t->px_size)
        return 1;
    rnd_scanline_free();
    t->px_t = static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(pixels)));
    t->px_object = static_cast<int32_t*>(malloc(sizeof(int32_t) * static_cast<size_t>(pixels)));
    t->px_back = static_cast<uint8_t*>(malloc(static_cast<size_t>(pixels)));
    if (!t->px_t || !t->px_object || !t->px_back) {
        rnd_scanline_free();
        return 0;
    }
    t->px_size = pixels;
    return 1;
}

void rnd_scanline_free()
{
    RndTracerThread* t = rnd_tracer;
    free(t->px_t);
    free(t->px_object);
    free(t->px_back);
    t->px_t = nullptr;
    t->px_object = nullptr;
    t->px_back = nullptr;
    t->px_size = 0;
}

static inline double dot(const Vec3& a, const Vec3& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

// Pixels covered by a span: xs < x0 + i step <= xe.
static inline bool span_pixels(const RndSpan& s, int pixels, double x0, double step, int* first, int* last)
{
    double u = (s.xs - x0) / step, w = (s.xe - x0) / step;
    double f = std::floor(u) + 1.0, l = std::floor(w);
    if (f < 0)
        f = 0;
    if (l > pixels - 1)
        l = pixels - 1;
    if (!(l >= f))
        return false;
    *first = static_cast<int>(f);
    *last = static_cast<int>(l);
    return true;
}

static void rnd_span_planes(const RndPrimitive* prim, int32_t number, const Vec3* dirs, int first, int last)
{
    const RndTracerThread* th = rnd_tracer;
    double* px_t = th->px_t;
    int32_t* px_object = th->px_object;
    uint8_t* px_back = th->px_back;
    const Vec3 n = prim->normal;
    const double cd = prim->camera_d;
    for (int i = first; i <= last; i++) {
        double denom = dot(n, dirs[i]);
        // A plane seen edge-on, or lying behind the eye, never gives a hit.
        if (std::fabs(denom) <= 0.000001)
            continue;
        double t = cd / denom;
        if (!(t > 0.0) || !(t < px_t[i]))
            continue;
        px_t[i] = t;
        px_object[i] = number;
        px_back[i] = denom > 0;
    }
}

// A sphere as the camera rays see it: the eye's offset from the centre and
// |offset|^2 - r^2, the same for every pixel of a span.
struct RndEyeSphere {
    double px, py, pz, c;
};

// The two parameters at which a camera ray along d meets the sphere, the
// smaller first; 0 when the ray misses it.
static inline int rnd_sphere_roots(const Vec3& d, const RndEyeSphere& sphere, double* near_t, double* far_t)
{
    double a = dot(d, d);
    double b = 2.0 * (d.x * sphere.px + d.y * sphere.py + d.z * sphere.pz);
    double disc = b * b - 4.0 * a * sphere.c;
    if (disc < 0 || a == 0)
        return 0;
    double root = std::sqrt(disc);
    *near_t = (-b - root) / (2.0 * a);
    *far_t = (-b + root) / (2.0 * a);
    return 1;
}

static void rnd_span_sphere(const RndPrimitive* prim, int32_t number, const Vec3* dirs, int first, int last)
{
    const RndTracerThread* th = rnd_tracer;
    double* px_t = th->px_t;
    int32_t* px_object = th->px_object;
    uint8_t* px_back = th->px_back;
    const Vec3& m = rnd_scene.points[prim->sphere.centre];
    const Vec3& e = rnd_prepass.eye;
    RndEyeSphere sphere;
    sphere.px = static_cast<double>(e.x) - m.x;
    sphere.py = static_cast<double>(e.y) - m.y;
    sphere.pz = static_cast<double>(e.z) - m.z;
    double r = prim->sphere.radius;
    sphere.c = sphere.px * sphere.px + sphere.py * sphere.py + sphere.pz * sphere.pz - r * r;
    for (int i = first; i <= last; i++) {
        double t0, t1;
        // Only a sphere wholly in front of the eye can be a first hit.
        if (!rnd_sphere_roots(dirs[i], sphere, &t0, &t1) || !(t0 > 0.0) || !(t0 < px_t[i]))
            continue;
        px_t[i] = t0;
        px_object[i] = number;
        px_back[i] = 0;
    }
}

// The hit point of a camera ray at parameter t, into the hit record, where
// the normal routines read it (a sphere's normal runs from its centre to it).
static inline void rnd_sphere_hit_point(RndHitState* hit, const Vec3* direction, double t)
{
    const Vec3& e = rnd_prepass.eye;
    hit->point = Vec3{static_cast<float>(e.x + t * direction->x), static_cast<float>(e.y + t * direction->y),
                      static_cast<float>(e.z + t * direction->z)};
}

// Tests the pixels a span covers against its primitive: a triangle's plane
// or a sphere.
static inline void rnd_span_test(const RndSpan& s, const Vec3* directions, int pixels, double x0, double step)
{
    int first, last;
    if (!span_pixels(s, pixels, x0, step, &first, &last))
        return;
    const RndPrimitive* prim = rnd_scene.prims[s.prim];
    if (prim->type < RND_PRIM_SPHERE)
        rnd_span_planes(prim, s.prim, directions, first, last);
    else if (prim->type == RND_PRIM_SPHERE)
        rnd_span_sphere(prim, s.prim, directions, first, last);
}

int rnd_line_first_hits(std::vector<RndSpan>* spans, const Vec3* directions, int pixels, double x0, double step)
{
    // Farthest first; a pixel keeps the first object with the smallest
    // parameter, so of two at the same distance the farther-reaching wins.
    // The spans of a frame's line come in that order already.
    const auto before = [](const RndSpan& a, const RndSpan& b) {
        return rnd_span_before(a.far, a.cand, b.far, b.cand);
    };
    if (!std::is_sorted(spans->begin(), spans->end(), before))
        std::sort(spans->begin(), spans->end(), before);
    for (const RndSpan& s : *spans) {
        rnd_stats_here->span_tests++;
        rnd_count_ray();  // span tests count towards the window message too
        rnd_span_test(s, directions, pixels, x0, step);
    }
    return 1;
}

int rnd_shade_first_hit(const Vec3* direction, double t, int32_t object, int back, float colour[3], float weight,
                        int32_t* material_out, float* distance_out)
{
    rnd_tracer->cur_level = 0;
    if (rnd_frame.depth_map_on && distance_out)
        *distance_out = 100000000.0f;
    if (object == 0)
        return 0;
    const Vec3& e = rnd_prepass.eye;
    RndHitState hit;
    hit.nearest = t;
    hit.object = object;
    hit.back = back;
    rnd_sphere_hit_point(&hit, direction, t);
    if (rnd_frame.depth_map_on && distance_out) {
        double dx = hit.point.x - e.x, dy = hit.point.y - e.y, dz = hit.point.z - e.z;
        *distance_out = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return rnd_shade_hit(rnd_scene.prims[object], object, 0, material_out, direction, weight, &rnd_frame.camera_inside,
                         &hit, colour, nullptr);
}

int rnd_trace_line(double line, std::vector<RndSpan>* spans, const Vec3* directions, int pixels, double x0, double step,
                   uint8_t* red, uint8_t* green, uint8_t* blue, float weight, int32_t* materials, int32_t* objects,
                   float* distances)
{
    if (pixels > rnd_tracer->px_size && !rnd_scanline_alloc(pixels))
        return 0;
    const RndTracerThread* th = rnd_tracer;
    double* px_t = th->px_t;
    int32_t* px_object = th->px_object;
    uint8_t* px_back = th->px_back;
    const bool aa_active = th->aa_active != 0;
    for (int i = 0; i < pixels; i++) {
        px_t[i] = PX_FAR;
        px_object[i] = 0;
        px_back[i] = 0;
    }
    rnd_line_first_hits(spans, directions, pixels, x0, step);
    for (int i = 0; i < pixels; i++) {
        float colour[3] = {0, 0, 0};
        int32_t material = 0;
        float distance = 100000000.0f;
        if (aa_active)
            rnd_stats_here->aa_rays++;
        else
            rnd_stats_here->primary_rays++;
        int shaded = 0;
        if (px_object[i]) {
            shaded = rnd_shade_first_hit(&directions[i], px_t[i], px_object[i], px_back[i], colour, weight, &material,
                                         &distance);
        }
        if (!shaded) {
            material = 0;
            rnd_count_ray();
            distance = 100000000.0f;
            rnd_background(&directions[i], colour, 1, (x0 + i * step) / rnd_prepass.k, line);
            if (rnd_frame.camera_inside.count > 0)
                rnd_media_attenuate(&rnd_frame.camera_inside, colour, &rnd_prepass.eye, &directions[i], 1);
        } else {
            // A camera standing in fog sees its first hit through that fog.
            if (rnd_frame.camera_inside.count > 0) {
                const Vec3& e = rnd_prepass.eye;
                const double t = px_t[i];
                Vec3 hit = vf(e.x + t * directions[i].x, e.y + t * directions[i].y, e.z + t * directions[i].z);
                rnd_media_attenuate(&rnd_frame.camera_inside, colour, &e, &hit, 0);
            }
            if (!aa_active)
                rnd_stats_here->primary_hits++;
        }
        red[i] = rnd_channel_byte(colour[0]);
        green[i] = rnd_channel_byte(colour[1]);
        blue[i] = rnd_channel_byte(colour[2]);
        if (materials)
            materials[i] = material;
        if (objects)
            objects[i] = px_object[i];
        if (distances && rnd_frame.depth_map_on)
            distances[i] = distance;
    }
    return 1;
}
