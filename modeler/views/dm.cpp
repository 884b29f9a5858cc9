// The Display-Manager: layout, redraw, pens, status line, view commands and
// navigation of the main window's views.
#include "modeler/views/dm.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes.h"
#include "objects/drei_objekt.h"
#include "objects/geo_objekt.h"
#include "objects/kamera.h"
#include "objects/pkl.h"
#include "objects/pointset.h"
#include "objects/qvl_objekt.h"
#include "objects/tool_regs.h"
#include "modeler/app/app.h"
#include "modeler/views/graph.h"
#include "modeler/managers/managers.h"
#include "modeler/app/shell_ops.h"
#include "modeler/views/view.h"
#include "modeler/edit/edit_mode.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

DisplayManagerState dm;

const char* const dm_view_labels[7] = {"Süd->Nord",   "Nord->Süd",   "West->Ost",  "Ost->West",
                                       "Unten->Oben", "Oben->Unten", "Perspektive"};

namespace {

constexpr const char* VIEW_KEYS = "vhlruokK4s";
int view_entry = 6;  // the selected "Ansicht" entry

// The inner size of a window.
int inner_width(TwinWindow* w) { return w ? w->w - twin_border(w, 2) - twin_border(w, 3) : 0; }
int inner_height(TwinWindow* w) { return w ? w->h - twin_border(w, 0) - twin_border(w, 1) : 0; }

bool is_parallel(int view)
{
    int t = view_get_type(view);
    return t >= 0 && t < 6;
}

GEO_OBJEKT* top_object(GEO_OBJEKT* o)
{
    TreeNode* n = o->node;
    while (n && tree_parent(n) && tree_data(tree_parent(n)))
        n = tree_parent(n);
    return n ? reinterpret_cast<GEO_OBJEKT*>(tree_data(n)) : o;
}

int current_drawing_pen = 1;
int set_object_pen(GEO_OBJEKT* o)
{
    if (dm.window)
        tdraw_set_color(dm.window, dm_pen_of(o, current_drawing_pen));
    return 1;
}

void store_slot_view(int slot)
{
    int id = dm.views[slot];
    if (!id || !is_parallel(id))
        return;
    float ratio;
    Vec3 r;
    float zoom;
    if (!view_get_parallel(id, &ratio, &r, &zoom))
        return;
    if (dm.mode == 7) {
        dm.slot_reference[slot] = r;
        dm.slot_zoom[slot] = zoom;
    } else {
        dm.single_reference = r;
        dm.single_zoom = zoom;
    }
}

int free_colours(void) { return app.ui_end > 0 ? 256 - app.ui_end - 4 : 0; }

void run_view_hooks(int view);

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

// Events reach the navigation only while the Display-Manager is the icon
// window shown in its window (or has none).
bool in_front(void)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    return dm.window && (!iw || iw->window != dm.window || icw_is_open(iw));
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
    int left = 0, top = 0, right = inner_width(win), bottom = inner_height(win);
    // Below the tool row of the Display-Manager's icon window when it is shown.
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
    float ratio = float(right - left) / float(bottom - top - dm.title_height);
    auto place = [&](int slot, const DmRect& r) {
        if (dm.views[slot])
            view_set_rect(dm.views[slot], ratio, r.x0, r.y0, r.x1, r.y1);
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

// ---- Pens -----------------------------------------------------------------------------------

void dm_set_object_pen(GEO_OBJEKT* o, int pen)
{
    for (DmFixedPen& f : dm.fixed)
        if (!f.object) {
            f = {o, pen};
            dm.fixed_count++;
            return;
        }
}

void dm_clear_object_pen(GEO_OBJEKT* o)
{
    for (DmFixedPen& f : dm.fixed)
        if (o && f.object == o) {
            f = {nullptr, 0};
            dm.fixed_count--;
            return;
        }
}

int dm_get_pen_cycle(int* pens, int n)
{
    int k = 0;
    for (; k < n && k < dm.cycle_length; k++)
        pens[k] = dm.cycle[k];
    return k;
}

void dm_build_pen_cycle(int free, int drawing_pen, int first_free)
{
    dm.cycle_length = 0;
    dm.cycle[dm.cycle_length++] = drawing_pen;
    int add = free >= 9 ? 7 : free >= 5 ? 4 : free >= 4 ? 3 : 0;
    for (int k = 0; k < add; k++)
        dm.cycle[dm.cycle_length++] = first_free + k;
}

void dm_reset_pen_run(void)
{
    dm.cycle_index = 0;
    dm.memo_count = 0;
}

int dm_pen_of(GEO_OBJEKT* o, int drawing_pen)
{
    for (const DmFixedPen& f : dm.fixed)
        if (f.object && f.object == o)
            return f.pen;
    if (dm.cycle_length <= 0)
        return drawing_pen;
    auto next_pen = [&] {
        int pen = dm.cycle[dm.cycle_index % dm.cycle_length];
        dm.cycle_index = (dm.cycle_index + 1) % dm.cycle_length;
        return pen;
    };
    switch (dm.colour_mode) {
    case 1: return next_pen();
    case 2:
    case 3: {
        intptr_t key = reinterpret_cast<intptr_t>(top_object(o));
        for (int k = 0; k < dm.memo_count; k++)
            if (dm.memo[k].key == key)
                return dm.memo[k].pen;
        if (dm.memo_count >= DM_KEY_MEMO)
            return dm.cycle[dm.cycle_index % dm.cycle_length];
        int pen = next_pen();
        dm.memo[dm.memo_count++] = {key, pen};
        return pen;
    }
    default: return drawing_pen;
    }
}

// ---- View commands --------------------------------------------------------------------------

namespace {
void set_mode(int mode)
{
    if (mode == dm.mode)
        return;
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++)
        if (s != 1)
            store_slot_view(s);
    dm.mode = mode;
    if (mode == 7) {
        view_set_type(dm.views[0], 0);
        view_set_type(dm.views[1], 6);
        view_set_type(dm.views[2], 2);
        view_set_type(dm.views[3], 4);
    } else {
        view_set_type(dm.views[0], mode);
    }
    if (dm.views[0]) {
        dm_layout_window(dm.window);
        if (dm.mode == 7 || dm.mode == 6)
            if (QVL_OBJEKT* cam = dm_get_camera())
                view_set_camera_view(dm_find_shown_view_of_type(6), GEO(cam));
        for (int s = 0; s < (mode == 7 ? 4 : 1); s++)
            pkl_add_view(dm.pkl, dm.views[s]);
    }
    dm_redraw();
}
}  // namespace

int dm_view_command(int key)
{
    const char* p = key ? std::strchr(VIEW_KEYS, key) : nullptr;
    if (!p)
        return 0;
    dm_choose_view_entry(static_cast<int>(p - VIEW_KEYS));
    return 1;
}

void dm_choose_view_entry(int entry)
{
    if (entry < 0 || entry > 9)
        return;
    if (entry == 9) {
        dm.ruler = !dm.ruler;
        dm_redraw();
        return;
    }
    if (entry == view_entry) {
        // The selected entry again switches between parallel and camera view.
        entry = entry <= 5 || entry == 8 ? 6 : 0;
    }
    view_entry = entry;
    if (entry <= 5)
        set_mode(entry);
    else if (entry <= 7) {
        if (entry == 7)
            dm_center_on(nullptr, 1);
        set_mode(6);
    } else
        set_mode(7);
}

void dm_set_plot_mode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    dm.plot_mode = mode;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (reinterpret_cast<QVL_OBJEKT*>(n->data)->class_id == CLS_DREI_OBJEKT)
            drei_set_plot_mode(reinterpret_cast<GEO_OBJEKT*>(n->data), mode);
    dm_redraw();
}

