// The service tables of the object model and their neutral defaults.
#include "objects/services.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "objects/textur_mat.h"
#include "objects/tool_regs.h"

// ---- The shell ---------------------------------------------------------------
namespace {

// The neutral bodies leave their parameters unnamed, so nothing passed in is read. What matters is
// the answer: 1 where the caller may carry on, 0, -1 or a null pointer where it has nothing to
// work with.
void no_shutdown() {}
// Serves both adding to and removing from the window list, since the two entries share one
// signature. It reports success, so opening and closing a window goes through although no list is
// kept.
int win_ok(TwinWindow*) { return 1; }
int obj_ok(QVL_OBJEKT*) { return 1; }
void no_icw_destroy(IconWindow*) {}
int no_icw_relayout(IconWindow*, int, int, int, int, int) { return 0; }
int no_icw_open(IconWindow*) { return 0; }
void nothing() {}
QVL_OBJEKT* no_camera() { return nullptr; }
ViewRecord* no_view(int) { return nullptr; }
int no_view_type(int) { return -1; }
void view_nothing(int) {}
int view_zero(int) { return 0; }
// Reports success although nothing is drawn, so a drawing pass is not cut short for lack of views.
int draw_object(int, GEO_OBJEKT*) { return 1; }
void set_nothing(PointSet*) {}
void set_view_nothing(PointSet*, int) {}
// Fails without writing the two int results. A caller must test the return value before it reads
// them.
int no_project(const Vec3*, int, int*, int*) { return 0; }
int project_points(GEO_OBJEKT*, int) { return 1; }
int no_plot_point(const Vec3*, int, PlotPointFn) { return 0; }

// A wire model without the shell: only its point set is looked after, so
// that it can be cleared and released without leaks.
int wire_init_points(WireModel* w)
{
    // Zeroes the whole record and releases nothing, so the model must be fresh or already
    // destroyed; a point set still held would lose its pointers here. It also requires WireModel
    // to stay a plain struct.
    std::memset(w, 0, sizeof *w);
    return pts_init(&w->points);
}
void wire_clear_points(WireModel* w)
{
    // The points have to go first: wire_init_points overwrites the record and with it the way to
    // reach them. Afterwards the model is set up anew and can be filled again.
    pts_destroy(&w->points, 0);
    wire_init_points(w);
}
// Unlike wire_clear_points this does not set the model up again, so it needs wire_init_points
// before its next use.
void wire_release_points(WireModel* w) { pts_destroy(&w->points, 0); }
int wire_box(WireModel*) { return 1; }
void wire_corners(WireModel*, const Vec3*, const Vec3*) {}
void wire_move(WireModel*, const Vec3*) {}
void wire_turn(WireModel*, double, const Vec3*, int, int) {}
// Used for drawing in a view and for refreshing the projection alike; 0 says that nothing was
// done.
int wire_view(WireModel*, int) { return 0; }
// Answers 1 although no room for points or edges is made. The setters below answer 0 instead, so a
// caller that checks them learns that nothing was stored.
int wire_no_alloc(WireModel*, int, int, int, const intptr_t*, const char*) { return 1; }
int wire_no_point(WireModel*, int, const Vec3*) { return 0; }
int wire_no_edge(WireModel*, int, int, int) { return 0; }
int wire_no_tag(WireModel*, int, int, const char*) { return 0; }
int wire_no_rings(WireModel*, double, int) { return 1; }
int wire_no_grid(WireModel*, int, int) { return 1; }
int no_grid_lines(const PointSet*, int, const int32_t*, const int32_t*, int) { return 1; }
// There is no event queue here, so the deferred function runs before this call returns. The
// caller's state must already be fit for it, and a function that defers itself again nests on the
// stack instead of waiting for a later turn.
int call_at_once(DeferredFn fn, intptr_t arg)
{
    // A null function is accepted and still counts as done.
    if (fn)
        fn(arg);
    return 1;
}

// Nothing is plotted without the shell's views.
int no_triangles(PointSet*, int, const uint32_t*, int) { return 1; }
// A second no_group with other parameters stands further down among the window calls. The tables
// pick the right one by the type of the entry, so changing a signature here can make the choice
// fail to compile.
int no_group(PointSet*, int, const uint32_t*, const RangeList*, int) { return 1; }
int no_solid(PointSet*, int, const uint32_t*, const float*, int) { return 1; }
// A count of 0, with the array left unwritten: none of its elements may be read.
int no_pens(int*, int) { return 0; }
ListNode* no_views_shown(void) { return nullptr; }

// Until the shell's managers exist, a released object goes through the
// delete hooks collected here, so no material table, texture object or panel
// keeps pointing at it.
int run_delete_hooks(QVL_OBJEKT* o)
{
    delhook_run(o);
    // The answer is 1 whatever the hooks did.
    return 1;
}

void no_progress_open(const char*) {}
void no_progress_set(float) {}
void no_progress_close() {}
void no_wait_cursor(int) {}
int no_help(TwinWindow*, const char*) { return 0; }
QVL_OBJEKT* no_duplicate(QVL_OBJEKT*, char* msg)
{
    // The message is optional, but a buffer that is passed must have room for 100 characters, the
    // limit given to snprintf.
    if (msg)
        std::snprintf(msg, 100, "%s", "Nicht geklappt");
    return nullptr;
}

int no_show_target(void) { return -1; }
int no_show(const char*, int, char*) { return 0; }
// The render link takes the picture as it stands.
int rlink_as_is(const char*) { return 1; }
// The path list holds bare character pointers into these strings. A deque leaves its existing
// elements in place when it grows at the end; a vector would move them, and the pointers to short
// texts would dangle. For the same reason entries must not be erased while the list refers to
// them.
std::deque<std::string> added_paths;  // the texts of paths appended without a configuration
int add_to_texture_paths(const char* dir)
{
    // Copies the text, so the caller may reuse its buffer at once. The pointer must not be null,
    // and a path given twice is entered twice.
    added_paths.emplace_back(dir);
    return list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(added_paths.back().c_str()));
}

