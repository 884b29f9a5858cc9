// The drawing calls of the window library that the object model's symbols,
// point sets and plot-body lists make, gathered in one table so that a test
// can watch what is drawn. Every entry starts as the window library's own
// call; windows and gadgets of the object windows use the library directly.
#pragma once
#include <cstdint>

struct ListNode;
struct TwinWindow;

struct TovakServices {
  // Pending input: non-zero when the current work should stop.
  int (*twin_poll_interrupt)(void);
  int (*tdraw_get_color)(TwinWindow *win);
  void (*tdraw_set_color)(TwinWindow *win, int index);
  int (*tdraw_white_color)(TwinWindow *win);
  void (*tdraw_line)(TwinWindow *win, int x0, int y0, int x1, int y1);
  void (*tdraw_polyline)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  void (*tdraw_fill_rect)(TwinWindow *win, int x0, int y0, int x1, int y1);
  void (*tdraw_text)(TwinWindow *win, const char *text, int x, int y);
  // Pixels in the current colour.
  void (*tdraw_pixels)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  void (*tdraw_mark_point)(TwinWindow *win, int x, int y, int index);
  void (*tdraw_mark_listed_points)(TwinWindow *win, const ListNode *list, int index,
                                   const int32_t *x, const int32_t *y);
};

extern TovakServices tovak_svc;
// Puts every entry back to the window library's own call.
void tovak_services_reset(void);
