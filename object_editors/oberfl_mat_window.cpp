// The "SURF" group of a surface material's object window: a float field and
// a slider for each of the five parameters and, to the right of the sliders,
// the angle curve drawn over 0 to 180 degrees, edited by dragging the mouse.
#include <cstdlib>

#include "base/list.h"
#include "object_editors/mat_window.h"
#include "object_editors/obj_window.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

// Entry i names parameter i as surf_get_param and surf_set_param count them. It is also row i of
// the group, so the order must agree with field_fns and slider_fns.
const char* const row_labels[SURF_PARAM_COUNT] = {"Diff", "Spieg", "Transp", "Leucht", "Br.In"};

// Null without a window or before the "SURF" group is added. The mouse handlers go in before the
// group does, so each of them has to test the result.
SurfGroupData* group_data(QVL_OBJEKT* o)
{
    return o && o->window ? reinterpret_cast<SurfGroupData*>(obj_group_data(o, "SURF")) : nullptr;
}

// Gadgets are counted along the group's list, where each row puts its field before its slider: row
// i has 2 * i and 2 * i + 1, so row 3 has gadgets 6 and 7. The result is 0 when the group or the
// gadget is not there.
int gadget_id(QVL_OBJEKT* o, int i)
{
    TwinGadget* g = obj_group_gadget(o, "SURF", i);
    return g ? g->id : 0;
}

// A NaN fails both comparisons and comes out as 0.
float clamp01(float v) { return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f; }

// The curve as a polyline in the given pen: point k at k x 180 / count
// degrees across the area, its value from the bottom up.
void draw_curve(QVL_OBJEKT* o, SurfGroupData* d, int pen)
{
    int count = 0;
    float values[SURF_CURVE_MAX];
    // An empty curve draws nothing, which also keeps the division by count below from meeting a
    // zero.
    if (!surf_get_curve(o, &count, values) || count <= 0)
        return;
    int w = d->right - d->left - 2, h = d->bottom - d->top - 2;
    int32_t xs[SURF_CURVE_MAX], ys[SURF_CURVE_MAX];
    for (int k = 0; k < count; k++) {
        // The step is 180 / count, not 180 / (count - 1): with count 4 and w 100 the points lie at
        // offsets 0, 25, 50 and 75, so the line ends one step short of the right edge.
        xs[k] = d->left + 2 + static_cast<int32_t>(k * (180.0 / count) * w / 180.0);
        // Value 0 falls on bottom - 1 and value 1 on top + 1, so values from 0 to 1 stay within
        // the frame.
        ys[k] = d->bottom - static_cast<int32_t>(values[k] * h) - 1;
    }
    TwinWindow* win = o->window;
    int keep = tdraw_get_color(win);
    tdraw_set_color(win, pen);
    tdraw_polyline(win, count, xs, ys);
    tdraw_set_color(win, keep);
}

void clear_area(TwinWindow* win, SurfGroupData* d)
{
    int keep = tdraw_get_color(win);
    tdraw_set_color(win, tdraw_background_color(win));
    // The fill covers the frame's rectangle too, so the frame has to be drawn after it.
    tdraw_fill_rect(win, d->left, d->top, d->right, d->bottom);
    tdraw_set_color(win, keep);
    tdraw_frame_3d(win, d->left, d->top, d->right, d->bottom, 1);
}

bool inside(const SurfGroupData* d, int x, int y)
{
    return x >= d->left && x <= d->right && y >= d->top && y <= d->bottom;
}

// The curve value under the mouse: the point whose angle step reaches the
// mouse's angle, the value from the area's bottom.
void set_curve_at(QVL_OBJEKT* o, SurfGroupData* d, int x, int y)
{
    int w = d->right - d->left - 2, h = d->bottom - d->top - 2;
    // Both sizes are divisors below.
    if (w <= 0 || h <= 0)
        return;
    // With w 100, x = left + 51 gives 90 degrees. The border pixels count as inside, so the angle
    // can leave the range a little: x = left gives -1.8.
    double a = static_cast<double>(x - (d->left + 1)) / w * 180.0;
    int count = 0;
    float values[SURF_CURVE_MAX];
    if (!surf_get_curve(o, &count, values))
        return;
    int k = surf_curve_index_at(count, a);
    if (k < 0)
        return;
    // With h 100 the top border pixel gives 102 / 100 = 1.02, which the clamp brings back to 1;
    // the bottom one gives 0.
    float v = clamp01(static_cast<float>(d->bottom - y) / static_cast<float>(h));
    TwinWindow* win = o->window;
    // draw_curve reads the curve from the object, so the old line must be painted over before the
    // new value is stored. Afterwards its course would be lost and it would stay on the screen.
    draw_curve(o, d, tdraw_background_color(win));
    values[k] = v;
    surf_set_curve(o, count, values);
    draw_curve(o, d, tdraw_text_color(win));
}

