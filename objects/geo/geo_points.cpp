// GEO_OBJEKT: the point words (forwarded to the embedded point set), the
// transforms of the selected points and the interactive edit with its proxy
// box.
#include <cmath>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"

// Changes the points of an object and keeps two derived things in step with them: the transformed
// copies in tx, ty, tz and the cached box behind box_valid. The move, scale and rotate words take
// their list from working_points, change the stored coordinates, carry the proxy box along when
// proxy_edit holds, and finish in after_transform. Between geo_begin_edit and geo_end_edit they
// work on the selection captured at the begin, which the object owns until the end frees it.
// Copies that lag behind a new world matrix are caught up by geo_sync_points, which compares
// version numbers.
int geo_last_proxy_view;

void geo_transform_one_point(GEO_OBJEKT* o, int i)
{
    PointSet* s = &o->points;
    if (i < 0 || i >= s->count)
        return;
    // Works on a local copy: the stored x, y, z stay in the object's own coordinates, and only tx,
    // ty, tz take the result.
    Vec3 p = {s->x[i], s->y[i], s->z[i]};
    m4_transform_point(&o->world, &p, &p);
    s->tx[i] = p.x, s->ty[i] = p.y, s->tz[i] = p.z;
}

namespace {

// Places point i at the middle of the stored box, keeping the box flag.
void place_in_box_middle(GEO_OBJEKT* o, int i)
{
    // geo_set_point clears box_valid. The middle of the box cannot widen it, so the old flag is
    // put back and adding a point costs no new bounds pass. A box that was already invalid stays
    // invalid.
    int keep = o->box_valid;
    Vec3 mid;
    vec_midpoint(&o->box_min, &o->box_max, &mid);
    geo_set_point(o, i, &mid);
    o->box_valid = keep;
}

// The comparison is strict: an object with exactly GEO_PROXY_THRESHOLD points is still edited
// without the proxy.
bool proxy_edit(const GEO_OBJEKT* o) { return o->edit && o->points.count > GEO_PROXY_THRESHOLD; }

// The points a transform works on: those selected at the begin of an edit,
// else those selected now (*owned: the caller frees the list).
ListNode* working_points(GEO_OBJEKT* o, bool* owned)
{
    if (o->edit) {
        *owned = false;
        // Selecting or deselecting during an edit does not change what the transforms move. The
        // list belongs to the object, so callers must not free it.
        return o->edit_selection;
    }
    *owned = true;
    return pts_get_selected_list(&o->points);
}

// Last step of every transform of listed points. Only the listed points get new transformed
// copies, so the list must name all points that were changed, and it may be freed only after that
// pass.
void after_transform(GEO_OBJEKT* o, ListNode* list, bool owned)
{
    pts_transform_listed(&o->points, list, &o->world);
    o->box_valid = 0;
    if (proxy_edit(o) && geo_last_proxy_view)
        svc_wire_refresh_projection(&o->proxy, geo_last_proxy_view);
    if (owned)
        list_free(list);
}

}  // namespace

// ---- Points ------------------------------------------------------------------------

int gb_geo_get_point_count(GEO_OBJEKT* o) { return o->points.count; }
int gb_geo_derived_point_count(GEO_OBJEKT* o) { return o->points.count; }

// Returns the index of the new point, or -1 when the point set cannot grow. The point sits in the
// middle of the stored box until the caller sets it.
int gb_geo_add_point(GEO_OBJEKT* o)
{
    int i = pts_append_point(&o->points);
    if (i < 0)
        return -1;
    place_in_box_middle(o, i);
    return i;
}

int gb_geo_insert_point(GEO_OBJEKT* o, int i)
{
    if (!pts_insert_point(&o->points, i))
        return 0;
    place_in_box_middle(o, i);
    return 1;
}

int gb_geo_set_point(GEO_OBJEKT* o, int i, const Vec3* p)
{
    int r = pts_set_point(&o->points, i, p);
    if (r) {
        // Refreshes this one copy at once. The version numbers do not change here, so
        // geo_sync_points would not notice a stale copy.
        geo_transform_one_point(o, i);
        o->box_valid = 0;
    }
    return r;
}

int gb_geo_get_point(GEO_OBJEKT* o, int i, Vec3* p) { return pts_get_point(&o->points, i, p); }

int gb_geo_set_point_count(GEO_OBJEKT* o, int n)
{
    int before = o->points.count;
    int r = pts_set_count(&o->points, n);
    // Setting the count it already has, say 8 points to 8, keeps the cached box.
    if (r && n != before)
        o->box_valid = 0;
    return r;
}

