// Text in windows, text sizes and the program font.
#include <cstring>

#include "tovak/tdraw_dc.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_text.h"

namespace {

constexpr size_t k_text_max = 499;  // bytes drawn by one tdraw_text

// The extent of a text on a context with the given font selected.
void extent(HDC dc, HFONT font, const char* text, int* width, int* height)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    POINT p{0, tm.tmHeight};
    LPtoDP(dc, &p, 1);
    *width = size.cx;
    *height = p.y;
    if (old)
        SelectObject(dc, old);
}

}  // namespace

// The program font: made with the given height, width 0, weight 400 and the
// face name (at most 32 characters); its metrics come from a display context.
int tdraw_set_font(const char* face, int height)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    twin_copy_text(lf.lfFaceName, sizeof lf.lfFaceName, face ? face : "");
    HFONT font = CreateFontIndirectA(&lf);
    if (!font)
        return 0;
    if (twin_lib.program_font)
        DeleteObject(twin_lib.program_font);
    twin_lib.program_font = font;
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &twin_lib.program_metrics);
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    return 1;
}

int tdraw_font_width(TwinWindow* window)
{
    if (!window || !window->data || !window->data->metrics_set)
        return 10;
    return window->data->metrics.tmMaxCharWidth;
}

int tdraw_font_height(TwinWindow* window)
{
    if (!window || !window->data || !window->data->metrics_set)
        return 10;
    return window->data->metrics.tmHeight;
}

// Transparent text on its baseline; nothing in complement mode. The white
// index takes 0xFFFFFF, every other index (a free entry set to pure white
// too) the colour reference of its index, so that it follows its entry.
void tdraw_text(TwinWindow* window, const char* text, int x, int y)
{
    if (!window || !window->data || !window->open || !text || window->data->draw_mode == TDRAW_MODE_COMPLEMENT)
        return;
    char buf[k_text_max + 1];
    twin_copy_text(buf, sizeof buf, text);
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    TwinWindowData* d = window->data;
    HGDIOBJ old_font = d->font ? SelectObject(c.dc, d->font) : nullptr;
    int white = window->screen ? window->screen->display.white : twin_colour_white;
    SetTextColor(c.dc, d->colour == white ? 0xFFFFFF : tdraw_colour_ref(window, d->colour));
    SetTextAlign(c.dc, TA_BASELINE);
    TextOutA(c.dc, x, y, buf, static_cast<int>(strlen(buf)));
    if (old_font)
        SelectObject(c.dc, old_font);
    tdraw_end(&c);
}

void tdraw_text_size(TwinWindow* window, const char* text, int* width, int* height)
{
    if (!width || !height)
        return;
    if (!text)
        text = "";
    TwinWindow* w = window && window->open ? window : twin_first_open_window(window);
    if (!w || !w->data || !w->data->hwnd) {
        tdraw_text_size_screen(text, width, height);
        return;
    }
    HDC dc = GetWindowDC(w->data->hwnd);
    if (!dc) {
        tdraw_text_size_screen(text, width, height);
        return;
    }
    extent(dc, w->data->font ? w->data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), text, width, height);
    ReleaseDC(w->data->hwnd, dc);
}

int tdraw_text_descent(TwinWindow* window)
{
    TwinWindow* w = window && window->open ? window : twin_first_open_window(window);
    HFONT font = nullptr;
    HDC dc = nullptr;
    if (w && w->data && w->data->hwnd && (dc = GetWindowDC(w->data->hwnd)) != nullptr) {
        font = w->data->font ? w->data->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    } else if (twin_lib.program_font) {
        dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        font = twin_lib.program_font;
        w = nullptr;
    } else {
        return twin_lib.display_metrics_read ? twin_lib.display_metrics.tmDescent : 0;
    }
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (old)
        SelectObject(dc, old);
    if (w)
        ReleaseDC(w->data->hwnd, dc);
    else
        DeleteDC(dc);
    return tm.tmDescent > 0 ? tm.tmDescent : 0;
}

// Without a window: the program font's widths and height; otherwise the
// display font's average width per character and its height (10 and 10
// before the display font has been read).
void tdraw_text_size_screen(const char* text, int* width, int* height)
{
    if (!width || !height)
        return;
    if (!text)
        text = "";
    if (twin_lib.program_font) {
        HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        extent(dc, twin_lib.program_font, text, width, height);
        DeleteDC(dc);
        return;
    }
    int per_char = twin_lib.display_metrics_read ? twin_lib.display_metrics.tmAveCharWidth : 10;
    *width = per_char * static_cast<int>(twin_text_chars(text));
    *height = twin_lib.display_metrics_read ? twin_lib.display_metrics.tmHeight : 10;
}

int tdraw_rect_contains(int x, int y, const RECT* rect)
{
    return rect && x > rect->left && x < rect->right && y > rect->top && y < rect->bottom;
}

int tdraw_caption_text_width(const char* text)
{
    if (!text || !*text)
        return 0;
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return 0;
    int w = 0, h = 0;
    extent(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), text, &w, &h);
    DeleteDC(dc);
    return w;
}
