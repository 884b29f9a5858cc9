// Presenters show the composed desktop on a host and feed host input back.
// Each fills one table; an empty slot means "not supported". The headless
// presenter keeps the desktop in memory only; an on-screen presenter takes a
// slot of its own in plat_presenter's list when it is built.
#pragma once

#include <vector>

#include "platform/win_types.h"

struct PlatPresenter {
    const char* name;
    int (*open)(int width, int height);  // 1 when ready
    void (*present)();                   // show the composed desktop
    int (*pump_input)(int timeout_ms);   // feed host input, waiting up to timeout_ms (-1: no limit); 1 when input came
    void (*close)();
};

extern const PlatPresenter plat_headless_presenter;

// The presenter in use: headless when QVL3_HEADLESS=1 or when neither DISPLAY
// nor WAYLAND_DISPLAY is set, or when no on-screen presenter is built.
const PlatPresenter* plat_presenter();
int plat_headless();

// Host input, in desktop coordinates. Presenters and the test interface call these.
void plat_input_mouse_move(int x, int y);
void plat_input_mouse_button(int button, int down);  // button 0 left, 1 right
void plat_input_key(int vk, int down, int ch);       // ch: the character the key types, 0 for none

// The composed desktop (palette indices, one byte per pixel, row by row)
// and one window's own buffer (its outer rectangle). Drawing goes into the
// window buffers; presenters show the composed desktop through the system
// palette (gdi_state.h).
void plat_compose_desktop(std::vector<BYTE>& indices, int* width, int* height);
int plat_window_indices(HWND hwnd, std::vector<BYTE>& indices, int* width, int* height);
BYTE* plat_window_buffer(HWND hwnd, int* width, int* height);  // null for an unknown window

// A close request (SIGINT, SIGTERM, or the host window's close button): the
// top window is sent WM_CLOSE the next time the queue is looked at; with no
// window the program is asked to quit.
void plat_request_close();
void plat_install_close_signals();
