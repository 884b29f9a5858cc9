// What the object model calls outside itself, as tables of hooks: one table
// per provider.
//
//   shell_svc   the modeler shell: program and managers, display manager,
//               views, plotting, wire models, deferred calls, the progress
//               window and the wait cursor, the picture viewer and render
//               link of the texture editor
//   tovak_svc   the window library: the drawing calls of symbols, point
//               sets and plot-body lists, the object windows kept in step
//               with their objects, questions, value requesters and notices
//   tool_svc    the geometry tools: primitive builders, material binding,
//               refresh of the body-functions window
//   anim_svc    the animation subsystem: sequences and their tracks
//
// beside shell_settings, the settings of the shell that the object model
// reads. Every slot always holds a function: until a provider installs its
// own, each slot is a neutral default (no views, no managers, nothing drawn,
// no tool, no sequence). The object model calls a slot through its inline
// wrapper svc_<slot>(...); installers and tests assign the fields.
#pragma once
#include <cstdint>
#include <cstdio>

#include "objects/pointset.h"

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
// An image button bar of the shell (shell/ui_services.h) and a picture
// description of the window library.
struct ImageButtonBar;
struct TwinPictureDescription;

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

// The shell's wire model (display symbol of an object; the box proxy of a
// geometric object).
struct WireModel {
    char name[32];
    PointSet points;
    int32_t edge_count, edge_capacity;
    int32_t *edge_from, *edge_to;
    int32_t tag_count;
    int32_t* tag_points;
    char** tag_texts;
    intptr_t style[4];
    int32_t flag;
};

// Marker callback of plot_point_in_view: a screen position in a window.
typedef int (*PlotPointFn)(TwinWindow* win, int x, int y);
// A call queued with gui_defer_call, run after the current event.
typedef void (*DeferredFn)(intptr_t arg);
// Hooks of the Display-Manager's view window: a mouse hook gets the window
// and the pointer position, a key hook the character; each returns 0 when it consumed the
// event and 1 to pass it on. A view hook runs after a view was drawn.
using DmMouseHook = int (*)(TwinWindow* win, int x, int y);
using DmKeyHook = int (*)(TwinWindow* win, int character);
using DmViewHook = void (*)(int view);
// Press and release callbacks of an image button bar (the cell index).
typedef void (*BarCellFn)(int index);

