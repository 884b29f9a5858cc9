// The animation player and its playback loop.
#include "modeler/render/player.h"

#include <cstdio>
#include <cstring>

#include "base/bfile.h"
#include "objects/system/services.h"
#include "pictures/anim.h"
#include "pictures/show/anim_play.h"
#include "platform/windows.h"
#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"
#include "modeler/state/app_state.h"
#include "modeler/views/dm.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"

// Plays an animation in a loop inside one window while the keyboard steers it. player_play_file
// probes and loads a file, opens a window and hands both to anim_play_frames, which fills
// player_state and runs anim_play_preview with the callbacks advance, delay and stopped. The key
// and close handlers only change player_state; the callbacks act on it at their next turn. As that
// state is one global, a playback must end before another starts.
PlayerState player_state = {};
void (*player_info_fn)(const char* text) = dm_set_status_text;

namespace {

const char* const HELP = "1: Normal 2:Schnell 3:Einzeln Esc:Abbruch";

// load_progress receives a position only, so the total has to be set here before anim_read_file
// runs. It is kept at 1 or more because it is the divisor: 25000 of 100000 bytes gives 0.25.
long load_size = 1;

void load_progress(long position) { treq_progress_set(static_cast<float>(position) / static_cast<float>(load_size)); }

// One waiting event of the window (a key, or its close), if any.
void handle_one_event(void)
{
    PlayerState& p = player_state;
    // An earlier message may have closed the window, so it is tested afresh on each call.
    if (!p.window || !p.window->open || !p.window->data || !p.window->data->hwnd)
        return;
    MSG m;
    if (PeekMessageA(&m, p.window->data->hwnd, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Shows the current frame, then chooses the next. In single step the same frame is shown again
// until key 3 makes steps differ from steps_seen.
void advance(int*)
{
    PlayerState& p = player_state;
    int error = 0;
    anim_show_next_frame(p.anim, p.frame, nullptr, &error);
    // Polled before the test below, so that a key 3 waiting now already counts in this turn.
    handle_one_event();
    if (p.single_step && p.steps == p.steps_seen)
        return;
    // Copying the counter folds several presses between two turns into one step: steps 5 against
    // steps_seen 3 still moves one frame.
    p.steps_seen = p.steps;
    p.frame = p.frame + 1 >= p.frame_count ? 0 : p.frame + 1;
}

double delay(void)
{
    handle_one_event();
    // Single step ignores the chosen delay, even the 0 of key 2, and looks for keys about ten
    // times a second.
    return player_state.single_step ? 0.1 : player_state.delay;
}

int stopped(void) { return player_state.stop; }

// Draws three nested rings just outside the picture, covering none of it. With x 160 and w 320 the
// picture spans 160 to 479 and the innermost ring runs from 159 to 480.
void draw_frame(TwinWindow* win, int x, int y, int w, int h)
{
    tdraw_set_color(win, tdraw_black_color(win));
    for (int d = 1; d <= 3; d++) {
        tdraw_line(win, x - d, y - d, x + w - 1 + d, y - d);
        tdraw_line(win, x + w - 1 + d, y - d, x + w - 1 + d, y + h - 1 + d);
        tdraw_line(win, x + w - 1 + d, y + h - 1 + d, x - d, y + h - 1 + d);
        tdraw_line(win, x - d, y + h - 1 + d, x - d, y - d);
    }
}

}  // namespace

void player_window_closed(TwinWindow*) { player_state.stop = 1; }

int player_key(TwinWindow*, int c)
{
    PlayerState& p = player_state;
    switch (c) {
    case '1':
        p.delay = p.normal_delay;
        p.single_step = 0;
        return 0;
    case '2':
        p.delay = 0.0f;
        p.single_step = 0;
        return 0;
    case '3':
        p.single_step = 1;
        p.steps++;
        p.normal_delay = 0.1f;
        return 0;
    case 27: p.stop = 1; return 0;
    default: return 1;
    }
}

int anim_play_frames(TwinWindow* win, Animation* anim, float start, float end, int x, int y, int frame_count,
                     int show_help, int grey)
{
    if (!win || !anim)
        return 0;
    int ok = grey ? anim_play_wire(anim, win, x, y)
                  : anim_play(anim, win, x, y, tdraw_black_color(win), tdraw_background_color(win));
    if (!ok)
        return 0;
    PlayerState& p = player_state;
    // The reset also clears stop, which Esc or a closed window left at 1 in the last playback;
    // otherwise the new loop would be told to stop from the start.
    p = PlayerState{};
    p.anim = anim;
    p.window = win;
    p.frame_count = frame_count > 0 ? frame_count : 1;
    // One frame has no span to divide: it shows every tenth of a second.
    p.normal_delay = frame_count > 1 ? (end - start) / static_cast<float>(frame_count - 1) : 0.1f;
    p.delay = p.normal_delay;
    twin_add_key_handler(win, player_key);
    if (show_help)
        player_info_fn(HELP);
    anim_play_preview(0, nullptr, advance, delay, stopped);
    if (show_help)
        player_info_fn("");
    twin_remove_key_handler(win, player_key);
    // The display is stopped and both pointers are cleared before the caller frees the animation
    // and disposes of the window, so handle_one_event finds no dead window.
    anim_stop_display(anim);
    p.window = nullptr;
    p.anim = nullptr;
    return 1;
}

int player_play_file(const char* name)
{
    char message[ANIM_MESSAGE_SIZE] = "";
    int width = 0, height = 0, colours = 0, frames = 0, type = 0;
    if (!anim_probe_file(name, &width, &height, &colours, &frames, &type, message)) {
        treq_message(app.main_window, message);
        return 0;
    }
    // Refused before the question, so the user is not asked about loading a file that cannot be
    // shown.
    if (type >= ANIM_TYPE_ANIM5 && type <= ANIM_TYPE_ANIM5_HAM8) {
        treq_message(app.main_window, "Anim-5 kann ich nur auf dem Amiga darstellen");
        return 0;
    }
    long size = 0;
    if (FILE* f = file_open_read(name)) {
        size = file_size(f);
        file_close(f);
    }
    char question[160];
    snprintf(question, sizeof question, "Bildgroesse: %dx%d, Bilder: %d, Speicher: %ld,  Laden ?", width, height,
             frames, size);
    if (!treq_ask(app.main_window, question))
        return 1;
    load_size = size > 0 ? size : 1;
    treq_progress_open(app.main_window, "Animation lesen");
    Animation* anim = anim_read_file(name, load_progress, message);
    treq_progress_close();
    if (!anim) {
        treq_message(app.main_window, message);
        return 0;
    }
    TwinScreen* screen = shell_settings.screen;
    const int sw = screen ? screen->width : 640, sh = screen ? screen->height : 480;
    TwinWindow* win = twin_new_window(screen, 0, 0, sw, sh, HELP, player_window_closed, nullptr, 0);
    if (!win || !twin_open_window(win)) {
        if (win)
            twin_dispose_window(win);
        anim_free(anim, 0, message);
        treq_message(app.main_window, "Fenster nicht zu oeffnen");
        return 0;
    }
    // A picture larger than the screen gets a negative origin: 800 wide on 640 gives x = -80.
    const int x = (sw - width) / 2, y = (sh - height) / 2;
    draw_frame(win, x, y, width, height);
    // The span is a tenth of a second per frame, but it is divided by the gaps between frames: 5
    // frames give 0.5 / 4 = 0.125 seconds each.
    int played = anim_play_frames(win, anim, 0.0f, static_cast<float>(frames) * 0.1f, x, y, frames, 0, 0);
    if (shell_settings.main_window)
        twin_refresh(shell_settings.main_window);
    twin_close_window(win);
    twin_dispose_window(win);
    anim_free(anim, 0, message);
    if (!played) {
        treq_message(app.main_window, "Nicht geklappt");
        return 0;
    }
    return 1;
}

int anim_ask_frame_count(int* frames)
{
    // Works on a copy, so the caller's count stays as it was when the user cancels.
    int32_t n = *frames;
    static const char* const label[1] = {"Wieviel Bilder"};
    for (;;) {
        if (!treq_ask_values(app.main_window, "Wieviel Bilder", 1, label, &n))
            return 0;
        if (n >= 2) {
            *frames = n;
            return 1;
        }
        treq_message(app.main_window, "Mindestens 2 Bilder");
    }
}
