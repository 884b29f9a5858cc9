// The SDL2 presenter: the composed desktop in one host window, scaled by an
// integer factor when the host screen has room, and the host's mouse, keys
// and text input turned into the layer's input. Built only when SDL2's
// development package is found.
//
// The window manager opens the host window when the first window is shown,
// hands over the composed desktop when it changed (plat_screen_show) and
// closes it at the end; until it is open, waiting for input works as it does
// headless. An exposed host window shows the last picture again.
#ifdef QVL3_HAVE_SDL2

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/presenter.h"
#include "platform/sdl2_lib.h"
#include "platform/windows.h"
#ifdef QVL3_HAVE_X11
#include "platform/present_sdl2_x11.h"
#endif

namespace {

struct Sdl2State {
    bool opened = false;
    bool failed = false;
    bool video = false;  // SDL's video part is up (asked for the display's depth)
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;  // desktop size
    int height = 0;
    int scale = 1;
    bool has_picture = false;
    int pending_vk = 0;  // a key whose character may still come as text input
    std::vector<Uint32> rgb;
};

Sdl2State g;

void sdl2_close()
{
    // The state is taken out before SDL is called: when a fatal X error ends
    // the program from inside SDL_Quit, exit runs this again (atexit), and it
    // must then find nothing left to free.
    Sdl2State s = std::move(g);
    g = Sdl2State{};
    if (s.texture)
        sdl2.SDL_DestroyTexture(s.texture);
    if (s.renderer)
        sdl2.SDL_DestroyRenderer(s.renderer);
    if (s.window) {
#ifdef QVL3_HAVE_X11
        sdl2_x11_pass_focus_on(s.window);
#endif
        sdl2.SDL_DestroyWindow(s.window);
    }
    if (s.opened || s.video)
        sdl2.SDL_Quit();
}

// Without a host window the program goes on unseen, waiting as it does
// headless; standard error says why, for whoever wonders where it is.
int sdl2_open_failed(const char* why)
{
    fprintf(stderr, "platform: no host window (SDL2: %s); the program goes on without one\n", why);
    g.failed = true;
    return 0;
}

int sdl2_open(int width, int height)
{
    if (g.opened)
        return 1;
    if (g.failed)
        return 0;
    char why[200] = "";
    if (!sdl2_lib_load(why, sizeof why))
        return sdl2_open_failed(why);
#ifdef QVL3_HAVE_X11
    sdl2_x11_keep_going_on_gone_windows();
#endif
    if (sdl2.SDL_Init(SDL_INIT_VIDEO) != 0)
        return sdl2_open_failed(sdl2.SDL_GetError());
    g.opened = true;
    g.width = width;
    g.height = height;
    // The largest integer factor that still fits the host screen.
    SDL_Rect usable;
    if (sdl2.SDL_GetDisplayUsableBounds(0, &usable) == 0)
        g.scale = std::max(1, std::min(usable.w / std::max(width, 1), (usable.h - 40) / std::max(height, 1)));
    g.window = sdl2.SDL_CreateWindow("Quarvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * g.scale,
                                     height * g.scale, 0);
    if (g.window)
        g.renderer = sdl2.SDL_CreateRenderer(g.window, -1, 0);
    if (g.renderer)
        g.texture =
            sdl2.SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g.texture) {
        std::string reason = sdl2.SDL_GetError();  // closing may set another
        sdl2_close();
        return sdl2_open_failed(reason.c_str());
    }
    sdl2.SDL_StartTextInput();
#ifdef QVL3_HAVE_X11
    sdl2_x11_take_focus(g.window);  // shown with the keys, as a window manager would
#endif
    atexit(sdl2_close);
    return 1;
}

void sdl2_show_texture()
{
    if (!g.has_picture)
        return;
    sdl2.SDL_RenderClear(g.renderer);
    sdl2.SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    sdl2.SDL_RenderPresent(g.renderer);
}

void sdl2_present(const uint32_t* pixels, int w, int h)
{
    if (!g.texture || !pixels)
        return;
    if (w != g.width || h != g.height)
        return;  // the desktop changed size: the host window keeps its first size
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    g.rgb.resize(n);
    for (size_t i = 0; i < n; ++i)
        g.rgb[i] = 0xFF000000u | pixels[i];
    sdl2.SDL_UpdateTexture(g.texture, nullptr, g.rgb.data(), w * static_cast<int>(sizeof(Uint32)));
    g.has_picture = true;
    sdl2_show_texture();
}

