// The SDL2 presenter on an X server: X errors that must not end the program,
// and the keyboard focus between host windows without a window manager.
//
// SDL wakes its own wait for events by sending a message to the host window
// over a second connection to the X server. Nothing orders two connections:
// the server may take that message only after the window was destroyed on
// the first one (a busy server does), and answers BadWindow. SDL reads that
// answer when it closes the second connection at the very end, and Xlib's
// default handler ends the program for any error it reads. A message for a
// window that is gone has nobody left to reach, so that error is dropped;
// every other error goes to the handler in place before.
//
// Kept apart from present_sdl2.cpp: the X headers' names (None, Status, ...)
// clash with the platform's own.
#if defined(QVL3_HAVE_SDL2) && defined(QVL3_HAVE_X11)

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/present_sdl2_x11.h"
#define QVL3_SDL2_LIB_XLIB
#include "platform/sdl2_lib.h"

namespace {

XErrorHandler g_previous = nullptr;
bool g_installed = false;

int on_x_error(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;  // the message's window is gone: nothing to deliver
    return g_previous ? g_previous(display, error) : 0;
}

// The X display and window of a host window; false when it is no X window.
bool x_window_of(SDL_Window* window, Display** display, Window* xwindow)
{
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!x11.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display && *xwindow;
}

// A window manager announces itself on the root window.
bool window_manager_runs(Display* display)
{
    Atom check = x11.XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int got = x11.XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                     &count, &after, &data);
    bool runs = got == Success && data && count == 1;
    if (data)
        x11.XFree(data);
    return runs;
}

// The top-level window that holds `xwindow` (a child of the root).
Window top_level_of(Display* display, Window xwindow)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    for (Window w = xwindow;;) {
        if (!x11.XQueryTree(display, w, &root, &parent, &children, &n))
            return xwindow;
        if (children)
            x11.XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

// Sets the focus, unharmed when the window went away or was unmapped just
// before (the server then answers with an error that nobody needs to see).
void set_focus(Display* display, Window xwindow)
{
    x11.XSync(display, False);
    XErrorHandler before = x11.XSetErrorHandler(ignore_error);
    x11.XSetInputFocus(display, xwindow, RevertToPointerRoot, CurrentTime);
    x11.XSync(display, False);
    x11.XSetErrorHandler(before);
}

}  // namespace

void sdl2_x11_take_focus(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x_window_of(window, &display, &xwindow) || window_manager_runs(display))
        return;
    Window focus = 0;
    int revert = 0;
    x11.XGetInputFocus(display, &focus, &revert);
    XWindowAttributes a;
    if ((focus == xwindow && revert == RevertToPointerRoot) || !x11.XGetWindowAttributes(display, xwindow, &a) ||
        a.map_state != IsViewable)
        return;
    set_focus(display, xwindow);
}

void sdl2_x11_pass_focus_on(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x_window_of(window, &display, &xwindow) || window_manager_runs(display))
        return;
    Window focus = 0;
    int revert = 0;
    x11.XGetInputFocus(display, &focus, &revert);
    if (focus == 0 || focus == PointerRoot || top_level_of(display, focus) != top_level_of(display, xwindow))
        return;  // the focus is elsewhere: nothing to pass on
    // The stacking order of the root's children, bottom first: the first
    // window shown below this one takes the keys.
    Window own = top_level_of(display, xwindow), root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window next = PointerRoot;
    if (x11.XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n) && children) {
        bool below = false;
        for (unsigned int i = n; i-- > 0;) {
            if (children[i] == own) {
                below = true;
                continue;
            }
            XWindowAttributes a;
            if (below && x11.XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                a.c_class == InputOutput && !a.override_redirect) {
                next = children[i];
                break;
            }
        }
        x11.XFree(children);
    }
    set_focus(display, next);
}

void sdl2_x11_keep_going_on_gone_windows()
{
    // Installed before SDL starts its X connections: SDL chains its own
    // handler to the one in place then, and puts that one back before it
    // closes the second connection, where the late answer is read.
    if (g_installed)
        return;
    g_installed = true;
    g_previous = x11.XSetErrorHandler(on_x_error);
}

#endif  // QVL3_HAVE_SDL2 && QVL3_HAVE_X11
