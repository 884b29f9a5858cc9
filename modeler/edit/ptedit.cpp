// The point-editing tools of triangle bodies in the edit mode's object tool
// bar, and the TOOL-Manager's "Zeige-Textur" and "Körper bearb.".
#include "modeler/edit/ptedit.h"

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
#include "objects/drei_objekt.h"
#include "objects/pkl.h"
#include "objects/services.h"
#include "objects/tool_regs.h"
#include "geometry/body_functions.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/body_shown.h"
#include "modeler/tools/body_window.h"
#include "modeler/views/dm.h"
#include "modeler/tools/prim_requester.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"

namespace {

void message(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, PTEDIT_MSG_SIZE, "%s", text);
}

const char* ask_name_default(const char* prompt, const char* proposal)
{
    return treq_ask_string(shell_settings.main_window, prompt, proposal);
}

const char* binding_text(intptr_t data)
{
    auto* mb = reinterpret_cast<MaterialBinding*>(data);
    return mb ? mb->group.name : "";
}

ListNode* choose_bindings_default(ListNode* bindings)
{
    return treq_select_from_list(shell_settings.main_window, bindings, -1, -1, -1, -1, "Textur", 1, binding_text,
                                 nullptr);
}

void notice_default(const char* text) { treq_message(shell_settings.main_window, text); }

float axis_of(const Vec3* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }
void set_axis(Vec3* v, int axis, float value) { (axis == 0 ? v->x : axis == 1 ? v->y : v->z) = value; }

bool in_main_list(GEO_OBJEKT* o) { return o && pkl_contains(pkl_main_id, o); }

// After a change of a body's points or triangles: its views are drawn anew
// when it is shown in the main plot-body list.
void redraw_body(GEO_OBJEKT* o)
{
    if (!in_main_list(o))
        return;
    svc_view_invalidate_object_caches(&o->points);
    geo_sync_points(o);
    svc_dm_redraw();
}

TwinWindow* view_window(int view)
{
    ViewRecord* v = svc_view_find(view);
    return v && v->window ? v->window : dm.window;
}

void draw_mode(int view, int mode)
{
    if (TwinWindow* w = view_window(view))
        dm_set_draw_mode(w, mode);
}

bool has_selected(GEO_OBJEKT* o)
{
    PointSet* s = geo_get_point_set(o);
    return s && s->selection && pts_get_selected_count(s) > 0;
}

bool is_selected(const PointSet* s, int i) { return s->selection && bits_test(s->selection, i); }

// The triangles that contain the listed points (all of them).
bool triangle_has(GEO_OBJEKT* o, int t, const int* pts, int n)
{
    int a, b, c, x;
    if (!drei_get_triangle(o, t, &a, &b, &c, &x))
        return false;
    for (int k = 0; k < n; k++)
        if (pts[k] != a && pts[k] != b && pts[k] != c)
            return false;
    return true;
}

int first_triangle_with(GEO_OBJEKT* o, const int* pts, int n)
{
    const int count = drei_get_triangle_count(o);
    for (int t = 0; t < count; t++)
        if (triangle_has(o, t, pts, n))
            return t;
    return -1;
}

int help_into(char* buffer, const char* id)
{
    std::snprintf(buffer, 64, "%s", id);
    return 2;
}

// ---- Tool pictures: 20 x 20 cells drawn with rectangles and polylines ------------

// Extrude: a square and its raised copy joined at the corners.
const int16_t k_extrude_words[] = {0,  1, 5, 3, 12, 11, 12, 11, 17, 3, 17, 3, 12, 0, 1, 5, 8,  4,  16, 4,
                                   16, 9, 8, 9, 8,  4,  0,  1,  2,  3, 12, 8, 4,  0, 1, 2, 11, 12, 16, 4};
const TwinPictureDescription k_extrude{20, 20, 4, static_cast<int16_t>(sizeof k_extrude_words / 2), k_extrude_words};
// Melt: points drawn together into one.
const int16_t k_melt_words[] = {1, 1,  9, 9, 11, 11, 0, 1,  2, 3,  3, 8, 8, 0,  1,  2,  16,
                                3, 12, 8, 0, 1,  2,  3, 16, 8, 12, 0, 1, 2, 16, 16, 12, 12};
