// The "MAT" group of a material's object window: one row per colour
// component, an integer field 0..255 and a slider 0..1, and a colour field
// painted in the material's colour when the display has a free pen for it.
#include <cstdlib>

#include "base/list.h"
#include "object_editors/obj_window.h"
#include "objects/materials/grund_mat.h"
#include "object_editors/mat_window.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

const char* const row_labels[3] = {"Rot ", "Gruen", "Blau"};

MatGroupData* group_data(QVL_OBJEKT* o)
{
    return o && o->window ? reinterpret_cast<MatGroupData*>(obj_group_data(o, "MAT")) : nullptr;
}

int gadget_id(QVL_OBJEKT* o, int i)
{
    TwinGadget* g = obj_group_gadget(o, "MAT", i);
    return g ? g->id : 0;
}

// A free palette index for the preview that no other material window uses,
// or -1 when the display has none.
int free_preview_pen(TwinWindow* win)
{
    TwinScreen* s = win ? win->screen : nullptr;
    if (!s)
        return -1;
    int end = s->usable_colours < 256 ? s->usable_colours : 256;
    for (int pen = s->first_free; pen < end; pen++) {
        bool taken = false;
        for (ListNode* n = MaterialList; n && !taken; n = n->next) {
            MatGroupData* d = group_data(reinterpret_cast<QVL_OBJEKT*>(n->data));
            taken = d && d->pen == pen;
        }
        if (!taken)
            return pen;
    }
    return -1;
}

void paint_preview(QVL_OBJEKT* o, MatGroupData* d)
{
    if (!d || d->pen < 0 || d->refreshing || !o->window)
        return;
    float rgb[3];
    if (!mat_get_colour(o, rgb))
        return;
    int c[3];
    for (int i = 0; i < 3; i++) {
        int v = static_cast<int>(rgb[i] * 255.0f);
        c[i] = v > 255 ? 255 : v < 0 ? 0 : v;
    }
    TwinWindow* win = o->window;
    twin_set_palette_entry(win, d->pen, c[0], c[1], c[2]);
    int keep = tdraw_get_color(win);
    tdraw_set_color(win, d->pen);
    tdraw_fill_rect(win, d->left + 2, d->top + 2, d->right - 2, d->bottom - 2);
    tdraw_set_color(win, keep);
}

// Field and slider of component c from the material, without callbacks.
void show_component(QVL_OBJEKT* o, int c, const float* rgb)
{
    tgad_set_int(gadget_id(o, 2 * c), static_cast<int32_t>(rgb[c] * 255.0f + 0.5f), 0);
    tgad_set_slider(gadget_id(o, 2 * c + 1), rgb[c], 0);
}

// The clamped value goes back into the field after the current event; the
// argument carries the field's id and the value 0..255.
void write_back_field(intptr_t arg) { tgad_set_int(static_cast<int>(arg >> 8), static_cast<int32_t>(arg & 255), 0); }

template <int C>
void field_changed(intptr_t user, int32_t value)
{
    QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(user);
    int clamped = 0;
    int n = mat_colour_from_field(o, C, value, &clamped);
    if (n < 0)
        return;
    tgad_set_slider(gadget_id(o, 2 * C + 1), static_cast<float>(n * 0.003921569), 0);
    int field = gadget_id(o, 2 * C);
    if (clamped && field)
        svc_gui_defer_call(write_back_field, (static_cast<intptr_t>(field) << 8) | n);
    paint_preview(o, group_data(o));
}

template <int C>
void slider_changed(intptr_t user, float value)
{
    QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(user);
    // The library keeps a slider within its range; a value from elsewhere is
    // held to it here as well.
    float v = value > 1.0f ? 1.0f : value > 0.0f ? value : 0.0f;
    int n = mat_colour_from_slider(o, C, v);
    if (n < 0)
        return;
    tgad_set_int(gadget_id(o, 2 * C), n, 0);
    paint_preview(o, group_data(o));
}

const TgadIntFn field_fns[3] = {field_changed<0>, field_changed<1>, field_changed<2>};
const TgadSliderFn slider_fns[3] = {slider_changed<0>, slider_changed<1>, slider_changed<2>};

// Group refresh: the ambient light's name stays fixed, the colour field gets
// its frame, and the rows show the colour; the preview is painted once.
int mat_group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    MatGroupData* d = group_data(o);
    if (!d)
        return 0;
    float rgb[3];
    if (!mat_get_colour(o, rgb))
        return 0;
    d->refreshing = 1;
    if (o == mat_ambient_light) {
        TwinGadget* name = obj_group_gadget(o, "OBJEKT", 0);
        if (name)
            tgad_disable(name->id);
    }
    if (d->pen >= 0)
        tdraw_frame_3d(win, d->left, d->top, d->right, d->bottom, 1);
    show_component(o, 0, rgb);
    show_component(o, 1, rgb);
    d->refreshing = 0;
    show_component(o, 2, rgb);
    paint_preview(o, d);
    return 1;
}

}  // namespace

int mat_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int number_w = 0, text_h = 0, slider_w = 0, dummy = 0, label_w = 0;
    tdraw_text_size(main, "0.00000", &number_w, &text_h);
    number_w = number_w * 4 / 3;
    tdraw_text_size(main, "0123456789012389", &slider_w, &dummy);
    for (const char* label : row_labels) {
        int lw = 0;
        tdraw_text_size(main, label, &lw, &dummy);
        if (lw > label_w)
            label_w = lw;
    }
    int row_h = text_h * 4 / 3;  // the field height, as the name field's
    int field_x = twin_border(main, 2) + shell_settings.left_margin + label_w + 8;
    int slider_x = field_x + number_w + 6;
    int top = *h + 7;

    auto* d = static_cast<MatGroupData*>(std::calloc(1, sizeof(MatGroupData)));
    if (!d)
        return 0;
    d->pen = free_preview_pen(win);
    ListNode* gadgets = nullptr;
    intptr_t user = reinterpret_cast<intptr_t>(o);
    for (int c = 0; c < 3; c++) {
        int y = top + c * (row_h + 2);
        int field =
            tgad_int_field(win, field_x, y, number_w, row_h, row_labels[c], TGAD_LABEL_LEFT, user, field_fns[c]);
        if (!mat_add_slider_row(win, &gadgets, field, slider_x, y, slider_w, row_h, 1.0f, user, slider_fns[c])) {
            list_free(gadgets);
            std::free(d);
            return 0;
        }
    }
    int rows_h = 3 * row_h + 2 * 2;
    int right = slider_x + slider_w;
    if (d->pen >= 0) {
        d->left = right + 10;
        d->top = top;
        d->right = d->left + rows_h;
        d->bottom = top + rows_h - 1;
        right = d->right;
    }
    int width = right + 20 > *w ? right + 20 : *w;
    int bottom = *h + 3 * (row_h + 2) + 14;
    if (!obj_add_gadget_group(o, "MAT", gadgets, reinterpret_cast<intptr_t>(d), width, bottom, mat_group_refresh,
                              nullptr)) {
        list_free(gadgets);
        std::free(d);
        return 0;
    }
    *w = width;
    *h = bottom;
    return 1;
}

void mat_window_show_changed(QVL_OBJEKT* o, const float* saved)
{
    MatGroupData* d = group_data(o);
    float rgb[3];
    if (!d || !mat_get_colour(o, rgb))
        return;
    bool changed = false;
    for (int c = 0; c < 3; c++)
        if (rgb[c] != saved[c]) {
            show_component(o, c, rgb);
            changed = true;
        }
    if (changed)
        paint_preview(o, d);
}
