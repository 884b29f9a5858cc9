// The object class system: class ids and tables, class descriptors (tables
// of slot functions indexed by slot word), registration, the one-shot parent
// override, creation and deletion, type tests, type names and lookup by name.
#pragma once
#include <initializer_list>
#include <cstdint>
#include "objects/system/slots.h"

// Class ids.
enum ObjClassId {
    CLS_INVALID = 0,
    CLS_QVL_OBJEKT = 1,
    CLS_GEO_OBJEKT = 2,
    CLS_DREI_OBJEKT = 3,
    CLS_GRUND_MAT = 4,
    CLS_POL_OBJEKT = 5,
    CLS_POL2D_OBJEKT = 6,
    CLS_OBERFL_MAT = 7,
    CLS_DRAGDROP = 8,
    CLS_TOOL = 9,
    CLS_KAMERA = 10,
    CLS_BEZIER = 11,
    CLS_LICHT = 12,
    CLS_SPOT_LICHT = 13,
    CLS_TEXTUR_MAT = 14,
    CLS_TEXTUR_OBJ = 15,
    CLS_GITTER = 16,
    CLS_NEBEL = 17,
    CLS_SEQUENZ_PFAD = 18,
    CLS_COUNT = 20,
};

// A slot function of any signature; the typed SlotFn_<name> are cast to it.
typedef void (*ObjSlot)(void);

// One word of a class descriptor: word 0 holds the descriptor the class was
// copied from, every other word a slot function (or none).
union ObjectClass {
    const ObjectClass* parent;
    ObjSlot fn;
};

// Class tables, indexed by class id. Registrations may change the names,
// short names and parents.
extern ObjectClass* ClassTable[CLS_COUNT];
extern const char* obj_class_names[CLS_COUNT];
extern int obj_class_parents[CLS_COUNT];
extern const char* obj_class_short_names[CLS_COUNT];
// Number of words of each class's descriptor (0: the class has none).
extern const int obj_class_words[CLS_COUNT];

// The one-shot parent override: consumed by the very next dispatch.
extern const ObjectClass* obj_parent_override;

// The object world: every live object, newest first (data: QVL_OBJEKT*).
extern ListNode* ObjectWorld;
// A new list of the world's objects, oldest first: the order a scene is
// written in, which is the order its file was read in. Null when empty or
// out of memory.
ListNode* obj_world_oldest_first(void);

// Descriptor of the next dispatch: the override (cleared at once) or the
// class table entry of the object's class; none for a class without one.
const ObjectClass* obj_take_descriptor(const QVL_OBJEKT* o);
// Sets the override to the descriptor of a class (parent calls).
void obj_call_parent(int class_id);
// The function in a word of the object's class descriptor (class table,
// no override), for the words without dispatch function; none when missing.
ObjSlot obj_class_slot(const QVL_OBJEKT* o, int word);
// The function in a class-specific word for the next dispatch: a pending
// one-shot override names the descriptor (and is consumed); otherwise the
// object's own descriptor, but only when has_record says the object carries
// the record the word works on. None when the word is empty.
ObjSlot obj_dispatch_slot(const QVL_OBJEKT* o, int has_record, int word);
template <typename Fn>
inline Fn obj_dispatch_as(const QVL_OBJEKT* o, int has_record, int word)
{
    return reinterpret_cast<Fn>(obj_dispatch_slot(o, has_record, word));
}
// Properties of a derived class follow those of its parent class. These hand
// the part of [first, first + count) that lies among the parent's properties
// to the parent class and answer the parent's property count, so the caller
// handles the indices from there on.
int obj_prop_count_parent(QVL_OBJEKT* o, int parent_class);
int obj_prop_read_parent(QVL_OBJEKT* o, int parent_class, int count, int first, const float* v);
int obj_prop_write_parent(QVL_OBJEKT* o, int parent_class, int count, int first, float* v);
// A class-specific slot function as a descriptor word, with its signature
// checked against the word's: OBJ_SLOT_FN(licht_set_kind, set_kind).
#define OBJ_SLOT_FN(name, fn) reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(fn))

// Registration.
int obj_class_init(void);
void obj_cls_inherit(ObjectClass* desc);
void geo_cls_inherit(ObjectClass* desc);
int obj_cls_set_slot(ObjectClass* desc, int k, ObjSlot fn);
void geo_cls_set_slot(ObjectClass* desc, int m, ObjSlot fn);
// The words a class adds to its parent's, from word `first` up to (not
// including) word `end`: emptied, then given the functions in word order.
// 1, or 0 (nothing changed) when there are more functions than words.
int obj_cls_set_own_slots(ObjectClass* desc, int first, int end, std::initializer_list<ObjSlot> fns);
// Slot `index` of the words a class adds from word `first`, `count` of
// them: 1, or 0 for an index outside them.
int obj_cls_set_own_slot(ObjectClass* desc, int first, int count, int index, ObjSlot fn);
// Word of a geometric registration message, 0 for none.
int geo_slot_of_message(int m);
// Resets the class tables to their start-up state (no descriptors stored).
void obj_classes_reset(void);

// Typed slot storing: OBJ_SET_SLOT(desc, obj_init, my_init) checks that
// my_init has the signature of the word.
#define OBJ_SET_SLOT(desc, name, body) \
    ((desc)[SLOT_##name].fn = reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(body)))

// Objects.
QVL_OBJEKT* obj_create(int class_id);
int obj_get_type(const QVL_OBJEKT* o);
int obj_set_type(QVL_OBJEKT* o, int id);
int obj_is_a(const QVL_OBJEKT* o, int class_id);
int obj_type_name(const QVL_OBJEKT* o, char* buf);
int obj_type_name_of(int id, char* buf);

// Lookup by name (walks the object world from the newest object).
QVL_OBJEKT* obj_find_exact(const char* name);
QVL_OBJEKT* obj_find_by_name(const char* name, int exact);
void obj_name_fold(char* target, const char* source);
