// Curve graphs: value mapping, tick spacing and axes.
#include "modeler/views/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

// Powers of ten from -10 to 10, the exponent e at index e + 10. Valid only after
// graph_init_tables, which graph_decade calls.
float graph_pow10[21];
// Also the mark that the tables are filled: 0 means not yet.
double graph_ln10 = 0.0;

namespace {

// Most grid lines one walk collects before drawing them.
constexpr int GRID_BATCH = 195;
constexpr int AXIS_LINES = 200;
// A walk never takes more ticks than this (a step too small for its range).
constexpr int MAX_TICKS = 10000;

double trunc_d(double v) { return std::trunc(v); }

// Digits and decimals of the labels of step, first and last tick.
void measure(const GraphTicks& t, int* width, int* decimals)
{
    // The largest width and the largest number of decimals are taken separately, so one format
    // fits all three values. A width of 3 and 2 decimals make a label width of 3 + 2 + 1 = 6, the
    // 1 being the decimal point.
    int w = 0, d = 0;
    for (double v : {t.step, t.first, t.last}) {
        int vw, vd;
        tgad_float_width_prec(v, &vw, &vd);
        w = std::max(w, vw);
        d = std::max(d, vd);
    }
    *width = w + d + (d > 0 ? 1 : 0);
    *decimals = d;
}

// First and last tick and their count for the range and a positive step.
void place(GraphTicks& t, double lo, double hi, double bias)
{
    // For 12 to 47 with step 10 and bias 1, first is (1 + 1) * 10 = 20, last (4 + 1) * 10 = 50 and
    // count 4. last may lie past hi; walk stops before it. The 0.0001 lets a quotient that
    // rounding left just below a whole number count as that number.
    t.first = (trunc_d(lo / t.step + 0.0001) + bias) * t.step;
    t.last = (trunc_d(hi / t.step) + 1) * t.step;
    t.count = static_cast<int>(std::fabs(t.last - t.first) / t.step) + 1;
}

int no_ticks(GraphTicks* out)
{
    *out = GraphTicks{};
    return 0;
}

// A tick walk: calls fn(v) from the first tick by the step while v does not
// pass the end in the step's direction.
template <typename Fn>
void walk(const GraphTicks& t, double end, Fn fn)
{
    // A zero step would never reach the end, and the empty ticks of no_ticks have nothing to walk.
    if (t.count <= 0 || t.step == 0.0 || !std::isfinite(t.step))
        return;
    double v = t.first;
    // MAX_TICKS also ends a walk whose step is so small that adding it no longer changes v.
    for (int k = 0; k < MAX_TICKS; k++, v += t.step) {
        if (t.step > 0 ? v > end : v < end)
            break;
        fn(v);
    }
}

void format_label(char* buf, size_t size, const GraphTicks& t, double v)
{
    // The first number is only a minimum field width: shorter values are padded with blanks on the
    // left, longer ones are not cut.
    std::snprintf(buf, size, "%*.*f", t.label_width - t.decimals, t.decimals, v);
}

struct ClipState {
    int x0, y0, x1, y1, colour, style;
};

// Takes clip, colour and line style together; restore puts them back, so drawing an axis leaves
// the window's settings as they were.
ClipState save(TwinWindow* win)
{
    ClipState s{};
    tdraw_get_clip(win, &s.x0, &s.y0, &s.x1, &s.y1);
    s.colour = tdraw_get_color(win);
    s.style = tdraw_get_line_style(win);
    return s;
}

void restore(TwinWindow* win, const ClipState& s)
{
    tdraw_set_clip(win, s.x0, s.y0, s.x1, s.y1);
    tdraw_set_color(win, s.colour);
    tdraw_set_line_style(win, s.style);
}

// Grid lines collected and drawn as segments.
struct GridLines {
    // The owner has to call flush after the last add, or the lines of an unfinished batch are
    // never drawn.
    TwinWindow* win;
    int colour, style;
    // One element more than GRID_BATCH, because add flushes only once n exceeds it: the 196th line
    // still needs a place.
    int32_t x0[GRID_BATCH + 1], y0[GRID_BATCH + 1], x1[GRID_BATCH + 1], y1[GRID_BATCH + 1];
    int n = 0;
    void add(int a, int b, int c, int d)
    {
        x0[n] = a, y0[n] = b, x1[n] = c, y1[n] = d;
        if (++n > GRID_BATCH)
            flush();
    }
    void flush()
    {
        if (n == 0)
            return;
        // Set at every flush, since the labels drawn between two add calls change the window's
        // colour.
        tdraw_set_color(win, colour);
        tdraw_set_line_style(win, style);
        tdraw_segments(win, n, x0, y0, x1, y1);
        n = 0;
    }
};

// The tick walk of a horizontal axis over x0..x1, ticks from top + 1 to
// bottom - 1; labels (when label_colour is not -1) at (x + 2, bottom - 3)
// on boxes, grid lines (when grid) in the grid colour.
void x_walk(TwinWindow* win, double lo, double hi, int x0, int x1, int top, int bottom, int label_colour,
            int grid_colour, int box_colour, bool grid)
{
    const int cw = tdraw_font_width(win), ch = tdraw_font_height(win);
    // hi == lo would divide by zero below, and a width of four characters or less has no room for
    // labels.
    if (cw <= 0 || x1 - x0 <= 4 * cw || hi == lo)
        return;
    GraphTicks t;
    double step = 0;
    if (!graph_ticks_horizontal(lo, hi, (x1 - x0) / cw, 0, &step, &t))
        return;
    const int label_px = t.label_width * cw;
    // Far enough to the left of x0 that the first tick always passes the distance test.
    int prev = x0 - 2 * label_px - 10;
    static int32_t lines[AXIS_LINES];
    int n = 0;
    walk(t, hi, [&](double v) {
        // Adding 0.5 before truncating rounds to the nearest pixel: 0.25 of a 0 to 1 range over
        // 202 pixels is 50.5, which gives 51.
        int x = x0 + static_cast<int>(trunc_d((v - lo) * (x1 - x0) / (hi - lo) + 0.5));
        // A tick closer to the last kept one than a label's width is dropped altogether, line and
        // label. The test does not depend on whether labels are drawn, so the two passes of
        // graph_draw_x_axis keep the same ticks.
        if (x + 2 - prev < label_px)
            return;
        prev = x + 2;
        if (label_colour != -1) {
            char label[64];
            format_label(label, sizeof label, t, v);
            tdraw_set_color(win, box_colour);
            tdraw_fill_rect(win, x + 2, bottom - 3 - ch, x + 2 + label_px, bottom - 3);
            tdraw_set_color(win, label_colour);
            tdraw_text(win, label, x + 2, bottom - 3);
        }
        // Ticks beyond AXIS_LINES keep their label but get no line. The array is static, so its
        // contents hold only until the next call.
        if (n < AXIS_LINES)
            lines[n++] = x;
    });
    if (!grid)
        return;
    tdraw_set_color(win, grid_colour);
    tdraw_line_solid(win);
    for (int k = 0; k < n; k++)
        tdraw_line(win, lines[k], top + 1, lines[k], bottom - 1);
}

}  // namespace

