// Helpers of the button panels: see treq_buttons.h.
#include "tovak/treq_buttons.h"

#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/twin_text.h"

// Turns a list of record addresses and a set of labels into button gadgets: records are found by
// counting nodes and freed together with their list, and the same toggle flag decides how a gadget
// is made and later clicked.
void* treq_record_at(ListNode* list, int index)
{
    if (index < 0)
        return nullptr;
    for (ListNode* n = list; n; n = n->next, --index)
        if (index == 0)
            return reinterpret_cast<void*>(n->data);
    return nullptr;
}

void treq_records_free(ListNode* list)
{
    for (ListNode* n = list; n; n = n->next)
        free(reinterpret_cast<void*>(n->data));
    list_free(list);
}

int treq_widest_label_width(TwinWindow* window, int n, const char* const* labels)
{
    // Label 0 is the first candidate, so n must be at least 1. On equal counts the earlier label
    // stays, and just the winner is measured in the font.
    int widest = 0;
    for (int i = 1; i < n; ++i)
        if (twin_text_chars(labels[i]) > twin_text_chars(labels[widest]))
            widest = i;
    int tw = 0, th = 0;
    tdraw_text_size(window, labels[widest] ? labels[widest] : "", &tw, &th);
    return tw;
}

int treq_button_gadget(TwinWindow* window, int toggle, int x, int y, int width, int height, const char* label,
                       intptr_t user, TgadButtonFn pressed, TgadButtonFn released)
{
    return toggle ? tgad_toggle(window, x, y, width, height, label, 0, nullptr, user, pressed, released)
                  : tgad_button(window, x, y, width, height, label, 0, nullptr, user, pressed);
}

void treq_click_gadget(int gadget_id, int toggle)
{
    if (toggle)
        tgad_click_toggle(gadget_id);
    else
        tgad_click_button(gadget_id);
}
