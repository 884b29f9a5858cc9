// What the object model calls outside itself, as tables of hooks: one table
// per provider.
//
//   shell_svc   the modeler shell: program and managers, display manager,
//               views, plotting, drawing wire models, deferred calls, the
//               progress window, the picture viewer and render link of the
//               texture editor
//   tovak_svc   the window library: the drawing calls of symbols, point
//               sets and plot-body lists, the object windows kept in step
//               with their objects, questions, value requesters, notices
//               and the wait cursor
//   tool_svc    the geometry tools: primitive builders, material binding,
//               refresh of the body-functions window
//   anim_svc    the animation subsystem: sequences and their tracks
//
// beside shell_settings, the settings of the shell that the object model
// reads. Each provider fills its table once from one static table of its
// own; a slot it leaves empty (null) is not supported. The object model calls
// a slot only through its inline wrapper svc_<slot>(...), the one place that
// checks for an empty slot: it then answers the slot's "not supported" value
// (0, null or -1, as each slot says) or does the object model's own work
// where it has one (the delete hooks, a call run at once, the texture path
// list). No empty slot reports success. Tests
// assign the fields they watch.
//
// The tables are for the layers that may not link their provider (the object
// model, its editors, the geometry and the animation model). The modeler links
// every provider and calls their functions directly.
#pragma once
#include <cstdint>
#include <cstdio>

#include "objects/geo/pkl.h"
#include "objects/geo/pointset.h"

struct ListNode;
struct QVL_OBJEKT;
struct GEO_OBJEKT;
struct PointGroup;
struct DREI_OBJEKT;
struct TwinWindow;
struct TwinScreen;
// An icon window of the shell's managers; only the shell knows its record.
struct IconWindow;
// The animation subsystem's records (animation/sequence.h, animation/track.h).
struct SequenceRecord;
struct Track;

// A view record of the shell's view registry, as the object model reads it.
// The shell's own record begins with these fields.
struct ViewRecord {
    int32_t id;          // first word: the view id
    TwinWindow* window;  // second word: the window drawn into
    int32_t type;        // 0 to 5 parallel views, 6 camera view
    int32_t width, height;
    int32_t origin_x, origin_y;
    float scale;              // parallel scale
    uint32_t change_counter;  // projections made for another value are stale
};

enum { VIEW_TYPE_CAMERA = 6 };

// A wire model (objects/geo/wire_model.h).
struct WireModel;

// Marker callback of plot_point_in_view: a screen position in a window.
typedef int (*PlotPointFn)(TwinWindow* win, int x, int y);
// A call queued with gui_defer_call, run after the current event.
typedef void (*DeferredFn)(intptr_t arg);

