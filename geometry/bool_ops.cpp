// Boolean operations on two triangle bodies. Both bodies' points are copied
// into one merged point set in world coordinates; a uniform grid finds the
// pairs of triangles that may cross; crossing triangles are split along the
// cut lines (edge splits are shared through an edge table, so neighbours
// split along the same points); every resulting piece is classified inside
// or outside the other body by a ray along +X; the kept pieces make a new
// body. The bodies themselves are never changed.
#include "geometry/bool_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/vec.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "geometry/progress.h"

GEO_OBJEKT* bool_result = nullptr;
ListNode* bool_lines = nullptr;

namespace {

constexpr uint32_t FREE = 0xFFFFFFFFu;
constexpr uint16_t KEPT = 0x8000;
constexpr int POOL_BLOCK = 1000;
// Child records beyond this count end the operation as "too many triangles".
constexpr size_t POOL_LIMIT = 2000000;

struct BoolTri {
    uint32_t a, b, c;
    BoolTri* child[4];
    const float* plane;
    uint16_t flags;
    uint8_t nchild;
};

struct BoolEdge {
    uint32_t lo, hi;
    uint32_t half1, half2;  // slots of the two halves, FREE while not split
    uint32_t mid;           // the point that splits it
    uint8_t cut;            // lies on the intersection curve
};

// Working state of one call.
std::vector<Vec3> pts;
std::vector<BoolTri> tris;
std::vector<float> planes;  // 4 per top-level triangle
std::vector<std::unique_ptr<BoolTri[]>> pool;
size_t pool_used = 0;
std::vector<BoolEdge> edges;
uint32_t edge_cap = 0, edge_count = 0;
int grid_n = 0;
std::vector<std::vector<int32_t>> cells;
std::vector<uint8_t> cell_bounds;  // 6 per top-level triangle
Vec3 box_min, box_size;
int nA = 0, nB = 0;
int op = 0;
bool abort_flag = false, too_many = false;
const GeoProgress* progress_to = nullptr;  // the running operation's progress

void clear_state()
{
    pts.clear();
    pts.shrink_to_fit();
    tris.clear();
    tris.shrink_to_fit();
    planes.clear();
    planes.shrink_to_fit();
    pool.clear();
    pool_used = 0;
    edges.clear();
    edges.shrink_to_fit();
    edge_cap = edge_count = 0;
    cells.clear();
    cells.shrink_to_fit();
    cell_bounds.clear();
    cell_bounds.shrink_to_fit();
    grid_n = 0;
    abort_flag = too_many = false;
}

// ---- Edge table ----------------------------------------------------------

uint32_t edge_slot(uint32_t lo, uint32_t hi)
{
    return static_cast<uint32_t>(((uint64_t(lo) + 1) * hi + lo) % edge_cap);
}

// The slot of the edge (a, b), or FREE when it is not stored.
uint32_t edge_find(uint32_t a, uint32_t b)
{
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    uint32_t s = edge_slot(lo, hi);
    for (uint32_t k = 0; k < edge_cap; k++) {
        const BoolEdge& e = edges[s];
        if (e.lo == FREE)
            return FREE;
        if (e.lo == lo && e.hi == hi)
            return s;
        s = (s + 1 == edge_cap) ? 0 : s + 1;
    }
    return FREE;
}

// Stores the edge once; its slot, or FREE (abort) when the table is full.
uint32_t edge_register(uint32_t a, uint32_t b)
{
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    uint32_t s = edge_slot(lo, hi);
    for (uint32_t k = 0; k < edge_cap; k++) {
        BoolEdge& e = edges[s];
        if (e.lo == lo && e.hi == hi)
            return s;
        if (e.lo == FREE) {
            if (edge_count + 1 > edge_cap - 5) {
                abort_flag = true;
                return FREE;
            }
            e = BoolEdge{lo, hi, FREE, FREE, FREE, 0};
            edge_count++;
            return s;
        }
        s = (s + 1 == edge_cap) ? 0 : s + 1;
    }
    abort_flag = true;
    return FREE;
}

// ---- Child pool ----------------------------------------------------------

BoolTri* new_child(const BoolTri* parent, uint32_t a, uint32_t b, uint32_t c)
{
    if (pool_used >= POOL_LIMIT) {
        abort_flag = too_many = true;
        return nullptr;
    }
    if (pool_used % POOL_BLOCK == 0) {
        BoolTri* block = new (std::nothrow) BoolTri[POOL_BLOCK];
        if (!block) {
            abort_flag = too_many = true;
            return nullptr;
        }
        pool.emplace_back(block);
    }
    BoolTri* t = &pool.back()[pool_used % POOL_BLOCK];
    pool_used++;
    *t = *parent;
    t->a = a;
    t->b = b;
    t->c = c;
    t->nchild = 0;
    for (BoolTri*& ch : t->child)
        ch = nullptr;
    return t;
}

// ---- Splitting -------------------------------------------------------------

// The point that splits the edge (a, b), or FREE.
uint32_t split_point(uint32_t a, uint32_t b)
{
    uint32_t s = edge_find(a, b);
    return s == FREE ? FREE : edges[s].mid;
}

float dist2(uint32_t i, uint32_t j)
{
    float dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y, dz = pts[i].z - pts[j].z;
    return dx * dx + dy * dy + dz * dz;
}

void split_leaf(BoolTri* t);

bool add_children(BoolTri* t, std::initializer_list<std::array<uint32_t, 3>> list)
{
    for (const auto& k : list) {
        BoolTri* ch = new_child(t, k[0], k[1], k[2]);
        if (!ch)
            return false;
        t->child[t->nchild++] = ch;
    }
    return true;
}

// Splits a leaf by the splits its edges have, then its children the same
// way, so that edges split by later cuts are honoured.
void split_leaf(BoolTri* t)
{
    if (abort_flag || t->nchild)
        return;
    const uint32_t v[3] = {t->a, t->b, t->c};
    uint32_t m[3];  // split point of edge (v[i], v[i+1])
    int n = 0;
    for (int i = 0; i < 3; i++) {
        m[i] = split_point(v[i], v[(i + 1) % 3]);
        n += m[i] != FREE;
    }
    if (n == 0)
        return;
    if (n == 1) {
        int i = m[0] != FREE ? 0 : m[1] != FREE ? 1 : 2;
        uint32_t e1 = v[i], e2 = v[(i + 1) % 3], o = v[(i + 2) % 3], mm = m[i];
        if (edge_register(mm, o) == FREE)
            return;
        add_children(t, {{o, e1, mm}, {mm, e2, o}});
    } else if (n == 2) {
        // The shared corner w sits between the split edges (u, w) and (w, x).
        int k = m[0] == FREE ? 1 : m[1] == FREE ? 2 : 0;  // first split edge in order, (c, a) before (a, b)
        int j = (k + 1) % 3;
        uint32_t u = v[k], w = v[j], x = v[(j + 1) % 3];
        uint32_t m1 = m[k], m2 = m[j];
        if (edge_register(m1, m2) == FREE)
            return;
        if (dist2(m1, x) < dist2(u, m2)) {
            if (edge_register(m1, x) == FREE)
                return;
            add_children(t, {{m1, w, m2}, {u, m1, x}, {m1, m2, x}});
        } else {
            if (edge_register(u, m2) == FREE)
                return;
            add_children(t, {{m1, w, m2}, {u, m1, m2}, {u, m2, x}});
        }
    } else {
        uint32_t a = v[0], b = v[1], c = v[2], mab = m[0], mbc = m[1], mca = m[2];
        if (edge_register(mab, mbc) == FREE || edge_register(mbc, mca) == FREE || edge_register(mca, mab) == FREE)
            return;
        add_children(t, {{a, mab, mca}, {mab, b, mbc}, {mbc, c, mca}, {mab, mbc, mca}});
    }
    for (int i = 0; i < t->nchild; i++)
        split_leaf(t->child[i]);
}

void split_tree(BoolTri* t)
{
    if (abort_flag)
        return;
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            split_tree(t->child[i]);
    } else {
        split_leaf(t);
    }
}