void graph_init_tables(void)
{
    if (graph_ln10 != 0.0)
        return;
    for (int e = -10; e <= 10; e++)
        graph_pow10[e + 10] = static_cast<float>(std::pow(10.0, e));
    // Set last, because a value other than 0 makes later calls return at once and must mean that
    // the powers are there.
    graph_ln10 = std::log(10.0);
}

int graph_decade(double m)
{
    graph_init_tables();
    if (!(m > 0.0) || !std::isfinite(m))
        return 0;
    // Truncation goes towards zero, so below 1 one more is taken off: 250 has a logarithm of about
    // 2.4 and gives 2, while 0.05 has about -1.3, is cut to -1 and gives -2.
    int e = static_cast<int>(trunc_d(std::log(m) / graph_ln10));
    if (m < 1.0)
        e--;
    // Keeps the result within graph_pow10, whose index is the decade plus 10.
    return std::clamp(e, -10, 10);
}

// The caller owns the mapping and gives it back with graph_free. Null means no memory. Without a
// window colours and character size keep their initial values. The value range starts as 0 to 1 in
// both directions.
GraphMapping* graph_new(TwinWindow* window, int x0, int y0, int x1, int y1, intptr_t owner)
{
    GraphMapping* g = new (std::nothrow) GraphMapping{};
    if (!g)
        return nullptr;
    g->window = window;
    g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
    g->width = x1 - x0, g->height = y1 - y0;
    g->owner = owner;
    g->line_style = TDRAW_LINE_DOTTED;
    if (window) {
        g->white = tdraw_white_color(window);
        g->background = tdraw_background_color(window);
        g->text = tdraw_text_color(window);
        g->black = tdraw_black_color(window);
        g->line = g->black;
        g->char_width = tdraw_font_width(window);
        g->char_height = tdraw_font_height(window);
    }
    graph_set_value_rect(g, 0.0f, 0.0f, 1.0f, 1.0f);
    return g;
}

