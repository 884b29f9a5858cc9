// NEBEL_OBJEKT: the fog, a material (the 31 GRUND_MAT words) with a mode
// word and five fog values: ambient share, self-luminance, half-light
// distance, a fourth value and the interpolation power (0: uniform fog,
// else local fog). Class words 31 to 34.
#pragma once
#include <cstdint>
#include "objects/materials/grund_mat.h"

enum { NEBEL_VALUE_COUNT = 5, NEBEL_PROP_COUNT = 4 };

struct NEBEL_OBJEKT {
    GRUND_MAT mat;
    uint32_t mode;     // new fog: 1
    float ambient;     // "Ambient", new fog 0.1
    float luminance;   // "Leucht", 0.9
    float half_light;  // "Halblicht-Strecke", 1.0
    float fourth;      // carried with the values, 1.0
    int32_t power;     // "Interpolations-pot", 0
};

enum {
    NEBEL_WORD_SET_MODE = 31,
    NEBEL_WORD_GET_MODE = 32,
    NEBEL_WORD_SET_VALUES = 33,
    NEBEL_WORD_GET_VALUES = 34,
    NEBEL_WORDS = 35,
};

typedef int (*SlotFn_nebel_set_mode)(QVL_OBJEKT* f, uint32_t mode);
typedef int (*SlotFn_nebel_get_mode)(QVL_OBJEKT* f, uint32_t* mode);
typedef int (*SlotFn_nebel_set_values)(QVL_OBJEKT* f, const float* values);
typedef int (*SlotFn_nebel_get_values)(QVL_OBJEKT* f, float* values);

extern ObjectClass nebel_class_desc[NEBEL_WORDS];

// Registration: the GRUND_MAT words, class 17 named "NEBEL_OBJEKT"/"NEBOBJ".
int nebel_class_init(void);

// Dispatch; an object that is not a fog answers 0.
int nebel_set_mode(QVL_OBJEKT* f, uint32_t mode);
int nebel_get_mode(QVL_OBJEKT* f, uint32_t* mode);
// values: ambient, luminance, half-light distance, fourth value, power
// (stored truncated to an integer, read back as a float).
int nebel_set_values(QVL_OBJEKT* f, const float* values);
int nebel_get_values(QVL_OBJEKT* f, float* values);
