// Bitmaps and block transfers. A bitmap of the emulated display holds one
// palette index per pixel, its rows padded to an even number of bytes (the
// layout SetBitmapBits and GetBitmapBits exchange). Device-independent
// bitmaps come in 8-bit (palette indices or a colour table) and 24-bit
// rows (blue, green, red), each row padded to 4 bytes; 24-bit colours and
// colour-table entries are matched to the nearest entry of the system
// palette, realised entries included.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi_raster.h"
#include "platform/wm_state.h"

namespace {

constexpr int64_t k_max_bitmap_pixels = 64 * 1024 * 1024;

int bitmap_stride(int width) { return (width + 1) & ~1; }

PlatGdiObject* bitmap_of(HBITMAP bitmap)
{
    PlatGdiObject* o = gdi_object(bitmap);
    return (o && o->type == OBJ_BITMAP) ? o : nullptr;
}

BYTE* at(const GdiSurface& s, int x, int y)
{
    return s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.stride) + static_cast<size_t>(x);
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || bits_per_pixel != 8 ||
        static_cast<int64_t>(width) * height > k_max_bitmap_pixels)
        return nullptr;
    PlatGdiObject o;
    o.type = OBJ_BITMAP;
    o.bitmap_w = width;
    o.bitmap_h = height;
    o.bits.assign(static_cast<size_t>(bitmap_stride(width)) * static_cast<size_t>(height), 0);
    if (bits)
        memcpy(o.bits.data(), bits, o.bits.size());
    return gdi_new_object(std::move(o));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    if (!gdi_valid_dc(hdc))
        return nullptr;
    return CreateBitmap(width, height, 1, 8, nullptr);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits)
{
    PlatGdiObject* o = bitmap_of(bitmap);
    if (!o || !bits)
        return 0;
    size_t n = std::min<size_t>(bytes, o->bits.size());
    memcpy(o->bits.data(), bits, n);
    return static_cast<LONG>(n);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, void* bits)
{
    PlatGdiObject* o = bitmap_of(bitmap);
    if (!o || !bits || bytes < 0)
        return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(bytes), o->bits.size());
    memcpy(bits, o->bits.data(), n);
    return static_cast<LONG>(n);
}

// The source area is read in whole before anything is written, so a
// transfer within one surface is right even when the areas overlap. Source
// pixels outside the source surface leave their destination pixels alone.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop)
{
    if (!gdi_valid_dc(dest) || width < 0 || height < 0)
        return FALSE;
    bool needs_source = rop == SRCCOPY || rop == SRCINVERT;
    if (!needs_source && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY)
        return FALSE;
    GdiSurface d, s;
    if (needs_source && (!gdi_valid_dc(src) || !gdi_surface(src, &s)))
        return FALSE;
    if (!gdi_surface(dest, &d))
        return TRUE;
    // Only the destination pixels inside the clip are visited; the sums are
    // taken in 64 bits, so extents and corners far outside cannot overflow.
    int64_t x0 = std::max<int64_t>(int64_t{x} + d.ox, d.clip.left);
    int64_t x1 = std::min<int64_t>(int64_t{x} + width + d.ox, d.clip.right);
    int64_t y0 = std::max<int64_t>(int64_t{y} + d.oy, d.clip.top);
    int64_t y1 = std::min<int64_t>(int64_t{y} + height + d.oy, d.clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return TRUE;
    size_t cw = static_cast<size_t>(x1 - x0), ch = static_cast<size_t>(y1 - y0);
    // Source position of destination (dx, dy): the offset from the corner.
    int64_t shift_x = int64_t{src_x} + s.ox - x - d.ox, shift_y = int64_t{src_y} + s.oy - y - d.oy;
    // Copy the source block (index 256 marks "no source pixel").
    std::vector<int> block;
    if (needs_source) {
        block.assign(cw * ch, 256);
        for (size_t j = 0; j < ch; ++j) {
            int64_t sy = y0 + static_cast<int64_t>(j) + shift_y;
            if (sy < 0 || sy >= s.height)
                continue;
            for (size_t i = 0; i < cw; ++i) {
                int64_t sx = x0 + static_cast<int64_t>(i) + shift_x;
                if (sx >= 0 && sx < s.width)
                    block[j * cw + i] = *at(s, static_cast<int>(sx), static_cast<int>(sy));
            }
        }
    }
    PlatGdiObject* brush = gdi_object(dest->brush);
    for (size_t j = 0; j < ch; ++j) {
        int dy = static_cast<int>(y0 + static_cast<int64_t>(j));
        if (rop == PATCOPY) {
            gdi_brush_span(dest, d, brush, R2_COPYPEN, dy, static_cast<int>(x0), static_cast<int>(x1));
            continue;
        }
        for (size_t i = 0; i < cw; ++i) {
            BYTE* p = at(d, static_cast<int>(x0 + static_cast<int64_t>(i)), dy);
            int v = needs_source ? block[j * cw + i] : 0;
            switch (rop) {
            case SRCCOPY:
                if (v < 256)
                    *p = static_cast<BYTE>(v);
                break;
            case SRCINVERT:
                if (v < 256)
                    *p = static_cast<BYTE>(*p ^ v);
                break;
            case DSTINVERT: *p = static_cast<BYTE>(~*p); break;
            case BLACKNESS: *p = 1; break;
            default: *p = 2; break;  // WHITENESS
            }
        }
    }
    return TRUE;
}

namespace {

// The colour table of an 8-bit DIB, matched once: the index each value
// draws with and, for a table of colours, the colour itself (0 for none).
void match_colour_table(const BITMAPINFO* info, UINT colour_use, BYTE table[256], uint32_t rgb[256])
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int n = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 256)) : 256;
    for (int i = 0; i < 256; ++i) {
        rgb[i] = 0;
        if (i >= n) {
            table[i] = 1;
            continue;
        }
        if (colour_use == DIB_PAL_COLORS) {
            // The table holds 16-bit indices into the realised palette,
            // whose entries stand index for index in the system palette.
            WORD w = 0;
            memcpy(&w, reinterpret_cast<const BYTE*>(info->bmiColors) + 2 * i, sizeof w);
            table[i] = static_cast<BYTE>(std::min<WORD>(w, PLAT_PALETTE_SIZE - 1));
            continue;
        }
        const RGBQUAD& q = info->bmiColors[i];
        table[i] = static_cast<BYTE>(gdi_nearest_index(q.rgbRed, q.rgbGreen, q.rgbBlue, 0, PLAT_PALETTE_SIZE));
        rgb[i] = static_cast<uint32_t>(table[i]) << 24 | static_cast<uint32_t>(q.rgbRed) << 16 |
                 static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue;
    }
}

