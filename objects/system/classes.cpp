// Class tables, registration helpers, creation and deletion, type tests and
// lookup by name.
#include "objects/system/classes.h"

#include <cstring>
#include <string>

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/qvl_objekt.h"

// Maps class ids to tables of slot functions and uses them to create, delete, identify and find
// objects. The registration helpers copy a parent's descriptor and then replace single words; a
// dispatch picks its function from the ClassTable entry for the object's class_id. A pending
// obj_parent_override is used instead of that entry once and cleared when read, so it must be set
// immediately before the call it is meant for. obj_create puts finished objects at the front of
// ObjectWorld, the list that obj_delete takes them from and name lookup walks.
ObjectClass* ClassTable[CLS_COUNT];
const ObjectClass* obj_parent_override;
ListNode* ObjectWorld;

namespace {

const char* const start_names[CLS_COUNT] = {
    "Invalid",        "QVL_OBJEKT",        "GEO_OBJEKT",      "DREI_OBJEKT",        "GRUND_MAT",
    "POL_OBJEKT",     "POL2D_OBJEKT",      "OBERFL_MAT",      "DRAGDROP",           "TOOL",
    "KAMERA",         "Bezier-Objekte",    "Licht-Objekte",   "Spot-Licht-Objekte", "Textur-Material",
    "Textur-Objekte", "3d-Gitter-Objekte", "Textur-material", "Sequenz-Pfad",       nullptr,
};
const int start_parents[CLS_COUNT] = {0, 0, 1, 2, 1, 2, 5, 4, 1, 9, 2, 2, 2, 2, 1, 2, 2, 7, 2, 0};
const char* const start_short[CLS_COUNT] = {
    "",       "OBJ",    "GEOOBJ",   "DREIOBJ", "MATOBJ", "POLOBJ", "POLOBJ", "SURFOBJ", "",      "",
    "KAMOBJ", "BEZOBJ", "LIGHTOBJ", "SPOTOBJ", nullptr,  nullptr,  nullptr,  nullptr,   nullptr, nullptr,
};

// Registration message -> geometric word.
#define QVL_MSG_ROW(word, msg, name, R, miss, P, A) {msg, word},
struct MsgWord {
    int msg, word;
};
const MsgWord msg_words[] = {QVL_GEO_SLOTS(QVL_MSG_ROW, QVL_MSG_ROW, QVL_MSG_ROW)};
#undef QVL_MSG_ROW

// Words 27 to 109 but 81, one message each (0 to 83 but 46 and 47).
static_assert(sizeof msg_words / sizeof msg_words[0] == 82, "geometric words");
static_assert(SLOT_obj_get_dependents == 26 && SLOT_geo_begin_edit == 27 && SLOT_geo_link_op109 == 109, "slot words");

}  // namespace

const int obj_class_words[CLS_COUNT] = {0,   27,  110, 146, 31, 116, 120, 38, 0,   0,
                                        117, 119, 120, 0,   47, 118, 113, 35, 116, 0};
const char* obj_class_names[CLS_COUNT];
int obj_class_parents[CLS_COUNT];
const char* obj_class_short_names[CLS_COUNT];

// Descriptors are dropped, so classes must be registered again before obj_create can use them;
// ObjectWorld is left alone.
void obj_classes_reset(void)
{
    for (int i = 0; i < CLS_COUNT; i++) {
        ClassTable[i] = nullptr;
        obj_class_names[i] = start_names[i];
        obj_class_parents[i] = start_parents[i];
        obj_class_short_names[i] = start_short[i];
    }
    obj_parent_override = nullptr;
}

namespace {
// The tables hold their start-up state before main runs.
struct TablesAtStart {
    // Static constructors in different source files run in no fixed order, so a class registered
    // from one could be wiped by this reset. Registration belongs after main has begun.
    TablesAtStart() { obj_classes_reset(); }
} tables_at_start;
}  // namespace

const ObjectClass* obj_take_descriptor(const QVL_OBJEKT* o)
{
    if (obj_parent_override) {
        const ObjectClass* d = obj_parent_override;
        obj_parent_override = nullptr;
        return d;
    }
    if (!o || o->class_id >= CLS_COUNT)
        return nullptr;
    return ClassTable[o->class_id];
}