// Splits the edge (a, b) at p: the new point, or FREE.
uint32_t split_edge(uint32_t a, uint32_t b, const Vec3& p)
{
    uint32_t s = edge_register(a, b);
    if (s == FREE)
        return FREE;
    if (edges[s].mid != FREE)
        return edges[s].mid;
    uint32_t m = static_cast<uint32_t>(pts.size());
    pts.push_back(p);
    uint32_t h1 = edge_register(a, m);
    uint32_t h2 = edge_register(m, b);
    if (h1 == FREE || h2 == FREE)
        return FREE;
    s = edge_find(a, b);
    edges[s].half1 = h1;
    edges[s].half2 = h2;
    edges[s].mid = m;
    return m;
}

// ---- Pair test -------------------------------------------------------------

struct Cut {
    Vec3 p;
    int edge;  // 0 (a,b), 1 (b,c), 2 (a,c)
};

int major_axis(const Vec3& d)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    return (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
}

float comp(const Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// The cut points of the triangle's edges (a,b), (b,c), (a,c) with a plane.
int edge_cuts(const uint32_t v[3], const float* pl, Cut out[3])
{
    static const int E[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    int n = 0;
    for (int e = 0; e < 3; e++) {
        const Vec3& p0 = pts[v[E[e][0]]];
        const Vec3& p1 = pts[v[E[e][1]]];
        double s0 = pl[3] - (pl[0] * p0.x + pl[1] * p0.y + pl[2] * p0.z);
        double s1 = pl[3] - (pl[0] * p1.x + pl[1] * p1.y + pl[2] * p1.z);
        double a0 = std::fabs(s0), a1 = std::fabs(s1);
        if (a0 + a1 < 0.00000001 || s0 == 0 || s1 == 0 || (s0 > 0) == (s1 > 0))
            continue;
        double f = a0 / (a0 + a1);
        Vec3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        Vec3 c{static_cast<float>(p0.x + d.x * f), static_cast<float>(p0.y + d.y * f),
               static_cast<float>(p0.z + d.z * f)};
        int ax = major_axis(d);
        double t = std::fabs(comp(d, ax)) < 0.00000001 ? 0.0 : (comp(c, ax) - comp(p0, ax)) / comp(d, ax);
        if (t < 0.001 || t >= 0.999)
            continue;
        out[n++] = Cut{c, e};
    }
    return n;
}

uint32_t find_or_add_point(const Vec3& p)
{
    for (size_t i = 0; i < pts.size(); i++)
        if (std::fabs(pts[i].x - p.x) < 0.00001f && std::fabs(pts[i].y - p.y) < 0.00001f &&
            std::fabs(pts[i].z - p.z) < 0.00001f)
            return static_cast<uint32_t>(i);
    pts.push_back(p);
    return static_cast<uint32_t>(pts.size() - 1);
}

// Cuts T (or its children) along the segment S = p..q that the other
// triangle, with plane upl, has in T's plane.
void cut_node(BoolTri* t, const float* upl, const Vec3& p, const Vec3& q)
{
    if (abort_flag)
        return;
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            cut_node(t->child[i], upl, p, q);
        return;
    }
    const uint32_t v[3] = {t->a, t->b, t->c};
    Cut cut[3];
    int nc = edge_cuts(v, upl, cut);
    if (nc == 0)
        return;
    static const int opposite[3] = {2, 0, 1};
    Vec3 r = cut[0].p;
    Vec3 s = nc >= 2 ? cut[1].p : pts[v[opposite[cut[0].edge]]];
    Vec3 dir{q.x - p.x, q.y - p.y, q.z - p.z};
    int ax = major_axis(dir);
    float dd = comp(dir, ax);
    if (std::fabs(dd) < 0.00000001f)
        return;
    float tr = (comp(r, ax) - comp(p, ax)) / dd, ts = (comp(s, ax) - comp(p, ax)) / dd;
    float lo = std::min(tr, ts), hi = std::max(tr, ts);
    if (!(lo < 0.999f && hi >= 0.001f))
        return;
    if (op == BOOL_CUT_POLYGON) {
        float k[4] = {0.0f, 1.0f, lo, hi};
        std::sort(k, k + 4);
        Vec3 e1{p.x + dir.x * k[1], p.y + dir.y * k[1], p.z + dir.z * k[1]};
        Vec3 e2{p.x + dir.x * k[2], p.y + dir.y * k[2], p.z + dir.z * k[2]};
        uint32_t i1 = find_or_add_point(e1), i2 = find_or_add_point(e2);
        if (i1 != i2) {
            uint32_t sl = edge_register(i1, i2);
            if (sl != FREE)
                edges[sl].cut = 1;
        }
        return;
    }
    split_leaf(t);
    if (abort_flag)
        return;
    if (!t->nchild) {
        static const int E[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        for (int i = 0; i < nc && i < 2; i++)
            if (split_edge(v[E[cut[i].edge][0]], v[E[cut[i].edge][1]], cut[i].p) == FREE)
                return;
        split_leaf(t);
        return;
    }
    for (int i = 0; i < t->nchild; i++)
        cut_node(t->child[i], upl, p, q);
}

void pair_test(int ti, int ui)
{
    const float* tpl = &planes[size_t(ti) * 4];
    const float* upl = &planes[size_t(ui) * 4];
    const BoolTri& u = tris[ui];
    const uint32_t uv[3] = {u.a, u.b, u.c};
    Cut cut[3];
    int nc = edge_cuts(uv, tpl, cut);
    if (nc == 0)
        return;
    static const int opposite[3] = {2, 0, 1};
    Vec3 p = cut[0].p;
    Vec3 q = nc >= 2 ? cut[1].p : pts[uv[opposite[cut[0].edge]]];
    cut_node(&tris[ti], upl, p, q);
}

// ---- Grid --------------------------------------------------------------------

int cell_of(float v, float mn, float size)
{
    int k = static_cast<int>((v - mn) / size * (grid_n - 0.000001));
    return std::clamp(k, 0, grid_n - 1);
}

size_t cell_index(int x, int y, int z) { return (size_t(z) * grid_n + y) * grid_n + x; }

// Tests every triangle of the range [first, last) against the triangles of
// the other range found in its cells, each pair once.
void intersect_pass(int first, int last, int ofirst, int olast, float p0, float p1)
{
    std::vector<uint8_t> seen(size_t(olast - ofirst), 0);
    std::vector<int32_t> touched;
    for (int ti = first; ti < last && !abort_flag; ti++) {
        const uint8_t* cb = &cell_bounds[size_t(ti) * 6];
        touched.clear();
        for (int z = cb[4]; z <= cb[5]; z++)
            for (int y = cb[2]; y <= cb[3]; y++)
                for (int x = cb[0]; x <= cb[1]; x++)
                    for (int32_t ui : cells[cell_index(x, y, z)]) {
                        if (ui < ofirst || ui >= olast || seen[ui - ofirst])
                            continue;
                        seen[ui - ofirst] = 1;
                        touched.push_back(ui);
                        pair_test(ti, ui);
                        if (abort_flag)
                            break;
                    }
        for (int32_t ui : touched)
            seen[ui - ofirst] = 0;
        if ((ti - first) % 20 == 0)
            geo_progress(progress_to, p0 + p1 * float(ti - first) / float(std::max(1, last - first)));
    }
}

// ---- Classification ------------------------------------------------------------

// The sign of nx of the nearest triangle of [yfirst, ylast) that a ray from
// c along +X meets, 0 when none.
int ray_sign(const Vec3& c, int yfirst, int ylast, std::vector<uint8_t>& seen)
{
    int cx = cell_of(c.x, box_min.x, box_size.x);
    int cy = cell_of(c.y, box_min.y, box_size.y);
    int cz = cell_of(c.z, box_min.z, box_size.z);
    double cellw = box_size.x / (grid_n - 0.000001);
    double nearest = 100000000.0;
    int sign = 0;
    std::vector<int32_t> touched;
    int walked = 0;
    for (int x = cx; x < grid_n; x++, walked++) {
        if ((walked - 1) * cellw >= nearest)
            break;
        for (int32_t yi : cells[cell_index(x, cy, cz)]) {
            if (yi < yfirst || yi >= ylast || seen[yi - yfirst])
                continue;
            seen[yi - yfirst] = 1;
            touched.push_back(yi);
            const float* pl = &planes[size_t(yi) * 4];
            double nx = pl[0], ny = pl[1], nz = pl[2];
            if (nx == 0)
                continue;
            double t = (pl[3] - nz * c.z - nx * c.x - ny * c.y) / nx;
            if (t <= 0 || t >= nearest)
                continue;
            const BoolTri& y = tris[yi];
            const Vec3* P[3] = {&pts[y.a], &pts[y.b], &pts[y.c]};
            double h[3] = {c.x + t, c.y, c.z};
            int i, j;
            if (nx >= 0.5 || nx < -0.5) {
                i = 1;
                j = 2;
            } else if (ny >= -0.5 && ny < 0.5) {
                i = 0;
                j = 1;
            } else {
                i = 0;
                j = 2;
            }
            auto co = [](const Vec3* v, int k) { return double(k == 0 ? v->x : k == 1 ? v->y : v->z); };
            double x0 = co(P[0], i) - co(P[2], i), y0 = co(P[0], j) - co(P[2], j);
            double x1 = co(P[1], i) - co(P[2], i), y1 = co(P[1], j) - co(P[2], j);
            double hx = h[i] - co(P[2], i), hy = h[j] - co(P[2], j);
            double det = x0 * y1 - x1 * y0;
            if (det == 0)
                continue;
            double u = (hx * y1 - x1 * hy) / det;
            double v = (x0 * hy - hx * y0) / det;
            // Hits on the edges count: a ray through the diagonal of a
            // face must meet one of its two triangles.
            if (u < 0 || v < 0 || u + v > 1)
                continue;
            nearest = t;
            sign = nx > 0 ? 1 : -1;
        }
    }
    for (int32_t yi : touched)
        seen[yi - yfirst] = 0;
    return sign;
}

void classify(BoolTri* t, int yfirst, int ylast, int want, std::vector<uint8_t>& seen)
{
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            classify(t->child[i], yfirst, ylast, want, seen);
        return;
    }
    const Vec3 &p0 = pts[t->a], &p1 = pts[t->b], &p2 = pts[t->c];
    Vec3 c{(p0.x + p1.x + p2.x) / 3.0f, (p0.y + p1.y + p2.y) / 3.0f, (p0.z + p1.z + p2.z) / 3.0f};
    int s = ray_sign(c, yfirst, ylast, seen);
    if (s == want || (s == 0 && want == -1))
        t->flags |= KEPT;
}

void classify_range(int first, int last, int yfirst, int ylast, int want, float p0, float p1)
{
    std::vector<uint8_t> seen(size_t(std::max(0, ylast - yfirst)), 0);
    for (int i = first; i < last && !abort_flag; i++) {
        classify(&tris[i], yfirst, ylast, want, seen);
        if ((i - first) % 5 == 0)
            geo_progress(progress_to, p0 + p1 * float(i - first) / float(std::max(1, last - first)));
    }
}

void mark_all(BoolTri* t)
{
    t->flags |= KEPT;
    for (int i = 0; i < t->nchild; i++)
        mark_all(t->child[i]);
}

void flip(BoolTri* t)
{
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            flip(t->child[i]);
    } else if (t->flags & KEPT) {
        std::swap(t->b, t->c);
    }
}

