// Showing in-memory animations in a window and the timed playback loops of
// the player and the previews.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "pictures/anim.h"
#include "tovak/twin_window.h"

// A preview frame: its buffers are the caller's, freed when count is positive.
struct AnimPreviewFrame {
    int32_t count;
    uint8_t* buffers[3];
};

// The record of a preview frame list: the frames are in its second word.
struct AnimPreviewList {
    int32_t count;
    ListNode* frames;  // AnimPreviewFrame records
};

// Attaches the animation to the window area at (x, y). 1, or 0 when the
// window is not open or the output cannot be made.
int anim_play(Animation* anim, TwinWindow* window, int x, int y, int set_colour, int clear_colour);
// As anim_play with black on the background grey (two-colour animations).
int anim_play_wire(Animation* anim, TwinWindow* window, int x, int y);
// Brings the animation to frame and draws it; gives the frame's value. 1, or
// 0 with error 3 (not an animation), 2 (no such frame) or 1 (not attached).
int anim_show_next_frame(Animation* anim, int frame, int32_t* value, int* error);
// Detaches the animation from its window. 1, or 0 when it was not attached.
int anim_stop_display(Animation* anim);

// Plays over [start, end] seconds: each step advances the time by what the
// first frame took, at least 0.04 s, and wraps to start past the end. 1 when
// the stop test answered non-zero.
int anim_play_timed(double start, double end, void (*before_frame)(), void (*frame)(double time), int (*stop)());
// Shows a frame whenever the frame time (seconds, from frame_time) has
// passed since the last one; frame gets a counter that starts at 0. 1 when
// the stop test answered non-zero.
int anim_play_preview(int unused, void (*before_frame)(), void (*frame)(int* counter), double (*frame_time)(),
                      int (*stop)());
void anim_free_frame_list(AnimPreviewList* list);

// The expansion of one-bit rows: entry b holds the colours of its 8 pixels,
// bit 0 leftmost (set colour for a set bit). Built by anim_play.
extern uint8_t anim_expansion_table[256][8];
void anim_build_expansion_table(int set_colour, int clear_colour);