// ---- The shell ---------------------------------------------------------------
// Every slot may be empty: its wrapper then answers the value given here as
// "not supported", or does the object model's own work where it has one.
struct ShellServices {
    // Program and managers. Empty: nothing is shut down; a window is not
    // listed (0); the managers show no icons (-1); a deleted object goes
    // through the delete hooks (objects/system/tool_regs.h), so no material table,
    // texture object or panel keeps pointing at it (1).
    void (*app_shutdown)(void);
    int (*app_window_list_add)(TwinWindow* win);     // 1 listed
    int (*app_window_list_remove)(TwinWindow* win);  // 1 removed
    int (*mgr_add_object_icons)(QVL_OBJEKT* o);      // 1, or 0 when they cannot be made
    int (*mgr_object_renamed)(QVL_OBJEKT* o);        // 1, or 0
    int (*mgr_object_deleted)(QVL_OBJEKT* o);        // 1, or 0
    void (*icw_destroy)(IconWindow* icon_window);
    int (*icw_relayout)(IconWindow* icon_window, int flag, int x, int y, int w, int h);  // 1, empty 0
    // Display manager. Empty: nothing is drawn, no camera (null), no pens (0).
    void (*dm_redraw)(void);
    QVL_OBJEKT* (*dm_get_camera)(void);
    void (*dm_draw_camera_compass)(void);
    // Up to n pens of the display manager's pen cycle; their number.
    int (*dm_get_pen_cycle)(int* pens, int n);
    // The pending-input hook that never reports input, pushed so that a
    // redraw is not cut short. Empty: none is pushed.
    int (*dm_never_abort)(void);
    // Views. Empty: no view is found (null; type -1), there is no z-buffer
    // (0), nothing is drawn or projected (0).
    ViewRecord* (*view_find)(int view);
    int (*view_get_type)(int view);
    void (*view_clip_to_view)(int view);
    int (*view_has_zbuffer)(int view);
    void (*view_clear_zbuffer)(int view);
    int (*view_draw_object)(int view, GEO_OBJEKT* o);  // 1 drawn
    void (*view_invalidate_object_caches)(PointSet* set);
    void (*view_invalidate_object_view)(PointSet* set, int view);
    void (*view_refresh_object_cache)(PointSet* set, int view);
    int (*view_project_object)(const Vec3* world, int view, int* x, int* y);  // 1 projected
    int (*view_project_points)(GEO_OBJEKT* o, int view);                      // 1 projected
    // Plotting. Each returns a status (1 done; empty 0, nothing drawn).
    int (*plot_point_in_view)(const Vec3* world, int view, PlotPointFn fn);
    // The projected points of a set in a view: every point as a pixel, or a
    // polyline through them (closed on request), broken at points that are
    // not projected.
    int (*plot_points_in_view)(const PointSet* set, int view);
    int (*plot_polyline_in_view)(const PointSet* set, int view, int closed);
    // Triangle plotters of the views: the edges of triangles (three point
    // indices each) in plot mode 0, 1 ("Hidd-1") or 2 ("Hidd-2"), all of them
    // or the members a range list names; the solid plot fills them in shades
    // of a colour.
    int (*plot_triangles_mode0)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_triangles_mode1)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_triangles_mode2)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_group_mode0)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_group_mode1)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_group_mode2)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_solid)(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view);
    // A wire model drawn in a view, and its projection brought up to date
    // (1, 0 when it is not projected into the view).
    int (*wire_draw_in_view)(WireModel* w, int view);
    int (*wire_refresh_projection)(WireModel* w, int view);
    // Row polylines of a point grid: row l runs through lengths[l] indices
    // of the index array, broken at points that are not projected.
    int (*plot_grid_lines)(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view);
    // Deferred calls: queues fn(arg) to run after the current event; 1, or 0
    // when it cannot be queued. Empty: the call runs at once (1).
    int (*gui_defer_call)(DeferredFn fn, intptr_t arg);
    // Progress window of long work (fraction 0 to 1). Empty: nothing is
    // shown.
    void (*progress_open)(const char* title);
    void (*progress_set)(float fraction);
    void (*progress_close)(void);
    // Showing a picture of the texture editor: the picture viewer and the
    // render link. Empty: no target is chosen (-1), nothing is shown (0).
    int (*choose_show_target)(void);                               // target, or -1 for none
    int (*show_picture)(const char* full, int target, char* msg);  // 1, or 0 with msg (TXM_MSG_SIZE)
    int (*rlink_picture)(const char* full);                        // target 4: the render link; 1 taken
    // Appends a directory to the configured texture paths (1, or 0). Empty:
    // the path goes to txm_texture_paths.
    int (*add_texture_path)(const char* dir);

    // A help page by its topic (1 shown; empty 0).
    int (*help_show)(TwinWindow* win, const char* topic);
    // The Display-Manager's fixed pen of an object and freeing it again.
    // Empty: nothing is changed.
    void (*dm_set_object_pen)(GEO_OBJEKT* o, int pen);
    void (*dm_clear_object_pen)(GEO_OBJEKT* o);
};
// The number of slots; a slot added or removed changes it here and in the
// provider's table.
constexpr int SHELL_SERVICE_SLOTS = 48;
static_assert(sizeof(ShellServices) == SHELL_SERVICE_SLOTS * sizeof(void*), "one pointer per slot");

// Settings of the shell that the object model reads.
struct ShellSettings {
    TwinWindow* main_window;  // the modeler's main window
    TwinScreen* screen;       // the screen windows open on
    int left_margin;          // standard left margin of requesters
    int link_colour;
    int separator_colour1, separator_colour2;
    int hatch_colour;
    int point_colour;         // points drawn as pixels
    int marker_colour;        // 3 x 3 point markers
    IconWindow* pkl_manager;  // icon window of the plot-body list manager, or none
    float picture_ratio;      // configured picture ratio of camera views
    float display_ratio;
};

