// SDL2 and Xlib, loaded when the presenter first needs them.
//
// A program that never opens a host window (the renderer under remote
// control, every headless run) never maps SDL2 and the forty libraries it
// brings; loading them at start cost every process some 7 ms. The presenter
// calls SDL2 and Xlib through these tables, filled by sdl2_lib_load.
// Built only with SDL2's development package (its headers give the types).
#pragma once

#ifdef QVL3_HAVE_SDL2

#include <SDL.h>

#include <cstddef>

#define QVL3_SDL2_FUNCTIONS(F)    \
    F(SDL_Init)                   \
    F(SDL_InitSubSystem)          \
    F(SDL_Quit)                   \
    F(SDL_GetError)               \
    F(SDL_GetDisplayUsableBounds) \
    F(SDL_GetDesktopDisplayMode)  \
    F(SDL_CreateWindow)           \
    F(SDL_DestroyWindow)          \
    F(SDL_CreateRenderer)         \
    F(SDL_DestroyRenderer)        \
    F(SDL_CreateTexture)          \
    F(SDL_DestroyTexture)         \
    F(SDL_UpdateTexture)          \
    F(SDL_RenderClear)            \
    F(SDL_RenderCopy)             \
    F(SDL_RenderPresent)          \
    F(SDL_StartTextInput)         \
    F(SDL_PollEvent)              \
    F(SDL_WaitEventTimeout)

// SDL2's window information and Xlib: only for a file that defines
// QVL3_SDL2_LIB_XLIB before it includes this (the X headers' names, such as
// None and Status, would collide with the suite's elsewhere).
#define QVL3_X11_FUNCTIONS(F) \
    F(XFree)                  \
    F(XGetInputFocus)         \
    F(XGetWindowAttributes)   \
    F(XGetWindowProperty)     \
    F(XInternAtom)            \
    F(XQueryTree)             \
    F(XSetErrorHandler)       \
    F(XSetInputFocus)         \
    F(XSync)

#define QVL3_LIB_MEMBER(name) decltype(&::name) name;

// SDL2's functions the presenter calls, under their own names.
struct Sdl2Lib {
    QVL3_SDL2_FUNCTIONS(QVL3_LIB_MEMBER)
};
extern Sdl2Lib sdl2;

#if defined(QVL3_HAVE_X11) && defined(QVL3_SDL2_LIB_XLIB)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// Xlib's, the same library SDL2 talks to the X server through, and SDL2's
// way to the X window of a host window.
struct X11Lib {
    decltype(&::SDL_GetWindowWMInfo) SDL_GetWindowWMInfo;
    QVL3_X11_FUNCTIONS(QVL3_LIB_MEMBER)
};
extern X11Lib x11;
#endif

#undef QVL3_LIB_MEMBER

// Loads SDL2 (and Xlib) at the first call: 1 when every function of the
// tables was found, else 0 with the reason copied into message (size bytes,
// may be null). The tables are then left empty, and later calls answer 0
// with the same reason without retrying.
int sdl2_lib_load(char* message, size_t size);

#endif  // QVL3_HAVE_SDL2
