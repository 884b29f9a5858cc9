// Form windows: a column of buttons or toggles, optionally exclusive (at
// most one toggle pressed), reporting presses and releases by index.
#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/treq_buttons.h"
#include "tovak/treq_panel_table.h"
#include "tovak/treq_panels.h"

namespace {

// Stacks buttons or toggles in one column and keeps track of which one is pressed.
// treq_form_window enters a TreqForm in the panel table and gives each gadget its TreqFormItem as
// user word; a click then goes from the item through its window back to the form, updates the
// pressed index and calls the caller's function. Most handlers also hand the keyboard focus to the
// chosen focus window. Since callbacks may free the form, it is looked up by window again wherever
// it is needed after one.
TreqFormItem* item_at(TreqForm* form, int index)
{
    return form ? static_cast<TreqFormItem*>(treq_record_at(form->items, index)) : nullptr;
}

TreqForm* form_of(TwinWindow* window) { return static_cast<TreqForm*>(treq_panel_get(window, TREQ_PANEL_FORM)); }

void focus(TreqForm* form)
{
    if (form->focus)
        twin_focus(form->focus);
}

void pressed(intptr_t user)
{
    auto* item = reinterpret_cast<TreqFormItem*>(user);
    TreqForm* form = form_of(item->window);
    if (!form)
        return;
    int i = item->index;
    if (form->exclusive && form->pressed >= 0 && form->pressed != i) {
        // The other toggle goes off quietly: the press of i says what is chosen now.
        if (TreqFormItem* other = item_at(form, form->pressed))
            tgad_toggle_off(other->gadget_id, 0);
    }
    // Stored before the callback, so a callback that reads the form's data sees the new choice.
    form->pressed = i;
    // Copied out because press may free the form and this item with it; the lookup after the call
    // then yields null and the focus is left alone.
    TwinWindow* window = item->window;
    if (form->press)
        form->press(i, form->data);
    if ((form = form_of(window)) != nullptr)
        focus(form);
}

void released(intptr_t user)
{
    auto* item = reinterpret_cast<TreqFormItem*>(user);
    TreqForm* form = form_of(item->window);
    if (!form)
        return;
    int i = item->index;
    // Cleared before the callback. Nothing of the form is read after release returns, so release
    // may free it.
    form->pressed = -1;
    if (form->release)
        form->release(i, form->data);
}

void closed(TwinWindow* window)
{
    if (TreqForm* form = form_of(window))
        if (form->close)
            form->close(form->data);
}

void refresh(TwinWindow* window, int, int, int, int)
{
    tgad_redraw_all(window);
    if (TreqForm* form = form_of(window))
        focus(form);
}

int left_up(TwinWindow* window, int, int)
{
    if (TreqForm* form = form_of(window))
        focus(form);
    return 1;
}

int key(TwinWindow* window, int character)
{
    if (character != 27)
        return 1;
    // The window is closed before the callback runs, and neither window nor form is touched
    // afterwards, so the callback may free both.
    twin_close_window(window);
    closed(window);
    return 0;
}

void free_form(TreqForm* form)
{
    treq_records_free(form->items);
    free(form);
}

}  // namespace

TreqForm* treq_form_data(TwinWindow* form) { return form_of(form); }

TwinWindow* treq_form_window(TwinWindow* window, const char* title, int x, int y, int width, int n, int exclusive,
                             int open, const char* const* labels, intptr_t data, TreqIndexFn press, TreqIndexFn release,
                             TreqDataFn close, TwinWindow* focus_window)
{
    if (!window || !window->screen || n < 1 || !labels)
        return nullptr;
    // The extra third and one font width leave room around the text: a widest label of 60 and a
    // font width of 8 give 60 * 4 / 3 + 8 = 88.
    if (width <= 0) {
        width = treq_widest_label_width(window, n, labels) * 4 / 3 + tdraw_font_width(window);
    }
    int item_h = tdraw_font_height(window) * 4 / 3;
    int row = item_h + 3;
    // Made 1 by 1 at first, because the borders that the real size depends on are asked from the
    // window itself.
    TwinWindow* w = twin_new_window(window->screen, 0, 0, 1, 1, title ? title : "", closed, refresh, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    int lb = twin_border(w, 2), tb = twin_border(w, 0);
    twin_resize_window(w, lb + twin_border(w, 3) + width + 3, tb + twin_border(w, 1) + n * row + 3);
    twin_move_window(w, x, y);  // keeps it on the screen

    auto* form = static_cast<TreqForm*>(calloc(1, sizeof(TreqForm)));
    bool ok = form && treq_panel_add(w, TREQ_PANEL_FORM, form);
    if (ok) {
        // A release callback forces toggles because treq_button_gadget passes a plain button the
        // pressed function alone.
        form->toggles = (exclusive || release) ? 1 : 0;
        form->exclusive = exclusive ? 1 : 0;
        form->pressed = -1;
        form->data = data;
        form->focus = focus_window;
        form->press = press;
        form->release = release;
        form->close = close;
        ok = twin_add_mouse_handler(w, TWIN_LEFT_UP, left_up) && twin_add_key_handler(w, key);
    }
    for (int i = 0; ok && i < n; ++i) {
        auto* item = static_cast<TreqFormItem*>(calloc(1, sizeof(TreqFormItem)));
        // The item joins the list before its gadget is made, so when the gadget fails free_form
        // still releases it.
        if (!item || !list_append(&form->items, reinterpret_cast<intptr_t>(item))) {
            free(item);
            ok = false;
            break;
        }
        item->index = -1;
        item->window = w;
        auto user = reinterpret_cast<intptr_t>(item);
        // A font height of 15 gives item_h 20 and row 23, so item 2 starts at tb + 3 + 46.
        int gx = lb + 2, gy = tb + 3 + i * row;
        item->gadget_id =
            treq_button_gadget(w, form->toggles, gx, gy, width, item_h, labels[i], user, pressed, released);
        if (!item->gadget_id) {
            ok = false;
            break;
        }
        item->index = i;
        tgad_realize(item->gadget_id);
    }
    if (!ok) {
        // Unregistered first, so a refresh or close during disposal would find no form; the items
        // outlive the gadgets that point at them.
        treq_panel_remove(w);
        twin_dispose_window(w);
        if (form)
            free_form(form);
        return nullptr;
    }
    if (open)
        twin_open_window(w);
    return w;
}

void treq_form_click(TwinWindow* window, int index)
{
    TreqForm* form = form_of(window);
    TreqFormItem* item = item_at(form, index);
    // A null form gives a null item, so this one test also covers form->toggles below.
    if (!item)
        return;
    treq_click_gadget(item->gadget_id, form->toggles);
}

void treq_form_toggle(TwinWindow* window, int index)
{
    TreqForm* form = form_of(window);
    TreqFormItem* item = item_at(form, index);
    if (!item)
        return;
    form->pressed = -1;
    auto* t = reinterpret_cast<TgadToggle*>(tgad_find(item->gadget_id));
    // The state field exists in toggles only, so the type in the common head is checked before it
    // is read; in a form of plain buttons nothing is flipped.
    if (!t || t->head.type != TGAD_TOGGLE)
        return;
    if (t->state)
        tgad_toggle_off(item->gadget_id, 0);
    else
        tgad_toggle_on(item->gadget_id, 0);
}

void treq_form_free(TwinWindow* window)
{
    TreqForm* form = form_of(window);
    if (!form)
        return;
    treq_panel_remove(window);
    twin_dispose_window(window);
    free_form(form);
}