// ---- The shell ---------------------------------------------------------------
struct ShellServices {
    // Program and managers.
    void (*app_shutdown)(void);
    int (*app_window_list_add)(TwinWindow* win);
    int (*app_window_list_remove)(TwinWindow* win);
    int (*mgr_add_object_icons)(QVL_OBJEKT* o);
    int (*mgr_object_renamed)(QVL_OBJEKT* o);
    // Default: the delete hooks run (objects/tool_regs.h).
    int (*mgr_object_deleted)(QVL_OBJEKT* o);
    void (*icw_destroy)(IconWindow* icon_window);
    int (*icw_relayout)(IconWindow* icon_window, int flag, int x, int y, int w, int h);
    int (*icw_is_open)(IconWindow* icon_window);  // 1 when the icon window is open
    // Display manager.
    void (*dm_redraw)(void);
    QVL_OBJEKT* (*dm_get_camera)(void);
    void (*dm_draw_camera_compass)(void);
    // Up to n pens of the display manager's pen cycle; their number.
    int (*dm_get_pen_cycle)(int* pens, int n);
    // A new list of the ids of the views shown now (the caller frees it).
    ListNode* (*dm_shown_views)(void);
    // Views.
    ViewRecord* (*view_find)(int view);
    int (*view_get_type)(int view);
    void (*view_clip_to_view)(int view);
    int (*view_has_zbuffer)(int view);
    void (*view_clear_zbuffer)(int view);
    int (*view_draw_object)(int view, GEO_OBJEKT* o);
    void (*view_invalidate_object_caches)(PointSet* set);
    void (*view_invalidate_object_view)(PointSet* set, int view);
    void (*view_refresh_object_cache)(PointSet* set, int view);
    int (*view_project_object)(const Vec3* world, int view, int* x, int* y);
    int (*view_project_points)(GEO_OBJEKT* o, int view);
    // Plotting.
    int (*plot_point_in_view)(const Vec3* world, int view, PlotPointFn fn);
    // Triangle plotters of the views: the edges of triangles (three point
    // indices each) in plot mode 0, 1 ("Hidd-1") or 2 ("Hidd-2"), all of them
    // or the members a range list names; the solid plot fills them in shades
    // of a colour. Each returns a status (1 done).
    int (*plot_triangles_mode0)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_triangles_mode1)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_triangles_mode2)(PointSet* set, int count, const uint32_t* tris, int view);
    int (*plot_group_mode0)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_group_mode1)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_group_mode2)(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
    int (*plot_solid)(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view);
    // Wire models. Default: only the embedded point set is looked after.
    int (*wire_init)(WireModel* w);
    void (*wire_clear)(WireModel* w);
    void (*wire_release)(WireModel* w);
    int (*wire_make_box)(WireModel* w);
    void (*wire_set_box_corners)(WireModel* w, const Vec3* mn, const Vec3* mx);
    void (*wire_translate)(WireModel* w, const Vec3* v);
    void (*wire_rotate_in_plane)(WireModel* w, double angle, const Vec3* centre, int i, int j);
    int (*wire_draw_in_view)(WireModel* w, int view);
    int (*wire_refresh_projection)(WireModel* w, int view);
    // Sizes a model for n points, e edges and t tags with four style values
    // (null: white, text colour, 0, 0) and a name; the point set keeps its
    // matrix and projection records. 1, or 0 when memory runs out. Default:
    // nothing is sized (1).
    int (*wire_alloc)(WireModel* w, int points, int edges, int tags, const intptr_t* style, const char* name);
    // Point i, edge i (from, to) and tag i (a copy of text at a point); 0 for
    // an index out of range. Defaults: 0.
    int (*wire_set_point)(WireModel* w, int i, const Vec3* p);
    int (*wire_set_edge)(WireModel* w, int i, int from, int to);
    int (*wire_set_tag)(WireModel* w, int i, int point, const char* text);
    // Shapes: three closed rings of n points (x-y, x-z and y-z planes) and an
    // nx x ny grid with its row and column lines. Defaults: nothing built (1).
    int (*wire_make_three_rings)(WireModel* w, double radius, int n);
    int (*wire_make_grid_2d)(WireModel* w, int nx, int ny);
    // Row polylines of a point grid: row l runs through lengths[l] indices
    // of the index array, broken at points that are not projected. Default:
    // nothing drawn (1).
    int (*plot_grid_lines)(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view);
    // Deferred calls: queues fn(arg) to run after the current event; 1, or 0
    // when it cannot be queued. Default: the call runs at once.
    int (*gui_defer_call)(DeferredFn fn, intptr_t arg);
    // Progress window of long work (fraction 0 to 1) and the wait cursor.
    void (*progress_open)(const char* title);
    void (*progress_set)(float fraction);
    void (*progress_close)(void);
    void (*wait_cursor)(int on);
    // Showing a picture of the texture editor: the picture viewer and the
    // render link. Defaults: no target is chosen, nothing is shown, the render
    // link takes the picture as it stands (1).
    int (*choose_show_target)(void);                               // target, or -1 for none
    int (*show_picture)(const char* full, int target, char* msg);  // 1, or 0 with msg (TXM_MSG_SIZE)
    int (*rlink_picture)(const char* full);                        // target 4: the render link
    // Appends a directory to the configured texture paths (1, or 0). Default:
    // the path goes to txm_texture_paths.
    int (*add_texture_path)(const char* dir);

    // Display-Manager, as the edit mode uses it. Defaults: no window, hooks
    // are refused (0), no position maps into space (0), the axis pair (1, 0)
    // of the camera view, nothing drawn.
    TwinWindow* (*dm_window)(void);
    // Event codes 1 left down, 2 left up, 4 right down, 8 right up, 16 move;
    // 0 for any other code.
    int (*dm_add_mouse_hook)(int code, DmMouseHook fn);
    int (*dm_add_key_hook)(DmKeyHook fn);
    int (*dm_add_view_hook)(DmViewHook fn);
    void (*dm_remove_view_hook)(DmViewHook fn);
    // The point of the view's plane under a screen position (grid snapping);
    // the _ex form with a plane selector (0 z, 1 y, 2 x) for camera views and
    // the keep flag (the caller's point gives the plane's reference). 1, or 0
    // when the position maps onto no plane.
    int (*dm_screen_to_space)(int x, int y, Vec3* point);
    int (*dm_screen_to_space_ex)(int x, int y, Vec3* point, int plane, int keep);
    void (*dm_view_axes)(int view, int* screen_x_axis, int* screen_y_axis, int* flip_x, int* flip_y);
    // The view under a position: its slot (0 single view, 1-4 the four
    // views) and id, -1 when none; activating it also clips drawing to it.
    int (*dm_view_at)(int x, int y, int* view);
    int (*dm_activate_view_at)(int x, int y);  // the view id, 0 when none
    void (*dm_set_status_text)(const char* text);
    void (*dm_draw_status_line)(const char* text);
    void (*dm_set_title)(int mode);  // 1 navigation, 0 edit
    int (*dm_layout_window)(TwinWindow* win);
    // 0 normal, 2 complement drawing of the view window; 1.
    int (*dm_set_draw_mode)(TwinWindow* win, int mode);
    int (*dm_mouse_move_handler)(TwinWindow* win, int x, int y);  // the navigation move handler
    // The object the parallel views are aligned on, or none; aligning again
    // on an object (1).
    GEO_OBJEKT* (*view_aligned_object)(void);
    int (*view_align_on_object)(GEO_OBJEKT* o);
    // One object of a list chosen by name (at the pointer), or none.
    QVL_OBJEKT* (*app_choose_object)(const char* title, ListNode* list);

    // Image button bars (the shell's small interface services). Default: no
    // bar can be made (null), the others do nothing and hit nothing (-1).
    ImageButtonBar* (*bar_new)(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0,
                               int y0, int x1, int y1, BarCellFn select, BarCellFn release, int vertical);
    void (*bar_free)(ImageButtonBar* bar);
    int (*bar_set_rect)(ImageButtonBar* bar, int x0, int y0, int x1, int y1);
    int (*bar_set_pictures)(ImageButtonBar* bar, const TwinPictureDescription* const* pictures);
    void (*bar_select)(ImageButtonBar* bar, int index);  // the button shown down
    void (*bar_toggle)(ImageButtonBar* bar, int index);  // the button's state flipped
    int (*bar_is_down)(ImageButtonBar* bar, int index);
    void (*bar_redraw)(ImageButtonBar* bar);
    void (*bar_show)(ImageButtonBar* bar);
    void (*bar_hide)(ImageButtonBar* bar);
    int (*bar_hit)(ImageButtonBar* bar, int x, int y);
    int (*bar_index_at)(ImageButtonBar* bar, int x, int y);

    // Help pages and the managers' duplication (shell). Defaults: no help
    // is shown (0); nothing is duplicated (null, "Nicht geklappt" in msg).
    int (*help_show)(TwinWindow* win, const char* topic);
    // A copy of the object under a free name, or null with a message (100
    // bytes) when it refuses (camera, ambient light) or fails.
    QVL_OBJEKT* (*mgr_duplicate_object)(QVL_OBJEKT* o, char* msg);
    // The Display-Manager's fixed pen of an object, freeing it again, and
    // the views centred on an object. Defaults: nothing is changed.
    void (*dm_set_object_pen)(GEO_OBJEKT* o, int pen);
    void (*dm_clear_object_pen)(GEO_OBJEKT* o);
    void (*dm_center_on)(GEO_OBJEKT* o);
};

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
// Puts every shell slot and setting back to its neutral default.
void shell_services_reset(void);

