// Loads SDL2 and Xlib for the presenter (see sdl2_lib.h).
#ifdef QVL3_HAVE_SDL2

#define QVL3_SDL2_LIB_XLIB
#include "platform/sdl2_lib.h"

#include <dlfcn.h>

#include <cstdio>

#include <string>

Sdl2Lib sdl2 = {};
#ifdef QVL3_HAVE_X11
X11Lib x11 = {};
#endif

namespace {

int state = 0;       // 0 not tried, 1 loaded, -1 failed
std::string reason;  // why the one try failed, given to every later caller

// The first of the names that loads; null with the loader's message.
void* open_first(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return lib;
    const char* why = dlerror();
    reason = why ? why : "nicht zu laden";
    return nullptr;
}

template <typename Fn>
bool find(void* lib, const char* name, Fn* out)
{
    void* fn = dlsym(lib, name);
    if (!fn) {
        reason = std::string(name) + " fehlt";
        return false;
    }
    *out = reinterpret_cast<Fn>(fn);
    return true;
}

int load()
{
    // The libraries stay loaded to the end of the process: SDL's own
    // handlers (atexit, X error handlers) point into them.
    void* lib = open_first({"libSDL2-2.0.so.0", "libSDL2.so"});
    if (!lib)
        return 0;
    Sdl2Lib s = {};
#define QVL3_FIND(name)             \
    if (!find(lib, #name, &s.name)) \
        return 0;
    QVL3_SDL2_FUNCTIONS(QVL3_FIND)
#ifdef QVL3_HAVE_X11
    void* xlib = open_first({"libX11.so.6", "libX11.so"});
    if (!xlib)
        return 0;
    X11Lib x = {};
    if (!find(lib, "SDL_GetWindowWMInfo", &x.SDL_GetWindowWMInfo))
        return 0;
#undef QVL3_FIND
#define QVL3_FIND(name)              \
    if (!find(xlib, #name, &x.name)) \
        return 0;
    QVL3_X11_FUNCTIONS(QVL3_FIND)
    x11 = x;
#endif
#undef QVL3_FIND
    sdl2 = s;
    return 1;
}

}  // namespace

int sdl2_lib_load(char* message, size_t size)
{
    if (state == 0)
        state = load() ? 1 : -1;
    if (state == 1)
        return 1;
    if (message && size > 0)
        snprintf(message, size, "%s", reason.c_str());
    return 0;
}

#endif  // QVL3_HAVE_SDL2
