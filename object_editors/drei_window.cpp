// DREI_OBJEKT: the "DREI" gadget group of the object window. A cycle for
// the plot mode, a cycle for what is drawn (everything, the chosen groups,
// the material bindings or the round and angular triangles) and the list
// "Koerper" of the body's groups.
#include "object_editors/drei_window.h"

#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"

namespace drei {
namespace {

constexpr const char* GROUP = "DREI";
constexpr const char* PLOT_ITEMS[3] = {"Hidd-0", "Hidd-1", "Hidd-2"};
constexpr const char* SHOW_ITEMS[4] = {"Alle", "PlotKrp", "PlotMat", "PlotRund"};
enum { SHOW_ALL = 0, SHOW_GROUPS = 1, SHOW_MATERIAL = 2, SHOW_ROUND = 3 };
constexpr int LIST_LINES = 5;

// State of the group: the gadget ids and the list's item texts (copies of
// the group names, so a removed group never leaves the list pointing at
// freed memory).
struct DreiReq {
    int plot_id, show_id, list_id;
    ListNode* names;  // heap texts
};

void free_names(ListNode* names)
{
    for (ListNode* n = names; n; n = n->next)
        std::free(reinterpret_cast<void*>(n->data));
    list_free(names);
}

void free_req(intptr_t data)
{
    DreiReq* r = reinterpret_cast<DreiReq*>(data);
    if (!r)
        return;
    free_names(r->names);
    std::free(r);
}

// Copies of the body's group names, in order; 0 when memory runs out.
int group_names(DREI_OBJEKT* d, ListNode** out)
{
    ListNode* names = nullptr;
    for (ListNode* n = d->groups; n; n = n->next) {
        char* s = strdup(reinterpret_cast<PointGroup*>(n->data)->name);
        if (!s || !list_append(&names, reinterpret_cast<intptr_t>(s))) {
            std::free(s);
            free_names(names);
            return 0;
        }
    }
    *out = names;
    return 1;
}

DreiReq* req_of(QVL_OBJEKT* o) { return reinterpret_cast<DreiReq*>(obj_group_data(o, GROUP)); }

void plot_changed(intptr_t user, int choice)
{
    GEO_OBJEKT* b = reinterpret_cast<GEO_OBJEKT*>(user);
    drei_set_plot_mode(b, choice);
    svc_dm_redraw();
}

// The groups chosen in the list become the edit groups; 0 when none is
// chosen or memory runs out.
int show_chosen_groups(GEO_OBJEKT* b)
{
    DreiReq* r = req_of(&b->obj);
    if (!r)
        return 0;
    ListNode* chosen = tgad_list_refresh(r->list_id);
    ListNode* groups = nullptr;
    int ok = chosen != nullptr;
    for (ListNode* n = chosen; ok && n; n = n->next) {
        PointGroup* g = drei_find_point_group(b, reinterpret_cast<const char*>(n->data));
        if (g && !list_append(&groups, reinterpret_cast<intptr_t>(g)))
            ok = 0;
    }
    list_free(chosen);
    if (!ok || !groups || !drei_set_edit_groups(b, groups)) {
        list_free(groups);
        return 0;
    }
    return 1;
}

void show_changed(intptr_t user, int choice)
{
    GEO_OBJEKT* b = reinterpret_cast<GEO_OBJEKT*>(user);
    switch (choice) {
    case SHOW_ALL:
        drei_clear_edit_groups(b);
        drei_set_material_display(b, 0);
        break;
    case SHOW_GROUPS:
        if (!show_chosen_groups(b))
            treq_message(b->obj.window, "Nicht geklappt");
        break;
    case SHOW_MATERIAL: drei_set_material_display(b, 1); break;
    case SHOW_ROUND: drei_set_material_display(b, 2); break;
    default: break;
    }
    svc_dm_redraw();
}

// The group's refresh: the plot-mode cycle shows the body's plot mode.
int group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    DreiReq* r = o ? req_of(o) : nullptr;
    if (!r)
        return 0;
    int mode = drei_get_plot_mode(GEO(o));
    if (mode >= 0 && mode < 3)
        tgad_set_cycle_quiet(r->plot_id, mode, 0);
    return 1;
}

}  // namespace

