// Presenters show the composed desktop on a host and feed host input back.
// Each fills one table; an empty slot means "not supported". The headless
// presenter keeps the desktop in memory only; an on-screen presenter takes a
// slot of its own in plat_presenter's list when it is built.
//
// The window manager drives the presenter in use through the plat_screen_*
// calls below: it opens it when the first top-level window is shown, shows
// the composed desktop before the program waits for input (and now and then
// while it only peeks) when the picture changed, and closes it at the end.
// A presenter never opens or composes on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

struct PlatPresenter {
    const char* name;
    int (*open)(int width, int height);  // 1 when ready
    // Show a composed desktop: palette indices row by row, coloured through
    // the system palette (gdi_state.h). Only called while open.
    void (*present)(const BYTE* indices, int width, int height);
    // Or show it in true colour, 0xRRGGBB row by row: the palette colours and,
    // on a display of more than 8 bits, the true colours drawn. Preferred
    // when filled.
    void (*present_rgb)(const uint32_t* pixels, int width, int height);
    // The host display's bits per pixel, asked once before the first window
    // is made; empty: the emulated 8-bit palette display.
    int (*display_depth)();
    int (*pump_input)(int timeout_ms);  // feed host input, waiting up to timeout_ms (-1: no limit); 1 when input came
    void (*close)();
};

extern const PlatPresenter plat_headless_presenter;

// The presenter in use: headless when QVL3_HEADLESS=1 or when neither DISPLAY
// nor WAYLAND_DISPLAY is set, or when no on-screen presenter is built.
const PlatPresenter* plat_presenter();
int plat_headless();
// Sets the desktop's size for a program whose windows need less than the
// default desktop (QVL3_SCREEN or 1024x768). Called before the first window
// shows, the presenter's host window takes that size.
void plat_set_desktop_size(int width, int height);

// Tests: puts a presenter of the test's own in place of the chosen one (null
// gives the chosen one back). The window manager's presenter state starts
// afresh: nothing open, nothing shown.
void plat_test_use_presenter(const PlatPresenter* presenter);

// The window manager's calls to the presenter in use. Opening happens once
// (a presenter that fails to open is not asked again); showing composes the
// desktop and hands it over only when it differs from what was shown last
// (force: hand it over anyway); without an open presenter that shows
// anything, neither composes. Closing forgets the last picture.
void plat_screen_open();
void plat_screen_show(bool force);
void plat_screen_show_throttled();  // at most every 15 ms of real time
void plat_screen_close();
int plat_screen_is_open();
int plat_screen_presented_count();  // pictures handed over since the start

// Host input, in desktop coordinates. Presenters and the test interface call these.
void plat_input_mouse_move(int x, int y);
void plat_input_mouse_button(int button, int down);  // button 0 left, 1 right
void plat_input_key(int vk, int down, int ch);       // ch: the character the key types, 0 for none

// The composed desktop (palette indices, one byte per pixel, row by row)
// and one window's own buffer (its outer rectangle). Drawing goes into the
// window buffers; presenters show the composed desktop through the system
// palette (gdi_state.h).
void plat_compose_desktop(std::vector<BYTE>& indices, int* width, int* height);
// The same in the colours shown, 0xRRGGBB per pixel (see present_rgb).
void plat_compose_desktop_rgb(std::vector<uint32_t>& rgb, int* width, int* height);
int plat_window_rgb(HWND hwnd, std::vector<uint32_t>& rgb, int* width, int* height);
int plat_window_indices(HWND hwnd, std::vector<BYTE>& indices, int* width, int* height);
BYTE* plat_window_buffer(HWND hwnd, int* width, int* height);  // null for an unknown window

// A close request (SIGINT, SIGTERM, SIGHUP, or the host window's close button): the
// top window is sent WM_CLOSE the next time the queue is looked at; with no
// window the program is asked to quit.
void plat_request_close();
// Installs the close signals above; a file-size limit (SIGXFSZ) is ignored,
// so that the write passing it fails and the program's error path runs.
void plat_install_close_signals();
// 1 once SIGINT or SIGTERM has asked the program to close: a program that
// may ignore its close box still ends on a signal.
int plat_close_by_signal();
