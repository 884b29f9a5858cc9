// Tracks: keys, segments and track sets.
#include "animation/track.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/list.h"

// Stores each track's keys in two parallel arrays ordered by time, and divides them into a list of
// segments that name their first and last key index. Inserting or deleting a key shifts the arrays
// and then the segment indices, so both must change together. Splitting a segment leaves the
// boundary key in both halves, as the last key of one and the first of the next. Track sets own
// their tracks and apply the same operation to them in list order.
float seg_eval_for_kind(const TrackSegment* s, float t);  // track_eval.cpp

namespace {

// dst must hold TRK_NAME_LEN bytes. A null src gives an empty name, and longer names are cut to 31
// characters.
void copy_name(char* dst, const char* src)
{
    size_t n = src ? strnlen(src, TRK_NAME_LEN - 1) : 0;
    if (n)
        memcpy(dst, src, n);
    dst[n] = '\0';
}

TrackSegment* new_segment(Track* t, int kind, int first, int last)
{
    auto* s = static_cast<TrackSegment*>(calloc(1, sizeof(TrackSegment)));
    if (!s)
        return nullptr;
    s->kind = kind;
    s->track = t;
    // Every segment gets the same function; trk_set_segment_kind later changes only the kind and
    // leaves this pointer alone.
    s->eval = seg_eval_for_kind;
    s->first = first;
    s->last = last;
    return s;
}

TrackSegment* seg_of(ListNode* n) { return reinterpret_cast<TrackSegment*>(n->data); }

// Resets the head and the count too, so the track can take a first key again.
void free_segments(Track* t)
{
    for (ListNode* n = t->segments; n; n = n->next)
        free(seg_of(n));
    list_free(t->segments);
    t->segments = nullptr;
    t->segment_count = 0;
}

// Grows the key arrays by steps of TRK_GROW keys until count keys fit.
int grow_keys(Track* t, int count)
{
    if (count <= t->capacity)
        return 1;
    // Rounding up adds at most TRK_GROW - 1 to count, so this bound keeps the sum below from
    // overflowing.
    if (count > INT32_MAX - TRK_GROW)
        return 0;
    // Rounds the missing keys up to whole steps: from capacity 100, a count of 250 lacks 150,
    // which makes two steps and a capacity of 300.
    int cap = t->capacity + (count - t->capacity + TRK_GROW - 1) / TRK_GROW * TRK_GROW;
    auto* v = static_cast<float*>(realloc(t->values, sizeof(float) * cap));
    if (!v)
        return 0;
    // Stored at once, because realloc has already released the old block. If the second array then
    // fails to grow, capacity keeps the old number, which both arrays still hold.
    t->values = v;
    auto* tm = static_cast<float*>(realloc(t->times, sizeof(float) * cap));
    if (!tm)
        return 0;
    t->times = tm;
    t->capacity = cap;
    return 1;
}

}  // namespace

// Only makes room; key_count stays as it is. A null track or a negative count gives 0.
int trk_reserve_keys(Track* t, int count) { return t && count >= 0 && grow_keys(t, count); }

Track* trk_new(const char* name)
{
    auto* t = static_cast<Track*>(calloc(1, sizeof(Track)));
    if (!t)
        return nullptr;
    copy_name(t->name, name);
    t->flags = TRK_HOLD;
    return t;
}

void trk_free(Track* t)
{
    if (!t)
        return;
    free_segments(t);
    free(t->values);
    free(t->times);
    free(t);
}

// Adds the constant rule to the flags already set. A later trk_set_flags replaces all flags and
// zeroes the constant, so call that one first when both are needed.
void trk_set_constant(Track* t, float value)
{
    t->constant = value;
    t->flags |= TRK_CONSTANT;
}

void trk_set_flags(Track* t, uint32_t flags)
{
    t->flags = flags;
    t->constant = 0.0f;
}

uint32_t trk_get_flags(const Track* t) { return t->flags; }
int trk_key_count(const Track* t) { return t ? t->key_count : 0; }
int trk_segment_count(const Track* t) { return t ? t->segment_count : 0; }

