// Planar triangulation of polygons with holes: the outline edges first,
// then greedily every inner edge that stays inside the region and crosses
// no edge so far, nearest partners first; the triangles are the empty
// three-cycles of that graph.
#include "geometry/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "base/list.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/pol2d_objekt.h"
#include "geometry/progress.h"

namespace {

// Turns a list of outlines into triangles in a body, in four stages that run calls in a fixed
// order and that share one Work. read_outlines fills the points and rings and sizes the edge
// table, prepare_outlines rejects crossing outlines, sets their directions and enters their edges,
// add_inner_edges completes the graph, and add_triangles reads it. Each stage relies on the ones
// before it, and the first to give 0 ends the run with its message. tri_line_to_polygon stands
// apart and copies a single line into a new polygon.
struct P2 {
    double x, y;
};

struct Edge {
    int a, b;     // positions
    int outline;  // 1.. for an outline edge, 0 for an inner edge
    double x0, y0, x1, y1;
};

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, 0 when the three are collinear. (0,0), (1,0), (0,1) give 1.
double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Proper crossing: both intersection parameters strictly inside (0, 1).
bool segments_cross(const P2& a, const P2& b, const P2& c, const P2& d)
{
    double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    double den = rx * sy - ry * sx;
    // Parallel segments count as not crossing, even collinear ones that overlap; the divisions
    // below need den to be non-zero.
    if (den == 0)
        return false;
    double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    // The strict bounds let edges meet at an end point. (0,0)-(2,2) against (0,2)-(2,0) gives t =
    // u = 0.5 and crosses.
    return t > 0 && t < 1 && u > 0 && u < 1;
}

// Positions run from 0 to n - 1 over all outlines in turn; rings, edges and adj all speak in
// positions, and body_index translates them for the body. A border of 4 points and a hole of 3
// give the rings {0, 4} and {4, 3} and n = 7.
struct Work {
    std::vector<P2> pts;                     // by position
    std::vector<int> body_index;             // body point of each position
    std::vector<int> outline_of;             // outline (0 = outer) of each position
    std::vector<std::pair<int, int>> rings;  // first position, count per outline
    std::vector<Edge> edges;
    std::vector<unsigned char> adj;  // n x n
    size_t max_edges = 0;
    int n = 0;

