// The live definition of a generator tool: its body built from the inputs,
// rebuilt after a change, finished by "Erzeuge", a closed panel or a lost
// input, and its parameter panel.
#include "modeler/tools/gen_tools_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "base/utf8.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/tools/tool_progress.h"
#include "geometry/generators.h"
#include "geometry/triangulate.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"
#include "modeler/state/app_state.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "tovak/treq.h"

namespace gen_tools {
namespace {

// Radians in one degree; 360 becomes about 6.283.
constexpr float kDegree = 0.01745327777777778f;

// Gives `to` (a root) the world placement of `from`, wherever `from` hangs.
void take_world_frame(GEO_OBJEKT* from, GEO_OBJEKT* to)
{
    // The copied frame is relative to the father of `from`. Linking `to` under that father gives
    // the numbers their meaning, and detaching it again turns them into a world frame. Without a
    // father the copied frame already is one.
    geo_copy_coord_system(from, to);
    if (GEO_OBJEKT* f = geo_get_father(from)) {
        geo_update_world_matrix(f);
        if (geo_link_son(f, to))
            geo_detach_from_father(to);
    }
    geo_update_world_matrix(to);
}

// Accepts null, so callers can pass optional inputs such as in[1] unchecked.
void put_in_main_list(GEO_OBJEKT* o)
{
    if (o && pkl_main_id)
        pkl_add_object(pkl_main_id, o);
}

// Builds the kind's body into b.
int build(int kind, GEO_OBJEKT* b)
{
    // Returns 0 on failure. GEN_WRAP has no case, because rebuild bends its copy in place instead
    // of building a new body.
    Def& d = defs[kind];
    switch (kind) {
    case GEN_TUBE: return gen_tube(d.in[0], d.v.f[0], d.v.n[0], b);
    case GEN_BAND: return gen_band_between(d.in[0], d.aux, d.v.n[0], b);
    case GEN_ROTATION: return gen_rotate_profile(d.in[0], d.aux, d.v.n[0], d.v.f[0] * kDegree, b);
    case GEN_HELIX: {
        GEO_OBJEKT *p = d.in[0], *q = d.in[1];
        // Growth from the start to the end profile: scales 2 and 1 give 0.5. A start scale of zero
        // would divide by zero and counts as no growth.
        float s = p->frame.scale != 0 ? q->frame.scale / p->frame.scale : 1.0f;
        Vec3 op, oq;
        geo_get_origin(p, &op);
        geo_get_origin(q, &oq);
        Vec3 offset = {oq.x - op.x, oq.y - op.y, oq.z - op.z};
        float ap[3] = {0, 0, 0}, aq[3] = {0, 0, 0}, turn[3];
        geo_get_angles(p, ap);
        geo_get_angles(q, aq);
        // The turn of the end profile against the start, separately for each of the three angles.
        for (int i = 0; i < 3; i++)
            turn[i] = aq[i] - ap[i];
        // The number of turns becomes an angle: 3 turns give about 18.85.
        return gen_helix_profile(p, d.aux, d.v.n[0], d.v.n[1] * 6.2831853f, s, &offset, turn, b);
    }
    case GEN_POLUMPOL: return gen_sweep_lines(d.in[0], d.in[1], b);
    default: return 0;
    }
}

// A new body for the definition: locked, framed as the old one, built.
GEO_OBJEKT* make_body(int kind, GEO_OBJEKT* frame_from)
{
    // Makes, places, locks and fills a body but does not store it; the caller puts the result in
    // d.body. Null means that nothing is left behind.
    Def& d = defs[kind];
    QVL_OBJEKT* o = obj_create(CLS_DREI_OBJEKT);
    if (!o)
        return nullptr;
    GEO_OBJEKT* b = GEO(o);
    take_world_frame(frame_from, b);
    // Comes after take_world_frame, which expects the body to be a root.
    if (d.father)
        geo_add_son(d.father, b);
    obj_lock(o, owner(kind), kLockBody);
    if (!build(kind, b)) {
        obj_unlock(o, owner(kind));
        // The same guard as in delete_own, set by hand because this body is not in the slot yet.
        int was = d.self_deleting;
        d.self_deleting = 1;
        obj_delete(o);
        d.self_deleting = was;
        return nullptr;
    }
    // The band's second line hangs under the band.
    if (kind == GEN_BAND && d.aux && geo_get_father(d.aux) != b)
        geo_add_son(b, d.aux);
    char cut[OBJ_NAME_LEN];
    copy_name(cut, sizeof cut, d.v.name);
    obj_set_name(o, cut);
    geo_sync_points(b);
    preview_pen(b);
    return b;
}

}  // namespace

// Brings the body up to date with the values and inputs. A wrap is recomputed in its existing
// copy; the other kinds get a new body that takes over the old one's placement and plot mode. A
// failed build ends the definition.
void rebuild(int kind)
{
    Def& d = defs[kind];
    if (!d.running || !d.body)
        return;
    if (kind == GEN_WRAP) {
        Vec3 mn, mx;
        if (world_box(d.in[0], &mn, &mx)) {
            // The Radius value multiplies the longest side of the source: a side of 3 and a value
            // of 2 give 6.
            float R = std::fmax(mx.x - mn.x, std::fmax(mx.y - mn.y, mx.z - mn.z)) * d.v.f[0];
            gen_wrap_sphere(d.in[0], d.body, R, d.v.f[1] * kDegree, d.v.f[2] * kDegree, d.v.f[3] * kDegree);
            // The copy stays the same object with new points, so what the views have cached for it
            // must be dropped.
            if (PointSet* set = geo_get_point_set(d.body))
                view_invalidate_object_caches(set);
        }
        // gen_changed compares against this, so the same values do not rebuild again.
        d.built = d.v;
        dm_redraw();
        return;
    }
    GEO_OBJEKT* old = d.body;
    // Read now, because the old body is deleted before the new one exists.
    int mode = drei_get_plot_mode(old);
    QVL_OBJEKT* keep = obj_create(CLS_GEO_OBJEKT);  // holds the frame meanwhile
    if (!keep) {
        finish(kind);
        return;
    }
    // The body may have been moved since it was made; the helper carries its world placement past
    // the deletion.
    take_world_frame(old, GEO(keep));
    // Goes through delete_own, so that the deletion hook does not take this for a lost body and
    // end the definition.
    delete_own(kind, d.body);
    d.body = make_body(kind, GEO(keep));
    obj_delete(keep);
    d.built = d.v;
    // With no body left, finish releases the inputs and removes the helpers and the panel.
    if (!d.body) {
        finish(kind);
        return;
    }
    drei_set_plot_mode(d.body, mode);
    put_in_main_list(d.body);
    dm_redraw();
}

namespace {

// Closes the ends of a 3D polygon: the triangulated input (Modus 1, 3) and
// the triangulated copy (Modus 2, 3) joined into the band.
void close_polygon_ends(Def& d)
{
    // Without closed ends or without a band there is nothing to join, and no progress window
    // opens.
    if (d.modus <= 0 || !d.body)
        return;
    treq_progress_open(app.main_window, "Triangulieren");
    for (int end = 0; end < 2; end++) {
        // End 0 is the input line and end 1 the copy: Modus 1 closes the first, 2 the second and 3
        // both.
        if ((end == 0 && d.modus != 1 && d.modus != 3) || (end == 1 && d.modus < 2))
            continue;
        GEO_OBJEKT* outline = end == 0 ? d.in[0] : d.aux;
        QVL_OBJEKT* t = obj_create(CLS_DREI_OBJEKT);
        if (!t)
            break;
        GEO_OBJEKT* tmp = GEO(t);
        // The copy hangs under the band: detached, its frame is a world one.
        if (end == 1)
            geo_detach_from_father(outline);
        geo_copy_coord_system(end == 0 ? d.body : outline, tmp);
        ListNode* outlines = nullptr;
        list_append(&outlines, reinterpret_cast<intptr_t>(outline));
        ListNode* subs = pol2d_get_subpolygons(outline);
        for (ListNode* n = subs; n; n = n->next)
            list_append(&outlines, n->data);
        list_free(subs);
        char msg[TRI_MSG_SIZE] = "";
        ToolProgress bar;
        // Each end gets half of the bar: the first runs from 0 to 0.5, the second from 0.5 to 1.
        bar.start = end * 0.5f;
        bar.share = 0.5f;
        const GeoProgress progress = tool_progress(&bar);
        int ok = tri_triangulate(outlines, tmp, &progress, msg);
        list_free(outlines);
        // The failure is shown to the user and the rest is skipped, but an end already joined
        // stays in the band.
        if (!ok) {
            treq_message(app.main_window, msg);
            obj_delete(t);
            break;
        }
        // Only the first end is flipped, so that the two ends face away from each other.
        if (end == 0)
            drei_flip_triangles(tmp);
        geo_sync_points(tmp);
        // Joined first and deleted after, as the triangles come from the temporary body.
        drei_join(d.body, tmp);
        obj_delete(t);
    }
    treq_progress_close();
}

}  // namespace

// Ends a running definition. A body still in the slot is kept, unlocked and named; a caller that
// wants it gone deletes it first. The finishing flag blocks a second entry from the deletion hook
// or from the panel's close callback while helpers and window are removed.
void finish(int kind)
{
    Def& d = defs[kind];
    if (!d.running || d.finishing)
        return;
    d.finishing = 1;
    // Must precede the removal of the helpers, since the second end is made from the copy in aux.
    if (kind == GEN_BAND && d.polygon)
        close_polygon_ends(d);
    for (GEO_OBJEKT* o : d.in)
        if (o) {
            obj_unlock(&o->obj, owner(kind));
            clear_pen(o);
        }
    clear_pen(d.aux);
    // A wrap whose copy went gives the source back to the main list.
    if (kind == GEN_WRAP && !d.body && d.in[0])
        put_in_main_list(d.in[0]);
    if (d.body) {
        obj_unlock(&d.body->obj, owner(kind));
        clear_pen(d.body);
        // A name typed into the panel triggers no rebuild, so it is applied here at the latest; an
        // unchanged name is not set again.
        char cut[OBJ_NAME_LEN];
        copy_name(cut, sizeof cut, d.v.name);
        if (std::strcmp(cut, d.body->obj.name) != 0)
            obj_set_name(&d.body->obj, cut);
    }
    // Helpers of the run go: the band's copy, the axis, the helix's end.
    if (kind == GEN_BAND || kind == GEN_ROTATION || kind == GEN_HELIX)
        delete_own(kind, d.aux);
    // The helix's end profile is a copy made by helix_run, so it goes too; the in[1] of other
    // kinds is left alone.
    if (kind == GEN_HELIX)
        delete_own(kind, d.in[1]);
    if (TwinWindow* w = d.panel) {
        // The place is kept in the slot, and open_panel puts the next panel of this kind there.
        d.px = w->x, d.py = w->y, d.placed = 1;
        // The slot lets go of the window before it is freed, so nothing called meanwhile finds it
        // there.
        d.panel = nullptr;
        app_window_list_remove(w);
        treq_param_window_free(w);
    }
    // Values and panel position are left alone for the next run; only the objects are forgotten.
    d.in[0] = d.in[1] = d.aux = d.body = d.father = nullptr;
    // Cleared before finishing, so the slot does not look like a running definition that may be
    // finished again.
    d.running = 0;
    d.finishing = 0;
    dm_redraw();
}

namespace {

// The panel's change callback has no argument, so the kind is bound through the template.
template <int K>
void changed()
{
    gen_changed(K);
}

template <int K>
void closed(TwinWindow*)
{
    Def& d = defs[K];
    if (!d.running || d.finishing)
        return;
    // Closing the panel discards the result: the body is deleted first, so finish has none to
    // keep. "Erzeuge" calls finish directly and keeps it.
    delete_own(K, d.body);
    finish(K);
}

}  // namespace

// Describes the panel of a kind row by row and opens it. The rows point straight at the values in
// the slot, so an edit changes d.v and the change callback then decides about a rebuild. Returns 0
// for an unknown kind or when no window can be made.
int open_panel(int kind, const char* title)
{
    Def& d = defs[kind];
    TwinWindow* main = shell_settings.main_window;
    if (!main)
        return 1;  // no screen: the definition runs without its panel
    static const int32_t S = TREQ_PARAM_STRING, I = TREQ_PARAM_INT_VALUE, F = TREQ_PARAM_FLOAT_VALUE;
    static const char* const modes[] = {"Offen", "1.Geschlossen", "2.Geschlossen", "Beide geschlossen"};
    // Static, so that the pointer handed to the window stays valid after this function returns.
    // One array is enough, as only the 3D polygon has such a row.
    static void* cycle[5];
    TreqParamChangeFn change = nullptr;
    TreqParamWindowFn close = nullptr;
    int lines = 0;
    std::vector<int32_t> rows;
    std::vector<void*> vars;
    std::vector<float> ranges;
    std::vector<const char*> labels;
    // Adds one row to all the parallel lists at once to keep them in step. ranges is filled
    // separately: a minimum and a maximum for each number row, in row order, and nothing for text
    // or cycle rows.
    auto row = [&](int32_t type, int32_t width, void* var, const char* label) {
        rows.insert(rows.end(), {1, type, width});
        vars.push_back(var);
        labels.push_back(label);
        lines++;
    };
    switch (kind) {
    case GEN_TUBE:
        row(S, 10, d.v.name, "Name");
        row(F, 5, &d.v.f[0], "Radius");
        row(I, 5, &d.v.n[0], "Nseg");
        // The radius limits come from tube_run and follow the size of the line; the segment limits
        // are fixed.
        ranges = {d.radius_min, d.radius_max, 3, 30};
        change = changed<GEN_TUBE>, close = closed<GEN_TUBE>;
        break;
    case GEN_BAND:
        row(S, 10, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        ranges = {1, 20};
        if (d.polygon) {
            // The first entry points to the chosen mode and the other four to its labels; the 4 in
            // the row is their number.
            cycle[0] = &d.modus;
            for (int i = 0; i < 4; i++)
                cycle[i + 1] = const_cast<char*>(modes[i]);
            rows.insert(rows.end(), {1, TREQ_PARAM_CYCLE, 20, 4});
            vars.push_back(cycle);
            labels.push_back("Modus");
            lines++;
        }
        change = changed<GEN_BAND>, close = closed<GEN_BAND>;
        break;
    case GEN_ROTATION:
        row(S, 20, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        row(F, 5, &d.v.f[0], "Winkel");
        ranges = {4, 50, 5, 360};
        change = changed<GEN_ROTATION>, close = closed<GEN_ROTATION>;
        break;
    case GEN_HELIX:
        row(S, 20, d.v.name, "Name");
        row(I, 5, &d.v.n[0], "Nseg");
        row(I, 5, &d.v.n[1], "Nmal");
        ranges = {4, 100, 1, 10};
        change = changed<GEN_HELIX>, close = closed<GEN_HELIX>;
        break;
    case GEN_WRAP:
        row(S, 20, d.v.name, "Name");
        row(F, 5, &d.v.f[0], "Radius");
        row(F, 5, &d.v.f[1], "y-winkel");
        row(F, 5, &d.v.f[2], "z-winkel");
        row(F, 5, &d.v.f[3], "start-z");
        ranges = {0.1f, 10, 5, 360, 5, 180, 5, 175};
        change = changed<GEN_WRAP>, close = closed<GEN_WRAP>;
        break;
    case GEN_POLUMPOL:
        row(S, 10, d.v.name, "Name");
        // Only a name can be edited, so there are no ranges and no change callback.
        close = closed<GEN_POLUMPOL>;
        break;
    default: return 0;
    }
    TwinWindow* w = treq_param_window(main, title, lines, rows.data(), vars.data(), ranges.data(), labels.data(), kind,
                                      nullptr, close, 0, change, gen_confirm);
    if (!w)
        return 0;
    // A first panel goes directly below the main window: with y 0 and height 200 it starts at y
    // 200.
    if (d.placed)
        twin_move_window(w, d.px, d.py);
    else
        twin_move_window(w, main->x, main->y + main->h);
    d.panel = w;
    twin_open_window(w);
    app_window_list_add(w);
    return 1;
}

// Starts a definition whose body is a triangle body framed as `frame_from`.
int start_body(int kind, GEO_OBJEKT* frame_from, const char* title, char* msg)
{
    // The caller must have set the inputs, father, values and locks. On failure finish releases
    // the locks and deletes the helpers, so the caller only passes the 0 on and must not use those
    // helpers again.
    Def& d = defs[kind];
    d.running = 1;
    // The first build uses the present values, so a change callback without a new value does
    // nothing.
    d.built = d.v;
    d.body = make_body(kind, frame_from);
    if (!d.body) {
        set_msg(msg, "Nicht geklappt");
        GEO_OBJEKT* none = nullptr;
        std::swap(none, d.body);
        finish(kind);
        return 0;
    }
    for (GEO_OBJEKT* o : {d.in[0], d.in[1], d.aux})
        input_pen(o);
    if (pkl_main_id) {
        // Taken out and added again, so the first input enters the list ahead of the other inputs
        // and the body.
        pkl_remove_object(pkl_main_id, d.in[0]);
        pkl_add_object(pkl_main_id, d.in[0]);
        if (kind == GEN_POLUMPOL)
            pkl_remove_object(pkl_main_id, d.in[1]);
        for (GEO_OBJEKT* o : {d.in[1], d.aux})
            put_in_main_list(o);
        put_in_main_list(d.body);
    }
    if (!open_panel(kind, title)) {
        // The body is deleted before finish, which would otherwise keep it as a finished result.
        delete_own(kind, d.body);
        finish(kind);
        set_msg(msg, "Nicht geklappt");
        return 0;
    }
    dm_redraw();
    return 1;
}

}  // namespace gen_tools
