// Plot-body lists: showing and plotting into views, bounds, camera views.
#include <cstdint>
#include <initializer_list>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/geo/pkl_internal.h"
#include "objects/system/services.h"

// Carries the objects of a list into its views: refreshing projections, drawing, and measuring a
// common box. Most loops ask poll between steps and stop early on a nonzero answer, which reaches
// the caller as a nonzero result. pkl_plot_in_view instead returns how many objects it drew, and
// pkl_plot_all_views runs it for one view after the other. For a camera view the plot ends with
// the frame, whose position comes from pkl_camera_view_scale. The functions for the main views
// take their list from pkl_main_id and ignore their first argument.
GEO_OBJEKT* pkl_bounds_reference;

namespace {
int poll() { return svc_twin_poll_interrupt(); }
}  // namespace

int pkl_show_objects_in_view(int id, int view)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    int r = 0;
    for (ListNode* n = p->objects; n; n = n->next) {
        geo_update_view_projection(reinterpret_cast<GEO_OBJEKT*>(n->data), view);
        // Polling after the work means at least one object is projected per call. The result is
        // the poll's own value, 0 when the loop ran through.
        if ((r = poll()))
            break;
    }
    return r;
}

int pkl_show_object_in_views(int id, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    int r = 0;
    for (ListNode* v = p->views; v; v = v->next) {
        geo_update_view_projection(o, static_cast<int>(v->data));
        if ((r = poll()))
            break;
    }
    return r;
}

int pkl_show_in_all_views(int id)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    int r = 0;
    for (ListNode* v = p->views; v; v = v->next) {
        // An interrupt inside a view ends the whole run. The poll below is still needed for a list
        // without objects, where the inner loop never polls.
        if (pkl_show_objects_in_view(id, static_cast<int>(v->data)))
            return 1;
        if ((r = poll()))
            break;
    }
    return r;
}

int pkl_project_object_in_views(int id, GEO_OBJEKT* o, const ListNode* points)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    // Projects every listed point into every view, so 3 points and 2 views make 6 calls. There is
    // no poll: a started update is always completed.
    for (ListNode* v = p->views; v; v = v->next)
        for (const ListNode* i = points; i; i = i->next)
            geo_project_to_view(o, static_cast<int>(i->data), static_cast<int>(v->data));
    return 1;
}

int pkl_draw_object_in_views(int id, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    int r = 0;
    for (ListNode* v = p->views; v; v = v->next) {
        int view = static_cast<int>(v->data);
        // Clipped to the view, the window's clip as it was afterwards.
        ViewRecord* record = svc_view_find(view);
        TwinWindow* win = record ? record->window : nullptr;
        // A view without a window has no clip to keep, so saving and restoring are both skipped.
        int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        if (win)
            svc_tdraw_get_clip(win, &c0, &c1, &c2, &c3);
        svc_view_clip_to_view(view);
        // The result of the last view is the one returned, or 0 when the list has no views.
        r = svc_view_draw_object(view, o);
        if (win)
            svc_tdraw_set_clip(win, c0, c1, c2, c3);
    }
    return r;
}

int pkl_plot_in_view(int id, int view, PklObjectFn fn, PklBeforeFn before, int limit)
{
    PKL* p = pkl_find(id);
    // -1 marks an unknown list, since 0 is a valid number of drawn objects.
    if (!p)
        return -1;
    bool camera = svc_view_get_type(view) == VIEW_TYPE_CAMERA;
    if (camera)
        svc_dm_get_camera();
    svc_view_clip_to_view(view);
    // In an interactive edit the depth buffer is left as it is.
    if (!p->changed && svc_view_has_zbuffer(view))
        svc_view_clear_zbuffer(view);
    // Runs after clipping and clearing but ahead of the first object, so what it draws lies within
    // the view's clip.
    if (before)
        before();
    int drawn = 0;
    if (limit != 0) {
        // Secret objects do not use up the limit: with limit 2 and objects A (secret), B, C, D, it
        // draws B and C. This branch does not poll, and a negative limit draws nothing.
        for (ListNode* n = p->objects; n && drawn < limit; n = n->next) {
            GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
            if (o->obj.secret)
                continue;
            if (fn)
                fn(o);
            svc_view_draw_object(view, o);
            drawn++;
        }
    } else {
        // The countdown only decides when to poll; it does not end the plot. Secret objects count
        // too. Starting at 1002, the first two objects are followed by a poll (1002, 1001), the
        // next 1001 are not (1000 down to 0), and from -1 on each one is again.
        int countdown = pkl_state.plot_limit;
        for (ListNode* n = p->objects; n; n = n->next) {
            GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
            if (!o->obj.secret) {
                if (fn)
                    fn(o);
                svc_view_draw_object(view, o);
                drawn++;
            }
            int before_decrease = countdown--;
            if ((before_decrease > 1000 || before_decrease < 0) && poll())
                break;
        }
    }
    if (camera) {
        svc_dm_draw_camera_compass();
        // The frame is left out during an edit; the compass is drawn either way.
        if (!p->changed)
            pkl_draw_camera_view_frame(view);
    }
    return drawn;
}

int pkl_plot_all_views(int id, PklObjectFn fn, PklBeforeFn before)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    for (ListNode* v = p->views; v; v = v->next) {
        // Limit 0 selects the polling branch, so a long view can be broken off in the middle.
        pkl_plot_in_view(id, static_cast<int>(v->data), fn, before, 0);
        if (poll())
            return 1;
    }
    return 0;
}

