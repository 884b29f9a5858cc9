// The SDL2 presenter's part that talks to Xlib itself (present_sdl2_x11.cpp).
#pragma once

// Before SDL_Init: an X error for a message sent to a window that is gone no
// longer ends the program (SDL's wakeup of its own wait can meet a host
// window just destroyed); other X errors are handled as before. Installed
// once per process.
void sdl2_x11_keep_going_on_gone_windows();

struct SDL_Window;

// Keyboard focus between the host windows of the suite's programs when no
// window manager runs (with one, it does this itself and these do nothing).
// A press in the host window gives it the X keyboard focus; a host window
// about to close that holds the focus passes it to the window under it, so
// that the keys do not go nowhere when, say, the renderer's window closes.
// Either way the focus falls back to the window under the pointer, never to
// none.
void sdl2_x11_take_focus(SDL_Window* window);
void sdl2_x11_pass_focus_on(SDL_Window* window);
