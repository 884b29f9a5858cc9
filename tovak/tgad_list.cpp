// List views: a framed area of text lines with a vertical slider on the
// right (shown only while some items do not fit) and, optionally, the buttons "OK" and "Neu" below. Each item is a
// record {selected flag, data}; the text of an item is the item text
// function's answer for its data, or the data itself taken as a text.
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tgad.h"

namespace {

void free_items(ListNode* items)
{
    for (ListNode* n = items; n; n = n->next)
        free(reinterpret_cast<void*>(n->data));
    list_free(items);
}

// New item records for a data list, in order; false (nothing made) when one cannot be had.
bool make_items(ListNode* data, ListNode** out)
{
    ListNode* items = nullptr;
    for (ListNode* n = data; n; n = n->next) {
        auto* item = static_cast<TgadListItem*>(calloc(1, sizeof(TgadListItem)));
        if (!item || !list_append(&items, reinterpret_cast<intptr_t>(item))) {
            free(item);
            free_items(items);
            return false;
        }
        item->data = n->data;
    }
    *out = items;
    return true;
}

ListNode* selected_data(TgadListView* lv)
{
    ListNode* out = nullptr;
    for (ListNode* n = lv->items; n; n = n->next) {
        auto* item = reinterpret_cast<TgadListItem*>(n->data);
        if (item->selected)
            list_append(&out, item->data);
    }
    return out;
}

void clear_selection(TgadListView* lv)
{
    for (ListNode* n = lv->items; n; n = n->next)
        reinterpret_cast<TgadListItem*>(n->data)->selected = 0;
}

// "OK": the data of the selected items go to the callback when there are any.
void ok(TgadListView* lv)
{
    ListNode* chosen = selected_data(lv);
    int id = lv->head.id;
    if (chosen && lv->callback)
        lv->callback(lv->head.user_data, chosen);
    else
        list_free(chosen);
    if (tgad_find(id) == &lv->head)
        tgad_draw(&lv->head);
}

bool in_lines(const TgadListView* lv, int x, int y)
{
    return x >= lv->lines_x && x < lv->lines_x + lv->lines_w && y >= lv->lines_y &&
           y < lv->lines_y + lv->visible * lv->line_h;
}

bool in_button(const TgadListView* lv, int bx, int x, int y)
{
    return lv->has_buttons && x >= bx && x < bx + lv->buttons_w && y >= lv->buttons_y &&
           y < lv->buttons_y + lv->buttons_h;
}

// The slider shows from line (items - visible lines) x value onward.
void scrolled(intptr_t user, float value)
{
    auto* lv = reinterpret_cast<TgadListView*>(user);
    if (!list_find(user, tgad_all))
        return;
    int hidden = list_count(lv->items) - lv->visible;
    int top = hidden > 0 ? static_cast<int>(static_cast<float>(hidden) * value) : 0;
    if (top < 0)
        top = 0;
    if (hidden > 0 && top > hidden)
        top = hidden;
    if (top != lv->top) {
        lv->top = top;
        tgad_list_draw(lv);
    }
}

}  // namespace