const TwinPictureDescription k_melt{20, 20, 5, static_cast<int16_t>(sizeof k_melt_words / 2), k_melt_words};
// Delete an edge: a triangle with a crossed side.
const int16_t k_del_edge_words[] = {0, 1,  4, 3,  16, 10, 3, 17, 16, 3,  16, 0, 1,
                                    2, 11, 6, 17, 12, 0,  1, 2,  11, 12, 17, 6};
const TwinPictureDescription k_del_edge{20, 20, 3, static_cast<int16_t>(sizeof k_del_edge_words / 2), k_del_edge_words};
// Halve an edge: a triangle with a marked middle and a new line to it.
const int16_t k_half_edge_words[] = {0, 1, 4, 3, 16, 10, 3, 17, 16, 3, 16, 0, 1, 2, 10, 3, 10, 16, 1, 1, 9, 15, 11, 17};
const TwinPictureDescription k_half_edge{20, 20, 3, static_cast<int16_t>(sizeof k_half_edge_words / 2),
                                         k_half_edge_words};
// New triangle: an outline with a plus sign.
const int16_t k_new_tri_words[] = {0, 1, 4, 2, 16, 9, 4, 16, 16, 2, 16, 1, 1, 12, 3, 18, 4, 1, 1, 14, 1, 16, 6};
const TwinPictureDescription k_new_tri{20, 20, 3, static_cast<int16_t>(sizeof k_new_tri_words / 2), k_new_tri_words};
// Delete a triangle: an outline with a minus sign.
const int16_t k_del_tri_words[] = {0, 1, 4, 2, 16, 9, 4, 16, 16, 2, 16, 1, 1, 12, 3, 18, 4};
const TwinPictureDescription k_del_tri{20, 20, 2, static_cast<int16_t>(sizeof k_del_tri_words / 2), k_del_tri_words};
// Turn triangles: a triangle and a bent arrow.
const int16_t k_turn_words[] = {0,  1,  4,  3,  14, 9,  3, 15, 14, 3,  14, 0,  1,  4,  12, 17,
                                17, 17, 17, 12, 15, 10, 0, 1,  3,  15, 12, 17, 12, 19, 14};
const TwinPictureDescription k_turn{20, 20, 3, static_cast<int16_t>(sizeof k_turn_words / 2), k_turn_words};
// Body functions: a list of three rows with a frame.
const int16_t k_funcs_words[] = {0, 1,  5, 2, 2, 17, 2, 17, 17, 2, 17, 2, 2,  1,  1, 5,
                                 5, 14, 6, 1, 1, 5,  9, 14, 10, 1, 1,  5, 13, 14, 14};
const TwinPictureDescription k_funcs{20, 20, 4, static_cast<int16_t>(sizeof k_funcs_words / 2), k_funcs_words};

// ---- "KP_FUNCS" ------------------------------------------------------------------

void body_window_gone(void) {}

// ---- Extrusion -------------------------------------------------------------------

struct Extrusion {
    GEO_OBJEKT* body = nullptr;
    std::vector<int32_t> map;  // old point -> its newest copy
    // The recorded edges (from, to); they follow the rim after each press.
    std::vector<std::pair<int32_t, int32_t>> edges;
    int first_edge_triangle = -1;  // the first triangle that gave an edge
    int first_added = 0;           // the triangle count at the start
    int dragging = 0;
    int view = 0;
    int a1 = 0, a2 = 1;
    Vec3 last{};
    int hooked = 0;
};
Extrusion ex;

void draw_added_triangles(int view)
{
    GEO_OBJEKT* o = ex.body;
    if (!o)
        return;
    const int n = drei_get_triangle_count(o);
    if (n <= ex.first_added)
        return;
    TwinWindow* w = view_window(view);
    int32_t *sx = nullptr, *sy = nullptr;
    if (!w || !pts_get_view_arrays(&o->points, view, &sx, &sy) || !sx)
        return;
    std::vector<int32_t> triples;
    for (int t = ex.first_added; t < n; t++) {
        int a, b, c, x;
        drei_get_triangle(o, t, &a, &b, &c, &x);
        if (sx[a] == PTS_NOT_PROJECTED || sx[b] == PTS_NOT_PROJECTED || sx[c] == PTS_NOT_PROJECTED)
            continue;
        triples.insert(triples.end(), {a, b, c});
    }
    if (!triples.empty())
        tdraw_triangles_indexed(w, static_cast<int>(triples.size() / 3), triples.data(), sx, sy);
}

