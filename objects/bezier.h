// "Bezier-Objekte" (class 11): smooth surfaces over a net of nx x ny control
// points (2 to 20 each way). The control points are the object's own points;
// a B-spline patch turns the net into a surface that is sampled into rx x ry
// surface points. Objects bound to the surface are laid onto it.
#pragma once
#include <cstdint>
#include "objects/bspline.h"
#include "objects/geo_objekt.h"

enum {
    BEZ_NET_MIN = 2,
    BEZ_NET_MAX = 20,
    BEZ_PLOT_NET = 1,      // "Stuetz": the control net
    BEZ_PLOT_SURFACE = 2,  // "Netz": the surface mesh
    BEZ_WORDS = GEO_WORDS + 9,
};
// Most surface samples a surface takes (rx * ry).
constexpr int64_t BEZ_SAMPLES_MAX = int64_t{4096} * 4096;

// One object bound to the surface: per point its surface parameters and
// height, and room for its coordinates.
struct BezBinding {
    GEO_OBJEKT* bez;
    GEO_OBJEKT* object;
    int32_t n;
    float *u, *v, *h;
    float *x, *y, *z;
};

struct BEZIER {
    GEO_OBJEKT geo;
    char name_copy[100];
    BsplinePatch* patch;
    int32_t nx, ny, nx1, ny1, count;
    uint32_t resolution;
    uint32_t net_changed;
    uint32_t plot_flags;
    int32_t rx, ry;
    PointSet surface;      // rx * ry points, row-major
    int32_t* net_lengths;  // nx + ny entries
    int32_t* net_indices;  // 2 nx ny entries
    int32_t net_lines;
    int32_t* surf_lengths;
    int32_t* surf_indices;
    int32_t surf_lines;
    int32_t bound_count;
    ListNode* bound;  // BezBinding*
};

inline BEZIER* BEZ(GEO_OBJEKT* g) { return reinterpret_cast<BEZIER*>(g); }

typedef int (*SlotFn_bez_set_net_size)(GEO_OBJEKT* b, int nx, int ny);
typedef int (*SlotFn_bez_resize_net)(GEO_OBJEKT* b, int rx, int ry);
typedef int (*SlotFn_bez_set_plot_flags)(GEO_OBJEKT* b, uint32_t flags);
typedef int (*SlotFn_bez_get_plot_flags)(GEO_OBJEKT* b);
typedef int (*SlotFn_bez_get_net_size)(GEO_OBJEKT* b, int* nx, int* ny, int* rx, int* ry);
typedef int (*SlotFn_bez_set_resolution)(GEO_OBJEKT* b, uint32_t value);
typedef uint32_t (*SlotFn_bez_get_resolution)(GEO_OBJEKT* b);
typedef int (*SlotFn_bez_surface_point)(GEO_OBJEKT* b, float u, float v, float* out);
typedef int (*SlotFn_bez_surface_point_normal)(GEO_OBJEKT* b, float u, float v, float* p, float* n);

extern ObjectClass bez_class_desc[BEZ_WORDS];

int bez_class_init(void);
// Stores class word 110 + index for index 0..8; 0 for another index.
int bez_cls_set_slot(ObjectClass* desc, int index, ObjSlot fn);

// Class words.
int bez_set_net_size(GEO_OBJEKT* b, int nx, int ny);  // once, 2..20 each
int bez_resize_net(GEO_OBJEKT* b, int rx, int ry);
int bez_set_plot_flags(GEO_OBJEKT* b, uint32_t flags);
int bez_get_plot_flags(GEO_OBJEKT* b);  // -1 for an object of no class
int bez_get_net_size(GEO_OBJEKT* b, int* nx, int* ny, int* rx, int* ry);
int bez_set_resolution(GEO_OBJEKT* b, uint32_t value);
uint32_t bez_get_resolution(GEO_OBJEKT* b);
int bez_surface_point(GEO_OBJEKT* b, float u, float v, float* out);
int bez_surface_point_normal(GEO_OBJEKT* b, float u, float v, float* p, float* n);

