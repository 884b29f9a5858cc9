// Menus of Tovak windows: described title by title, item by item, then
// built into native menus; commands come back as WM_COMMAND with the id that
// every title, item and sub-item took from the counter when it was added.
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tmenu.h"
#include "tovak/twin_text.h"

// Holds one menu description at a time as nested lists of titles, items and sub-items hanging from
// the window's data. Beginning a description selects the window and restarts the command ids, the
// add functions append records to it, and building turns the records into native menus. The
// records stay after the build, because a command id is later resolved to its callback by
// searching them. Freeing drops both the native bar and the records.
TwinWindow* tmenu_window = nullptr;
int32_t tmenu_next_command = 1;

namespace {

intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Gives the address of the list head rather than the head itself, so that appending the first
// title can change it. Null when no description is under way or the window has no menu bar flag.
ListNode** titles_of_describing()
{
    if (!tmenu_window || !tmenu_window->data || !(tmenu_window->data->flags & TWIN_MENU_BAR))
        return nullptr;
    return &tmenu_window->data->menu_titles;
}

// The record `index` steps from the head; past the end the last one.
intptr_t nth_or_last(ListNode* list, int index)
{
    // Only an empty list or a negative index gives 0. With three records, index 1 gives the
    // second, while 3 or 10 gives the third.
    if (!list || index < 0)
        return 0;
    ListNode* n = list;
    for (int i = 0; i < index && n->next; ++i)
        n = n->next;
    return n->data;
}

void free_titles(ListNode* titles)
{
    for (ListNode* t = titles; t; t = t->next) {
        auto* title = reinterpret_cast<TmenuTitle*>(t->data);
        for (ListNode* i = title->items; i; i = i->next) {
            auto* item = reinterpret_cast<TmenuItem*>(i->data);
            list_free_with_data(item->subitems);
            free(item);
        }
        list_free(title->items);
        free(title);
    }
    // The title nodes go last, since the loop above still steps through them after their records
    // are freed.
    list_free(titles);
}

}  // namespace

int tmenu_begin(TwinWindow* window)
{
    if (!window || !window->data || !(window->data->flags & TWIN_MENU_BAR))
        return 0;
    if (window->data->menu_bar || window->data->menu_titles)
        tmenu_free(window);  // a second description replaces the first
    HMENU bar = CreateMenu();
    if (!bar)
        return 0;
    window->data->menu_bar = bar;
    tmenu_window = window;
    // Ids restart for every window, so the same id can occur in several windows and means
    // something only together with its window.
    tmenu_next_command = 1;
    return 1;
}

int tmenu_add_title(const char* name)
{
    ListNode** titles = titles_of_describing();
    if (!titles)
        return -1;
    auto* t = static_cast<TmenuTitle*>(calloc(1, sizeof(TmenuTitle)));
    if (!t)
        return -1;
    twin_copy_text(t->name, TMENU_NAME, name ? name : "");
    t->index = list_count(*titles);
    if (!list_append(titles, word(t))) {
        free(t);
        return -1;
    }
    // The id is taken only once the title is in the list, so a failed add uses none up.
    t->command = tmenu_next_command++;
    tmenu_window->data->has_menus = 1;
    return t->index;
}

// The title is chosen by its index from 0, and an index past the end means the last title. The
// result is the new item count, not the item's index: the first item has index 0 but returns 1.
// Failure gives -1.
int tmenu_add_item(int title, const char* name, intptr_t, intptr_t data, TmenuCallback callback)
{
    ListNode** titles = titles_of_describing();
    auto* t = titles ? reinterpret_cast<TmenuTitle*>(nth_or_last(*titles, title)) : nullptr;
    if (!t)
        return -1;
    auto* it = static_cast<TmenuItem*>(calloc(1, sizeof(TmenuItem)));
    if (!it)
        return -1;
    twin_copy_text(it->name, TMENU_NAME, name ? name : "");
    it->index = t->item_count;
    it->data = data;
    it->callback = callback;
    if (!list_append(&t->items, word(it))) {
        free(it);
        return -1;
    }
    it->command = tmenu_next_command++;
    return ++t->item_count;
}

