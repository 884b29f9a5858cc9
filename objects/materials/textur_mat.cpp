// "Textur-Material": registration, life cycle, class words, info text,
// properties, dependents, picture lookup and the delete hook.
#include "objects/materials/textur_mat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/list.h"
#include "base/utf8.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"

// Implements the texture material: a surface material with two picture names, a flag word, a bump
// angle and a table of slots that point to other materials. Calls go from the public txm_
// functions through the descriptor to the functions in the namespace. Init enters an object in
// TexturMaterialList and deletion takes it out; the delete hook walks that list to empty slots
// that point to a deleted material. Picture names are looked up along txm_texture_paths and
// examined through the readers in txm_picture_probe. txm_class_init has to run after the surface
// class is registered, as it copies that class's words.
ObjectClass txm_class_desc[TXM_WORDS];
ListNode* TexturMaterialList;
ListNode* txm_texture_paths;

namespace {

// The probe's slots, each through one wrapper that checks for an empty slot.
// Without the picture front end (obj_editors_register installs its readers)
// no colour-mapped picture is recognised, and a file found on the paths is
// taken as it is: a true-colour picture of unknown size (0 x 0, type 0),
// unchecked.
int probe_cmap_open_read(const char* name, int* height, int* width, int* colours, int* type)
{
    const TxmPictureProbe& p = txm_picture_probe;
    return p.cmap_open_read ? p.cmap_open_read(name, height, width, colours, type) : 0;
}
void probe_cmap_close_read(void)
{
    if (txm_picture_probe.cmap_close_read)
        txm_picture_probe.cmap_close_read();
}
int probe_open_read(const char* name, int* height, int* width, int* type)
{
    if (txm_picture_probe.open_read)
        return txm_picture_probe.open_read(name, height, width, type);
    *height = *width = *type = 0;
    // Reports success, so without a reader any file found on the paths passes as a picture.
    return 1;
}
void probe_close_read(void)
{
    if (txm_picture_probe.close_read)
        txm_picture_probe.close_read();
}
const char* probe_error_text(void) { return txm_picture_probe.error_text ? txm_picture_probe.error_text() : nullptr; }

template <typename Fn>
Fn class_word(QVL_OBJEKT* o, int word)
{
    // Null or an object that is no texture material gets no function, and the public wrappers then
    // answer 0 or null.
    return obj_dispatch_as<Fn>(o, o && obj_is_a(o, CLS_TEXTUR_MAT), word);
}

void parent() { obj_call_parent(CLS_OBERFL_MAT); }

// Drops the slot pointers without deleting what they point to, as the slots do not own their
// materials.
void clear_own(TEXTUR_MAT* t)
{
    t->flags = 0;
    for (QVL_OBJEKT*& s : t->slots)
        s = nullptr;
    std::memset(t->texture, 0, sizeof t->texture);
    std::memset(t->bump, 0, sizeof t->bump);
    t->bump_angle = 0.0f;
}

// Picture 0 is the texture and 1 the bump picture; any other index gives null, which the callers
// turn into a 0 answer.
char* file_field(TEXTUR_MAT* t, int i) { return i == 0 ? t->texture : i == 1 ? t->bump : nullptr; }

// ---- Class words ---------------------------------------------------------------------

int set_file(QVL_OBJEKT* o, int i, const char* name, int* status)
{
    char* field = file_field(TXM(o), i);
    if (!field)
        return 0;
    if (!name)
        name = "";
    if (name[0]) {
        char full[TXM_FULL_NAME], msg[TXM_MSG_SIZE];
        int w, h, kind, extra;
        // A picture that cannot be found or read does not stop the name from being stored; it only
        // sets *status to 1. The status is never set back to 0, so the caller clears it first and
        // may collect several calls in one variable. An empty name skips the check.
        if (!txm_check_picture(name, txm_texture_paths, full, &w, &h, &kind, &extra, msg) && status)
            *status = 1;
    }
    // The field is cleared before the copy, so name must not point into this same field.
    std::memset(field, 0, TXM_NAME_SIZE);
    utf8_copy_text(field, TXM_NAME_SIZE, name);
    return 1;
}

int get_file(QVL_OBJEKT* o, int i, char* out)
{
    const char* field = file_field(TXM(o), i);
    if (!field)
        return 0;
    // Copies the whole field and not just the text, so out needs TXM_NAME_SIZE bytes.
    std::memcpy(out, field, TXM_NAME_SIZE);
    return 1;
}

// Holds word 40 in the table. Taking it out of the list in txm_class_init would move each later
// function to a wrong number.
int word40(QVL_OBJEKT*) { return 0; }

int set_flags(QVL_OBJEKT* o, uint32_t flags)
{
    // Replaces the whole flag word; txm_toggle_flag changes a single bit.
    TXM(o)->flags = flags;
    return 1;
}
uint32_t get_flags(QVL_OBJEKT* o) { return TXM(o)->flags; }

int set_bump_angle(QVL_OBJEKT* o, float a)
{
    TXM(o)->bump_angle = a;
    return 1;
}
int get_bump_angle(QVL_OBJEKT* o, float* out)
{
    *out = TXM(o)->bump_angle;
    return 1;
}

int set_slot(QVL_OBJEKT* o, int i, QVL_OBJEKT* m)
{
    if (i < 0 || i >= TXM_SLOTS)
        return 0;
    // Stores the bare pointer, and null empties the slot. txm_delete_hook clears the pointer when
    // the material is deleted.
    TXM(o)->slots[i] = m;
    return 1;
}
QVL_OBJEKT* get_slot(QVL_OBJEKT* o, int i)
{
    if (i < 0 || i >= TXM_SLOTS)
        return nullptr;
    return TXM(o)->slots[i];
}

// ---- Base words ------------------------------------------------------------------------

QVL_OBJEKT* txm_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(TEXTUR_MAT))); }
int txm_record_size(QVL_OBJEKT*) { return sizeof(TEXTUR_MAT); }

