// OBERFL_MAT: registration, parameters with their normalisation, the angle
// curve, presets, copying, comparison and properties of the surface material.
#include "objects/materials/oberfl_mat.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/system/services.h"

// Implements the surface material: four light weights, a refraction value and an angle curve, kept
// in one record behind the GRUND_MAT part. Public surf_ calls are dispatched through the
// descriptor to the _impl functions, which keep the weights at a sum of 1 and tell the editor
// window about new parameters. Presets, copying and the property functions work on the same record
// through param_ref, which turns a parameter index into a field. surf_class_init has to fill the
// descriptor before an object is used or surf_cls_inherit hands the words on to a derived class.
ObjectClass surf_class_desc[SURF_WORDS];

namespace {

OBERFL_MAT* SURF(QVL_OBJEKT* o) { return reinterpret_cast<OBERFL_MAT*>(o); }

// Brings a count into 0 to SURF_CURVE_MAX, so -1 becomes 0 and 40 becomes 30. Copies and loops
// over the curve rely on it to stay inside the array.
int clamp_count(int n) { return n < 0 ? 0 : n > SURF_CURVE_MAX ? SURF_CURVE_MAX : n; }

// Presets: the five parameters, then 13 curve values.
const float presets[3][SURF_PARAM_COUNT + SURF_PRESET_CURVE] = {
    {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.6f, 0.3f, 0.0f, 0.1f, 0.0f, 1.0f, 0.95f, 0.9f, 0.8f, 0.6f, 0.3f, 0, 0, 0, 0, 0, 0, 0},
    {0.6f, 0.4f, 0.0f, 0.0f, 0.0f, 1.0f, 0.99f, 0.95f, 0.9f, 0.6f, 0, 0, 0, 0, 0, 0, 0, 0},
};
// Preset 1 gives diffuse 0.6, mirror 0.3, transparency 0, luminosity 0.1 and refraction 0.
constexpr int DEFAULT_PRESET = 1;

// The loops over SURF_PARAM_COUNT use the result without a check, so each index below that count
// needs a case here. The order must also match the first five columns of the presets.
float* param_ref(OBERFL_MAT* m, int i)
{
    switch (i) {
    case SURF_DIFFUSE: return &m->diffuse;
    case SURF_MIRROR: return &m->mirror;
    case SURF_TRANSPARENCY: return &m->transparency;
    case SURF_LUMINOSITY: return &m->luminosity;
    case SURF_REFRACTION: return &m->refraction;
    default: return nullptr;
    }
}

// Index of the parameter whose slider is being dragged (its slider is not
// moved by the editor update), -1 for none.
int changing_param = -1;

// Editor update: a shown "SURF" group's fields and sliders follow the values
// (the slider being dragged stays under the mouse).
void update_editor(OBERFL_MAT* m) { svc_surf_window_update(&m->mat.obj, changing_param); }

QVL_OBJEKT* surf_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(OBERFL_MAT))); }

int surf_record_size(QVL_OBJEKT*) { return sizeof(OBERFL_MAT); }

// Stores the weights without normalising them, so each row of the table has to sum to 1 in its
// first four values. A number outside 0 to 2 changes nothing and returns 0. Curve values from
// index 13 on stay in the record, but the new count no longer covers them.
int apply_preset(OBERFL_MAT* m, int n)
{
    if (n < 0 || n > 2)
        return 0;
    for (int i = 0; i < SURF_PARAM_COUNT; i++)
        *param_ref(m, i) = presets[n][i];
    m->curve_count = SURF_PRESET_CURVE;
    for (int k = 0; k < SURF_PRESET_CURVE; k++)
        m->curve[k] = mat_clamp_unit(presets[n][SURF_PARAM_COUNT + k]);
    return 1;
}

int surf_init(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_init(o))
        return 0;
    apply_preset(SURF(o), DEFAULT_PRESET);
    return 1;
}

int surf_release(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GRUND_MAT);
    int r = obj_release(o);
    // Written after the parent's release, so this relies on that call leaving the record itself in
    // memory. The material is back at its starting values afterwards.
    apply_preset(SURF(o), DEFAULT_PRESET);
    return r;
}

void copy_values(OBERFL_MAT* s, OBERFL_MAT* d)
{
    for (int i = 0; i < SURF_PARAM_COUNT; i++)
        *param_ref(d, i) = *param_ref(s, i);
    // Copies the whole array, including values behind the count; only the count is clamped.
    std::memcpy(d->curve, s->curve, sizeof d->curve);
    d->curve_count = clamp_count(s->curve_count);
}

