// The look of the non-client areas, and the composed desktop.
//
// Every window draws into an 8-bit index buffer of its outer size; the layer
// paints the non-client parts of that buffer itself with reserved colours:
//   border lines black (1), frame and menu bar grey (0), caption navy (6)
//   while active and dark grey (9) otherwise, close box grey with a black
//   edge and cross. The title is written in the caption with the system
//   font (UTF-8, through the font engine), white while active and light grey
//   otherwise, 4 pixels from the caption's left end, centred in its height
//   and cut off before the close box.
// The desktop is composed back to front from the buffers, over teal (8);
// on a display of more than 8 bits, with the windows' true colours.
#include <algorithm>

#include "platform/presenter.h"
#include "platform/ctl_state.h"
#include "platform/gdi_state.h"

namespace {

constexpr BYTE k_grey = 0, k_black = 1, k_navy = 6, k_teal = 8, k_dark_grey = 9;

void fill(WindowRecord* w, int x0, int y0, int x1, int y1, BYTE index)
{
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, ww);
    y1 = std::min(y1, wh);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            w->pixels[static_cast<size_t>(y) * static_cast<size_t>(ww) + static_cast<size_t>(x)] = index;
}

void frame(WindowRecord* w, RECT r, BYTE index)
{
    fill(w, r.left, r.top, r.right, r.top + 1, index);
    fill(w, r.left, r.bottom - 1, r.right, r.bottom, index);
    fill(w, r.left, r.top, r.left + 1, r.bottom, index);
    fill(w, r.right - 1, r.top, r.right, r.bottom, index);
}

// With deep_out, the window's true colours go along with its indices (0
// where it has none).
void blit(const WindowRecord* w, RECT at, RECT clip, std::vector<BYTE>& out, std::vector<uint32_t>* deep_out, int dw)
{
    int ww = at.right - at.left;
    const bool deep = deep_out && w->deep.size() == w->pixels.size();
    for (int y = std::max(at.top, clip.top); y < std::min(at.bottom, clip.bottom); ++y)
        for (int x = std::max(at.left, clip.left); x < std::min(at.right, clip.right); ++x) {
            size_t to = static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x);
            size_t from = static_cast<size_t>(y - at.top) * static_cast<size_t>(ww) + static_cast<size_t>(x - at.left);
            out[to] = w->pixels[from];
            if (deep_out)
                (*deep_out)[to] = deep ? w->deep[from] : 0;
        }
}

// The title in the caption band [x0, x1) x [y0, y1), clipped to it.
void caption_text(WindowRecord* w, int x0, int y0, int x1, int y1, bool active)
{
    if (w->title.empty() || x1 - x0 <= 4)
        return;
    HDC dc = GetWindowDC(w->handle);
    if (!dc)
        return;
    HRGN clip = CreateRectRgn(x0, y0, x1, y1);
    SelectClipRgn(dc, clip);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetTextColor(dc, active ? RGB(255, 255, 255) : RGB(192, 192, 192));
    int y = y0 + (y1 - y0 - static_cast<int>(tm.tmHeight)) / 2;
    TextOutA(dc, x0 + 4, y, w->title.data(), static_cast<int>(w->title.size()));
    SelectObject(dc, old_font);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    ReleaseDC(w->handle, dc);
}

void compose_tree(const WindowRecord* w, RECT clip, std::vector<BYTE>& out, std::vector<uint32_t>* deep_out, int dw)
{
    RECT at = wm_window_on_desktop(w);
    blit(w, at, clip, out, deep_out, dw);
    RECT c = wm_client_on_desktop(w);
    RECT inner{std::max(clip.left, c.left), std::max(clip.top, c.top), std::min(clip.right, c.right),
               std::min(clip.bottom, c.bottom)};
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        const WindowRecord* k = wm_find(*it);
        if (k && k->visible)
            compose_tree(k, inner, out, deep_out, dw);
    }
}

}  // namespace

