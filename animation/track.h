// Animation tracks: one animated number as keys (time, value) divided into
// segments with their own interpolation kind, a rule for times outside the
// keys, and the TRACK chunk of the scene file. Track sets group the tracks
// of one animated object.
#pragma once
#include <cstdint>
#include <cstdio>

struct ListNode;

enum {
    TRK_NAME_LEN = 32,     // at most 31 characters
    TRK_GROW = 100,        // key arrays grow by this many keys
    TRK_BEZIER_MAX = 300,  // keys of one Bezier segment
    TRK_READ_NAME = 200,   // name buffer of the chunk reader
};

// Rules outside the keys (track flags).
enum {
    TRK_HOLD = 1,
    TRK_LINEAR = 2,
    TRK_CONSTANT = 4,
    TRK_CYCLIC = 8,
    TRK_PENDULUM = 16,
    TRK_CYCLIC_OFFSET = 32,
};

// Segment kinds.
enum { SEG_LINEAR = 1, SEG_STEP = 2, SEG_BEZIER = 3, SEG_SMOOTH = 4 };

struct Track;
struct TrackSegment;
typedef float (*SegEvalFn)(const TrackSegment* s, float t);

struct TrackSegment {
    int32_t kind;
    Track* track;
    SegEvalFn eval;
    int32_t first;  // first key index
    int32_t last;   // last key index
};

struct Track {
    char name[TRK_NAME_LEN];
    uint32_t flags;
    int32_t key_count;
    int32_t capacity;
    int32_t segment_count;
    float* values;
    float* times;
    ListNode* segments;  // TrackSegment*, ordered by first key
    float constant;
};

struct TrackSet {
    char name[TRK_NAME_LEN];
    int32_t count;
    ListNode* tracks;  // Track*, in order
};

Track* trk_new(const char* name);
void trk_free(Track* t);
void trk_set_constant(Track* t, float value);
void trk_set_flags(Track* t, uint32_t flags);
uint32_t trk_get_flags(const Track* t);

int trk_insert_key(Track* t, float value, float time);
// Makes room for count keys at once (the arrays still grow in steps of
// TRK_GROW keys); 0 without memory.
int trk_reserve_keys(Track* t, int count);
int trk_get_key(const Track* t, int i, float* value, float* time);
int trk_set_key_value(Track* t, int i, float value);
int trk_set_key(Track* t, int i, float value, float time);
int trk_set_key_clamped(Track* t, int i, float value, float time);
int trk_delete_key(Track* t, int i);
int trk_nearest_key(const Track* t, float time);
// Status: 2 key index out of range, 1 no memory, 3 kind outside 1..4.
int trk_set_segment_kind(Track* t, int key, int kind, int* status);
TrackSegment* trk_segment_at(const Track* t, int key);
int trk_segment_info(const Track* t, int first, int* last, int* kind);
int trk_segment_count(const Track* t);
int trk_key_count(const Track* t);
// 1 when a value was produced.
int trk_eval(const Track* t, float time, float* value);

// Track sets.
TrackSet* trkset_new(const char* name, int count, const char* const* names);
int trkset_add_track_named(TrackSet* set, const char* name);
int trkset_add_track(TrackSet* set, Track* t);
Track* trkset_get_track(const TrackSet* set, int i);
void trkset_free(TrackSet* set);
// 1 when every track gave a value.
int trkset_eval(const TrackSet* set, float time, float* values);
int trkset_insert_keys(TrackSet* set, float time, const float* values);

// TRACK chunk. The reader's status: 1 no memory, 2 not a track chunk or a
// short or damaged one (a constant, key value or key time that is not
// finite).
int trk_write_chunk(const Track* t, FILE* f);
Track* trk_read_chunk(FILE* f, int* status);
