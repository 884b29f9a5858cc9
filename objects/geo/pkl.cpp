// Plot-body lists: records, objects and views of a list, listeners.
#include "objects/geo/pkl.h"

#include <cstdlib>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl_internal.h"

// Holds the lists in pkl_state.lists and looks them up by id, so callers keep numbers instead of
// pointers. Each object of a list is registered with each of its views: pkl_add_object walks the
// views, pkl_add_view walks the objects, and both undo a failed registration through the matching
// remove function. Functions that remove entries while looping walk a copy of the list, because
// the removal frees nodes. The counts stand beside the linked lists and have to be changed
// together with them.
int pkl_current_id;
int pkl_main_id;

// The same start values as in pkl_reset. Ids begin at 1, which leaves 0 free as the failure result
// of pkl_new.
PklState pkl_state = {nullptr, 0, 1, nullptr, nullptr, 0, 1, 100000};

namespace {

void relayout_manager(bool flag)
{
    if (flag && shell_settings.pkl_manager)
        svc_icw_relayout(shell_settings.pkl_manager, 1, 0, 0, 0, 0);
}

void tell(ListNode* listeners, GEO_OBJEKT* o)
{
    // Runs from the newest listener to the oldest. The next node is read after the call, so a
    // listener must not take itself out of the list while it runs.
    for (ListNode* n = listeners; n; n = n->next)
        reinterpret_cast<PklListener>(n->data)(o);
}

}  // namespace

void pkl_reset(void)
{
    // The lists go before the id counter is set back; otherwise a surviving list could share its
    // id with a new one.
    pkl_free_all();
    pkl_state.next_id = 1;
    pkl_state.manager_refresh = 0;
    pkl_state.refresh = 1;
    pkl_state.plot_limit = 100000;
    pkl_current_id = pkl_main_id = 0;
}

// ---- Lists ---------------------------------------------------------------------

int pkl_new(void)
{
    // The zeroed record is already a valid empty list: no objects, no views, both counts 0 and not
    // in an edit.
    PKL* p = static_cast<PKL*>(std::calloc(1, sizeof(PKL)));
    if (!p)
        return 0;
    if (!list_push_front(&pkl_state.lists, reinterpret_cast<intptr_t>(p))) {
        std::free(p);
        return 0;
    }
    pkl_state.count++;
    p->id = pkl_state.next_id++;
    // A new list becomes the current one at once, without a separate call.
    pkl_current_id = p->id;
    return p->id;
}

PKL* pkl_find(int id)
{
    for (ListNode* n = pkl_state.lists; n; n = n->next) {
        PKL* p = reinterpret_cast<PKL*>(n->data);
        if (p->id == id)
            return p;
    }
    return nullptr;
}

void pkl_free(int id)
{
    PKL* p = pkl_find(id);
    if (!p)
        return;
    // pkl_remove_object unlinks nodes from p->objects, so the loop needs its own copy. The same
    // holds for the views below.
    ListNode* copy = list_copy(p->objects);
    for (ListNode* n = copy; n; n = n->next)
        pkl_remove_object(id, reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(copy);
    copy = list_copy(p->views);
    for (ListNode* n = copy; n; n = n->next)
        pkl_remove_view(id, static_cast<int>(n->data));
    list_free(copy);
    // What could not be taken out one by one (unknown views) goes now.
    list_free(p->objects);
    list_free(p->views);
    // The record leaves the global list before it is freed, as pkl_find reads the id of every
    // record it passes.
    list_remove(&pkl_state.lists, reinterpret_cast<intptr_t>(p));
    std::free(p);
    pkl_state.count--;
}

void pkl_free_all(void)
{
    // The manager goes first and its pointer is cleared, so relayout_manager does nothing during
    // the many removals that follow.
    if (shell_settings.pkl_manager) {
        svc_icw_destroy(shell_settings.pkl_manager);
        shell_settings.pkl_manager = nullptr;
    }
    ListNode* copy = list_copy(pkl_state.lists);
    for (ListNode* n = copy; n; n = n->next)
        pkl_free(reinterpret_cast<PKL*>(n->data)->id);
    list_free(copy);
    // Listeners are dropped only after the lists, so they still hear of each object that leaves.
    list_free(pkl_state.add_listeners);
    list_free(pkl_state.remove_listeners);
    pkl_state.add_listeners = pkl_state.remove_listeners = nullptr;
}

int pkl_contains(int id, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(id);
    return p && list_find(reinterpret_cast<intptr_t>(o), p->objects) ? 1 : 0;
}

ListNode* pkl_get_objects(int id)
{
    PKL* p = pkl_find(id);
    // This is the list's own chain, not a copy: the caller must not free it, and adding or
    // removing objects changes it.
    return p ? p->objects : nullptr;
}

int pkl_for_each_object(int id, PklObjectFn fn)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    // list_for_each goes on with the next object when fn takes the visited
    // one out of the list.
    return list_for_each_arg(p->objects, reinterpret_cast<intptr_t>(fn), [](intptr_t o, intptr_t f) {
        // The callback travels as the integer f, so the lambda needs no capture.
        return reinterpret_cast<PklObjectFn>(f)(reinterpret_cast<GEO_OBJEKT*>(o));
    });
}