void graph_free(GraphMapping* g)
{
    if (!g)
        return;
    // The items' data goes with the list, so no item may be used after this call.
    list_free_with_data(g->items);
    delete g;
}

void graph_remove_item(GraphMapping* g, intptr_t id)
{
    for (ListNode* n = g->items; n; n = n->next) {
        intptr_t* item = reinterpret_cast<intptr_t*>(n->data);
        // The first intptr_t of an item is its id; only the first match is removed. The item is
        // given to std::free, so it must come from malloc.
        if (item && item[0] == id) {
            list_remove(&g->items, n->data);
            std::free(item);
            g->item_count--;
            // Leaves at once, because the loop must not step on from a node that list_remove has
            // taken out.
            return;
        }
    }
}

// A value of -1 leaves the field as it is, so a caller can change one colour alone.
void graph_set_colours(GraphMapping* g, int white, int background, int text, int black, int line, int line_style)
{
    int32_t* fields[6] = {&g->white, &g->background, &g->text, &g->black, &g->line, &g->line_style};
    const int values[6] = {white, background, text, black, line, line_style};
    for (int k = 0; k < 6; k++)
        if (values[k] != -1)
            *fields[k] = values[k];
}

void graph_set_value_rect(GraphMapping* g, float vx0, float vy0, float vx1, float vy1)
{
    g->vx0 = vx0, g->vx1 = vx1, g->vx_span = vx1 - vx0;
    g->vy0 = vy0, g->vy1 = vy1, g->vy_span = vy1 - vy0;
}

// A rectangle or value range of no extent maps everything to its start.
double graph_x_to_value(const GraphMapping* g, int x)
{
    if (g->x1 == g->x0)
        return g->vx0;
    // With x from 100 to 300 and values 0 to 1, x = 150 gives 50 * 1 / 200 = 0.25. Points outside
    // the rectangle are extrapolated, not clamped.
    return static_cast<double>(x - g->x0) * (g->vx1 - g->vx0) / (g->x1 - g->x0) + g->vx0;
}

double graph_y_to_value(const GraphMapping* g, int y)
{
    if (g->y1 == g->y0)
        return g->vy0;
    // Window y grows downwards, so the value is measured up from the lower edge y1, where it is
    // vy0.
    return static_cast<double>(g->y1 - y) * (g->vy1 - g->vy0) / (g->y1 - g->y0) + g->vy0;
}

int graph_value_to_x(const GraphMapping* g, double v)
{
    if (g->vx1 == g->vx0)
        return g->x0;
    // The reverse of graph_x_to_value, rounded to whole pixels: 0.25 in 0 to 1 over x 100 to 300
    // gives 150.
    return g->x0 + static_cast<int>(trunc_d((v - g->vx0) * (g->x1 - g->x0) / (g->vx1 - g->vx0) + 0.5));
}

int graph_value_to_y(const GraphMapping* g, double v)
{
    if (g->vy1 == g->vy0)
        return g->y1;
    return g->y1 - static_cast<int>(trunc_d((v - g->vy0) * (g->y1 - g->y0) / (g->vy1 - g->vy0) + 0.5));
}

