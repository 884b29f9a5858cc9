// Mirror and distort tools of the edit mode's object tool bar.
#include "modeler/edit/pttool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "base/vec.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/views/dm.h"
#include "tovak/tdraw.h"
#include "modeler/views/view.h"
#include "tovak/twin_init.h"

namespace {

// The space message() assumes behind msg: callers must pass a buffer of at least this size, or
// null for no text. A longer text is cut and still terminated.
constexpr int MSG_SIZE = 200;

void message(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, MSG_SIZE, "%s", text);
}

float axis_of(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void set_axis(Vec3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

// A view that is unknown or has no window of its own uses the main one. Callers still test the
// result for null.
TwinWindow* view_window(int view)
{
    ViewRecord* v = view_find(view);
    return v && v->window ? v->window : dm.window;
}

void draw_mode(int view, int mode)
{
    if (TwinWindow* w = view_window(view))
        dm_set_draw_mode(w, mode);
}

bool camera_view(int view) { return view_get_type(view) == VIEW_TYPE_CAMERA; }

// A null object counts as having no selection, so the start functions refuse it without a test of
// their own.
int selected_count(GEO_OBJEKT* o)
{
    PointSet* s = o ? geo_get_point_set(o) : nullptr;
    return s ? pts_get_selected_count(s) : 0;
}

// The counterpart of store_world_point: the tools calculate in world coordinates, where the view's
// axes apply, while the body keeps its points in its own.
Vec3 world_point(GEO_OBJEKT* o, int i)
{
    Vec3 p{};
    geo_get_point(o, i, &p);
    geo_point_to_world(o, &p);
    return p;
}

// Stores a world point as point i of the object.
void store_world_point(GEO_OBJEKT* o, int i, Vec3 p)
{
    geo_point_to_object(o, &p);
    geo_set_point(o, i, &p);
}

// After the selected points changed: the views' caches of the object go, the
// object is projected anew in the views of the main list, and all is drawn.
void show_changed(GEO_OBJEKT* o)
{
    view_invalidate_object_caches(&o->points);
    geo_sync_points(o);
    if (pkl_contains(pkl_main_id, o))
        pkl_show_object_in_views(pkl_main_id, o);
    dm_redraw();
}

// Calls fn(i, world point) for every selected point inside an edit, with the
// busy cursor; fn gives the new world point.
template <typename Fn>
void change_selected(GEO_OBJEKT* o, Fn fn)
{
    twin_busy_on();
    geo_begin_edit(o);
    // This list belongs to the function and is freed below. It holds the selection at the time of
    // the call, not at the start of the tool.
    ListNode* sel = geo_get_selected_points(o);
    const int n = geo_get_point_count(o);
    for (ListNode* l = sel; l; l = l->next) {
        const int i = static_cast<int>(l->data);
        // An index outside the body's points is passed over, and the remaining ones are still
        // changed.
        if (i < 0 || i >= n)
            continue;
        store_world_point(o, i, fn(world_point(o, i)));
    }
    list_free(sel);
    geo_end_edit(o);
    twin_busy_off();
    show_changed(o);
}

// ---- Pictures (20 x 20) ----------------------------------------------------------

// Mirror: a dashed axis between a triangle and its mirror image.
const int16_t k_mirror_words[] = {1, 1, 9, 1, 10, 4, 1,  1, 9, 8, 10, 11, 1,  1, 9,  15, 10, 18, 0,  1,
                                  4, 7, 4, 2, 10, 7, 16, 7, 4, 0, 1,  4,  12, 4, 17, 10, 12, 16, 12, 4};
// The word count follows from the table: 80 bytes over 2 bytes a word give 40.
const TwinPictureDescription k_mirror{20, 20, 5, static_cast<int16_t>(sizeof k_mirror_words / 2), k_mirror_words};
// Distort: a small square inside a wide frame with arrows outwards.
const int16_t k_distort_words[] = {0,  1,  5, 1,  4, 18, 4, 18, 15, 1, 15, 1, 4, 0, 1, 5, 7,  8, 12, 8,
                                   12, 11, 7, 11, 7, 8,  0, 1,  2,  2, 9,  6, 9, 0, 1, 2, 13, 9, 17, 9};
const TwinPictureDescription k_distort{20, 20, 4, static_cast<int16_t>(sizeof k_distort_words / 2), k_distort_words};

// ---- Mirror state ----------------------------------------------------------------

struct Mirror {
    // Null means that no mirroring runs, which press, move and release test first. The body is
    // only referred to, not owned.
    GEO_OBJEKT* body = nullptr;
    int view = 0;
    // The view's frame in window pixels, with both edges inside it; the line runs from one edge to
    // the other.
    int left = 0, top = 0, right = 0, bottom = 0;
    // The world axes of the view's plane. A vertical line mirrors along a1, a horizontal one along
    // a2.
    int a1 = 0, a2 = 1;
    // The last position in space kept from a press or release; it places the axis if the release
    // position can't be read.
    Vec3 kept{};
    int vertical = 0;
    int lx = 0, ly = 0;  // the pointer where the line stands
    int drawn = 0;
};
// Shared by all the mirror functions. Start sets the body, press the view, frame and axes, move
// only the line, and release mirrors the points; end clears it all. Between press and release
// drawn is 1 and the window stays in complement mode.
Mirror mirror;

// Drawn twice with unchanged state in complement mode, the line disappears, so each change of
// position lies between two calls.
void mirror_line()
{
    TwinWindow* w = view_window(mirror.view);
    if (!w)
        return;
    if (mirror.vertical)
        tdraw_line(w, mirror.lx, mirror.top, mirror.lx, mirror.bottom);
    else
        tdraw_line(w, mirror.left, mirror.ly, mirror.right, mirror.ly);
}

// A vertical line when the pointer is nearer the left edge than the top.
void mirror_place(int x, int y)
{
    // With left 100 and top 50, pointer (130, 200) compares 30 with 150 and gives a vertical line.
    // Equal distances give a horizontal one.
    mirror.lx = x;
    mirror.ly = y;
    mirror.vertical = (x - mirror.left) < (y - mirror.top) ? 1 : 0;
}

void mirror_erase()
{
    if (mirror.drawn) {
        mirror_line();
        draw_mode(mirror.view, TDRAW_MODE_NORMAL);
        mirror.drawn = 0;
    }
}

// ---- Distort state ---------------------------------------------------------------

struct Distort {
    GEO_OBJEKT* body = nullptr;
    // Owned by this state: it must be freed before the struct is cleared or the pointer is lost.
    ListNode* points = nullptr;  // the selected points at the start
    int view = 0;
    int a1 = 0, a2 = 1;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;  // screen box of the points
    // Measured at the press together with the screen box: the box gives the factors at the
    // release, this range the centre they work from.
    float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;        // their world range on a1 and a2
    // The centre stays where the press put it; moves change only the half-sizes.
    int cx = 0, cy = 0, hx = 0, hy = 0;              // the rectangle: centre and half-sizes
    int drawn = 0;
};
Distort distort;

void distort_rect()
{
    TwinWindow* w = view_window(distort.view);
    if (!w)
        return;
    // Five points for four corners: the first is repeated to close the outline.
    const int32_t x[5] = {distort.cx - distort.hx, distort.cx + distort.hx, distort.cx + distort.hx,
                          distort.cx - distort.hx, distort.cx - distort.hx};
    const int32_t y[5] = {distort.cy - distort.hy, distort.cy - distort.hy, distort.cy + distort.hy,
                          distort.cy + distort.hy, distort.cy - distort.hy};
    tdraw_polyline(w, 5, x, y);
}

void distort_erase()
{
    if (distort.drawn) {
        distort_rect();
        draw_mode(distort.view, TDRAW_MODE_NORMAL);
        distort.drawn = 0;
    }
}

// An object deleted while a tool works on it: the tool lets go of it.
void object_deleted(QVL_OBJEKT* o)
{
    // An idle tool's body is null too, so g is tested before it is compared.
    GEO_OBJEKT* g = o ? GEO(o) : nullptr;
    if (g && mirror.body == g)
        mirror = Mirror{};
    if (g && distort.body == g) {
        list_free(distort.points);
        distort = Distort{};
    }
}

// Writes at most 64 bytes to b, the terminator included; the comma then makes 2 the result.
int help_mirror(char* b) { return std::snprintf(b, 64, "%s", "TL_SPIEG_SEL_PTS"), 2; }
int help_distort(char* b) { return std::snprintf(b, 64, "%s", "TL_ZERR_SEL_PTS"), 2; }
// Fills the slot between the move and end functions in both registrations.
int never_called(void) { return 1; }

}  // namespace

// ---- Mirror ----------------------------------------------------------------------

int pttool_mirror_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    // The line is taken away while its view and place are still known; the reset on the next line
    // forgets them.
    mirror_erase();
    mirror = Mirror{};
    if (selected_count(o) == 0) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    mirror.body = o;
    dm_set_status_text("select. Punkte spiegeln");
    return 1;
}

