// The sequence manager "Sequenz-manager": one bar per sequence along a time
// line with the current-time cursor and the interval, tool buttons that
// record, delete and move keys, and the drags that edit the time line.
#pragma once
#include <cstdint>

#include "animation/sequence.h"
#include "modeler/managers/icw.h"

struct GraphMapping;

struct SequenceManagerWindow {
    TwinWindow* window;  // "Sequenz"
    IconWindow* iw;      // "Sequenz-manager"
    int32_t bar_count;
    ListNode* bars;  // SequenceRecord*, in row order
    // Layout (set each time the content is laid out).
    int32_t L, T, R;
    int32_t w, h, row_height;
    int32_t bar_left, bar_bottom;
    int32_t x0, x1;
    float width;
    int32_t r0, r1, s0, s1, c;
    int32_t visible_rows, first_visible;
    // The drag: mode 2 cursor, 3 live scrub, 4 and 5 interval ends, 6 one
    // key, 7 move keys, 8 scale keys.
    int32_t drag_active, drag_mode;
    SequenceRecord* drag_seq;
    int32_t drag_key;
    int32_t drag_row_y;
    int32_t found_first, found_last;
    int32_t after_mid;
    float rel[100];
    // The curve graph of the key values over the shown time range (values
    // -1.0 to 1.0) and the small window "Interpol" with its choice of the
    // interpolation kinds.
    GraphMapping* graph;
    TwinWindow* interpol;
    // The row ids (row x SEQMAN_ROW_ID_STEP + track) of all bars' tracks and
    // the selected ones, and the two list gadgets of "Interpol" showing them.
    ListNode* row_ids;
    ListNode* selected_ids;
    int32_t all_list, selected_list;
};

constexpr int SEQMAN_ROW_ID_STEP = 1000000;

extern SequenceManagerWindow seqman;
// How often the user closed "Sequenz" (close box, Esc, the menu): whatever
// took the window off the screen meanwhile leaves it closed then.
extern int seq_window_user_closes;

// The shell's slots.
int seq_create_window(void);
void seq_toggle_window(void);
void seq_close_window(void);
void seq_show_for_object(QVL_OBJEKT* o, int redraw);
// Ends a running preview or wire recording (without its playback) before
// something else takes the views over, such as an animation job's start: it
// stops as Esc would once the current event is done. 1 when one ran.
int seq_stop_preview(void);

// Time line mapping, hit tests and the shown range.
int seqman_x_of(float t);
float seqman_time_of(int x);
SequenceRecord* seqman_bar_at(int y);
int seqman_row_centre(const SequenceRecord* s);
void seqman_zoom(float factor);
void seqman_scroll(float fraction);
void seqman_fit(void);
// The bar scroller let go at a fraction of its free length: the first
// visible bar becomes (bars - visible rows) x fraction.
void seqman_scroll_bars(float fraction);
// A key of the window (">", "<", "z", "+", "-", Esc); 0 when it was used.
int seqman_key(int character);
void seqman_redraw(void);
// Rebuilds the row ids after the bars changed and shows both lists.
void seqman_update_row_ids(void);

// Tool actions the bar icons reach.
void seqman_drop_bar(intptr_t dragged, intptr_t target);  // in front of the target
void seqman_place_bar(intptr_t dragged, int x, int y);    // keys copied to the bar under y
