// The drawing table, filled with the window library's own calls.
#include "objects/svc_tovak.h"

#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"

namespace {

void pixels_in_colour(TwinWindow *win, int n, const int32_t *x, const int32_t *y)
{
  tdraw_pixels(win, n, x, y, nullptr, 0);
}

const TovakServices defaults = {
    .twin_poll_interrupt = twin_poll_interrupt,
    .tdraw_get_color = tdraw_get_color,
    .tdraw_set_color = tdraw_set_color,
    .tdraw_white_color = tdraw_white_color,
    .tdraw_line = tdraw_line,
    .tdraw_polyline = tdraw_polyline,
    .tdraw_fill_rect = tdraw_fill_rect,
    .tdraw_text = tdraw_text,
    .tdraw_pixels = pixels_in_colour,
    .tdraw_mark_point = tdraw_mark_point,
    .tdraw_mark_listed_points = tdraw_mark_listed_points,
};

}  // namespace

TovakServices tovak_svc = defaults;

void tovak_services_reset(void) { tovak_svc = defaults; }