// ---- Building the result ---------------------------------------------------------

template <typename Fn>
void each_kept_leaf(BoolTri* t, Fn&& fn)
{
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            each_kept_leaf(t->child[i], fn);
    } else if (t->flags & KEPT) {
        fn(*t);
    }
}

char name_a[OBJ_NAME_LEN], name_b[OBJ_NAME_LEN];

void set_name(GEO_OBJEKT* o, const std::string& name)
{
    char buf[OBJ_NAME_LEN];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    obj_set_name(OBJ(o), buf);
}

int build_body(GEO_OBJEKT* a, int last)
{
    std::vector<int32_t> index(pts.size(), -1);
    for (int i = 0; i < last; i++)
        each_kept_leaf(&tris[i], [&](const BoolTri& t) { index[t.a] = index[t.b] = index[t.c] = 0; });
    too_many = true;
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    if (!body)
        return 0;
    geo_copy_coord_system(a, body);
    geo_update_world_matrix(body);
    int n = 0;
    for (int32_t& k : index)
        if (k == 0)
            k = n++;
    bool ok = geo_set_point_count(body, n) != 0 || n == 0;
    if (ok) {
        too_many = false;
        for (size_t i = 0; i < pts.size(); i++) {
            if (index[i] < 0)
                continue;
            Vec3 p = pts[i];
            geo_point_to_object(body, &p);
            geo_set_point(body, index[i], &p);
        }
        for (int i = 0; i < last && ok; i++)
            each_kept_leaf(&tris[i], [&](const BoolTri& t) {
                if (ok && drei_add_triangle(body, index[t.a], index[t.b], index[t.c]) < 0)
                    ok = false;
            });
    }
    if (!ok) {
        too_many = true;
        obj_delete(OBJ(body));
        return 0;
    }
    static const char* const sep[5] = {"-", "*", "+", "", "(-)"};
    if (op == BOOL_CUT) {
        char buf[OBJ_NAME_LEN + 16];
        std::snprintf(buf, sizeof buf, "%s-zerteilt", name_a);
        set_name(body, buf);
    } else {
        set_name(body, std::string(name_a) + sep[op] + name_b);
    }
    geo_points_changed(body);
    bool_result = body;
    return 1;
}

