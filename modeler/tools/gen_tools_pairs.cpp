// The pair tools of the generator tools: a line swept around a line, the
// sub-polygons added and freed, and the points of one object added to
// another.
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

namespace gen_tools {

// ---- Pair tools ----------------------------------------------------------------

GEO_OBJEKT* nth_object(ListNode* list, int i)
{
    // The walk stops early at the end of a shorter list, so asking for entry 1 of a one-entry list
    // gives null. Callers have to expect null whenever the user picked fewer than two objects.
    for (; list && i > 0; i--)
        list = list->next;
    return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr;
}

// There is one slot per kind in defs, so a second definition would overwrite the inputs of the one
// still running; it is refused first. The same line given twice is refused as well, since a line
// cannot be swept around itself here.
int polumpol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    if (defs[GEN_POLUMPOL].running)
        return set_msg(msg, "Erst alte PolUmPol-Definition beenden"), 0;
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    if (!is_line(first) || !is_line(second) || first == second)
        return set_msg(msg, "nur fuer polygone"), 0;
    return 1;
}

// The second line swept along the first; the body hangs where the first
// does.
int polumpol_run(ListNode* list, intptr_t, char* msg)
{
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    // Runs only after polumpol_check has accepted the list: both objects are used without a null
    // test. start_body gets just the kind, a frame object and a title, so inputs, father and name
    // have to be in the slot before it is called.
    Def& d = defs[GEN_POLUMPOL];
    d.in[0] = first;
    d.in[1] = second;
    d.father = geo_get_father(first);
    char text[300];
    // The swept line comes first: "Kreis" swept around "Pfad" gives "Kreis_um_Pfad". snprintf may
    // cut a long text in the middle of a character, and copy_name then shortens it to the object
    // name's length.
    std::snprintf(text, sizeof text, "%s_um_%s", second->obj.name, first->obj.name);
    copy_name(d.v.name, OBJ_NAME_LEN, text);
    obj_lock(&first->obj, owner(GEN_POLUMPOL), kLockInput);
    obj_lock(&second->obj, owner(GEN_POLUMPOL), kLockInput);
    return start_body(GEN_POLUMPOL, first, "Polygon-um_polygon", msg);
}

namespace {

// Succeeds only when both entries exist and both are of class cls, so after a 1 the caller may use
// the pair without further null tests. msg may be null, then only the verdict is returned.
int classes_of_pair(ListNode* list, int cls, const char* what, char* msg)
{
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    if (first && second && obj_is_a(&first->obj, cls) && obj_is_a(&second->obj, cls))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", what);
    return 0;
}

}  // namespace

int sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    return classes_of_pair(list, CLS_POL2D_OBJEKT, "Polygone", msg);
}
int free_sub_pol_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    if (!classes_of_pair(list, CLS_POL2D_OBJEKT, "Polygone", msg))
        return 0;
    GEO_OBJEKT *first = nth_object(list, 0), *second = nth_object(list, 1);
    // The order of the pair matters: the first object is the holder, the second the sub-polygon
    // looked up in it.
    if (pol2d_has_subpolygon(first, second))
        return 1;
    if (msg)
        std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Sub-Polygon von %s", second->obj.name, first->obj.name);
    return 0;
}
int add_points_check(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    return classes_of_pair(list, CLS_GEO_OBJEKT, "Dreieck", msg);
}

int sub_pol_run(ListNode* list, intptr_t, char* msg)
{
    // Null entries may be passed on, because gen_sub_polygon tests both objects itself.
    return gen_sub_polygon(nth_object(list, 0), nth_object(list, 1), msg);
}
int free_sub_pol_run(ListNode* list, intptr_t, char* msg)
{
    return gen_free_sub_polygon(nth_object(list, 0), nth_object(list, 1), msg);
}

}  // namespace gen_tools

using namespace gen_tools;

// Appends copies of first's points to second at the same world position. Only points are added;
// first is left unchanged unless it is also second.
int gen_add_points(GEO_OBJEKT* first, GEO_OBJEKT* second, int selected_only, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_GEO_OBJEKT) || !obj_is_a(&second->obj, CLS_GEO_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Dreieck");
        return 0;
    }
    // The indices are collected before second grows, so the set of points to copy stays fixed even
    // if both arguments are the same object.
    std::vector<int> from;
    if (selected_only) {
        ListNode* sel = geo_get_selected_points(first);
        for (ListNode* n = sel; n; n = n->next)
            from.push_back(static_cast<int>(n->data));
        list_free(sel);
        // An empty selection counts as done: 1 is returned and second stays as it was.
        if (from.empty())
            return 1;
    } else {
        for (int i = 0; i < geo_get_point_count(first); i++)
            from.push_back(i);
    }
    int base = geo_get_point_count(second);
    // With 8 points in second and 3 to copy, the count becomes 11 and the new points take the
    // indices 8 to 10.
    if (base < 0 || !geo_set_point_count(second, base + static_cast<int>(from.size())))
        return set_msg(msg, "Nicht geklappt"), 0;
    geo_update_world_matrix(first);
    geo_update_world_matrix(second);
    for (size_t k = 0; k < from.size(); k++) {
        Vec3 p;
        geo_get_point(first, from[k], &p);
        // Each point goes from first's coordinates through world coordinates into second's.
        // Without rotation or scaling, with first at x = 5 and second at x = 2, a point at x = 1
        // becomes 6 in the world and 4 in second.
        geo_point_to_world(first, &p);
        geo_point_to_object(second, &p);
        geo_set_point(second, base + static_cast<int>(k), &p);
        geo_select_point(second, base + static_cast<int>(k));
    }
    return 1;
}

int gen_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_POL2D_OBJEKT) || !obj_is_a(&second->obj, CLS_POL2D_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Polygone");
        return 0;
    }
    if (!pol2d_add_subpolygon(first, second))
        return set_msg(msg, "Nicht geklappt"), 0;
    return 1;
}

int gen_free_sub_polygon(GEO_OBJEKT* first, GEO_OBJEKT* second, char* msg)
{
    if (!first || !second || !obj_is_a(&first->obj, CLS_POL2D_OBJEKT) || !obj_is_a(&second->obj, CLS_POL2D_OBJEKT)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s %s", "Nur fuer ", "Polygone");
        return 0;
    }
    // The link is tested here again although free_sub_pol_check does so too, because this function
    // can be called without the tool's check.
    if (!pol2d_has_subpolygon(first, second)) {
        if (msg)
            std::snprintf(msg, GEN_MSG_SIZE, "%s ist kein Sub-Polygon von %s", second->obj.name, first->obj.name);
        return 0;
    }
    if (!pol2d_remove_subpolygon(first, second))
        return set_msg(msg, "Nicht geklappt"), 0;
    return 1;
}
