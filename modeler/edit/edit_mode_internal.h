// The edit mode's state, shared by its own files (edit_mode*.cpp), its
// coordinate window (coord_window.cpp) and its mouse hooks (edit_mouse.cpp).
#pragma once
#include <cstdint>

#include "objects/system/services.h"
#include "modeler/edit/edit_mode.h"

struct ListNode;
struct ImageButtonBar;

// Apply callback of the coordinate window: the entered field, the current
// values and their bases (Nord, Ost, Höhe, Winkel).
typedef void (*EdmApplyFn)(int field, const float* values, const float* base);

enum { EDM_BAR_GEO_BUTTONS = 0, EDM_BAR_GEO_TOOLS = 1, EDM_BAR_POINT_BUTTONS = 2, EDM_BAR_OBJECT_TOOLS = 3 };

struct EditModeState {
    int32_t on;          // edit mode
    int32_t bars_shown;  // bars drawn
    GEO_OBJEKT* object;  // the edited object
    int32_t set;         // 0 geo set, 1 point set
    ImageButtonBar* bars[4];
    int32_t rect[2][4];  // rectangle of each set's bars
    int32_t rect_valid[2];
    int32_t geo_mode, geo_remembered;
    int32_t point_tool, point_remembered;
    int32_t tool_button;  // object tool cell, -1 none
    const BarToolRecord* tool;
    const BarToolRecord* cells[EDM_CELLS];  // records of the object tool bar
    GEO_OBJEKT* preselected;
    int32_t has_preselection;
    // Drag.
    int32_t drag;    // bit 1 left held, bit 2 right held too
    int32_t phase;   // two-step rotation about a pivot
    int32_t view;    // view of the drag
    int32_t a1, a2;  // its screen axes
    Vec3 start, current, grab_offset, pivot;
    double start_angle, angle;
    float start_scale;
    float start_angles[3];
    int32_t left, width;
    Vec3 last;
    int32_t chosen;  // point chosen, -1 none
    // Coordinate window.
    EdmApplyFn apply;
    float values[4], base[4];
    int32_t grab;  // 0 Ursprung, 1 Zentrum, 2 Naechst-Pt
    // Tools and hooks.
    ListNode* tools;  // BarToolRecord*
    ListNode* move_hooks;
    ListNode* release_hooks;
    ListNode* point_hooks;
    WireModel plane;
    int32_t plane_made;
    // Book-keeping of this implementation.
    int32_t in_mode_change;    // a geo mode is being replaced
    int32_t switching;         // the set is being switched
    int32_t poll_pushed;       // the pending-input hook of a mode-0 drag
    GEO_OBJEKT* drag_object;   // object of the running (or last) geo drag
    GEO_OBJEKT* last_dragged;  // object of the last finished geo drag
    double applied_angle;      // typed rotation already applied
    int32_t first_new_point;   // typed new point: the first comes next
    Vec3 moved;                // world vector a move drag has applied so far
    double turned;             // angle a rotation drag has applied so far
    Vec3 box_min, box_max;     // selected points' box of a stretch
    float previous_factor;
    Vec3 frame_origin;  // frame moves 17 to 19
    Vec3 box_size;
    int32_t coord_open;
};

extern EditModeState edm;

// Shared helpers.
TwinWindow* edm_window(void);
void edm_show_message(const char* msg);
void edm_redraw_all(void);
// The object that typed geo input acts on: the pre-selection, else the
// object of the last drag, else none.
GEO_OBJEKT* edm_typed_target(void);
// Begins or ends the edit of an object and every object of its item list.
void edm_begin_edit_all(GEO_OBJEKT* o);
void edm_end_edit_all(GEO_OBJEKT* o);
// The moving pick (lock mask 256, the pre-selection first) and the pick of
// an object for the point set (3072).
GEO_OBJEKT* edm_pick_locked(int x, int y, uint32_t mask);
// Releases the current geo mode's button, point tool's button, object tool.
void edm_release_geo_mode(void);
void edm_release_point_tool(void);
void edm_release_object_tool(void);
// Ends a mode-0 drag: the pending-input hook comes off.
void edm_end_switch_drag(void);
void edm_push_switch_poll(void);
// Ends whatever drag is running without finishing it (edit mode off, the
// object deleted): edits ended, drawing mode normal.
void edm_cancel_drag(void);
// Typed input callbacks, set by the modes.
void edm_apply_move(int field, const float* values, const float* base);
void edm_apply_rotation(int field, const float* values, const float* base);
void edm_apply_angle(int field, const float* values, const float* base);
void edm_apply_point_move(int field, const float* values, const float* base);
void edm_apply_single_point(int field, const float* values, const float* base);
void edm_apply_new_point(int field, const float* values, const float* base);
// Read-outs of a drag.
void edm_coord_readout_point(const Vec3* p);
void edm_coord_readout_angle(float angle);
void edm_coord_window_free(void);
int edm_coord_window_create(void);
// q: aborts a running geo drag.
int edm_abort_drag(void);

// What the edit mode's own files (modeler/edit/edit_mode*.cpp) share beyond
// the helpers above; nothing else uses these.
namespace edit_mode {

// The bars' cells (edit_mode_bars.cpp): the geo mode of each cell of the two
// geo bars (-1 for an empty cell), the help topic and status text of each geo
// mode and point tool, the cell of a geo mode, and a bar button put up or
// pressed (its callback runs when that changes it).
extern const int kGeoButtonModes[EDM_CELLS];
extern const int kGeoToolModes[EDM_CELLS];
struct GeoModeText {
    const char* help;
    const char* status;
};
extern const GeoModeText kGeoModes[EDM_GEO_MODES];
extern const GeoModeText kPointTools[EDM_PT_TOOLS];
int geo_cell_of_mode(int mode, int* bar);
void release_cell(int bar, int cell);
void press_cell(int bar, int cell);

// Helpers (edit_mode.cpp): the hooks of a list run on an object, whether an
// object's lock allows a mask, the pre-selection set or cleared, the origin
// of an object shown in the coordinate window, a set's bars shown or hidden.
void run_hooks(ListNode* hooks, GEO_OBJEKT* o);
int lock_allows(GEO_OBJEKT* o, uint32_t mask);
void set_preselection(GEO_OBJEKT* o);
void show_origin_of(GEO_OBJEKT* o);
void set_bars(int set, int show);

// The bars' callbacks (edit_mode_modes.cpp): a cell pressed or put up on the
// geo buttons, the geo tools, the point buttons and the object tools.
void geo_buttons_select(int cell);
void geo_buttons_release(int cell);
void geo_tools_select(int cell);
void geo_tools_release(int cell);
void point_buttons_select(int cell);
void point_buttons_release(int cell);
void object_tool_select(int cell);
void object_tool_release(int cell);

}  // namespace edit_mode
