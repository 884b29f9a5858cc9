// NEBEL_OBJEKT: registration, fog values, copying, comparison, info text and
// properties of the fog.
#include "objects/materials/nebel_objekt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Defines the fog as a material class: a descriptor of function slots, the functions behind them,
// and public wrappers that reach the fog's four class words. nebel_class_init has to run first,
// since it fills the descriptor and enters it in ClassTable. After that a call such as
// nebel_set_values looks its word up through the object and lands in the matching _impl function;
// copying and the property functions take the same way. Init, copy, comparison and info text let
// GRUND_MAT do its part first and then handle the fog's own fields.
ObjectClass nebel_class_desc[NEBEL_WORDS];

namespace {

NEBEL_OBJEKT* FOG(QVL_OBJEKT* o) { return reinterpret_cast<NEBEL_OBJEKT*>(o); }

int is_fog(const QVL_OBJEKT* o) { return o && obj_get_type(o) == CLS_NEBEL; }

QVL_OBJEKT* nebel_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(NEBEL_OBJEKT))); }

int nebel_record_size(QVL_OBJEKT*) { return sizeof(NEBEL_OBJEKT); }

int nebel_init(QVL_OBJEKT* o)
{
    // Sends the next dispatch to GRUND_MAT's version; without it obj_init would come back to this
    // function. No other dispatch may stand between the two lines.
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_init(o))
        return 0;
    NEBEL_OBJEKT* f = FOG(o);
    // Set only after the parent has succeeded. Power 0 makes a new fog uniform, not local.
    f->mode = 1;
    f->ambient = 0.1f;
    f->luminance = 0.9f;
    f->half_light = 1.0f;
    f->fourth = 1.0f;
    f->power = 0;
    return 1;
}

int nebel_release(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GRUND_MAT);
    return obj_release(o);
}

int nebel_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_copy_to(src, dst))
        return 0;
    // The fog values go only into another fog: any other material's record
    // ends, or holds other values, where they would be written.
    if (!is_fog(dst))
        return 1;
    // The values travel as one array in the order of nebel_set_values, so power goes through a
    // float and is truncated again on arrival.
    uint32_t mode;
    float values[NEBEL_VALUE_COUNT];
    nebel_get_mode(src, &mode);
    nebel_get_values(src, values);
    nebel_set_mode(dst, mode);
    nebel_set_values(dst, values);
    return 1;
}

int nebel_equals(QVL_OBJEKT* a, QVL_OBJEKT* b)
{
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_equals(a, b))
        return 0;
    // Must come before the casts below, which would read fog fields from a record of another
    // class.
    if (!is_fog(a) || !is_fog(b))
        return 0;
    NEBEL_OBJEKT *x = FOG(a), *y = FOG(b);
    if (x->mode != y->mode || x->power != y->power)
        return 0;
    const float xv[4] = {x->ambient, x->luminance, x->half_light, x->fourth};
    const float yv[4] = {y->ambient, y->luminance, y->half_light, y->fourth};
    // Mode and power have to match exactly, while a float may differ by up to and including
    // MAT_EQUAL_TOLERANCE.
    for (int i = 0; i < 4; i++)
        if (std::fabs(xv[i] - yv[i]) > MAT_EQUAL_TOLERANCE)
            return 0;
    return 1;
}

