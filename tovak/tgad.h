// Gadgets: push buttons, toggles, sliders, cycles, entry fields for text,
// integers and floats, and scrolling list views inside Tovak windows. Every
// gadget has a program-wide id (from 1, never reused in a run); programs
// keep the id and address gadgets by it. Callbacks get the gadget's user
// data, so one function can serve many gadgets. Buttons, toggles, cycles
// and list views are drawn by the library; sliders are native "scrollbar"
// children and entry fields native "edit" children, made by tgad_realize,
// or, for a gadget added while its window is closed, when the window opens.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tovak/tdraw.h"
#include "tovak/twin_window.h"

// Gadget types.
constexpr int32_t TGAD_BUTTON = 1;
constexpr int32_t TGAD_TOGGLE = 2;
constexpr int32_t TGAD_HSLIDER = 3;
constexpr int32_t TGAD_VSLIDER = 4;
constexpr int32_t TGAD_SLIDER_2D = 5;
constexpr int32_t TGAD_CYCLE = 6;
constexpr int32_t TGAD_STRING = 7;
constexpr int32_t TGAD_INT = 8;
constexpr int32_t TGAD_FLOAT = 9;
constexpr int32_t TGAD_LIST_VIEW = 11;

// Label placement.
constexpr int TGAD_LABEL_LEFT = 1;
constexpr int TGAD_LABEL_RIGHT = 2;
constexpr int TGAD_LABEL_ABOVE = 3;
constexpr int TGAD_LABEL_BELOW = 4;
constexpr int TGAD_LABEL_CENTRED = 0;

constexpr int32_t TGAD_NUMBER_TEXT = 20;  // characters of an integer or float field
constexpr int32_t TGAD_LIST_SINGLE_CLICK = 1;

using TgadButtonFn = void (*)(intptr_t user);
using TgadSliderFn = void (*)(intptr_t user, float value);
using TgadCycleFn = void (*)(intptr_t user, int choice);
using TgadStringFn = void (*)(intptr_t user, const char* text);
using TgadIntFn = void (*)(intptr_t user, int32_t value);
using TgadFloatFn = void (*)(intptr_t user, float value);
using TgadListFn = void (*)(intptr_t user, ListNode* data_list);  // the callee keeps the list
using TgadItemTextFn = const char* (*)(intptr_t data);

struct TwinGadget {
    int32_t type;
    int32_t id;
    int32_t enabled;
    int32_t native_state;  // 0 nothing, 1 shown, 2 to be made when the window next opens or is drawn
    TwinWindow* window;
    char* label;               // a copy, or null
    TwinPicture* picture;      // button picture (a scaled copy), or null
    int32_t x, y, w, h;        // window coordinates
    int32_t label_x, label_y;  // label baseline start, relative to x, y
    HWND native;
    intptr_t user_data;
};

struct TgadButton {
    TwinGadget head;
    TgadButtonFn callback;
};

struct TgadToggle {
    TwinGadget head;
    int32_t state;  // 0 off, 1 on
    TgadButtonFn on_callback;
    TgadButtonFn off_callback;
};

struct TgadSlider {
    TwinGadget head;
    float min_x, max_x, min_y, max_y;
    float value_x, value_y;
    int32_t orientation;  // 0 horizontal, 1 vertical
    int32_t dragging;
    int32_t position;  // 0..100
    TgadSliderFn begin, change, end;
    TgadSliderFn begin_2d, change_2d, end_2d;
};

struct TgadCycle {
    TwinGadget head;
    int32_t count;
    int32_t choice;
    char** items;  // copies
    TgadCycleFn callback;
};

// String, integer and float fields.
struct TgadField {
    TwinGadget head;
    char* text;  // max_length + 2 bytes
    int32_t max_length;
    int32_t int_value;
    float float_value;
    TgadStringFn string_callback;
    TgadIntFn int_callback;
    TgadFloatFn float_callback;
};

struct TgadListItem {
    int32_t selected;
    intptr_t data;
};

struct TgadListView {
    TwinGadget head;
    char* title;
    ListNode* items;  // TgadListItem records in order
    int32_t flags;
    TgadItemTextFn item_text;
    TgadListFn callback;
    int32_t top;      // first visible item
    int32_t visible;  // lines that fit
    int32_t lines_x, lines_y, lines_w, lines_h, line_h;
    int32_t char_w, char_h;
    int32_t has_buttons;
    int32_t ok_x, new_x, buttons_y, buttons_w, buttons_h;
    int32_t slider_id;
};

