// The point-editing tools of triangle bodies: the helpers they share, the
// body-functions window and the turning of the bar, the TOOL-Manager's
// "Zeige-Textur" and "Körper bearb.", and the registration of them all.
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

// Bounded copy of a tool's message: longer text is cut at PTEDIT_MSG_SIZE, terminator included, so
// the caller's buffer must have at least that size. A null msg is allowed and drops the text.
void message(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, PTEDIT_MSG_SIZE, "%s", text);
}

namespace {

// Label callback for the texture list in ptedit_show_textures. The node data is a MaterialBinding
// pointer carried as an integer; the returned text belongs to the binding, so it is valid just as
// long as that binding.
const char* binding_text(intptr_t data)
{
    auto* mb = reinterpret_cast<MaterialBinding*>(data);
    return mb ? mb->group.name : "";
}

}  // namespace

// A null object counts as not listed, which lets redraw_body and ptedit_show_textures skip a null
// test of their own.
bool in_main_list(GEO_OBJEKT* o) { return o && pkl_contains(pkl_main_id, o); }

// After a change of a body's points or triangles: its views are drawn anew
// when it is shown in the main plot-body list.
void redraw_body(GEO_OBJEKT* o)
{
    if (!in_main_list(o))
        return;
    // The caches go first, then the points are synchronised, and the redraw comes last so that it
    // does not work from projections of the old points.
    view_invalidate_object_caches(&o->points);
    geo_sync_points(o);
    dm_redraw();
}

// A view without a record or without a window of its own falls back to the window of dm. The
// result can still be null, so callers test it before drawing.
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

bool has_selected(GEO_OBJEKT* o)
{
    // The selection bits may be absent altogether; that counts as nothing selected. The same test
    // protects the count.
    PointSet* s = geo_get_point_set(o);
    return s && s->selection && pts_get_selected_count(s) > 0;
}

// Without selection bits no point is selected. The caller must pass a non-null set and a valid
// point index, since neither is checked here.
bool is_selected(const PointSet* s, int i) { return s->selection && bits_test(s->selection, i); }

}  // namespace ptedit

using namespace ptedit;

namespace {

int help_into(char* buffer, const char* id)
{
    // At most 64 bytes are written, so each help callback below relies on its caller offering a
    // buffer of that size.
    std::snprintf(buffer, 64, "%s", id);
    return 2;
}

// ---- Tool pictures: 20 x 20 cells drawn with rectangles and polylines ------------

// Extrude: a square and its raised copy joined at the corners.
const int16_t k_extrude_words[] = {0,  1, 5, 3, 12, 11, 12, 11, 17, 3, 17, 3, 12, 0, 1, 5, 8,  4,  16, 4,
                                   16, 9, 8, 9, 8,  4,  0,  1,  2,  3, 12, 8, 4,  0, 1, 2, 11, 12, 16, 4};
// The length is given in 16-bit words, not bytes: the 40 entries above occupy 80 bytes, and 80 / 2
// = 40. The pictures below compute theirs the same way, so a changed table needs no new length.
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

// ---- Texture bindings -------------------------------------------------------------

ListNode* texture_bindings(GEO_OBJEKT* o)
{
    // Collects the texture bindings in a new list whose nodes point at the body's own bindings.
    // The caller frees the list but not the bindings. Null can mean no body, no texture or no
    // memory; the caller has to tell these apart.
    DREI_OBJEKT* d = drei_body(o);
    ListNode* out = nullptr;
    if (!d)
        return nullptr;
    for (ListNode* n = d->bindings; n; n = n->next) {
        auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
        // If a node cannot be appended, the partial list is thrown away, so a caller never offers
        // an incomplete choice.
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

// The two tools work on a single body, so a longer list is reduced to its first entry. An empty
// list gives null, which both run functions answer with a message.
GEO_OBJEKT* first_of(ListNode* list) { return list ? GEO(reinterpret_cast<QVL_OBJEKT*>(list->data)) : nullptr; }

int show_tex_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    return ptedit_show_textures_check(o ? GEO(o) : nullptr, msg);
}
int show_tex_run(ListNode* list, intptr_t, char* msg) { return ptedit_show_textures(first_of(list), msg); }
int edit_body_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    // The class test comes before any cast, since the TOOL-Manager hands over a general object
    // here.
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
    // Both sides can be null, hence the test of o first: without it, no object and no window would
    // compare equal and cause a refresh.
    if (o && o == body_window_object())
        body_window_refresh();
}

// A body deleted while a tool works on it: the tool lets go of it.
void body_deleted(QVL_OBJEKT* o)
{
    // Each tool keeps a bare pointer to its body between mouse events. Clearing the state here
    // keeps later clicks, moves and view hooks from following a pointer to a deleted body. The
    // four tests are independent, as several states may name the same body.
    GEO_OBJEKT* g = o ? GEO(o) : nullptr;
    if (!g)
        return;
    if (ex.body == g) {
        // The hook must be removed before the state is overwritten, because the reset also clears
        // the flag that says it is installed.
        if (ex.hooked)
            dm_remove_view_hook(draw_added_triangles);
        ex = Extrusion{};
    }
    if (melt.body == g)
        melt = Melting{};
    // The pickers are reset together with their own drawing function, so the edge and the triangle
    // picker must each be paired with the right one.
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
// Fills the slot between move and end in every tool set registered below; it does no work and
// answers success.
int never_called(void) { return 1; }

}  // namespace

// ---- "KP_FUNCS" ------------------------------------------------------------------

int ptedit_body_functions(GEO_OBJEKT* o, char* msg)
{
    // If the window already shows this body, a refresh is enough and the call succeeds. Otherwise
    // the window is switched to the body, which may fail.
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
    // Nothing selected is no error: the tool answers success and leaves the body unchanged.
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
        // A triangle is turned only when all three corners are selected. Swapping the last two
        // reverses its winding: (4, 7, 9) becomes (4, 9, 7), which keeps the corners and the first
        // point but flips the side it faces.
        if (is_selected(s, a) && is_selected(s, b) && is_selected(s, c))
            drei_set_triangle(o, t, a, c, b);
    }
    redraw_body(o);
    return 1;
}

