// The sequence manager window: bars, time line, tool buttons, drags and keys.
#include "modeler/seq/seqman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "modeler/render/busy.h"
#include "animation/seq_path.h"
#include "base/frame.h"
#include "objects/classes.h"
#include "objects/geo_objekt.h"
#include "objects/pkl.h"
#include "objects/qvl_objekt.h"
#include "objects/services.h"
#include "modeler/render/player.h"
#include "pictures/anim.h"
#include "platform/presenter.h"
#include "pictures/show/anim_play.h"
#include "modeler/app/app.h"
#include "modeler/views/dm.h"
#include "modeler/views/graph.h"
#include "modeler/managers/managers.h"
#include "modeler/help/help.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

SequenceManagerWindow seqman = {};

namespace {

SequenceRecord* SEQ(intptr_t d) { return reinterpret_cast<SequenceRecord*>(d); }
intptr_t word(const SequenceRecord* s) { return reinterpret_cast<intptr_t>(s); }
SequenceManagerState& st() { return seq_state; }

bool drawable()
{
    IconWindow* iw = seqman.iw;
    return iw && iw->open && !iw->frozen && seqman.window && seqman.window->open && seqman.window->data;
}

bool refuse_while_animating()
{
    if (!anim_running)
        return false;
    app_notice("Nicht erlaubt, wenn eine Animation laeuft");
    return true;
}

Track* track0(const SequenceRecord* s) { return s && s->tracks ? trkset_get_track(s->tracks, 0) : nullptr; }

int row_of(const SequenceRecord* s)
{
    int i = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, i++)
        if (SEQ(n->data) == s)
            return i;
    return -1;
}

void renumber()
{
    int i = 0;
    seqman.bar_count = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, i++) {
        SEQ(n->data)->row = i;
        seqman.bar_count++;
    }
}

int row_top(int row) { return seqman.T + 2 - seqman.row_height * seqman.first_visible + row * seqman.row_height; }

// ---- Layout and drawing ------------------------------------------------------------------

void measure()
{
    IconWindow* iw = seqman.iw;
    TwinWindow* win = seqman.window;
    int L, T, R, B;
    icw_get_content_rect(iw, &L, &T, &R, &B);
    seqman.L = L, seqman.T = T, seqman.R = R;
    int tw = 0, th = 0;
    tdraw_text_size(win, "TEST", &tw, &th);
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
    seqman.s0 = H - hb - (2 * hw + 5);
    seqman.s1 = H - hb - 6;
    seqman.c = (seqman.s1 - seqman.s0) / 2;
    seqman.r0 = seqman.s0 - 1 - seqman.c;
    seqman.r1 = seqman.s0 - 1;
    seqman.bar_bottom = seqman.r0 - 2;
    seqman.visible_rows = seqman.row_height > 0 ? (seqman.bar_bottom - T - 2) / seqman.row_height : 0;
    if (seqman.visible_rows >= seqman.bar_count || seqman.visible_rows <= 0)
        seqman.first_visible = 0;
    else
        seqman.first_visible = std::min(seqman.first_visible, seqman.bar_count - seqman.visible_rows);
}

void draw_interval(TwinWindow* win, bool normal)
{
    int xs = seqman_x_of(st().interval_start), xe = seqman_x_of(st().interval_end);
    tdraw_set_clip(win, seqman.x0, seqman.r0, seqman.x1, seqman.r1);
    tdraw_set_color(win, app.colours.green);
    tdraw_fill_rect(win, xs, seqman.r0 + 1, xe, seqman.r1 - 1);
    tdraw_set_clip(win, seqman.x0, seqman.T, seqman.x1, seqman.bar_bottom);
    tdraw_line_dotted(win);
    for (int k = 0; k < std::max(1, seqman.bar_count); k++) {
        int top = seqman.T + 2 + k * seqman.row_height;
        if (k > 0 && top + seqman.row_height > seqman.bar_bottom)
            break;
        tdraw_line(win, xs, top + 2, xs, top + seqman.row_height - 1);
        tdraw_line(win, xe, top + 2, xe, top + seqman.row_height - 1);
    }
    tdraw_line_solid(win);
    if (!normal)
        return;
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

int kind_colour(int kind)
{
    switch (kind) {
    case SEG_STEP: return app.colours.red;
    case SEG_BEZIER: return app.colours.green;
    case SEG_SMOOTH: return app.colours.blue;
    default: return app.colours.text;
    }
}

void draw_bar(TwinWindow* win, const SequenceRecord* s, int row)
{
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return;
    int y = row_top(row) + seqman.row_height / 2;
    if (y < seqman.T)
        return;
    tdraw_set_clip(win, seqman.bar_left, seqman.T, seqman.R, seqman.bar_bottom);
    int first = 0;
    while (first < t0->key_count) {
        int last = first, kind = SEG_LINEAR;
        if (!trk_segment_info(t0, first, &last, &kind) || last < first)
            last = t0->key_count - 1;
        tdraw_set_color(win, kind_colour(kind));
        int xa = seqman_x_of(t0->times[first]), xb = seqman_x_of(t0->times[last]);
        tdraw_fill_rect(win, xa - 2, y - 2, xa + 2, y + 2);
        tdraw_line(win, xa, y, xb, y);
        if (last <= first)
            break;
        first = last;
        if (first == t0->key_count - 1)
            break;
    }
    std::vector<int32_t> xs, ys;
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
    for (ListNode* n = seqman.bars; n; n = n->next, row++)
        icw_move_icon(seqman.iw, n->data, seqman.L + 5, row_top(row) + (seqman.row_height - seqman.h) / 2);
    icw_thaw(seqman.iw);
}

// The bar scroller's track: from L + w + 7 to L + w + 18 across, T + 2 to
// the bar-area bottom - 2 along; the thumb is the visible share of the bars.
struct BarScroller {
    int x0, y0, x1, y1, thumb, free, offset;
};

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
    f = std::clamp(f, 0.05f, 1.0f);
    b.thumb = static_cast<int>(static_cast<float>(length) * f);
    b.free = length - b.thumb;
    const int hidden = seqman.bar_count - seqman.visible_rows;
    const float position = hidden > 0 ? static_cast<float>(seqman.first_visible) / static_cast<float>(hidden) : 0.0f;
    b.offset = static_cast<int>(static_cast<float>(b.free) * std::clamp(position, 0.0f, 1.0f));
    return b;
}

