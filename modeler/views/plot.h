// Plotting projected points into one view: point marks, polylines, segment
// lists, triangle outlines in the three plot modes, grids, circles, curve
// previews, boxes, and the filled, shaded triangles of solid views.
#pragma once
#include <cstdint>

#include "base/list.h"
#include "objects/geo/pointset.h"
#include "objects/system/services.h"

struct GEO_OBJEKT;
struct TwinWindow;

// Batch sizes: segments, triangles, grid points and grid polylines.
constexpr int PLOT_SEGMENT_BATCH = 300;
constexpr int PLOT_TRIANGLE_BATCH = 667;
constexpr int PLOT_GRID_POINTS = 2000;
constexpr int PLOT_GRID_LINES = 200;
// Most points plot_circle_points fills.
constexpr int PLOT_CIRCLE_POINTS = 200;

// Marker callback of plot_point_marks: window, point index, screen position.
typedef int (*PlotMarkFn)(TwinWindow* win, int index, int x, int y);

int plot_points_in_view(const PointSet* set, int view);
int plot_polyline_in_view(const PointSet* set, int view, int closed);
int plot_segments_in_view(const PointSet* set, int count, const int32_t* from, const int32_t* to, int view);
int plot_triangles_mode0(PointSet* set, int count, const uint32_t* tris, int view);
int plot_triangles_mode1(PointSet* set, int count, const uint32_t* tris, int view);
int plot_triangles_mode2(PointSet* set, int count, const uint32_t* tris, int view);
int plot_group_mode0(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
int plot_group_mode1(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
int plot_group_mode2(PointSet* set, int members, const uint32_t* tris, const RangeList* ranges, int view);
int plot_grid_lines(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view);
// n + 1 points of a circle (n from 2 to PLOT_CIRCLE_POINTS - 1); the number
// of points filled, 0 for a bad n or view.
int plot_circle_points(int view, int cx, int cy, int radius, int n, int32_t* xs, int32_t* ys);
// A Bezier curve through the object's control points (indices), sampled n
// times (n from 2 to PLOT_GRID_POINTS).
int plot_curve_preview(GEO_OBJEKT* o, const int32_t* control, int count, int n, int view);
int plot_line_in_view(const Vec3* a, const Vec3* b, int view);
int plot_point_path_in_views(GEO_OBJEKT* o, int count, const int32_t* index, int pen, const ListNode* views);
int plot_point_in_view(const Vec3* world, int view, PlotPointFn fn);
int plot_point_marks(const PointSet* set, int view, PlotMarkFn fn);
int plot_box_in_view(GEO_OBJEKT* o, const Vec3* c1, const Vec3* c2, int pen, int view);

// Solid plotting. The palette ramp of the shades (set by the display
// manager's colour mode): base index and count.
extern int plot_ramp_base;
extern int plot_ramp_count;
int plot_solid(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view);
