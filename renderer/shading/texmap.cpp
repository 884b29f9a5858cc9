// Texture mapping: projections, picture lookup, pixel materials, bilinear
// blending and bump tilting.
#include "renderer/shading/texmap.h"

#include <cmath>

#include "renderer/scene/texpic.h"

// Turns a surface point into a material and a tilted normal. rnd_tex_apply copies the base
// material, gets (u, v) from texture->project and passes them to texture->colour, which reads the
// picture and may blend four pixels. The projections and rnd_tex_apply leave their offsets,
// lengths and (u, v) in this per-thread record. rnd_tex_apply_bump reads them back instead of
// projecting again, so it has to follow a successful rnd_tex_apply for the same texture and point
// on the same thread, before another one overwrites the record. The rnd_tex_set functions choose
// the callbacks.
thread_local constinit RndTexLast rnd_tex_last = {};

namespace {

constexpr double HALF_PI = 1.5707963;
constexpr double INV_PI = 0.3183099;
constexpr double TWO_PI = 6.2831855;
constexpr double INV_TWO_PI = 0.1591549;

// Arguments of arccos and arcsin leave [-1, 1] through rounding (a point
// on the surface of a sphere) or bad file values; they are clamped, and a
// value that is not a number counts as 0.
double clamp1(double x)
{
    // Only a NaN differs from itself; the range test below would let it through, since both its
    // comparisons are false.
    if (!(x == x))
        return 0.0;
    return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
}

double dotd(const Vec3& a, const Vec3& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

Vec3 v3(double x, double y, double z)
{
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

float comp(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Height above the plane through the origin, the in-plane part of the point
// (kept for the bump frames) and its angle around the axis in turns; a
// point on the axis gives u = 0.
double around_axis(const RndTexture* t, const Vec3* p, float* u)
{
    double h = dotd(t->axis, *p) - t->plane_c;
    Vec3 q =
        v3(p->x - t->axis.x * h - t->origin.x, p->y - t->axis.y * h - t->origin.y, p->z - t->axis.z * h - t->origin.z);
    // Length and vector are stored before the test for the axis, so the bump frames see a length
    // of 0 there and take their fallback direction.
    double r = std::sqrt(dotd(q, q));
    rnd_tex_last.inplane = q;
    rnd_tex_last.inplane_length = r;
    if (!(r > 0.0)) {
        *u = 0.0f;
        return h;
    }
    // arccos covers only half a turn, so the sign along a2 picks the half: a point towards a1
    // gives u = 0, towards a2 0.25, opposite a1 0.5 and opposite a2 0.75.
    double a = std::acos(clamp1(dotd(q, t->a1) / r));
    if (dotd(q, t->a2) < 0)
        a = TWO_PI - a;
    *u = static_cast<float>(a * INV_TWO_PI);
    return h;
}

// Keeps the offset from the texture's origin and its length; the sphere projections take their
// radius from it and bump_sphere its outward direction.
void keep_rel(const RndTexture* t, const Vec3* p)
{
    rnd_tex_last.rel = v3(p->x - t->origin.x, p->y - t->origin.y, p->z - t->origin.z);
    rnd_tex_last.rel_length = std::sqrt(dotd(rnd_tex_last.rel, rnd_tex_last.rel));
}

// Latitude as v: h = radius gives 0, h = 0 gives 0.5 and h = -radius gives 1. The callers make
// sure that radius is above 0.
float sphere_v(double h, double radius)
{
    return static_cast<float>(1.0 - (std::asin(clamp1(h / radius)) + HALF_PI) * INV_PI);
}

int project_sphere(RndTexture* t, const Vec3* p, int, float* u, float* v)
{
    keep_rel(t, p);
    double sq = rnd_tex_last.rel_length * rnd_tex_last.rel_length;
    // A point almost at the centre gets radius 1, which avoids a division by a length near 0.
    double radius = sq <= 0.00001 ? 1.0 : rnd_tex_last.rel_length;
    double h = around_axis(t, p, u);
    *v = sphere_v(h, radius);
    return 1;
}

// As project_sphere, but a sphere primitive supplies its own radius, so v doesn't depend on
// rounding in the point's distance. Object numbers start at 1; any other number, or an object of
// another type, falls back to the distance.
int project_sphere_object(RndTexture* t, const Vec3* p, int object, float* u, float* v)
{
    keep_rel(t, p);
    double radius = 0;
    if (object >= 1 && object <= rnd_scene.prim_count && rnd_scene.prims && rnd_scene.prims[object] &&
        rnd_scene.prims[object]->type == RND_PRIM_SPHERE)
        radius = rnd_scene.prims[object]->sphere.radius;
    if (!(radius > 0))  // not a sphere: its distance from the centre
        radius = rnd_tex_last.rel_length > 0.0031623 ? rnd_tex_last.rel_length : 1.0;
    double h = around_axis(t, p, u);
    *v = sphere_v(h, radius);
    return 1;
}

int project_flat(RndTexture* t, const Vec3* p, int, float* u, float* v)
{
    keep_rel(t, p);
    double h = dotd(t->axis, *p) - t->plane_c;
    Vec3 q =
        v3(p->x - t->axis.x * h - t->origin.x, p->y - t->axis.y * h - t->origin.y, p->z - t->axis.z * h - t->origin.z);
    rnd_tex_last.inplane = q;
    rnd_tex_last.inplane_length = std::sqrt(dotd(q, q));
    // Solves s * (b0, b1) + w * (b2, b3) = (c1, c2), using the two components of the in-plane
    // offset that i1 and i2 select. With the basis (2, 0, 0, 4) and the offset (1, 1), s is 0.5
    // and w is 0.25.
    const double c1 = comp(q, t->i1), c2 = comp(q, t->i2);
    const double b0 = t->basis[0], b1 = t->basis[1], b2 = t->basis[2], b3 = t->basis[3];
    const double det = b0 * b3 - b2 * b1;
    // Parallel or zero basis vectors have no solution; returning 0 makes rnd_tex_apply report
    // failure, with the base material already copied.
    if (det == 0.0 || !std::isfinite(det))
        return 0;
    const double s = (c1 * b3 - b2 * c2) / det;
    double w;
    // Either equation yields w once s is known; flag selects the one to divide by, b2 or b3. A
    // zero divisor shows up as a non-finite w and is refused below.
    if (t->flag)
        w = (c1 - s * b0) / b2;
    else
        w = (c2 - s * b1) / b3;
    if (!std::isfinite(s) || !std::isfinite(w))
        return 0;
    *u = static_cast<float>(s);
    *v = static_cast<float>(w);
    return 1;
}

// The angle gives u and the height in units of basis[0] gives v. v isn't limited to 0..1: height 3
// with length 2 gives 1.5, and wrap_coord later repeats the picture.
int project_cylinder(RndTexture* t, const Vec3* p, int, float* u, float* v)
{
    keep_rel(t, p);
    double h = around_axis(t, p, u);
    double len = t->basis[0];
    *v = len != 0.0f ? static_cast<float>(h / len) : 0.0f;
    return 1;
}

// Treats p as a direction, with z as the height, and uses neither the texture's origin nor its
// axis. u runs from -x (0) through +y (0.25) and +x (0.5) to -y (0.75).
int project_direction(RndTexture*, const Vec3* p, int, float* u, float* v)
{
    rnd_tex_last.rel = *p;
    double len = std::sqrt(dotd(*p, *p));
    rnd_tex_last.rel_length = len;
    // A vector of almost no length gets a large divisor, so z / l is near 0 and v comes out at
    // about 0.5.
    double l = len <= 1e-8 ? 1000.0 : len;
    *v = static_cast<float>(1.0 - (std::asin(clamp1(p->z / l)) + HALF_PI) * INV_PI);
    double r = std::sqrt(static_cast<double>(p->x) * p->x + static_cast<double>(p->y) * p->y);
    if (!(r > 0.0)) {
        *u = 0.0f;
        return 1;
    }
    double a = std::acos(clamp1(-p->x / r));
    if (p->y < 0)
        a = TWO_PI - a;
    *u = static_cast<float>(a * INV_TWO_PI);
    return 1;
}

int key_zero(RndTexture*, int index) { return index == 0 ? 1 : 0; }

const RndMaterial* material_number(int n)
{
    if (n >= 0 && n < rnd_scene.material_count && rnd_scene.materials)
        return &rnd_scene.materials[n];
    return nullptr;
}

// Leaves out as it was when the base material's number is out of range, so callers should pass in
// a filled material.
void copy_base(const RndTexture* t, RndMaterial* out)
{
    const RndMaterial* b = material_number(t->base_material);
    if (b)
        *out = *b;
}

// Column or row of a coordinate: |(c - start) / size| x span, truncated and
// taken modulo span; a window of size 0 maps to 0.
int wrap_coord(double c, double start, double size, int span, float* frac)
{
    // With start 0, size 1 and span 10, the coordinate 0.25 gives 2.5: column 2, fraction 0.5.
    // 1.25 gives 12.5 and wraps to column 2 as well; -0.25 is mirrored by the absolute value and
    // also gives column 2.
    double f = size != 0.0 ? std::fabs((c - start) / size) * span : 0.0;
    if (!std::isfinite(f))
        f = 0.0;
    double whole = std::trunc(f);
    *frac = static_cast<float>(f - whole);
    // The modulo is taken in double, before the conversion, because a large coordinate could
    // exceed the range of int.
    return static_cast<int>(std::fmod(whole, static_cast<double>(span)));
}

// C++ keeps the sign of the dividend in %, hence the second step: -1 with n = 8 becomes 7, the
// last pixel.
int wrap(int x, int n) { return n > 0 ? ((x % n) + n) % n : 0; }

// Height of a bump pixel (wrapping); false for a keyed pixel.
bool bump_height(RndTexture* t, const RndTexPicture* pic, int x, int y, float* h)
{
    x = wrap(x, pic->width);
    y = wrap(y, pic->height);
    if ((t->flags & 4) && t->key && t->key(t, pic->index(pic, x, y)))
        return false;
    float rgb[3];
    rnd_texpic_pixel(pic, x, y, rgb);
    *h = (rgb[0] + rgb[1] + rgb[2]) * 0.33333f;
    return true;
}

// Height at fraction (a, b) between pixel (x, y) and its right and lower neighbours. One keyed
// corner makes the whole sample fail.
bool bump_bilinear(RndTexture* t, const RndTexPicture* pic, int x, int y, float a, float b, float* h)
{
    float h00, h10, h01, h11;
    if (!bump_height(t, pic, x, y, &h00) || !bump_height(t, pic, x + 1, y, &h10) ||
        !bump_height(t, pic, x, y + 1, &h01) || !bump_height(t, pic, x + 1, y + 1, &h11))
        return false;
    float top = h00 + (h10 - h00) * a, bottom = h01 + (h11 - h01) * a;
    *h = top + (bottom - top) * b;
    return true;
}

// Tilts N in the frame (T, B, A) by the two angles.
void tilt(Vec3* n, const Vec3& T, const Vec3& B, const Vec3& A, double a1, double a2)
{
    // Splits N into c along A and t, b along T and B. It then turns (c, t) by a1 and the resulting
    // c1 with b by a2, so the order of the two turns matters. With N = A and a2 = 0 the result is
    // cos(a1) A + sin(a1) T.
    double c = dotd(*n, A);
    Vec3 np = v3(n->x - c * A.x, n->y - c * A.y, n->z - c * A.z);
    double t = dotd(T, np), b = dotd(B, np);
    double c1 = c * std::cos(a1) - t * std::sin(a1);
    double t1 = c * std::sin(a1) + t * std::cos(a1);
    double b1 = b * std::cos(a2) - c1 * std::sin(a2);
    double c2 = b * std::sin(a2) + c1 * std::cos(a2);
    Vec3 r = v3(T.x * t1 + B.x * b1 + A.x * c2, T.y * t1 + B.y * b1 + A.y * c2, T.z * t1 + B.z * b1 + A.z * c2);
    // A non-finite result is dropped and the normal stays untilted.
    if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))
        *n = r;
}

// len must be the length of v, which the caller has already computed; zero or NaN selects the
// fallback, returned without scaling.
Vec3 unit_or(const Vec3& v, double len, const Vec3& fallback)
{
    if (!(len > 0.0))
        return fallback;
    return v3(v.x / len, v.y / len, v.z / len);
}

// A points from the origin to the surface point, T runs around the axis and B completes the frame.
// On the axis the in-plane part vanishes and a1 stands in for it, so T stays defined.
int bump_sphere(RndTexture* t, Vec3* n, float a1, float a2)
{
    Vec3 A = unit_or(rnd_tex_last.rel, rnd_tex_last.rel_length, t->axis);
    Vec3 in = unit_or(rnd_tex_last.inplane, rnd_tex_last.inplane_length, t->a1);
    Vec3 T, B;
    rnd_vec_cross(&in, &t->axis, &T);
    rnd_vec_cross(&A, &T, &B);
    tilt(n, T, B, A, a1, a2);
    return 1;
}

int bump_flat(RndTexture* t, Vec3* n, float a1, float a2)
{
    Vec3 T = unit_or(t->a2, t->length_a2 > 0 ? t->length_a2 : vec_length(&t->a2), t->a2);
    Vec3 B = unit_or(t->a1, t->length_a1 > 0 ? t->length_a1 : vec_length(&t->a1), t->a1);
    tilt(n, T, B, t->axis, a1, a2);
    return 1;
}

// The outward direction is the in-plane part, since the offset along the axis plays no part in a
// cylinder's normal.
int bump_cylinder(RndTexture* t, Vec3* n, float a1, float a2)
{
    Vec3 A = unit_or(rnd_tex_last.inplane, rnd_tex_last.inplane_length, t->a1);
    Vec3 T;
    rnd_vec_cross(&t->axis, &A, &T);
    tilt(n, T, t->axis, A, a1, a2);
    return 1;
}

}  // namespace

void rnd_tex_set_projection(RndTexture* texture, int type)
{
    texture->projection_type = type;
    switch (type) {
    case 0: texture->project = project_sphere; break;
    case 1: texture->project = project_sphere_object; break;
    case 3: texture->project = project_cylinder; break;
    case 4: texture->project = project_direction; break;
    // Type 2 and unknown types end up here, so project is never left null.
    default: texture->project = project_flat; break;
    }
}

void rnd_tex_set_colour(RndTexture* texture) { texture->colour = rnd_tex_colour; }

void rnd_tex_set_key(RndTexture* texture) { texture->key = key_zero; }

void rnd_tex_set_bump(RndTexture* texture, int type)
{
    texture->bump_type = type;
    switch (type) {
    case 0:
    case 1: texture->bump = bump_sphere; break;
    case 3: texture->bump = bump_cylinder; break;
    default: texture->bump = bump_flat; break;
    }
}

void rnd_tex_pixel_coords(const RndTexture* t, const RndTexPicture* pic, float u, float v, int* px, int* py, float* fx,
                          float* fy)
{
    // With blending (flag 16) the span is one pixel shorter, so the right and lower neighbours
    // stay inside the picture: width 10 gives columns 0 to 8, and column 8 blends with 9. The
    // tests below keep a picture one pixel wide or high at span 1.
    const int less = (t->flags & 16) ? 1 : 0;
    int w = pic->width - less, h = pic->height - less;
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    *px = wrap_coord(u, t->umin, t->su, w, fx);
    *py = wrap_coord(v, t->vmin, t->sv, h, fy);
}

void rnd_tex_pixel_material(RndTexture* t, int px, int py, RndMaterial* out)
{
    const RndTexPicture* pic = t->colour_picture;
    int index = pic->index(pic, px, py);
    // The clamped index is for material_table only; the key and the colour lookup get the index as
    // read.
    int i = index < 0 ? 0 : (index > 31 ? 31 : index);
    int m;
    bool armed = false;
    // Only a pixel that stays with the base material can be keyed; one that takes
    // material_table[0] skips the key test.
    if ((t->flags & 2) || ((t->flags & 128) && i != 0)) {
        m = t->material_table[0];
    } else {
        m = t->base_material;
        armed = (t->flags & 4) != 0;
    }
    // Flag 8 takes the pixel's whole material from the table, colour included, so the picture's
    // colours aren't used. A bad table entry falls back to the base material.
    if (t->flags & 8) {
        const RndMaterial* tm = material_number(t->material_table[i]);
        if (!tm)
            tm = material_number(t->base_material);
        if (tm)
            *out = *tm;
        return;
    }
    const RndMaterial* mm = material_number(m);
    if (!mm)
        mm = material_number(t->base_material);
    if (mm)
        *out = *mm;
    // A keyed pixel keeps the base material's own colour.
    if (armed && t->key && t->key(t, index))
        return;
    float rgb[3];
    pic->colour(pic, index, px, py, rgb);
    out->colour[0] = rgb[0];
    out->colour[1] = rgb[1];
    out->colour[2] = rgb[2];
    out->precomputed = 0;
}

int rnd_tex_colour(RndTexture* t, float u, float v, RndMaterial* out)
{
    const RndTexPicture* pic = t->colour_picture;
    if (!(t->flags & 256) || !pic || pic->width <= 0 || pic->height <= 0) {
        copy_base(t, out);
        return 1;
    }
    int px, py;
    float a, b;
    rnd_tex_pixel_coords(t, pic, u, v, &px, &py, &a, &b);
    rnd_tex_pixel_material(t, px, py, out);
    if (!(t->flags & 16))
        return 1;
    const int x1 = wrap(px + 1, pic->width), y1 = wrap(py + 1, pic->height);
    // The corner materials start as copies of the first result, because rnd_tex_pixel_material may
    // leave its output unchanged when no material is found.
    RndMaterial m00 = *out, m01 = *out, m11 = *out, m10 = *out;
    rnd_tex_pixel_material(t, px, y1, &m01);
    rnd_tex_pixel_material(t, x1, y1, &m11);
    rnd_tex_pixel_material(t, x1, py, &m10);
    // a weighs the columns and b the rows. a = 0.25 and b = 0.5 give 0.375 to each left pixel and
    // 0.125 to each right one; the weights add up to 1.
    auto blend = [a, b](float f00, float f01, float f11, float f10) {
        return b * ((1 - a) * f01 + a * f11) + (1 - b) * (a * f10 + (1 - a) * f00);
    };
    for (int c = 0; c < 3; c++)
        out->colour[c] = blend(m00.colour[c], m01.colour[c], m11.colour[c], m10.colour[c]);
    if (t->flags & (2 | 4 | 8)) {
        for (int f = 0; f < 4; f++)
            out->factors[f] = blend(m00.factors[f], m01.factors[f], m11.factors[f], m10.factors[f]);
        out->factors[4] = m00.factors[4];
        // The specular entries are integers, so they are blended in 1/256 steps: A = 128 between
        // 100 and 200 gives (12800 + 25600) >> 8 = 150.
        const int A = static_cast<int>(a * 256), B = static_cast<int>(b * 256);
        for (int k = 0; k < 13; k++) {
            int top = ((256 - A) * m01.specular[k] + A * m11.specular[k]) >> 8;
            int bottom = (A * m10.specular[k] + (256 - A) * m00.specular[k]) >> 8;
            int s = (B * top + (256 - B) * bottom) >> 8;
            out->specular[k] = static_cast<uint16_t>(s > 255 ? 255 : (s < 0 ? 0 : s));
        }
    }
    return 1;
}

// The window limits only textures with flag 2; for others the picture repeats.
static bool outside_window(const RndTexture* t, float u, float v)
{
    return (t->flags & 2) && (u < t->umin || u > t->umax || v < t->vmin || v > t->vmax);
}

int rnd_tex_apply(const Vec3* point, RndTexture* texture, int32_t object, RndMaterial* out)
{
    // Done first, so that every early return below still leaves the base material in out.
    copy_base(texture, out);
    if (!texture->project)
        return 0;
    float u = 0, v = 0;
    if (!texture->project(texture, point, object, &u, &v))
        return 0;
    // Stored before the window test; rnd_tex_apply_bump makes that test itself with the same
    // values.
    rnd_tex_last.u = u;
    rnd_tex_last.v = v;
    if (outside_window(texture, u, v))
        return 1;
    if (texture->colour)
        texture->colour(texture, u, v, out);
    return 1;
}

int rnd_tex_apply_bump(Vec3* normal, RndTexture* t)
{
    const RndTexPicture* pic = t->bump_picture;
    if (!pic || !t->bump || pic->width <= 0 || pic->height <= 0)
        return 1;
    const float u = rnd_tex_last.u, v = rnd_tex_last.v;
    if (outside_window(t, u, v))
        return 1;
    int x, y;
    float a, b;
    rnd_tex_pixel_coords(t, pic, u, v, &x, &y, &a, &b);
    float dx, dy;
    // Flag 32 takes slopes inside one pixel cell from its four corners: dx is the right edge minus
    // the left at row fraction b, dy the bottom minus the top at column fraction a.
    if (t->flags & 32) {
        float h00, h10, h01, h11;
        if (!bump_height(t, pic, x, y, &h00) || !bump_height(t, pic, x + 1, y, &h10) ||
            !bump_height(t, pic, x, y + 1, &h01) || !bump_height(t, pic, x + 1, y + 1, &h11))
            return 1;
        float top = h00 + (h10 - h00) * a, bottom = h01 + (h11 - h01) * a;
        float left = h00 + (h01 - h00) * b, right = h10 + (h11 - h10) * b;
        dx = right - left;
        dy = bottom - top;
    } else {
        // Otherwise the slopes are differences of blended heights one pixel to either side, thus
        // over two pixels. It reads more pixels, and a keyed one among them leaves the normal
        // alone.
        float hxm, hxp, hym, hyp;
        if (!bump_bilinear(t, pic, x + 1, y, a, b, &hxp) || !bump_bilinear(t, pic, x - 1, y, a, b, &hxm) ||
            !bump_bilinear(t, pic, x, y + 1, a, b, &hyp) || !bump_bilinear(t, pic, x, y - 1, a, b, &hym))
            return 1;
        dx = hxp - hxm;
        dy = hyp - hym;
    }
    // The scaled height differences serve directly as the tilt angles in radians, so a flat area,
    // with dx = dy = 0, causes no tilt.
    t->bump(t, normal, t->bump_strength * dx, t->bump_strength * dy);
    return 1;
}