// ---- TOOL-Manager tools ------------------------------------------------------------

int ptedit_show_textures_check(GEO_OBJEKT* o, char* msg)
{
    // Answers 1 at the first texture binding found. A null object or a body without textures falls
    // through to the message, where the name stays empty if there is no object.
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
    // The check is repeated because this function can also be called directly. It also settles
    // what an empty list means further down.
    if (!ptedit_show_textures_check(o, msg))
        return 0;
    ListNode* all = texture_bindings(o);
    // The check has just found at least one texture, so a null list here can only mean that memory
    // ran out.
    if (!all) {
        message(msg, "Kein Speicher");
        return 0;
    }
    // The choice comes back as a list of its own, so the full list can be freed at once while the
    // chosen nodes are still read.
    ListNode* chosen =
        treq_select_from_list(shell_settings.main_window, all, -1, -1, -1, -1, "Textur", 1, binding_text, nullptr);
    list_free(all);
    // Cancelling or choosing nothing still ends in success. A body outside the main list changes
    // nothing either, since its texture objects are shown beside it there.
    if (chosen && in_main_list(o)) {
        for (ListNode* n = chosen; n; n = n->next) {
            auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
            // A binding may have no texture object; it is skipped and the other choices are still
            // handled.
            GEO_OBJEKT* txo = mb && mb->texture_object ? GEO(mb->texture_object) : nullptr;
            if (!txo)
                continue;
            // Adding is conditional so that a texture object already listed does not enter twice;
            // moving it to the front happens in both cases. As the choices are handled in turn,
            // the last one chosen is moved last.
            if (!pkl_contains(pkl_main_id, txo))
                pkl_add_object(pkl_main_id, txo);
            pkl_move_to_front(pkl_main_id, txo);
        }
        dm_redraw();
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
    // The edit mode takes over the body before the window opens. If the window then fails, the
    // call answers 0 but the edit mode stays on this body.
    edm_set_object(o);
    return ptedit_body_functions(o, msg);
}

// ---- Registration ----------------------------------------------------------------

int ptedit_register_tools(void)
{
    // Results are gathered with &= rather than &&, so one failed registration does not keep the
    // following ones from being tried.
    int ok = 1;
    ok &= edm_add_bar_tool(CLS_DREI_OBJEKT, &k_funcs, ptedit_body_functions, help_funcs);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_extrude, ptedit_extrude_start, ptedit_extrude_down,
                               ptedit_extrude_up, ptedit_extrude_move, never_called, ptedit_extrude_end, help_extrude);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_melt, ptedit_melt_start, ptedit_melt_down, ptedit_melt_up,
                               ptedit_melt_move, never_called, ptedit_melt_end, help_melt);
    // Deleting and halving an edge share the down, up, move and end callbacks; the start function
    // alone decides which operation the clicks lead to.
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_del_edge, ptedit_delete_edge_start, ptedit_edge_down, ptedit_edge_up,
                               ptedit_edge_move, never_called, ptedit_edge_end, help_del_edge);
    ok &= edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_half_edge, ptedit_halve_edge_start, ptedit_edge_down, ptedit_edge_up,
                               ptedit_edge_move, never_called, ptedit_edge_end, help_half_edge);
    ok &=
        edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_new_tri, ptedit_new_triangle_start, ptedit_triangle_down,
                             ptedit_triangle_up, ptedit_triangle_move, never_called, ptedit_triangle_end, help_new_tri);
    // As with the edges, the two triangle tools differ just in their start function and share the
    // rest of the picker.
    ok &=
        edm_add_bar_tool_set(CLS_DREI_OBJEKT, &k_del_tri, ptedit_delete_triangle_start, ptedit_triangle_down,
                             ptedit_triangle_up, ptedit_triangle_move, never_called, ptedit_triangle_end, help_del_tri);
    ok &= edm_add_bar_tool(CLS_DREI_OBJEKT, &k_turn, ptedit_turn_selected, help_turn);
    ok &= tman_register_tool("Zeige-Textur", CLS_DREI_OBJEKT, no_help, accept, show_tex_check, show_tex_run);
    ok &= tman_register_tool("Körper bearb.", CLS_DREI_OBJEKT, no_help, accept, edit_body_check, edit_body_run);
    // The hook results are reduced to 0 or 1 before the bitwise and; a success reported as 2, for
    // example, would otherwise give 1 & 2 = 0.
    ok &= edm_add_release_hook(released) ? 1 : 0;
    ok &= mgr_add_delete_hook(prim_object_deleted) ? 1 : 0;
    ok &= mgr_add_delete_hook(body_deleted) ? 1 : 0;
    return ok ? 1 : 0;
}
