// The Display-Manager: the main plot-body list shown in one view or in four,
// with view labels, status line and per-object pens; the view commands of
// its keys and choosers, and navigation (recentring, zoom, centring, orbit,
// screen positions into space with grid snapping).
#pragma once
#include <cstdint>

#include "base/vec.h"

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
    char last_shown[32];
};

extern DisplayManagerState dm;
extern const char* const dm_view_labels[7];

// Life cycle and drawing.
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
float dm_snap_value(float value, float step);
int dm_center_on(GEO_OBJEKT* o, int place_camera);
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

// Tools: "Info" shows the help page, "Center" centres on a chosen object.
void dm_info_click(void);
void dm_center_click(void);

// Fills the shell's Display-Manager operations and services.
void dm_install(void);
