// Local light at a shaded point: ambient, diffuse, highlights and
// transparent shadows.
#include <cmath>
#include <bit>
#include <cstring>
#include <vector>

#include "renderer/shading/media.h"
#include "renderer/rstats.h"
#include "renderer/shading/shade.h"
#include "renderer/shading/shadow_buffer.h"
#include "renderer/scene/store.h"
#include "renderer/tracer_thread.h"

// A float vector from double components.
static inline Vec3 vf(double x, double y, double z)
{
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Highlight knots in degrees, their radians, 16-bit indices and the
// reciprocal widths of the 12 segments.
static const double knot_degrees[13] = {0, 2, 4, 6, 8, 10, 15, 20, 30, 50, 80, 120, 180};
struct SpecTables {
    double radians[13];
    int index[13];
    double reciprocal[12];
    // The segment the bisection below finds for each index k of 0..2048
    // (angles 0 to pi), looked up instead of searched.
    uint8_t segment[2049];
    // For a curve whose knots z..12 are all zero: below this cosine the
    // angle lies past knot z by more than the table's step, its segment
    // starts at z or later and the highlight is 0 (z = 1..11). The margin
    // keeps it clear of acos's rounding.
    double zero_cosine[12];
    SpecTables()
    {
        for (int i = 0; i < 13; i++) {
            radians[i] = knot_degrees[i] * 0.0174532925199432958;
            index[i] = static_cast<int>(radians[i] * 651.89865);
        }
        for (int i = 0; i < 12; i++)
            reciprocal[i] = 1.0 / (radians[i + 1] - radians[i]);
        for (int k = 0; k <= 2048; k++)
            segment[k] = static_cast<uint8_t>(bisect(k));
        zero_cosine[0] = -2.0;
        for (int z = 1; z < 12; z++)
            zero_cosine[z] = std::cos((index[z] + 1) / 651.89865) - 1e-9;
    }
    int bisect(int k) const
    {
        int lo = 0, hi = 12;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (index[mid] < k)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }
};
static const SpecTables spec_tables;

double rnd_spec_curve(double angle, const uint16_t curve[13])
{
    double scaled = angle * 651.89865;
    int lo;
    if (scaled >= 0.0 && scaled < 2049.0)
        lo = spec_tables.segment[static_cast<int>(scaled)];
    else
        lo = spec_tables.bisect(scaled >= 0.0 ? 2049 : -1);
    int hi = lo + 1;
    double a = curve[lo], b = curve[hi];
    return ((b - a) * spec_tables.reciprocal[lo] * (angle - spec_tables.radians[lo]) + a) * 0.0039063;
}

static inline double dot(const Vec3& a, const Vec3& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

// Transparency of a surface as a shadow sees it.
static double surface_transparency(const RndPrimitive* prim, const Vec3* point)
{
    RndMaterial local;
    const RndMaterial* m = rnd_material_select(prim->material, point, &local, prim->number);
    return m->factors[2];
}

double rnd_shadow_segment(int32_t object, const InsideList* inside_in, int inside_flag, const RndLight* light,
                          const Vec3* to_light, double distance, const Vec3* point)
{
    double T = 1.0;
    InsideList inside;
    inside.count = 0;
    if (inside_flag && inside_in)
        inside = *inside_in;
    const Vec3 L = *to_light;  // full point-to-light vector: parameter 1 is the light
    Vec3 start = *point;
    // The shaded object is never met on the way to its light, a sphere
    // included (a glass sphere lit from behind does not shadow itself); a
    // sphere's start point moves off its surface as well.
    int32_t excluded = object;
    const RndPrimitive* prim = object > 0 ? rnd_scene.prims[object] : nullptr;
    if (prim && prim->type == RND_PRIM_SPHERE) {
        RndRay r;
        rnd_trace_ray_start(&r, point, &L, distance, object);
        start = r.origin;
    }
    RndTracerThread* thread = rnd_tracer;
    thread->segment_blocker = 0;
    double remaining = 1.0;
    WalkState ws;
    ws.shadow = 1;
    // The light's shadow buffer may know the first segment without a walk:
    // free (what the walk would find: no hit), or blocked by an opaque object
    // (the walk would end with at most its transparency, which drops the
    // light as no light).
    bool first = rnd_walkable_direction(&L);
    for (;;) {
        rnd_stats_here->shadow_rays++;
        int known = 0;
        if (first) {
            int32_t blocker = 0;
            known = rnd_shadow_buffer_query(light, &start, &L, excluded, &blocker);
            if (known < 0) {
                thread->segment_blocker = blocker;
                return 0.0;
            }
            first = false;
        }
        const int found = known > 0 ? 0 : rnd_ray_walk(&ws, &start, &L, excluded, remaining);
        if (found < 0)
            return T;
        const int32_t hit_object = found ? ws.hit.object : 0;
        if (hit_object == 0) {
            // The last piece runs on to the light.
            if (inside_flag) {
                Vec3 light_pos = vf(point->x + L.x, point->y + L.y, point->z + L.z);
                rnd_media_shadow(&inside, &start, &light_pos, &T);
            }
            break;
        }
        const RndPrimitive* hp = rnd_scene.prims[hit_object];
        // The piece up to the hit lies in the media the list holds before
        // this surface changes it.
        if (inside_flag)
            rnd_media_shadow(&inside, &start, &ws.hit.point, &T);
        if (hp->material >= RND_MEDIUM_BASE) {
            int dummy;
            rnd_inside_cross(&inside, hit_object, hp->material, &ws.hit.point, &L, &dummy);
        } else {
            T *= surface_transparency(hp, &ws.hit.point);
        }
        if (T <= 0.05) {
            if (rnd_stops_shadow(hp))
                thread->segment_blocker = hit_object;
            break;
        }
        remaining -= ws.hit.nearest;
        if (remaining <= 0.0002)
            break;
        if (hp->type == RND_PRIM_SPHERE) {
            RndRay r;
            rnd_trace_ray_start(&r, &ws.hit.point, &L, distance, hit_object);
            start = r.origin;
            excluded = 0;
        } else {
            start = ws.hit.point;
            excluded = hit_object;
        }
    }
    return T;
}

// Shadows of one light tend to fall on neighbouring points one after the
// other: the opaque object that blocked a light last is tried first, alone,
// against the next segment to that light. When it lies on the segment, the
// segment's factor would be at most that object's transparency (below 0.05)
// whatever else the segment meets, so the light is dropped without a walk.
// A blocker that misses is forgotten until a segment names the next one, so
// lit stretches do not pay for a stale test at every point. Hits of camera
// rays and of deeper rays alternate along a line and lie in different parts
// of the scene: each kind keeps its own blocker per light (slots 2 i and
// 2 i + 1 of light i). The blockers are the tracing thread's
// (rnd_tracer->light_blocker), and every line starts without them.
static int32_t* blocker_slots(int light_count)
{
    const size_t need = 2 * static_cast<size_t>(light_count);
    std::vector<int32_t>& light_blocker = rnd_tracer->light_blocker;
    if (light_blocker.size() < need) {
        try {
            light_blocker.resize(need, 0);
        } catch (...) {
            return nullptr;
        }
    }
    return light_blocker.data();
}

// 1 when the object blocks the segment from the point along L (parameter 0
// at the point, 1 at the light). The hit must lie clear of both ends, where
// the walk's own limits (its start offset and the end of the segment) could
// decide otherwise.
static int blocks_segment(int32_t candidate, int32_t object, const Vec3* point, const Vec3& L, double distance)
{
    if (candidate <= 0 || candidate > rnd_scene.prim_count || candidate == object)
        return 0;
    const RndPrimitive* prim = rnd_scene.prims[candidate];
    if (!prim || !rnd_isect_type_known(prim->type) || !rnd_stops_shadow(prim))
        return 0;
    // A direction the walk cannot follow leaves the light unshadowed.
    if (!rnd_walkable_direction(&L))
        return 0;
    RndRay ray;
    const RndPrimitive* own = object > 0 ? rnd_scene.prims[object] : nullptr;
    if (own && own->type == RND_PRIM_SPHERE) {
        rnd_trace_ray_start(&ray, point, &L, distance, object);
    } else {
        ray.origin = *point;
        ray.dir = L;
    }
    RndHitState hit;
    hit.nearest = 0.999;
    hit.object = 0;
    hit.back = 0;
    return rnd_isect_table[prim->type](&ray, prim, &hit) && hit.nearest > 0.001;
}

void rnd_shade_lights(int32_t object, const RndMaterial* mat, const Vec3* normal, const Vec3* shading,
                      const Vec3* highlight, const Vec3* point, float colour[3], const InsideList* inside)
{
    RndTracerThread* thread = rnd_tracer;
    int saved_level = thread->cur_level;
    thread->cur_level++;
    const bool transparent = mat->factors[2] > 0.05f;
    double S[3];
    if (!mat->precomputed) {
        for (int i = 0; i < 3; i++)
            S[i] = (mat->factors[0] * rnd_scene.ambient[i] + mat->factors[3]) * mat->colour[i];
    } else {
        for (int i = 0; i < 3; i++)
            S[i] = mat->precomputed_colour[i];
    }
    const int inside_flag = inside && inside->count > 0;
    // A curve of zeros gives no highlight at any angle.
    uint64_t words[3];
    memcpy(words, mat->specular, sizeof words);
    const bool flat_curve = (words[0] | words[1] | words[2] | mat->specular[12]) == 0;
    // Knots from zero_from on are all zero (the words hold knots 0..11, four
    // to a word, lowest first): an angle well inside their segments gives no
    // highlight and needs no acos.
    static_assert(std::endian::native == std::endian::little);
    int zero_from = 12;
    if (mat->specular[12] == 0) {
        zero_from = 0;
        for (int w = 2; w >= 0; w--)
            if (words[w]) {
                zero_from = 4 * w + (63 - std::countl_zero(words[w])) / 16 + 1;
                break;
            }
    }
    const double zero_below = zero_from < 12 ? spec_tables.zero_cosine[zero_from] : -2.0;
    int32_t* blockers = rnd_settings.shadows_on ? blocker_slots(rnd_scene.light_count) : nullptr;
    if (blockers && saved_level > 0)
        blockers++;
    for (int li = 0; li < rnd_scene.light_count; li++) {
        const RndLight* light = rnd_scene.lights[li];
        if (!light)
            continue;
        Vec3 L = {static_cast<float>(static_cast<double>(light->position.x) - point->x),
                  static_cast<float>(static_cast<double>(light->position.y) - point->y),
                  static_cast<float>(static_cast<double>(light->position.z) - point->z)};
        double c = dot(L, *normal);
        bool behind = false;
        if (c < 0 && transparent) {
            c = -c;
            behind = true;
        }
        if (!(c > 0))
            continue;
        double dist = std::sqrt(dot(L, L));
        if (!(dist > 0))
            continue;
        Vec3 l = {static_cast<float>(L.x / dist), static_cast<float>(L.y / dist), static_cast<float>(L.z / dist)};
        // A spot's axis is its frame's Y axis and it shines along -Y (the
        // cone the modeler draws): the point lies in the cone when the
        // direction from it to the light is within the cone around the axis.
        if ((light->flags & 2) && dot(light->spot_axis, L) / dist < light->cone_limit)
            continue;
        double E[3] = {light->colour[0], light->colour[1], light->colour[2]};
        if (light->flags & 1) {
            double f = 1.0 / (dist * dist + 1.0);
            for (double& e : E)
                e *= f;
            if (E[0] + E[1] + E[2] < 0.05)
                continue;
        }
        double s = 1.0;
        if (rnd_settings.shadows_on) {
            int32_t* blocker = blockers ? blockers + 2 * li : nullptr;
            if (blocker && *blocker) {
                if (blocks_segment(*blocker, object, point, L, dist)) {
                    rnd_stats_here->shadow_rays++;
                    continue;
                }
                *blocker = 0;
            }
            s = rnd_shadow_segment(object, inside, inside_flag, light, &L, dist, point);
            if (blocker && rnd_tracer->segment_blocker)
                *blocker = rnd_tracer->segment_blocker;
            if (s <= 0.05)
                continue;
        }
        double d = dot(*shading, l);
        if (d < 0)
            continue;
        double h = 0.0;
        if (!behind && !flat_curve) {
            double x = dot(*highlight, l);
            if (x > 1.0)
                x = 1.0;
            if (x < -1.0)
                x = -1.0;
            if (!(x < zero_below))
                h = rnd_spec_curve(std::acos(x), mat->specular);
        }
        for (int i = 0; i < 3; i++)
            S[i] += (mat->factors[0] * E[i] * (mat->colour[i] * d) + E[i] * h) * s;
    }
    for (int i = 0; i < 3; i++)
        colour[i] = static_cast<float>(S[i]);
    thread->cur_level = saved_level;
}

double rnd_light_visibility(const RndLight* light, const Vec3* eye)
{
    Vec3 L = {light->position.x - eye->x, light->position.y - eye->y, light->position.z - eye->z};
    double dist = std::sqrt(dot(L, L));
    InsideList empty;
    empty.count = 0;
    return rnd_shadow_segment(0, &empty, 0, light, &L, dist, eye);
}
