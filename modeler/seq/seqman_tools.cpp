// The sequence manager's tool buttons, clicked, dropped on a bar or on a
// point of the time line: recording and deleting keys, the extrapolation
// and interpolation kinds, aiming and path following, moving and scaling
// keys and the motion path.
#include "modeler/seq/seqman_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/frame.h"
#include "base/list.h"
#include "animation/seq_path.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "modeler/state/app_state.h"
#include "modeler/help/help.h"
#include "modeler/ui/ui_services.h"
#include "tovak/tdraw.h"
#include "modeler/views/dm.h"
#include "tovak/twin_init.h"

// ---- Recording and deleting keys --------------------------------------------------------

namespace {
// Rewrites tracks 3 to 5 so that each key's value is the one before it plus the difference
// frame_angle_diff gives for the pair. Key 0 is the anchor and stays as stored, while a key
// recorded in the middle can shift the later ones, since the correction runs on to the end of the
// track.
void unwrap_angles(SequenceRecord* s)
{
    // Fewer than 6 tracks would leave no track 5 to look up, and on other classes tracks 3 to 5
    // are not treated as angles.
    if (!s->object || !obj_is_a(s->object, CLS_GEO_OBJEKT) || s->track_count < 6)
        return;
    Track* t3 = trkset_get_track(s->tracks, 3);
    if (!t3 || t3->key_count < 2)
        return;
    for (int i = 3; i <= 5; i++) {
        Track* t = trkset_get_track(s->tracks, i);
        if (!t)
            continue;
        // The loop must run upwards, because each step builds on the value that the previous step
        // has just rewritten.
        for (int k = 1; k < t->key_count; k++)
            t->values[k] = static_cast<float>(t->values[k - 1] + frame_angle_diff(t->values[k - 1], t->values[k]));
    }
}
}  // namespace

// Takes each object's present property values as a key at the current time on all its tracks. The
// angles and the motion path are brought up to date in a second pass, and the current time then
// moves on, so repeated clicks lay down a row of keys.
void record_keys(const std::vector<SequenceRecord*>& seqs)
{
    if (refuse_while_animating())
        return;
    for (SequenceRecord* s : seqs) {
        if (!s->object || s->track_count <= 0)
            continue;
        std::vector<float> v(static_cast<size_t>(s->track_count), 0.0f);
        int props = obj_prop_count(s->object);
        // The count is capped at the track count, which is also the length of v. Tracks beyond the
        // object's properties record 0.
        obj_prop_write(s->object, std::min(props, s->track_count), 0, v.data());
        trkset_insert_keys(s->tracks, st().current_time, v.data());
    }
    // This must follow the insertion, since the new key's angles can only be fitted to its
    // neighbours once it is in the tracks.
    for (SequenceRecord* s : seqs) {
        unwrap_angles(s);
        if (s->path) {
            twin_busy_on();
            seqpf_times_changed(GEO(s->path));
            twin_busy_off();
        }
    }
    // Steps on by a tenth of the shown range: with 0 to 50 shown, a key recorded at 20 leaves the
    // current time at 25.
    st().current_time += (st().shown_end - st().shown_start) * 0.1f;
    seqman_redraw();
}

// Collects the marked bars into a vector of their own, so callers such as del_drop can free
// sequences without walking the bar list meanwhile.
std::vector<SequenceRecord*> selected_sequences()
{
    std::vector<SequenceRecord*> out;
    for (ListNode* n = seqman.bars; n; n = n->next)
        if (SEQ(n->data)->select_mark)
            out.push_back(SEQ(n->data));
    return out;
}

// Removes the same key index from each track, which relies on the tracks having their keys in
// step. A motion path is told afterwards, when all tracks are short by that key.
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
    // Track 0 speaks for the whole sequence; the index found here is used on the other tracks too.
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return -1;
    return trk_nearest_key(t0, t);
}

namespace {
// The key of the bar under the time at x, only when its marker lies there.
int key_under(const SequenceRecord* s, int x)
{
    int k = nearest_key(s, seqman_time_of(x));
    if (k < 0)
        return -1;
    // The distance is measured in window units, not in time: a marker at x 100 is hit from 98 to
    // 102, whatever the zoom.
    return std::abs(seqman_x_of(track0(s)->times[k]) - x) <= 2 ? k : -1;
}
}  // namespace

void after_edit()
{
    seqman_redraw();
    dm_redraw();
}

// ---- Tool buttons -------------------------------------------------------------------------