void extrusion_forget()
{
    if (ex.hooked)
        svc_dm_remove_view_hook(draw_added_triangles);
    ex = Extrusion{};
}

void draw_selection(GEO_OBJEKT* o, int view)
{
    if (view_window(view))
        geo_draw_selection(o, view);
}

// ---- Melting ---------------------------------------------------------------------

struct Melting {
    GEO_OBJEKT* body = nullptr;
    Vec3 centre{}, start{}, end{};
    int view = 0, a1 = 0, a2 = 1;
    int drawn = 0;  // the line is on the screen
};
Melting melt;

void melt_line(int view)
{
    TwinWindow* w = view_window(view);
    int x0, y0, x1, y1;
    if (!w || !svc_view_project_object(&melt.start, view, &x0, &y0) ||
        !svc_view_project_object(&melt.end, view, &x1, &y1))
        return;
    tdraw_line(w, x0, y0, x1, y1);
}

void melt_erase()
{
    if (melt.drawn) {
        melt_line(melt.view);
        draw_mode(melt.view, TDRAW_MODE_NORMAL);
        melt.drawn = 0;
    }
}

// ---- Pickers of edges and triangles --------------------------------------------

enum PickOp { OP_DELETE_EDGE, OP_HALVE_EDGE, OP_NEW_TRIANGLE, OP_DELETE_TRIANGLE };

struct Picker {
    GEO_OBJEKT* body = nullptr;
    int op = OP_DELETE_EDGE;
    int step = 0;
    int pts[3] = {-1, -1, -1};
    int hooked = 0;
};
Picker edge_pick, tri_pick;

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
    const int picked = std::min(p.step, 3);
    for (int k = 0; k < picked; k++) {
        int i = p.pts[k];
        if (i < 0 || i >= p.body->points.count || sx[i] == PTS_NOT_PROJECTED)
            continue;
        x[n] = sx[i], y[n] = sy[i], n++;
    }
    if (n == 0)
        return;
    const int keep = tdraw_get_color(w);
    tdraw_set_color(w, shell_settings.marker_colour);
    if (n == 1)
        tdraw_mark_point(w, x[0], y[0], shell_settings.marker_colour);
    else
        tdraw_polyline(w, n, x, y);
    tdraw_set_color(w, keep);
}

void draw_edge_pick(int view) { draw_picked(edge_pick, view); }
void draw_tri_pick(int view) { draw_picked(tri_pick, view); }

void picker_reset(Picker& p, DmViewHook hook)
{
    if (p.hooked)
        svc_dm_remove_view_hook(hook);
    p = Picker{};
}

int picker_start(Picker& p, DmViewHook hook, GEO_OBJEKT* o, int op, char* msg)
{
    picker_reset(p, hook);
    if (!drei_body(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    p.body = o;
    p.op = op;
    p.hooked = svc_dm_add_view_hook(hook);
    return 1;
}

int pick(GEO_OBJEKT* o, int view, int x, int y)
{
    int dist = PTS_PICK_LIMIT;
    int i = geo_pick_point(o, view, x, y, &dist);
    return i >= 0 && i < geo_get_point_count(o) ? i : -1;
}

const char* const k_edge_prompts[3] = {"1.Pkt der Kante anklicken", "2.Pkt der Kante anklicken",
                                       "Zur Bestätigung einen der beiden pkte anklicken"};
const char* const k_tri_prompts[4] = {"1.Pkt des Dreiecks anklicken", "2.Pkt des Dreiecks anklicken",
                                      "3.Pkt des Dreiecks anklicken", "Zur Bestätigung einen der drei pkte anklicken"};

// ---- Texture bindings -------------------------------------------------------------

ListNode* texture_bindings(GEO_OBJEKT* o)
{
    DREI_OBJEKT* d = drei_body(o);
    ListNode* out = nullptr;
    if (!d)
        return nullptr;
    for (ListNode* n = d->bindings; n; n = n->next) {
        auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb && mb->kind == BINDING_TEXTURE && !list_append(&out, n->data)) {
            list_free(out);
            return nullptr;
        }
    }
    return out;
}

// ---- TOOL-Manager callbacks ------------------------------------------------------

void no_help(TwinWindow*) {}
intptr_t accept(void) { return 1; }

GEO_OBJEKT* first_of(ListNode* list) { return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr; }

int show_tex_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    return ptedit_show_textures_check(o ? GEO(o) : nullptr, msg);
}
int show_tex_run(ListNode* list, intptr_t, char* msg) { return ptedit_show_textures(first_of(list), msg); }
int edit_body_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (o && obj_is_a(o, CLS_DREI_OBJEKT))
        return 1;
    message(msg, "Nicht geklappt");
    return 0;
}
int edit_body_run(ListNode* list, intptr_t, char* msg) { return ptedit_edit_body(first_of(list), msg); }

