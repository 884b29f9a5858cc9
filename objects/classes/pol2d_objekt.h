// POL2D_OBJEKT: the planar polygon, a line whose points lie in the plane
// z = 0 of its own frame, owning other polygons as sub-polygons (holes and
// islands). A sub-polygon is a son of its owner and locked by it with mode
// 768. Class words 116 to 119 after the 116 line words.
#pragma once
#include <cstdint>
#include "objects/classes/pol_objekt.h"

struct POL2D_OBJEKT {
    POL_OBJEKT pol;
    int32_t sub_count;
    ListNode* subs;     // POL2D_OBJEKT* as GEO_OBJEKT*, newest first
    GEO_OBJEKT* owner;  // the polygon holding this one, or none
};

enum {
    POL2D_WORD_ADD_SUB = 116,
    POL2D_WORD_REMOVE_SUB = 117,
    POL2D_WORD_GET_SUBS = 118,
    POL2D_WORD_SUB_COUNT = 119,
    POL2D_WORDS = 120,
};
constexpr uint32_t POL2D_SUB_LOCK = 768;

typedef int (*SlotFn_pol2d_add_subpolygon)(GEO_OBJEKT* polygon, GEO_OBJEKT* sub);
typedef int (*SlotFn_pol2d_remove_subpolygon)(GEO_OBJEKT* polygon, GEO_OBJEKT* sub);
typedef ListNode* (*SlotFn_pol2d_get_subpolygons)(GEO_OBJEKT* polygon);
typedef int (*SlotFn_pol2d_get_subpolygon_count)(GEO_OBJEKT* polygon);

extern ObjectClass pol2d_class_desc[POL2D_WORDS];
int pol2d_class_init(void);
int pol2d_cls_set_slot(ObjectClass* desc, int index, ObjSlot fn);  // index 0..3

// Dispatch (0 / null for an object that is no polygon).
int pol2d_add_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub);
int pol2d_remove_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub);
ListNode* pol2d_get_subpolygons(GEO_OBJEKT* polygon);  // a copy; the caller frees the list
int pol2d_get_subpolygon_count(GEO_OBJEKT* polygon);
int pol2d_has_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub);

inline POL2D_OBJEKT* POL2D(GEO_OBJEKT* g) { return reinterpret_cast<POL2D_OBJEKT*>(g); }