int txm_init(QVL_OBJEKT* o)
{
    parent();
    if (!obj_init(o))
        return 0;
    clear_own(TXM(o));
    // Entering the list is part of the init: if it fails, the init fails. Without the entry the
    // delete hook would not find this material's slots.
    return list_push_front(&TexturMaterialList, reinterpret_cast<intptr_t>(o));
}

int txm_delete(QVL_OBJEKT* o)
{
    // Whatever path deletes it, no list and no texture object keeps it.
    list_remove(&TexturMaterialList, reinterpret_cast<intptr_t>(o));
    txo_forget_material(o);
    parent();
    return obj_delete(o);
}

int txm_release(QVL_OBJEKT* o)
{
    parent();
    int r = obj_release(o);
    // Empties the texture fields but leaves the object in TexturMaterialList, which it leaves on
    // deletion.
    clear_own(TXM(o));
    return r;
}

int txm_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    parent();
    if (!obj_copy_to(src, dst))
        return 0;
    // Between different classes only the part copied by the parent is taken over, and that still
    // counts as success.
    if (dst->class_id != src->class_id)
        return 1;
    TEXTUR_MAT *s = TXM(src), *d = TXM(dst);
    d->flags = s->flags;
    // Collected but not passed on: a picture missing from the paths does not make the copy fail.
    int status = 0;
    txm_set_file(dst, 0, s->texture, &status);
    txm_set_file(dst, 1, s->bump, &status);
    d->bump_angle = s->bump_angle;
    // Both materials point to the same slot materials afterwards; nothing is duplicated.
    std::memcpy(d->slots, s->slots, sizeof d->slots);
    return 1;
}

int txm_equals(QVL_OBJEKT* a, QVL_OBJEKT* b)
{
    parent();
    if (!obj_equals(a, b))
        return 0;
    if (a->class_id != b->class_id)
        return 0;
    TEXTUR_MAT *x = TXM(a), *y = TXM(b);
    // Slots are equal only if they point to the same objects, not to materials that look alike.
    // The bump angle is compared exactly, without the tolerance used for the surface parameters.
    return x->flags == y->flags && std::memcmp(x->slots, y->slots, sizeof x->slots) == 0 &&
           std::strncmp(x->texture, y->texture, TXM_NAME_SIZE) == 0 &&
           std::strncmp(x->bump, y->bump, TXM_NAME_SIZE) == 0 && x->bump_angle == y->bump_angle;
}