void window_groups_changed(DREI_OBJEKT* d)
{
    QVL_OBJEKT* o = &d->geo.obj;
    if (!o->window)
        return;
    DreiReq* r = req_of(o);
    if (!r)
        return;
    ListNode* names = nullptr;
    if (!group_names(d, &names))
        return;
    if (!tgad_list_set_items(r->list_id, names)) {
        free_names(names);
        return;
    }
    free_names(r->names);
    r->names = names;
}

int build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    DREI_OBJEKT* d = D(GEO(o));
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int tw = 0, th = 0, lw = 0, lh = 0;
    tdraw_text_size(main, "PlotRund", &tw, &th);
    tdraw_text_size(main, "0123456789012345", &lw, &lh);
    int left = twin_border(main, 2);
    int x = shell_settings.left_margin;
    int gh = th * 4 / 3;
    int cycle_w = tw * 4 / 3 + 2 * th;
    int y = *h + 5;
    int list_w = lw > 2 * cycle_w + 5 ? lw : 2 * cycle_w + 5;
    int list_y = y + gh + 5;
    // Title band, the lines and a line of room below them.
    int list_h = th * 6 / 5 + LIST_LINES * (th * 6 / 5) + th + 4;

    DreiReq* r = static_cast<DreiReq*>(std::calloc(1, sizeof(DreiReq)));
    ListNode* gadgets = nullptr;
    bool ok = r && group_names(d, &r->names);
    auto user = reinterpret_cast<intptr_t>(o);
    if (ok)
        r->plot_id = tgad_cycle(win, x, y, cycle_w, gh, nullptr, 0, 3, user, PLOT_ITEMS, plot_changed);
    if (ok && r->plot_id)
        r->show_id = tgad_cycle(win, x + cycle_w + 5, y, cycle_w, gh, nullptr, 0, 4, user, SHOW_ITEMS, show_changed);
    if (ok && r->show_id)
        r->list_id = tgad_list_view(win, x, list_y, list_w, list_h, "Koerper", r->names, user, 0, nullptr, nullptr);
    ok = ok && r->list_id;
    const int ids[3] = {r ? r->plot_id : 0, r ? r->show_id : 0, r ? r->list_id : 0};
    for (int i = 0; ok && i < 3; i++)
        if (!list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(ids[i]))))
            ok = false;
    int width = x + list_w + left + 15;
    if (width < *w)
        width = *w;
    int bottom = list_y + list_h + 5;
    if (ok &&
        !obj_add_gadget_group(o, GROUP, gadgets, reinterpret_cast<intptr_t>(r), width, bottom, group_refresh, free_req))
        ok = false;
    if (!ok) {
        // Gadgets already made belong to the window and go with it.
        list_free(gadgets);
        free_req(reinterpret_cast<intptr_t>(r));
        return 0;
    }
    // The list's scroll slider is the list's own gadget: made with the window.
    if (TwinGadget* lv = tgad_find(r->list_id))
        tgad_realize(reinterpret_cast<TgadListView*>(lv)->slider_id);
    int mode = d->plot_mode;
    if (mode >= 0 && mode < 3)
        tgad_set_cycle_quiet(r->plot_id, mode, 0);
    int shown = d->edit_group_flag ? SHOW_GROUPS
                : d->show_bindings ? SHOW_MATERIAL
                : d->show_flags    ? SHOW_ROUND
                                   : SHOW_ALL;
    tgad_set_cycle_quiet(r->show_id, shown, 0);
    *w = width;
    *h = bottom;
    return 1;
}

}  // namespace drei
