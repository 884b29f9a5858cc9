// The Display-Manager: layout, redraw, pens, status line, view commands and
// navigation of the main window's views.
#include "shell/dm.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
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
#include "shell/app.h"
#include "shell/managers.h"
#include "shell/shell_ops.h"
#include "shell/view.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/twin_window.h"

// Keeps one global state for the window's up to four views and turns keys, mouse clicks and menu
// entries into changes of their type, position and zoom. In mode 7 all four slots are shown, slot
// 1 in perspective; in the other modes only slot 0 is. A view command runs through
// dm_choose_view_entry into set_mode, which saves the old parallel positions, sets the new view
// types, lays out the window and redraws. dm_init has to run first, since it creates the views and
// the pen cycle the drawing relies on, and dm_close gives the views back. dm_install enters the
// functions into the tables through which the rest of the shell calls them.
DisplayManagerState dm;

const char* const dm_view_labels[7] = {"Süd->Nord",   "Nord->Süd",   "West->Ost",  "Ost->West",
                                       "Unten->Oben", "Oben->Unten", "Perspektive"};

namespace {

// The position of a key in this string is its entry number: 0 to 5 are the parallel views, 6 is
// the camera view, 7 the camera view after centring, 8 the four views and 9 the ruler. Reordering
// the string changes what dm_choose_view_entry does for a key.
constexpr const char* VIEW_KEYS = "vhlruokK4s";
// This is not the same number as dm.mode: entries 6 and 7 both lead to mode 6, and entry 8 leads
// to mode 7.
int view_entry = 6;  // the selected "Ansicht" entry

// The inner size of a window.
int inner_width(TwinWindow* w) { return w ? w->w - twin_border(w, 2) - twin_border(w, 3) : 0; }
int inner_height(TwinWindow* w) { return w ? w->h - twin_border(w, 0) - twin_border(w, 1) : 0; }

bool is_parallel(int view)
{
    int t = view_get_type(view);
    return t >= 0 && t < 6;
}

// Climbs to the highest ancestor that still carries an object; a parent node without data ends the
// climb. An object without a node counts as its own top. dm_pen_of uses the result as the key of a
// whole tree.
GEO_OBJEKT* top_object(GEO_OBJEKT* o)
{
    TreeNode* n = o->node;
    while (n && tree_parent(n) && tree_data(tree_parent(n)))
        n = tree_parent(n);
    return n ? reinterpret_cast<GEO_OBJEKT*>(tree_data(n)) : o;
}

// The plot callback receives only the object, so dm_redraw_view leaves the window's text colour
// here before it starts plotting.
int current_drawing_pen = 1;
int set_object_pen(GEO_OBJEKT* o)
{
    if (dm.window)
        tdraw_set_color(dm.window, dm_pen_of(o, current_drawing_pen));
    return 1;
}

// Saves a parallel view's reference and zoom before its type changes. The four-view slots and the
// single view have separate stores, chosen by dm.mode, so this has to run while dm.mode still
// holds the old mode. Perspective views are skipped, as their picture comes from the camera.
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

// Counts the palette entries from app.ui_end + 4, the first pen dm_init hands to the cycle, up to
// 255. With ui_end 16 these are 20 to 255, so 236. An unset ui_end gives 0.
int free_colours(void) { return app.ui_end > 0 ? 256 - app.ui_end - 4 : 0; }

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------

int dm_layout_rects(int left, int top, int right, int bottom, int title_height, DmRect rects[5])
{
    int t = top + title_height;
    if (right - left <= 0 || bottom - t <= 0)
        return 0;
    // Rectangle 0 is the single view; 1 to 4 are the quarters in slot order: upper left, upper
    // right, lower left, lower right. For an area of 200 by 120 with a title height of 20, cx is
    // 100 and cy is 70, so rectangle 1 is 2,23 to 98,68 and rectangle 4 is 102,73 to 198,118.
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
    dm.status_top = top;
    dm.status_height = dm.title_height;
    // dm_redraw compares these two with the window's present size to find out whether a new layout
    // is due, so they must be updated with every layout.
    dm.width = inner_width(win);
    dm.height = inner_height(win);
    if (!dm_layout_rects(left, top, right, bottom, dm.title_height, dm.rects))
        return 0;
    // One ratio serves both layouts, because halving the area in both directions leaves its
    // proportions nearly unchanged.
    float ratio = float(right - left) / float(bottom - top - dm.title_height);
    auto place = [&](int slot, const DmRect& r) {
        if (dm.views[slot])
            view_set_rect(dm.views[slot], ratio, r.x0, r.y0, r.x1, r.y1);
    };
    if (dm.mode == 7) {
        for (int s = 0; s < 4; s++) {
            place(s, dm.rects[s + 1]);
            // A stored zoom of 0 means that nothing has been saved for this slot yet, and the view
            // keeps its own. Slot 1 is the perspective view and has no parallel reference.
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

// Pushing to the front from the last slot down gives a list in slot order. The caller owns the
// list and releases it with list_free.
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

// The displayed list comes first, then the whole object world, and last the camera given to
// dm_init, so a camera in either list takes precedence over that one.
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
    // The clip keeps both the erasing and the plotting inside this view; the last call of the
    // function opens it to the whole window again for whatever is drawn next.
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
    // The pen cycle starts afresh for each view, so that a tree gets the same colour in all four
    // views and after each redraw, as long as the objects come in the same order.
    dm_reset_pen_run();
    pkl_show_objects_in_view(dm.pkl, view);
    pkl_plot_in_view(dm.pkl, view, set_object_pen, nullptr, -1);
    tdraw_set_color(dm.window, current_drawing_pen);
    tdraw_set_clip(dm.window, 0, 0, inner_width(dm.window), inner_height(dm.window));
}

void dm_redraw(void)
{
    if (dm.suppressed || !dm.window)
        return;
    if (dm.width != inner_width(dm.window) || dm.height != inner_height(dm.window))
        dm_layout_window(dm.window);
    dm_draw_status_line(dm.status);
    int n = dm.mode == 7 ? 4 : 1;
    for (int s = 0; s < n; s++)
        dm_redraw_view(dm.views[s]);
}

// ---- Status line ----------------------------------------------------------------------------

void dm_draw_status_line(const char* text)
{
    std::snprintf(dm.status, sizeof dm.status, "%s", text ? text : "");
    // The text has been stored by now, so one set while drawing is suppressed shows up with the
    // next dm_redraw.
    if (!dm.window || dm.suppressed)
        return;
    tdraw_set_clip(dm.window, 0, dm.status_top, inner_width(dm.window), dm.status_top + dm.status_height);
    tdraw_set_color(dm.window, 0);
    tdraw_fill_rect(dm.window, 0, dm.status_top, inner_width(dm.window), dm.status_top + dm.status_height);
    tdraw_set_color(dm.window, tdraw_text_color(dm.window));
    int w = 0, h = 0;
    tdraw_text_size(dm.window, dm.status, &w, &h);
    tdraw_text(dm.window, dm.status, 4, dm.status_top + h);
    tdraw_set_clip(dm.window, 0, 0, inner_width(dm.window), inner_height(dm.window));
}

void dm_set_status_text(const char* text) { dm_draw_status_line(text); }

void dm_set_title(int mode)
{
    // The flag outlives the title: dm_key consults it for keys it does not know.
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
    // Takes the first free slot; when the table is full the call has no effect and the object
    // keeps its pen from the cycle.
    for (DmFixedPen& f : dm.fixed)
        if (!f.object) {
            f = {o, pen};
            dm.fixed_count++;
            return;
        }
}

void dm_clear_object_pen(GEO_OBJEKT* o)
{
    // Free slots hold a null object, so without the test of o a null argument would match one of
    // them and lower fixed_count.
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
    // The cycle begins with the drawing pen and grows with the free colours: 9 or more add seven
    // pens, 5 to 8 add four, exactly 4 add three, fewer add none. With 236 free colours, drawing
    // pen 1 and first free pen 20 it is 1, 20, 21 and so on to 26.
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
    // A fixed pen wins over every colour mode and does not advance the cycle, so fixing one
    // object's pen takes it out of the count for the objects after it.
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
    // Mode 1 gives each call the next pen, modes 2 and 3 give one pen to all objects under the
    // same top object, and other values leave the drawing pen.
    switch (dm.colour_mode) {
    case 1: return next_pen();
    case 2:
    case 3: {
        intptr_t key = reinterpret_cast<intptr_t>(top_object(o));
        for (int k = 0; k < dm.memo_count; k++)
            if (dm.memo[k].key == key)
                return dm.memo[k].pen;
        // Once the memo is full, further trees share the pen the cycle stands at. The cycle is not
        // advanced, because without a memo entry two parts of one tree would otherwise get
        // different pens.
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
// The order matters: positions are stored under the old mode, then mode and view types change,
// then dm_layout_window brings back the positions stored for the new mode, and the redraw comes
// last. The mode already in force returns at once, without a redraw.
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
    // strchr also finds the terminating zero, so key 0 is ruled out first; it would otherwise
    // count as a taken command.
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
    // From here on the entry is the one after switching: entry 2 chosen twice ends at 6, and 6
    // chosen again goes to 0. The ruler entry returned earlier and so leaves the selection alone.
    view_entry = entry;
    if (entry <= 5)
        set_mode(entry);
    else if (entry <= 7) {
        // Centring comes before the change of mode because dm_center_on works on the views shown
        // now. A parallel view centred here is then saved by set_mode and comes back centred
        // later.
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
        // At most one of the four views stays solid: the one under the pointer, or the perspective
        // view when the pointer is over none. The others give up their z-buffers before the chosen
        // one is switched.
        for (int s = 0; s < 4; s++)
            if (dm.views[s] != view)
                view_free_zbuffer(dm.views[s]);
    } else
        view = dm.views[0];
    // The palette follows the z-buffer: freeing it brings the interface colours back, and the grey
    // ramp is set after a successful allocation, so a failed one leaves the colours as they were.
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
    // Each row holds the space axis running across the screen, the one running up or down, and a
    // flip for each (0 is x, 1 is y, 2 is z). A set first flip makes the value fall towards the
    // right; a set second flip makes it grow downwards. The switch in dm_screen_to_space encodes
    // the same directions, so the two must be changed together.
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
            // The result is the index into dm.rects, so 0 means the single view, not a miss; a
            // miss is -1 with *view 0. The gaps between the four rectangles belong to no view.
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
    // The distance of the click from the middle, as a share of the width without its side margins.
    // With zoom 10, no margin and a width of 100, a click at 75 gives 0.25 and moves the reference
    // by 2.5. The depth axis of the view does not move.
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
    // Rounds to the nearest multiple, halves upwards: with step 1, 2.5 becomes 3 and -2.5 becomes
    // -2.
    return std::floor(value / step + 0.5f) * step;
}

int dm_screen_to_space(int x, int y, Vec3* point)
{
    int view = 0;
    dm_view_at(x, y, &view);
    ShellView* v = view_find_shell(view);
    if (!v || !is_parallel(view))
        return 0;
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    float width = float(x1 - x0), height = float(y1 - y0);
    if (width <= 0 || height <= 0)
        return 0;
    float u = (x - x0) / width, w = 1 - (y - y0) / height;
    // The height shows zoom units and the width zoom times ratio, with the surplus split evenly on
    // both sides of the square that starts at the reference. With zoom 10, ratio 1.5 and reference
    // 0, s is 15 and h is 2.5, so the width runs from -2.5 to 12.5. a counts from the left edge,
    // a2 from the right for mirrored views.
    float s = v->zoom * v->ratio, h = (v->ratio - 1) * 0.5f * v->zoom;
    float a = u * s - h, a2 = (1 - u) * s - h;
    const Vec3& r = v->reference;
    *point = Vec3{0, 0, 0};
    // These name the two axes the view determines; the third coordinate stays 0, since a screen
    // point says nothing about depth.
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
        // step_x belongs to the axis across the screen and step_y to the other one, whatever their
        // space axes are: in view type 0 they snap y and z.
        axis(*point, ax) = dm_snap_value(axis(*point, ax), dm.step_x);
        axis(*point, ay) = dm_snap_value(axis(*point, ay), dm.step_y);
    }
    return 1;
}

namespace {
// Leaves the camera, and the object kam_get_material returns for it, out of the bounds, so that a
// camera standing far off does not shrink the picture of the scene.
int not_camera(GEO_OBJEKT* o)
{
    QVL_OBJEKT* cam = dm_get_camera();
    return OBJ(o) != cam && !(cam && GEO(OBJ(o)) == kam_get_material(GEO(cam)));
}
}  // namespace

int dm_center_on(GEO_OBJEKT* o, int place_camera)
{
    // An empty list has no bounds to centre on: the views stay as they are.
    if (!o && !pkl_count_matching(dm.pkl, not_camera))
        return 0;
    Vec3 mn, mx;
    // A given object is measured with its subtree; without one, everything displayed except the
    // camera counts.
    bool ok = o ? geo_subtree_bounds(o, &mn, &mx) : pkl_get_bounds(dm.pkl, &mn, &mx, not_camera);
    if (!ok)
        return 0;
    vec_cube_about_mid(&mn, &mx);
    ListNode* shown = dm_shown_views();
    for (ListNode* n = shown; n; n = n->next) {
        int view = static_cast<int>(n->data);
        if (!is_parallel(view)) {
            if (QVL_OBJEKT* cam = dm_get_camera()) {
                (void)place_camera;
                view_set_camera_view(view, GEO(cam));
            }
            continue;
        }
        // Each view scales its own copy; scaling mn and mx themselves would enlarge the box again
        // for every further view.
        Vec3 a = mn, b = mx;
        vec_scale_segment(&a, &b, 1.25);
        float edge = b.x - a.x;
        ShellView* v = view_find_shell(view);
        // An empty list or a point-sized box keeps the view's zoom.
        if (!(edge > 0) && v) {
            Vec3 mid;
            vec_midpoint(&a, &b, &mid);
            // The corner is set half a zoom below the midpoint on each axis, which puts the point
            // in the middle: midpoint 5 with zoom 10 gives corner 0.
            edge = v->zoom;
            a = Vec3{mid.x - edge / 2, mid.y - edge / 2, mid.z - edge / 2};
        }
        view_set_parallel(view, &a, edge);
    }
    list_free(shown);
    dm_redraw();
    return 1;
}

// A factor above 1 enlarges the picture. Perspective views change the camera's opening angle
// instead of a zoom, which alters the camera object itself. Nothing is redrawn here; dm_key does
// that once after its loop.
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
    // The reference is a corner of the visible cube, so it moves in by half the difference to hold
    // the middle still: reference 0 and zoom 10 with factor 2 become 2.5 and 5, covering 2.5 to
    // 7.5.
    float d = (old_zoom - zoom) * 0.5f;
    r.x += d, r.y += d, r.z += d;
    view_set_parallel(view, &r, zoom);
}

float dm_bar_factor(int grow, float bar_length, float dragged)
{
    if (!(bar_length > 0) || !(dragged > 0))
        return 1.0f;
    // A bar of 100 dragged to 200 gives 2 when growing and 0.5 otherwise. Lengths not above 0 have
    // given 1 already, which leaves the zoom unchanged.
    return grow ? dragged / bar_length : bar_length / dragged;
}

float dm_camera_zoom_angle(float degrees, float factor)
{
    float a = factor > 0 ? degrees / factor : degrees;
    // Written as a negation so that NaN also ends at the lower limit. Together with the upper
    // limit the angle stays between 0.5 and 89.5 degrees; 40 degrees with factor 2 gives 20.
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
    // With eye and centre practically at one point there is no direction to take angles from; the
    // three results are then left unwritten.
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
    // An a of 1 lowers the elevation by a quarter turn and a b of 1 turns the azimuth by half a
    // turn. With both 0 the result is the eye dm_orbit_start was given. From radius 10 and angles
    // 0, a = -1 puts the eye 10 above the centre.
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
    // A negative value stays negative in dm.skala, but the snapping steps take its size, because
    // dm_snap_value does nothing for a step below 0.
    dm.step_x = dm.step_y = std::fabs(value);
    dm_redraw();
    return 1;
}

// ---- Keys and mouse -------------------------------------------------------------------------

namespace {
// Key events bring no position, so the last mouse move is kept here for dm_key to find the view
// under the pointer.
int pointer_x, pointer_y;
int nav_right_up(TwinWindow*, int x, int y)
{
    int view = 0;
    dm_view_at(x, y, &view);
    if (view && dm_recentre_at(view, x, y))
        dm_redraw_view(view);
    return 0;
}
int nav_move(TwinWindow*, int x, int y)
{
    pointer_x = x, pointer_y = y;
    dm_show_object_at(x, y);
    return 1;
}
int key_handler(TwinWindow*, int c) { return dm_key(c); }
}  // namespace

// Among the objects whose screen box holds the point, the one with the nearest box centre wins,
// measured as horizontal plus vertical distance. This lets a small object in front of or inside a
// large one be picked; on a tie the earlier in the list stays.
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
    if (!dm.window || y < dm.status_top + dm.status_height)
        return;
    GEO_OBJEKT* o = dm_object_at(x, y);
    const char* name = o ? o->obj.name : "";
    // Mouse moves come in quick succession; the status line is drawn again only when the name
    // under the pointer changes.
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
        // With the pointer over a view only that one is zoomed, otherwise all shown views are.
        for (ListNode* n = shown; n; n = n->next)
            if (!view || static_cast<int>(n->data) == view)
                dm_zoom(static_cast<int>(n->data), c == '5' ? 2.0f : 0.5f);
        list_free(shown);
        dm_redraw();
        return 0;
    }
    case 'Z': dm_center_on(nullptr, 1); return 0;
    case 'g': dm_toggle_solid(pointer_x, pointer_y); return 0;
    default: break;
    }
    if (dm_view_command(c))
        return 0;
    // An unknown key is reported as 1 only while nav_mode is off; commands handled above return 0
    // in either state.
    return dm.nav_mode ? 0 : 1;
}