namespace {
int bounds(int id, Vec3* mn, Vec3* mx, PklObjectFn filter, bool inverse)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    *mn = {0, 0, 0};
    *mx = {1, 1, 1};
    // The first accepted object replaces the default box instead of extending it: one object from
    // 5 to 7 gives 5..7, not 0..7. If the filter accepts none, the caller gets the unit box 0..1
    // and still the result 1.
    bool first = true;
    for (ListNode* n = p->objects; n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (filter && !filter(o))
            continue;
        Vec3 a, b;
        geo_get_bounds(o, &a, &b);
        geo_box_corners(o, &a, &b);
        // Without a reference object the inverse variant gives the same box as the plain one, so
        // the caller sets pkl_bounds_reference beforehand.
        if (inverse && pkl_bounds_reference)
            geo_box_corners_inverse(pkl_bounds_reference, &a, &b);
        if (first) {
            *mn = a, *mx = b;
            first = false;
        } else {
            vec_bbox_extend(mn, mx, &a, &b);
        }
    }
    return 1;
}
}  // namespace

int pkl_get_bounds(int id, Vec3* mn, Vec3* mx, PklObjectFn filter) { return bounds(id, mn, mx, filter, false); }

int pkl_get_bounds_inverse(int id, Vec3* mn, Vec3* mx, PklObjectFn filter) { return bounds(id, mn, mx, filter, true); }

int pkl_refresh_main_views(intptr_t, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(pkl_main_id);
    if (!p)
        return 0;
    // The result 1 means interrupted; 0 means all views were done or there is no main list.
    for (ListNode* v = p->views; v; v = v->next) {
        geo_refresh_in_view(o, static_cast<int>(v->data));
        if (poll())
            return 1;
    }
    return 0;
}

int pkl_project_point_in_main_views(intptr_t, GEO_OBJEKT* o, int i)
{
    PKL* p = pkl_find(pkl_main_id);
    if (!p)
        return 0;
    for (ListNode* v = p->views; v; v = v->next) {
        geo_project_to_view(o, i, static_cast<int>(v->data));
        if (poll())
            return 1;
    }
    return 0;
}

int pkl_project_points_in_main_views(intptr_t, GEO_OBJEKT* o, const int32_t* index, int first, int count)
{
    PKL* p = pkl_find(pkl_main_id);
    if (!p)
        return 0;
    for (ListNode* v = p->views; v; v = v->next) {
        int view = static_cast<int>(v->data);
        for (int k = 0; k < count; k++)
            geo_project_to_view(o, index ? index[k] : first + k, view);
        if (poll())
            return 1;
    }
    return 0;
}

void pkl_set_plot_limit(int n) { pkl_state.plot_limit = n; }
void pkl_reset_plot_limit(void) { pkl_state.plot_limit = 1000000; }

// ---- Camera views -------------------------------------------------------------------

int pkl_camera_view_scale(int view, int* offset)
{
    ViewRecord* v = svc_view_find(view);
    // Height and display_ratio are divisors below, so zero is turned away here. On a 0 result
    // *offset is not written.
    if (!v || v->type != VIEW_TYPE_CAMERA || v->height <= 0 || shell_settings.display_ratio == 0.0f)
        return 0;
    double aspect = static_cast<double>(v->width) / v->height;
    double picture = static_cast<double>(shell_settings.picture_ratio) / shell_settings.display_ratio;
    // Strips at the sides exist only where the view is wider than the picture.
    if (!(aspect > picture))
        return 0;
    // The picture takes the full height. A view of 800 x 400 has aspect 2; with a picture ratio of
    // 1.5 this gives pw = 1.5 / 2 * 800 = 600 and an offset of (800 - 600) / 2 = 100.
    int pw = static_cast<int>(picture / aspect * v->width);
    *offset = (v->width - pw) / 2;
    return 1;
}

int pkl_draw_camera_view_frame(int view)
{
    int off = 0;
    if (!pkl_camera_view_scale(view, &off))
        return 0;
    // Needs no null test: pkl_camera_view_scale has just found the same view.
    ViewRecord* v = svc_view_find(view);
    TwinWindow* win = v->window;
    int x0 = v->origin_x, y0 = v->origin_y, w = v->width, h = v->height;
    // With x0 = 0, w = 800 and off = 100 the edges lie at 100 and 700.
    int left = x0 + off, right = x0 + w - off;
    int keep = svc_tdraw_get_color(win);
    // The objects are clipped to the picture; the frame and the strips lie
    // outside it, in the rest of the view.
    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    svc_tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    // Both corners belong to the clip, hence the -1. The old clip and colour are put back at the
    // end.
    svc_tdraw_set_clip(win, x0, y0, x0 + w - 1, y0 + h - 1);
    // Etched picture edges.
    for (int edge : {left, right}) {
        svc_tdraw_set_color(win, shell_settings.separator_colour1);
        svc_tdraw_line(win, edge, y0, edge, y0 + h - 1);
        svc_tdraw_set_color(win, shell_settings.separator_colour2);
        // Each edge is two pixels wide, at edge and edge + 1.
        svc_tdraw_line(win, edge + 1, y0, edge + 1, y0 + h - 1);
    }
    // Hatch the strips outside the picture.
    svc_tdraw_set_color(win, shell_settings.hatch_colour);
    for (int y = y0; y < y0 + h; y += 2) {
        svc_tdraw_line(win, x0, y, left - 1, y);
        // Starts at right + 2 to spare the two-pixel edge: with right = 700 the edge covers 700
        // and 701, and the hatch runs from 702 to 799.
        svc_tdraw_line(win, right + 2, y, x0 + w - 1, y);
    }
    svc_tdraw_set_color(win, keep);
    svc_tdraw_set_clip(win, c0, c1, c2, c3);
    return 1;
}