int surf_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    // The copy reports success even if only the parent's part was taken over. Surface values
    // follow when dst is of src's class or derived from it: a plain surface can fill a texture
    // material, but a texture material does not fill a plain surface here.
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_copy_to(src, dst))
        return 0;
    // Only a destination that holds a whole surface record takes the surface
    // values; the fog counts as a surface material by its parent but its
    // record ends before them.
    if (mat_has_surface_record(dst) && obj_is_a(dst, obj_get_type(src)))
        copy_values(SURF(src), SURF(dst));
    return 1;
}

int surf_equals(QVL_OBJEKT* a, QVL_OBJEKT* b)
{
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_equals(a, b))
        return 0;
    if (!mat_has_surface_record(a) || !mat_has_surface_record(b))
        return 0;
    // The test is negated so that a NaN on either side makes the materials unequal. A difference
    // of exactly MAT_EQUAL_TOLERANCE is unequal too.
    for (int i = 0; i < SURF_PARAM_COUNT; i++)
        if (!(std::fabs(*param_ref(SURF(a), i) - *param_ref(SURF(b), i)) < MAT_EQUAL_TOLERANCE))
            return 0;
    return 1;
}

// ---- Class words ---------------------------------------------------------------

int set_param_impl(QVL_OBJEKT* o, int index, float value)
{
    OBERFL_MAT* m = SURF(o);
    if (index < 0 || index > SURF_REFRACTION)
        return 0;
    // Refraction is no weight: it is stored as given and leaves the other four alone.
    if (index == SURF_REFRACTION) {
        m->refraction = value;
    } else {
        // A weight stays within [0, 1] (a typed value above 1 would make the
        // other weights negative); the other three share what is left.
        if (!(value > 0.0f))
            value = 0.0f;
        if (value > 1.0f)
            value = 1.0f;
        // Sum of the other three weights, which are scaled by r / s so that they fill what the new
        // value leaves and keep their proportions. From 0.6, 0.3, 0, 0.1, setting diffuse to 0.2
        // gives s = 0.4 and r = 0.8, so the others double to 0.6, 0 and 0.2.
        double s = 0.0;
        for (int i = 0; i < 4; i++)
            if (i != index)
                s += *param_ref(m, i);
        double r = 1.0 - value;
        *param_ref(m, index) = value;
        for (int i = 0; i < 4; i++) {
            if (i == index)
                continue;
            // If the other three are all 0 there is no proportion to keep, and they share the rest
            // equally. With transparency at 1 and the others at 0, setting it to 0.4 gives each of
            // the others 0.2.
            float* w = param_ref(m, i);
            *w = s > 0.0 ? static_cast<float>(*w * (r / s)) : static_cast<float>(r / 3.0);
        }
    }
    // Holds the index just for this one update and goes back to -1, so that later updates move all
    // sliders again.
    changing_param = index;
    update_editor(m);
    changing_param = -1;
    return 1;
}

int get_param_impl(QVL_OBJEKT* o, int index, float* out)
{
    // An unknown index leaves *out unwritten.
    float* p = param_ref(SURF(o), index);
    if (!p)
        return 0;
    *out = *p;
    return 1;
}

int copy_values_impl(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    // The dispatch has checked only src, so dst is checked here. Unlike surf_copy, this accepts
    // any destination with a surface record, whatever its class.
    if (!mat_has_surface_record(dst))
        return 0;
    copy_values(SURF(src), SURF(dst));
    return 1;
}

int set_curve_impl(QVL_OBJEKT* o, int n, const float* values)
{
    OBERFL_MAT* m = SURF(o);
    // More than 30 values are cut to the first 30, and a negative count empties the curve. Null
    // values are accepted only for an empty curve; the test comes before the record is changed.
    int count = clamp_count(n);
    if (count > 0 && !values)
        return 0;
    m->curve_count = count;
    for (int k = 0; k < count; k++)
        m->curve[k] = mat_clamp_unit(values[k]);
    return 1;
}

// Either pointer may be null when the caller wants just the other result. At most 30 floats are
// written.
int get_curve_impl(QVL_OBJEKT* o, int* count, float* values)
{
    OBERFL_MAT* m = SURF(o);
    int n = clamp_count(m->curve_count);
    if (count)
        *count = n;
    if (values)
        std::memcpy(values, m->curve, sizeof(float) * static_cast<size_t>(n));
    return 1;
}

int apply_preset_impl(QVL_OBJEKT* o, int n) { return apply_preset(SURF(o), n); }

