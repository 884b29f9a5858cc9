// The sequence manager's layout and drawing: the rows of bars with their
// keys, the bar scroller, the interval and the current-time cursor on the
// time line, and the small window "Interpol".
#include "modeler/seq/seqman_internal.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "modeler/state/app_state.h"
#include "modeler/views/graph.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

// ---- Layout and drawing ------------------------------------------------------------------

void measure()
{
    // The layout the drawing and the mouse handlers work from is set here, so it must run before
    // them whenever the window changes. From the top down come the bar rows (T to bar_bottom), the
    // band r0 to r1 with the interval and the cursor's head, and the scale band s0 to s1. The two
    // bands are measured upward from the window's lower edge, and the rows get what is left.
    IconWindow* iw = seqman.iw;
    TwinWindow* win = seqman.window;
    int L, T, R, B;
    icw_get_content_rect(iw, &L, &T, &R, &B);
    seqman.L = L, seqman.T = T, seqman.R = R;
    int tw = 0, th = 0;
    tdraw_text_size(win, "TEST", &tw, &th);
    // A third is added to the text size as margin: a text 30 wide and 12 high gives w = 40 and h =
    // 16, and so rows 20 high.
    seqman.w = tw * 4 / 3;
    seqman.h = th * 4 / 3;
    seqman.row_height = seqman.h + 4;
    seqman.bar_left = L + seqman.w + 25;
    int W = win->w, H = win->h;
    seqman.x0 = L + seqman.w + 25 + twin_border(win, 2);
    seqman.x1 = W - 5 - twin_border(win, 3);
    seqman.width = static_cast<float>(seqman.x1 - seqman.x0);
    int hb = twin_border(win, 1) + 2;
    int ww = 0, wh = 0;
    tdraw_text_size(app.main_window ? app.main_window : win, "W", &ww, &wh);
    int hw = wh * 4 / 3;
    // With wh = 12, hw is 16: s0 and s1 lie 37 and 6 above H - hb, so c = 15, r1 = H - hb - 38, r0
    // = H - hb - 53 and bar_bottom = H - hb - 55. c is also the mouse's reach around the cursor in
    // left_down().
    seqman.s0 = H - hb - (2 * hw + 5);
    seqman.s1 = H - hb - 6;
    seqman.c = (seqman.s1 - seqman.s0) / 2;
    seqman.r0 = seqman.s0 - 1 - seqman.c;
    seqman.r1 = seqman.s0 - 1;
    seqman.bar_bottom = seqman.r0 - 2;
    // Only whole rows count: 95 pixels between T and bar_bottom with rows of 20 give 93 / 20 = 4.
    seqman.visible_rows = seqman.row_height > 0 ? (seqman.bar_bottom - T - 2) / seqman.row_height : 0;
    // Keeps the last page full: with 10 bars and 4 visible rows first_visible is at most 6, so a
    // taller window or fewer bars pull the rows down instead of leaving blank ones at the end.
    if (seqman.visible_rows >= seqman.bar_count || seqman.visible_rows <= 0)
        seqman.first_visible = 0;
    else
        seqman.first_visible = std::min(seqman.first_visible, seqman.bar_count - seqman.visible_rows);
}

