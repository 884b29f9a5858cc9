// The body tool set: the placement and merge tools over their cores, the
// Boolean and subdivision tools with their progress windows, questions and
// redraws, and the registration of the body tools with the tool bench.
#include "modeler/tools/body_tools.h"
#include "modeler/tools/gen_tools.h"

#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_tools.h"
#include "geometry/bool_ops.h"
#include "geometry/subdivide.h"
#include "modeler/tools/tool_progress.h"
#include "modeler/managers/managers.h"
#include "tovak/treq.h"
#include "tovak/twin_init.h"
#include "modeler/state/app_state.h"
#include "modeler/help/help.h"
#include "modeler/views/dm.h"

namespace {

// Counts from 0 and gives null when the list is shorter, which the callers use as their test for a
// missing operand.
GEO_OBJEKT* nth_object(ListNode* list, int i)
{
    for (; list && i > 0; i--)
        list = list->next;
    return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr;
}

void redraw_moved(GEO_OBJEKT* o)
{
    // An object outside the main plot-body list needs no redraw. For one inside, the projection is
    // renewed first, so that the redraw can use the new place.
    if (pkl_contains(pkl_main_id, o)) {
        geo_update_view_projection(o, 0);
        dm_redraw();
    }
}

// ---- Tool callbacks -------------------------------------------------------

// Each help callback opens its topic in the help viewer.
void help_move_to(TwinWindow* w) { help_show(w, "TOOLMOVETO"); }
void help_subdivide(TwinWindow* w) { help_show(w, "TOOLSUBDIVDREI"); }
void help_duplicate(TwinWindow* w) { help_show(w, "TL_GEO_DBL"); }
void help_crumple(TwinWindow* w) { help_show(w, "TOOLKNITTERDREI"); }
void help_bool_difference(TwinWindow* w) { help_show(w, "BOOLAMIB"); }
void help_bool_intersection(TwinWindow* w) { help_show(w, "BOOLAMAB"); }
void help_bool_union(TwinWindow* w) { help_show(w, "BOOLAPLUB"); }
void help_bool_cut(TwinWindow* w) { help_show(w, "BOOLASCHNB"); }
void help_bool_outside(TwinWindow* w) { help_show(w, "BOOLAWENB"); }
void help_bool_polygon(TwinWindow* w) { help_show(w, "BOOLASCHNPOL"); }
void help_aim_at(TwinWindow* w) { help_show(w, "TOOLAIMTO"); }
void help_merge(TwinWindow* w) { help_show(w, "TOOLDREIMERGE"); }
void help_merge_hierarchy(TwinWindow* w) { help_show(w, "TOOLDREIMERGEHIRA"); }
// The run functions of the tools registered with this ignore their context, so the value carries
// no information.
intptr_t no_context(void) { return 1; }

// Entry 0 of the list is the target and entry 1 the dragged object. Only the dragged one is tested
// for its lock, as it is the one to be moved or turned. A missing entry passes here and is refused
// by the run function.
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
    // The list has the target first, but the core function takes the moved object first; mind the
    // swap.
    GEO_OBJEKT *target = nth_object(list, 0), *moved = nth_object(list, 1);
    if (!target || !moved)
        return 0;
    bodytool_move_onto(moved, target);
    redraw_moved(moved);
    return 1;
}
int run_aim_at(ListNode* list, intptr_t, char*)
{
    GEO_OBJEKT *target = nth_object(list, 0), *aimed = nth_object(list, 1);
    if (!target || !aimed)
        return 0;
    bodytool_aim_at(aimed, target);
    redraw_moved(aimed);
    return 1;
}
int run_merge(ListNode* list, intptr_t, char* msg) { return bodytool_merge(list, msg); }
int run_merge_hierarchy(ListNode* list, intptr_t, char*)
{
    // The second entry is the top of the hierarchy to be merged and the first is the body that
    // receives it. 0 is returned without a message if either is missing.
    GEO_OBJEKT *target = nth_object(list, 0), *top = nth_object(list, 1);
    return target && top ? bodytool_merge_hierarchy(target, top) : 0;
}

int run_duplicate(ListNode* list, intptr_t, char* msg)
{
    // Only the first object of the list is duplicated.
    return list ? bodytool_duplicate(reinterpret_cast<QVL_OBJEKT*>(list->data), msg) : 0;
}

// A run callback has no parameter for the mode, so each of the three modes gets a thin function of
// its own.
int run_subdivide(ListNode* list, intptr_t ctx, char* msg) { return subdiv_tool_run(SUBDIV_PLAIN, list, ctx, msg); }
int run_crumple_up(ListNode* list, intptr_t ctx, char* msg)
{
    return subdiv_tool_run(SUBDIV_CRUMPLE_UP, list, ctx, msg);
}
int run_crumple_out(ListNode* list, intptr_t ctx, char* msg)
{
    return subdiv_tool_run(SUBDIV_CRUMPLE_OUT, list, ctx, msg);
}