void draw_bar_scroller(TwinWindow* win)
{
    BarScroller b = bar_scroller();
    if (b.y1 <= b.y0)
        return;
    tdraw_set_clip(win, b.x0, b.y0, b.x1, b.y1);
    tdraw_box(win, b.x0, b.y0, b.x1, b.y1, 1);
    tdraw_box(win, b.x0 + 2, b.y0 + 1 + b.offset, b.x1 - 2, b.y0 + 1 + b.offset + b.thumb, 0);
}

void draw_bars(TwinWindow* win)
{
    draw_bar_scroller(win);
    int row = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, row++) {
        int top = row_top(row);
        tdraw_set_clip(win, seqman.bar_left, seqman.T, seqman.R, seqman.bar_bottom);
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
    graph_set_value_rect(seqman.graph, st().shown_start, -1.0f, st().shown_end, 1.0f);
}

// "Interpol": the four interpolation kinds; choosing one changes nothing.
TwinWindow* make_interpol_window(TwinScreen* screen)
{
    static const char* const kinds[4] = {"Linear", "Huepf", "Spline-Approx", "Spline-Interpol"};
    int tw = 0, th = 0;
    tdraw_text_size(app.main_window, "Spline-InterpolWW", &tw, &th);
    TwinWindow* w = twin_new_window(
        screen, 0, 0, tw + 20, th * 4 / 3 + 30, "Interpol", [](TwinWindow* win) { twin_close_window(win); }, nullptr,
        TWIN_MOVABLE);
    if (!w)
        return nullptr;
    if (!tgad_cycle(w, twin_border(w, 2) + 5, twin_border(w, 0) + 5, tw, th * 4 / 3, nullptr, 0, 4, 0, kinds,
                    [](intptr_t, int) {})) {
        twin_dispose_window(w);
        return nullptr;
    }
    return w;
}

void redraw_content(bool labels)
{
    if (!drawable())
        return;
    TwinWindow* win = seqman.window;
    follow_shown_range();
    if (labels)
        place_labels();
    int colour = tdraw_get_color(win), mode = tdraw_get_mode(win);
    int c0, c1, c2, c3;
    tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    tdraw_mode_normal(win);
    tdraw_set_clip(win, labels ? seqman.L : seqman.bar_left, seqman.T, seqman.R, seqman.s1);
    tdraw_set_color(win, app.colours.background);
    tdraw_fill_rect(win, labels ? seqman.L : seqman.bar_left, seqman.T, seqman.R, seqman.s1);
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
            tdraw_set_clip(win, seqman.x0, seqman.r0 - 1, seqman.x1, seqman.s1);
            graph_draw_x_axis(win, st().shown_start, st().shown_end, seqman.x0, seqman.x1, seqman.s0 + 6, 5,
                              app.colours.black, app.colours.black, app.colours.background);
        }
        draw_cursor(win);
        draw_bars(win);
    }
    tdraw_set_clip(win, c0, c1, c2, c3);
    tdraw_set_color(win, colour);
    tdraw_set_mode(win, mode);
}

int pre_draw(IconWindow*, int, int, int, int)
{
    measure();
    redraw_content(true);
    return 1;  // the engine draws the bar labels on top
}

void arrange(IconWindow*, int, int, int, int)
{
    measure();
    if (drawable())
        redraw_content(true);
}

// ---- Recording and deleting keys --------------------------------------------------------

void unwrap_angles(SequenceRecord* s)
{
    if (!s->object || !obj_is_a(s->object, CLS_GEO_OBJEKT) || s->track_count < 6)
        return;
    Track* t3 = trkset_get_track(s->tracks, 3);
    if (!t3 || t3->key_count < 2)
        return;
    for (int i = 3; i <= 5; i++) {
        Track* t = trkset_get_track(s->tracks, i);
        if (!t)
            continue;
        for (int k = 1; k < t->key_count; k++)
            t->values[k] = static_cast<float>(t->values[k - 1] + frame_angle_diff(t->values[k - 1], t->values[k]));
    }
}

void record_keys(const std::vector<SequenceRecord*>& seqs)
{
    if (refuse_while_animating())
        return;
    for (SequenceRecord* s : seqs) {
        if (!s->object || s->track_count <= 0)
            continue;
        std::vector<float> v(static_cast<size_t>(s->track_count), 0.0f);
        int props = obj_prop_count(s->object);
        obj_prop_write(s->object, std::min(props, s->track_count), 0, v.data());
        trkset_insert_keys(s->tracks, st().current_time, v.data());
    }
    for (SequenceRecord* s : seqs) {
        unwrap_angles(s);
        if (s->path) {
            svc_wait_cursor(1);
            seqpf_times_changed(GEO(s->path));
            svc_wait_cursor(0);
        }
    }
    st().current_time += (st().shown_end - st().shown_start) * 0.1f;
    seqman_redraw();
}

std::vector<SequenceRecord*> selected_sequences()
{
    std::vector<SequenceRecord*> out;
    for (ListNode* n = seqman.bars; n; n = n->next)
        if (SEQ(n->data)->select_mark)
            out.push_back(SEQ(n->data));
    return out;
}

void delete_key_all_tracks(SequenceRecord* s, int key)
{
    for (int i = 0; i < s->track_count; i++)
        trk_delete_key(trkset_get_track(s->tracks, i), key);
    if (s->path)
        seqpf_times_changed(GEO(s->path));
}

// The key of the bar nearest to the time, or -1.
int nearest_key(const SequenceRecord* s, float t)
{
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return -1;
    return trk_nearest_key(t0, t);
}

