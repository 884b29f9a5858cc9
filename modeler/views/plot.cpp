// Wireframe plotting of projected points into one view.
#include "modeler/views/plot.h"

#include <cmath>

#include "objects/geo/geo_objekt.h"
#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"
#include "modeler/views/view.h"

namespace {

// The batch buffers: nothing is allocated while drawing.
int32_t seg_from[PLOT_SEGMENT_BATCH], seg_to[PLOT_SEGMENT_BATCH];
// Each triangle takes three consecutive entries, so the batch size counts triangles, not indices.
// Modes 0 and 1 put what they draw into tri_front and leave tri_back empty.
int32_t tri_front[PLOT_TRIANGLE_BATCH * 3], tri_back[PLOT_TRIANGLE_BATCH * 3];
// Grid polylines lie end to end in grid_x and grid_y; grid_counts holds the number of points of
// each closed one.
int32_t grid_x[PLOT_GRID_POINTS], grid_y[PLOT_GRID_POINTS], grid_counts[PLOT_GRID_LINES];
int32_t curve_x[PLOT_GRID_POINTS], curve_y[PLOT_GRID_POINTS];

// The mark for a point without a screen position is in sx alone, so sy needs no test.
bool projected(const ViewProjection* vp, int i) { return vp->sx[i] != PTS_NOT_PROJECTED; }

// Whether the segment a-b lies on the screen where one of the first k of the
// batch lies, either way round. In complement mode a line drawn twice is no
// line at all: the edges of a box seen along one of its axes fall pairwise
// on each other and would wipe each other out, so there such a segment is
// left out.
bool drawn_in_batch(const ViewProjection* vp, int k, int a, int b)
{
    // Positions are compared, not indices: two different edges that land on the same pixels count
    // as the same line. The search is linear in k, which the batch size bounds.
    const int32_t *x = vp->sx, *y = vp->sy;
    for (int i = 0; i < k; i++) {
        const int f = seg_from[i], t = seg_to[i];
        if ((x[f] == x[a] && y[f] == y[a] && x[t] == x[b] && y[t] == y[b]) ||
            (x[f] == x[b] && y[f] == y[b] && x[t] == x[a] && y[t] == y[a]))
            return true;
    }
    return false;
}

// The projection record of a set for a view, with its window; null when the
// set has none.
ViewProjection* record(const PointSet* set, int view, TwinWindow** win)
{
    // A record whose view pointer is null counts as missing, so a caller that gets a record may
    // use *win; otherwise *win is left as it was.
    ViewProjection* vp = pts_find_view_proj(set, view);
    if (!vp || !vp->view)
        return nullptr;
    *win = vp->view->window;
    return vp;
}

// The set and its projection can differ in length. An index below the smaller count is valid in
// both.
int usable_count(const PointSet* set, const ViewProjection* vp)
{
    return set->count < vp->count ? set->count : vp->count;
}

// Triangle batches of one plot: front (or all) and back triangles.
struct TriangleBatches {
    TwinWindow* win;
    const ViewProjection* vp;
    int mode;
    int front = 0, back = 0;
    bool stopped = false;

    // Hands the batches over; false when waiting input stopped the plot.
    bool flush()
    {
        // Empty batches return before the poll, so a plot with nothing pending is not marked as
        // stopped.
        if (front == 0 && back == 0)
            return true;
        // The poll comes before the drawing: on a stop the pending triangles stay undrawn, and
        // plot_triangles sees the flag and skips its final flush.
        if (twin_poll_interrupt()) {
            stopped = true;
            return false;
        }
        // Back triangles go first in style 2, then front ones in style 1, so within one flush the
        // front outlines are drawn over the back ones.
        if (mode == 2) {
            if (back > 0) {
                tdraw_set_line_style(win, 2);
                tdraw_triangles_indexed(win, back, tri_back, vp->sx, vp->sy);
            }
            if (front > 0) {
                tdraw_set_line_style(win, 1);
                tdraw_triangles_indexed(win, front, tri_front, vp->sx, vp->sy);
            }
        } else {
            tdraw_triangles_indexed(win, front, tri_front, vp->sx, vp->sy);
        }
        // Both counts are reset even when just one batch was full, since both have been handed
        // over.
        front = back = 0;
        return true;
    }