void obj_call_parent(int class_id)
{
    // An id out of range, or a class with no descriptor yet, stores null, which means no override:
    // the next dispatch then uses the object's own class.
    obj_parent_override = (class_id >= 0 && class_id < CLS_COUNT) ? ClassTable[class_id] : nullptr;
}

ObjSlot obj_class_slot(const QVL_OBJEKT* o, int word)
{
    if (!o || o->class_id >= CLS_COUNT || word < 1 || word >= obj_class_words[o->class_id])
        return nullptr;
    const ObjectClass* d = ClassTable[o->class_id];
    return d ? d[word].fn : nullptr;
}

ObjSlot obj_dispatch_slot(const QVL_OBJEKT* o, int has_record, int word)
{
    const ObjectClass* d = obj_parent_override;
    if (d) {
        obj_parent_override = nullptr;
    } else {
        if (!o || !has_record)
            return nullptr;
        d = obj_take_descriptor(o);
    }
    return d ? d[word].fn : nullptr;
}

// ---- Registration ----------------------------------------------------------

int obj_class_init(void)
{
    ClassTable[CLS_QVL_OBJEKT] = qvl_class_desc;
    return 1;
}

// The words are copied, not looked up through the parent later. A class therefore inherits first
// and sets its own slots afterwards; the other order would overwrite them.
void obj_cls_inherit(ObjectClass* desc)
{
    for (int w = 1; w < OBJ_BASE_WORDS; w++)
        desc[w] = qvl_class_desc[w];
    desc[0].parent = qvl_class_desc;
}

void geo_cls_inherit(ObjectClass* desc)
{
    for (int w = 0; w < GEO_WORDS; w++)
        desc[w] = geo_class_desc[w];
    desc[0].parent = geo_class_desc;
}

int obj_cls_set_slot(ObjectClass* desc, int k, ObjSlot fn)
{
    if (k < 0 || k > 25)
        return 0;
    // Word 0 holds the parent, so k is shifted by one: k 0 fills word 1 and k 25 fills word 26,
    // the last base word.
    desc[k + 1].fn = fn;
    return 1;
}

int obj_cls_set_own_slots(ObjectClass* desc, int first, int end, std::initializer_list<ObjSlot> fns)
{
    if (static_cast<int>(fns.size()) > end - first)
        return 0;
    // With first 110 and end 113, two functions fill words 110 and 111, and 112 stays null, which
    // a dispatch treats as missing.
    for (int w = first; w < end; w++)
        desc[w].fn = nullptr;
    int w = first;
    for (ObjSlot fn : fns)
        desc[w++].fn = fn;
    return 1;
}

int obj_cls_set_own_slot(ObjectClass* desc, int first, int count, int index, ObjSlot fn)
{
    if (index < 0 || index >= count)
        return 0;
    desc[first + index].fn = fn;
    return 1;
}

int geo_slot_of_message(int m)
{
    for (const MsgWord& mw : msg_words)
        if (mw.msg == m)
            return mw.word;
    return 0;
}

void geo_cls_set_slot(ObjectClass* desc, int m, ObjSlot fn)
{
    int w = geo_slot_of_message(m);
    // 0 means the message has no word; storing there would overwrite the parent pointer.
    if (w)
        desc[w].fn = fn;
}

// ---- Creation and deletion -------------------------------------------------

QVL_OBJEKT* obj_create(int class_id)
{
    const ObjectClass* d = obj_parent_override;
    // Cleared before anything is called, so that no later dispatch picks it up. The override
    // supplies the allocate function only: the new object still gets class_id as its type.
    obj_parent_override = nullptr;
    if (!d && class_id >= 0 && class_id < CLS_COUNT)
        d = ClassTable[class_id];
    if (!d || !d[SLOT_obj_allocate].fn)
        return nullptr;
    QVL_OBJEKT* o = reinterpret_cast<SlotFn_obj_allocate>(d[SLOT_obj_allocate].fn)();
    if (!o)
        return nullptr;
    // The type comes before obj_init, which finds the class's init function through it.
    obj_set_type(o, class_id);
    // A failed init leaves a record that is not an object: it is destroyed
    // again and nothing enters the world.
    if (!obj_init(o)) {
        obj_delete(o);
        return nullptr;
    }
    if (!list_push_front(&ObjectWorld, reinterpret_cast<intptr_t>(o))) {
        obj_delete(o);
        return nullptr;
    }
    return o;
}

