// GRUND_MAT: registration, life cycle, colour, users, comparison, info text
// and properties of the plain material.
#include "objects/materials/grund_mat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/services.h"

// Implements the material class as a table of function slots. mat_class_init fills and registers
// the table; the public calls such as mat_set_colour fetch a slot through class_word, so a derived
// class can replace it. Every material enters MaterialList in mat_init and leaves it in
// mat_release. A binding has two sides, the material's users list and the object's own reference,
// and mat_assign_to_impl and mat_release keep them in step. The property and editing functions
// work on the colour through mat_get_colour and mat_set_colour, so the plain setter clamps what
// they store.
ObjectClass mat_class_desc[MAT_WORDS];
ListNode* MaterialList;
QVL_OBJEKT* mat_ambient_light;

namespace {

// The cast holds only while the QVL_OBJEKT is the first member of GRUND_MAT.
GRUND_MAT* MAT(QVL_OBJEKT* o) { return reinterpret_cast<GRUND_MAT*>(o); }

QVL_OBJEKT* mat_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(GRUND_MAT))); }

int mat_record_size(QVL_OBJEKT*) { return sizeof(GRUND_MAT); }

int mat_init(QVL_OBJEKT* o)
{
    // The override applies to the next dispatch only and sends obj_init to the base class; without
    // it the call would come back to this method.
    obj_call_parent(CLS_QVL_OBJEKT);
    if (!obj_init(o))
        return 0;
    GRUND_MAT* m = MAT(o);
    if (!list_push_front(&MaterialList, reinterpret_cast<intptr_t>(o)))
        return 0;
    m->red = m->green = m->blue = 0.0f;
    m->users = nullptr;
    return 1;
}

int mat_release(QVL_OBJEKT* o)
{
    // The record is still used after the base release below, so that call must leave its memory in
    // place.
    GRUND_MAT* m = MAT(o);
    obj_call_parent(CLS_QVL_OBJEKT);
    int r = obj_release(o);
    list_remove(&MaterialList, reinterpret_cast<intptr_t>(o));
    // Cleared so that the global does not point to a released material.
    if (o == mat_ambient_light)
        mat_ambient_light = nullptr;
    // Each user drops its binding; that may call mat_remove_user back, so the
    // walk goes over a copy.
    if (m->users) {
        ListNode* copy = list_copy(m->users);
        for (ListNode* n = copy; n; n = n->next)
            geo_release_material(reinterpret_cast<GEO_OBJEKT*>(n->data), o);
        list_free(copy);
    }
    // Frees whatever entries the calls back into mat_remove_user have not already taken out.
    list_free(m->users);
    m->users = nullptr;
    m->red = m->green = m->blue = 0.0f;
    return r;
}

int mat_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    // Only the colour: every material record has it. Name and users stay.
    if (!mat_is_material(dst))
        return 0;
    float rgb[3];
    // Forces this class's getter even when src is of a derived class. The override is used up by
    // one call, hence the second one before the setter.
    obj_call_parent(CLS_GRUND_MAT);
    mat_get_colour(src, rgb);
    obj_call_parent(CLS_GRUND_MAT);
    return mat_set_colour(dst, rgb);
}

int mat_equals(QVL_OBJEKT* a, QVL_OBJEKT* b)
{
    // The classes must match exactly: a plain and a derived material of the same colour are not
    // equal. After that each component may differ by the tolerance, so 0.500 equals 0.5005 but not
    // 0.502.
    if (a->class_id != b->class_id)
        return 0;
    float x[3], y[3];
    obj_call_parent(CLS_GRUND_MAT);
    mat_get_colour(a, x);
    obj_call_parent(CLS_GRUND_MAT);
    mat_get_colour(b, y);
    for (int i = 0; i < 3; i++)
        if (std::abs(x[i] - y[i]) > MAT_EQUAL_TOLERANCE)
            return 0;
    return 1;
}

// The info text grows with the users; it is cut after the line that passes
// this size so that a long user list stays readable.
constexpr size_t INFO_LIMIT = 1000;

// Builds the base text plus the material's own lines in a new malloc block that the caller must
// free. Null when the base gives no text or memory runs out.
char* mat_info_text(QVL_OBJEKT* o)
{
    GRUND_MAT* m = MAT(o);
    obj_call_parent(CLS_QVL_OBJEKT);
    char* parent = obj_info_text(o);
    if (!parent)
        return nullptr;
    std::string text = parent;
    std::free(parent);
    char line[OBJ_NAME_LEN + 300];
    std::snprintf(line, sizeof line, "Farbe : %1.2f %1.2f %1.2f\n", m->red, m->green, m->blue);
    std::string own = line;
    if (o == mat_ambient_light) {
        own += "Ambientes Licht zum ausleuchten der ganzen Szene ";
    } else if (m->users) {
        own += "Vergeben an :\n";
        for (ListNode* n = m->users; n && own.size() < INFO_LIMIT; n = n->next) {
            char name[OBJ_NAME_LEN + 200];
            name[0] = 0;
            // A user that yields no name is left out of the text.
            if (!obj_get_name(reinterpret_cast<QVL_OBJEKT*>(n->data), name))
                continue;
            std::snprintf(line, sizeof line, "     %s\n", name);
            own += line;
        }
    } else {
        own += "noch nicht vergeben\n";
    }
    text += own;
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}

