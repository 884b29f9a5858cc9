// Scan conversion of polygons and triangles in integer screen coordinates.
// Filled areas are reported as horizontal spans to a callback.
#pragma once

using ScanSpanFn = void (*)(int x_left, int x_right, int y);
using ScanAcceptFn = int (*)(int triangle);  // 0 skips the triangle
using ScanStopFn = int (*)();                // non-zero ends the run

// Vertices farther than this from the origin are refused.
constexpr int SCAN_COORD_LIMIT = 1 << 28;
// Up to this many vertices in all, the edge table needs no heap.
constexpr int SCAN_SMALL_VERTICES = 14;

// Fills all polygons together (even-odd rule). Polygon p is vertices
// start[p] .. start[p] + count[p] - 1 of xs/ys. 1, or 0 for bad counts or
// coordinates or when the edge table cannot be allocated.
int scan_fill_polygons(int polygons, const int* start, const int* count, const int* xs, const int* ys, ScanSpanFn span);

// Context of scan_fill_triangles: clip rectangle, span callback, accept
// test and stop test (either test may be null). 1.
int scan_set_context(int x_min, int y_min, int x_max, int y_max, ScanSpanFn span, ScanAcceptFn accept, ScanStopFn stop);

// Fills the accepted triangles (index triples into xs/ys) in order through
// scan_clip_span; 1, or 0 for bad arguments or when a triangle could not be
// filled (it is skipped, the others are still filled).
int scan_fill_triangles(int n, const int* triples, const int* xs, const int* ys);

// Clips a span to the context's rectangle and passes it on.
void scan_clip_span(int x1, int x2, int y);

// An empty span callback.
void scan_nop(int x_left, int x_right, int y);
