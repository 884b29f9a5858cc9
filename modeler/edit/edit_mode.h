// Edit mode of the Display-Manager's views: the geo-object set (move, turn,
// scale and re-orient whole objects) and the point set (select, move, turn,
// stretch, delete and add points of the edited object), each with two bars
// of 15 cells at the right edge of the view window; the object tool bar of
// registered tools; the window "Koordinaten" for typed values; the keys t, q
// and the shifted digits; the mouse hooks of the views.
#pragma once
#include <cstdint>

#include "base/vec.h"

struct GEO_OBJEKT;
struct TwinWindow;
struct TwinPictureDescription;

enum {
    EDM_CELLS = 15,     // cells of each bar
    EDM_MSG_SIZE = 200  // message buffer of the tool callbacks
};

// Geo modes (12 is not used).
enum {
    EDM_GEO_SWITCH_PT = 0,
    EDM_GEO_SELECT = 1,
    EDM_GEO_MOVE_XY = 2,
    EDM_GEO_ROT_XY = 3,
    EDM_GEO_ROT1_XY = 4,
    EDM_GEO_SIZE = 5,
    EDM_GEO_STD_OR = 6,
    EDM_GEO_NEW_OR = 7,
    EDM_GEO_ROLL = 8,
    EDM_GEO_STEIG = 9,
    EDM_GEO_DREH = 10,
    EDM_GEO_MOVE_0 = 11,
    EDM_GEO_MOVE_XZ = 13,
    EDM_GEO_MOVE_YZ = 14,
    EDM_GEO_ROT_XZ = 15,
    EDM_GEO_ROT_YZ = 16,
    EDM_GEO_LM_VOR = 17,
    EDM_GEO_LM_RECHTS = 18,
    EDM_GEO_LM_HOCH = 19,
    EDM_GEO_MODES = 20
};

// Point tools (buttons of the point button bar).
enum {
    EDM_PT_SWITCH_GEO = 0,
    EDM_PT_SELECT_ALL = 1,
    EDM_PT_UNSELECT_ALL = 2,
    EDM_PT_SELECT = 3,
    EDM_PT_UNSELECT = 4,
    EDM_PT_SELECT_RECT = 5,
    EDM_PT_UNSELECT_RECT = 6,
    EDM_PT_MOVE_SELECTED = 7,
    EDM_PT_ROT_SELECTED = 8,
    EDM_PT_SIZE_SELECTED = 9,
    EDM_PT_SIZE2D_SELECTED = 10,
    EDM_PT_MOVE = 11,
    EDM_PT_DELETE = 12,
    EDM_PT_DELETE_SELECTED = 13,
    EDM_PT_NEW = 14,
    EDM_PT_TOOLS = 15
};

// Callbacks of the object tools; each returns non-zero for success, on zero
// the caller shows msg (EDM_MSG_SIZE bytes).
typedef int (*EdmActionFn)(GEO_OBJEKT* o, char* msg);
typedef int (*EdmStartFn)(GEO_OBJEKT* o, TwinWindow* main_window, char* msg);
typedef int (*EdmMouseFn)(int view, int x, int y, char* msg);
typedef int (*EdmSeventhFn)(void);  // stored, never called
typedef int (*EdmEndFn)(void);
typedef int (*EdmHelpFn)(char* buffer);  // fills the tool's help id, returns 2
typedef void (*EdmObjectHook)(GEO_OBJEKT* o);

struct BarToolRecord {
    int32_t object_kind;  // class id the edited object must be (obj_is_a)
    const TwinPictureDescription* icon;
    EdmActionFn action;  // one-step tool; none for an interactive tool
    EdmStartFn start;
    EdmMouseFn left_down;
    EdmMouseFn left_up;
    EdmMouseFn move;
    EdmSeventhFn seventh;
    EdmEndFn end;
    EdmHelpFn help_id;
};

// ---- Life cycle ---------------------------------------------------------------
// Creates the bars, registers the hooks with the Display-Manager, the
// work-plane wire model "Arbeitsebene", the deletion handler and the
// coordinate window. 1, or 0 (with what was made freed again).
int edm_init(void);
void edm_exit(void);
int edm_is_on(void);
void edm_toggle(void);
int edm_set_object(GEO_OBJEKT* o);  // 1
void edm_switch_set(void);
GEO_OBJEKT* edm_edited_object(void);
int edm_active_set(void);   // 0 geo set, 1 point set
int edm_geo_mode(void);     // -1 none
int edm_point_tool(void);   // -1 none
int edm_object_tool(void);  // current object-tool button, -1 none
GEO_OBJEKT* edm_preselected(void);