    // Takes triangle (a, b, c); false when the plot was stopped.
    bool add(int n, uint32_t a, uint32_t b, uint32_t c)
    {
        // The indices are unsigned, so one comparison with n covers the whole range check. A
        // skipped triangle still returns true, because false would end the walk.
        if (a >= static_cast<uint32_t>(n) || b >= static_cast<uint32_t>(n) || c >= static_cast<uint32_t>(n))
            return true;
        const int32_t* x = vp->sx;
        const int32_t* y = vp->sy;
        if (x[a] == PTS_NOT_PROJECTED || x[b] == PTS_NOT_PROJECTED || x[c] == PTS_NOT_PROJECTED)
            return true;
        const int64_t ax = x[a], ay = y[a];
        // Twice the signed area on the screen, in 64 bits so that the products of 32-bit
        // coordinates do not overflow. (0,0), (10,0), (0,10) gives 100; with the last two corners
        // swapped it gives -100.
        const int64_t o = (x[b] - ax) * (y[c] - ay) - (y[b] - ay) * (x[c] - ax);
        int32_t* slot;
        // Mode 1 keeps positive orientation and also drops triangles seen edge-on, where o is 0.
        // In mode 2 those with o = 0 go to the front batch.
        if (mode == 1 && o <= 0)
            return true;
        if (mode == 2 && o < 0) {
            // The flush empties the batch before the slot is taken, so the index stays below
            // PLOT_TRIANGLE_BATCH.
            if (back == PLOT_TRIANGLE_BATCH && !flush())
                return false;
            slot = &tri_back[3 * back++];
        } else {
            if (front == PLOT_TRIANGLE_BATCH && !flush())
                return false;
            slot = &tri_front[3 * front++];
        }
        slot[0] = static_cast<int32_t>(a), slot[1] = static_cast<int32_t>(b), slot[2] = static_cast<int32_t>(c);
        return true;
    }
};

// Triangles i of the array for which next(i) walks, in one plot mode.
template <typename Walk>
int plot_triangles(PointSet* set, const uint32_t* tris, int view, int mode, Walk walk)
{
    // walk is handed a function that takes one triangle number and answers false once it must
    // stop. The result is 1 even for a stopped plot; 0 means that the view has no usable record.
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    TriangleBatches b{win, vp, mode};
    const int n = usable_count(set, vp);
    // flush changes the line style in mode 2 alone, so only then is it saved here and put back at
    // the end.
    int style = mode == 2 ? tdraw_get_line_style(win) : 0;
    walk([&](int t) { return b.add(n, tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]); });
    // Hands over the last, partly filled batches.
    if (!b.stopped)
        b.flush();
    if (mode == 2)
        tdraw_set_line_style(win, style);
    return 1;
}

// The return inside the lambda ends the walk, not the plot: the final flush and the restoring of
// the style still follow in plot_triangles.
int plot_all(PointSet* set, int count, const uint32_t* tris, int view, int mode)
{
    return plot_triangles(set, tris, view, mode, [&](auto take) {
        for (int t = 0; t < count; t++)
            if (!take(t))
                return;
    });
}

int plot_group(PointSet* set, const uint32_t* tris, const RangeList* ranges, int view, int mode)
{
    // Without ranges there is nothing to draw, which counts as success even if the view has no
    // record.
    if (!ranges)
        return 1;
    return plot_triangles(set, tris, view, mode, [&](auto take) {
        // The ranges are read as pairs of first and last triangle, both inclusive, up to a first
        // of -1. The pairs 0,2 and 5,5 followed by -1 walk triangles 0, 1, 2 and 5.
        for (const int32_t* r = reinterpret_cast<const int32_t*>(ranges); r[0] != -1; r += 2)
            for (int t = r[0]; t <= r[1]; t++)
                if (t >= 0 && !take(t))
                    return;
    });
}

