// The progress window: a bar that fills from left to right as a long
// computation goes on. One at a time.
#include <algorithm>

#include "tovak/tdraw.h"
#include "tovak/treq_panel_table.h"
#include "tovak/treq_panels.h"

TwinWindow* treq_progress_window = nullptr;
float treq_progress_fraction = 0.0f;
int32_t treq_progress_drawn = -1;

namespace {

struct Bar {
    int x, y, w, h;
};

// 3/4 of the clip rectangle each way, centred across, a third of the free
// height below the top.
Bar bar_of(TwinWindow* window)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tdraw_get_clip(window, &x0, &y0, &x1, &y1);
    int w = std::max(x1 - x0 + 1, 0), h = std::max(y1 - y0 + 1, 0);
    Bar b{0, 0, w * 3 / 4, h * 3 / 4};
    b.x = x0 + (w - b.w) / 2;
    b.y = y0 + (h - b.h) / 3;
    return b;
}

int fill_width(const Bar& b)
{
    return std::max(0, static_cast<int>(static_cast<float>(b.w - 4) * treq_progress_fraction));
}

void draw_fill(TwinWindow* window, const Bar& b, int fill)
{
    if (fill < 2)
        return;  // nothing lies between the left edge and the fill end yet
    tdraw_set_color(window, tdraw_white_color(window));
    tdraw_fill_rect(window, b.x + 2, b.y + 2, b.x + fill, b.y + b.h - 2);
}

void draw_full(TwinWindow* window)
{
    Bar b = bar_of(window);
    if (b.w < 4 || b.h < 4)
        return;
    int colour = tdraw_get_color(window);
    tdraw_set_color(window, tdraw_black_color(window));
    tdraw_fill_rect(window, b.x, b.y, b.x + b.w - 1, b.y + b.h - 1);
    tdraw_set_color(window, tdraw_background_color(window));
    tdraw_fill_rect(window, b.x + 1, b.y + 1, b.x + b.w - 2, b.y + b.h - 2);
    int fill = fill_width(b);
    draw_fill(window, b, fill);
    treq_progress_drawn = fill;
    tdraw_set_color(window, colour);
}

void refresh(TwinWindow* window, int, int, int, int) { draw_full(window); }

// The close box only closes the window (the core has done that); the record
// stays until treq_progress_close, so a running computation never draws
// through a freed window.
void closed(TwinWindow*) {}

}  // namespace

void treq_progress_reset()
{
    treq_progress_window = nullptr;
    treq_progress_fraction = 0.0f;
    treq_progress_drawn = -1;
}

int treq_progress_open(TwinWindow* window, const char* title)
{
    if (treq_progress_window || !window || !window->screen)
        return 0;
    TwinScreen* screen = window->screen;
    int tw = 0, th = 0;
    tdraw_text_size(window, title ? title : "", &tw, &th);
    int h = 3 * th + 20;
    int w = std::max(tw + 50, screen->width / 3);
    treq_progress_fraction = 0.0f;
    treq_progress_drawn = -1;
    TwinWindow* p = twin_create_window(screen, (screen->width - w) / 2, (screen->height - h) / 2, w, h,
                                       title ? title : "", closed, refresh, TWIN_MOVABLE);
    if (!p)
        return 0;
    treq_progress_window = p;
    draw_full(p);
    return 1;
}

void treq_progress_set(float fraction)
{
    TwinWindow* window = treq_progress_window;
    if (!window)
        return;
    if (!(fraction >= 0.0f))
        fraction = 0.0f;  // also a NaN
    if (fraction > 1.0f)
        fraction = 1.0f;
    treq_progress_fraction = fraction;
    Bar b = bar_of(window);
    int fill = fill_width(b);
    if (fill == treq_progress_drawn)
        return;
    int colour = tdraw_get_color(window);
    draw_fill(window, b, fill);
    tdraw_set_color(window, colour);
    treq_progress_drawn = fill;
}

void treq_progress_close()
{
    if (treq_progress_window)
        twin_dispose_window(treq_progress_window);
    treq_progress_reset();
}