// The Display-Manager and the bars without the shell.
TwinWindow* no_dm_window(void) { return nullptr; }
int no_mouse_hook(int, DmMouseHook) { return 0; }
int no_key_hook(DmKeyHook) { return 0; }
int no_view_hook(DmViewHook) { return 0; }
void no_remove_view_hook(DmViewHook) {}
int no_space(int, int, Vec3*) { return 0; }
int no_space_ex(int, int, Vec3*, int, int) { return 0; }
// Gives one fixed pair of axes, 1 and 0, with both further values 0, whatever view is asked for.
// All four pointers are written without a test and must be valid.
void camera_axes(int, int* ax, int* ay, int* fx, int* fy)
{
    *ax = 1;
    *ay = 0;
    *fx = 0;
    *fy = 0;
}
int no_view_at(int, int, int* view)
{
    // The view is set even though the answer is -1, so a caller that reads it regardless finds 0
    // and not an uninitialised number. Null is allowed.
    if (view)
        *view = 0;
    return -1;
}
int no_activate(int, int) { return 0; }
void no_text(const char*) {}
void no_title(int) {}
int no_layout(TwinWindow*) { return 1; }
int draw_mode_ok(TwinWindow*, int) { return 1; }
int pass_move(TwinWindow*, int, int) { return 1; }
GEO_OBJEKT* no_aligned(void) { return nullptr; }
int align_ok(GEO_OBJEKT*) { return 1; }
QVL_OBJEKT* no_choice(const char*, ListNode*) { return nullptr; }
// Callers get a null bar. The bar functions below do not look at their bar argument, so that null
// can be handed on to them.
ImageButtonBar* no_bar(TwinWindow*, int, const TwinPictureDescription* const*, int, int, int, int, BarCellFn, BarCellFn,
                       int)
{
    return nullptr;
}
void bar_nothing(ImageButtonBar*) {}
int bar_no_rect(ImageButtonBar*, int, int, int, int) { return 0; }
int bar_no_pictures(ImageButtonBar*, const TwinPictureDescription* const*) { return 0; }
void bar_cell_nothing(ImageButtonBar*, int) {}
// Nothing remembers a selection: after bar_select or bar_toggle a cell still reads as not down.
int bar_not_down(ImageButtonBar*, int) { return 0; }
int bar_no_hit(ImageButtonBar*, int, int) { return 0; }
// -1 and not 0, so that a miss cannot be taken for the first index.
int bar_no_index(ImageButtonBar*, int, int) { return -1; }

