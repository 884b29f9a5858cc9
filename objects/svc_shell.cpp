// Neutral defaults of the shell hooks.
#include "objects/svc_shell.h"
#include "objects/tool_regs.h"

#include <cstring>

namespace {

void no_shutdown() {}
int win_ok(TwinWindow *) { return 1; }
int obj_ok(QVL_OBJEKT *) { return 1; }
void no_icw_destroy(void *) {}
int no_icw_relayout(void *, int, int, int, int, int) { return 0; }
void nothing() {}
QVL_OBJEKT *no_camera() { return nullptr; }
ViewRecord *no_view(int) { return nullptr; }
// -1 lies outside the view types 0 to 6, so a comparison with VIEW_TYPE_CAMERA fails.
int no_view_type(int) { return -1; }
void view_nothing(int) {}
int view_zero(int) { return 0; }
int draw_object(int, GEO_OBJEKT *) { return 1; }
void set_nothing(PointSet *) {}
void set_view_nothing(PointSet *, int) {}
// On 0 the two outputs are left unwritten, so a caller must test the result before reading x or y.
int no_project(const Vec3 *, int, int *, int *) { return 0; }
int project_points(GEO_OBJEKT *, int) { return 1; }
int no_plot_point(const Vec3 *, int, PlotPointFn) { return 0; }

// A wire model without the shell: only its point set is looked after, so
// that it can be cleared and released without leaks.
int wire_init_points(WireModel *w)
{
  // Zeroing comes before pts_init, which would otherwise have its work wiped. It also overwrites
  // whatever the point set held, so a model in use must go through wire_clear_points, which
  // destroys the set first.
  std::memset(w, 0, sizeof *w);
  return pts_init(&w->points);
}
void wire_clear_points(WireModel *w)
{
  pts_destroy(&w->points, 0);
  wire_init_points(w);
}
void wire_release_points(WireModel *w) { pts_destroy(&w->points, 0); }
int wire_box(WireModel *) { return 1; }
void wire_corners(WireModel *, const Vec3 *, const Vec3 *) {}
void wire_move(WireModel *, const Vec3 *) {}
void wire_turn(WireModel *, double, const Vec3 *, int, int) {}
int wire_view(WireModel *, int) { return 0; }
// The call finishes before this returns, so a caller must be ready for the effects of fn at once.
// A null fn is skipped and still answers 1.
int call_at_once(DeferredFn fn, intptr_t arg)
{
  if (fn) fn(arg);
  return 1;
}

// Nothing is plotted without the shell's views.
int no_triangles(PointSet *, int, const uint32_t *, int) { return 1; }
int no_group(PointSet *, int, const uint32_t *, const RangeList *, int) { return 1; }
int no_solid(PointSet *, int, const uint32_t *, const float *, int) { return 1; }
int no_pens(int *, int) { return 0; }
ListNode *no_views_shown(void) { return nullptr; }

// Until the shell's managers exist, a released object goes through the
// delete hooks collected here, so no material table, texture object or panel
// keeps pointing at it.
int run_delete_hooks(QVL_OBJEKT *o)
{
  delhook_run(o);
  return 1;
}

// An entry left out here would be a null pointer, and calling it would crash, so a new hook needs
// a default too. Designated initialisers must follow the order of the struct's members.
const ShellServices defaults = {
    .app_shutdown = no_shutdown,
    .app_window_list_add = win_ok,
    .app_window_list_remove = win_ok,
    .mgr_add_object_icons = obj_ok,
    .mgr_object_renamed = obj_ok,
    .mgr_object_deleted = run_delete_hooks,
    .icw_destroy = no_icw_destroy,
    .icw_relayout = no_icw_relayout,
    .dm_redraw = nothing,
    .dm_get_camera = no_camera,
    .dm_draw_camera_compass = nothing,
    .view_find = no_view,
    .view_get_type = no_view_type,
    .view_clip_to_view = view_nothing,
    .view_has_zbuffer = view_zero,
    .view_clear_zbuffer = view_nothing,
    .view_draw_object = draw_object,
    .view_invalidate_object_caches = set_nothing,
    .view_invalidate_object_view = set_view_nothing,
    .view_refresh_object_cache = set_view_nothing,
    .view_project_object = no_project,
    .view_project_points = project_points,
    .plot_point_in_view = no_plot_point,
    .wire_init = wire_init_points,
    .wire_clear = wire_clear_points,
    .wire_release = wire_release_points,
    .wire_make_box = wire_box,
    .wire_set_box_corners = wire_corners,
    .wire_translate = wire_move,
    .wire_rotate_in_plane = wire_turn,
    .wire_draw_in_view = wire_view,
    .wire_refresh_projection = wire_view,
    .gui_defer_call = call_at_once,
    .plot_triangles_mode0 = no_triangles,
    .plot_triangles_mode1 = no_triangles,
    .plot_triangles_mode2 = no_triangles,
    .plot_group_mode0 = no_group,
    .plot_group_mode1 = no_group,
    .plot_group_mode2 = no_group,
    .plot_solid = no_solid,
    .dm_get_pen_cycle = no_pens,
    .dm_shown_views = no_views_shown,
};

// The ratios start at 1 because multiplying or dividing by 1 changes nothing.
const ShellSettings default_settings = {
    .main_window = nullptr,
    .screen = nullptr,
    .left_margin = 10,
    .link_colour = 0,
    .separator_colour1 = 0,
    .separator_colour2 = 0,
    .hatch_colour = 0,
    .point_colour = 0,
    .marker_colour = 0,
    .pkl_manager = nullptr,
    .picture_ratio = 1.0f,
    .display_ratio = 1.0f,
};

}  // namespace

ShellServices shell_svc = defaults;
ShellSettings shell_settings = default_settings;

void shell_services_reset(void)
{
  // The whole table is overwritten, so hooks installed earlier must be installed again. The window
  // pointers in the settings are only dropped; nothing is closed or freed.
  shell_svc = defaults;
  shell_settings = default_settings;
}