int pttool_mirror_down(int view, int x, int y, char* msg)
{
    if (!mirror.body)
        return 0;
    // The release changes coordinates along two fixed world axes, so a camera view is refused
    // before any state changes.
    if (camera_view(view)) {
        message(msg, "Nicht bei Perspektiv-Display");
        return 0;
    }
    Vec3 p{};
    if (!dm_screen_to_space(x, y, &p)) {
        message(msg, "Pkt nicht zu erfassen");
        return 0;
    }
    mirror_erase();
    mirror.kept = p;
    mirror.view = view;
    if (ViewRecord* v = view_find(view)) {
        mirror.left = v->origin_x;
        mirror.top = v->origin_y;
        // The last pixel inside the view: origin 100 and width 200 give 299.
        mirror.right = v->origin_x + v->width - 1;
        mirror.bottom = v->origin_y + v->height - 1;
    }
    int fx, fy;
    dm_view_axes(view, &mirror.a1, &mirror.a2, &fx, &fy);
    dm_set_status_text("Spiegel-Achse");
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    // The complement mode is set before the first drawing, as later calls rely on it to take the
    // line away. Only then is drawn set.
    mirror_place(x, y);
    mirror_line();
    mirror.drawn = 1;
    return 1;
}

int pttool_mirror_move(int, int x, int y, char*)
{
    if (!mirror.body || !mirror.drawn)
        return 1;
    Vec3 p{};
    // The old line goes before the position changes. If the position can't be read, the second
    // call below draws the same line again.
    mirror_line();
    if (dm_screen_to_space(x, y, &p))
        mirror_place(x, y);
    mirror_line();
    return 1;
}