// ---- The window library ----------------------------------------------------------
// The drawing calls that the object model's symbols, point sets and
// plot-body lists make, and the calls that keep an open object window in
// step with its object. The object model itself links no window library:
// every slot starts as a neutral default (nothing is drawn, no input is
// pending, no window is open), and the editors library
// (objects/editors/editors.h) installs the window library's own calls with
// obj_editors_register. A test may put its own slots in place to watch what
// is drawn.
struct TovakServices {
    // Pending input: non-zero when the current work should stop (default 0).
    int (*twin_poll_interrupt)(void);
    int (*tdraw_get_color)(TwinWindow* win);  // default 0
    void (*tdraw_set_color)(TwinWindow* win, int index);
    int (*tdraw_white_color)(TwinWindow* win);  // default 0
    void (*tdraw_line)(TwinWindow* win, int x0, int y0, int x1, int y1);
    void (*tdraw_polyline)(TwinWindow* win, int n, const int32_t* x, const int32_t* y);
    void (*tdraw_fill_rect)(TwinWindow* win, int x0, int y0, int x1, int y1);
    void (*tdraw_text)(TwinWindow* win, const char* text, int x, int y);
    // Pixels in the current colour.
    void (*tdraw_pixels)(TwinWindow* win, int n, const int32_t* x, const int32_t* y);
    void (*tdraw_mark_point)(TwinWindow* win, int x, int y, int index);
    void (*tdraw_mark_listed_points)(TwinWindow* win, const ListNode* list, int index, const int32_t* x,
                                     const int32_t* y);
    // The window's line style (0 by default: none set), setting it back, and
    // the dashed and solid pens.
    int (*tdraw_get_line_style)(TwinWindow* win);
    void (*tdraw_set_line_style)(TwinWindow* win, int style);
    void (*tdraw_line_dashed)(TwinWindow* win);
    void (*tdraw_line_solid)(TwinWindow* win);
    // Batches of the plotters: segments as index pairs into the screen
    // arrays, triangle outlines as index triples, several polylines one after
    // the other (counts[k] points each, total in all). Defaults: one
    // tdraw_line per segment, one closed tdraw_polyline per triangle and one
    // tdraw_polyline per polyline.
    void (*tdraw_segments_indexed)(TwinWindow* win, int n, const int32_t* from, const int32_t* to, const int32_t* x,
                                   const int32_t* y);
    void (*tdraw_triangles_indexed)(TwinWindow* win, int n, const int32_t* triples, const int32_t* x, const int32_t* y);
    void (*tdraw_polylines)(TwinWindow* win, int count, int total, const int32_t* counts, const int32_t* x,
                            const int32_t* y);
    int (*tdraw_text_color)(TwinWindow* win);  // default 0
    // One row of pixels from x0 to x1 in their own red, green and blue values.
    void (*tdraw_put_rgb_row)(TwinWindow* win, int x0, int y, int x1, const uint8_t* r, const uint8_t* g,
                              const uint8_t* b);
    // Bits per pixel of the window's display (default 8).
    int (*display_depth)(TwinWindow* win);
    // The window's clip rectangle, read and set (defaults: 0 0 0 0, nothing).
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