// The key of the bar under the time at x, only when its marker lies there.
int key_under(const SequenceRecord* s, int x)
{
    int k = nearest_key(s, seqman_time_of(x));
    if (k < 0)
        return -1;
    return std::abs(seqman_x_of(track0(s)->times[k]) - x) <= 2 ? k : -1;
}

void after_edit()
{
    seqman_redraw();
    svc_dm_redraw();
}

// ---- Tool buttons -------------------------------------------------------------------------

TwinWindow* notice_window() { return app.main_window ? app.main_window : seqman.window; }

void info_click() { help_show(notice_window(), "SEQBENCH"); }

void info_drop(intptr_t d)
{
    SequenceRecord* s = SEQ(d);
    char text[512];
    char obj[OBJ_NAME_LEN] = "";
    if (s->object)
        obj_get_name(s->object, obj);
    const Track* t0 = track0(s);
    uint32_t rule = t0 ? trk_get_flags(t0) : 0;
    const char* r = "undefiniert\n";
    if (rule == TRK_HOLD || rule == TRK_CONSTANT)
        r = "Konstant\n";
    else if (rule == TRK_LINEAR)
        r = "Linear\n";
    else if (rule == TRK_CYCLIC)
        r = "Zyklisch\n";
    else if (rule == TRK_PENDULUM)
        r = "Pendel\n";
    else if (rule == TRK_CYCLIC_OFFSET)
        r = "Zyklisch mit Addition\n";
    int n = snprintf(text, sizeof text, "Sequenz %s\n->Objekt %s\nInterpolation ausserhalb des Bereichs:\n%s", s->name,
                     obj, r);
    if ((s->flags & SEQ_AIM) && s->target && n > 0 && n < static_cast<int>(sizeof text)) {
        char target[OBJ_NAME_LEN] = "";
        obj_get_name(s->target, target);
        n += snprintf(text + n, sizeof text - static_cast<size_t>(n), "Zielt auf %s\n", target);
    }
    if ((s->flags & SEQ_FOLLOW_PATH) && n > 0 && n < static_cast<int>(sizeof text))
        snprintf(text + n, sizeof text - static_cast<size_t>(n), "Bahnrichtungs-Interpolation");
    help_show_text(notice_window(), text);
}

void edit_click() { app_notice("Schieben Sie das -Edit- Tool auf ein Objekt"); }

void edit_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    static const char* const labels[] = {"Konstant", "Linear", "Zyklisch", "Zyklisch1", "Pendel"};
    static const uint32_t flags[] = {TRK_HOLD, TRK_LINEAR, TRK_CYCLIC, TRK_CYCLIC_OFFSET, TRK_PENDULUM};
    int index = 0;
    if (!gui_popup_choice(seqman.window, "Flags", 5, labels, &index, 0) || index < 0 || index > 4)
        return;
    SequenceRecord* s = SEQ(d);
    for (int i = 0; i < s->track_count; i++)
        trk_set_flags(trkset_get_track(s->tracks, i), flags[index]);
    after_edit();
}

void edit_at(int x, int y)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = seqman_bar_at(y);
    if (!s)
        return;
    static const char* const labels[] = {"Linear", "Huepf", "Aprox", "Inter"};
    int index = 0;
    if (!gui_popup_choice(seqman.window, "Interpolations-art", 4, labels, &index, 0) || index < 0 || index > 3)
        return;
    int key = nearest_key(s, seqman_time_of(x));
    if (key < 0)
        return;
    for (int i = 0; i < s->track_count; i++) {
        int status = 0;
        trk_set_segment_kind(trkset_get_track(s->tracks, i), key, index + 1, &status);
    }
    after_edit();
}

const char* object_label(intptr_t o)
{
    static char name[OBJ_NAME_LEN];
    obj_get_name(reinterpret_cast<QVL_OBJEKT*>(o), name);
    return name;
}

void flags_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = SEQ(d);
    if (!s->object || !obj_is_a(s->object, CLS_GEO_OBJEKT)) {
        app_notice("Nur bei Geo-Objekten");
        return;
    }
    if (!(s->flags & SEQ_AIM)) {
        if (app_ask("Zielen auf anderes Objekt")) {
            ListNode* list = nullptr;
            for (ListNode* n = ObjectWorld; n; n = n->next) {
                auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
                if (o != s->object && app_is_not_secret(o))
                    list_append(&list, n->data);
            }
            intptr_t chosen = app_choose_from_list("Ziele auf", list, object_label, -1, -1);
            list_free(list);
            if (chosen) {
                s->target = reinterpret_cast<QVL_OBJEKT*>(chosen);
                s->flags = (s->flags & ~static_cast<uint32_t>(SEQ_FOLLOW_PATH)) | SEQ_AIM;
            }
            return;
        }
    } else if (app_ask("nicht mehr Zielen")) {
        s->flags &= ~static_cast<uint32_t>(SEQ_AIM);
        s->target = nullptr;
    }
    if (!(s->flags & SEQ_FOLLOW_PATH)) {
        if (app_ask("Bahnkurve")) {
            s->flags = (s->flags & ~static_cast<uint32_t>(SEQ_AIM)) | SEQ_FOLLOW_PATH;
            s->target = nullptr;
        }
    } else if (app_ask("Kein Bahnkurve mehr")) {
        s->flags &= ~static_cast<uint32_t>(SEQ_FOLLOW_PATH);
    }
}

void del_click()
{
    if (refuse_while_animating())
        return;
    for (SequenceRecord* s : selected_sequences()) {
        int k = nearest_key(s, st().current_time);
        if (k >= 0)
            delete_key_all_tracks(s, k);
    }
    after_edit();
}

void del_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    std::vector<SequenceRecord*> seqs;
    if (SEQ(d)->select_mark)
        seqs = selected_sequences();
    else
        seqs.push_back(SEQ(d));
    for (SequenceRecord* s : seqs)
        seq_free(s);
    after_edit();
}

