// The dispatch functions of the slot words: each takes the descriptor for
// the call (the one-shot parent override, consumed at once, or the class
// table entry of the object's class), answers the word's missing value when
// there is no descriptor or no function in the word, and otherwise calls
// the function with its arguments unchanged.
#include <cstdio>

#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"

#define QVL_DISPATCH_B(word, name, R, miss, P, A)                    \
    R name P                                                         \
    {                                                                \
        const ObjectClass* qvl_desc = obj_take_descriptor(o);        \
        if (!qvl_desc || !qvl_desc[word].fn)                         \
            return (R)(miss);                                        \
        return reinterpret_cast<SlotFn_##name>(qvl_desc[word].fn) A; \
    }
#define QVL_DISPATCH_G(word, msg, name, R, miss, P, A) QVL_DISPATCH_B(word, name, R, miss, P, A)
#define QVL_NO_DISPATCH_B(word, name, R, miss, P, A)
#define QVL_NO_DISPATCH_G(word, msg, name, R, miss, P, A)

// The base words take the object as a QVL_OBJEKT; obj_take_descriptor reads
// its class id.
QVL_BASE_SLOTS(QVL_DISPATCH_B, QVL_NO_DISPATCH_B, QVL_NO_DISPATCH_B)

// The geometric words take a GEO_OBJEKT, which begins with its QVL_OBJEKT.
static const ObjectClass* obj_take_descriptor(const GEO_OBJEKT* g) { return obj_take_descriptor(&g->obj); }
QVL_GEO_SLOTS(QVL_DISPATCH_G, QVL_NO_DISPATCH_G, QVL_NO_DISPATCH_G)

// Copying also carries the secret flag, and redraws the target's window.
int obj_copy_to(QVL_OBJEKT* o, QVL_OBJEKT* target)
{
    const ObjectClass* d = obj_take_descriptor(o);
    if (!d || !d[SLOT_obj_copy_to].fn)
        return 0;
    target->secret = o->secret;
    int r = reinterpret_cast<SlotFn_obj_copy_to>(d[SLOT_obj_copy_to].fn)(o, target);
    if (target->window)
        svc_obj_window_refresh(target->window);
    return r;
}

// An object with a sequence may not be bound to a deformer.
int geo_bind_begin(GEO_OBJEKT* o, GEO_OBJEKT* deformer, char* msg)
{
    if (svc_seq_find_for_object(&o->obj)) {
        obj_parent_override = nullptr;
        if (msg)
            std::snprintf(msg, 200, "Nicht erlaubt! %s besitzt Sequenz", o->obj.name);
        return 0;
    }
    const ObjectClass* d = obj_take_descriptor(o);
    if (!d || !d[SLOT_geo_bind_begin].fn)
        return 0;
    return reinterpret_cast<SlotFn_geo_bind_begin>(d[SLOT_geo_bind_begin].fn)(o, deformer, msg);
}

// Record hash: the word of the object's class.
uint32_t obj_record_hash(QVL_OBJEKT* o)
{
    const ObjectClass* d = obj_take_descriptor(o);
    if (!d || !d[SLOT_obj_hash].fn)
        return 0;
    return reinterpret_cast<SlotFn_obj_hash>(d[SLOT_obj_hash].fn)(o);
}

// ---- Properties along the class chain --------------------------------------

int obj_prop_count_parent(QVL_OBJEKT* o, int parent_class)
{
    obj_call_parent(parent_class);
    return obj_prop_count(o);
}

int obj_prop_read_parent(QVL_OBJEKT* o, int parent_class, int count, int first, const float* v)
{
    int pc = obj_prop_count_parent(o, parent_class);
    if (first < pc) {
        int n = (first + count < pc ? first + count : pc) - first;
        obj_call_parent(parent_class);
        obj_prop_read(o, n, first, v);
    }
    return pc;
}

int obj_prop_write_parent(QVL_OBJEKT* o, int parent_class, int count, int first, float* v)
{
    int pc = obj_prop_count_parent(o, parent_class);
    if (first < pc) {
        int n = (first + count < pc ? first + count : pc) - first;
        obj_call_parent(parent_class);
        obj_prop_write(o, n, first, v);
    }
    return pc;
}