extern ShellServices shell_svc;
extern ShellSettings shell_settings;
// Empties every shell slot and puts the settings back to their defaults.
void shell_services_reset(void);

// ---- The window library ----------------------------------------------------------
// The drawing calls that the object model's symbols, point sets and
// plot-body lists make, and the calls that keep an open object window in
// step with its object. The object model itself links no window library:
// every slot starts empty (nothing is drawn, no input is pending, no window
// is open, colours and styles read 0), and the editors library
// (object_editors/editors.h) installs the window library's own calls with
// obj_editors_register. A test may put its own slots in place to watch what
// is drawn.
struct TovakServices {
    // Pending input: non-zero when the current work should stop.
    int (*twin_poll_interrupt)(void);
    // A pushed hook answers for pending input until it is popped. Empty:
    // nothing is pushed.
    void (*twin_push_poll_hook)(int (*hook)(void));
    void (*twin_pop_poll_hook)(void);
    int (*tdraw_get_color)(TwinWindow* win);
    void (*tdraw_set_color)(TwinWindow* win, int index);
    int (*tdraw_white_color)(TwinWindow* win);
    void (*tdraw_line)(TwinWindow* win, int x0, int y0, int x1, int y1);
    void (*tdraw_polyline)(TwinWindow* win, int n, const int32_t* x, const int32_t* y);
    void (*tdraw_fill_rect)(TwinWindow* win, int x0, int y0, int x1, int y1);
    void (*tdraw_text)(TwinWindow* win, const char* text, int x, int y);
    // Pixels in the current colour.
    void (*tdraw_pixels)(TwinWindow* win, int n, const int32_t* x, const int32_t* y);
    void (*tdraw_mark_point)(TwinWindow* win, int x, int y, int index);
    void (*tdraw_mark_listed_points)(TwinWindow* win, const ListNode* list, int index, const int32_t* x,
                                     const int32_t* y);
    // The window's line style (0: none set), setting it back, and
    // the dashed and solid pens.
    int (*tdraw_get_line_style)(TwinWindow* win);
    void (*tdraw_set_line_style)(TwinWindow* win, int style);
    void (*tdraw_line_dashed)(TwinWindow* win);
    void (*tdraw_line_solid)(TwinWindow* win);
    // The window's clip rectangle, read and set (empty: 0 0 0 0, nothing).
    void (*tdraw_get_clip)(TwinWindow* win, int* x0, int* y0, int* x1, int* y1);
    void (*tdraw_set_clip)(TwinWindow* win, int x0, int y0, int x1, int y1);

    // The object windows. Without the editors library no object has a window,
    // so each of these does nothing (and answers 0).
    // Closes the object's window (called when the object is deleted).
    void (*obj_window_close)(QVL_OBJEKT* o);
    // Shows the object's values again in its window.
    int (*obj_window_refresh)(TwinWindow* win);
    // The group choices of a body's "DREI" group follow its groups.
    void (*drei_window_groups_changed)(DREI_OBJEKT* d);
    // A shown "MAT" group shows the colour components that differ from saved.
    void (*mat_window_show_changed)(QVL_OBJEKT* o, const float* saved);
    // A shown "SURF" group follows the material (all sliders but `changing`),
    // and its angle curve is drawn (1) or erased (0).
    void (*surf_window_update)(QVL_OBJEKT* o, int changing);
    void (*surf_window_draw_curve)(QVL_OBJEKT* o, int draw);
    // A shown "TEXM" group follows the bump angle; an open material table
    // shows the slots again.
    void (*txm_editor_angle_changed)(QVL_OBJEKT* m);
    void (*txm_table_refresh)(QVL_OBJEKT* m);

    // A notice over the main window. Without the editors library it is not
    // shown.
    void (*notice)(const char* text);
    // The wait cursor during long work: shown (1), taken back (0). Empty:
    // the cursor stays as it is.
    void (*wait_cursor)(int on);
};

constexpr int TOVAK_SERVICE_SLOTS = 29;
static_assert(sizeof(TovakServices) == TOVAK_SERVICE_SLOTS * sizeof(void*), "one pointer per slot");

extern TovakServices tovak_svc;
// Empties every slot.
void tovak_services_reset(void);

