// Sequence records: creation, binding, lookup and freeing, and their entries
// in the object model's animation table (anim_svc), through which the scene
// file reaches them.
#include "animation/sequence.h"

#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"

namespace {
// Keeps the list of sequence records and ties each record to the object it animates. A record
// comes about in two ways: seq_create_for_object builds and lists it in one go, while a reader
// calls seq_new_record, then seq_add_track for its tracks, then seq_bind_object, which lists it.
// Both ways give a record up through seq_free, which also accepts half-built ones. Other code
// reaches these functions through anim_svc once anim_install_scene_hooks has filled it.
ListNode* sequences = nullptr;
}  // namespace

// Values follow the order of the struct's fields: current time 5, shown range 0 to 10, interval 2
// to 8.
SequenceManagerState seq_state = {5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
void (*seq_redraw_hook)(void) = nullptr;
void (*seq_camera_hook)(QVL_OBJEKT* camera) = nullptr;
void (*seq_freed_hook)(SequenceRecord* s) = nullptr;
void (*seq_bound_hook)(SequenceRecord* s) = nullptr;

// Answers the interval, not the shown range: 2 and 8 until seq_state is changed. Either pointer
// may be null.
void seq_get_time_range(float* start, float* end)
{
    if (start)
        *start = seq_state.interval_start;
    if (end)
        *end = seq_state.interval_end;
}

ListNode* seq_list(void) { return sequences; }
ListNode** seq_list_ref(void) { return &sequences; }

SequenceRecord* seq_new_record(const char* name, int track_count)
{
    if (track_count < 0)
        return nullptr;
    auto* s = static_cast<SequenceRecord*>(calloc(1, sizeof(SequenceRecord)));
    if (!s)
        return nullptr;
    // calloc has zeroed the record, so leaving out the last byte keeps the name terminated.
    if (name)
        strncpy(s->name, name, SEQ_NAME_LEN - 1);
    s->track_count = track_count;
    s->tracks = trkset_new(s->name, 0, nullptr);
    // The extra entry keeps the size above zero for an object without properties, so a null answer
    // here means that memory ran out.
    s->prop_names = static_cast<const char**>(calloc(static_cast<size_t>(track_count) + 1, sizeof(char*)));
    if (!s->tracks || !s->prop_names) {
        trkset_free(s->tracks);
        free(s->prop_names);
        free(s);
        return nullptr;
    }
    return s;
}

// On 1 the set owns the track; on 0 the caller still does. track_count stays as announced to
// seq_new_record, and seq_bind_object compares it with the tracks really added.
int seq_add_track(SequenceRecord* s, Track* t)
{
    if (!s || !t)
        return 0;
    return trkset_add_track(s->tracks, t);
}

// With both pointers set, a 0 means the record has been freed and must not be touched again.
int seq_bind_object(SequenceRecord* s, QVL_OBJEKT* o, QVL_OBJEKT* target, uint32_t flags)
{
    if (!s || !o)
        return 0;
    if (!list_append(&sequences, reinterpret_cast<intptr_t>(s))) {
        seq_free(s);
        return 0;
    }
    // The names point into the tracks, so the array is freed but never its strings.
    for (int i = 0; i < s->track_count; i++) {
        Track* t = trkset_get_track(s->tracks, i);
        s->prop_names[i] = t ? t->name : "";
    }
    s->select_mark = 0;
    s->object = o;
    s->flags = flags;
    s->target = target;
    // Surplus tracks are accepted, missing ones are not: 6 properties with 4 tracks drop the
    // record, and so do 6 announced tracks of which 5 were added. It is already listed here;
    // seq_free takes it out again.
    if (obj_prop_count(o) > s->track_count || s->tracks->count < s->track_count) {
        seq_free(s);
        return 0;
    }
    if (seq_bound_hook)
        seq_bound_hook(s);
    return 1;
}

void seq_free(SequenceRecord* s)
{
    if (!s)
        return;
    // Runs first, while the record is still whole. It also runs for records given up during
    // creation or binding, which seq_bound_hook was not told of.
    if (seq_freed_hook)
        seq_freed_hook(s);
    list_free(s->key_marks);
    trkset_free(s->tracks);
    list_remove(&sequences, reinterpret_cast<intptr_t>(s));
    free(s->prop_names);
    if (s->object && obj_is_a(s->object, CLS_GEO_OBJEKT))
        obj_unlock(s->object, reinterpret_cast<intptr_t>(s));
    // The record has left the list by now, so a seq_object_deleted call for the path cannot find
    // it half-freed.
    if (s->path)
        obj_delete(s->path);
    free(s);
}

void seq_free_all(void)
{
    // Ends because seq_free removes the head record from the list each time.
    while (sequences)
        seq_free(reinterpret_cast<SequenceRecord*>(sequences->data));
}

SequenceRecord* seq_find_for_object(const QVL_OBJEKT* o)
{
    if (!o)
        return nullptr;
    for (ListNode* n = sequences; n; n = n->next)
        if (reinterpret_cast<SequenceRecord*>(n->data)->object == o)
            return reinterpret_cast<SequenceRecord*>(n->data);
    return nullptr;
}

void seq_replace_target(const QVL_OBJEKT* from, QVL_OBJEKT* to)
{
    if (!from)
        return;
    for (ListNode* n = sequences; n; n = n->next) {
        auto* s = reinterpret_cast<SequenceRecord*>(n->data);
        if (s->target == from)
            s->target = to;
    }
}

SequenceRecord* seq_create_for_object(QVL_OBJEKT* o, char* error_text)
{
    // Set in advance as the general failure text, and left there on success, so the text counts
    // only with a null answer. The buffer needs at least 15 bytes.
    if (error_text)
        strcpy(error_text, "Nicht geklappt");
    if (!o)
        return nullptr;
    int count = obj_prop_count(o);
    // seq_new_record refuses a negative count; an object without properties gets an empty sequence
    // instead.
    if (count < 0)
        count = 0;
    char name[OBJ_NAME_LEN] = "";
    obj_get_name(o, name);
    SequenceRecord* s = seq_new_record(name, count);
    if (!s) {
        if (error_text)
            strcpy(error_text, "Kein Speicher");
        return nullptr;
    }
    for (int i = 0; i < count; i++) {
        const char* p = obj_prop_name(o, i);
        if (!trkset_add_track_named(s->tracks, p ? p : "")) {
            seq_free(s);
            if (error_text)
                strcpy(error_text, "Kein Speicher");
            return nullptr;
        }
        s->prop_names[i] = trkset_get_track(s->tracks, i)->name;
    }
    s->object = o;
    if (!list_append(&sequences, reinterpret_cast<intptr_t>(s))) {
        // The lock is taken only further down, so the object is cleared to keep seq_free from
        // releasing a lock that was not set.
        s->object = nullptr;
        seq_free(s);
        if (error_text)
            strcpy(error_text, "Kein Speicher");
        return nullptr;
    }
    // The record's address identifies the lock; seq_free passes the same value to release it.
    if (obj_is_a(o, CLS_GEO_OBJEKT))
        obj_lock(o, reinterpret_cast<intptr_t>(s), SEQ_LOCK_MODE);
    return s;
}

void seq_object_deleted(QVL_OBJEKT* o)
{
    if (!o)
        return;
    for (ListNode* n = sequences; n;) {
        auto* s = reinterpret_cast<SequenceRecord*>(n->data);
        n = n->next;
        // Must come before the freeing below: seq_free would otherwise delete the path object a
        // second time.
        if (s->path == o)
            s->path = nullptr;
        if (s->target == o) {
            s->target = nullptr;
            s->flags &= ~static_cast<uint32_t>(SEQ_AIM);
        }
    }
    // Searches afresh after each record, since seq_free changes the list.
    while (SequenceRecord* s = seq_find_for_object(o))
        seq_free(s);
}

int seq_new_for_object(QVL_OBJEKT* o, char* error_text) { return seq_create_for_object(o, error_text) ? 1 : 0; }

// ---- Hooks of the object model -----------------------------------------------------
namespace {
int sequences_exist(void) { return 1; }
int describe(SequenceRecord* s, char* name, QVL_OBJEKT** bound, QVL_OBJEKT** second, uint32_t* value, int* track_count)
{
    if (!s)
        return 0;
    memcpy(name, s->name, SEQ_NAME_LEN);
    name[SEQ_NAME_LEN - 1] = '\0';
    *bound = s->object;
    *second = s->target;
    *value = s->flags;
    *track_count = s->tracks ? s->tracks->count : 0;
    // Only the bound object's properties are written: surplus tracks of a
    // sequence read for an object of fewer properties are not kept.
    if (s->object) {
        // A negative property count leaves the number alone; 6 properties against 9 tracks give 6.
        int props = obj_prop_count(s->object);
        if (props >= 0 && props < *track_count)
            *track_count = props;
    }
    return 1;
}
void set_bound(SequenceRecord* s, QVL_OBJEKT* o)
{
    if (s)
        s->object = o;
}
Track* track_of(SequenceRecord* s, int i) { return s ? trkset_get_track(s->tracks, i) : nullptr; }
const AnimServices kAnimationServices = {
    .seq_available = sequences_exist,
    .seq_list = seq_list,
    .seq_new_record = seq_new_record,
    .seq_add_track = seq_add_track,
    .seq_bind_object = seq_bind_object,
    .seq_free = seq_free,
    .seq_find_for_object = seq_find_for_object,
    .seq_describe = describe,
    .seq_set_bound_object = set_bound,
    .seq_replace_target = seq_replace_target,
    .seq_get_track = track_of,
    .trk_write_chunk = trk_write_chunk,
    .trk_read_chunk = trk_read_chunk,
    .trk_free = trk_free,
};
}  // namespace

void anim_install_scene_hooks(void) { anim_svc = kAnimationServices; }