void del_at(int x, int y)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = seqman_bar_at(y);
    if (!s)
        return;
    int k = key_under(s, x);
    if (k < 0)
        return;
    delete_key_all_tracks(s, k);
    after_edit();
}

void snap_click() { record_keys(selected_sequences()); }
void snap_drop(intptr_t d) { record_keys({SEQ(d)}); }
void snap_at(int x, int y)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = seqman_bar_at(y);
    st().current_time = seqman_time_of(x);
    if (s)
        record_keys({s});
    else
        seqman_redraw();
}

void snap1_click()
{
    if (refuse_while_animating())
        return;
    for (SequenceRecord* s : selected_sequences()) {
        int k = nearest_key(s, st().current_time);
        if (k >= 0)
            delete_key_all_tracks(s, k);
    }
    record_keys(selected_sequences());
}

void snap1_at(int x, int y)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = seqman_bar_at(y);
    if (!s)
        return;
    int k = key_under(s, x);
    if (k >= 0) {
        st().current_time = track0(s)->times[k];
        delete_key_all_tracks(s, k);
    }
    record_keys({s});
}

void int1_at(int x, int y)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = seqman_bar_at(y);
    int k = s ? key_under(s, x) : -1;
    if (k < 0)
        return;
    st().current_time = track0(s)->times[k];
    std::vector<float> v(static_cast<size_t>(s->track_count), 0.0f);
    for (int i = 0; i < s->track_count; i++) {
        float t = 0;
        trk_get_key(trkset_get_track(s->tracks, i), k, &v[static_cast<size_t>(i)], &t);
    }
    int props = obj_prop_count(s->object);
    obj_prop_read(s->object, std::min(props, s->track_count), 0, v.data());
    seqman_redraw();
    if (obj_is_a(s->object, CLS_GEO_OBJEKT) && pkl_main_id && pkl_contains(pkl_main_id, GEO(s->object)))
        svc_dm_redraw();
}

// Moving and scaling keys: the keys of track 0 inside the interval.
void start_key_drag(SequenceRecord* s, float reference, int mode)
{
    if (refuse_while_animating() || !s)
        return;
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return;
    int first = -1, last = -1;
    for (int k = 0; k < t0->key_count; k++) {
        if (first < 0 && t0->times[k] > st().interval_start && t0->times[k] < st().interval_end)
            first = k;
        if (t0->times[k] <= st().interval_end)
            last = k;
    }
    if (first < 0 || last < first)
        return;
    if (mode == 8)
        last = std::min(last, first + 99);
    float is = st().interval_start, ie = st().interval_end, len = ie - is;
    seqman.after_mid = (is + ie) * 0.5f < reference;
    for (int k = first; k <= last && k - first < 100; k++) {
        float kt = t0->times[k];
        float r = seqman.after_mid ? (t0->times[last] - is != 0 ? (kt - is) / (t0->times[last] - is) * len : 0)
                                   : (ie - t0->times[first] != 0 ? (ie - kt) / (ie - t0->times[first]) * len : 0);
        seqman.rel[k - first] = r;
    }
    seqman.drag_active = 1;
    seqman.drag_mode = mode;
    seqman.drag_seq = s;
    seqman.found_first = first;
    seqman.found_last = last;
    seqman.drag_row_y = seqman_row_centre(s);
    if (drawable())
        tdraw_mode_complement(seqman.window);
}

void move_drop(intptr_t d) { start_key_drag(SEQ(d), st().current_time, 7); }
void move_at(int x, int y) { start_key_drag(seqman_bar_at(y), seqman_time_of(x), 7); }
void crunch_drop(intptr_t d) { start_key_drag(SEQ(d), st().current_time, 8); }
void crunch_at(int x, int y) { start_key_drag(seqman_bar_at(y), seqman_time_of(x), 8); }

void path_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = SEQ(d);
    if (s->path) {
        QVL_OBJEKT* p = s->path;
        s->path = nullptr;
        obj_delete(p);
        svc_dm_redraw();
        return;
    }
    if (!s->object || !obj_is_a(s->object, CLS_GEO_OBJEKT) || !pkl_main_id ||
        !pkl_contains(pkl_main_id, GEO(s->object))) {
        app_notice("nur fuer Objekte, die in der PKL sind");
        return;
    }
    QVL_OBJEKT* p = obj_create(CLS_SEQUENZ_PFAD);
    if (!p) {
        app_notice("Nicht geklappt");
        return;
    }
    char name[OBJ_NAME_LEN + 8];
    snprintf(name, sizeof name, "%s_pfad", s->name);
    name[OBJ_NAME_LEN - 1] = '\0';
    obj_set_name(p, name);
    obj_lock(p, word(s), 256);
    seqpf_bind_sequence(GEO(p), s);
    seqpf_set_rate(GEO(p), 10.0f);
    s->path = p;
    seqpf_times_changed(GEO(p));
    pkl_add_object(pkl_main_id, GEO(p));
    svc_dm_redraw();
}

// ---- Preview ----------------------------------------------------------------------------

int preview_running = 0;
int preview_stop = 0;

// The sequences a preview plays: the dropped bar's, or every bar's, those of
// geometric objects in the plot-body list.
std::vector<SequenceRecord*> preview_sequences(SequenceRecord* dropped)
{
    std::vector<SequenceRecord*> out;
    for (ListNode* n = seqman.bars; n; n = n->next) {
        SequenceRecord* s = SEQ(n->data);
        if (dropped && s != dropped)
            continue;
        if (s->object && obj_is_a(s->object, CLS_GEO_OBJEKT) && pkl_main_id &&
            pkl_contains(pkl_main_id, GEO(s->object)))
            out.push_back(s);
    }
    return out;
}

int preview_key(TwinWindow*, int c)
{
    if (c != 27)
        return 1;
    preview_stop = 1;
    return 0;
}