// ---- The geometry tools -----------------------------------------------------------
// Empty: every builder and binding fails with 0, the refresh does nothing.
struct ToolServices {
    // Primitive builders of triangle-mesh bodies.
    int (*prim_build_box)(GEO_OBJEKT* body, const Vec3* centre, float a, float b, float c);
    int (*prim_build_sphere)(GEO_OBJEKT* body, const Vec3* centre, float radius, int rings, int segments, int replace);
    int (*prim_build_torus)(GEO_OBJEKT* body, const Vec3* centre, float r1, float r2, int n1, int n2);
    // Material binding of a body's point group (with a texture object).
    int (*bind_material)(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild);
    int (*bind_material_ex)(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild,
                            QVL_OBJEKT* texture_object);
    // Refresh of the body-functions window.
    void (*body_window_refresh)(void);
};

constexpr int TOOL_SERVICE_SLOTS = 6;
static_assert(sizeof(ToolServices) == TOOL_SERVICE_SLOTS * sizeof(void*), "one pointer per slot");

extern ToolServices tool_svc;
// Empties every slot.
void tool_services_reset(void);

// ---- The animation subsystem ------------------------------------------------------
// Empty: there are no sequences. seq_available answers 0, so no sequence is
// written and the sequence chunks of a scene file are skipped; the others
// answer 0 or null and do nothing.
struct AnimServices {
    int (*seq_available)(void);
    ListNode* (*seq_list)(void);  // data: SequenceRecord*
    SequenceRecord* (*seq_new_record)(const char* name, int track_count);
    int (*seq_add_track)(SequenceRecord* seq, Track* track);
    int (*seq_bind_object)(SequenceRecord* seq, QVL_OBJEKT* o, QVL_OBJEKT* second, uint32_t value);
    void (*seq_free)(SequenceRecord* seq);
    // The sequence bound to the object, or none.
    SequenceRecord* (*seq_find_for_object)(const QVL_OBJEKT* o);
    // Name (32 bytes), bound object, second object, binding value, track count.
    int (*seq_describe)(SequenceRecord* seq, char* name, QVL_OBJEKT** bound, QVL_OBJEKT** second, uint32_t* value,
                        int* track_count);
    void (*seq_set_bound_object)(SequenceRecord* seq, QVL_OBJEKT* o);
    // Every sequence whose second object is from takes to (or none) instead.
    void (*seq_replace_target)(const QVL_OBJEKT* from, QVL_OBJEKT* to);
    Track* (*seq_get_track)(SequenceRecord* seq, int i);
    int (*trk_write_chunk)(const Track* track, FILE* f);
    // A track read from its chunk, or none with status 1 (memory) or 2
    // (empty: none, status 0).
    Track* (*trk_read_chunk)(FILE* f, int* status);
    void (*trk_free)(Track* track);
};

constexpr int ANIM_SERVICE_SLOTS = 14;
static_assert(sizeof(AnimServices) == ANIM_SERVICE_SLOTS * sizeof(void*), "one pointer per slot");

extern AnimServices anim_svc;
// Empties every slot.
void anim_services_reset(void);

// ---- The object model's own work where a slot is empty ---------------------------
// A deleted object goes through the delete hooks (1).
int svc_run_delete_hooks(QVL_OBJEKT* o);
// The call runs at once (1).
int svc_call_at_once(DeferredFn fn, intptr_t arg);
// The directory goes to txm_texture_paths (1, or 0).
int svc_append_texture_path(const char* dir);

