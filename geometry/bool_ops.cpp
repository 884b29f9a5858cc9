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

// Runs one boolean operation as up to three attempts that share a single BoolRun. bool_run calls
// bool_prepare to fill the point set, triangle records, empty grid and edge table, then
// bool_execute for planes, grid entries, cutting, classification and output. Triangles refer to
// points and edges by index, and cutting grows a tree of children below each top-level record, so
// later steps work on the leaves. A step that cannot go on sets abort_flag, and too_many decides
// whether bool_run may try again with a larger edge table. bool_result is reset at the start of
// each bool_run and holds the new body after success.
GEO_OBJEKT* bool_result = nullptr;

namespace {

// Serves three purposes: an empty slot of the edge table (lo is FREE), an edge without a split
// point (mid is FREE), and the failure value of the functions that return a slot or a point. It
// can therefore not be used as a point index.
constexpr uint32_t FREE = 0xFFFFFFFFu;
// Set in flags by classify or mark_all; each_kept_leaf passes on only leaves that carry it.
constexpr uint16_t KEPT = 0x8000;
// Child records come in blocks of fixed size because the parents hold raw pointers to them.
// Growing the pool adds a block and leaves the existing records where they are.
constexpr int POOL_BLOCK = 1000;
// Child records beyond this count end the operation as "too many triangles".
constexpr size_t POOL_LIMIT = 2000000;

// A node of the splitting tree. With nchild 0 it is a leaf and stands for a piece of surface;
// otherwise its children replace it, while a, b and c keep the corners it had before the split.
// The children lie in the same plane and share the plane pointer, which points into
// BoolRun::planes.
struct BoolTri {
    uint32_t a, b, c;
    BoolTri* child[4];
    const float* plane;
    uint16_t flags;
    uint8_t nchild;
};

// An edge is stored under its sorted point indices, so both triangles beside it reach the same
// record whatever direction they run in. That is how they come to share the split point.
struct BoolEdge {
    uint32_t lo, hi;
    uint32_t half1, half2;  // slots of the two halves, FREE while not split
    uint32_t mid;           // the point that splits it
    uint8_t cut;            // lies on the intersection curve
};

// Working state of one operation, passed through every step.
struct BoolRun {
    // Holds the points of a first, then those of b, then the points made by cuts. Points are only
    // appended during an attempt, so an index stays valid while a reference may not survive an
    // append.
    std::vector<Vec3> pts;
    // The first nA records belong to a, the next nB to b. Index ranges such as [0, nA) and [nA, nA
    // + nB) are how the later steps name a body.
    std::vector<BoolTri> tris;
    std::vector<float> planes;  // 4 per top-level triangle
    std::vector<std::unique_ptr<BoolTri[]>> pool;
    size_t pool_used = 0;
    std::vector<BoolEdge> edges;
    uint32_t edge_cap = 0, edge_count = 0;
    int grid_n = 0;
    // For each grid cell, the indices of the top-level triangles whose boxes touch it, from both
    // bodies together.
    std::vector<std::vector<int32_t>> cells;
    std::vector<uint8_t> cell_bounds;  // 6 per top-level triangle
    Vec3 box_min{}, box_size{};
    int nA = 0, nB = 0;
    int op = 0;
    bool abort_flag = false, too_many = false;
    const GeoProgress* progress_to = nullptr;  // the operation's progress
    char name_a[OBJ_NAME_LEN] = "", name_b[OBJ_NAME_LEN] = "";
    GEO_OBJEKT* result = nullptr;  // the body made by operations 0-4
    ListNode* lines = nullptr;     // the lines made by operation 5 (the list is the run's)

