// Handler lists, hotkeys, and the mouse and key events of Tovak windows.
// Lists are walked from the handler added last; a handler answering 0
// consumes the event.
#include <cstdlib>

#include "platform/windows.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

// Keeps the handler lists of each window and passes mouse and key events along them. Adding a
// handler puts it at the front of its list and sets the matching event_mask bit; removing the last
// one clears the bit, so the mask tells cheaply whether a list has anything to call. Clicks go to
// gadgets first, keys to the program-wide hotkeys first, and what is left reaches the window's own
// handlers. Since a handler may dispose of its window, the walks check twin_all_windows again
// after each call.
ListNode* twin_hotkeys = nullptr;
int twin_hotkeys_off = 0;
int twin_key_character = 0;
ListNode* twin_key_visited = nullptr;

namespace {

template <typename F>
intptr_t fn_word(F f)
{
    return reinterpret_cast<intptr_t>(f);
}

struct MaskList {
    int32_t bit;
    ListNode* TwinWindowData::*list;
};

// The mouse lists in the order handlers are added to them.
const MaskList k_mouse_lists[] = {
    {TWIN_MOVE, &TwinWindowData::move_handlers},         {TWIN_LEFT_DOWN, &TwinWindowData::left_down_handlers},
    {TWIN_LEFT_UP, &TwinWindowData::left_up_handlers},   {TWIN_RIGHT_DOWN, &TwinWindowData::right_down_handlers},
    {TWIN_RIGHT_UP, &TwinWindowData::right_up_handlers},
};

// Looks the pointer up by value and does not follow it, so it can be asked about a window that has
// already been freed.
bool alive(TwinWindow* window) { return list_find(reinterpret_cast<intptr_t>(window), twin_all_windows) != nullptr; }

// Gives the key to one window, then along its key-forward list; each window
// sees a key at most once. 0 when the key was consumed.
int give_key(TwinWindow* window, int character)
{
    // The alive test has to come first, because a forward list can still name a window that is
    // gone and open may not be read then. The visited list ends cycles: if A forwards to B and B
    // to A, the second visit to A returns 1 at once.
    if (!alive(window) || !window->open || list_find(reinterpret_cast<intptr_t>(window), twin_key_visited))
        return 1;
    list_push_front(&twin_key_visited, reinterpret_cast<intptr_t>(window));
    TwinWindowData* d = window->data;
    if (d->event_mask & TWIN_KEY) {
        ListNode* copy = list_copy(d->key_handlers);
        for (ListNode* n = copy; n; n = n->next) {
            auto h = reinterpret_cast<TwinKeyHandler>(n->data);
            if (h(window, character) == 0) {
                list_free(copy);
                return 0;
            }
            if (!alive(window))
                break;
        }
        list_free(copy);
    }
    // The handlers may have disposed of the window, and its data with it, so the forward list is
    // read only after this check.
    if (!alive(window))
        return 1;
    ListNode* forward = list_copy(window->data->key_forward);
    int result = 1;
    for (ListNode* n = forward; n && result; n = n->next)
        result = give_key(reinterpret_cast<TwinWindow*>(n->data), character);
    list_free(forward);
    return result;
}

}  // namespace

int twin_add_mouse_handler(TwinWindow* window, int32_t mask, TwinMouseHandler handler)
{
    if (!window || !window->data)
        return 0;
    int ok = 1;
    for (const auto& m : k_mouse_lists) {
        if (!(mask & m.bit))
            continue;
        // One handler may go into several lists in one call, for example for left down and left
        // up. If one insertion fails, the others stay and the result is 0.
        if (list_push_front(&(window->data->*m.list), fn_word(handler)))
            window->data->event_mask |= m.bit;
        else
            ok = 0;
    }
    return ok;
}

void twin_remove_mouse_handler(TwinWindow* window, int32_t mask, TwinMouseHandler handler)
{
    if (!window || !window->data)
        return;
    for (const auto& m : k_mouse_lists) {
        if (!(mask & m.bit))
            continue;
        list_remove(&(window->data->*m.list), fn_word(handler));
        // The bit belongs to the whole list, so it stays set while another handler is still
        // registered.
        if (!(window->data->*m.list))
            window->data->event_mask &= ~m.bit;
    }
}