void preview_frame(double t)
{
    st().current_time = static_cast<float>(t);
    seq_apply_all(&st());
    svc_dm_redraw();
    seqman_redraw();
}

int preview_stopped()
{
    twin_pump_message();
    return preview_stop;
}

// Plays the sequences live over the interval in real time until Esc.
void play_preview(SequenceRecord* dropped)
{
    if (refuse_while_animating() || preview_running)
        return;
    if (preview_sequences(dropped).empty()) {
        app_notice("Eine Prev-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind");
        return;
    }
    preview_running = 1;
    preview_stop = 0;
    TwinWindow* keyed[2] = {seqman.window, app.main_window};
    for (TwinWindow* w : keyed)
        if (w)
            twin_add_key_handler(w, preview_key);
    svc_dm_set_status_text("Mit 'Esc' abbrechen");
    anim_play_timed(st().interval_start, st().interval_end, nullptr, preview_frame, preview_stopped);
    svc_dm_set_status_text("");
    for (TwinWindow* w : keyed)
        if (w)
            twin_remove_key_handler(w, preview_key);
    preview_running = 0;
}

// A wire animation: the first view of the Display-Manager recorded as a
// two-colour picture at evenly spaced times of the interval, then played in
// a loop until Esc. Any key stops the recording.
int wire_key(TwinWindow*, int)
{
    preview_stop = 1;
    return 0;
}

void record_wire(SequenceRecord* dropped)
{
    if (refuse_while_animating() || preview_running)
        return;
    if (preview_sequences(dropped).empty()) {
        app_notice("Eine Wire-Anim kann ich nur von Sequenzen machen, deren Geo-Objekte in der PKL sind");
        return;
    }
    int frames = 10;
    if (!anim_ask_frame_count(&frames))
        return;
    TwinWindow* win = app.main_window;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    if (!win || !win->open || !view_get_rect(dm.views[0], &x0, &y0, &x1, &y1))
        return;
    const int w = (x1 - x0 + 1) / 16 * 16, h = y1 - y0 + 1;
    if (w < 16 || h < 1)
        return;
    const int background = tdraw_background_color(win);
    Animation* anim = anim_new_wire(h, w, background);
    if (!anim) {
        app_notice("Kein Speicher");
        return;
    }
    preview_running = 1;
    preview_stop = 0;
    twin_add_key_handler(win, wire_key);
    const float is = st().interval_start, ie = st().interval_end;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h));
    char message[ANIM_MESSAGE_SIZE] = "";
    int recorded = 0;
    long bytes = 0;
    bool ok = true;
    for (int k = 0; k < frames && !preview_stop && ok; k++) {
        st().current_time = is + static_cast<float>(k) * (ie - is) / static_cast<float>(frames - 1);
        seq_apply_all(&st());
        svc_dm_redraw();
        int bw = 0, bh = 0;
        BYTE* p = plat_window_buffer(win->data->hwnd, &bw, &bh);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int wx = x0 + x, wy = y0 + y;
                bool set = p && wx < bw && wy < bh && p[static_cast<size_t>(wy) * bw + wx] != background;
                frame[static_cast<size_t>(y) * w + x] = set ? 1 : 0;
            }
        ok = anim_add_frame(anim, frame.data(), k, message) != 0;
        if (!ok)
            break;
        recorded++;
        bytes += static_cast<long>(w / 8) * h;
        char info[100];
        snprintf(info, sizeof info, "Bild %d  Anim-Groesse  %ld Bytes Abbruch mit Taste 1", k, bytes);
        svc_dm_set_status_text(info);
        twin_pump_message();
    }
    twin_remove_key_handler(win, wire_key);
    svc_dm_set_status_text("");
    if (!ok)
        app_notice(message);
    else if (recorded > 0)
        anim_play_frames(win, anim, is, is + (ie - is) * static_cast<float>(recorded - 1) / (frames - 1), x0, y0,
                         recorded, 1, 1);
    anim_free(anim, 0, message);
    svc_dm_redraw();
    preview_running = 0;
}

// ---- Mouse ---------------------------------------------------------------------------------

void marker(TwinWindow* win, int x, int y)
{
    tdraw_set_color(win, app.colours.white);
    int32_t xs[1] = {x}, ys[1] = {y};
    tdraw_mark_points(win, 0, 1, xs, ys);
}

void set_key_all(SequenceRecord* s, int k, float t)
{
    Track* t0 = track0(s);
    float v = 0, old = 0;
    if (!trk_get_key(t0, k, &v, &old))
        return;
    if (drawable())
        marker(seqman.window, seqman_x_of(old), seqman.drag_row_y);
    trk_set_key_clamped(t0, k, v, t);
    float now = t0->times[k];
    if (drawable())
        marker(seqman.window, seqman_x_of(now), seqman.drag_row_y);
    for (int i = 1; i < s->track_count; i++) {
        Track* ti = trkset_get_track(s->tracks, i);
        float vi = 0, ti_old = 0;
        if (trk_get_key(ti, k, &vi, &ti_old))
            trk_set_key_clamped(ti, k, vi, now);
    }
}

void edge_scroll(float t)
{
    float span = st().shown_end - st().shown_start;
    float d = 0;
    if (t < st().shown_start + 0.1f * span)
        d = -0.05f * span;
    else if (t > st().shown_end - 0.1f * span)
        d = 0.05f * span;
    if (d == 0)
        return;
    st().shown_start += d;
    st().shown_end += d;
    redraw_content(false);
    if (drawable())
        tdraw_mode_complement(seqman.window);
}

bool in_cursor_column(int x) { return seqman.x0 + seqman.c < x && x < seqman.x1 - seqman.c; }

