// The polygon tools' operations on lines and polygons.
#include "objects/classes/pol_tools.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"

namespace {

// Carries out the polygon tools' edits on a line: opening or closing it, appending a copy of
// selected points, replacing a stretch by a curve, halving an edge and putting an arc over an
// edge. Operations that add points also select them and ask for a redraw. pol_arc_of_edge only
// computes the arc, which pol_insert_arc then turns into points. Failures return 0, mostly with a
// text, which is dropped when msg is null.
void set_msg(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, POLTOOL_MSG_SIZE, "%s", text);
}

bool is_line(GEO_OBJEKT* o) { return o && obj_is_a(&o->obj, CLS_POL_OBJEKT); }

// atan2 gives -pi to pi; negative angles are moved up by a full turn, so (0, -1) gives 3 pi / 2
// instead of -pi / 2.
double angle_of(double x, double y)
{
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * M_PI : a;
}

}  // namespace

int pol_toggle_closed(GEO_OBJEKT* line)
{
    if (!is_line(line))
        return 0;
    int ok = pol_is_closed(line) ? pol_open(line) : pol_close(line);
    svc_dm_redraw();
    return ok ? 1 : 0;
}

int pol_add_selected_copy(GEO_OBJEKT* line, char* msg)
{
    ListNode* sel = geo_get_selected_points(line);
    std::vector<int> picked;
    for (ListNode* n = sel; n; n = n->next)
        picked.push_back(static_cast<int>(n->data));
    list_free(sel);
    if (picked.size() < 2)
        return set_msg(msg, "mindestens 2 Punkte selektieren"), 0;
    int p = geo_get_point_count(line);
    int k = static_cast<int>(picked.size());
    if (p < 1 || !geo_set_point_count(line, p + k - 1))
        return set_msg(msg, "Kein Speicher"), 0;
    geo_deselect_all_points(line);
    int lowest = picked[0];
    for (int i : picked)
        lowest = i < lowest ? i : lowest;
    Vec3 last, low;
    geo_get_point(line, p - 1, &last);
    geo_get_point(line, lowest, &low);
    // The shift that takes the lowest picked point onto the last point. With 5 points and 1, 2, 3
    // picked in that order, d is P4 - P1, and P2 + d and P3 + d become points 5 and 6.
    Vec3 d = {last.x - low.x, last.y - low.y, last.z - low.z};
    for (int s = 1; s < k; s++) {
        Vec3 q;
        geo_get_point(line, picked[s], &q);
        q = {q.x + d.x, q.y + d.y, q.z + d.z};
        geo_set_point(line, p + s - 1, &q);
        geo_select_point(line, p + s - 1);
    }
    svc_dm_redraw();
    return 1;
}

int pol_spline_stretch(GEO_OBJEKT* line, int i, int j, int n, char* msg)
{
    int count = geo_get_point_count(line);
    if (i == j)
        return set_msg(msg, "Anderen Pkt waehlen"), 0;
    int lo = i < j ? i : j, hi = i < j ? j : i;
    if (lo < 0 || hi >= count)
        return set_msg(msg, "Nicht geklappt"), 0;
    if (hi - lo + 1 > CURVE_MAX_CONTROL)
        return set_msg(msg, "Nicht geklappt"), 0;
    n = n < 2 ? 2 : n > 100 ? 100 : n;
    std::vector<int32_t> index;
    for (int k = lo; k <= hi; k++)
        index.push_back(k);
    // The whole curve is computed before a point is deleted, because it reads the control points;
    // a failure here leaves the line unchanged. Points lo and hi stay, so the parameters leave out
    // 0 and 1: n = 3 gives 0.25, 0.5 and 0.75.
    std::vector<Vec3> curve(n);
    for (int k = 0; k < n; k++)
        if (!curve_bezier_point(line, index.data(), hi - lo, double(k + 1) / (n + 1), &curve[k]))
            return set_msg(msg, "Nicht geklappt"), 0;
    // From the top down, so the indices still to be deleted stay valid.
    for (int k = hi - 1; k > lo; k--)
        geo_delete_point(line, k);
    geo_deselect_all_points(line);
    for (int k = 0; k < n; k++) {
        if (!geo_insert_point(line, lo + 1 + k))
            return set_msg(msg, "Kein Speicher"), 0;
        geo_set_point(line, lo + 1 + k, &curve[k]);
        geo_select_point(line, lo + 1 + k);
    }
    svc_dm_redraw();
    return 1;
}

