// Blocks of 8-bit colour indices into and out of windows, rows of true
// colour through device-independent bitmaps, and picture output.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "tovak/tdraw_dc.h"
#include "tovak/twin_init.h"

namespace {

constexpr int k_band_pixels = 60000;

int even(int w) { return (w + 1) & ~1; }

// One block through a compatible bitmap (rows padded to even bytes) and BitBlt.
void blit_block(HDC dc, int x, int y, int width, int height, const uint8_t* bytes)
{
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, width, height);
    if (mem && bm) {
        std::vector<uint8_t> padded(static_cast<size_t>(even(width)) * static_cast<size_t>(height), 0);
        for (int r = 0; r < height; ++r)
            memcpy(&padded[static_cast<size_t>(r) * static_cast<size_t>(even(width))],
                   bytes + static_cast<size_t>(r) * static_cast<size_t>(width), static_cast<size_t>(width));
        SetBitmapBits(bm, static_cast<DWORD>(padded.size()), padded.data());
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(dc, x, y, width, height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    if (mem)
        DeleteDC(mem);
    if (bm)
        DeleteObject(bm);
}

void read_block(HDC dc, int x, int y, int width, int height, uint8_t* bytes)
{
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, width, height);
    if (mem && bm) {
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
        SelectObject(mem, old);
        std::vector<uint8_t> padded(static_cast<size_t>(even(width)) * static_cast<size_t>(height), 0);
        GetBitmapBits(bm, static_cast<LONG>(padded.size()), padded.data());
        for (int r = 0; r < height; ++r)
            memcpy(bytes + static_cast<size_t>(r) * static_cast<size_t>(width),
                   &padded[static_cast<size_t>(r) * static_cast<size_t>(even(width))], static_cast<size_t>(width));
    }
    if (mem)
        DeleteDC(mem);
    if (bm)
        DeleteObject(bm);
}

bool sane_size(int width, int height)
{
    return width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (int64_t{1} << 28);
}

}  // namespace

// A block of more than 60000 pixels goes out in bands of 60000 / width rows.
void tdraw_put_bytes(TwinWindow* window, int x, int y, int width, int height, const uint8_t* bytes)
{
    if (!bytes || !sane_size(width, height) || !window || !window->data || !window->open ||
        !tdraw_meets_clip(window, x, y, x + width - 1, y + height - 1))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    int band = static_cast<int64_t>(width) * height > k_band_pixels ? std::max(k_band_pixels / width, 1) : height;
    for (int r = 0; r < height; r += band)
        blit_block(c.dc, x, y + r, width, std::min(band, height - r),
                   bytes + static_cast<size_t>(r) * static_cast<size_t>(width));
    tdraw_end(&c);
}

// Only on palette displays; one bitmap for an even width on Windows NT,
// otherwise row by row through a bitmap of one row.
void tdraw_put_bytes_rect(TwinWindow* window, int x0, int y0, int x1, int y1, const uint8_t* bytes)
{
    int width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (!bytes || !sane_size(width, height) || twin_lib.depth > 8 || !window || !window->data || !window->open ||
        !tdraw_meets_clip(window, x0, y0, x1, y1))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    if (twin_lib.is_nt && width % 2 == 0)
        blit_block(c.dc, x0, y0, width, height, bytes);
    else
        for (int r = 0; r < height; ++r)
            blit_block(c.dc, x0, y0 + r, width, 1, bytes + static_cast<size_t>(r) * static_cast<size_t>(width));
    tdraw_end(&c);
}

void tdraw_get_bytes(TwinWindow* window, int x0, int y0, int x1, int y1, uint8_t* bytes)
{
    int width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (!bytes || !sane_size(width, height))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    read_block(c.dc, x0, y0, width, height, bytes);
    tdraw_end(&c);
}

// Reads a window area into indices: an area of 64001 pixels or more in
// bands of 60000 / width rows, a smaller one in one piece.
void tdraw_put_rgb(TwinWindow* window, int x0, int y0, int x1, int y1, uint8_t* bytes)
{
    int width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (twin_lib.depth > 8 || !bytes || !sane_size(width, height))
        return;
    if (static_cast<int64_t>(width) * height < 64001) {
        tdraw_get_bytes(window, x0, y0, x1, y1, bytes);
        return;
    }
    int band = std::max(k_band_pixels / width, 1);
    for (int r = 0; r < height; r += band) {
        int rows = std::min(band, height - r);
        tdraw_get_bytes(window, x0, y0 + r, x1, y0 + r + rows - 1,
                        bytes + static_cast<size_t>(r) * static_cast<size_t>(width));
    }
}

