// The edges and triangles of a triangle body picked point by point: an edge
// deleted or halved, a triangle added or deleted, each confirmed by one
// more click on a picked point.
#include "modeler/edit/ptedit_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "base/vec.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_functions.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/body_shown.h"
#include "modeler/tools/body_window.h"
#include "modeler/views/dm.h"
#include "modeler/tools/prim_requester.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"

namespace ptedit {

// ---- Pickers of edges and triangles --------------------------------------------

Picker edge_pick, tri_pick;

namespace {

// The triangles that contain the listed points (all of them).
bool triangle_has(GEO_OBJEKT* o, int t, const int* pts, int n)
{
    // The order of the corners plays no part: triangle (4, 7, 9) has {9, 4}. A point listed twice
    // is found twice, so {4, 4} matches as well.
    int a, b, c, x;
    if (!drei_get_triangle(o, t, &a, &b, &c, &x))
        return false;
    for (int k = 0; k < n; k++)
        if (pts[k] != a && pts[k] != b && pts[k] != c)
            return false;
    return true;
}

// Gives the lowest index when several triangles share the points, and -1 when none does.
int first_triangle_with(GEO_OBJEKT* o, const int* pts, int n)
{
    const int count = drei_get_triangle_count(o);
    for (int t = 0; t < count; t++)
        if (triangle_has(o, t, pts, n))
            return t;
    return -1;
}

void draw_picked(const Picker& p, int view)
{
    if (!p.body || p.step == 0)
        return;
    TwinWindow* w = view_window(view);
    int32_t *sx = nullptr, *sy = nullptr;
    if (!w || !pts_get_view_arrays(&p.body->points, view, &sx, &sy) || !sx)
        return;
    int32_t x[3], y[3];
    int n = 0;
    // The step is also the number of points picked so far: up to 2 for an edge and 3 for a
    // triangle. The cap keeps the loop within the three-element arrays.
    const int picked = std::min(p.step, 3);
    for (int k = 0; k < picked; k++) {
        int i = p.pts[k];
        // The indices were stored at earlier clicks, so they are checked against the present point
        // count at each drawing. A skipped point leaves no gap: with the middle one of three
        // missing, the line joins the other two.
        if (i < 0 || i >= p.body->points.count || sx[i] == PTS_NOT_PROJECTED)
            continue;
        x[n] = sx[i], y[n] = sy[i], n++;
    }
    if (n == 0)
        return;
    // The colour belongs to the window, which other drawing uses too, so the old one is put back
    // at the end.
    const int keep = tdraw_get_color(w);
    tdraw_set_color(w, shell_settings.marker_colour);
    // One point gets a marker and two a line. Three give two sides only, since the polyline does
    // not return to its first point.
    if (n == 1)
        tdraw_mark_point(w, x[0], y[0], shell_settings.marker_colour);
    else
        tdraw_polyline(w, n, x, y);
    tdraw_set_color(w, keep);
}

}  // namespace

// A view hook receives nothing but the view, so each picker needs a function of its own that names
// its state.
void draw_edge_pick(int view) { draw_picked(edge_pick, view); }
void draw_tri_pick(int view) { draw_picked(tri_pick, view); }

// The hook must be the one the picker was started with. It is removed first, because clearing the
// picker also clears the note that it was added.
void picker_reset(Picker& p, DmViewHook hook)
{
    if (p.hooked)
        dm_remove_view_hook(hook);
    p = Picker{};
}

namespace {

// Resetting first means that changing from one operation to another on the same picker doesn't add
// the hook twice. After a refusal the picker has no body, and a press then returns 0.
int picker_start(Picker& p, DmViewHook hook, GEO_OBJEKT* o, int op, char* msg)
{
    picker_reset(p, hook);
    if (!drei_body(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    p.body = o;
    p.op = op;
    // Keeps the result of the adding, so that the reset removes the hook only if it was added.
    p.hooked = dm_add_view_hook(hook);
    return 1;
}

// Turns every result that isn't a valid point index into -1, so the callers need only test for a
// negative value.
int pick(GEO_OBJEKT* o, int view, int x, int y)
{
    int dist = PTS_PICK_LIMIT;
    int i = geo_pick_point(o, view, x, y, &dist);
    return i >= 0 && i < geo_get_point_count(o) ? i : -1;
}

// Indexed by the picker's step, so the order must match the cases of the release function; the
// last entry belongs to the confirming click.
const char* const k_edge_prompts[3] = {"1.Pkt der Kante anklicken", "2.Pkt der Kante anklicken",
                                       "Zur Bestätigung einen der beiden pkte anklicken"};
const char* const k_tri_prompts[4] = {"1.Pkt des Dreiecks anklicken", "2.Pkt des Dreiecks anklicken",
                                      "3.Pkt des Dreiecks anklicken", "Zur Bestätigung einen der drei pkte anklicken"};

// A press while a picker runs shows the prompt of its step; 0 when none runs.
int picker_down(const Picker& p, const char* const* prompts)
{
    // The prompts come as a bare pointer without a length. The index holds because the release
    // functions keep the step within 0 to 2 for edges and 0 to 3 for triangles.
    if (!p.body)
        return 0;
    dm_set_status_text(prompts[p.step]);
    return 1;
}

// The point under a release for a running picker, or -1 (none runs, or no
// point there).
int picker_point(const Picker& p, int view, int x, int y) { return p.body ? pick(p.body, view, x, y) : -1; }

// After a release: the prompt of the picker's next step, and the views redrawn.
template <size_t N>
int picker_prompt(const Picker& p, const char* const (&prompts)[N])
{
    // N is taken from the array passed in, so the same code bounds the step for the edge and the
    // triangle prompts.
    if (p.step >= 0 && static_cast<size_t>(p.step) < N)
        dm_set_status_text(prompts[p.step]);
    dm_redraw();
    return 1;
}

}  // namespace

}  // namespace ptedit

using namespace ptedit;

// ---- Edge operations ------------------------------------------------------------------

int ptedit_delete_edge(GEO_OBJEKT* o, int a, int b, char* msg)
{
    // The triangles are collected first and deleted in one call, so the indices stay valid during
    // the search. If memory runs out while collecting, the body is still unchanged. An edge that
    // no triangle has counts as success.
    const int pair[2] = {a, b};
    ListNode* gone = nullptr;
    const int n = drei_get_triangle_count(o);
    for (int t = 0; t < n; t++)
        if (triangle_has(o, t, pair, 2) && !list_append(&gone, t)) {
            list_free(gone);
            message(msg, "Kein Speicher");
            return 0;
        }
    if (gone) {
        const int r = drei_delete_triangles(o, gone);
        list_free(gone);
        if (!r) {
            message(msg, "Kein Speicher");
            return 0;
        }
    }
    redraw_body(o);
    return 1;
}

int ptedit_halve_edge(GEO_OBJEKT* o, int a, int b, char* msg)
{
    const int pair[2] = {a, b};
    // Counted before the loop adds triangles, so the new halves are not visited.
    const int n = drei_get_triangle_count(o);
    const int np = geo_get_point_count(o);
    if (a < 0 || b < 0 || a >= np || b >= np || a == b) {
        message(msg, "kante existiert nicht");
        return 0;
    }
    Vec3 pa{}, pb{}, mid{};
    geo_get_point(o, a, &pa);
    geo_get_point(o, b, &pb);
    vec_midpoint(&pa, &pb, &mid);
    // The one new point serves all triangles at the edge, so neighbours stay joined at the middle.
    const int m = geo_add_point(o);
    if (m < 0) {
        message(msg, "Kein Speicher");
        return 0;
    }
    geo_set_point(o, m, &mid);
    for (int t = 0; t < n; t++) {
        if (!triangle_has(o, t, pair, 2))
            continue;
        int v[3], x;
        drei_get_triangle(o, t, &v[0], &v[1], &v[2], &x);
        int k = 0;  // the corner off the edge
        while (k < 3 && (v[k] == a || v[k] == b))
            k++;
        // Reached when every corner is a or b, as in (a, b, a): there is no opposite corner to
        // split from.
        if (k == 3)
            continue;
        // The corners are taken in cyclic order from c, which keeps the turning sense of both
        // halves. Triangle (4, 7, 9) with edge 7-9 gives c = 4, next = 7 and prev = 9; it becomes
        // (4, m, 9) and the added one is (4, 7, m).
        const int c = v[k], next = v[(k + 1) % 3], prev = v[(k + 2) % 3];
        // Read before the triangle is rewritten, so that the added half can be flagged like the
        // one it came from.
        const int flag = drei_get_triangle_flag(o, t);
        drei_set_triangle(o, t, c, m, prev);
        const int added = flag ? drei_add_triangle_flagged(o, c, next, m) : drei_add_triangle(o, c, next, m);
        if (added < 0) {
            message(msg, "Kein Speicher");
            return 0;
        }
    }
    geo_sync_points(o);
    // Only the new point needs projecting, as none of the old ones moved.
    if (in_main_list(o))
        pkl_project_point_in_main_views(0, o, m);
    redraw_body(o);
    return 1;
}

// ---- Edge picker -------------------------------------------------------------------

int ptedit_delete_edge_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    // Deleting and halving share edge_pick and differ only in the operation, so starting one ends
    // the other.
    return picker_start(edge_pick, draw_edge_pick, o, OP_DELETE_EDGE, msg);
}

int ptedit_halve_edge_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    return picker_start(edge_pick, draw_edge_pick, o, OP_HALVE_EDGE, msg);
}