// ---- Wrappers: one per slot ---------------------------------------------------------
inline void svc_app_shutdown(void)
{
    if (shell_svc.app_shutdown)
        shell_svc.app_shutdown();
}
inline int svc_app_window_list_add(TwinWindow* win)
{
    return shell_svc.app_window_list_add ? shell_svc.app_window_list_add(win) : 0;
}
inline int svc_app_window_list_remove(TwinWindow* win)
{
    return shell_svc.app_window_list_remove ? shell_svc.app_window_list_remove(win) : 0;
}
inline int svc_mgr_add_object_icons(QVL_OBJEKT* o)
{
    return shell_svc.mgr_add_object_icons ? shell_svc.mgr_add_object_icons(o) : -1;
}
inline int svc_mgr_object_renamed(QVL_OBJEKT* o)
{
    return shell_svc.mgr_object_renamed ? shell_svc.mgr_object_renamed(o) : -1;
}
inline int svc_mgr_object_deleted(QVL_OBJEKT* o)
{
    return shell_svc.mgr_object_deleted ? shell_svc.mgr_object_deleted(o) : svc_run_delete_hooks(o);
}
inline void svc_icw_destroy(IconWindow* icon_window)
{
    if (shell_svc.icw_destroy)
        shell_svc.icw_destroy(icon_window);
}
inline int svc_icw_relayout(IconWindow* icon_window, int flag, int x, int y, int w, int h)
{
    return shell_svc.icw_relayout ? shell_svc.icw_relayout(icon_window, flag, x, y, w, h) : 0;
}
inline void svc_dm_redraw(void)
{
    if (shell_svc.dm_redraw)
        shell_svc.dm_redraw();
}
inline QVL_OBJEKT* svc_dm_get_camera(void) { return shell_svc.dm_get_camera ? shell_svc.dm_get_camera() : nullptr; }
inline void svc_dm_draw_camera_compass(void)
{
    if (shell_svc.dm_draw_camera_compass)
        shell_svc.dm_draw_camera_compass();
}
inline int svc_dm_get_pen_cycle(int* pens, int n)
{
    return shell_svc.dm_get_pen_cycle ? shell_svc.dm_get_pen_cycle(pens, n) : 0;
}
inline ViewRecord* svc_view_find(int view) { return shell_svc.view_find ? shell_svc.view_find(view) : nullptr; }
inline int svc_view_get_type(int view) { return shell_svc.view_get_type ? shell_svc.view_get_type(view) : -1; }
inline void svc_view_clip_to_view(int view)
{
    if (shell_svc.view_clip_to_view)
        shell_svc.view_clip_to_view(view);
}
inline int svc_view_has_zbuffer(int view) { return shell_svc.view_has_zbuffer ? shell_svc.view_has_zbuffer(view) : 0; }
inline void svc_view_clear_zbuffer(int view)
{
    if (shell_svc.view_clear_zbuffer)
        shell_svc.view_clear_zbuffer(view);
}
inline int svc_view_draw_object(int view, GEO_OBJEKT* o)
{
    return shell_svc.view_draw_object ? shell_svc.view_draw_object(view, o) : 0;
}
inline void svc_view_invalidate_object_caches(PointSet* set)
{
    if (shell_svc.view_invalidate_object_caches)
        shell_svc.view_invalidate_object_caches(set);
}
inline void svc_view_invalidate_object_view(PointSet* set, int view)
{
    if (shell_svc.view_invalidate_object_view)
        shell_svc.view_invalidate_object_view(set, view);
}
inline void svc_view_refresh_object_cache(PointSet* set, int view)
{
    if (shell_svc.view_refresh_object_cache)
        shell_svc.view_refresh_object_cache(set, view);
}
inline int svc_view_project_object(const Vec3* world, int view, int* x, int* y)
{
    return shell_svc.view_project_object ? shell_svc.view_project_object(world, view, x, y) : 0;
}
inline int svc_view_project_points(GEO_OBJEKT* o, int view)
{
    return shell_svc.view_project_points ? shell_svc.view_project_points(o, view) : 0;
}
inline int svc_plot_point_in_view(const Vec3* world, int view, PlotPointFn fn)
{
    return shell_svc.plot_point_in_view ? shell_svc.plot_point_in_view(world, view, fn) : 0;
}
inline int svc_plot_points_in_view(const PointSet* set, int view)
{
    return shell_svc.plot_points_in_view ? shell_svc.plot_points_in_view(set, view) : 0;
}
inline int svc_plot_polyline_in_view(const PointSet* set, int view, int closed)
{
    return shell_svc.plot_polyline_in_view ? shell_svc.plot_polyline_in_view(set, view, closed) : 0;
}
inline int svc_plot_triangles_mode0(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode0 ? shell_svc.plot_triangles_mode0(set, count, tris, view) : 0;
}
inline int svc_plot_triangles_mode1(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode1 ? shell_svc.plot_triangles_mode1(set, count, tris, view) : 0;
}
inline int svc_plot_triangles_mode2(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode2 ? shell_svc.plot_triangles_mode2(set, count, tris, view) : 0;
}
inline int svc_plot_group_mode0(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode0 ? shell_svc.plot_group_mode0(set, members, tris, ranges, view) : 0;
}
inline int svc_plot_group_mode1(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode1 ? shell_svc.plot_group_mode1(set, members, tris, ranges, view) : 0;
}
inline int svc_plot_group_mode2(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode2 ? shell_svc.plot_group_mode2(set, members, tris, ranges, view) : 0;
}
inline int svc_plot_solid(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view)
{
    return shell_svc.plot_solid ? shell_svc.plot_solid(set, count, tris, rgb, view) : 0;
}
inline int svc_wire_draw_in_view(WireModel* w, int view)
{
    return shell_svc.wire_draw_in_view ? shell_svc.wire_draw_in_view(w, view) : 0;
}
inline int svc_wire_refresh_projection(WireModel* w, int view)
{
    return shell_svc.wire_refresh_projection ? shell_svc.wire_refresh_projection(w, view) : 0;
}
inline int svc_plot_grid_lines(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view)
{
    return shell_svc.plot_grid_lines ? shell_svc.plot_grid_lines(set, rows, lengths, indices, view) : 0;
}
inline int svc_gui_defer_call(DeferredFn fn, intptr_t arg)
{
    return shell_svc.gui_defer_call ? shell_svc.gui_defer_call(fn, arg) : svc_call_at_once(fn, arg);
}
inline void svc_progress_open(const char* title)
{
    if (shell_svc.progress_open)
        shell_svc.progress_open(title);
}
inline void svc_progress_set(float fraction)
{
    if (shell_svc.progress_set)
        shell_svc.progress_set(fraction);
}
inline void svc_progress_close(void)
{
    if (shell_svc.progress_close)
        shell_svc.progress_close();
}
inline int svc_help_show(TwinWindow* win, const char* topic)
{
    return shell_svc.help_show ? shell_svc.help_show(win, topic) : 0;
}
inline int svc_choose_show_target(void) { return shell_svc.choose_show_target ? shell_svc.choose_show_target() : -1; }
inline int svc_show_picture(const char* full, int target, char* msg)
{
    return shell_svc.show_picture ? shell_svc.show_picture(full, target, msg) : 0;
}
inline int svc_rlink_picture(const char* full) { return shell_svc.rlink_picture ? shell_svc.rlink_picture(full) : 0; }
inline int svc_add_texture_path(const char* dir)
{
    return shell_svc.add_texture_path ? shell_svc.add_texture_path(dir) : svc_append_texture_path(dir);
}
inline void svc_dm_set_object_pen(GEO_OBJEKT* o, int pen)
{
    if (shell_svc.dm_set_object_pen)
        shell_svc.dm_set_object_pen(o, pen);
}
inline void svc_dm_clear_object_pen(GEO_OBJEKT* o)
{
    if (shell_svc.dm_clear_object_pen)
        shell_svc.dm_clear_object_pen(o);
}