// Keys of equal time are allowed, and a new one goes behind them: with times 1, 2, 2, 3 a key at 2
// gets index 3. A time that is not finite is refused, since it could not be ordered.
int trk_insert_key(Track* t, float value, float time)
{
    if (!t || !std::isfinite(time))
        return 0;
    if (t->key_count == t->capacity && !grow_keys(t, t->key_count + 1))
        return 0;
    int n = t->key_count;
    // The first key brings the first segment, linear and covering just key 0. The key is stored
    // only after the segment is listed, so a failure leaves the track without keys.
    if (n == 0) {
        TrackSegment* s = new_segment(t, SEG_LINEAR, 0, 0);
        if (!s)
            return 0;
        if (!list_append(&t->segments, reinterpret_cast<intptr_t>(s))) {
            free(s);
            return 0;
        }
        t->segment_count = 1;
        t->values[0] = value;
        t->times[0] = time;
        t->key_count = 1;
        return 1;
    }
    // Before the first key whose time is greater: keys appended in rising
    // order go straight to the end, others are found by halving.
    int p = n;
    if (t->times[n - 1] > time) {
        // The last key is known to be later than time, so hi is already a valid answer and the
        // search needs no case for "none found".
        int lo = 0, hi = n - 1;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (t->times[mid] <= time)
                lo = mid + 1;
            else
                hi = mid;
        }
        p = lo;
    }
    memmove(t->values + p + 1, t->values + p, sizeof(float) * (n - p));
    memmove(t->times + p + 1, t->times + p, sizeof(float) * (n - p));
    t->values[p] = value;
    t->times[p] = time;
    t->key_count = n + 1;
    if (p == n) {
        // An appended key extends the last segment and touches no other index.
        if (ListNode* last = t->segments) {
            while (last->next)
                last = last->next;
            seg_of(last)->last++;
        }
        return 1;
    }
    // The new key joins the earlier segment at a boundary: inserting at 3 turns 0-3 and 3-5 into
    // 0-4 and 4-6, so the old boundary key, now 4, still divides them. At index 0 the first
    // segment grows instead of moving.
    for (ListNode* l = t->segments; l; l = l->next) {
        TrackSegment* s = seg_of(l);
        if (s->first == 0 && p == 0) {
            s->last++;
        } else if (s->first < p) {
            if (s->last >= p)
                s->last++;
        } else {
            s->first++;
            s->last++;
        }
    }
    return 1;
}

int trk_get_key(const Track* t, int i, float* value, float* time)
{
    if (!t || i < 0 || i >= t->key_count)
        return 0;
    if (value)
        *value = t->values[i];
    if (time)
        *time = t->times[i];
    return 1;
}

int trk_set_key_value(Track* t, int i, float value)
{
    if (!t || i < 0 || i >= t->key_count)
        return 0;
    t->values[i] = value;
    return 1;
}

// Refuses a time that does not lie strictly between the neighbours, so the key keeps its index and
// the segments need no change. The negated comparisons also turn away NaN wherever there is a
// neighbour.
int trk_set_key(Track* t, int i, float value, float time)
{
    if (!t || i < 0 || i >= t->key_count)
        return 0;
    if (i > 0 && !(time > t->times[i - 1]))
        return 0;
    if (i < t->key_count - 1 && !(time < t->times[i + 1]))
        return 0;
    t->values[i] = value;
    t->times[i] = time;
    return 1;
}

int trk_set_key_clamped(Track* t, int i, float value, float time)
{
    if (!t || i < 0 || i >= t->key_count)
        return 0;
    int n = t->key_count;
    // The gap kept from a neighbour is a hundred-thousandth of the track's span: with keys from 0
    // to 10 it is 0.0001, so a key moved to 7 while the next one stands at 6 lands at 5.9999.
    float e = (t->times[n - 1] - t->times[0]) * 0.00001f;
    if (i > 0 && time <= t->times[i - 1])
        time = t->times[i - 1] + e;
    if (i < n - 1 && time >= t->times[i + 1])
        time = t->times[i + 1] - e;
    t->values[i] = value;
    t->times[i] = time;
    return 1;
}

int trk_delete_key(Track* t, int i)
{
    if (!t || i < 0 || i >= t->key_count)
        return 0;
    int n = t->key_count;
    memmove(t->values + i, t->values + i + 1, sizeof(float) * (n - i - 1));
    memmove(t->times + i, t->times + i + 1, sizeof(float) * (n - i - 1));
    t->key_count = n - 1;
    // Without keys no segment may remain, because trk_insert_key makes a new one for the first
    // key.
    if (t->key_count == 0) {
        free_segments(t);
        return 1;
    }
    // Deleting a boundary key joins the two segments, and the earlier one's kind wins. With 0-3
    // and 3-5, deleting key 3 first gives 0-5, which the loop below brings down to 0-4 for the
    // five keys left.
    if (i != 0) {
        TrackSegment* prev = nullptr;
        for (ListNode* l = t->segments; l; l = l->next) {
            TrackSegment* s = seg_of(l);
            if (s->first == i && prev) {
                prev->last = s->last;
                list_unlink_node(l);  // not the head: prev exists
                free(s);
                t->segment_count--;
                break;
            }
            prev = s;
        }
    }
    // Indices behind the deleted key move down by one: deleting key 1 turns 0-3 and 3-5 into 0-2
    // and 2-4.
    for (ListNode* l = t->segments; l; l = l->next) {
        TrackSegment* s = seg_of(l);
        if (s->first > i)
            s->first--;
        if (s->last >= i && s->last > 0)
            s->last--;
    }
    return 1;
}

