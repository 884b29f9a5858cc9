// QVL_OBJEKT: the record that begins every object, its default slot bodies,
// unique names, partner links, the lock with its listeners and the secret
// flag.
#pragma once
#include <cstdint>
#include "objects/system/classes.h"

enum { OBJ_NAME_LEN = 32 };

struct QVL_OBJEKT {
    uint32_t class_id;        // index into the class table
    char name[OBJ_NAME_LEN];  // at most 31 characters, NUL-terminated
    ListNode* partners;       // partner objects (QVL_OBJEKT*)
    int32_t partner_count;
    TwinWindow* window;   // object window, or none
    ListNode* groups;     // gadget groups of the window, top to bottom (object_editors/obj_window.h)
    uint32_t lock_mode;   // bit mask given by the lock owner
    intptr_t lock_owner;  // who holds the lock, 0 when unlocked
    int32_t secret;       // 1: not shown by the manager windows
};

// Default bodies of the base words (stored in the base descriptor; the
// requester, word 19, is installed by the editors library).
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
