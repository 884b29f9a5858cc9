// Neutral defaults of the window-library hooks.
#include "objects/svc_tovak.h"

namespace {

int no_poll() { return 0; }
TwinWindow *no_window(void *, int, int, int, int, const char *, TwinCloseFn, TwinRefreshFn, int)
{
  return nullptr;
}
int no_key_handler(TwinWindow *, TwinKeyFn) { return 0; }
int no_key_forward(TwinWindow *, TwinWindow *) { return 0; }
int no_mouse_handler(TwinWindow *, int, TwinMouseFn) { return 0; }
void no_set_user_word(TwinWindow *, intptr_t) {}
intptr_t no_user_word(TwinWindow *) { return 0; }
int no_window_op(TwinWindow *) { return 0; }
int no_window_xy(TwinWindow *, int, int) { return 0; }
int no_border(TwinWindow *, int) { return 0; }
int no_size(TwinWindow *, int *w, int *h)
{
  if (w) *w = 0;
  if (h) *h = 0;
  return 0;
}
TwinGadget *no_string_field(TwinWindow *, int, int, int, int, const char *, int, int, intptr_t,
                            TgadTextFn)
{
  return nullptr;
}
int no_set_text(TwinGadget *, const char *) { return 0; }
int no_realize(TwinGadget *) { return 0; }
int no_text_size(TwinWindow *, const char *, int *w, int *h) { return no_size(nullptr, w, h); }
int no_color(TwinWindow *) { return 0; }
int no_set_color(TwinWindow *, int) { return 0; }
int no_line(TwinWindow *, int, int, int, int) { return 0; }
int no_points(TwinWindow *, int, const int32_t *, const int32_t *) { return 0; }
int no_text(TwinWindow *, const char *, int, int) { return 0; }
int no_mark(TwinWindow *, int, int, int) { return 0; }
int no_mark_listed(TwinWindow *, const ListNode *, int, const int32_t *, const int32_t *)
{
  return 0;
}

const TovakServices defaults = {
    .twin_poll_interrupt = no_poll,
    .twin_new_window = no_window,
    .twin_add_key_handler = no_key_handler,
    .twin_add_key_forward = no_key_forward,
    .twin_add_mouse_handler = no_mouse_handler,
    .twin_set_user_word = no_set_user_word,
    .twin_user_word = no_user_word,
    .twin_to_front = no_window_op,
    .twin_resize_window = no_window_xy,
    .twin_move_window = no_window_xy,
    .twin_open_window = no_window_op,
    .twin_dispose_window = no_window_op,
    .twin_refresh = no_window_op,
    .twin_border = no_border,
    .twin_size = no_size,
    .twin_screen_size = no_size,
    .tgad_string_field = no_string_field,
    .tgad_set_text = no_set_text,
    .tgad_realize = no_realize,
    .tgad_redraw_all = no_window_op,
    .tdraw_text_size = no_text_size,
    .tdraw_get_color = no_color,
    .tdraw_set_color = no_set_color,
    .tdraw_white_color = no_color,
    .tdraw_line = no_line,
    .tdraw_polyline = no_points,
    .tdraw_fill_rect = no_line,
    .tdraw_text = no_text,
    .tdraw_pixels = no_points,
    .tdraw_mark_point = no_mark,
    .tdraw_mark_listed_points = no_mark_listed,
};

}  // namespace

TovakServices tovak_svc = defaults;

void tovak_services_reset(void) { tovak_svc = defaults; }
