// Inside GDI: the surface a device context draws on and the rules every
// primitive shares (colour matching, raster operations, clipping).
#pragma once

#include "platform/gdi_state.h"

// A drawing surface: 8-bit indices, row by row. Device-context coordinates
// plus (ox, oy) give surface coordinates; clip is in surface coordinates,
// right and bottom exclusive, and never leaves the surface.
struct GdiSurface {
    BYTE* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int ox = 0;
    int oy = 0;
    RECT clip{};
};

// The surface of a device context: a window's buffer (whole window or its
// client area), or the bitmap selected into a memory context. False when
// there is nothing to draw on or the clip is empty.
bool gdi_surface(HDC hdc, GdiSurface* s);

// The palette index a colour reference draws with: PALETTEINDEX(i) is
// index i; PALETTERGB the nearest entry of the whole system palette; a plain
// RGB the nearest of the 20 reserved entries. Nearest means the smallest sum
// of absolute differences, the lowest index on a tie.
BYTE gdi_colour_index(COLORREF colour);
COLORREF gdi_index_colour(BYTE index);  // the RGB of a system palette entry
int gdi_nearest_index(int r, int g, int b, int from, int to);

// One pixel through the context's raster operation; the caller has clipped.
void gdi_apply_rop(BYTE* p, BYTE index, int rop2);

// Inside the clip?
inline bool gdi_in_clip(const GdiSurface& s, int x, int y)
{
    return x >= s.clip.left && x < s.clip.right && y >= s.clip.top && y < s.clip.bottom;
}

// Brush fill of a surface span [x0, x1) on row y (surface coordinates,
// clipped by the caller), following the brush's style.
void gdi_brush_span(HDC hdc, const GdiSurface& s, PlatGdiObject* brush, int rop2, int y, int x0, int x1);

// UTF-8: the next code point from text[*i] (i < n), moving *i on; an
// invalid byte reads as itself (Latin-1).
uint32_t gdi_next_code_point(const char* text, int n, int* i);