int pol_halve_edge(GEO_OBJEKT* line, int i, char* msg)
{
    int n = geo_get_point_count(line);
    if (i < 0 || i >= n)
        return set_msg(msg, "Nicht geklappt"), 0;
    if (i == n - 1 && !pol_is_closed(line))
        return set_msg(msg, "Letzter Pkt nur bei geschlossenem Polygon"), 0;
    Vec3 a, b;
    geo_get_point(line, i, &a);
    geo_get_point(line, (i + 1) % n, &b);
    Vec3 m = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    if (!geo_insert_point(line, i + 1))
        return set_msg(msg, "Kein Speicher"), 0;
    geo_set_point(line, i + 1, &m);
    geo_select_point(line, i);
    geo_select_point(line, i + 1);
    // The far end of the edge, one place up after the insert. With n = 4 and i = 3 the new point
    // is 4, and 5 % 5 gives point 0.
    geo_select_point(line, (i + 2) % (n + 1));
    svc_dm_redraw();
    return 1;
}

int pol_arc_of_edge(GEO_OBJEKT* poly, int i, double mx, double my, PolArc* arc, char* msg)
{
    int n = geo_get_point_count(poly);
    if (i < 0 || i >= n)
        return set_msg(msg, "Nicht geklappt"), 0;
    if (i == n - 1 && !pol_is_closed(poly))
        return set_msg(msg, "Letzter Pkt nur bei geschlossenem Polygon"), 0;
    Vec3 p1, p2;
    geo_get_point(poly, i, &p1);
    geo_get_point(poly, (i + 1) % n, &p2);
    double len = std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
    if (len == 0)
        return set_msg(msg, "Nicht geklappt"), 0;  // no arc over an edge of length zero
    double ux = (p2.x - p1.x) / len, uy = (p2.y - p1.y) / len;
    double nx = -uy, ny = ux;
    double c = ux * p1.y - uy * p1.x;
    // Signed distance of (mx, my) from the edge's line, positive on the side of (nx, ny). The
    // centre is the edge's midpoint moved by s along the normal, so it is equally far from both
    // ends. For p1 = (0, 0), p2 = (2, 0) and (5, 1), s is 1 and the centre (1, 1).
    double s = nx * mx + ny * my - c;
    double qx = (p1.x + p2.x) / 2.0 + s * nx, qy = (p1.y + p2.y) / 2.0 + s * ny;
    arc->cx = qx, arc->cy = qy;
    arc->r = std::hypot(p1.x - qx, p1.y - qy);
    arc->a1 = angle_of(p1.x - qx, p1.y - qy);
    arc->a2 = angle_of(p2.x - qx, p2.y - qy);
    arc->side = s >= 0;
    return 1;
}

int pol_insert_arc(GEO_OBJEKT* poly, int i, const PolArc* arc, int n, char* msg)
{
    n = n < 1 ? 1 : n > 100 ? 100 : n;
    std::vector<float> xs(n + 2), ys(n + 2);
    // The n + 2 points include the edge's two ends, which the polygon already has, so entries 0
    // and n + 1 are not inserted.
    curve_arc_points(arc->cx, arc->cy, arc->r, arc->a1, arc->a2, arc->side, n + 2, xs.data(), ys.data());
    for (int k = 0; k < n; k++) {
        if (!geo_insert_point(poly, i + 1 + k))
            return set_msg(msg, "Kein Speicher"), 0;
        Vec3 p = {xs[k + 1], ys[k + 1], 0};
        geo_set_point(poly, i + 1 + k, &p);
        geo_select_point(poly, i + 1 + k);
    }
    svc_dm_redraw();
    return 1;
}