    // Requesters of the importers over the main window. Without the editors
    // library nobody answers: a question is answered "no" (0), a value
    // requester is cancelled (0, values unchanged) and a notice is not shown.
    int (*ask_yes_no)(const char* text);  // 1 for yes
    // n labelled integer values, the defaults in and the results out; 1 when
    // confirmed.
    int (*ask_values)(const char* title, int n, const char* const* labels, int32_t* values);
    void (*notice)(const char* text);
};

extern TovakServices tovak_svc;
// Puts every slot back to its neutral default.
void tovak_services_reset(void);

// ---- The geometry tools -----------------------------------------------------------
// Defaults: every builder and binding fails with 0, the refresh does nothing.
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

extern ToolServices tool_svc;
void tool_services_reset(void);

// ---- The animation subsystem ------------------------------------------------------
// Defaults: there are no sequences. seq_available answers 0, so no sequence
// is written and the sequence chunks of a scene file are skipped.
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
    // A track read from its chunk, or none with status 1 (memory) or 2.
    Track* (*trk_read_chunk)(FILE* f, int* status);
    void (*trk_free)(Track* track);
    // A key at the time whose position is the point (world coordinates) in
    // the object's sequence; last marks the last of a run of points. 1, or 0
    // with the message in msg (200 bytes). Default: 0, msg untouched.
    int (*seq_eval_object_sequence)(QVL_OBJEKT* o, float time, const float* point, int last, char* msg);
    // The sequence manager's time range. Default: 0.0 to 10.0.
    void (*seq_get_time_range)(float* t0, float* t1);
};

extern AnimServices anim_svc;
void anim_services_reset(void);