int gb_geo_select_point(GEO_OBJEKT* o, int i) { return pts_select_point(&o->points, i); }
int gb_geo_deselect_point(GEO_OBJEKT* o, int i) { return pts_deselect_point(&o->points, i); }
int gb_geo_select_point_list(GEO_OBJEKT* o, ListNode* l) { return pts_select_listed(&o->points, l); }
int gb_geo_deselect_point_list(GEO_OBJEKT* o, ListNode* l) { return pts_deselect_listed(&o->points, l); }
void gb_geo_select_all_points(GEO_OBJEKT* o) { pts_select_all(&o->points); }
void gb_geo_deselect_all_points(GEO_OBJEKT* o) { pts_deselect_all(&o->points); }

int gb_geo_transform_point_by(GEO_OBJEKT* o, int i, const Mat4* m)
{
    if (!pts_transform_point(&o->points, i, m))
        return 0;
    geo_transform_one_point(o, i);
    o->box_valid = 0;
    return 1;
}

int gb_geo_transform_selected_by(GEO_OBJEKT* o, const Mat4* m)
{
    pts_transform_selected(&o->points, m);
    // The list is fetched only to refresh the copies. Passing true makes after_transform free it.
    ListNode* list = pts_get_selected_list(&o->points);
    after_transform(o, list, true);
    return 1;
}

int gb_geo_view_arrays(GEO_OBJEKT* o, int view, int32_t** x, int32_t** y)
{
    return pts_get_view_arrays(&o->points, view, x, y);
}

int gb_geo_delete_point(GEO_OBJEKT* o, int i)
{
    int r = pts_delete_point(&o->points, i);
    if (r)
        o->box_valid = 0;
    return r;
}

int gb_geo_delete_selected_points(GEO_OBJEKT* o)
{
    ListNode* list = pts_get_selected_list(&o->points);
    // With nothing selected there is nothing to delete, which counts as success.
    if (!list)
        return 1;
    int r = pts_delete_listed(&o->points, list);
    list_free(list);
    if (r)
        o->box_valid = 0;
    return r;
}

int gb_geo_get_bounds(GEO_OBJEKT* o, Vec3* mn, Vec3* mx)
{
    // The box is measured only on request: edits merely clear the flag, so a run of many edits
    // costs one bounds pass at the next call.
    if (!o->box_valid) {
        pts_get_bounds_all(&o->points, &o->box_min, &o->box_max);
        o->box_valid = 1;
    }
    *mn = o->box_min;
    *mx = o->box_max;
    return 1;
}

ListNode* gb_geo_get_selected_points(GEO_OBJEKT* o) { return pts_get_selected_list(&o->points); }
int gb_geo_hook_nothing(GEO_OBJEKT*) { return 1; }
PointSet* gb_geo_get_point_set(GEO_OBJEKT* o) { return &o->points; }
int gb_geo_add_view(GEO_OBJEKT* o, int view) { return pts_add_view_proj(&o->points, view); }
int gb_geo_remove_view(GEO_OBJEKT* o, int view) { return pts_remove_view_proj(&o->points, view); }

int gb_geo_sync_points(GEO_OBJEKT* o)
{
    // With points_version 4 and matrix_version 5 all points are transformed again and the version
    // becomes 5; a second call then does nothing.
    if (o->points_version != o->matrix_version) {
        pts_transform_by_matrix(&o->points, &o->world);
        o->points_version = o->matrix_version;
    }
    return 1;
}

int gb_geo_points_changed(GEO_OBJEKT* o)
{
    svc_view_invalidate_object_caches(&o->points);
    geo_sync_points(o);
    return 1;
}

int gb_geo_points_checksum(GEO_OBJEKT* o, uint32_t* r)
{
    // Catches up with a pending matrix change first, so that the sum is not taken over a point set
    // with outdated copies.
    geo_sync_points(o);
    *r = pts_checksum(&o->points);
    return 1;
}

int gb_geo_topology_checksum(GEO_OBJEKT*, uint32_t* r)
{
    *r = 1;
    return 1;
}

int gb_geo_pick_point(GEO_OBJEKT* o, int view, int x, int y, int* dist)
{
    return pts_pick_nearest(&o->points, view, x, y, dist);
}

ListNode* gb_geo_points_in_rect(GEO_OBJEKT* o, int view, const int32_t* rect)
{
    return pts_points_in_rect(&o->points, view, rect);
}

// ---- Transforms of the selected points ----------------------------------------------

int gb_geo_transform_points(GEO_OBJEKT* o, const Vec3* v)
{
    bool owned;
    ListNode* list = working_points(o, &owned);
    pts_translate_listed(&o->points, list, v);
    if (proxy_edit(o)) {
        wire_translate(&o->proxy, v);
        vec_add(&o->proxy_min, v);
        vec_add(&o->proxy_max, v);
    }
    after_transform(o, list, owned);
    return 1;
}