    bool inside_ring(const P2& p, int r) const
    {
        bool in = false;
        auto [first, count] = rings[r];
        for (int k = 0; k < count; k++) {
            const P2& a = pts[first + k];
            const P2& b = pts[first + (k + 1) % count];
            // Counts the ring's edges to the right of p; an odd count means inside. The half-open
            // comparison counts a corner at p's height once where the ring passes through it, and
            // skips horizontal edges, so b.y - a.y is never 0 in the division.
            if ((a.y > p.y) != (b.y > p.y)) {
                double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (p.x < x)
                    in = !in;
            }
        }
        return in;
    }
    bool in_region(const P2& p) const
    {
        if (!inside_ring(p, 0))
            return false;
        for (size_t r = 1; r < rings.size(); r++)
            if (inside_ring(p, static_cast<int>(r)))
                return false;
        return true;
    }
    bool is_edge(int i, int j) const { return adj[size_t(i) * n + j] != 0; }
    // False only when the table is full. Callers test is_edge first, so a pair is stored once;
    // add_triangles would otherwise emit the same triangle twice.
    bool add_edge(int i, int j, int outline)
    {
        if (edges.size() >= max_edges)
            return false;
        const P2 &a = pts[i], &b = pts[j];
        edges.push_back(
            {i, j, outline, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        // Both directions are set, so is_edge may be asked in either order. The size_t factor
        // keeps the index from overflowing int when n is large.
        adj[size_t(i) * n + j] = adj[size_t(j) * n + i] = 1;
        return true;
    }
    // The limit is the largest cosine allowed between the new edge and an edge already at i: 0.99
    // asks for about 8 degrees between them, 0.99999 for about 0.26. Only edges at i are compared,
    // so swapping i and j can change the answer.
    bool admissible(int i, int j, double limit) const
    {
        const P2 &a = pts[i], &b = pts[j];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len == 0)
            return false;
        // The midpoint can speak for the whole edge because the tests below reject an edge that
        // crosses an outline or runs through another point.
        P2 mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        if (!in_region(mid))
            return false;
        double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y), x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
        for (const Edge& e : edges) {
            // The stored bounding boxes spare the crossing test for edges that lie wholly to one
            // side.
            if (e.x1 < x0 || e.x0 > x1 || e.y1 < y0 || e.y0 > y1)
                continue;
            if (e.a == i || e.a == j || e.b == i || e.b == j)
                continue;
            if (segments_cross(a, b, pts[e.a], pts[e.b]))
                return false;
        }
        // No other point on the edge.
        double eps = 1e-9 * (len * len);
        for (int k = 0; k < n; k++) {
            if (k == i || k == j)
                continue;
            const P2& p = pts[k];
            // cross is the distance of p from the line times len, so the bound, about 1e-8 * len *
            // len, tolerates a distance of about 1e-8 of the edge's length. The 1e-12 keeps it
            // above zero for very short edges.
            if (std::fabs(cross(a, b, p)) > eps * 10 + 1e-12)
                continue;
            // The place of p along the edge, 0 at a and 1 at b; collinear points beyond either end
            // do not block it.
            double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
            if (t > 0 && t < 1)
                return false;
        }
        double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        for (const Edge& e : edges) {
            // The far end of an edge that touches i, or -1 for an edge that does not.
            int o = e.a == i ? e.b : e.b == i ? e.a : -1;
            if (o < 0)
                continue;
            double l2 = std::hypot(pts[o].x - a.x, pts[o].y - a.y);
            if (l2 > 0 && ((pts[o].x - a.x) * ux + (pts[o].y - a.y) * uy) / l2 > limit)
                return false;
        }
        return true;
    }
};

double signed_area(const std::vector<P2>& pts, int first, int count)
{
    // Sums the cross products of neighbouring points; counter-clockwise rings come out positive.
    // (0,0), (1,0), (1,1) sum to 1 and give 0.5.
    double s = 0;
    for (int k = 0; k < count; k++) {
        const P2& a = pts[first + k];
        const P2& b = pts[first + (k + 1) % count];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

void set_msg(char* msg, const char* text)
{
    // The message may be null; otherwise it must have room for TRI_MSG_SIZE bytes, and longer text
    // is cut.
    if (msg)
        std::snprintf(msg, TRI_MSG_SIZE, "%s", text);
}

// Reads the outlines' points into the work (in the first outline's
// coordinates) and appends them to the body. 0 with the message on failure.
int read_outlines(ListNode* outlines, GEO_OBJEKT* first_line, GEO_OBJEKT* body, Work& w, char* msg)
{
    geo_update_world_matrix(first_line);
    for (ListNode* node = outlines; node; node = node->next) {
        GEO_OBJEKT* line = reinterpret_cast<GEO_OBJEKT*>(node->data);
        int count = geo_get_point_count(line);
        // An empty line gets no ring, so ring numbers count only the lines that have points.
        if (count <= 0)
            continue;
        geo_update_world_matrix(line);
        int r = static_cast<int>(w.rings.size());
        w.rings.push_back({static_cast<int>(w.pts.size()), count});
        for (int i = 0; i < count; i++) {
            Vec3 p;
            geo_get_point(line, i, &p);
            // Points of the other lines go through world space into the first line's frame, which
            // is why both world matrices are updated beforehand.
            if (line != first_line) {
                geo_point_to_world(line, &p);
                geo_point_to_object(first_line, &p);
            }
            int bi = geo_add_point(body);
            if (bi < 0) {
                set_msg(msg, "Kein Speicher");
                return 0;
            }
            geo_set_point(body, bi, &p);
            // Only x and y take part in the triangulation; the body's point keeps its z.
            w.pts.push_back({p.x, p.y});
            w.body_index.push_back(bi);
            w.outline_of.push_back(r);
        }
    }
    w.n = static_cast<int>(w.pts.size());
    if (w.rings.empty() || w.rings[0].second < 3) {
        set_msg(msg, "Nicht geklappt");
        return 0;
    }
    w.adj.assign(size_t(w.n) * w.n, 0);
    // Edges that do not cross form a planar graph, which has at most 3n - 6 edges, so the cap
    // leaves ample room: 1000 against 294 for 100 points.
    w.max_edges = size_t(10) * w.n;
    w.edges.reserve(w.max_edges);
    return 1;
}

// Checks that no outline crosses another or itself and that every hole
// starts inside; turns the outer outline counter-clockwise and every hole
// clockwise and makes their edges. 0 with the message on failure.
int prepare_outlines(Work& w, char* msg)
{
    int rings = static_cast<int>(w.rings.size());
    for (int r = 0; r < rings; r++) {
        auto [f1, c1] = w.rings[r];
        // Starting at s = r tests each pair of rings once and includes the ring against itself.
        for (int s = r; s < rings; s++) {
            auto [f2, c2] = w.rings[s];
            for (int k = 0; k < c1; k++)
                for (int l = 0; l < c2; l++) {
                    // The same edge and its two neighbours are left out: neighbours share a point,
                    // where rounding could turn a touch into a crossing.
                    if (r == s && (l == k || l == (k + 1) % c1 || k == (l + 1) % c1))
                        continue;
                    if (segments_cross(w.pts[f1 + k], w.pts[f1 + (k + 1) % c1], w.pts[f2 + l],
                                       w.pts[f2 + (l + 1) % c2])) {
                        set_msg(msg, "Polygone ueberlappen sich");
                        return 0;
                    }
                }
        }
        // One point is enough: ring 0 was already tested against every ring, so a hole reaching
        // this line does not cross the border.
        if (r > 0 && !w.inside_ring(w.pts[f1], 0)) {
            set_msg(msg, "Polygone ueberlappen sich");
            return 0;
        }
    }
    for (int r = 0; r < rings; r++) {
        auto [f, c] = w.rings[r];
        double area = signed_area(w.pts, f, c);
        if ((r == 0 && area < 0) || (r > 0 && area > 0)) {
            // Points and body indices are reversed together so that a position still names the
            // same body point. This must come before the edges are made, since they store
            // positions.
            std::reverse(w.pts.begin() + f, w.pts.begin() + f + c);
            std::reverse(w.body_index.begin() + f, w.body_index.begin() + f + c);
        }
    }
    for (int r = 0; r < rings; r++) {
        auto [f, c] = w.rings[r];
        for (int k = 0; k < c; k++) {
            int i = f + k, j = f + (k + 1) % c;
            // A ring of one point makes no edge, and a ring of two makes one, as is_edge stops the
            // way back. r + 1 leaves 0 free to mark inner edges.
            if (i != j && !w.is_edge(i, j) && !w.add_edge(i, j, r + 1)) {
                set_msg(msg, "zu komplex");
                return 0;
            }
        }
    }
    return 1;
}

// The inner edges: first the nearest admissible partner of every point,
// then every further admissible pair (progress 0 to 0.7). 0 with the
// message on failure.
int add_inner_edges(Work& w, const GeoProgress* progress, char* msg)
{
    // Pass one: the nearest admissible partner of every point.
    for (int i = 0; i < w.n; i++) {
        int best = -1;
        // Partners at a distance of 10000 or more are left to pass two, which has no such bound.
        double best_d = 10000.0;
        for (int j = 0; j < w.n; j++) {
            if (j == i || w.is_edge(i, j))
                continue;
            double d = std::hypot(w.pts[j].x - w.pts[i].x, w.pts[j].y - w.pts[i].y);
            // The cheap distance test comes first, so the loops in admissible run only for a
            // candidate nearer than the best so far.
            if (d < best_d && w.admissible(i, j, 0.99)) {
                best = j;
                best_d = d;
            }
        }
        // A point without a partner is no failure; only a full table is. The edge counts at once
        // and can block those of later points.
        if (best >= 0 && !w.add_edge(i, best, 0)) {
            set_msg(msg, "zu komplex");
            return 0;
        }
        geo_progress(progress, 0.35f * (i + 1) / w.n);
    }
    // Pass two: every further admissible pair.
    for (int i = 0; i < w.n; i++) {
        for (int j = i + 1; j < w.n; j++)
            if (!w.is_edge(i, j) && w.admissible(i, j, 0.99999) && !w.add_edge(i, j, 0)) {
                set_msg(msg, "zu komplex");
                return 0;
            }
        geo_progress(progress, 0.35f + 0.35f * (i + 1) / w.n);
    }
    return 1;
}

// The triangles: empty three-cycles of the edges inside the region, added
// counter-clockwise (progress 0.7 to 1). 0 with the message on failure.
int add_triangles(const Work& w, GEO_OBJEKT* body, const GeoProgress* progress, char* msg)
{
    std::vector<std::vector<int>> nb(w.n);
    for (const Edge& e : w.edges) {
        nb[e.a].push_back(e.b);
        nb[e.b].push_back(e.a);
    }
    for (int i = 0; i < w.n; i++) {
        for (int j : nb[i]) {
            // Asking for i < j < k finds each cycle once, from its lowest position: 2, 5, 7 turns
            // up only with i = 2 and j = 5.
            if (j <= i)
                continue;
            for (int k : nb[j]) {
                if (k <= j || !w.is_edge(i, k))
                    continue;
                const P2 &a = w.pts[i], &b = w.pts[j], &c = w.pts[k];
                double area = cross(a, b, c);
                if (area == 0)
                    continue;
                // Three edges around a triangular hole are a cycle too; its centroid lies outside
                // the region, so the hole stays open.
                P2 centroid = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
                if (!w.in_region(centroid))
                    continue;
                bool empty = true;
                for (int q = 0; q < w.n && empty; q++) {
                    if (q == i || q == j || q == k)
                        continue;
                    double s1 = cross(a, b, w.pts[q]), s2 = cross(b, c, w.pts[q]), s3 = cross(c, a, w.pts[q]);
                    // A point is inside when it lies on the inner side of all three edges, whose
                    // sign follows the triangle's direction. Points on an edge do not count as
                    // inside.
                    if (area > 0 ? (s1 > 0 && s2 > 0 && s3 > 0) : (s1 < 0 && s2 < 0 && s3 < 0))
                        empty = false;
                }
                if (!empty)
                    continue;
                // Swapping j and k turns a clockwise triangle, so that all are added
                // counter-clockwise.
                int t = area > 0 ? drei_add_triangle(body, w.body_index[i], w.body_index[j], w.body_index[k])
                                 : drei_add_triangle(body, w.body_index[i], w.body_index[k], w.body_index[j]);
                if (t < 0) {
                    set_msg(msg, "Kein Speicher");
                    return 0;
                }
            }
        }
        geo_progress(progress, 0.7f + 0.3f * (i + 1) / w.n);
    }
    return 1;
}

int run(ListNode* outlines, GEO_OBJEKT* body, const GeoProgress* progress, char* msg)
{
    GEO_OBJEKT* first_line = outlines ? reinterpret_cast<GEO_OBJEKT*>(outlines->data) : nullptr;
    if (!first_line || !drei_body(body)) {
        set_msg(msg, "Nicht geklappt");
        return 0;
    }
    Work w;
    // The && chain stops at the first stage that fails, so that stage's message is the one the
    // caller gets.
    return read_outlines(outlines, first_line, body, w, msg) && prepare_outlines(w, msg) &&
           add_inner_edges(w, progress, msg) && add_triangles(w, body, progress, msg);
}

}  // namespace

// No bad_alloc leaves this function: it becomes a message and 0, and unwinding frees the Work.
// Points that read_outlines appended before a failure stay in the body.
int tri_triangulate(ListNode* outlines, GEO_OBJEKT* body, const GeoProgress* progress, char* msg)
{
    try {
        return run(outlines, body, progress, msg);
    } catch (const std::bad_alloc&) {
        set_msg(msg, "Kein Speicher");
        return 0;
    }
}

GEO_OBJEKT* tri_line_to_polygon(GEO_OBJEKT* line)
{
    int n = geo_get_point_count(line);
    // Only a negative count fails; a line with no points gives an empty polygon.
    if (n < 0)
        return nullptr;
    QVL_OBJEKT* o = obj_create(CLS_POL2D_OBJEKT);
    if (!o)
        return nullptr;
    GEO_OBJEKT* poly = GEO(o);
    geo_copy_coord_system(line, poly);
    if (!geo_set_point_count(poly, n)) {
        // poly is the same object as o seen as geometry, so deleting o is all the clean-up a
        // failure needs.
        obj_delete(o);
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        Vec3 p;
        geo_get_point(line, i, &p);
        geo_set_point(poly, i, &p);
    }
    if (pol_is_closed(line))
        pol_close(poly);
    return poly;
}