// ---- Wrappers: one per slot ---------------------------------------------------------
inline void svc_app_shutdown(void) { shell_svc.app_shutdown(); }
inline int svc_app_window_list_add(TwinWindow* win) { return shell_svc.app_window_list_add(win); }
inline int svc_app_window_list_remove(TwinWindow* win) { return shell_svc.app_window_list_remove(win); }
inline int svc_mgr_add_object_icons(QVL_OBJEKT* o) { return shell_svc.mgr_add_object_icons(o); }
inline int svc_mgr_object_renamed(QVL_OBJEKT* o) { return shell_svc.mgr_object_renamed(o); }
inline int svc_mgr_object_deleted(QVL_OBJEKT* o) { return shell_svc.mgr_object_deleted(o); }
inline void svc_icw_destroy(IconWindow* icon_window) { shell_svc.icw_destroy(icon_window); }
inline int svc_icw_is_open(IconWindow* icon_window) { return shell_svc.icw_is_open(icon_window); }
inline int svc_icw_relayout(IconWindow* icon_window, int flag, int x, int y, int w, int h)
{
    return shell_svc.icw_relayout(icon_window, flag, x, y, w, h);
}
inline void svc_dm_redraw(void) { shell_svc.dm_redraw(); }
inline QVL_OBJEKT* svc_dm_get_camera(void) { return shell_svc.dm_get_camera(); }
inline void svc_dm_draw_camera_compass(void) { shell_svc.dm_draw_camera_compass(); }
inline int svc_dm_get_pen_cycle(int* pens, int n) { return shell_svc.dm_get_pen_cycle(pens, n); }
inline ListNode* svc_dm_shown_views(void) { return shell_svc.dm_shown_views(); }
inline ViewRecord* svc_view_find(int view) { return shell_svc.view_find(view); }
inline int svc_view_get_type(int view) { return shell_svc.view_get_type(view); }
inline void svc_view_clip_to_view(int view) { shell_svc.view_clip_to_view(view); }
inline int svc_view_has_zbuffer(int view) { return shell_svc.view_has_zbuffer(view); }
inline void svc_view_clear_zbuffer(int view) { shell_svc.view_clear_zbuffer(view); }
inline int svc_view_draw_object(int view, GEO_OBJEKT* o) { return shell_svc.view_draw_object(view, o); }
inline void svc_view_invalidate_object_caches(PointSet* set) { shell_svc.view_invalidate_object_caches(set); }
inline void svc_view_invalidate_object_view(PointSet* set, int view)
{
    shell_svc.view_invalidate_object_view(set, view);
}
inline void svc_view_refresh_object_cache(PointSet* set, int view) { shell_svc.view_refresh_object_cache(set, view); }
inline int svc_view_project_object(const Vec3* world, int view, int* x, int* y)
{
    return shell_svc.view_project_object(world, view, x, y);
}
inline int svc_view_project_points(GEO_OBJEKT* o, int view) { return shell_svc.view_project_points(o, view); }
inline int svc_plot_point_in_view(const Vec3* world, int view, PlotPointFn fn)
{
    return shell_svc.plot_point_in_view(world, view, fn);
}
inline int svc_plot_triangles_mode0(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode0(set, count, tris, view);
}
inline int svc_plot_triangles_mode1(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode1(set, count, tris, view);
}
inline int svc_plot_triangles_mode2(PointSet* set, int count, const uint32_t* tris, int view)
{
    return shell_svc.plot_triangles_mode2(set, count, tris, view);
}
inline int svc_plot_group_mode0(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode0(set, members, tris, ranges, view);
}
inline int svc_plot_group_mode1(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode1(set, members, tris, ranges, view);
}
inline int svc_plot_group_mode2(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view)
{
    return shell_svc.plot_group_mode2(set, members, tris, ranges, view);
}
inline int svc_plot_solid(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view)
{
    return shell_svc.plot_solid(set, count, tris, rgb, view);
}
inline int svc_wire_init(WireModel* w) { return shell_svc.wire_init(w); }
inline void svc_wire_clear(WireModel* w) { shell_svc.wire_clear(w); }
inline void svc_wire_release(WireModel* w) { shell_svc.wire_release(w); }
inline int svc_wire_make_box(WireModel* w) { return shell_svc.wire_make_box(w); }
inline void svc_wire_set_box_corners(WireModel* w, const Vec3* mn, const Vec3* mx)
{
    shell_svc.wire_set_box_corners(w, mn, mx);
}
inline void svc_wire_translate(WireModel* w, const Vec3* v) { shell_svc.wire_translate(w, v); }
inline void svc_wire_rotate_in_plane(WireModel* w, double angle, const Vec3* centre, int i, int j)
{
    shell_svc.wire_rotate_in_plane(w, angle, centre, i, j);
}
inline int svc_wire_draw_in_view(WireModel* w, int view) { return shell_svc.wire_draw_in_view(w, view); }
inline int svc_wire_refresh_projection(WireModel* w, int view) { return shell_svc.wire_refresh_projection(w, view); }
inline int svc_wire_alloc(WireModel* w, int points, int edges, int tags, const intptr_t* style, const char* name)
{
    return shell_svc.wire_alloc(w, points, edges, tags, style, name);
}
inline int svc_wire_set_point(WireModel* w, int i, const Vec3* p) { return shell_svc.wire_set_point(w, i, p); }
inline int svc_wire_set_edge(WireModel* w, int i, int from, int to) { return shell_svc.wire_set_edge(w, i, from, to); }
inline int svc_wire_set_tag(WireModel* w, int i, int point, const char* text)
{
    return shell_svc.wire_set_tag(w, i, point, text);
}
inline int svc_wire_make_three_rings(WireModel* w, double radius, int n)
{
    return shell_svc.wire_make_three_rings(w, radius, n);
}
inline int svc_wire_make_grid_2d(WireModel* w, int nx, int ny) { return shell_svc.wire_make_grid_2d(w, nx, ny); }
inline int svc_plot_grid_lines(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view)
{
    return shell_svc.plot_grid_lines(set, rows, lengths, indices, view);
}
inline int svc_gui_defer_call(DeferredFn fn, intptr_t arg) { return shell_svc.gui_defer_call(fn, arg); }
inline void svc_progress_open(const char* title) { shell_svc.progress_open(title); }
inline void svc_progress_set(float fraction) { shell_svc.progress_set(fraction); }
inline void svc_progress_close(void) { shell_svc.progress_close(); }
inline void svc_wait_cursor(int on) { shell_svc.wait_cursor(on); }
inline int svc_help_show(TwinWindow* win, const char* topic) { return shell_svc.help_show(win, topic); }
inline QVL_OBJEKT* svc_mgr_duplicate_object(QVL_OBJEKT* o, char* msg) { return shell_svc.mgr_duplicate_object(o, msg); }
inline int svc_choose_show_target(void) { return shell_svc.choose_show_target(); }
inline int svc_show_picture(const char* full, int target, char* msg)
{
    return shell_svc.show_picture(full, target, msg);
}
inline int svc_rlink_picture(const char* full) { return shell_svc.rlink_picture(full); }
inline int svc_add_texture_path(const char* dir) { return shell_svc.add_texture_path(dir); }
inline TwinWindow* svc_dm_window(void) { return shell_svc.dm_window(); }
inline int svc_dm_add_mouse_hook(int code, DmMouseHook fn) { return shell_svc.dm_add_mouse_hook(code, fn); }
inline int svc_dm_add_key_hook(DmKeyHook fn) { return shell_svc.dm_add_key_hook(fn); }
inline int svc_dm_add_view_hook(DmViewHook fn) { return shell_svc.dm_add_view_hook(fn); }
inline void svc_dm_remove_view_hook(DmViewHook fn) { shell_svc.dm_remove_view_hook(fn); }
inline int svc_dm_screen_to_space(int x, int y, Vec3* point) { return shell_svc.dm_screen_to_space(x, y, point); }
inline int svc_dm_screen_to_space_ex(int x, int y, Vec3* point, int plane, int keep)
{
    return shell_svc.dm_screen_to_space_ex(x, y, point, plane, keep);
}
inline void svc_dm_view_axes(int view, int* ax, int* ay, int* fx, int* fy)
{
    shell_svc.dm_view_axes(view, ax, ay, fx, fy);
}
inline int svc_dm_view_at(int x, int y, int* view) { return shell_svc.dm_view_at(x, y, view); }
inline int svc_dm_activate_view_at(int x, int y) { return shell_svc.dm_activate_view_at(x, y); }
inline void svc_dm_set_status_text(const char* text) { shell_svc.dm_set_status_text(text); }
inline void svc_dm_draw_status_line(const char* text) { shell_svc.dm_draw_status_line(text); }
inline void svc_dm_set_title(int mode) { shell_svc.dm_set_title(mode); }
inline int svc_dm_layout_window(TwinWindow* win) { return shell_svc.dm_layout_window(win); }
inline int svc_dm_set_draw_mode(TwinWindow* win, int mode) { return shell_svc.dm_set_draw_mode(win, mode); }
inline int svc_dm_mouse_move_handler(TwinWindow* win, int x, int y)
{
    return shell_svc.dm_mouse_move_handler(win, x, y);
}
inline GEO_OBJEKT* svc_view_aligned_object(void) { return shell_svc.view_aligned_object(); }
inline int svc_view_align_on_object(GEO_OBJEKT* o) { return shell_svc.view_align_on_object(o); }
inline void svc_dm_set_object_pen(GEO_OBJEKT* o, int pen) { shell_svc.dm_set_object_pen(o, pen); }
inline void svc_dm_clear_object_pen(GEO_OBJEKT* o) { shell_svc.dm_clear_object_pen(o); }
inline void svc_dm_center_on(GEO_OBJEKT* o) { shell_svc.dm_center_on(o); }
inline QVL_OBJEKT* svc_app_choose_object(const char* title, ListNode* list)
{
    return shell_svc.app_choose_object(title, list);
}
inline ImageButtonBar* svc_bar_new(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0,
                                   int y0, int x1, int y1, BarCellFn select, BarCellFn release, int vertical)
{
    return shell_svc.bar_new(window, count, pictures, x0, y0, x1, y1, select, release, vertical);
}
inline void svc_bar_free(ImageButtonBar* bar) { shell_svc.bar_free(bar); }
inline int svc_bar_set_rect(ImageButtonBar* bar, int x0, int y0, int x1, int y1)
{
    return shell_svc.bar_set_rect(bar, x0, y0, x1, y1);
}
inline int svc_bar_set_pictures(ImageButtonBar* bar, const TwinPictureDescription* const* pictures)
{
    return shell_svc.bar_set_pictures(bar, pictures);
}
inline void svc_bar_select(ImageButtonBar* bar, int index) { shell_svc.bar_select(bar, index); }
inline void svc_bar_toggle(ImageButtonBar* bar, int index) { shell_svc.bar_toggle(bar, index); }
inline int svc_bar_is_down(ImageButtonBar* bar, int index) { return shell_svc.bar_is_down(bar, index); }
inline void svc_bar_redraw(ImageButtonBar* bar) { shell_svc.bar_redraw(bar); }
inline void svc_bar_show(ImageButtonBar* bar) { shell_svc.bar_show(bar); }
inline void svc_bar_hide(ImageButtonBar* bar) { shell_svc.bar_hide(bar); }
inline int svc_bar_hit(ImageButtonBar* bar, int x, int y) { return shell_svc.bar_hit(bar, x, y); }
inline int svc_bar_index_at(ImageButtonBar* bar, int x, int y) { return shell_svc.bar_index_at(bar, x, y); }

