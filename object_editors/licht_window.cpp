// Lights: the "LIGHT" gadget group of the object window (colour fields and
// sliders, the cone angle of spots, a colour preview) and the form window
// "Effects" with one toggle per lens effect.
#include "object_editors/licht_window.h"

#include <cstdlib>

#include "base/list.h"
#include "object_editors/obj_window.h"
#include "objects/classes/licht.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"

namespace {

// The group's name doubles as its key: req_of finds the record again under it, so the name given
// to obj_add_gadget_group and the one used for lookup must stay the same.
constexpr const char* GROUP = "LIGHT";
constexpr const char* COLOUR_LABELS[3] = {"Rot ", "Gruen", "Blau"};
constexpr const char* EFFECT_LABELS[4] = {"Kreis", "Halo", "Ring", "Flares"};
constexpr float ANGLE_SLIDER_MAX = 95.0f;

// One record per built group. It is allocated zeroed, so an id of 0 means no such gadget and a
// null form means no form. Once the group is added, the record goes with it through free_req.
struct LichtReq {
    int field[3], slider[3];
    int angle_field, angle_slider;  // spots only, else 0
    int effects_id;
    TwinWindow* form;        // the "Effects" form, or none
    // Kept apart from `form` because a form the user closed leaves the list at once while its
    // pointer stays here.
    int form_listed;         // in the shell's list of tool windows
    int px0, py0, px1, py1;  // the colour preview box
    // Tells licht_prop_end whether `colour` and `angle` hold a snapshot to compare with.
    int remembered;          // set by the property begin
    float colour[3];
    float angle;
};

// Null when the object has no "LIGHT" group, so callers test the result before touching gadgets.
LichtReq* req_of(QVL_OBJEKT* o) { return reinterpret_cast<LichtReq*>(obj_group_data(o, GROUP)); }
// The gadgets and the form carry the QVL_OBJEKT pointer as their user value. Reading it as a
// GEO_OBJEKT and going back through `obj` relies on `obj` lying at the start of that struct.
GEO_OBJEKT* light_of(intptr_t user) { return reinterpret_cast<GEO_OBJEKT*>(user); }
// Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
int field_value(float c) { return static_cast<int>(c * 255.0 + 0.5); }
bool spot(GEO_OBJEKT* l) { return (licht_get_kind(l) & LICHT_SPOT) != 0; }

// Fills the box with the nearest colour the display already has, so no palette entry is claimed or
// changed. The fill stays two pixels inside the box on each side, and the window's drawing colour
// is put back afterwards.
void paint_preview(QVL_OBJEKT* o, LichtReq* r)
{
    TwinWindow* win = o->window;
    if (!win || !win->open)
        return;
    float rgb[3];
    if (!licht_get_colour(GEO(o), rgb))
        return;
    int c[3];
    for (int k = 0; k < 3; k++) {
        int v = static_cast<int>(rgb[k] * 255.0f);
        c[k] = v > 255 ? 255 : v < 0 ? 0 : v;
    }
    int keep = tdraw_get_color(win);
    tdraw_set_color(win, tdraw_nearest_color(win, c[0], c[1], c[2]));
    tdraw_fill_rect(win, r->px0 + 2, r->py0 + 2, r->px1 - 2, r->py1 - 2);
    tdraw_set_color(win, keep);
}

// ---- Effects form -----------------------------------------------------------------------

void close_effects(LichtReq* r)
{
    if (!r->form)
        return;
    TwinWindow* form = r->form;
    // Cleared before the form is taken down, so code that looks at the record meanwhile finds no
    // form. The list entry must go before the free, or the shell's list would keep a pointer to a
    // freed window.
    r->form = nullptr;
    if (r->form_listed)
        svc_app_window_list_remove(form);
    r->form_listed = 0;
    treq_form_free(form);
}

// The toggle's index is its bit number: "Kreis" (0) sets bit value 1, "Flares" (3) sets 8.
void effect_on(int index, intptr_t data) { licht_toggle_effect(light_of(data), 1u << index, 1); }
void effect_off(int index, intptr_t data) { licht_toggle_effect(light_of(data), 1u << index, 0); }

// The user closed the form: the "Effects" toggle goes off. The form's
// record stays until the toggle is used again or the group goes, so nothing
// is freed under the window library's feet.
void effects_closed(intptr_t data)
{
    QVL_OBJEKT* o = &light_of(data)->obj;
    LichtReq* r = req_of(o);
    if (!r)
        return;
    // The final 0 keeps the toggle's callback from running; effects_released would otherwise free
    // the form from inside its own close notice.
    tgad_toggle_off(r->effects_id, 0);
    if (r->form && r->form_listed)
        svc_app_window_list_remove(r->form);
    r->form_listed = 0;
}

void open_effects(QVL_OBJEKT* o, LichtReq* r)
{
    // Also frees a form the user closed earlier, whose pointer was kept, so a record holds at most
    // one form.
    close_effects(r);
    TwinWindow* win = o->window;
    if (!win)
        return;
    TwinWindow* form = treq_form_window(win, "Effects", win->x + win->w, win->y, 0, 4, 0, 1, EFFECT_LABELS,
                                        reinterpret_cast<intptr_t>(o), effect_on, effect_off, effects_closed, nullptr);
    if (!form) {
        tgad_toggle_off(r->effects_id, 0);
        return;
    }
    r->form = form;
    // A form that could not be listed is still used; the flag only prevents a later removal of an
    // entry that was not made.
    r->form_listed = svc_app_window_list_add(form) ? 1 : 0;
    uint32_t bits = 0;
    licht_get_effects(GEO(o), &bits);
    TreqForm* fd = treq_form_data(form);
    int i = 0;
    // Walks the items in step with the effect bits, as effect_on numbers them. With bits = 5 the
    // first and third toggles, "Kreis" and "Ring", go on.
    for (ListNode* n = fd ? fd->items : nullptr; n && i < 4; n = n->next, i++)
        if (bits & (1u << i))
            tgad_toggle_on(reinterpret_cast<TreqFormItem*>(n->data)->gadget_id, 0);
}

void effects_pressed(intptr_t user)
{
    QVL_OBJEKT* o = &light_of(user)->obj;
    if (LichtReq* r = req_of(o))
        open_effects(o, r);
}

void effects_released(intptr_t user)
{
    if (LichtReq* r = req_of(&light_of(user)->obj))
        close_effects(r);
}

void free_req(intptr_t data)
{
    LichtReq* r = reinterpret_cast<LichtReq*>(data);
    if (!r)
        return;
    // The form must go first, since its only pointer here is in the record about to be freed.
    close_effects(r);
    std::free(r);
}

// ---- Colour and angle gadgets -----------------------------------------------------------

// A field put back to its clamped value once the current event is over.
void set_field_later(intptr_t arg) { tgad_set_int(static_cast<int>(arg >> 8), static_cast<int>(arg & 0xFF), 0); }

// The light takes the value first, then the slider and preview follow. One instance per component
// is needed because the callback receives only the object and the value.
template <int C>
void field_changed(intptr_t user, int32_t value)
{
    GEO_OBJEKT* l = light_of(user);
    LichtReq* r = req_of(&l->obj);
    int clamped = 0;
    float v = licht_colour_from_field(l, C, value, &clamped);
    if (!r)
        return;
    if (clamped) {
        int shown = value < 0 ? 0 : 255;
        // Field id and value share one argument, the value in the low 8 bits. Typing 300 into
        // field 7 gives 7 * 256 + 255 = 2047, which set_field_later splits into 7 and 255 again.
        svc_gui_defer_call(set_field_later, (static_cast<intptr_t>(r->field[C]) << 8) | shown);
    }
    tgad_set_slider(r->slider[C], v, 0);
    paint_preview(&l->obj, r);
}

template <int C>
void slider_changed(intptr_t user, float value)
{
    GEO_OBJEKT* l = light_of(user);
    int shown = licht_colour_from_slider(l, C, value);
    if (LichtReq* r = req_of(&l->obj)) {
        tgad_set_int(r->field[C], shown, 0);
        paint_preview(&l->obj, r);
    }
}

// Reads the angle back from the light instead of showing the entered number, so the gadgets agree
// with what was stored. `slider_too` is false when the slider itself is the source, which leaves
// it alone under the mouse.
void show_angle(GEO_OBJEKT* l, LichtReq* r, bool slider_too)
{
    float a = 0;
    licht_get_angle(l, &a);
    tgad_set_float(r->angle_field, a, 0);
    if (slider_too)
        tgad_set_slider(r->angle_slider, a, 0);
}

void angle_typed(intptr_t user, float value)
{
    GEO_OBJEKT* l = light_of(user);
    licht_set_angle(l, value);
    if (LichtReq* r = req_of(&l->obj))
        show_angle(l, r, true);
    svc_dm_redraw();
}

void angle_set_by_slider(GEO_OBJEKT* l, float value)
{
    licht_set_angle(l, value);
    if (LichtReq* r = req_of(&l->obj))
        show_angle(l, r, false);
}

// While the slider is dragged, a light of the main list is drawn again with
// its new cone in the list's views at each change; the display is redrawn
// as a whole when the slider is let go.
void angle_dragged(intptr_t user, float value)
{
    GEO_OBJEKT* l = light_of(user);
    angle_set_by_slider(l, value);
    if (pkl_contains(pkl_main_id, l)) {
        pkl_show_object_in_views(pkl_main_id, l);
        pkl_draw_object_in_views(pkl_main_id, l);
    }
}

void angle_released(intptr_t user, float value)
{
    angle_set_by_slider(light_of(user), value);
    svc_dm_redraw();
}

// Writes the light's values into the gadgets; `only_changed`: only those
// that differ from the values remembered by the property begin.
void show_values(GEO_OBJEKT* l, LichtReq* r, bool only_changed)
{
    float rgb[3];
    if (!licht_get_colour(l, rgb))
        return;
    for (int c = 0; c < 3; c++) {
        // An exact comparison is right here: both sides come from licht_get_colour, so an
        // untouched component compares equal.
        if (only_changed && rgb[c] == r->colour[c])
            continue;
        tgad_set_int(r->field[c], field_value(rgb[c]), 0);
        tgad_set_slider(r->slider[c], rgb[c], 0);
    }
    // Without a spot's angle row the id is 0 and the angle is skipped.
    if (r->angle_field) {
        float a = 0;
        licht_get_angle(l, &a);
        if (!only_changed || a != r->angle)
            show_angle(l, r, true);
    }
}

int group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    LichtReq* r = o ? req_of(o) : nullptr;
    if (!r)
        return 0;
    show_values(GEO(o), r, false);
    uint32_t bits = 0;
    licht_get_effects(GEO(o), &bits);
    if (bits & 0x1F)
        tgad_toggle_on(r->effects_id, 0);
    paint_preview(o, r);
    return 1;
}

}  // namespace