// The edit mode gives up an object: an open body-functions window on it
// shows its bodies anew.
void released(GEO_OBJEKT* o)
{
    if (o && o == body_window_object())
        body_window_refresh();
}

// A body deleted while a tool works on it: the tool lets go of it.
void body_deleted(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = o ? GEO(o) : nullptr;
    if (!g)
        return;
    if (ex.body == g) {
        if (ex.hooked)
            svc_dm_remove_view_hook(draw_added_triangles);
        ex = Extrusion{};
    }
    if (melt.body == g)
        melt = Melting{};
    if (edge_pick.body == g)
        picker_reset(edge_pick, draw_edge_pick);
    if (tri_pick.body == g)
        picker_reset(tri_pick, draw_tri_pick);
}

int help_funcs(char* b) { return help_into(b, "KP_FUNCS"); }
int help_extrude(char* b) { return help_into(b, "TL_DREI_DBL_SEL_PTS"); }
int help_melt(char* b) { return help_into(b, "TL_SCHMELZ_DREI"); }
int help_del_edge(char* b) { return help_into(b, "TL_DELKANT"); }
int help_half_edge(char* b) { return help_into(b, "TL_HALBKANT"); }
int help_new_tri(char* b) { return help_into(b, "TL_NEWDREI"); }
int help_del_tri(char* b) { return help_into(b, "TL_DELDREI"); }
int help_turn(char* b) { return help_into(b, "TL_DREI_UMDREH"); }
int never_called(void) { return 1; }

}  // namespace

const char* (*ptedit_ask_name)(const char* prompt, const char* proposal) = ask_name_default;
ListNode* (*ptedit_choose_bindings)(ListNode* bindings) = choose_bindings_default;
void (*ptedit_notice)(const char* text) = notice_default;

// ---- "KP_FUNCS" ------------------------------------------------------------------

