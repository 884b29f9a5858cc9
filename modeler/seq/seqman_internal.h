// What the sequence manager's files (modeler/seq/seqman*.cpp) share among
// themselves beyond its public header: small helpers, the drawing steps the
// drags repeat, and the callbacks and tool actions the window is built
// with. Nothing outside those files includes this header.
#pragma once
#include <cstdint>
#include <vector>

#include "modeler/seq/seqman.h"

// Helpers (seqman.cpp): a bar's list word and back, the manager's times,
// whether the window can be drawn into now, the refusal while an animation
// runs (with its notice), a sequence's first track, the top of a row.
SequenceRecord* SEQ(intptr_t d);
intptr_t word(const SequenceRecord* s);
SequenceManagerState& st();
bool drawable();
bool refuse_while_animating();
Track* track0(const SequenceRecord* s);
int row_top(int row);

// Layout and drawing (seqman_draw.cpp).
void measure();
void draw_interval(TwinWindow* win, bool normal);
void draw_time_label(TwinWindow* win, float t);
void draw_cursor(TwinWindow* win);
// The bar scroller's track: from L + w + 7 to L + w + 18 across, T + 2 to
// the bar-area bottom - 2 along; the thumb is the visible share of the bars.
struct BarScroller {
    int x0, y0, x1, y1, thumb, free, offset;
};
BarScroller bar_scroller(void);
TwinWindow* make_interpol_window(TwinScreen* screen);
void redraw_content(bool labels);
int pre_draw(IconWindow*, int, int, int, int);
void arrange(IconWindow*, int, int, int, int);

// The row-id lists (seqman_ids.cpp): the two list gadgets at (x, y), each
// w x h, side by side; 1, or 0 when they cannot be made.
int make_id_lists(TwinWindow* win, int x, int y, int w, int h);
void free_row_ids(void);

// Recording and deleting keys (seqman_tools.cpp).
void record_keys(const std::vector<SequenceRecord*>& seqs);
std::vector<SequenceRecord*> selected_sequences();
void delete_key_all_tracks(SequenceRecord* s, int key);
int nearest_key(const SequenceRecord* s, float t);  // of the bar, or -1
void after_edit();
// The tool buttons (seqman_tools.cpp): clicked, dropped on a bar, dropped
// on the time line.
void info_click();
void info_drop(intptr_t d);
void edit_click();
void edit_drop(intptr_t d);
void edit_at(int x, int y);
void flags_drop(intptr_t d);
void del_click();
void del_drop(intptr_t d);
void del_at(int x, int y);
void snap_click();
void snap_drop(intptr_t d);
void snap_at(int x, int y);
void snap1_click();
void snap1_at(int x, int y);
void int1_at(int x, int y);
void move_drop(intptr_t d);
void move_at(int x, int y);
void crunch_drop(intptr_t d);
void crunch_at(int x, int y);
void path_drop(intptr_t d);

// Previews (seqman_preview.cpp) of the dropped bar's sequence, or of all.
void play_preview(SequenceRecord* dropped);
void record_wire(SequenceRecord* dropped);

// The window's mouse (seqman_mouse.cpp); 0 when the event was used.
int left_down(IconWindow*, int x, int y);
int move(IconWindow*, int x, int);
int left_up(IconWindow*, int x, int);
