// The extrusion of a triangle body's selected points: each press copies
// them and joins the copies to the rim, the drag moves the copies, and the
// end names the new triangles.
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
#include "modeler/views/view.h"

namespace ptedit {

// ---- Extrusion -------------------------------------------------------------------

Extrusion ex;

// Draws the triangles from ex.first_added to the end of the body, which relies on new triangles
// being appended. It serves as a view hook during the extrusion and is called directly when the
// button is released.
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
        // A corner without a projection holds a marker instead of a screen coordinate, so the
        // whole triangle is left out.
        if (sx[a] == PTS_NOT_PROJECTED || sx[b] == PTS_NOT_PROJECTED || sx[c] == PTS_NOT_PROJECTED)
            continue;
        triples.insert(triples.end(), {a, b, c});
    }
    // Three indices make one triangle: 6 entries are drawn as 2 triangles.
    if (!triples.empty())
        tdraw_triangles_indexed(w, static_cast<int>(triples.size() / 3), triples.data(), sx, sy);
}

namespace {

// Removes the hook while the flag is still known, then resets everything. Calling it with no
// extrusion running does no harm.
void extrusion_forget()
{
    if (ex.hooked)
        dm_remove_view_hook(draw_added_triangles);
    ex = Extrusion{};
}

void draw_selection(GEO_OBJEKT* o, int view)
{
    if (view_window(view))
        geo_draw_selection(o, view);
}

}  // namespace

}  // namespace ptedit

using namespace ptedit;

// ---- Extrusion -------------------------------------------------------------------

int ptedit_extrude_start(GEO_OBJEKT* o, TwinWindow*, char* msg)
{
    // Drops any earlier extrusion first, so the view hook is not installed twice and no old edges
    // remain.
    extrusion_forget();
    PointSet* s = geo_get_point_set(o);
    if (!drei_body(o) || !s || !has_selected(o)) {
        message(msg, "Zuerst Punkte selektieren");
        return 0;
    }
    const int sel = pts_get_selected_count(s);
    const int n = s->count;
    try {
        // Room for 30 presses, each adding one copy per selected point: 100 points with 4 selected
        // give 220 entries. Every entry starts out pointing at itself.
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
                // The pair is sorted for the comparison, so (8, 3) and (3, 8) from two
                // neighbouring triangles count as one edge. The stored edge keeps its original
                // direction, which the wall triangles build on.
                if (!seen.insert({std::min(a, b), std::max(a, b)}).second)
                    continue;
                ex.edges.push_back({a, b});
                // Remembers the triangle of the first edge as the reference for orienting the
                // walls at the end.
                if (ex.first_edge_triangle < 0)
                    ex.first_edge_triangle = t;
            }
        }
    } catch (const std::bad_alloc&) {
        extrusion_forget();
        message(msg, "Kein Speicher");
        return 0;
    }
    // The body is entered only after all allocations succeeded; until then ex.body is null and a
    // press is refused.
    ex.body = o;
    // Every triangle from this index on counts as added by the extrusion, for drawing, orienting
    // and naming.
    ex.first_added = drei_get_triangle_count(o);
    ex.hooked = dm_add_view_hook(draw_added_triangles);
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
    // The position is found before the body is touched, so a press that hits no point in space
    // leaves it unchanged.
    if (!dm_screen_to_space(x, y, &p)) {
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
        // The map must cover the old points and the coming copies, up to index n + s - 1. New
        // entries again point at themselves.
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
    // Copies take the new slots in list order. With 10 points and 2 and 5 selected, they become 10
    // and 11, and the map sends 2 to 10 and 5 to 11.
    int k = n;
    for (ListNode* l = sel; l; l = l->next, k++) {
        const int i = static_cast<int>(l->data);
        Vec3 q{};
        geo_get_point(o, i, &q);
        geo_set_point(o, k, &q);
        ex.map[static_cast<size_t>(i)] = k;
        copies.push_back(k);
    }
    // Just the s new points from n on are projected, since the old ones have not moved.
    if (in_main_list(o))
        pkl_project_points_in_main_views(0, o, nullptr, n, s);
    // Two wall triangles per recorded edge; the edge then runs along the copies.
    for (auto& e : ex.edges) {
        // Edge (2, 5) with copies 10 and 11 gives the triangles (2, 5, 11) and (2, 11, 10),
        // together one four-sided wall. The edge is then stored as (10, 11), so the next press
        // builds on from there.
        const int a = e.first, b = e.second;
        const int a2 = ex.map[static_cast<size_t>(a)], b2 = ex.map[static_cast<size_t>(b)];
        if (drei_add_triangle(o, a, b, b2) < 0 || drei_add_triangle(o, a, b2, a2) < 0) {
            list_free(sel);
            message(msg, "Kein Speicher");
            return 0;
        }
        e = {a2, b2};
    }
    // The selection passes from the originals to the copies. The drag then moves the copies, and
    // the next press copies those in turn, matching the edges moved on above.
    geo_deselect_point_list(o, sel);
    list_free(sel);
    for (int32_t c : copies)
        geo_select_point(o, c);
    ex.last = p;
    ex.view = view;
    int fx, fy;
    dm_view_axes(view, &ex.a1, &ex.a2, &fx, &fy);
    dm_set_status_text("Bewege Punkte");
    draw_mode(view, TDRAW_MODE_COMPLEMENT);
    // Set last, so a press that failed earlier does not start a drag.
    ex.dragging = 1;
    return 1;
}

int ptedit_extrude_move(int view, int x, int y, char*)
{
    if (!ex.body || !ex.dragging)
        return 1;
    Vec3 q{};
    if (!dm_screen_to_space(x, y, &q))
        return 1;
    GEO_OBJEKT* o = ex.body;
    // In complement mode a second drawing of the same marks removes them. The old marks must
    // therefore be drawn again before the points move, and the new ones after the projection is
    // refreshed.
    draw_selection(o, view);
    // The step is measured from the last position, not from the press: from (10, 0, 0) to (12, 1,
    // 0) it is (2, 1, 0). If a position cannot be found, ex.last stays put and the next step makes
    // up for it.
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
    // Normal drawing has to be back before the new triangles are drawn. The body stays in ex, so
    // another press extrudes further.
    draw_mode(view, TDRAW_MODE_NORMAL);
    ex.dragging = 0;
    view_invalidate_object_caches(&ex.body->points);
    if (view_window(view))
        draw_added_triangles(view);
    redraw_body(ex.body);
    return 1;
}

int ptedit_extrude_end(void)
{
    GEO_OBJEKT* o = ex.body;
    if (ex.hooked)
        dm_remove_view_hook(draw_added_triangles);
    ex.hooked = 0;
    // The tool can end in the middle of a drag; the view's drawing mode is then restored here
    // instead of in the release.
    if (ex.dragging && o)
        draw_mode(ex.view, TDRAW_MODE_NORMAL);
    // If the body was deleted meanwhile, the state is already empty, and -1 skips the rest.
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
        const char* given = treq_ask_string(shell_settings.main_window, "Name", name);
        // A cancelled or empty name just leaves out the group; the new triangles stay in the body.
        if (given && *given) {
            auto* ranges = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
            if (ranges) {
                ranges[0] = ex.first_added, ranges[1] = last, ranges[2] = -1;
                // On success the body keeps the ranges, so they are freed here only when adding
                // the group fails.
                if (!drei_add_point_group(o, given, last - ex.first_added + 1, ranges))
                    std::free(ranges);
            }
        }
        redraw_body(o);
    }
    ex = Extrusion{};
    return 1;
}
