// Point sets: selection, screen projection records per view, picking,
// rubber-band selection, drawing, and the search for duplicate points.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/geo/pointset.h"
#include "objects/geo/pointset_internal.h"
#include "objects/system/services.h"

// ---- Selection -----------------------------------------------------------------

int pts_select_point(PointSet* set, int i)
{
    // selected_count changes only when the bit does, so selecting a point twice counts it once.
    // Code elsewhere uses the count as a quick test for an empty selection.
    if (i < 0 || i >= set->count)
        return 0;
    if (!bits_test(set->selection, i)) {
        bits_set(set->selection, i);
        set->selected_count++;
    }
    return 1;
}

int pts_deselect_point(PointSet* set, int i)
{
    if (i < 0 || i >= set->count)
        return 0;
    if (bits_test(set->selection, i)) {
        bits_clear(set->selection, i);
        set->selected_count--;
    }
    return 1;
}

// The result counts valid list entries, not changes: listing 2, 2 and 99 in a set of five points
// returns 2, even if point 2 was selected before.
int pts_select_listed(PointSet* set, const ListNode* list)
{
    int n = 0;
    for (const ListNode* l = list; l; l = l->next)
        n += pts_select_point(set, static_cast<int>(l->data));
    return n;
}

int pts_deselect_listed(PointSet* set, const ListNode* list)
{
    int n = 0;
    for (const ListNode* l = list; l; l = l->next)
        n += pts_deselect_point(set, static_cast<int>(l->data));
    return n;
}

void pts_select_all(PointSet* set)
{
    for (int i = 0; i < set->count; i++)
        bits_set(set->selection, i);
    // The count can be assigned outright because each point's bit has just been set, whatever it
    // was before.
    set->selected_count = set->count;
}

void pts_deselect_all(PointSet* set)
{
    for (int i = 0; i < set->count; i++)
        bits_clear(set->selection, i);
    set->selected_count = 0;
}

int pts_get_selected_count(const PointSet* set) { return set->selected_count; }

ListNode* pts_get_selected_list(const PointSet* set)
{
    if (set->count <= 0)
        return nullptr;
    // The bit set can be larger than the set of points, so the range stops at the last existing
    // one.
    return bits_to_list(set->selection, 0, set->count - 1, nullptr);
}

// ---- View records ---------------------------------------------------------------

ViewProjection* pts_find_view_proj(const PointSet* set, int view)
{
    for (ListNode* v = set->views; v; v = v->next) {
        ViewProjection* vp = reinterpret_cast<ViewProjection*>(v->data);
        if (vp->view && vp->view->id == view)
            return vp;
    }
    return nullptr;
}

// Returns 1 for a new record, 2 when the view already has one, and 0 for an unknown view or lack
// of memory. The set's list changes only in the first case.
int pts_add_view_proj(PointSet* set, int view)
{
    ViewRecord* rec = svc_view_find(view);
    if (!rec)
        return 0;
    if (pts_find_view_proj(set, view))
        return 2;
    ViewProjection* vp = static_cast<ViewProjection*>(std::calloc(1, sizeof(ViewProjection)));
    if (!vp)
        return 0;
    // At least one entry is reserved, so sx and sy are not null even for an empty set.
    // vp_set_count then marks the existing points as not projected.
    if (!vp_reserve(vp, set->capacity > 0 ? set->capacity : 1) || !vp_set_count(vp, set->count, set->capacity)) {
        vp_free(vp);
        return 0;
    }
    vp->view = rec;
    vp->cached_counter = ~rec->change_counter;  // differs: the arrays are still to be made
    // The set owns the record only once it is in the list, so a failed push has to free it here.
    if (!list_push_front(&set->views, reinterpret_cast<intptr_t>(vp))) {
        vp_free(vp);
        return 0;
    }
    return 1;
}

