// The window classes the layer brings along, and the pixel helpers its
// controls draw with.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/ctl_state.h"

const WindowClass* ctl_system_class(LPCSTR name)
{
    static const WindowClass classes[] = {
        {"edit", CS_HREDRAW | CS_VREDRAW, ctl_edit_proc, 0, nullptr, nullptr, nullptr, nullptr},
        {"scrollbar", CS_HREDRAW | CS_VREDRAW, ctl_scroll_proc, 0, nullptr, nullptr, nullptr, nullptr},
        {"#32768", CS_SAVEBITS, ctl_menu_popup_proc, 0, nullptr, nullptr, nullptr, nullptr},
        {"#filedlg", 0, ctl_filedlg_proc, 0, nullptr, nullptr, nullptr, nullptr},
        {"#msgbox", 0, ctl_msgbox_proc, 0, nullptr, nullptr, nullptr, nullptr},
    };
    if (!name)
        return nullptr;
    for (const WindowClass& c : classes)
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

void ctl_fill(WindowRecord* w, int x0, int y0, int x1, int y1, BYTE index)
{
    if (!w)
        return;
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    if (w->pixels.size() < static_cast<size_t>(ww) * static_cast<size_t>(wh))
        return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, ww);
    y1 = std::min(y1, wh);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            w->pixels[static_cast<size_t>(y) * static_cast<size_t>(ww) + static_cast<size_t>(x)] = index;
}

void ctl_frame(WindowRecord* w, int x0, int y0, int x1, int y1, BYTE index)
{
    ctl_fill(w, x0, y0, x1, y0 + 1, index);
    ctl_fill(w, x0, y1 - 1, x1, y1, index);
    ctl_fill(w, x0, y0, x0 + 1, y1, index);
    ctl_fill(w, x1 - 1, y0, x1, y1, index);
}

// Raised: white top and left, dark grey bottom and right; sunk the other way.
void ctl_frame_3d(WindowRecord* w, int x0, int y0, int x1, int y1, bool sunk)
{
    BYTE light = sunk ? CTL_DARK_GREY : CTL_WHITE, dark = sunk ? CTL_WHITE : CTL_DARK_GREY;
    ctl_fill(w, x0, y0, x1, y0 + 1, light);
    ctl_fill(w, x0, y0, x0 + 1, y1, light);
    ctl_fill(w, x0, y1 - 1, x1, y1, dark);
    ctl_fill(w, x1 - 1, y0, x1, y1, dark);
}

// Texts of the controls, through the window's own device context: (x, y) is
// the top-left corner in window coordinates; the font is the given one or
// the DC's default. Widths are measured the same way; -1 when no DC is had.
void ctl_text(HWND hwnd, int x, int y, const char* text, COLORREF colour, HFONT font)
{
    if (!text || !*text)
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

int ctl_text_width(HWND hwnd, const char* text, int length, HFONT font)
{
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return -1;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{0, 0};
    BOOL ok = GetTextExtentPoint32A(dc, text ? text : "", text ? length : 0, &size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return ok ? static_cast<int>(size.cx) : -1;
}

size_t ctl_utf8_prefix(const std::string& text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}