char* nebel_info_text(QVL_OBJEKT* o)
{
    NEBEL_OBJEKT* f = FOG(o);
    obj_call_parent(CLS_GRUND_MAT);
    char* parent = obj_info_text(o);
    if (!parent)
        return nullptr;
    // The parent's text is a heap block that belongs to this function, so it is copied and freed
    // before the fog lines are added.
    std::string text = parent;
    std::free(parent);
    // Wide enough for any float: the largest prints 39 digits before the point and 6 after it,
    // plus a label of 20 characters.
    char line[200];
    if (f->power != 0)
        text += "Lokaler Nebel\n";
    std::snprintf(line, sizeof line, "Ambient           : %f\n", f->ambient);
    text += line;
    std::snprintf(line, sizeof line, "Leucht            : %f\n", f->luminance);
    text += line;
    std::snprintf(line, sizeof line, "Halblicht-Strecke : %f\n", f->half_light);
    text += line;
    if (f->power != 0) {
        std::snprintf(line, sizeof line, "Interpolations-pot: %f\n", static_cast<double>(f->power));
        text += line;
    }
    // The caller owns the returned block and releases it with free; the result is null when memory
    // runs out.
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}

// ---- Properties: "Ambient", "Leucht", "Halbl.Strecke", "Potenz" -> values 0, 1, 2, 4.

const char* const prop_names[NEBEL_PROP_COUNT] = {"Ambient", "Leucht", "Halbl.Strecke", "Potenz"};
// Skips value 3, so the fourth value cannot be reached as a property. Property 3, "Potenz", maps
// to value 4.
const int prop_value[NEBEL_PROP_COUNT] = {0, 1, 2, 4};

int nebel_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_GRUND_MAT) + NEBEL_PROP_COUNT; }

// Indices below the parent's count belong to GRUND_MAT and the fog's four follow. An index behind
// them gives null.
const char* nebel_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_GRUND_MAT);
    if (i < pc) {
        obj_call_parent(CLS_GRUND_MAT);
        return obj_prop_name(o, i);
    }
    return i - pc < NEBEL_PROP_COUNT ? prop_names[i - pc] : nullptr;
}

int nebel_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    int pc = obj_prop_read_parent(o, CLS_GRUND_MAT, count, first, v);
    // Starts from the present values, so the fourth value and properties outside the requested
    // range are written back as they were.
    float values[NEBEL_VALUE_COUNT];
    nebel_get_values(o, values);
    for (int k = 0; k < count; k++) {
        // Turns a position in v into a fog property. With pc = 4, first = 3 and count = 3, k = 0
        // gives -1 and is the parent's, while k = 1 and 2 give "Ambient" and "Leucht".
        int i = first + k - pc;
        if (i >= 0 && i < NEBEL_PROP_COUNT)
            values[prop_value[i]] = v[k];
    }
    return nebel_set_values(o, values);
}

int nebel_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    int pc = obj_prop_write_parent(o, CLS_GRUND_MAT, count, first, v);
    float values[NEBEL_VALUE_COUNT];
    nebel_get_values(o, values);
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < NEBEL_PROP_COUNT)
            v[k] = values[prop_value[i]];
    }
    return 1;
}

// ---- Class words --------------------------------------------------------------------

int set_mode_impl(QVL_OBJEKT* o, uint32_t mode)
{
    FOG(o)->mode = mode;
    return 1;
}

int get_mode_impl(QVL_OBJEKT* o, uint32_t* mode)
{
    *mode = FOG(o)->mode;
    return 1;
}

int set_values_impl(QVL_OBJEKT* o, const float* v)
{
    NEBEL_OBJEKT* f = FOG(o);
    f->ambient = v[0];
    f->luminance = v[1];
    f->half_light = v[2];
    f->fourth = v[3];
    // Truncated; a value beyond the integer range is held at its end.
    double p = std::trunc(static_cast<double>(v[4]));
    // True only for NaN, which becomes 0, because converting NaN to an integer is undefined.
    if (!(p == p))
        p = 0.0;
    // Compared as double, which holds both int32 limits exactly. So 2.9 is stored as 2, -2.9 as
    // -2, and 3e9 as 2147483647.
    if (p > 2147483647.0)
        p = 2147483647.0;
    if (p < -2147483648.0)
        p = -2147483648.0;
    f->power = static_cast<int32_t>(p);
    return 1;
}

