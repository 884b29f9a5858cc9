// The body tool set: placement and merge tools and the registration of the
// body tools with the tool bench.
#include "modeler/tools/body_tools.h"
#include "modeler/tools/gen_tools.h"

#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "base/util.h"
#include "objects/drei_objekt.h"
#include "objects/pkl.h"
#include "objects/services.h"
#include "objects/tool_regs.h"
#include "geometry/bool_ops.h"
#include "geometry/subdivide.h"

namespace {

GEO_OBJEKT* nth_object(ListNode* list, int i)
{
    for (; list && i > 0; i--)
        list = list->next;
    return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr;
}

void redraw_moved(GEO_OBJEKT* o)
{
    if (pkl_contains(pkl_main_id, o)) {
        geo_update_view_projection(o, 0);
        svc_dm_redraw();
    }
}

// Joins one body into the target with a group over its triangles; 0 when
// the join fails.
int join_with_group(GEO_OBJEKT* target, GEO_OBJEKT* body)
{
    const int t0 = drei_get_triangle_count(target);
    if (!drei_join(target, body))
        return 0;
    const int t1 = drei_get_triangle_count(target);
    if (t1 <= t0)
        return 1;
    BitSet* set = bits_create(0, t1 + 1);
    if (!set)
        return 1;
    for (int i = t0; i < t1; i++)
        bits_set(set, i);
    RangeList* ranges = bits_to_ranges(set);
    bits_free(set);
    char name[OBJ_NAME_LEN];
    obj_get_name(OBJ(body), name);
    if (ranges && !drei_add_point_group(target, name, t1 - t0, ranges))
        std::free(ranges);
    return 1;
}

struct HierarchyMerge {
    GEO_OBJEKT* target;
};

int merge_one(GEO_OBJEKT* o, intptr_t ctx)
{
    auto* m = reinterpret_cast<HierarchyMerge*>(ctx);
    if (o != m->target && drei_body(o))
        join_with_group(m->target, o);
    return 1;
}

// ---- Tool callbacks -------------------------------------------------------

// Each help callback opens its topic in the help viewer.
void help_move_to(TwinWindow* w) { svc_help_show(w, "TOOLMOVETO"); }
void help_subdivide(TwinWindow* w) { svc_help_show(w, "TOOLSUBDIVDREI"); }
void help_duplicate(TwinWindow* w) { svc_help_show(w, "TL_GEO_DBL"); }
void help_crumple(TwinWindow* w) { svc_help_show(w, "TOOLKNITTERDREI"); }
void help_bool_difference(TwinWindow* w) { svc_help_show(w, "BOOLAMIB"); }
void help_bool_intersection(TwinWindow* w) { svc_help_show(w, "BOOLAMAB"); }
void help_bool_union(TwinWindow* w) { svc_help_show(w, "BOOLAPLUB"); }
void help_bool_cut(TwinWindow* w) { svc_help_show(w, "BOOLASCHNB"); }
void help_bool_outside(TwinWindow* w) { svc_help_show(w, "BOOLAWENB"); }
void help_bool_polygon(TwinWindow* w) { svc_help_show(w, "BOOLASCHNPOL"); }
void help_aim_at(TwinWindow* w) { svc_help_show(w, "TOOLAIMTO"); }
void help_merge(TwinWindow* w) { svc_help_show(w, "TOOLDREIMERGE"); }
void help_merge_hierarchy(TwinWindow* w) { svc_help_show(w, "TOOLDREIMERGEHIRA"); }
intptr_t no_context(void) { return 1; }

int may_move(intptr_t, ListNode* list, QVL_OBJEKT*, char* msg)
{
    GEO_OBJEKT* dragged = nth_object(list, 1);
    if (dragged && !obj_lock_allows(OBJ(dragged), 0, 256)) {
        std::snprintf(msg, TOOLREG_MSG_SIZE, "%s", "Nicht erlaubt");
        return 0;
    }
    return 1;
}
int any_ok(intptr_t, ListNode*, QVL_OBJEKT*, char*) { return 1; }

int run_move_onto(ListNode* list, intptr_t, char*)
{
    GEO_OBJEKT *target = nth_object(list, 0), *moved = nth_object(list, 1);
    return target && moved ? bodytool_move_onto(moved, target) : 0;
}
int run_aim_at(ListNode* list, intptr_t, char*)
{
    GEO_OBJEKT *target = nth_object(list, 0), *aimed = nth_object(list, 1);
    return target && aimed ? bodytool_aim_at(aimed, target) : 0;
}
int run_merge(ListNode* list, intptr_t, char* msg) { return bodytool_merge(list, msg); }
int run_merge_hierarchy(ListNode* list, intptr_t, char*)
{
    GEO_OBJEKT *target = nth_object(list, 0), *top = nth_object(list, 1);
    return target && top ? bodytool_merge_hierarchy(target, top) : 0;
}

int run_duplicate(ListNode* list, intptr_t, char* msg)
{
    return list ? bodytool_duplicate(reinterpret_cast<QVL_OBJEKT*>(list->data), msg) : 0;
}

int run_subdivide(ListNode* list, intptr_t ctx, char* msg) { return subdiv_tool_run(SUBDIV_PLAIN, list, ctx, msg); }
int run_crumple_up(ListNode* list, intptr_t ctx, char* msg)
{
    return subdiv_tool_run(SUBDIV_CRUMPLE_UP, list, ctx, msg);
}
int run_crumple_out(ListNode* list, intptr_t ctx, char* msg)
{
    return subdiv_tool_run(SUBDIV_CRUMPLE_OUT, list, ctx, msg);
}

template <int Op>
int run_bool(ListNode* list, intptr_t, char* msg)
{
    return bool_tool_run(Op, list, msg);
}

}  // namespace

