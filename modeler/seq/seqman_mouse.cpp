// The sequence manager's mouse: the drags of the current-time cursor, the
// live scrub, the interval's ends, one key, and the moved or scaled keys.
#include "modeler/seq/seqman_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "animation/seq_path.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "modeler/state/busy.h"
#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "modeler/views/dm.h"
#include "tovak/twin_init.h"

// ---- Mouse ---------------------------------------------------------------------------------

namespace {
// Draws one key mark in whatever mode is set. During a drag that is complement mode, so a second
// call at the same place removes the mark.
void marker(TwinWindow* win, int x, int y)
{
    tdraw_set_color(win, app.colours.white);
    int32_t xs[1] = {x}, ys[1] = {y};
    tdraw_mark_points(win, 0, 1, xs, ys);
}

// Moves key k to time t in all tracks of the sequence and keeps its values. The first track leads:
// if it has no such key, nothing changes.
void set_key_all(SequenceRecord* s, int k, float t)
{
    Track* t0 = track0(s);
    float v = 0, old = 0;
    if (!trk_get_key(t0, k, &v, &old))
        return;
    if (drawable())
        marker(seqman.window, seqman_x_of(old), seqman.drag_row_y);
    trk_set_key_clamped(t0, k, v, t);
    // The time is read back because the neighbouring keys may have held it short of t. The other
    // tracks get this stored time, so the key stays at one time throughout, and tracks without a
    // key k are skipped.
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

// Shifts the shown range by a twentieth of its length when t lies in its outer tenth. With 0 to 10
// shown, t = 9.5 gives 0.5 to 10.5, and the length stays the same.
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
    // The rest of the drag relies on complement mode for erasing, so it is set again after the
    // redraw.
    if (drawable())
        tdraw_mode_complement(seqman.window);
}

// Keeps the cursor at least c pixels inside both ends of the time axis, so its head, c / 2 to each
// side, is not cut off. Outside this range the drags leave the current time as it is.
bool in_cursor_column(int x) { return seqman.x0 + seqman.c < x && x < seqman.x1 - seqman.c; }
}  // namespace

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
        // This reverses the offset in bar_scroller(): with y0 = 40, a thumb of 50 and free = 150,
        // a press at y = 95 gives 30 / 150 = 0.2. Within half a thumb of the track's ends the
        // value falls below 0 or rises above 1.
        if (b.free > 0)
            seqman_scroll_bars(static_cast<float>(y - b.y0 - b.thumb / 2) / static_cast<float>(b.free));
        return 1;
    }
    TwinWindow* win = seqman.window;
    // Keys cannot be picked up while an animation runs, but the time line below still reacts.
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
        // The cursor is tested first, so it wins when it stands on an end of the interval, and the
        // start wins over the end when both coincide. The ends catch the mouse within 2% of the
        // shown range, 0.2 when 0 to 10 is shown.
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
        // Each obj_prop_begin here has its obj_prop_end in left_up(), when mode 3 is let go.
        for (SequenceRecord* s : selected_sequences())
            if (s->object)
                obj_prop_begin(s->object);
        tdraw_mode_complement(win);
        return 0;
    }
    return 1;
}

// Carries on the drag by its mode: 2 cursor, 3 live scrub, 4 and 5 the interval's start and end, 6
// one key, 7 a block of keys, 8 scaled keys. Modes 7 and 8 are not started by left_down() and need
// drag_seq, found_first and found_last set beforehand, mode 8 also rel and after_mid.
int move(IconWindow*, int x, int)
{
    if (!seqman.drag_active)
        return 1;
    TwinWindow* win = seqman.window;
    float t = seqman_time_of(x);
    switch (seqman.drag_mode) {
    case 2:
    case 3:
        // The scroll comes before the cursor is erased, since it redraws the cursor at its place
        // in the new range.
        if (seqman.drag_mode == 2)
            edge_scroll(t);
        if (in_cursor_column(x)) {
            draw_cursor(win);
            st().current_time = t;
            draw_cursor(win);
        }
        if (seqman.drag_mode == 3) {
            seq_apply_all(&st());
            dm_redraw();
        }
        break;
    case 4:
    case 5:
        draw_interval(win, false);
        edge_scroll(t);
        // Neither end can pass the other: with the end at 8, dragging the start to 9 leaves it at
        // 8 and the interval empty.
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
        // The block moves as a whole or not at all. With keys at 1, 2, 3 and 5 and the middle two
        // as the block, t = 3.5 moves them to 3.5 and 4.5, while t = 4 would put the last on 5 and
        // is refused.
        float offset = t - t0->times[first];
        if (first > 0 && t0->times[first] + offset <= t0->times[first - 1])
            break;
        if (last < t0->key_count - 1 && t0->times[last] + offset >= t0->times[last + 1])
            break;
        // The old times are copied because set_key_all() overwrites them in the track.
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
            // With after_mid the interval's start stays fixed, otherwise its end. For an interval
            // from 2 to 10, t = 6 and r = 4, the target is 2 + 4 * 4 / 8 = 4 or 10 - 4 * 4 / 8 =
            // 8. Targets come from rel, not from the present key times, so successive moves do not
            // add up.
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
    // The drag is ended and normal mode restored before anything is redrawn.
    seqman.drag_active = 0;
    seqman.drag_mode = 0;
    tdraw_mode_normal(win);
    if (mode == 2 || mode == 3) {
        if (in_cursor_column(x))
            st().current_time = seqman_time_of(x);
        if (mode == 3) {
            twin_busy_on();
            seq_apply_all(&st());
            for (SequenceRecord* s : selected_sequences())
                if (s->object)
                    obj_prop_end(s->object);
            twin_busy_off();
            dm_redraw();
        }
        seqman_redraw();
        return 0;
    }
    // The keys already have their new times from move(); a path that belongs to the sequence is
    // told only now, once per drag.
    if (mode >= 6) {
        SequenceRecord* s = seqman.drag_seq;
        seqman.drag_seq = nullptr;
        if (s) {
            seqman_redraw();
            if (s->path) {
                twin_busy_on();
                seqpf_times_changed(GEO(s->path));
                twin_busy_off();
                dm_redraw();
            }
        }
        return 0;
    }
    seqman_redraw();
    return 0;
}