namespace {
TwinWindow* notice_window() { return app.main_window ? app.main_window : seqman.window; }
}  // namespace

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
    // snprintf returns the length it wanted to write, so n below the buffer size means nothing was
    // cut and text + n still lies inside the buffer.
    if ((s->flags & SEQ_AIM) && s->target && n > 0 && n < static_cast<int>(sizeof text)) {
        char target[OBJ_NAME_LEN] = "";
        obj_get_name(s->target, target);
        n += snprintf(text + n, sizeof text - static_cast<size_t>(n), "Zielt auf %s\n", target);
    }
    if ((s->flags & SEQ_FOLLOW_PATH) && n > 0 && n < static_cast<int>(sizeof text))
        snprintf(text + n, sizeof text - static_cast<size_t>(n), "Bahnrichtungs-Interpolation");
    // A plain page: a header of links would take the first lines.
    help_show_plain(notice_window(), text);
}

void edit_click() { app_notice("Schieben Sie das -Edit- Tool auf ein Objekt"); }

void edit_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    // The two arrays run in parallel: choosing "Zyklisch1", index 3, sets TRK_CYCLIC_OFFSET. A new
    // kind needs an entry in both, and the counts in the popup call raised.
    static const char* const labels[] = {"Konstant", "Linear", "Zyklisch", "Zyklisch1", "Pendel"};
    static const uint32_t flags[] = {TRK_HOLD, TRK_LINEAR, TRK_CYCLIC, TRK_CYCLIC_OFFSET, TRK_PENDULUM};
    int index = 0;
    if (!gui_popup_choice(seqman.window, "Flags", 5, labels, &index, 0) || index < 0 || index > 4)
        return;
    SequenceRecord* s = SEQ(d);
    // All tracks get the same rule, which lets info_drop report it from track 0 alone.
    for (int i = 0; i < s->track_count; i++)
        trk_set_flags(trkset_get_track(s->tracks, i), flags[index]);
    after_edit();
}

// Sets the interpolation kind at the key nearest to the point. Unlike del_at, it does not need the
// point to be on a marker.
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
        // Kinds count from 1 and popup entries from 0, so "Linear" passes 1 and "Inter" passes 4.
        trk_set_segment_kind(trkset_get_track(s->tracks, i), key, index + 1, &status);
    }
    after_edit();
}

namespace {
// The name sits in one static buffer that the next call overwrites, so it holds only until another
// label is asked for.
const char* object_label(intptr_t o)
{
    static char name[OBJ_NAME_LEN];
    obj_get_name(reinterpret_cast<QVL_OBJEKT*>(o), name);
    return name;
}
}  // namespace

// Switches aiming and path following by yes-or-no questions. The two exclude each other: turning
// one on clears the other's flag, and the target is dropped whenever aiming ends.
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
            // Only the list goes; chosen is the object's own address and stays usable. It is 0
            // when nothing was picked, and the flags then stay as they were.
            list_free(list);
            if (chosen) {
                s->target = reinterpret_cast<QVL_OBJEKT*>(chosen);
                s->flags = (s->flags & ~static_cast<uint32_t>(SEQ_FOLLOW_PATH)) | SEQ_AIM;
            }
            // Once aiming was wanted, the path question is skipped, even if no target was picked.
            return;
        }
    } else if (app_ask("nicht mehr Zielen")) {
        s->flags &= ~static_cast<uint32_t>(SEQ_AIM);
        s->target = nullptr;
    }
    if (!(s->flags & SEQ_FOLLOW_PATH)) {
        if (app_ask("Bahnkurve")) {
            // Also reached when the user has just chosen to keep aiming; a yes here ends the aim
            // after all.
            s->flags = (s->flags & ~static_cast<uint32_t>(SEQ_AIM)) | SEQ_FOLLOW_PATH;
            s->target = nullptr;
        }
    } else if (app_ask("Kein Bahnkurve mehr")) {
        s->flags &= ~static_cast<uint32_t>(SEQ_FOLLOW_PATH);
    }
}

// Takes one key from each selected sequence, the nearest to the current time however far away it
// is.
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

// Frees whole sequences, not keys. A drop on a selected bar takes the entire selection with it, a
// drop on an unselected bar only that one.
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
    // The time is set before recording, because record_keys reads it from the state. Without a bar
    // at y, the click just moves the current time.
    st().current_time = seqman_time_of(x);
    if (s)
        record_keys({s});
    else
        seqman_redraw();
}

