// What the object model calls in the modeler shell: its managers, display
// manager, view registry, plotting and wire models, as a table of hooks, and
// the shell settings it reads. The shell fills the table at start-up; until
// then each hook is a neutral default (no views, no managers, nothing drawn;
// a wire model only looks after its embedded point set).
#pragma once
#include <cstdint>
#include "objects/pointset.h"

struct QVL_OBJEKT;
struct GEO_OBJEKT;
struct TwinWindow;

// A view record of the shell's view registry, as the object model reads it.
// The shell's own record begins with these fields.
struct ViewRecord {
  int32_t id;               // first word: the view id
  TwinWindow *window;       // second word: the window drawn into
  int32_t type;             // 0 to 5 parallel views, 6 camera view
  int32_t width, height;
  int32_t origin_x, origin_y;
  float scale;              // parallel scale
  uint32_t change_counter;  // projections made for another value are stale
};

enum { VIEW_TYPE_CAMERA = 6 };

// The shell's wire model (display symbol of an object; the box proxy of a
// geometric object).
struct WireModel {
  char name[32];
  PointSet points;
  int32_t edge_count, edge_capacity;
  int32_t *edge_from, *edge_to;
  int32_t tag_count;
  int32_t *tag_points;
  char **tag_texts;
  intptr_t style[4];
  int32_t flag;
};

// Marker callback of plot_point_in_view: a screen position in a window.
typedef int (*PlotPointFn)(TwinWindow *win, int x, int y);
// A call queued with gui_defer_call, run after the current event.
typedef void (*DeferredFn)(intptr_t arg);

struct ShellServices {
  // Program and managers.
  void (*app_shutdown)(void);
  int (*app_window_list_add)(TwinWindow *win);
  int (*app_window_list_remove)(TwinWindow *win);
  int (*mgr_add_object_icons)(QVL_OBJEKT *o);
  int (*mgr_object_renamed)(QVL_OBJEKT *o);
  int (*mgr_object_deleted)(QVL_OBJEKT *o);
  void (*icw_destroy)(void *icon_window);
  int (*icw_relayout)(void *icon_window, int flag, int x, int y, int w, int h);
  // Display manager.
  void (*dm_redraw)(void);
  QVL_OBJEKT *(*dm_get_camera)(void);
  void (*dm_draw_camera_compass)(void);
  // Views.
  ViewRecord *(*view_find)(int view);
  int (*view_get_type)(int view);
  void (*view_clip_to_view)(int view);
  int (*view_has_zbuffer)(int view);
  void (*view_clear_zbuffer)(int view);
  int (*view_draw_object)(int view, GEO_OBJEKT *o);
  void (*view_invalidate_object_caches)(PointSet *set);
  void (*view_invalidate_object_view)(PointSet *set, int view);
  void (*view_refresh_object_cache)(PointSet *set, int view);
  int (*view_project_object)(const Vec3 *world, int view, int *x, int *y);
  int (*view_project_points)(GEO_OBJEKT *o, int view);
  // Plotting.
  int (*plot_point_in_view)(const Vec3 *world, int view, PlotPointFn fn);
  // Wire models.
  int (*wire_init)(WireModel *w);
  void (*wire_clear)(WireModel *w);
  void (*wire_release)(WireModel *w);
  int (*wire_make_box)(WireModel *w);
  void (*wire_set_box_corners)(WireModel *w, const Vec3 *mn, const Vec3 *mx);
  void (*wire_translate)(WireModel *w, const Vec3 *v);
  void (*wire_rotate_in_plane)(WireModel *w, double angle, const Vec3 *centre, int i, int j);
  int (*wire_draw_in_view)(WireModel *w, int view);
  int (*wire_refresh_projection)(WireModel *w, int view);
  // Deferred calls: queues fn(arg) to run after the current event; 1, or 0
  // when it cannot be queued. Without the shell the call runs at once.
  int (*gui_defer_call)(DeferredFn fn, intptr_t arg);
  // Triangle plotters of the views: the edges of triangles (three point
  // indices each) in plot mode 0, 1 ("Hidd-1") or 2 ("Hidd-2"), all of them
  // or the members a range list names; the solid plot fills them in shades
  // of a colour. Each returns a status (1 done).
  int (*plot_triangles_mode0)(PointSet *set, int count, const uint32_t *tris, int view);
  int (*plot_triangles_mode1)(PointSet *set, int count, const uint32_t *tris, int view);
  int (*plot_triangles_mode2)(PointSet *set, int count, const uint32_t *tris, int view);
  int (*plot_group_mode0)(PointSet *set, int members, const uint32_t *tris, const RangeList *ranges, int view);
  int (*plot_group_mode1)(PointSet *set, int members, const uint32_t *tris, const RangeList *ranges, int view);
  int (*plot_group_mode2)(PointSet *set, int members, const uint32_t *tris, const RangeList *ranges, int view);
  int (*plot_solid)(PointSet *set, int count, const uint32_t *tris, const float *rgb, int view);
  // Up to n pens of the display manager's pen cycle; their number.
  int (*dm_get_pen_cycle)(int *pens, int n);
  // A new list of the ids of the views shown now (the caller frees it).
  ListNode *(*dm_shown_views)(void);
};

// Settings of the shell that the object model reads.
struct ShellSettings {
  TwinWindow *main_window;  // the modeler's main window
  void *screen;             // the screen windows open on
  int left_margin;          // standard left margin of requesters
  int link_colour;
  int separator_colour1, separator_colour2;
  int hatch_colour;
  int point_colour;         // points drawn as pixels
  int marker_colour;        // 3 x 3 point markers
  void *pkl_manager;        // icon window of the plot-body list manager, or none
  float picture_ratio;      // configured picture ratio of camera views
  float display_ratio;
};

extern ShellServices shell_svc;
extern ShellSettings shell_settings;
// Puts every hook and setting back to its neutral default.
void shell_services_reset(void);
