// The single-line "edit" control: a text with a caret; printable characters
// are inserted at the caret, Backspace and Delete remove one character,
// Left, Right, Home and End move the caret. Texts are UTF-8: the caret never
// stands inside a character and WM_GETTEXT never cuts one in two. Enter, Tab
// and Escape do nothing here; a program that wants them subclasses the
// control through GWL_WNDPROC and passes the rest on with CallWindowProcA.
// After WM_SETTEXT the caret stands at the end of the text.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/ctl_state.h"

namespace {

constexpr size_t k_edit_limit = 30000;  // bytes a control holds at most
constexpr int k_char_width = 7;         // caret steps until the font engine measures text

struct EditState {
    std::string text;
    size_t caret = 0;  // byte offset, always at a character boundary
    HFONT font = nullptr;
};

std::unordered_map<HWND, EditState>& edits()
{
    static std::unordered_map<HWND, EditState> map;
    return map;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t prev_boundary(const std::string& s, size_t i)
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && continuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}

size_t next_boundary(const std::string& s, size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && continuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

size_t char_count(const std::string& s, size_t end)
{
    size_t n = 0;
    for (size_t i = 0; i < end && i < s.size(); ++i)
        if (!continuation(static_cast<unsigned char>(s[i])))
            ++n;
    return n;
}

// A text cut to what the control holds, before a character that would not
// fit whole.
std::string limited(const char* s)
{
    std::string t(s, strnlen(s, k_edit_limit + 4));
    t.resize(ctl_utf8_prefix(t, k_edit_limit));
    return t;
}

// The width of the first `bytes` bytes in the control's font (7 pixels a
// character when nothing can measure).
int width_of(HWND hwnd, const EditState& e, size_t bytes)
{
    int measured = ctl_text_width(hwnd, e.text.c_str(), static_cast<int>(bytes), e.font);
    return measured >= 0 ? measured : static_cast<int>(char_count(e.text, bytes)) * k_char_width;
}

// The text from the left margin; when the caret would stand beyond the right
// edge the text is shifted left so that it stays in sight.
void paint(HWND hwnd, EditState& e)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return;
    RECT c = wm_client_in_window(w);
    BYTE back = w->enabled ? CTL_WHITE : CTL_GREY;
    ctl_fill(w, c.left, c.top, c.right, c.bottom, back);
    int room = std::max(1, static_cast<int>(c.right - c.left) - 5);
    int caret_px = width_of(hwnd, e, e.caret);
    int shift = std::max(0, caret_px - room);
    ctl_text(hwnd, c.left + 2 - shift, c.top + 1, e.text.c_str(), w->enabled ? RGB(0, 0, 0) : RGB(128, 128, 128),
             e.font);
    ctl_fill(w, 0, 0, c.left + 2, w->rect.bottom - w->rect.top, back);  // what was shifted out on the left
    if (w->style & WS_BORDER)
        ctl_frame(w, 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, CTL_BLACK);
    if (wm_desktop().focus == hwnd) {
        int x = c.left + 2 + caret_px - shift;
        ctl_fill(w, x, c.top + 2, x + 1, c.bottom - 2, CTL_BLACK);
    }
}

void changed(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

}  // namespace

LRESULT ctl_edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        EditState e;
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        if (cs && cs->lpszName)
            e.text = limited(cs->lpszName);
        e.caret = e.text.size();
        edits()[hwnd] = std::move(e);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    auto it = edits().find(hwnd);
    if (it == edits().end())
        return DefWindowProcA(hwnd, msg, wp, lp);
    EditState& e = it->second;
    switch (msg) {
    case WM_NCDESTROY: edits().erase(it); return 0;
    case WM_SETTEXT: {
        const char* s = lp ? reinterpret_cast<const char*>(lp) : "";
        e.text = limited(s);
        e.caret = e.text.size();
        if (WindowRecord* w = wm_find(hwnd))
            w->title = e.text;
        changed(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0)
            return 0;
        size_t n = ctl_utf8_prefix(e.text, static_cast<size_t>(wp) - 1);
        memcpy(buf, e.text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.text.size());
    case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wp);
        if (lp)
            changed(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e.font);
    case WM_CHAR: {
        unsigned ch = static_cast<unsigned>(wp);
        if (ch == VK_BACK) {
            if (e.caret > 0) {
                size_t p = prev_boundary(e.text, e.caret);
                e.text.erase(p, e.caret - p);
                e.caret = p;
                changed(hwnd);
            }
        } else if ((ch >= 0x20 && ch != 0x7F && ch <= 0xFF) && e.text.size() < k_edit_limit) {
            e.text.insert(e.caret, 1, static_cast<char>(ch));
            ++e.caret;
            changed(hwnd);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (static_cast<int>(wp)) {
        case VK_LEFT: e.caret = prev_boundary(e.text, e.caret); break;
        case VK_RIGHT: e.caret = next_boundary(e.text, e.caret); break;
        case VK_HOME: e.caret = 0; break;
        case VK_END: e.caret = e.text.size(); break;
        case VK_DELETE:
            if (e.caret < e.text.size())
                e.text.erase(e.caret, next_boundary(e.text, e.caret) - e.caret);
            break;
        default: return 0;
        }
        changed(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        changed(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: changed(hwnd); return 0;
    case WM_PAINT: paint(hwnd, e); return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}
