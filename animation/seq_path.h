// The motion path object "Sequenz-Pfad" (class 18): the key positions of a
// sequence's tracks "X", "Y", "Z" as editable points, and the path sampled
// at a number of points per second beside them.
#pragma once
#include "animation/sequence.h"
#include "objects/geo/geo_objekt.h"

enum {
    SEQPF_BIND = GEO_WORDS,          // 110: bind a sequence
    SEQPF_ADD_AT = GEO_WORDS + 1,    // 111: add a point at an index and set it
    SEQPF_SET = GEO_WORDS + 2,       // 112: set point i
    SEQPF_APPEND = GEO_WORDS + 3,    // 113: add a point at the end and set it
    SEQPF_TIMES = GEO_WORDS + 4,     // 114: the sequence's times changed
    SEQPF_SET_RATE = GEO_WORDS + 5,  // 115: set points per second
    SEQPF_WORDS = GEO_WORDS + 6,
};

struct SEQPF {
    GEO_OBJEKT geo;
    SequenceRecord* sequence;
    float points_per_second;
    PointSet samples;
    Mat4* world;  // the object's world matrix, for drawing the samples
    float start_time, end_time;
    float time_step;
};

extern ObjectClass seqpf_class_desc[SEQPF_WORDS];
// Points per second a new path starts with (the last value entered).
extern int seqpf_default_rate;

int seqpf_class_setup(void);

// The class-specific words.
int seqpf_bind_sequence(GEO_OBJEKT* g, SequenceRecord* s);
int seqpf_add_point_at(GEO_OBJEKT* g, int i, const Vec3* p);
int seqpf_set_point(GEO_OBJEKT* g, int i, const Vec3* p);
int seqpf_append_point(GEO_OBJEKT* g, const Vec3* p);
int seqpf_times_changed(GEO_OBJEKT* g);
int seqpf_set_rate(GEO_OBJEKT* g, float rate);