// Returns the first object for which fn gives nonzero, in plotting order, or null. It does not
// count, and fn is not called for the objects after the match.
GEO_OBJEKT* pkl_count_matching(int id, PklObjectFn fn)
{
    PKL* p = pkl_find(id);
    if (!p)
        return nullptr;
    for (ListNode* n = p->objects; n; n = n->next) {
        GEO_OBJEKT* o = reinterpret_cast<GEO_OBJEKT*>(n->data);
        if (fn(o))
            return o;
    }
    return nullptr;
}

void pkl_remove_from_all(GEO_OBJEKT* o)
{
    ListNode* copy = list_copy(pkl_state.lists);
    for (ListNode* n = copy; n; n = n->next) {
        PKL* p = reinterpret_cast<PKL*>(n->data);
        if (list_find(reinterpret_cast<intptr_t>(o), p->objects))
            pkl_remove_object(p->id, o);
    }
    list_free(copy);
}

// ---- Objects ---------------------------------------------------------------------

int pkl_add_object(int id, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    // Adding an object twice succeeds without a second entry: no listener is told and object_count
    // stays.
    if (list_find(reinterpret_cast<intptr_t>(o), p->objects))
        return 1;
    // Listeners run before the object is entered, so pkl_contains still gives 0 for it if they
    // ask.
    tell(pkl_state.add_listeners, o);
    if (!list_append(&p->objects, reinterpret_cast<intptr_t>(o)))
        return 0;
    p->object_count++;
    for (ListNode* v = p->views; v; v = v->next) {
        int view = static_cast<int>(v->data);
        if (!geo_add_view(o, view)) {
            // Takes the object out again from the list and from the views already served, so it is
            // never left half registered.
            pkl_remove_object(id, o);
            return 0;
        }
        geo_update_view_projection(o, view);
    }
    relayout_manager(pkl_state.refresh);
    return 1;
}

void pkl_remove_object(int id, GEO_OBJEKT* o)
{
    PKL* p = pkl_find(id);
    if (!p || !list_find(reinterpret_cast<intptr_t>(o), p->objects))
        return;
    geo_deselect_all_points(o);
    tell(pkl_state.remove_listeners, o);
    // The views are released while the object is still in the list.
    for (ListNode* v = p->views; v; v = v->next)
        geo_remove_view(o, static_cast<int>(v->data));
    tell(pkl_state.remove_listeners, o);
    list_remove(&p->objects, reinterpret_cast<intptr_t>(o));
    p->object_count--;
    relayout_manager(pkl_state.refresh);
}

void pkl_clear_objects(int id)
{
    PKL* p = pkl_find(id);
    if (!p)
        return;
    // Holds back the relayout that pkl_remove_object would otherwise trigger for each object.
    pkl_state.refresh = 0;
    ListNode* copy = list_copy(p->objects);
    for (ListNode* n = copy; n; n = n->next)
        pkl_remove_object(id, reinterpret_cast<GEO_OBJEKT*>(n->data));
    list_free(copy);
    pkl_state.refresh = 1;
}

