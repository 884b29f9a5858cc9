// Small interface services the shell, the managers and the edit mode share:
// the queue of deferred calls run one per timer tick, the pop-up choice list
// at the mouse, the drag-and-drop layer under the icon windows, and bars of
// picture buttons.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tovak/tdraw.h"
#include "tovak/twin_window.h"

// ---- Deferred calls ------------------------------------------------------------

using GuiDeferFn = void (*)();
using GuiDeferArgFn = void (*)(intptr_t arg);

constexpr int GUI_DEFER_PERIOD_MS = 100;  // one queued call per tick
constexpr int GUI_NOTICE_TEXT = 100;      // bytes a deferred notice keeps, NUL included

// Queues fn (or fn(arg)) to run from the message loop after the current
// event; the first call queued starts the program's timer. 1, or 0 when the
// timer cannot be started (the call is then not queued).
int gui_defer_call(GuiDeferFn fn);
int gui_defer_call(GuiDeferArgFn fn, intptr_t arg);
// Queues a notice box over the main window with the first 99 characters of
// the text; each notice shows its own text. 1, or 0 as gui_defer_call.
int gui_defer_message(const char* text);
// The calls waiting, and dropping them all (at shut-down; stops the timer
// when it is the queue's).
int gui_defer_pending();
void gui_defer_clear();

// ---- Choice list and label width -------------------------------------------

// Shows the labels as a choice list at the mouse position inside the window
// and waits. 1 with the chosen index in *index, or 0 (index untouched) when
// it was closed without a choice or could not be built. The list measures
// its labels itself; width is not used.
int gui_popup_choice(TwinWindow* window, const char* title, int count, const char* const* labels, int* index,
                     int width);
// Set by every gui_popup_choice: 1 when its list could not be built (no
// memory, or too big a font for the screen), 0 otherwise.
extern int gui_popup_failed;
// The widest label's text width times 4 / 3, at least minimum.
int gui_max_text_width(TwinWindow* window, const char* const* labels, int count, int minimum);

// ---- Drag and drop -------------------------------------------------------------

struct DropArea;

// 0 takes the press without dragging (nothing is drawn; the drop still comes).
using DndPressFn = int (*)(TwinWindow* window, intptr_t data, int dx, int dy);
// The item's new position, the mouse position, and the target's data with the
// mouse relative to the target (0, -1, -1 without target).
using DndDropFn = void (*)(TwinWindow* window, intptr_t data, int x, int y, int mouse_x, int mouse_y, intptr_t target,
                           int target_x, int target_y);
// Non-zero when (x, y) counts as inside the item.
using DndHitFn = int (*)(TwinWindow* window, intptr_t data, int x, int y);
using DndMoveFn = void (*)(int x, int y);
using DndAfterDropFn = void (*)();

struct DragItem {
    int32_t id;             // from 1 after each dnd_init
    int32_t x, y;           // top-left, window coordinates
    int32_t width, height;  //
    intptr_t data;          // the owner's data word
    DropArea* area;
    TwinWindow* window;
    DndPressFn press;  // or none
    DndDropFn drop;    // or none
    DndHitFn hit;      // or none
};

struct DropArea {
    TwinWindow* window;
    ListNode* items;  // DragItem records, newest first
    DndMoveFn move;   // or none
    int32_t dragging;
    int32_t press_consumed;
    DragItem* current;
    int32_t disabled;            // set at creation
    int32_t serial;              // tells a live area from a freed one at the same address
    int32_t offset_x, offset_y;  // item position - mouse position of the current drag
    int32_t saved_colour, saved_mode;
    int32_t hook_pushed;                         // the pending-input hook of this drag is pushed
    int32_t home_x0, home_y0, home_x1, home_y1;  // the place the drawn drag cleared
};

extern ListNode* dnd_areas;  // every drop area
extern ListNode* dnd_items;  // every drag item

void dnd_init();
void dnd_exit();
DropArea* dnd_area_new(TwinWindow* window);
void dnd_area_free(DropArea* area);
void dnd_area_enable(DropArea* area);
void dnd_area_disable(DropArea* area);
void dnd_area_set_move_callback(DropArea* area, DndMoveFn move);
DragItem* dnd_item_new(DropArea* area, intptr_t data, int width, int height, DndPressFn press, DndDropFn drop,
                       DndHitFn hit);
void dnd_item_free(DragItem* item);
void dnd_item_set_pos(DragItem* item, int x, int y);
void dnd_item_set_size(DragItem* item, int width, int height);
// A function called once after the next drop, then forgotten.
void dnd_set_after_drop(DndAfterDropFn fn);

// ---- Image button bars -------------------------------------------------------

constexpr int BAR_MAX_BUTTONS = 32;

using BarButtonFn = void (*)(int index);

struct ImageButtonBar {
    TwinWindow* window;
    int32_t count;     // 1 .. BAR_MAX_BUTTONS
    ListNode* source;  // const TwinPictureDescription* per button, 0 for none
    ListNode* scaled;  // TwinPicture* per button, 0 for none
    int32_t x0, y0, x1, y1;
    int32_t width, height;  // x1 - x0 + 1, y1 - y0 + 1
    int32_t cell_width, cell_height;
    int32_t shown;
    int32_t vertical;
    uint8_t state[BAR_MAX_BUTTONS];  // 0 up, 1 down
    BarButtonFn select;
    BarButtonFn release;
};

extern ListNode* bar_all;  // every bar

// pictures: count entries, each a description or null (a button without
// picture). The bar starts hidden with every button up. 0 on failure, on a
// count of 0 or more than 32 buttons.
ImageButtonBar* bar_new(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0, int y0,
                        int x1, int y1, BarButtonFn select, BarButtonFn release, int vertical);
void bar_free(ImageButtonBar* bar);
// 1, or 0 with the old rectangle and pictures kept.
int bar_set_rect(ImageButtonBar* bar, int x0, int y0, int x1, int y1);
// Replaces the pictures (count entries) and sets every button up; 1, or 0
// with the old pictures kept.
int bar_set_pictures(ImageButtonBar* bar, const TwinPictureDescription* const* pictures);
void bar_select(ImageButtonBar* bar, int index);
void bar_toggle(ImageButtonBar* bar, int index);
// 1 when the button is down; 0 when it is up or there is no such button.
int bar_is_down(const ImageButtonBar* bar, int index);
void bar_redraw(ImageButtonBar* bar);
void bar_show(ImageButtonBar* bar);
void bar_hide(ImageButtonBar* bar);
// 1 when (x, y) lies in the bar's rectangle, edges included.
int bar_hit(const ImageButtonBar* bar, int x, int y);
// The button under (x, y), or -1.
int bar_index_at(const ImageButtonBar* bar, int x, int y);
