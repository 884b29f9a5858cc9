// Ready-made panels of the window library: the progress window, form
// windows, button grids, the sorted list choice, value fields (a number
// field coupled to a slider), the rubber band and parameter windows.
//
// A Tovak window has no user word, so the panels keep their data in a table
// of this module keyed by the window; treq_form_data and treq_param_data
// read it back.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

// Called by treq_init: no progress window, no value fields, next id 1.
void treq_panels_reset();
// Called by treq_exit: frees every value-field record and their list. The
// gadgets stay with their windows, which belong to their owners (several
// value fields may share one window, so none is disposed here).
void treq_panels_exit();

// ---------------------------------------------------------------- progress

// 1, or 0 when a progress window is already open (or cannot be made).
int treq_progress_open(TwinWindow* window, const char* title);
// Clamps the fraction to 0..1 and draws the bar; ignored without a window.
void treq_progress_set(float fraction);
// Disposes the progress window (nothing when none is open).
void treq_progress_close();

// Progress state, readable by tests and callers.
extern TwinWindow* treq_progress_window;
extern float treq_progress_fraction;
extern int32_t treq_progress_drawn;  // fill width last drawn, -1 after opening

// ---------------------------------------------------------------- forms

using TreqIndexFn = void (*)(int index, intptr_t data);
using TreqDataFn = void (*)(intptr_t data);

struct TreqFormItem {
    int32_t index;  // -1 until its gadget exists
    int32_t gadget_id;
    TwinWindow* window;
};

struct TreqForm {
    ListNode* items;  // TreqFormItem records in order
    int32_t toggles;  // 1 toggles, 0 buttons
    int32_t exclusive;
    int32_t pressed;    // index of the pressed item, -1 for none
    intptr_t data;      // the caller's data word
    TwinWindow* focus;  // given the keyboard focus after each action, or null
    TreqIndexFn press;
    TreqIndexFn release;
    TreqDataFn close;
};

// A column of n buttons or toggles. The items are toggles when the form is
// exclusive or a release callback is given, else buttons. width 0 measures
// the labels. Opened at once when open is set. Null on failure.
TwinWindow* treq_form_window(TwinWindow* window, const char* title, int x, int y, int width, int n, int exclusive,
                             int open, const char* const* labels, intptr_t data, TreqIndexFn press, TreqIndexFn release,
                             TreqDataFn close, TwinWindow* focus);
// Presses item index as the user would (flips a toggle or clicks a button).
void treq_form_click(TwinWindow* form, int index);
// Clears the pressed index and flips the item's toggle.
void treq_form_toggle(TwinWindow* form, int index);
// Frees the items and the data and disposes the window.
void treq_form_free(TwinWindow* form);
// The form's data, or null for a window that is no form window.
TreqForm* treq_form_data(TwinWindow* form);

// ---------------------------------------------------------------- button grid

using TreqChoiceFn = void (*)(int index);

// A grid of n buttons (toggles when toggle is set) at (0, 0). Keys "1".."9"
// and ":" press the buttons 0..9, Escape closes the window and then calls
// close (which may free the grid). Null when the grid does not fit on the
// screen, n is not positive or a gadget fails.
TwinWindow* treq_choice(TwinWindow* window, const char* title, int n, const char* const* labels, TwinCloseFn close,
                        TreqChoiceFn press, TreqChoiceFn release, int toggle);
// Frees the button records and the data and disposes the window.
void treq_list_window_free(TwinWindow* grid);
// The gadget id of button index of a grid, or 0.
int treq_choice_gadget(TwinWindow* grid, int index);

// ---------------------------------------------------------------- list choice

// A modal list of the items sorted by their texts without regard to case.
// x, y, width, height: -1 for the defaults. multiple: selection of several
// items. Returns a new list of the chosen data words (the caller frees it),
// or null when the user closed the window or pressed Escape. *failed (may be
// null) is 1 when the window or the list view could not be made, else 0.
ListNode* treq_select_from_list(TwinWindow* window, ListNode* items, int x, int y, int width, int height,
                                const char* title, int multiple, TgadItemTextFn text, int* failed);

// ---------------------------------------------------------------- value fields

using TreqValueFn = void (*)(intptr_t data, float value);

