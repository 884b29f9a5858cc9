// QVL_OBJEKT: the default bodies of the base words and the base descriptor.
#include "objects/system/qvl_objekt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "base/utf8.h"
#include "objects/system/services.h"

ObjectClass qvl_class_desc[OBJ_BASE_WORDS] = {
    {.parent = nullptr},
    {.fn = OBJ_SLOT_FN(obj_allocate, qvl_allocate)},
    {.fn = OBJ_SLOT_FN(obj_delete, qvl_destroy)},
    {.fn = OBJ_SLOT_FN(obj_init, qvl_init)},
    {.fn = OBJ_SLOT_FN(obj_release, qvl_release)},
    {.fn = OBJ_SLOT_FN(obj_get_record_size, qvl_record_size)},
    {.fn = OBJ_SLOT_FN(obj_copy_to, qvl_copy)},
    {.fn = OBJ_SLOT_FN(obj_read_raw, qvl_read_raw)},
    {.fn = OBJ_SLOT_FN(obj_write_raw, qvl_write_raw)},
    {.fn = OBJ_SLOT_FN(obj_set_name, qvl_set_name)},
    {.fn = OBJ_SLOT_FN(obj_get_name, qvl_get_name)},
    {.fn = OBJ_SLOT_FN(obj_equals, qvl_equals)},
    {.fn = OBJ_SLOT_FN(obj_hash, qvl_hash)},
    {.fn = OBJ_SLOT_FN(obj_info_text, qvl_info_text)},
    {.fn = OBJ_SLOT_FN(obj_end_program, qvl_end_program)},
    {.fn = OBJ_SLOT_FN(obj_link, qvl_link)},
    {.fn = OBJ_SLOT_FN(obj_unlink, qvl_unlink)},
    {.fn = OBJ_SLOT_FN(obj_unlink_all, qvl_unlink_all)},
    {.fn = OBJ_SLOT_FN(obj_is_linked, qvl_is_linked)},
    {.fn = nullptr},  // 19: the object window, filled by the editors library
    {.fn = nullptr},  // 20..25: no animatable properties (missing value 0)
    {.fn = nullptr},
    {.fn = nullptr},
    {.fn = nullptr},
    {.fn = nullptr},
    {.fn = nullptr},
    {.fn = nullptr},  // 26: no dependents
};

// ---- Life cycle --------------------------------------------------------------

QVL_OBJEKT* qvl_allocate(void) { return static_cast<QVL_OBJEKT*>(std::malloc(sizeof(QVL_OBJEKT))); }

int qvl_destroy(QVL_OBJEKT* o)
{
    // An object whose class refuses the release stays whole.
    if (!obj_release(o))
        return 0;
    std::free(o);
    return 1;
}

int qvl_init(QVL_OBJEKT* o)
{
    // The whole record of the object's class is cleared, not only this part,
    // so that a derived class starts from zeroed fields.
    uint32_t id = o->class_id;
    int size = obj_get_record_size(o);
    if (size < static_cast<int>(sizeof(QVL_OBJEKT)))
        size = sizeof(QVL_OBJEKT);
    std::memset(o, 0, static_cast<size_t>(size));
    o->class_id = id;
    return 1;
}

int qvl_release(QVL_OBJEKT* o)
{
    if (o->window)
        svc_obj_window_close(o);
    obj_unlink_all(o);
    // Only the base part is cleared: derived releases that run after this one
    // still need their own fields.
    uint32_t id = o->class_id;
    std::memset(o, 0, sizeof(QVL_OBJEKT));
    o->class_id = id;
    svc_mgr_object_deleted(o);
    return 1;
}

int qvl_record_size(QVL_OBJEKT*) { return sizeof(QVL_OBJEKT); }

int qvl_read_raw(FILE* f, QVL_OBJEKT* o)
{
    int size = obj_get_record_size(o);
    if (size <= 0)
        return 0;
    return static_cast<int>(std::fread(o, static_cast<size_t>(size), 1, f));
}

int qvl_write_raw(FILE* f, QVL_OBJEKT* o)
{
    int size = obj_get_record_size(o);
    if (size <= 0)
        return 0;
    return static_cast<int>(std::fwrite(o, static_cast<size_t>(size), 1, f));
}

// ---- Names ---------------------------------------------------------------------

namespace {

// A name is taken when another object of the world has it (case ignored).
// The object being named is no rival of its own: given its own name again
// (Enter in its name field, nothing changed) it keeps that name.
bool name_taken(const QVL_OBJEKT* self, const std::string& text)
{
    std::string wanted(text);
    obj_name_fold(wanted.data(), text.c_str());
    char buf[OBJ_NAME_LEN + 200];
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o == self)
            continue;
        buf[0] = 0;
        obj_get_name(o, buf);
        obj_name_fold(buf, buf);
        if (wanted == buf)
            return true;
    }
    return false;
}

}  // namespace