int build_lines(GEO_OBJEKT* a)
{
    std::vector<uint32_t> open;
    for (uint32_t s = 0; s < edge_cap; s++)
        if (edges[s].lo != FREE && edges[s].cut)
            open.push_back(s);
    char prefix[OBJ_NAME_LEN + 16];
    std::snprintf(prefix, sizeof prefix, "%s-schnittpol", name_a);
    std::vector<GEO_OBJEKT*> made;
    bool ok = true;
    int counter = 1;
    while (!open.empty() && ok) {
        std::deque<uint32_t> line{edges[open[0]].lo, edges[open[0]].hi};
        open.erase(open.begin());
        for (;;) {
            bool grown = false;
            for (size_t k = 0; k < open.size(); k++) {
                const BoolEdge& e = edges[open[k]];
                if (e.lo == line.back() || e.hi == line.back()) {
                    line.push_back(e.lo == line.back() ? e.hi : e.lo);
                    open.erase(open.begin() + long(k));
                    grown = true;
                    break;
                }
            }
            if (grown)
                continue;
            for (size_t k = 0; k < open.size(); k++) {
                const BoolEdge& e = edges[open[k]];
                if (e.lo == line.front() || e.hi == line.front()) {
                    line.push_front(e.lo == line.front() ? e.hi : e.lo);
                    open.erase(open.begin() + long(k));
                    grown = true;
                    break;
                }
            }
            if (!grown)
                break;
        }
        GEO_OBJEKT* pol = GEO(obj_create(CLS_POL_OBJEKT));
        if (!pol) {
            ok = false;
            break;
        }
        made.push_back(pol);
        geo_copy_coord_system(a, pol);
        geo_update_world_matrix(pol);
        if (!geo_set_point_count(pol, int(line.size()))) {
            ok = false;
            break;
        }
        int i = 0;
        for (uint32_t k : line) {
            Vec3 p = pts[k];
            geo_point_to_object(pol, &p);
            geo_set_point(pol, i++, &p);
        }
        char name[OBJ_NAME_LEN + 40];
        std::snprintf(name, sizeof name, "%s_%d", prefix, counter++);
        set_name(pol, name);
        geo_points_changed(pol);
    }
    if (!ok) {
        for (GEO_OBJEKT* g : made)
            obj_delete(OBJ(g));
        return 0;
    }
    bool in_main = pkl_contains(pkl_main_id, a);
    for (GEO_OBJEKT* g : made) {
        geo_add_son(a, g);
        list_append(&bool_lines, reinterpret_cast<intptr_t>(g));
        if (in_main)
            pkl_add_object(pkl_main_id, g);
    }
    return 1;
}

