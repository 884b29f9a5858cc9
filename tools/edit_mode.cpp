// Edit mode of the views (first cut: the interface with neutral bodies).
#include "tools/edit_mode.h"

#include "tools/body_tools.h"

// Answers the whole edit mode interface without keeping any state: integer queries give 0, pointer
// queries give null, and actions return at once. Callers therefore see a mode that is off, with no
// object, no bars and no tools. The one function that passes control on is edm_register_tool_sets,
// which calls into the body tools.
int edm_init() { return 0; }
void edm_exit() {}
int edm_is_on() { return 0; }
void edm_toggle() {}
// The object is not kept, so edm_edited_object still gives null afterwards.
int edm_set_object(GEO_OBJEKT*) { return 0; }
void edm_switch_set() {}
GEO_OBJEKT* edm_edited_object() { return nullptr; }
int edm_active_set() { return 0; }
int edm_geo_mode() { return 0; }
int edm_point_tool() { return 0; }
int edm_object_tool() { return 0; }
GEO_OBJEKT* edm_preselected() { return nullptr; }
void edm_layout_bars(int, int, int, int) {}
void edm_redraw_bars() {}
void edm_show_bars() {}
void edm_hide_bars() {}
int edm_bars_shown() { return 0; }
int edm_bar_event(int, int) { return 0; }
int edm_bar_event_none(int, int) { return 0; }
// The char buffer is not written; a caller must not read it after the 0.
int edm_bar_help_id(int, int, char*) { return 0; }
void edm_geo_button_press(int, int) {}
void edm_geo_button_release(int, int) {}
void edm_point_button_press(int) {}
void edm_point_button_release(int) {}
void edm_tool_button_press(int) {}
void edm_tool_button_release(int) {}
int edm_geo_mode_of_cell(int, int) { return 0; }
const char* edm_geo_help_id(int) { return nullptr; }
const char* edm_geo_status_text(int) { return nullptr; }
const char* edm_point_help_id(int) { return nullptr; }
const char* edm_point_status_text(int) { return nullptr; }
int edm_restore_tool_selection(int) { return 0; }
// Neither the picture nor the callbacks are stored, so edm_tool_count stays 0 after this call.
int edm_add_bar_tool(int, const TwinPictureDescription*, EdmActionFn, EdmHelpFn) { return 0; }
int edm_add_bar_tool_set(int, const TwinPictureDescription*, EdmStartFn, EdmMouseFn, EdmMouseFn, EdmMouseFn,
                         EdmSeventhFn, EdmEndFn, EdmHelpFn)
{
    return 0;
}
// Agrees with edm_tool_at: a loop up to this count never runs and so never meets its null.
int edm_tool_count() { return 0; }
const BarToolRecord* edm_tool_at(int) { return nullptr; }
const BarToolRecord* edm_tool_in_cell(int) { return nullptr; }
int edm_add_move_hook(EdmObjectHook) { return 0; }
int edm_add_release_hook(EdmObjectHook) { return 0; }
int edm_add_point_move_hook(EdmObjectHook) { return 0; }
void edm_notify_moved(GEO_OBJEKT*) {}
void edm_notify_points_moved(GEO_OBJEKT*) {}
void edm_notify_released(GEO_OBJEKT*) {}
GEO_OBJEKT* edm_pick_object_at(int, int) { return nullptr; }
void edm_object_deleted(GEO_OBJEKT*) {}
// Keeps no open flag; edm_coord_window_is_open answers 0 before and after.
int edm_coord_window_toggle() { return 0; }
int edm_coord_window_open() { return 0; }
int edm_coord_window_is_open() { return 0; }
void edm_coord_enter(int, float) {}
float edm_coord_field(int) { return 0.0f; }
void edm_coord_show_point(const Vec3*) {}
void edm_coord_show_angle(float) {}
void edm_coord_set_grab(int) {}
int edm_left_down(int, int) { return 0; }
int edm_left_up(int, int) { return 0; }
int edm_right_down(int, int) { return 0; }
int edm_right_up(int, int) { return 0; }
int edm_mouse_move(int, int) { return 0; }
int edm_key(int) { return 0; }
void edm_view_overlay(int) {}
float edm_slider_factor(int, int, int) { return 0.0f; }
// Leaves the output points untouched, so their contents are whatever the caller put there.
void edm_work_plane_points(const Vec3*, const Vec3*, int, int, Vec3*) {}
void edm_register_tool_sets() { bodytool_register_tools(); }
