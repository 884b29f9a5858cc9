// The SDL2 presenter's part that talks to Xlib itself (present_sdl2_x11.cpp).
#pragma once

// Before SDL_Init: an X error for a message sent to a window that is gone no
// longer ends the program (SDL's wakeup of its own wait can meet a host
// window just destroyed); other X errors are handled as before. Installed
// once per process.
void sdl2_x11_keep_going_on_gone_windows();