// Fills the interval in the r band and carries its two ends through the rows as dotted lines; with
// normal set it adds a triangle outside each end. move() calls it without the triangles in
// complement mode, once before and once after the end is changed.
void draw_interval(TwinWindow* win, bool normal)
{
    int xs = seqman_x_of(st().interval_start), xe = seqman_x_of(st().interval_end);
    tdraw_set_clip(win, seqman.x0, seqman.r0, seqman.x1, seqman.r1);
    tdraw_set_color(win, app.colours.green);
    tdraw_fill_rect(win, xs, seqman.r0 + 1, xe, seqman.r1 - 1);
    tdraw_set_clip(win, seqman.x0, seqman.T, seqman.x1, seqman.bar_bottom);
    tdraw_line_dashed(win);  // line style 2, the dotted pen
    for (int k = 0; k < std::max(1, seqman.bar_count); k++) {
        // Rows are counted from the top of the bar area, not from the first bar, so the scroll
        // position does not matter. The first row gets its lines even without bars or when it does
        // not fit; the clip cuts it off.
        int top = seqman.T + 2 + k * seqman.row_height;
        if (k > 0 && top + seqman.row_height > seqman.bar_bottom)
            break;
        tdraw_line(win, xs, top + 2, xs, top + seqman.row_height - 1);
        tdraw_line(win, xe, top + 2, xe, top + seqman.row_height - 1);
    }
    tdraw_line_solid(win);
    if (!normal)
        return;
    // The triangles lie outside the interval with their tips pointing away from it: with c = 15,
    // hc is 7 and the left tip is at xs - 9. The clip is widened past x0 and x1 so that they still
    // show when an end sits at the edge of the time axis.
    int hc = seqman.c / 2, ym = (seqman.r0 + seqman.r1) / 2;
    tdraw_set_clip(win, seqman.L, seqman.r0, seqman.x1 + hc + 4, seqman.r1);
    tdraw_set_color(win, app.colours.white);
    tdraw_line(win, xs - 2, seqman.r0 + 1, xs - 2 - hc, ym);
    tdraw_set_color(win, app.colours.black);
    tdraw_line(win, xs - 2 - hc, ym, xs - 2, seqman.r1 - 1);
    tdraw_line(win, xs - 2, seqman.r1 - 1, xs - 2, seqman.r0 + 1);
    tdraw_set_color(win, app.colours.white);
    tdraw_line(win, xe + 2, seqman.r0 + 1, xe + 2, seqman.r1 - 1);
    tdraw_set_color(win, app.colours.black);
    tdraw_line(win, xe + 2, seqman.r0 + 1, xe + 2 + hc, ym);
    tdraw_line(win, xe + 2 + hc, ym, xe + 2, seqman.r1 - 1);
}

// Writes t into the field left of the time line. It switches to normal mode because the drags call
// it in complement mode, where the fill would invert the old number instead of covering it, and
// then puts the caller's mode back.
void draw_time_label(TwinWindow* win, float t)
{
    int mode = tdraw_get_mode(win);
    tdraw_mode_normal(win);
    tdraw_set_clip(win, seqman.L + 2, seqman.r0, seqman.x0, seqman.r1 + 1);
    tdraw_set_color(win, app.colours.background);
    tdraw_fill_rect(win, seqman.L + 3, seqman.r0 + 2, seqman.L + seqman.w + 18, seqman.r1 - 2);
    char text[32];
    snprintf(text, sizeof text, "%3.2f", static_cast<double>(t));
    tdraw_set_color(win, app.colours.text);
    tdraw_text(win, text, seqman.L + 10, seqman.r1 - 2);
    tdraw_set_mode(win, mode);
}

// The cursor is always drawn in complement mode: drawing it twice erases it.
void draw_cursor(TwinWindow* win)
{
    int mode = tdraw_get_mode(win);
    tdraw_mode_complement(win);
    // The head is a triangle in the r band whose tip points down at the current time, and below
    // the clip change a line runs through the rows. Both depend on the shown range as well as on
    // current_time, so an erasing call needs the same values of both as the call that drew it.
    int xc = seqman_x_of(st().current_time), hc = seqman.c / 2;
    tdraw_set_clip(win, seqman.x0, seqman.r0, seqman.x1, seqman.r1);
    tdraw_set_color(win, app.colours.black);
    tdraw_line(win, xc, seqman.r1 - 1, xc + hc, seqman.r0 + 1);
    tdraw_set_color(win, app.colours.white);
    tdraw_line(win, xc + hc, seqman.r0 + 1, xc - hc, seqman.r0 + 1);
    tdraw_line(win, xc - hc, seqman.r0 + 1, xc, seqman.r1 - 1);
    tdraw_set_clip(win, seqman.x0, seqman.T, seqman.x1, seqman.bar_bottom);
    for (int k = 0; k < std::max(1, seqman.bar_count); k++) {
        int top = seqman.T + 2 + k * seqman.row_height;
        if (k > 0 && top + seqman.row_height > seqman.bar_bottom)
            break;
        tdraw_line(win, xc, top + 2, xc, top + seqman.row_height - 1);
    }
    tdraw_set_mode(win, mode);
    draw_time_label(win, st().current_time);
}