void dm_info_click(void) { shell_ops.help_show(dm.window, "DISPMAN_INFO"); }

void dm_center_click(void)
{
    std::vector<GEO_OBJEKT*> objects;
    std::vector<const char*> labels;
    for (ListNode* n = pkl_get_objects(dm.pkl); n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (!o->obj.secret) {
            // Both lists grow together, so the index chosen among the labels is also the index of
            // the object. The labels point at the objects' own names and are not copies.
            objects.push_back(o);
            labels.push_back(o->obj.name);
        }
    }
    int index = 0;
    if (objects.empty() || !shell_ops.gui_popup_choice(dm.window, "Zentrieren auf", static_cast<int>(labels.size()),
                                                       labels.data(), &index, 0))
        return;
    if (index >= 0 && index < static_cast<int>(objects.size()))
        dm_center_on(objects[index], 1);
}

int dm_init(TwinWindow* win, QVL_OBJEKT* camera, int pkl)
{
    // Wipes the view numbers too, so dm_close has to come before a second dm_init, or the earlier
    // views can no longer be deleted.
    dm = DisplayManagerState{};
    dm.window = win;
    dm.camera = camera;
    dm.pkl = pkl;
    // A mode that matches none of the real ones, so that set_mode(6) below does its full work
    // instead of returning early.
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
    // Must precede set_mode, whose redraw already takes pens from the cycle.
    dm_build_pen_cycle(free_colours(), win ? tdraw_text_color(win) : 1, app.ui_end + 4);
    set_mode(6);
    if (win) {
        twin_add_mouse_handler(win, TWIN_RIGHT_UP, nav_right_up);
        twin_add_mouse_handler(win, TWIN_MOVE, nav_move);
        twin_add_key_handler(win, key_handler);
    }
    // The Display-Manager's own tools in its icon window.
    if (IconWindow* iw = mgr_windows[MGR_DISPLAY]; iw && !iw->tools) {
        icw_add_tool(iw, "Info", dm_info_click, nullptr, nullptr);
        icw_add_tool(iw, "Center", dm_center_click, nullptr, nullptr);
    }
    dm_set_title(1);
    return 1;
}

void dm_close(void)
{
    if (dm.window) {
        twin_remove_mouse_handler(dm.window, TWIN_RIGHT_UP, nav_right_up);
        twin_remove_mouse_handler(dm.window, TWIN_MOVE, nav_move);
        twin_remove_key_handler(dm.window, key_handler);
    }
    for (int& id : dm.views) {
        if (id) {
            // The list lets go of the view while its number is still valid; deleting first would
            // leave it with the number of a view that is gone. The numbers are then zeroed, so a
            // second call finds nothing to delete.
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
// Passes the present mode back in, which rebuilds the text with the object the view is now aligned
// on.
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
    // Writes a slot only while it still holds the neutral function. The shell_svc entries below
    // are set without this test and replace what was there.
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
    shell_svc.dm_redraw = dm_redraw;
    shell_svc.dm_get_camera = dm_get_camera;
    shell_svc.dm_get_pen_cycle = dm_get_pen_cycle;
    shell_svc.dm_shown_views = dm_shown_views;
    shell_svc.dm_set_object_pen = dm_set_object_pen;
    shell_svc.dm_clear_object_pen = dm_clear_object_pen;
    shell_svc.dm_center_on = [](GEO_OBJEKT* o) { dm_center_on(o, 0); };
}
