// The generator tools that build a new object at once: triangulation, line
// to polygon, the lattice around an object, and a line's points to a
// sequence.
#include "modeler/tools/gen_tools_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "animation/sequence.h"
#include "base/list.h"
#include "base/utf8.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/lattice.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/state/app_state.h"
#include "modeler/tools/tool_progress.h"
#include "geometry/generators.h"
#include "geometry/triangulate.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"
#include "modeler/views/dm.h"

namespace gen_tools {
namespace {

// "%s<suffix>" cut to an object name between whole characters.
void set_built_name(QVL_OBJEKT* o, const char* format, const char* a, const char* b = "")
{
    // A format with a single %s ignores b, which is why b can default to empty. The text is built
    // at full length and cut afterwards, so the limit falls between characters and not inside one.
    char text[300], cut[OBJ_NAME_LEN];
    std::snprintf(text, sizeof text, format, a, b);
    copy_name(cut, sizeof cut, text);
    obj_set_name(o, cut);
}

}  // namespace

// ---- Triangulation and line to polygon -----------------------------------------

int tri_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    // Accepts subclasses too, unlike to_polygon_check, which compares the exact class.
    if (obj_is_a(o, CLS_POL2D_OBJEKT))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Polygon", o->name);
    return 0;
}

// Triangulates the polygon together with its sub-polygons into a new body, and deletes that body
// if the triangulation fails.
int tri_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* poly = only_object(list);
    QVL_OBJEKT* b = obj_create(CLS_DREI_OBJEKT);
    if (!b)
        return set_msg(msg, "Kein Speicher"), 0;
    GEO_OBJEKT* body = GEO(b);
    geo_copy_coord_system(poly, body);
    ListNode* outlines = nullptr;
    // The polygon itself heads the list and its sub-polygons follow. The entries of subs are
    // copied over, so that list can be freed before the work starts.
    list_append(&outlines, reinterpret_cast<intptr_t>(poly));
    ListNode* subs = pol2d_get_subpolygons(poly);
    for (ListNode* n = subs; n; n = n->next)
        list_append(&outlines, n->data);
    list_free(subs);
    treq_progress_open(app.main_window, "Trianguliere");
    ToolProgress bar;
    const GeoProgress progress = tool_progress(&bar);
    int ok = tri_triangulate(outlines, body, &progress, msg);
    // Closed before the result is tested, so success and failure both take the progress window
    // away.
    treq_progress_close();
    list_free(outlines);
    // tri_triangulate was given msg, so no text is set here.
    if (!ok) {
        obj_delete(b);
        return 0;
    }
    set_built_name(b, "%s_tri", poly->obj.name);
    geo_sync_points(body);
    // The body is shown only if its polygon is in the main list; otherwise it is created without
    // being displayed.
    if (pkl_main_id && pkl_contains(pkl_main_id, poly))
        dm_add_to_scene_pkl(body);
    return 1;
}

int to_polygon_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    // The exact class is required, so an object of a subclass is refused.
    if (obj_get_type(o) == CLS_POL_OBJEKT)
        return 1;
    return set_msg(msg, "Es muss ein Polygon sein"), 0;
}

int to_polygon_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* line = only_object(list);
    GEO_OBJEKT* poly = tri_line_to_polygon(line);
    if (!poly)
        return set_msg(msg, "Kein Speicher"), 0;
    set_built_name(&poly->obj, "%s_2d", line->obj.name);
    geo_sync_points(poly);
    return 1;
}

// ---- Lattice and points to a sequence --------------------------------------------

int lattice_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (o && obj_is_a(o, CLS_GEO_OBJEKT))
        return 1;
    return set_msg(msg, "Nicht geklappt"), 0;
}

