// Colours, modes and line styles of a window, and the device context every
// drawing call prepares and releases.
#include <algorithm>

#include "tovak/tdraw_dc.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"

// Keeps each window's drawing state (colour index, draw mode, line style, pen and brush) and lends
// it to the drawing calls through a device context. The setters store a value and rebuild or drop
// the cached pen and brush; tdraw_begin then loads what is stored into a fresh context, so a
// setter takes effect from the next tdraw_begin. Each successful tdraw_begin needs one tdraw_end,
// which puts the old objects back and releases the context. This counter goes up and down with
// them and is zero when none is held.
int tdraw_contexts_in_use = 0;

namespace {

bool has_data(TwinWindow* window) { return window && window->data; }

// Stock objects are not the window's to delete, hence the two ownership flags. GDI does not delete
// a pen or brush that is still selected into a context, so colour and style are to be set outside
// a tdraw_begin and tdraw_end pair.
void drop_pen_brush(TwinWindowData* d)
{
    if (d->own_pen && d->pen)
        DeleteObject(d->pen);
    if (d->own_brush && d->brush)
        DeleteObject(d->brush);
    d->pen = nullptr;
    d->brush = nullptr;
    d->own_pen = d->own_brush = 0;
}

// The window's pen and brush in its colour: the stock white ones for white,
// else its own pen (PS_DOT for line style 2) and solid brush.
void make_pen_brush(TwinWindow* window)
{
    TwinWindowData* d = window->data;
    drop_pen_brush(d);
    // White ignores the line style, so a white line is solid even when the dotted style is set.
    if (tdraw_is_white(window, d->colour)) {
        d->pen = GetStockObject(WHITE_PEN);
        d->brush = GetStockObject(WHITE_BRUSH);
        return;
    }
    COLORREF ref = tdraw_colour_ref(window, d->colour);
    d->pen = CreatePen(d->line_style == TDRAW_LINE_DOTTED ? PS_DOT : PS_SOLID, 0, ref);
    d->brush = CreateSolidBrush(ref);
    // A failed creation leaves a null handle and no ownership; tdraw_begin sees the null and tries
    // again.
    d->own_pen = d->pen ? 1 : 0;
    d->own_brush = d->brush ? 1 : 0;
}

}  // namespace

COLORREF tdraw_colour_ref(TwinWindow* window, int index)
{
    index = std::clamp(index, 0, 255);
    TwinScreen* s = window->screen;
    TwinWindowData* d = window->data;
    // Palette indices are used just for colours above the reserved ones on screens of at most 8
    // bits. With 20 reserved and 256 usable, index 100 gives PALETTEINDEX(100), while index 5 goes
    // by its red, green and blue values.
    if (s && s->usable_colours > twin_lib.reserved_colours && index >= twin_lib.reserved_colours &&
        index < s->usable_colours && s->depth <= 8)
        return PALETTEINDEX(index);
    return PALETTERGB(d->red[index], d->green[index], d->blue[index]);
}

bool tdraw_is_white(TwinWindow* window, int index)
{
    // Out-of-range indices are refused here, not clamped as in tdraw_colour_ref, and must not
    // reach the tables below.
    if (index < 0 || index > 255)
        return false;
    TwinWindowData* d = window->data;
    int white = window->screen ? window->screen->display.white : twin_colour_white;
    return index == white || (d->red[index] == 255 && d->green[index] == 255 && d->blue[index] == 255);
}

bool tdraw_meets_clip(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    TwinWindowData* d = window->data;
    return !(x0 >= d->clip_x1 || x1 < d->clip_x0 || y0 >= d->clip_y1 || y1 < d->clip_y0);
}

bool tdraw_begin(TwinWindow* window, TdrawContext* c)
{
    if (!has_data(window) || !window->open || !window->data->hwnd)
        return false;
    TwinWindowData* d = window->data;
    if (!d->pen || !d->brush)
        make_pen_brush(window);
    *c = TdrawContext{};
    c->hwnd = d->hwnd;
    // GetWindowDC covers the whole window including its frame, so coordinates count from the
    // window's outer corner.
    c->dc = GetWindowDC(d->hwnd);
    if (!c->dc)
        return false;
    ++tdraw_contexts_in_use;
    c->old_rop = GetROP2(c->dc);
    SetBkMode(c->dc, TRANSPARENT);
    if ((d->flags & TWIN_OWN_PALETTE) && d->screen_palette) {
        SelectPalette(c->dc, d->screen_palette, FALSE);
        RealizePalette(c->dc);
    }
    SetROP2(c->dc, d->rop);
    c->old_pen = SelectObject(c->dc, d->pen);
    c->old_brush = SelectObject(c->dc, d->brush);
    bool ok = c->old_pen && c->old_brush;
    // SelectClipRgn works on a copy, so the region stays the window's. Zero means an error; an
    // empty region is not one.
    if (ok && d->has_clip_region && d->clip_region)
        ok = SelectClipRgn(c->dc, d->clip_region) != 0;
    // tdraw_end copes with a half-prepared context, because it skips an old pen or brush that is
    // null.
    if (!ok) {
        tdraw_end(c);
        return false;
    }
    return true;
}