namespace {
int kind_colour(int kind)
{
    switch (kind) {
    case SEG_STEP: return app.colours.red;
    case SEG_BEZIER: return app.colours.green;
    case SEG_SMOOTH: return app.colours.blue;
    default: return app.colours.text;
    }
}

// Shows a sequence by its first track alone: a line per segment in the colour of its kind, a small
// square where each segment starts, and a white mark on the keys. A sequence without keys leaves
// its row empty.
void draw_bar(TwinWindow* win, const SequenceRecord* s, int row)
{
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return;
    int y = row_top(row) + seqman.row_height / 2;
    // Rows scrolled out above the bar area end here; those below it are cut off by the clip.
    if (y < seqman.T)
        return;
    tdraw_set_clip(win, seqman.bar_left, seqman.T, seqman.R, seqman.bar_bottom);
    // Segments follow one another, each starting at the key the one before
    // ends on.
    int first = 0;
    for (int n = trk_segment_count(t0); n > 0 && first < t0->key_count; n--) {
        int last = first, kind = SEG_LINEAR;
        // When the segment cannot be read, the remaining keys are drawn as one. For segments from
        // key 0 to 3 and 3 to 5 the loop visits first = 0 and first = 3, so key 5 gets no square,
        // only its mark.
        if (!trk_segment_info(t0, first, &last, &kind) || last < first)
            last = t0->key_count - 1;
        tdraw_set_color(win, kind_colour(kind));
        int xa = seqman_x_of(t0->times[first]), xb = seqman_x_of(t0->times[last]);
        tdraw_fill_rect(win, xa - 2, y - 2, xa + 2, y + 2);
        tdraw_line(win, xa, y, xb, y);
        // A segment that ends where it starts, as with a single key, would keep the loop in place.
        if (last <= first)
            break;
        first = last;
    }
    std::vector<int32_t> xs, ys;
    // Keys exactly on the edge of the shown range get no mark, since both comparisons are strict.
    for (int k = 0; k < t0->key_count; k++)
        if (t0->times[k] > st().shown_start && t0->times[k] < st().shown_end) {
            xs.push_back(seqman_x_of(t0->times[k]));
            ys.push_back(y);
        }
    tdraw_set_color(win, app.colours.white);
    if (!xs.empty())
        tdraw_mark_points(win, 0, static_cast<int>(xs.size()), xs.data(), ys.data());
}

// The label icons stand at the left of their rows.
void place_labels()
{
    int row = 0;
    icw_freeze(seqman.iw);
    // The list order gives the row number, and bars outside the visible rows are moved as well;
    // the clip in draw_labels() hides them. The label is centred in its row, which is h + 4 high,
    // so it starts 2 below the row's top.
    for (ListNode* n = seqman.bars; n; n = n->next, row++)
        icw_move_icon(seqman.iw, n->data, seqman.L + 5, row_top(row) + (seqman.row_height - seqman.h) / 2);
    icw_thaw(seqman.iw);
}

// The labels are drawn over the label column's box, clipped to it: the
// window draws its icons itself, after the time line (the engine would
// fill the content with the background first).
void draw_labels(TwinWindow* win)
{
    tdraw_set_clip(win, seqman.L, seqman.T, seqman.L + seqman.w + 4, seqman.bar_bottom);
    for (ListNode* n = seqman.bars; n; n = n->next)
        icw_refresh_object(seqman.iw, n->data);
}
}  // namespace

