// The icon-window engine: icon windows created, opened, closed and
// destroyed, their icon types and tool buttons, and the helpers the
// engine's files share.
//
// Several icon windows may share one display window (the managers take turns
// in the main window); they then share its drop area and its handlers, and
// the items of a closed icon window take no hits.
#include "modeler/managers/icw_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

// Manages the life of icon windows, from creation through binding to a display window, opening and
// closing to destruction. icw_create puts a window on the shared list, icw_open_window binds it,
// and only then can icw_open show it. The first icon window bound to a display window installs the
// input handlers and the drop area, later ones borrow that area, and destroying the last one takes
// both away. Types and tools belong to their icon window and are freed with it, while a close
// keeps them for the next opening.
ListNode* icw_all = nullptr;
int icw_count = 0;

namespace icw {

IconWindow* current = nullptr;
IconWindow* band_window = nullptr;

// Looks up the address without reading through it, so icw_destroy can be given a window that has
// already been destroyed and simply returns.
bool alive(const IconWindow* iw) { return iw && list_find(reinterpret_cast<intptr_t>(iw), icw_all); }

// The open icon window shown in a display window, or none.
IconWindow* open_on(TwinWindow* window)
{
    // New windows are put at the front of the list, so if several are open on one display window,
    // the one created last is found.
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n)->window == window && at<IconWindow>(n)->open)
            return at<IconWindow>(n);
    return nullptr;
}

namespace {

int widest_tool = 0;

bool window_used_by_other(TwinWindow* window, const IconWindow* except)
{
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n) != except && at<IconWindow>(n)->window == window)
            return true;
    return false;
}

}  // namespace

void text_size(IconWindow* iw, const char* text, int* w, int* h)
{
    *w = *h = 0;
    // Tools may be added before a display window is bound; their text is then measured against the
    // screen.
    if (iw && iw->window && iw->window->data)
        tdraw_text_size(iw->window, text ? text : "", w, h);
    else
        tdraw_text_size_screen(text ? text : "", w, h);
}

bool drawable(IconWindow* iw) { return iw->open && !iw->frozen && iw->window && iw->window->open; }

void free_icon(Icon* icon)
{
    // The drop item goes before the icon that owns it. The list node pointing to the icon is not
    // touched, so the caller has to free the list.
    if (icon->item)
        dnd_item_free(icon->item);
    free(icon);
}

}  // namespace icw

using namespace icw;

// ---- Creation ----------------------------------------------------------------------

void icw_init(void)
{
    // Forgets the list without freeing anything, so it belongs before the first icw_create or
    // after icw_destroy_all.
    icw_all = nullptr;
    icw_count = 0;
    widest_tool = 0;
    current = nullptr;
    band_window = nullptr;
}

IconWindow* icw_create(const char* name, IcwMouseFn left_down, IcwMouseFn left_up, IcwMouseFn move,
                       IcwPreDrawFn pre_draw, IcwArrangeFn arrange, IcwOpenFn on_open, IcwOpenFn on_close)
{
    // The zeroed memory makes the new window closed, not frozen and unbound, with empty lists.
    auto* iw = static_cast<IconWindow*>(calloc(1, sizeof(IconWindow)));
    if (!iw)
        return nullptr;
    snprintf(iw->name, sizeof iw->name, "%s", name ? name : "");
    iw->left_down = left_down;
    iw->left_up = left_up;
    iw->move = move;
    iw->pre_draw = pre_draw;
    iw->arrange = arrange;
    iw->on_open = on_open;
    iw->on_close = on_close;
    if (!list_push_front(&icw_all, reinterpret_cast<intptr_t>(iw))) {
        free(iw);
        return nullptr;
    }
    icw_count++;
    return iw;
}

int icw_open_window(IconWindow* iw, TwinWindow* window)
{
    if (!iw || !window || !window->data)
        return 0;
    // A binding lasts until the icon window is destroyed: asking again for the same display window
    // succeeds, asking for another fails.
    if (iw->window)
        return iw->window == window;
    for (ListNode* n = icw_all; n; n = n->next) {
        IconWindow* other = at<IconWindow>(n);
        if (other != iw && other->window == window) {
            // Another icon window has already set up this display window, so its area is borrowed
            // and the handlers are not added a second time.
            iw->window = window;
            iw->area = other->area;
            measure(iw);
            return 1;
        }
    }
    bool ok = twin_add_key_handler(window, on_key) && twin_add_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down) &&
              twin_add_mouse_handler(window, TWIN_LEFT_UP, on_left_up) &&
              twin_add_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down) &&
              twin_add_mouse_handler(window, TWIN_RIGHT_UP, on_right_up) &&
              twin_add_mouse_handler(window, TWIN_MOVE, on_move);
    DropArea* area = ok ? dnd_area_new(window) : nullptr;
    if (!area) {
        // The chain of additions stops at the first failure, and no record is kept of how far it
        // came, so all six are removed.
        twin_remove_key_handler(window, on_key);
        twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
        twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
        twin_remove_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down);
        twin_remove_mouse_handler(window, TWIN_RIGHT_UP, on_right_up);
        twin_remove_mouse_handler(window, TWIN_MOVE, on_move);
        return 0;
    }
    iw->window = window;
    iw->area = area;
    measure(iw);
    return 1;
}

