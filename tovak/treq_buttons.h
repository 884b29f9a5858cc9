// What the button panels (forms and button grids) share: their records in
// a list, labels measured, and one gadget per entry that is a button or a
// toggle. Inside the panel code only.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tovak/tgad.h"

// The data word of the index-th node as a record, or null for a negative
// index or one past the last node (the list's own lookup would answer its
// last node there).
void* treq_record_at(ListNode* list, int index);
// Frees every record (the data words) and the list.
void treq_records_free(ListNode* list);
// The text width of the longest label (by UTF-8 characters; null labels count as
// empty) in the window's font.
int treq_widest_label_width(TwinWindow* window, int n, const char* const* labels);
// A toggle (pressed/released) or a button (pressed only) at x, y; its id,
// 0 when it could not be made.
int treq_button_gadget(TwinWindow* window, int toggle, int x, int y, int width, int height, const char* label,
                       intptr_t user, TgadButtonFn pressed, TgadButtonFn released);
// Clicks the gadget as a toggle or as a button.
void treq_click_gadget(int gadget_id, int toggle);
