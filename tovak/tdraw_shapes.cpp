// Filled and hatched rectangles, 3-D frames and boxes, pixels and point
// markers. Areas include both corners, and an area that lies wholly outside
// the clip rectangle is not drawn at all.
#include <climits>
#include <utility>

#include "tovak/tdraw_dc.h"
#include "tovak/twin_loop.h"

namespace {

// Restores a window's colour, mode and line style when the call ends.
struct SavedState {
    TwinWindow* window;
    int colour, mode, style;
    explicit SavedState(TwinWindow* w)
        : window(w), colour(w->data->colour), mode(w->data->draw_mode), style(w->data->line_style)
    {}
    ~SavedState()
    {
        if (window->data->line_style != style)
            tdraw_set_line_style(window, style);
        tdraw_set_mode(window, mode);
        tdraw_set_color(window, colour);
    }
};

bool drawable(TwinWindow* window) { return window && window->data && window->open; }

bool in_clip(TwinWindow* window, int x, int y)
{
    const TwinWindowData* d = window->data;
    return x >= d->clip_x0 && x <= d->clip_x1 && y >= d->clip_y0 && y <= d->clip_y1;
}

}  // namespace

void tdraw_fill_rect(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (!drawable(window) || !tdraw_meets_clip(window, x0, y0, x1, y1))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    Rectangle(c.dc, x0, y0, x1 + 1, y1 + 1);
    tdraw_end(&c);
}

void tdraw_hatch_rect(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (!drawable(window) || !tdraw_meets_clip(window, x0, y0, x1, y1))
        return;
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, tdraw_colour_ref(window, tdraw_black_color(window)));
    if (!hatch)
        return;
    TdrawContext c;
    if (tdraw_begin(window, &c)) {
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, hatch);
        Rectangle(c.dc, x0, y0, x1 + 1, y1 + 1);
        tdraw_end(&c);  // puts the context's old pen and brush back
    }
    DeleteObject(hatch);
}

// Raised: top and left white, bottom and right black; sunk the other way
// round. The left and right sides are two pixels wide, top and bottom one.
void tdraw_frame_3d(TwinWindow* window, int x0, int y0, int x1, int y1, int sunk)
{
    if (!drawable(window))
        return;
    SavedState saved(window);
    tdraw_set_mode(window, 0);
    tdraw_set_line_style(window, TDRAW_LINE_SOLID);
    int light = tdraw_white_color(window), dark = tdraw_black_color(window);
    if (sunk)
        std::swap(light, dark);
    const int32_t ax0[3] = {x0, x0 + 1, x0 + 1}, ay0[3] = {y1, y1, y0};
    const int32_t ax1[3] = {x0, x0 + 1, x1}, ay1[3] = {y0, y0, y0};
    tdraw_set_color(window, light);
    tdraw_segments(window, 3, ax0, ay0, ax1, ay1);
    const int32_t bx0[3] = {x1, x1 - 1, x1 - 1}, by0[3] = {y0, y0 + 1, y1};
    const int32_t bx1[3] = {x1, x1 - 1, x0 + 1}, by1[3] = {y1, y1, y1};
    tdraw_set_color(window, dark);
    tdraw_segments(window, 3, bx0, by0, bx1, by1);
}

void tdraw_box(TwinWindow* window, int x0, int y0, int x1, int y1, int sunk)
{
    if (!drawable(window))
        return;
    {
        SavedState saved(window);
        tdraw_set_color(window, tdraw_background_color(window));
        tdraw_fill_rect(window, x0, y0, x1, y1);
    }
    tdraw_frame_3d(window, x0, y0, x1, y1, sunk);
}

void tdraw_clear(TwinWindow* window)
{
    if (!drawable(window))
        return;
    SavedState saved(window);
    tdraw_set_color(window, tdraw_background_color(window));
    tdraw_fill_rect(window, 0, 0, window->w, window->h);
}

void tdraw_pixel(TwinWindow* window, int x, int y, int index)
{
    if (!drawable(window) || !in_clip(window, x, y))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    SetPixel(c.dc, x, y, tdraw_colour_ref(window, index));
    tdraw_end(&c);
}

// Points whose x is the smallest 32-bit integer are not on the screen.
void tdraw_pixels(TwinWindow* window, int n, const int32_t* x, const int32_t* y, const int32_t* indices,
                  int use_indices)
{
    if (!drawable(window) || n <= 0 || !x || !y || (use_indices && !indices))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    COLORREF own = tdraw_colour_ref(window, window->data->colour);
    for (int i = 0; i < n; ++i) {
        if (x[i] == INT32_MIN || !in_clip(window, x[i], y[i]))
            continue;
        SetPixel(c.dc, x[i], y[i], use_indices ? tdraw_colour_ref(window, indices[i]) : own);
    }
    tdraw_end(&c);
}

void tdraw_mark_point(TwinWindow* window, int x, int y, int index)
{
    const int32_t px[1] = {x}, py[1] = {y};
    tdraw_mark_points(window, index, 1, px, py);
}

// Markers are 3 x 3 filled rectangles around the points, in the current mode.
void tdraw_mark_points(TwinWindow* window, int index, int n, const int32_t* x, const int32_t* y)
{
    if (!drawable(window) || n <= 0 || !x || !y)
        return;
    SavedState saved(window);
    tdraw_set_color(window, index);
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    for (int i = 0; i < n; ++i)
        if (x[i] != INT32_MIN && tdraw_meets_clip(window, x[i] - 1, y[i] - 1, x[i] + 1, y[i] + 1))
            Rectangle(c.dc, x[i] - 1, y[i] - 1, x[i] + 2, y[i] + 2);
    tdraw_end(&c);
}

// The pending-input hook is asked before the first point and before every
// 256th; when it answers non-zero the point at hand is still drawn and the
// loop ends.
void tdraw_mark_listed_points(TwinWindow* window, const ListNode* numbers, int index, const int32_t* x,
                              const int32_t* y)
{
    if (!drawable(window) || !x || !y)
        return;
    SavedState saved(window);
    tdraw_set_color(window, index);
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    int k = 0;
    for (const ListNode* n = numbers; n; n = n->next, ++k) {
        bool stop = k % 256 == 0 && twin_poll_interrupt();
        intptr_t i = n->data;
        if (i >= 0 && tdraw_meets_clip(window, x[i] - 1, y[i] - 1, x[i] + 1, y[i] + 1))
            Rectangle(c.dc, x[i] - 1, y[i] - 1, x[i] + 2, y[i] + 2);
        if (stop)
            break;
    }
    tdraw_end(&c);
}