// The 7 x 7 outline of a point path mark.
void draw_square(TwinWindow* win, int x, int y)
{
    // The first corner is repeated as the fifth point to close the outline. From x - 3 to x + 3
    // there are 7 pixels.
    const int32_t xs[5] = {x - 3, x + 3, x + 3, x - 3, x - 3};
    const int32_t ys[5] = {y - 3, y - 3, y + 3, y + 3, y - 3};
    tdraw_polyline(win, 5, xs, ys);
}

// A world point as the parallel views see it with an object aligned on:
// given in that object's coordinates, taken to world.
void aligned_to_world(int view, Vec3* p)
{
    // Camera views take the point as it is. The point is changed in place, so it must be applied
    // once per point.
    if (view_aligned_on && view_get_type(view) != VIEW_TYPE_CAMERA)
        m4_transform_point(&view_aligned_on->world, p, p);
}

}  // namespace

int plot_points_in_view(const PointSet* set, int view)
{
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    // One call for all points; those not projected lie far outside every
    // window and are clipped away.
    tdraw_pixels(win, usable_count(set, vp), vp->sx, vp->sy, nullptr, 0);
    return 1;
}

// Draws each unbroken run of projected points as its own polyline, so no line is drawn across a
// point that has no screen position.
int plot_polyline_in_view(const PointSet* set, int view, int closed)
{
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    const int n = usable_count(set, vp);
    if (n < 2)
        return 1;
    int start = -1;
    // The extra turn with i == n closes a run that reaches the last point. With 6 points and point
    // 3 not projected, the runs 0-2 and 4-5 give polylines of 3 and 2 points.
    for (int i = 0; i <= n; i++) {
        if (i < n && projected(vp, i)) {
            if (start < 0)
                start = i;
            continue;
        }
        // A run of a single point has no line to draw and is dropped.
        if (start >= 0 && i - start >= 2)
            tdraw_polyline(win, i - start, vp->sx + start, vp->sy + start);
        start = -1;
    }
    // The closing edge is drawn on its own because the first and last points may belong to
    // different runs; both must be projected.
    if (closed && projected(vp, 0) && projected(vp, n - 1))
        tdraw_line(win, vp->sx[n - 1], vp->sy[n - 1], vp->sx[0], vp->sy[0]);
    return 1;
}

int plot_segments_in_view(const PointSet* set, int count, const int32_t* from, const int32_t* to, int view)
{
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    const int n = usable_count(set, vp);
    // The search for coinciding segments costs time per segment, so it is done just in complement
    // mode, where drawing a line twice would erase it.
    const bool complement = tdraw_get_mode(win) == TDRAW_MODE_COMPLEMENT;
    int k = 0;
    for (int e = 0; e < count; e++) {
        int a = from[e], b = to[e];
        // Entries with a bad index or an end that is not projected are skipped without ending the
        // plot.
        if (a < 0 || a >= n || b < 0 || b >= n || !projected(vp, a) || !projected(vp, b))
            continue;
        if (complement && drawn_in_batch(vp, k, a, b))
            continue;
        // A full batch is handed over before the next entry goes in.
        if (k == PLOT_SEGMENT_BATCH) {
            tdraw_segments_indexed(win, k, seg_from, seg_to, vp->sx, vp->sy);
            k = 0;
        }
        seg_from[k] = a, seg_to[k] = b, k++;
    }
    if (k > 0)
        tdraw_segments_indexed(win, k, seg_from, seg_to, vp->sx, vp->sy);
    return 1;
}

