// Shadow buffers (see shadow_buffer.h).
#include "renderer/shading/shadow_buffer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/bigmem.h"
#include "renderer/tracer_thread.h"
#include "renderer/walk/intersect.h"
#include "renderer/pool.h"
#include "renderer/scene/store.h"
#include "renderer/walk/traverse.h"

int rnd_shadow_buffers_on = 1;

namespace {

// A face of the cube around the light: the directions d whose largest
// component lies on axis a with sign s; a direction's place on the face is
// (u, v) = (d_b, d_c) / |d_a|. The cells cover the window of the face the
// objects fill.
// A wide object with its box of (u, v) on the face, and the smallest
// distance any of its points can have from the light. A wide triangle also
// keeps its plane: most segments its box holds run clear of that plane
// between their ends, which the query sees without the full test.
struct WideEntry {
    float near;
    int32_t object;
    float u0, v0, u1, v1;
    // The plane in doubles (its floats exactly), as the test computes in.
    double normal[3], plane_d;
    bool triangle;  // its test starts with the plane step
};

// A plane of the wide triangles among the first 64 of a face's list (its
// head), with the head's triangles in it (a quad's two halves) as bits and
// the nearest one's distance. Most segments cross none of these planes
// between their ends: one step a plane then passes over all its triangles.
struct WidePlane {
    float near;
    double normal[3], plane_d;
    uint64_t members;
};
constexpr size_t WIDE_HEAD = 64;

// The large tables of a buffer come in large pages: fresh memory costs a
// fault a small page.
template <typename T>
using BigVector = std::vector<T, RndBigAlloc<T>>;

// An object in a cell's list, with its smallest distance from the light
// and its box of (u, v) on the face: the query reads them together, stops at
// the first too far away and tests only the objects whose box holds its
// direction (an object whose box does not cannot meet the segment, just as
// one whose box misses the cell). The box is kept in steps of 1/256 of the
// cell, rounded outwards (see cell_step), which keeps the lists short in
// memory; a direction in the steps but not in the box itself only costs a
// test that finds nothing. The box's bytes are u0, v0, 255 - u1 and
// 255 - v1 (see box_bytes): a direction's steps lie within it when each
// byte is at most the direction's own (see step_bytes), which the query
// compares all at once.
struct CellEntry {
    float near;
    int32_t object;
    uint32_t box;
};

inline uint32_t box_bytes(int u0, int v0, int u1, int v1)
{
    return static_cast<uint32_t>(u0) | static_cast<uint32_t>(v0) << 8 | static_cast<uint32_t>(255 - u1) << 16 |
           static_cast<uint32_t>(255 - v1) << 24;
}
inline uint32_t step_bytes(int su, int sv) { return box_bytes(su, sv, su, sv); }

// True when each byte of box is at most the same byte of steps: then the
// bytes of box less those of steps, held at zero from below, are all zero.
// (Without the vector unit the bytes' low seven bits are compared by a
// subtraction that cannot borrow from the byte above, and their top bits
// decide where they differ.) The outcome follows no pattern a branch
// predictor could learn, so it is one branch, not four.
#if defined(__SSE2__)
inline bool bytes_at_most(uint32_t box, uint32_t steps)
{
    const __m128i over =
        _mm_subs_epu8(_mm_cvtsi32_si128(static_cast<int>(box)), _mm_cvtsi32_si128(static_cast<int>(steps)));
    return _mm_cvtsi128_si32(over) == 0;
}
#else
inline bool bytes_at_most(uint32_t box, uint32_t steps)
{
    constexpr uint32_t top = 0x80808080u;
    const uint32_t low = (steps | top) - (box & ~top);
    return (((steps & ~box) | (~(steps ^ box) & low)) & top) == top;
}
#endif

// The step of the cell's 256 along one side that x (on the face) lies in,
// given the cell's index i there: the first or the last for a place
// before or beyond the cell. It never decreases as x grows, so a direction
// that lies within an object's box lies within the steps of its corners
// (the query computes it as the build does).
inline int cell_step(double x, double x0, double per, int i)
{
    const double f = ((x - x0) * per - i) * 256.0;
    return f > 0 ? (f < 255 ? static_cast<int>(f) : 255) : 0;
}

struct Face {
    bool used = false;
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // window
    double cu = 1, cv = 1;                  // cells per unit
    int nu = 0, nv = 0;
    uint32_t first = 0;             // its first cell in the buffer's cell table
    std::vector<WideEntry> wide;    // objects over many cells, nearest first
    std::vector<WidePlane> planes;  // of its head, nearest first
    uint64_t unplaned = 0;          // the head's objects that have no plane step
};

struct Buffer {
    const RndLight* light = nullptr;
    double pos[3] = {0, 0, 0};
    Face face[6];
    BigVector<uint32_t> start;  // per cell its first entry, and the end
    // The cells' objects, nearest first: filled whole, so not cleared first.
    std::vector<CellEntry, MemBigRawAlloc<CellEntry>> entries;
    std::vector<int32_t> always;  // objects that come close to the light
};

std::vector<Buffer> buffers;

// An object's footprint on one face while the buffer is built: its box
// rounded outwards to floats, which keeps the table of all of them small.
struct Footprint {
    int32_t object;
    int32_t face;
    float near;
    float u0, v0, u1, v1;
};

// The float next to f downwards (f above -inf) and upwards (f below inf),
// as std::nextafter gives, by its bits.
float float_down(float f)
{
    if (f == 0.0f)
        return -std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits - 1 : bits + 1);
}
float float_up(float f)
{
    if (f == 0.0f)
        return std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    return std::bit_cast<float>(f > 0.0f ? bits + 1 : bits - 1);
}