// Constructors: the new gadget's id, or 0 (nothing made).
int tgad_button(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                const TwinPictureDescription* picture, intptr_t user, TgadButtonFn callback);
int tgad_toggle(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                const TwinPictureDescription* picture, intptr_t user, TgadButtonFn on_callback,
                TgadButtonFn off_callback);
int tgad_hslider(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, float minimum,
                 float maximum, intptr_t user, TgadSliderFn begin, TgadSliderFn change, TgadSliderFn end);
int tgad_vslider(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, float minimum,
                 float maximum, intptr_t user, TgadSliderFn begin, TgadSliderFn change, TgadSliderFn end);
int tgad_cycle(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, int count,
               intptr_t user, const char* const* items, TgadCycleFn callback);
int tgad_string_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, int max_length,
                      intptr_t user, TgadStringFn callback);
int tgad_int_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, intptr_t user,
                   TgadIntFn callback);
int tgad_float_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, intptr_t user,
                     TgadFloatFn callback);
int tgad_list_view(TwinWindow* window, int x, int y, int w, int h, const char* title, ListNode* item_texts,
                   intptr_t user, int32_t flags, TgadItemTextFn item_text, TgadListFn callback);
int tgad_set_picture(TwinGadget* gadget, const TwinPictureDescription* picture, int x0, int y0, int x1, int y1);

// Access by id; unknown ids and gadgets of another type do nothing.
TwinGadget* tgad_find(int id);
float tgad_get_float(int id);
void tgad_set_int(int id, int32_t value, int notify);
void tgad_set_float(int id, float value, int notify);
void tgad_set_string(int id, const char* text, int notify);
int tgad_get_string(int id, char* buffer, int size);  // the field's text, bounded; 1, or 0
void tgad_set_slider(int id, float value, int notify);
void tgad_set_cycle(int id, int choice);
void tgad_set_cycle_quiet(int id, int choice, int notify);
void tgad_toggle_on(int id, int notify);
void tgad_toggle_off(int id, int notify);
void tgad_click_button(int id);
void tgad_click_toggle(int id);
void tgad_trigger(int id);
void tgad_enable(int id);
void tgad_disable(int id);
void tgad_realize(int id);
void tgad_set_next_focus(int id);
void tgad_redraw_all(TwinWindow* window);
int tgad_list_set_items(int id, ListNode* item_data);
ListNode* tgad_list_refresh(int id);

// Number formatting.
int tgad_number_text_kind(const char* text);  // 0 no number, 1 with a point, 2 without
void tgad_float_width_prec(double value, int* width, int* decimals);
void tgad_format_float(char* buffer, size_t size, float value);  // "%*.*f" with the above

// Inside the library (the window core calls these for a window's gadgets).
extern ListNode* tgad_all;                     // every gadget of the program
extern int tgad_next_focus_id;                 // the gadget to focus after the next Enter or Tab, 0 for none
extern WNDPROC tgad_edit_proc;                 // the procedure "edit" controls had before the library's
void tgad_mark_native(TwinWindow* window);     // WM_DESTROY: native controls to be made again
void tgad_destroy_native(TwinWindow* window);  // closing: native controls destroyed
void tgad_make_waiting(TwinWindow* window);    // opening: native controls still to be made
void tgad_focus_first(TwinWindow* window);     // opening: focus moves on from the first gadget
void tgad_dispose_window(TwinWindow* window);  // disposing: the window's gadgets are freed
void tgad_free_all();                          // library exit: the global gadget list
TwinGadget* tgad_new(size_t size, int32_t type, TwinWindow* window, int x, int y, int w, int h, const char* label,
                     int placement, const TwinPictureDescription* picture, intptr_t user);
int tgad_add(TwinGadget* g);  // the id, or 0
int tgad_button_event(TwinWindow* window, int x, int y, int32_t mask);
void tgad_slider_event(TwinWindow* window, UINT msg, WPARAM wp, LPARAM lp);
void tgad_press(TwinGadget* g);
void tgad_release(TwinGadget* g);
void tgad_focus_next(TwinGadget* from);
void tgad_make_native(TwinGadget* g);
void tgad_draw(TwinGadget* g);
void tgad_list_press(TgadListView* lv, int x, int y);
void tgad_list_release(TgadListView* lv, int x, int y);
void tgad_list_draw(TgadListView* lv);
void tgad_list_free_parts(TgadListView* lv);
// Shows the list's slider while some items do not fit its lines, else hides it.
void tgad_list_show_slider(TgadListView* lv);
LRESULT tgad_field_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void tgad_text_size(TwinWindow* window, const char* text, int* width, int* height);
void tgad_draw_pressed(TwinGadget* g, int sunk);
void tgad_draw_cycle_text(TgadCycle* c, int erase);