char* txm_info_text(QVL_OBJEKT* o)
{
    TEXTUR_MAT* t = TXM(o);
    parent();
    char* p = obj_info_text(o);
    if (!p)
        return nullptr;
    std::string text = p;
    std::free(p);
    std::string flags = "Flags : ";
    // Lists just these four flags; TXM_FLAG_RUND, for one, is not reported.
    const struct {
        uint32_t bit;
        const char* label;
    } shown[4] = {{TXM_FLAG_ETIK, "Etik"}, {TXM_FLAG_GENL, "Genl"}, {TXM_FLAG_MAT, "Mat"}, {TXM_FLAG_PKT, "Pkt"}};
    for (const auto& f : shown)
        if (t->flags & f.bit)
            flags += std::string(" ") + f.label;
    char line[TXM_NAME_SIZE + 40];
    text += flags + "\n";
    if (t->texture[0]) {
        // The name is cut to 49 characters. The line break is added outside the condition, so an
        // unset picture leaves a blank line and the text keeps its number of lines.
        std::snprintf(line, sizeof line, "Textur-Datei : %.49s", t->texture);
        text += line;
    }
    text += "\n";
    if (t->bump[0]) {
        std::snprintf(line, sizeof line, "Bump-Datei   : %.49s", t->bump);
        text += line;
    }
    text += "\n";
    // The caller gets a heap block of its own and releases it with free.
    return strdup(text.c_str());
}

// The one property added here, the bump angle, sits directly behind those of the surface material.
int txm_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_OBERFL_MAT) + 1; }

int txm_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    int pc = obj_prop_read_parent(o, CLS_OBERFL_MAT, count, first, v);
    // Position of the bump angle within v. With pc = 22, first = 20 and count = 5 it is v[2]; a
    // range that ends before it or starts behind it fails the test below.
    int k = pc - first;
    if (k >= 0 && k < count) {
        txm_set_bump_angle(o, v[k]);
        svc_txm_editor_angle_changed(o);
    }
    return 1;
}

int txm_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    int pc = obj_prop_write_parent(o, CLS_OBERFL_MAT, count, first, v);
    int k = pc - first;
    if (k >= 0 && k < count)
        v[k] = TXM(o)->bump_angle;
    return 1;
}

const char* txm_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_OBERFL_MAT);
    if (i < pc) {
        parent();
        return obj_prop_name(o, i);
    }
    return i == pc ? "Bump_max_winkel" : nullptr;
}

ListNode* txm_dependents(QVL_OBJEKT* o)
{
    TEXTUR_MAT* t = TXM(o);
    parent();
    ListNode* list = obj_get_dependents(o);
    // The slot materials count as dependents only while one of these three flags is set. With
    // TXM_FLAG_PKT alone they are left out, even if slots are filled.
    if (t->flags & (TXM_FLAG_ETIK | TXM_FLAG_GENL | TXM_FLAG_MAT))
        for (QVL_OBJEKT* s : t->slots)
            if (s)
                list_append(&list, reinterpret_cast<intptr_t>(s));
    return list;
}

void hook_entry(QVL_OBJEKT* o) { txm_delete_hook(o); }

}  // namespace

// Starts with all readers null, and txm_picture_probe_reset returns to that state. The probe
// wrappers cope with each missing reader.
TxmPictureProbe txm_picture_probe = {};
void txm_picture_probe_reset(void) { txm_picture_probe = TxmPictureProbe{}; }

// ---- Registration ------------------------------------------------------------------------

int txm_class_init(void)
{
    ObjectClass* d = txm_class_desc;
    // Comes first, because the slots set below replace some of the inherited words.
    surf_cls_inherit(d);
    // The words in their order: the bump angle's pair (43, 44) comes
    // before the table's (45, 46).
    obj_cls_set_own_slots(d, SURF_WORDS, TXM_WORDS,
                          {
                              OBJ_SLOT_FN(txm_set_file, set_file),
                              OBJ_SLOT_FN(txm_get_file, get_file),
                              OBJ_SLOT_FN(txm_word40, word40),
                              OBJ_SLOT_FN(txm_set_flags, set_flags),
                              OBJ_SLOT_FN(txm_get_flags, get_flags),
                              OBJ_SLOT_FN(txm_set_bump_angle, set_bump_angle),
                              OBJ_SLOT_FN(txm_get_bump_angle, get_bump_angle),
                              OBJ_SLOT_FN(txm_set_slot, set_slot),
                              OBJ_SLOT_FN(txm_get_slot, get_slot),
                          });
    OBJ_SET_SLOT(d, obj_allocate, txm_allocate);
    OBJ_SET_SLOT(d, obj_delete, txm_delete);
    OBJ_SET_SLOT(d, obj_init, txm_init);
    OBJ_SET_SLOT(d, obj_release, txm_release);
    OBJ_SET_SLOT(d, obj_get_record_size, txm_record_size);
    OBJ_SET_SLOT(d, obj_copy_to, txm_copy);
    OBJ_SET_SLOT(d, obj_equals, txm_equals);
    OBJ_SET_SLOT(d, obj_info_text, txm_info_text);
    OBJ_SET_SLOT(d, obj_prop_count, txm_prop_count);
    OBJ_SET_SLOT(d, obj_prop_read, txm_prop_read);
    OBJ_SET_SLOT(d, obj_prop_write, txm_prop_write);
    OBJ_SET_SLOT(d, obj_prop_name, txm_prop_name);
    OBJ_SET_SLOT(d, obj_get_dependents, txm_dependents);
    obj_class_parents[CLS_TEXTUR_MAT] = CLS_OBERFL_MAT;
    ClassTable[CLS_TEXTUR_MAT] = d;
    // Registration comes before any texture material lives; a list left from
    // an earlier run of the class tables may hold nodes of a freed pool.
    TexturMaterialList = nullptr;
    // Gets txm_delete_hook called for other materials as well, since txm_delete runs only for
    // texture materials.
    mgr_add_delete_hook(hook_entry);
    return 1;
}

