// Fog and media along ray segments and shadow pieces.
#include "renderer/shading/media.h"

#include <algorithm>
#include <cmath>

#include "renderer/frame_state.h"
#include "renderer/scene/store.h"

namespace {

// A float vector from double components.
inline Vec3 vf(double x, double y, double z)
{
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

constexpr double FOG_SCALE = 31.4159;
constexpr double LN_HALF = 0.69314718055994530942;  // -ln(0.5)
// Caps that keep values from the scene file from stalling or poisoning a
// pixel: samples along one segment, the exponent, a single density.
constexpr int MAX_STEPS = 1000;
constexpr int MAX_EXPONENT = 64;
constexpr double MAX_DENSITY = 1.0e6;
constexpr double MIN_HALF_DISTANCE = 1.0e-6;

// The segment last stored by a colour attenuation or a shadow piece, and
// the densities of the current inside list's bodies, in list order: scratch
// of the ray being traced, one set per tracing thread.
thread_local constinit Vec3 seg_start = {0, 0, 0};
thread_local constinit Vec3 seg_delta = {0, 0, 0};
thread_local constinit double seg_length = 0.0;
thread_local constinit double body_density[RND_INSIDE_MAX] = {};

// The material of an inside-list entry: a material number below 5000, else
// the medium record's material; null when it names nothing.
const RndMaterial* entry_material(int32_t body)
{
    if (body >= RND_MEDIUM_BASE) {
        int k = body - RND_MEDIUM_BASE;
        if (!rnd_scene.media || k >= rnd_scene.medium_count)
            return nullptr;
        body = rnd_scene.media[k].material;
    }
    if (body < 0 || body >= rnd_scene.material_count || !rnd_scene.materials)
        return nullptr;
    return &rnd_scene.materials[body];
}

// A density fit for the exponent: not negative, finite, bounded.
double sane_density(double d)
{
    if (!(d > 0.0))
        return 0.0;
    return std::min(d, MAX_DENSITY);
}

void store_segment(const Vec3* start, const Vec3* end)
{
    seg_start = *start;
    seg_delta = vf(end->x - start->x, end->y - start->y, end->z - start->z);
    seg_length =
        std::sqrt(static_cast<double>(seg_delta.x) * seg_delta.x + static_cast<double>(seg_delta.y) * seg_delta.y +
                  static_cast<double>(seg_delta.z) * seg_delta.z);
    if (!std::isfinite(seg_length))
        seg_length = 0.0;
}

double transmission(double D, double L)
{
    double e = D * L * FOG_SCALE;
    if (!(e > 0.0))
        return 1.0;
    return std::exp(-e);
}

}  // namespace

double rnd_media_variable_density(const RndMedium* medium)
{
    const double r = medium->radius;
    const double m0 = medium->base_value;
    const RndMaterial* mat = entry_material(medium->material);
    const int n = mat ? std::min<int32_t>(mat->fog_value, MAX_EXPONENT) : 0;
    // A body without extent has nothing to vary over: its base value holds.
    if (!(r > 0.0) || !std::isfinite(r))
        return sane_density(m0);
    double steps = seg_length / r * 15.0;
    int N = 2;
    if (std::isfinite(steps) && steps > 2.0)
        N = steps >= MAX_STEPS ? MAX_STEPS : static_cast<int>(steps);
    double m = 20.0 * r;
    for (int k = 1; k <= N; k++) {
        double f = static_cast<double>(k) / N;
        double px = seg_start.x + f * seg_delta.x - medium->centre.x;
        double py = seg_start.y + f * seg_delta.y - medium->centre.y;
        double pz = seg_start.z + f * seg_delta.z - medium->centre.z;
        double q = std::sqrt(px * px + py * py + pz * pz) / r;
        double w = 1.0;
        for (int i = 0; i < n; i++)
            w *= q;
        double value = 20.0 * r * w + m0 * (1.0 - w);
        if (std::isfinite(value))
            m = std::min(m, value);
    }
    // A half-light distance of 0 or less would divide by zero: the medium
    // is then as dense as a density may be.
    if (!(m > MIN_HALF_DISTANCE))
        m = MIN_HALF_DISTANCE;
    return sane_density(LN_HALF / (m * FOG_SCALE));
}

double rnd_media_density(const InsideList* inside)
{
    double D = 0.0;
    const int count = std::min<int32_t>(inside->count, RND_INSIDE_MAX);
    for (int i = 0; i < count; i++) {
        const int32_t body = inside->body[i];
        double d = 0.0;
        if (body >= RND_MEDIUM_BASE) {
            const int k = body - RND_MEDIUM_BASE;
            if (rnd_scene.media && k < rnd_scene.medium_count) {
                const RndMedium* medium = &rnd_scene.media[k];
                const RndMaterial* mat = entry_material(medium->material);
                if (mat && mat->fog_value >= 1)
                    d = rnd_media_variable_density(medium);
                else
                    d = medium->base_value;
            }
        } else if (const RndMaterial* mat = entry_material(body)) {
            // Fog of an older file: the material's own constant density.
            d = mat->fog_density;
        }
        body_density[i] = sane_density(d);
        D += body_density[i];
    }
    return D;
}

void rnd_media_mix(const InsideList* inside, double total, float colour[3], float* ambient, float* glow)
{
    double c[3] = {0, 0, 0}, a = 0, g = 0;
    const int count = std::min<int32_t>(inside->count, RND_INSIDE_MAX);
    if (total > 0.0) {
        for (int i = 0; i < count; i++) {
            const RndMaterial* mat = entry_material(inside->body[i]);
            if (!mat || body_density[i] <= 0.0)
                continue;
            double w = body_density[i] / total;
            for (int ch = 0; ch < 3; ch++)
                c[ch] += w * mat->colour[ch];
            a += w * mat->fog_more[0];
            g += w * mat->fog_more[1];
        }
    }
    for (int ch = 0; ch < 3; ch++)
        colour[ch] = std::isfinite(c[ch]) ? static_cast<float>(c[ch]) : 0.0f;
    *ambient = std::isfinite(a) ? static_cast<float>(a) : 0.0f;
    *glow = std::isfinite(g) ? static_cast<float>(g) : 0.0f;
}

void rnd_media_attenuate(const InsideList* inside, float colour[3], const Vec3* start, const Vec3* end, int no_hit)
{
    double L;
    if (no_hit) {
        // A ray without hit runs along its own direction over the far
        // distance, and its variable densities are sampled there.
        L = rnd_frame.scene_diagonal;
        double dl = std::sqrt(static_cast<double>(end->x) * end->x + static_cast<double>(end->y) * end->y +
                              static_cast<double>(end->z) * end->z);
        double k = dl > 0.0 && std::isfinite(dl) ? L / dl : 0.0;
        Vec3 far = vf(start->x + end->x * k, start->y + end->y * k, start->z + end->z * k);
        store_segment(start, &far);
    } else {
        store_segment(start, end);
        L = seg_length;
    }
    if (!inside || inside->count <= 0)
        return;
    const double D = rnd_media_density(inside);
    if (!(D > 0.0))
        return;  // no density: the colour stays as it is
    float mixed[3], ambient, glow;
    rnd_media_mix(inside, D, mixed, &ambient, &glow);
    const double T = transmission(D, L);
    for (int ch = 0; ch < 3; ch++) {
        double tint = (ambient * static_cast<double>(rnd_scene.ambient[ch]) + glow) * mixed[ch];
        double v = colour[ch] * T + tint * (1.0 - T);
        if (std::isfinite(v))
            colour[ch] = static_cast<float>(v);
    }
}

void rnd_media_shadow(const InsideList* inside, const Vec3* start, const Vec3* end, double* factor)
{
    store_segment(start, end);
    if (!inside || inside->count <= 0)
        return;
    const double D = rnd_media_density(inside);
    *factor *= transmission(D, seg_length);
}
