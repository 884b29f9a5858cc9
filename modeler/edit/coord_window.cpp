// The window "Koordinaten" of the edit mode: Nord, Ost, Höhe and Winkel with
// their deltas, and the grab cycle. Entering a value updates its partner
// field and calls the apply callback the current mode set; the callbacks
// below act only when the last field of their group is entered.
#include <cmath>

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "modeler/edit/edit_mode_internal.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"
#include "modeler/state/app_state.h"
#include "modeler/views/view.h"
#include "tovak/twin_init.h"

namespace {

float fields[8];  // Nord, Ost, Höhe, Winkel, and the four deltas

constexpr double kDegToRad = 0.01745327777777778;

// After a typed change of the object: busy cursor, views, move hooks.
void object_changed(GEO_OBJEKT* o)
{
    twin_busy_on();
    pkl_show_object_in_views(pkl_main_id, o);
    twin_busy_off();
    edm_notify_moved(o);
    edm_redraw_all();
}

bool position_field(int field) { return field == 2 || field == 6; }
bool angle_field(int field) { return field == 3 || field == 7; }

}  // namespace

// ---- The window ----------------------------------------------------------------------

namespace {

TwinWindow* window = nullptr;
int field_ids[8];
int grab_id;
int separator_y = -1;  // the line between the fields and "Grab"

const char* const kLabels[8] = {"Nord", "Ost", "Höhe", "Winkel", "Delta", "Delta", "Delta", "Dw"};
const char* const kGrab[3] = {"Ursprung", "Zentrum", "Naechst-Pt"};

void field_entered(intptr_t user, float value) { edm_coord_enter(static_cast<int>(user), value); }
void grab_chosen(intptr_t, int choice) { edm_coord_set_grab(choice); }

// Closed by the user, the window is no tool window any more: a layout that
// records it open opens it again.
void closed_by_user(TwinWindow* w)
{
    edm.coord_open = 0;
    app_window_list_remove(w);
}

int window_key(TwinWindow* w, int ch)
{
    if (ch == 27) {
        twin_close_window(w);
        closed_by_user(w);
        return 0;
    }
    return 1;
}

void window_closed(TwinWindow* w) { closed_by_user(w); }

// The gadgets, and the separator line above "Grab" across the inner area:
// a dark line with a light one under it.
void window_refresh(TwinWindow* w, int, int, int, int)
{
    tgad_redraw_all(w);
    if (separator_y < 0)
        return;
    const int x0 = twin_border(w, 2) + 2, x1 = w->w - twin_border(w, 3) - 2;
    const int colour = tdraw_get_color(w), mode = tdraw_get_mode(w), style = tdraw_get_line_style(w);
    tdraw_mode_normal(w);
    tdraw_line_solid(w);
    tdraw_set_color(w, tdraw_black_color(w));
    tdraw_line(w, x0, separator_y, x1, separator_y);
    tdraw_set_color(w, tdraw_white_color(w));
    tdraw_line(w, x0, separator_y + 1, x1, separator_y + 1);
    tdraw_set_color(w, colour);
    tdraw_set_mode(w, mode);
    tdraw_set_line_style(w, style);
}

// Puts a value into a field of the open window without calling back.
void show_field(int i)
{
    if (window && field_ids[i])
        tgad_set_float(field_ids[i], fields[i], 0);
}

}  // namespace

