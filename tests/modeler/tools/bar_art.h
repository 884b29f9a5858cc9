// The picture of a cell of an image bar as lines of text, '#' where it is
// drawn black and '.' elsewhere. The bar (vertical, of count cells) is laid
// out first so that each cell holds its picture at the picture's own size
// of 20 x 20, one line per row of pixels; the last column and row
// are left out (the column is the shadow of the cell's box).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "modeler/ui/ui_services.h"
#include "tovak/tdraw.h"

inline std::string bar_cell_art(ImageButtonBar* bar, int cell)
{
    std::string art;
    const int side = 20;
    // A cell of side + 3 pixels: the picture is scaled to the cell less its
    // frame, which leaves it as it is.
    const int height = bar->count * (side + 3 + 1);
    if (!bar_set_rect(bar, 0, 0, side + 3 + 3, height - 1))
        return art;
    bar_redraw(bar);
    const int x = 1 + 2, y = 1 + cell * (bar->cell_height + 1) + 2;
    std::vector<uint8_t> bytes(side * side);
    tdraw_get_bytes(bar->window, x, y, x + side - 1, y + side - 1, bytes.data());
    const int black = tdraw_black_color(bar->window);
    for (int r = 0; r < side - 1; r++) {
        for (int c = 0; c < side - 1; c++)
            art += bytes[static_cast<size_t>(r * side + c)] == black ? '#' : '.';
        art += '\n';
    }
    return art;
}