int left_down(IconWindow*, int x, int y)
{
    if (seqman.drag_active)
        return 1;
    if (seqman.r0 <= seqman.T)
        return 1;
    // A press on the bar scroller, when the bars do not all fit, puts the
    // thumb's middle under the mouse.
    BarScroller b = bar_scroller();
    if (seqman.visible_rows > 0 && seqman.visible_rows < seqman.bar_count && b.x0 <= x && x <= b.x1 && b.y0 <= y &&
        y <= b.y1) {
        if (b.free > 0)
            seqman_scroll_bars(static_cast<float>(y - b.y0 - b.thumb / 2) / static_cast<float>(b.free));
        return 1;
    }
    TwinWindow* win = seqman.window;
    if (seqman.bar_count > 0 && !anim_running && seqman.bar_left < x && x < seqman.R && seqman.T < y &&
        y < seqman.bar_bottom) {
        SequenceRecord* s = seqman_bar_at(y);
        int k = s ? nearest_key(s, seqman_time_of(x)) : -1;
        if (k >= 0) {
            seqman.drag_active = 1;
            seqman.drag_mode = 6;
            seqman.drag_seq = s;
            seqman.drag_key = k;
            seqman.drag_row_y = seqman_row_centre(s);
            tdraw_mode_complement(win);
            return 0;
        }
    }
    float t = seqman_time_of(x), span = st().shown_end - st().shown_start;
    if (seqman.r0 < y && y < seqman.r1) {
        if (std::abs(x - seqman_x_of(st().current_time)) <= seqman.c)
            seqman.drag_mode = 2;
        else if (std::fabs(t - st().interval_start) < 0.02f * span)
            seqman.drag_mode = 4;
        else if (std::fabs(t - st().interval_end) < 0.02f * span)
            seqman.drag_mode = 5;
        else
            return 1;
        seqman.drag_active = 1;
        tdraw_mode_complement(win);
        return 0;
    }
    if (seqman.s0 < y && y < seqman.s1 - 1) {
        seqman.drag_active = 1;
        seqman.drag_mode = 3;
        for (SequenceRecord* s : selected_sequences())
            if (s->object)
                obj_prop_begin(s->object);
        tdraw_mode_complement(win);
        return 0;
    }
    return 1;
}

int move(IconWindow*, int x, int)
{
    if (!seqman.drag_active)
        return 1;
    TwinWindow* win = seqman.window;
    float t = seqman_time_of(x);
    switch (seqman.drag_mode) {
    case 2:
    case 3:
        if (seqman.drag_mode == 2)
            edge_scroll(t);
        if (in_cursor_column(x)) {
            draw_cursor(win);
            st().current_time = t;
            draw_cursor(win);
        }
        if (seqman.drag_mode == 3) {
            seq_apply_all(&st());
            svc_dm_redraw();
        }
        break;
    case 4:
    case 5:
        draw_interval(win, false);
        edge_scroll(t);
        if (seqman.drag_mode == 4)
            st().interval_start = std::min(t, st().interval_end);
        else
            st().interval_end = std::max(t, st().interval_start);
        draw_interval(win, false);
        draw_time_label(win, t);
        break;
    case 6: set_key_all(seqman.drag_seq, seqman.drag_key, t); break;
    case 7: {
        Track* t0 = track0(seqman.drag_seq);
        int first = seqman.found_first, last = seqman.found_last;
        float offset = t - t0->times[first];
        if (first > 0 && t0->times[first] + offset <= t0->times[first - 1])
            break;
        if (last < t0->key_count - 1 && t0->times[last] + offset >= t0->times[last + 1])
            break;
        std::vector<float> times(t0->times + first, t0->times + last + 1);
        // Keys are set in the direction of the move so that none is held
        // back by a neighbour that is still to move.
        if (offset > 0)
            for (int k = last; k >= first; k--)
                set_key_all(seqman.drag_seq, k, times[static_cast<size_t>(k - first)] + offset);
        else
            for (int k = first; k <= last; k++)
                set_key_all(seqman.drag_seq, k, times[static_cast<size_t>(k - first)] + offset);
        break;
    }
    case 8: {
        float is = st().interval_start, ie = st().interval_end, len = ie - is;
        if (t < is || t > ie || len <= 0)
            break;
        int first = seqman.found_first, last = seqman.found_last;
        std::vector<float> target;
        for (int k = first; k <= last; k++) {
            float r = seqman.rel[k - first];
            target.push_back(seqman.after_mid ? is + r * (t - is) / len : ie - r * (ie - t) / len);
        }
        for (int k = first; k <= last; k++)
            set_key_all(seqman.drag_seq, k, target[static_cast<size_t>(k - first)]);
        break;
    }
    default: break;
    }
    return 0;
}

int left_up(IconWindow*, int x, int)
{
    if (!seqman.drag_active)
        return 1;
    TwinWindow* win = seqman.window;
    int mode = seqman.drag_mode;
    seqman.drag_active = 0;
    seqman.drag_mode = 0;
    tdraw_mode_normal(win);
    if (mode == 2 || mode == 3) {
        if (in_cursor_column(x))
            st().current_time = seqman_time_of(x);
        if (mode == 3) {
            svc_wait_cursor(1);
            seq_apply_all(&st());
            for (SequenceRecord* s : selected_sequences())
                if (s->object)
                    obj_prop_end(s->object);
            svc_wait_cursor(0);
            svc_dm_redraw();
        }
        seqman_redraw();
        return 0;
    }
    if (mode >= 6) {
        SequenceRecord* s = seqman.drag_seq;
        seqman.drag_seq = nullptr;
        if (s) {
            seqman_redraw();
            if (s->path) {
                svc_wait_cursor(1);
                seqpf_times_changed(GEO(s->path));
                svc_wait_cursor(0);
                svc_dm_redraw();
            }
        }
        return 0;
    }
    seqman_redraw();
    return 0;
}

// ---- Bars --------------------------------------------------------------------------------

int accept_bar(intptr_t d) { return list_find(d, seqman.bars) ? 1 : 0; }
const char* bar_label(intptr_t d) { return SEQ(d)->name; }

int window_key(TwinWindow*, int character) { return seqman_key(character); }

void window_closed(TwinWindow* win) { twin_close_window(win); }

void window_refresh(TwinWindow*, int, int, int, int)
{
    if (seqman.iw)
        icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
}

