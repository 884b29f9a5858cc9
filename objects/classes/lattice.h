// "3d-Gitter-Objekte" (class 16): a deformation lattice. Its points are the
// control points of a grid of nx x ny x nz cells; the points of every bound
// object are expressed once, at binding, in the cell that holds them, and
// follow the cell's corners by trilinear blending when control points move.
#pragma once
#include <cstdint>

#include "objects/geo/geo_objekt.h"

struct BitSet;
struct ListNode;

struct LatticeRecord {
    int32_t sx, sy, sz;  // control points per direction: nx + 1, ...
    int32_t nx, ny, nz;  // cells per direction
    int32_t cell_count;
    WireModel symbol;  // "LATTICE": the control points with every grid line
};

struct LATTICE_OBJEKT {
    GEO_OBJEKT geo;
    LatticeRecord* lattice;  // null until built
    int32_t building;        // 1 while the control points are laid out
    int32_t bound_count;
    ListNode* bindings;  // LatBinding*, one per bound object
    BitSet* changed;     // control points changed during an interactive edit
};

enum { LAT_WORDS = GEO_WORDS + 3 };
extern ObjectClass lat_class_desc[LAT_WORDS];

// Stores the descriptor under class id 16.
int lat_class_init(void);

// Lays a new grid of nx x ny x nz cells over the lattice's current box.
// 0 while objects are bound or when the points cannot be had (the old grid
// then stays); 1.
int lat_build(GEO_OBJEKT* lattice, int nx, int ny, int nz);
int lat_has_bound_objects(GEO_OBJEKT* lattice);
// Moves the lattice onto the object and lays its control points over the
// box of the object and its sons. 0 when no grid was built.
int lat_fit_to_objects(GEO_OBJEKT* lattice, GEO_OBJEKT* object);
// The lattice's wire symbol (the control grid as the views draw it), or
// none before a grid was built.
WireModel* lat_symbol(GEO_OBJEKT* lattice);