int ptedit_body_functions(GEO_OBJEKT* o, char* msg)
{
    GEO_OBJEKT* shown = body_window_object();
    if (shown && shown == o) {
        body_window_refresh();
        return 1;
    }
    // Open for another body: the window follows the body the user works on.
    body_window_set_close_callback(body_window_gone);
    if (!body_window_show(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    return 1;
}

// ---- Turning ---------------------------------------------------------------------

int ptedit_turn_selected(GEO_OBJEKT* o, char* msg)
{
    PointSet* s = geo_get_point_set(o);
    if (!s || !drei_body(o) || !has_selected(o))
        return 1;
    if (!s->selection) {
        message(msg, "Kein Speicher");
        return 0;
    }
    const int n = drei_get_triangle_count(o);
    for (int t = 0; t < n; t++) {
        int a, b, c, x;
        drei_get_triangle(o, t, &a, &b, &c, &x);
        if (is_selected(s, a) && is_selected(s, b) && is_selected(s, c))
            drei_set_triangle(o, t, a, c, b);
    }
    redraw_body(o);
    return 1;
}

// ---- Extrusion -------------------------------------------------------------------

int ptedit_extrude_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    extrusion_forget();
    PointSet* s = geo_get_point_set(o);
    if (!drei_body(o) || !s || !has_selected(o)) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    const int sel = pts_get_selected_count(s);
    const int n = s->count;
    try {
        ex.map.resize(static_cast<size_t>(n) + 30 * static_cast<size_t>(sel));
        for (size_t i = 0; i < ex.map.size(); i++)
            ex.map[i] = static_cast<int32_t>(i);
        ex.edges.reserve(10 * static_cast<size_t>(sel));
        // Every edge between two selected points, once per unordered pair,
        // in the vertex order of the first triangle that has it.
        std::set<std::pair<int32_t, int32_t>> seen;
        const int tc = drei_get_triangle_count(o);
        for (int t = 0; t < tc; t++) {
            int v[3], x;
            drei_get_triangle(o, t, &v[0], &v[1], &v[2], &x);
            for (int k = 0; k < 3; k++) {
                const int a = v[k], b = v[(k + 1) % 3];
                if (!is_selected(s, a) || !is_selected(s, b) || a == b)
                    continue;
                if (!seen.insert({std::min(a, b), std::max(a, b)}).second)
                    continue;
                ex.edges.push_back({a, b});
                if (ex.first_edge_triangle < 0)
                    ex.first_edge_triangle = t;
            }
        }
    } catch (const std::bad_alloc&) {
        extrusion_forget();
        message(msg, "Kein Speicher");
        return 0;
    }
    ex.body = o;
    ex.first_added = drei_get_triangle_count(o);
    ex.hooked = svc_dm_add_view_hook(draw_added_triangles);
    return 1;
}

int ptedit_extrude_down(int view, int x, int y, char* msg)
{
    if (!ex.body)
        return 0;
    if (ex.dragging)
        return 1;
    GEO_OBJEKT* o = ex.body;
    Vec3 p{};
    if (!svc_dm_screen_to_space(x, y, &p)) {
        message(msg, "Pkt nicht zu erfassen");
        return 0;
    }
    ListNode* sel = geo_get_selected_points(o);
    const int s = list_count(sel);
    if (s == 0) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    const int n = geo_get_point_count(o);
    std::vector<int32_t> copies;
    try {
        if (ex.map.size() < static_cast<size_t>(n) + static_cast<size_t>(s)) {
            const size_t old = ex.map.size();
            ex.map.resize(static_cast<size_t>(n) + 30 * static_cast<size_t>(s));
            for (size_t i = old; i < ex.map.size(); i++)
                ex.map[i] = static_cast<int32_t>(i);
        }
        copies.reserve(static_cast<size_t>(s));
    } catch (const std::bad_alloc&) {
        list_free(sel);
        message(msg, "Kein Speicher");
        return 0;
    }
    if (!geo_set_point_count(o, n + s)) {
        list_free(sel);
        message(msg, "Kein Speicher");
        return 0;
    }
    int k = n;
    for (ListNode* l = sel; l; l = l->next, k++) {
        const int i = static_cast<int>(l->data);
        Vec3 q{};
        geo_get_point(o, i, &q);
        geo_set_point(o, k, &q);
        ex.map[static_cast<size_t>(i)] = k;
        copies.push_back(k);
    }
    if (in_main_list(o))
        pkl_project_points_in_main_views(0, o, nullptr, n, s);
    // Two wall triangles per recorded edge; the edge then runs along the copies.
    for (auto& e : ex.edges) {
        const int a = e.first, b = e.second;
        const int a2 = ex.map[static_cast<size_t>(a)], b2 = ex.map[static_cast<size_t>(b)];
        if (drei_add_triangle(o, a, b, b2) < 0 || drei_add_triangle(o, a, b2, a2) < 0) {
            list_free(sel);
            message(msg, "Kein Speicher");
            return 0;
        }
        e = {a2, b2};
    }
    geo_deselect_point_list(o, sel);
    list_free(sel);
    for (int32_t c : copies)
        geo_select_point(o, c);
    ex.last = p;
    ex.view = view;
    int fx, fy;
    svc_dm_view_axes(view, &ex.a1, &ex.a2, &fx, &fy);
    svc_dm_set_status_text("Bewege Punkte");
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    ex.dragging = 1;
    return 1;
}

int ptedit_extrude_move(int view, int x, int y, char*)
{
    if (!ex.body || !ex.dragging)
        return 1;
    Vec3 q{};
    if (!svc_dm_screen_to_space(x, y, &q))
        return 1;
    GEO_OBJEKT* o = ex.body;
    draw_selection(o, view);
    Vec3 d = {q.x - ex.last.x, q.y - ex.last.y, q.z - ex.last.z};
    geo_vector_to_object(o, &d);
    geo_transform_points(o, &d);
    ex.last = q;
    if (view_window(view))
        geo_refresh_in_view(o, view);
    draw_selection(o, view);
    return 1;
}

int ptedit_extrude_up(int view, int, int, char*)
{
    if (!ex.body)
        return 1;
    draw_mode(view, TDRAW_MODE_NORMAL);
    ex.dragging = 0;
    svc_view_invalidate_object_caches(&ex.body->points);
    if (view_window(view))
        draw_added_triangles(view);
    redraw_body(ex.body);
    return 1;
}

int ptedit_extrude_end(void)
{
    GEO_OBJEKT* o = ex.body;
    if (ex.hooked)
        svc_dm_remove_view_hook(draw_added_triangles);
    ex.hooked = 0;
    if (ex.dragging && o)
        draw_mode(ex.view, TDRAW_MODE_NORMAL);
    const int last = o ? drei_get_triangle_count(o) - 1 : -1;
    if (o && last >= ex.first_added && ex.first_edge_triangle >= 0) {
        // The walls take the orientation of the triangle their first edge
        // came from.
        RangeList both[5] = {ex.first_edge_triangle, ex.first_edge_triangle, ex.first_added, last, -1};
        body_orient_shown(o, last - ex.first_added + 2, both, 0);
        char name[DREI_GROUP_NAME_LEN];
        obj_get_name(OBJ(o), name);
        name[OBJ_NAME_LEN - 1] = '\0';
        body_unique_name(o, name);
        const char* given = ptedit_ask_name("Name", name);
        if (given && *given) {
            auto* ranges = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
            if (ranges) {
                ranges[0] = ex.first_added, ranges[1] = last, ranges[2] = -1;
                if (!drei_add_point_group(o, given, last - ex.first_added + 1, ranges))
                    std::free(ranges);
            }
        }
        redraw_body(o);
    }
    ex = Extrusion{};
    return 1;
}

// ---- Melting ---------------------------------------------------------------------

int ptedit_melt_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    melt_erase();
    melt = Melting{};
    if (!drei_body(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    melt.body = o;
    Vec3 mn{}, mx{};
    geo_get_bounds(o, &mn, &mx);
    vec_midpoint(&mn, &mx, &melt.centre);
    geo_point_to_world(o, &melt.centre);
    svc_dm_set_status_text("Punkte schmelzen");
    return 1;
}

int ptedit_melt_down(int view, int x, int y, char* msg)
{
    if (!melt.body)
        return 0;
    Vec3 p{};
    if (!svc_dm_screen_to_space(x, y, &p)) {
        message(msg, "Pkt nicht zu erfassen");
        return 0;
    }
    melt_erase();
    svc_dm_set_status_text("Schmelz-Bereich");
    int fx, fy;
    svc_dm_view_axes(view, &melt.a1, &melt.a2, &fx, &fy);
    melt.view = view;
    melt.start = melt.centre;
    set_axis(&melt.start, melt.a1, axis_of(&p, melt.a1));
    set_axis(&melt.start, melt.a2, axis_of(&p, melt.a2));
    melt.end = melt.start;
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    melt_line(view);
    melt.drawn = 1;
    return 1;
}

int ptedit_melt_move(int view, int x, int y, char*)
{
    if (!melt.body || !melt.drawn)
        return 1;
    Vec3 q{};
    if (!svc_dm_screen_to_space(x, y, &q))
        return 1;
    melt_line(view);
    set_axis(&melt.end, melt.a1, axis_of(&q, melt.a1));
    set_axis(&melt.end, melt.a2, axis_of(&q, melt.a2));
    melt_line(view);
    return 1;
}

int ptedit_melt_up(int, int, int, char* msg)
{
    if (!melt.body || !melt.drawn)
        return 1;
    melt_erase();
    Vec3 span = melt.end;
    vec_sub(&span, &melt.start);
    const float radius = static_cast<float>(vec_length(&span));
    GEO_OBJEKT* o = melt.body;
    const int n = geo_get_point_count(o);
    if (n >= 2 && drei_melt_points(o, radius, 0, n - 1, 1) == -1) {
        message(msg, "Kein Speicher");
        return 0;
    }
    redraw_body(o);
    return 1;
}

int ptedit_melt_end(void)
{
    melt_erase();
    melt = Melting{};
    return 1;
}

// ---- Edge operations ------------------------------------------------------------------

int ptedit_delete_edge(GEO_OBJEKT* o, int a, int b, char* msg)
{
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
        if (k == 3)
            continue;
        const int c = v[k], next = v[(k + 1) % 3], prev = v[(k + 2) % 3];
        const int flag = drei_get_triangle_flag(o, t);
        drei_set_triangle(o, t, c, m, prev);
        const int added = flag ? drei_add_triangle_flagged(o, c, next, m) : drei_add_triangle(o, c, next, m);
        if (added < 0) {
            message(msg, "Kein Speicher");
            return 0;
        }
    }
    geo_sync_points(o);
    if (in_main_list(o))
        pkl_project_point_in_main_views(0, o, m);
    redraw_body(o);
    return 1;
}

// ---- Edge picker -------------------------------------------------------------------

int ptedit_delete_edge_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    return picker_start(edge_pick, draw_edge_pick, o, OP_DELETE_EDGE, msg);
}