// Both indexes count from 0 and fall back to the last record when too large. As with items, the
// result is the new count, so the second sub-item has index 1 and returns 2.
int tmenu_add_subitem(int title, int item, const char* name, intptr_t, intptr_t data, TmenuCallback callback)
{
    ListNode** titles = titles_of_describing();
    auto* t = titles ? reinterpret_cast<TmenuTitle*>(nth_or_last(*titles, title)) : nullptr;
    auto* it = t ? reinterpret_cast<TmenuItem*>(nth_or_last(t->items, item)) : nullptr;
    if (!it)
        return -1;
    auto* s = static_cast<TmenuSubitem*>(calloc(1, sizeof(TmenuSubitem)));
    if (!s)
        return -1;
    twin_copy_text(s->name, TMENU_NAME, name ? name : "");
    s->index = it->subitem_count;
    s->data = data;
    s->callback = callback;
    if (!list_append(&it->subitems, word(s))) {
        free(s);
        return -1;
    }
    s->command = tmenu_next_command++;
    return ++it->subitem_count;
}

// Titles with items become pull-downs of the bar, items with sub-items
// pull-downs of their own; titles without items are plain commands.
int tmenu_build()
{
    if (!titles_of_describing())
        return 0;
    TwinWindowData* d = tmenu_window->data;
    HMENU bar = d->menu_bar;
    if (!bar)
        return 0;
    for (ListNode* tn = d->menu_titles; tn; tn = tn->next) {
        auto* t = reinterpret_cast<TmenuTitle*>(tn->data);
        // Only a title without items passes its own id to the native menu; one with items is
        // appended further down with its pull-down's handle in place of the id.
        if (!t->items) {
            if (!AppendMenuA(bar, MF_STRING, static_cast<UINT_PTR>(t->command), t->name))
                return 0;
            continue;
        }
        t->popup = CreateMenu();
        if (!t->popup)
            return 0;
        for (ListNode* in = t->items; in; in = in->next) {
            auto* it = reinterpret_cast<TmenuItem*>(in->data);
            if (!it->subitems) {
                AppendMenuA(t->popup, MF_STRING, static_cast<UINT_PTR>(it->command), it->name);
                continue;
            }
            it->popup = CreateMenu();
            if (!it->popup)
                return 0;
            for (ListNode* sn = it->subitems; sn; sn = sn->next) {
                auto* s = reinterpret_cast<TmenuSubitem*>(sn->data);
                AppendMenuA(it->popup, MF_STRING, static_cast<UINT_PTR>(s->command), s->name);
            }
            AppendMenuA(t->popup, MF_POPUP, reinterpret_cast<UINT_PTR>(it->popup), it->name);
        }
        if (!AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(t->popup), t->name))
            return 0;
    }
    // A window that is open already shows its bar at once.
    if (tmenu_window->open && d->hwnd)
        SetMenu(d->hwnd, bar);
    return 1;
}

void tmenu_free(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    TwinWindowData* d = window->data;
    // The bar is detached before it is destroyed, so the window never refers to a dead menu
    // handle.
    if (d->hwnd && GetMenu(d->hwnd))
        SetMenu(d->hwnd, nullptr);
    if (d->menu_bar)
        DestroyMenu(d->menu_bar);  // with the pull-downs appended to it
    d->menu_bar = nullptr;
    free_titles(d->menu_titles);
    d->menu_titles = nullptr;
    d->has_menus = 0;
    // Ends a description still under way for this window, so that later adds fail instead of
    // reaching it.
    if (tmenu_window == window)
        tmenu_window = nullptr;
}

int tmenu_command(TwinWindow* window, int id)
{
    if (!window || !window->data)
        return 0;
    for (ListNode* tn = window->data->menu_titles; tn; tn = tn->next) {
        auto* t = reinterpret_cast<TmenuTitle*>(tn->data);
        // A title has no callback; its id merely counts as handled.
        if (t->command == id)
            return 1;
        for (ListNode* in = t->items; in; in = in->next) {
            auto* it = reinterpret_cast<TmenuItem*>(in->data);
            if (it->command == id) {
                if (it->callback)
                    it->callback(it->data);
                // Returns straight after the callback without reading the lists again, as the
                // callback may have freed or replaced these menus.
                return 1;
            }
            for (ListNode* sn = it->subitems; sn; sn = sn->next) {
                auto* s = reinterpret_cast<TmenuSubitem*>(sn->data);
                if (s->command == id) {
                    if (s->callback)
                        s->callback(s->data);
                    return 1;
                }
            }
        }
    }
    return 0;
}