// The callback gets no row number, just the object and the value, so the parameter index is built
// into the function: one instance per row.
template <int I>
void field_changed(intptr_t user, float value)
{
    QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(user);
    surf_set_param(o, I, value);
    // The editor update leaves the changed parameter's slider alone (it may be
    // under the mouse); a typed value moves it here.
    float v = 0.0f;
    // The slider gets the value the object holds after the set, read back, not the typed one.
    if (surf_get_param(o, I, &v))
        tgad_set_slider(gadget_id(o, 2 * I + 1), v, 0);
}

template <int I>
void slider_changed(intptr_t user, float value)
{
    surf_set_param(reinterpret_cast<QVL_OBJEKT*>(user), I, clamp01(value));
}

// Entry i must be the instance for i, as surf_build_requester hands it to row i. A further
// parameter needs an entry in both tables and in row_labels; one left out would be a null pointer.
const TgadFloatFn field_fns[SURF_PARAM_COUNT] = {field_changed<0>, field_changed<1>, field_changed<2>, field_changed<3>,
                                                 field_changed<4>};
const TgadSliderFn slider_fns[SURF_PARAM_COUNT] = {slider_changed<0>, slider_changed<1>, slider_changed<2>,
                                                   slider_changed<3>, slider_changed<4>};

// The group's draw function, run by obj_window_draw after the gadgets are redrawn. It brings the
// fields up to date first, then wipes the area and draws the curve afresh.
int surf_group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    SurfGroupData* d = group_data(o);
    if (!d)
        return 0;
    // -1 matches no row, so all the sliders are moved as well.
    surf_window_update(o, -1);
    clear_area(win, d);
    draw_curve(o, d, tdraw_text_color(win));
    return 1;
}

// Undoes a failed build. It takes out all three handlers without tracking how many had been added.
void remove_handlers(TwinWindow* win)
{
    twin_remove_mouse_handler(win, TWIN_LEFT_DOWN, surf_curve_down);
    twin_remove_mouse_handler(win, TWIN_LEFT_UP, surf_curve_up);
    twin_remove_mouse_handler(win, TWIN_MOVE, surf_curve_move);
}

}  // namespace