// The float at or below x, and at or above it.
float float_below(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? float_down(f) : f;
}
float float_above(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) < x ? float_up(f) : f;
}

constexpr int WIDE_CELLS = 256;

// The part of a triangle on the face's side of the plane z = eps (z the
// distance along the face's axis), projected: its box of (u, v). False when
// nothing of it lies there.
// The corners are given relative to the light.
bool triangle_box(const double rel[3][3], int a, double s, double eps, double box[4])
{
    const int b = a == 2 ? 0 : a + 1, c = a == 0 ? 2 : a - 1;
    double q[3][3];  // z, x_b, x_c
    for (int k = 0; k < 3; k++) {
        q[k][0] = s * rel[k][a];
        q[k][1] = rel[k][b];
        q[k][2] = rel[k][c];
    }
    double out[4][3];
    int n = 0;
    for (int k = 0; k < 3; k++) {
        const double* cur = q[k];
        const double* nxt = q[(k + 1) % 3];
        const bool in_cur = cur[0] >= eps, in_nxt = nxt[0] >= eps;
        if (in_cur) {
            out[n][0] = cur[0], out[n][1] = cur[1], out[n][2] = cur[2];
            n++;
        }
        if (in_cur != in_nxt) {
            const double t = (eps - cur[0]) / (nxt[0] - cur[0]);
            out[n][0] = eps;
            out[n][1] = cur[1] + t * (nxt[1] - cur[1]);
            out[n][2] = cur[2] + t * (nxt[2] - cur[2]);
            n++;
        }
    }
    if (n == 0)
        return false;
    box[0] = box[1] = HUGE_VAL;
    box[2] = box[3] = -HUGE_VAL;
    for (int k = 0; k < n; k++) {
        const double u = out[k][1] / out[k][0], v = out[k][2] / out[k][0];
        box[0] = std::min(box[0], u), box[1] = std::min(box[1], v);
        box[2] = std::max(box[2], u), box[3] = std::max(box[3], v);
    }
    return true;
}

