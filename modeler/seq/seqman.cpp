// The sequence manager window: its state and small helpers, the window's
// callbacks for the bars, the time line's mapping and the shown range, the
// bars' order, and the window's life cycle. Its drawing, tool buttons,
// previews and mouse drags are the files seqman_*.cpp beside this one.
#include "modeler/seq/seqman_internal.h"

#include <algorithm>
#include <vector>

#include "animation/seq_path.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "modeler/state/busy.h"
#include "modeler/state/app_state.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/views/graph.h"
#include "modeler/views/view.h"
#include "tovak/twin_window.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"

// Keeps the sequence manager's bars, its shown time range and its window from creation to closing.
// seq_create_window builds the window, installs the hooks and adds bars for sequences that already
// exist; the hooks then keep the bars in step as sequences are bound, freed or edited. Layout and
// bar order live here, while the time range lives in seq_state, where the mapping functions read
// it. Zooming, fitting and scrolling in time only change that range, and their caller redraws.
// While the window lives, a change to the bar list is followed by renumber, because rows are also
// stored in the records.
SequenceManagerWindow seqman = {};
int seq_window_user_closes = 0;

SequenceRecord* SEQ(intptr_t d) { return reinterpret_cast<SequenceRecord*>(d); }
intptr_t word(const SequenceRecord* s) { return reinterpret_cast<intptr_t>(s); }
SequenceManagerState& st() { return seq_state; }

// The pointers are tested before they are followed, so this may be asked before the window exists
// or after it has gone.
bool drawable()
{
    IconWindow* iw = seqman.iw;
    return iw && iw->open && !iw->frozen && seqman.window && seqman.window->open && seqman.window->data;
}

// Returns true after telling the user, so a caller simply returns when this does.
bool refuse_while_animating()
{
    if (!anim_running)
        return false;
    app_notice("Nicht erlaubt, wenn eine Animation laeuft");
    return true;
}

// Gives null for no sequence or one without tracks; callers must test the result.
Track* track0(const SequenceRecord* s) { return s && s->tracks ? trkset_get_track(s->tracks, 0) : nullptr; }

namespace {
// Counts through the list rather than trusting the stored row, and gives -1 for a sequence without
// a bar.
int row_of(const SequenceRecord* s)
{
    int i = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, i++)
        if (SEQ(n->data) == s)
            return i;
    return -1;
}

// Writes each bar's list position into its record and recounts the bars. The row ids come last
// because they are to be rebuilt from the new order.
void renumber()
{
    int i = 0;
    seqman.bar_count = 0;
    for (ListNode* n = seqman.bars; n; n = n->next, i++) {
        SEQ(n->data)->row = i;
        seqman.bar_count++;
    }
    seqman_update_row_ids();
}
}  // namespace

// The result is not clipped. With T 20, a row height of 16 and first_visible 2, row 2 starts at 22
// and row 0 at -10, above the visible area.
int row_top(int row) { return seqman.T + 2 - seqman.row_height * seqman.first_visible + row * seqman.row_height; }

// ---- Bars --------------------------------------------------------------------------------

namespace {
int accept_bar(intptr_t d) { return list_find(d, seqman.bars) ? 1 : 0; }
const char* bar_label(intptr_t d) { return SEQ(d)->name; }

int window_key(TwinWindow*, int character) { return seqman_key(character); }

void window_closed(TwinWindow* win)
{
    twin_close_window(win);
    seq_window_user_closes++;
}

// The exposed rectangle is ignored and the whole content is laid out again.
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

// The icon is erased while the icon window still knows the object; only then is it removed there
// and from the bar list. The record must still exist during this call.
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
    // A running drag would otherwise keep pointing to the freed record.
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
    // The object may have gone between the request and this call, so it is looked up among the
    // living objects before its class is read.
    if (!list_find(p, ObjectWorld) || !obj_is_a(o, CLS_SEQUENZ_PFAD))
        return;
    // The sequences forget the path before it is deleted, so none is left with a dangling pointer.
    for (ListNode* n = seq_list(); n; n = n->next)
        if (SEQ(n->data)->path == o)
            SEQ(n->data)->path = nullptr;
    obj_delete(o);
    dm_redraw();
}

// An object leaves the plot-body list: its sequence's motion path goes; a
// motion path that leaves is forgotten by its sequence and goes too.
void object_leaves_pkl(GEO_OBJEKT* g)
{
    // Only objects in the main plot-body list count; removals from other lists are ignored unless
    // the object is in the main one too.
    if (!seqman.iw || !g || !pkl_main_id || !pkl_contains(pkl_main_id, g))
        return;
    QVL_OBJEKT* o = OBJ(g);
    for (ListNode* n = seq_list(); n; n = n->next) {
        SequenceRecord* s = SEQ(n->data);
        QVL_OBJEKT* path = s->path;
        if (!path || (path != o && s->object != o))
            continue;
        // The link is cut at once, while the deletion waits for the deferred call.
        s->path = nullptr;
        gui_defer_call(delete_path_later, reinterpret_cast<intptr_t>(path));
    }
}