namespace {

// The spacing loop of both axes over the range r = hi - lo: decide answers 2
// to double the step, 1 to halve it and 0 to keep it; the labels are measured
// in every pass (horizontal) or once at the end (vertical).
template <typename Decide>
int spacing(double lo, double hi, double r, int fixed, double* step, GraphTicks* out, bool measure_each, Decide decide)
{
    const double sign = r > 0 ? 1.0 : -1.0;
    // Truncation pulls the first tick towards zero. Where the range runs away from zero that would
    // put it before lo, so it is moved on by one step in that direction; otherwise it already lies
    // on the range's side.
    const double bias = (r > 0 && lo > 0) ? 1.0 : ((r <= 0 && lo < 0) ? -1.0 : 0.0);
    GraphTicks t{};
    // The search starts at the power of ten of the range, 100 for a range of 250. A fixed step is
    // used by its size alone; its sign comes from the range.
    t.step = fixed ? std::fabs(*step) : graph_pow10[graph_decade(std::fabs(r)) + 10];
    // The limit ends the search even when decide never answers 0; the ticks of the last pass are
    // then used.
    for (int pass = 1; pass <= 64; pass++) {
        place(t, lo, hi, bias);
        if (measure_each)
            measure(t, &t.label_width, &t.decimals);
        // A fixed step is placed and measured once and never adjusted.
        if (fixed)
            break;
        const int d = decide(t, pass);
        if (d == 0)
            break;
        t.step = d == 2 ? t.step * 2 : t.step / 2;
    }
    if (!measure_each)
        measure(t, &t.label_width, &t.decimals);
    // The sign is put on last, because place needs a positive step, while walk reads the direction
    // from it. For a range running downwards the step is returned negative.
    t.step *= sign;
    *step = t.step;
    *out = t;
    return 1;
}

}  // namespace

// room is counted in characters. An empty or infinite range, or a fixed step of 0, gives 0 and
// cleared ticks. step is written on success, and read only when fixed.
int graph_ticks_horizontal(double lo, double hi, int room, int fixed, double* step, GraphTicks* out)
{
    const double r = hi - lo;
    if (r == 0.0 || !std::isfinite(r) || (fixed && !(*step != 0.0)))
        return no_ticks(out);
    return spacing(lo, hi, r, fixed, step, out, true, [room](const GraphTicks& t, int pass) {
        // Each label takes one blank more than its width. With labels 3 wide and a room of 40,
        // eleven ticks need 44 and the step doubles; six need 24, and since twice that no longer
        // fits, the step stays.
        const long need = static_cast<long>(t.label_width + 1) * t.count;
        if (need > room)
            return 2;
        // From pass 6 on the step is not halved any more, which ends a to and fro between halving
        // and doubling. Doubling remains possible.
        return (2 * need > room || pass >= 6) ? 0 : 1;
    });
}

int graph_ticks_vertical(double lo, double hi, int lines, int fixed, double* step, GraphTicks* out)
{
    double r = hi - lo;
    if (!std::isfinite(r) || (fixed && !(*step != 0.0)))
        return no_ticks(out);
    // A flat range still gets ticks here, unlike in the horizontal case: the step is chosen as if
    // the range were 0.00001 wide.
    if (r == 0.0)
        r = 0.00001;
    return spacing(lo, hi, r, fixed, step, out, false, [lines](const GraphTicks& t, int pass) {
        if (t.count > lines)
            return 2;
        // Keeps the count between a third of the rows and all of them: with 10 rows 4 to 10 ticks
        // are accepted, 3 halve the step and 11 double it.
        return (3 * t.count >= lines || pass >= 6) ? 0 : 1;
    });
}

void graph_draw_x_axis(TwinWindow* win, double lo, double hi, int x0, int x1, int y, int h, int label_colour,
                       int grid_colour, int box_colour)
{
    if (!win)
        return;
    const ClipState keep = save(win);
    // The lines are clipped to the plot. The labels lie below the axis, so the second walk needs a
    // clip that is taller by one label line.
    tdraw_set_clip(win, x0, y - h, x1, y + 1);
    tdraw_set_color(win, grid_colour);
    tdraw_line_solid(win);
    tdraw_line(win, x0, y, x1, y);
    // A label colour of -1 makes this walk draw lines only; the second one draws labels only. The
    // bottom y + 1 lets the grid lines end exactly on the axis at y.
    x_walk(win, lo, hi, x0, x1, y - h, y + 1, -1, grid_colour, box_colour, true);
    if (label_colour != -1) {
        const int label_h = tdraw_font_height(win) * 4 / 3 + 4;
        tdraw_set_clip(win, x0, y - h, x1, y + 1 + label_h);
        x_walk(win, lo, hi, x0, x1, y - h, y + 1 + label_h, label_colour, grid_colour, box_colour, false);
    }
    restore(win, keep);
}