// Designated initialisers must follow the order in which the struct declares its members. A new
// service needs an entry here too: a pointer left out is null unless the struct gives it a value,
// and calling it would crash.
const ShellServices shell_defaults = {
    .app_shutdown = no_shutdown,
    .app_window_list_add = win_ok,
    .app_window_list_remove = win_ok,
    .mgr_add_object_icons = obj_ok,
    .mgr_object_renamed = obj_ok,
    .mgr_object_deleted = run_delete_hooks,
    .icw_destroy = no_icw_destroy,
    .icw_relayout = no_icw_relayout,
    .icw_is_open = no_icw_open,
    .dm_redraw = nothing,
    .dm_get_camera = no_camera,
    .dm_draw_camera_compass = nothing,
    .dm_get_pen_cycle = no_pens,
    .dm_shown_views = no_views_shown,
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
    .plot_triangles_mode0 = no_triangles,
    .plot_triangles_mode1 = no_triangles,
    .plot_triangles_mode2 = no_triangles,
    .plot_group_mode0 = no_group,
    .plot_group_mode1 = no_group,
    .plot_group_mode2 = no_group,
    .plot_solid = no_solid,
    .wire_init = wire_init_points,
    .wire_clear = wire_clear_points,
    .wire_release = wire_release_points,
    .wire_make_box = wire_box,
    .wire_set_box_corners = wire_corners,
    .wire_translate = wire_move,
    .wire_rotate_in_plane = wire_turn,
    .wire_draw_in_view = wire_view,
    .wire_refresh_projection = wire_view,
    .wire_alloc = wire_no_alloc,
    .wire_set_point = wire_no_point,
    .wire_set_edge = wire_no_edge,
    .wire_set_tag = wire_no_tag,
    .wire_make_three_rings = wire_no_rings,
    .wire_make_grid_2d = wire_no_grid,
    .plot_grid_lines = no_grid_lines,
    .gui_defer_call = call_at_once,
    .progress_open = no_progress_open,
    .progress_set = no_progress_set,
    .progress_close = no_progress_close,
    .wait_cursor = no_wait_cursor,
    .choose_show_target = no_show_target,
    .show_picture = no_show,
    .rlink_picture = rlink_as_is,
    .add_texture_path = add_to_texture_paths,
    .dm_window = no_dm_window,
    .dm_add_mouse_hook = no_mouse_hook,
    .dm_add_key_hook = no_key_hook,
    .dm_add_view_hook = no_view_hook,
    .dm_remove_view_hook = no_remove_view_hook,
    .dm_screen_to_space = no_space,
    .dm_screen_to_space_ex = no_space_ex,
    .dm_view_axes = camera_axes,
    .dm_view_at = no_view_at,
    .dm_activate_view_at = no_activate,
    .dm_set_status_text = no_text,
    .dm_draw_status_line = no_text,
    .dm_set_title = no_title,
    .dm_layout_window = no_layout,
    .dm_set_draw_mode = draw_mode_ok,
    .dm_mouse_move_handler = pass_move,
    .view_aligned_object = no_aligned,
    .view_align_on_object = align_ok,
    .app_choose_object = no_choice,
    .bar_new = no_bar,
    .bar_free = bar_nothing,
    .bar_set_rect = bar_no_rect,
    .bar_set_pictures = bar_no_pictures,
    .bar_select = bar_cell_nothing,
    .bar_toggle = bar_cell_nothing,
    .bar_is_down = bar_not_down,
    .bar_redraw = bar_nothing,
    .bar_show = bar_nothing,
    .bar_hide = bar_nothing,
    .bar_hit = bar_no_hit,
    .bar_index_at = bar_no_index,
    .help_show = no_help,
    .mgr_duplicate_object = no_duplicate,
    .dm_set_object_pen = [](GEO_OBJEKT*, int) {},
    .dm_clear_object_pen = [](GEO_OBJEKT*) {},
    .dm_center_on = [](GEO_OBJEKT*) {},
};

// The two ratios are 1, which changes nothing whether a caller multiplies or divides by them; 0
// would break a division.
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

// The live table is a copy, so replacing single entries leaves the defaults intact for a later
// reset.
ShellServices shell_svc = shell_defaults;
ShellSettings shell_settings = default_settings;

void shell_services_reset(void)
{
    // The whole table is replaced, including every entry set since the start. Paths already added
    // through add_to_texture_paths are not taken back, because they live in the path list and not
    // in the table.
    shell_svc = shell_defaults;
    shell_settings = default_settings;
}