int ptedit_halve_edge_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    return picker_start(edge_pick, draw_edge_pick, o, OP_HALVE_EDGE, msg);
}

int ptedit_edge_down(int, int, int, char*)
{
    if (!edge_pick.body)
        return 0;
    svc_dm_set_status_text(k_edge_prompts[edge_pick.step]);
    return 1;
}

int ptedit_edge_move(int, int, int, char*) { return 1; }

int ptedit_edge_up(int view, int x, int y, char* msg)
{
    Picker& p = edge_pick;
    if (!p.body)
        return 1;
    const int i = pick(p.body, view, x, y);
    if (i < 0)
        return 1;
    switch (p.step) {
    case 0:
        p.pts[0] = i;
        p.step = 1;
        break;
    case 1: {
        const int pair[2] = {p.pts[0], i};
        if (i == p.pts[0] || first_triangle_with(p.body, pair, 2) < 0) {
            ptedit_notice("kante existiert nicht");
            break;
        }
        p.pts[1] = i;
        p.step = 2;
        break;
    }
    default: {
        p.step = 0;
        if (i != p.pts[0] && i != p.pts[1])
            break;
        const int ok = p.op == OP_HALVE_EDGE ? ptedit_halve_edge(p.body, p.pts[0], p.pts[1], msg)
                                             : ptedit_delete_edge(p.body, p.pts[0], p.pts[1], msg);
        if (!ok)
            ptedit_notice(msg);
        break;
    }
    }
    if (p.step < 3)
        svc_dm_set_status_text(k_edge_prompts[p.step]);
    svc_dm_redraw();
    return 1;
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

int ptedit_triangle_down(int, int, int, char*)
{
    if (!tri_pick.body)
        return 0;
    svc_dm_set_status_text(k_tri_prompts[tri_pick.step]);
    return 1;
}

int ptedit_triangle_move(int, int, int, char*) { return 1; }

int ptedit_triangle_up(int view, int x, int y, char* msg)
{
    Picker& p = tri_pick;
    if (!p.body)
        return 1;
    const int i = pick(p.body, view, x, y);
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
            ptedit_notice("3 verschiedene Pkte auswaehlen !!");
            break;
        }
        if (p.op == OP_DELETE_TRIANGLE && first_triangle_with(p.body, pair, 2) < 0) {
            ptedit_notice("kante existiert nicht");
            break;
        }
        p.pts[1] = i;
        p.step = 2;
        break;
    }
    case 2: {
        if (i == p.pts[0] || i == p.pts[1]) {
            ptedit_notice("3 verschiedene Pkte auswaehlen !!");
            break;
        }
        const int three[3] = {p.pts[0], p.pts[1], i};
        const int t = first_triangle_with(p.body, three, 3);
        if (p.op == OP_NEW_TRIANGLE && t >= 0) {
            ptedit_notice("Dreieck existiert bereits");
            break;
        }
        if (p.op == OP_DELETE_TRIANGLE && t < 0) {
            ptedit_notice("Dreieck existiert nicht");
            break;
        }
        p.pts[2] = i;
        p.step = 3;
        break;
    }
    default: {
        p.step = 0;
        if (i != p.pts[0] && i != p.pts[1] && i != p.pts[2])
            break;
        if (p.op == OP_NEW_TRIANGLE) {
            if (drei_add_triangle(p.body, p.pts[0], p.pts[1], p.pts[2]) < 0) {
                message(msg, "Kein Speicher");
                ptedit_notice(msg);
            }
        } else {
            const int t = first_triangle_with(p.body, p.pts, 3);
            if (t >= 0)
                drei_delete_triangle(p.body, t);
        }
        redraw_body(p.body);
        break;
    }
    }
    svc_dm_set_status_text(k_tri_prompts[p.step]);
    svc_dm_redraw();
    return 1;
}