// Works out the scroller from the layout on each call, so that drawing and left_down() agree on
// where the thumb is.
BarScroller bar_scroller(void)
{
    BarScroller b{};
    b.x0 = seqman.L + seqman.w + 7;
    b.x1 = seqman.L + seqman.w + 18;
    b.y0 = seqman.T + 2;
    b.y1 = seqman.bar_bottom - 2;
    const int length = std::max(0, b.y1 - b.y0);
    float f = seqman.bar_count > 0 && seqman.visible_rows < seqman.bar_count
                  ? static_cast<float>(seqman.visible_rows) / static_cast<float>(seqman.bar_count)
                  : 1.0f;
    // The thumb keeps at least a twentieth of the track: on 200 pixels, 5 of 20 bars give a thumb
    // of 50, but 5 of 200 give 10 instead of 5.
    f = std::clamp(f, 0.05f, 1.0f);
    b.thumb = static_cast<int>(static_cast<float>(length) * f);
    b.free = length - b.thumb;
    // The offset spreads the hidden rows over the free part of the track: with 5 of 20 bars
    // visible, free = 150 and first_visible = 3, the position is 3 / 15 and the offset 30. When no
    // bars are hidden it stays 0.
    const int hidden = seqman.bar_count - seqman.visible_rows;
    const float position = hidden > 0 ? static_cast<float>(seqman.first_visible) / static_cast<float>(hidden) : 0.0f;
    b.offset = static_cast<int>(static_cast<float>(b.free) * std::clamp(position, 0.0f, 1.0f));
    return b;
}

namespace {
void draw_bar_scroller(TwinWindow* win)
{
    BarScroller b = bar_scroller();
    if (b.y1 <= b.y0)
        return;
    tdraw_set_clip(win, b.x0, b.y0, b.x1, b.y1);
    tdraw_box(win, b.x0, b.y0, b.x1, b.y1, 1);
    // At the last position offset + thumb equals the track's length, so the box reaches one pixel
    // past y1 and the clip trims it.
    tdraw_box(win, b.x0 + 2, b.y0 + 1 + b.offset, b.x1 - 2, b.y0 + 1 + b.offset + b.thumb, 0);
}

void draw_bars(TwinWindow* win)
{
    draw_bar_scroller(win);
    int row = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, row++) {
        int top = row_top(row);
        tdraw_set_clip(win, seqman.bar_left, seqman.T, seqman.R, seqman.bar_bottom);
        // Rows that start too far down get no separating lines; the first row has them however low
        // the window is.
        if (row == 0 || top + (seqman.row_height - seqman.h) / 2 <= seqman.bar_bottom) {
            tdraw_set_color(win, app.colours.white);
            tdraw_line(win, seqman.bar_left + 2, top + 1, seqman.R - 2, top + 1);
            tdraw_set_color(win, app.colours.black);
            tdraw_line(win, seqman.bar_left + 2, top - 1, seqman.R - 2, top - 1);
        }
        draw_bar(win, SEQ(n->data), row);
    }
}

// The curve graph spans the bar area over the shown time range.
void follow_shown_range(void)
{
    if (!seqman.graph)
        return;
    seqman.graph->x0 = seqman.x0;
    seqman.graph->x1 = seqman.x1;
    seqman.graph->y0 = seqman.T;
    seqman.graph->y1 = seqman.bar_bottom;
    seqman.graph->width = seqman.x1 - seqman.x0;
    seqman.graph->height = seqman.bar_bottom - seqman.T;
    // The values always span -1 to 1; only the time range follows the scrolling.
    graph_set_value_rect(seqman.graph, st().shown_start, -1.0f, st().shown_end, 1.0f);
}
}  // namespace

