// Screens: the display a program's windows live on, with its palette. At most
// one screen is open at a time, in a table of 10 slots.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_handles.h"

struct LOGPALETTE;

struct TwinDisplayData {
    int32_t own_width;  // the coordinate range of windows with flag 32
    int32_t own_height;
    int32_t red[256];
    int32_t green[256];
    int32_t blue[256];
    int32_t white;  // colour indices
    int32_t grey;
    int32_t black;
    int32_t text;
    LOGPALETTE* logical_palette;  // version 0x300, one entry per palette slot
    HPALETTE palette;
};

struct TwinScreen {
    TwinDisplayData display;
    int32_t width;  // display size in pixels and depth in bits per pixel
    int32_t height;
    int32_t depth;
    int32_t usable_colours;
    int32_t first_free;  // first colour index after the reserved ones
    ListNode* windows;   // the screen's windows, the one made last first
};

constexpr int TWIN_SCREEN_SLOTS = 10;

struct TwinScreenSlot {
    int32_t used;
    TwinScreen* screen;
};

extern TwinScreenSlot twin_screen_slots[TWIN_SCREEN_SLOTS];

// Program-wide colour indices, following the open screen (defaults from twin_init).
extern int32_t twin_colour_white;
extern int32_t twin_colour_grey;
extern int32_t twin_colour_black;
extern int32_t twin_colour_text;
extern int32_t twin_background_rgb[3];  // the background grey as read back at window opening
// The system palette as read by twin_init: the default screen's tables.
extern int32_t twin_default_red[256];
extern int32_t twin_default_green[256];
extern int32_t twin_default_blue[256];

TwinScreen* twin_open_screen(int width, int height);
void twin_close_screen(TwinScreen* screen);
void twin_screens_reset();  // every slot free (twin_init)

// The first index in [from, to) whose colour is nearest (sum of absolute
// differences); an empty range gives index 0 with distance 1000000.
int twin_nearest_index(const int32_t* red, const int32_t* green, const int32_t* blue, int from, int to, int r, int g,
                       int b, int* distance);

struct TwinWindow;
// Palette entries of a window: set for first free <= index < colour count
// (other indices are ignored); read from the window's palette copy for free
// indices, else from the system palette read at start-up.
void twin_set_palette_entry(TwinWindow* window, int index, int r, int g, int b);
void twin_get_palette_entry(TwinWindow* window, int index, int* r, int* g, int* b);
