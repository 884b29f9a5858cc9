// The SDL2 presenter on an X server: X errors that must not end the program.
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

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/present_sdl2_x11.h"

namespace {

XErrorHandler g_previous = nullptr;
bool g_installed = false;

int on_x_error(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;  // the message's window is gone: nothing to deliver
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void sdl2_x11_keep_going_on_gone_windows()
{
    // Installed before SDL starts its X connections: SDL chains its own
    // handler to the one in place then, and puts that one back before it
    // closes the second connection, where the late answer is read.
    if (g_installed)
        return;
    g_installed = true;
    g_previous = XSetErrorHandler(on_x_error);
}

#endif  // QVL3_HAVE_SDL2 && QVL3_HAVE_X11