// The footprints of one object on the faces, or false when it must be
// tested for every segment (it comes close to the light, or its values are
// not finite).
bool object_footprints(int32_t n, const RndPrimitive* prim, const double l[3], double ext, BigVector<Footprint>* out)
{
    // Objects within near_limit of the light are tested for every segment;
    // the others' parts closer than eps along a face's axis lie outside its
    // directions.
    const double near_limit = 1e-3 * ext, eps = 1e-4 * ext;
    double lo[3], hi[3];
    double p[3][3], rel[3][3];  // a triangle's corners, and relative to the light
    const bool sphere = prim->type == RND_PRIM_SPHERE;
    if (sphere) {
        const Vec3& m = rnd_scene.points[prim->sphere.centre];
        const double r = std::fabs(static_cast<double>(prim->sphere.radius));
        lo[0] = m.x - r, lo[1] = m.y - r, lo[2] = m.z - r;
        hi[0] = m.x + r, hi[1] = m.y + r, hi[2] = m.z + r;
    } else {
        for (int k = 0; k < 3; k++) {
            const Vec3& q = rnd_scene.points[prim->point[k]];
            p[k][0] = q.x, p[k][1] = q.y, p[k][2] = q.z;
        }
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(std::min(p[0][a], p[1][a]), p[2][a]);
            hi[a] = std::max(std::max(p[0][a], p[1][a]), p[2][a]);
        }
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++)
                rel[k][a] = p[k][a] - l[a];
    }
    double d2 = 0;
    for (int a = 0; a < 3; a++) {
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]))
            return false;
        const double g = l[a] < lo[a] ? lo[a] - l[a] : (l[a] > hi[a] ? l[a] - hi[a] : 0.0);
        d2 += g * g;
    }
    const double near = std::sqrt(d2);
    if (!(near > near_limit))
        return false;
    // Below every distance a point of the object can have, by more than
    // the float it is kept in can round.
    const float near_f = static_cast<float>(near * (1.0 - 1e-6));
    // How far a footprint is widened beyond the rounding of a direction and
    // of a hit point (a hit lies on the rounded face plane, a little off the
    // corners): by more the nearer the object comes.
    const double tol = 1e-6 + 1e-5 * ext / near;
    for (int f = 0; f < 6; f++) {
        const int a = f / 2;
        const double s = f & 1 ? -1.0 : 1.0;
        // Nothing of it lies eps or more in front of the face's plane when
        // its farthest point along the axis does not (a difference rounds
        // in the order of its operands, so the farthest corner's is the
        // largest of all).
        if (!(s * (f & 1 ? lo[a] - l[a] : hi[a] - l[a]) >= eps))
            continue;
        double box[4];
        if (sphere) {
            // The corners of its cube: the cube lies within their hull, whose
            // picture is the hull of theirs when all lie in front.
            int in_front = 0;
            box[0] = box[1] = HUGE_VAL;
            box[2] = box[3] = -HUGE_VAL;
            for (int k = 0; k < 8; k++) {
                const double x[3] = {k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]};
                const double z = s * (x[a] - l[a]);
                if (z < eps)
                    continue;
                in_front++;
                const double u = (x[(a + 1) % 3] - l[(a + 1) % 3]) / z, v = (x[(a + 2) % 3] - l[(a + 2) % 3]) / z;
                box[0] = std::min(box[0], u), box[1] = std::min(box[1], v);
                box[2] = std::max(box[2], u), box[3] = std::max(box[3], v);
            }
            if (in_front == 0)
                continue;
            if (in_front < 8)
                box[0] = box[1] = -1.0, box[2] = box[3] = 1.0;  // across the face's plane: all of it
        } else if (!triangle_box(rel, a, s, eps, box)) {
            continue;
        }
        // Clipped to the face and widened.
        box[0] = std::max(box[0], -1.0) - tol, box[1] = std::max(box[1], -1.0) - tol;
        box[2] = std::min(box[2], 1.0) + tol, box[3] = std::min(box[3], 1.0) + tol;
        if (!(box[0] <= box[2] && box[1] <= box[3]))
            continue;  // outside the face (or not a number: then the next test catches it)
        out->push_back(
            {n, f, near_f, float_below(box[0]), float_below(box[1]), float_above(box[2]), float_above(box[3])});
    }
    return true;
}

inline void face_cells(const Footprint& fp, const Face& face, int* i0, int* j0, int* i1, int* j1)
{
    auto cell = [](double x, double x0, double per, int count) {
        const double c = (x - x0) * per;
        return c < 0 ? 0 : (c >= count - 1 ? count - 1 : static_cast<int>(c));
    };
    *i0 = cell(fp.u0, face.u0, face.cu, face.nu), *i1 = cell(fp.u1, face.u0, face.cu, face.nu);
    *j0 = cell(fp.v0, face.v0, face.cv, face.nv), *j1 = cell(fp.v1, face.v0, face.cv, face.nv);
}

// The triangle tests share their first step, the segment's parameter where
// it crosses the triangle's plane.
bool plane_step_first(const RndPrimitive* prim)
{
    const RndIsectFn fn = rnd_isect_table[prim->type];
    return fn == rnd_isect_flat_tri || fn == rnd_isect_smooth_tri;
}

