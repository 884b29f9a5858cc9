// The calls of the Tovak window library that the object model makes, as a
// table of hooks. The window library fills the table when it starts; until
// then every hook is a neutral default: no window can be made, nothing is
// drawn, and no input is ever pending.
#pragma once
#include <cstdint>

struct ListNode;
struct TwinWindow;
struct TwinGadget;

typedef int (*TwinCloseFn)(TwinWindow *win);
typedef int (*TwinRefreshFn)(TwinWindow *win);
typedef int (*TwinKeyFn)(TwinWindow *win, int ch);
typedef int (*TwinMouseFn)(TwinWindow *win);
typedef int (*TgadTextFn)(intptr_t user_data, const char *text);

struct TovakServices {
  // Pending input: non-zero when the current work should stop.
  int (*twin_poll_interrupt)(void);
  // Windows.
  TwinWindow *(*twin_new_window)(void *screen, int x, int y, int w, int h, const char *title,
                                 TwinCloseFn close, TwinRefreshFn refresh, int flags);
  int (*twin_add_key_handler)(TwinWindow *win, TwinKeyFn fn);
  int (*twin_add_key_forward)(TwinWindow *win, TwinWindow *target);
  int (*twin_add_mouse_handler)(TwinWindow *win, int mask, TwinMouseFn fn);
  void (*twin_set_user_word)(TwinWindow *win, intptr_t word);
  intptr_t (*twin_user_word)(TwinWindow *win);
  int (*twin_to_front)(TwinWindow *win);
  int (*twin_resize_window)(TwinWindow *win, int w, int h);
  int (*twin_move_window)(TwinWindow *win, int x, int y);
  int (*twin_open_window)(TwinWindow *win);
  int (*twin_dispose_window)(TwinWindow *win);
  int (*twin_refresh)(TwinWindow *win);
  int (*twin_border)(TwinWindow *win, int side);  // 0 top, 1 bottom, 2 left, 3 right
  int (*twin_size)(TwinWindow *win, int *w, int *h);
  int (*twin_screen_size)(TwinWindow *win, int *w, int *h);
  // Gadgets.
  TwinGadget *(*tgad_string_field)(TwinWindow *win, int x, int y, int w, int h,
                                   const char *label, int placement, int max_len,
                                   intptr_t user_data, TgadTextFn callback);
  int (*tgad_set_text)(TwinGadget *g, const char *text);
  int (*tgad_realize)(TwinGadget *g);
  int (*tgad_redraw_all)(TwinWindow *win);
  // Drawing.
  int (*tdraw_text_size)(TwinWindow *win, const char *text, int *w, int *h);
  int (*tdraw_get_color)(TwinWindow *win);
  int (*tdraw_set_color)(TwinWindow *win, int index);
  int (*tdraw_white_color)(TwinWindow *win);
  int (*tdraw_line)(TwinWindow *win, int x0, int y0, int x1, int y1);
  int (*tdraw_polyline)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  int (*tdraw_fill_rect)(TwinWindow *win, int x0, int y0, int x1, int y1);
  int (*tdraw_text)(TwinWindow *win, const char *text, int x, int y);
  int (*tdraw_pixels)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  int (*tdraw_mark_point)(TwinWindow *win, int x, int y, int index);
  int (*tdraw_mark_listed_points)(TwinWindow *win, const ListNode *list, int index,
                                  const int32_t *x, const int32_t *y);
};

extern TovakServices tovak_svc;
// Puts every hook back to its neutral default.
void tovak_services_reset(void);