void camera_moved(QVL_OBJEKT* camera)
{
    if (!camera || !obj_is_a(camera, CLS_GEO_OBJEKT))
        return;
    for (ListNode* n = view_list; n; n = n->next) {
        auto* v = reinterpret_cast<ShellView*>(n->data);
        if (v->head.type == 6)
            view_set_camera_view(v->head.id, GEO(camera));
    }
}

void remove_bar(SequenceRecord* s)
{
    if (!seqman.iw || !list_find(word(s), seqman.bars))
        return;
    icw_erase_icon(seqman.iw, word(s));
    icw_remove_object(seqman.iw, word(s));
    list_remove(&seqman.bars, word(s));
    renumber();
}

// A freed sequence leaves its bar.
void sequence_freed(SequenceRecord* s)
{
    remove_bar(s);
    if (seqman.drag_seq == s) {
        seqman.drag_active = 0;
        seqman.drag_seq = nullptr;
    }
}

// A motion path goes after the current event: the plot-body list may be
// walking its objects while it is told that one leaves.
void delete_path_later(intptr_t p)
{
    auto* o = reinterpret_cast<QVL_OBJEKT*>(p);
    if (!list_find(p, ObjectWorld) || !obj_is_a(o, CLS_SEQUENZ_PFAD))
        return;
    for (ListNode* n = seq_list(); n; n = n->next)
        if (SEQ(n->data)->path == o)
            SEQ(n->data)->path = nullptr;
    obj_delete(o);
    svc_dm_redraw();
}

// An object leaves the plot-body list: its sequence's motion path goes; a
// motion path that leaves is forgotten by its sequence and goes too.
void object_leaves_pkl(GEO_OBJEKT* g)
{
    if (!seqman.iw || !g || !pkl_main_id || !pkl_contains(pkl_main_id, g))
        return;
    QVL_OBJEKT* o = OBJ(g);
    for (ListNode* n = seq_list(); n; n = n->next) {
        SequenceRecord* s = SEQ(n->data);
        QVL_OBJEKT* path = s->path;
        if (!path || (path != o && s->object != o))
            continue;
        s->path = nullptr;
        svc_gui_defer_call(delete_path_later, reinterpret_cast<intptr_t>(path));
    }
}

}  // namespace

// ---- Interfaces ----------------------------------------------------------------------------

int seqman_x_of(float t)
{
    float span = st().shown_end - st().shown_start;
    if (span == 0)
        return seqman.x0;
    return static_cast<int>((t - st().shown_start) * (seqman.width * (1.0f / span))) + seqman.x0;
}

float seqman_time_of(int x)
{
    if (seqman.width == 0)
        return st().shown_start;
    return st().shown_start + (st().shown_end - st().shown_start) * static_cast<float>(x - seqman.x0) / seqman.width;
}

SequenceRecord* seqman_bar_at(int y)
{
    if (seqman.row_height <= 0 || y < seqman.T || y > seqman.bar_bottom)
        return nullptr;
    int row = (y - seqman.T) / seqman.row_height + seqman.first_visible;
    return SEQ(list_nth_data(seqman.bars, row));
}

int seqman_row_centre(const SequenceRecord* s)
{
    int row = row_of(s);
    return row < 0 ? -1 : row_top(row) + seqman.row_height / 2;
}

void seqman_zoom(float factor)
{
    float mid = (st().shown_start + st().shown_end) * 0.5f, half = (st().shown_end - st().shown_start) * 0.5f * factor;
    st().shown_start = mid - half;
    st().shown_end = mid + half;
}

void seqman_scroll(float fraction)
{
    float d = (st().shown_end - st().shown_start) * fraction;
    st().shown_start += d;
    st().shown_end += d;
}

void seqman_scroll_bars(float fraction)
{
    const int hidden = seqman.bar_count - seqman.visible_rows;
    if (seqman.visible_rows <= 0 || hidden <= 0)
        seqman.first_visible = 0;
    else
        seqman.first_visible = static_cast<int>(static_cast<float>(hidden) * std::clamp(fraction, 0.0f, 1.0f));
    redraw_content(true);
}

