// TPICOP, the picture post-processor: streams a picture row by row from a
// source to a destination, blurs each pixel by its depth (depth of field)
// and paints flare shapes additively on a supersampled copy of each row.
// It knows nothing of files: nine callbacks read and write the rows.
//
// The shapes (discs, rings, star polygons) are scan-converted into
// horizontal spans row by row, in supersampled coordinates (positions and
// sizes times the scale S).
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/pool.h"

// ---- Callbacks ---------------------------------------------------------------------

struct TpCallbacks {
    int (*src_open)(int* width, int* height);
    int (*src_read)(uint8_t* red, uint8_t* green, uint8_t* blue);
    int (*src_close)();
    int (*dst_open)();
    int (*dst_write)(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
    int (*dst_close)();
    int (*dpt_open)(int* height, int* width);
    int (*dpt_read)(float* depths);
    int (*dpt_close)();
};

// ---- Shapes ----------------------------------------------------------------------------

struct TpShape;
struct TpSpan;

// Shape operations: make the spans of the row where the shape becomes
// active (0 on failure); move a span to the next row (0 when it ends;
// new spans go to the active list); add a span to a row of width pixels.
using TpStartFn = int (*)(TpShape* shape, int row);
using TpNextFn = int (*)(TpSpan* span, int row);
using TpPaintFn = void (*)(const TpSpan* span, int width, uint8_t* red, uint8_t* green, uint8_t* blue);

enum { TP_HARD = 0, TP_SOFT = 1, TP_SOFT_QUADRATIC = 2 };

struct TpShape {
    float xmin, xmax, ymin, ymax;  // ymin is the top row, ymax the bottom
    TpStartFn start;
    TpNextFn next;
    TpPaintFn paint;
};

struct TpDisc {
    TpShape head;
    float x, y, r, r2;
    float colour[3];
    float strength1, strength2;
    int mode;  // 0 hard, 1 soft linear, 2 soft quadratic
};

struct TpRing {
    TpShape head;
    float x, y, r1, r2, width, r1sq, r2sq;
    float colour[3];
    float strength1, strength2;
    int mode;  // 0 hard, 1 soft
};

struct TpEdge {
    float x0, y0, x1, y1;  // upper end first
    float x, slope;        // current x and dx/dy
    int removed;
};

struct TpPolygon {
    TpShape head;
    int x, y;  // centre
    float radius;
    float colour[3];
    float strength1, strength2;
    float floor;  // angular floor value
    int rays;
    float step, half_step;
    int count;
    float* xs;
    float* ys;
    TpEdge** edges;   // edges from the edge pool, sorted by their upper end
    int next_edge;    // next edge in that order to enter
    TpEdge** active;  // edges crossing the current row
    int active_count;
    float* crossings;  // x of the active edges at the current row, sorted
    int mode;          // 0 hard, 1 soft
};

// A span of one row. For rings `part` says which: 0 full above the hole,
// 1 left side, 2 right side, 3 full below the hole. A polygon's span holds
// every x crossing of its row.
struct TpSpan {
    float left, right;
    int row;
    TpShape* shape;
    int part;
};

TpShape* rnd_tpicop_disc_new(float x, float y, float r, int mode, const float colour[3], float s1, float s2);
TpShape* rnd_tpicop_ring_new(float x, float y, float r1, float r2, int mode, const float colour[3], float s1, float s2);
TpShape* rnd_tpicop_polygon_new(int x, int y, int count, const float* xs, const float* ys, float radius, int mode,
                                const float colour[3], float s1, float s2, float floor, int rays);
// The row protocol, row by row from the top: advance, activate, paint.
// Advance sets rnd_tpicop.no_memory when the spans it moves find no room.
void rnd_tpicop_shapes_advance(int row);
int rnd_tpicop_shapes_activate(int row);  // 0 when a start fails
void rnd_tpicop_shapes_paint(int width, uint8_t* red, uint8_t* green, uint8_t* blue);
// Puts a shape on the pending list: 1, or 0 without memory.
int rnd_tpicop_shape_add(TpShape* shape);
// Empties the lists and frees the polygons' arrays (the records go with
// the pools).
void rnd_tpicop_shapes_clear();

// Adds colour x a to the pixels of a span (a per pixel from strength_at),
// never darkening; the span is first = trunc(left + 1), last = trunc(right - 1).
using TpStrengthFn = double (*)(const TpShape* shape, double x, double y);
void rnd_tpicop_paint_span(const TpSpan* span, const float colour[3], TpStrengthFn strength, int width, uint8_t* red,
                           uint8_t* green, uint8_t* blue);

// ---- Driver ----------------------------------------------------------------------------

// State shared by the driver and the shapes.
struct TpState {
    int scale;  // S
    float fscale;
    TpCallbacks cb;
    RndPoolBlock* pools[5];  // spans, discs, rings, polygons, edges
    int own_list_pool;       // the list node pool was set up here
    // Depth of field.
    float focus, focal;
    float radius_factor, max_depth, band;
    float max_radius;   // R
    void* blur;         // compiled blur formula (FormulaTree)
    int32_t** kernels;  // kernel table: entry i for radius 1 + 0.1 i
    int* kernel_sides;
    int kernel_count;
    int window;      // K
    bool no_memory;  // the last run or depth-of-field set-up failed for want of memory
};
extern TpState rnd_tpicop;

enum { TP_POOL_SPAN = 0, TP_POOL_DISC, TP_POOL_RING, TP_POOL_POLYGON, TP_POOL_EDGE };

// Sets up the pools and stores the callbacks: 1, or 0 (nothing kept).
int TPICOP_init(int scale, const TpCallbacks* callbacks);
// Shapes in picture pixels; scaled by S here. 1, or 0 on failure.
int rnd_tpicop_add_disc(float x, float y, float radius, const float colour[3], int mode, float s1, float s2);
int rnd_tpicop_add_ring(float x, float y, float r1, float r2, const float colour[3], int hard, float s1, float s2);
int rnd_tpicop_add_polygon(float x, float y, int count, const float* xs, const float* ys, float radius,
                           const float colour[3], int hard, float s1, float s2, float floor, int rays);
// The outline of an n-ray star (5 n points) into xs and ys; the count of
// points (0 for n < 1).
int rnd_flare_star_points(int n, float x, float y, float r1, float r2, float width, float* xs, float* ys);
// The star outline buffers hold 40 rays of 5 points.
constexpr int RND_STAR_MAX_RAYS = 40;

// Depth of field: 1, or 0 with the message ("Kann keine Tiefeninformationen
// lesen", "Kein Speicher") and no blur.
int rnd_tpicop_dof_setup(float focus, float focal, const char* blur_text, const char* radius_text,
                         const char* depth_text, char* message, size_t size);
// Kernel of side n (odd) for radius r into a new block (malloc); null
// without memory.
int32_t* rnd_tpicop_kernel(double r, int* side);
// The blur radius of a pixel of depth d (before the kernel choice) and the
// kernel index it takes (-1 or 0: no blur).
double rnd_tpicop_blur_radius(double depth, int width, int height);
int rnd_tpicop_kernel_index(double radius);
int rnd_tpicop_run();
void rnd_tpicop_cleanup();
