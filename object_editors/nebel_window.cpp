// The "NEB" group of a fog's object window: ambient share, self-luminance
// and half-light distance, each a float field with a slider, and the toggle
// "Verlauf" that makes the fog local.
#include <cstdlib>

#include "base/list.h"
#include "object_editors/mat_window.h"
#include "object_editors/obj_window.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

// The rows: label, slider range and index in the fog values block.
struct NebRow {
    const char* label;
    float maximum;
};
const NebRow rows[3] = {{"Amb", 1.0f}, {"Leu", 1.0f}, {"HalbL", 4.0f}};
constexpr int POWER = 4;         // index of the interpolation power in the values block
constexpr int TOGGLE_INDEX = 6;  // "Verlauf" in the group

int gadget_id(QVL_OBJEKT* o, int i)
{
    TwinGadget* g = o && o->window ? obj_group_gadget(o, "NEB", i) : nullptr;
    return g ? g->id : 0;
}

int store_value(QVL_OBJEKT* o, int index, float value)
{
    float values[NEBEL_VALUE_COUNT];
    if (!nebel_get_values(o, values))
        return 0;
    values[index] = value;
    return nebel_set_values(o, values);
}

template <int R>
void field_changed(intptr_t user, float value)
{
    QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(user);
    if (!store_value(o, R, value))
        return;
    tgad_set_slider(gadget_id(o, 2 * R + 1), value, 0);
}

template <int R>
void slider_changed(intptr_t user, float value)
{
    QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(user);
    // Held to the slider's range, also for a value that comes from elsewhere.
    float v = value > rows[R].maximum ? rows[R].maximum : value > 0.0f ? value : 0.0f;
    if (!store_value(o, R, v))
        return;
    tgad_set_float(gadget_id(o, 2 * R), v, 0);
}

void local_on(intptr_t user) { store_value(reinterpret_cast<QVL_OBJEKT*>(user), POWER, 2.0f); }
void local_off(intptr_t user) { store_value(reinterpret_cast<QVL_OBJEKT*>(user), POWER, 0.0f); }

const TgadFloatFn field_fns[3] = {field_changed<0>, field_changed<1>, field_changed<2>};
const TgadSliderFn slider_fns[3] = {slider_changed<0>, slider_changed<1>, slider_changed<2>};

// Runs once after the group is built: the values into fields and sliders,
// the toggle on exactly for a local fog.
int neb_group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    auto* d = o ? reinterpret_cast<NebGroupData*>(obj_group_data(o, "NEB")) : nullptr;
    if (!d)
        return 0;
    if (d->refreshed)
        return 1;
    float values[NEBEL_VALUE_COUNT];
    if (!nebel_get_values(o, values))
        return 0;
    d->refreshed = 1;
    for (int r = 0; r < 3; r++) {
        tgad_set_float(gadget_id(o, 2 * r), values[r], 0);
        tgad_set_slider(gadget_id(o, 2 * r + 1), values[r], 0);
    }
    if (values[POWER] != 0.0f)
        tgad_toggle_on(gadget_id(o, TOGGLE_INDEX), 0);
    else
        tgad_toggle_off(gadget_id(o, TOGGLE_INDEX), 0);
    return 1;
}

}  // namespace

int nebel_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int label_w = 0, text_h = 0, number_w = 0, slider_w = 0, toggle_w = 0, dummy = 0;
    tdraw_text_size(main, "Halbl.Strecke1", &label_w, &text_h);
    label_w = label_w * 6 / 5;
    tdraw_text_size(main, "0.00000", &number_w, &dummy);
    number_w = number_w * 4 / 3;
    tdraw_text_size(main, "0123456789012389", &slider_w, &dummy);
    tdraw_text_size(main, "Verlauf", &toggle_w, &dummy);
    toggle_w += 16;
    int pitch = text_h + 5;  // rows one text height and 5 pixels apart
    int row_h = text_h + 3;
    int field_x = twin_border(main, 2) + shell_settings.left_margin + label_w;
    int slider_x = field_x + number_w + 6;
    int top = *h + 7;

    auto* d = static_cast<NebGroupData*>(std::calloc(1, sizeof(NebGroupData)));
    if (!d)
        return 0;
    ListNode* gadgets = nullptr;
    intptr_t user = reinterpret_cast<intptr_t>(o);
    auto fail = [&]() {
        list_free(gadgets);
        std::free(d);
        return 0;
    };
    auto add = [&](int id) {
        TwinGadget* g = tgad_find(id);
        return g && list_append(&gadgets, reinterpret_cast<intptr_t>(g));
    };
    for (int r = 0; r < 3; r++) {
        int y = top + r * pitch;
        int field =
            tgad_float_field(win, field_x, y, number_w, row_h, rows[r].label, TGAD_LABEL_LEFT, user, field_fns[r]);
        if (!mat_add_slider_row(win, &gadgets, field, slider_x, y, slider_w, row_h, rows[r].maximum, user,
                                slider_fns[r]))
            return fail();
    }
    int toggle_y = top + 3 * pitch;
    if (!add(tgad_toggle(win, field_x, toggle_y, toggle_w, row_h, "Verlauf", TGAD_LABEL_CENTRED, nullptr, user,
                         local_on, local_off)))
        return fail();
    int right = slider_x + slider_w;
    int width = right + 20 > *w ? right + 20 : *w;
    int bottom = toggle_y + row_h + 7;
    if (!obj_add_gadget_group(o, "NEB", gadgets, reinterpret_cast<intptr_t>(d), width, bottom, neb_group_refresh,
                              nullptr))
        return fail();
    *w = width;
    *h = bottom;
    return 1;
}