int set_params_impl(QVL_OBJEKT* o, const float* p)
{
    OBERFL_MAT* m = SURF(o);
    float w[4];
    double sum = 0.0;
    // Each weight is clamped before the division, so 2, 0.5, 0, 0 counts as 1, 0.5, 0, 0 and is
    // stored as 0.667, 0.333, 0, 0.
    for (int i = 0; i < 4; i++) {
        w[i] = mat_clamp_unit(p[i]);
        sum += w[i];
    }
    // With no weight above 0 there is nothing to divide by, and the surface becomes fully diffuse.
    if (!(sum > 0.0)) {
        w[0] = 1.0f;
        w[1] = w[2] = w[3] = 0.0f;
        sum = 1.0;
    }
    for (int i = 0; i < 4; i++)
        *param_ref(m, i) = static_cast<float>(w[i] / sum);
    m->refraction = p[SURF_REFRACTION];
    update_editor(m);
    return 1;
}

// ---- Properties --------------------------------------------------------------------

const char* const prop_names[SURF_PROP_COUNT] = {"Diff", "Spieg", "Transp", "Leucht", "Br.In", "o1",
                                                 "o2",   "o3",    "o4",     "o5",     "o6",    "o7",
                                                 "o8",   "o9",    "o10",    "o11",    "o12",   "o13"};

int surf_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_GRUND_MAT) + SURF_PROP_COUNT; }

const char* surf_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_GRUND_MAT);
    if (i < pc) {
        obj_call_parent(CLS_GRUND_MAT);
        return obj_prop_name(o, i);
    }
    return i - pc < SURF_PROP_COUNT ? prop_names[i - pc] : nullptr;
}

// Reads 13 curve values whatever the curve's count is, so values behind a shorter curve come along
// as they lie in the record.
void gather(OBERFL_MAT* m, float v[SURF_PROP_COUNT])
{
    for (int i = 0; i < SURF_PARAM_COUNT; i++)
        v[i] = *param_ref(m, i);
    for (int k = 0; k < SURF_PRESET_CURVE; k++)
        v[SURF_PARAM_COUNT + k] = m->curve[k];
}

int surf_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    int pc = obj_prop_read_parent(o, CLS_GRUND_MAT, count, first, v);
    float all[SURF_PROP_COUNT];
    // Loads the present values first, so that a call for a few properties leaves the others at
    // what they were.
    gather(SURF(o), all);
    bool touched = false;
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < SURF_PROP_COUNT)
            all[i] = v[k], touched = true;
    }
    // A call that concerned only the parent's properties must not normalise the weights, update
    // the editor or lengthen the curve.
    if (!touched)
        return 1;
    // Normalises all four weights together, so a single property may not keep the value given.
    // Setting "Diff" to 1 on 0.6, 0.3, 0, 0.1 makes the sum 1.4 and stores 0.714, 0.214, 0, 0.071.
    set_params_impl(o, all);
    // The properties reach the first 13 curve values; a longer curve keeps
    // the values behind them instead of being cut to 13.
    OBERFL_MAT* m = SURF(o);
    float curve[SURF_CURVE_MAX];
    std::memcpy(curve, m->curve, sizeof curve);
    std::memcpy(curve, all + SURF_PARAM_COUNT, sizeof(float) * SURF_PRESET_CURVE);
    // A count of 20 stays 20, while a count of 5 grows to 13.
    int kept = clamp_count(m->curve_count);
    set_curve_impl(o, kept > SURF_PRESET_CURVE ? kept : SURF_PRESET_CURVE, curve);
    return 1;
}

int surf_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    int pc = obj_prop_write_parent(o, CLS_GRUND_MAT, count, first, v);
    float all[SURF_PROP_COUNT];
    gather(SURF(o), all);
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < SURF_PROP_COUNT)
            v[k] = all[i];
    }
    return 1;
}

// Property begin erases the drawn curve; end draws it again (a shown
// "SURF" group's fields follow through the setters meanwhile).
int surf_prop_begin(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GRUND_MAT);
    obj_prop_begin(o);
    svc_surf_window_draw_curve(o, 0);
    return 1;
}

int surf_prop_end(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GRUND_MAT);
    obj_prop_end(o);
    svc_surf_window_draw_curve(o, 1);
    return 1;
}

// Class words reach only objects with a whole surface record.
template <typename Fn>
Fn class_word(QVL_OBJEKT* o, int word)
{
    return obj_dispatch_as<Fn>(o, o && mat_has_surface_record(o), word);
}

#define OBJ_SLOT_FN(name, fn) reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(fn))

}  // namespace