int edm_coord_window_create(void)
{
    TwinScreen* screen = shell_settings.screen;
    if (!screen)
        return 0;  // no screen: the values are kept without a window
    int nw = 0, nh = 0, lw = 0, lh = 0, dw = 0, dh = 0;
    tdraw_text_size_screen("100.1234", &nw, &nh);
    tdraw_text_size_screen("Winkel", &lw, &lh);
    tdraw_text_size_screen("_DX_", &dw, &dh);
    int fw = nw * 4 / 3, fh = nh * 4 / 3;
    int left = 4 + lw + 8, right_label = dw + 8;  // the labels 4 pixels clear of the border
    int inner_w = left + fw + right_label + fw + 12;
    int inner_h = 4 * (fh + 3) + fh + 20;
    window = twin_new_window(screen, 0, 0, inner_w, inner_h, "Koordinaten", window_closed, window_refresh, 0);
    if (!window)
        return 0;
    // Places count from the inner area's corner, clear of the title bar.
    const int bx = twin_border(window, 2), by = twin_border(window, 0);
    const int width = bx + inner_w + twin_border(window, 3), height = by + inner_h + twin_border(window, 1);
    twin_resize_window(window, width, height);
    // Bottom right of the screen, clear of the menus and the views' middle.
    twin_move_window(window, screen->width > width ? screen->width - width : 0,
                     screen->height > height ? screen->height - height : 0);
    for (int i = 0; i < 8; i++) {
        int row = i % 4;
        int x = bx + (i < 4 ? left : left + fw + right_label);
        int y = by + 4 + row * (fh + 3);
        field_ids[i] = tgad_float_field(window, x, y, fw, fh, kLabels[i], TGAD_LABEL_LEFT, i, field_entered);
    }
    int sep = by + 4 + 4 * (fh + 3);
    separator_y = sep + 1;
    grab_id = tgad_cycle(window, bx + left, sep + 6, fw + right_label + fw, fh, "Grab", TGAD_LABEL_LEFT, 3, 0, kGrab,
                         grab_chosen);
    twin_add_key_handler(window, window_key);
    if (shell_settings.main_window)
        twin_add_key_forward(window, shell_settings.main_window);
    return 1;
}

void edm_coord_window_free(void)
{
    if (window) {
        app_window_list_remove(window);
        twin_dispose_window(window);
    }
    window = nullptr;
    for (int& id : field_ids)
        id = 0;
    grab_id = 0;
    separator_y = -1;
    edm.coord_open = 0;
}

int edm_coord_window_open(void)
{
    edm.coord_open = 1;
    if (!window)
        return 1;
    if (!window->open) {
        twin_open_window(window);
        app_window_list_add(window);
    }
    twin_to_front(window);
    for (int i = 0; i < 8; i++)
        show_field(i);
    if (field_ids[0])
        tgad_set_next_focus(field_ids[0]);
    return 1;
}

int edm_coord_window_is_open(void) { return edm.coord_open; }

int edm_coord_window_toggle(void)
{
    if (edm.coord_open) {
        if (window && window->open)
            twin_close_window(window);
        if (window)
            closed_by_user(window);
        edm.coord_open = 0;
        return 1;
    }
    return edm_coord_window_open();
}

void edm_coord_enter(int field, float value)
{
    if (field < 0 || field > 7)
        return;
    if (field < 4) {
        edm.values[field] = value;
        fields[field] = value;
        fields[field + 4] = value - edm.base[field];
        show_field(field + 4);
    } else {
        int i = field - 4;
        edm.values[i] = edm.base[i] + value;
        fields[field] = value;
        fields[i] = edm.values[i];
        show_field(i);
    }
    if (edm.apply)
        edm.apply(field, edm.values, edm.base);
}

void edm_coord_show_point(const Vec3* p)
{
    const float v[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 3; i++) {
        edm.values[i] = edm.base[i] = fields[i] = v[i];
        fields[i + 4] = 0.0f;
        show_field(i), show_field(i + 4);
    }
}

void edm_coord_show_angle(float angle)
{
    edm.values[3] = edm.base[3] = fields[3] = angle;
    fields[7] = 0.0f;
    show_field(3), show_field(7);
}

void edm_coord_readout_point(const Vec3* p)
{
    const float v[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 3; i++) {
        edm.values[i] = fields[i] = v[i];
        fields[i + 4] = v[i] - edm.base[i];
        show_field(i), show_field(i + 4);
    }
}