int surf_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    // The inherited groups are built first; *h then holds the height they take, and this group is
    // stacked below it.
    obj_call_parent(CLS_GRUND_MAT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int number_w = 0, text_h = 0, slider_w = 0, curve_w = 0, dummy = 0, label_w = 0;
    tdraw_text_size(main, "0.00000", &number_w, &text_h);
    number_w = number_w * 4 / 3;
    tdraw_text_size(main, "0123456789012389", &slider_w, &dummy);
    tdraw_text_size(main, "0123456", &curve_w, &dummy);
    // The curve area is at least 100 pixels wide, however small the font.
    if (curve_w < 100)
        curve_w = 100;
    for (const char* label : row_labels) {
        int lw = 0;
        tdraw_text_size(main, label, &lw, &dummy);
        if (lw > label_w)
            label_w = lw;
    }
    label_w = label_w * 5 / 4;
    // A text height of 12 gives rows of 16, which start 18 pixels apart.
    int row_h = text_h * 4 / 3;
    int field_x = twin_border(main, 2) + shell_settings.left_margin + label_w + 4;
    int slider_x = field_x + number_w + 6;
    int top = *h + 7;

    // Zeroed memory means no drag is running. The block must come from malloc or calloc, because
    // the group is added without a free function and obj_free_gadget_group then calls std::free on
    // it.
    auto* d = static_cast<SurfGroupData*>(std::calloc(1, sizeof(SurfGroupData)));
    if (!d)
        return 0;
    ListNode* gadgets = nullptr;
    intptr_t user = reinterpret_cast<intptr_t>(o);
    // Captures by reference, so it frees the list as it stands at the moment of failure. It is for
    // use before the group takes over the list and d; after that both would be freed twice.
    auto fail = [&]() {
        list_free(gadgets);
        std::free(d);
        return 0;
    };
    for (int i = 0; i < SURF_PARAM_COUNT; i++) {
        int y = top + i * (row_h + 2);
        int field =
            tgad_float_field(win, field_x, y, number_w, row_h, row_labels[i], TGAD_LABEL_LEFT, user, field_fns[i]);
        if (!mat_add_slider_row(win, &gadgets, field, slider_x, y, slider_w, row_h, 1.0f, user, slider_fns[i]))
            return fail();
    }
    d->left = slider_x + slider_w + 10;
    d->top = top;
    d->right = d->left + curve_w;
    // The area ends level with the last row: with row_h 16 that is 5 * 16 + 4 * 2 - 1 = 87 pixels
    // below top, and the fifth row covers 72 to 87.
    d->bottom = top + SURF_PARAM_COUNT * row_h + (SURF_PARAM_COUNT - 1) * 2 - 1;
    int width = d->right + 20 > *w ? d->right + 20 : *w;
    int bottom = *h + SURF_PARAM_COUNT * (row_h + 2) + 14;
    if (!twin_add_mouse_handler(win, TWIN_LEFT_DOWN, surf_curve_down) ||
        !twin_add_mouse_handler(win, TWIN_LEFT_UP, surf_curve_up) ||
        !twin_add_mouse_handler(win, TWIN_MOVE, surf_curve_move)) {
        remove_handlers(win);
        return fail();
    }
    if (!obj_add_gadget_group(o, "SURF", gadgets, reinterpret_cast<intptr_t>(d), width, bottom, surf_group_refresh,
                              nullptr)) {
        remove_handlers(win);
        return fail();
    }
    *w = width;
    *h = bottom;
    return 1;
}

// Copies the parameters into the gadgets. The row given as changing keeps its slider but still
// gets its number; a parameter that cannot be read leaves its row as it was.
void surf_window_update(QVL_OBJEKT* o, int changing)
{
    if (!group_data(o))
        return;
    for (int i = 0; i < SURF_PARAM_COUNT; i++) {
        float v = 0.0f;
        if (!surf_get_param(o, i, &v))
            continue;
        tgad_set_float(gadget_id(o, 2 * i), v, 0);
        if (i != changing)
            tgad_set_slider(gadget_id(o, 2 * i + 1), v, 0);
    }
}

// With draw 0 the line is painted over in the background colour. That hits the right pixels while
// the object still holds the curve last drawn, so call it before a change and again with 1 after
// it.
void surf_window_draw_curve(QVL_OBJEKT* o, int draw)
{
    SurfGroupData* d = group_data(o);
    if (!d)
        return;
    draw_curve(o, d, draw ? tdraw_text_color(o->window) : tdraw_background_color(o->window));
}

// A press in the area just starts the drag and returns 0; the curve first changes when the mouse
// moves.
int surf_curve_down(TwinWindow* win, int x, int y)
{
    SurfGroupData* d = group_data(obj_window_object(win));
    if (!d || !inside(d, x, y))
        return 1;
    d->dragging = 1;
    return 0;
}

// The position is ignored, so letting go outside the area ends the drag too.
int surf_curve_up(TwinWindow* win, int, int)
{
    SurfGroupData* d = group_data(obj_window_object(win));
    if (d)
        d->dragging = 0;
    return 1;
}

int surf_curve_move(TwinWindow* win, int x, int y)
{
    QVL_OBJEKT* o = obj_window_object(win);
    SurfGroupData* d = group_data(o);
    // Leaving the area changes nothing but keeps the drag alive; it goes on when the mouse comes
    // back with the button still down.
    if (!d || !d->dragging || !inside(d, x, y))
        return 1;
    set_curve_at(o, d, x, y);
    return 1;
}