// Edit mode moved or deleted points of a motion path, and so the keys of
// its sequence: the bars show them again.
void path_points_moved(GEO_OBJEKT* g)
{
    if (!seqman.window || !seqman.window->open)
        return;
    for (ListNode* n = seq_list(); n; n = n->next)
        if (SEQ(n->data)->path == OBJ(g)) {
            // One redraw covers all bars, so the search ends at the first match.
            seqman_redraw();
            return;
        }
}
}  // namespace

// ---- Interfaces ----------------------------------------------------------------------------

int seqman_x_of(float t)
{
    // With 0 to 10 shown, x0 100 and a width of 500, time 5 lands at 350. An empty range maps to
    // x0, and times outside the range give positions outside the bars.
    float span = st().shown_end - st().shown_start;
    if (span == 0)
        return seqman.x0;
    return static_cast<int>((t - st().shown_start) * (seqman.width * (1.0f / span))) + seqman.x0;
}

// The reverse of seqman_x_of: with the same numbers, 350 gives 5. A width of 0, as before the
// first layout, gives the start of the range.
float seqman_time_of(int x)
{
    if (seqman.width == 0)
        return st().shown_start;
    return st().shown_start + (st().shown_end - st().shown_start) * static_cast<float>(x - seqman.x0) / seqman.width;
}

SequenceRecord* seqman_bar_at(int y)
{
    // A row height of 0 means nothing has been laid out yet, and it must not reach the division
    // below.
    if (seqman.row_height <= 0 || y < seqman.T || y > seqman.bar_bottom)
        return nullptr;
    // Below the last bar there is none (the list would give its last).
    int row = (y - seqman.T) / seqman.row_height + seqman.first_visible;
    // With T 20, a row height of 16 and first_visible 2, y 40 is one row down and so means row 3,
    // provided there are at least four bars.
    if (row < 0 || row >= list_count(seqman.bars))
        return nullptr;
    return SEQ(list_nth_data(seqman.bars, row));
}

// Gives -1 for a sequence without a bar. A bar scrolled out of view still has a centre, outside
// the visible rows.
int seqman_row_centre(const SequenceRecord* s)
{
    int row = row_of(s);
    return row < 0 ? -1 : row_top(row) + seqman.row_height / 2;
}

// The middle stays in place: 0 to 10 becomes -5 to 15 with factor 2, and 2.5 to 7.5 with factor
// 0.5.
void seqman_zoom(float factor)
{
    float mid = (st().shown_start + st().shown_end) * 0.5f, half = (st().shown_end - st().shown_start) * 0.5f * factor;
    st().shown_start = mid - half;
    st().shown_end = mid + half;
}

// The fraction is relative to the shown span, so 0.1 moves 0 to 10 on to 1 to 11.
void seqman_scroll(float fraction)
{
    float d = (st().shown_end - st().shown_start) * fraction;
    st().shown_start += d;
    st().shown_end += d;
}

void seqman_scroll_bars(float fraction)
{
    // With 12 bars and 8 visible rows, 4 are hidden: fraction 0.5 makes row 2 the first and 1.0
    // makes it row 4. If all fit, the list starts at the top.
    const int hidden = seqman.bar_count - seqman.visible_rows;
    if (seqman.visible_rows <= 0 || hidden <= 0)
        seqman.first_visible = 0;
    else
        seqman.first_visible = static_cast<int>(static_cast<float>(hidden) * std::clamp(fraction, 0.0f, 1.0f));
    redraw_content(true);
}

// Reads only the first and last key of each bar's track 0, so it depends on key times being in
// ascending order. Bars without keys are skipped.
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
    // With no keys at all, the range falls back to 0 to 1.
    if (!any) {
        st().shown_start = 0.0f;
        st().shown_end = 1.0f;
        return;
    }
    float span = hi - lo;
    // A tenth of the span is left free on both sides, so keys from 2 to 12 show 1 to 13. A single
    // time at 3 has no span and shows 2.5 to 3.5.
    float m = span == 0 ? 0.5f : span * 0.1f;
    st().shown_start = lo - m;
    st().shown_end = hi + m;
}

int seqman_key(int character)
{
    // During a drag the range must stay still under the mouse, so every key, even Esc, is passed
    // back as unused.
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
        if (seqman.window && seqman.window->open) {
            twin_close_window(seqman.window);
            seq_window_user_closes++;
        }
        // The window is closed now, so the redraw below is skipped.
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
    // The layout is measured before drawing because the drawing places things by it.
    measure();
    redraw_content(false);
}

