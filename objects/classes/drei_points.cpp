// DREI_OBJEKT: point editing that keeps the triangles consistent, melting
// points, the bounds with the box proxy, the checksums and picking.
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "objects/system/services.h"

namespace drei {
namespace {

// Deletes the triangles that use a point marked in `dead` and renumbers the
// other triangles' indices through `newidx`.
int drop_and_renumber(DREI_OBJEKT* d, const std::vector<char>& dead, const std::vector<int>& newidx)
{
    std::vector<char> gone(static_cast<size_t>(d->count), 0);
    bool any = false;
    auto is_dead = [&](uint32_t p) { return p < dead.size() && dead[p]; };
    for (int t = 0; t < d->count; t++) {
        const Triangle& tr = d->triangles[t];
        if (is_dead(tr.a) || is_dead(tr.b) || is_dead(tr.c))
            gone[static_cast<size_t>(t)] = 1, any = true;
    }
    int ok = any ? delete_marked(d, gone) : 1;
    auto renum = [&](uint32_t& p) {
        if (p < newidx.size() && newidx[p] >= 0)
            p = static_cast<uint32_t>(newidx[p]);
    };
    for (int t = 0; t < d->count; t++) {
        renum(d->triangles[t].a);
        renum(d->triangles[t].b);
        renum(d->triangles[t].c);
    }
    return ok;
}

int insert_point_impl(GEO_OBJEKT* b, int i)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_insert_point(b, i))
        return 0;
    DREI_OBJEKT* d = D(b);
    uint32_t at = static_cast<uint32_t>(i);
    for (int t = 0; t < d->count; t++) {
        Triangle& tr = d->triangles[t];
        if (tr.a >= at)
            tr.a++;
        if (tr.b >= at)
            tr.b++;
        if (tr.c >= at)
            tr.c++;
    }
    return 1;
}

int delete_point_impl(GEO_OBJEKT* b, int i)
{
    int n = b->points.count;
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_delete_point(b, i))
        return 0;
    std::vector<char> dead(static_cast<size_t>(n), 0);
    std::vector<int> newidx(static_cast<size_t>(n));
    for (int k = 0; k < n; k++)
        newidx[static_cast<size_t>(k)] = k < i ? k : k - 1;
    if (i >= 0 && i < n)
        dead[static_cast<size_t>(i)] = 1;
    return drop_and_renumber(D(b), dead, newidx);
}

int delete_selected_impl(GEO_OBJEKT* b)
{
    int n = b->points.count;
    std::vector<char> dead(static_cast<size_t>(n), 0);
    std::vector<int> newidx(static_cast<size_t>(n), -1);
    int kept = 0;
    for (int k = 0; k < n; k++) {
        if (bits_test(b->points.selection, k))
            dead[static_cast<size_t>(k)] = 1;
        else
            newidx[static_cast<size_t>(k)] = kept++;
    }
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_delete_selected_points(b))
        return 0;
    if (kept == n)
        return 1;
    return drop_and_renumber(D(b), dead, newidx);
}

int melt_impl(GEO_OBJEKT* b, float distance, int first, int last, int selected_only)
{
    DREI_OBJEKT* d = D(b);
    int n = b->points.count;
    if (n < 2)
        return 0;
    if (!selected_only && (first < 0 || last >= n || first >= n || last - first < 1))
        return -2;
    std::vector<int32_t> map;
    try {
        map.assign(static_cast<size_t>(n), 0);
    } catch (...) {
        return -1;
    }
    int melted = pts_find_duplicates(&b->points, first, last, distance, map.data(), selected_only);
    if (melted <= 0)
        return melted;
    // Each point goes to the representative at the end of its chain.
    for (int i = 0; i < n; i++) {
        int r = map[static_cast<size_t>(i)];
        for (int guard = 0; guard < n && r >= 0 && r < n && map[static_cast<size_t>(r)] != r; guard++)
            r = map[static_cast<size_t>(r)];
        map[static_cast<size_t>(i)] = (r >= 0 && r < n) ? r : i;
    }
    // Triangles take the mapped indices; one that would collapse onto fewer
    // than three points is deleted, as its corners are merged away.
    std::vector<char> gone(static_cast<size_t>(d->count), 0);
    bool collapsed = false;
    for (int t = 0; t < d->count; t++) {
        Triangle& tr = d->triangles[t];
        // A corner outside the point set (added unchecked) maps to nothing.
        const uint32_t np = static_cast<uint32_t>(n);
        if (tr.a >= np || tr.b >= np || tr.c >= np)
            continue;
        uint32_t a = static_cast<uint32_t>(map[tr.a]), bb = static_cast<uint32_t>(map[tr.b]),
                 c = static_cast<uint32_t>(map[tr.c]);
        if (a != bb && bb != c && a != c)
            tr = Triangle{a, bb, c};
        else if (a != tr.a || bb != tr.b || c != tr.c)
            gone[static_cast<size_t>(t)] = 1, collapsed = true;
    }
    if (collapsed && !delete_marked(d, gone))
        return -1;
    ListNode* dead = nullptr;
    std::vector<char> is_dead(static_cast<size_t>(n), 0);
    std::vector<int> newidx(static_cast<size_t>(n), -1);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        if (map[static_cast<size_t>(i)] != i) {
            is_dead[static_cast<size_t>(i)] = 1;
            if (!list_push_front(&dead, i)) {
                list_free(dead);
                return -1;
            }
        } else {
            newidx[static_cast<size_t>(i)] = kept++;
        }
    }
    int ok = pts_delete_listed(&b->points, dead);
    b->box_valid = 0;
    list_free(dead);
    if (!ok)
        return -1;
    drop_and_renumber(d, is_dead, newidx);
    return melted;
}