    BoolRun() = default;
    // The destructor frees the list, so a copy would lead to the same list being freed twice.
    BoolRun(const BoolRun&) = delete;
    BoolRun& operator=(const BoolRun&) = delete;
    ~BoolRun() { list_free(lines); }
};

// Empties the working memory between attempts and after the last step. Operation, names, progress
// target, result and lines survive, but too_many is reset, so a caller that still needs it must
// save it first.
void clear_state(BoolRun& r)
{
    r.pts.clear();
    r.pts.shrink_to_fit();
    r.tris.clear();
    r.tris.shrink_to_fit();
    r.planes.clear();
    r.planes.shrink_to_fit();
    r.pool.clear();
    r.pool_used = 0;
    r.edges.clear();
    r.edges.shrink_to_fit();
    r.edge_cap = r.edge_count = 0;
    r.cells.clear();
    r.cells.shrink_to_fit();
    r.cell_bounds.clear();
    r.cell_bounds.shrink_to_fit();
    r.grid_n = 0;
    r.abort_flag = r.too_many = false;
}

// ---- Edge table ----------------------------------------------------------

uint32_t edge_slot(BoolRun& r, uint32_t lo, uint32_t hi)
{
    // The product is formed in 64 bits, as two large indices would overflow 32. With lo 2, hi 5
    // and 100 slots, the result is (3 * 5 + 2) % 100 = 17. Adding 1 to lo keeps edges at point 0
    // from all landing in slot 0.
    return static_cast<uint32_t>(((uint64_t(lo) + 1) * hi + lo) % r.edge_cap);
}

// The slot of the edge (a, b), or FREE when it is not stored.
uint32_t edge_find(BoolRun& r, uint32_t a, uint32_t b)
{
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    uint32_t s = edge_slot(r, lo, hi);
    for (uint32_t k = 0; k < r.edge_cap; k++) {
        const BoolEdge& e = r.edges[s];
        // Collisions move on to the next slot and entries are not removed during an attempt, so an
        // empty slot proves that the edge is not stored.
        if (e.lo == FREE)
            return FREE;
        if (e.lo == lo && e.hi == hi)
            return s;
        s = (s + 1 == r.edge_cap) ? 0 : s + 1;
    }
    return FREE;
}

// Stores the edge once; its slot, or FREE (abort) when the table is full.
uint32_t edge_register(BoolRun& r, uint32_t a, uint32_t b)
{
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    uint32_t s = edge_slot(r, lo, hi);
    for (uint32_t k = 0; k < r.edge_cap; k++) {
        BoolEdge& e = r.edges[s];
        // Testing for the edge before testing for room means that a stored edge is still found
        // when the table accepts no new ones.
        if (e.lo == lo && e.hi == hi)
            return s;
        if (e.lo == FREE) {
            // Five slots stay empty, so a search for a missing edge ends at an empty slot. With 16
            // slots, 11 edges fit. edge_cap is at least 16, which also keeps the subtraction from
            // wrapping below zero.
            if (r.edge_count + 1 > r.edge_cap - 5) {
                r.abort_flag = true;
                return FREE;
            }
            e = BoolEdge{lo, hi, FREE, FREE, FREE, 0};
            r.edge_count++;
            return s;
        }
        s = (s + 1 == r.edge_cap) ? 0 : s + 1;
    }
    r.abort_flag = true;
    return FREE;
}

// ---- Child pool ----------------------------------------------------------

BoolTri* new_child(BoolRun& r, const BoolTri* parent, uint32_t a, uint32_t b, uint32_t c)
{
    // Setting too_many along with abort_flag makes the failure final: bool_run does not retry,
    // since a larger edge table would not lower the number of triangles.
    if (r.pool_used >= POOL_LIMIT) {
        r.abort_flag = r.too_many = true;
        return nullptr;
    }
    // A new block is due whenever the number of used records is a multiple of the block size:
    // record 0 opens the first block, record 1000 the second, where it takes index 0.
    if (r.pool_used % POOL_BLOCK == 0) {
        BoolTri* block = new (std::nothrow) BoolTri[POOL_BLOCK];
        if (!block) {
            r.abort_flag = r.too_many = true;
            return nullptr;
        }
        r.pool.emplace_back(block);
    }
    BoolTri* t = &r.pool.back()[r.pool_used % POOL_BLOCK];
    r.pool_used++;
    *t = *parent;
    // The copy brings along plane and flags; corners and child data must be set anew. The parent
    // may already hold an earlier sibling in child, so those pointers would otherwise be copied
    // too.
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
uint32_t split_point(BoolRun& r, uint32_t a, uint32_t b)
{
    // An edge that was never stored and one that is stored but unsplit give the same answer.
    uint32_t s = edge_find(r, a, b);
    return s == FREE ? FREE : r.edges[s].mid;
}

float dist2(BoolRun& r, uint32_t i, uint32_t j)
{
    float dx = r.pts[i].x - r.pts[j].x, dy = r.pts[i].y - r.pts[j].y, dz = r.pts[i].z - r.pts[j].z;
    return dx * dx + dy * dy + dz * dz;
}

void split_leaf(BoolRun& r, BoolTri* t);

// When the pool gives out, t may keep only some of its children. abort_flag is set then, so the
// half-built tree does not reach the result.
bool add_children(BoolRun& r, BoolTri* t, std::initializer_list<std::array<uint32_t, 3>> list)
{
    for (const auto& k : list) {
        BoolTri* ch = new_child(r, t, k[0], k[1], k[2]);
        if (!ch)
            return false;
        t->child[t->nchild++] = ch;
    }
    return true;
}

// Splits a leaf by the splits its edges have, then its children the same
// way, so that edges split by later cuts are honoured.
void split_leaf(BoolRun& r, BoolTri* t)
{
    if (r.abort_flag || t->nchild)
        return;
    // Edge i runs from v[i] to v[i+1], so the order here is (a,b), (b,c), (c,a). In Cut the third
    // edge runs from a to c instead.
    const uint32_t v[3] = {t->a, t->b, t->c};
    uint32_t m[3];  // split point of edge (v[i], v[i+1])
    int n = 0;
    for (int i = 0; i < 3; i++) {
        m[i] = split_point(r, v[i], v[(i + 1) % 3]);
        n += m[i] != FREE;
    }
    if (n == 0)
        return;
    // One split edge gives two triangles that meet along the line from the split point to the
    // opposite corner. With (a,b) split at m they are (c,a,m) and (m,b,c), both wound like the
    // parent.
    if (n == 1) {
        int i = m[0] != FREE ? 0 : m[1] != FREE ? 1 : 2;
        uint32_t e1 = v[i], e2 = v[(i + 1) % 3], o = v[(i + 2) % 3], mm = m[i];
        // The new inner edge is stored before the children are made, so both find the same record
        // when a later cut crosses it.
        if (edge_register(r, mm, o) == FREE)
            return;
        add_children(r, t, {{o, e1, mm}, {mm, e2, o}});
    } else if (n == 2) {
        // The shared corner w sits between the split edges (u, w) and (w, x).
        int k = m[0] == FREE ? 1 : m[1] == FREE ? 2 : 0;  // first split edge in order, (c, a) before (a, b)
        int j = (k + 1) % 3;
        // With (b,c) and (c,a) split, k is 1, so u is b, w is c and x is a. The corner triangle
        // (m1,w,m2) is cut off and leaves the four-sided rest u, m1, m2, x.
        uint32_t u = v[k], w = v[j], x = v[(j + 1) % 3];
        uint32_t m1 = m[k], m2 = m[j];
        if (edge_register(r, m1, m2) == FREE)
            return;
        // The four-sided rest is divided along its shorter diagonal, m1 to x or u to m2, which
        // avoids needlessly thin triangles.
        if (dist2(r, m1, x) < dist2(r, u, m2)) {
            if (edge_register(r, m1, x) == FREE)
                return;
            add_children(r, t, {{m1, w, m2}, {u, m1, x}, {m1, m2, x}});
        } else {
            if (edge_register(r, u, m2) == FREE)
                return;
            add_children(r, t, {{m1, w, m2}, {u, m1, m2}, {u, m2, x}});
        }
    } else {
        // With three split edges, each corner gets a triangle and the fourth joins the three split
        // points. The three inner edges are stored first for the same reason as in the other
        // cases.
        uint32_t a = v[0], b = v[1], c = v[2], mab = m[0], mbc = m[1], mca = m[2];
        if (edge_register(r, mab, mbc) == FREE || edge_register(r, mbc, mca) == FREE ||
            edge_register(r, mca, mab) == FREE)
            return;
        add_children(r, t, {{a, mab, mca}, {mab, b, mbc}, {mbc, c, mca}, {mab, mbc, mca}});
    }
    // A half edge made by the split may already have a split point of its own, so the children are
    // examined again. The recursion ends at a child whose edges have none.
    for (int i = 0; i < t->nchild; i++)
        split_leaf(r, t->child[i]);
}

// Brings the leaves of a whole tree up to date with the edge table. A triangle handled early in a
// pass does not notice when a neighbour later splits their common edge; without this step the two
// would meet with different points and leave a gap.
void split_tree(BoolRun& r, BoolTri* t)
{
    if (r.abort_flag)
        return;
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            split_tree(r, t->child[i]);
    } else {
        split_leaf(r, t);
    }
}

// Splits the edge (a, b) at p: the new point, or FREE.
uint32_t split_edge(BoolRun& r, uint32_t a, uint32_t b, const Vec3& p)
{
    uint32_t s = edge_register(r, a, b);
    if (s == FREE)
        return FREE;
    // The first split point wins and p is ignored. Both neighbours thus use one point index even
    // when their computed cut points differ slightly.
    if (r.edges[s].mid != FREE)
        return r.edges[s].mid;
    uint32_t m = static_cast<uint32_t>(r.pts.size());
    r.pts.push_back(p);
    // Both halves enter the table as edges of their own, so they can be split further.
    uint32_t h1 = edge_register(r, a, m);
    uint32_t h2 = edge_register(r, m, b);
    if (h1 == FREE || h2 == FREE)
        return FREE;
    s = edge_find(r, a, b);
    r.edges[s].half1 = h1;
    r.edges[s].half2 = h2;
    r.edges[s].mid = m;
    return m;
}

// ---- Pair test -------------------------------------------------------------

struct Cut {
    Vec3 p;
    // The number indexes the tables E and opposite below, so their order must stay the same.
    int edge;  // 0 (a,b), 1 (b,c), 2 (a,c)
};

// Picks the component with the largest size, so that dividing by it is as stable as possible. Ties
// go to x, then y: (1, 1, 0) gives 0.
int major_axis(const Vec3& d)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    return (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
}

float comp(const Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// The cut points of the triangle's edges (a,b), (b,c), (a,c) with a plane.
int edge_cuts(BoolRun& r, const uint32_t v[3], const float* pl, Cut out[3])
{
    static const int E[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    int n = 0;
    for (int e = 0; e < 3; e++) {
        const Vec3& p0 = r.pts[v[E[e][0]]];
        const Vec3& p1 = r.pts[v[E[e][1]]];
        // The plane is stored so that its points satisfy n * p = pl[3]; s0 and s1 tell by their
        // signs on which side the ends lie.
        double s0 = pl[3] - (pl[0] * p0.x + pl[1] * p0.y + pl[2] * p0.z);
        double s1 = pl[3] - (pl[0] * p1.x + pl[1] * p1.y + pl[2] * p1.z);
        double a0 = std::fabs(s0), a1 = std::fabs(s1);
        // An edge counts only if its ends lie strictly on opposite sides. At most two of the three
        // edges can meet that, and a corner exactly in the plane leaves at most the edge facing
        // it.
        if (a0 + a1 < 0.00000001 || s0 == 0 || s1 == 0 || (s0 > 0) == (s1 > 0))
            continue;
        // The share of the way from p0 to p1 follows from the distances: with 1 and 3 on the two
        // sides, the cut lies at 1 / (1 + 3) = 0.25.
        double f = a0 / (a0 + a1);
        Vec3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        Vec3 c{static_cast<float>(p0.x + d.x * f), static_cast<float>(p0.y + d.y * f),
               static_cast<float>(p0.z + d.z * f)};
        int ax = major_axis(d);
        double t = std::fabs(comp(d, ax)) < 0.00000001 ? 0.0 : (comp(c, ax) - comp(p0, ax)) / comp(d, ax);
        // Cuts within a thousandth of an end are dropped, as they would split off slivers. t is
        // measured on the point after rounding to float, so it judges the point that would really
        // be stored.
        if (t < 0.001 || t >= 0.999)
            continue;
        out[n++] = Cut{c, e};
    }
    return n;
}

// Gives ends computed from different triangles one index when they agree within 0.00001 on each
// axis. build_lines chains segments by index alone, so without this the lines would fall apart.
// The search runs over the whole point set and may return a corner of a body.
uint32_t find_or_add_point(BoolRun& r, const Vec3& p)
{
    for (size_t i = 0; i < r.pts.size(); i++)
        if (std::fabs(r.pts[i].x - p.x) < 0.00001f && std::fabs(r.pts[i].y - p.y) < 0.00001f &&
            std::fabs(r.pts[i].z - p.z) < 0.00001f)
            return static_cast<uint32_t>(i);
    r.pts.push_back(p);
    return static_cast<uint32_t>(r.pts.size() - 1);
}

// Cuts T (or its children) along the segment S = p..q that the other
// triangle, with plane upl, has in T's plane.
void cut_node(BoolRun& r, BoolTri* t, const float* upl, const Vec3& p, const Vec3& q)
{
    if (r.abort_flag)
        return;
    // The children lie in their parent's plane, so the same segment p..q holds for them unchanged.
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            cut_node(r, t->child[i], upl, p, q);
        return;
    }
    const uint32_t v[3] = {t->a, t->b, t->c};
    Cut cut[3];
    int nc = edge_cuts(r, v, upl, cut);
    if (nc == 0)
        return;
    // The corner facing each edge: c for (a,b), a for (b,c), b for (a,c). With a single cut, the
    // line is taken to leave the triangle through this corner.
    static const int opposite[3] = {2, 0, 1};
    Vec3 c0 = cut[0].p;
    Vec3 s = nc >= 2 ? cut[1].p : r.pts[v[opposite[cut[0].edge]]];
    Vec3 dir{q.x - p.x, q.y - p.y, q.z - p.z};
    int ax = major_axis(dir);
    float dd = comp(dir, ax);
    if (std::fabs(dd) < 0.00000001f)
        return;
    // p..q and the cut through this leaf lie on the line where the two planes meet, so one axis is
    // enough to compare them. tr and ts place the leaf's ends on that line, with p at 0 and q at
    // 1.
    float tr = (comp(c0, ax) - comp(p, ax)) / dd, ts = (comp(s, ax) - comp(p, ax)) / dd;
    float lo = std::min(tr, ts), hi = std::max(tr, ts);
    // Only a real overlap counts. A leaf from -0.5 to 0.4 is cut; one from 1.2 to 1.8 lies beyond
    // q and stays whole, as does one that merely touches an end.
    if (!(lo < 0.999f && hi >= 0.001f))
        return;
    if (r.op == BOOL_CUT_POLYGON) {
        // After sorting, the middle two values bound the common part. For a leaf from -0.5 to 0.4
        // the order is -0.5, 0, 0.4, 1, so the segment kept runs from 0 to 0.4.
        float k[4] = {0.0f, 1.0f, lo, hi};
        std::sort(k, k + 4);
        Vec3 e1{p.x + dir.x * k[1], p.y + dir.y * k[1], p.z + dir.z * k[1]};
        Vec3 e2{p.x + dir.x * k[2], p.y + dir.y * k[2], p.z + dir.z * k[2]};
        uint32_t i1 = find_or_add_point(r, e1), i2 = find_or_add_point(r, e2);
        // Equal indices mean a piece shorter than the point tolerance, which would make an edge
        // from a point to itself.
        if (i1 != i2) {
            uint32_t sl = edge_register(r, i1, i2);
            if (sl != FREE)
                r.edges[sl].cut = 1;
        }
        return;
    }
    // Splits left by neighbours are applied first. If the leaf gains children by that, its own
    // edges are no longer the current ones and the cut has to be made in the children.
    split_leaf(r, t);
    if (r.abort_flag)
        return;
    if (!t->nchild) {
        static const int E[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        // The cut runs across the whole leaf, even where p..q ends inside it. A single cut edge
        // makes two pieces through the opposite corner, two cut edges make three.
        for (int i = 0; i < nc && i < 2; i++)
            if (split_edge(r, v[E[cut[i].edge][0]], v[E[cut[i].edge][1]], cut[i].p) == FREE)
                return;
        split_leaf(r, t);
        return;
    }
    for (int i = 0; i < t->nchild; i++)
        cut_node(r, t->child[i], upl, p, q);
}

// Splits only triangle ti; ui supplies the cutting segment. To have both split, the pair must be
// tested again with the roles swapped, which the second intersect_pass does.
void pair_test(BoolRun& r, int ti, int ui)
{
    const float* tpl = &r.planes[size_t(ti) * 4];
    const float* upl = &r.planes[size_t(ui) * 4];
    const BoolTri& u = r.tris[ui];
    // These are the original corners of u, which its record keeps even when it already has
    // children, so the segment does not depend on how far u has been split.
    const uint32_t uv[3] = {u.a, u.b, u.c};
    Cut cut[3];
    int nc = edge_cuts(r, uv, tpl, cut);
    if (nc == 0)
        return;
    static const int opposite[3] = {2, 0, 1};
    Vec3 p = cut[0].p;
    Vec3 q = nc >= 2 ? cut[1].p : r.pts[uv[opposite[cut[0].edge]]];
    // p and q are copies on purpose: cut_node can append to r.pts, and that may move its storage.
    cut_node(r, &r.tris[ti], upl, p, q);
}

// ---- Grid --------------------------------------------------------------------

int cell_of(BoolRun& r, float v, float mn, float size)
{
    // The small deduction keeps the upper border in the last cell: with 10 cells, a value at the
    // maximum gives 9.999999 and so cell 9. The clamp catches values that rounding puts just
    // outside the box.
    int k = static_cast<int>((v - mn) / size * (r.grid_n - 0.000001));
    return std::clamp(k, 0, r.grid_n - 1);
}

// x runs fastest, then y, then z: with 10 cells per axis, (2, 3, 4) becomes (4 * 10 + 3) * 10 + 2
// = 432.
size_t cell_index(BoolRun& r, int x, int y, int z) { return (size_t(z) * r.grid_n + y) * r.grid_n + x; }

// Tests every triangle of the range [first, last) against the triangles of
// the other range found in its cells, each pair once.
void intersect_pass(BoolRun& r, int first, int last, int ofirst, int olast, float p0, float p1)
{
    // A triangle is listed in several cells, so seen stops a pair from being tested twice. touched
    // records which marks were set, so that only those need clearing before the next triangle.
    std::vector<uint8_t> seen(size_t(olast - ofirst), 0);
    std::vector<int32_t> touched;
    for (int ti = first; ti < last && !r.abort_flag; ti++) {
        const uint8_t* cb = &r.cell_bounds[size_t(ti) * 6];
        touched.clear();
        for (int z = cb[4]; z <= cb[5]; z++)
            for (int y = cb[2]; y <= cb[3]; y++)
                for (int x = cb[0]; x <= cb[1]; x++)
                    for (int32_t ui : r.cells[cell_index(r, x, y, z)]) {
                        if (ui < ofirst || ui >= olast || seen[ui - ofirst])
                            continue;
                        seen[ui - ofirst] = 1;
                        touched.push_back(ui);
                        pair_test(r, ti, ui);
                        // This leaves only the innermost loop. Pair tests still to come do no
                        // cutting, because cut_node returns at once while abort_flag is set.
                        if (r.abort_flag)
                            break;
                    }
        for (int32_t ui : touched)
            seen[ui - ofirst] = 0;
        // p0 is where this step starts on the progress scale and p1 how much of it the step
        // covers: with 0.15 and 0.25, the halfway point reports 0.275.
        if ((ti - first) % 20 == 0)
            geo_progress(r.progress_to, p0 + p1 * float(ti - first) / float(std::max(1, last - first)));
    }
}

// ---- Classification ------------------------------------------------------------

// The sign of nx of the nearest triangle of [yfirst, ylast) that a ray from
// c along +X meets, 0 when none.
int ray_sign(BoolRun& r, const Vec3& c, int yfirst, int ylast, std::vector<uint8_t>& seen)
{
    int cx = cell_of(r, c.x, r.box_min.x, r.box_size.x);
    int cy = cell_of(r, c.y, r.box_min.y, r.box_size.y);
    int cz = cell_of(r, c.z, r.box_min.z, r.box_size.z);
    double cellw = r.box_size.x / (r.grid_n - 0.000001);
    double nearest = 100000000.0;
    int sign = 0;
    std::vector<int32_t> touched;
    int walked = 0;
    for (int x = cx; x < r.grid_n; x++, walked++) {
        // c may lie anywhere in its own cell, so a cell reached after walked steps starts at least
        // walked - 1 cell widths away. With width 2 and a hit at 3, the walk stops at the third
        // step, since nothing from there on can be nearer than 4.
        if ((walked - 1) * cellw >= nearest)
            break;
        for (int32_t yi : r.cells[cell_index(r, x, cy, cz)]) {
            if (yi < yfirst || yi >= ylast || seen[yi - yfirst])
                continue;
            seen[yi - yfirst] = 1;
            touched.push_back(yi);
            const float* pl = &r.planes[size_t(yi) * 4];
            double nx = pl[0], ny = pl[1], nz = pl[2];
            // The ray runs parallel to this plane and has no single point in common with it.
            if (nx == 0)
                continue;
            // Solves the plane equation for the point c + (t, 0, 0). Hits behind c or no nearer
            // than the best one so far are passed over.
            double t = (pl[3] - nz * c.z - nx * c.x - ny * c.y) / nx;
            if (t <= 0 || t >= nearest)
                continue;
            const BoolTri& y = r.tris[yi];
            const Vec3* P[3] = {&r.pts[y.a], &r.pts[y.b], &r.pts[y.c]};
            double h[3] = {c.x + t, c.y, c.z};
            int i, j;
            // The inside test is done in two dimensions, leaving out an axis along which the
            // normal is large. With a unit normal, nx and ny both below 0.5 in size leave nz above
            // 0.7, so x and y are used; otherwise the projected triangle could shrink to a line.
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
            // Zero means the projected triangle has no area, and the divisions below would fail.
            double det = x0 * y1 - x1 * y0;
            if (det == 0)
                continue;
            // u and v are the weights of the first and second corner, the third having 1 - u - v.
            // For corners (1,0), (0,1), (0,0) and a hit at (0.25, 0.25), both are 0.25 and the hit
            // is inside.
            double u = (hx * y1 - x1 * hy) / det;
            double v = (x0 * hy - hx * y0) / det;
            // Hits on the edges count: a ray through the diagonal of a
            // face must meet one of its two triangles.
            if (u < 0 || v < 0 || u + v > 1)
                continue;
            nearest = t;
            // With normals pointing outwards, a ray that leaves through the nearest triangle
            // started inside, which gives 1; one that enters there started outside, which gives
            // -1. The result depends on the winding of the body's triangles.
            sign = nx > 0 ? 1 : -1;
        }
    }
    for (int32_t yi : touched)
        seen[yi - yfirst] = 0;
    return sign;
}

void classify(BoolRun& r, BoolTri* t, int yfirst, int ylast, int want, std::vector<uint8_t>& seen)
{
    if (t->nchild) {
        for (int i = 0; i < t->nchild; i++)
            classify(r, t->child[i], yfirst, ylast, want, seen);
        return;
    }
    const Vec3 &p0 = r.pts[t->a], &p1 = r.pts[t->b], &p2 = r.pts[t->c];
    // The centre stands for the whole piece. That works only once the pieces have been split along
    // the cut lines, so that a piece does not lie on both sides.
    Vec3 c{(p0.x + p1.x + p2.x) / 3.0f, (p0.y + p1.y + p2.y) / 3.0f, (p0.z + p1.z + p2.z) / 3.0f};
    int s = ray_sign(r, c, yfirst, ylast, seen);
    // want is 1 for pieces inside the other body and -1 for pieces outside. A ray that meets
    // nothing gives 0 and counts as outside.
    if (s == want || (s == 0 && want == -1))
        t->flags |= KEPT;
}

void classify_range(BoolRun& r, int first, int last, int yfirst, int ylast, int want, float p0, float p1)
{
    std::vector<uint8_t> seen(size_t(std::max(0, ylast - yfirst)), 0);
    for (int i = first; i < last && !r.abort_flag; i++) {
        classify(r, &r.tris[i], yfirst, ylast, want, seen);
        if ((i - first) % 5 == 0)
            geo_progress(r.progress_to, p0 + p1 * float(i - first) / float(std::max(1, last - first)));
    }
}

void mark_all(BoolTri* t)
{
    t->flags |= KEPT;
    for (int i = 0; i < t->nchild; i++)
        mark_all(t->child[i]);
}

// Reverses the winding of the kept pieces and so the direction they face. It relies on the KEPT
// marks and therefore has to follow classification.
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

void set_name(GEO_OBJEKT* o, const std::string& name)
{
    char buf[OBJ_NAME_LEN];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    obj_set_name(OBJ(o), buf);
}

int build_body(BoolRun& r, GEO_OBJEKT* a, int last)
{
    // First -1 for unused points and 0 for used ones, then the new number. Points that no kept
    // piece refers to do not enter the body.
    std::vector<int32_t> index(r.pts.size(), -1);
    for (int i = 0; i < last; i++)
        each_kept_leaf(&r.tris[i], [&](const BoolTri& t) { index[t.a] = index[t.b] = index[t.c] = 0; });
    // Set in advance so that a failure to create the body or its points is final for bool_run; it
    // is cleared once the points have their room.
    r.too_many = true;
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    if (!body)
        return 0;
    geo_copy_coord_system(a, body);
    // The world matrix has to match the copied frame before geo_point_to_object takes the world
    // points into the body's own coordinates.
    geo_update_world_matrix(body);
    int n = 0;
    // Numbers the used points without gaps in their old order: if points 1, 3 and 4 are used, they
    // become 0, 1 and 2.
    for (int32_t& k : index)
        if (k == 0)
            k = n++;
    // An operation that leaves nothing over is no error; it yields a body without points.
    bool ok = geo_set_point_count(body, n) != 0 || n == 0;
    if (ok) {
        r.too_many = false;
        for (size_t i = 0; i < r.pts.size(); i++) {
            if (index[i] < 0)
                continue;
            Vec3 p = r.pts[i];
            geo_point_to_object(body, &p);
            geo_set_point(body, index[i], &p);
        }
        for (int i = 0; i < last && ok; i++)
            each_kept_leaf(&r.tris[i], [&](const BoolTri& t) {
                // ok is captured by reference, so after the first refusal the remaining leaves are
                // passed over and the body is deleted below.
                if (ok && drei_add_triangle(body, index[t.a], index[t.b], index[t.c]) < 0)
                    ok = false;
            });
    }
    if (!ok) {
        r.too_many = true;
        obj_delete(OBJ(body));
        return 0;
    }
    static const char* const sep[5] = {"-", "*", "+", "", "(-)"};
    if (r.op == BOOL_CUT) {
        char buf[OBJ_NAME_LEN + 16];
        std::snprintf(buf, sizeof buf, "%s-zerteilt", r.name_a);
        set_name(body, buf);
    } else {
        set_name(body, std::string(r.name_a) + sep[r.op] + r.name_b);
    }
    geo_points_changed(body);
    r.result = body;
    return 1;
}

int build_lines(BoolRun& r, GEO_OBJEKT* a)
{
    std::vector<uint32_t> open;
    // Picks out the segments that cut_node marked. If there are none, no line is made and the
    // function still returns 1.
    for (uint32_t s = 0; s < r.edge_cap; s++)
        if (r.edges[s].lo != FREE && r.edges[s].cut)
            open.push_back(s);
    char prefix[OBJ_NAME_LEN + 16];
    std::snprintf(prefix, sizeof prefix, "%s-schnittpol", r.name_a);
    std::vector<GEO_OBJEKT*> made;
    bool ok = true;
    int counter = 1;
    while (!open.empty() && ok) {
        // A line starts with one segment and takes on open segments that share an end point, first
        // at the back and, once that is stuck, at the front. From (1,2), (3,4), (2,3) it becomes
        // 1, 2, 3, 4. A closed curve ends on its first point again, as in 1, 2, 3, 1.
        std::deque<uint32_t> line{r.edges[open[0]].lo, r.edges[open[0]].hi};
        open.erase(open.begin());
        for (;;) {
            bool grown = false;
            for (size_t k = 0; k < open.size(); k++) {
                const BoolEdge& e = r.edges[open[k]];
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
                const BoolEdge& e = r.edges[open[k]];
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
        // Recorded straight after creation, so the clean-up below also deletes a line that fails
        // halfway.
        made.push_back(pol);
        geo_copy_coord_system(a, pol);
        geo_update_world_matrix(pol);
        if (!geo_set_point_count(pol, int(line.size()))) {
            ok = false;
            break;
        }
        int i = 0;
        for (uint32_t k : line) {
            Vec3 p = r.pts[k];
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
    // The lines are attached to a only after the last one has been built, so a failure leaves a's
    // sons as they were. They join the main pkl only if a is in it.
    bool in_main = pkl_contains(pkl_main_id, a);
    for (GEO_OBJEKT* g : made) {
        geo_add_son(a, g);
        list_append(&r.lines, reinterpret_cast<intptr_t>(g));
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

int bool_prepare(BoolRun& r, GEO_OBJEKT* a, GEO_OBJEKT* b, int factor)
{
    clear_state(r);
    DREI_OBJEKT* da = drei_body(a);
    DREI_OBJEKT* db = drei_body(b);
    if (!da || !db)
        return 0;
    try {
        r.nA = da->count;
        r.nB = db->count;
        int na = geo_get_point_count(a), nb = geo_get_point_count(b);
        // Twice the room, so that cut points can often be added without moving the storage; it is
        // no upper limit.
        r.pts.reserve(size_t(na + nb) * 2);
        for (int i = 0; i < na; i++) {
            Vec3 p;
            geo_get_point(a, i, &p);
            geo_point_to_world(a, &p);
            r.pts.push_back(p);
        }
        for (int i = 0; i < nb; i++) {
            Vec3 p;
            geo_get_point(b, i, &p);
            geo_point_to_world(b, &p);
            r.pts.push_back(p);
        }
        int total = r.nA + r.nB;
        r.grid_n = 50;
        // Takes the smallest grid with at least six cells per triangle, as the division drops the
        // remainder. For 1000 triangles, 18 gives 5832 / 1000 = 5 and fails, while 19 gives 6859 /
        // 1000 = 6 and is taken. Larger totals stay at 50, which also fits the bytes of
        // cell_bounds.
        for (int n = 8; n <= 50; n++)
            if (total > 0 && (n * n * n) / total > 5) {
                r.grid_n = n;
                break;
            }
        r.cells.assign(size_t(r.grid_n) * r.grid_n * r.grid_n, {});
        r.cell_bounds.assign(size_t(total) * 6, 0);
        r.tris.assign(size_t(total) + 5, BoolTri{});
        for (int i = 0; i < r.nA; i++) {
            const Triangle& t = da->triangles[i];
            r.tris[i] = BoolTri{t.a, t.b, t.c, {}, nullptr, 0, 0};
        }
        for (int i = 0; i < r.nB; i++) {
            const Triangle& t = db->triangles[i];
            // b's points follow a's in the merged set: if a has 8 points, b's point 0 becomes 8.
            uint32_t off = static_cast<uint32_t>(na);
            r.tris[r.nA + i] = BoolTri{t.a + off, t.b + off, t.c + off, {}, nullptr, 0, 0};
        }
        r.planes.assign(size_t(total) * 4 + 4, 0.0f);
        // factor is the number of slots per triangle: 24 triangles at factor 10 get 240. The
        // minimum of 16 keeps the modulo in edge_slot and the reserve in edge_register valid for
        // tiny bodies.
        r.edge_cap = static_cast<uint32_t>(std::max(total * factor, 16));
        r.edges.assign(r.edge_cap, BoolEdge{FREE, FREE, FREE, FREE, FREE, 0});
    } catch (const std::bad_alloc&) {
        clear_state(r);
        return 0;
    }
    Vec3 amn, amx, bmn, bmx;
    world_box(a, &amn, &amx);
    world_box(b, &bmn, &bmx);
    // One box spans both bodies, so a cell number means the same place for either of them.
    r.box_min = Vec3{std::min(amn.x, bmn.x), std::min(amn.y, bmn.y), std::min(amn.z, bmn.z)};
    r.box_size = Vec3{std::max(amx.x, bmx.x) - r.box_min.x, std::max(amx.y, bmx.y) - r.box_min.y,
                      std::max(amx.z, bmx.z) - r.box_min.z};
    // A flat pair of bodies has an axis of size 0: it counts as 1.
    if (r.box_size.x <= 0)
        r.box_size.x = 1;
    if (r.box_size.y <= 0)
        r.box_size.y = 1;
    if (r.box_size.z <= 0)
        r.box_size.z = 1;
    return 1;
}

int bool_execute(BoolRun& r, GEO_OBJEKT* a)
{
    int total = r.nA + r.nB;
    // Indices must address the merged point set.
    for (int i = 0; i < total; i++) {
        const BoolTri& t = r.tris[i];
        if (t.a >= r.pts.size() || t.b >= r.pts.size() || t.c >= r.pts.size())
            return 0;
    }
    // The triangles' own edges are stored before any cutting. Neighbours name a common edge by the
    // same two points and so take up one slot together.
    for (int i = 0; i < total && !r.abort_flag; i++) {
        edge_register(r, r.tris[i].a, r.tris[i].b);
        edge_register(r, r.tris[i].b, r.tris[i].c);
        edge_register(r, r.tris[i].a, r.tris[i].c);
        if (i % 50 == 0)
            geo_progress(r.progress_to, 0.05f * float(i) / float(total));
    }
    for (int i = 0; i < total && !r.abort_flag; i++) {
        float* pl = &r.planes[size_t(i) * 4];
        vec_plane_from_points(&r.pts[r.tris[i].a], &r.pts[r.tris[i].b], &r.pts[r.tris[i].c], pl);
        // The pointer stays valid because planes got its full size in bool_prepare and is not
        // resized while the attempt runs.
        r.tris[i].plane = pl;
        if (i % 50 == 0)
            geo_progress(r.progress_to, 0.05f + 0.05f * float(i) / float(total));
    }
    try {
        for (int i = 0; i < total && !r.abort_flag; i++) {
            const BoolTri& t = r.tris[i];
            const Vec3* P[3] = {&r.pts[t.a], &r.pts[t.b], &r.pts[t.c]};
            uint8_t* cb = &r.cell_bounds[size_t(i) * 6];
            const float mn[3] = {r.box_min.x, r.box_min.y, r.box_min.z};
            const float sz[3] = {r.box_size.x, r.box_size.y, r.box_size.z};
            for (int k = 0; k < 3; k++) {
                int lo = r.grid_n, hi = -1;
                for (const Vec3* p : P) {
                    int c = cell_of(r, comp(*p, k), mn[k], sz[k]);
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
                cb[2 * k] = static_cast<uint8_t>(lo);
                cb[2 * k + 1] = static_cast<uint8_t>(hi);
            }
            // The triangle goes into each cell its box touches, even where the surface itself does
            // not pass. Pairs may thus be tested in vain, but crossing ones share a cell.
            for (int z = cb[4]; z <= cb[5]; z++)
                for (int y = cb[2]; y <= cb[3]; y++)
                    for (int x = cb[0]; x <= cb[1]; x++)
                        r.cells[cell_index(r, x, y, z)].push_back(i);
            if (i % 5 == 0)
                geo_progress(r.progress_to, 0.1f + 0.05f * float(i) / float(total));
        }
    } catch (const std::bad_alloc&) {
        r.abort_flag = true;
    }
    if (!r.abort_flag)
        intersect_pass(r, 0, r.nA, r.nA, total, 0.15f, 0.25f);
    // The first pass split a's triangles along b; this one does the reverse. The two cut
    // operations use only a's side and do without it.
    if (!r.abort_flag && r.op != BOOL_CUT && r.op != BOOL_CUT_POLYGON)
        intersect_pass(r, r.nA, total, 0, r.nA, 0.4f, 0.25f);
    // Has to come after both passes, when the edge splits are complete, and before classification,
    // which judges finished leaves.
    if (r.op != BOOL_CUT_POLYGON)
        for (int i = 0; i < total && !r.abort_flag; i++) {
            split_tree(r, &r.tris[i]);
            if (i % 50 == 0)
                geo_progress(r.progress_to, 0.65f + 0.175f * float(i) / float(total));
        }
    int ok = 0;
    if (!r.abort_flag) {
        switch (r.op) {
        case BOOL_DIFFERENCE:
            classify_range(r, r.nA, total, 0, r.nA, 1, 0.825f, 0.0875f);
            // The parts of b inside a become the walls of the hollow and must face the other way.
            // Classifying a afterwards is unaffected: ray_sign takes its sign from planes, which
            // flip leaves alone, and swapping two corners does not change what a triangle covers.
            for (int i = r.nA; i < total; i++)
                flip(&r.tris[i]);
            classify_range(r, 0, r.nA, r.nA, total, -1, 0.9125f, 0.0875f);
            break;
        case BOOL_INTERSECTION:
            classify_range(r, r.nA, total, 0, r.nA, 1, 0.825f, 0.0875f);
            classify_range(r, 0, r.nA, r.nA, total, 1, 0.9125f, 0.0875f);
            break;
        case BOOL_UNION:
            classify_range(r, r.nA, total, 0, r.nA, -1, 0.825f, 0.0875f);
            classify_range(r, 0, r.nA, r.nA, total, -1, 0.9125f, 0.0875f);
            break;
        case BOOL_CUT:
            for (int i = 0; i < r.nA; i++)
                mark_all(&r.tris[i]);
            break;
        // Only a's pieces are classified. b's triangles carry no KEPT mark, so build_body adds
        // nothing from them although it runs over both ranges.
        case BOOL_OUTSIDE: classify_range(r, 0, r.nA, r.nA, total, -1, 0.825f, 0.175f); break;
        default: break;
        }
        if (!r.abort_flag) {
            if (r.op == BOOL_CUT_POLYGON)
                ok = build_lines(r, a);
            else
                ok = build_body(r, a, r.op == BOOL_CUT ? r.nA : total);
        }
    }
    {
        // clear_state resets too_many, but bool_run still needs it to choose between a retry and
        // the final message.
        bool keep_too_many = r.too_many;
        clear_state(r);
        r.too_many = keep_too_many;
    }
    return ok;
}

}  // namespace

int bool_run(GEO_OBJEKT* a, GEO_OBJEKT* b, int operation, char* msg, const GeoProgress* progress,
             const BoolRetry* retry, ListNode** lines)
{
    bool_result = nullptr;
    if (lines)
        *lines = nullptr;
    // Returns without writing to msg, so a caller cannot count on a text for each 0.
    if (!a || !b || operation < 0 || operation > 5)
        return 0;
    BoolRun r;
    obj_get_name(OBJ(a), r.name_a);
    obj_get_name(OBJ(b), r.name_b);
    r.op = operation;
    r.progress_to = progress;
    int factor = 10;
    // The edge table grows from 10 slots per triangle to 20 and then 40. Each attempt starts again
    // from the bodies themselves, through bool_prepare.
    for (int attempt = 1; attempt <= 3; attempt++) {
        if (!bool_prepare(r, a, b, factor)) {
            std::snprintf(msg, 200, "%s", "Speichermangel !  Abbruch");
            return 0;
        }
        int ok = bool_execute(r, a);
        if (!ok && attempt < 3) {
            // Only failures without too_many are repeated, such as an edge table that ran full.
            if (r.too_many) {
                std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
                return 0;
            }
            if (retry && retry->again)
                retry->again(retry->context);
            factor *= 2;
            continue;
        }
        if (r.too_many) {
            std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
            return 0;
        }
        if (ok) {
            // For the line operation r.result was not set, so bool_result stays null and the
            // outcome is in lines.
            bool_result = r.result;
            if (lines) {
                *lines = r.lines;
                // The caller has the list now; clearing the pointer keeps the destructor of r from
                // freeing it.
                r.lines = nullptr;
            }
            return 1;
        }
    }
    // The third attempt failed too.
    std::snprintf(msg, 200, "%s", "Zu viele Dreiecke entstanden !  Abbruch");
    return 0;
}

int bool_tool_check(intptr_t, ListNode* objects, QVL_OBJEKT*, char* msg)
{
    // With fewer than two objects the answer is 0 and msg stays as it was.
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
    // The boxes are apart if a gap shows on one axis. Boxes that merely touch pass, for example
    // when one ends at x = 2 and the other begins there. Passing does not prove that the surfaces
    // meet, only that their boxes do.
    if (bmn.x > amx.x || bmx.x < amn.x || bmn.y > amx.y || bmx.y < amn.y || bmn.z > amx.z || bmx.z < amn.z) {
        std::snprintf(msg, 200, "%s", "Objekte ueberlappen sich nicht !");
        return 0;
    }
    return 1;
}