// Where a window's true colours go on a display of more than 8 bits; null
// for a palette display or a memory context (its bitmap holds indices only).
uint32_t* deep_layer(HDC hdc)
{
    if (gdi_display_depth() <= 8 || (hdc->kind != DcKind::window && hdc->kind != DcKind::client))
        return nullptr;
    WindowRecord* w = wm_find(hdc->hwnd);
    if (!w || w->pixels.empty())
        return nullptr;
    if (w->deep.size() != w->pixels.size())
        w->deep.assign(w->pixels.size(), 0);
    return w->deep.data();
}

}  // namespace

// Scan line s of the bits is the DIB's row s counted from its origin: the
// bottom row for a bottom-up DIB (positive height), the top row for a
// top-down one. The bits hold the scan lines start_scan .. start_scan +
// lines - 1. Destination row y + j shows the source row src_y + j counted
// from the top of the source rectangle, whose corner nearest the DIB's
// origin is (src_x, src_y) in the DIB's own orientation. Colours are drawn
// as the nearest palette entry and, on a deeper display, kept as they are.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int src_x, int src_y, UINT start_scan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT colour_use)
{
    if (!gdi_valid_dc(hdc) || !bits || !info)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    if ((bpp != 8 && bpp != 24) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || width > 65536 ||
        height > 65536)
        return 0;
    if (bpp == 24 && colour_use == DIB_PAL_INDICES)
        return 0;
    bool top_down = h.biHeight < 0;
    int64_t dib_h = top_down ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    size_t stride = ((static_cast<size_t>(h.biWidth) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    const BYTE* data = static_cast<const BYTE*>(bits);
    BYTE table[256];
    uint32_t table_rgb[256];
    if (bpp == 8 && colour_use != DIB_PAL_INDICES)
        match_colour_table(info, colour_use, table, table_rgb);
    GdiSurface s;
    if (!gdi_surface(hdc, &s))
        return static_cast<int>(lines);
    uint32_t* deep = deep_layer(hdc);
    uint32_t last_rgb = 0xFFFFFFFF;
    BYTE last_index = 0;
    // Only the rows and columns inside the clip are visited, in 64 bits.
    int64_t j0 = std::max<int64_t>(0, int64_t{s.clip.top} - y - s.oy);
    int64_t j1 = std::min<int64_t>(height, int64_t{s.clip.bottom} - y - s.oy);
    int64_t i0 = std::max<int64_t>(0, int64_t{s.clip.left} - x - s.ox);
    int64_t i1 = std::min<int64_t>(width, int64_t{s.clip.right} - x - s.ox);
    for (int64_t j = j0; j < j1; ++j) {
        int64_t scan = top_down ? int64_t{src_y} + j : int64_t{src_y} + height - 1 - j;
        if (scan < static_cast<int64_t>(start_scan) || scan >= static_cast<int64_t>(start_scan) + lines ||
            scan >= dib_h)
            continue;
        int dy = static_cast<int>(y + j + s.oy);
        const BYTE* row = data + static_cast<size_t>(scan - start_scan) * stride;
        for (int64_t i = i0; i < i1; ++i) {
            int64_t sx = int64_t{src_x} + i;
            if (sx < 0 || sx >= h.biWidth)
                continue;
            int dx = static_cast<int>(x + i + s.ox);
            BYTE index;
            uint32_t true_colour = 0;
            if (bpp == 8) {
                BYTE v = row[sx];
                index = colour_use == DIB_PAL_INDICES ? v : table[v];
                true_colour = colour_use == DIB_RGB_COLORS ? table_rgb[v] : 0;
            } else {
                // Neighbouring pixels often share their colour: match each new colour once.
                const BYTE* p = row + sx * 3;
                uint32_t rgb =
                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[0]);
                if (rgb != last_rgb) {
                    last_rgb = rgb;
                    last_index = static_cast<BYTE>(gdi_nearest_index(p[2], p[1], p[0], 0, PLAT_PALETTE_SIZE));
                }
                index = last_index;
                true_colour = static_cast<uint32_t>(index) << 24 | rgb;
            }
            *at(s, dx, dy) = index;
            if (deep)
                deep[static_cast<size_t>(dy) * static_cast<size_t>(s.stride) + static_cast<size_t>(dx)] = true_colour;
        }
    }
    return static_cast<int>(lines);
}