// The view must still be known to the view service; otherwise the call returns 0 and the record
// stays in the list. Remove the record before the view itself goes away.
int pts_remove_view_proj(PointSet* set, int view)
{
    if (!svc_view_find(view))
        return 0;
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp)
        return 0;
    list_remove(&set->views, reinterpret_cast<intptr_t>(vp));
    vp_free(vp);
    return 1;
}

// The arrays still belong to the record. Growing the set can replace them and removing the view
// frees them, so callers must not hold the pointers across such calls.
int pts_get_view_arrays(const PointSet* set, int view, int32_t** sx, int32_t** sy)
{
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp)
        return 0;
    *sx = vp->sx;
    *sy = vp->sy;
    return 1;
}

// mn and mx are written only if at least one point is shown; on a return of 0 they keep what the
// caller put there.
int pts_get_screen_bounds(const PointSet* set, int view, int32_t* mn, int32_t* mx)
{
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp || set->count <= 0)
        return 0;
    // Only projected points count; a point that is not shown has no place.
    bool any = false;
    for (int i = 0; i < set->count && i < vp->count; i++) {
        if (vp->sx[i] == PTS_NOT_PROJECTED)
            continue;
        // The first shown point starts the box, so no artificial start limits are needed.
        if (!any) {
            mn[0] = mx[0] = vp->sx[i];
            mn[1] = mx[1] = vp->sy[i];
            any = true;
            continue;
        }
        if (vp->sx[i] < mn[0])
            mn[0] = vp->sx[i];
        if (vp->sx[i] > mx[0])
            mx[0] = vp->sx[i];
        if (vp->sy[i] < mn[1])
            mn[1] = vp->sy[i];
        if (vp->sy[i] > mx[1])
            mx[1] = vp->sy[i];
    }
    return any ? 1 : 0;
}

// ---- Picking -----------------------------------------------------------------------

namespace {

// Squared distance of point i from (x, y), or -1 when it is not shown.
int64_t screen_dist2(const ViewProjection* vp, int i, int x, int y)
{
    if (vp->sx[i] == PTS_NOT_PROJECTED)
        return -1;
    // 64 bits are needed because a difference of only 50000 pixels already squares to 2500000000,
    // beyond a 32-bit int.
    int64_t dx = static_cast<int64_t>(vp->sx[i]) - x, dy = static_cast<int64_t>(vp->sy[i]) - y;
    return dx * dx + dy * dy;
}

// r holds minimum x, minimum y, maximum x and maximum y, and the edges themselves are outside: for
// 10, 10, 20, 20 a point at x = 10 is rejected and one at x = 11 can pass.
bool inside(const ViewProjection* vp, int i, const int32_t* r)
{
    return vp->sx[i] != PTS_NOT_PROJECTED && r[0] < vp->sx[i] && vp->sx[i] < r[2] && r[1] < vp->sy[i] &&
           vp->sy[i] < r[3];
}

}  // namespace

// With a null index the first n points are tested. A point must beat the limit, so one exactly
// 1000 pixels away is not picked, and on a tie the one tested first wins. For a click at (100,
// 200), a point at (103, 204) has distance 25, the square and not the root.
int pts_pick_nearest_indexed(const PointSet* set, int view, int x, int y, int* dist, int n, const int32_t* index)
{
    int best = -1;
    int64_t best_d = PTS_PICK_LIMIT;
    ViewProjection* vp = pts_find_view_proj(set, view);
    for (int k = 0; vp && k < n; k++) {
        int i = index ? index[k] : k;
        if (i < 0 || i >= set->count || i >= vp->count)
            continue;
        int64_t d = screen_dist2(vp, i, x, y);
        if (d >= 0 && d < best_d)
            best_d = d, best = i;
    }
    // Without a hit the limit itself is stored, so the return value -1 is the sign to test. The
    // cast cannot lose anything because best_d starts at the limit and only falls.
    if (dist)
        *dist = static_cast<int>(best_d);
    return best;
}

