// The value rows the material groups share: a number field and its slider.
#include "object_editors/mat_window.h"

int mat_add_slider_row(TwinWindow* win, ListNode** gadgets, int field, int slider_x, int y, int slider_w, int row_h,
                       float maximum, intptr_t user, TgadSliderFn changed)
{
    TwinGadget* fg = tgad_find(field);
    TwinGadget* sg = fg ? tgad_find(tgad_hslider(win, slider_x, y, slider_w, row_h, nullptr, TGAD_LABEL_LEFT, 0.0f,
                                                 maximum, user, nullptr, changed, nullptr))
                        : nullptr;
    return fg && sg && list_append(gadgets, reinterpret_cast<intptr_t>(fg)) &&
           list_append(gadgets, reinterpret_cast<intptr_t>(sg));
}