// Sets a netless object up from stored control points (nx * ny points,
// x y z each, row-major; null: the points the object already holds, as the
// scene reader has them), without the refusals of the editing path: 1, or 0
// when the object already has a net or the size is out of range. nx = ny = 0
// leaves the object without a net (a netless object read back).
int bez_setup_from_points(GEO_OBJEKT* b, int nx, int ny, uint32_t resolution, const float* xyz);
// 1 when the object has a net.
int bez_has_net(GEO_OBJEKT* b);
// Computes the surface points from the control net and lays the bound
// objects onto it.
int bez_compute_surface(GEO_OBJEKT* b);
// The plot mode cycle's label of the flags: "Stuetz", "Netz", "Stuetz+Netz".
const char* bez_plot_mode_label(uint32_t flags);

// Notices of the class (material refusals, "Nicht geklappt", "nicht
// kleiner als 2"); by default nothing is shown. obj_editors_register
// installs bez_show_notice (objects/editors/), which shows the notice to the
// user with treq_message.
extern void (*bez_notice)(const char* text);
void bez_show_notice(const char* text);

// ---- The creation panels and the sampling form (objects/editors/) ----
// obj_editors_register installs the panels' delete hook and resets them.
// Creation panel "Bezier-Flach": the flat net the preview is built from.
// 1, or 0 with "nicht kleiner als 2" in msg when u or v is below 2.
int bez_build_flat(GEO_OBJEKT* b, float dx, float dy, int u, int v, char* msg);
// The panels without their window (two slots; only slot 0 is configured).
// Opening an open panel closes it; opening a closed one builds its preview
// "<name>_demo" from the current values and shows it in the main list: 1,
// or 0 for slot 1 or a failed preview.
int bez_open_creation_panel(int index, const char* title);
// A changed field: the preview is rebuilt unless all four values are as
// before; u or v below 2 gives the notice "nicht kleiner als 2" and builds
// nothing. 1 when a preview stands afterwards.
int bez_panel_values(int index, const char* name, float dx, float dy, int u, int v);
// OK: the preview becomes a real object named after the panel; the panel
// closes. The object, or none.
GEO_OBJEKT* bez_panel_ok(int index);
// The preview of a panel, or none.
GEO_OBJEKT* bez_panel_preview(int index);
// Closes one panel (its preview is deleted) or, with Escape, both.
void bez_close_creation_panel(int index);
void bez_close_creation_panels(void);
// Delete hook of the panels: forgets a preview deleted elsewhere and closes
// its panel.
void bez_panel_delete_hook(QVL_OBJEKT* o);
void bez_panels_reset(void);
// OK of the sampling form "Netzfeinheit": applies bez_resize_net when
// rx >= nx and ry >= ny, else (or when that fails) the notice "Nicht
// geklappt". 1 when applied.
int bez_sampling_form_ok(GEO_OBJEKT* b, int rx, int ry);

struct TwinWindow;
// Word 19: the geometric groups, then the "BEZ" group: the cycle
// "Plot-Modus" ("Stuetz", "Netz", "Stuetz+Netz": plot flags 1, 2, 3) and the
// button "Netzfeinheit" that opens the sampling form. 0 (nothing left
// behind) when a gadget or the group cannot be made.
int bez_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// Group refresh: the cycle shows the plot flags.
int bez_editor_refresh(TwinWindow* win);
// The sampling form "Netzfeinheit" of the object's editor: opens it (the
// fields hold rx and ry) at the right edge of the object window; 1, or 0.
// Its window is freed with the editor group.
int bez_sampling_form_open(GEO_OBJEKT* b);
TwinWindow* bez_sampling_form_window(GEO_OBJEKT* b);
// The form's gadgets: 0 field rx, 1 field ry, 2 button "OK".
int bez_sampling_form_gadget(GEO_OBJEKT* b, int i);
// The window of a creation panel, or none (a panel opened without a shell
// main window has none).
TwinWindow* bez_panel_window(int index);

// Tool "Bezier->Drei" (class 11).
int bez_register_to_drei_tool(void);
// The conversion itself: a new triangle-mesh body "DREI_<name>" with the
// surface's sampling; none on failure ("Kein Speicher" in msg).
GEO_OBJEKT* bez_to_drei(GEO_OBJEKT* b, char* msg);
