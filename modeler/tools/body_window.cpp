// The window "Koerper-Funktionen": the list "Koerper" of a triangle
// object's named bodies and the 21 buttons that work on the chosen ones.
// The four tabs "Info", "Verwalt", "Define" and "Special" stand side by
// side as labelled columns of buttons, the list at their right.
#include "modeler/tools/body_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/geo/pointset.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "geometry/body_actions.h"
#include "geometry/body_functions.h"
#include "modeler/tools/body_shown.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"
#include "modeler/state/app_state.h"
#include "modeler/help/help.h"
#include "modeler/views/dm.h"
#include "object_editors/drei_window.h"

namespace {

// Shown by run_action when a button that works on list entries is clicked while chosen_groups
// comes back empty.
constexpr const char* NONE_CHOSEN = "1 oder mehrere Koerper auswaehlen";
constexpr const char* NAME_PROMPT = "Name des Koerpers";
// Size of the message buffer button_clicked puts on its stack. say and act_textures write up to
// this many bytes, so whatever is handed down as msg must have room for 200.
constexpr int MSG = 200;

// The enumerators index tab_names, heading_x and heading_y, so a new tab needs its name at the
// same position. A tab is not a page to switch to: it decides under which heading body_window_open
// places a button.
enum Tab { TAB_INFO, TAB_VERWALT, TAB_DEFINE, TAB_SPECIAL, TAB_TEXOBJ, TAB_COUNT };
const char* const tab_names[TAB_COUNT] = {"Info", "Verwalt", "Define", "Special", "Tex-Obj"};

// The position of an entry in buttons[] is its identity: body_window_open gives it to the gadget
// as user value, button_clicked passes it to run_action, and needs_choice tests it. Moving an
// entry changes what a click on it does. Labels do not identify a button: "Material" stands at 16
// (bind to the chosen bodies) and at 17 (make a body from a binding).
struct ButtonDef {
    const char* label;
    int tab;
};
// Buttons 0 .. 20, then the "Info" button.
const ButtonDef buttons[BODY_WINDOW_BUTTONS + 1] = {
    {"Define", TAB_DEFINE},    {"Sel-Pkte", TAB_SPECIAL},   {"Add", TAB_VERWALT},        {"Addneu", TAB_VERWALT},
    {"NeuName", TAB_VERWALT},  {"Sub", TAB_VERWALT},        {"Doppeln", TAB_VERWALT},    {"Schneiden", TAB_VERWALT},
    {"Dreiobj", TAB_SPECIAL},  {"Rund", TAB_VERWALT},       {"Eckig", TAB_VERWALT},      {"K-Loesch", TAB_VERWALT},
    {"O-Loesch", TAB_VERWALT}, {"Def_connect", TAB_DEFINE}, {"umdreh", TAB_VERWALT},     {"gleichrichten", TAB_VERWALT},
    {"Material", TAB_VERWALT}, {"Material", TAB_DEFINE},    {"Unsel-Pkte", TAB_SPECIAL}, {"Show", TAB_TEXOBJ},
    {"Hide", TAB_TEXOBJ},      {"Info", TAB_INFO},
};

constexpr int BUTTON_W = 100, BUTTON_H = 20, GAP = 4, MARGIN = 8;

// State shared by the callbacks and actions below. The window outlives a close by the user:
// closed() forgets the object but leaves the pointer, so that body_window_show can open the same
// window again. body_window_close disposes of it and resets the ids.
TwinWindow* window;
int list_id;
int button_ids[BODY_WINDOW_BUTTONS + 1];
// Filled by body_window_open and read by refresh, because the headings are plain text drawn at
// each repaint and not gadgets.
int heading_x[TAB_COUNT], heading_y[TAB_COUNT];
// The object whose bodies are listed, or null for none. Most actions use it without a test of
// their own; button_clicked turns clicks away while it is null.
GEO_OBJEKT* window_object;
BodyWindowClosed window_closed;
bool closing;  // the window is being taken down by body_window_close

// The text goes through "%s", so a percent sign in it is harmless, and a text that is too long is
// cut to fit with its terminator.
void say(char* msg, const char* text) { std::snprintf(msg, MSG, "%s", text); }

// The parent for the dialogs: the shell's main window, or this window when the shell has none.
TwinWindow* owner(void) { return shell_settings.main_window ? shell_settings.main_window : window; }

// The name the user typed, or false on a cancel.
bool ask_name(const char* prompt, const char* proposal, char out[DREI_GROUP_NAME_LEN])
{
    // Null means cancelled. An empty entry is an answer like any other, so a caller that cannot
    // use an empty name has to test for it, as act_connect does. Names that are too long are cut
    // to the group's name length.
    const char* got = treq_ask_string(owner(), prompt, proposal ? proposal : "");
    if (!got)
        return false;
    std::snprintf(out, DREI_GROUP_NAME_LEN, "%s", got);
    return true;
}

// Text of an entry in the window's own list. Its data is the group's index and not a pointer, so
// the name is looked up at each call, and an index without a group yields an empty text.
const char* group_text(intptr_t data)
{
    PointGroup* g = window_object ? drei_get_point_group(window_object, static_cast<int>(data)) : nullptr;
    return g ? g->name : "";
}

// These three serve the choice dialogs, whose items carry pointers instead of indices. The data
// must therefore point to a living object of exactly the type the function casts to.
const char* group_ptr_text(intptr_t data) { return reinterpret_cast<PointGroup*>(data)->name; }
const char* object_text(intptr_t data) { return reinterpret_cast<QVL_OBJEKT*>(data)->name; }
const char* binding_text(intptr_t data) { return reinterpret_cast<MaterialBinding*>(data)->group.name; }

// The chosen bodies of the list, in list order.
std::vector<PointGroup*> chosen_groups(void)
{
    // The nodes returned by the list hold group indices, which are turned into pointers here. An
    // index that no longer has a group is skipped. The node list belongs to this function and is
    // freed, the groups stay with the object.
    std::vector<PointGroup*> out;
    ListNode* sel = tgad_list_refresh(list_id);
    for (ListNode* n = sel; n; n = n->next)
        if (PointGroup* g = drei_get_point_group(window_object, static_cast<int>(n->data)))
            out.push_back(g);
    list_free(sel);
    return out;
}

// The union of the chosen bodies' triangles, in index order.
std::vector<int> union_triangles(DREI_OBJEKT* d, const std::vector<PointGroup*>& groups)
{
    // One flag per triangle collects the membership over the groups, so a triangle that lies in
    // several bodies comes out once. Bodies with the triangles {1,4} and {4,6} give 1, 4, 6. The
    // upward scan at the end makes the result ascending, which ranges_of depends on.
    std::vector<char> in(static_cast<size_t>(std::max(d->count, 0)), 0);
    BitSet* s = d->count > 0 ? bits_create(0, d->count) : nullptr;
    for (PointGroup* g : groups) {
        if (!s || !g->ranges)
            continue;
        // The bit set is reused for each group, so it is emptied before the next ranges are put
        // in; the union is kept in the flags.
        bits_clear_all(s);
        bits_from_ranges(s, g->ranges);
        for (int i = 0; i < d->count; i++)
            if (bits_test(s, i))
                in[static_cast<size_t>(i)] = 1;
    }
    bits_free(s);
    std::vector<int> out;
    for (int i = 0; i < d->count; i++)
        if (in[static_cast<size_t>(i)])
            out.push_back(i);
    return out;
}

// Needs the triangles in ascending order, since the last one sets the size of the bit set: 3, 4, 9
// need 10 bits, 0 to 9. Null stands both for an empty input and for a failure, so callers must
// tell the two apart themselves. The caller owns the result and releases it with free.
RangeList* ranges_of(const std::vector<int>& tris)
{
    if (tris.empty())
        return nullptr;
    BitSet* s = bits_create(0, tris.back() + 1);
    if (!s)
        return nullptr;
    for (int t : tris)
        bits_set(s, t);
    RangeList* r = bits_to_ranges(s);
    bits_free(s);
    return r;
}

// Gives the group the triangles as its members; false when memory runs out.
bool set_members(PointGroup* g, const std::vector<int>& tris)
{
    RangeList* r = ranges_of(tris);
    // A null result is an error just when there were triangles to store; an empty set legitimately
    // leaves the group with null ranges and count 0. The old ranges are freed after this test, so
    // a failure leaves the group as it was.
    if (!r && !tris.empty())
        return false;
    std::free(g->ranges);
    g->ranges = r;
    g->count = static_cast<int32_t>(tris.size());
    return true;
}

// Returns false for an empty set as well, because ranges_of gives null then. Both callers rule
// that out first and can report a false as lack of memory.
bool add_group(GEO_OBJEKT* body, const char* name, const std::vector<int>& tris)
{
    RangeList* r = ranges_of(tris);
    if (!r)
        return false;
    // On success the ranges pass to the new group and must not be freed here; on failure they are
    // still ours.
    if (!drei_add_point_group(body, name, static_cast<int>(tris.size()), r)) {
        std::free(r);
        return false;
    }
    return true;
}

// Every other body of the object than the chosen ones, for a choice.
ListNode* other_groups(const std::vector<PointGroup*>& chosen)
{
    ListNode* out = nullptr;
    for (ListNode* n = drei_get_point_groups(window_object); n; n = n->next) {
        auto* g = reinterpret_cast<PointGroup*>(n->data);
        // Compares group pointers, not names, and passes the pointer on as item data for
        // group_ptr_text. The caller frees the returned list; it is null when each body is among
        // the chosen ones.
        if (std::find(chosen.begin(), chosen.end(), g) == chosen.end())
            list_append(&out, n->data);
    }
    return out;
}

// A single choice from the items; null on a cancel ("Nicht geklappt" when
// the list could not be shown).
intptr_t choose_one(ListNode* items, const char* title, TgadItemTextFn text, char* msg)
{
    int failed = 0;
    // The 0 after the title asks for a single choice, where act_textures passes 1 for several.
    // Since 0 is also the answer for a cancel, the items must carry data other than 0; the callers
    // here pass pointers. The items list stays with the caller.
    ListNode* got = treq_select_from_list(owner(), items, -1, -1, -1, -1, title, 0, text, &failed);
    if (failed)
        say(msg, "Nicht geklappt");
    intptr_t one = got ? got->data : 0;
    list_free(got);
    return one;
}

// Works on the corners of the triangles, so a point shared with a body that was not chosen is
// selected or deselected along with them. Shared corners are visited more than once, which does
// not change the outcome. The redraw comes once, after the loop.
void mark_points(DREI_OBJEKT* d, const std::vector<int>& tris, bool select)
{
    for (int t : tris)
        for (uint32_t p : {d->triangles[t].a, d->triangles[t].b, d->triangles[t].c})
            select ? pts_select_point(&d->geo.points, static_cast<int>(p))
                   : pts_deselect_point(&d->geo.points, static_cast<int>(p));
    dm_redraw();
}

bool in_main_list(void) { return pkl_contains(pkl_main_id, window_object) != 0; }

// Redraws the views just when the object is in the main plot-body list, as they do not show it
// otherwise.
void show_anew(void)
{
    if (in_main_list())
        dm_redraw();
}

// ---- The actions: 1 done, 0 failed (a text in msg) or nothing to do.

int act_define(char* msg)
{
    // The list is fetched just to learn whether a point is selected, and freed at once. With no
    // selection, or after a cancel, the action returns 0 with msg untouched, so button_clicked
    // shows nothing.
    ListNode* sel = geo_get_selected_points(window_object);
    bool any = sel != nullptr;
    list_free(sel);
    char name[DREI_GROUP_NAME_LEN];
    if (!any || !ask_name(NAME_PROMPT, "", name))
        return 0;
    return body_define_selected(window_object, name, msg);
}

int act_add(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen, char* msg)
{
    ListNode* others = other_groups(chosen);
    if (!others) {
        say(msg, "Kein Körper frei zum addieren");
        return 0;
    }
    auto* to = reinterpret_cast<PointGroup*>(choose_one(others, "Zu welchem Koerper addieren", group_ptr_text, msg));
    list_free(others);
    if (!to)
        return 0;
    std::vector<PointGroup*> both = chosen;
    // The target's own triangles join the union, because set_members replaces its members instead
    // of extending them. Chosen {2,3} added to a target {3,7} makes it {2,3,7} with count 3. The
    // chosen bodies keep theirs, so the triangles then belong to both.
    both.push_back(to);
    if (!set_members(to, union_triangles(d, both))) {
        say(msg, "Kein Speicher");
        return 0;
    }
    // The members were changed directly in the group, so the object's windows have to be told
    // here.
    drei::window_groups_changed(d);
    return 1;
}

int act_add_new(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen, char* msg)
{
    char name[DREI_GROUP_NAME_LEN];
    if (!ask_name(NAME_PROMPT, "", name))
        return 0;
    std::vector<int> tris = union_triangles(d, chosen);
    if (tris.empty())
        return 0;
    if (!add_group(window_object, name, tris)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    return 1;
}

int act_rename(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen)
{
    int done = 0;
    for (PointGroup* g : chosen) {
        char name[DREI_GROUP_NAME_LEN];
        // A cancel ends the whole round, but names already given stay, and done then still leads
        // to the notification and the refresh.
        if (!ask_name(NAME_PROMPT, g->name, name))
            break;
        std::snprintf(g->name, sizeof g->name, "%s", name);
        done = 1;
    }
    if (done)
        drei::window_groups_changed(d);
    return done;
}

int act_subtract(const std::vector<PointGroup*>& chosen, char* msg)
{
    // At least one body has to remain unchosen to be subtracted from; this also guarantees that
    // the choice below has an entry to offer.
    if (static_cast<int>(chosen.size()) >= drei_get_point_group_count(window_object)) {
        say(msg, "Nicht alle Koerper zum abziehen auswaehlen");
        return 0;
    }
    ListNode* others = other_groups(chosen);
    auto* from = reinterpret_cast<PointGroup*>(choose_one(others, "Von welchem Koerper abziehen", group_ptr_text, msg));
    list_free(others);
    return from ? body_subtract_asking(window_object, chosen, from, msg) : 0;
}

int act_double(const std::vector<PointGroup*>& chosen, char* msg)
{
    // The names first: the groups' list grows while they are doubled.
    std::vector<std::string> names;
    // The names are copied because pointers into the groups may not outlast the growth of the
    // list. Each body is looked up again by its name just before it is doubled.
    for (PointGroup* g : chosen)
        names.emplace_back(g->name);
    int done = 0;
    for (const std::string& old : names) {
        char name[DREI_GROUP_NAME_LEN];
        // Unlike in act_rename, a cancel skips this one body and the loop goes on to the next.
        if (!ask_name(NAME_PROMPT, old.c_str(), name))
            continue;
        PointGroup* g = drei_find_point_group(window_object, old.c_str());
        if (!g)
            continue;
        if (!body_duplicate(window_object, g, name, msg))
            return 0;
        done = 1;
    }
    return done;
}

// Works on the first chosen body alone, even if several are chosen.
int act_cut(const std::vector<PointGroup*>& chosen, char* msg)
{
    // The body is doubled under a free name, its former triangles go, and
    // the copy takes its name: it keeps its name and has points no other
    // body shares.
    char name[DREI_GROUP_NAME_LEN], temp[64];
    std::snprintf(name, sizeof name, "%s", chosen[0]->name);
    std::snprintf(temp, sizeof temp, "%s", name);
    std::vector<PointGroup*> one = {chosen[0]};
    // The triangle numbers are taken before the doubling, so they name the former triangles and
    // not those of the copy.
    std::vector<int> old_tris = union_triangles(drei_body(window_object), one);
    // temp starts as the body's own name and is turned into a free one in place, which is why it
    // has a buffer of its own while name keeps the original for the end.
    if (old_tris.empty() || !body_unique_name(window_object, temp))
        return 0;
    if (!body_duplicate(window_object, chosen[0], temp, msg))
        return 0;
    ListNode* list = nullptr;
    // The numbers are handed over from the highest to the lowest, as in act_to_object: 3, 4, 9
    // become 9, 4, 3. Keep that order, since removing a triangle can shift the numbers above it.
    for (auto it = old_tris.rbegin(); it != old_tris.rend(); ++it)
        list_append(&list, *it);
    int ok = drei_delete_triangles(window_object, list);
    list_free(list);
    if (!ok) {
        say(msg, "Kein Speicher");
        return 0;
    }
    // The old body has to go before the copy is renamed, otherwise two bodies would bear the same
    // name for a while and a lookup by name could hit the wrong one. The copy is found through
    // temp for the same reason.
    drei_remove_point_group(window_object, name);
    if (PointGroup* g = drei_find_point_group(window_object, temp))
        std::snprintf(g->name, sizeof g->name, "%s", name);
    geo_points_changed(window_object);
    drei::window_groups_changed(drei_body(window_object));
    show_anew();
    return 1;
}

// Builds the new object completely, links it and asks for its name before the source loses a
// triangle. A failure or a cancel up to that point therefore just has to delete the copy.
int act_to_object(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen, char* msg)
{
    std::vector<int> tris = union_triangles(d, chosen);
    if (tris.empty())
        return 0;
    // Created with the type of the shown object, so a derived type gives a copy of that same type.
    GEO_OBJEKT* copy = GEO(obj_create(static_cast<int>(obj_get_type(OBJ(window_object)))));
    if (!copy) {
        say(msg, "Kein Speicher");
        return 0;
    }
    // The points the triangles use, centred on the middle of their box.
    const int P = geo_get_point_count(window_object);
    // map leads from an old point number to the new one, with -1 for a point not yet met; used is
    // the way back. Triangles (5,9,2) and (9,2,7) give used = 5, 9, 2, 7, so the second one
    // becomes (1,2,3) in the copy.
    std::vector<int> map(static_cast<size_t>(std::max(P, 0)), -1);
    std::vector<int> used;
    for (int t : tris)
        for (uint32_t p : {d->triangles[t].a, d->triangles[t].b, d->triangles[t].c})
            if (p < static_cast<uint32_t>(P) && map[p] < 0) {
                map[p] = static_cast<int>(used.size());
                used.push_back(static_cast<int>(p));
            }
    Vec3 mn{0, 0, 0}, mx{0, 0, 0};
    for (size_t k = 0; k < used.size(); k++) {
        Vec3 v;
        geo_get_point(window_object, used[k], &v);
        // The box starts at the first point; if it started at the zero vector, the origin would
        // always be part of it and pull the middle away from the body.
        if (k == 0)
            mn = mx = v;
        else
            vec_bbox_extend(&mn, &mx, &v, &v);
    }
    Vec3 mid;
    vec_midpoint(&mn, &mx, &mid);
    bool ok = geo_set_point_count(copy, static_cast<int>(used.size())) &&
              drei_set_triangle_count(copy, static_cast<int>(tris.size()));
    DREI_OBJEKT* c = drei_body(copy);
    if (ok) {
        for (size_t k = 0; k < used.size(); k++) {
            Vec3 v;
            geo_get_point(window_object, used[k], &v);
            // Points are stored relative to the middle, and geo_move_by below moves the copy by
            // the same vector, so the body stays in place. With a box from 2 to 6 along one axis
            // the middle is 4: a point at 6 is stored as 2, and the move adds the 4 again.
            vec_sub(&v, &mid);
            geo_set_point(copy, static_cast<int>(k), &v);
        }
        c = drei_body(copy);
        // drei_set_triangle_count was called for the room; the count is then reset and climbs with
        // each triangle written, ending at the same number.
        c->count = 0;
        for (int t : tris) {
            const Triangle& tr = d->triangles[t];
            int i = c->count++;
            c->triangles[i] = Triangle{static_cast<uint32_t>(map[tr.a]), static_cast<uint32_t>(map[tr.b]),
                                       static_cast<uint32_t>(map[tr.c])};
            // The flag, which act_smooth sets through its buttons, is carried over, while attrs
            // begins at 0 for each triangle of the new object.
            c->flags[i] = d->flags[t];
            c->attrs[i] = 0;
        }
        drei_update_groups_after_subdivide(copy, nullptr, nullptr);
        ok = geo_link_son(window_object, copy) != 0;
    }
    if (!ok) {
        obj_delete(OBJ(copy));
        say(msg, "Kein Speicher");
        return 0;
    }
    geo_move_by(copy, &mid);
    char name[DREI_GROUP_NAME_LEN];
    // The first chosen body's name is the proposal. This is the last point at which the user can
    // back out; afterwards the triangles leave the source.
    if (!ask_name("Name des Dreiecks-Objektes", chosen[0]->name, name)) {
        obj_delete(OBJ(copy));
        return 0;
    }
    obj_set_name(OBJ(copy), name);
    geo_points_changed(copy);
    // The new object joins the main plot-body list just when its source is there, so that both are
    // shown or neither is.
    if (in_main_list())
        pkl_add_object(pkl_main_id, copy);
    // The triangles leave the object.
    ListNode* list = nullptr;
    for (auto it = tris.rbegin(); it != tris.rend(); ++it)
        list_append(&list, *it);
    drei_delete_triangles(window_object, list);
    list_free(list);
    geo_points_changed(window_object);
    show_anew();
    return 1;
}

// flag is 1 for "Rund" and 0 for "Eckig". Triangles are marked one by one, so a neighbouring body
// that shares some of them changes there too.
int act_smooth(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen, int flag)
{
    for (int t : union_triangles(d, chosen))
        drei_set_triangle_flag(window_object, t, flag);
    show_anew();
    return 1;
}

int act_remove_bodies(const std::vector<PointGroup*>& chosen)
{
    if (!treq_ask(app.main_window, "Wirklich Koerper loeschen "))
        return 0;
    // Names are collected before the first removal, so that the loop does not read through
    // pointers to groups that are already gone.
    std::vector<std::string> names;
    for (PointGroup* g : chosen)
        names.emplace_back(g->name);
    for (const std::string& n : names)
        drei_remove_point_group(window_object, n.c_str());
    return 1;
}

int act_delete_triangles(const std::vector<PointGroup*>& chosen, char* msg)
{
    if (!treq_ask(app.main_window, "Wirklich Dreiecke der Koerper loeschen "))
        return 0;
    int ok = body_delete_triangles(window_object, chosen, msg);
    show_anew();
    return ok;
}

int act_connect(char* msg)
{
    ListNode* sel = geo_get_selected_points(window_object);
    bool any = sel != nullptr;
    list_free(sel);
    char name[DREI_GROUP_NAME_LEN];
    // Without selected points the name is not asked for, as || stops at the first true condition.
    // An empty name is treated like a cancel here.
    if (!any || !ask_name(NAME_PROMPT, "", name) || !*name) {
        dm_redraw();
        return 0;
    }
    return body_define_connected_shown(window_object, name, msg);
}

// Either class qualifies, plain materials as well as texture materials; act_bind uses this to pick
// its choices from the object world.
bool is_material(QVL_OBJEKT* o) { return obj_is_a(o, CLS_GRUND_MAT) || obj_is_a(o, CLS_TEXTUR_MAT); }

int act_bind(DREI_OBJEKT* d, const std::vector<PointGroup*>& chosen, char* msg)
{
    ListNode* materials = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (is_material(reinterpret_cast<QVL_OBJEKT*>(n->data)))
            list_append(&materials, n->data);
    auto* m = reinterpret_cast<QVL_OBJEKT*>(choose_one(materials, "Material", object_text, msg));
    list_free(materials);
    if (!m)
        return 0;
    // A temporary group that never enters the object's list: it bundles the chosen bodies'
    // triangles under the material's name for one call. It lives on the stack and its ranges are
    // freed below, so body_bind_material must not hold on to either.
    PointGroup set{};
    std::snprintf(set.name, sizeof set.name, "%s", m->name);
    set.owner = window_object;
    std::vector<int> tris = union_triangles(d, chosen);
    set.ranges = ranges_of(tris);
    set.count = static_cast<int32_t>(tris.size());
    // Without ranges the call is skipped by the && and ok becomes 0; the message for that case
    // follows.
    int ok = set.ranges && body_bind_material(window_object, &set, m, msg, 1);
    if (!set.ranges)
        say(msg, "Kein Speicher");
    std::free(set.ranges);
    show_anew();
    return ok;
}

int act_define_from_binding(DREI_OBJEKT* d, char* msg)
{
    // d->bindings is the object's own list, so it is not freed after the choice, unlike the lists
    // put together in the other actions.
    auto* mb = reinterpret_cast<MaterialBinding*>(choose_one(d->bindings, "Material", binding_text, msg));
    if (!mb)
        return 0;
    // A binding holds its triangles in a group like a body does, so union_triangles can read them
    // and the new body gets its own set of ranges.
    std::vector<PointGroup*> one = {&mb->group};
    std::vector<int> tris = union_triangles(d, one);
    char name[DREI_GROUP_NAME_LEN];
    if (tris.empty() || !ask_name(NAME_PROMPT, mb->group.name, name))
        return 0;
    if (!add_group(window_object, name, tris)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    return 1;
}

int act_textures(DREI_OBJEKT* d, bool show, char* msg)
{
    // A list of its own with the texture bindings among all bindings. Its nodes merely point to
    // the bindings, so it can be freed right after the dialog while the chosen ones in got remain
    // usable.
    ListNode* tex = nullptr;
    for (ListNode* n = d->bindings; n; n = n->next)
        if (reinterpret_cast<MaterialBinding*>(n->data)->kind == BINDING_TEXTURE)
            list_append(&tex, n->data);
    if (!tex) {
        std::snprintf(msg, MSG, "%s hat noch keine Texturen", window_object->obj.name);
        return 0;
    }
    int failed = 0;
    ListNode* got =
        treq_select_from_list(owner(), tex, -1, -1, -1, -1, show ? "Show" : "Hide", 1, binding_text, &failed);
    list_free(tex);
    if (failed)
        say(msg, "Nicht geklappt");
    if (!got)
        return 0;
    if (in_main_list()) {
        for (ListNode* n = got; n; n = n->next) {
            auto* mb = reinterpret_cast<MaterialBinding*>(n->data);
            GEO_OBJEKT* t = mb->texture_object ? GEO(mb->texture_object) : nullptr;
            if (!t)
                continue;
            if (show) {
                pkl_add_object(pkl_main_id, t);
                pkl_move_to_front(pkl_main_id, t);
            } else {
                pkl_remove_object(pkl_main_id, t);
                break;
            }
        }
    }
    list_free(got);
    dm_redraw();
    return 1;
}

// The exceptions take their input elsewhere: 0 and 13 from the selected points, 17, 19 and 20 from
// a dialog over the object's bindings. A new button that needs no body from the list must be added
// here, or it is refused with NONE_CHOSEN.
int needs_choice(int index) { return !(index == 0 || index == 13 || index == 17 || index == 19 || index == 20); }

int run_action(int index, char* msg)
{
    // Fetched anew for each click and null when the shown object has no triangle body; nothing is
    // done then.
    DREI_OBJEKT* d = drei_body(window_object);
    if (!d)
        return 0;
    std::vector<PointGroup*> chosen;
    if (needs_choice(index)) {
        chosen = chosen_groups();
        if (chosen.empty()) {
            say(msg, NONE_CHOSEN);
            return 0;
        }
    }
    // The case numbers are the positions in buttons[]. The result decides what button_clicked does
    // next: 1 refreshes the list, 0 shows msg if a text was put there.
    switch (index) {
    case 0: return act_define(msg);
    case 1: mark_points(d, union_triangles(d, chosen), true); return 1;
    case 2: return act_add(d, chosen, msg);
    case 3: return act_add_new(d, chosen, msg);
    case 4: return act_rename(d, chosen);
    case 5: return act_subtract(chosen, msg);
    case 6: return act_double(chosen, msg);
    case 7: return act_cut(chosen, msg);
    case 8: return act_to_object(d, chosen, msg);
    case 9: return act_smooth(d, chosen, 1);
    case 10: return act_smooth(d, chosen, 0);
    case 11: return act_remove_bodies(chosen);
    case 12: return act_delete_triangles(chosen, msg);
    case 13: return act_connect(msg);
    case 14: {
        int ok = body_flip(window_object, chosen, msg);
        show_anew();
        return ok;
    }
    case 15: return body_make_consistent_shown(window_object, chosen, msg);
    case 16: return act_bind(d, chosen, msg);
    case 17: return act_define_from_binding(d, msg);
    case 18: mark_points(d, union_triangles(d, chosen), false); return 1;
    case 19: return act_textures(d, true, msg);
    case 20: return act_textures(d, false, msg);
    default: return 0;
    }
}

void button_clicked(intptr_t user)
{
    const int index = static_cast<int>(user);
    // "Info" comes after the actions and is handled before the test for an object, so help is
    // available with an empty list too.
    if (index == BODY_WINDOW_BUTTONS) {
        help_show(owner(), "KP_FUNCS");
        return;
    }
    if (!window_object)
        return;
    // Starts empty, so that an action returning 0 without a text, such as after a cancel, ends
    // silently.
    char msg[MSG] = "";
    if (run_action(index, msg))
        body_window_refresh();
    else if (*msg)
        treq_message(app.main_window, msg);
}

// Repaints everything and ignores the rectangle it is given: the gadgets first, then the headings,
// which belong to no gadget.
void refresh(TwinWindow* w, int, int, int, int)
{
    tgad_redraw_all(w);
    for (int t = 0; t < TAB_COUNT; t++)
        tdraw_text(w, tab_names[t], heading_x[t], heading_y[t]);
}

// The object shown goes: the window forgets it and empties its list.
void object_deleted(QVL_OBJEKT* o)
{
    // The hook is told about other objects as well, so anything but the shown one is passed over.
    if (!window_object || o != OBJ(window_object))
        return;
    // Cleared before the refresh, which then counts 0 bodies and does not touch the object being
    // deleted.
    window_object = nullptr;
    body_window_refresh();
}

void closed(TwinWindow*)
{
    // body_window_close reports the closing itself; without this guard the callback could run
    // twice for one close.
    if (closing)
        return;
    window_object = nullptr;
    if (window_closed)
        window_closed();
}

}  // namespace

int body_window_open(void)
{
    // Builds the window once and leaves it unopened; body_window_show opens it. Any gadget that
    // cannot be made takes the whole window down again, so there is never a half-built one left
    // behind.
    if (window)
        return 1;
    TwinScreen* screen = shell_settings.screen;
    if (!screen)
        return 0;
    // Made large enough for every gadget, then shrunk to what they take.
    window = twin_new_window(screen, 40, 40, 1000, 700, "Koerper-Funktionen", closed, refresh, TWIN_MOVABLE);
    if (!window)
        return 0;
    int cw = 0, ch = 0;
    tgad_text_size(window, "W", &cw, &ch);
    // Fallback for a font that reports no size, so that the layout below has usable measures.
    if (cw <= 0 || ch <= 0)
        cw = 8, ch = 16;
    // Columns: Info, Verwalt, Define, Special with Tex-Obj under it.
    const int column_tab[4] = {TAB_INFO, TAB_VERWALT, TAB_DEFINE, TAB_SPECIAL};
    // Places count from the inner area's corner, clear of the title bar.
    const int left = twin_border(window, 2) + MARGIN, top = twin_border(window, 0) + MARGIN;
    int bottom = 0;
    int x = left;
    for (int c = 0; c < 4; c++, x += BUTTON_W + GAP) {
        int y = top;
        // The second pass exists for the Special column, which gets the Tex-Obj group beneath it;
        // the other columns leave the loop there. With ch = 16 a heading takes 20 pixels and each
        // button 24, so the first button starts at top + 20 and the next at top + 44.
        for (int pass = 0; pass < 2; pass++) {
            int tab = pass == 0 ? column_tab[c] : (column_tab[c] == TAB_SPECIAL ? TAB_TEXOBJ : -1);
            if (tab < 0)
                break;
            if (pass == 1)
                y += GAP;
            heading_x[tab] = x;
            heading_y[tab] = y;
            y += ch + GAP;
            for (int b = 0; b <= BODY_WINDOW_BUTTONS; b++) {
                if (buttons[b].tab != tab)
                    continue;
                button_ids[b] = tgad_button(window, x, y, BUTTON_W, BUTTON_H, buttons[b].label, TGAD_LABEL_CENTRED,
                                            nullptr, b, button_clicked);
                if (!button_ids[b]) {
                    body_window_close();
                    return 0;
                }
                y += BUTTON_H + GAP;
            }
        }
        // Keeps the lowest edge of the columns; the list's edge is added later, and the final
        // window height follows from the larger one.
        bottom = std::max(bottom, y);
    }
    // The list: 30 average characters wide, 10 lines high.
    const int band = std::max(ch * 6 / 5, 1);
    // With cw = 8 and ch = 16, band is 96 / 5 = 19, the list 272 wide and 11 * 19 + 16 + 2 = 227
    // high. x has already moved past the last column, so the list starts there.
    const int list_w = 34 * cw, list_h = 11 * band + ch + 2;
    list_id = tgad_list_view(window, x, top, list_w, list_h, "Koerper", nullptr, 0, 0, group_text, nullptr);
    if (!list_id) {
        body_window_close();
        return 0;
    }
    tgad_realize(list_id);  // takes mouse clicks once the window is open
    // It uses no key of its own: the keys go on to the main window.
    if (shell_settings.main_window)
        twin_add_key_forward(window, shell_settings.main_window);
    bottom = std::max(bottom, top + list_h);
    twin_resize_window(window, x + list_w + 3 * cw + MARGIN + twin_border(window, 3),
                       bottom + MARGIN + twin_border(window, 1));
    return 1;
}

// Refuses an object without a triangle body before anything is changed, so the body shown until
// then stays.
int body_window_show(GEO_OBJEKT* body)
{
    if (!drei_body(body))
        return 0;
    if (!window && !body_window_open())
        return 0;
    // The object model refills the list when the bodies change; the slot is
    // filled here so that programs without the window do not link it.
    tool_svc.body_window_refresh = body_window_refresh;
    mgr_add_delete_hook(object_deleted);
    // Set before the refresh, which reads the number of bodies from it.
    window_object = body;
    body_window_refresh();
    if (!window->open) {
        if (!twin_open_window(window))
            return 0;
        tgad_realize(list_id);
    }
    twin_to_front(window);
    return 1;
}

// Fills the list with the indices 0 to n - 1, whose names group_text looks up. It has to run
// whenever bodies come or go, as the indices would otherwise no longer match. It does nothing
// before the list exists or after body_window_close has reset its id.
void body_window_refresh(void)
{
    if (!window || !list_id)
        return;
    ListNode* items = nullptr;
    const int n = window_object ? drei_get_point_group_count(window_object) : 0;
    for (int i = 0; i < n; i++)
        list_append(&items, i);
    tgad_list_set_items(list_id, items);
    list_free(items);
}

void body_window_close(void)
{
    // Forgotten before the window is disposed of, so that callbacks running meanwhile find no
    // object.
    window_object = nullptr;
    if (window) {
        closing = true;
        twin_dispose_window(window);
        closing = false;
        window = nullptr;
        // With the ids at 0, body_window_refresh turns back at once and body_window_gadget reports
        // no gadget until the window is built again.
        list_id = 0;
        std::fill(std::begin(button_ids), std::end(button_ids), 0);
    }
    if (window_closed)
        window_closed();
}

GEO_OBJEKT* body_window_object(void) { return window_object; }
void body_window_set_close_callback(BodyWindowClosed fn) { window_closed = fn; }
TwinWindow* body_window_window(void) { return window; }
// Index BODY_WINDOW_BUTTONS is valid and gives the "Info" button. The answer is 0 for an index out
// of range and also while there is no window.
int body_window_gadget(int index)
{
    if (index < 0 || index > BODY_WINDOW_BUTTONS)
        return 0;
    return button_ids[index];
}
int body_window_list(void) { return list_id; }
