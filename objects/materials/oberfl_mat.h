// OBERFL_MAT: the surface material. A GRUND_MAT colour plus the weights of
// the light contributions (diffuse, mirror, transparency, luminosity; they
// sum to 1 after every setter), a refraction value and an angle curve of up
// to 30 values. The descriptor has the 31 GRUND_MAT words and seven class
// words (31 to 37).
#pragma once
#include <cstdint>
#include "objects/materials/grund_mat.h"

enum {
    SURF_CURVE_MAX = 30,     // values of the angle curve
    SURF_PRESET_CURVE = 13,  // curve values of a preset and of the properties
    SURF_PARAM_COUNT = 5,    // diffuse, mirror, transparency, luminosity, refraction
    SURF_PROP_COUNT = 18,    // five parameters and "o1" to "o13"
};

// Parameter indices.
enum {
    SURF_DIFFUSE = 0,
    SURF_MIRROR = 1,
    SURF_TRANSPARENCY = 2,
    SURF_LUMINOSITY = 3,
    SURF_REFRACTION = 4,
};

struct OBERFL_MAT {
    GRUND_MAT mat;
    float diffuse;                // "Diff"
    float mirror;                 // "Spieg"
    float transparency;           // "Transp"
    float luminosity;             // "Leucht"
    float refraction;             // "Br.In", not clamped
    float curve[SURF_CURVE_MAX];  // each 0 to 1; value k stands for k x 180 / count degrees
    int32_t curve_count;          // 0 to 30
};

// Class words and descriptor size.
enum {
    SURF_WORD_SET_PARAM = 31,
    SURF_WORD_GET_PARAM = 32,
    SURF_WORD_COPY_VALUES = 33,
    SURF_WORD_SET_CURVE = 34,
    SURF_WORD_GET_CURVE = 35,
    SURF_WORD_APPLY_PRESET = 36,
    SURF_WORD_SET_PARAMS = 37,
    SURF_WORDS = 38,
};

typedef int (*SlotFn_surf_set_param)(QVL_OBJEKT* m, int index, float value);
typedef int (*SlotFn_surf_get_param)(QVL_OBJEKT* m, int index, float* out);
typedef int (*SlotFn_surf_copy_values)(QVL_OBJEKT* src, QVL_OBJEKT* dst);
typedef int (*SlotFn_surf_set_curve)(QVL_OBJEKT* m, int n, const float* values);
typedef int (*SlotFn_surf_get_curve)(QVL_OBJEKT* m, int* count, float* values);
typedef int (*SlotFn_surf_apply_preset)(QVL_OBJEKT* m, int n);
typedef int (*SlotFn_surf_set_params)(QVL_OBJEKT* m, const float* params);

extern ObjectClass surf_class_desc[SURF_WORDS];

// Registration: copies the GRUND_MAT words, sets the slots, class 7.
int surf_class_init(void);
// Copies the 38 words into a derived descriptor (the texture material).
void surf_cls_inherit(ObjectClass* desc);

// Dispatch of the class words; an object without a surface record answers 0.
int surf_set_param(QVL_OBJEKT* m, int index, float value);  // index outside 0..4 ignored
int surf_get_param(QVL_OBJEKT* m, int index, float* out);   // 0 for an index outside 0..4
int surf_copy_values(QVL_OBJEKT* src, QVL_OBJEKT* dst);
int surf_set_curve(QVL_OBJEKT* m, int n, const float* values);  // at most 30, clamped
int surf_get_curve(QVL_OBJEKT* m, int* count, float* values);   // values: room for 30
int surf_apply_preset(QVL_OBJEKT* m, int n);                    // presets 0..2
int surf_set_params(QVL_OBJEKT* m, const float* params);        // five values, normalised

// Index of the curve value that a position at angle a (degrees) of a curve
// of count values edits, or -1 when a lies outside 0..180 or count is 0.
int surf_curve_index_at(int count, double angle);
