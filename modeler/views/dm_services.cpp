// The Display-Manager's small services: suspending and resuming it, adding
// an object to the scene's list, the views' z-buffers, the draw mode, the
// camera compass and the camera views following their camera.
#include <algorithm>

#include "modeler/views/dm_internal.h"

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"

// ---- Suspending, the scene list and small services ------------------------------------------

void dm_suspend(void)
{
    dm.choosers_were_open = dm_choosers_open();
    dm_show_choosers(0);
    dm.suppressed = 1;
}

// After an edit that moved the camera the shown camera views look through it
// again; their change counters make every object of the list re-project.
void dm_camera_views_follow(GEO_OBJEKT* cam)
{
    if (!cam || !dm.window || &cam->obj != dm_get_camera())
        return;
    const int shown = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < shown; s++)
        if (dm.views[s] && view_get_type(dm.views[s]) == 6)
            view_set_camera_view(dm.views[s], cam);
}

void dm_resume(void)
{
    dm.suppressed = 0;
    if (dm.choosers_were_open)
        dm_show_choosers(dm.choosers_were_open);
    dm.choosers_were_open = 0;
}

int dm_add_to_scene_pkl(GEO_OBJEKT* o)
{
    if (!o || !pkl_add_object(dm.pkl, o))
        return 0;
    if (dm.suppressed || !dm.window)
        return 1;
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next) {
        int view = static_cast<int>(n->data);
        view_clip_to_view(view);
        current_drawing_pen = tdraw_text_color(dm.window);
        set_object_pen(o);
        view_draw_object(view, o);
    }
    list_free(shown);
    tdraw_set_clip(dm.window, 0, 0, inner_width(dm.window), inner_height(dm.window));
    return 1;
}

void dm_free_zbuffers(void)
{
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++)
        if (dm.views[s])
            view_free_zbuffer(dm.views[s]);
}

int dm_never_abort(void) { return 0; }

int dm_set_draw_mode(TwinWindow* win, int mode)
{
    tdraw_set_mode(win ? win : dm.window, mode);
    return 1;
}

void dm_draw_camera_compass(void)
{
    int view = dm_find_shown_view_of_type(6);
    ShellView* v = view_find_shell(view);
    QVL_OBJEKT* cam = dm_get_camera();
    if (!v || !cam || !dm.window)
        return;
    // The point on the view axis at the screen distance, and the three world
    // axes from it, 0.2 times the length of the frame vector long.
    Vec3 centre = {v->corner.x + (v->screen_x.x + v->screen_z.x) * 0.5f,
                   v->corner.y + (v->screen_x.y + v->screen_z.y) * 0.5f,
                   v->corner.z + (v->screen_x.z + v->screen_z.z) * 0.5f};
    float length = 0.2f * static_cast<float>(vec_length(&v->screen_x));
    Vec3 ends[3] = {centre, centre, centre};
    ends[0].x += length, ends[1].y += length, ends[2].z += length;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    // A quarter of the picture's width to the left (the view's width when
    // the picture fills it), so that the compass stays inside the picture.
    int offset = 0;
    int width = x1 - x0;
    if (pkl_camera_view_scale(view, &offset))
        width -= 2 * offset;
    int dx = -width / 4, dy = (y1 - y0) / 4;
    int cx, cy;
    if (!view_project_object(&centre, view, &cx, &cy))
        return;
    int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    tdraw_get_clip(dm.window, &c0, &c1, &c2, &c3);
    view_clip_to_view(view);
    tdraw_set_color(dm.window, app.ui_end > 0 ? app.ui_end : tdraw_text_color(dm.window));
    static const char* const labels[3] = {"Nord", "Ost", "Oben"};
    for (int k = 0; k < 3; k++) {
        int ex, ey;
        if (!view_project_object(&ends[k], view, &ex, &ey))
            continue;
        tdraw_line(dm.window, cx + dx, cy + dy, ex + dx, ey + dy);
        // The label at the axis end, moved inside the picture where it
        // would reach over its edge (an axis pointing left, or up).
        int tw = 0, th = 0;
        tdraw_text_size(dm.window, labels[k], &tw, &th);
        int lx = std::max(std::min(ex + dx, x1 - offset - tw - 2), x0 + offset + 2);
        int ly = std::max(std::min(ey + dy, y1 - 2), y0 + th);
        tdraw_text(dm.window, labels[k], lx, ly);
    }
    tdraw_set_clip(dm.window, c0, c1, c2, c3);
}