// Outlines every usable triangle whatever its orientation, in the line style the window already
// has.
int plot_triangles_mode0(PointSet* set, int count, const uint32_t* tris, int view)
{
    return plot_all(set, count, tris, view, 0);
}
// Outlines just the triangles whose corners have positive orientation on the screen.
int plot_triangles_mode1(PointSet* set, int count, const uint32_t* tris, int view)
{
    return plot_all(set, count, tris, view, 1);
}
// Outlines both orientations, telling them apart by line style.
int plot_triangles_mode2(PointSet* set, int count, const uint32_t* tris, int view)
{
    return plot_all(set, count, tris, view, 2);
}
// The member count is not needed, since the range list carries its own end mark; the same holds
// for the other two group modes.
int plot_group_mode0(PointSet* set, int, const uint32_t* tris, const RangeList* ranges, int view)
{
    return plot_group(set, tris, ranges, view, 0);
}
int plot_group_mode1(PointSet* set, int, const uint32_t* tris, const RangeList* ranges, int view)
{
    return plot_group(set, tris, ranges, view, 1);
}
int plot_group_mode2(PointSet* set, int, const uint32_t* tris, const RangeList* ranges, int view)
{
    return plot_group(set, tris, ranges, view, 2);
}

// indices holds the rows one after the other, lengths[l] entries for row l. An unusable index
// splits its row into separate polylines.
int plot_grid_lines(const PointSet* set, int rows, const int32_t* lengths, const int32_t* indices, int view)
{
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    const int n = usable_count(set, vp);
    int total = 0, lines = 0, run = 0;  // run: points of the open polyline
    // Must be called with no open run in the buffer, because total would then count points that no
    // entry of grid_counts covers.
    auto hand_over = [&]() {
        if (lines > 0)
            tdraw_polylines(win, lines, total, grid_counts, grid_x, grid_y);
        total = lines = 0;
    };
    // Closes the open run as a polyline (at least 2 points) or drops it.
    auto close_run = [&]() {
        if (run >= 2) {
            // Handing over as soon as the count array is full keeps the next grid_counts[lines]
            // within bounds.
            grid_counts[lines++] = run;
            if (lines == PLOT_GRID_LINES)
                hand_over();
        } else {
            // Taking the dropped points off total lets the next run overwrite them, so the closed
            // polylines stay contiguous.
            total -= run;
        }
        run = 0;
    };
    auto append = [&](int32_t x, int32_t y) {
        // If the buffer fills with 500 points of the open run in it, these 500 go out as one
        // polyline. Their last point is then copied to slot 0, so the next piece joins on without
        // a gap.
        if (total == PLOT_GRID_POINTS) {
            // A full buffer: what is closed goes out, the open run goes on
            // from its last point.
            int32_t lx = grid_x[total - 1], ly = grid_y[total - 1];
            bool open = run >= 1;
            if (run >= 2) {
                grid_counts[lines++] = run;
                run = 0;
            } else {
                total -= run;
                run = 0;
            }
            hand_over();
            if (open) {
                grid_x[0] = lx, grid_y[0] = ly, total = run = 1;
            }
        }
        // total counts the points in the buffer, run those of the open polyline; they must grow
        // together for close_run to undo them correctly.
        grid_x[total] = x, grid_y[total] = y, total++, run++;
    };
    int k = 0;
    for (int l = 0; l < rows; l++) {
        // Input is polled once per row. On a stop the buffered lines are not drawn; the counters
        // are local, so the next call starts empty.
        if (twin_poll_interrupt())
            return 1;
        for (int e = 0; e < lengths[l]; e++) {
            int i = indices[k + e];
            if (i < 0 || i >= n || !projected(vp, i)) {
                close_run();
                continue;
            }
            append(vp->sx[i], vp->sy[i]);
        }
        // A lone point at the end of a row is drawn as a point.
        if (run == 1)
            append(grid_x[total - 1], grid_y[total - 1]);
        close_run();
        k += lengths[l];
    }
    hand_over();
    return 1;
}