int dm_toggle_solid(int x, int y)
{
    if (free_colours() < 4) {
        treq_message(dm.window, "nicht genug Farben fuer solid");
        return 0;
    }
    int view = 0;
    if (dm.mode == 7) {
        dm_view_at(x, y, &view);
        if (!view)
            view = dm.views[1];
        for (int s = 0; s < 4; s++)
            if (dm.views[s] != view)
                view_free_zbuffer(dm.views[s]);
    } else
        view = dm.views[0];
    if (view_has_zbuffer(view)) {
        view_free_zbuffer(view);
        app_set_ui_colours(dm.window);
    } else if (!view_alloc_zbuffer(view)) {
        treq_message(dm.window, "Kein Speicher");
    } else {
        app_set_grey_ramp(dm.window);
    }
    dm_redraw_view(view);
    return 1;
}

// ---- Navigation -----------------------------------------------------------------------------

void dm_view_axes(int view, int* ax, int* ay, int* fx, int* fy)
{
    static const int table[6][4] = {{1, 2, 0, 0}, {1, 2, 1, 0}, {0, 2, 1, 0}, {0, 2, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 1}};
    int t = view_get_type(view);
    if (t < 0 || t > 5) {
        *ax = 1, *ay = 0, *fx = 0, *fy = 0;
        return;
    }
    *ax = table[t][0], *ay = table[t][1], *fx = table[t][2], *fy = table[t][3];
}

int dm_view_at(int x, int y, int* view)
{
    *view = 0;
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++) {
        const DmRect& r = dm.rects[dm.mode == 7 ? s + 1 : 0];
        if (dm.views[s] && x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
            *view = dm.views[s];
            return dm.mode == 7 ? s + 1 : 0;
        }
    }
    return -1;
}

namespace {
float& axis(Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
}  // namespace

int dm_recentre_at(int view, int x, int y)
{
    ShellView* v = view_find_shell(view);
    if (!v || !is_parallel(view))
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    float width = float(x1 - x0), height = float(y1 - y0);
    if (width - 2 * v->x_offset <= 0 || height <= 0)
        return 0;
    float u = (x - v->x_offset - x0) / (width - 2 * v->x_offset) - 0.5f;
    float w = (y - y0) / height - 0.5f;
    int ax, ay, fx, fy;
    dm_view_axes(view, &ax, &ay, &fx, &fy);
    Vec3 r = v->reference;
    axis(r, ax) += (fx ? -1 : 1) * v->zoom * u;
    axis(r, ay) += (fy ? 1 : -1) * v->zoom * w;
    view_set_parallel(view, &r, v->zoom);
    return 1;
}

float dm_snap_value(float value, float step)
{
    if (step <= 0)
        return value;
    return std::floor(value / step + 0.5f) * step;
}

namespace {
int not_camera(GEO_OBJEKT* o);

// Camera views: the ray from the eye through the screen point meets the
// plane through the scene's centre (or the kept point) across z, y or x.
int camera_to_space(int view, ShellView* v, int x, int y, Vec3* point, int plane, int keep)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0)
        return 0;
    Vec3 r = keep ? *point : Vec3{0, 0, 0};
    if (!keep) {
        Vec3 mn, mx;
        if (pkl_get_bounds(dm.pkl, &mn, &mx, not_camera))
            r = Vec3{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    }
    float u = float(x - x0) / float(x1 - x0), w = 1.0f - float(y - y0) / float(y1 - y0);
    Vec3 p = {v->corner.x + u * v->screen_x.x + w * v->screen_z.x, v->corner.y + u * v->screen_x.y + w * v->screen_z.y,
              v->corner.z + u * v->screen_x.z + w * v->screen_z.z};
    Vec3 d = {p.x - v->eye.x, p.y - v->eye.y, p.z - v->eye.z};
    int k = plane == 1 ? 1 : plane == 2 ? 0 : 2;  // the axis across the plane
    Vec3 eye = v->eye;
    double len = vec_length(&d);
    if (!(len > 0) || std::fabs(axis(d, k)) / len < 0.0001)
        return 0;
    float t = (axis(r, k) - axis(eye, k)) / axis(d, k);
    Vec3 out = {eye.x + t * d.x, eye.y + t * d.y, eye.z + t * d.z};
    axis(out, k) = axis(r, k);
    if (dm.snap)
        for (int a = 0; a < 3; a++)
            if (a != k)
                axis(out, a) = dm_snap_value(axis(out, a), a == 0 ? dm.step_x : dm.step_y);
    *point = out;
    return 1;
}
}  // namespace

int dm_screen_to_space(int x, int y, Vec3* point) { return dm_screen_to_space_ex(x, y, point, 0, 0); }

int dm_screen_to_space_ex(int x, int y, Vec3* point, int plane, int keep)
{
    int view = 0;
    dm_view_at(x, y, &view);
    ShellView* v = view_find_shell(view);
    if (!v)
        return 0;
    if (!is_parallel(view))
        return camera_to_space(view, v, x, y, point, plane, keep);
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    float width = float(x1 - x0), height = float(y1 - y0);
    if (width <= 0 || height <= 0)
        return 0;
    float u = (x - x0) / width, w = 1 - (y - y0) / height;
    float s = v->zoom * v->ratio, h = (v->ratio - 1) * 0.5f * v->zoom;
    float a = u * s - h, a2 = (1 - u) * s - h;
    const Vec3& r = v->reference;
    if (!keep)
        *point = Vec3{0, 0, 0};
    int ax = 0, ay = 0;
    switch (view_get_type(view)) {
    case 0: point->y = a + r.y, point->z = w * v->zoom + r.z, ax = 1, ay = 2; break;
    case 1: point->y = a2 + r.y, point->z = w * v->zoom + r.z, ax = 1, ay = 2; break;
    case 2: point->x = a2 + r.x, point->z = w * v->zoom + r.z, ax = 0, ay = 2; break;
    case 3: point->x = a + r.x, point->z = w * v->zoom + r.z, ax = 0, ay = 2; break;
    case 4: point->x = a2 + r.x, point->y = (1 - w) * v->zoom + r.y, ax = 0, ay = 1; break;
    default: point->x = a + r.x, point->y = (1 - w) * v->zoom + r.y, ax = 0, ay = 1; break;
    }
    if (dm.snap) {
        axis(*point, ax) = dm_snap_value(axis(*point, ax), dm.step_x);
        axis(*point, ay) = dm_snap_value(axis(*point, ay), dm.step_y);
    }
    return 1;
}

namespace {
int not_camera(GEO_OBJEKT* o)
{
    QVL_OBJEKT* cam = dm_get_camera();
    return OBJ(o) != cam && !(cam && GEO(OBJ(o)) == kam_get_material(GEO(cam)));
}
}  // namespace