// Builds the parent's groups, lays the rows out below them and hands gadgets and record to the new
// group. *w and *h are raised to the new size only on success; after a failure they keep what the
// parent's build left.
int licht_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    GEO_OBJEKT* l = GEO(o);
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int lw = 0, lh = 0, fw = 0, fh = 0, sw = 0, sh = 0, ew = 0, eh = 0;
    tdraw_text_size(main, "Winkel ", &lw, &lh);
    tdraw_text_size(main, "0.00000", &fw, &fh);
    tdraw_text_size(main, "0123456789012389", &sw, &sh);
    tdraw_text_size(main, "Effects", &ew, &eh);
    int left = twin_border(main, 2);
    int gh = fh * 4 / 3;
    // With a text height of 12, a gadget is 16 high and rows are 20 apart, leaving a gap of 4.
    int row = gh + 4;
    int x = shell_settings.left_margin;
    int fx = x + lw + 4;
    int sx = fx + fw + 5;
    int y = *h + 5;
    bool is_spot = spot(l);
    int rows = is_spot ? 4 : 3;

    LichtReq* r = static_cast<LichtReq*>(std::calloc(1, sizeof(LichtReq)));
    ListNode* gadgets = nullptr;
    auto user = reinterpret_cast<intptr_t>(o);
    bool ok = r != nullptr;
    // Collects gadgets for the group. The first failure clears `ok` for good, and the callers test
    // it before making another gadget, because the argument is evaluated before this runs.
    auto add = [&](int id) {
        if (!ok)
            return 0;
        if (!id || !list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(id))))
            ok = false;
        return ok ? id : 0;
    };
    static const TgadIntFn field_fns[3] = {field_changed<0>, field_changed<1>, field_changed<2>};
    static const TgadSliderFn slider_fns[3] = {slider_changed<0>, slider_changed<1>, slider_changed<2>};
    for (int c = 0; ok && c < 3; c++) {
        int ry = y + c * row;
        r->field[c] = add(tgad_int_field(win, fx, ry, fw, gh, COLOUR_LABELS[c], TGAD_LABEL_LEFT, user, field_fns[c]));
        // The same function serves dragging and letting go, so a colour follows the slider at
        // once.
        if (ok)
            r->slider[c] = add(
                tgad_hslider(win, sx, ry, sw, gh, nullptr, 0, 0.0f, 1.0f, user, nullptr, slider_fns[c], slider_fns[c]));
    }
    if (ok && is_spot) {
        int ry = y + 3 * row;
        r->angle_field = add(tgad_float_field(win, fx, ry, fw, gh, "Winkel", TGAD_LABEL_LEFT, user, angle_typed));
        if (ok)
            r->angle_slider = add(tgad_hslider(win, sx, ry, sw, gh, nullptr, 0, 0.0f, ANGLE_SLIDER_MAX, user, nullptr,
                                               angle_dragged, angle_released));
    }
    // The toggle comes below the last row: at a pitch of 20, y + 80 for spots and y + 60 for other
    // lights.
    int ty = y + rows * row;
    if (ok)
        r->effects_id = add(tgad_toggle(win, x, ty, ew * 4 / 3 + fw / 2, gh, "Effects", TGAD_LABEL_CENTRED, nullptr,
                                        user, effects_pressed, effects_released));
    int px = sx + sw + 8;
    int width = px + fw + left + 15;
    if (width < *w)
        width = *w;
    int bottom = ty + gh + 5;
    if (r) {
        r->px0 = px;
        r->py0 = y;
        r->px1 = px + fw;
        // Ends level with the third colour row: y + 3 * 20 - 4 = y + 56, the row's top at y + 40
        // plus its height of 16.
        r->py1 = y + 3 * row - 4;
    }
    if (ok &&
        !obj_add_gadget_group(o, GROUP, gadgets, reinterpret_cast<intptr_t>(r), width, bottom, group_refresh, free_req))
        ok = false;
    if (!ok) {
        // Gadgets already made belong to the window and go with it.
        list_free(gadgets);
        // A plain free is enough, since no form can have been opened from this record yet.
        std::free(r);
        return 0;
    }
    show_values(l, r, false);
    *w = width;
    *h = bottom;
    return 1;
}

int licht_prop_begin(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int res = obj_prop_begin(o);
    if (LichtReq* r = req_of(o)) {
        // The snapshot lets licht_prop_end rewrite only the gadgets whose values the property edit
        // changed.
        licht_get_colour(GEO(o), r->colour);
        licht_get_angle(GEO(o), &r->angle);
        r->remembered = 1;
    }
    return res;
}

int licht_prop_end(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int res = obj_prop_end(o);
    if (LichtReq* r = req_of(o)) {
        // If the group was built after the property begin, there is no snapshot and all values are
        // written.
        show_values(GEO(o), r, r->remembered != 0);
        r->remembered = 0;
        paint_preview(o, r);
    }
    return res;
}

TwinWindow* licht_effects_form(QVL_OBJEKT* o)
{
    LichtReq* r = o ? req_of(o) : nullptr;
    return r ? r->form : nullptr;
}