int plot_circle_points(int view, int cx, int cy, int radius, int n, int32_t* xs, int32_t* ys)
{
    ShellView* v = view_find_shell(view);
    if (!v || n < 2 || v->head.width <= 0)
        return 0;
    // The arrays receive n + 1 points, so n is cut to 199 to fill no more than 200.
    if (n + 1 > PLOT_CIRCLE_POINTS)
        n = PLOT_CIRCLE_POINTS - 1;
    // n - 1 steps make the full turn and the last point goes one step past it. With n = 5 the step
    // is 90 degrees and the points lie at 0, 90, 180, 270, 360 and 450.
    const double step = 2.0 * 3.14159265358979323846 / (n - 1);
    // The two radii differ so that the view's ratio and its height to width are taken into
    // account; a ratio that is not positive counts as 1.
    const double rx = radius / (v->ratio > 0.0f ? v->ratio : 1.0f);
    const double ry = static_cast<double>(radius) * v->head.height / v->head.width;
    const double cs = std::cos(step), sn = std::sin(step);
    double c = 1.0, s = 0.0;
    for (int k = 0; k <= n; k++) {
        xs[k] = cx + static_cast<int32_t>(c * rx);
        ys[k] = cy + static_cast<int32_t>(s * ry);
        // Turns (c, s) by one step with the addition formulas, which needs no sine or cosine per
        // point. c2 holds the new cosine until s has been computed from the old one.
        double c2 = c * cs - s * sn;
        s = s * cs + c * sn;
        c = c2;
    }
    return n + 1;
}

int plot_curve_preview(GEO_OBJEKT* o, const int32_t* control, int count, int n, int view)
{
    ShellView* v = view_find_shell(view);
    if (!v || !o || n < 2 || count < 1)
        return 0;
    if (n > PLOT_GRID_POINTS)
        n = PLOT_GRID_POINTS;
    const int pc = o->points.count;
    // The control indices are checked before anything is drawn, so a bad one leaves no partial
    // curve.
    for (int k = 0; k < count; k++)
        if (control[k] < 0 || control[k] >= pc)
            return 0;
    TwinWindow* win = v->head.window;
    int m = 0;
    Vec3 work[16];
    for (int s = 0; s < n; s++) {
        // t runs from 0 to 1 with both ends included: n = 5 gives 0, 0.25, 0.5, 0.75 and 1. n is
        // at least 2, so the divisor is not 0.
        const double t = static_cast<double>(s) / (n - 1);
        // De Casteljau over the control points, in steps of at most 16.
        Vec3 p;
        if (count <= 16) {
            // The points are fetched anew for each sample, because the reduction below overwrites
            // work.
            for (int k = 0; k < count; k++)
                pts_get_point(&o->points, control[k], &work[k]);
            // Each round replaces neighbours by their blend and leaves one point fewer. Going
            // upwards in k is needed: work[k + 1] must still hold the value of the previous round.
            for (int r = count - 1; r > 0; r--)
                for (int k = 0; k < r; k++)
                    vec_lincomb(&work[k], &work[k], 1.0 - t, &work[k + 1], t);
            p = work[0];
        } else {
            pts_get_point(&o->points, control[0], &p);
        }
        m4_transform_point(&o->world, &p, &p);
        int x, y;
        if (view_project_object(&p, view, &x, &y)) {
            curve_x[m] = x, curve_y[m] = y, m++;
            continue;
        }
        // A sample that cannot be projected ends the current piece, and the next one that can
        // starts a new polyline.
        if (m >= 2)
            tdraw_polyline(win, m, curve_x, curve_y);
        m = 0;
    }
    if (m >= 2)
        tdraw_polyline(win, m, curve_x, curve_y);
    return 1;
}

int plot_line_in_view(const Vec3* a, const Vec3* b, int view)
{
    ShellView* v = view_find_shell(view);
    if (!v)
        return 0;
    // The path leads from a to b along x, then y, then z. From (0,0,0) to (2,3,4) it passes
    // (2,0,0) and (2,3,0).
    Vec3 p[4] = {*a, {b->x, a->y, a->z}, {b->x, b->y, a->z}, *b};
    int32_t xs[4], ys[4];
    for (int k = 0; k < 4; k++) {
        // The corners are built before this step, so with an aligned object the three legs follow
        // that object's axes.
        aligned_to_world(view, &p[k]);
        int x, y;
        // One corner without a projection drops the whole path; nothing has been drawn by then and
        // the call still succeeds.
        if (!view_project_object(&p[k], view, &x, &y))
            return 1;
        xs[k] = x, ys[k] = y;
    }
    tdraw_polyline(v->head.window, 4, xs, ys);
    return 1;
}

