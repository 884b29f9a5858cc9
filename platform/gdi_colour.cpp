// Colour matching on the emulated palette display, raster operations on
// indices, and the surface a device context draws on.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi_raster.h"
#include "platform/wm_state.h"

int gdi_nearest_index(int r, int g, int b, int from, int to)
{
    const PALETTEENTRY* pal = gdi_system_palette();
    int best = from, best_d = 1 << 30;
    for (int i = from; i < to; ++i) {
        int d = abs(pal[i].peRed - r) + abs(pal[i].peGreen - g) + abs(pal[i].peBlue - b);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

namespace {

// The nearest index of a colour reference, looked for through the palette.
BYTE match_colour(COLORREF colour)
{
    switch (colour >> 24) {
    case 1:  // PALETTEINDEX
        return static_cast<BYTE>(std::min<COLORREF>(colour & 0xFFFF, PLAT_PALETTE_SIZE - 1));
    case 2:  // PALETTERGB: realised entries count as well
        return static_cast<BYTE>(
            gdi_nearest_index(GetRValue(colour), GetGValue(colour), GetBValue(colour), 0, PLAT_PALETTE_SIZE));
    default:  // plain RGB: the reserved colours only
        return static_cast<BYTE>(
            gdi_nearest_index(GetRValue(colour), GetGValue(colour), GetBValue(colour), 0, PLAT_RESERVED_COLOURS));
    }
}

// The matches of the last colours used, for the palette generation they were
// made under. Every line and every span looks up its pen's colour, so the
// search through the palette runs once per colour instead of once per call.
struct ColourMatch {
    COLORREF colour;
    uint32_t generation;
    BYTE index;
    bool used;
};
constexpr int k_match_slots = 64;
ColourMatch g_matches[k_match_slots];

}  // namespace

BYTE gdi_colour_index(COLORREF colour)
{
    if (colour >> 24 == 1)
        return match_colour(colour);
    const uint32_t generation = gdi_palette_generation();
    ColourMatch& m = g_matches[(colour ^ (colour >> 7) ^ (colour >> 17)) % k_match_slots];
    if (!m.used || m.colour != colour || m.generation != generation)
        m = ColourMatch{colour, generation, match_colour(colour), true};
    return m.index;
}

COLORREF gdi_index_colour(BYTE index)
{
    const PALETTEENTRY& e = gdi_system_palette()[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// Raster operations work on indices: R2_NOT inverts the index (255 - i), so
// drawing the same thing twice in complement mode restores every pixel.
void gdi_apply_rop(BYTE* p, BYTE index, int rop2)
{
    switch (rop2) {
    case R2_NOT: *p = static_cast<BYTE>(~*p); break;
    case R2_XORPEN: *p = static_cast<BYTE>(*p ^ index); break;
    case R2_NOP: break;
    case R2_BLACK: *p = 1; break;
    case R2_WHITE: *p = 2; break;
    default: *p = index; break;
    }
}

bool gdi_surface(HDC hdc, GdiSurface* s)
{
    if (!gdi_valid_dc(hdc))
        return false;
    *s = GdiSurface{};
    RECT bounds{};
    if (hdc->kind == DcKind::memory) {
        PlatGdiObject* bm = gdi_object(hdc->bitmap);
        if (!bm || bm->type != OBJ_BITMAP || bm->bits.empty())
            return false;
        s->pixels = bm->bits.data();
        s->width = bm->bitmap_w;
        s->height = bm->bitmap_h;
        s->stride = (bm->bitmap_w + 1) & ~1;
        bounds = RECT{0, 0, s->width, s->height};
    } else if (hdc->kind == DcKind::window || hdc->kind == DcKind::client) {
        WindowRecord* w = wm_find(hdc->hwnd);
        if (!w || w->pixels.empty())
            return false;
        s->pixels = w->pixels.data();
        s->width = w->rect.right - w->rect.left;
        s->height = w->rect.bottom - w->rect.top;
        s->stride = s->width;
        bounds = RECT{0, 0, s->width, s->height};
        if (hdc->kind == DcKind::client) {
            RECT c = wm_client_in_window(w);
            s->ox = c.left;
            s->oy = c.top;
            bounds = RECT{std::max(c.left, 0), std::max(c.top, 0), std::min(c.right, s->width),
                          std::min(c.bottom, s->height)};
        }
    } else {
        return false;  // the display itself is drawn by the window manager only
    }
    if (hdc->has_clip) {
        bounds.left = std::max(bounds.left, hdc->clip.left + s->ox);
        bounds.top = std::max(bounds.top, hdc->clip.top + s->oy);
        bounds.right = std::min(bounds.right, hdc->clip.right + s->ox);
        bounds.bottom = std::min(bounds.bottom, hdc->clip.bottom + s->oy);
    }
    s->clip = bounds;
    return bounds.left < bounds.right && bounds.top < bounds.bottom;
}

uint32_t gdi_next_code_point(const char* text, int n, int* i)
{
    auto byte = [&](int k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(*i);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len <= 1 || *i + len > n) {
        ++*i;
        return c;
    }
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((byte(*i + k) & 0xC0) != 0x80) {
            ++*i;
            return c;
        }
        cp = (cp << 6) | (byte(*i + k) & 0x3F);
    }
    *i += len;
    return cp;
}
