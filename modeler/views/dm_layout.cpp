// The Display-Manager's layout and drawing: the view rectangles in one view
// or four, the shown views, the redraw of the views with their labels, scale
// rulers and hooks, and the status line above them.
#include "modeler/views/dm_internal.h"

#include <cmath>
#include <cstdio>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/views/graph.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"
#include "modeler/edit/edit_mode.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

const char* const dm_view_labels[7] = {"Süd->Nord",   "Nord->Süd",   "West->Ost",  "Ost->West",
                                       "Unten->Oben", "Oben->Unten", "Perspektive"};

// The inner size of a window.
int inner_width(TwinWindow* w) { return w ? w->w - twin_border(w, 2) - twin_border(w, 3) : 0; }
int inner_height(TwinWindow* w) { return w ? w->h - twin_border(w, 0) - twin_border(w, 1) : 0; }

namespace {

// The scale ruler of a parallel view: a grid over its visible world extent
// with labelled ticks; with "Fix" the "Skala" value is the step, otherwise
// the graph chooses it and the field shows the x step. The steps are the
// snap grid.
void draw_ruler(int view)
{
    ShellView* v = view_find_shell(view);
    int t = view_get_type(view);
    if (!v || t < 0 || t > 5 || !(v->zoom > 0))
        return;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int ax, ay, fx, fy;
    dm_view_axes(view, &ax, &ay, &fx, &fy);
    const float r[3] = {v->reference.x, v->reference.y, v->reference.z};
    float s = v->zoom * v->ratio, h = (v->ratio - 1) * 0.5f * v->zoom;
    double x_lo = r[ax] - h, x_hi = r[ax] + s - h;
    double y_lo = r[ay], y_hi = r[ay] + v->zoom;
    double xs = dm.fix ? std::fabs(dm.skala) : 0.0, ys = xs;
    int pen = tdraw_text_color(dm.window);
    graph_draw_grid(dm.window, x_lo, y_lo, x_hi, y_hi, x0, y0, x1, y1, 0, 1, 1, pen, pen, pen, dm.fix, &xs, &ys);
    if (xs > 0)
        dm.step_x = static_cast<float>(std::fabs(xs));
    if (ys > 0)
        dm.step_y = static_cast<float>(std::fabs(ys));
    if (!dm.fix && xs > 0 && dm_skala_field())
        tgad_set_float(dm_skala_field(), static_cast<float>(xs), 0);
}

// The icon window's content rectangle moved since the last layout.
bool content_changed(void)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    if (!iw || iw->window != dm.window || !icw_is_open(iw) || iw->bottom <= 0)
        return false;
    int x0, y0, x1, y1;
    icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
    return x0 != dm.content.x0 || y0 != dm.content.y0 || x1 != dm.content.x1 || y1 != dm.content.y1;
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------

int dm_layout_rects(int left, int top, int right, int bottom, int title_height, DmRect rects[5])
{
    int t = top + title_height;
    if (right - left <= 0 || bottom - t <= 0)
        return 0;
    int cx = (left + right) / 2, cy = (t + bottom) / 2;
    rects[0] = {left + 2, t + 3, right - 2, bottom - 2};
    rects[1] = {left + 2, t + 3, cx - 2, cy - 2};
    rects[2] = {cx + 2, t + 3, right - 2, cy - 2};
    rects[3] = {left + 2, cy + 3, cx - 2, bottom - 2};
    rects[4] = {cx + 2, cy + 3, right - 2, bottom - 2};
    return 1;
}

int dm_layout_window(TwinWindow* win)
{
    if (!win)
        return 0;
    int w = 0, h = 0;
    tdraw_text_size(win, "Display-Manager", &w, &h);
    dm.title_height = h * 4 / 3;
    // The window's inner area (drawing counts from the outer corner, so the
    // caption and borders come first), or below the tool row of the
    // Display-Manager's icon window when it is shown.
    int left = twin_border(win, 2), top = twin_border(win, 0);
    int right = left + inner_width(win), bottom = top + inner_height(win);
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]; iw && iw->window == win && icw_is_open(iw) && iw->bottom > 0)
        icw_get_content_rect(iw, &left, &top, &right, &bottom);
    dm.status_top = top;
    dm.status_height = dm.title_height;
    dm.width = inner_width(win);
    dm.height = inner_height(win);
    dm.content = {left, top, right, bottom};
    // The edit mode's bars take a tenth of the width at the right.
    if (edm_bars_shown()) {
        int strip = (right - left) / 10;
        right -= strip;
        edm_layout_bars(right, top + dm.title_height, right + strip, bottom);
    }
    if (!dm_layout_rects(left, top, right, bottom, dm.title_height, dm.rects))
        return 0;
    // A new rectangle resets a view's zoom: the parallel views get their
    // stored reference point and zoom back, and a layout that stays (the
    // window or the edit mode's bars changed its size) first stores what
    // they show now.
    if (dm.laid_mode == dm.mode)
        for (int s = 0; s < (dm.mode == 7 ? 4 : 1); s++)
            if (s != 1)
                store_slot_view(s);
    dm.laid_mode = dm.mode;
    float ratio = float(right - left) / float(bottom - top - dm.title_height);
    // A view that moves leaves its old place to the window's redraw.
    auto place = [&](int slot, const DmRect& r) {
        if (!dm.views[slot])
            return;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        view_get_rect(dm.views[slot], &x0, &y0, &x1, &y1);
        view_set_rect(dm.views[slot], ratio, r.x0, r.y0, r.x1, r.y1);
        int n0 = 0, m0 = 0, n1 = -1, m1 = -1;
        view_get_rect(dm.views[slot], &n0, &m0, &n1, &m1);
        if (x1 >= x0 && (n0 != x0 || m0 != y0 || n1 != x1 || m1 != y1))
            twin_repaint_rect(win, x0, y0, x1, y1);
    };
    if (dm.mode == 7) {
        for (int s = 0; s < 4; s++) {
            place(s, dm.rects[s + 1]);
            if (s != 1 && dm.slot_zoom[s] > 0)
                view_set_parallel(dm.views[s], &dm.slot_reference[s], dm.slot_zoom[s]);
        }
    } else {
        place(0, dm.rects[0]);
        if (dm.mode != 6 && dm.single_zoom > 0)
            view_set_parallel(dm.views[0], &dm.single_reference, dm.single_zoom);
    }
    return 1;
}

