// GEO_OBJEKT: drawing into the views of the shell and screen projection.
#include <cstring>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"
#include "objects/system/services.h"

namespace {

// Draws an object into the shell's numbered views and turns its points into screen coordinates.
// Link markers reach the world through their owner's matrix and the origin through the father's,
// and a projection service then gives the pixel. Point positions are kept per view in projection
// records: the projecting functions fill them and geo_get_screen_point reads them later, so a
// record has to be filled before its numbers mean anything. During an edit of an object with many
// points, the proxy box replaces the points in selection drawing and refreshing.
TwinWindow* view_window(int view)
{
    ViewRecord* v = svc_view_find(view);
    return v ? v->window : nullptr;
}

// The threshold itself is excluded: an edit of 10 points still works on the points, one of 11 uses
// the proxy box.
bool proxy_edit(const GEO_OBJEKT* o) { return o->edit && o->points.count > GEO_PROXY_THRESHOLD; }

// Marker of an incoming link: a diamond with the link's name beside it.
void draw_link_marker(GEO_OBJEKT*, const GeoLink* link, int view)
{
    // A copy is transformed, since link->pos has to stay in the owner's coordinates.
    Vec3 p = link->pos;
    if (link->owner)
        m4_transform_point(&link->owner->world, &p, &p);
    int x, y;
    TwinWindow* win = view_window(view);
    if (!win || !svc_view_project_object(&p, view, &x, &y))
        return;
    // The fifth point repeats the first to close the outline: around (100, 50) it runs (95, 50),
    // (100, 45), (105, 50), (100, 55) and back to (95, 50).
    const int32_t dx[5] = {x - 5, x, x + 5, x, x - 5};
    const int32_t dy[5] = {y, y - 5, y, y + 5, y};
    int keep = svc_tdraw_get_color(win);
    svc_tdraw_set_color(win, shell_settings.link_colour);
    svc_tdraw_polyline(win, 5, dx, dy);
    svc_tdraw_text(win, link->name, x + 6, y);
    svc_tdraw_set_color(win, keep);
}

int draw_common(GEO_OBJEKT* o, int view)
{
    if (!o->edit)
        for (ListNode* n = o->in_links; n; n = n->next)
            draw_link_marker(o, reinterpret_cast<GeoLink*>(n->data), view);
    Vec3 origin;
    geo_get_world_origin(o, &origin);
    svc_plot_point_in_view(&origin, view, geo_draw_marker);
    return 1;
}

// Projects point i of the object into one view record.
void project_into(GEO_OBJEKT* o, int i, ViewProjection* vp)
{
    // The index is tested against both counts because the record has arrays of its own, separate
    // from those of the point set.
    if (i < 0 || i >= vp->count || i >= o->points.count || !vp->view)
        return;
    Vec3 p = {o->points.tx[i], o->points.ty[i], o->points.tz[i]};
    int x = 0, y = 0;
    if (svc_view_project_object(&p, vp->view->id, &x, &y)) {
        vp->sx[i] = x;
        vp->sy[i] = y;
    } else {
        // Only sx carries the mark and sy keeps its earlier value, so readers must test sx first,
        // as geo_get_screen_point does.
        vp->sx[i] = PTS_NOT_PROJECTED;
    }
}

}  // namespace

int geo_draw_marker(TwinWindow* win, int x, int y)
{
    svc_tdraw_fill_rect(win, x - 3, y - 3, x + 3, y + 3);
    return 1;
}

int gb_geo_draw(GEO_OBJEKT* o, int view) { return draw_common(o, view); }
int gb_geo_draw_solid(GEO_OBJEKT* o, int view) { return draw_common(o, view); }

int gb_geo_draw_points(GEO_OBJEKT* o, int view)
{
    svc_view_refresh_object_cache(&o->points, view);
    return pts_draw_in_view(&o->points, view);
}

int gb_geo_draw_point(GEO_OBJEKT* o, int i, int view) { return pts_mark_point_in_view(&o->points, i, view); }

int gb_geo_draw_selection(GEO_OBJEKT* o, int view)
{
    if (proxy_edit(o)) {
        geo_last_proxy_view = view;
        return svc_wire_draw_in_view(&o->proxy, view);
    }
    // The list is built for this call and has to be freed here; the points themselves stay with
    // the object.
    ListNode* list = pts_get_selected_list(&o->points);
    int r = pts_mark_listed_in_view(&o->points, list, view);
    list_free(list);
    return r;
}

int gb_geo_update_view_projection(GEO_OBJEKT* o, int view)
{
    geo_sync_points(o);
    return svc_view_project_points(o, view);
}