// ---- Dispatch ------------------------------------------------------------------------------

int txm_set_file(QVL_OBJEKT* m, int i, const char* name, int* status)
{
    // The literal word numbers here and below follow from the list in txm_class_init, which starts
    // at 38. Changing the order there means changing them too.
    auto fn = class_word<SlotFn_txm_set_file>(m, 38);
    return fn ? fn(m, i, name, status) : 0;
}
int txm_get_file(QVL_OBJEKT* m, int i, char* out)
{
    auto fn = class_word<SlotFn_txm_get_file>(m, 39);
    return fn ? fn(m, i, out) : 0;
}
int txm_set_flags(QVL_OBJEKT* m, uint32_t flags)
{
    auto fn = class_word<SlotFn_txm_set_flags>(m, 41);
    return fn ? fn(m, flags) : 0;
}
uint32_t txm_get_flags(QVL_OBJEKT* m)
{
    // An answer of 0 means either no flag set or no texture material.
    auto fn = class_word<SlotFn_txm_get_flags>(m, 42);
    return fn ? fn(m) : 0;
}
int txm_set_bump_angle(QVL_OBJEKT* m, float degrees)
{
    auto fn = class_word<SlotFn_txm_set_bump_angle>(m, 43);
    return fn ? fn(m, degrees) : 0;
}
int txm_get_bump_angle(QVL_OBJEKT* m, float* out)
{
    auto fn = class_word<SlotFn_txm_get_bump_angle>(m, 44);
    return fn ? fn(m, out) : 0;
}
int txm_set_slot(QVL_OBJEKT* m, int i, QVL_OBJEKT* material)
{
    auto fn = class_word<SlotFn_txm_set_slot>(m, 45);
    return fn ? fn(m, i, material) : 0;
}
QVL_OBJEKT* txm_get_slot(QVL_OBJEKT* m, int i)
{
    auto fn = class_word<SlotFn_txm_get_slot>(m, 46);
    return fn ? fn(m, i) : nullptr;
}

// ---- Pictures along the texture paths --------------------------------------------------------

int txm_find_on_paths(const char* name, char* full, const ListNode* paths)
{
    if (!name || !full)
        return 0;
    // The first hit in list order wins, so a file in an earlier folder hides one of the same name
    // in a later folder.
    for (const ListNode* n = paths; n; n = n->next) {
        const char* dir = reinterpret_cast<const char*>(n->data);
        if (!dir)
            continue;
        // Joined without a separator, so each path entry has to end with its own: "a/" and "b.x"
        // give "a/b.x".
        std::string path = std::string(dir) + name;
        // Skips a path that would not fit into full with its terminator, and the search goes on
        // with the next folder.
        if (path.size() >= TXM_FULL_NAME)
            continue;
        // Only a plain file opens (a folder or a pipe is no picture).
        if (FILE* f = file_open_read(path.c_str())) {
            file_close(f);
            std::memcpy(full, path.c_str(), path.size() + 1);
            return 1;
        }
    }
    return 0;
}

