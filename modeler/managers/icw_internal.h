// What the icon-window engine's files (modeler/managers/icw*.cpp) share
// among themselves beyond its public header: the current and the rubber-band
// icon window, the small helpers, the layout and drawing steps, and the
// window handlers and drag callbacks the windows and icons are built with.
// Nothing outside those files includes this header.
#pragma once
#include <cstdint>

#include "modeler/managers/icw.h"

namespace icw {

// The icon window whose owner callback runs (icw_current) and the one a
// rubber band selects in (icw.cpp).
extern IconWindow* current;
extern IconWindow* band_window;

// Helpers (icw.cpp): a list node's record, whether an icon window still
// exists, the open icon window shown in a display window, a text's size in a
// window's font, whether an icon window can be drawn into now, an icon freed
// with its drag item.
template <class T>
T* at(ListNode* n)
{
    return reinterpret_cast<T*>(n->data);
}
bool alive(const IconWindow* iw);
IconWindow* open_on(TwinWindow* window);
void text_size(IconWindow* iw, const char* text, int* w, int* h);
bool drawable(IconWindow* iw);
void free_icon(Icon* icon);

// Measuring, layout and drawing (icw_layout.cpp): the tool row and the
// content area measured, the tool buttons laid out, a free place for a new
// icon, an icon's drag item following it, an icon measured, the icons in a
// rectangle redrawn, the background filled, one icon redrawn.
void measure(IconWindow* iw);
int layout_tools(IconWindow* iw);
void free_place(IconWindow* iw, Icon* icon);
void sync_item(Icon* icon);
void measure_icon(IconWindow* iw, Icon* icon);
void redraw_icons_in(IconWindow* iw, int x0, int y0, int x1, int y1);
void fill_background(IconWindow* iw, int x0, int y0, int x1, int y1);
void redraw_icon(IconWindow* iw, Icon* icon);

// Selection, the display window's handlers and the drag items of icons and
// tool buttons (icw_drag.cpp).
void set_selected(IconWindow* iw, Icon* icon, int on);
int on_key(TwinWindow*, int);
int on_left_down(TwinWindow* window, int x, int y);
int on_left_up(TwinWindow* window, int x, int y);
int on_move(TwinWindow* window, int x, int y);
int on_right_down(TwinWindow* window, int x, int y);
int on_right_up(TwinWindow* window, int x, int y);
int item_hit(TwinWindow*, intptr_t data, int, int);
int icon_press(TwinWindow*, intptr_t data, int, int);
int tool_press(TwinWindow*, intptr_t data, int, int);
void icon_dropped(TwinWindow*, intptr_t data, int x, int y, int, int, intptr_t target, int, int);
void tool_dropped(TwinWindow*, intptr_t data, int x, int y, int mouse_x, int mouse_y, intptr_t target, int, int);

}  // namespace icw
