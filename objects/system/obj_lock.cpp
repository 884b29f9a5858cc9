// The lock of an object with its program-wide listeners, and the secret flag.
#include <cstdint>

#include "base/list.h"
#include "objects/system/qvl_objekt.h"

namespace {
ListNode* lock_listeners;  // ObjListener, newest first

void tell_listeners(QVL_OBJEKT* o)
{
    // The next node is read after the call, so a listener must not free the list; one added during
    // the walk goes in front and first hears the next change.
    for (ListNode* n = lock_listeners; n; n = n->next)
        reinterpret_cast<ObjListener>(n->data)(o);
}
}  // namespace

// The holder may lock again to change its mode without unlocking. An owner of 0 would leave the
// object counted as unlocked.
int obj_lock(QVL_OBJEKT* o, intptr_t owner, uint32_t mode)
{
    if (o->lock_owner && o->lock_owner != owner)
        return 0;
    o->lock_owner = owner;
    o->lock_mode = mode;
    tell_listeners(o);
    return 1;
}

int obj_unlock(QVL_OBJEKT* o, intptr_t owner)
{
    if (o->lock_owner != owner)
        return 0;
    o->lock_owner = 0;
    o->lock_mode = 0;
    tell_listeners(o);
    return 1;
}

int obj_lock_allows(const QVL_OBJEKT* o, intptr_t owner, uint32_t mask)
{
    if (!o->lock_owner || o->lock_owner == owner)
        return 1;
    // Mode bits forbid: with mode 5, mask 4 is refused to others and mask 2 allowed.
    return (o->lock_mode & mask) ? 0 : 1;
}

int obj_add_listener(ObjListener fn) { return list_push_front(&lock_listeners, reinterpret_cast<intptr_t>(fn)); }

void obj_free_listeners(void)
{
    list_free(lock_listeners);
    // Without this, the next lock change would walk freed nodes.
    lock_listeners = nullptr;
}

int obj_set_secret(QVL_OBJEKT* o)
{
    o->secret = 1;
    return 1;
}

int obj_is_secret(const QVL_OBJEKT* o) { return o->secret; }
