// The list choice: a modal window with a list view of the items sorted by
// their texts, letter case ignored.
#include <algorithm>
#include <strings.h>

#include <string>

#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_loop.h"

namespace {

TgadItemTextFn sort_text = nullptr;  // the text function while sorting
ListNode* chosen = nullptr;          // the answer of the running list choice
TwinWindow* choosing = nullptr;

const char* text_of(TgadItemTextFn fn, intptr_t data)
{
    const char* t = fn ? fn(data) : reinterpret_cast<const char*>(data);
    return t ? t : "";
}

// The first text is copied before the second is asked for: a text function
// may answer every call in the same buffer.
int compare(intptr_t a, intptr_t b)
{
    const std::string first = text_of(sort_text, a);
    return strcasecmp(first.c_str(), text_of(sort_text, b));
}

void picked(intptr_t, ListNode* data_list)
{
    list_free(chosen);
    chosen = data_list;
    twin_end_requester(choosing);
}

void closed(TwinWindow* window)
{
    list_free(chosen);
    chosen = nullptr;
    twin_end_requester(window);
}

int key(TwinWindow* window, int character)
{
    if (character != 27)
        return 1;
    closed(window);
    return 0;
}

}  // namespace

ListNode* treq_select_from_list(TwinWindow* window, ListNode* items, int x, int y, int width, int height,
                                const char* title, int multiple, TgadItemTextFn text, int* failed)
{
    int failed_dummy = 0;
    if (!failed)
        failed = &failed_dummy;
    *failed = 1;
    if (!window || !window->screen || choosing)
        return nullptr;
    TwinScreen* screen = window->screen;
    if (width <= 0)
        width = screen->width / 3;
    if (height <= 0)
        height = screen->height / 3;
    if ((x == -1 && y == -1) || (x == 0 && y == 0)) {
        int mx = 0, my = 0;
        twin_mouse_pos(window, &mx, &my);
        x = window->x + mx;
        y = window->y + my;
    }
    ListNode* sorted = nullptr;
    if (items) {
        sorted = list_copy(items);
        if (!sorted)
            return nullptr;
        sort_text = text;
        ListNode* s = list_sort(sorted, compare);
        sort_text = nullptr;
        if (s)
            sorted = s;
        else if (list_count(sorted) > 1) {
            list_free(sorted);
            return nullptr;
        }
    }
    TwinWindow* w = twin_new_window(screen, 0, 0, width, height, title ? title : "", closed, nullptr, TWIN_MOVABLE);
    if (!w) {
        list_free(sorted);
        return nullptr;
    }
    // The window widens until the caption shows the whole title beside its
    // close box (as long as the screen has room).
    const int title_width = twin_border(w, 2) + 4 + tdraw_caption_text_width(w->title) + 2 + 16 + 2 + twin_border(w, 3);
    if (w->w < title_width)
        twin_resize_window(w, std::min(title_width, screen->width), w->h);
    twin_move_window(w, x, y);
    int lb = twin_border(w, 2), tb = twin_border(w, 0);
    int id = tgad_list_view(w, lb + 2, tb + 2, w->w - lb - twin_border(w, 3) - 4, w->h - tb - twin_border(w, 1) - 4,
                            nullptr, sorted, 0, multiple ? 0 : TGAD_LIST_SINGLE_CLICK, text, picked);
    list_free(sorted);  // the list view keeps its own records
    if (!id || !twin_add_key_handler(w, key)) {
        twin_dispose_window(w);
        return nullptr;
    }
    tgad_realize(id);
    *failed = 0;
    chosen = nullptr;
    choosing = w;
    twin_run_requester(w);
    choosing = nullptr;
    twin_dispose_window(w);
    ListNode* answer = chosen;
    chosen = nullptr;
    return answer;
}
