// The GEO_OBJEKT descriptor: every geometric word gets its gb_ body.
#include "objects/geo/geo_slots.h"

void geo_set_default_slots(ObjectClass* desc)
{
#define QVL_GEO_BODY_SET(word, msg, name, R, miss, P, A) OBJ_SET_SLOT(desc, name, gb_##name);
    QVL_GEO_SLOTS(QVL_GEO_BODY_SET, QVL_GEO_BODY_SET, QVL_GEO_BODY_SET)
#undef QVL_GEO_BODY_SET
}