// ---- Preparation and execution ------------------------------------------------------

void world_box(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    geo_get_bounds(o, mn, mx);
    geo_box_corners(o, mn, mx);
}

int bool_prepare(GEO_OBJEKT* a, GEO_OBJEKT* b, int factor)
{
    clear_state();
    DREI_OBJEKT* da = drei_body(a);
    DREI_OBJEKT* db = drei_body(b);
    if (!da || !db)
        return 0;
    try {
        nA = da->count;
        nB = db->count;
        int na = geo_get_point_count(a), nb = geo_get_point_count(b);
        pts.reserve(size_t(na + nb) * 2);
        for (int i = 0; i < na; i++) {
            Vec3 p;
            geo_get_point(a, i, &p);
            geo_point_to_world(a, &p);
            pts.push_back(p);
        }
        for (int i = 0; i < nb; i++) {
            Vec3 p;
            geo_get_point(b, i, &p);
            geo_point_to_world(b, &p);
            pts.push_back(p);
        }
        int total = nA + nB;
        grid_n = 50;
        for (int n = 8; n <= 50; n++)
            if (total > 0 && (n * n * n) / total > 5) {
                grid_n = n;
                break;
            }
        cells.assign(size_t(grid_n) * grid_n * grid_n, {});
        cell_bounds.assign(size_t(total) * 6, 0);
        tris.assign(size_t(total) + 5, BoolTri{});
        for (int i = 0; i < nA; i++) {
            const Triangle& t = da->triangles[i];
            tris[i] = BoolTri{t.a, t.b, t.c, {}, nullptr, 0, 0};
        }
        for (int i = 0; i < nB; i++) {
            const Triangle& t = db->triangles[i];
            uint32_t off = static_cast<uint32_t>(na);
            tris[nA + i] = BoolTri{t.a + off, t.b + off, t.c + off, {}, nullptr, 0, 0};
        }
        planes.assign(size_t(total) * 4 + 4, 0.0f);
        edge_cap = static_cast<uint32_t>(std::max(total * factor, 16));
        edges.assign(edge_cap, BoolEdge{FREE, FREE, FREE, FREE, FREE, 0});
    } catch (const std::bad_alloc&) {
        clear_state();
        return 0;
    }
    Vec3 amn, amx, bmn, bmx;
    world_box(a, &amn, &amx);
    world_box(b, &bmn, &bmx);
    box_min = Vec3{std::min(amn.x, bmn.x), std::min(amn.y, bmn.y), std::min(amn.z, bmn.z)};
    box_size = Vec3{std::max(amx.x, bmx.x) - box_min.x, std::max(amx.y, bmx.y) - box_min.y,
                    std::max(amx.z, bmx.z) - box_min.z};
    // A flat pair of bodies has an axis of size 0: it counts as 1.
    if (box_size.x <= 0)
        box_size.x = 1;
    if (box_size.y <= 0)
        box_size.y = 1;
    if (box_size.z <= 0)
        box_size.z = 1;
    return 1;
}

