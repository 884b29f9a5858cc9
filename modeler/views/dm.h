// The Display-Manager: the main plot-body list shown in one view or in four,
// with view labels, status line and per-object pens; the view commands of
// its keys and choosers, and navigation (recentring, zoom, centring, orbit,
// screen positions into space with grid snapping).
#pragma once
#include <cstdint>

#include "base/vec.h"
#include "objects/system/services.h"

struct GEO_OBJEKT;
struct QVL_OBJEKT;
struct TwinWindow;
struct ListNode;

constexpr int DM_STATUS_MAX = 99;
constexpr int DM_FIXED_PENS = 20;
constexpr int DM_PEN_CYCLE = 8;
constexpr int DM_KEY_MEMO = 50;

struct DmRect {
    int32_t x0, y0, x1, y1;
};

struct DmFixedPen {
    GEO_OBJEKT* object;
    int32_t pen;
};

// Hooks of the view window: a view hook draws into a view after the scene
// (clipped to it); mouse hooks get the window and the pointer position, key
// hooks the character, in edit mode, and return 0 when they consumed the
// event and 1 to pass it on.
using DmMouseHook = int (*)(TwinWindow* win, int x, int y);
using DmKeyHook = int (*)(TwinWindow* win, int character);
using DmViewHook = void (*)(int view);
// Event codes of the mouse hooks.
enum { DM_LEFT_DOWN = 1, DM_LEFT_UP = 2, DM_RIGHT_DOWN = 4, DM_RIGHT_UP = 8, DM_MOVE = 16 };

struct DmKeyPen {
    intptr_t key;
    int32_t pen;
};

struct DisplayManagerState {
    TwinWindow* window;
    QVL_OBJEKT* camera;
    int32_t pkl;
    int32_t views[4];  // by slot
    DmRect rects[5];   // single, top-left, top-right, bottom-left, bottom-right
    Vec3 single_reference;
    float single_zoom;
    Vec3 slot_reference[4];  // slots 0, 2 and 3 are used
    float slot_zoom[4];
    int32_t mode;  // 0-5 parallel, 6 camera, 7 four views, -1 before the first layout
    // The mode of the last layout (-1 before the first).
    int32_t laid_mode;
    int32_t suppressed;
    int32_t title_height;
    int32_t status_top, status_height;
    char status[DM_STATUS_MAX + 1];
    DmFixedPen fixed[DM_FIXED_PENS];
    int32_t fixed_count;
    int32_t cycle[DM_PEN_CYCLE];
    int32_t cycle_length;
    int32_t cycle_index;
    DmKeyPen memo[DM_KEY_MEMO];
    int32_t memo_count;
    int32_t colour_mode;  // 0 Einfarbig, 1 Geo -farb, 2 Hira-farb, 3 Mat -farb
    int32_t plot_mode;
    int32_t ruler;
    int32_t fix, snap;
    float step_x, step_y;
    float skala;
    int32_t nav_mode;       // 1 navigation, 0 edit
    int32_t drag;           // 0 idle, 1 left in a parallel view, 2 right or orbit
    int32_t width, height;  // window size at the last layout
    DmRect content;         // content rectangle at the last layout
    char last_shown[32];
    // Hook lists (function words): views, the five mouse events in the
    // order of their codes 1, 2, 4, 8, 16, and keys.
    ListNode* view_hooks;
    ListNode* mouse_hooks[5];
    ListNode* key_hooks;
    // Drag of the mouse navigation.
    int32_t drag_view, drag_slot;
    float drag_x0, drag_y0, drag_width, drag_height;
    float press_u, press_v;
    int32_t press_x, press_y;
    int32_t right_drag;  // the running drag is the right button's
    // Camera orbit.
    int32_t orbit;  // 1 while the left button orbits the camera
    Vec3 orbit_centre;
    float orbit_radius, orbit_azimuth, orbit_elevation;
    // Choosers that were open when the Display-Manager was suspended.
    int32_t choosers_were_open;
    // The dual-tool object and its icon's position.
    GEO_OBJEKT* dual;
    int32_t dual_x, dual_y;
    int32_t dual_drag;  // 1 while the left button drags the dual-tool icon
};

extern DisplayManagerState dm;
extern const char* const dm_view_labels[7];

// Life cycle and drawing. The tool buttons of the Display-Manager's icon
// window are made with the managers, before the tool buttons of all icon
// windows are given one width (dm_init makes them when they are missing).
int dm_add_tools(void);
int dm_init(TwinWindow* win, QVL_OBJEKT* camera, int pkl);
void dm_close(void);
void dm_redraw(void);
void dm_redraw_view(int view);
// Lays out the view rectangles for a content rectangle; 0 (and no views
// laid out) when the view area has no width or height.
int dm_layout_rects(int left, int top, int right, int bottom, int title_height, DmRect rects[5]);
int dm_layout_window(TwinWindow* win);
ListNode* dm_shown_views(void);
int dm_find_shown_view_of_type(int type);
QVL_OBJEKT* dm_get_camera(void);

// Status line.
void dm_set_status_text(const char* text);
void dm_draw_status_line(const char* text);
void dm_set_title(int mode);

// Pens.
void dm_set_object_pen(GEO_OBJEKT* o, int pen);
void dm_clear_object_pen(GEO_OBJEKT* o);
int dm_get_pen_cycle(int* pens, int n);
void dm_build_pen_cycle(int free_colours, int drawing_pen, int first_free);
void dm_reset_pen_run(void);
int dm_pen_of(GEO_OBJEKT* o, int drawing_pen);

// View commands: the key characters of "vhlruokK4s" and the plot modes.
int dm_view_command(int key);
void dm_choose_view_entry(int entry);
void dm_set_plot_mode(int mode);
int dm_key(int key);  // 0 when the key was consumed
// Solid switch of the view under a position; 0 with "nicht genug Farben fuer solid".
int dm_toggle_solid(int x, int y);

