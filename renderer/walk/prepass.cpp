// Primary-ray pre-pass: projection, clipping, screen bounds and line spans.
#include "renderer/walk/prepass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "renderer/scene/store.h"

RndPrepass rnd_prepass;

using CandTable = std::vector<RndCandidate, RndBigAlloc<RndCandidate>>;
using TriTable = std::vector<RndProjTri, RndBigAlloc<RndProjTri>>;

struct D3 {
    double x, y, z;
};
static inline D3 d3(const Vec3& v) { return D3{v.x, v.y, v.z}; }
static inline D3 operator-(D3 a, D3 b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; }
static inline D3 operator+(D3 a, D3 b) { return D3{a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline D3 operator*(D3 a, double s) { return D3{a.x * s, a.y * s, a.z * s}; }
static inline double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static inline D3 cross(D3 a, D3 b) { return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
static inline double len(D3 a) { return std::sqrt(dot(a, a)); }
static inline D3 norm(D3 a)
{
    double l = len(a);
    return l > 0 ? a * (1.0 / l) : a;
}

static D3 pp_eye, pp_depth_n, pp_col_n, pp_row_n;
static double pp_front_sign = 1.0;
static double clip_n[4][3];

static void project(D3 p, double* col, double* row, int* front)
{
    D3 rel = p - pp_eye;
    double w = dot(pp_depth_n, rel);
    if (front)
        *front = w * pp_front_sign > 0;
    if (w == 0.0)
        w = 0.00001;
    *col = dot(pp_col_n, rel) / w;
    *row = dot(pp_row_n, rel) / w + 1.0;
}

int rnd_prepass_project_point(const Vec3* p, double* col, double* row)
{
    int front = 0;
    project(d3(*p), col, row, &front);
    return front;
}

static inline int32_t to_units_floor(double v)
{
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    // floor: truncation, one lower for a negative value with a fraction.
    auto i = static_cast<int32_t>(v);
    return v < i ? i - 1 : i;
}

static inline double clip_dist(int plane, D3 p)
{
    D3 rel = p - pp_eye;
    return clip_n[plane][0] * rel.x + clip_n[plane][1] * rel.y + clip_n[plane][2] * rel.z;
}

// Screen bounds of a candidate from the lowest and highest row and column
// it reaches (sub-sample units): false when it lies wholly outside the
// picture, where no line ever reaches it.
static inline bool rnd_prepass_bounds(double rmin, double rmax, double cmin, double cmax, RndCandidate* c)
{
    const RndPrepass& pp = rnd_prepass;
    c->first_row = to_units_floor(rmin) + 1;
    c->last_row = to_units_floor(rmax);
    c->first_col = to_units_floor(cmin) + 1;
    c->last_col = to_units_floor(cmax);
    return !(c->last_row < pp.k || c->first_row > pp.height * pp.k || c->last_col < 0 ||
             c->first_col > pp.width * pp.k);
}

// Farthest distance of a triangle from the eye: the largest of its corners'.
static inline double rnd_prepass_depths(const double dist[3])
{
    double far = 0;
    for (int i = 0; i < 3; i++)
        if (dist[i] > far)
            far = dist[i];
    return far;
}

// Adds a projected triangle as a candidate of the rows and columns it
// covers, unless it lies wholly outside the picture: a clip piece with its
// corners in the table tris, a whole triangle with the points its corners
// are the views of (points).
static void add_projected(int32_t prim, const RndProjTri& t, const int32_t* points, double far, CandTable& cand,
                          TriTable& tris)
{
    double rmin = std::min({t.row[0], t.row[1], t.row[2]}), rmax = std::max({t.row[0], t.row[1], t.row[2]});
    double cmin = std::min({t.col[0], t.col[1], t.col[2]}), cmax = std::max({t.col[0], t.col[1], t.col[2]});
    RndCandidate c;
    c.prim = prim;
    c.far = static_cast<float>(far);
    c.whole_line = 0;
    if (!rnd_prepass_bounds(rmin, rmax, cmin, cmax, &c))
        return;
    if (points) {
        c.tri = RND_TRI_VIEWED;
        c.corner[0] = points[0], c.corner[1] = points[1], c.corner[2] = points[2];
    } else {
        c.tri = static_cast<int32_t>(tris.size());
        c.corner[0] = c.corner[1] = c.corner[2] = 0;
        tris.push_back(t);
    }
    cand.push_back(c);
}

// Adds a camera triangle of three points (already inside the pyramid).
static void add_tri(int32_t prim, const D3 pts[3], CandTable& cand, TriTable& tris)
{
    RndPrepass& pp = rnd_prepass;
    RndProjTri t;
    double dist[3];
    for (int i = 0; i < 3; i++) {
        double c, r;
        project(pts[i], &c, &r, nullptr);
        t.col[i] = c * pp.width * pp.k;
        t.row[i] = r * pp.height * pp.k;
        dist[i] = len(pts[i] - pp_eye);
    }
    add_projected(prim, t, nullptr, rnd_prepass_depths(dist), cand, tris);
}

// What a triangle needs of each of its corners, worked out once per point of
// the scene: a mesh's points are shared by several triangles. The projected
// points serve the frame's lines as well: the spans of a whole triangle come
// from its points' projections, a table of its own so that a line reads no
// more than it needs.
struct PointCorner {
    double col, row;  // projected, in sub-sample units
};
struct PointView {
    double dist;       // distance from the eye
    uint32_t outside;  // bit i: on the outer side of side plane i
};
// Both tables share one run (in large pages for a large scene), written
// whole before they are read: it is not cleared first. The run has room
// after them for the places of the candidates' sort (sort_places), which
// so costs no fresh memory of its own.
static std::vector<uint8_t, MemBigRawAlloc<uint8_t>> point_run;
static PointCorner* point_corners = nullptr;
static PointView* point_views = nullptr;
static_assert(sizeof(PointCorner) % alignof(PointView) == 0);
static_assert((sizeof(PointCorner) + sizeof(PointView)) % alignof(int32_t) == 0);

static size_t point_tables_bytes()
{
    return static_cast<size_t>(rnd_scene.point_count) * (sizeof(PointCorner) + sizeof(PointView));
}

// Sizes the run for the point tables and places for `places` candidates,
// keeping what it holds; the pointers into it follow it.
static void point_run_size(size_t places)
{
    point_run.resize(point_tables_bytes() + places * sizeof(int32_t));
    point_corners = reinterpret_cast<PointCorner*>(point_run.data());
    point_views = reinterpret_cast<PointView*>(point_run.data() +
                                               static_cast<size_t>(rnd_scene.point_count) * sizeof(PointCorner));
}

// The views of every point, with room kept for the places of `expect`
// candidates.
static void view_points(size_t expect)
{
    const RndPrepass& pp = rnd_prepass;
    point_run.reserve(point_tables_bytes() + expect * sizeof(int32_t));
    point_run_size(0);
    for (int i = 0; i < rnd_scene.point_count; i++) {
        const D3 p = d3(rnd_scene.points[i]);
        PointCorner& pc = point_corners[static_cast<size_t>(i)];
        PointView& v = point_views[static_cast<size_t>(i)];
        double c, r;
        project(p, &c, &r, nullptr);
        pc.col = c * pp.width * pp.k;
        pc.row = r * pp.height * pp.k;
        v.dist = len(p - pp_eye);
        v.outside = 0;
        for (int plane = 0; plane < 4; plane++)
            v.outside |= static_cast<uint32_t>(clip_dist(plane, p) < 0) << plane;
    }
}

// Adds a camera triangle whose points all lie inside the pyramid, from the
// views of its points: the same values add_tri works out from the corners.
// Its spans take the corners from the projected points again (view_corners).
static void add_tri_viewed(int32_t prim, const int32_t points[3], CandTable& cand, TriTable& tris)
{
    RndProjTri t;
    double dist[3];
    for (int i = 0; i < 3; i++) {
        const PointCorner& pc = point_corners[static_cast<size_t>(points[i])];
        t.col[i] = pc.col;
        t.row[i] = pc.row;
        dist[i] = point_views[static_cast<size_t>(points[i])].dist;
    }
    add_projected(prim, t, points, rnd_prepass_depths(dist), cand, tris);
}

// The projected corners of a whole triangle added by add_tri_viewed.
static inline void view_corners(const RndCandidate& cd, RndProjTri* t)
{
    for (int i = 0; i < 3; i++) {
        const PointCorner& pc = point_corners[static_cast<size_t>(cd.corner[i])];
        t->col[i] = pc.col;
        t->row[i] = pc.row;
    }
}

// Clips a triangle to the pyramid and adds what lies inside.
static void rnd_prepass_clip(int32_t prim, const D3 corners[3], CandTable& cand, TriTable& tris)
{
    D3 poly[16], next[16];
    int n = 3;
    for (int i = 0; i < 3; i++)
        poly[i] = corners[i];
    for (int plane = 0; plane < 4 && n > 0; plane++) {
        double dist[16];
        bool all_in = true, all_out = true;
        for (int i = 0; i < n; i++) {
            dist[i] = clip_dist(plane, poly[i]);
            if (dist[i] < 0)
                all_in = false;
            if (dist[i] > 0)
                all_out = false;
        }
        if (all_in)
            continue;
        if (all_out)
            return;
        int m = 0;
        for (int i = 0; i < n && m < 14; i++) {
            int j = (i + 1) % n;
            if (dist[i] >= 0)
                next[m++] = poly[i];
            if ((dist[i] < 0 && dist[j] > 0) || (dist[i] > 0 && dist[j] < 0)) {
                double a = std::fabs(dist[i]), b = std::fabs(dist[j]);
                next[m++] = poly[i] + (poly[j] - poly[i]) * (a / (a + b));
            }
        }
        n = m;
        for (int i = 0; i < n; i++)
            poly[i] = next[i];
    }
    for (int i = 1; i + 1 < n; i++) {
        D3 piece[3] = {poly[0], poly[i], poly[i + 1]};
        add_tri(prim, piece, cand, tris);
    }
}

static void add_sphere(int32_t prim, const RndPrimitive* p, CandTable& cand)
{
    RndPrepass& pp = rnd_prepass;
    D3 M = d3(rnd_scene.points[p->sphere.centre]);
    double R = p->sphere.radius;
    D3 toeye = pp_eye - M;
    double D = len(toeye);
    // A sphere around the eye, or one wholly behind it, never gives a
    // camera ray its first hit.
    if (!(D > R) || !(R > 0))
        return;
    D3 fwd = norm(pp_depth_n * pp_front_sign);
    double wc = dot(fwd, M - pp_eye);
    if (wc <= -R)
        return;
    RndCandidate c;
    c.prim = prim;
    c.tri = -1;
    c.far = static_cast<float>(D + R);
    c.whole_line = 0;
    c.corner[0] = c.corner[1] = c.corner[2] = 0;
    if (wc < R * 1.001) {
        // The sphere reaches behind the eye's plane: its outline does not
        // project; every line and every column may see it.
        c.whole_line = 1;
        c.first_row = 1;
        c.last_row = pp.height * pp.k;
        c.first_col = 0;
        c.last_col = pp.width * pp.k;
        cand.push_back(c);
        return;
    }
    D3 L = toeye * (1.0 / D);
    double sina = R / D, cosa = std::sqrt(std::max(0.0, 1.0 - sina * sina));
    D3 centre = M + L * (R * sina);
    double radius = R * cosa;
    D3 vdir = d3(pp.vspan);
    D3 U = norm(vdir - L * dot(vdir, L));
    if (len(U) == 0)
        U = norm(cross(L, D3{1, 0, 0}));
    D3 W = norm(cross(L, U));
    double rmin = 1e300, rmax = -1e300, cmin = 1e300, cmax = -1e300;
    // The outline circle projects to an ellipse: its bounds are taken from
    // points around it, widened by what the polygon can miss.
    constexpr int N = 64;
    for (int i = 0; i < N; i++) {
        double ang = (2.0 * M_PI * i) / N;
        D3 q = centre + U * (radius * std::cos(ang)) + W * (radius * std::sin(ang));
        double col, row;
        project(q, &col, &row, nullptr);
        rmin = std::min(rmin, row), rmax = std::max(rmax, row);
        cmin = std::min(cmin, col), cmax = std::max(cmax, col);
    }
    double mr = (rmax - rmin) * 0.01, mc = (cmax - cmin) * 0.01;
    rmin = (rmin - mr) * pp.height * pp.k - 1, rmax = (rmax + mr) * pp.height * pp.k + 1;
    cmin = (cmin - mc) * pp.width * pp.k - 1, cmax = (cmax + mc) * pp.width * pp.k + 1;
    if (!rnd_prepass_bounds(rmin, rmax, cmin, cmax, &c))
        return;
    cand.push_back(c);
}

// Sorts the candidates by first row, keeping the order of equal rows (the
// order a stable sort gives). The rows of the candidates lie within a few
// picture heights, so a counting pass over the rows gives every candidate
// its place in linear time, and the candidates are then moved there in the
// table itself, cycle by cycle: a second table of the candidates' size
// would be fresh memory for every scene. A wider spread of rows falls back
// to the merge sort.
static std::vector<int32_t> sort_counts;

static void sort_by_first_row(CandTable& cand)
{
    if (cand.size() < 2)
        return;
    int32_t lo = cand[0].first_row, hi = lo;
    for (const RndCandidate& c : cand) {
        lo = std::min(lo, c.first_row);
        hi = std::max(hi, c.first_row);
    }
    const int64_t range = static_cast<int64_t>(hi) - lo + 1;
    if (range > 4 * static_cast<int64_t>(cand.size()) + 4096) {
        std::stable_sort(cand.begin(), cand.end(),
                         [](const RndCandidate& a, const RndCandidate& b) { return a.first_row < b.first_row; });
        return;
    }
    sort_counts.assign(static_cast<size_t>(range) + 1, 0);
    for (const RndCandidate& c : cand)
        sort_counts[static_cast<size_t>(c.first_row - lo) + 1]++;
    for (size_t i = 1; i < sort_counts.size(); i++)
        sort_counts[i] += sort_counts[i - 1];
    point_run_size(cand.size());
    auto* sort_places = reinterpret_cast<int32_t*>(point_run.data() + point_tables_bytes());
    for (size_t i = 0; i < cand.size(); i++)
        sort_places[i] = sort_counts[static_cast<size_t>(cand[i].first_row - lo)]++;
    // Every exchange puts one candidate at its place for good.
    for (size_t i = 0; i < cand.size(); i++) {
        while (sort_places[i] != static_cast<int32_t>(i)) {
            const auto j = static_cast<size_t>(sort_places[i]);
            std::swap(cand[i], cand[j]);
            std::swap(sort_places[i], sort_places[j]);
        }
    }
}

int rnd_prepass_frame(int height, int width, int k, const Vec3* eye, const Vec3* origin, const Vec3* hspan,
                      const Vec3* vspan)
{
    RndPrepass& pp = rnd_prepass;
    pp.width = width, pp.height = height, pp.k = k < 1 ? 1 : k;
    pp.eye = *eye, pp.origin = *origin, pp.hspan = *hspan, pp.vspan = *vspan;
    D3 E = d3(*eye), O = d3(*origin), H = d3(*hspan), V = d3(*vspan);
    pp_eye = E;
    pp_depth_n = cross(V, H);
    pp_col_n = cross(V, E - O);
    pp_row_n = cross(H, E - O);
    double w0 = dot(pp_depth_n, O - E);
    pp_front_sign = w0 < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 4; i++) {
        pp.depth_plane[i] = 0;
        pp.col_plane[i] = 0;
        pp.row_plane[i] = 0;
    }
    pp.depth_plane[0] = pp_depth_n.x, pp.depth_plane[1] = pp_depth_n.y, pp.depth_plane[2] = pp_depth_n.z;
    pp.col_plane[0] = pp_col_n.x, pp.col_plane[1] = pp_col_n.y, pp.col_plane[2] = pp_col_n.z;
    pp.row_plane[0] = pp_row_n.x, pp.row_plane[1] = pp_row_n.y, pp.row_plane[2] = pp_row_n.z;
    pp.depth_plane[3] = dot(pp_depth_n, E), pp.col_plane[3] = dot(pp_col_n, E), pp.row_plane[3] = dot(pp_row_n, E);

    // The side planes of the pyramid through the corners of a rectangle twice
    // as wide and high as the picture, normals pointing inwards.
    D3 C = O + (H + V) * 0.5;
    D3 q[4] = {C - H - V, C + H - V, C + H + V, C - H + V};
    for (int i = 0; i < 4; i++) {
        D3 n = cross(q[i] - E, q[(i + 1) % 4] - E);
        if (dot(n, C - E) < 0)
            n = n * -1.0;
        n = norm(n);
        clip_n[i][0] = n.x, clip_n[i][1] = n.y, clip_n[i][2] = n.z;
    }
    try {
        pp.cand.clear();
        pp.tris.clear();
        pp.active.clear();
        pp.cursor = 0;
        // Most primitives give one candidate; a few clip pieces more, and
        // only those keep their projected corners in a table. The tables
        // keep their room from frame to frame, so a frame's pre-pass rarely
        // grows them.
        const size_t expect =
            static_cast<size_t>(rnd_scene.prim_count) + static_cast<size_t>(rnd_scene.prim_count) / 8 + 16;
        pp.cand.reserve(expect);
        view_points(expect);
        for (int i = 1; i <= rnd_scene.prim_count; i++) {
            const RndPrimitive* p = rnd_scene.prims[i];
            if (!p)
                continue;
            if (p->type == RND_PRIM_SPHERE) {
                add_sphere(p->number, p, pp.cand);
            } else if (p->type < RND_PRIM_SPHERE) {
                // Wholly inside the pyramid (the common case): from the
                // views of its points; else clipped corner by corner.
                const int32_t a = p->point[0], b = p->point[1], c = p->point[2];
                if (a >= 0 && b >= 0 && c >= 0 && a < rnd_scene.point_count && b < rnd_scene.point_count &&
                    c < rnd_scene.point_count) {
                    if (!(point_views[static_cast<size_t>(a)].outside | point_views[static_cast<size_t>(b)].outside |
                          point_views[static_cast<size_t>(c)].outside)) {
                        add_tri_viewed(p->number, p->point, pp.cand, pp.tris);
                        continue;
                    }
                }
                D3 corners[3] = {d3(rnd_scene.points[p->point[0]]), d3(rnd_scene.points[p->point[1]]),
                                 d3(rnd_scene.points[p->point[2]])};
                rnd_prepass_clip(p->number, corners, pp.cand, pp.tris);
            }
        }
        sort_by_first_row(pp.cand);
        pp.active.reserve(pp.cand.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int rnd_prepass_sphere_row(const Vec3* centre, double R, const double plane[4], double* left, double* right)
{
    D3 n = {plane[0], plane[1], plane[2]};
    D3 M = d3(*centre);
    double s = dot(n, M) - plane[3];
    if (std::fabs(s) > R)
        return 0;
    D3 Q = M - n * s;
    double r = std::sqrt(std::max(0.0, R * R - s * s));
    D3 toeye = pp_eye - Q;
    double D = len(toeye);
    if (!(D > r))
        return 0;
    D3 L = toeye * (1.0 / D);
    double sina = r / D, cosa = std::sqrt(std::max(0.0, 1.0 - sina * sina));
    D3 K = cross(L, n);
    D3 P = Q + L * (r * sina);
    D3 t1 = P - K * (r * cosa), t2 = P + K * (r * cosa);
    double c1, c2, row;
    project(t1, &c1, &row, nullptr);
    project(t2, &c2, &row, nullptr);
    *left = std::min(c1, c2);
    *right = std::max(c1, c2);
    return 1;
}

// Columns where the row r crosses the projected triangle.
static int tri_span(const RndProjTri& t, double r, double* xs, double* xe)
{
    double lo = 1e300, hi = -1e300;
    int found = 0;
    for (int i = 0; i < 3; i++) {
        int a = i, b = (i + 1) % 3;
        // The same edge of two neighbours is always interpolated from its
        // upper end, so both get the very same column.
        if (t.row[a] > t.row[b] || (t.row[a] == t.row[b] && t.col[a] > t.col[b]))
            std::swap(a, b);
        double ra = t.row[a], rb = t.row[b];
        if (r < ra || r > rb)
            continue;
        if (ra == rb) {
            lo = std::min({lo, t.col[a], t.col[b]});
            hi = std::max({hi, t.col[a], t.col[b]});
        } else {
            double x = t.col[a] + (r - ra) / (rb - ra) * (t.col[b] - t.col[a]);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        found++;
    }
    if (found < 2)
        return 0;
    *xs = lo;
    *xe = hi;
    return 1;
}

// The candidates a line activates, before they join the active list, and
// their sort keys.
static std::vector<int32_t> activated;
static std::vector<uint64_t> activated_keys;

// A key whose ascending order is the order of rnd_span_before: the
// distance's bits turned into an unsigned number that grows with the
// distance (a candidate's distance is never NaN), inverted for the farthest
// first, then the index.
static inline uint64_t span_key(float far, int32_t c)
{
    uint32_t bits;
    memcpy(&bits, &far, sizeof bits);
    if (bits == 0x80000000u)
        bits = 0;  // -0 is as far as +0
    const uint32_t up = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(~up) << 32) | static_cast<uint32_t>(c);
}

// Merges the sorted candidates `fresh` into the sorted active list, from the
// back, without a second table.
static void merge_activated(std::vector<int32_t>& active, const std::vector<int32_t>& fresh)
{
    const std::vector<RndCandidate, RndBigAlloc<RndCandidate>>& cand = rnd_prepass.cand;
    size_t i = active.size(), j = fresh.size();
    active.resize(i + j);
    size_t out = i + j;
    while (j > 0) {
        if (i > 0 && rnd_span_before(cand[static_cast<size_t>(fresh[j - 1])].far, fresh[j - 1],
                                     cand[static_cast<size_t>(active[i - 1])].far, active[i - 1]))
            active[--out] = active[--i];
        else
            active[--out] = fresh[--j];
    }
}

// Drops the active candidates whose last row lies above the sub-row r.
static inline void rnd_prepass_drop(int r)
{
    RndPrepass& pp = rnd_prepass;
    size_t keep = 0;
    for (size_t i = 0; i < pp.active.size(); i++) {
        int32_t c = pp.active[i];
        if (pp.cand[static_cast<size_t>(c)].last_row >= r)
            pp.active[keep++] = c;
    }
    pp.active.resize(keep);
}

// Activates the candidates whose first row the sub-row r reaches (those
// that end above it are passed over). The active list stays in the line
// tracer's order (farthest first), so that the spans come out in it and
// need no sorting: the few candidates a line activates are sorted and
// merged in. 1, or 0 without memory.
static int rnd_prepass_activate(int r)
{
    RndPrepass& pp = rnd_prepass;
    activated.clear();
    try {
        while (pp.cursor < pp.cand.size() && pp.cand[pp.cursor].first_row <= r) {
            if (pp.cand[pp.cursor].last_row >= r)
                activated.push_back(static_cast<int32_t>(pp.cursor));
            pp.cursor++;
        }
        if (!activated.empty()) {
            activated_keys.clear();
            for (int32_t c : activated)
                activated_keys.push_back(span_key(pp.cand[static_cast<size_t>(c)].far, c));
            std::sort(activated_keys.begin(), activated_keys.end());
            for (size_t i = 0; i < activated.size(); i++)
                activated[i] = static_cast<int32_t>(static_cast<uint32_t>(activated_keys[i]));
            merge_activated(pp.active, activated);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int rnd_prepass_advance(int r)
{
    rnd_prepass_drop(r);
    return rnd_prepass_activate(r);
}

// Empties the line's span list and gives it room for a span of every
// active candidate (twice as many as this line has, so that the lines after
// it seldom need more; a table of every candidate for each line in flight
// would map far more memory than the lines use). 1, or 0 without memory.
static int spans_room(const std::vector<int32_t>& active, std::vector<RndSpan>* spans)
{
    spans->clear();
    if (spans->capacity() < active.size()) {
        try {
            spans->reserve(std::min(rnd_prepass.cand.size(), 2 * active.size()));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

// The span of every active candidate on the sub-row r, into the line's list.
static inline void rnd_prepass_line_project(int r, const double plane[4], const std::vector<int32_t>& active,
                                            std::vector<RndSpan>* spans)
{
    for (int32_t c : active) {
        RndSpan s;
        if (rnd_prepass_span(c, r, plane, &s))
            spans->push_back(s);
    }
}

int rnd_prepass_spans(int r, const double plane[4], const std::vector<int32_t>& active, std::vector<RndSpan>* spans)
{
    if (!spans_room(active, spans))
        return 0;
    rnd_prepass_line_project(r, plane, active, spans);
    return 1;
}

int rnd_prepass_span(int32_t c, int r, const double plane[4], RndSpan* s)
{
    const RndPrepass& pp = rnd_prepass;
    const double colscale = static_cast<double>(pp.width) * pp.k;
    const RndCandidate& cd = pp.cand[static_cast<size_t>(c)];
    s->cand = c;
    s->prim = cd.prim;
    s->far = cd.far;
    if (cd.tri >= 0)
        return tri_span(pp.tris[static_cast<size_t>(cd.tri)], r, &s->xs, &s->xe);
    if (cd.tri == RND_TRI_VIEWED) {
        RndProjTri t;
        view_corners(cd, &t);
        return tri_span(t, r, &s->xs, &s->xe);
    }
    const RndPrimitive* p = rnd_scene.prims[cd.prim];
    if (cd.whole_line) {
        D3 n = {plane[0], plane[1], plane[2]};
        double dist = dot(n, d3(rnd_scene.points[p->sphere.centre])) - plane[3];
        if (std::fabs(dist) > p->sphere.radius)
            return 0;
        s->xs = -1e30;
        s->xe = 1e30;
        return 1;
    }
    double left, right;
    if (!rnd_prepass_sphere_row(&rnd_scene.points[p->sphere.centre], p->sphere.radius, plane, &left, &right))
        return 0;
    s->xs = left * colscale;
    s->xe = right * colscale;
    return 1;
}

void rnd_prepass_free_list(std::vector<RndSpan>* spans, std::vector<int32_t>* active)
{
    std::vector<RndSpan>().swap(*spans);
    std::vector<int32_t>().swap(*active);
}

void rnd_prepass_free()
{
    RndPrepass& pp = rnd_prepass;
    // The tables keep their room for the next scene up to a bound (about
    // a million candidates); beyond it they are given back.
    constexpr size_t KEEP = size_t{1} << 20;
    if (pp.cand.capacity() > KEEP || pp.tris.capacity() > KEEP) {
        std::vector<RndCandidate, RndBigAlloc<RndCandidate>>().swap(pp.cand);
        std::vector<RndProjTri, RndBigAlloc<RndProjTri>>().swap(pp.tris);
        std::vector<int32_t>().swap(pp.active);
        std::vector<int32_t>().swap(activated);
        std::vector<uint64_t>().swap(activated_keys);
        std::vector<int32_t>().swap(sort_counts);
        std::vector<uint8_t, MemBigRawAlloc<uint8_t>>().swap(point_run);
        point_corners = nullptr;
        point_views = nullptr;
    }
    rnd_prepass_clear_marks();
}

int rnd_prepass_copy_list(std::vector<int32_t>* list)
{
    try {
        list->assign(rnd_prepass.active.begin(), rnd_prepass.active.end());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void rnd_prepass_clear_marks()
{
    RndPrepass& pp = rnd_prepass;
    pp.cand.clear();
    pp.tris.clear();
    pp.active.clear();
    pp.cursor = 0;
}