struct TreqValueField {
    int32_t id;  // from 1
    int32_t slider_id;
    int32_t field_id;
    float minimum, maximum;
    int32_t integer;  // 1: an integer field
    intptr_t data;    // the caller's data word
    TreqValueFn callback;
    int32_t busy;  // re-entry guard between field and slider
};

// The library's value-field records.
extern ListNode* treq_value_fields;
extern int32_t treq_value_next_id;

// A number field with its label at its left and a slider at its right.
// *out_w and *out_h (may be null) receive the size taken. The id, or 0.
int treq_value_field(TwinWindow* window, int x, int y, int field_width, int slider_width, int* out_w, int* out_h,
                     float minimum, float maximum, float value, intptr_t data, const char* label, int integer,
                     TreqValueFn callback);
// Sets the slider (clamped to its range) and through it the field; the
// callback runs once.
void treq_value_field_set(int id, float value);
// Unregisters and frees the record; its gadgets stay with the window and
// reach nothing any more.
void treq_value_field_free(int id);
TreqValueField* treq_value_field_find(int id);

// ---------------------------------------------------------------- rubber band

using TreqRectFn = void (*)(int x0, int y0, int x1, int y1);
using TreqCancelFn = void (*)();

// Starts a rubber-band drag on the window: a rectangle around (cx, cy)
// through the corner. Right button up or a key finishes, "q" cancels. 1.
int treq_value_bar(TwinWindow* window, int move_centre, int aspect_free, int cx, int cy, int corner_x, int corner_y,
                   TreqCancelFn cancel, TreqRectFn finish);
// 1 while a rubber band runs.
int treq_value_bar_active();

// ---------------------------------------------------------------- parameter window

constexpr int32_t TREQ_PARAM_MAGIC = 98765;
constexpr int TREQ_PARAM_TEXT = 200;  // characters of a text field; its buffer holds TREQ_PARAM_TEXT + 1 bytes

// Field types of the row table.
constexpr int32_t TREQ_PARAM_STRING = 0;       // char buffer of TREQ_PARAM_TEXT + 1 bytes
constexpr int32_t TREQ_PARAM_INT = 1;          // int32_t
constexpr int32_t TREQ_PARAM_FLOAT = 2;        // float
constexpr int32_t TREQ_PARAM_CYCLE = 3;        // void* record[]: int32_t* choice, then the n choice texts
constexpr int32_t TREQ_PARAM_INT_VALUE = 4;    // int32_t, field and slider
constexpr int32_t TREQ_PARAM_FLOAT_VALUE = 5;  // float, field and slider
constexpr int32_t TREQ_PARAM_BUTTON = 6;       // int32_t, raised by 1 per press

using TreqParamChangeFn = void (*)();
using TreqParamWindowFn = void (*)(TwinWindow* window);

struct TwinParamWindow;

struct TreqParamField {
    void* variable;  // the bound variable
    int32_t id;      // gadget id, or value-field id for types 4 and 5
    int32_t type;
    TwinParamWindow* panel;
};

struct TwinParamWindow {
    int32_t magic;  // TREQ_PARAM_MAGIC
    TreqParamChangeFn change;
    TwinWindow* window;
    TreqParamWindowFn free_callback;
    TreqParamWindowFn close_callback;
    intptr_t create_data;    // the data word of "Erzeuge"
    ListNode* fields;        // TreqParamField records of types 0 to 3 and 6
    ListNode* value_fields;  // TreqParamField records of types 4 and 5
    TreqDataFn create;
    int32_t create_id;  // gadget id of "Erzeuge"
};

// A panel built from the row table: per line the field count, then per
// field its type and width in characters (and for type 3 the number of
// choices). variables and labels are indexed by the running field number,
// ranges (minimum, maximum per slider field) by the running slider number.
// The window is laid out and sized but not opened; null on failure.
TwinWindow* treq_param_window(TwinWindow* window, const char* title, int lines, const int32_t* rows,
                              void* const* variables, const float* ranges, const char* const* labels,
                              intptr_t create_data, TreqParamWindowFn free_callback, TreqParamWindowFn close_callback,
                              intptr_t ignored, TreqParamChangeFn change, TreqDataFn create);
// Frees a parameter window; a window that is none is left alone.
void treq_param_window_free(TwinWindow* panel);
// The panel's data, or null for a window that is no parameter window.
TwinParamWindow* treq_param_data(TwinWindow* panel);