void wm_paint_nonclient(WindowRecord* w)
{
    if (!w || w->pixels.empty())
        return;
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    RECT c = wm_client_in_window(w);
    // Everything outside the client area is repainted.
    fill(w, 0, 0, ww, c.top, k_grey);
    fill(w, 0, c.bottom, ww, wh, k_grey);
    fill(w, 0, c.top, c.left, c.bottom, k_grey);
    fill(w, c.right, c.top, ww, c.bottom, k_grey);
    if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))
        frame(w, RECT{0, 0, ww, wh}, k_black);
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int by = (w->style & WS_THICKFRAME) ? PLAT_CY_FRAME : PLAT_CY_BORDER;
        int bx = (w->style & WS_THICKFRAME) ? PLAT_CX_FRAME : PLAT_CX_BORDER;
        bool active = wm_desktop().active == w->handle;
        fill(w, bx, by, ww - bx, by + PLAT_CY_CAPTION - 1, active ? k_navy : k_dark_grey);
        RECT box = wm_close_box(w);
        int text_end = box.right > box.left ? box.left - 2 : ww - bx;
        caption_text(w, bx, by, text_end, by + PLAT_CY_CAPTION - 1, active);
        if (box.right > box.left) {
            fill(w, box.left, box.top, box.right, box.bottom, k_grey);
            frame(w, box, k_black);
            int n = std::min(box.right - box.left, box.bottom - box.top) - 8;
            for (int i = 0; i < n; ++i) {
                int x = box.left + 4 + (box.right - box.left - n - 8) / 2 + i;
                fill(w, x, box.top + 4 + i, x + 1, box.top + 5 + i, k_black);
                fill(w, x, box.top + 3 + n - i, x + 1, box.top + 4 + n - i, k_black);
            }
        }
    }
    menu_paint_bar(w);
}

namespace {

void compose(std::vector<BYTE>& indices, std::vector<uint32_t>* deep, int* width, int* height)
{
    const Desktop& d = wm_desktop();
    *width = d.width;
    *height = d.height;
    indices.assign(static_cast<size_t>(d.width) * static_cast<size_t>(d.height), k_teal);
    if (deep)
        deep->assign(indices.size(), 0);
    RECT all{0, 0, d.width, d.height};
    for (auto it = d.zorder.rbegin(); it != d.zorder.rend(); ++it) {
        const WindowRecord* w = wm_find(*it);
        if (w && w->visible)
            compose_tree(w, all, indices, deep, d.width);
    }
}

// Indices and true colours as the colours shown: a true colour where the
// index drawn with it is still there, else the system palette's colour.
void shown_colours(const std::vector<BYTE>& indices, const std::vector<uint32_t>* deep, std::vector<uint32_t>& rgb)
{
    const PALETTEENTRY* pal = gdi_system_palette();
    rgb.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        BYTE k = indices[i];
        uint32_t t = deep ? (*deep)[i] : 0;
        rgb[i] = t && (t >> 24) == k ? (t & 0xFFFFFF)
                                     : static_cast<uint32_t>(pal[k].peRed) << 16 |
                                           static_cast<uint32_t>(pal[k].peGreen) << 8 | pal[k].peBlue;
    }
}

}  // namespace

void plat_compose_desktop(std::vector<BYTE>& indices, int* width, int* height)
{
    compose(indices, nullptr, width, height);
}

void plat_compose_desktop_rgb(std::vector<uint32_t>& rgb, int* width, int* height)
{
    std::vector<BYTE> indices;
    std::vector<uint32_t> deep;
    compose(indices, &deep, width, height);
    shown_colours(indices, &deep, rgb);
}

int plat_window_rgb(HWND hwnd, std::vector<uint32_t>& rgb, int* width, int* height)
{
    const WindowRecord* w = wm_find(hwnd);
    if (!w)
        return 0;
    *width = w->rect.right - w->rect.left;
    *height = w->rect.bottom - w->rect.top;
    shown_colours(w->pixels, w->deep.size() == w->pixels.size() ? &w->deep : nullptr, rgb);
    return 1;
}

int plat_window_indices(HWND hwnd, std::vector<BYTE>& indices, int* width, int* height)
{
    const WindowRecord* w = wm_find(hwnd);
    if (!w)
        return 0;
    *width = w->rect.right - w->rect.left;
    *height = w->rect.bottom - w->rect.top;
    indices = w->pixels;
    return 1;
}

BYTE* plat_window_buffer(HWND hwnd, int* width, int* height)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return nullptr;
    *width = w->rect.right - w->rect.left;
    *height = w->rect.bottom - w->rect.top;
    return w->pixels.data();
}