int gb_geo_transform_points_box(GEO_OBJEKT* o, const Vec3* f)
{
    bool owned;
    ListNode* list = working_points(o, &owned);
    // During an edit the stored proxy box gives the centre; outside one, the bounds of the listed
    // points are measured here, before any coordinate changes.
    Vec3 mn = o->proxy_min, mx = o->proxy_max;
    if (!o->edit)
        pts_get_bounds(&o->points, list, &mn, &mx);
    Vec3 m;
    vec_midpoint(&mn, &mx, &m);
    PointSet* s = &o->points;
    for (ListNode* l = list; l; l = l->next) {
        intptr_t i = l->data;
        if (i < 0 || i >= s->count)
            continue;
        // Scales about the middle m: with m.x = 10 and a factor of 2, x = 14 becomes (14 - 10) * 2
        // + 10 = 18. A factor of 1 changes nothing, 0 flattens the points onto the middle, and a
        // negative one mirrors them.
        s->x[i] = static_cast<float>((s->x[i] - m.x) * f->x + m.x);
        s->y[i] = static_cast<float>((s->y[i] - m.y) * f->y + m.y);
        s->z[i] = static_cast<float>((s->z[i] - m.z) * f->z + m.z);
    }
    if (proxy_edit(o)) {
        // The corners scale about the same middle, so it does not wander: 6..14 with factor 2
        // becomes 2..18, and both have the middle 10.
        Vec3* corner[2] = {&o->proxy_min, &o->proxy_max};
        for (Vec3* c : corner) {
            c->x = static_cast<float>((c->x - m.x) * f->x + m.x);
            c->y = static_cast<float>((c->y - m.y) * f->y + m.y);
            c->z = static_cast<float>((c->z - m.z) * f->z + m.z);
        }
        wire_set_box_corners(&o->proxy, &o->proxy_min, &o->proxy_max);
    }
    after_transform(o, list, owned);
    return 1;
}

int gb_geo_transform_points_ex(GEO_OBJEKT* o, float angle, const Vec3* centre, int i, int j)
{
    bool owned;
    ListNode* list = working_points(o, &owned);
    // Here i and j pick the plane of the rotation; elsewhere in this file i is a point index.
    pts_rotate_listed_in_plane(&o->points, list, angle, centre, i, j);
    if (proxy_edit(o))
        wire_rotate_in_plane(&o->proxy, angle, centre, i, j);
    after_transform(o, list, owned);
    return 1;
}

// ---- Interactive edit ----------------------------------------------------------------

void gb_geo_begin_edit(GEO_OBJEKT* o)
{
    o->edit = 1;
    if (o->points.count > 0) {
        // Releases the list of an earlier begin that had no end, before the present selection
        // replaces it.
        list_free(o->edit_selection);
        o->edit_selection = pts_get_selected_list(&o->points);
        pts_get_bounds(&o->points, o->edit_selection, &o->proxy_min, &o->proxy_max);
        wire_set_box_corners(&o->proxy, &o->proxy_min, &o->proxy_max);
    }
    // Starts clean: if the flag is still 0 at the end, geo_end_edit skips the matrix and point
    // updates.
    o->edit_changed = 0;
}

namespace {
int points_changed_one(GEO_OBJEKT* o, intptr_t) { return geo_points_changed(o), 1; }
}  // namespace

void gb_geo_end_edit(GEO_OBJEKT* o)
{
    if (!o->edit)
        return;
    o->edit = 0;
    if (o->edit_changed) {
        // The matrices below the object must be new before the walk over the sons, because each
        // son transforms its points with its own world matrix.
        geo_update_subtree_matrices(o);
        svc_view_invalidate_object_caches(&o->points);
        geo_sync_points(o);
        if (ListNode* sons = geo_get_sons(o)) {
            for (ListNode* n = sons; n; n = n->next)
                geo_walk_tree(reinterpret_cast<GEO_OBJEKT*>(n->data), points_changed_one, 0);
            // The list of sons was handed over to this function; the sons themselves stay.
            list_free(sons);
        }
        o->edit_changed = 0;
    }
    list_free(o->edit_selection);
    o->edit_selection = nullptr;
    // proxy_edit cannot be asked here, since edit is already 0; the threshold is therefore tested
    // directly.
    if (o->points.count > GEO_PROXY_THRESHOLD && geo_last_proxy_view)
        pts_remove_view_proj(&o->proxy.points, geo_last_proxy_view);
}
