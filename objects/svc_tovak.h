// What the object model asks of the window library: the drawing calls that
// its symbols, point sets and plot-body lists make, and the calls that keep
// an open object window in step with its object, gathered in one table. The
// object model itself links no window library: every entry starts as a
// neutral default (nothing is drawn, no input is pending, no window is
// open), and the editors library (objects/editors/editors.h) installs the
// window library's own calls with obj_editors_register. A test may put its
// own entries in place to watch what is drawn.
#pragma once
#include <cstdint>

struct ListNode;
struct TwinWindow;
struct QVL_OBJEKT;
struct DREI_OBJEKT;

struct TovakServices {
  // Pending input: non-zero when the current work should stop (default 0).
  int (*twin_poll_interrupt)(void);
  int (*tdraw_get_color)(TwinWindow *win);  // default 0
  void (*tdraw_set_color)(TwinWindow *win, int index);
  int (*tdraw_white_color)(TwinWindow *win);  // default 0
  void (*tdraw_line)(TwinWindow *win, int x0, int y0, int x1, int y1);
  void (*tdraw_polyline)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  void (*tdraw_fill_rect)(TwinWindow *win, int x0, int y0, int x1, int y1);
  void (*tdraw_text)(TwinWindow *win, const char *text, int x, int y);
  // Pixels in the current colour.
  void (*tdraw_pixels)(TwinWindow *win, int n, const int32_t *x, const int32_t *y);
  void (*tdraw_mark_point)(TwinWindow *win, int x, int y, int index);
  void (*tdraw_mark_listed_points)(TwinWindow *win, const ListNode *list, int index,
                                   const int32_t *x, const int32_t *y);
  // The window's line style (0 by default: none set), setting it back, and
  // the dashed and solid pens.
  int (*tdraw_get_line_style)(TwinWindow *win);
  void (*tdraw_set_line_style)(TwinWindow *win, int style);
  void (*tdraw_line_dashed)(TwinWindow *win);
  void (*tdraw_line_solid)(TwinWindow *win);

  // The object windows. Without the editors library no object has a window,
  // so each of these does nothing (and answers 0).
  // Closes the object's window (called when the object is deleted).
  void (*obj_window_close)(QVL_OBJEKT *o);
  // Shows the object's values again in its window.
  int (*obj_window_refresh)(TwinWindow *win);
  // The group choices of a body's "DREI" group follow its groups.
  void (*drei_window_groups_changed)(DREI_OBJEKT *d);
  // A shown "MAT" group shows the colour components that differ from saved.
  void (*mat_window_show_changed)(QVL_OBJEKT *o, const float *saved);
  // A shown "SURF" group follows the material (all sliders but `changing`),
  // and its angle curve is drawn (1) or erased (0).
  void (*surf_window_update)(QVL_OBJEKT *o, int changing);
  void (*surf_window_draw_curve)(QVL_OBJEKT *o, int draw);
  // A shown "TEXM" group follows the bump angle; an open material table
  // shows the slots again.
  void (*txm_editor_angle_changed)(QVL_OBJEKT *m);
  void (*txm_table_refresh)(QVL_OBJEKT *m);
};

extern TovakServices tovak_svc;
// Puts every entry back to its neutral default.
void tovak_services_reset(void);
