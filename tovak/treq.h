// Simple requesters of the window library: the notice and yes/no boxes,
// the modal string and number requesters, the requester with a column of
// labelled integer fields, and the table of text labels that windows use
// for read-outs changing in place.
#pragma once

#include <cstdint>

#include "tovak/twin_window.h"

constexpr int TREQ_TEXT = 200;          // bytes of the prompt copy and of the result buffer
constexpr int TREQ_STRING_FIELD = 100;  // characters the string field takes
constexpr int TREQ_MAX_VALUES = 20;     // fields of the multi-value requester
constexpr int TDRAW_LABELS = 50;        // slots of the label table
constexpr int TDRAW_LABEL_TEXT = 100;   // bytes of a label's text

struct TwinLabel {
    TwinWindow* window;           // the window the label is drawn in
    int32_t colour;               // colour index of the text
    int32_t background;           // colour index that erases the text
    int32_t x, y;                 // position given to tdraw_text
    int32_t index;                // the label's own slot
    char text[TDRAW_LABEL_TEXT];  // current text, NUL-terminated
};

// Requester globals.
extern int32_t treq_last_x;  // where the next string or value requester opens
extern int32_t treq_last_y;
extern TwinLabel* tdraw_labels[TDRAW_LABELS];
extern int32_t tdraw_label_count;

// Life of the requester globals; treq_init returns 1.
int treq_init();
void treq_exit();

// Message boxes without owner, task-modal. treq_message: 1 when shown;
// treq_ask: 1 when the user chose Yes.
int treq_message(TwinWindow* window, const char* text);
int treq_ask(TwinWindow* window, const char* text);

// The entered text (a library buffer, valid until the next string
// requester), or null on "Abbruch", close or failure.
char* treq_ask_string(TwinWindow* window, const char* prompt, const char* default_text);
// 1 when the user confirmed a number that was stored in *result; 0 on
// cancel, failure or a text that is not a number (result unchanged). The
// integer requester takes the integer a text starts with, as "%d" reads it.
int treq_ask_int(TwinWindow* window, const char* prompt, int32_t default_value, int32_t* result);
int treq_ask_float(TwinWindow* window, const char* prompt, float default_value, float* result);
// n labelled integer fields; values are the defaults in and the results out
// (unchanged when cancelled). 1 when confirmed, 0 when cancelled or failed.
int treq_ask_values(TwinWindow* window, const char* title, int n, const char* const* labels, int32_t* values);

// Text labels: the slot 0..49, or -1 when the table is full.
int tdraw_label_new(TwinWindow* window, int colour, int background, int x, int y);
void tdraw_label_free(int index);
// Erases the old text and draws the new one; null redraws the current text.
void tdraw_label_set_text(int index, const char* text);

// Inside the library: keeps a requester of the given inner width and outer
// height on the window's screen, moving the last requester position.
void treq_keep_on_screen(const TwinScreen* screen, int inner_width, int height);
