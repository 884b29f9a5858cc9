// The interface colours of the main window's palette: set at start-up,
// set again after a picture took the palette, and the grey ramp of the
// picture display behind them.
#include <cstdlib>

#include "objects/system/services.h"
#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

// The interface colours beyond grey, in the order they get their indices,
// with the free entries each needs counted from the preview index.
struct ExtraColour {
    int32_t AppColours::*index;
    int r, g, b;
    int needs;
};
const ExtraColour extra_colours[] = {
    {&AppColours::red, 200, 0, 0, 4},        {&AppColours::green, 10, 100, 20, 4},
    {&AppColours::blue, 0, 30, 200, 4},      {&AppColours::yellow, 255, 220, 0, 5},
    {&AppColours::beige, 221, 187, 128, 9},  {&AppColours::cyan, 30, 225, 225, 9},
    {&AppColours::magenta, 225, 50, 205, 9}, {&AppColours::brown, 164, 83, 36, 9},
};

}  // namespace

// Step 13: the interface colours.
void set_colours(void)
{
    TwinWindow* w = app.main_window;
    AppColours& c = app.colours;
    c.background = tdraw_background_color(w);
    c.text = tdraw_text_color(w);
    c.white = tdraw_white_color(w);
    c.black = tdraw_black_color(w);
    int first_free = app.screen->first_free;
    int size = app.screen->usable_colours;
    int free_count = size - first_free;
    int grey = tdraw_nearest_color(w, 128, 128, 128);
    int r, g, b;
    twin_get_palette_entry(w, grey, &r, &g, &b);
    bool usable = (grey < first_free && abs(r - 128) + abs(g - 128) + abs(b - 128) < 20) || free_count < 4;
    int next = first_free;
    if (!usable && next < size) {
        grey = next++;
        twin_set_palette_entry(w, grey, 128, 128, 128);
    }
    c.grey = grey;
    c.preview = next < size ? next++ : -1;
    // A colour without an index keeps white (the light ones) or black.
    for (const ExtraColour& e : extra_colours)
        c.*e.index = (e.r + e.g + e.b > 384) ? c.white : c.black;
    int from = c.preview >= 0 ? c.preview : size;
    for (const ExtraColour& e : extra_colours) {
        if (size - from < e.needs || next >= size)
            break;
        c.*e.index = next;
        twin_set_palette_entry(w, next++, e.r, e.g, e.b);
    }
    app.ui_end = next;
    shell_settings.link_colour = c.blue;
    shell_settings.separator_colour1 = c.grey;
    shell_settings.separator_colour2 = c.white;
    shell_settings.hatch_colour = c.grey;
    shell_settings.point_colour = c.red;
    shell_settings.marker_colour = c.yellow;
}

void app_set_grey_ramp(TwinWindow* win)
{
    int first = app.ui_end + 4;
    int end = app.screen ? app.screen->usable_colours : 0;
    app.ramp_first = first;
    app.ramp_size = end > first ? end - first : 0;
    for (int i = 0; i < app.ramp_size; i++) {
        int grey = i * (256 / app.ramp_size);
        twin_set_palette_entry(win, first + i, grey, grey, grey);
    }
}

void app_set_ui_colours(TwinWindow* win)
{
    const AppColours& c = app.colours;
    if (c.grey >= (app.screen ? app.screen->first_free : 0))
        twin_set_palette_entry(win, c.grey, 128, 128, 128);
    for (const ExtraColour& e : extra_colours)
        if (c.*e.index != c.white && c.*e.index != c.black)
            twin_set_palette_entry(win, c.*e.index, e.r, e.g, e.b);
}