// A press only shows the prompt; the point is taken at the release.
int ptedit_edge_down(int, int, int, char*) { return picker_down(edge_pick, k_edge_prompts); }

int ptedit_edge_move(int, int, int, char*) { return 1; }

int ptedit_edge_up(int view, int x, int y, char* msg)
{
    Picker& p = edge_pick;
    const int i = picker_point(p, view, x, y);
    // A release beside all points changes nothing: step, picked points and prompt stay.
    if (i < 0)
        return 1;
    switch (p.step) {
    case 0:
        p.pts[0] = i;
        p.step = 1;
        break;
    case 1: {
        // The two points must differ and share a triangle. Otherwise the step stays at 1 and the
        // first point is kept, so another second point can be tried.
        const int pair[2] = {p.pts[0], i};
        if (i == p.pts[0] || first_triangle_with(p.body, pair, 2) < 0) {
            treq_message(shell_settings.main_window, "kante existiert nicht");
            break;
        }
        p.pts[1] = i;
        p.step = 2;
        break;
    }
    default: {
        // Set back before the test, so a click on some other point drops the pick without changing
        // the body. The stored points are still read below, and the operation stays set for the
        // next edge.
        p.step = 0;
        if (i != p.pts[0] && i != p.pts[1])
            break;
        const int ok = p.op == OP_HALVE_EDGE ? ptedit_halve_edge(p.body, p.pts[0], p.pts[1], msg)
                                             : ptedit_delete_edge(p.body, p.pts[0], p.pts[1], msg);
        if (!ok)
            treq_message(shell_settings.main_window, msg);
        break;
    }
    }
    return picker_prompt(p, k_edge_prompts);
}

