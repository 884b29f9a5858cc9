// Border sizes, the inner clip rectangle, repainting a stale rectangle, moving and resizing.
#include "platform/windows.h"
#include "tovak/twin_init.h"
#include "tovak/twin_window.h"

// Works out a window's border widths, its clip rectangle and its place on the screen. Sides are
// numbered 0 top, 1 bottom, 2 left, and any other value means right. The border widths give the
// inner area, which twin_update_inner passes to tdraw_set_clip and twin_repaint_rect uses to turn
// window coordinates into client ones. Moving and resizing keep the window within its screen,
// closing and reopening it where the native window must be made again. The metrics come from
// twin_lib, so twin_init has to run first.
int twin_border(TwinWindow* window, int side)
{
    if (!window || !window->data)
        return 0;
    TwinWindowData* d = window->data;
    // A top border other than -1 means that all four widths were set by hand; -1 has them computed
    // from the system metrics.
    if (d->border_top != -1) {
        switch (side) {
        case 0: return d->border_top;
        case 1: return d->border_bottom;
        case 2: return d->border_left;
        default: return d->border_right;
        }
    }
    bool sizable = (d->flags & TWIN_SIZABLE) != 0;
    switch (side) {
    case 0:
        // With a caption of 19, a menu of 19 and a sizing frame of 4, the top border is 42, or 23
        // without the menu bar.
        return twin_lib.cy_caption + ((d->flags & TWIN_MENU_BAR) ? twin_lib.cy_menu : 0) +
               (sizable ? twin_lib.cy_frame : twin_lib.cy_border);
    case 1: return sizable ? twin_lib.cy_frame : twin_lib.cy_border;
    default: return sizable ? twin_lib.cx_frame : twin_lib.cx_border;
    }
}

void twin_update_inner(TwinWindow* window)
{
    if (!window)
        return;
    tdraw_set_clip(window, twin_border(window, 2), twin_border(window, 0), window->w - twin_border(window, 3) - 2,
                   window->h - twin_border(window, 1) - 2);
}

void twin_repaint_rect(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (!window || !window->open || !window->data || !window->data->hwnd || x1 < x0 || y1 < y0)
        return;
    HWND hwnd = window->data->hwnd;
    const int lb = twin_border(window, 2), tb = twin_border(window, 0);
    // Frame, caption and menu bar belong to the platform: repainted at once.
    if (x0 < lb || y0 < tb || x1 >= window->w - twin_border(window, 3) || y1 >= window->h - twin_border(window, 1))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME);
    // The inner part in client coordinates, right and bottom exclusive.
    RECT r{x0 - lb, y0 - tb, x1 + 1 - lb, y1 + 1 - tb};
    // Both corners of the given rectangle are inclusive: with a left border of 4, columns 10 to 19
    // become 6 to 16 here. This only marks the area stale; the painting follows with WM_PAINT.
    RedrawWindow(hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void tdraw_set_clip(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (!window || !window->data)
        return;
    TwinWindowData* d = window->data;
    int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    // The limits are inclusive and held inside the outermost border: for a width of 200 and a
    // border of 1, a request for 0 to 500 becomes 1 to 198.
    if (x0 < bx)
        x0 = bx;
    if (y0 < by)
        y0 = by;
    if (x1 > window->w - bx - 1)
        x1 = window->w - bx - 1;
    if (y1 > window->h - by - 1)
        y1 = window->h - by - 1;
    d->clip_x0 = x0;
    d->clip_y0 = y0;
    d->clip_x1 = x1;
    d->clip_y1 = y1;
    if (window->open) {
        // The window owns its region, so the old one is deleted before it is replaced. A closed
        // window only keeps the four numbers.
        if (d->has_clip_region && d->clip_region)
            DeleteObject(d->clip_region);
        // CreateRectRgn leaves out the right and bottom edge, hence the added 1.
        d->clip_region = CreateRectRgn(x0, y0, x1 + 1, y1 + 1);
        d->has_clip_region = d->clip_region ? 1 : 0;
    }
}

// Without a window or its data the four results are left untouched, so callers should set them
// beforehand.
void tdraw_get_clip(TwinWindow* window, int* x0, int* y0, int* x1, int* y1)
{
    if (!window || !window->data)
        return;
    *x0 = window->data->clip_x0;
    *y0 = window->data->clip_y0;
    *x1 = window->data->clip_x1;
    *y1 = window->data->clip_y1;
}

namespace {

int screen_width(TwinWindow* w) { return w->screen ? w->screen->width : twin_lib.display_width; }
int screen_height(TwinWindow* w) { return w->screen ? w->screen->height : twin_lib.display_height; }

}  // namespace

// A window is moved by making its native window again at the new place,
// kept on the screen.
int twin_move_window(TwinWindow* window, int x, int y)
{
    if (!window)
        return 0;
    int was_open = window->open;
    if (was_open)
        twin_close_window(window);
    int nx = x < 1 ? 0 : x;
    // Moving keeps the size and shifts the place: a window 200 wide put at 900 on a screen of 1024
    // lands at 823.
    if (nx + window->w > screen_width(window))
        nx = screen_width(window) - window->w - 1;
    int ny = y < 1 ? 0 : y;
    if (ny + window->h > screen_height(window))
        ny = screen_height(window) - window->h - 1;
    window->x = nx;
    window->y = ny;
    if (was_open)
        return twin_open_window(window);
    return 1;
}

int twin_move_window_by(TwinWindow* window, int dx, int dy)
{
    if (!window)
        return 0;
    return twin_move_window(window, window->x + dx, window->y + dy);
}

int twin_resize_window(TwinWindow* window, int w, int h)
{
    if (!window || !window->data)
        return 1;
    int was_open = window->open;
    if (!(window->data->flags & TWIN_SIZABLE) && window->open)
        twin_close_window(window);
    int nw = w < 1 ? 0 : w;
    // Resizing keeps the place and cuts the size: at x 800 on a screen of 1024, a width of 400
    // becomes 223.
    if (window->x + nw > screen_width(window))
        nw = screen_width(window) - window->x - 1;
    int nh = h < 1 ? 0 : h;
    if (window->y + nh > screen_height(window))
        nh = screen_height(window) - window->y - 1;
    window->w = nw;
    window->h = nh;
    twin_update_inner(window);
    if (was_open) {
        if (!window->open)
            twin_open_window(window);
        // The handle is read only now, because a window without a sizing frame was closed above
        // and has a new native window.
        if (window->data && window->data->hwnd)
            MoveWindow(window->data->hwnd, window->x, window->y, window->w, window->h, TRUE);
    }
    return 1;
}