int bodytool_move_onto(GEO_OBJEKT* moved, GEO_OBJEKT* target)
{
    Vec3 to, from;
    geo_get_world_origin(target, &to);
    geo_get_world_origin(moved, &from);
    Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    if (GEO_OBJEKT* father = geo_get_father(moved))
        geo_vector_to_object(father, &d);
    geo_set_position(moved, &d);  // translates the frame by d
    redraw_moved(moved);
    return 1;
}

int bodytool_aim_at(GEO_OBJEKT* aimed, GEO_OBJEKT* target)
{
    Vec3 p;
    geo_get_world_origin(target, &p);
    if (GEO_OBJEKT* father = geo_get_father(aimed))
        geo_point_to_object(father, &p);
    geo_aim_at(aimed, &p);
    redraw_moved(aimed);
    return 1;
}

int bodytool_merge(ListNode* list, char* msg)
{
    GEO_OBJEKT* target = nth_object(list, 0);
    if (!drei_body(target))
        return 0;
    for (ListNode* n = list->next; n; n = n->next) {
        GEO_OBJEKT* o = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
        // Joining the target into itself would read the arrays it grows.
        if (o == target || !drei_body(o))
            continue;
        if (!join_with_group(target, o)) {
            std::snprintf(msg, TOOLREG_MSG_SIZE, "Bei %s nicht genug Speicher", o->obj.name);
            return 0;
        }
    }
    return 1;
}

int bodytool_merge_hierarchy(GEO_OBJEKT* target, GEO_OBJEKT* top)
{
    if (!drei_body(target))
        return 1;
    HierarchyMerge m{target};
    geo_walk_tree(top, merge_one, reinterpret_cast<intptr_t>(&m));
    return 1;
}

int bodytool_duplicate(QVL_OBJEKT* o, char* msg)
{
    char why[100] = "";
    QVL_OBJEKT* copy = svc_mgr_duplicate_object(o, why);
    if (!copy) {
        std::snprintf(msg, TOOLREG_MSG_SIZE, "%s", why);
        return 0;
    }
    if (obj_is_a(copy, CLS_GEO_OBJEKT) && obj_is_a(o, CLS_GEO_OBJEKT) && pkl_contains(pkl_main_id, GEO(o))) {
        pkl_add_object(pkl_main_id, GEO(copy));
        svc_dm_redraw();
    }
    return 1;
}

int bodytool_register_tools(void)
{
    // Pair tools name the dragged object's class first, then the target's.
    int ok = 1;
    ok &= tman_register_pair_tool("Bewege auf", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, help_move_to, no_context, may_move,
                                  run_move_onto);
    ok &= tman_register_tool("Unterteilen", CLS_DREI_OBJEKT, help_subdivide, subdiv_tool_begin, subdiv_tool_check,
                             run_subdivide);
    ok &= tman_register_tool("Dup", CLS_QVL_OBJEKT, help_duplicate, no_context, any_ok, run_duplicate);
    ok &= tman_register_tool("Knittern-hoch", CLS_DREI_OBJEKT, help_crumple, subdiv_tool_begin, subdiv_tool_check,
                             run_crumple_up);
    ok &= tman_register_tool("Knittern-aussen", CLS_DREI_OBJEKT, help_crumple, subdiv_tool_begin, subdiv_tool_check,
                             run_crumple_out);
    ok &= tman_register_pair_tool("Bool A - B", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_difference, no_context,
                                  bool_tool_check, run_bool<BOOL_DIFFERENCE>);
    ok &= tman_register_pair_tool("Bool A * B", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_intersection, no_context,
                                  bool_tool_check, run_bool<BOOL_INTERSECTION>);
    ok &= tman_register_pair_tool("Bool A + B", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_union, no_context,
                                  bool_tool_check, run_bool<BOOL_UNION>);
    ok &= tman_register_pair_tool("Bool A(*)B", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_cut, no_context,
                                  bool_tool_check, run_bool<BOOL_CUT>);
    ok &= tman_register_pair_tool("Bool A(-)B", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_outside, no_context,
                                  bool_tool_check, run_bool<BOOL_OUTSIDE>);
    ok &= tman_register_pair_tool("Bool Schnitt-polygon", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_bool_polygon,
                                  no_context, bool_tool_check, run_bool<BOOL_CUT_POLYGON>);
    ok &= tman_register_pair_tool("Ziele auf", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, help_aim_at, no_context, may_move,
                                  run_aim_at);
    ok &= tman_register_pair_tool("Verschmelze", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, help_merge, no_context, any_ok,
                                  run_merge);
    ok &= tman_register_pair_tool("schmelze_Hira", CLS_GEO_OBJEKT, CLS_DREI_OBJEKT, help_merge_hierarchy, no_context,
                                  any_ok, run_merge_hierarchy);
    // The generator tools register last.
    ok &= gen_register_tools();
    return ok;
}