void icw_refresh_window(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    // The corners are inclusive, hence the added 1: from 10 to 19 is a width of 10.
    if (IconWindow* iw = open_on(window))
        icw_relayout(iw, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

int icw_open(IconWindow* iw)
{
    if (!iw || !iw->window)
        return 0;
    iw->open = 1;
    // Keeps the drawing colour so that icw_close can put it back after erasing the area.
    iw->pen = tdraw_get_color(iw->window);
    measure(iw);
    layout_tools(iw);
    dnd_area_enable(iw->area);
    twin_update_inner(iw->window);
    if (iw->on_open)
        iw->on_open(iw);
    // Each push here is matched by the pop in icw_close, under the same condition on the main
    // window.
    if (iw->window == app.main_window && app.main_window)
        app_push_refresh(icw_refresh_window);
    icw_relayout(iw, 1, 0, 0, 0, 0);
    return 1;
}

void icw_close(IconWindow* iw)
{
    if (!iw || !iw->open)
        return;
    // Cleared first, so the search by open_on below finds other windows only, and the shared drop
    // area stays enabled while one of them is open. A second close from within on_close returns at
    // once.
    iw->open = 0;
    iw->right_down = 0;
    if (band_window == iw)
        band_window = nullptr;
    if (!open_on(iw->window))
        dnd_area_disable(iw->area);
    if (iw->on_close)
        iw->on_close(iw);
    if (iw->window->open) {
        tdraw_set_color(iw->window, tdraw_background_color(iw->window));
        tdraw_fill_rect(iw->window, iw->left, iw->top, iw->right, iw->bottom);
        tdraw_set_color(iw->window, iw->pen);
    }
    if (iw->window == app.main_window && app.main_window)
        app_pop_refresh();
}

int icw_is_open(IconWindow* iw) { return iw && iw->open ? 1 : 0; }
void icw_freeze(IconWindow* iw)
{
    // This is a flag and not a counter: the first thaw ends all nested freezes.
    if (iw)
        iw->frozen = 1;
}
void icw_thaw(IconWindow* iw)
{
    if (iw)
        iw->frozen = 0;
}
TwinWindow* icw_get_window(IconWindow* iw) { return iw ? iw->window : nullptr; }
IconWindow* icw_current(void) { return current; }

IconType* icw_add_type(IconWindow* iw, IcwAcceptFn accept, IcwSizeFn size, IcwDrawFn draw, IcwLabelFn label,
                       IcwDropFn drop, IcwPlaceFn place)
{
    if (!iw)
        return nullptr;
    auto* t = static_cast<IconType*>(calloc(1, sizeof(IconType)));
    if (!t)
        return nullptr;
    *t = IconType{iw, accept, 0, nullptr, size, draw, label, drop, place};
    if (!list_append(&iw->types, reinterpret_cast<intptr_t>(t))) {
        free(t);
        return nullptr;
    }
    iw->type_count++;
    return t;
}

int icw_set_up(IconWindow* iw, const IcwHandlers& handlers, std::span<const IcwTypeEntry> types,
               std::span<const IcwToolEntry> tools)
{
    if (!iw)
        return 0;
    iw->left_down = handlers.left_down;
    iw->left_up = handlers.left_up;
    iw->move = handlers.move;
    iw->pre_draw = handlers.pre_draw;
    iw->arrange = handlers.arrange;
    // Stops at the first failure. What was added until then stays with the icon window and is
    // freed by icw_destroy.
    for (const IcwTypeEntry& t : types)
        if (!icw_add_type(iw, t.accept, t.size, t.draw, t.label, t.drop, t.place))
            return 0;
    for (const IcwToolEntry& t : tools)
        if (!icw_add_tool(iw, t.name, t.click, t.object, t.position))
            return 0;
    return 1;
}

IconToolButton* icw_add_tool(IconWindow* iw, const char* name, IcwClickFn click, IcwObjectFn object,
                             IcwPositionFn position)
{
    if (!iw)
        return nullptr;
    auto* t = static_cast<IconToolButton*>(calloc(1, sizeof(IconToolButton)));
    if (!t)
        return nullptr;
    // A tool that takes a dropped object or a position is of kind 2, one that can only be clicked
    // is of kind 3.
    t->kind = object || position ? 2 : 3;
    snprintf(t->name, sizeof t->name, "%s", name ? name : "");
    t->click = click;
    t->object = object;
    t->position = position;
    t->owner = iw;
    int tw = 0, th = 0;
    text_size(iw, t->name, &tw, &th);
    // Leaves room around the text in proportion to its size. A text of 50 by 12 gives 60 + 13 = 73
    // by 14 + 5 = 19.
    t->width = tw * 6 / 5 + 10 + 3;
    t->height = th * 7 / 6 + 2 + 3;
    // Without a bound window there is no drop area yet, so the tool is kept without an item.
    if (iw->area) {
        t->item = dnd_item_new(iw->area, reinterpret_cast<intptr_t>(t), t->width, t->height, tool_press, tool_dropped,
                               item_hit);
        if (!t->item) {
            free(t);
            return nullptr;
        }
    }
    if (!list_append(&iw->tools, reinterpret_cast<intptr_t>(t))) {
        if (t->item)
            dnd_item_free(t->item);
        free(t);
        return nullptr;
    }
    iw->tool_count++;
    // The maximum covers the tools of all icon windows and never shrinks until icw_init or
    // icw_destroy_all resets it.
    widest_tool = std::max(widest_tool, t->width);
    return t;
}

void icw_equalise_tools(void)
{
    // Call this after the tools have been added: a tool added later keeps its own width until the
    // next call.
    for (ListNode* n = icw_all; n; n = n->next)
        for (ListNode* tn = at<IconWindow>(n)->tools; tn; tn = tn->next) {
            IconToolButton* t = at<IconToolButton>(tn);
            t->width = widest_tool;
            if (t->item)
                dnd_item_set_size(t->item, t->width, t->height);
        }
}

// ---- Ending --------------------------------------------------------------------------

void icw_close_all_of_window(TwinWindow* window)
{
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n)->window == window)
            icw_close(at<IconWindow>(n));
}

