// QVL_OBJEKT: the record that begins every object, its default slot bodies,
// unique names, partner links, the lock with its listeners, the secret flag
// and the gadget groups of the object window.
#pragma once
#include <cstdint>
#include "objects/classes.h"

struct TwinGadget;

enum { OBJ_NAME_LEN = 32 };

struct QVL_OBJEKT {
    uint32_t class_id;        // index into the class table
    char name[OBJ_NAME_LEN];  // at most 31 characters, NUL-terminated
    ListNode* partners;       // partner objects (QVL_OBJEKT*)
    int32_t partner_count;
    TwinWindow* window;   // object window, or none
    ListNode* groups;     // GadgetGroup records, top to bottom
    uint32_t lock_mode;   // bit mask given by the lock owner
    intptr_t lock_owner;  // who holds the lock, 0 when unlocked
    int32_t secret;       // 1: not shown by the manager windows
};

// One group of gadgets in the object window.
typedef int (*GadgetGroupDraw)(TwinWindow* win);
typedef void (*GadgetGroupFree)(intptr_t user_data);
struct GadgetGroup {
    char name[32];
    GadgetGroupDraw draw;
    GadgetGroupFree free_data;
    ListNode* gadgets;   // TwinGadget*
    intptr_t user_data;  // heap block freed with the group unless free_data is set
    int32_t width;
    int32_t bottom;
};

// Default bodies of the base words (stored in the base descriptor; the
// requester qvl_build_requester by the editors library).
QVL_OBJEKT* qvl_allocate(void);
int qvl_destroy(QVL_OBJEKT* o);
int qvl_init(QVL_OBJEKT* o);
int qvl_release(QVL_OBJEKT* o);
int qvl_record_size(QVL_OBJEKT* o);
int qvl_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst);
int qvl_read_raw(FILE* f, QVL_OBJEKT* o);
int qvl_write_raw(FILE* f, QVL_OBJEKT* o);
int qvl_set_name(QVL_OBJEKT* o, const char* text);
int qvl_get_name(QVL_OBJEKT* o, char* buf);
int qvl_equals(QVL_OBJEKT* o, QVL_OBJEKT* other);
uint32_t qvl_hash(QVL_OBJEKT* o);
char* qvl_info_text(QVL_OBJEKT* o);
int qvl_end_program(QVL_OBJEKT* o, intptr_t word);
int qvl_link(QVL_OBJEKT* o, QVL_OBJEKT* partner);
int qvl_unlink(QVL_OBJEKT* o, QVL_OBJEKT* partner);
int qvl_unlink_all(QVL_OBJEKT* o);
int qvl_is_linked(QVL_OBJEKT* o, QVL_OBJEKT* partner);
int qvl_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);

// The base descriptor (class table entry 1).
extern ObjectClass qvl_class_desc[OBJ_BASE_WORDS];

// Record hash and raw record I/O have no dispatch function; these call the
// word of the object's class.
uint32_t obj_record_hash(QVL_OBJEKT* o);

// Lock and listeners.
typedef void (*ObjListener)(QVL_OBJEKT* o);
int obj_lock(QVL_OBJEKT* o, intptr_t owner, uint32_t mode);
int obj_unlock(QVL_OBJEKT* o, intptr_t owner);
int obj_lock_allows(const QVL_OBJEKT* o, intptr_t owner, uint32_t mask);
int obj_add_listener(ObjListener fn);
void obj_free_listeners(void);

// Secret flag.
int obj_set_secret(QVL_OBJEKT* o);
int obj_is_secret(const QVL_OBJEKT* o);

// Object window and gadget groups (the editors library, objects/editors/).
int obj_window_open(QVL_OBJEKT* o);
TwinWindow* obj_window_create(QVL_OBJEKT* o);
int obj_window_layout(QVL_OBJEKT* o, int x, int y, int w, int h);
void obj_window_close(QVL_OBJEKT* o);
int obj_window_closed(TwinWindow* win);
// The object whose window this is, or none.
QVL_OBJEKT* obj_window_object(TwinWindow* win);
int obj_window_key(TwinWindow* win, int ch);
int obj_window_refresh(TwinWindow* win);
int obj_window_draw(TwinWindow* win);
int obj_add_gadget_group(QVL_OBJEKT* o, const char* name, ListNode* gadgets, intptr_t user_data, int width, int bottom,
                         GadgetGroupDraw draw, GadgetGroupFree free_data);
int obj_free_gadget_group(GadgetGroup* g);
GadgetGroup* obj_find_gadget_group(QVL_OBJEKT* o, const char* name);
TwinGadget* obj_group_gadget(QVL_OBJEKT* o, const char* group, int i);
intptr_t obj_group_data(QVL_OBJEKT* o, const char* group);
int obj_name_gadget_changed(QVL_OBJEKT* o, const char* text);
int obj_name_group_refresh(TwinWindow* win);