ListNode* obj_world_oldest_first(void)
{
    ListNode* out = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (!list_push_front(&out, n->data)) {
            list_free(out);
            return nullptr;
        }
    return out;
}

int obj_delete(QVL_OBJEKT* o)
{
    const ObjectClass* d = obj_take_descriptor(o);
    if (!d || !d[SLOT_obj_delete].fn)
        return 0;
    ListNode* node = list_find(reinterpret_cast<intptr_t>(o), ObjectWorld);
    // -1 marks an object outside the world, such as one whose init failed in obj_create; if its
    // class refuses deletion, it is not added.
    int index = node ? list_node_index(node) : -1;
    // Taken out before the class function runs, so a lookup by name made from there no longer
    // finds the object.
    if (node)
        list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
    int r = reinterpret_cast<SlotFn_obj_delete>(d[SLOT_obj_delete].fn)(o);
    // A class that refuses leaves a live object: it goes back to its place.
    if (!r && index >= 0) {
        // Places count from 0: an object from index 2 returns behind node 1, while index 0 has no
        // node before it.
        if (index == 0)
            list_push_front(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        else
            list_insert_after_nth(&ObjectWorld, reinterpret_cast<intptr_t>(o), index - 1);
    }
    return r;
}

// ---- Types -------------------------------------------------------------------

int obj_get_type(const QVL_OBJEKT* o) { return static_cast<int>(o->class_id); }

int obj_set_type(QVL_OBJEKT* o, int id)
{
    o->class_id = static_cast<uint32_t>(id);
    return 1;
}

// Climbs obj_class_parents, so a derived class also counts as its ancestors. With the start-up
// parents, id 6 tested against class 2 goes 6, 5, 2 and answers 1.
int obj_is_a(const QVL_OBJEKT* o, int class_id)
{
    int id = static_cast<int>(o->class_id);
    if (id < 1 || id > 19)
        return 0;
    // The walk ends at id 0; no class lies deeper than the table is long,
    // which also ends it at id 9, its own parent.
    for (int steps = 0; steps < CLS_COUNT; steps++) {
        if (id == class_id)
            return 1;
        if (id == 0)
            return 0;
        id = obj_class_parents[id];
    }
    return 0;
}

int obj_type_name(const QVL_OBJEKT* o, char* buf)
{
    uint32_t id = o->class_id;
    buf[0] = 0;
    if (id < 1 || id > 18 || !obj_class_names[id])
        return 0;
    std::strcpy(buf, obj_class_names[id]);
    return 1;
}

int obj_type_name_of(int id, char* buf)
{
    buf[0] = 0;
    if (id >= 0 && id < CLS_COUNT && obj_class_names[id])
        std::strcpy(buf, obj_class_names[id]);
    return 1;
}

// ---- Lookup by name ----------------------------------------------------------

void obj_name_fold(char* target, const char* source)
{
    size_t i = 0;
    for (; source[i]; i++) {
        char c = source[i];
        target[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    target[i] = 0;
}

QVL_OBJEKT* obj_find_exact(const char* name) { return obj_find_by_name(name, 1); }

QVL_OBJEKT* obj_find_by_name(const char* name, int exact)
{
    std::string wanted(name);
    if (!exact)
        obj_name_fold(wanted.data(), name);
    char buf[OBJ_NAME_LEN + 200];
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        // Emptied each time, so an object that delivers no name compares as empty and not as the
        // object before it.
        buf[0] = 0;
        obj_get_name(o, buf);
        if (!exact)
            obj_name_fold(buf, buf);
        if (wanted == buf)
            return o;
    }
    return nullptr;
}