int ptedit_edge_end(void)
{
    picker_reset(edge_pick, draw_edge_pick);
    return 1;
}

int ptedit_edge_step(void) { return edge_pick.step; }

// ---- Triangle picker ---------------------------------------------------------------

int ptedit_new_triangle_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    return picker_start(tri_pick, draw_tri_pick, o, OP_NEW_TRIANGLE, msg);
}

int ptedit_delete_triangle_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    return picker_start(tri_pick, draw_tri_pick, o, OP_DELETE_TRIANGLE, msg);
}

int ptedit_triangle_down(int, int, int, char*) { return picker_down(tri_pick, k_tri_prompts); }

int ptedit_triangle_move(int, int, int, char*) { return 1; }

int ptedit_triangle_up(int view, int x, int y, char* msg)
{
    Picker& p = tri_pick;
    const int i = picker_point(p, view, x, y);
    if (i < 0)
        return 1;
    switch (p.step) {
    case 0:
        p.pts[0] = i;
        p.step = 1;
        break;
    case 1: {
        const int pair[2] = {p.pts[0], i};
        if (i == p.pts[0]) {
            treq_message(shell_settings.main_window, "3 verschiedene Pkte auswaehlen !!");
            break;
        }
        // A new triangle may join points that have no edge yet, so only deletion asks for a
        // triangle with both.
        if (p.op == OP_DELETE_TRIANGLE && first_triangle_with(p.body, pair, 2) < 0) {
            treq_message(shell_settings.main_window, "kante existiert nicht");
            break;
        }
        p.pts[1] = i;
        p.step = 2;
        break;
    }
    case 2: {
        if (i == p.pts[0] || i == p.pts[1]) {
            treq_message(shell_settings.main_window, "3 verschiedene Pkte auswaehlen !!");
            break;
        }
        const int three[3] = {p.pts[0], p.pts[1], i};
        // One search serves both operations with opposite demands: a new triangle must not be
        // there yet, whatever its corner order, and one to delete must be.
        const int t = first_triangle_with(p.body, three, 3);
        if (p.op == OP_NEW_TRIANGLE && t >= 0) {
            treq_message(shell_settings.main_window, "Dreieck existiert bereits");
            break;
        }
        if (p.op == OP_DELETE_TRIANGLE && t < 0) {
            treq_message(shell_settings.main_window, "Dreieck existiert nicht");
            break;
        }
        p.pts[2] = i;
        p.step = 3;
        break;
    }
    default: {
        // As with edges, the round ends here whether or not the click confirms, and the next one
        // begins with a first point.
        p.step = 0;
        if (i != p.pts[0] && i != p.pts[1] && i != p.pts[2])
            break;
        if (p.op == OP_NEW_TRIANGLE) {
            // The corners go in as they were clicked, so the order of the clicks sets the order in
            // the triangle.
            if (drei_add_triangle(p.body, p.pts[0], p.pts[1], p.pts[2]) < 0) {
                message(msg, "Kein Speicher");
                treq_message(shell_settings.main_window, msg);
            }
        } else {
            // Searched anew, because the index found at the third click was not kept; if the
            // triangle has gone since, nothing is deleted.
            const int t = first_triangle_with(p.body, p.pts, 3);
            if (t >= 0)
                drei_delete_triangle(p.body, t);
        }
        redraw_body(p.body);
        break;
    }
    }
    return picker_prompt(p, k_tri_prompts);
}

int ptedit_triangle_end(void)
{
    picker_reset(tri_pick, draw_tri_pick);
    return 1;
}

int ptedit_triangle_step(void) { return tri_pick.step; }