namespace {
// Fitting the whole scene also gives the parallel views that are not shown
// now the fitted cube, so that they show the scene once they are.
void fit_hidden_slots(const Vec3& mn, const Vec3& mx)
{
    Vec3 a = mn, b = mx;
    vec_scale_segment(&a, &b, 1.25);
    float edge = b.x - a.x;
    if (!(edge > 0))
        return;
    if (dm.mode == 7) {
        dm.single_reference = a;
        dm.single_zoom = edge;
        return;
    }
    for (int s : {0, 2, 3}) {
        dm.slot_reference[s] = a;
        dm.slot_zoom[s] = edge;
    }
    if (dm.mode == 6) {
        dm.single_reference = a;
        dm.single_zoom = edge;
    }
}
}  // namespace

int dm_center_on(GEO_OBJEKT* o, int place_camera) { return dm_center_on_views(o, place_camera, 0); }

int dm_center_on_views(GEO_OBJEKT* o, int place_camera, int only_view)
{
    // An empty list has no bounds to centre on: the views stay as they are.
    if (!o && !pkl_count_matching(dm.pkl, not_camera))
        return 0;
    Vec3 mn, mx;
    bool ok = o ? geo_subtree_bounds(o, &mn, &mx) : pkl_get_bounds(dm.pkl, &mn, &mx, not_camera);
    // An object without points has no bounds (an empty box comes back
    // inside out): the views stay as they are.
    if (!ok || mn.x > mx.x || mn.y > mx.y || mn.z > mx.z)
        return 0;
    vec_cube_about_mid(&mn, &mx);
    if (!o && !only_view)
        fit_hidden_slots(mn, mx);
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next) {
        int view = static_cast<int>(n->data);
        if (only_view && view != only_view)
            continue;
        if (!is_parallel(view)) {
            QVL_OBJEKT* cam = dm_get_camera();
            // The camera is never centred on itself or its material.
            if (cam && (!o || not_camera(o))) {
                if (place_camera) {
                    Vec3 mid;
                    vec_midpoint(&mn, &mx, &mid);
                    geo_aim_at(GEO(cam), &mid);
                    float angle = 0;
                    if (kam_get_opening_angle(GEO(cam), &angle))
                        kam_set_opening_angle(GEO(cam), angle);
                }
                view_set_camera_view(view, GEO(cam));
            }
            continue;
        }
        Vec3 a = mn, b = mx;
        vec_scale_segment(&a, &b, 1.25);
        float edge = b.x - a.x;
        ShellView* v = view_find_shell(view);
        // An empty list or a point-sized box keeps the view's zoom.
        if (!(edge > 0) && v) {
            Vec3 mid;
            vec_midpoint(&a, &b, &mid);
            edge = v->zoom;
            a = Vec3{mid.x - edge / 2, mid.y - edge / 2, mid.z - edge / 2};
        }
        view_set_parallel(view, &a, edge);
    }
    list_free(shown);
    dm_redraw();
    return 1;
}

void dm_zoom(int view, float factor)
{
    ShellView* v = view_find_shell(view);
    if (!v || !(factor > 0))
        return;
    if (!is_parallel(view)) {
        if (QVL_OBJEKT* cam = dm_get_camera()) {
            float a = 0;
            kam_get_opening_angle(GEO(cam), &a);
            kam_set_opening_angle(GEO(cam), dm_camera_zoom_angle(a, factor));
            view_set_camera_view(view, GEO(cam));
        }
        return;
    }
    float old_zoom = v->zoom, zoom = old_zoom / factor;
    Vec3 r = v->reference;
    float d = (old_zoom - zoom) * 0.5f;
    r.x += d, r.y += d, r.z += d;
    view_set_parallel(view, &r, zoom);
}

namespace {
int bar_view;
int bar_grow;
int bar_length;
void bar_cancelled() { bar_view = 0; }
void bar_finished(int x0, int, int x1, int)
{
    int view = bar_view;
    bar_view = 0;
    if (!view)
        return;
    // The band is drawn about the view's centre: half its width is the
    // dragged length.
    float factor = dm_bar_factor(bar_grow, float(bar_length), std::abs(x1 - x0) * 0.5f);
    if (factor == 1.0f)
        return;
    dm_zoom(view, factor);
    pkl_show_objects_in_view(dm.pkl, view);
    dm_redraw();
}
}  // namespace

int dm_zoom_bar(int view, int grow)
{
    if (!view || !dm.window || treq_value_bar_active())
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    bar_view = view;
    bar_grow = grow;
    bar_length = x1 - cx;
    return treq_value_bar(dm.window, 0, 1, cx, cy, x1, cy, bar_cancelled, bar_finished);
}

float dm_bar_factor(int grow, float bar_length, float dragged)
{
    if (!(bar_length > 0) || !(dragged > 0))
        return 1.0f;
    return grow ? dragged / bar_length : bar_length / dragged;
}

float dm_camera_zoom_angle(float degrees, float factor)
{
    float a = factor > 0 ? degrees / factor : degrees;
    if (!(a > 0.5f))
        a = 0.5f;
    if (a > 89.5f)
        a = 89.5f;
    return a;
}

int dm_orbit_start(const Vec3* eye, const Vec3* centre, float* radius, float* azimuth, float* elevation)
{
    Vec3 d = {eye->x - centre->x, eye->y - centre->y, eye->z - centre->z};
    float r = static_cast<float>(vec_length(&d));
    if (!(r > 1e-6f))
        return 0;
    *radius = r;
    // eye = centre + r (-cos e cos a, cos e sin a, sin e)
    *elevation = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
    *azimuth = std::atan2(d.y, -d.x);
    return 1;
}

Vec3 dm_orbit_eye(const Vec3* c, float radius, float azimuth, float elevation, float a, float b)
{
    float e = elevation - 1.570795f * a, z = azimuth - 3.14159f * b;
    return Vec3{c->x - radius * std::cos(e) * std::cos(z), c->y + radius * std::cos(e) * std::sin(z),
                c->z + radius * std::sin(e)};
}

int dm_skala_value(float value)
{
    if (value == 0.0f) {
        treq_message(dm.window, "Bitte sinnvollen Wert eingeben");
        return 0;
    }
    dm.skala = value;
    dm.fix = 1;
    dm.ruler = 1;
    dm.step_x = dm.step_y = std::fabs(value);
    dm_redraw();
    return 1;
}

// ---- Hooks ----------------------------------------------------------------------------------

namespace {
template <typename Fn>
intptr_t fn_word(Fn fn)
{
    return reinterpret_cast<intptr_t>(fn);
}
template <typename Fn>
Fn word_fn(intptr_t w)
{
    return reinterpret_cast<Fn>(w);
}
int mouse_index(int code)
{
    switch (code) {
    case DM_LEFT_DOWN: return 0;
    case DM_LEFT_UP: return 1;
    case DM_RIGHT_DOWN: return 2;
    case DM_RIGHT_UP: return 3;
    case DM_MOVE: return 4;
    default: return -1;
    }
}
// The hooks of one event in turn; 0 as soon as one consumed it.
int run_mouse_hooks(int code, int x, int y)
{
    ListNode* copy = list_copy(dm.mouse_hooks[mouse_index(code)]);
    int result = 1;
    for (ListNode* n = copy; n && result; n = n->next)
        result = word_fn<DmMouseHook>(n->data)(dm.window, x, y);
    list_free(copy);
    return result;
}
int run_key_hooks(int c)
{
    ListNode* copy = list_copy(dm.key_hooks);
    int result = 1;
    for (ListNode* n = copy; n && result; n = n->next)
        result = word_fn<DmKeyHook>(n->data)(dm.window, c);
    list_free(copy);
    return result;
}
void run_view_hooks(int view)
{
    ListNode* copy = list_copy(dm.view_hooks);
    for (ListNode* n = copy; n; n = n->next) {
        view_clip_to_view(view);
        word_fn<DmViewHook>(n->data)(view);
    }
    list_free(copy);
}
}  // namespace

