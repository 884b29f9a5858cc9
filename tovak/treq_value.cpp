// Value fields: a number field with a slider at its right. Typing a value
// moves the slider, moving the slider writes the field; either way the
// caller hears the new value once.
#include <cstdlib>

#include "tovak/tdraw.h"
#include "tovak/treq_panel_table.h"
#include "tovak/treq_panels.h"

ListNode* treq_value_fields = nullptr;
int32_t treq_value_next_id = 1;

namespace {

// The gadgets carry the record's id, so a freed record is never reached.
TreqValueField* find(intptr_t id)
{
    for (ListNode* n = treq_value_fields; n; n = n->next) {
        auto* v = reinterpret_cast<TreqValueField*>(n->data);
        if (v->id == id)
            return v;
    }
    return nullptr;
}

void report(TreqValueField* v, float value)
{
    if (v->callback)
        v->callback(v->data, value);
}

// A typed value moves the slider, which clamps it to its range; the move
// then writes the field and reports, as a move by the mouse does.
void typed(TreqValueField* v, float value)
{
    if (v->busy)
        return;
    tgad_set_slider(v->slider_id, value, 1);
}

void typed_int(intptr_t id, int32_t value)
{
    if (TreqValueField* v = find(id))
        typed(v, static_cast<float>(value));
}

void typed_float(intptr_t id, float value)
{
    if (TreqValueField* v = find(id))
        typed(v, value);
}

void slid(intptr_t id, float value)
{
    TreqValueField* v = find(id);
    if (!v || v->busy)
        return;
    v->busy = 1;
    if (v->integer) {
        value = static_cast<float>(static_cast<int32_t>(value));
        tgad_set_int(v->field_id, static_cast<int32_t>(value), 0);
    } else {
        tgad_set_float(v->field_id, value, 0);
    }
    v->busy = 0;
    report(v, value);
}

// The end of a slider move: a step by the arrows or the page areas ends
// the move without a change before it, so the field and the caller hear of
// the value here; after a drag (or a set by program) they heard of it in
// the change already.
void slid_end(intptr_t id, float value)
{
    TreqValueField* v = find(id);
    if (!v || v->busy)
        return;
    bool shown = v->integer
                     ? tgad_find(v->field_id) && reinterpret_cast<TgadField*>(tgad_find(v->field_id))->int_value ==
                                                     static_cast<int32_t>(value)
                     : tgad_get_float(v->field_id) == value;
    if (!shown)
        slid(id, value);
}

}  // namespace

TreqValueField* treq_value_field_find(int id) { return id > 0 ? find(id) : nullptr; }

int treq_value_field(TwinWindow* window, int x, int y, int field_width, int slider_width, int* out_w, int* out_h,
                     float minimum, float maximum, float value, intptr_t data, const char* label, int integer,
                     TreqValueFn callback)
{
    if (!window)
        return 0;
    if (slider_width < 100)
        slider_width = 100;
    int cw = tdraw_font_width(window);
    int h = tdraw_font_height(window) * 3 / 2;
    auto* v = static_cast<TreqValueField*>(calloc(1, sizeof(TreqValueField)));
    if (!v)
        return 0;
    v->id = treq_value_next_id;
    v->minimum = minimum;
    v->maximum = maximum;
    v->integer = integer ? 1 : 0;
    v->data = data;
    v->callback = callback;
    // Registered first: the gadgets' callbacks find it by id.
    if (!list_append(&treq_value_fields, reinterpret_cast<intptr_t>(v))) {
        free(v);
        return 0;
    }
    auto user = static_cast<intptr_t>(v->id);
    v->field_id = integer ? tgad_int_field(window, x, y, field_width, h, label, TGAD_LABEL_LEFT, user, typed_int)
                          : tgad_float_field(window, x, y, field_width, h, label, TGAD_LABEL_LEFT, user, typed_float);
    if (v->field_id)
        v->slider_id = tgad_hslider(window, x + field_width + cw, y, slider_width, h, nullptr, 0, minimum, maximum,
                                    user, nullptr, slid, slid_end);
    if (!v->field_id || !v->slider_id) {
        // The field made without a slider stays with the window but no longer reaches a record.
        list_remove(&treq_value_fields, reinterpret_cast<intptr_t>(v));
        free(v);
        return 0;
    }
    ++treq_value_next_id;
    if (integer)
        tgad_set_int(v->field_id, static_cast<int32_t>(value), 0);
    else
        tgad_set_float(v->field_id, value, 0);
    tgad_set_slider(v->slider_id, value, 0);
    tgad_realize(v->field_id);
    tgad_realize(v->slider_id);
    if (out_w)
        *out_w = field_width + cw + slider_width;
    if (out_h)
        *out_h = h;
    return v->id;
}

void treq_value_field_set(int id, float value)
{
    if (TreqValueField* v = treq_value_field_find(id))
        tgad_set_slider(v->slider_id, value, 1);
}

void treq_value_field_free(int id)
{
    TreqValueField* v = treq_value_field_find(id);
    if (!v)
        return;
    list_remove(&treq_value_fields, reinterpret_cast<intptr_t>(v));
    free(v);
}

// The records only: their gadgets belong to the windows, which their owners dispose.
void treq_value_fields_free_all()
{
    for (ListNode* n = treq_value_fields; n; n = n->next)
        free(reinterpret_cast<void*>(n->data));
    list_free(treq_value_fields);
    treq_value_fields = nullptr;
}