// The operation is a template argument because a run callback cannot carry it; each instance is a
// plain function that can be registered.
template <int Op>
int run_bool(ListNode* list, intptr_t, char* msg)
{
    return bool_tool_run(Op, list, msg);
}

// Before a further attempt of a Boolean operation: the attempt's progress
// window closes and the user hears that the run tries again.
void bool_try_again(void* context)
{
    // The context is the ToolProgress of bool_tool_run, which the next attempt goes on using. Its
    // window is closed before the message appears.
    tool_progress_done(static_cast<ToolProgress*>(context));
    treq_message(app.main_window, "Koerper unguenstig. Ich versuchs nochmal");
}

// Draws the lines of a cut polygon that joined the main plot-body list.
void draw_cut_lines(ListNode* lines)
{
    for (ListNode* n = lines; n; n = n->next) {
        // These nodes hold GEO_OBJEKT pointers directly, unlike the tool lists, whose QVL_OBJEKT
        // pointers go through GEO.
        GEO_OBJEKT* line = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (pkl_contains(pkl_main_id, line))
            pkl_draw_object_in_views(pkl_main_id, line);
    }
}

// Shared by the three subdivision tools: a factor entered for one is proposed by the next. The
// first proposal is 0.3.
SubdivContext subdiv_ctx = {0.3f, 0};

}  // namespace

// The first object is A and all others together form the second operand. The result is 1 once the
// operation succeeded, whether or not anything on display changed.
int bool_tool_run(int operation, ListNode* objects, char* msg)
{
    if (!objects || !objects->next)
        return 0;
    GEO_OBJEKT* a = GEO(reinterpret_cast<QVL_OBJEKT*>(objects->data));
    GEO_OBJEKT* b = GEO(reinterpret_cast<QVL_OBJEKT*>(objects->next->data));
    GEO_OBJEKT* temp = nullptr;
    // For A, B, C and D a copy of B is made and C and D are joined to it, so the run works on A
    // and the joined copy. The copy keeps B itself unchanged.
    if (objects->next->next) {
        // More than one further body: they are joined into one operand.
        temp = GEO(obj_create(static_cast<int>(OBJ(b)->class_id)));
        if (!temp || !obj_copy_to(OBJ(b), OBJ(temp))) {
            if (temp)
                obj_delete(OBJ(temp));
            std::snprintf(msg, 200, "%s", "Kein Speicher");
            return 0;
        }
        for (ListNode* n = objects->next->next; n; n = n->next) {
            GEO_OBJEKT* o = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
            // Objects without a body have nothing to join and are passed over.
            if (!drei_body(o))
                continue;
            if (!drei_join(temp, o)) {
                // Only the temporary body has to go on this path, as neither the wait cursor nor
                // the plot-body list has been touched yet.
                obj_delete(OBJ(temp));
                std::snprintf(msg, 200, "%s", "Kein Speicher");
                return 0;
            }
        }
    }
    twin_busy_on();
    ToolProgress bar;
    bar.title = "Bool-Op";
    const GeoProgress progress = tool_progress(&bar);
    // The progress and the retry callback share one bar, so that a retry closes the window the
    // failed attempt opened. The bar must outlive bool_run.
    const BoolRetry retry{bool_try_again, &bar};
    ListNode* lines = nullptr;
    int ok = bool_run(a, temp ? temp : b, operation, msg, &progress, &retry, &lines);
    // The lines are drawn before the list is freed, and before the result is tested, so both steps
    // also happen after a failed run.
    draw_cut_lines(lines);
    list_free(lines);
    tool_progress_done(&bar);
    twin_busy_off();
    // The joined copy served only as an operand; the originals are still in the list and are used
    // below.
    if (temp)
        obj_delete(OBJ(temp));
    if (!ok)
        return 0;
    // Both answers are taken before anything is removed, since the removals below would change
    // them.
    bool a_in = pkl_contains(pkl_main_id, a) != 0;
    bool b_in = pkl_contains(pkl_main_id, b) != 0;
    // With more than two operands A and every dropped body leave the list
    // when A was in it.
    bool leave = temp ? a_in : (a_in && b_in);
    if (leave) {
        pkl_remove_object(pkl_main_id, a);
        // A is already out, so the walk starts at the second object. It goes over the originals,
        // because the joined copy was never in the list.
        for (ListNode* n = objects->next; n; n = n->next) {
            GEO_OBJEKT* o = GEO(reinterpret_cast<QVL_OBJEKT*>(n->data));
            if (drei_body(o) && pkl_contains(pkl_main_id, o))
                pkl_remove_object(pkl_main_id, o);
        }
        // A cut polygon yields lines, which were drawn above, so no result body is added for it.
        // The other operations put bool_result in the place of the removed bodies.
        if (operation != BOOL_CUT_POLYGON && bool_result) {
            pkl_add_object(pkl_main_id, bool_result);
            pkl_show_object_in_views(pkl_main_id, bool_result);
        }
        dm_redraw();
    }
    return 1;
}