inline int svc_twin_poll_interrupt(void) { return tovak_svc.twin_poll_interrupt ? tovak_svc.twin_poll_interrupt() : 0; }
// Pushes the display manager's never-abort hook; 1 when it was pushed and
// must be popped with svc_pop_never_abort.
inline int svc_push_never_abort(void)
{
    if (!shell_svc.dm_never_abort || !tovak_svc.twin_push_poll_hook || !tovak_svc.twin_pop_poll_hook)
        return 0;
    tovak_svc.twin_push_poll_hook(shell_svc.dm_never_abort);
    return 1;
}
inline void svc_pop_never_abort(int pushed)
{
    if (pushed)
        tovak_svc.twin_pop_poll_hook();
}
inline int svc_tdraw_get_color(TwinWindow* win)
{
    return tovak_svc.tdraw_get_color ? tovak_svc.tdraw_get_color(win) : 0;
}
inline void svc_tdraw_set_color(TwinWindow* win, int index)
{
    if (tovak_svc.tdraw_set_color)
        tovak_svc.tdraw_set_color(win, index);
}
inline int svc_tdraw_white_color(TwinWindow* win)
{
    return tovak_svc.tdraw_white_color ? tovak_svc.tdraw_white_color(win) : 0;
}
inline int svc_tdraw_get_line_style(TwinWindow* win)
{
    return tovak_svc.tdraw_get_line_style ? tovak_svc.tdraw_get_line_style(win) : 0;
}
inline void svc_tdraw_set_line_style(TwinWindow* win, int style)
{
    if (tovak_svc.tdraw_set_line_style)
        tovak_svc.tdraw_set_line_style(win, style);
}
inline void svc_tdraw_line_solid(TwinWindow* win)
{
    if (tovak_svc.tdraw_line_solid)
        tovak_svc.tdraw_line_solid(win);
}
inline void svc_tdraw_line_dashed(TwinWindow* win)
{
    if (tovak_svc.tdraw_line_dashed)
        tovak_svc.tdraw_line_dashed(win);
}
inline void svc_tdraw_line(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    if (tovak_svc.tdraw_line)
        tovak_svc.tdraw_line(win, x0, y0, x1, y1);
}
inline void svc_tdraw_polyline(TwinWindow* win, int n, const int32_t* x, const int32_t* y)
{
    if (tovak_svc.tdraw_polyline)
        tovak_svc.tdraw_polyline(win, n, x, y);
}
inline void svc_tdraw_fill_rect(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    if (tovak_svc.tdraw_fill_rect)
        tovak_svc.tdraw_fill_rect(win, x0, y0, x1, y1);
}
inline void svc_tdraw_text(TwinWindow* win, const char* text, int x, int y)
{
    if (tovak_svc.tdraw_text)
        tovak_svc.tdraw_text(win, text, x, y);
}
inline void svc_tdraw_pixels(TwinWindow* win, int n, const int32_t* x, const int32_t* y)
{
    if (tovak_svc.tdraw_pixels)
        tovak_svc.tdraw_pixels(win, n, x, y);
}
inline void svc_tdraw_mark_point(TwinWindow* win, int x, int y, int index)
{
    if (tovak_svc.tdraw_mark_point)
        tovak_svc.tdraw_mark_point(win, x, y, index);
}
inline void svc_tdraw_mark_listed_points(TwinWindow* win, const ListNode* list, int index, const int32_t* x,
                                         const int32_t* y)
{
    if (tovak_svc.tdraw_mark_listed_points)
        tovak_svc.tdraw_mark_listed_points(win, list, index, x, y);
}
inline void svc_tdraw_get_clip(TwinWindow* win, int* x0, int* y0, int* x1, int* y1)
{
    if (tovak_svc.tdraw_get_clip)
        return tovak_svc.tdraw_get_clip(win, x0, y0, x1, y1);
    *x0 = *y0 = *x1 = *y1 = 0;
}
inline void svc_tdraw_set_clip(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    if (tovak_svc.tdraw_set_clip)
        tovak_svc.tdraw_set_clip(win, x0, y0, x1, y1);
}
inline void svc_obj_window_close(QVL_OBJEKT* o)
{
    if (tovak_svc.obj_window_close)
        tovak_svc.obj_window_close(o);
}
inline int svc_obj_window_refresh(TwinWindow* win)
{
    return tovak_svc.obj_window_refresh ? tovak_svc.obj_window_refresh(win) : 0;
}
inline void svc_drei_window_groups_changed(DREI_OBJEKT* d)
{
    if (tovak_svc.drei_window_groups_changed)
        tovak_svc.drei_window_groups_changed(d);
}
inline void svc_mat_window_show_changed(QVL_OBJEKT* o, const float* saved)
{
    if (tovak_svc.mat_window_show_changed)
        tovak_svc.mat_window_show_changed(o, saved);
}
inline void svc_surf_window_update(QVL_OBJEKT* o, int changing)
{
    if (tovak_svc.surf_window_update)
        tovak_svc.surf_window_update(o, changing);
}
inline void svc_surf_window_draw_curve(QVL_OBJEKT* o, int draw)
{
    if (tovak_svc.surf_window_draw_curve)
        tovak_svc.surf_window_draw_curve(o, draw);
}
inline void svc_txm_editor_angle_changed(QVL_OBJEKT* m)
{
    if (tovak_svc.txm_editor_angle_changed)
        tovak_svc.txm_editor_angle_changed(m);
}
inline void svc_txm_table_refresh(QVL_OBJEKT* m)
{
    if (tovak_svc.txm_table_refresh)
        tovak_svc.txm_table_refresh(m);
}
inline void svc_notice(const char* text)
{
    if (tovak_svc.notice)
        tovak_svc.notice(text);
}
inline void svc_wait_cursor(int on)
{
    if (tovak_svc.wait_cursor)
        tovak_svc.wait_cursor(on);
}

