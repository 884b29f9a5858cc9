// "Bezier-Objekte" (class 11): smooth surfaces over a net of nx x ny control
// points (2 to 20 each way). The control points are the object's own points;
// a B-spline patch turns the net into a surface that is sampled into rx x ry
// surface points. Objects bound to the surface are laid onto it.
#pragma once
#include <cstdint>
#include "objects/classes/bspline.h"
#include "objects/geo/geo_objekt.h"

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
// installs bez_show_notice (object_editors/bezier_window.h), which shows
// the notice to the user.
extern void (*bez_notice)(const char* text);

// Creation panel "Bezier-Flach": the flat net the preview is built from.
// 1, or 0 with "nicht kleiner als 2" in msg when u or v is below 2.
int bez_build_flat(GEO_OBJEKT* b, float dx, float dy, int u, int v, char* msg);
// OK of the sampling form "Netzfeinheit": applies bez_resize_net when
// rx >= nx and ry >= ny, else (or when that fails) the notice "Nicht
// geklappt". 1 when applied.
int bez_sampling_form_ok(GEO_OBJEKT* b, int rx, int ry);

// Tool "Bezier->Drei" (class 11).
int bez_register_to_drei_tool(void);
// The conversion itself: a new triangle-mesh body "DREI_<name>" with the
// surface's sampling; none on failure ("Kein Speicher" in msg).
GEO_OBJEKT* bez_to_drei(GEO_OBJEKT* b, char* msg);