int bool_execute(GEO_OBJEKT* a)
{
    int total = nA + nB;
    // Indices must address the merged point set.
    for (int i = 0; i < total; i++) {
        const BoolTri& t = tris[i];
        if (t.a >= pts.size() || t.b >= pts.size() || t.c >= pts.size())
            return 0;
    }
    for (int i = 0; i < total && !abort_flag; i++) {
        edge_register(tris[i].a, tris[i].b);
        edge_register(tris[i].b, tris[i].c);
        edge_register(tris[i].a, tris[i].c);
        if (i % 50 == 0)
            geo_progress(progress_to, 0.05f * float(i) / float(total));
    }
    for (int i = 0; i < total && !abort_flag; i++) {
        float* pl = &planes[size_t(i) * 4];
        vec_plane_from_points(&pts[tris[i].a], &pts[tris[i].b], &pts[tris[i].c], pl);
        tris[i].plane = pl;
        if (i % 50 == 0)
            geo_progress(progress_to, 0.05f + 0.05f * float(i) / float(total));
    }
    try {
        for (int i = 0; i < total && !abort_flag; i++) {
            const BoolTri& t = tris[i];
            const Vec3* P[3] = {&pts[t.a], &pts[t.b], &pts[t.c]};
            uint8_t* cb = &cell_bounds[size_t(i) * 6];
            const float mn[3] = {box_min.x, box_min.y, box_min.z};
            const float sz[3] = {box_size.x, box_size.y, box_size.z};
            for (int k = 0; k < 3; k++) {
                int lo = grid_n, hi = -1;
                for (const Vec3* p : P) {
                    int c = cell_of(comp(*p, k), mn[k], sz[k]);
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
                cb[2 * k] = static_cast<uint8_t>(lo);
                cb[2 * k + 1] = static_cast<uint8_t>(hi);
            }
            for (int z = cb[4]; z <= cb[5]; z++)
                for (int y = cb[2]; y <= cb[3]; y++)
                    for (int x = cb[0]; x <= cb[1]; x++)
                        cells[cell_index(x, y, z)].push_back(i);
            if (i % 5 == 0)
                geo_progress(progress_to, 0.1f + 0.05f * float(i) / float(total));
        }
    } catch (const std::bad_alloc&) {
        abort_flag = true;
    }
    if (!abort_flag)
        intersect_pass(0, nA, nA, total, 0.15f, 0.25f);
    if (!abort_flag && op != BOOL_CUT && op != BOOL_CUT_POLYGON)
        intersect_pass(nA, total, 0, nA, 0.4f, 0.25f);
    if (op != BOOL_CUT_POLYGON)
        for (int i = 0; i < total && !abort_flag; i++) {
            split_tree(&tris[i]);
            if (i % 50 == 0)
                geo_progress(progress_to, 0.65f + 0.175f * float(i) / float(total));
        }
    int ok = 0;
    if (!abort_flag) {
        switch (op) {
        case BOOL_DIFFERENCE:
            classify_range(nA, total, 0, nA, 1, 0.825f, 0.0875f);
            for (int i = nA; i < total; i++)
                flip(&tris[i]);
            classify_range(0, nA, nA, total, -1, 0.9125f, 0.0875f);
            break;
        case BOOL_INTERSECTION:
            classify_range(nA, total, 0, nA, 1, 0.825f, 0.0875f);
            classify_range(0, nA, nA, total, 1, 0.9125f, 0.0875f);
            break;
        case BOOL_UNION:
            classify_range(nA, total, 0, nA, -1, 0.825f, 0.0875f);
            classify_range(0, nA, nA, total, -1, 0.9125f, 0.0875f);
            break;
        case BOOL_CUT:
            for (int i = 0; i < nA; i++)
                mark_all(&tris[i]);
            break;
        case BOOL_OUTSIDE: classify_range(0, nA, nA, total, -1, 0.825f, 0.175f); break;
        default: break;
        }
        if (!abort_flag) {
            if (op == BOOL_CUT_POLYGON)
                ok = build_lines(a);
            else
                ok = build_body(a, op == BOOL_CUT ? nA : total);
        }
    }
    {
        bool keep_too_many = too_many;
        clear_state();
        too_many = keep_too_many;
    }
    return ok;
}

}  // namespace