int dm_add_view_hook(DmViewHook fn)
{
    if (!fn)
        return 0;
    if (list_find(fn_word(fn), dm.view_hooks))
        return 1;
    return list_append(&dm.view_hooks, fn_word(fn));
}

int dm_remove_view_hook(DmViewHook fn) { return list_remove(&dm.view_hooks, fn_word(fn)); }

int dm_add_mouse_hook(int code, DmMouseHook fn)
{
    int i = mouse_index(code);
    if (i < 0 || !fn)
        return 0;
    if (list_find(fn_word(fn), dm.mouse_hooks[i]))
        return 1;
    return list_append(&dm.mouse_hooks[i], fn_word(fn));
}

int dm_add_key_hook(DmKeyHook fn)
{
    if (!fn)
        return 0;
    if (list_find(fn_word(fn), dm.key_hooks))
        return 1;
    return list_append(&dm.key_hooks, fn_word(fn));
}

// ---- Modes ----------------------------------------------------------------------------------

namespace {
// The edit mode gives up (0) or takes over (1) its tool selection. It
// answers 0 only when it is off; then there is nothing to give up, and the
// views still go back to navigation.
int edit_tool_selection(int flag) { return edm_restore_tool_selection(flag) || !edm_is_on(); }
}  // namespace

void dm_nav_mode(void)
{
    if (dm.drag)
        return;
    if (edit_tool_selection(0))
        dm_set_title(1);
}

void dm_edit_mode(void)
{
    if (dm.drag)
        return;
    dm_set_title(0);
    edit_tool_selection(1);
}

void dm_toggle_mode(void)
{
    if (dm.nav_mode)
        dm_edit_mode();
    else
        dm_nav_mode();
}

// ---- Suspending, the scene list and small services ------------------------------------------

void dm_suspend(void)
{
    dm.choosers_were_open = dm_choosers_open();
    dm_show_choosers(0);
    dm.suppressed = 1;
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
        tdraw_text(dm.window, labels[k], ex + dx, ey + dy);
    }
    tdraw_set_clip(dm.window, c0, c1, c2, c3);
}

// ---- Mouse navigation -----------------------------------------------------------------------

namespace {
int pointer_x, pointer_y;

bool camera_world_frame(QVL_OBJEKT* cam, Vec3* eye, Vec3* y_axis)
{
    if (!cam)
        return false;
    GEO_OBJEKT* g = GEO(cam);
    *eye = g->frame.origin;
    *y_axis = g->frame.y_axis;
    if (GEO_OBJEKT* father = geo_get_father(g)) {
        geo_point_to_world(father, eye);
        geo_vector_to_world(father, y_axis);
    }
    return true;
}

void record_press(int view, int slot, int x, int y)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    dm.drag_view = view;
    dm.drag_slot = slot;
    dm.drag_x0 = float(x0), dm.drag_y0 = float(y0);
    dm.drag_width = float(x1 - x0), dm.drag_height = float(y1 - y0);
    dm.press_x = x, dm.press_y = y;
    dm.press_u = dm.drag_width > 0 ? (x - x0) / dm.drag_width : 0;
    dm.press_v = dm.drag_height > 0 ? (y - y0) / dm.drag_height : 0;
}

// The orbit's centre: where the camera's Y line meets the horizontal plane
// through the scene's middle, or that middle when the line runs along it.
bool orbit_centre(const Vec3& eye, const Vec3& dir, Vec3* centre)
{
    Vec3 mn, mx;
    if (!pkl_get_bounds(dm.pkl, &mn, &mx, not_camera))
        return false;
    Vec3 mid = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    double len = vec_length(&dir);
    if (!(len > 0) || std::fabs(dir.z) / len < 0.0001) {
        *centre = mid;
        return true;
    }
    float t = (mid.z - eye.z) / dir.z;
    *centre = Vec3{eye.x + t * dir.x, eye.y + t * dir.y, mid.z};
    return true;
}
}  // namespace

int dm_activate_view_at(int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    if (view)
        view_clip_to_view(view);
    return view;
}

int dm_aim_camera_at(int view, int x, int y)
{
    ShellView* v = view_find_shell(view);
    QVL_OBJEKT* cam = dm_get_camera();
    if (!v || is_parallel(view) || !cam)
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0)
        return 0;
    float u = float(x - x0) / float(x1 - x0), w = 1.0f - float(y - y0) / float(y1 - y0);
    Vec3 p = {v->corner.x + u * v->screen_x.x + w * v->screen_z.x, v->corner.y + u * v->screen_x.y + w * v->screen_z.y,
              v->corner.z + u * v->screen_x.z + w * v->screen_z.z};
    geo_aim_at(GEO(cam), &p);
    view_set_camera_view(view, GEO(cam));
    return 1;
}

int dm_orbit_to(int x, int y)
{
    QVL_OBJEKT* cam = dm_get_camera();
    ShellView* v = view_find_shell(dm.drag_view);
    if (!dm.orbit || !cam || !v || !(dm.drag_width > 0) || !(dm.drag_height > 0))
        return 0;
    float a = (dm.press_y - y) / dm.drag_height;
    float b = (x - dm.press_x) / dm.drag_width * (v->ratio > 0 ? v->ratio : 1.0f);
    Vec3 eye = dm_orbit_eye(&dm.orbit_centre, dm.orbit_radius, dm.orbit_azimuth, dm.orbit_elevation, a, b);
    // The eye in the father's coordinates when the camera hangs under one.
    if (GEO_OBJEKT* father = geo_get_father(GEO(cam)))
        geo_point_to_object(father, &eye);
    geo_move_by(GEO(cam), &eye);  // sets the origin
    geo_aim_at(GEO(cam), &dm.orbit_centre);
    view_set_camera_view(dm.drag_view, GEO(cam));
    return 1;
}

