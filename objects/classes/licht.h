// "Licht-Objekte" (class 12): lights. A geometric object without editable
// points: its frame gives position and direction (it shines along its -Y
// axis). Kind 0 point, 1 spot, 2 local, 3 local spot (bit 0: cone, bit 1:
// local), a colour, a cone angle for spots and lens effects.
#pragma once
#include <cstdint>
#include "objects/geo/geo_objekt.h"

enum {
    LICHT_SPOT = 1,
    LICHT_LOCAL = 2,
    LICHT_RIM_POINTS = 8,
    LICHT_RING_POINTS = 32,
    LICHT_EFFECT_VALUES = 17,
    LICHT_FX_KREIS = 1,
    LICHT_FX_HALO = 2,
    LICHT_FX_RING = 4,
    LICHT_FX_FLARES = 8,
    LICHT_WORDS = GEO_WORDS + 10,
};

struct LICHT {
    GEO_OBJEKT geo;
    WireModel cone;   // apex, axis end and the rim points
    WireModel ring1;  // three rings, radius 1
    WireModel ring2;  // three rings, radius sqrt(3)
    int32_t rim_count;
    uint32_t kind;
    float colour[3];
    float angle;     // degrees, 0.1 to 85
    float reserved;  // 1.0; copied, read by no operation
    uint32_t effects;
    int32_t flare[20];     // 0: flare count, 1: points per flare circle less one
    float flare_size[10];  // 0: flare circle radius as a fraction of the view width
};

inline LICHT* LIGHT(GEO_OBJEKT* g) { return reinterpret_cast<LICHT*>(g); }

typedef int (*SlotFn_licht_set_kind)(GEO_OBJEKT* l, int kind);
typedef int (*SlotFn_licht_get_kind)(GEO_OBJEKT* l);
typedef int (*SlotFn_licht_set_colour)(GEO_OBJEKT* l, const float* rgb);
typedef int (*SlotFn_licht_get_colour)(GEO_OBJEKT* l, float* rgb);
typedef int (*SlotFn_licht_set_angle)(GEO_OBJEKT* l, float degrees);
typedef int (*SlotFn_licht_get_angle)(GEO_OBJEKT* l, float* out);
typedef int (*SlotFn_licht_get_effects)(GEO_OBJEKT* l, uint32_t* out);
typedef int (*SlotFn_licht_set_effects)(GEO_OBJEKT* l, uint32_t bits);
typedef int (*SlotFn_licht_get_effect_data)(GEO_OBJEKT* l, float* out);
typedef int (*SlotFn_licht_has_effects)(GEO_OBJEKT* l);

extern ObjectClass licht_class_desc[LICHT_WORDS];

int licht_class_init(void);

// Class words (0 for an object that is no light).
int licht_set_kind(GEO_OBJEKT* l, int kind);  // 0 for a kind outside 0..3
int licht_get_kind(GEO_OBJEKT* l);
int licht_set_colour(GEO_OBJEKT* l, const float* rgb);  // clamped to [0, 1]
int licht_get_colour(GEO_OBJEKT* l, float* rgb);
int licht_set_angle(GEO_OBJEKT* l, float degrees);  // spots only; 0.1 to 85
int licht_get_angle(GEO_OBJEKT* l, float* out);
int licht_get_effects(GEO_OBJEKT* l, uint32_t* out);
int licht_set_effects(GEO_OBJEKT* l, uint32_t bits);
int licht_get_effect_data(GEO_OBJEKT* l, float* out);  // 17 values; 0 without effects
int licht_has_effects(GEO_OBJEKT* l);

// Editor logic of the "LIGHT" group. A typed integer 0..255 (clamped;
// *clamped tells whether it was out of range) stores value / 255 in colour
// component c and gives the slider position; a slider position stores the
// component and gives the integer the field shows (value * 255 + 0.5, cut).
float licht_colour_from_field(GEO_OBJEKT* l, int c, int value, int* clamped);
int licht_colour_from_slider(GEO_OBJEKT* l, int c, float value);
// An effect toggle of the "Effects" form: on sets the bit through
// licht_set_effects, off only clears it.
int licht_toggle_effect(GEO_OBJEKT* l, uint32_t bit, int on);

// Rebuilds the cone symbol for length L and n rim points: 1 or 0.
int licht_build_cone(GEO_OBJEKT* l, double length, int n);