WideEntry wide_entry(const Footprint& fp)
{
    const RndPrimitive* prim = rnd_scene.prims[fp.object];
    return {fp.near,
            fp.object,
            fp.u0,
            fp.v0,
            fp.u1,
            fp.v1,
            {prim->normal.x, prim->normal.y, prim->normal.z},
            prim->plane_d,
            plane_step_first(prim)};
}

// Gathers the head of a face's list by planes, nearest first. Planes count
// as one when their values are equal: a zero's sign may differ (the halves
// of a quad can get -0 and 0), and each product with it, and so each sum,
// is then the same, or a zero either way, where the step finds no crossing.
void gather_planes(Face* face)
{
    for (size_t k = 0; k < std::min(face->wide.size(), WIDE_HEAD); k++) {
        const WideEntry& w = face->wide[k];
        const uint64_t bit = uint64_t{1} << k;
        if (!w.triangle) {
            face->unplaned |= bit;
            continue;
        }
        auto same = std::find_if(face->planes.begin(), face->planes.end(), [&](const WidePlane& p) {
            return p.normal[0] == w.normal[0] && p.normal[1] == w.normal[1] && p.normal[2] == w.normal[2] &&
                   p.plane_d == w.plane_d;
        });
        if (same != face->planes.end())
            same->members |= bit;
        else
            face->planes.push_back({w.near, {w.normal[0], w.normal[1], w.normal[2]}, w.plane_d, bit});
    }
}

// Puts the footprints into the cells of the buffer's faces (wide objects
// into their face's own list), each cell's entries nearest first; false
// when they would take more than the buffer is worth.
bool fill_cells(Buffer* buf, const BigVector<Footprint>& fps, uint32_t cells)
{
    // Count, place, fill: cell c is counted in start[c + 2]; summed up,
    // start[c + 1] is where its entries begin, and filling it moves that on
    // to where they end, which is where the next cell's begin.
    buf->start.assign(static_cast<size_t>(cells) + 2, 0);
    // The first pass puts the wide objects into their face's list, the
    // second passes them over.
    auto each_cell = [&](const Footprint& fp, bool first_pass, auto fn) {
        Face& face = buf->face[fp.face];
        int i0, j0, i1, j1;
        face_cells(fp, face, &i0, &j0, &i1, &j1);
        if (static_cast<int64_t>(i1 - i0 + 1) * (j1 - j0 + 1) > WIDE_CELLS) {
            if (first_pass)
                face.wide.push_back(wide_entry(fp));
            return;
        }
        // The box in each cell's steps: where a corner lies, its own; in the
        // cells the box passes through on that side, the first or the last
        // (cell_step gives those there as well).
        uint8_t edge[4] = {0, 0, 255, 255};
        if (!first_pass) {
            edge[0] = static_cast<uint8_t>(cell_step(fp.u0, face.u0, face.cu, i0));
            edge[1] = static_cast<uint8_t>(cell_step(fp.v0, face.v0, face.cv, j0));
            edge[2] = static_cast<uint8_t>(cell_step(fp.u1, face.u0, face.cu, i1));
            edge[3] = static_cast<uint8_t>(cell_step(fp.v1, face.v0, face.cv, j1));
        }
        for (int j = j0; j <= j1; j++)
            for (int i = i0; i <= i1; i++)
                fn(face.first + static_cast<uint32_t>(j) * static_cast<uint32_t>(face.nu) + static_cast<uint32_t>(i),
                   i == i0 ? edge[0] : uint8_t{0}, j == j0 ? edge[1] : uint8_t{0}, i == i1 ? edge[2] : uint8_t{255},
                   j == j1 ? edge[3] : uint8_t{255});
    };
    uint64_t total = 0;
    for (const Footprint& fp : fps)
        each_cell(fp, true, [&](uint32_t c, uint8_t, uint8_t, uint8_t, uint8_t) {
            buf->start[c + 2]++;
            total++;
        });
    // Objects seen at a slant over many cells each could ask for more than
    // the buffer is worth: such a light's segments are walked instead.
    if (total > std::max<uint64_t>(uint64_t{1} << 22, 16 * static_cast<uint64_t>(fps.size())))
        return false;
    for (uint32_t c = 1; c <= cells; c++)
        buf->start[c + 1] += buf->start[c];
    buf->entries.resize(buf->start[cells + 1]);
    for (const Footprint& fp : fps)
        each_cell(fp, false, [&](uint32_t c, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1) {
            buf->entries[buf->start[c + 1]++] = {fp.near, fp.object, box_bytes(u0, v0, u1, v1)};
        });
    buf->start.pop_back();
    auto nearest_first = [](const CellEntry& x, const CellEntry& y) { return x.near < y.near; };
    for (uint32_t c = 0; c < cells; c++)
        std::sort(buf->entries.begin() + buf->start[c], buf->entries.begin() + buf->start[c + 1], nearest_first);
    return true;
}

