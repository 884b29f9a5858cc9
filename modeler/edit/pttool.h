// Mirror and distort: two tools of the edit mode's object tool bar for the
// selected points of any geometric object, used in parallel views.
#pragma once

struct GEO_OBJEKT;
struct TwinWindow;

// Registers mirror, then distort, for every geometric object. 1 when both
// registrations succeeded.
int pttool_register_tools(void);

// The callbacks; each answers non-zero for success, or 0 with a message in
// msg (200 bytes).
// "TL_SPIEG_SEL_PTS": the axis line is picked with the mouse; the release
// mirrors the selected points about it.
int pttool_mirror_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int pttool_mirror_down(int view, int x, int y, char* msg);
int pttool_mirror_up(int view, int x, int y, char* msg);
int pttool_mirror_move(int view, int x, int y, char* msg);
int pttool_mirror_end(void);
// The axis line of the mirror: 1 vertical, 0 horizontal.
int pttool_mirror_vertical(void);

// "TL_ZERR_SEL_PTS": a rectangle around the points' screen box; the release
// stretches the points by the rectangle's size against the box's.
int pttool_distort_start(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
int pttool_distort_down(int view, int x, int y, char* msg);
int pttool_distort_up(int view, int x, int y, char* msg);
int pttool_distort_move(int view, int x, int y, char* msg);
int pttool_distort_end(void);