int ptedit_triangle_end(void)
{
    picker_reset(tri_pick, draw_tri_pick);
    return 1;
}

int ptedit_triangle_step(void) { return tri_pick.step; }

// ---- TOOL-Manager tools ------------------------------------------------------------

int ptedit_show_textures_check(GEO_OBJEKT* o, char* msg)
{
    DREI_OBJEKT* d = drei_body(o);
    if (d) {
        for (ListNode* n = d->bindings; n; n = n->next) {
            auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
            if (mb && mb->kind == BINDING_TEXTURE)
                return 1;
        }
    }
    char name[OBJ_NAME_LEN] = "";
    if (o)
        obj_get_name(OBJ(o), name);
    if (msg)
        std::snprintf(msg, PTEDIT_MSG_SIZE, "%s hat noch keine Texturen", name);
    return 0;
}

int ptedit_show_textures(GEO_OBJEKT* o, char* msg)
{
    if (!ptedit_show_textures_check(o, msg))
        return 0;
    ListNode* all = texture_bindings(o);
    if (!all) {
        message(msg, "Kein Speicher");
        return 0;
    }
    ListNode* chosen = ptedit_choose_bindings(all);
    list_free(all);
    if (chosen && in_main_list(o)) {
        for (ListNode* n = chosen; n; n = n->next) {
            auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
            GEO_OBJEKT* txo = mb && mb->texture_object ? GEO(mb->texture_object) : nullptr;
            if (!txo)
                continue;
            if (!pkl_contains(pkl_main_id, txo))
                pkl_add_object(pkl_main_id, txo);
            pkl_move_to_front(pkl_main_id, txo);
        }
        svc_dm_redraw();
    }
    list_free(chosen);
    return 1;
}