inline int svc_prim_build_box(GEO_OBJEKT* body, const Vec3* centre, float a, float b, float c)
{
    return tool_svc.prim_build_box ? tool_svc.prim_build_box(body, centre, a, b, c) : 0;
}
inline int svc_prim_build_sphere(GEO_OBJEKT* body, const Vec3* centre, float radius, int rings, int segments,
                                 int replace)
{
    return tool_svc.prim_build_sphere ? tool_svc.prim_build_sphere(body, centre, radius, rings, segments, replace) : 0;
}
inline int svc_prim_build_torus(GEO_OBJEKT* body, const Vec3* centre, float r1, float r2, int n1, int n2)
{
    return tool_svc.prim_build_torus ? tool_svc.prim_build_torus(body, centre, r1, r2, n1, n2) : 0;
}
inline int svc_bind_material(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild)
{
    return tool_svc.bind_material ? tool_svc.bind_material(body, group, material, msg, rebuild) : 0;
}
inline int svc_bind_material_ex(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild,
                                QVL_OBJEKT* texture_object)
{
    return tool_svc.bind_material_ex ? tool_svc.bind_material_ex(body, group, material, msg, rebuild, texture_object)
                                     : 0;
}
inline void svc_body_window_refresh(void)
{
    if (tool_svc.body_window_refresh)
        tool_svc.body_window_refresh();
}