int pttool_mirror_up(int, int x, int y, char* msg)
{
    if (!mirror.body)
        return 1;
    mirror_erase();
    GEO_OBJEKT* o = mirror.body;
    // Checked again, because the selection may have changed since the start.
    if (selected_count(o) == 0) {
        message(msg, "Keine Selektieren Punkte");
        return 0;
    }
    Vec3 p{};
    if (dm_screen_to_space(x, y, &p))
        mirror.kept = p;
    // The direction is the one last shown by a press or move; the release updates the position but
    // not the direction.
    const int axis = mirror.vertical ? mirror.a1 : mirror.a2;
    const double v = axis_of(mirror.kept, axis);
    change_selected(o, [axis, v](Vec3 w) {
        // Reflection at v: the axis at 10 takes a coordinate of 4 to 16, and a point on the axis
        // stays. The other two coordinates are untouched.
        set_axis(w, axis, static_cast<float>(2.0 * v - axis_of(w, axis)));
        return w;
    });
    return 1;
}

int pttool_mirror_end(void)
{
    mirror_erase();
    mirror = Mirror{};
    return 1;
}

// Keeps its value after a release, until the next start or end clears it or the line is placed
// anew.
int pttool_mirror_vertical(void) { return mirror.vertical; }

// ---- Distort ---------------------------------------------------------------------

int pttool_distort_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    // Takes away a rectangle still shown and frees the list of an earlier run before a new one is
    // stored.
    pttool_distort_end();
    if (selected_count(o) == 0) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    distort.body = o;
    // The press measures these points; the release asks for the selection anew through
    // change_selected.
    distort.points = geo_get_selected_points(o);
    dm_set_status_text("select. Punkte verzerren");
    return 1;
}