int derived_count_impl(GEO_OBJEKT* b) { return 4 * D(b)->count; }

int topology_checksum_impl(GEO_OBJEKT* b, uint32_t* r)
{
    DREI_OBJEKT* d = D(b);
    uint32_t x = 0;
    for (int t = 0; t < d->count; t++)
        x ^= d->triangles[t].a ^ d->triangles[t].b ^ d->triangles[t].c;
    *r = x;
    return 1;
}

int bounds_impl(GEO_OBJEKT* b, Vec3* mn, Vec3* mx)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_get_bounds(b, mn, mx);
    if (r)
        wire_set_box_corners(&D(b)->box, mn, mx);
    return r;
}

// An edit begins with the body's bounding box: the box proxy, drawn in
// place of the triangles during the edit, is sized to it.
void begin_edit_impl(GEO_OBJEKT* b)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_begin_edit(b);
    Vec3 mn, mx;
    geo_get_bounds(b, &mn, &mx);
}

// The box proxy has a projection of its own in every view of the body.
int add_view_impl(GEO_OBJEKT* b, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_add_view(b, view))
        return 0;
    PointSet* box = &D(b)->box.points;
    if (!pts_find_view_proj(box, view) && !pts_add_view_proj(box, view)) {
        obj_call_parent(CLS_GEO_OBJEKT);
        geo_remove_view(b, view);
        return 0;
    }
    return 1;
}

int remove_view_impl(GEO_OBJEKT* b, int view)
{
    pts_remove_view_proj(&D(b)->box.points, view);
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_remove_view(b, view);
}

// While the box stands for the body, a new projection is the box's alone:
// its corners are carried to where the body is now, so that a body moved
// in an edit is drawn in its new place without projecting all its points.
int update_projection_impl(GEO_OBJEKT* b, int view)
{
    if (!box_proxy(D(b))) {
        obj_call_parent(CLS_GEO_OBJEKT);
        return geo_update_view_projection(b, view);
    }
    WireModel* box = &D(b)->box;
    pts_transform_by_matrix(&box->points, &b->world);
    svc_view_invalidate_object_caches(&box->points);
    svc_view_refresh_object_cache(&box->points, view);  // view 0: every view
    return 1;
}

// Word 108: edges of the box proxy. Word 109: their end points, into six
// float arrays (x0, y0, z0, x1, y1, z1) of that many entries each.
int box_edge_count_impl(GEO_OBJEKT* b, intptr_t, intptr_t) { return D(b)->box.edge_count; }

int box_edges_impl(GEO_OBJEKT* b, intptr_t arrays, intptr_t)
{
    WireModel& w = D(b)->box;
    float** out = reinterpret_cast<float**>(arrays);
    if (!out)
        return 0;
    for (int e = 0; e < w.edge_count; e++) {
        Vec3 p, q;
        if (!pts_get_point(&w.points, w.edge_from[e], &p) || !pts_get_point(&w.points, w.edge_to[e], &q))
            return 0;
        out[0][e] = p.x, out[1][e] = p.y, out[2][e] = p.z;
        out[3][e] = q.x, out[4][e] = q.y, out[5][e] = q.z;
    }
    return 1;
}