int txm_check_picture(const char* name, const ListNode* paths, char* full, int* width, int* height, int* kind,
                      int* type_or_colours, char* msg)
{
    // Searching into a local buffer leaves full untouched when nothing is found. msg is written
    // only on failure.
    char found[TXM_FULL_NAME];
    if (!txm_find_on_paths(name, found, paths)) {
        std::snprintf(msg, TXM_MSG_SIZE, "%s %s", name ? name : "", "nicht zu oeffnen");
        return 0;
    }
    std::memcpy(full, found, std::strlen(found) + 1);
    int type = 0;
    // Tried before the other reader, which accepts any found file when none is installed. Kind 0
    // puts the number of colours into type_or_colours, kind 1 the picture type. The readers take
    // height before width, the reverse of this function's parameters.
    if (probe_cmap_open_read(found, height, width, type_or_colours, &type)) {
        probe_cmap_close_read();
        *kind = 0;
        return 1;
    }
    if (probe_open_read(found, height, width, type_or_colours)) {
        probe_close_read();
        *kind = 1;
        return 1;
    }
    // The file was found but neither reader took it, so full already holds its path although the
    // result is 0.
    const char* e = probe_error_text();
    std::snprintf(msg, TXM_MSG_SIZE, "%s", e ? e : "Fehler");
    return 0;
}

// ---- Delete hook -------------------------------------------------------------------------------

void txm_delete_hook(QVL_OBJEKT* o)
{
    if (!o)
        return;
    if (!obj_is_a(o, CLS_GRUND_MAT))
        return;
    if (obj_is_a(o, CLS_TEXTUR_MAT)) {
        // Taken out of the list before the loop below, so the material being deleted is not
        // visited itself.
        list_remove(&TexturMaterialList, reinterpret_cast<intptr_t>(o));
        txo_forget_material(o);
    }
    // The editor offers no texture material for a slot, but a program may
    // store one: no slot keeps any deleted material.
    for (ListNode* n = TexturMaterialList; n; n = n->next) {
        TEXTUR_MAT* t = TXM(reinterpret_cast<QVL_OBJEKT*>(n->data));
        // Remembers a hit so that the window is refreshed once, after all slots have been looked
        // at, even if the material stood in several.
        bool held = false;
        for (QVL_OBJEKT*& s : t->slots)
            if (s == o)
                s = nullptr, held = true;
        // An open table window shows the emptied slots.
        if (held)
            svc_txm_table_refresh(&t->surf.mat.obj);
    }
}

// ---- Editor logic ----------------------------------------------------------------------------

int txm_name_typed(QVL_OBJEKT* m, int i, const char* text, int* status)
{
    // A typed "*" clears the name. Null text does the same, because set_file treats it as empty.
    if (text && std::strcmp(text, "*") == 0)
        return txm_set_file(m, i, "", status);
    return txm_set_file(m, i, text, status);
}

int txm_toggle_flag(QVL_OBJEKT* m, uint32_t bit, int on, char* notice)
{
    if (notice)
        notice[0] = 0;
    uint32_t flags = txm_get_flags(m);
    // Works on the flag word just read, so the other bits stay as they are.
    txm_set_flags(m, on ? flags | bit : flags & ~bit);
    // Starts empty, so the text is valid even if txm_get_file writes nothing.
    char bump[TXM_NAME_SIZE] = "";
    txm_get_file(m, 1, bump);
    // Only a reminder, given when TXM_FLAG_RUND is switched on without a bump picture; the flag
    // has been set by then.
    if (on && bit == TXM_FLAG_RUND && !bump[0] && notice)
        std::snprintf(notice, TXM_MSG_SIZE, "Bump-Datei nicht vergessen");
    return 1;
}

int txm_is_texture_path(const char* dir)
{
    // Compares whole strings, so "a" does not match an entry "a/". Null gives 0.
    for (const ListNode* n = txm_texture_paths; n && dir; n = n->next)
        if (n->data && std::strcmp(reinterpret_cast<const char*>(n->data), dir) == 0)
            return 1;
    return 0;
}

// The lower half of the slider covers 0 to 10 degrees and the upper half 10 to 90, so small angles
// can be set more finely. 0.25 gives 5 degrees and 0.75 gives 50. Values outside 0 to 1 are not
// held back.
float txm_angle_from_slider(float s) { return s < 0.5f ? 20.0f * s : 10.0f + 160.0f * (s - 0.5f); }

float txm_slider_from_angle(float a) { return a < 10.0f ? 0.05f * a : 0.5f + 0.00625f * (a - 10.0f); }
