// "Textur-Objekte" (class 15): the projection bodies that put a texture
// material onto bodies. A geometric object whose kind selects a flat (0),
// spherical (1) or cylindrical (2) projection (3: no symbol of its own), with
// the covered texture area U, V, DU, DV, a 20-value projection record
// (value 9: cylinder height), a wire symbol of the body and a grid of the
// covered area.
#pragma once
#include <cstdint>
#include "objects/geo/geo_objekt.h"

enum {
    TXO_FLAT = 0,
    TXO_SPHERE = 1,
    TXO_CYLINDER = 2,
    TXO_NONE = 3,
    TXO_RECORD_SIZE = 20,
    TXO_HEIGHT = 9,  // index of the cylinder height in the record
    TXO_GRID_N = 10,
    TXO_WORDS = GEO_WORDS + 8,
};

struct TEXTUR_OBJ {
    GEO_OBJEKT geo;
    int32_t kind;
    float u, v, du, dv;
    float record[TXO_RECORD_SIZE];
    WireModel symbol;
    WireModel grid;
    int32_t grid_cols;
    int32_t grid_rows;
    QVL_OBJEKT* material;  // the "Textur-Material", or none
};

inline TEXTUR_OBJ* TXO(GEO_OBJEKT* g) { return reinterpret_cast<TEXTUR_OBJ*>(g); }

typedef int (*SlotFn_txo_set_kind)(GEO_OBJEKT* o, int kind);
typedef int (*SlotFn_txo_get_kind)(GEO_OBJEKT* o);
typedef int (*SlotFn_txo_set_projection_record)(GEO_OBJEKT* o, const float* rec);
typedef int (*SlotFn_txo_get_projection_record)(GEO_OBJEKT* o, float* rec);
typedef int (*SlotFn_txo_set_material)(GEO_OBJEKT* o, QVL_OBJEKT* m);
typedef QVL_OBJEKT* (*SlotFn_txo_get_material)(GEO_OBJEKT* o);
typedef int (*SlotFn_txo_set_projection)(GEO_OBJEKT* o, float u, float v, float du, float dv);
typedef int (*SlotFn_txo_get_projection)(GEO_OBJEKT* o, float* u, float* v, float* du, float* dv);

extern ObjectClass txo_class_desc[TXO_WORDS];
// The angle tables: cos and sin of 2 pi k / 32, filled at registration.
extern float txo_cos_table[32];
extern float txo_sin_table[32];

// Registration (class 15): descriptor, angle tables.
int txo_class_init(void);

// Class words (0 / none for an object that is no texture object).
int txo_set_kind(GEO_OBJEKT* o, int kind);
int txo_get_kind(GEO_OBJEKT* o);
int txo_set_projection_record(GEO_OBJEKT* o, const float* rec);
int txo_get_projection_record(GEO_OBJEKT* o, float* rec);
int txo_set_material(GEO_OBJEKT* o, QVL_OBJEKT* m);
QVL_OBJEKT* txo_get_material(GEO_OBJEKT* o);
int txo_set_projection(GEO_OBJEKT* o, float u, float v, float du, float dv);
int txo_get_projection(GEO_OBJEKT* o, float* u, float* v, float* du, float* dv);

// Forgets a texture material that is being deleted in every texture object
// that projects it (they are renamed "Undefined").
void txo_forget_material(QVL_OBJEKT* m);

// Mode change of the "TXO" editor: kind 2 is refused for the texture object
// the scene camera shows as its background (kind 0 is set instead). The
// kind actually set.
int txo_mode_changed(GEO_OBJEKT* o, int kind);

struct MaterialBinding;
// Display name of a body's material binding: its texture object's name, or
// its material's; in a static buffer the next call overwrites.
const char* txm_display_name(const MaterialBinding* b);
// List filter of material bindings: texture bindings only; with
// selected_only, only those whose texture object stands in the current
// plot-body list.
int txm_filter_binding(const MaterialBinding* b, int selected_only);