// ---- The window library's drawing calls ----------------------------------------
namespace {

int no_interrupt(void) { return 0; }
// Answers for the current, the white and the text colour. Since set_no_color drops its value,
// reading a colour back after setting it gives 0.
int no_color(TwinWindow*) { return 0; }
void set_no_color(TwinWindow*, int) {}
// Stands for lines and filled rectangles alike, as both take four ints.
void no_line(TwinWindow*, int, int, int, int) {}
void no_points(TwinWindow*, int, const int32_t*, const int32_t*) {}
void no_text(TwinWindow*, const char*, int, int) {}
void no_mark(TwinWindow*, int, int, int) {}
void no_listed_marks(TwinWindow*, const ListNode*, int, const int32_t*, const int32_t*) {}
int no_line_style(TwinWindow*) { return 0; }
void set_no_line_style(TwinWindow*, int) {}
void no_pen(TwinWindow*) {}
void no_window(QVL_OBJEKT*) {}
int no_refresh(TwinWindow*) { return 0; }
void no_drei_window(DREI_OBJEKT*) {}
void no_colour_shown(QVL_OBJEKT*, const float*) {}
void no_group(QVL_OBJEKT*, int) {}
// Questions are answered with no, so whatever waits for a yes is not carried out.
int answer_no(const char*) { return 0; }
// Returns 0 and leaves the values as the caller filled them.
int cancel_values(const char*, int, const char* const*, int32_t*) { return 0; }
void no_notice(const char*) {}
// The batch calls go through the single-line calls, so that a test that
// watches those sees every line.
void segments_one_by_one(TwinWindow* win, int n, const int32_t* from, const int32_t* to, const int32_t* x,
                         const int32_t* y)
{
    // The from and to arrays hold indices into x and y, not coordinates: from {0, 1} and to {1, 2}
    // draw point 0 to 1, then 1 to 2. The call is looked up in the live table, so a replaced
    // tdraw_line takes effect here.
    for (int k = 0; k < n; k++)
        tovak_svc.tdraw_line(win, x[from[k]], y[from[k]], x[to[k]], y[to[k]]);
}
void triangles_one_by_one(TwinWindow* win, int n, const int32_t* triples, const int32_t* x, const int32_t* y)
{
    for (int k = 0; k < n; k++) {
        // Three indices per triangle, lying one after another: triangle 1 reads triples 3, 4 and
        // 5.
        const int32_t* t = &triples[3 * k];
        // The first corner is repeated because a polyline does not close itself: the triple 2, 5,
        // 7 is drawn through 2, 5, 7, 2, hence four points.
        const int32_t xs[4] = {x[t[0]], x[t[1]], x[t[2]], x[t[0]]};
        const int32_t ys[4] = {y[t[0]], y[t[1]], y[t[2]], y[t[0]]};
        tovak_svc.tdraw_polyline(win, 4, xs, ys);
    }
}
void polylines_one_by_one(TwinWindow* win, int count, int, const int32_t* counts, const int32_t* x, const int32_t* y)
{
    // The lines lie end to end in x and y, and at is where the current one starts. It must grow
    // before k does: with counts {3, 2} the second line starts at 3. The other way round it would
    // start at 2, and the last step would read past the end of counts.
    for (int k = 0, at = 0; k < count; at += counts[k], k++)
        tovak_svc.tdraw_polyline(win, counts[k], x + at, y + at);
}
void no_rgb_row(TwinWindow*, int, int, int, const uint8_t*, const uint8_t*, const uint8_t*) {}
int depth_8(TwinWindow*) { return 8; }
// Gives an empty rectangle at the origin whatever was passed to set_no_clip. The four pointers
// must be valid.
void no_clip(TwinWindow*, int* x0, int* y0, int* x1, int* y1) { *x0 = *y0 = *x1 = *y1 = 0; }
void set_no_clip(TwinWindow*, int, int, int, int) {}

const TovakServices tovak_defaults = {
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
    .tdraw_segments_indexed = segments_one_by_one,
    .tdraw_triangles_indexed = triangles_one_by_one,
    .tdraw_polylines = polylines_one_by_one,
    .tdraw_text_color = no_color,
    .tdraw_put_rgb_row = no_rgb_row,
    .display_depth = depth_8,
    .tdraw_get_clip = no_clip,
    .tdraw_set_clip = set_no_clip,
    .obj_window_close = no_window,
    .obj_window_refresh = no_refresh,
    .drei_window_groups_changed = no_drei_window,
    .mat_window_show_changed = no_colour_shown,
    .surf_window_update = no_group,
    .surf_window_draw_curve = no_group,
    .txm_editor_angle_changed = no_window,
    .txm_table_refresh = no_window,
    .ask_yes_no = answer_no,
    .ask_values = cancel_values,
    .notice = no_notice,
};

}  // namespace