// ---- Properties --------------------------------------------------------------

const char* const prop_names[MAT_PROP_COUNT] = {"Rot", "Gruen", "Blau"};
// One buffer serves all materials: mat_prop_begin fills it and mat_prop_end compares against it,
// so edits of two materials must not overlap.
float saved_colour[3];

int mat_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_QVL_OBJEKT) + MAT_PROP_COUNT; }

// The base properties come first and the colour follows. With 2 base properties, index 3 gives
// "Gruen" and index 5 gives null.
const char* mat_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_QVL_OBJEKT);
    if (i < pc) {
        obj_call_parent(CLS_QVL_OBJEKT);
        return obj_prop_name(o, i);
    }
    return i - pc < MAT_PROP_COUNT ? prop_names[i - pc] : nullptr;
}

// Stores values into the object's properties.
int mat_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    // The base handles its share and its result is the index where the colour starts. With pc = 2,
    // first = 1 and count = 3, v[1] goes to red and v[2] to green, while blue keeps the value
    // fetched below.
    int pc = obj_prop_read_parent(o, CLS_QVL_OBJEKT, count, first, v);
    float rgb[3];
    mat_get_colour(o, rgb);
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < MAT_PROP_COUNT)
            rgb[i] = v[k];
    }
    return mat_set_colour(o, rgb);
}

// Copies the object's properties out.
int mat_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    int pc = obj_prop_write_parent(o, CLS_QVL_OBJEKT, count, first, v);
    float rgb[3];
    mat_get_colour(o, rgb);
    for (int k = 0; k < count; k++) {
        // Entries of v outside the three colour indices are left as they are.
        int i = first + k - pc;
        if (i >= 0 && i < MAT_PROP_COUNT)
            v[k] = rgb[i];
    }
    return 1;
}

int mat_prop_begin(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    obj_prop_begin(o);
    mat_get_colour(o, saved_colour);
    return 1;
}

int mat_prop_end(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    obj_prop_end(o);
    // A shown "MAT" group follows the components that changed.
    svc_mat_window_show_changed(o, saved_colour);
    return 1;
}

// ---- Class words -------------------------------------------------------------------

int mat_set_colour_impl(QVL_OBJEKT* o, const float* rgb)
{
    GRUND_MAT* m = MAT(o);
    m->red = mat_clamp_unit(rgb[0]);
    m->green = mat_clamp_unit(rgb[1]);
    m->blue = mat_clamp_unit(rgb[2]);
    return 1;
}

int mat_get_colour_impl(QVL_OBJEKT* o, float* rgb)
{
    GRUND_MAT* m = MAT(o);
    rgb[0] = m->red;
    rgb[1] = m->green;
    rgb[2] = m->blue;
    return 1;
}

int mat_assign_to_impl(QVL_OBJEKT* o, GEO_OBJEKT* user)
{
    GRUND_MAT* m = MAT(o);
    intptr_t word = reinterpret_cast<intptr_t>(user);
    // Keeps each user in the list at most once; a repeated assignment succeeds without touching
    // the object.
    if (list_find(word, m->users))
        return 1;
    if (!list_push_front(&m->users, word))
        return 0;
    // The list entry is made first and taken back if the object refuses, so a failed assignment
    // leaves no one-sided binding.
    if (!geo_assign_material(user, o)) {
        list_remove(&m->users, word);
        return 0;
    }
    return 1;
}

// Changes the material's side only; the object's own reference is left to the caller.
int mat_remove_user_impl(QVL_OBJEKT* o, GEO_OBJEKT* user)
{
    return list_remove(&MAT(o)->users, reinterpret_cast<intptr_t>(user)) ? 1 : 0;
}

// Fn must be the typedef that belongs to word, since the slot is called with that signature.
template <typename Fn>
Fn class_word(QVL_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o, o && mat_is_material(o), word);
}

}  // namespace

// ---- Registration --------------------------------------------------------------------

