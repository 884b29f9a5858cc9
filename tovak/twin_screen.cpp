// Opening and closing the screen, and the nearest-colour search.
#include "tovak/twin_screen.h"

#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/twin_init.h"
#include "tovak/twin_window.h"

// Opening a screen copies the system colours into its tables, adds a native palette where the
// display has settable colours, and picks white, black and grey by nearest match before the screen
// enters a slot. Those picks are also published as program-wide indices for drawing code. Closing
// disposes the windows first, as their disposal still reaches into the screen's window list.
// Palette changes by a window go to its own copy and to the shared screen. twin_lib and the
// default colour tables must be filled before a screen is opened.
TwinScreenSlot twin_screen_slots[TWIN_SCREEN_SLOTS];
int32_t twin_colour_white = 2;
int32_t twin_colour_grey = 0;
int32_t twin_colour_black = 1;
int32_t twin_colour_text = 1;
int32_t twin_background_rgb[3] = {192, 192, 192};
int32_t twin_default_red[256];
int32_t twin_default_green[256];
int32_t twin_default_blue[256];

// Only forgets the slots: a screen still entered here is not freed, so screens are to be closed
// first.
void twin_screens_reset()
{
    for (auto& s : twin_screen_slots)
        s = TwinScreenSlot{0, nullptr};
}