void seqman_fit(void)
{
    bool any = false;
    float lo = 0, hi = 0;
    for (ListNode* n = seqman.bars; n; n = n->next) {
        const Track* t0 = track0(SEQ(n->data));
        if (!t0 || t0->key_count <= 0)
            continue;
        float a = t0->times[0], b = t0->times[t0->key_count - 1];
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    if (!any) {
        st().shown_start = 0.0f;
        st().shown_end = 1.0f;
        return;
    }
    float span = hi - lo;
    float m = span == 0 ? 0.5f : span * 0.1f;
    st().shown_start = lo - m;
    st().shown_end = hi + m;
}

int seqman_key(int character)
{
    if (seqman.drag_active)
        return 1;
    switch (character) {
    case '>': seqman_zoom(2.0f); break;
    case '<': seqman_zoom(0.5f); break;
    case 'z':
    case 'Z': seqman_fit(); break;
    case '+': seqman_scroll(0.1f); break;
    case '-': seqman_scroll(-0.1f); break;
    case 27:
        if (seqman.window)
            twin_close_window(seqman.window);
        return 0;
    default: return 1;
    }
    redraw_content(false);
    return 0;
}

void seqman_redraw(void)
{
    if (!drawable())
        return;
    measure();
    redraw_content(false);
}

void seqman_snap(SequenceRecord* s) { record_keys({s}); }

void seqman_delete_near(SequenceRecord* s)
{
    int k = nearest_key(s, st().current_time);
    if (k >= 0)
        delete_key_all_tracks(s, k);
}

void seqman_drop_bar(intptr_t dragged, intptr_t target)
{
    if (dragged == target) {
        SEQ(dragged)->select_mark = !SEQ(dragged)->select_mark;
        icw_select(seqman.iw, dragged, SEQ(dragged)->select_mark);
        return;
    }
    if (!accept_bar(dragged) || !accept_bar(target))
        return;
    std::vector<intptr_t> moving = {dragged};
    if (SEQ(dragged)->select_mark)
        for (SequenceRecord* s : selected_sequences())
            if (word(s) != dragged && word(s) != target)
                moving.push_back(word(s));
    for (intptr_t m : moving) {
        list_remove(&seqman.bars, m);
        list_insert_before(&seqman.bars, m, target);
    }
    renumber();
    if (seqman.iw)
        icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
}

void seqman_place_bar(intptr_t dragged, int x, int y)
{
    SequenceRecord* target = seqman_bar_at(y);
    if (x < seqman.bar_left) {
        // Dropped in the label column: in front of the bar there.
        if (target && word(target) != dragged)
            seqman_drop_bar(dragged, word(target));
        else if (target)
            seqman_drop_bar(dragged, dragged);
        else if (seqman.iw)
            icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
        return;
    }
    if (!target) {
        if (seqman.iw)
            icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
        return;
    }
    if (refuse_while_animating())
        return;
    if (word(target) == dragged) {
        app_notice("Auf andere Sequenz schieben");
        return;
    }
    seq_copy_keys(&st(), SEQ(dragged), target, seqman_time_of(x));
    if (target->path)
        seqpf_times_changed(GEO(target->path));
    after_edit();
}

void seq_show_for_object(QVL_OBJEKT* o, int redraw)
{
    SequenceRecord* s = seq_find_for_object(o);
    if (!s || !seqman.iw || list_find(word(s), seqman.bars))
        return;
    if (!list_append(&seqman.bars, word(s)))
        return;
    s->manager = &seqman;
    renumber();
    icw_add_object(seqman.iw, word(s));
    if (redraw && seqman.iw)
        icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
}

int seq_create_window(void)
{
    if (seqman.window)
        return 1;
    TwinScreen* screen = app.screen;
    if (!screen)
        return 0;
    seqman = SequenceManagerWindow{};
    seq_state = SequenceManagerState{5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
    seqman.window = twin_new_window(screen, 0, screen->height / 2, screen->width, screen->height / 2, "Sequenz",
                                    window_closed, window_refresh, 3);
    if (!seqman.window)
        return 0;
    seqman.graph = graph_new(seqman.window, 0, 0, 1, 1, 0);
    seqman.interpol = make_interpol_window(screen);
    if (!seqman.graph || !seqman.interpol) {
        seq_close_window();
        return 0;
    }
    graph_set_value_rect(seqman.graph, seq_state.shown_start, -1.0f, seq_state.shown_end, 1.0f);
    seqman.iw = icw_create("Sequenz-manager", left_down, left_up, move, pre_draw, arrange, nullptr, nullptr);
    bool ok =
        seqman.iw && icw_open_window(seqman.iw, seqman.window) && twin_add_key_handler(seqman.window, window_key) &&
        icw_add_type(seqman.iw, accept_bar, nullptr, nullptr, bar_label, seqman_drop_bar, seqman_place_bar) &&
        icw_add_tool(seqman.iw, "Info", info_click, info_drop, [](int, int) {}) &&
        icw_add_tool(seqman.iw, "Edit", edit_click, edit_drop, edit_at) &&
        icw_add_tool(
            seqman.iw, "Flags", [] {}, flags_drop, edit_at) &&
        icw_add_tool(seqman.iw, "Del", del_click, del_drop, del_at) &&
        icw_add_tool(seqman.iw, "Snap", snap_click, snap_drop, snap_at) &&
        icw_add_tool(seqman.iw, "Snap1", snap1_click, snap_drop, snap1_at) &&
        icw_add_tool(
            seqman.iw, "Int1", [] {}, [](intptr_t) {}, int1_at) &&
        icw_add_tool(
            seqman.iw, "Beweg", [] {}, move_drop, move_at) &&
        icw_add_tool(
            seqman.iw, "Crunch", [] {}, crunch_drop, crunch_at) &&
        icw_add_tool(
            seqman.iw, "Prev", [] { play_preview(nullptr); }, [](intptr_t d) { play_preview(SEQ(d)); }, nullptr) &&
        icw_add_tool(
            seqman.iw, "Wire", [] { record_wire(nullptr); }, [](intptr_t d) { record_wire(SEQ(d)); }, nullptr) &&
        icw_add_tool(
            seqman.iw, "Pfad", [] {}, path_drop, nullptr);
    if (!ok) {
        seq_close_window();
        return 0;
    }
    seq_redraw_hook = seqman_redraw;
    seq_camera_hook = camera_moved;
    seq_freed_hook = sequence_freed;
    seq_bound_hook = [](SequenceRecord* s) { seq_show_for_object(s->object, 0); };
    // The plot-body lists drop their listeners when they are freed at the
    // end of a pass; each pass adds this one again.
    pkl_add_remove_listener(object_leaves_pkl);
    for (ListNode* n = seq_list(); n; n = n->next)
        seq_show_for_object(SEQ(n->data)->object, 0);
    return 1;
}

void seq_toggle_window(void)
{
    if (!seqman.window && !seq_create_window())
        return;
    if (seqman.window->open) {
        twin_close_window(seqman.window);
        return;
    }
    twin_open_window(seqman.window);
    icw_open(seqman.iw);
}

void seq_close_window(void)
{
    seq_redraw_hook = nullptr;
    seq_camera_hook = nullptr;
    seq_freed_hook = nullptr;
    seq_bound_hook = nullptr;
    seq_free_all();
    list_free(seqman.bars);
    seqman.bars = nullptr;
    if (seqman.iw)
        icw_destroy(seqman.iw);
    if (seqman.graph)
        graph_free(seqman.graph);
    if (seqman.interpol) {
        twin_close_window(seqman.interpol);
        twin_dispose_window(seqman.interpol);
    }
    if (seqman.window)
        twin_dispose_window(seqman.window);
    seqman = SequenceManagerWindow{};
}