int twin_add_key_handler(TwinWindow* window, TwinKeyHandler handler)
{
    if (!window || !window->data || !list_push_front(&window->data->key_handlers, fn_word(handler)))
        return 0;
    window->data->event_mask |= TWIN_KEY;
    return 1;
}

void twin_remove_key_handler(TwinWindow* window, TwinKeyHandler handler)
{
    if (!window || !window->data)
        return;
    list_remove(&window->data->key_handlers, fn_word(handler));
    if (!window->data->key_handlers)
        window->data->event_mask &= ~TWIN_KEY;
}

int twin_add_key_forward(TwinWindow* window, TwinWindow* other)
{
    if (!window || !window->data || !other)
        return 0;
    // Appended rather than pushed to the front: forwards are tried in the order they were added,
    // unlike handlers.
    return list_append(&window->data->key_forward, reinterpret_cast<intptr_t>(other));
}

int twin_add_hotkey(int character, TwinHotkeyFn function)
{
    auto* rec = static_cast<TwinHotkey*>(malloc(sizeof(TwinHotkey)));
    if (!rec)
        return 0;
    rec->character = character;
    rec->function = function;
    // From here the list owns the record, which twin_exit releases together with the list.
    if (!list_push_front(&twin_hotkeys, reinterpret_cast<intptr_t>(rec))) {
        free(rec);
        return 0;
    }
    return 1;
}

void twin_button_event(TwinWindow* window, int x, int y, int32_t mask)
{
    if (!window || !window->data)
        return;
    // Gadgets and list views take their clicks first.
    if (tgad_button_event(window, x, y, mask))
        return;
    if (!alive(window))
        return;
    TwinWindowData* d = window->data;
    d->mouse_x = x;
    d->mouse_y = y;
    int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    // Coordinates count from the window's outer corner. With a width of 200 and a border of 1, x
    // from 2 to 198 gets through.
    if (x <= bx || x >= window->w - bx || y <= by || y >= window->h - by)
        return;  // on the outermost border lines
    ListNode* list = nullptr;
    // The mask must equal one bit exactly; a combination matches no entry and leaves the list
    // null.
    for (const auto& m : k_mouse_lists)
        if (m.bit == mask)
            list = d->*m.list;
    if (!(d->event_mask & mask) || !list)
        return;
    // Walking a copy lets handlers add or remove entries meanwhile; one removed during the walk
    // still gets this event.
    ListNode* copy = list_copy(list);
    for (ListNode* n = copy; n; n = n->next) {
        auto h = reinterpret_cast<TwinMouseHandler>(n->data);
        if (h(window, x, y) == 0 || !alive(window))
            break;
    }
    list_free(copy);
}

void twin_move_event(TwinWindow* window, int x, int y)
{
    if (!window || !window->data)
        return;
    TwinWindowData* d = window->data;
    // The position is stored before the mask test, so it follows the mouse even in a window
    // without move handlers.
    d->mouse_x = x;
    d->mouse_y = y;
    if (!(d->event_mask & TWIN_MOVE))
        return;
    for (ListNode* n = d->move_handlers; n;) {
        // Read before the call, so going on does not depend on this node surviving its handler.
        ListNode* next = n->next;
        auto h = reinterpret_cast<TwinMouseHandler>(n->data);
        if (h(window, x, y) == 0 || !alive(window))
            break;
        n = next;
    }
}

int twin_key_event(TwinWindow* window, int character)
{
    twin_key_character = character;
    // The visited list covers one key event, so it starts empty here and is left standing until
    // the next key.
    list_free(twin_key_visited);
    twin_key_visited = nullptr;
    if (!twin_hotkeys_off) {
        for (ListNode* n = twin_hotkeys; n; n = n->next) {
            auto* rec = reinterpret_cast<TwinHotkey*>(n->data);
            // A hotkey answering anything but 0 lets the search go on, and the key then still
            // reaches the window.
            if (rec->character == character && rec->function(character) == 0)
                return 0;
        }
    }
    return give_key(window, character);
}