namespace {
int nav_left_down(int x, int y)
{
    // The dual-tool icon is dragged to another object.
    if (!dm.drag && dm_dual_hit(x, y)) {
        dm.dual_drag = 1;
        return 0;
    }
    int view = 0;
    int slot = dm_view_at(x, y, &view);
    if (!view || dm.drag)
        return 1;
    record_press(view, slot, x, y);
    dm.right_drag = 0;
    if (is_parallel(view)) {
        dm.drag = 1;
        return 0;
    }
    Vec3 eye, dir, centre;
    if (!camera_world_frame(dm_get_camera(), &eye, &dir) || !orbit_centre(eye, dir, &centre) ||
        !dm_orbit_start(&eye, &centre, &dm.orbit_radius, &dm.orbit_azimuth, &dm.orbit_elevation))
        return 0;
    dm.orbit_centre = centre;
    dm.orbit = 1;
    dm.drag = 2;
    return 0;
}

int nav_left_up(int x, int y)
{
    if (dm.dual_drag) {
        dm.dual_drag = 0;
        dm_dual_dropped(x, y);
        return 0;
    }
    if (!dm.drag || dm.right_drag)
        return 1;
    int view = dm.drag_view;
    dm.drag = 0;
    dm.orbit = 0;
    tdraw_mode_normal(dm.window);
    pkl_show_objects_in_view(dm.pkl, view);
    dm_redraw_view(view);
    return 0;
}

int nav_right_down(int x, int y)
{
    int view = 0;
    int slot = dm_view_at(x, y, &view);
    if (!view || dm.drag)
        return 1;
    record_press(view, slot, x, y);
    dm.right_drag = 1;
    dm.drag = 2;
    return 0;
}

int nav_right_up(int x, int y)
{
    if (dm.drag != 2 || !dm.right_drag)
        return 1;
    int view = dm.drag_view;
    dm.drag = 0;
    dm.right_drag = 0;
    if (is_parallel(view))
        dm_recentre_at(view, x, y);
    else
        dm_aim_camera_at(view, x, y);
    svc_wait_cursor(1);
    pkl_show_objects_in_view(dm.pkl, view);
    svc_wait_cursor(0);
    dm_draw_status_line(dm.status);
    dm_redraw_view(view);
    return 0;
}

int nav_move(int x, int y)
{
    pointer_x = x, pointer_y = y;
    if (dm.dual_drag) {
        dm.dual_x = x, dm.dual_y = y;
        dm_redraw();
        return 0;
    }
    if (dm.orbit) {
        dm_orbit_to(x, y);
        dm_redraw_view(dm.drag_view);
        dm_draw_camera_compass();
        return 0;
    }
    dm_show_object_at(x, y);
    return 1;
}
}  // namespace

int dm_left_down(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode)
        return run_mouse_hooks(DM_LEFT_DOWN, x, y);
    return nav_left_down(x, y);
}

int dm_left_up(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode)
        return run_mouse_hooks(DM_LEFT_UP, x, y);
    return nav_left_up(x, y);
}

int dm_right_down(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_mouse_hooks(DM_RIGHT_DOWN, x, y))
        return 0;
    return nav_right_down(x, y);
}

int dm_right_up(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_mouse_hooks(DM_RIGHT_UP, x, y))
        return 0;
    return nav_right_up(x, y);
}

int dm_mouse_move_handler(TwinWindow*, int x, int y)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode) {
        pointer_x = x, pointer_y = y;
        return run_mouse_hooks(DM_MOVE, x, y);
    }
    return nav_move(x, y);
}

int dm_key_handler(TwinWindow*, int c)
{
    if (!in_front())
        return 1;
    if (!dm.nav_mode && !run_key_hooks(c))
        return 0;
    return dm_key(c);
}

GEO_OBJEKT* dm_object_at(int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    int best_distance = 0;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        int32_t mn[2], mx[2];
        if (o->obj.secret || !pts_get_screen_bounds(&o->points, view, mn, mx))
            continue;
        if (!(x > mn[0] && x < mx[0] && y > mn[1] && y < mx[1]))
            continue;
        int d = std::abs(x - (mn[0] + mx[0]) / 2) + std::abs(y - (mn[1] + mx[1]) / 2);
        if (!best || d < best_distance)
            best = o, best_distance = d;
    }
    return best;
}

void dm_show_object_at(int x, int y)
{
    if (!dm.window || y < dm.status_top + dm.status_height || edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = dm_object_at(x, y);
    const char* name = o ? o->obj.name : "";
    if (std::strcmp(name, dm.last_shown) == 0)
        return;
    std::snprintf(dm.last_shown, sizeof dm.last_shown, "%s", name);
    if (o) {
        // The kept text stays for when the pointer leaves the object.
        char kept[DM_STATUS_MAX + 1];
        std::memcpy(kept, dm.status, sizeof kept);
        dm_draw_status_line(name);
        std::memcpy(dm.status, kept, sizeof kept);
    } else {
        dm_draw_status_line(dm.status);
    }
}

int dm_key(int c)
{
    int view = 0;
    dm_view_at(pointer_x, pointer_y, &view);
    switch (c) {
    case '0':
    case '1':
    case '2': dm_set_plot_mode(c - '0'); return 0;
    case '5':
    case '6': {
        ListNode* shown = dm_shown_views();
        for (ListNode* n = shown; n; n = n->next)
            if (!view || static_cast<int>(n->data) == view)
                dm_zoom(static_cast<int>(n->data), c == '5' ? 2.0f : 0.5f);
        list_free(shown);
        dm_redraw();
        return 0;
    }
    case 'Z': dm_center_on(nullptr, 1); return 0;
    case 'z':
        if (view)
            dm_center_on_views(nullptr, 1, view);
        return 0;
    case '<':
    case '>': dm_zoom_bar(view ? view : dm.views[0], c == '<'); return 0;
    case 'A':
    case 'a': dm_toggle_mode(); return 0;
    case 'G':
        view_align_on_object(nullptr);
        dm_set_title(dm.nav_mode);
        dm_redraw();
        return 0;
    case 'S': dm_toggle_window(0, 0); return 0;
    case 'W': tman_repeat_last_tool(); return 0;
    case 'w': tman_choose_again(); return 0;
    case 'g': dm_toggle_solid(pointer_x, pointer_y); return 0;
    default: break;
    }
    if (dm_view_command(c))
        return 0;
    return dm.nav_mode ? 0 : 1;
}

void dm_info_click(void) { shell_ops.help_show(dm.window, "DISPMAN_INFO"); }

namespace {
std::vector<GEO_OBJEKT*> tool_objects(bool textures, bool (*also)(GEO_OBJEKT*) = nullptr);
GEO_OBJEKT* choose_from(const char* title, const std::vector<GEO_OBJEKT*>& objects);
}  // namespace

void dm_center_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Zentrieren auf", tool_objects(false)))
        dm_center_on(o, 1);
}

// ---- Tools ----------------------------------------------------------------------------------

ListNode* (*dm_choose_many)(const char* title, ListNode* objects) = [](const char* title, ListNode* objects) {
    return app_choose_objects(title, objects, 0, 0);
};

namespace {
// The PKL's objects a tool offers: those not secret, with the texture
// objects where asked.
std::vector<GEO_OBJEKT*> tool_objects(bool textures, bool (*also)(GEO_OBJEKT*))
{
    std::vector<GEO_OBJEKT*> out;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if ((!o->obj.secret || (textures && o->obj.class_id == CLS_TEXTUR_OBJ)) && (!also || also(o)))
            out.push_back(o);
    }
    return out;
}

GEO_OBJEKT* choose_from(const char* title, const std::vector<GEO_OBJEKT*>& objects)
{
    std::vector<const char*> labels;
    for (GEO_OBJEKT* o : objects)
        labels.push_back(o->obj.name);
    int index = 0;
    if (objects.empty() ||
        !shell_ops.gui_popup_choice(dm.window, title, static_cast<int>(labels.size()), labels.data(), &index, 0))
        return nullptr;
    return index >= 0 && index < static_cast<int>(objects.size()) ? objects[index] : nullptr;
}