// ---- Bars in the view window ----------------------------------------------------
void edm_layout_bars(int x0, int y0, int x1, int y1);
void edm_redraw_bars(void);
void edm_show_bars(void);
void edm_hide_bars(void);
int edm_bars_shown(void);
// Non-zero when (x, y) lies on one of the active set's bars (edit mode on).
int edm_bar_event(int x, int y);
int edm_bar_event_none(int x, int y);  // always 0
// 0 nothing there; 2 a button's help id; 1 "Button_Leiste", "Tool_Leiste"
// or "Tool-Leiste: Button %d". buffer: at least 64 bytes.
int edm_bar_help_id(int x, int y, char* buffer);
// Presses and releases of the bar cells, as the bars' callbacks do.
void edm_geo_button_press(int bar, int cell);  // bar 0 button bar, 1 tool bar
void edm_geo_button_release(int bar, int cell);
void edm_point_button_press(int cell);
// The geo mode of a cell (-1 for an empty cell).
int edm_geo_mode_of_cell(int bar, int cell);

// 0 gives up the tool selection (remembers it), 1 takes it again. 0 when
// edit mode is off, else 1.
int edm_restore_tool_selection(int flag);

// ---- Tools and hooks -------------------------------------------------------------
int edm_add_bar_tool(int object_kind, const TwinPictureDescription* icon, EdmActionFn action, EdmHelpFn help_id);
int edm_add_bar_tool_set(int object_kind, const TwinPictureDescription* icon, EdmStartFn start, EdmMouseFn left_down,
                         EdmMouseFn left_up, EdmMouseFn move, EdmSeventhFn seventh, EdmEndFn end, EdmHelpFn help_id);
// The registered tools in registration order; none past the end.
int edm_tool_count(void);
const BarToolRecord* edm_tool_at(int index);
// The record in an object tool bar cell, or none.
const BarToolRecord* edm_tool_in_cell(int cell);
int edm_add_move_hook(EdmObjectHook fn);
int edm_add_release_hook(EdmObjectHook fn);
int edm_add_point_move_hook(EdmObjectHook fn);
void edm_notify_moved(GEO_OBJEKT* o);
void edm_notify_points_moved(GEO_OBJEKT* o);

// The object of the main plot-body list under a position (screen box with a
// margin of 2, the nearest box centre), no lock test; none when nothing lies
// there.
GEO_OBJEKT* edm_pick_object_at(int x, int y);
// The deletion handler: an object goes.
void edm_object_deleted(GEO_OBJEKT* o);

// ---- Coordinate window "Koordinaten" ---------------------------------------------
int edm_coord_window_toggle(void);  // 0 when there is no coordinate window
int edm_coord_window_open(void);
int edm_coord_window_is_open(void);
// Enters a value into field 0 to 7 as typing it would.
void edm_coord_enter(int field, float value);
void edm_coord_show_point(const Vec3* p);
void edm_coord_show_angle(float angle);
void edm_coord_set_grab(int grab);  // 0 Ursprung, 1 Zentrum, 2 Naechst-Pt

// ---- Mouse and keys of the views --------------------------------------------------
// Each returns 0 when it consumed the event, 1 to pass it on.
int edm_left_down(int x, int y);
int edm_left_up(int x, int y);
int edm_right_down(int x, int y);
int edm_right_up(int x, int y);
int edm_mouse_move(int x, int y);
int edm_key(int key);
// The view overlay: the edited object's points in the point set, the box of
// a pre-selected object.
void edm_view_overlay(int view);

// Scale factor of a slider-like drag: t = (x - left) / width clamped to
// [0, 1]; 2t below the middle, else (t - 0.5) x 2 + 1.
float edm_slider_factor(int x, int left, int width);

// The work-plane wire model's 12 points for a box and an axis pair.
void edm_work_plane_points(const Vec3* mn, const Vec3* mx, int a1, int a2, Vec3 out[12]);

// Registers the tool sets at start-up: the bench's body tools and the
// point tools of the object tool bar.
void edm_register_tool_sets(void);