int pts_pick_nearest(const PointSet* set, int view, int x, int y, int* dist)
{
    return pts_pick_nearest_indexed(set, view, x, y, dist, set->count, nullptr);
}

// Pushing at the front makes the list run in the reverse of the order tested. A null result means
// either that no point is inside or that memory ran out.
ListNode* pts_points_in_rect_indexed(const PointSet* set, int view, const int32_t* rect, int n, const int32_t* index)
{
    ListNode* list = nullptr;
    ViewProjection* vp = pts_find_view_proj(set, view);
    for (int k = 0; vp && k < n; k++) {
        int i = index ? index[k] : k;
        if (i < 0 || i >= set->count || i >= vp->count || !inside(vp, i, rect))
            continue;
        if (!list_push_front(&list, i)) {
            list_free(list);
            return nullptr;
        }
    }
    return list;
}

ListNode* pts_points_in_rect(const PointSet* set, int view, const int32_t* rect)
{
    return pts_points_in_rect_indexed(set, view, rect, set->count, nullptr);
}

// ---- Drawing -------------------------------------------------------------------------

int pts_draw_in_view(const PointSet* set, int view)
{
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp)
        return 0;
    TwinWindow* win = vp->view->window;
    // The window's colour is put back at the end, also after an interrupt, which leaves only the
    // loop.
    int keep = svc_tdraw_get_color(win);
    svc_tdraw_set_color(win, shell_settings.point_colour);
    int n = set->count < vp->count ? set->count : vp->count;
    // Chunks of 1000 bound the two stack arrays and give the user a chance to interrupt between
    // them. An interrupted drawing still returns 1.
    for (int first = 0; first < n; first += 1000) {
        if (svc_twin_poll_interrupt())
            break;
        // Points that are not shown are left out of the chunk.
        int32_t xs[1000], ys[1000];
        int m = 0;
        for (int i = first; i < n && i < first + 1000; i++)
            if (vp->sx[i] != PTS_NOT_PROJECTED)
                xs[m] = vp->sx[i], ys[m] = vp->sy[i], m++;
        if (m)
            svc_tdraw_pixels(win, m, xs, ys);
    }
    svc_tdraw_set_color(win, keep);
    return 1;
}

int pts_mark_listed_in_view(const PointSet* set, const ListNode* list, int view)
{
    // Without a selection this succeeds at once, before the view is looked up, and no listed point
    // is marked.
    if (set->selected_count == 0)
        return 1;
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp)
        return 0;
    TwinWindow* win = vp->view->window;
    // Only listed points of the set that are shown get a marker: the screen
    // arrays have no entry beyond the count, and a point that is not shown
    // has no place. A list of such points only is passed on as it is.
    const int n = set->count < vp->count ? set->count : vp->count;
    std::vector<intptr_t> shown;
    bool all_shown = true;
    for (const ListNode* l = list; l; l = l->next) {
        intptr_t i = l->data;
        if (i >= 0 && i < n && vp->sx[i] != PTS_NOT_PROJECTED)
            shown.push_back(i);
        else
            all_shown = false;
    }
    ListNode* marks = nullptr;
    if (!all_shown) {
        // Going backwards while pushing at the front gives marks the same order as the caller's
        // list.
        for (auto i = shown.rbegin(); i != shown.rend(); ++i) {
            if (!list_push_front(&marks, *i)) {
                list_free(marks);
                return 0;
            }
        }
    }
    svc_tdraw_mark_listed_points(win, all_shown ? list : marks, svc_tdraw_white_color(win), vp->sx, vp->sy);
    // marks holds only nodes made here and is null when the caller's list was passed on, so that
    // list is never freed.
    list_free(marks);
    return 1;
}

int pts_mark_point_in_view(const PointSet* set, int i, int view)
{
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp || i < 0 || i >= set->count || i >= vp->count)
        return 0;
    // A point that is not shown counts as success with nothing to draw; 0 is kept for a missing
    // view record or a bad index.
    if (vp->sx[i] == PTS_NOT_PROJECTED)
        return 1;
    svc_tdraw_mark_point(vp->view->window, vp->sx[i], vp->sy[i], shell_settings.marker_colour);
    return 1;
}

