// The window manager's side of presenting: when the presenter in use is
// opened, when it is shown the composed desktop, and when it is closed.
//
// A picture is handed over only when the composed indices or the system
// palette (or, for a presenter that shows true colour, the composed
// colours) differ from the last one handed over, so an idle program costs the
// host nothing but one composition per wait.
#include <cstring>
#include <vector>

#include "platform/gdi_state.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/wm_state.h"

namespace {

struct ScreenState {
    bool tried = false;  // open was asked for (once only, also when it failed)
    bool open = false;
    int presented = 0;
    uint64_t last_show_ms = 0;
    std::vector<BYTE> last_indices;
    std::vector<PALETTEENTRY> last_palette;
    std::vector<uint32_t> last_rgb;  // for a presenter that shows true colour
    int last_width = 0;
    int last_height = 0;
};

ScreenState& screen()
{
    static ScreenState s;
    return s;
}

// The layer's own clock, so tests that run on virtual time decide when the
// throttle lets the next picture through.
uint64_t real_ms() { return plat_clock_ms(); }

bool same_palette(const std::vector<PALETTEENTRY>& a, const PALETTEENTRY* b)
{
    return a.size() == PLAT_PALETTE_SIZE && memcmp(a.data(), b, PLAT_PALETTE_SIZE * sizeof(PALETTEENTRY)) == 0;
}

}  // namespace

void plat_set_desktop_size(int width, int height)
{
    if (width > 0 && height > 0)
        wm_set_desktop_size(width, height);
}

void plat_screen_open()
{
    ScreenState& s = screen();
    if (s.tried)
        return;
    s.tried = true;
    const PlatPresenter* p = plat_presenter();
    s.open = !p->open || p->open(wm_desktop().width, wm_desktop().height);
}

void plat_screen_show(bool force)
{
    ScreenState& s = screen();
    const PlatPresenter* p = plat_presenter();
    if (!s.open || (!p->present && !p->present_rgb))
        return;  // headless: nothing to compose for
    if (p->present_rgb) {
        std::vector<uint32_t> rgb;
        int w = 0, h = 0;
        plat_compose_desktop_rgb(rgb, &w, &h);
        s.last_show_ms = real_ms();
        if (!force && w == s.last_width && h == s.last_height && rgb == s.last_rgb)
            return;
        p->present_rgb(rgb.data(), w, h);
        ++s.presented;
        s.last_rgb.swap(rgb);
        s.last_width = w;
        s.last_height = h;
        return;
    }
    std::vector<BYTE> indices;
    int w = 0, h = 0;
    plat_compose_desktop(indices, &w, &h);
    const PALETTEENTRY* pal = gdi_system_palette();
    s.last_show_ms = real_ms();
    if (!force && w == s.last_width && h == s.last_height && indices == s.last_indices &&
        same_palette(s.last_palette, pal))
        return;
    p->present(indices.data(), w, h);
    ++s.presented;
    s.last_indices.swap(indices);
    s.last_palette.assign(pal, pal + PLAT_PALETTE_SIZE);
    s.last_width = w;
    s.last_height = h;
}

void plat_screen_show_throttled()
{
    ScreenState& s = screen();
    uint64_t now = real_ms();
    // A clock that went back (a test switching to virtual time) counts as
    // time enough.
    if (s.open && (plat_presenter()->present || plat_presenter()->present_rgb) &&
        (now < s.last_show_ms || now - s.last_show_ms >= 15))
        plat_screen_show(false);
}

void plat_screen_close()
{
    ScreenState& s = screen();
    const PlatPresenter* p = plat_presenter();
    if (s.open && p->close)
        p->close();
    int presented = s.presented;
    s = ScreenState{};
    s.presented = presented;
}

void wm_screen_forget() { screen() = ScreenState{}; }

int plat_screen_is_open() { return screen().open ? 1 : 0; }
int plat_screen_presented_count() { return screen().presented; }