std::vector<GEO_OBJEKT*> choose_several(const char* title)
{
    ListNode* offered = nullptr;
    for (GEO_OBJEKT* o : tool_objects(true))
        list_append(&offered, reinterpret_cast<intptr_t>(o));
    std::vector<GEO_OBJEKT*> out;
    if (!offered)
        return out;
    ListNode* chosen = dm_choose_many(title, offered);
    for (ListNode* n = chosen; n; n = n->next)
        out.push_back(reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(chosen);
    list_free(offered);
    return out;
}

// The object under a point of the views (its screen box, with a margin of
// two pixels, around the point; the nearest box centre).
GEO_OBJEKT* pick_at(int x, int y)
{
    if (GEO_OBJEKT* o = edm_pick_object_at(x, y))
        return o;
    dm_activate_view_at(x, y);
    int view = 0;
    dm_view_at(x, y, &view);
    if (!view)
        return nullptr;
    GEO_OBJEKT* best = nullptr;
    int best_distance = 0;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        int32_t mn[2], mx[2];
        if (!geo_screen_rect(o, view, mn, mx))
            continue;
        if (x < mn[0] - 2 || x > mx[0] + 2 || y < mn[1] - 2 || y > mx[1] + 2)
            continue;
        int d = std::abs(x - (mn[0] + mx[0]) / 2) + std::abs(y - (mn[1] + mx[1]) / 2);
        if (!best || d < best_distance)
            best = o, best_distance = d;
    }
    return best;
}

void redraw_pkl_manager(void)
{
    if (IconWindow* iw = mgr_windows[MGR_PKL]; iw && icw_is_open(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

void delete_objects(const std::vector<GEO_OBJEKT*>& objects)
{
    for (GEO_OBJEKT* o : objects)
        if (list_find(reinterpret_cast<intptr_t>(o), ObjectWorld))
            mgr_delete(OBJ(o), nullptr);
    dm_redraw();
}

void remove_from_pkl(const std::vector<GEO_OBJEKT*>& objects)
{
    for (GEO_OBJEKT* o : objects)
        pkl_remove_object(dm.pkl, o);
    for (GEO_OBJEKT* o : objects)
        mgr_object_renamed(OBJ(o));  // the "+ " of the label becomes "- "
    redraw_pkl_manager();
    dm_redraw();
}

bool without_sequence(GEO_OBJEKT* o) { return !shell_ops.seq_exists_for(OBJ(o)); }

ListNode* pending_render;
void render_after_drop()
{
    ListNode* objects = pending_render;
    pending_render = nullptr;
    if (objects)
        shell_ops.rlink_render_scene(objects);
    list_free(objects);
}
// Renders the objects once the drop is over: the camera goes with them
// when it is not among them.
void render(const std::vector<GEO_OBJEKT*>& objects, bool with_camera)
{
    if (!app_guard_no_animation() || !app_guard_no_render())
        return;
    list_free(pending_render);
    pending_render = nullptr;
    for (GEO_OBJEKT* o : objects)
        list_append(&pending_render, reinterpret_cast<intptr_t>(o));
    QVL_OBJEKT* cam = dm_get_camera();
    if (with_camera && cam && !list_find(reinterpret_cast<intptr_t>(cam), pending_render))
        list_append(&pending_render, reinterpret_cast<intptr_t>(cam));
    icw_set_after_drop(render_after_drop);
}

int pointer_in_window_x(void)
{
    int x = 0, y = 0;
    if (dm.window)
        twin_mouse_pos(dm.window, &x, &y);
    return x;
}
int pointer_in_window_y(void)
{
    int x = 0, y = 0;
    if (dm.window)
        twin_mouse_pos(dm.window, &x, &y);
    return y;
}
}  // namespace

void dm_edit_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Objekt Editieren", tool_objects(true)))
        obj_window_open(OBJ(o));
}
void dm_edit_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        obj_window_open(OBJ(o));
}

void dm_del_click(void) { delete_objects(choose_several("Objekte Loeschen")); }
void dm_del_drop(int x, int y)
{
    // On the edit mode's bars "Del" switches the edit mode.
    if (edm_bar_event(x, y)) {
        edm_toggle();
        return;
    }
    if (GEO_OBJEKT* o = pick_at(x, y))
        delete_objects({o});
}

void dm_del_pkl_click(void) { remove_from_pkl(choose_several("Objekte aus PKL loeschen")); }
void dm_del_pkl_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        remove_from_pkl({o});
}

void dm_tools1_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Tool1", tool_objects(false)))
        tman_click_object(OBJ(o), pointer_in_window_x(), pointer_in_window_y());
}
void dm_tools1_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = pick_at(x, y);
    if (o && !o->obj.secret)
        tman_click_object(OBJ(o), x, y);
}

void dm_tools2_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Tool2", tool_objects(false))) {
        dm_set_dual(o, (dm.content.x0 + dm.content.x1) / 2, (dm.content.y0 + dm.content.y1) / 2);
        dm_redraw();
    }
}
void dm_tools2_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y)) {
        dm_set_dual(o, x, y);
        dm_redraw();
    }
}

int dm_dual_dropped(int x, int y)
{
    GEO_OBJEKT* dual = dm.dual;
    if (!dual)
        return 0;
    // The icon goes in every case; another object under it gets the chooser
    // of the two-object tools.
    dm_set_dual(nullptr, 0, 0);
    dm_redraw();
    GEO_OBJEKT* o = pick_at(x, y);
    if (o && o != dual)
        tman_drop_object(OBJ(dual), OBJ(o), x, y);
    return 1;
}

void dm_seq_click(void)
{
    if (GEO_OBJEKT* o = choose_from("Sequenz erzeugen", tool_objects(false, without_sequence)))
        mgr_sequence(reinterpret_cast<intptr_t>(o));
}
void dm_seq_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    GEO_OBJEKT* o = pick_at(x, y);
    if (o && o->obj.class_id != CLS_SEQUENZ_PFAD)
        mgr_sequence(reinterpret_cast<intptr_t>(o));
}

void dm_render_click(void) { render(tool_objects(false), true); }
void dm_render_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    int view = 0;
    dm_view_at(x, y, &view);
    if (GEO_OBJEKT* o = pick_at(x, y))
        render({o}, view && !is_parallel(view));
}

void dm_save_click(void)
{
    ListNode* objects = nullptr;
    for (GEO_OBJEKT* o : tool_objects(false))
        list_append(&objects, reinterpret_cast<intptr_t>(o));
    if (!objects)
        return;
    dm_save_objects(objects);
}
void dm_save_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y)) {
        ListNode* objects = nullptr;
        list_append(&objects, reinterpret_cast<intptr_t>(o));
        dm_save_objects(objects);
    }
}

namespace {
ListNode* pending_save;
void save_after_drop()
{
    ListNode* objects = pending_save;
    pending_save = nullptr;
    char msg[APP_MSG] = "";
    if (objects && !app_write_with_hierarchy(objects, msg) && msg[0])
        app_notice(msg);
    list_free(objects);
}
}  // namespace

void dm_save_objects(ListNode* objects)
{
    list_free(pending_save);
    pending_save = objects;
    icw_set_after_drop(save_after_drop);
}

void dm_info_drop(int x, int y)
{
    char id[64] = "";
    if (edm_bar_help_id(x, y, id)) {
        shell_ops.help_show(dm.window, id);
        return;
    }
    if (dm_dual_hit(x, y)) {
        char text[400];
        std::snprintf(text, sizeof text, "%s%s%s", "Dies ist ein DUAL-TOOL-Icon fuer das Objekt %s.\n",
                      "Durch schieben dieses Icons auf ein anderes Objekt koennen Sie\n",
                      "Auf die Tool-Funktionen wie im Tool-Fenster auswaehlen\n");
        char page[500];
        std::snprintf(page, sizeof page, text, dm.dual->obj.name);
        shell_ops.help_show_text(dm.window, page);
        return;
    }
    if (GEO_OBJEKT* o = pick_at(x, y))
        mgr_object_info(reinterpret_cast<intptr_t>(o));
}

