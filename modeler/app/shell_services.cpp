// The modeler's table of the object model's shell services: the program and
// its managers, the Display-Manager, the views and their plotting, the
// progress window and help.
#include "modeler/app/shell_services.h"

#include "objects/classes/kamera.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/services.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/app/app_pictures.h"
#include "modeler/state/cfg.h"
#include "modeler/help/help.h"
#include "modeler/managers/icw.h"
#include "modeler/render/rlink.h"
#include "modeler/managers/managers.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "modeler/views/wire.h"
#include "tovak/treq_panels.h"

namespace {

// Adapters where the modeler's own function answers differently from the
// slot.
int defer_call(DeferredFn fn, intptr_t arg) { return gui_defer_call(fn, arg); }
// The main window is read at each call and not when the table is installed, so the progress window
// belongs to whichever main window exists at that moment.
void progress_open(const char* title) { treq_progress_open(app.main_window, title); }
// The slot returns nothing, so the caller learns nothing about the outcome of the clipping.
void clip_to_view(int view) { view_clip_to_view(view); }
void clear_zbuffer(int view) { view_clear_zbuffer(view); }
// The slot passes a whole object, while the view code works on a point set: the adapter hands over
// the address of the object's own points, with null as the last argument.
int project_object_points(GEO_OBJEKT* o, int view) { return view_project_points(&o->points, view, nullptr); }

// Functions whose type matches the slot stand here directly, the others through the adapters
// above. choose_show_target and show_picture belong together: the first stores the planes the user
// picked in a variable of the picture module, and the second shows the picture with them. Showing
// without asking first uses the planes of the last question, or 0 if there was none.
const ShellServices kModelerShell = {
    .app_shutdown = app_shutdown,
    .app_window_list_add = app_window_list_add,
    .app_window_list_remove = app_window_list_remove,
    .mgr_add_object_icons = mgr_add_object_icons,
    .mgr_object_renamed = mgr_object_renamed,
    .mgr_object_deleted = mgr_object_deleted,
    .icw_destroy = mgr_destroy_icon_window,
    .icw_relayout = icw_relayout,
    .dm_redraw = dm_redraw,
    .dm_get_camera = dm_get_camera,
    .dm_draw_camera_compass = dm_draw_camera_compass,
    .dm_get_pen_cycle = dm_get_pen_cycle,
    .dm_never_abort = dm_never_abort,
    .view_find = view_find,
    .view_get_type = view_get_type,
    .view_clip_to_view = clip_to_view,
    .view_has_zbuffer = view_has_zbuffer,
    .view_clear_zbuffer = clear_zbuffer,
    .view_draw_object = view_draw_object,
    .view_invalidate_object_caches = view_invalidate_object_caches,
    .view_invalidate_object_view = view_invalidate_object_view,
    .view_refresh_object_cache = view_refresh_object_cache,
    .view_project_object = view_project_object,
    .view_project_points = project_object_points,
    .plot_point_in_view = plot_point_in_view,
    .plot_points_in_view = plot_points_in_view,
    .plot_polyline_in_view = plot_polyline_in_view,
    .plot_triangles_mode0 = plot_triangles_mode0,
    .plot_triangles_mode1 = plot_triangles_mode1,
    .plot_triangles_mode2 = plot_triangles_mode2,
    .plot_group_mode0 = plot_group_mode0,
    .plot_group_mode1 = plot_group_mode1,
    .plot_group_mode2 = plot_group_mode2,
    .plot_solid = plot_solid,
    .wire_draw_in_view = wire_draw_in_view,
    .wire_refresh_projection = wire_refresh_projection,
    .plot_grid_lines = plot_grid_lines,
    .gui_defer_call = defer_call,
    .progress_open = progress_open,
    .progress_set = treq_progress_set,
    .progress_close = treq_progress_close,
    .choose_show_target = app_choose_show_target,
    .show_picture = app_show_picture,
    .rlink_picture = rlink_picture_hook,
    .add_texture_path = cfg_add_texture_path,
    .help_show = help_show,
    .dm_set_object_pen = dm_set_object_pen,
    .dm_clear_object_pen = dm_clear_object_pen,
};

}  // namespace

// Has to run before the object model calls the shell, since the slots lead to the modeler only
// from here on. Calling it again merely stores the same values.
void shell_services_install(void)
{
    // Copies the whole table, so services assigned to single slots earlier are lost; a replacement
    // for one slot must be assigned afterwards.
    shell_svc = kModelerShell;
    kam_camera_views_follow = dm_camera_views_follow;
    // Only these two hooks are assigned one by one; other fields of app_hooks would keep their
    // values.
    app_hooks.write_all = app_write_all;
    app_hooks.render_with_hierarchy = app_render_with_hierarchy;
}