int mat_class_init(void)
{
    list_free(MaterialList);
    MaterialList = nullptr;
    mat_ambient_light = nullptr;
    // Inherited words go in before the slots below, which then replace some of them.
    obj_cls_inherit(mat_class_desc);
    OBJ_SET_SLOT(mat_class_desc, obj_allocate, mat_allocate);
    OBJ_SET_SLOT(mat_class_desc, obj_init, mat_init);
    OBJ_SET_SLOT(mat_class_desc, obj_release, mat_release);
    OBJ_SET_SLOT(mat_class_desc, obj_get_record_size, mat_record_size);
    OBJ_SET_SLOT(mat_class_desc, obj_copy_to, mat_copy);
    OBJ_SET_SLOT(mat_class_desc, obj_equals, mat_equals);
    OBJ_SET_SLOT(mat_class_desc, obj_info_text, mat_info_text);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_count, mat_prop_count);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_read, mat_prop_read);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_write, mat_prop_write);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_name, mat_prop_name);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_begin, mat_prop_begin);
    OBJ_SET_SLOT(mat_class_desc, obj_prop_end, mat_prop_end);
    obj_cls_set_own_slots(mat_class_desc, MAT_WORD_SET_COLOUR, MAT_WORDS,
                          {
                              OBJ_SLOT_FN(mat_set_colour, mat_set_colour_impl),
                              OBJ_SLOT_FN(mat_get_colour, mat_get_colour_impl),
                              OBJ_SLOT_FN(mat_assign_to, mat_assign_to_impl),
                              OBJ_SLOT_FN(mat_remove_user, mat_remove_user_impl),
                          });
    ClassTable[CLS_GRUND_MAT] = mat_class_desc;
    return 1;
}

// Needs mat_class_init to have run, and must come before the derived class sets its own slots,
// which it would overwrite. Word 0 holds the parent link and is therefore set apart from the loop.
void mat_cls_inherit(ObjectClass* desc)
{
    for (int w = 1; w < MAT_WORDS; w++)
        desc[w] = mat_class_desc[w];
    desc[0].parent = mat_class_desc;
}

float mat_clamp_unit(float v)
{
    if (v >= 1.0f)
        return 1.0f;
    // Written as a negated test because every comparison with NaN is false; v <= 0 would let NaN
    // through.
    if (!(v > 0.0f))
        return 0.0f;
    return v;
}

int mat_is_material(const QVL_OBJEKT* o) { return o && obj_is_a(o, CLS_GRUND_MAT); }

int mat_has_surface_record(const QVL_OBJEKT* o)
{
    if (!o)
        return 0;
    // Compares exact class ids, so a class derived from either one is not accepted unless added
    // here.
    int id = obj_get_type(o);
    return id == CLS_OBERFL_MAT || id == CLS_TEXTUR_MAT;
}

// ---- Dispatch ---------------------------------------------------------------------------

int mat_set_colour(QVL_OBJEKT* m, const float* rgb)
{
    auto fn = class_word<SlotFn_mat_set_colour>(m, MAT_WORD_SET_COLOUR);
    return fn ? fn(m, rgb) : 0;
}

int mat_get_colour(QVL_OBJEKT* m, float* rgb)
{
    auto fn = class_word<SlotFn_mat_get_colour>(m, MAT_WORD_GET_COLOUR);
    return fn ? fn(m, rgb) : 0;
}

int mat_assign_to(QVL_OBJEKT* m, GEO_OBJEKT* o)
{
    auto fn = class_word<SlotFn_mat_assign_to>(m, MAT_WORD_ASSIGN_TO);
    return fn ? fn(m, o) : 0;
}

int mat_remove_user(QVL_OBJEKT* m, GEO_OBJEKT* o)
{
    auto fn = class_word<SlotFn_mat_remove_user>(m, MAT_WORD_REMOVE_USER);
    return fn ? fn(m, o) : 0;
}

// ---- Editing helpers of the "MAT" group ------------------------------------------------

namespace {
// Expects n in 0 to 255 and answers -1 for a bad component or an object that is no material. The
// whole colour is read first because the setter takes all three values. 255 comes out a hair above
// 1 and is clamped by the plain setter.
int set_component(QVL_OBJEKT* m, int component, int n)
{
    if (component < 0 || component > 2)
        return -1;
    float rgb[3];
    if (!mat_get_colour(m, rgb))
        return -1;
    rgb[component] = static_cast<float>(n * 0.003921569);
    mat_set_colour(m, rgb);
    return n;
}
}  // namespace

int mat_colour_from_field(QVL_OBJEKT* m, int component, int value, int* clamped)
{
    // 300 becomes 255 with *clamped set to 1; 40 stays 40 with 0.
    int n = value < 0 ? 0 : value > 255 ? 255 : value;
    if (clamped)
        *clamped = n != value;
    return set_component(m, component, n);
}

int mat_colour_from_slider(QVL_OBJEKT* m, int component, float fraction)
{
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 128.0 and so 128, 0.25
    // gives 64.25 and so 64. The limits are tested before the cast, which is undefined for values
    // outside int.
    double v = static_cast<double>(fraction) * 255.0 + 0.5;
    int n = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<int>(v);  // NaN gives 0
    return set_component(m, component, n);
}