// "Interpol": the four interpolation kinds (choosing one changes nothing)
// and, below, the two lists of the row ids.
TwinWindow* make_interpol_window(TwinScreen* screen)
{
    static const char* const kinds[4] = {"Linear", "Huepf", "Spline-Approx", "Spline-Interpol"};
    int tw = 0, th = 0;
    // The widest kind name plus two letters sets the width of the cycle gadget, and the lists are
    // half as wide again.
    tdraw_text_size(app.main_window, "Spline-InterpolWW", &tw, &th);
    const int cycle_h = th * 4 / 3, list_w = tw * 3 / 2, list_h = th * 12;
    TwinWindow* w = twin_new_window(
        screen, 0, 0, 2 * list_w + 30, cycle_h + list_h + 40, "Interpol",
        [](TwinWindow* win) { twin_close_window(win); }, nullptr, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    const int x = twin_border(w, 2) + 5, y = twin_border(w, 0) + 5;
    // Either both parts are made or the window is disposed of, so the caller gets a complete
    // window or null.
    if (!tgad_cycle(w, x, y, tw, cycle_h, nullptr, 0, 4, 0, kinds, [](intptr_t, int) {}) ||
        !make_id_lists(w, x, y + cycle_h + 10, list_w, list_h)) {
        twin_dispose_window(w);
        return nullptr;
    }
    return w;
}

// Redraws everything from the current layout and state. Without labels the label column is neither
// cleared nor redrawn, which is enough when only the shown time range moved, as in edge_scroll().
void redraw_content(bool labels)
{
    if (!drawable())
        return;
    TwinWindow* win = seqman.window;
    follow_shown_range();
    if (labels)
        place_labels();
    // Colour, mode and clip are put back at the end, because this can run in the middle of a drag
    // that has the window in complement mode; the drawing itself needs normal mode.
    int colour = tdraw_get_color(win), mode = tdraw_get_mode(win);
    int c0, c1, c2, c3;
    tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    tdraw_mode_normal(win);
    tdraw_set_clip(win, labels ? seqman.L : seqman.bar_left, seqman.T, seqman.R, seqman.s1);
    tdraw_set_color(win, app.colours.background);
    tdraw_fill_rect(win, labels ? seqman.L : seqman.bar_left, seqman.T, seqman.R, seqman.s1);
    // In a window too low for any bar area only the background is filled; left_down() ignores the
    // mouse under the same condition.
    if (seqman.r0 > seqman.T) {
        if (labels)
            tdraw_box(win, seqman.L, seqman.T, seqman.L + seqman.w + 20, seqman.bar_bottom, 0);
        tdraw_box(win, seqman.L + 2, seqman.r0 + 1, seqman.L + seqman.w + 20, seqman.r1 - 1, 1);
        tdraw_box(win, seqman.bar_left, seqman.T, seqman.R, seqman.bar_bottom, 0);
        if (seqman.x1 - seqman.x0 >= 20) {
            tdraw_set_clip(win, seqman.x0, seqman.r0 - 1, seqman.x1, seqman.s1);
            tdraw_set_color(win, app.colours.background);
            tdraw_fill_rect(win, seqman.x0 + 1, seqman.r0, seqman.x1 - 1, seqman.s1 - 1);
            draw_interval(win, true);
            // draw_interval() leaves its own clip behind, so the clip is set again for the scale.
            tdraw_set_clip(win, seqman.x0, seqman.r0 - 1, seqman.x1, seqman.s1);
            graph_draw_x_axis(win, st().shown_start, st().shown_end, seqman.x0, seqman.x1, seqman.s0 + 6, 5,
                              app.colours.black, app.colours.black, app.colours.background);
        }
        // The cursor comes after the fills, which would cover it, and the bars are drawn on top of
        // it.
        draw_cursor(win);
        draw_bars(win);
        if (labels)
            draw_labels(win);
    }
    tdraw_set_clip(win, c0, c1, c2, c3);
    tdraw_set_color(win, colour);
    tdraw_set_mode(win, mode);
}

int pre_draw(IconWindow*, int, int, int, int)
{
    // The layout has to be measured first, as redraw_content() only reads it.
    measure();
    redraw_content(true);
    return 0;  // the labels are drawn with the time line
}

void arrange(IconWindow*, int, int, int, int)
{
    // The layout is measured even when nothing can be drawn now, so that it fits the window later.
    measure();
    if (drawable())
        redraw_content(true);
}