int get_values_impl(QVL_OBJEKT* o, float* v)
{
    NEBEL_OBJEKT* f = FOG(o);
    v[0] = f->ambient;
    v[1] = f->luminance;
    v[2] = f->half_light;
    v[3] = f->fourth;
    // A float holds whole numbers exactly up to 16777216; a larger power may read back rounded.
    v[4] = static_cast<float>(f->power);
    return 1;
}

template <typename Fn>
Fn class_word(QVL_OBJEKT* o, int word)
{
    // For null or an object that is not a fog the wrappers get no function and return 0, and the
    // getters then leave the caller's output unwritten.
    return obj_dispatch_as<Fn>(o, o && is_fog(o), word);
}

// The static_cast makes the compiler check the function against its word's signature before the
// reinterpret_cast drops the type.
#define OBJ_SLOT_FN(name, fn) reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(fn))

}  // namespace

int nebel_class_init(void)
{
    // Has to come before the slots are set, or the inherited words would overwrite the fog's own.
    mat_cls_inherit(nebel_class_desc);
    obj_class_names[CLS_NEBEL] = "NEBEL_OBJEKT";
    obj_class_short_names[CLS_NEBEL] = "NEBOBJ";
    OBJ_SET_SLOT(nebel_class_desc, obj_allocate, nebel_allocate);
    OBJ_SET_SLOT(nebel_class_desc, obj_init, nebel_init);
    OBJ_SET_SLOT(nebel_class_desc, obj_release, nebel_release);
    OBJ_SET_SLOT(nebel_class_desc, obj_get_record_size, nebel_record_size);
    OBJ_SET_SLOT(nebel_class_desc, obj_copy_to, nebel_copy);
    OBJ_SET_SLOT(nebel_class_desc, obj_equals, nebel_equals);
    OBJ_SET_SLOT(nebel_class_desc, obj_info_text, nebel_info_text);
    OBJ_SET_SLOT(nebel_class_desc, obj_prop_count, nebel_prop_count);
    OBJ_SET_SLOT(nebel_class_desc, obj_prop_read, nebel_prop_read);
    OBJ_SET_SLOT(nebel_class_desc, obj_prop_write, nebel_prop_write);
    OBJ_SET_SLOT(nebel_class_desc, obj_prop_name, nebel_prop_name);
    // The list position decides the word number: the first entry is 31, the last 34. The wrappers
    // look functions up by these numbers.
    obj_cls_set_own_slots(nebel_class_desc, NEBEL_WORD_SET_MODE, NEBEL_WORDS,
                          {
                              OBJ_SLOT_FN(nebel_set_mode, set_mode_impl),
                              OBJ_SLOT_FN(nebel_get_mode, get_mode_impl),
                              OBJ_SLOT_FN(nebel_set_values, set_values_impl),
                              OBJ_SLOT_FN(nebel_get_values, get_values_impl),
                          });
    ClassTable[CLS_NEBEL] = nebel_class_desc;
    return 1;
}

int nebel_set_mode(QVL_OBJEKT* f, uint32_t mode)
{
    auto fn = class_word<SlotFn_nebel_set_mode>(f, NEBEL_WORD_SET_MODE);
    return fn ? fn(f, mode) : 0;
}

int nebel_get_mode(QVL_OBJEKT* f, uint32_t* mode)
{
    auto fn = class_word<SlotFn_nebel_get_mode>(f, NEBEL_WORD_GET_MODE);
    return fn ? fn(f, mode) : 0;
}

int nebel_set_values(QVL_OBJEKT* f, const float* values)
{
    auto fn = class_word<SlotFn_nebel_set_values>(f, NEBEL_WORD_SET_VALUES);
    return fn ? fn(f, values) : 0;
}

int nebel_get_values(QVL_OBJEKT* f, float* values)
{
    auto fn = class_word<SlotFn_nebel_get_values>(f, NEBEL_WORD_GET_VALUES);
    return fn ? fn(f, values) : 0;
}
