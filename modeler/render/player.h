// The animation player: an animation file shown in a window of the screen's
// size and played in a loop under keyboard control ("1" normal, "2" fast,
// "3" single step, Esc stop), and the playback loop the sequence manager's
// previews use.
#pragma once

struct TwinWindow;
struct Animation;

// Playback state: one playback at a time.
struct PlayerState {
    Animation* anim;
    TwinWindow* window;  // the window whose keys are polled
    int frame;           // current frame index
    int frame_count;
    float normal_delay;  // seconds between frames
    float delay;         // the current delay
    int single_step;
    int steps, steps_seen;
    int stop;
};
extern PlayerState player_state;

// The info line the help text of a playback goes to: the Display-Manager's
// status line. A test seam: the playback loop only peeks at its own
// window's messages and never waits, so a test gets no turn while it plays,
// and the recording it plays is freed when it ends; the help text shown at
// its start is the one moment a test can look at the recording (and stop
// the playback).
extern void (*player_info_fn)(const char* text);

// Reads, asks, loads and plays one animation file: 1 after playing or when
// the user declined, 0 on failure after a notice.
int player_play_file(const char* name);
// Plays a loaded animation in the window at (x, y) over [start, end]
// seconds until Esc or the window's close: 1, or 0 when it cannot be shown
// in the window. With grey the window's pens are grey and black.
int anim_play_frames(TwinWindow* win, Animation* anim, float start, float end, int x, int y, int frame_count,
                     int show_help, int grey);
// The close function of the player's window: it stops the playback as Esc.
void player_window_closed(TwinWindow* win);
// The key handler of the loop (0 consumes the key).
int player_key(TwinWindow* win, int character);
// Asks "Wieviel Bilder" for a recorded preview: 1 with a count of at least
// 2 (a count below 2 is refused with a notice), 0 when cancelled.
int anim_ask_frame_count(int* frames);
