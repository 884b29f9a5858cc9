// Inside the drawing calls: the device context one call draws with.
#pragma once

#include "platform/windows.h"
#include "tovak/tdraw.h"

struct TdrawContext {
    HDC dc = nullptr;
    HWND hwnd = nullptr;
    int old_rop = R2_COPYPEN;
    HGDIOBJ old_pen = nullptr;
    HGDIOBJ old_brush = nullptr;
};

// Takes the window's whole-window device context and prepares it: a
// transparent background, the window's palette for flag 64, its raster
// operation, pen, brush and clip region. False (and nothing held) when the
// window is not open or a selection fails.
bool tdraw_begin(TwinWindow* window, TdrawContext* c);
void tdraw_end(TdrawContext* c);

// The colour reference of a palette index of the window, and whether the
// index draws white (the screen's white index, or an entry of 255, 255, 255).
COLORREF tdraw_colour_ref(TwinWindow* window, int index);
bool tdraw_is_white(TwinWindow* window, int index);

// The clip rectangle test of areas: false when [x0, x1] x [y0, y1] lies
// wholly outside the window's clip rectangle.
bool tdraw_meets_clip(TwinWindow* window, int x0, int y0, int x1, int y1);