// Builds the buffer of one light; fps is room for the footprints, kept
// from light to light.
bool build_one(Buffer* buf, double per_object, BigVector<Footprint>& fps)
{
    const double* l = buf->pos;
    const Vec3& lo = rnd_scene.bounds_min;
    const Vec3& hi = rnd_scene.bounds_max;
    double ext = std::max(std::max(static_cast<double>(hi.x) - lo.x, static_cast<double>(hi.y) - lo.y),
                          static_cast<double>(hi.z) - lo.z);
    if (!(ext > 0) || !std::isfinite(ext))
        ext = 1.0;
    fps.clear();
    fps.reserve(static_cast<size_t>(rnd_scene.prim_count) * 2);
    for (int32_t n = 1; n <= rnd_scene.prim_count; n++) {
        const RndPrimitive* prim = rnd_scene.prims[n];
        if (!prim || !rnd_isect_table[prim->type])
            continue;
        const size_t before = fps.size();
        if (!object_footprints(n, prim, l, ext, &fps)) {
            fps.resize(before);
            buf->always.push_back(n);
        }
    }
    // The windows, and one cell size for all faces: one to eight cells an
    // object, more when more segments will ask (finer cells list fewer
    // objects each, but take longer to fill).
    double area = 0;
    for (int f = 0; f < 6; f++) {
        Face& face = buf->face[f];
        face.u0 = face.v0 = HUGE_VAL;
        face.u1 = face.v1 = -HUGE_VAL;
    }
    for (const Footprint& fp : fps) {
        Face& face = buf->face[fp.face];
        face.used = true;
        face.u0 = std::min<double>(face.u0, fp.u0), face.v0 = std::min<double>(face.v0, fp.v0);
        face.u1 = std::max<double>(face.u1, fp.u1), face.v1 = std::max<double>(face.v1, fp.v1);
    }
    for (Face& face : buf->face)
        if (face.used)
            area += (face.u1 - face.u0) * (face.v1 - face.v0);
    const double target = std::clamp(per_object * static_cast<double>(fps.size()), 256.0, 4.0 * 1024 * 1024);
    const double side = std::sqrt(area / target);
    uint32_t cells = 0;
    for (Face& face : buf->face) {
        if (!face.used)
            continue;
        face.nu = std::clamp(static_cast<int>(std::ceil((face.u1 - face.u0) / side)), 1, 4096);
        face.nv = std::clamp(static_cast<int>(std::ceil((face.v1 - face.v0) / side)), 1, 4096);
        face.cu = face.nu / std::max(face.u1 - face.u0, 1e-300);
        face.cv = face.nv / std::max(face.v1 - face.v0, 1e-300);
        face.first = cells;
        cells += static_cast<uint32_t>(face.nu) * static_cast<uint32_t>(face.nv);
    }
    if (!fill_cells(buf, fps, cells))
        return false;
    for (Face& face : buf->face) {
        std::sort(face.wide.begin(), face.wide.end(),
                  [](const WideEntry& x, const WideEntry& y) { return x.near < y.near; });
        gather_planes(&face);
    }
    return true;
}

// What the objects of a query found so far: nothing, a hit that leaves the
// walk to decide, or an opaque object well inside the segment.
struct Query {
    const RndRay& ray;
    int32_t excluded;
    bool hit = false;
    int32_t blocker = 0;
    // The ray in doubles, for the plane step.
    const double origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double dir[3] = {ray.dir.x, ray.dir.y, ray.dir.z};