void icw_destroy(IconWindow* iw)
{
    if (!alive(iw))
        return;
    // Closing comes first, so on_close still finds the types, icons and tools in place.
    icw_close(iw);
    if (current == iw)
        current = nullptr;
    for (ListNode* tn = iw->types; tn; tn = tn->next) {
        IconType* t = at<IconType>(tn);
        // Only the icons are freed in this loop; the nodes it walks on stay valid until list_free.
        for (ListNode* n = t->icons; n; n = n->next)
            free_icon(at<Icon>(n));
        list_free(t->icons);
        free(t);
    }
    list_free(iw->types);
    for (ListNode* n = iw->tools; n; n = n->next) {
        IconToolButton* t = at<IconToolButton>(n);
        if (t->item)
            dnd_item_free(t->item);
        free(t);
    }
    list_free(iw->tools);
    list_free(iw->selection);
    list_remove(&icw_all, reinterpret_cast<intptr_t>(iw));
    icw_count--;
    TwinWindow* window = iw->window;
    // The area is freed after the items of icons and tools that lie in it, and only when no other
    // icon window uses the display window. The handlers are removed only while the display window
    // still has its data.
    if (window && !window_used_by_other(window, iw)) {
        dnd_area_free(iw->area);
        if (window->data) {
            twin_remove_key_handler(window, on_key);
            twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
            twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
            twin_remove_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down);
            twin_remove_mouse_handler(window, TWIN_RIGHT_UP, on_right_up);
            twin_remove_mouse_handler(window, TWIN_MOVE, on_move);
        }
    }
    free(iw);
}

void icw_destroy_all(void)
{
    // Each pass takes the head off the list, so the loop ends when the list is empty.
    while (icw_all)
        icw_destroy(at<IconWindow>(icw_all));
    widest_tool = 0;
}

int icw_rect_fits(TwinWindow* window, int x, int y, int width, int height)
{
    // Keeps one pixel free on each side: in a window 100 wide, x = 1 allows a width of 98 but not
    // 99.
    return window && x >= 1 && y >= 1 && x + width < window->w && y + height < window->h;
}