inline int svc_twin_poll_interrupt(void) { return tovak_svc.twin_poll_interrupt(); }
inline int svc_tdraw_get_color(TwinWindow* win) { return tovak_svc.tdraw_get_color(win); }
inline void svc_tdraw_set_color(TwinWindow* win, int index) { tovak_svc.tdraw_set_color(win, index); }
inline int svc_tdraw_white_color(TwinWindow* win) { return tovak_svc.tdraw_white_color(win); }
inline int svc_tdraw_get_line_style(TwinWindow* win) { return tovak_svc.tdraw_get_line_style(win); }
inline void svc_tdraw_set_line_style(TwinWindow* win, int style) { tovak_svc.tdraw_set_line_style(win, style); }
inline void svc_tdraw_line_solid(TwinWindow* win) { tovak_svc.tdraw_line_solid(win); }
inline void svc_tdraw_line_dashed(TwinWindow* win) { tovak_svc.tdraw_line_dashed(win); }
inline void svc_tdraw_line(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    tovak_svc.tdraw_line(win, x0, y0, x1, y1);
}
inline void svc_tdraw_polyline(TwinWindow* win, int n, const int32_t* x, const int32_t* y)
{
    tovak_svc.tdraw_polyline(win, n, x, y);
}
inline void svc_tdraw_fill_rect(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    tovak_svc.tdraw_fill_rect(win, x0, y0, x1, y1);
}
inline void svc_tdraw_text(TwinWindow* win, const char* text, int x, int y) { tovak_svc.tdraw_text(win, text, x, y); }
inline void svc_tdraw_pixels(TwinWindow* win, int n, const int32_t* x, const int32_t* y)
{
    tovak_svc.tdraw_pixels(win, n, x, y);
}
inline void svc_tdraw_mark_point(TwinWindow* win, int x, int y, int index)
{
    tovak_svc.tdraw_mark_point(win, x, y, index);
}
inline void svc_tdraw_mark_listed_points(TwinWindow* win, const ListNode* list, int index, const int32_t* x,
                                         const int32_t* y)
{
    tovak_svc.tdraw_mark_listed_points(win, list, index, x, y);
}
inline void svc_tdraw_segments_indexed(TwinWindow* win, int n, const int32_t* from, const int32_t* to, const int32_t* x,
                                       const int32_t* y)
{
    tovak_svc.tdraw_segments_indexed(win, n, from, to, x, y);
}
inline void svc_tdraw_triangles_indexed(TwinWindow* win, int n, const int32_t* triples, const int32_t* x,
                                        const int32_t* y)
{
    tovak_svc.tdraw_triangles_indexed(win, n, triples, x, y);
}
inline void svc_tdraw_polylines(TwinWindow* win, int count, int total, const int32_t* counts, const int32_t* x,
                                const int32_t* y)
{
    tovak_svc.tdraw_polylines(win, count, total, counts, x, y);
}
inline int svc_tdraw_text_color(TwinWindow* win) { return tovak_svc.tdraw_text_color(win); }
inline void svc_tdraw_put_rgb_row(TwinWindow* win, int x0, int y, int x1, const uint8_t* r, const uint8_t* g,
                                  const uint8_t* b)
{
    tovak_svc.tdraw_put_rgb_row(win, x0, y, x1, r, g, b);
}
inline int svc_display_depth(TwinWindow* win) { return tovak_svc.display_depth(win); }
inline void svc_tdraw_get_clip(TwinWindow* win, int* x0, int* y0, int* x1, int* y1)
{
    tovak_svc.tdraw_get_clip(win, x0, y0, x1, y1);
}
inline void svc_tdraw_set_clip(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    tovak_svc.tdraw_set_clip(win, x0, y0, x1, y1);
}
inline void svc_obj_window_close(QVL_OBJEKT* o) { tovak_svc.obj_window_close(o); }
inline int svc_obj_window_refresh(TwinWindow* win) { return tovak_svc.obj_window_refresh(win); }
inline void svc_drei_window_groups_changed(DREI_OBJEKT* d) { tovak_svc.drei_window_groups_changed(d); }
inline void svc_mat_window_show_changed(QVL_OBJEKT* o, const float* saved)
{
    tovak_svc.mat_window_show_changed(o, saved);
}
inline void svc_surf_window_update(QVL_OBJEKT* o, int changing) { tovak_svc.surf_window_update(o, changing); }
inline void svc_surf_window_draw_curve(QVL_OBJEKT* o, int draw) { tovak_svc.surf_window_draw_curve(o, draw); }
inline void svc_txm_editor_angle_changed(QVL_OBJEKT* m) { tovak_svc.txm_editor_angle_changed(m); }
inline void svc_txm_table_refresh(QVL_OBJEKT* m) { tovak_svc.txm_table_refresh(m); }
inline int svc_ask_yes_no(const char* text) { return tovak_svc.ask_yes_no(text); }
inline int svc_ask_values(const char* title, int n, const char* const* labels, int32_t* values)
{
    return tovak_svc.ask_values(title, n, labels, values);
}
inline void svc_notice(const char* text) { tovak_svc.notice(text); }