int tgad_list_view(TwinWindow* window, int x, int y, int w, int h, const char* title, ListNode* item_texts,
                   intptr_t user, int32_t flags, TgadItemTextFn item_text, TgadListFn callback)
{
    auto* lv = reinterpret_cast<TgadListView*>(
        tgad_new(sizeof(TgadListView), TGAD_LIST_VIEW, window, x, y, w, h, nullptr, 0, nullptr, user));
    if (!lv)
        return 0;
    int cw = 0, ch = 0;
    tgad_text_size(window, "W", &cw, &ch);
    lv->char_w = cw;
    lv->char_h = ch;
    lv->flags = flags;
    lv->item_text = item_text;
    lv->callback = callback;
    lv->has_buttons = !(flags & TGAD_LIST_SINGLE_CLICK) && callback ? 1 : 0;
    int band = ch * 6 / 5;
    lv->line_h = band > 0 ? band : 1;
    lv->lines_x = x + cw;
    lv->lines_y = y + band;
    lv->lines_w = w - 4 * cw;
    lv->lines_h = h - band - ch - (lv->has_buttons ? 2 * ch : 0);
    lv->visible = lv->lines_h / lv->line_h;
    if (lv->lines_w < 2 * cw || lv->visible < 2) {
        free(lv);
        return 0;
    }
    lv->buttons_w = 3 * cw;
    lv->buttons_y = lv->lines_y + lv->lines_h + ch;
    lv->buttons_h = y + h - 4 - lv->buttons_y;
    lv->ok_x = lv->lines_x;
    lv->new_x = lv->lines_x + lv->buttons_w + cw;
    if (title && !(lv->title = strdup(title))) {
        free(lv);
        return 0;
    }
    if (!make_items(item_texts, &lv->items)) {
        free(lv->title);
        free(lv);
        return 0;
    }
    int id = tgad_add(&lv->head);
    if (!id) {
        tgad_list_free_parts(lv);
        free(lv);
        return 0;
    }
    // The slider: 2 x cw wide, centred right of the lines (3 pixels further right).
    int right = lv->lines_x + lv->lines_w;
    int sx = right + (x + w - right - 2 * cw) / 2 + 3;
    lv->slider_id = tgad_vslider(window, sx, lv->lines_y, 2 * cw, lv->lines_h, nullptr, 0, 0.0f, 1.0f,
                                 reinterpret_cast<intptr_t>(lv), nullptr, scrolled, scrolled);
    if (TwinGadget* s = tgad_find(lv->slider_id)) {
        auto* sl = reinterpret_cast<TgadSlider*>(s);
        sl->value_y = 0.0f;
        sl->position = 0;
    }
    return id;
}

// The slider shows only while some items do not fit the lines.
void tgad_list_show_slider(TgadListView* lv)
{
    TwinGadget* s = tgad_find(lv->slider_id);
    if (!s || !s->native)
        return;
    const bool needed = list_count(lv->items) > lv->visible;
    if ((IsWindowVisible(s->native) != FALSE) != needed)
        ShowWindow(s->native, needed ? SW_SHOW : SW_HIDE);
}

void tgad_list_free_parts(TgadListView* lv)
{
    free_items(lv->items);
    lv->items = nullptr;
    free(lv->title);
    lv->title = nullptr;
}

// A left press on a line flips that item's selection.
void tgad_list_press(TgadListView* lv, int x, int y)
{
    if (in_lines(lv, x, y)) {
        ListNode* n = list_nth_node(lv->items, lv->top + (y - lv->lines_y) / lv->line_h);
        if (n) {
            auto* item = reinterpret_cast<TgadListItem*>(n->data);
            item->selected = !item->selected;
            tgad_draw(&lv->head);
        }
    }
}

// A release on "OK" passes the selection on; in single-click mode a release
// on the lines does the same and clears the selections.
void tgad_list_release(TgadListView* lv, int x, int y)
{
    if (in_button(lv, lv->ok_x, x, y)) {
        ok(lv);
    } else if (in_button(lv, lv->new_x, x, y)) {
        clear_selection(lv);
        tgad_draw(&lv->head);
    } else if ((lv->flags & TGAD_LIST_SINGLE_CLICK) && in_lines(lv, x, y)) {
        int id = lv->head.id;
        ok(lv);
        if (tgad_find(id) == &lv->head) {
            clear_selection(lv);
            tgad_draw(&lv->head);
        }
    }
}

int tgad_list_set_items(int id, ListNode* item_data)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_LIST_VIEW)
        return 0;
    auto* lv = reinterpret_cast<TgadListView*>(g);
    ListNode* items = nullptr;
    if (!make_items(item_data, &items))
        return 0;
    free_items(lv->items);
    lv->items = items;
    lv->top = 0;
    // The slider goes back to the top with the lines.
    if (TwinGadget* s = tgad_find(lv->slider_id)) {
        auto* sl = reinterpret_cast<TgadSlider*>(s);
        sl->value_y = 0.0f;
        sl->position = 0;
        if (s->native)
            SetScrollPos(s->native, SB_CTL, 0, TRUE);
    }
    tgad_draw(g);
    return 1;
}

ListNode* tgad_list_refresh(int id)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_LIST_VIEW)
        return nullptr;
    auto* lv = reinterpret_cast<TgadListView*>(g);
    tgad_draw(g);
    return selected_data(lv);
}