void dm_center_drop(int x, int y)
{
    if (edm_bar_event(x, y))
        return;
    if (GEO_OBJEKT* o = pick_at(x, y))
        dm_center_on(o, 1);
}

// ---- Choosers ------------------------------------------------------------------------------

namespace {
// "Ansicht", "Farb-Modus" and "Plotmodus", in the order of the "Darstellung"
// panel's entries.
TwinWindow* choosers[3];
const char* const view_chooser_labels[10] = {"Süd->Nord",   "Nord->Süd",  "West->Ost",   "Ost->West",   "Unten->Oben",
                                             "Oben->Unten", "Kamera (k)", "Schraeg (K)", "4Seiten (4)", "Skala(s)"};
const char* const colour_chooser_labels[4] = {"Einfarbig", "Geo -farb", "Hira-farb", "Mat -farb"};
const char* const plot_chooser_labels[3] = {"Hidd-0 (0)", "Hidd-1 (1)", "Hidd-2 (2)"};
void chooser_closed(TwinWindow*) {}
void view_chosen(int index) { dm_choose_view_entry(index); }
void colour_chosen(int index)
{
    dm.colour_mode = index;
    dm_redraw();
}
void plot_chosen(int index) { dm_set_plot_mode(index); }

int create_choosers(TwinWindow* win)
{
    struct Def {
        const char* title;
        int count;
        const char* const* labels;
        TreqChoiceFn press;
    };
    const Def defs[3] = {{"Ansicht", 10, view_chooser_labels, view_chosen},
                         {"Farb-Modus", 4, colour_chooser_labels, colour_chosen},
                         {"Plotmodus", 3, plot_chooser_labels, plot_chosen}};
    for (int k = 0; k < 3; k++) {
        choosers[k] =
            treq_choice(win, defs[k].title, defs[k].count, defs[k].labels, chooser_closed, defs[k].press, nullptr, 0);
        if (!choosers[k])
            return 0;
        // They start hidden; the "Darstellung" panel shows them.
        if (choosers[k]->open)
            twin_close_window(choosers[k]);
    }
    return 1;
}
}  // namespace

int dm_choosers_open(void)
{
    int open = 0;
    for (int k = 0; k < 3; k++)
        if (choosers[k] && choosers[k]->open)
            open |= 1 << k;
    return open;
}

void dm_show_choosers(int which)
{
    for (int k = 0; k < 3; k++) {
        if (!choosers[k])
            continue;
        bool want = (which >> k) & 1;
        if (want && !choosers[k]->open)
            twin_open_window(choosers[k]);
        else if (!want && choosers[k]->open)
            twin_close_window(choosers[k]);
    }
}

void dm_close_choosers(void)
{
    for (TwinWindow*& c : choosers) {
        if (c)
            treq_list_window_free(c);
        c = nullptr;
    }
}

TwinWindow* dm_chooser(int index) { return index >= 0 && index < 3 ? choosers[index] : nullptr; }

// ---- The settings bar "Skala" ------------------------------------------------------------------

namespace {
TwinWindow* skala_bar;
int skala_field, fix_toggle, snap_toggle;

void skala_entered(intptr_t, float value)
{
    // A refused value puts the old one back into the field.
    if (!dm_skala_value(value))
        tgad_set_float(skala_field, dm.skala, 0);
    else if (fix_toggle)
        tgad_toggle_on(fix_toggle, 0);
}
void fix_on(intptr_t)
{
    dm.fix = 1;
    dm.skala = tgad_get_float(skala_field) != 0.0f ? tgad_get_float(skala_field) : dm.skala;
    dm.step_x = dm.step_y = std::fabs(dm.skala);
    dm_redraw();
}
void fix_off(intptr_t)
{
    dm.fix = 0;
    dm_redraw();
}
void snap_on(intptr_t) { dm.snap = 1; }
void snap_off(intptr_t) { dm.snap = 0; }
int skala_key(TwinWindow* w, int c)
{
    if (c != 27)
        return 1;
    twin_close_window(w);
    return 0;
}

int create_skala_bar(TwinWindow* win)
{
    int cw = 0, ch = 0;
    tdraw_text_size(win, "Skala", &cw, &ch);
    int row = ch * 3 / 2, field = cw * 2;
    int width = cw * 2 + field + 2 * (cw + row) + 40, height = row + 40;
    skala_bar = twin_create_window(win->screen, win->x + 20, win->y + 40, width, height, "Skala", nullptr, nullptr,
                                   TWIN_MOVABLE);
    if (!skala_bar)
        return 0;
    int x = cw + 8;
    skala_field = tgad_float_field(skala_bar, x, 6, field, row, "Skala", TGAD_LABEL_LEFT, 0, skala_entered);
    x += field + 8;
    fix_toggle = tgad_toggle(skala_bar, x, 6, row, row, "Fix", TGAD_LABEL_RIGHT, nullptr, 0, fix_on, fix_off);
    x += row + cw + 8;
    snap_toggle = tgad_toggle(skala_bar, x, 6, row, row, "Snap", TGAD_LABEL_RIGHT, nullptr, 0, snap_on, snap_off);
    if (!skala_field || !fix_toggle || !snap_toggle || !twin_add_key_handler(skala_bar, skala_key))
        return 0;
    tgad_set_float(skala_field, dm.skala, 0);
    if (skala_bar->open)
        twin_close_window(skala_bar);
    return 1;
}

void free_skala_bar(void)
{
    if (skala_bar)
        twin_dispose_window(skala_bar);
    skala_bar = nullptr;
    skala_field = fix_toggle = snap_toggle = 0;
}
}  // namespace

TwinWindow* dm_skala_bar(void) { return skala_bar; }
int dm_skala_field(void) { return skala_field; }

void dm_toggle_window(int panel, int index)
{
    TwinWindow* w = panel == 1 ? dm_chooser(index) : panel == 0 && index == 0 ? skala_bar : nullptr;
    if (!w)
        return;
    if (w->open)
        twin_close_window(w);
    else
        twin_open_window(w);
}

// ---- The dual-tool icon ---------------------------------------------------------------------

namespace {
void dual_icon_size(int* width, int* height)
{
    int lw = 0, lh = 0, tw = 0, th = 0;
    char label[40];
    std::snprintf(label, sizeof label, "%s%s", pkl_contains(dm.pkl, dm.dual) ? "+ " : "- ", OBJ(dm.dual)->name);
    tdraw_text_size(dm.window, label, &lw, &lh);
    tdraw_text_size(dm.window, "DUAL_TOOL", &tw, &th);
    *width = std::max(lw, tw) * 4 / 3;
    *height = lh + th + 3;
}
}  // namespace

void dm_set_dual(GEO_OBJEKT* o, int x, int y)
{
    dm.dual = o;
    dm.dual_x = x, dm.dual_y = y;
}

