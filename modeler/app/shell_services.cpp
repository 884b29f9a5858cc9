// The modeler's table of the object model's shell services: the program and
// its managers, the Display-Manager, the views and their plotting, the
// progress window, help, and the image bars and object choice of the edit
// mode.
#include "modeler/app/shell_services.h"

#include "objects/geo_objekt.h"
#include "objects/services.h"
#include "modeler/app/app.h"
#include "modeler/app/app_pictures.h"
#include "modeler/app/cfg.h"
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
void progress_open(const char* title) { treq_progress_open(app.main_window, title); }
void clip_to_view(int view) { view_clip_to_view(view); }
void clear_zbuffer(int view) { view_clear_zbuffer(view); }
int project_object_points(GEO_OBJEKT* o, int view) { return view_project_points(&o->points, view, nullptr); }
void remove_view_hook(DmViewHook fn) { dm_remove_view_hook(fn); }
void center_on(GEO_OBJEKT* o) { dm_center_on(o, 0); }
QVL_OBJEKT* choose_object(const char* title, ListNode* list) { return app_choose_object(title, list, 0, 0); }
ImageButtonBar* new_bar(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0, int y0,
                        int x1, int y1, BarCellFn select, BarCellFn release, int vertical)
{
    return bar_new(window, count, pictures, x0, y0, x1, y1, select, release, vertical);
}
int bar_down(ImageButtonBar* bar, int index) { return bar && index >= 0 && index < bar->count ? bar->state[index] : 0; }
int hit(ImageButtonBar* bar, int x, int y) { return bar_hit(bar, x, y); }
int index_at(ImageButtonBar* bar, int x, int y) { return bar_index_at(bar, x, y); }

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
    .dm_shown_views = dm_shown_views,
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
    .dm_add_mouse_hook = dm_add_mouse_hook,
    .dm_add_key_hook = dm_add_key_hook,
    .dm_add_view_hook = dm_add_view_hook,
    .dm_remove_view_hook = remove_view_hook,
    .dm_screen_to_space = dm_screen_to_space,
    .dm_screen_to_space_ex = dm_screen_to_space_ex,
    .dm_view_axes = dm_view_axes,
    .dm_view_at = dm_view_at,
    .dm_activate_view_at = dm_activate_view_at,
    .dm_set_status_text = dm_set_status_text,
    .app_choose_object = choose_object,
    .bar_new = new_bar,
    .bar_free = bar_free,
    .bar_set_rect = bar_set_rect,
    .bar_set_pictures = bar_set_pictures,
    .bar_select = bar_select,
    .bar_toggle = bar_toggle,
    .bar_is_down = bar_down,
    .bar_redraw = bar_redraw,
    .bar_show = bar_show,
    .bar_hide = bar_hide,
    .bar_hit = hit,
    .bar_index_at = index_at,
    .help_show = help_show,
    .mgr_duplicate_object = mgr_duplicate_object,
    .dm_set_object_pen = dm_set_object_pen,
    .dm_clear_object_pen = dm_clear_object_pen,
    .dm_center_on = center_on,
};

}  // namespace

void shell_services_install(void) { shell_svc = kModelerShell; }