int qvl_set_name(QVL_OBJEKT* o, const char* text)
{
    constexpr size_t stored = OBJ_NAME_LEN - 1;
    // The wanted text is compared as it will be stored, cut to the name
    // field, so no two objects can end up with the same stored name.
    // Cut between whole UTF-8 characters, never inside one.
    char cut[OBJ_NAME_LEN];
    utf8_copy_text(cut, sizeof cut, text);
    std::string work(cut);
    bool was_empty = o->name[0] == 0;
    bool fallback = false;
    while (name_taken(o, work)) {
        char last = work.empty() ? 0 : work.back();
        if (last >= '0' && last <= '9') {
            work.back() = static_cast<char>(last + 1);  // '9' becomes ':'
        } else if (work.size() < stored) {
            work.push_back('1');
        } else {
            fallback = true;
            break;
        }
    }
    if (fallback) {
        // No room to append at full length: count a number up in the tail.
        std::string base = work;
        for (long n = 1;; n++) {
            std::string digits = std::to_string(n);
            size_t keep = stored - digits.size();
            while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
                keep--;
            work = base.substr(0, keep) + digits;
            if (!name_taken(o, work))
                break;
        }
    }
    std::memcpy(o->name, work.c_str(), work.size() + 1);
    if (o->secret)
        return 1;
    int r = was_empty ? svc_mgr_add_object_icons(o) : svc_mgr_object_renamed(o);
    return r ? 1 : 0;
}

int qvl_get_name(QVL_OBJEKT* o, char* buf)
{
    std::memcpy(buf, o->name, strnlen(o->name, OBJ_NAME_LEN - 1));
    buf[strnlen(o->name, OBJ_NAME_LEN - 1)] = 0;
    return 1;
}

// ---- Compare, hash, info -----------------------------------------------------------

int qvl_equals(QVL_OBJEKT* o, QVL_OBJEKT* other)
{
    if (o == other)
        return 1;
    if (o->class_id != other->class_id)
        return 0;
    int a = obj_get_record_size(o), b = obj_get_record_size(other);
    if (a != b || a <= 0)
        return 0;
    return std::memcmp(o, other, static_cast<size_t>(a)) == 0 ? 1 : 0;
}

uint32_t qvl_hash(QVL_OBJEKT* o)
{
    int size = obj_get_record_size(o);
    uint32_t h = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(o);
    for (int i = 0; i + 4 <= size; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        h ^= w;
    }
    return h;
}

char* qvl_info_text(QVL_OBJEKT* o)
{
    char type[64];
    if (!obj_type_name(o, type))
        return nullptr;
    std::string text = std::string("Objekt-Art") + " : " + type + "\n" + "Name" + "  : " + o->name + "\n";
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}

int qvl_end_program(QVL_OBJEKT*, intptr_t)
{
    svc_app_shutdown();
    return 1;
}

// ---- Copy ------------------------------------------------------------------------

int qvl_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    obj_set_name(dst, src->name);
    dst->partners = nullptr;
    dst->partner_count = 0;
    for (ListNode* n = src->partners; n; n = n->next) {
        if (!obj_link(dst, reinterpret_cast<QVL_OBJEKT*>(n->data))) {
            obj_unlink_all(dst);
            return 0;
        }
    }
    return 1;
}

// ---- Partner links -----------------------------------------------------------------

int qvl_is_linked(QVL_OBJEKT* o, QVL_OBJEKT* partner)
{
    return list_find(reinterpret_cast<intptr_t>(partner), o->partners) ? 1 : 0;
}

int qvl_link(QVL_OBJEKT* o, QVL_OBJEKT* partner)
{
    if (qvl_is_linked(o, partner))
        return 1;
    if (!list_push_front(&o->partners, reinterpret_cast<intptr_t>(partner)))
        return 0;
    if (!obj_link(partner, o)) {
        list_remove(&o->partners, reinterpret_cast<intptr_t>(partner));
        return 0;
    }
    o->partner_count++;
    return 1;
}

int qvl_unlink(QVL_OBJEKT* o, QVL_OBJEKT* partner)
{
    if (!qvl_is_linked(o, partner))
        return 1;
    list_remove(&o->partners, reinterpret_cast<intptr_t>(partner));
    o->partner_count--;
    obj_unlink(partner, o);
    return 1;
}

int qvl_unlink_all(QVL_OBJEKT* o)
{
    if (o->partner_count == 0 && !o->partners)
        return 1;
    ListNode* copy = list_copy(o->partners);
    if (!copy)
        return 0;
    for (ListNode* n = copy; n; n = n->next)
        obj_unlink(o, reinterpret_cast<QVL_OBJEKT*>(n->data));
    list_free(copy);
    return 1;
}