    // False when the segment is blocked (no further object matters).
    bool test(int32_t n)
    {
        if (n == excluded)
            return true;
        const RndPrimitive* prim = rnd_scene.prims[n];
        RndHitState h;
        h.nearest = 1.0;
        h.object = 0;
        h.back = 0;
        if (!rnd_isect_table[prim->type](&ray, prim, &h))
            return true;
        // As the lights' blocker check: an opaque object met clear of both
        // ends leaves the segment at most its own transparency, whatever
        // else the segment meets.
        if (h.nearest < 0.999 && h.nearest > 0.001 && rnd_stops_shadow(prim)) {
            blocker = n;
            return false;
        }
        hit = true;
        return true;
    }
    // The triangle tests' plane step: when it puts the crossing off the
    // segment, the test would find no hit.
    bool crosses(const double normal[3], double plane_d) const
    {
        double denom, t;
        rnd_plane_crossing(normal, plane_d, origin, dir, &denom, &t);
        return denom != 0.0 && t < 1.0 && t > RND_HIT_EPSILON;
    }
    bool test_wide(const WideEntry& w) { return (w.triangle && !crosses(w.normal, w.plane_d)) || test(w.object); }
    int result() const { return blocker ? -1 : (hit ? 0 : 1); }
};

// Tests the wide objects of the face that the direction (uf, vf) lies in
// the boxes of, nearest first, as far as the reach goes; those of the head
// only when the segment crosses their plane. False when one blocks the
// segment.
bool test_wide_objects(const Face& face, Query& q, float uf, float vf, float reach_f)
{
    auto in_box = [&](const WideEntry& w) { return uf >= w.u0 && uf <= w.u1 && vf >= w.v0 && vf <= w.v1; };
    uint64_t head = face.unplaned;
    for (const WidePlane& p : face.planes) {
        if (p.near > reach_f)
            break;
        if (q.crosses(p.normal, p.plane_d))
            head |= p.members;
    }
    for (; head; head &= head - 1) {
        const WideEntry& w = face.wide[static_cast<size_t>(std::countr_zero(head))];
        if (w.near > reach_f)
            break;
        if (in_box(w) && !q.test(w.object))
            return false;
    }
    for (size_t k = WIDE_HEAD; k < face.wide.size(); k++) {
        const WideEntry& w = face.wide[k];
        if (w.near > reach_f)
            break;
        if (in_box(w) && !q.test_wide(w))
            return false;
    }
    return true;
}

}  // namespace

void rnd_shadow_buffers_free()
{
    buffers.clear();
    buffers.shrink_to_fit();
}

