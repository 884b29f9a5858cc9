// POL_OBJEKT: the 3D line, an ordered list of points, open or closed, with
// the length of every segment kept beside the points (entry i is the
// distance from point i - 1 to point i, entry 0 is 0). Class words 110 to
// 115 after the 110 geometric words.
#pragma once
#include <cstdint>
#include "objects/geo/geo_objekt.h"

struct POL_OBJEKT {
    GEO_OBJEKT geo;
    float* dist;  // segment lengths, room for dist_capacity entries
    int32_t dist_capacity;
    int32_t closed;  // 1: the last point joins the first
};

enum {
    POL_WORD_CLOSE = 110,
    POL_WORD_OPEN = 111,
    POL_WORD_IS_CLOSED = 112,
    POL_WORD_GET_LENGTH = 113,
    POL_WORD_POINT_AT_FRACTION = 114,
    POL_WORD_REVERSE = 115,
    POL_WORDS = 116,
};
constexpr int POL_GROW_STEP = 100;

typedef int (*SlotFn_pol_close)(GEO_OBJEKT* line);
typedef int (*SlotFn_pol_open)(GEO_OBJEKT* line);
typedef int (*SlotFn_pol_is_closed)(GEO_OBJEKT* line);
typedef float (*SlotFn_pol_get_length)(GEO_OBJEKT* line, int i);
typedef int (*SlotFn_pol_point_at_fraction)(GEO_OBJEKT* line, float f, Vec3* out);
typedef int (*SlotFn_pol_reverse)(GEO_OBJEKT* line);

extern ObjectClass pol_class_desc[POL_WORDS];
int pol_class_init(void);
int pol_cls_set_slot(ObjectClass* desc, int index, ObjSlot fn);  // index 0..5 -> words 110..115
void pol_copy_class(ObjectClass* desc);                          // the 116 words into a derived descriptor

// Dispatch (0 for an object that is no line).
int pol_close(GEO_OBJEKT* line);
int pol_open(GEO_OBJEKT* line);
int pol_is_closed(GEO_OBJEKT* line);
float pol_get_length(GEO_OBJEKT* line, int i);
int pol_reverse(GEO_OBJEKT* line);

// Called directly.
// Point at fraction f (clamped to [0, 1]) of the line's whole length: 1, or
// 0 when the length is 0 or no segment is found. Word 114.
int pol_point_at_fraction(GEO_OBJEKT* line, float f, Vec3* out);
// Length of segment i (ending at point i); i <= 0: the closing segment of a
// closed line, else 0.
float pol_segment_length(GEO_OBJEKT* line, int i);
// Unit direction from point i mod n to point (i + 1) mod n; 0 when the line
// has fewer than 2 points. A segment of length 0 gives (0, 0, 0).
int pol_segment_direction(GEO_OBJEKT* line, int i, Vec3* out);
int pol_make_spiral(GEO_OBJEKT* line, const Vec3* centre, float radius, float factor, int n, float turns);
int pol_round_points(GEO_OBJEKT* object, const Vec3* centre, float radius, int n);
// Sweeps a copy of the profile along the path, writing n_profile x n_path
// points into the (empty) target. 1, or 0 on failure.
int pol_sweep_points(GEO_OBJEKT* path, GEO_OBJEKT* profile, GEO_OBJEKT* target);

inline POL_OBJEKT* POL(GEO_OBJEKT* g) { return reinterpret_cast<POL_OBJEKT*>(g); }