int ptedit_edit_body(GEO_OBJEKT* o, char* msg)
{
    if (!drei_body(o)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    edm_set_object(o);
    return ptedit_body_functions(o, msg);
}

// ---- Registration ----------------------------------------------------------------

int ptedit_register_tools(void)
{
    int ok = 1;
    ok &= edm_add_bar_tool(CLS_DREI_OBJEKT, &k_funcs, ptedit_body_functions, help_funcs);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_extrude, ptedit_extrude_start, ptedit_extrude_down,
                               ptedit_extrude_up, ptedit_extrude_move, never_called, ptedit_extrude_end, help_extrude);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_melt, ptedit_melt_start, ptedit_melt_down, ptedit_melt_up,
                               ptedit_melt_move, never_called, ptedit_melt_end, help_melt);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_del_edge, ptedit_delete_edge_start, ptedit_edge_down, ptedit_edge_up,
                               ptedit_edge_move, never_called, ptedit_edge_end, help_del_edge);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_half_edge, ptedit_halve_edge_start, ptedit_edge_down, ptedit_edge_up,
                               ptedit_edge_move, never_called, ptedit_edge_end, help_half_edge);
    ok &=
        edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_new_tri, ptedit_new_triangle_start, ptedit_triangle_down,
                             ptedit_triangle_up, ptedit_triangle_move, never_called, ptedit_triangle_end, help_new_tri);
    ok &=
        edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_del_tri, ptedit_delete_triangle_start, ptedit_triangle_down,
                             ptedit_triangle_up, ptedit_triangle_move, never_called, ptedit_triangle_end, help_del_tri);
    ok &= edm_add_bar_tool(CLS_DREI_OBJEKT, &k_turn, ptedit_turn_selected, help_turn);
    ok &= tman_register_tool("Zeige-Textur", CLS_DREI_OBJEKT, no_help, accept, show_tex_check, show_tex_run);
    ok &= tman_register_tool("Körper bearb.", CLS_DREI_OBJEKT, no_help, accept, edit_body_check, edit_body_run);
    ok &= edm_add_release_hook(released) ? 1 : 0;
    ok &= mgr_add_delete_hook(prim_object_deleted) ? 1 : 0;
    ok &= mgr_add_delete_hook(body_deleted) ? 1 : 0;
    return ok ? 1 : 0;
}