intptr_t subdiv_tool_begin(void) { return reinterpret_cast<intptr_t>(&subdiv_ctx); }

int subdiv_tool_run(int mode, ListNode* list, intptr_t context, char* msg)
{
    // A context of 0 falls back to the shared one, so the function can also be called without
    // subdiv_tool_begin.
    SubdivContext* ctx = context ? reinterpret_cast<SubdivContext*>(context) : &subdiv_ctx;
    if (!list)
        return 0;
    GEO_OBJEKT* body = GEO(reinterpret_cast<QVL_OBJEKT*>(list->data));
    // Plain subdivision does not ask; it passes the stored factor along unchanged.
    if (mode != SUBDIV_PLAIN) {
        float f = ctx->factor;
        // The answer goes into a local, so a cancel leaves the stored factor alone. Cancelling
        // returns 1 with msg untouched, as it is not an error.
        if (!treq_ask_float(shell_settings.main_window, "faktor", ctx->factor, &f)) {
            if (mode == SUBDIV_CRUMPLE_OUT)
                treq_message(app.main_window, "canceld");
            return 1;
        }
        ctx->factor = f;
    }
    ctx->mode = mode;
    twin_busy_on();
    ToolProgress bar;
    bar.title = "Unterteilen";
    const GeoProgress progress = tool_progress(&bar);
    int ok = body_subdivide(body, mode, ctx->factor, &progress);
    // The window and the wait cursor are cleared before the result is looked at, so the failure
    // path needs no clean-up of its own.
    tool_progress_done(&bar);
    twin_busy_off();
    if (!ok) {
        std::snprintf(msg, 200, "%s", "Kein Speicher");
        return 0;
    }
    // The body was changed in place and stays in the list, so it is only shown anew and the views
    // redrawn.
    if (pkl_contains(pkl_main_id, body)) {
        pkl_show_object_in_views(pkl_main_id, body);
        dm_redraw();
    }
    return 1;
}

int bodytool_duplicate(QVL_OBJEKT* o, char* msg)
{
    // The reason is collected in a local buffer and reaches msg only on failure.
    char why[100] = "";
    QVL_OBJEKT* copy = mgr_duplicate_object(o, why);
    if (!copy) {
        std::snprintf(msg, TOOLREG_MSG_SIZE, "%s", why);
        return 0;
    }
    // Both class tests stand before the use of GEO, because the tool accepts every QVL_OBJEKT and
    // not only those with geometry. The copy joins the display only if its original is there.
    if (obj_is_a(copy, CLS_GEO_OBJEKT) && obj_is_a(o, CLS_GEO_OBJEKT) && pkl_contains(pkl_main_id, GEO(o))) {
        pkl_add_object(pkl_main_id, GEO(copy));
        dm_redraw();
    }
    return 1;
}

int bodytool_register_tools(void)
{
    // Pair tools name the dragged object's class first, then the target's.
    int ok = 1;
    // The &= does not short-circuit, so every tool is registered even after one has failed, and a
    // single 0 makes the result 0. As it works on bits, success has to be reported as 1.
    ok &= tman_register_pair_tool("Bewege auf", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, help_move_to, no_context, may_move,
                                  run_move_onto);
    // The subdivision tools all start with subdiv_tool_begin, which is how they come to share one
    // factor.
    ok &= tman_register_tool("Unterteilen", CLS_DREI_OBJEKT, help_subdivide, subdiv_tool_begin, subdiv_tool_check,
                             run_subdivide);
    ok &= tman_register_tool("Dup", CLS_QVL_OBJEKT, help_duplicate, no_context, any_ok, run_duplicate);
    ok &= tman_register_tool("Knittern-hoch", CLS_DREI_OBJEKT, help_crumple, subdiv_tool_begin, subdiv_tool_check,
                             run_crumple_up);
    ok &= tman_register_tool("Knittern-aussen", CLS_DREI_OBJEKT, help_crumple, subdiv_tool_begin, subdiv_tool_check,
                             run_crumple_out);
    // In the Boolean tools A is the target, entry 0 of the list, and the dragged bodies are B. For
    // A - B this means that the dragged body is taken away from the one it is dropped on.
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
    // The dragged object may be any geometry object, as it is the top of a hierarchy, but the
    // target must be a body.
    ok &= tman_register_pair_tool("schmelze_Hira", CLS_GEO_OBJEKT, CLS_DREI_OBJEKT, help_merge_hierarchy, no_context,
                                  any_ok, run_merge_hierarchy);
    // The generator tools register last.
    ok &= gen_register_tools();
    return ok;
}
