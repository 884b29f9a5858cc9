// Sequences: one animated object with one track per animatable property.
// All sequences stand in one list; the scene file writes them from it.
#pragma once
#include <cstdint>

#include "animation/track.h"

struct ListNode;
struct QVL_OBJEKT;

enum {
    SEQ_NAME_LEN = 32,
    SEQ_FOLLOW_PATH = 1,  // heading and pitch follow the path
    SEQ_AIM = 2,          // the object aims at the target object
    SEQ_LOCK_MODE = 512,  // lock of a geometric object held by its sequence
};

struct SequenceRecord {
    char name[SEQ_NAME_LEN];
    uint32_t flags;      // binding value: SEQ_FOLLOW_PATH, SEQ_AIM
    QVL_OBJEKT* target;  // second object: aimed at with SEQ_AIM
    int32_t track_count;
    TrackSet* tracks;
    const char** prop_names;  // track_count names
    int32_t key_mark_count;
    ListNode* key_marks;
    void* manager;  // the sequence manager showing it, or none
    int32_t row;
    QVL_OBJEKT* object;  // bound object
    intptr_t further;
    QVL_OBJEKT* path;  // motion path object, or none
    int32_t select_mark;
};

ListNode* seq_list(void);
// The list itself, for the code that reorders it.
ListNode** seq_list_ref(void);
// A record with the name (cut to 31 characters), an empty track set of that
// name and a property-name array of track_count entries; none without memory.
SequenceRecord* seq_new_record(const char* name, int track_count);
int seq_add_track(SequenceRecord* s, Track* t);
// Binds a read sequence: it goes to the end of the list; it is dropped (and
// 0 answered) when the object has more properties than it has tracks.
int seq_bind_object(SequenceRecord* s, QVL_OBJEKT* o, QVL_OBJEKT* target, uint32_t flags);
void seq_free(SequenceRecord* s);
SequenceRecord* seq_find_for_object(const QVL_OBJEKT* o);
// Every sequence that aims at from aims at to (or at nothing) instead.
void seq_replace_target(const QVL_OBJEKT* from, QVL_OBJEKT* to);
// Creates and binds a sequence for an object: one track per property.
SequenceRecord* seq_create_for_object(QVL_OBJEKT* o, char* error_text);
// An object goes: its sequences are freed, sequences aiming at it aim at
// nothing, and a motion path object is forgotten by its sequence.
void seq_object_deleted(QVL_OBJEKT* o);
// The "Seq" action of the managers: a new sequence for the object; 1, or 0
// with the message in error_text.
int seq_new_for_object(QVL_OBJEKT* o, char* error_text);
// Frees every sequence.
void seq_free_all(void);
// Fills the object model's animation table (anim_svc) with the sequence and
// track operations.
void anim_install_scene_hooks(void);

// The time state the sequences are applied and copied with: the current
// time and the shown range of the time line.
struct SequenceManagerState {
    float current_time;  // 5.0 at creation
    float shown_start;   // 0.0 at creation
    float shown_end;     // 10.0 at creation
    float interval_start;
    float interval_end;
};

// Sets every sequence's object to the current time; aiming sequences are
// moved to the end of the list first so that their targets have moved.
void seq_apply_all(SequenceManagerState* m);
// Copies the source's keys inside the shown range to the target, the first
// of them at the time; tracks only the target has take the object's current
// value.
void seq_copy_keys(SequenceManagerState* m, SequenceRecord* source, SequenceRecord* target, float time);
// Inserts a key at the time whose position is the point (world coordinates)
// and whose other values are the object's current ones; 1, or 0 with the
// message in error_text.
int seq_eval_object_sequence(QVL_OBJEKT* o, float time, const float* point, int redraw, char* error_text);

// The sequence manager's times: the window works on this record, the
// animator sets its current time for every frame.
extern SequenceManagerState seq_state;
// The interval of the time line (previews, wire animations, animation jobs).
void seq_get_time_range(float* start, float* end);
// Filled by the sequence manager window: its bars and time line redraw, and
// every camera view follows a camera that a sequence has moved. Neutral
// (nothing happens) until the window exists.
extern void (*seq_redraw_hook)(void);
extern void (*seq_camera_hook)(QVL_OBJEKT* camera);
// Told of every sequence bound after reading (it gets its bar, without a
// redraw).
extern void (*seq_bound_hook)(SequenceRecord* s);
// Told of every sequence being freed (its bar leaves the manager).
extern void (*seq_freed_hook)(SequenceRecord* s);