int pttool_distort_down(int view, int x, int y, char* msg)
{
    if (!distort.body)
        return 0;
    if (camera_view(view)) {
        message(msg, "Nicht bei Perspektiv-Display");
        return 0;
    }
    distort_erase();
    GEO_OBJEKT* o = distort.body;
    distort.view = view;
    int fx, fy;
    dm_view_axes(view, &distort.a1, &distort.a2, &fx, &fy);
    // The points' box on the screen, and their range in world coordinates,
    // where the release scales them.
    distort.min_x = distort.min_y = 10000000;
    // The limits begin the wrong way round, so the first point measured sets both ends.
    distort.max_x = distort.max_y = -1000000;
    distort.lo1 = distort.lo2 = 1000000.0f;
    distort.hi1 = distort.hi2 = -1000000.0f;
    const int n = geo_get_point_count(o);
    int measured = 0;
    for (ListNode* l = distort.points; l; l = l->next) {
        const int i = static_cast<int>(l->data);
        if (i < 0 || i >= n)
            continue;
        const Vec3 w = world_point(o, i);
        distort.lo1 = std::min(distort.lo1, axis_of(w, distort.a1));
        distort.hi1 = std::max(distort.hi1, axis_of(w, distort.a1));
        distort.lo2 = std::min(distort.lo2, axis_of(w, distort.a2));
        distort.hi2 = std::max(distort.hi2, axis_of(w, distort.a2));
        int sx, sy;
        if (!view_project_object(&w, view, &sx, &sy))
            continue;
        distort.min_x = std::min(distort.min_x, sx);
        distort.max_x = std::max(distort.max_x, sx);
        distort.min_y = std::min(distort.min_y, sy);
        distort.max_y = std::max(distort.max_y, sy);
        // Counts only points with a place on the screen; without one there is no box to draw or
        // scale by.
        measured++;
    }
    if (measured == 0) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    distort.cx = (distort.min_x + distort.max_x) / 2;
    distort.cy = (distort.min_y + distort.max_y) / 2;
    // The distance has no sign, so the pointer may hold any of the four corners.
    distort.hx = std::abs(x - distort.cx);
    distort.hy = std::abs(y - distort.cy);
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    distort_rect();
    distort.drawn = 1;
    dm_set_status_text("Verzerre mit dem Rechteck");
    return 1;
}

int pttool_distort_move(int, int x, int y, char*)
{
    if (!distort.body || !distort.drawn)
        return 1;
    // Drawn with the old half-sizes first to take it away, then with the new ones.
    distort_rect();
    distort.hx = std::abs(x - distort.cx);
    distort.hy = std::abs(y - distort.cy);
    distort_rect();
    return 1;
}

int pttool_distort_up(int, int x, int y, char*)
{
    if (!distort.body || !distort.drawn)
        return 1;
    distort_erase();
    distort.hx = std::abs(x - distort.cx);
    distort.hy = std::abs(y - distort.cy);
    // The rectangle's width over the width of the points' box. A box from 100 to 199 is 100 wide,
    // and hx = 75 gives 1.5. The added 1 counts both end pixels and keeps the divisor above zero
    // when the box is a single pixel wide.
    const double sx = static_cast<double>(2 * distort.hx) / static_cast<double>(distort.max_x - distort.min_x + 1);
    const double sy = static_cast<double>(2 * distort.hy) / static_cast<double>(distort.max_y - distort.min_y + 1);
    const double c1 = (static_cast<double>(distort.lo1) + distort.hi1) / 2.0;
    const double c2 = (static_cast<double>(distort.lo2) + distort.hi2) / 2.0;
    const int a1 = distort.a1, a2 = distort.a2;
    change_selected(distort.body, [=](Vec3 w) {
        // Scales about the middle of the range, which stays fixed: for 2 to 6 the centre is 4, and
        // factor 1.5 takes 6 to 7 and 2 to 1. The depth axis is not changed.
        set_axis(w, a1, static_cast<float>(c1 + (axis_of(w, a1) - c1) * sx));
        set_axis(w, a2, static_cast<float>(c2 + (axis_of(w, a2) - c2) * sy));
        return w;
    });
    return 1;
}

int pttool_distort_end(void)
{
    distort_erase();
    list_free(distort.points);
    distort = Distort{};
    return 1;
}

// ---- Registration ----------------------------------------------------------------

int pttool_register_tools(void)
{
    // Turned into exactly 1 or 0, because the results are joined bit by bit below.
    int ok = edm_add_bar_tool_set(CLS_GEO_OBJEKT, &k_mirror, pttool_mirror_start, pttool_mirror_down, pttool_mirror_up,
                                  pttool_mirror_move, never_called, pttool_mirror_end, help_mirror)
                 ? 1
                 : 0;
    // With &= the later registrations still run after one has failed; the result is 1 only if all
    // succeed.
    ok &= edm_add_bar_tool_set(CLS_GEO_OBJEKT, &k_distort, pttool_distort_start, pttool_distort_down, pttool_distort_up,
                               pttool_distort_move, never_called, pttool_distort_end, help_distort)
              ? 1
              : 0;
    // One hook serves both tools and clears the state of whichever works on the deleted object.
    ok &= mgr_add_delete_hook(object_deleted) ? 1 : 0;
    return ok;
}