void seqman_drop_bar(intptr_t dragged, intptr_t target)
{
    // A bar dropped on itself is a click: it switches its selection and leaves the order alone.
    if (dragged == target) {
        SEQ(dragged)->select_mark = !SEQ(dragged)->select_mark;
        icw_select(seqman.iw, dragged, SEQ(dragged)->select_mark);
        return;
    }
    if (!accept_bar(dragged) || !accept_bar(target))
        return;
    // A selected bar takes the other selected ones along, except the target, which marks the place
    // to insert. Each goes directly in front of the target, the dragged one first: dragging C with
    // A selected onto D turns A B C D into B C A D.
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

// The drop position decides the meaning: left of bar_left the bars are reordered, further right
// the keys are copied to the target at the time under x.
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
    // Dropped on no bar: laying the content out again puts the dragged icon back in its row.
    if (!target) {
        if (seqman.iw)
            icw_relayout(seqman.iw, 1, 0, 0, 0, 0);
        return;
    }
    // Only the copying of keys is refused during an animation; reordering above stays possible.
    if (refuse_while_animating())
        return;
    if (word(target) == dragged) {
        app_notice("Auf andere Sequenz schieben");
        return;
    }
    seq_copy_keys(&st(), SEQ(dragged), target, seqman_time_of(x));
    // The target's motion path is derived from its keys, so it must be told of the new times.
    if (target->path)
        seqpf_times_changed(GEO(target->path));
    after_edit();
}

// Does nothing when the object has no sequence, the manager does not exist or the bar is already
// there, so repeated calls add no second bar.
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

// Returns 1 at once when the window exists. It is built but not opened here; seq_toggle_window
// does that.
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
    // seq_close_window tests each part before freeing it, so it also clears up a partly built
    // window.
    if (!seqman.graph || !seqman.interpol) {
        seq_close_window();
        return 0;
    }
    graph_set_value_rect(seqman.graph, seq_state.shown_start, -1.0f, seq_state.shown_end, 1.0f);
    seqman.iw = icw_create("Sequenz-manager", left_down, left_up, move, pre_draw, arrange, nullptr, nullptr);
    // The chain stops at the first step that fails. Of the paired functions, the first serves a
    // click on the tool and the second a bar dropped on it, so Prev and Wire pass null for a click
    // and the sequence for a drop.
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
    // The hooks are set only now that the window, graph and icon window all exist, since the
    // functions behind them use these.
    seq_redraw_hook = seqman_redraw;
    seq_camera_hook = camera_moved;
    seq_freed_hook = sequence_freed;
    seq_bound_hook = [](SequenceRecord* s) { seq_show_for_object(s->object, 0); };
    // The plot-body lists drop their listeners when they are freed at the
    // end of a pass; each pass adds this one again.
    pkl_add_remove_listener(object_leaves_pkl);
    edm_add_point_move_hook(path_points_moved);
    // Sequences made before the window existed get their bars here; later ones arrive through
    // seq_bound_hook.
    for (ListNode* n = seq_list(); n; n = n->next)
        seq_show_for_object(SEQ(n->data)->object, 0);
    return 1;
}

// Builds the window on first use. Closing it this way counts as a close by the user, as the close
// box and Esc do.
void seq_toggle_window(void)
{
    if (!seqman.window && !seq_create_window())
        return;
    if (seqman.window->open) {
        twin_close_window(seqman.window);
        seq_window_user_closes++;
        return;
    }
    twin_open_window(seqman.window);
    icw_open(seqman.iw);
}

void seq_close_window(void)
{
    // The hooks go first, so that freeing the sequences does not call back into bars and icons
    // that are being taken down.
    seq_redraw_hook = nullptr;
    seq_camera_hook = nullptr;
    seq_freed_hook = nullptr;
    seq_bound_hook = nullptr;
    // This frees the sequences themselves, not just their bars; what remains in the bar list
    // afterwards is only freed as a list, without following its entries.
    seq_free_all();
    list_free(seqman.bars);
    seqman.bars = nullptr;
    free_row_ids();
    if (seqman.iw)
        icw_destroy(seqman.iw);
    // The graph was made for the window, so it is freed before the window is.
    if (seqman.graph)
        graph_free(seqman.graph);
    if (seqman.interpol) {
        twin_close_window(seqman.interpol);
        twin_dispose_window(seqman.interpol);
    }
    if (seqman.window)
        twin_dispose_window(seqman.window);
    // Clearing the pointers lets a later seq_create_window build everything anew and makes a
    // second close harmless to the freed parts.
    seqman = SequenceManagerWindow{};
}
