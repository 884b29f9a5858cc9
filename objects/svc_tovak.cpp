// The window-library table with its neutral defaults: nothing is drawn, no
// input is pending, the colour getters answer 0 and there is no window.
#include "objects/svc_tovak.h"

namespace {

int no_interrupt(void) { return 0; }
int no_color(TwinWindow *) { return 0; }
void set_no_color(TwinWindow *, int) {}
void no_line(TwinWindow *, int, int, int, int) {}
void no_points(TwinWindow *, int, const int32_t *, const int32_t *) {}
void no_text(TwinWindow *, const char *, int, int) {}
void no_mark(TwinWindow *, int, int, int) {}
void no_listed_marks(TwinWindow *, const ListNode *, int, const int32_t *, const int32_t *) {}
int no_line_style(TwinWindow *) { return 0; }
// The style is not stored: after setting 3, the getter still answers 0.
void set_no_line_style(TwinWindow *, int) {}
void no_pen(TwinWindow *) {}
void no_window(QVL_OBJEKT *) {}
int no_refresh(TwinWindow *) { return 0; }
void no_drei_window(DREI_OBJEKT *) {}
void no_colour_shown(QVL_OBJEKT *, const float *) {}
void no_group(QVL_OBJEKT *, int) {}

// Each hook needs an entry, since an omitted one would be null and crash when called.
const TovakServices defaults = {
    .twin_poll_interrupt = no_interrupt,
    .tdraw_get_color = no_color,
    .tdraw_set_color = set_no_color,
    .tdraw_white_color = no_color,
    .tdraw_line = no_line,
    .tdraw_polyline = no_points,
    .tdraw_fill_rect = no_line,
    .tdraw_text = no_text,
    .tdraw_pixels = no_points,
    .tdraw_mark_point = no_mark,
    .tdraw_mark_listed_points = no_listed_marks,
    .tdraw_get_line_style = no_line_style,
    .tdraw_set_line_style = set_no_line_style,
    .tdraw_line_dashed = no_pen,
    .tdraw_line_solid = no_pen,
    .obj_window_close = no_window,
    .obj_window_refresh = no_refresh,
    .drei_window_groups_changed = no_drei_window,
    .mat_window_show_changed = no_colour_shown,
    .surf_window_update = no_group,
    .surf_window_draw_curve = no_group,
    .txm_editor_angle_changed = no_window,
    .txm_table_refresh = no_window,
};

}  // namespace

TovakServices tovak_svc = defaults;

void tovak_services_reset(void) { tovak_svc = defaults; }