// Builds the smallest lattice, fits it around the object and binds the object to it. The order
// matters: fitting needs a built lattice, and binding should see its final placement. A failure at
// any step deletes the lattice.
int lattice_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT* o = only_object(list);
    QVL_OBJEKT* l = obj_create(CLS_GITTER);
    if (!l)
        return set_msg(msg, "Kein Speicher"), 0;
    GEO_OBJEKT* lat = GEO(l);
    set_built_name(l, "3DGitt:%s", o->obj.name);
    if (!lat_build(lat, 1, 1, 1)) {
        obj_delete(l);
        return set_msg(msg, "Kein Speicher"), 0;
    }
    // Takes the text of the binding step; the caller gets the general message for a failed fit and
    // a failed bind alike.
    char bind_msg[GEN_MSG_SIZE] = "";
    if (!lat_fit_to_objects(lat, o) || !geo_bind_object(lat, o, bind_msg)) {
        obj_delete(l);
        return set_msg(msg, "Nicht geklappt"), 0;
    }
    if (pkl_main_id && pkl_contains(pkl_main_id, o)) {
        pkl_add_object(pkl_main_id, lat);
        dm_redraw();
    }
    return 1;
}

namespace {

// Whether some object has a sequence.
bool any_bound_sequence()
{
    // One record with an object is enough. The list is only read and not freed, unlike the
    // selection lists below, which the caller frees.
    for (ListNode* n = seq_list(); n; n = n->next)
        if (reinterpret_cast<SequenceRecord*>(n->data)->object)
            return true;
    return false;
}

}  // namespace

int to_sequence_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (!o || !obj_is_a(o, CLS_POL_OBJEKT))
        return set_msg(msg, "Nur für 3D-Linien und Subclasses"), 0;
    // Only whether a selection exists matters here; to_sequence_run fetches the points again.
    ListNode* sel = geo_get_selected_points(GEO(o));
    int any = sel != nullptr;
    list_free(sel);
    if (!any)
        return set_msg(msg, "Zuerst Punkte selektieren"), 0;
    if (any_bound_sequence())
        return 1;
    return set_msg(msg, "Es gibt noch keine Sequenzen von Geo-Objekten"), 0;
}

// The selected points of the line, in selection order, become the positions
// of a chosen object's sequence spread evenly over the sequence manager's
// interval.
int to_sequence_run(ListNode* list, intptr_t, char* msg)
{
    // Works in three steps: collect the objects that have sequences, let the user choose one, then
    // pass the line's selected points to its sequence one by one.
    GEO_OBJEKT* line = only_object(list);
    ListNode* objects = nullptr;
    for (ListNode* n = seq_list(); n; n = n->next) {
        QVL_OBJEKT* bound = reinterpret_cast<SequenceRecord*>(n->data)->object;
        // An object can appear in several records; the search keeps it to one entry in the choice.
        if (bound && !list_find(reinterpret_cast<intptr_t>(bound), objects))
            list_append(&objects, reinterpret_cast<intptr_t>(bound));
    }
    QVL_OBJEKT* target = objects ? app_choose_object("Sequenz von welchem Objekt", objects, 0, 0) : nullptr;
    list_free(objects);
    // No chosen object counts as done, not as an error, so there is no message.
    if (!target)
        return 1;
    std::vector<int> points;
    ListNode* sel = geo_get_selected_points(line);
    // The indices are copied out first, because the time step needs their number before the first
    // point is passed on.
    for (ListNode* n = sel; n; n = n->next)
        points.push_back(static_cast<int>(n->data));
    list_free(sel);
    const int k = static_cast<int>(points.size());
    if (k == 0)
        return 1;
    float t0 = 0, t1 = 0;
    seq_get_time_range(&t0, &t1);
    // The first point falls on t0 and the last on t1: five points over 0 to 2 get a step of 0.5. A
    // single point would divide by zero, so it gets step 0 and lands on t0.
    const float dt = k > 1 ? (t1 - t0) / float(k - 1) : 0.0f;
    geo_update_world_matrix(line);
    for (int i = 0; i < k; i++) {
        Vec3 p;
        geo_get_point(line, points[static_cast<size_t>(i)], &p);
        // The sequence gets world positions, so the line's own placement is included.
        geo_point_to_world(line, &p);
        const float at[3] = {p.x, p.y, p.z};
        // Preset so that a failure which writes no text still gives a message.
        char err[GEN_MSG_SIZE] = "Kein Speicher";
        // The flag i == k - 1 marks the last point. A failure stops the loop, and positions
        // already passed on are not taken back here.
        if (!seq_eval_object_sequence(target, t0 + float(i) * dt, at, i == k - 1, err))
            return set_msg(msg, err), 0;
    }
    return 1;
}

}  // namespace gen_tools