// Each row of the rectangle goes out as a 24-bit DIB of one row, packed as
// blue, green, red from the colour arrays, which hold the rows one after
// the other.
void tdraw_put_rgb_dib(TwinWindow* window, int x0, int y0, int x1, int y1, const uint8_t* red, const uint8_t* green,
                       const uint8_t* blue)
{
    int width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (!twin_lib.dib_to_device || !red || !green || !blue || !sane_size(width, height) || !window || !window->data ||
        !window->open || !tdraw_meets_clip(window, x0, y0, x1, y1))
        return;
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> row((static_cast<size_t>(width) * 3 + 3) & ~size_t{3}, 0);
    for (int r = 0; r < height; ++r) {
        size_t at = static_cast<size_t>(r) * static_cast<size_t>(width);
        for (int i = 0; i < width; ++i) {
            row[static_cast<size_t>(i) * 3] = blue[at + static_cast<size_t>(i)];
            row[static_cast<size_t>(i) * 3 + 1] = green[at + static_cast<size_t>(i)];
            row[static_cast<size_t>(i) * 3 + 2] = red[at + static_cast<size_t>(i)];
        }
        SetDIBitsToDevice(c.dc, x0, y0 + r, static_cast<DWORD>(width), 1, 0, 0, 0, 1, row.data(), &info,
                          DIB_RGB_COLORS);
    }
    tdraw_end(&c);
}

TwinDibOutput* tdraw_dib_open(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (!window || !window->data || !window->open || !tdraw_meets_clip(window, x0, y0, x1, y1) ||
        !sane_size(x1 - x0 + 1, y1 - y0 + 1))
        return nullptr;
    auto* out = static_cast<TwinDibOutput*>(calloc(1, sizeof(TwinDibOutput)));
    auto* info = static_cast<BITMAPINFO*>(calloc(1, sizeof(BITMAPINFO)));
    if (!out || !info) {
        free(out);
        free(info);
        return nullptr;
    }
    out->window = window;
    out->x0 = x0;
    out->y0 = y0;
    out->x1 = x1;
    out->y1 = y1;
    out->width = x1 - x0 + 1;
    out->height = y1 - y0 + 1;
    out->mode = 1;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = 40;
    h.biWidth = out->width;
    h.biHeight = out->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(twin_lib.depth);
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = 100;
    h.biYPelsPerMeter = 100;
    out->header = &info->bmiHeader;
    return out;
}

// Only 8-bit pictures (kind 1): one call over the whole rectangle, the
// pixel values indices into the realised palette. The call reads the
// rectangle's rows from the pixel block, so a picture smaller than the
// rectangle is not drawn.
void tdraw_dib_put(TwinDibOutput* output, const TwinDibPicture* picture)
{
    if (!output || !picture || picture->kind != 1 || !picture->pixels || picture->width < output->width ||
        picture->height < output->height)
        return;
    // The picture's rows are padded to 4 bytes at its own width; the output
    // takes rows padded at the rectangle's width. A wider picture gives its
    // first columns through a copy, so its rows are not read out of step.
    const size_t picture_stride = (static_cast<size_t>(picture->width) + 3) & ~size_t{3};
    const size_t output_stride = (static_cast<size_t>(output->width) + 3) & ~size_t{3};
    const uint8_t* pixels = picture->pixels;
    std::vector<uint8_t> rows;
    if (picture_stride != output_stride) {
        try {
            rows.resize(output_stride * static_cast<size_t>(output->height));
        } catch (const std::bad_alloc&) {
            return;  // without memory for the copy nothing is drawn
        }
        for (int y = 0; y < output->height; y++)
            memcpy(&rows[output_stride * y], picture->pixels + picture_stride * y, static_cast<size_t>(output->width));
        pixels = rows.data();
    }
    TdrawContext c;
    if (!tdraw_begin(output->window, &c))
        return;
    SetDIBitsToDevice(c.dc, output->x0, output->y0, static_cast<DWORD>(output->width),
                      static_cast<DWORD>(output->height), 0, 0, 0, static_cast<UINT>(output->height), pixels,
                      reinterpret_cast<const BITMAPINFO*>(output->header), DIB_PAL_INDICES);
    tdraw_end(&c);
}

void tdraw_dib_close(TwinDibOutput* output)
{
    if (!output)
        return;
    free(output->header);
    free(output);
}