namespace {
int move_object(int id, GEO_OBJEKT* o, bool front)
{
    PKL* p = pkl_find(id);
    // Removing first also tests membership: an object not in the list is refused and nothing
    // changes. The front is plotted first.
    if (!p || !list_remove(&p->objects, reinterpret_cast<intptr_t>(o)))
        return 0;
    int r = front ? list_push_front(&p->objects, reinterpret_cast<intptr_t>(o))
                  : list_append(&p->objects, reinterpret_cast<intptr_t>(o));
    if (!r)
        p->object_count--;  // lost its node: no longer in the list
    // Reordering obeys manager_refresh, which starts at 0, and not the refresh flag used for
    // additions and removals.
    relayout_manager(pkl_state.manager_refresh);
    return r;
}
}  // namespace

int pkl_move_to_front(int id, GEO_OBJEKT* o) { return move_object(id, o, true); }
int pkl_move_to_back(int id, GEO_OBJEKT* o) { return move_object(id, o, false); }
void pkl_enable_manager_refresh(void) { pkl_state.manager_refresh = 1; }
void pkl_disable_manager_refresh(void) { pkl_state.manager_refresh = 0; }

int pkl_add_listener(PklListener fn)
{
    return list_push_front(&pkl_state.add_listeners, reinterpret_cast<intptr_t>(fn));
}

int pkl_add_remove_listener(PklListener fn)
{
    return list_push_front(&pkl_state.remove_listeners, reinterpret_cast<intptr_t>(fn));
}

int pkl_mark_dirty(int id)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    // While this is set, pkl_plot_in_view neither clears the depth buffer nor draws the camera
    // frame.
    p->changed = 1;
    for (ListNode* n = p->objects; n; n = n->next)
        geo_begin_edit(reinterpret_cast<GEO_OBJEKT*>(n->data));
    return 1;
}

int pkl_clear_dirty(int id)
{
    PKL* p = pkl_find(id);
    if (!p)
        return 0;
    // Only the first call after pkl_mark_dirty ends the edits; a repeated call just returns 1.
    if (p->changed) {
        p->changed = 0;
        for (ListNode* n = p->objects; n; n = n->next)
            geo_end_edit(reinterpret_cast<GEO_OBJEKT*>(n->data));
    }
    return 1;
}

// ---- Views -------------------------------------------------------------------------

int pkl_add_view(int id, int view)
{
    PKL* p = pkl_find(id);
    if (!p || !svc_view_find(view))
        return 0;
    // The result 2 tells a view that was already there from a newly added one (1) and from a
    // failure (0).
    if (list_find(view, p->views))
        return 2;
    if (!list_push_front(&p->views, view))
        return 0;
    p->view_count++;
    for (ListNode* n = p->objects; n; n = n->next) {
        if (!geo_add_view(reinterpret_cast<GEO_OBJEKT*>(n->data), view)) {
            // Also passes over objects the loop had not reached yet; the view id is in the list by
            // now, so the removal finds it.
            pkl_remove_view(id, view);
            return 0;
        }
    }
    return 1;
}

int pkl_remove_view(int id, int view)
{
    PKL* p = pkl_find(id);
    // A view has to be taken out while svc_view_find still knows it. Later this returns 0 and the
    // id stays in the list until pkl_free.
    if (!p || !svc_view_find(view) || !list_find(view, p->views))
        return 0;
    for (ListNode* n = p->objects; n; n = n->next)
        geo_remove_view(reinterpret_cast<GEO_OBJEKT*>(n->data), view);
    int r = list_remove(&p->views, view);
    if (r)
        p->view_count--;
    return r;
}

int pkl_view_to_front(int id, int view)
{
    PKL* p = pkl_find(id);
    if (!p || !list_remove(&p->views, view))
        return 0;
    int r = list_push_front(&p->views, view);
    // The node was lost between removal and insertion, so the view is no longer in the list.
    if (!r)
        p->view_count--;
    return r;
}