// The host display's bits per pixel, from its desktop mode; 0 when no
// display answers. The video part of SDL stays up for the host window (a
// video part shut down and started again may no longer find the display);
// closing the presenter ends it.
int sdl2_display_depth()
{
    if (!sdl2_lib_load(nullptr, 0))
        return 0;
#ifdef QVL3_HAVE_X11
    sdl2_x11_keep_going_on_gone_windows();
#endif
    if (!g.video && sdl2.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 0;
    g.video = true;
    SDL_DisplayMode mode;
    return sdl2.SDL_GetDesktopDisplayMode(0, &mode) == 0 ? static_cast<int>(SDL_BITSPERPIXEL(mode.format)) : 0;
}

// Host keys to virtual-key codes; 0 for keys the suite does not know.
int virtual_key(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VK_F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

// The character of keys that type a control character.
int control_character(int vk)
{
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

void flush_pending_key()
{
    if (g.pending_vk)
        plat_input_key(g.pending_vk, 1, 0);
    g.pending_vk = 0;
}

// Text input: the text is UTF-8, as every string of the suite, and reaches
// the windows as it does from the test interface: one WM_CHAR per byte. The
// first byte of a character takes the key pressed just before it (or a key
// of its own); the further bytes of a character come without a key.
void text_input(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p) {
        bool continuation = (*p & 0xC0) == 0x80;
        int vk = 0;
        if (!continuation)
            vk = g.pending_vk ? g.pending_vk : (*p < 128 ? toupper(*p) : 0);
        bool own_key = continuation || !g.pending_vk;
        plat_input_key(vk, 1, *p);
        if (own_key)
            plat_input_key(vk, 0, 0);
        if (!continuation)
            g.pending_vk = 0;
    }
}

void handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT: plat_request_close(); break;
    case SDL_MOUSEMOTION: plat_input_mouse_move(e.motion.x / g.scale, e.motion.y / g.scale); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
#ifdef QVL3_HAVE_X11
            if (e.type == SDL_MOUSEBUTTONDOWN)
                sdl2_x11_take_focus(g.window);  // a click into the window gives it the keys
#endif
            flush_pending_key();
            plat_input_mouse_move(e.button.x / g.scale, e.button.y / g.scale);
            plat_input_mouse_button(e.button.button == SDL_BUTTON_LEFT ? 0 : 1, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_KEYDOWN: {
        flush_pending_key();
        int vk = virtual_key(e.key.keysym.sym);
        if (!vk)
            break;
        int ch = control_character(vk);
        bool modified = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        bool no_text = (vk >= VK_PRIOR && vk <= VK_DELETE) || (vk >= VK_F1 && vk <= VK_F12) || vk <= VK_MENU;
        if (ch || modified || no_text)
            plat_input_key(vk, 1, ch);
        else
            g.pending_vk = vk;  // its character follows as text input
        break;
    }
    case SDL_KEYUP: {
        flush_pending_key();
        int vk = virtual_key(e.key.keysym.sym);
        if (vk)
            plat_input_key(vk, 0, 0);
        break;
    }
    case SDL_TEXTINPUT: text_input(e.text.text); break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            sdl2_show_texture();
        break;
    default: break;
    }
}

int sdl2_pump_input(int timeout_ms)
{
    // Without a host window (not opened yet, or the display cannot be
    // reached) waiting works as it does headless.
    if (!g.texture)
        return plat_headless_presenter.pump_input(timeout_ms);
    SDL_Event e;
    bool got = false;
    // Without a limit, wake up now and then so that a close request is seen.
    int wait = (timeout_ms < 0 || timeout_ms > 100) ? 100 : timeout_ms;
    if (wait > 0 ? sdl2.SDL_WaitEventTimeout(&e, wait) : sdl2.SDL_PollEvent(&e)) {
        handle(e);
        got = true;
        while (sdl2.SDL_PollEvent(&e))
            handle(e);
    }
    flush_pending_key();
    return got ? 1 : 0;
}

}  // namespace

extern const PlatPresenter plat_sdl2_presenter;
const PlatPresenter plat_sdl2_presenter = {
    .name = "sdl2",
    .open = sdl2_open,
    .present = nullptr,  // shows true colour
    .present_rgb = sdl2_present,
    .display_depth = sdl2_display_depth,
    .pump_input = sdl2_pump_input,
    .close = sdl2_close,
};

#endif  // QVL3_HAVE_SDL2
