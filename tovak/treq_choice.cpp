// Button-grid windows: a few entries as buttons (or toggles) in rows, the
// first ten also reachable by the keys "1" to "9" and ":".
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/treq_buttons.h"
#include "tovak/treq_panel_table.h"
#include "tovak/treq_panels.h"

namespace {

// Builds a window of equally sized buttons and reports clicks and keys to the caller by index.
// treq_choice picks a column count, makes the window and gives each gadget the address of its
// GridButton as user word, which pressed and released turn back into the record. Keys take another
// way: the panel table leads from the window to the Grid, whose list yields the button to click.
// Freeing keeps one order: table entry, window, then records.
struct GridButton {
    int32_t index;
    int32_t gadget_id;
    // Kept per button so that a key clicks the gadget in the same way as it was made.
    int32_t toggle;
    TreqChoiceFn press;
    TreqChoiceFn release;
};

struct Grid {
    TwinCloseFn close;
    ListNode* buttons;  // GridButton records in index order
};

Grid* grid_of(TwinWindow* window) { return static_cast<Grid*>(treq_panel_get(window, TREQ_PANEL_GRID)); }

// Button index, or null past the last one.
GridButton* button_at(Grid* grid, int index)
{
    return grid ? static_cast<GridButton*>(treq_record_at(grid->buttons, index)) : nullptr;
}

void pressed(intptr_t user)
{
    auto* b = reinterpret_cast<GridButton*>(user);
    if (b->press)
        b->press(b->index);
}

void released(intptr_t user)
{
    auto* b = reinterpret_cast<GridButton*>(user);
    if (b->release)
        b->release(b->index);
}

// The close box: the core has closed the window already.
void closed(TwinWindow* window)
{
    if (Grid* grid = grid_of(window))
        if (grid->close)
            grid->close(window);
}

int key(TwinWindow* window, int character)
{
    Grid* grid = grid_of(window);
    if (!grid)
        return 1;
    if (character == 27) {
        // Closed first, so the callback may free the grid.
        twin_close_window(window);
        closed(window);
        return 0;
    }
    // In ASCII ':' follows '9', so the range has no gap: '1' gives index 0 and ':' gives index 9.
    if (character < '1' || character > ':')
        return 1;
    GridButton* b = button_at(grid, character - '1');
    if (!b)
        return 0;  // a key that names no button does nothing
    treq_click_gadget(b->gadget_id, b->toggle);
    return 0;
}

void free_grid(Grid* grid)
{
    treq_records_free(grid->buttons);
    free(grid);
}

}  // namespace

TwinWindow* treq_choice(TwinWindow* window, const char* title, int n, const char* const* labels, TwinCloseFn close,
                        TreqChoiceFn press, TreqChoiceFn release, int toggle)
{
    if (!window || !window->screen || n < 1 || !labels)
        return nullptr;
    TwinScreen* screen = window->screen;
    TwinWindow* w = twin_new_window(screen, 0, 0, 1, 1, title ? title : "", closed, nullptr, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    int lb = twin_border(w, 2), rb = twin_border(w, 3), tb = twin_border(w, 0), bb = twin_border(w, 1);

    int bw = treq_widest_label_width(window, n, labels) * 4 / 3, bh = tdraw_font_height(window) * 4 / 3;
    if (bw < 1)
        bw = 1;
    if (bh < 1)
        bh = 1;

    // Starts near a square: n = 10 gives 3 columns and, rounded up, (10 + 2) / 3 = 4 rows.
    int columns = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (columns < 1)
        columns = 1;
    auto width_of = [&](int c) { return lb + rb + c * (bw + 5); };
    auto height_of = [&](int c) { return ((n + c - 1) / c) * (bh + 3) + tb + bb + 3; };
    while (columns > 1 && width_of(columns) > screen->width)
        --columns;
    if (height_of(columns) > screen->height || width_of(columns) > screen->width) {
        twin_dispose_window(w);
        return nullptr;
    }
    // Towards an upright window, as long as it still fits.
    while (columns > 1 && height_of(columns) < width_of(columns) && height_of(columns - 1) <= screen->height)
        --columns;
    // The buttons widen until the caption shows the whole title beside its
    // close box (as long as the screen has room).
    const int title_width = lb + 4 + tdraw_caption_text_width(title) + 2 + 16 + 2 + rb;
    if (width_of(columns) < title_width) {
        // Solves width_of for the button width, rounding up. With a title width of 200 on a wider
        // screen, borders of 4 each and 3 columns this is (200 - 8 + 2) / 3 - 5 = 59, and 8 + 3 *
        // (59 + 5) gives 200 again.
        int widened = (std::min(title_width, screen->width) - lb - rb + columns - 1) / columns - 5;
        if (widened > bw)
            bw = widened;
    }
    twin_resize_window(w, width_of(columns), height_of(columns));

    auto* grid = static_cast<Grid*>(calloc(1, sizeof(Grid)));
    bool ok = grid && treq_panel_add(w, TREQ_PANEL_GRID, grid) && twin_add_key_handler(w, key);
    if (grid)
        grid->close = close;
    for (int i = 0; ok && i < n; ++i) {
        auto* b = static_cast<GridButton*>(calloc(1, sizeof(GridButton)));
        // Once appended, the record belongs to the list and free_grid releases it; the free here
        // covers one that never got in.
        if (!b || !list_append(&grid->buttons, reinterpret_cast<intptr_t>(b))) {
            free(b);
            ok = false;
            break;
        }
        b->index = i;
        b->toggle = toggle ? 1 : 0;
        b->press = press;
        b->release = release;
        // Row by row: with 3 columns, bw 40 and bh 20, button 4 is in column 1 of row 1, at lb +
        // 47 and tb + 26.
        int gx = lb + 2 + (i % columns) * (bw + 5), gy = tb + 3 + (i / columns) * (bh + 3);
        auto user = reinterpret_cast<intptr_t>(b);
        b->gadget_id = treq_button_gadget(w, toggle, gx, gy, bw, bh, labels[i], user, pressed, released);
        if (!b->gadget_id)
            ok = false;
        else
            tgad_realize(b->gadget_id);
    }
    if (!ok) {
        // The table entry goes first, so a handler run during disposal would find no grid. The
        // records go last because the gadgets carry their addresses.
        treq_panel_remove(w);
        twin_dispose_window(w);
        if (grid)
            free_grid(grid);
        return nullptr;
    }
    twin_open_window(w);
    return w;
}

int treq_choice_gadget(TwinWindow* window, int index)
{
    GridButton* b = button_at(grid_of(window), index);
    return b ? b->gadget_id : 0;
}

void treq_list_window_free(TwinWindow* window)
{
    Grid* grid = grid_of(window);
    if (!grid)
        return;
    // The grid pointer was fetched above because the table no longer yields it after this.
    treq_panel_remove(window);
    twin_dispose_window(window);
    free_grid(grid);
}