void rnd_shadow_buffers_build(int64_t pixels)
{
    // Finer cells pay only when many segments ask: a 1024 x 768 frame of
    // 60,000 triangles takes less time in all at about one cell for every
    // two objects than at one and a half an object (the query passes over
    // the objects whose box misses its direction, so a longer list costs
    // little, and fewer entries are made and sorted).
    const double per_object = std::clamp(static_cast<double>(pixels) / 1000000.0, 0.5, 4.0);
    rnd_shadow_buffers_free();
    // A buffer costs about what a few walks an object do, in its footprints,
    // cells and fresh memory: a frame of fewer than two pixels an object
    // walks its segments sooner than it pays for the buffers.
    if (!rnd_shadow_buffers_on || rnd_scene.prim_count <= 0 || pixels < 2 * static_cast<int64_t>(rnd_scene.prim_count))
        return;
    // Each light's buffer is built by itself, the lights shared out over
    // the frame's threads; the buffers are kept in the lights' order.
    std::vector<Buffer> built;
    std::vector<char> usable;
    try {
        built.resize(static_cast<size_t>(std::max(rnd_scene.light_count, 0)));
        usable.assign(built.size(), 0);
    } catch (...) {
        return;  // without memory every segment is walked
    }
    std::atomic<int> next{0};
    std::atomic<bool> short_of_memory{false};
    auto build_lights = [&] {
        BigVector<Footprint> fps;
        for (int li = next++; li < static_cast<int>(built.size()) && !short_of_memory; li = next++) {
            const RndLight* light = rnd_scene.lights[li];
            if (!light)
                continue;
            Buffer& buf = built[static_cast<size_t>(li)];
            buf.light = light;
            buf.pos[0] = light->position.x, buf.pos[1] = light->position.y, buf.pos[2] = light->position.z;
            if (!std::isfinite(buf.pos[0]) || !std::isfinite(buf.pos[1]) || !std::isfinite(buf.pos[2]))
                continue;
            try {
                usable[static_cast<size_t>(li)] = build_one(&buf, per_object, fps);
            } catch (...) {
                short_of_memory = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    const int threads = std::min(rnd_frame_thread_count(), static_cast<int>(built.size()));
    try {
        for (int i = 1; i < threads; i++)
            helpers.emplace_back(build_lights);
    } catch (...) {
        // No more threads to be had: the lights left are built here.
    }
    build_lights();
    for (std::thread& t : helpers)
        t.join();
    if (short_of_memory)
        return;
    try {
        for (size_t li = 0; li < built.size(); li++)
            if (usable[li])
                buffers.push_back(std::move(built[li]));
    } catch (...) {
        rnd_shadow_buffers_free();
    }
}

int rnd_shadow_buffer_query(const RndLight* light, const Vec3* start, const Vec3* to_light, int32_t excluded,
                            int32_t* blocker)
{
    const Buffer* buf = nullptr;
    for (const Buffer& b : buffers)
        if (b.light == light) {
            buf = &b;
            break;
        }
    if (!buf)
        return 0;
    const double d[3] = {start->x - buf->pos[0], start->y - buf->pos[1], start->z - buf->pos[2]};
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    const int a = ay >= ax ? (az >= ay ? 2 : 1) : (az >= ax ? 2 : 0);
    const double z = std::fabs(d[a]);
    if (!(z > 0) || !std::isfinite(z))
        return 0;
    // The direction's cell, if it has one, is looked up first, so that its
    // list is on its way while the rest is set up and the wide objects are
    // tested: the list is seldom in the cache.
    const Face& face = buf->face[2 * a + (d[a] < 0 ? 1 : 0)];
    const double u = d[(a + 1) % 3] / z, v = d[(a + 2) % 3] / z;
    const CellEntry *e = nullptr, *end = nullptr;
    uint32_t steps = 0;
    const bool in_window = face.used && u >= face.u0 && u <= face.u1 && v >= face.v0 && v <= face.v1;
    if (in_window) {
        const int i = std::min(static_cast<int>((u - face.u0) * face.cu), face.nu - 1);
        const int j = std::min(static_cast<int>((v - face.v0) * face.cv), face.nv - 1);
        const uint32_t c =
            face.first + static_cast<uint32_t>(j) * static_cast<uint32_t>(face.nu) + static_cast<uint32_t>(i);
        e = buf->entries.data() + buf->start[c], end = buf->entries.data() + buf->start[c + 1];
        // A list of a few entries often runs into the next cache line.
        __builtin_prefetch(e);
        __builtin_prefetch(reinterpret_cast<const char*>(e) + 63);
        steps = step_bytes(cell_step(u, face.u0, face.cu, i), cell_step(v, face.v0, face.cv, j));
    }
    // Every point of the segment lies within this distance of the light
    // (the segment's far end passes the light by no more than the start's
    // offset from the point it was made for). The length of to_light is
    // taken here: the bound must not rest on a distance a caller passes.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double tl =
        std::sqrt(static_cast<double>(to_light->x) * to_light->x + static_cast<double>(to_light->y) * to_light->y +
                  static_cast<double>(to_light->z) * to_light->z);
    const double reach = (len + 2.0 * std::fabs(tl - len)) * (1.0 + 1e-6) + 1e-9;
    const RndRay ray = {*start, *to_light};
    Query q{ray, excluded};
    auto answer = [&] {
        *blocker = q.blocker;
        return q.result();
    };
    for (int32_t n : buf->always)
        if (!q.test(n))
            return answer();
    if (!face.used)
        return answer();
    // The entries are compared in floats, with the reach raised by more
    // than a float can round it down: rounding keeps the order to a float
    // bound (u >= u0 gives float(u) >= u0), so every entry the doubles
    // would pass passes, and the few more lie off the direction or beyond
    // the reach, where their objects cannot meet the segment. The boxes of
    // a cell's entries are compared in the cell's steps, which pass every
    // entry the doubles would as well.
    const float uf = static_cast<float>(u), vf = static_cast<float>(v);
    const float reach_f = static_cast<float>(std::min(reach * (1.0 + 1e-7), static_cast<double>(FLT_MAX)));
    if (!test_wide_objects(face, q, uf, vf, reach_f))
        return answer();
    // Outside the window no other object lies in this direction.
    for (; e < end && e->near <= reach_f; e++)
        if (bytes_at_most(e->box, steps) && !q.test(e->object))
            break;
    return answer();
}