// Plot mode 1 picks only the points of triangles that face the viewer.
std::vector<int32_t> facing_points(DREI_OBJEKT* d, int view)
{
    std::vector<int32_t> pts;
    int32_t *sx = nullptr, *sy = nullptr;
    if (!pts_get_view_arrays(&d->geo.points, view, &sx, &sy) || !sx || !sy)
        return pts;
    int n = d->geo.points.count;
    for (int t = 0; t < d->count; t++) {
        const Triangle& tr = d->triangles[t];
        if (tr.a >= static_cast<uint32_t>(n) || tr.b >= static_cast<uint32_t>(n) || tr.c >= static_cast<uint32_t>(n))
            continue;
        if (sx[tr.a] == PTS_NOT_PROJECTED || sx[tr.b] == PTS_NOT_PROJECTED || sx[tr.c] == PTS_NOT_PROJECTED)
            continue;
        double cross = static_cast<double>(sx[tr.b] - sx[tr.a]) * (sy[tr.c] - sy[tr.a]) -
                       static_cast<double>(sy[tr.b] - sy[tr.a]) * (sx[tr.c] - sx[tr.a]);
        if (cross <= 0)
            continue;
        pts.push_back(static_cast<int32_t>(tr.a));
        pts.push_back(static_cast<int32_t>(tr.b));
        pts.push_back(static_cast<int32_t>(tr.c));
    }
    return pts;
}

int pick_impl(GEO_OBJEKT* b, int view, int x, int y, int* dist)
{
    DREI_OBJEKT* d = D(b);
    if (d->plot_mode != 1) {
        obj_call_parent(CLS_GEO_OBJEKT);
        return geo_pick_point(b, view, x, y, dist);
    }
    std::vector<int32_t> pts = facing_points(d, view);
    int best = -1, best_dist = 10000000;
    // Batches of up to 32 triangles.
    for (size_t k = 0; k < pts.size(); k += 96) {
        int cnt = static_cast<int>(pts.size() - k < 96 ? pts.size() - k : 96);
        int dd = best_dist;
        int i = pts_pick_nearest_indexed(&b->points, view, x, y, &dd, cnt, pts.data() + k);
        if (i >= 0 && dd < best_dist)
            best = i, best_dist = dd;
    }
    if (dist)
        *dist = best_dist;
    return best;
}

ListNode* rect_impl(GEO_OBJEKT* b, int view, const int32_t* rect)
{
    DREI_OBJEKT* d = D(b);
    if (d->plot_mode != 1) {
        obj_call_parent(CLS_GEO_OBJEKT);
        return geo_points_in_rect(b, view, rect);
    }
    std::vector<int32_t> pts = facing_points(d, view);
    std::vector<char> seen(static_cast<size_t>(b->points.count), 0);
    std::vector<int32_t> unique;
    for (int32_t p : pts)
        if (!seen[static_cast<size_t>(p)])
            seen[static_cast<size_t>(p)] = 1, unique.push_back(p);
    if (unique.empty())
        return nullptr;
    return pts_points_in_rect_indexed(&b->points, view, rect, static_cast<int>(unique.size()), unique.data());
}

}  // namespace

void set_point_slots(ObjectClass* desc)
{
    OBJ_SET_SLOT(desc, geo_insert_point, insert_point_impl);
    OBJ_SET_SLOT(desc, geo_delete_point, delete_point_impl);
    OBJ_SET_SLOT(desc, geo_delete_selected_points, delete_selected_impl);
    OBJ_SET_SLOT(desc, geo_derived_point_count, derived_count_impl);
    OBJ_SET_SLOT(desc, geo_topology_checksum, topology_checksum_impl);
    OBJ_SET_SLOT(desc, geo_get_bounds, bounds_impl);
    OBJ_SET_SLOT(desc, geo_begin_edit, begin_edit_impl);
    OBJ_SET_SLOT(desc, geo_add_view, add_view_impl);
    OBJ_SET_SLOT(desc, geo_remove_view, remove_view_impl);
    OBJ_SET_SLOT(desc, geo_update_view_projection, update_projection_impl);
    OBJ_SET_SLOT(desc, geo_link_op108, box_edge_count_impl);
    OBJ_SET_SLOT(desc, geo_link_op109, box_edges_impl);
    OBJ_SET_SLOT(desc, geo_pick_point, pick_impl);
    OBJ_SET_SLOT(desc, geo_points_in_rect, rect_impl);
    DREI_SLOT(desc, 141, int, (GEO_OBJEKT*, float, int, int, int), melt_impl);
}

}  // namespace drei

DREI_DISPATCH(141, int, 0, drei_melt_points, (GEO_OBJEKT * b, float distance, int first, int last, int selected_only),
              (b, distance, first, last, selected_only))
