// Tracing secondary rays and shading hits.
#include "renderer/shading/shade.h"

#include <cmath>
#include <cstring>

#include "renderer/rstats.h"
#include "renderer/shading/media.h"
#include "renderer/scene/store.h"
#include "renderer/shading/texmap.h"
#include "renderer/scene/texpic.h"
#include "renderer/tracer_thread.h"

// Pass-through surfaces keep the level; this bounds a chain of them (the
// chain is the tracing thread's: rnd_tracer->pass_chain).
constexpr int PASS_CHAIN_MAX = 256;
// The ray depth is a 16-bit setting, but two facing perfect mirrors keep
// the full weight at every bounce: past this level the recursion would
// outgrow the stack, so deeper levels shade as the maximum level does.
constexpr int LEVEL_LIMIT = 256;

void rnd_count_ray()
{
    if (rnd_tracer->ray_counter16++ == 0)
        rnd_event_pump();
}

void rnd_background(const Vec3* direction, float colour[3], int pixel_mode, double x, double y)
{
    colour[0] = rnd_scene.background[0];
    colour[1] = rnd_scene.background[1];
    colour[2] = rnd_scene.background[2];
    const int n = rnd_scene.background_material;
    if (n >= 0 || !rnd_scene.textures || -n > rnd_scene.texture_count)
        return;
    RndTexture* t = &rnd_scene.textures[-n];
    if (t->kind != 2) {
        // A texture evaluated at the direction as a point, with no object.
        RndMaterial m;
        if (rnd_scene.materials && t->base_material >= 0 && t->base_material < rnd_scene.material_count) {
            m = rnd_scene.materials[t->base_material];
            rnd_tex_apply(direction, t, 0, &m);
            colour[0] = m.colour[0];
            colour[1] = m.colour[1];
            colour[2] = m.colour[2];
        }
        return;
    }
    // A picture fitted to the screen: primary rays only; mirrors and other
    // secondary rays see the plain colour, and so does a point outside the
    // window.
    const RndTexPicture* pic = t->colour_picture;
    if (!pixel_mode || !pic || pic->width <= 0 || pic->height <= 0 || rnd_frame.pic_width <= 0 ||
        rnd_frame.pic_height <= 0)
        return;
    const float u = static_cast<float>(x / rnd_frame.pic_width), v = static_cast<float>(y / rnd_frame.pic_height);
    if ((t->flags & 2) && (u < t->umin || u > t->umax || v < t->vmin || v > t->vmax))
        return;
    int px, py;
    float a, b;
    rnd_tex_pixel_coords(t, pic, u, v, &px, &py, &a, &b);
    float p00[3];
    rnd_texpic_pixel(pic, px, py, p00);
    if (!(t->flags & 16)) {
        colour[0] = p00[0], colour[1] = p00[1], colour[2] = p00[2];
        return;
    }
    const int px1 = (px + 1) % pic->width, py1 = (py + 1) % pic->height;
    float p01[3], p11[3], p10[3];
    rnd_texpic_pixel(pic, px, py1, p01);
    rnd_texpic_pixel(pic, px1, py1, p11);
    rnd_texpic_pixel(pic, px1, py, p10);
    for (int c = 0; c < 3; c++)
        colour[c] = b * ((1 - a) * p01[c] + a * p11[c]) + (1 - b) * (a * p10[c] + (1 - a) * p00[c]);
}

void rnd_background_along(const Vec3* direction, float colour[3]) { rnd_background(direction, colour, 0, 0, 0); }