int surf_class_init(void)
{
    mat_cls_inherit(surf_class_desc);
    OBJ_SET_SLOT(surf_class_desc, obj_allocate, surf_allocate);
    OBJ_SET_SLOT(surf_class_desc, obj_init, surf_init);
    OBJ_SET_SLOT(surf_class_desc, obj_release, surf_release);
    OBJ_SET_SLOT(surf_class_desc, obj_get_record_size, surf_record_size);
    OBJ_SET_SLOT(surf_class_desc, obj_copy_to, surf_copy);
    OBJ_SET_SLOT(surf_class_desc, obj_equals, surf_equals);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_count, surf_prop_count);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_read, surf_prop_read);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_write, surf_prop_write);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_name, surf_prop_name);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_begin, surf_prop_begin);
    OBJ_SET_SLOT(surf_class_desc, obj_prop_end, surf_prop_end);
    // The entries take words 31 to 37 in this order, which has to agree with the SURF_WORD_
    // numbers used by the wrappers.
    obj_cls_set_own_slots(surf_class_desc, SURF_WORD_SET_PARAM, SURF_WORDS,
                          {
                              OBJ_SLOT_FN(surf_set_param, set_param_impl),
                              OBJ_SLOT_FN(surf_get_param, get_param_impl),
                              OBJ_SLOT_FN(surf_copy_values, copy_values_impl),
                              OBJ_SLOT_FN(surf_set_curve, set_curve_impl),
                              OBJ_SLOT_FN(surf_get_curve, get_curve_impl),
                              OBJ_SLOT_FN(surf_apply_preset, apply_preset_impl),
                              OBJ_SLOT_FN(surf_set_params, set_params_impl),
                          });
    ClassTable[CLS_OBERFL_MAT] = surf_class_desc;
    return 1;
}

// Needs a filled surf_class_desc, so surf_class_init comes first, and desc needs room for 38
// words. The loop starts at 1 because word 0 holds the link to the parent, which is set
// separately.
void surf_cls_inherit(ObjectClass* desc)
{
    for (int w = 1; w < SURF_WORDS; w++)
        desc[w] = surf_class_desc[w];
    desc[0].parent = surf_class_desc;
}

int surf_set_param(QVL_OBJEKT* m, int index, float value)
{
    auto fn = class_word<SlotFn_surf_set_param>(m, SURF_WORD_SET_PARAM);
    return fn ? fn(m, index, value) : 0;
}

int surf_get_param(QVL_OBJEKT* m, int index, float* out)
{
    auto fn = class_word<SlotFn_surf_get_param>(m, SURF_WORD_GET_PARAM);
    return fn ? fn(m, index, out) : 0;
}

int surf_copy_values(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    auto fn = class_word<SlotFn_surf_copy_values>(src, SURF_WORD_COPY_VALUES);
    return fn ? fn(src, dst) : 0;
}

int surf_set_curve(QVL_OBJEKT* m, int n, const float* values)
{
    auto fn = class_word<SlotFn_surf_set_curve>(m, SURF_WORD_SET_CURVE);
    return fn ? fn(m, n, values) : 0;
}

int surf_get_curve(QVL_OBJEKT* m, int* count, float* values)
{
    auto fn = class_word<SlotFn_surf_get_curve>(m, SURF_WORD_GET_CURVE);
    return fn ? fn(m, count, values) : 0;
}

int surf_apply_preset(QVL_OBJEKT* m, int n)
{
    auto fn = class_word<SlotFn_surf_apply_preset>(m, SURF_WORD_APPLY_PRESET);
    return fn ? fn(m, n) : 0;
}

int surf_set_params(QVL_OBJEKT* m, const float* params)
{
    auto fn = class_word<SlotFn_surf_set_params>(m, SURF_WORD_SET_PARAMS);
    return fn ? fn(m, params) : 0;
}

// Value i answers for the angles above i steps up to and including i + 1 steps. With 18 values a
// step is 10 degrees, so 30 gives index 2 and 30.5 gives index 3. Angle 0 would give -1 and is
// moved to index 0.
int surf_curve_index_at(int count, double angle)
{
    if (count <= 0 || angle < 0.0 || angle > 180.0)
        return -1;
    double step = 180.0 / count;
    // The small subtraction keeps a quotient that rounding left just above a whole number from
    // slipping into the next value.
    int n = static_cast<int>(std::ceil(angle / step - 1e-9));
    int i = n - 1;
    return i < 0 ? 0 : i >= count ? count - 1 : i;
}