int twin_nearest_index(const int32_t* red, const int32_t* green, const int32_t* blue, int from, int to, int r, int g,
                       int b, int* distance)
{
    int best = 0;
    // Components of 0..255 differ by at most 765 in sum, so the first index compared replaces this
    // start value.
    int best_d = 1000000;
    for (int i = from; i < to; ++i) {
        int d = abs(red[i] - r) + abs(green[i] - g) + abs(blue[i] - b);
        // Strictly smaller, so that of several equally near colours the lowest index wins.
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    if (distance)
        *distance = best_d;
    return best;
}

namespace {

bool screen_open()
{
    for (const auto& s : twin_screen_slots)
        if (s.used)
            return true;
    return false;
}

// Keeps the colour tables and the logical palette record in step; in_palette also passes the entry
// on to the native palette.
void set_entry(TwinScreen* s, int index, int r, int g, int b, bool in_palette)
{
    s->display.red[index] = r;
    s->display.green[index] = g;
    s->display.blue[index] = b;
    // There is no logical palette on displays without settable colours, and it may have fewer than
    // 256 entries.
    if (s->display.logical_palette && index < s->display.logical_palette->palNumEntries) {
        PALETTEENTRY& e = s->display.logical_palette->palPalEntry[index];
        e.peRed = static_cast<BYTE>(r);
        e.peGreen = static_cast<BYTE>(g);
        e.peBlue = static_cast<BYTE>(b);
        if (in_palette && s->display.palette)
            SetPaletteEntries(s->display.palette, static_cast<UINT>(index), 1, &e);
    }
}

// Black and grey come from the reserved entries; when the nearest is more
// than 20 away the exact colour is made: on a true-colour display in the next
// free entry, on a palette display in the screen's tables only.
int choose_colour(TwinScreen* s, int r, int g, int b)
{
    int reserved = twin_lib.reserved_colours;
    int d = 0;
    int index = twin_nearest_index(s->display.red, s->display.green, s->display.blue, 0, reserved, r, g, b, &d);
    // For grey 192,192,192 an entry 198,198,198 is 18 away and is taken; 200,200,200 is 24 away
    // and is not.
    if (d <= 20)
        return index;
    if (s->depth > 8 && s->first_free < 256) {
        // Moving first_free up also protects the new colour, since twin_set_palette_entry refuses
        // indices below it.
        index = s->first_free++;
        set_entry(s, index, r, g, b, true);
    } else {
        set_entry(s, index, r, g, b, false);
    }
    return index;
}

}  // namespace

TwinScreen* twin_open_screen(int width, int height)
{
    if (screen_open())
        return nullptr;
    int slot = -1;
    for (int i = 0; i < TWIN_SCREEN_SLOTS && slot < 0; ++i)
        if (!twin_screen_slots[i].used)
            slot = i;
    if (slot < 0)
        return nullptr;
    // Zeroed memory gives an empty window list and null palette pointers, which set_entry and
    // twin_close_screen test.
    auto* s = static_cast<TwinScreen*>(calloc(1, sizeof(TwinScreen)));
    if (!s)
        return nullptr;
    // The range that TWIN_SCALED windows are converted from; a 0 here leaves their coordinates
    // unscaled.
    s->display.own_width = width;
    s->display.own_height = height;
    s->width = twin_lib.display_width;
    s->height = twin_lib.display_height;
    s->depth = twin_lib.depth;
    s->usable_colours = twin_lib.usable_colours;
    s->first_free = twin_lib.reserved_colours;
    for (int i = 0; i < 256; ++i) {
        s->display.red[i] = twin_default_red[i];
        s->display.green[i] = twin_default_green[i];
        s->display.blue[i] = twin_default_blue[i];
    }
    // A palette display: a logical palette with free entries the program may set.
    if (s->usable_colours > twin_lib.reserved_colours) {
        // The colour tables hold 256 entries, so a palette size outside 1..256 is replaced by 256.
        int n = twin_lib.palette_size > 0 && twin_lib.palette_size <= 256 ? twin_lib.palette_size : 256;
        auto* lp =
            static_cast<LOGPALETTE*>(calloc(1, sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(n)));
        if (!lp) {
            free(s);
            return nullptr;
        }
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(n);
        for (int i = 0; i < n; ++i) {
            PALETTEENTRY& e = lp->palPalEntry[i];
            // PC_RESERVED keeps the system from matching other colours to an entry whose colour
            // the program may change. Blue is only the start value.
            if (i >= twin_lib.reserved_colours && i < s->usable_colours)
                e = PALETTEENTRY{0, 0, 150, PC_RESERVED};
            else
                e = PALETTEENTRY{static_cast<BYTE>(twin_default_red[i]), static_cast<BYTE>(twin_default_green[i]),
                                 static_cast<BYTE>(twin_default_blue[i]), 0};
            s->display.red[i] = e.peRed;
            s->display.green[i] = e.peGreen;
            s->display.blue[i] = e.peBlue;
        }
        s->display.logical_palette = lp;
        s->display.palette = CreatePalette(lp);
        // The screen is in no slot yet, so freeing both blocks undoes everything.
        if (!s->display.palette) {
            free(lp);
            free(s);
            return nullptr;
        }
    }
    // White is searched before choose_colour can alter a table entry, and the nearest one is taken
    // however far off it is.
    s->display.white = twin_nearest_index(s->display.red, s->display.green, s->display.blue, 0,
                                          twin_lib.reserved_colours, 255, 255, 255, nullptr);
    // With 16 reserved colours on a true-colour display, a missing black takes index 16 and a
    // missing grey then 17.
    s->display.black = choose_colour(s, 0, 0, 0);
    s->display.grey = choose_colour(s, 192, 192, 192);
    s->display.text = s->display.black;
    twin_colour_white = s->display.white;
    twin_colour_black = s->display.black;
    twin_colour_grey = s->display.grey;
    twin_colour_text = s->display.text;
    twin_screen_slots[slot] = TwinScreenSlot{1, s};
    return s;
}

void twin_close_screen(TwinScreen* screen)
{
    if (!screen)
        return;
    while (screen->windows) {
        auto* w = reinterpret_cast<TwinWindow*>(screen->windows->data);
        // Disposal takes the window off this list itself. It answers 0 for a window no longer
        // registered, whose node must go by hand or the loop would never end.
        if (!twin_dispose_window(w))
            list_remove(&screen->windows, reinterpret_cast<intptr_t>(w));
    }
    if (screen->display.palette)
        DeleteObject(screen->display.palette);
    free(screen->display.logical_palette);
    for (auto& s : twin_screen_slots)
        if (s.screen == screen)
            s = TwinScreenSlot{0, nullptr};
    free(screen);
}

void twin_set_palette_entry(TwinWindow* window, int index, int r, int g, int b)
{
    if (!window || !window->data || !window->screen)
        return;
    TwinScreen* s = window->screen;
    // first_free never lies below the reserved count, so a display without colours beyond the
    // reserved ones accepts no index here.
    if (index < s->first_free || index >= s->usable_colours || index >= 256)
        return;
    r = r < 0 ? 0 : r > 255 ? 255 : r;
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    b = b < 0 ? 0 : b > 255 ? 255 : b;
    TwinWindowData* d = window->data;
    // Other windows keep their own copies, although the screen entry set below is shared by them.
    d->red[index] = r;
    d->green[index] = g;
    d->blue[index] = b;
    set_entry(s, index, r, g, b, index >= twin_lib.reserved_colours);
}

void twin_get_palette_entry(TwinWindow* window, int index, int* r, int* g, int* b)
{
    // On bad input the outputs are left untouched, so callers should set them beforehand.
    if (!window || !window->data || !window->screen || index < 0 || index >= 256 || !r || !g || !b)
        return;
    bool free_index = index >= window->screen->first_free && index < window->screen->usable_colours;
    *r = free_index ? window->data->red[index] : twin_default_red[index];
    *g = free_index ? window->data->green[index] : twin_default_green[index];
    *b = free_index ? window->data->blue[index] : twin_default_blue[index];
}