// ---- Duplicates --------------------------------------------------------------------

namespace {

// The points to test, in ascending order.
std::vector<int> points_to_test(const PointSet* set, int from, int to, int selected_only)
{
    std::vector<int> pts;
    if (selected_only) {
        for (int i = 0; i < set->count; i++)
            if (bits_test(set->selection, i))
                pts.push_back(i);
    } else {
        // Both ends are inclusive and are clamped to the set. They play no part when only selected
        // points are tested.
        if (from < 0)
            from = 0;
        if (to >= set->count)
            to = set->count - 1;
        for (int i = from; i <= to; i++)
            pts.push_back(i);
    }
    return pts;
}

// Open addressing with linear probing. The table has two slots per point of the set and each
// tested point takes at most one, so a free slot is always found and the inner loop ends. Since
// points arrive in ascending order, a slot keeps the lowest index and later equals map to it. A
// return of -1 means no memory, with map not yet touched.
int hashed_search(const PointSet* set, const std::vector<int>& pts, int32_t* map)
{
    uint32_t size = 2u * static_cast<uint32_t>(set->count);
    std::vector<float> hx, hy, hz;
    std::vector<int32_t> hi;
    try {
        hx.resize(size), hy.resize(size), hz.resize(size), hi.assign(size, -1);
    } catch (...) {
        return -1;
    }
    int dups = 0;
    for (int i : pts) {
        uint32_t s = pts_point_hash(set, i, size);
        for (;;) {
            if (hi[s] < 0) {
                hx[s] = set->x[i], hy[s] = set->y[i], hz[s] = set->z[i], hi[s] = i;
                map[i] = i;
                break;
            }
            if (hx[s] == set->x[i] && hy[s] == set->y[i] && hz[s] == set->z[i]) {
                map[i] = hi[s];
                dups++;
                break;
            }
            s = (s + 1) % size;
        }
    }
    return dups;
}

bool near(const PointSet* set, int i, int j, float tol)
{
    // The comparisons below are strict, so a tolerance of 0 would reject even identical points and
    // needs its own test. Otherwise each axis is compared separately, which makes the
    // neighbourhood a box and not a sphere.
    if (tol == 0.0f)
        return set->x[i] == set->x[j] && set->y[i] == set->y[j] && set->z[i] == set->z[j];
    return std::abs(set->x[i] - set->x[j]) < tol && std::abs(set->y[i] - set->y[j]) < tol &&
           std::abs(set->z[i] - set->z[j]) < tol;
}

}  // namespace

// map must have room for count entries and is not written at all when there are fewer than two
// points. Points outside the tested range or selection map to themselves.
int pts_find_duplicates(const PointSet* set, int from, int to, float tolerance, int32_t* map, int selected_only)
{
    if (set->count < 2)
        return 0;
    std::vector<int> pts = points_to_test(set, from, to, selected_only);
    for (int i = 0; i < set->count; i++)
        map[i] = i;
    // If the hash table cannot be allocated, control falls through to the pairwise search, which
    // is slower but needs no table.
    if (tolerance == 0.0f) {
        int r = hashed_search(set, pts, map);
        if (r >= 0)
            return r;
    }
    int dups = 0;
    // A point maps to its first earlier match, which may be a duplicate itself. For points
    // differing only in x, at 0, 0.8 and 1.6, a tolerance of 1 gives the map 0, 0, 1 and the
    // result 2, so a caller who wants one survivor per chain must follow the map.
    for (size_t a = 1; a < pts.size(); a++) {
        for (size_t b = 0; b < a; b++) {
            if (near(set, pts[a], pts[b], tolerance)) {
                map[pts[a]] = pts[b];
                dups++;
                break;
            }
        }
    }
    return dups;
}