void tdraw_end(TdrawContext* c)
{
    if (!c->dc)
        return;
    SetROP2(c->dc, c->old_rop);
    // The window's own pen and brush must leave the context before it is released, or they could
    // not be deleted later.
    if (c->old_pen)
        SelectObject(c->dc, c->old_pen);
    if (c->old_brush)
        SelectObject(c->dc, c->old_brush);
    ReleaseDC(c->hwnd, c->dc);
    // Clearing the handle makes a second tdraw_end on the same context do nothing, so the count
    // stays right.
    c->dc = nullptr;
    --tdraw_contexts_in_use;
}

// Colours of the window's screen.
int tdraw_nearest_color(TwinWindow* window, int r, int g, int b)
{
    if (!has_data(window))
        return 0;
    int usable = window->screen ? window->screen->usable_colours : twin_lib.usable_colours;
    TwinWindowData* d = window->data;
    return twin_nearest_index(d->red, d->green, d->blue, 0, std::clamp(usable, 0, 256), r, g, b, nullptr);
}

int tdraw_white_color(TwinWindow* window)
{
    return window && window->screen ? window->screen->display.white : twin_colour_white;
}
int tdraw_background_color(TwinWindow* window)
{
    return window && window->screen ? window->screen->display.grey : twin_colour_grey;
}
int tdraw_black_color(TwinWindow* window)
{
    return window && window->screen ? window->screen->display.black : twin_colour_black;
}
int tdraw_text_color(TwinWindow* window)
{
    return window && window->screen ? window->screen->display.text : twin_colour_text;
}

void tdraw_set_color(TwinWindow* window, int index)
{
    if (!has_data(window))
        return;
    window->data->colour = std::clamp(index, 0, 255);
    // A closed window gets its pen and brush when it next draws.
    if (window->open)
        make_pen_brush(window);
    else
        drop_pen_brush(window->data);
}

int tdraw_get_color(TwinWindow* window) { return has_data(window) ? window->data->colour : 0; }

// Complement mode inverts the indices under the pen (R2_NOT), so drawing the
// same thing twice restores the window.
void tdraw_mode_normal(TwinWindow* window)
{
    if (!has_data(window))
        return;
    window->data->draw_mode = TDRAW_MODE_NORMAL;
    window->data->rop = R2_COPYPEN;
}

void tdraw_mode_complement(TwinWindow* window)
{
    // A closed window keeps its present mode, whereas normal mode can be set at any time.
    if (!has_data(window) || !window->open)
        return;
    window->data->draw_mode = TDRAW_MODE_COMPLEMENT;
    window->data->rop = R2_NOT;
}

void tdraw_set_mode(TwinWindow* window, int complement)
{
    if (complement)
        tdraw_mode_complement(window);
    else
        tdraw_mode_normal(window);
}

int tdraw_get_mode(TwinWindow* window) { return has_data(window) ? window->data->draw_mode : 0; }

void tdraw_set_line_style(TwinWindow* window, int style)
{
    if (!has_data(window))
        return;
    window->data->line_style = style;
    if (window->open)
        make_pen_brush(window);
    else
        drop_pen_brush(window->data);
}

void tdraw_line_dotted(TwinWindow* window) { tdraw_set_line_style(window, TDRAW_LINE_SOLID); }
void tdraw_line_dashed(TwinWindow* window) { tdraw_set_line_style(window, TDRAW_LINE_DOTTED); }
void tdraw_line_solid(TwinWindow* window) { tdraw_set_line_style(window, TDRAW_LINE_SOLID); }
int tdraw_get_line_style(TwinWindow* window) { return has_data(window) ? window->data->line_style : 0; }