static inline double dot(const Vec3& a, const Vec3& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

static inline Vec3 vf(double x, double y, double z)
{
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

static inline Vec3 unit(double x, double y, double z)
{
    double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0)
        x /= len, y /= len, z /= len;
    return vf(x, y, z);
}

const RndMaterial* rnd_material_select(int32_t number, const Vec3* point, RndMaterial* local, int32_t object)
{
    if (number < 0) {
        int k = -number;
        if (rnd_scene.textures && k <= rnd_scene.texture_count) {
            int base = rnd_scene.textures[k].base_material;
            if (base >= 0 && base < rnd_scene.material_count) {
                *local = rnd_scene.materials[base];
                if (point)
                    rnd_tex_apply(point, &rnd_scene.textures[k], object, local);
                return local;
            }
        }
    } else if (number >= RND_MEDIUM_BASE) {
        int k = number - RND_MEDIUM_BASE;
        if (rnd_scene.media && k < rnd_scene.medium_count) {
            int m = rnd_scene.media[k].material;
            if (m >= 0 && m < rnd_scene.material_count)
                return &rnd_scene.materials[m];
        }
    } else if (number < rnd_scene.material_count) {
        return &rnd_scene.materials[number];
    }
    // A number that names nothing shades with the default grey material.
    if (rnd_scene.material_count > 1)
        return &rnd_scene.materials[1];
    memset(local, 0, sizeof *local);
    local->colour[0] = local->colour[1] = local->colour[2] = 0.5f;
    local->factors[0] = 0.8f;
    local->factors[3] = 0.2f;
    return local;
}

void rnd_trace_ray_start(RndRay* ray, const Vec3* point, const Vec3* direction, double scale, int32_t object)
{
    ray->origin = *point;
    ray->dir = *direction;
    const RndPrimitive* prim = object > 0 ? rnd_scene.prims[object] : nullptr;
    if (prim && prim->type == RND_PRIM_SPHERE && scale != 0.0) {
        double k = prim->sphere.radius / scale * 0.001;
        ray->origin = vf(point->x + direction->x * k, point->y + direction->y * k, point->z + direction->z * k);
        rnd_walk_from_sphere(object, &ray->origin);
    }
}

int rnd_trace_ray(const RndRay* ray, int level, int32_t excluded, float colour[3], float weight, int32_t* material_out,
                  const InsideList* inside, float* distance_out)
{
    rnd_count_ray();
    rnd_stats_here->secondary_rays++;
    rnd_tracer->cur_level = level;
    *material_out = 0;
    if (rnd_frame.depth_map_on && distance_out)
        *distance_out = 100000000.0f;
    // A secondary ray always has a defined colour, even when it cannot be walked.
    if (level != 0)
        rnd_background_along(&ray->dir, colour);
    WalkState ws;
    ws.shadow = 0;
    const bool in_media = inside && inside->count >= 1;
    if (!rnd_ray_trace_nearest(&ws, &ray->origin, &ray->dir, excluded, 100000.0)) {
        // Without a hit a secondary ray runs through its media over the far
        // distance; a camera ray is left to its caller.
        if (in_media && level != 0)
            rnd_media_attenuate(inside, colour, &ray->origin, &ray->dir, 1);
        return 0;
    }
    RndHitState hit = ws.hit;
    if (rnd_frame.depth_map_on && distance_out) {
        double dx = hit.point.x - ray->origin.x, dy = hit.point.y - ray->origin.y, dz = hit.point.z - ray->origin.z;
        *distance_out = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    float dummy = 0;
    int r = rnd_shade_hit(rnd_scene.prims[hit.object], hit.object, level, material_out, &ray->dir, weight, inside, &hit,
                          colour, &dummy);
    if (in_media)
        rnd_media_attenuate(inside, colour, &ray->origin, &hit.point, 0);
    return r;
}

// Pushes a mirror direction (rx, ry, rz) that points below the surface of
// normal N (nr = N . R < 0) back out: R = N - R / nr. A direction almost
// along the surface (|nr| at most 0.00001) is left as it is.
static inline void rnd_trace_push_out(const Vec3& N, double nr, double* rx, double* ry, double* rz)
{
    if (std::fabs(nr) > 0.00001) {
        *rx = N.x - *rx / nr, *ry = N.y - *ry / nr, *rz = N.z - *rz / nr;
    }
}

void rnd_trace_mirror_dirs(const Vec3* view, Vec3* normal, Vec3* shading, Vec3* mirror, Vec3* highlight,
                           Vec3* normal_used, double* cosine, int bent, int back)
{
    const Vec3& V = *view;
    double c = dot(*shading, V);
    bool geometric = false;
    if (c < 0) {
        if (back) {
            *normal = vf(-normal->x, -normal->y, -normal->z);
            *shading = vf(-shading->x, -shading->y, -shading->z);
            c = -c;
        } else {
            geometric = true;
        }
    }
    const Vec3& Ns = *shading;
    const Vec3& N = *normal;
    double rx = 2 * c * Ns.x - V.x, ry = 2 * c * Ns.y - V.y, rz = 2 * c * Ns.z - V.z;
    if (bent) {
        double nr = N.x * rx + N.y * ry + N.z * rz;
        if (nr < 0) {
            rnd_trace_push_out(N, nr, &rx, &ry, &rz);
            geometric = true;
        }
    }
    *mirror = unit(rx, ry, rz);
    if (!geometric) {
        *highlight = *mirror;
        *normal_used = Ns;
        *cosine = c;
        return;
    }
    double nv = dot(N, V);
    *highlight = unit(2 * nv * N.x - V.x, 2 * nv * N.y - V.y, 2 * nv * N.z - V.z);
    *normal_used = N;
    *cosine = nv;
}

int rnd_trace_refract_dir(const RndMaterial* material, double c, const Vec3* normal, const Vec3* view, Vec3* direction,
                          int back)
{
    double eta = material->factors[4];
    if (back && eta != 0.0)
        eta = 1.0 / eta;
    double k = (1.0 - c * c) * eta * eta;
    if (k > 0.9999)
        return 1;
    const Vec3& N = *normal;
    const Vec3& V = *view;
    double root = std::sqrt(1.0 - k);
    *direction = unit(eta * (N.x * c - V.x) - N.x * root, eta * (N.y * c - V.y) - N.y * root,
                      eta * (N.z * c - V.z) - N.z * root);
    return 0;
}

// A surface to pass through, or the boundary of a medium: the ray goes on
// beyond it (a level deeper when it crosses into or out of a medium below
// the maximum level), or shows the background along it at the maximum
// level. The inside list follows the crossing.
static int shade_pass_on(const RndMaterial* mat, int32_t matno, bool pass, int32_t object, int32_t spawn_excluded,
                         int level, int max_level, const Vec3* direction, const Vec3* P, const Vec3* V, const Vec3* N,
                         float weight, InsideList* inside, float colour[3])
{
    bool through = pass;
    // Crossing a medium boundary below the maximum level costs a level,
    // whether or not the surface is also one to pass through.
    bool deeper = false;
    if (mat->medium && level < max_level) {
        deeper = true;
        if (dot(*V, *N) > 0) {
            if (!rnd_inside_add(inside, matno))
                through = true, deeper = false;
        } else {
            rnd_inside_remove(inside, matno);
        }
    }
    if (level < max_level || through) {
        RndTracerThread* thread = rnd_tracer;
        if (through && thread->pass_chain >= PASS_CHAIN_MAX) {
            rnd_background_along(direction, colour);
            return 1;
        }
        RndRay next;
        int32_t excl = through ? object : spawn_excluded;
        rnd_trace_ray_start(&next, P, direction, through ? -1.0 : 1.0, through ? 0 : object);
        int next_level = deeper ? level + 1 : (level == 0 ? 1 : level);
        int32_t dummy_mat = 0;
        if (through)
            thread->pass_chain++;
        int r = rnd_trace_ray(&next, next_level, excl, colour, weight, &dummy_mat, inside, nullptr);
        if (through)
            thread->pass_chain--;
        thread->cur_level = level;
        return through ? r : 1;
    }
    // A medium surface at the maximum level: what lies beyond it cannot
    // be traced, so it shows the background along the ray.
    rnd_background_along(direction, colour);
    return 1;
}

int rnd_shade_hit(const RndPrimitive* prim, int32_t object, int level, int32_t* material_out, const Vec3* direction,
                  float weight, const InsideList* inside_in, const RndHitState* hit, float colour[3],
                  float* distance_out)
{
    (void)distance_out;
    rnd_count_ray();
    InsideList inside;
    inside.count = 0;
    if (inside_in && inside_in->count >= 1)
        inside = *inside_in;
    const Vec3 P = hit->point;
    const int back = hit->back;
    RndMaterial local;
    int32_t matno = prim->material;
    const RndMaterial* mat = rnd_material_select(matno, &P, &local, object);
    *material_out = matno;
    const int max_level = rnd_settings.ray_depth < LEVEL_LIMIT ? rnd_settings.ray_depth : LEVEL_LIMIT;

    const bool pass = mat->factors[2] > 0.95f && mat->factors[4] > 0.99f;
    const int32_t spawn_excluded = prim->type == RND_PRIM_SPHERE ? 0 : object;
    const Vec3 V = unit(-direction->x, -direction->y, -direction->z);
    Vec3 N, Ns;
    int bent = rnd_hit_normal(prim, &P, &N, &Ns);

    if (pass || mat->medium)
        return shade_pass_on(mat, matno, pass, object, spawn_excluded, level, max_level, direction, &P, &V, &N, weight,
                             &inside, colour);

    const double mirror_w = mat->factors[1] * weight;
    const double refract_w = mat->factors[2] * weight;
    // A bump picture tilts the shading normal; the normal is then bent.
    if (matno < 0 && -matno <= rnd_scene.texture_count && rnd_scene.textures) {
        RndTexture* tex = &rnd_scene.textures[-matno];
        if (tex->bump_picture && tex->bump) {
            rnd_tex_apply_bump(&Ns, tex);
            bent = 1;
        }
    }
    Vec3 R, H, Nu;
    double c;
    rnd_trace_mirror_dirs(&V, &N, &Ns, &R, &H, &Nu, &c, bent, back);
    Vec3 T = {0, 0, 0};
    int total = 0;
    if (refract_w > 0.05)
        total = rnd_trace_refract_dir(mat, c, &Nu, &V, &T, back);

    float L[3];
    rnd_shade_lights(object, mat, &N, &Nu, &H, &P, L, &inside);

    float Cr[3] = {L[0], L[1], L[2]};
    if (mirror_w > 0.05 || total) {
        if (level < max_level) {
            RndRay ray;
            rnd_trace_ray_start(&ray, &P, &R, 1.0, object);
            int32_t m = 0;
            rnd_trace_ray(&ray, level + 1, spawn_excluded, Cr, static_cast<float>(total ? weight : mirror_w), &m,
                          &inside, nullptr);
            rnd_tracer->cur_level = level;
        } else if (mirror_w > 0.05) {
            rnd_background_along(&R, Cr);
        }
    }
    float Ct[3] = {L[0], L[1], L[2]};
    if (refract_w > 0.05 && !total) {
        if (level < max_level) {
            RndRay ray;
            rnd_trace_ray_start(&ray, &P, &T, 1.0, object);
            int32_t m = 0;
            rnd_trace_ray(&ray, level + 1, spawn_excluded, Ct, static_cast<float>(refract_w), &m, &inside, nullptr);
            rnd_tracer->cur_level = level;
        } else {
            rnd_background_along(&T, Ct);
        }
    }
    if (total) {
        colour[0] = Cr[0], colour[1] = Cr[1], colour[2] = Cr[2];
        return 1;
    }
    const float mf = mat->factors[1];
    const float tr = mat->factors[2];
    for (int i = 0; i < 3; i++) {
        float v = mf * Cr[i] + L[i];
        if (tr > 0.05f)
            v += tr * Ct[i];
        colour[i] = v;
    }
    return 1;
}

void rnd_trace_camera_media(const Vec3* eye)
{
    rnd_frame.camera_inside.count = 0;
    const Vec3& lo = rnd_scene.bounds_min;
    const Vec3& hi = rnd_scene.bounds_max;
    const bool inside_box = rnd_scene.prim_count > 0 && eye->x >= lo.x && eye->x <= hi.x && eye->y >= lo.y &&
                            eye->y <= hi.y && eye->z >= lo.z && eye->z <= hi.z;
    if (inside_box && rnd_settings.ray_depth >= 1) {
        // A probe straight up from the eye: a medium body left without having
        // been entered on the way holds the eye.
        const Vec3 up = {0, 0, 1};
        InsideList entered;
        entered.count = 0;
        Vec3 start = *eye;
        int32_t excluded = 0;
        for (int guard = 0; guard < 100000; guard++) {
            WalkState ws;
            ws.shadow = 0;
            if (!rnd_ray_trace_nearest(&ws, &start, &up, excluded, 100000000.0))
                break;
            const int32_t object = ws.hit.object;
            const RndPrimitive* prim = rnd_scene.prims[object];
            if (prim->material >= RND_MEDIUM_BASE) {
                Vec3 n;
                rnd_geom_normal(object, &ws.hit.point, &n);
                if (n.z <= 0) {
                    rnd_inside_add(&entered, prim->material);
                } else {
                    bool found = false;
                    for (int i = 0; i < entered.count; i++)
                        found |= entered.body[i] == prim->material;
                    if (found)
                        rnd_inside_remove(&entered, prim->material);
                    else if (!rnd_inside_add(&rnd_frame.camera_inside, prim->material))
                        break;
                }
            }
            RndRay next;
            rnd_trace_ray_start(&next, &ws.hit.point, &up, 1.0, object);
            start = next.origin;
            excluded = prim->type == RND_PRIM_SPHERE ? 0 : object;
        }
    }
    // The scene-wide medium of an older object file holds the whole scene.
    if (rnd_scene.global_medium != 0)
        rnd_inside_add(&rnd_frame.camera_inside, rnd_scene.global_medium);
}