void edm_coord_readout_angle(float angle)
{
    edm.values[3] = fields[3] = angle;
    fields[7] = angle - edm.base[3];
    show_field(3), show_field(7);
}

void edm_coord_set_grab(int grab)
{
    if (grab >= 0 && grab <= 2)
        edm.grab = grab;
    if (window && grab_id)
        tgad_set_cycle_quiet(grab_id, edm.grab, 0);
}

// ---- Apply callbacks ------------------------------------------------------------------

void edm_apply_move(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!position_field(field) || !o)
        return;
    // The origin is put where the typed point (and the grab offset) says,
    // as typed: a move by the difference to the old origin would round
    // (1.25 moved by 0.1 - 1.25 ends at 0.10000002, not at 0.1).
    Vec3 to = {values[0] + edm.grab_offset.x, values[1] + edm.grab_offset.y, values[2] + edm.grab_offset.z};
    if (GEO_OBJEKT* father = geo_get_father(o))
        if (!geo_point_to_object(father, &to))
            return;
    edm_begin_edit_all(o);
    geo_move_by(o, &to);
    edm_end_edit_all(o);
    object_changed(o);
}

void edm_apply_rotation(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!angle_field(field) || !o)
        return;
    double a = values[3] * kDegToRad - edm.applied_angle;
    vec_angle_normalize(&a);
    Vec3 origin;
    geo_get_world_origin(o, &origin);
    edm_begin_edit_all(o);
    geo_rotate_axes_rel(o, &origin, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), edm.a1, edm.a2);
    edm_end_edit_all(o);
    edm.applied_angle += a;
    object_changed(o);
}

void edm_apply_angle(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm_typed_target();
    if (!angle_field(field) || !o)
        return;
    float a[3];
    geo_get_angles(o, a);
    int index = edm.geo_mode == EDM_GEO_DREH ? 0 : edm.geo_mode == EDM_GEO_STEIG ? 1 : 2;
    a[index] = static_cast<float>(values[3] * kDegToRad);
    edm_begin_edit_all(o);
    geo_set_angles(o, a);
    edm_end_edit_all(o);
    object_changed(o);
}

void edm_apply_point_move(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    if (!position_field(field) || !o)
        return;
    Vec3 now = {values[0], values[1], values[2]};
    Vec3 v = {now.x - edm.start.x, now.y - edm.start.y, now.z - edm.start.z};
    geo_vector_to_object(o, &v);
    geo_transform_points(o, &v);
    view_invalidate_object_caches(&o->points);
    edm.start = now;
    edm_notify_points_moved(o);
    object_changed(o);
}

void edm_apply_single_point(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    if (!position_field(field) || !o || edm.chosen < 0)
        return;
    // The chosen point goes to the typed point itself, not by the
    // difference to where it was, which would round.
    Vec3 now = {values[0], values[1], values[2]};
    Vec3 p = now;
    if (!geo_point_to_object(o, &p) || !geo_set_point(o, edm.chosen, &p))
        return;
    geo_points_changed(o);
    edm.start = now;
    edm_notify_points_moved(o);
    object_changed(o);
}

void edm_apply_new_point(int field, const float* values, const float*)
{
    GEO_OBJEKT* o = edm.object;
    if (field != 2 || !o)
        return;
    Vec3 world = {values[0], values[1], values[2]};
    Vec3 p = world;
    geo_point_to_object(o, &p);
    int i = geo_add_point(o);
    if (i < 0 || !geo_set_point(o, i, &p)) {
        edm_show_message("Nicht geklappt");
        return;
    }
    geo_select_point(o, i);
    geo_points_changed(o);
    pkl_project_point_in_main_views(0, o, i);
    if (!edm.first_new_point)
        edm_coord_show_point(&world);
    edm.first_new_point = 0;
    edm.last = world;
    edm_notify_points_moved(o);
    edm_redraw_all();
}