ListNode* dm_shown_views(void)
{
    ListNode* list = nullptr;
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = n - 1; s >= 0; s--)
        if (dm.views[s])
            list_push_front(&list, dm.views[s]);
    return list;
}

int dm_find_shown_view_of_type(int type)
{
    if (!dm.window)
        return 0;
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++)
        if (dm.views[s] && view_get_type(dm.views[s]) == type)
            return dm.views[s];
    return 0;
}

QVL_OBJEKT* dm_get_camera(void)
{
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next)
        if (reinterpret_cast<QVL_OBJEKT*>(n->data)->class_id == CLS_KAMERA)
            return reinterpret_cast<QVL_OBJEKT*>(n->data);
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (reinterpret_cast<QVL_OBJEKT*>(n->data)->class_id == CLS_KAMERA)
            return reinterpret_cast<QVL_OBJEKT*>(n->data);
    return dm.camera;
}

// ---- Drawing --------------------------------------------------------------------------------

void dm_redraw_view(int view)
{
    if (dm.suppressed || !dm.window || !view)
        return;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    tdraw_set_clip(dm.window, x0, y0, x1, y1);
    tdraw_set_color(dm.window, 0);
    tdraw_fill_rect(dm.window, x0, y0, x1, y1);
    current_drawing_pen = tdraw_text_color(dm.window);
    tdraw_set_color(dm.window, current_drawing_pen);
    int t = view_get_type(view);
    const char* label = dm_view_labels[t >= 0 && t < 7 ? t : 6];
    int w = 0, h = 0;
    tdraw_text_size(dm.window, label, &w, &h);
    tdraw_text(dm.window, label, (x0 + x1) / 2 - w * 2 / 3, y0 + h * 4 / 3);
    dm_reset_pen_run();
    pkl_show_objects_in_view(dm.pkl, view);
    pkl_plot_in_view(dm.pkl, view, set_object_pen, nullptr, 0);
    tdraw_set_color(dm.window, current_drawing_pen);
    if (dm.ruler)
        draw_ruler(view);
    run_view_hooks(view);
    tdraw_set_color(dm.window, current_drawing_pen);
    tdraw_set_clip(dm.window, 0, 0, inner_width(dm.window), inner_height(dm.window));
}

void dm_redraw(void)
{
    if (dm.suppressed || !dm.window)
        return;
    if (dm.width != inner_width(dm.window) || dm.height != inner_height(dm.window) || content_changed())
        dm_layout_window(dm.window);
    dm_draw_status_line(dm.status);
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++)
        dm_redraw_view(dm.views[s]);
    if (edm_bars_shown())
        edm_redraw_bars();
    dm_draw_dual_icon();
}

// ---- Status line ----------------------------------------------------------------------------

void dm_draw_status_line(const char* text)
{
    // A redraw passes the line's own text: copying it onto itself would
    // overlap (and wipe it).
    if (text != dm.status)
        std::snprintf(dm.status, sizeof dm.status, "%s", text ? text : "");
    if (!dm.window || dm.suppressed)
        return;
    int left = dm.content.x0, right = dm.content.x1 > left ? dm.content.x1 : inner_width(dm.window);
    tdraw_set_clip(dm.window, left, dm.status_top, right, dm.status_top + dm.status_height);
    tdraw_set_color(dm.window, 0);
    tdraw_fill_rect(dm.window, left, dm.status_top, right, dm.status_top + dm.status_height);
    tdraw_set_color(dm.window, tdraw_text_color(dm.window));
    int w = 0, h = 0;
    tdraw_text_size(dm.window, dm.status, &w, &h);
    tdraw_text(dm.window, dm.status, left + 4, dm.status_top + h);
    tdraw_set_clip(dm.window, 0, 0, inner_width(dm.window), inner_height(dm.window));
}

void dm_set_status_text(const char* text) { dm_draw_status_line(text); }

void dm_set_title(int mode)
{
    dm.nav_mode = mode ? 1 : 0;
    if (!dm.nav_mode) {
        dm_set_status_text("");
        return;
    }
    char text[DM_STATUS_MAX + 1];
    if (view_aligned_on)
        std::snprintf(text, sizeof text, "Display-Manager(Ausgerichtet auf %s)", view_aligned_on->obj.name);
    else
        std::snprintf(text, sizeof text, "Display-Manager");
    dm_set_status_text(text);
}