int plot_point_path_in_views(GEO_OBJEKT* o, int count, const int32_t* index, int pen, const ListNode* views)
{
    if (!o)
        return 0;
    // The data word of each node is a view number. A view without a record is passed over and the
    // others are still drawn.
    for (const ListNode* n = views; n; n = n->next) {
        TwinWindow* win = nullptr;
        ViewProjection* vp = record(&o->points, static_cast<int>(n->data), &win);
        if (!vp)
            continue;
        const int pc = usable_count(&o->points, vp);
        // Each window has its own colour, so it is saved and restored per view.
        int keep = tdraw_get_color(win);
        tdraw_set_color(win, pen);
        for (int k = 0; k < count; k++) {
            int i = index[k];
            if (i >= 0 && i < pc && projected(vp, i))
                draw_square(win, vp->sx[i], vp->sy[i]);
        }
        tdraw_set_color(win, keep);
    }
    return 1;
}

int plot_point_in_view(const Vec3* world, int view, PlotPointFn fn)
{
    ShellView* v = view_find_shell(view);
    if (!v)
        return 0;
    int x, y;
    if (!view_project_object(world, view, &x, &y))
        return 1;
    // The callback's result becomes the result of the call. It is not called for a point that
    // cannot be projected, which returns 1.
    if (fn)
        return fn(v->head.window, x, y);
    int32_t px = x, py = y;
    tdraw_pixels(v->head.window, 1, &px, &py, nullptr, 0);
    return 1;
}

int plot_point_marks(const PointSet* set, int view, PlotMarkFn fn)
{
    TwinWindow* win = nullptr;
    ViewProjection* vp = record(set, view, &win);
    if (!vp)
        return 0;
    const int n = usable_count(set, vp);
    for (int i = 0; i < n; i++) {
        if (!projected(vp, i))
            continue;
        // The callback's result is ignored, so it cannot end the loop.
        if (fn)
            fn(win, i, vp->sx[i], vp->sy[i]);
        else
            tdraw_pixels(win, 1, &vp->sx[i], &vp->sy[i], nullptr, 0);
    }
    return 1;
}

int plot_box_in_view(GEO_OBJEKT* o, const Vec3* c1, const Vec3* c2, int pen, int view)
{
    ShellView* v = view_find_shell(view);
    if (!v)
        return 0;
    int32_t xs[8], ys[8];
    for (int k = 0; k < 8; k++) {
        // Neighbours on the ring differ in one coordinate: q = 0 to 3 gives the x and y of c1 c1,
        // c2 c1, c2 c2, c1 c2. Corners 0-3 have the z of c1, 4-7 that of c2.
        const int q = k & 3;  // x, y of the four combinations, round the ring
        Vec3 p = {(q == 1 || q == 2) ? c2->x : c1->x, (q >= 2) ? c2->y : c1->y, k < 4 ? c1->z : c2->z};
        if (o)
            m4_transform_point(&o->world, &p, &p);
        int x, y;
        // All eight corners must project before the first line is drawn, and the colour has not
        // been changed yet at this return.
        if (!view_project_object(&p, view, &x, &y))
            return 1;
        xs[k] = x, ys[k] = y;
    }
    TwinWindow* win = v->head.window;
    int keep = tdraw_get_color(win);
    tdraw_set_color(win, pen);
    // Each turn draws an edge of the first ring, the matching edge of the second and the one
    // joining them, 12 edges in all. The % 4 leads from the last corner back to the first.
    for (int k = 0; k < 4; k++) {
        tdraw_line(win, xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4]);
        tdraw_line(win, xs[4 + k], ys[4 + k], xs[4 + (k + 1) % 4], ys[4 + (k + 1) % 4]);
        tdraw_line(win, xs[k], ys[k], xs[4 + k], ys[4 + k]);
    }
    tdraw_set_color(win, keep);
    return 1;
}
