// The rubber band: a rectangle drawn in complement mode that follows the
// mouse until the right button or a key finishes it ("q" cancels).
#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace {

struct Band {
    TwinWindow* window;  // null: no rubber band runs
    int colour, mode;    // the window's drawing state before
    int cx, cy;          // centre
    int hw, hh;          // half-width and half-height
    int dragging;        // the left button is down
    int locked;          // aspect locked
    float ratio;         // the follower's extent per unit of the dominant one
    int dominant_x;      // 1: the width leads, 0: the height
    int move_centre;
    TreqRectFn finish;
    TreqCancelFn cancel;
};

Band band{};

void draw()
{
    int32_t x[5] = {band.cx - band.hw, band.cx + band.hw, band.cx + band.hw, band.cx - band.hw, band.cx - band.hw};
    int32_t y[5] = {band.cy - band.hh, band.cy - band.hh, band.cy + band.hh, band.cy + band.hh, band.cy - band.hh};
    tdraw_polyline(band.window, 5, x, y);
}

void follow(int x, int y)
{
    if (band.move_centre && !band.dragging) {
        band.cx = x;
        band.cy = y;
        return;
    }
    band.hw = std::abs(x - band.cx);
    band.hh = std::abs(y - band.cy);
    if (band.locked) {
        if (band.dominant_x)
            band.hh = static_cast<int>(static_cast<float>(band.hw) * band.ratio);
        else
            band.hw = static_cast<int>(static_cast<float>(band.hh) * band.ratio);
    }
}

int on_move(TwinWindow*, int x, int y);
int on_left_down(TwinWindow*, int, int);
int on_left_up(TwinWindow*, int, int);
int on_right_down(TwinWindow*, int, int) { return 0; }
int on_right_up(TwinWindow*, int x, int y);
int on_key(TwinWindow* window, int character);

// Erases the band, removes the handlers and restores the drawing state;
// the callbacks are handed back for the caller to run last.
void stop(TreqRectFn* finish, TreqCancelFn* cancel)
{
    TwinWindow* w = band.window;
    draw();
    twin_remove_mouse_handler(w, TWIN_MOVE, on_move);
    twin_remove_mouse_handler(w, TWIN_LEFT_DOWN, on_left_down);
    twin_remove_mouse_handler(w, TWIN_LEFT_UP, on_left_up);
    twin_remove_mouse_handler(w, TWIN_RIGHT_DOWN, on_right_down);
    twin_remove_mouse_handler(w, TWIN_RIGHT_UP, on_right_up);
    twin_remove_key_handler(w, on_key);
    tdraw_set_mode(w, band.mode);
    tdraw_set_color(w, band.colour);
    *finish = band.finish;
    *cancel = band.cancel;
    band = Band{};
}

void finish_at(int x, int y)
{
    follow(x, y);
    int x0 = band.cx - band.hw, y0 = band.cy - band.hh, x1 = band.cx + band.hw, y1 = band.cy + band.hh;
    TreqRectFn finish = nullptr;
    TreqCancelFn cancel = nullptr;
    stop(&finish, &cancel);
    if (finish)
        finish(x0, y0, x1, y1);
}

void cancel_band()
{
    TreqRectFn finish = nullptr;
    TreqCancelFn cancel = nullptr;
    stop(&finish, &cancel);
    if (cancel)
        cancel();
}

int on_move(TwinWindow*, int x, int y)
{
    if (!band.window)
        return 1;
    draw();
    follow(x, y);
    draw();
    return 0;
}

int on_left_down(TwinWindow*, int, int)
{
    if (!band.window)
        return 1;
    band.dragging = 1;
    return 0;
}

int on_left_up(TwinWindow*, int, int)
{
    if (!band.window)
        return 1;
    band.dragging = 0;
    return 0;
}

int on_right_up(TwinWindow*, int x, int y)
{
    if (!band.window)
        return 1;
    if (!band.dragging)
        finish_at(x, y);
    return 0;
}

int on_key(TwinWindow* window, int character)
{
    if (!band.window)
        return 1;
    if (character == 'q' || character == 'Q') {
        cancel_band();
        return 0;
    }
    if (band.dragging)
        return 0;
    int x = 0, y = 0;
    twin_mouse_pos(window, &x, &y);
    finish_at(x, y);
    return 0;
}

}  // namespace

int treq_value_bar_active() { return band.window ? 1 : 0; }

int treq_value_bar(TwinWindow* window, int move_centre, int aspect_free, int cx, int cy, int corner_x, int corner_y,
                   TreqCancelFn cancel, TreqRectFn finish)
{
    if (band.window)
        cancel_band();
    if (!window || !window->data)
        return 0;
    band.window = window;
    band.colour = tdraw_get_color(window);
    band.mode = tdraw_get_mode(window);
    band.cx = cx;
    band.cy = cy;
    band.hw = std::abs(corner_x - cx);
    band.hh = std::abs(corner_y - cy);
    band.move_centre = move_centre ? 1 : 0;
    band.locked = aspect_free ? 0 : 1;
    // The smaller extent follows the larger; a start of no size keeps a square.
    band.dominant_x = band.hw >= band.hh ? 1 : 0;
    int lead = band.dominant_x ? band.hw : band.hh, other = band.dominant_x ? band.hh : band.hw;
    band.ratio = lead > 0 ? static_cast<float>(other) / static_cast<float>(lead) : 1.0f;
    band.finish = finish;
    band.cancel = cancel;
    tdraw_mode_complement(window);
    tdraw_set_color(window, tdraw_text_color(window));
    twin_add_mouse_handler(window, TWIN_MOVE, on_move);
    twin_add_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
    twin_add_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
    twin_add_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down);
    twin_add_mouse_handler(window, TWIN_RIGHT_UP, on_right_up);
    twin_add_key_handler(window, on_key);
    draw();
    return 1;
}