inline int svc_prim_build_box(GEO_OBJEKT* body, const Vec3* centre, float a, float b, float c)
{
    return tool_svc.prim_build_box(body, centre, a, b, c);
}
inline int svc_prim_build_sphere(GEO_OBJEKT* body, const Vec3* centre, float radius, int rings, int segments,
                                 int replace)
{
    return tool_svc.prim_build_sphere(body, centre, radius, rings, segments, replace);
}
inline int svc_prim_build_torus(GEO_OBJEKT* body, const Vec3* centre, float r1, float r2, int n1, int n2)
{
    return tool_svc.prim_build_torus(body, centre, r1, r2, n1, n2);
}
inline int svc_bind_material(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild)
{
    return tool_svc.bind_material(body, group, material, msg, rebuild);
}
inline int svc_bind_material_ex(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild,
                                QVL_OBJEKT* texture_object)
{
    return tool_svc.bind_material_ex(body, group, material, msg, rebuild, texture_object);
}
inline void svc_body_window_refresh(void) { tool_svc.body_window_refresh(); }

inline int svc_seq_available(void) { return anim_svc.seq_available(); }
inline ListNode* svc_seq_list(void) { return anim_svc.seq_list(); }
inline SequenceRecord* svc_seq_new_record(const char* name, int track_count)
{
    return anim_svc.seq_new_record(name, track_count);
}
inline int svc_seq_add_track(SequenceRecord* seq, Track* track) { return anim_svc.seq_add_track(seq, track); }
inline int svc_seq_bind_object(SequenceRecord* seq, QVL_OBJEKT* o, QVL_OBJEKT* second, uint32_t value)
{
    return anim_svc.seq_bind_object(seq, o, second, value);
}
inline void svc_seq_free(SequenceRecord* seq) { anim_svc.seq_free(seq); }
inline SequenceRecord* svc_seq_find_for_object(const QVL_OBJEKT* o) { return anim_svc.seq_find_for_object(o); }
inline int svc_seq_describe(SequenceRecord* seq, char* name, QVL_OBJEKT** bound, QVL_OBJEKT** second, uint32_t* value,
                            int* track_count)
{
    return anim_svc.seq_describe(seq, name, bound, second, value, track_count);
}
inline void svc_seq_set_bound_object(SequenceRecord* seq, QVL_OBJEKT* o) { anim_svc.seq_set_bound_object(seq, o); }
inline void svc_seq_replace_target(const QVL_OBJEKT* from, QVL_OBJEKT* to) { anim_svc.seq_replace_target(from, to); }
inline Track* svc_seq_get_track(SequenceRecord* seq, int i) { return anim_svc.seq_get_track(seq, i); }
inline int svc_trk_write_chunk(const Track* track, FILE* f) { return anim_svc.trk_write_chunk(track, f); }
inline Track* svc_trk_read_chunk(FILE* f, int* status) { return anim_svc.trk_read_chunk(f, status); }
inline void svc_trk_free(Track* track) { anim_svc.trk_free(track); }
inline int svc_seq_eval_object_sequence(QVL_OBJEKT* o, float time, const float* point, int last, char* msg)
{
    return anim_svc.seq_eval_object_sequence(o, time, point, last, msg);
}
inline void svc_seq_get_time_range(float* t0, float* t1) { anim_svc.seq_get_time_range(t0, t1); }