// Navigation.
void dm_view_axes(int view, int* ax, int* ay, int* flip_x, int* flip_y);
int dm_view_at(int x, int y, int* view);
int dm_recentre_at(int view, int x, int y);
int dm_screen_to_space(int x, int y, Vec3* point);
// plane: in camera views the plane the ray meets, across z (0), y (1) or x
// (2); keep: the point's own values stay (its third coordinate, the camera
// views' plane through it). 0 when no point results.
int dm_screen_to_space_ex(int x, int y, Vec3* point, int plane, int keep);
float dm_snap_value(float value, float step);
int dm_center_on(GEO_OBJEKT* o, int place_camera);
// The same for one shown view only (0: all of them).
int dm_center_on_views(GEO_OBJEKT* o, int place_camera, int only_view);
// Keys "<" (grow 1) and ">": a drag bar from the view's centre to its right
// edge; where the right button ends it sets the zoom factor.
int dm_zoom_bar(int view, int grow);
void dm_zoom(int view, float factor);
// Zoom factor of a "<" or ">" drag bar; 1.0 for a drag of length 0.
float dm_bar_factor(int grow, float bar_length, float dragged);
// Camera zoom: the opening angle divided by the factor, kept within (0°, 90°).
float dm_camera_zoom_angle(float degrees, float factor);
// Orbit: 1 and the start values, 0 when the centre lies at the eye.
int dm_orbit_start(const Vec3* eye, const Vec3* centre, float* radius, float* azimuth, float* elevation);
Vec3 dm_orbit_eye(const Vec3* centre, float radius, float azimuth, float elevation, float a, float b);
// The body under a position (its screen box strictly around it, the nearest
// centre) and its name in the status line.
GEO_OBJEKT* dm_object_at(int x, int y);
void dm_show_object_at(int x, int y);
int dm_skala_value(float value);  // 0 with "Bitte sinnvollen Wert eingeben"

// The tools of the Display-Manager's icon window: clicked, and dropped on a
// point of the views (acting on the object under it).
void dm_info_click(void);
void dm_info_drop(int x, int y);
void dm_edit_click(void);
void dm_edit_drop(int x, int y);
void dm_del_click(void);
void dm_del_drop(int x, int y);
void dm_del_pkl_click(void);
void dm_del_pkl_drop(int x, int y);
void dm_tools1_click(void);
void dm_tools1_drop(int x, int y);
void dm_tools2_click(void);
void dm_tools2_drop(int x, int y);
void dm_seq_click(void);
void dm_seq_drop(int x, int y);
void dm_render_click(void);
void dm_render_drop(int x, int y);
void dm_save_click(void);
void dm_save_drop(int x, int y);
void dm_center_click(void);
void dm_center_drop(int x, int y);
// The dual-tool icon dropped at a point: removed, and the two-object tool
// chooser for it and the object there; 0 without a dual-tool object.
int dm_dual_dropped(int x, int y);
// Writes the objects (the list is taken over) once the drop is over.
void dm_save_objects(ListNode* objects);

// Hooks.
int dm_add_view_hook(DmViewHook fn);
int dm_remove_view_hook(DmViewHook fn);
int dm_add_mouse_hook(int code, DmMouseHook fn);  // 0 for a code other than 1, 2, 4, 8, 16
int dm_add_key_hook(DmKeyHook fn);

// Navigation and edit mode; neither switches while a drag runs.
void dm_nav_mode(void);
void dm_edit_mode(void);
void dm_toggle_mode(void);

// The view window's mouse events (0 when consumed), as the window calls them.
int dm_left_down(TwinWindow* win, int x, int y);
int dm_left_up(TwinWindow* win, int x, int y);
int dm_right_down(TwinWindow* win, int x, int y);
int dm_right_up(TwinWindow* win, int x, int y);
int dm_mouse_move_handler(TwinWindow* win, int x, int y);
int dm_key_handler(TwinWindow* win, int character);

// Full-window work elsewhere: drawing stops and the choosers are hidden.
void dm_suspend(void);
void dm_resume(void);
// Adds an object to the main PKL and draws it into the shown views.
int dm_add_to_scene_pkl(GEO_OBJEKT* o);
void dm_free_zbuffers(void);
int dm_never_abort(void);
void dm_draw_camera_compass(void);
// The shown camera views set from the camera again when it is the one they show.
void dm_camera_views_follow(GEO_OBJEKT* cam);
int dm_set_draw_mode(TwinWindow* win, int mode);
// The camera turned to look through a screen position of a camera view.
int dm_aim_camera_at(int view, int x, int y);
// One step of the camera orbit for the pointer at (x, y).
int dm_orbit_to(int x, int y);
int dm_activate_view_at(int x, int y);  // the view id, 0 when none

// The choosers "Ansicht", "Farb-Modus" and "Plotmodus" (0, 1, 2): a bit per
// open one; shown or hidden by those bits; freed.
int dm_choosers_open(void);
void dm_show_choosers(int which);
void dm_close_choosers(void);
TwinWindow* dm_chooser(int index);
// "Fenster" (panel 0: the settings bar "Skala") and "Darstellung" (panel 1:
// the choosers) entries: the window shown or hidden.
void dm_toggle_window(int panel, int index);

// The settings bar "Skala" and its value field's gadget id.
TwinWindow* dm_skala_bar(void);
int dm_skala_field(void);

// The dual-tool object (none to remove it) and its icon's centre.
void dm_set_dual(GEO_OBJEKT* o, int x, int y);
void dm_draw_dual_icon(void);
int dm_dual_hit(int x, int y);