// Replaces the nearest key by one at the current time: with keys at 0 and 10 and the time at 7,
// the key at 10 goes and one at 7 appears. Deleting comes first, as a key just recorded would
// itself be the nearest.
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
        // The time is read before the deletion, after which index k no longer means this key. The
        // new key thus lands exactly on the old one's time, not on the slightly different time of
        // the click.
        st().current_time = track0(s)->times[k];
        delete_key_all_tracks(s, k);
    }
    record_keys({s});
}

// The reverse of record_keys: jumps to the time of the key under the point and sets the object's
// properties from the values stored there.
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
    // The views need a redraw only if the object is a geo object in the main PKL.
    if (obj_is_a(s->object, CLS_GEO_OBJEKT) && pkl_main_id && pkl_contains(pkl_main_id, GEO(s->object)))
        dm_redraw();
}

namespace {
// Moving and scaling keys: the keys of track 0 inside the interval.
void start_key_drag(SequenceRecord* s, float reference, int mode)
{
    if (refuse_while_animating() || !s)
        return;
    const Track* t0 = track0(s);
    if (!t0 || t0->key_count <= 0)
        return;
    // The first key must lie strictly inside the interval, while the last may sit on its end. With
    // keys at 0, 10, 20 and 30 and the interval 0 to 20, the drag takes those at 10 and 20.
    int first = -1, last = -1;
    for (int k = 0; k < t0->key_count; k++) {
        if (first < 0 && t0->times[k] > st().interval_start && t0->times[k] < st().interval_end)
            first = k;
        if (t0->times[k] <= st().interval_end)
            last = k;
    }
    if (first < 0 || last < first)
        return;
    // Mode 8 stops at 100 keys, as many as the loop below fills in seqman.rel.
    if (mode == 8)
        last = std::min(last, first + 99);
    float is = st().interval_start, ie = st().interval_end, len = ie - is;
    // The half of the interval in which the reference lies decides which end the keys are measured
    // from.
    seqman.after_mid = (is + ie) * 0.5f < reference;
    for (int k = first; k <= last && k - first < 100; k++) {
        float kt = t0->times[k];
        // Distances are scaled so that the outermost key gets the full length. In an interval of 0
        // to 100 with keys at 20 and 50, they become 40 and 100 from the start, or 100 and 62.5
        // from the end. The zero tests avoid a division by zero.
        float r = seqman.after_mid ? (t0->times[last] - is != 0 ? (kt - is) / (t0->times[last] - is) * len : 0)
                                   : (ie - t0->times[first] != 0 ? (ie - kt) / (ie - t0->times[first]) * len : 0);
        seqman.rel[k - first] = r;
    }
    // The drag is marked active only after all the refusals above, so a refused start leaves the
    // drag state untouched.
    seqman.drag_active = 1;
    seqman.drag_mode = mode;
    seqman.drag_seq = s;
    seqman.found_first = first;
    seqman.found_last = last;
    seqman.drag_row_y = seqman_row_centre(s);
    if (drawable())
        tdraw_mode_complement(seqman.window);
}
}  // namespace

void move_drop(intptr_t d) { start_key_drag(SEQ(d), st().current_time, 7); }
void move_at(int x, int y) { start_key_drag(seqman_bar_at(y), seqman_time_of(x), 7); }
void crunch_drop(intptr_t d) { start_key_drag(SEQ(d), st().current_time, 8); }
void crunch_at(int x, int y) { start_key_drag(seqman_bar_at(y), seqman_time_of(x), 8); }

// Works as a switch: a drop on a sequence with a motion path deletes the path, otherwise one is
// made and added to the main PKL.
void path_drop(intptr_t d)
{
    if (refuse_while_animating())
        return;
    SequenceRecord* s = SEQ(d);
    if (s->path) {
        QVL_OBJEKT* p = s->path;
        // The sequence lets go of the path first, so it never points to a deleted object.
        s->path = nullptr;
        obj_delete(p);
        dm_redraw();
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
    // The buffer has room for the suffix, but the name is cut to OBJ_NAME_LEN - 1 characters, so a
    // long sequence name loses part or all of "_pfad".
    name[OBJ_NAME_LEN - 1] = '\0';
    obj_set_name(p, name);
    obj_lock(p, word(s), 256);
    // Binding comes before the rate and the update, which are handed only the path object and not
    // the sequence.
    seqpf_bind_sequence(GEO(p), s);
    seqpf_set_rate(GEO(p), 10.0f);
    s->path = p;
    seqpf_times_changed(GEO(p));
    pkl_add_object(pkl_main_id, GEO(p));
    dm_redraw();
}