TovakServices tovak_svc = tovak_defaults;

// Brings back the batch functions as well, which then reach the silent line calls again.
void tovak_services_reset(void) { tovak_svc = tovak_defaults; }

// ---- The geometry tools -----------------------------------------------------------
namespace {

int no_box(GEO_OBJEKT*, const Vec3*, float, float, float) { return 0; }
int no_sphere(GEO_OBJEKT*, const Vec3*, float, int, int, int) { return 0; }
int no_torus(GEO_OBJEKT*, const Vec3*, float, float, int, int) { return 0; }
// Fails without writing the message buffer, unlike no_duplicate, so a caller that wants to show a
// text must have filled it beforehand.
int no_bind(GEO_OBJEKT*, PointGroup*, QVL_OBJEKT*, char*, int) { return 0; }
int no_bind_ex(GEO_OBJEKT*, PointGroup*, QVL_OBJEKT*, char*, int, QVL_OBJEKT*) { return 0; }
void no_refresh(void) {}

const ToolServices tool_defaults = {
    .prim_build_box = no_box,
    .prim_build_sphere = no_sphere,
    .prim_build_torus = no_torus,
    .bind_material = no_bind,
    .bind_material_ex = no_bind_ex,
    .body_window_refresh = no_refresh,
};

}  // namespace

ToolServices tool_svc = tool_defaults;

void tool_services_reset(void) { tool_svc = tool_defaults; }

// ---- The animation subsystem ------------------------------------------------------
namespace {

int no_sequences(void) { return 0; }
// A null head is the empty list, so a loop over the sequences simply does not run.
ListNode* empty_list(void) { return nullptr; }
SequenceRecord* no_record(const char*, int) { return nullptr; }
int no_add_track(SequenceRecord*, Track*) { return 0; }
int no_bind_object(SequenceRecord*, QVL_OBJEKT*, QVL_OBJEKT*, uint32_t) { return 0; }
void no_free(SequenceRecord*) {}
SequenceRecord* no_sequence(const QVL_OBJEKT*) { return nullptr; }
// Returns 0 with none of the results written; they hold whatever the caller put there.
int no_describe(SequenceRecord*, char*, QVL_OBJEKT**, QVL_OBJEKT**, uint32_t*, int*) { return 0; }
void no_set_bound(SequenceRecord*, QVL_OBJEKT*) {}
void no_replace_target(const QVL_OBJEKT*, QVL_OBJEKT*) {}
Track* no_track(SequenceRecord*, int) { return nullptr; }
int no_write_track(const Track*, FILE*) { return 0; }
Track* no_read_track(FILE*, int* status)
{
    // The status is set along with the null track, so a caller that looks at either one sees a
    // defined value. A null status pointer is allowed.
    if (status)
        *status = 0;
    return nullptr;
}
void no_free_track(Track*) {}

// The time range runs from 0 to 10 even without sequences, so its length is not zero and a caller
// may divide by it. Evaluating a sequence answers 0 and leaves the message unwritten.
const AnimServices anim_defaults = {
    .seq_available = no_sequences,
    .seq_list = empty_list,
    .seq_new_record = no_record,
    .seq_add_track = no_add_track,
    .seq_bind_object = no_bind_object,
    .seq_free = no_free,
    .seq_find_for_object = no_sequence,
    .seq_describe = no_describe,
    .seq_set_bound_object = no_set_bound,
    .seq_replace_target = no_replace_target,
    .seq_get_track = no_track,
    .trk_write_chunk = no_write_track,
    .trk_read_chunk = no_read_track,
    .trk_free = no_free_track,
    .seq_eval_object_sequence = [](QVL_OBJEKT*, float, const float*, int, char*) { return 0; },
    .seq_get_time_range =
        [](float* t0, float* t1) {
            *t0 = 0.0f;
            *t1 = 10.0f;
        },
};

}  // namespace

AnimServices anim_svc = anim_defaults;

// Restores the table alone; records or tracks made through replaced entries are not freed, so
// release them before the reset, while the matching free functions are still in place.
void anim_services_reset(void) { anim_svc = anim_defaults; }
