// Choosing the presenter, and close requests from signals.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/presenter.h"
#include "platform/wm_state.h"

#ifdef QVL3_HAVE_SDL2
extern const PlatPresenter plat_sdl2_presenter;
#endif

namespace {

// On-screen presenters, tried in order when a display exists. The SDL2
// presenter takes its slot here when it is built.
const PlatPresenter* const g_screen_presenters[] = {
#ifdef QVL3_HAVE_SDL2
    &plat_sdl2_presenter,
#endif
    nullptr,
};

volatile sig_atomic_t g_close_requested = 0;
const PlatPresenter* g_test_presenter = nullptr;

volatile sig_atomic_t g_close_by_signal = 0;
void on_close_signal(int)
{
    g_close_requested = 1;
    g_close_by_signal = 1;
}

bool env_set(const char* name)
{
    const char* v = getenv(name);
    return v && *v;
}

}  // namespace

int plat_headless()
{
    const char* h = getenv("QVL3_HEADLESS");
    if (h && strcmp(h, "1") == 0)
        return 1;
    return !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
}

const PlatPresenter* plat_presenter()
{
    if (g_test_presenter)
        return g_test_presenter;
    static const PlatPresenter* chosen = [] {
        if (!plat_headless())
            for (const PlatPresenter* p : g_screen_presenters)
                if (p)
                    return p;
        return &plat_headless_presenter;
    }();
    return chosen;
}

void plat_request_close() { g_close_requested = 1; }

int plat_close_by_signal() { return g_close_by_signal ? 1 : 0; }

void plat_install_close_signals()
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_close_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A closed terminal or session: the program ends as it does on SIGTERM
    // (a render stops and drops its cut picture) instead of dying on the spot.
    sigaction(SIGHUP, &sa, nullptr);
    // A file-size limit makes the write that passes it fail (EFBIG) and the
    // program's own error path run, as on a full disk, instead of killing
    // the program with a cut file left behind.
    signal(SIGXFSZ, SIG_IGN);
}

void wm_check_close_request()
{
    if (!g_close_requested)
        return;
    g_close_requested = 0;
    for (HWND h : wm_desktop().zorder) {
        WindowRecord* w = wm_find(h);
        if (w && w->visible && !w->destroying) {
            PostMessageA(h, WM_CLOSE, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

void plat_test_use_presenter(const PlatPresenter* presenter)
{
    g_test_presenter = presenter;
    wm_screen_forget();
}
