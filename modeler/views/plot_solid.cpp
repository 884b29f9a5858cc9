// Solid plotting: triangles filled and shaded into a view with a z-buffer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/scan.h"
#include "objects/geo/geo_objekt.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"

int plot_ramp_base = 0;
// With 0 there is no ramp, and flush_runs falls back to two fixed colours.
int plot_ramp_count = 0;

namespace {

constexpr int RUN_BATCH = 1000;

// Viewing direction and start of the pixel-to-space mapping of each parallel
// type (see set_up): D, which axis the column and row steps run along and
// their signs.
struct ParallelSetUp {
    Vec3 direction;
    int column_axis, column_sign;
    int row_axis, row_sign;
};
// Indexed by the view type, 0 to 5. The first entry looks along +x with columns running along +y
// and rows along +z; the last two look along z with rows running along -y.
const ParallelSetUp kParallel[6] = {
    {{1, 0, 0}, 1, +1, 2, +1},  {{-1, 0, 0}, 1, -1, 2, +1}, {{0, 1, 0}, 0, -1, 2, +1},
    {{0, -1, 0}, 0, +1, 2, +1}, {{0, 0, 1}, 0, -1, 1, -1},  {{0, 0, -1}, 0, +1, 1, -1},
};

// Returns a reference so that set_up can write the component that the table names: 0 is x, 1 is y,
// anything else z.
float& axis(Vec3& v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// The state of one solid plot; the span callback of the scan conversion
// takes no context, so it lives here.
struct SolidState {
    ShellView* view = nullptr;
    TwinWindow* win = nullptr;
    // One depth per pixel of the view, row by row from the top; it comes from the view and is not
    // freed here.
    float* zbuffer = nullptr;
    bool camera = false;
    bool true_colour = false;
    Vec3 start{}, column_step{}, row_step{}, direction{}, eye{};
    // The triangle being filled.
    Vec3 normal{};
    // The plane of the triangle is the set of points p with normal * p = plane_d.
    double plane_d = 0.0;
    int pen = 0;
    uint8_t colour[3] = {0, 0, 0};
    float rgb[3] = {1, 1, 1};
    // Runs of written pixels in palette mode.
    int run_start[RUN_BATCH], run_end[RUN_BATCH], run_row[RUN_BATCH];
    int runs = 0;
    int text_colour = 0, frame_pen = 0;
    // One row of colours in true colour mode, indexed by the column from the view's left edge and
    // reused by every span.
    std::vector<uint8_t> red, green, blue;
    int polls = 0;
    bool stopped = false;
};

// Valid only while plot_solid runs. Plots must not nest or run in parallel, since span and the run
// functions all work on this one state.
SolidState* state = nullptr;

uint8_t channel(double brightness, float component)
{
    // Half brightness of a full component gives 128.
    double v = std::floor(brightness * 256.0 * component);
    // A full brightness of a full component would give 256.
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

void flush_runs()
{
    SolidState& s = *state;
    // In true colour mode no runs are collected, so this returns at once.
    if (s.runs == 0)
        return;
    if (plot_ramp_count > 0) {
        // The pen belongs to the current triangle, so its runs must be flushed before the next
        // triangle sets another. A run's end is exclusive, hence the - 1 for the inclusive
        // rectangle.
        tdraw_set_color(s.win, s.pen);
        for (int k = 0; k < s.runs; k++)
            tdraw_fill_rect(s.win, s.run_start[k], s.run_row[k], s.run_end[k] - 1, s.run_row[k]);
    } else {
        // No ramp: the run's two end pixels in the text colour, the pixels
        // between in the frame pen.
        for (int k = 0; k < s.runs; k++) {
            int32_t xs[2] = {s.run_start[k], s.run_end[k] - 1}, ys[2] = {s.run_row[k], s.run_row[k]};
            // A run from 10 to 15 covers pixels 10 to 14: 11 to 13 are filled and 10 and 14 drawn
            // as ends. Runs of one or two pixels have no inside.
            if (s.run_end[k] - s.run_start[k] > 2) {
                tdraw_set_color(s.win, s.frame_pen);
                tdraw_fill_rect(s.win, s.run_start[k] + 1, s.run_row[k], s.run_end[k] - 2, s.run_row[k]);
            }
            tdraw_set_color(s.win, s.text_colour);
            tdraw_pixels(s.win, 2, xs, ys, nullptr, 0);
        }
    }
    s.runs = 0;
}

void add_run(int x0, int x1, int row)
{
    SolidState& s = *state;
    if (s.true_colour) {
        // These pixels go out at once because the next span overwrites the row of colours.
        const int off = x0 - s.view->head.origin_x;
        tdraw_put_rgb_dib(s.win, x0, row, x1 - 1, row, s.red.data() + off, s.green.data() + off, s.blue.data() + off);
        return;
    }
    if (s.runs == RUN_BATCH)
        flush_runs();
    s.run_start[s.runs] = x0, s.run_end[s.runs] = x1, s.run_row[s.runs] = row;
    s.runs++;
}

void span(int xl, int xr, int y)
{
    SolidState& s = *state;
    const ShellView* v = s.view;
    const int x0 = v->head.origin_x, y0 = v->head.origin_y;
    // Only cells of the z-buffer are touched.
    xl = std::max(xl, x0);
    xr = std::min(xr, x0 + v->head.width - 1);
    // The clipping comes before the cell pointer is formed. Both ends are inclusive, so xl > xr
    // means that nothing is left.
    if (y < y0 || y >= y0 + v->head.height || xl > xr)
        return;
    // Rows count upwards from the view's bottom edge: the top row gives the height, the bottom row
    // 1.
    const int r = v->head.height - (y - y0);
    Vec3 p = s.start;
    vec_lincomb(&p, &p, 1.0, &s.row_step, r);
    vec_lincomb(&p, &p, 1.0, &s.column_step, xl - x0);
    float* cell = s.zbuffer + static_cast<size_t>(y - y0) * v->head.width + (xl - x0);
    // Both products are the same for the whole span, so they are computed once outside the pixel
    // loop.
    const double nd = vec_dot(&s.normal, &s.direction);
    const double ne = vec_dot(&s.normal, &s.eye);
    int run = -1;
    for (int x = xl; x <= xr; x++, cell++) {
        double t;
        Vec3 ray = p;
        if (s.camera) {
            vec_sub(&ray, &s.eye);
            double den = vec_dot(&s.normal, &ray);
            // The plane is met at eye + t * ray, which gives t = (plane_d - ne) / den. A ray
            // parallel to the plane counts as far away.
            t = den != 0.0 ? (s.plane_d - ne) / den : VIEW_FAR;
        } else {
            // Here t is the distance from the pixel's start point along the unit viewing
            // direction.
            t = nd != 0.0 ? (s.plane_d - vec_dot(&s.normal, &p)) / nd : VIEW_FAR;
        }
        // Only a strictly nearer surface replaces the stored depth. Neighbouring pixels that pass
        // are joined into one run.
        if (*cell > t) {
            *cell = static_cast<float>(t);
            if (run < 0)
                run = x;
            if (s.true_colour) {
                // The camera ray is not of unit length, so its length is divided out, and the
                // brightness varies along the span. The parallel directions in the table have
                // length 1.
                double len = s.camera ? vec_length(&ray) : 1.0;
                double b = len > 0.0 ? std::fabs(vec_dot(&s.normal, s.camera ? &ray : &s.direction)) / len : 0.0;
                const int i = x - x0;
                s.red[i] = channel(b, s.rgb[0]);
                s.green[i] = channel(b, s.rgb[1]);
                s.blue[i] = channel(b, s.rgb[2]);
            }
        } else if (run >= 0) {
            add_run(run, x, y);
            run = -1;
        }
        vec_add(&p, &s.column_step);
    }
    // A run still open at the right edge is closed with the exclusive end xr + 1.
    if (run >= 0)
        add_run(run, xr + 1, y);
}

// Polls for waiting input on every 16th call.
int poll_stop()
{
    SolidState& s = *state;
    // Once set, the flag stays set, and the triangle loop reads it to end the plot.
    if ((++s.polls & 15) == 0 && twin_poll_interrupt())
        s.stopped = true;
    return s.stopped ? 1 : 0;
}

// The mapping from a pixel to the space behind it; false when the view has
// no valid projection.
bool set_up(SolidState& s, int view)
{
    ShellView* v = s.view;
    if (s.camera) {
        float ratio;
        Vec3 corner, sx, sz;
        if (!view_get_camera_frame(view, &ratio, &s.eye, &corner, &sx, &sz))
            return false;
        // The inverse of the projection: column c (from the view's left
        // edge) at u = (c - camera_x) / scale_x, row r (from its bottom edge)
        // at w = 1 - (height - r - camera_y) / scale_y.
        (void)ratio;
        const double sx_scale = v->camera_scale_x, sy_scale = v->camera_scale_y;
        // Written as a negated test so that a NaN scale is rejected as well as zero or a negative
        // one.
        if (!(sx_scale > 0.0) || !(sy_scale > 0.0))
            return false;
        // The constant parts for column 0 and row 0 go into the start, so that span just adds
        // multiples of the two steps.
        s.start = corner;
        vec_lincomb(&s.start, &s.start, 1.0, &sx, -v->camera_x / sx_scale);
        vec_lincomb(&s.start, &s.start, 1.0, &sz, 1.0 - (v->head.height - v->camera_y) / sy_scale);
        s.column_step = sx;
        vec_scale(&s.column_step, 1.0 / sx_scale);
        s.row_step = sz;
        vec_scale(&s.row_step, 1.0 / sy_scale);
        return true;
    }
    float q, m;
    Vec3 ref;
    // The range check comes first because the type indexes kParallel.
    if (v->head.type < 0 || v->head.type > 5 || !view_get_parallel(view, &q, &ref, &m))
        return false;
    const ParallelSetUp& t = kParallel[v->head.type];
    // For q = 1.5 and m = 100, h is 25: columns that run upwards start 25 below the reference,
    // those that run downwards start 125 above it.
    const float h = (q - 1.0f) * 0.5f * m;
    s.direction = t.direction;
    s.start = ref;
    // Each step has one component other than zero, set just below, so the rest must be cleared
    // first.
    vec_zero(&s.column_step);
    vec_zero(&s.row_step);
    axis(s.column_step, t.column_axis) = t.column_sign * m / v->base_width;
    axis(s.row_step, t.row_axis) = t.row_sign * m / v->head.height;
    // The start: the used area's left edge (and the top for views from above).
    axis(s.start, t.column_axis) += t.column_sign > 0 ? -h : m + h;
    if (t.row_sign < 0)
        axis(s.start, t.row_axis) += m;
    return true;
}

Vec3 world_point(const PointSet* set, int i, bool camera)
{
    Vec3 p = {set->tx[i], set->ty[i], set->tz[i]};
    // The parallel directions and steps follow the axes, so with an aligned object the points are
    // taken into its coordinates instead of turning the view.
    if (view_aligned_on && !camera)
        m4_transform_point(&view_aligned_on->inverse, &p, &p);
    return p;
}

}  // namespace

int plot_solid(PointSet* set, int count, const uint32_t* tris, const float* rgb, int view)
{
    ShellView* v = view_find_shell(view);
    ViewProjection* vp = pts_find_view_proj(set, view);
    float* zbuffer = view_get_zbuffer(view);
    if (!v || !vp || !zbuffer)
        return 0;
    SolidState s;
    s.view = v;
    s.win = v->head.window;
    s.zbuffer = zbuffer;
    s.camera = v->head.type == VIEW_TYPE_CAMERA;
    s.true_colour = s.win && s.win->screen && s.win->screen->depth >= 24;
    if (rgb)
        s.rgb[0] = rgb[0], s.rgb[1] = rgb[1], s.rgb[2] = rgb[2];
    if (!set_up(s, view))
        return 0;
    if (s.true_colour) {
        // The spans are clipped to the view's width, so a column index always fits.
        s.red.assign(static_cast<size_t>(v->head.width) + 10, 0);
        s.green.assign(static_cast<size_t>(v->head.width) + 10, 0);
        s.blue.assign(static_cast<size_t>(v->head.width) + 10, 0);
    }
    const int keep_pen = tdraw_get_color(s.win);
    const int keep_style = tdraw_get_line_style(s.win);
    s.frame_pen = keep_pen;
    s.text_colour = tdraw_text_color(s.win);
    // Must be set before the scan conversion runs, since span reads it.
    state = &s;

    const int x0 = v->head.origin_x, y0 = v->head.origin_y;
    const int x1 = x0 + v->head.width - 1, y1 = y0 + v->head.height - 1;
    // The rectangle passed is one pixel larger than the view on each side; span does the exact
    // clipping.
    scan_set_context(x0 - 1, y0 - 1, x1 + 1, y1 + 1, span, nullptr, nullptr);
    const int n = std::min(set->count, vp->count);
    for (int t = 0; t < count && !s.stopped; t++) {
        const uint32_t* c = &tris[3 * t];
        if (c[0] >= static_cast<uint32_t>(n) || c[1] >= static_cast<uint32_t>(n) || c[2] >= static_cast<uint32_t>(n))
            continue;
        int sx[3], sy[3];
        bool shown = true;
        for (int k = 0; k < 3; k++) {
            sx[k] = vp->sx[c[k]], sy[k] = vp->sy[c[k]];
            shown = shown && sx[k] != PTS_NOT_PROJECTED;
        }
        if (!shown)
            continue;
        // Skips a triangle whose bounding box lies wholly outside the view, before the costlier
        // work in space.
        if (std::max({sx[0], sx[1], sx[2]}) < x0 || std::min({sx[0], sx[1], sx[2]}) > x1 ||
            std::max({sy[0], sy[1], sy[2]}) < y0 || std::min({sy[0], sy[1], sy[2]}) > y1)
            continue;
        Vec3 a = world_point(set, static_cast<int>(c[0]), s.camera);
        Vec3 b = world_point(set, static_cast<int>(c[1]), s.camera);
        Vec3 d = world_point(set, static_cast<int>(c[2]), s.camera);
        Vec3 centroid = a;
        vec_add(&centroid, &b);
        vec_add(&centroid, &d);
        vec_scale(&centroid, 0.3333);
        Vec3 e1 = b, e2 = d;
        vec_sub(&e1, &a);
        vec_sub(&e2, &a);
        // The sign of the normal does not matter: the brightness takes the absolute value, and in
        // the depth quotient both terms change sign together.
        vec_cross(&e1, &e2, &s.normal);
        // A triangle without area has no normal and is skipped.
        if (!vec_normalize(&s.normal))
            continue;
        s.plane_d = vec_dot(&s.normal, &a);
        if (s.camera) {
            // In a camera view the direction differs per triangle and is taken from the eye to the
            // centroid.
            s.direction = centroid;
            vec_sub(&s.direction, &s.eye);
            if (!vec_normalize(&s.direction))
                continue;
        }
        double brightness = std::fabs(vec_dot(&s.normal, &s.direction));
        // Triangles seen almost edge-on are left out, which also keeps the divisor of the parallel
        // depth away from 0.
        if (brightness < 0.05)
            continue;
        if (brightness >= 1.0)
            brightness = 0.9999999;
        // The cap just below 1 keeps the index within the ramp: with base 16 and count 32 a
        // brightness of 0.5 gives 32, full brightness 47.
        s.pen = plot_ramp_base + static_cast<int>(plot_ramp_count * brightness);
        const int triple[3] = {0, 1, 2};
        scan_fill_triangles(1, triple, sx, sy);
        // Draws this triangle's runs while its pen is still set.
        flush_runs();
        poll_stop();
    }
    flush_runs();
    // s ends with this call, so the pointer must not outlive it.
    state = nullptr;
    tdraw_set_color(s.win, keep_pen);
    tdraw_set_line_style(s.win, keep_style);
    return 1;
}
