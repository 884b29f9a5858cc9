// Installs the views, the plotting and the wire models into the service
// table through which the object model reaches them.
#include "objects/geo_objekt.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "modeler/views/wire.h"

namespace {

// Fills the shared service table with the view, plot and wire functions, so that callers reach
// them through pointers instead of linking to them directly. Most entries take a function's
// address unchanged; four go through small adapters that fit a view call to the form the table
// expects. The wire part can be installed alone, and installing the views includes it. An entry
// must be filled before it is called through the table.
void clip_to_view(int view) { view_clip_to_view(view); }
void clear_zbuffer(int view) { view_clear_zbuffer(view); }
int draw_object(int view, GEO_OBJEKT* o) { return view_draw_object(view, o); }
// The table's callers pass the object first and the view second; this swaps the order, hands on
// the object's point set and fixes the last argument to null.
int project_object_points(GEO_OBJEKT* o, int view) { return view_project_points(&o->points, view, nullptr); }

}  // namespace

void wire_install_services(void)
{
    shell_svc.wire_init = wire_init;
    shell_svc.wire_clear = wire_clear;
    shell_svc.wire_release = wire_release;
    shell_svc.wire_make_box = wire_make_box;
    shell_svc.wire_set_box_corners = wire_set_box_corners;
    shell_svc.wire_translate = wire_translate;
    shell_svc.wire_rotate_in_plane = wire_rotate_in_plane;
    shell_svc.wire_draw_in_view = wire_draw_in_view;
    shell_svc.wire_refresh_projection = wire_refresh_projection;
    shell_svc.wire_alloc = wire_alloc;
    shell_svc.wire_set_point = wire_set_point;
    shell_svc.wire_set_edge = wire_set_edge;
    shell_svc.wire_set_tag = wire_set_tag;
    shell_svc.wire_make_three_rings = wire_make_three_rings;
    shell_svc.wire_make_grid_2d = wire_make_grid_2d;
    shell_svc.plot_grid_lines = plot_grid_lines;
}

// Only assigns pointers, so a repeated call leaves the same table behind.
void views_install_services(void)
{
    wire_install_services();
    shell_svc.view_find = view_find;
    shell_svc.view_get_type = view_get_type;
    shell_svc.view_clip_to_view = clip_to_view;
    shell_svc.view_has_zbuffer = view_has_zbuffer;
    shell_svc.view_clear_zbuffer = clear_zbuffer;
    shell_svc.view_draw_object = draw_object;
    shell_svc.view_invalidate_object_caches = view_invalidate_object_caches;
    shell_svc.view_invalidate_object_view = view_invalidate_object_view;
    shell_svc.view_refresh_object_cache = view_refresh_object_cache;
    shell_svc.view_project_object = view_project_object;
    // Goes through the adapter, whereas view_project_object above fits the table as it is.
    shell_svc.view_project_points = project_object_points;
    shell_svc.plot_point_in_view = plot_point_in_view;
    shell_svc.plot_triangles_mode0 = plot_triangles_mode0;
    shell_svc.plot_triangles_mode1 = plot_triangles_mode1;
    shell_svc.plot_triangles_mode2 = plot_triangles_mode2;
    shell_svc.plot_group_mode0 = plot_group_mode0;
    shell_svc.plot_group_mode1 = plot_group_mode1;
    shell_svc.plot_group_mode2 = plot_group_mode2;
    shell_svc.plot_solid = plot_solid;
}