void graph_draw_grid(TwinWindow* win, double x_lo, double y_lo, double x_hi, double y_hi, int x0, int y0, int x1,
                     int y1, int, int x_labels, int y_labels, int label_colour, int grid_colour, int box_colour,
                     int fixed, double* x_step, double* y_step)
{
    if (!win)
        return;
    const int cw = tdraw_font_width(win), ch = tdraw_font_height(win);
    const int W = x1 - x0, H = std::abs(y0 - y1);
    // At least two label lines have to fit into the height, otherwise nothing is drawn and the
    // steps stay untouched.
    if (cw <= 0 || ch <= 0 || H < 2 * (ch * 4 / 3))
        return;
    GraphTicks tx, ty;
    double xs = x_step ? *x_step : 0.0, ys = y_step ? *y_step : 0.0;
    bool have_x = x_hi != x_lo && graph_ticks_horizontal(x_lo, x_hi, std::abs(W) / cw, fixed, &xs, &tx);
    bool have_y = y_hi != y_lo && graph_ticks_vertical(y_lo, y_hi, H / ch, fixed, &ys, &ty);
    // The step used goes back to the caller only where ticks were made. Passed in again with fixed
    // set, it keeps the spacing from one call to the next.
    if (x_step && have_x)
        *x_step = xs;
    if (y_step && have_y)
        *y_step = ys;

    const ClipState keep = save(win);
    GridLines* lines = new (std::nothrow) GridLines{};
    if (!lines)
        return;
    lines->win = win;
    lines->colour = grid_colour;
    lines->style = TDRAW_LINE_SOLID;
    tdraw_set_clip(win, x0, y0, x1, y1);
    tdraw_set_color(win, grid_colour);
    tdraw_line_solid(win);
    char label[64];
    if (have_x) {
        int x_label_px = 0, h = 0;
        // The low end of the range is formatted only to get the pixel width and height that all
        // label boxes of this axis use.
        format_label(label, sizeof label, tx, x_lo);
        tdraw_text_size(win, label, &x_label_px, &h);
        // One pixel inside the frame, so that neither lines nor label boxes draw over it.
        tdraw_set_clip(win, x0 + 1, y0 + 1, x1 - 1, y1 - 1);
        const double span = x_hi - x_lo;
        int p = static_cast<int>(trunc_d(trunc_d((tx.first - tx.step - x_lo) * W) / span)) - h;
        walk(tx, x_hi, [&](double v) {
            int x = static_cast<int>(trunc_d(trunc_d((v - x_lo) * W) / span + x0));
            int lx = x + cw;
            // Only the label is dropped when it comes too close to the last one; the grid line
            // below is added for every tick, unlike in x_walk.
            if (std::abs(lx - p) >= cw * tx.label_width) {
                if (x_labels) {
                    format_label(label, sizeof label, tx, v);
                    tdraw_set_color(win, box_colour);
                    tdraw_fill_rect(win, lx, y1 - 3 - h, lx + x_label_px, y1 - 3);
                    tdraw_set_color(win, label_colour);
                    tdraw_text(win, label, lx, y1 - 3);
                }
                // Moved on even when labels are switched off, and only for a tick that had room,
                // so the distance is measured from the last place a label could take.
                p = lx;
            }
            lines->add(x, y0 + 1, x, y1 - 1);
        });
        lines->flush();
    }
    if (have_y) {
        int y_label_px = 0, h = 0;
        format_label(label, sizeof label, ty, y_lo);
        tdraw_text_size(win, label, &y_label_px, &h);
        tdraw_set_clip(win, x0 + 1, y0, x1 - 1, y1);
        const double span = y_hi - y_lo;
        // Starts one step below the first tick and a character height further down, so the first
        // tick always has room for its label.
        int q = y1 - static_cast<int>(trunc_d((ty.first - ty.step - y_lo) / span * H)) + ch;
        walk(ty, y_hi, [&](double v) {
            // y is measured up from y1, so rising values move up the window.
            int y = y1 - static_cast<int>(trunc_d((v - y_lo) / span * H));
            if (std::abs(q - y) >= ch) {
                if (y_labels) {
                    format_label(label, sizeof label, ty, v);
                    tdraw_set_color(win, box_colour);
                    tdraw_fill_rect(win, x0 + cw, y - ch, x0 + cw + y_label_px, y);
                    tdraw_set_color(win, label_colour);
                    tdraw_text(win, label, x0 + cw, y);
                }
                q = y;
            }
            lines->add(x0, y, x1 - 1, y);
        });
        // Draws what the last unfinished batch still holds; it must come before lines is deleted
        // and before restore resets clip and colour.
        lines->flush();
    }
    delete lines;
    restore(win, keep);
}