int bool_run(GEO_OBJEKT* a, GEO_OBJEKT* b, int operation, char* msg, const GeoProgress* progress,
             const BoolRetry* retry)
{
    bool_result = nullptr;
    list_free(bool_lines);
    bool_lines = nullptr;
    if (!a || !b || operation < 0 || operation > 5)
        return 0;
    obj_get_name(OBJ(a), name_a);
    obj_get_name(OBJ(b), name_b);
    op = operation;
    progress_to = progress;
    int factor = 10;
    for (int attempt = 1; attempt <= 3; attempt++) {
        if (!bool_prepare(a, b, factor)) {
            std::snprintf(msg, 200, "%s", "Speichermangel !  Abbruch");
            return 0;
        }
        int ok = bool_execute(a);
        if (!ok && attempt < 3) {
            if (too_many) {
                std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
                return 0;
            }
            if (retry && retry->again)
                retry->again(retry->context);
            factor *= 2;
            continue;
        }
        if (too_many) {
            std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
            return 0;
        }
        if (ok)
            return 1;
    }
    // The third attempt failed too.
    std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
    return 0;
}

int bool_tool_check(intptr_t, ListNode* objects, QVL_OBJEKT*, char* msg)
{
    if (!objects || !objects->next)
        return 0;
    GEO_OBJEKT* a = GEO(reinterpret_cast<QVL_OBJEKT*>(objects->data));
    GEO_OBJEKT* b = GEO(reinterpret_cast<QVL_OBJEKT*>(objects->next->data));
    if (!drei_body(a) || !drei_body(b)) {
        std::snprintf(msg, 200, "%s %s", "Nur fuer ", "Dreieck");
        return 0;
    }
    Vec3 amn, amx, bmn, bmx;
    world_box(a, &amn, &amx);
    world_box(b, &bmn, &bmx);
    if (bmn.x > amx.x || bmx.x < amn.x || bmn.y > amx.y || bmx.y < amn.y || bmn.z > amx.z || bmx.z < amn.z) {
        std::snprintf(msg, 200, "%s", "Objekte ueberlappen sich nicht !");
        return 0;
    }
    return 1;
}