int gb_geo_project_to_view(GEO_OBJEKT* o, int i, int view)
{
    // project_into reads tx, ty and tz, which lag behind a changed matrix until the points are
    // synced.
    geo_sync_points(o);
    // View 0 stands for all views that have a record, and the result is 1 even if the point is out
    // of range or could not be projected. For a single view, 0 means only that it has no record.
    if (view == 0) {
        for (ListNode* n = o->points.views; n; n = n->next)
            project_into(o, i, reinterpret_cast<ViewProjection*>(n->data));
        return 1;
    }
    ViewProjection* vp = pts_find_view_proj(&o->points, view);
    if (!vp)
        return 0;
    project_into(o, i, vp);
    return 1;
}

int gb_geo_refresh_in_view(GEO_OBJEKT* o, int view)
{
    if (proxy_edit(o)) {
        geo_last_proxy_view = view;
        return svc_wire_refresh_projection(&o->proxy, view);
    }
    // Unselected points are skipped, so their entries in the record keep the numbers of the last
    // full projection.
    for (int i = 0; i < o->points.count; i++)
        if (bits_test(o->points.selection, i))
            geo_project_to_view(o, i, view);
    return 1;
}

int gb_geo_screen_rect(GEO_OBJEKT* o, int view, int32_t* mn, int32_t* mx)
{
    if (o->points.count > 0)
        return pts_get_screen_bounds(&o->points, view, mn, mx);
    // Without points: the frame's origin and the tips of its axes.
    Vec3 pts[4];
    geo_get_world_origin(o, &pts[0]);
    const Vec3* axes[3] = {&o->frame.x_axis, &o->frame.y_axis, &o->frame.z_axis};
    GEO_OBJEKT* f = geo_get_father(o);
    for (int k = 0; k < 3; k++) {
        // The tip is formed in the father's coordinates, where the frame is written, and then
        // taken to the world. Without a father those are world coordinates already.
        Vec3 tip = o->frame.origin;
        vec_add(&tip, axes[k]);
        if (f)
            m4_transform_point(&f->world, &tip, &tip);
        pts[k + 1] = tip;
    }
    // The first point that projects sets both corners, later ones widen them: (10, 20) followed by
    // (4, 30) gives mn (4, 20) and mx (10, 30). If none projects, mn and mx stay unwritten and the
    // result is 0.
    bool any = false;
    for (const Vec3& p : pts) {
        int x, y;
        if (!svc_view_project_object(&p, view, &x, &y))
            continue;
        if (!any) {
            mn[0] = mx[0] = x, mn[1] = mx[1] = y;
            any = true;
            continue;
        }
        if (x < mn[0])
            mn[0] = x;
        if (x > mx[0])
            mx[0] = x;
        if (y < mn[1])
            mn[1] = y;
        if (y > mx[1])
            mx[1] = y;
    }
    return any ? 1 : 0;
}

// Reads the stored projection and computes nothing, so the answer is as old as the last projection
// into this view. On 0, x and y are left alone.
int geo_get_screen_point(GEO_OBJEKT* o, int i, int view, int* x, int* y)
{
    ViewProjection* vp = pts_find_view_proj(&o->points, view);
    if (!vp || i < 0 || i >= vp->count || vp->sx[i] == PTS_NOT_PROJECTED)
        return 0;
    *x = vp->sx[i];
    *y = vp->sy[i];
    return 1;
}

int geo_draw_bounds_named(GEO_OBJEKT* o, int view)
{
    TwinWindow* win = view_window(view);
    if (!win)
        return 0;
    Vec3 mn, mx;
    geo_get_bounds(o, &mn, &mx);
    int sx[8], sy[8];
    // Bits 0, 1 and 2 of k choose the maximum in x, y and z, so corner 5 is (max, min, max) and
    // corner 0 the box minimum, where the name goes. All corners are projected before the first
    // line is drawn, so a failing one leaves no partial box.
    for (int k = 0; k < 8; k++) {
        Vec3 c = {(k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z};
        m4_transform_point(&o->world, &c, &c);
        if (!svc_view_project_object(&c, view, &sx[k], &sy[k]))
            return 0;
    }
    // The twelve edges join corners that differ in one coordinate.
    for (int a = 0; a < 8; a++)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(a & bit))
                svc_tdraw_line(win, sx[a], sy[a], sx[a | bit], sy[a | bit]);
    svc_tdraw_text(win, o->obj.name, sx[0], sy[0]);
    return 1;
}
