// Text labels: read-outs drawn into a window that change in place. The old
// text is erased by drawing it again in the background colour.
#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/twin_text.h"

// Keeps heap-allocated labels in a fixed table, where null marks a free slot and the slot number
// is the caller's handle. A new label has an empty text and puts nothing on the window until its
// text is set. The text in the record is what the next change erases, so it has to match what was
// last drawn.
TwinLabel* tdraw_labels[TDRAW_LABELS];
int32_t tdraw_label_count = 0;

namespace {

TwinLabel* label_at(int index) { return index >= 0 && index < TDRAW_LABELS ? tdraw_labels[index] : nullptr; }

void draw(const TwinLabel* label, int colour)
{
    tdraw_set_color(label->window, colour);
    tdraw_text(label->window, label->text, label->x, label->y);
}

}  // namespace

int tdraw_label_new(TwinWindow* window, int colour, int background, int x, int y)
{
    // The lowest free slot is taken: with slots 0 and 2 in use, the new label gets 1.
    for (int i = 0; i < TDRAW_LABELS; ++i) {
        if (tdraw_labels[i])
            continue;
        auto* label = static_cast<TwinLabel*>(calloc(1, sizeof(TwinLabel)));
        if (!label)
            return -1;
        label->window = window;
        label->colour = colour;
        label->background = background;
        label->x = x;
        label->y = y;
        label->index = i;
        tdraw_labels[i] = label;
        ++tdraw_label_count;
        return i;
    }
    return -1;
}

void tdraw_label_free(int index)
{
    TwinLabel* label = label_at(index);
    if (!label)
        return;
    free(label);
    // An emptied slot can be handed out again; text already drawn stays on the window.
    tdraw_labels[index] = nullptr;
    --tdraw_label_count;
}

void tdraw_label_set_text(int index, const char* text)
{
    TwinLabel* label = label_at(index);
    if (!label)
        return;
    TwinWindow* window = label->window;
    int colour = tdraw_get_color(window);
    int mode = tdraw_get_mode(window);
    tdraw_mode_normal(window);
    if (text) {
        // Erasing comes before the copy, which overwrites the old text.
        if (label->text[0])
            draw(label, label->background);
        twin_copy_text(label->text, sizeof label->text, text);
    }
    draw(label, label->colour);
    tdraw_set_mode(window, mode);
    tdraw_set_color(window, colour);
}