void dm_draw_dual_icon(void)
{
    if (!dm.dual || !dm.window || dm.suppressed)
        return;
    int w = 0, h = 0;
    dual_icon_size(&w, &h);
    int x0 = dm.dual_x - w / 2, y0 = dm.dual_y - h / 2;
    tdraw_set_color(dm.window, 0);
    tdraw_fill_rect(dm.window, x0, y0, x0 + w, y0 + h);
    tdraw_set_color(dm.window, tdraw_text_color(dm.window));
    tdraw_box(dm.window, x0, y0, x0 + w, y0 + h, 0);
    char label[40];
    std::snprintf(label, sizeof label, "%s%s", pkl_contains(dm.pkl, dm.dual) ? "+ " : "- ", OBJ(dm.dual)->name);
    int tw = 0, th = 0;
    tdraw_text_size(dm.window, "DUAL_TOOL", &tw, &th);
    tdraw_text(dm.window, "DUAL_TOOL", x0 + 2, y0 + th);
    tdraw_text(dm.window, label, x0 + 2, y0 + h - 2);
}

int dm_dual_hit(int x, int y)
{
    if (!dm.dual)
        return 0;
    int w = 0, h = 0;
    dual_icon_size(&w, &h);
    return std::abs(x - dm.dual_x) <= w / 2 && std::abs(y - dm.dual_y) <= h / 2;
}

namespace {
// The icon window's callbacks: its drawing is the views', its opening and
// closing resume and suspend the Display-Manager.
int icon_pre_draw(IconWindow*, int, int, int, int)
{
    dm_redraw();
    return 0;
}
void icon_arrange(IconWindow*, int, int, int, int)
{
    if (dm_layout_window(dm.window))
        dm_redraw();
}
void icon_opened(IconWindow*) { dm_resume(); }
void icon_closed(IconWindow*) { dm_suspend(); }

// A deleted object loses its fixed pen; the dual-tool object and the start-up
// camera are forgotten.
void object_deleted(QVL_OBJEKT* o)
{
    if (!o)
        return;
    dm_clear_object_pen(GEO(o));
    if (dm.dual && OBJ(dm.dual) == o)
        dm_set_dual(nullptr, 0, 0);
    if (dm.camera == o)
        dm.camera = nullptr;
}
}  // namespace

int dm_init(TwinWindow* win, QVL_OBJEKT* camera, int pkl)
{
    dm = DisplayManagerState{};
    dm.window = win;
    dm.camera = camera;
    dm.pkl = pkl;
    dm.mode = -1;
    dm.step_x = dm.step_y = 1.0f;
    dm.skala = 1.0f;
    dm.plot_mode = 1;
    dm.nav_mode = 1;
    view_entry = 6;
    for (int s = 0; s < 4; s++) {
        dm.views[s] = view_create(win, s == 1 ? 6 : 0);
        if (!dm.views[s])
            return 0;
        dm.slot_zoom[s] = 0;
    }
    dm.single_zoom = 0;
    dm_build_pen_cycle(free_colours(), win ? tdraw_text_color(win) : 1, app.ui_end + 4);
    set_mode(6);
    if (win) {
        twin_add_mouse_handler(win, TWIN_LEFT_DOWN, dm_left_down);
        twin_add_mouse_handler(win, TWIN_LEFT_UP, dm_left_up);
        twin_add_mouse_handler(win, TWIN_RIGHT_DOWN, dm_right_down);
        twin_add_mouse_handler(win, TWIN_RIGHT_UP, dm_right_up);
        twin_add_mouse_handler(win, TWIN_MOVE, dm_mouse_move_handler);
        twin_add_key_handler(win, dm_key_handler);
    }
    if (!mgr_add_delete_hook(object_deleted))
        return 0;
    // The Display-Manager's own tools in its icon window.
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]) {
        iw->pre_draw = icon_pre_draw;
        iw->arrange = icon_arrange;
        iw->on_open = icon_opened;
        iw->on_close = icon_closed;
    }
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]; iw && !iw->tools) {
        // Dropped on an object icon the tools act on that object, dropped on
        // a point of the views on the object under it.
        struct Tool {
            const char* name;
            IcwClickFn click;
            IcwPositionFn drop;
        };
        const Tool tools[] = {
            {"Info", dm_info_click, dm_info_drop},        {"Edit", dm_edit_click, dm_edit_drop},
            {"Del", dm_del_click, dm_del_drop},           {"Del-PKL", dm_del_pkl_click, dm_del_pkl_drop},
            {"Tools-1", dm_tools1_click, dm_tools1_drop}, {"Tools-2", dm_tools2_click, dm_tools2_drop},
            {"Seq", dm_seq_click, dm_seq_drop},           {"Render", dm_render_click, dm_render_drop},
            {"Save", dm_save_click, dm_save_drop},        {"Center", dm_center_click, dm_center_drop}};
        for (const Tool& t : tools)
            icw_add_tool(iw, t.name, t.click, nullptr, t.drop);
    }
    if (win && (!create_choosers(win) || !create_skala_bar(win)))
        return 0;
    dm_set_title(1);
    return 1;
}

void dm_close(void)
{
    if (dm.window) {
        twin_remove_mouse_handler(dm.window, TWIN_LEFT_DOWN, dm_left_down);
        twin_remove_mouse_handler(dm.window, TWIN_LEFT_UP, dm_left_up);
        twin_remove_mouse_handler(dm.window, TWIN_RIGHT_DOWN, dm_right_down);
        twin_remove_mouse_handler(dm.window, TWIN_RIGHT_UP, dm_right_up);
        twin_remove_mouse_handler(dm.window, TWIN_MOVE, dm_mouse_move_handler);
        twin_remove_key_handler(dm.window, dm_key_handler);
    }
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]; iw && iw->pre_draw == icon_pre_draw) {
        iw->pre_draw = nullptr;
        iw->arrange = nullptr;
        iw->on_open = iw->on_close = nullptr;
    }
    dm_close_choosers();
    free_skala_bar();
    list_free(dm.view_hooks);
    dm.view_hooks = nullptr;
    for (ListNode*& l : dm.mouse_hooks) {
        list_free(l);
        l = nullptr;
    }
    list_free(dm.key_hooks);
    dm.key_hooks = nullptr;
    dm.dual = nullptr;
    for (int& id : dm.views) {
        if (id) {
            pkl_remove_view(dm.pkl, id);
            view_delete(id);
        }
        id = 0;
    }
    dm.window = nullptr;
}

namespace {
int ops_init(TwinWindow* w, QVL_OBJEKT* c, int p) { return dm_init(w, c, p); }
void ops_fit(void) { dm_center_on(nullptr, 1); }
void ops_center(GEO_OBJEKT* o) { dm_center_on(o, 1); }
void ops_title(void) { dm_set_title(dm.nav_mode); }
void ops_relayout(void)
{
    dm_layout_window(dm.window);
    dm_redraw();
}
}  // namespace

void dm_install(void)
{
    // Slots a caller filled already (a test's spy, another provider) stay.
    const ShellOps& neutral = shell_ops_neutral();
    auto fill = [](auto& slot, auto neutral_fn, auto fn) {
        if (slot == neutral_fn)
            slot = fn;
    };
    fill(shell_ops.dm_init, neutral.dm_init, ops_init);
    fill(shell_ops.dm_close, neutral.dm_close, dm_close);
    fill(shell_ops.dm_draw_views, neutral.dm_draw_views, dm_redraw);
    fill(shell_ops.dm_fit_views, neutral.dm_fit_views, ops_fit);
    fill(shell_ops.dm_center_on, neutral.dm_center_on, ops_center);
    fill(shell_ops.dm_set_title, neutral.dm_set_title, ops_title);
    fill(shell_ops.dm_relayout, neutral.dm_relayout, ops_relayout);
    fill(shell_ops.dm_toggle_window, neutral.dm_toggle_window, dm_toggle_window);
}
