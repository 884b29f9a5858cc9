// The GEO_OBJEKT bodies of the geometric words: gb_<word name>, one per
// word of the slot table, stored by geo_set_default_slots.
#pragma once
#include "objects/geo/geo_objekt.h"

#define QVL_GEO_BODY_DECL(word, msg, name, R, miss, P, A) R gb_##name P;
QVL_GEO_SLOTS(QVL_GEO_BODY_DECL, QVL_GEO_BODY_DECL, QVL_GEO_BODY_DECL)
#undef QVL_GEO_BODY_DECL

// Stores every gb_ body in its word of the descriptor.
void geo_set_default_slots(ObjectClass* desc);

// Helpers shared by the GEO_OBJEKT files.
// Recomputes the world matrices below the object (not its own), depth first.
void geo_update_subtree_matrices(GEO_OBJEKT* o);
// The transformed copy of one point.
void geo_transform_one_point(GEO_OBJEKT* o, int i);
// View id the proxy box was last shown in, 0 for none.
extern int geo_last_proxy_view;