inline int svc_seq_available(void) { return anim_svc.seq_available ? anim_svc.seq_available() : 0; }
inline ListNode* svc_seq_list(void) { return anim_svc.seq_list ? anim_svc.seq_list() : nullptr; }
inline SequenceRecord* svc_seq_new_record(const char* name, int track_count)
{
    return anim_svc.seq_new_record ? anim_svc.seq_new_record(name, track_count) : nullptr;
}
inline int svc_seq_add_track(SequenceRecord* seq, Track* track)
{
    return anim_svc.seq_add_track ? anim_svc.seq_add_track(seq, track) : 0;
}
inline int svc_seq_bind_object(SequenceRecord* seq, QVL_OBJEKT* o, QVL_OBJEKT* second, uint32_t value)
{
    return anim_svc.seq_bind_object ? anim_svc.seq_bind_object(seq, o, second, value) : 0;
}
inline void svc_seq_free(SequenceRecord* seq)
{
    if (anim_svc.seq_free)
        anim_svc.seq_free(seq);
}
inline SequenceRecord* svc_seq_find_for_object(const QVL_OBJEKT* o)
{
    return anim_svc.seq_find_for_object ? anim_svc.seq_find_for_object(o) : nullptr;
}
inline int svc_seq_describe(SequenceRecord* seq, char* name, QVL_OBJEKT** bound, QVL_OBJEKT** second, uint32_t* value,
                            int* track_count)
{
    return anim_svc.seq_describe ? anim_svc.seq_describe(seq, name, bound, second, value, track_count) : 0;
}
inline void svc_seq_set_bound_object(SequenceRecord* seq, QVL_OBJEKT* o)
{
    if (anim_svc.seq_set_bound_object)
        anim_svc.seq_set_bound_object(seq, o);
}
inline void svc_seq_replace_target(const QVL_OBJEKT* from, QVL_OBJEKT* to)
{
    if (anim_svc.seq_replace_target)
        anim_svc.seq_replace_target(from, to);
}
inline Track* svc_seq_get_track(SequenceRecord* seq, int i)
{
    return anim_svc.seq_get_track ? anim_svc.seq_get_track(seq, i) : nullptr;
}
inline int svc_trk_write_chunk(const Track* track, FILE* f)
{
    return anim_svc.trk_write_chunk ? anim_svc.trk_write_chunk(track, f) : 0;
}
inline Track* svc_trk_read_chunk(FILE* f, int* status)
{
    if (anim_svc.trk_read_chunk)
        return anim_svc.trk_read_chunk(f, status);
    if (status)
        *status = 0;
    return nullptr;
}
inline void svc_trk_free(Track* track)
{
    if (anim_svc.trk_free)
        anim_svc.trk_free(track);
}