// Of two equally near keys the earlier wins: with keys at 2 and 4, time 3 finds the one at 2. The
// answer is -1 without keys, or when every key is 1000000 or more away.
int trk_nearest_key(const Track* t, float time)
{
    if (!t)
        return -1;
    int best = -1;
    double best_d = 1000000.0;
    for (int i = 0; i < t->key_count; i++) {
        double d = std::fabs(double(t->times[i]) - time);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Finds a segment only by its first key; for a segment 0-3, key 2 gives null.
TrackSegment* trk_segment_at(const Track* t, int key)
{
    if (!t)
        return nullptr;
    for (ListNode* l = t->segments; l; l = l->next)
        if (seg_of(l)->first == key)
            return seg_of(l);
    return nullptr;
}

int trk_segment_info(const Track* t, int first, int* last, int* kind)
{
    TrackSegment* s = trk_segment_at(t, first);
    if (!s)
        return 0;
    if (last)
        *last = s->last;
    if (kind)
        *kind = s->kind;
    return 1;
}

// Changes the kind from key up to the end of its segment, splitting it when key lies inside.
// Status is written only on failure, so the caller has to preset it.
int trk_set_segment_kind(Track* t, int key, int kind, int* status)
{
    int dummy = 0;
    if (!status)
        status = &dummy;
    if (!t || key < 0 || key >= t->key_count) {
        *status = 2;
        return 0;
    }
    if (kind < SEG_LINEAR || kind > SEG_SMOOTH) {
        *status = 3;
        return 0;
    }
    for (ListNode* l = t->segments; l; l = l->next) {
        TrackSegment* s = seg_of(l);
        if (s->first == key) {
            s->kind = kind;
            return 1;
        }
    }
    for (ListNode* l = t->segments; l; l = l->next) {
        TrackSegment* s = seg_of(l);
        // Segment starts were handled above, so this key really divides a segment. The track's
        // last key counts as well: 0-5 split at 5 gives 0-5 and 5-5, and the next appended key
        // makes the latter 5-6.
        if (s->first < key && key <= s->last) {
            TrackSegment* part = new_segment(t, kind, key, s->last);
            if (!part) {
                *status = 1;
                return 0;
            }
            // The new part goes directly behind the one it was cut from, which keeps the list
            // ordered by first key.
            intptr_t after = l->next ? l->next->data : 0;
            int ok = after ? list_insert_before(&t->segments, reinterpret_cast<intptr_t>(part), after)
                           : list_append(&t->segments, reinterpret_cast<intptr_t>(part));
            if (!ok) {
                free(part);
                *status = 1;
                return 0;
            }
            // Shortened only once the new part is in the list, so a failure leaves the segments
            // unchanged.
            s->last = key;
            t->segment_count++;
            return 1;
        }
    }
    *status = 2;
    return 0;
}

// ---- Track sets -----------------------------------------------------------------
TrackSet* trkset_new(const char* name, int count, const char* const* names)
{
    auto* set = static_cast<TrackSet*>(calloc(1, sizeof(TrackSet)));
    if (!set)
        return nullptr;
    copy_name(set->name, name);
    // Without names all tracks get an empty one. If one track fails, the whole set is freed.
    for (int i = 0; i < count; i++)
        if (!trkset_add_track_named(set, names ? names[i] : "")) {
            trkset_free(set);
            return nullptr;
        }
    return set;
}

int trkset_add_track_named(TrackSet* set, const char* name)
{
    Track* t = trk_new(name);
    if (!t)
        return 0;
    if (!trkset_add_track(set, t)) {
        trk_free(t);
        return 0;
    }
    return 1;
}

// On 1 the set owns the track and trkset_free will free it, so a track may stand in one set only.
// On 0 it remains the caller's.
int trkset_add_track(TrackSet* set, Track* t)
{
    if (!set || !t || !list_append(&set->tracks, reinterpret_cast<intptr_t>(t)))
        return 0;
    set->count++;
    return 1;
}

Track* trkset_get_track(const TrackSet* set, int i)
{
    if (!set || i < 0 || i >= set->count)
        return nullptr;
    return reinterpret_cast<Track*>(list_nth_data(set->tracks, i));
}

void trkset_free(TrackSet* set)
{
    if (!set)
        return;
    for (ListNode* n = set->tracks; n; n = n->next)
        trk_free(reinterpret_cast<Track*>(n->data));
    list_free(set->tracks);
    free(set);
}

// values needs room for one float per track. A track without a value does not stop the loop: its
// entry is still written and only the answer becomes 0.
int trkset_eval(const TrackSet* set, float time, float* values)
{
    if (!set)
        return 0;
    int all = 1, i = 0;
    for (ListNode* n = set->tracks; n; n = n->next, i++) {
        float v = 0.0f;
        if (!trk_eval(reinterpret_cast<Track*>(n->data), time, &v))
            all = 0;
        values[i] = v;
    }
    return all;
}

int trkset_insert_keys(TrackSet* set, float time, const float* values)
{
    if (!set)
        return 0;
    int i = 0;
    // Stops at the first track that refuses; the tracks before it keep their new key. A time that
    // is not finite already fails at the first track.
    for (ListNode* n = set->tracks; n; n = n->next, i++)
        if (!trk_insert_key(reinterpret_cast<Track*>(n->data), values[i], time))
            return 0;
    return 1;
}
