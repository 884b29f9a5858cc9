// The "scrollbar" control (SBS_HORZ or SBS_VERT). Its length is split into
// an arrow box at each end (as long as the bar is thick, with an arrow in
// it), the thumb (as long as an arrow box) and the track between. A press on an arrow sends
// SB_LINEUP or SB_LINEDOWN, on the track before or after the thumb SB_PAGEUP
// or SB_PAGEDOWN; the release then sends SB_ENDSCROLL. Dragging the thumb
// sends SB_THUMBTRACK with the position under the mouse at each move, and on
// release SB_THUMBPOSITION and SB_ENDSCROLL. Codes go to the parent as
// WM_HSCROLL or WM_VSCROLL with the code in the low word of wParam, the
// position in the high word and the control as lParam. The control never
// moves its thumb by itself: the program answers with SetScrollPos.
#include <algorithm>
#include <unordered_map>

#include "platform/ctl_state.h"

namespace {

struct ScrollState {
    int min = 0, max = 100, pos = 0;
    bool pressed = false;   // the button is down on the control
    bool dragging = false;  // ... on the thumb
    int drag_offset = 0;    // from the thumb's start to the press point
    int drag_pos = 0;
};

std::unordered_map<HWND, ScrollState>& bars()
{
    static std::unordered_map<HWND, ScrollState> map;
    return map;
}

struct Layout {
    bool vertical;
    int length;          // along the bar
    int thickness;       // across it
    int arrow;           // arrow box and thumb length
    int track0, track1;  // the track, between the arrows
    int thumb0;          // start of the thumb
};

Layout layout(const WindowRecord* w, const ScrollState& s)
{
    Layout l{};
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    l.vertical = (w->style & SBS_VERT) != 0;
    l.length = l.vertical ? wh : ww;
    l.thickness = l.vertical ? ww : wh;
    l.arrow = std::max(1, std::min(l.thickness, l.length / 3));
    l.track0 = l.arrow;
    l.track1 = l.length - l.arrow;
    int room = std::max(0, l.track1 - l.track0 - l.arrow);
    int span = s.max - s.min;
    l.thumb0 = l.track0 + (span > 0 ? static_cast<int>(static_cast<long long>(s.pos - s.min) * room / span) : 0);
    return l;
}

int pos_at(const Layout& l, const ScrollState& s, int thumb_start)
{
    int room = std::max(1, l.track1 - l.track0 - l.arrow);
    int t = std::clamp(thumb_start - l.track0, 0, room);
    return s.min + static_cast<int>((static_cast<long long>(t) * (s.max - s.min) + room / 2) / room);
}

void notify(HWND hwnd, int code, int pos)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !w->parent)
        return;
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WPARAM wp = (static_cast<WPARAM>(static_cast<WORD>(pos)) << 16) | static_cast<WORD>(code);
    SendMessageA(w->parent, msg, wp, reinterpret_cast<LPARAM>(hwnd));
}

void paint(HWND hwnd, const ScrollState& s)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return;
    Layout l = layout(w, s);
    auto box = [&](int a0, int a1, BYTE fill, bool frame) {
        int x0 = l.vertical ? 0 : a0, x1 = l.vertical ? l.thickness : a1;
        int y0 = l.vertical ? a0 : 0, y1 = l.vertical ? a1 : l.thickness;
        ctl_fill(w, x0, y0, x1, y1, fill);
        if (frame)
            ctl_frame_3d(w, x0, y0, x1, y1, false);
    };
    box(0, l.length, w->enabled ? CTL_WHITE : CTL_GREY, false);
    box(0, l.arrow, CTL_GREY, true);
    box(l.track1, l.length, CTL_GREY, true);
    // An arrow in each arrow box, pointing the way it scrolls: a triangle
    // whose rows (across the bar) grow by one pixel on each side.
    auto arrow = [&](int a0, bool towards_start) {
        int size = std::min(l.arrow, l.thickness);
        int half = std::max(1, size / 4);
        int centre_along = a0 + l.arrow / 2, centre_across = l.thickness / 2;
        BYTE ink = w->enabled ? CTL_BLACK : CTL_DARK_GREY;
        for (int row = 0; row <= half; row++) {
            int along = towards_start ? centre_along - half / 2 + row : centre_along + half / 2 - row;
            int c0 = centre_across - row, c1 = centre_across + row + 1;
            if (l.vertical)
                ctl_fill(w, c0, along, c1, along + 1, ink);
            else
                ctl_fill(w, along, c0, along + 1, c1, ink);
        }
    };
    if (l.arrow >= 5) {
        arrow(0, true);
        arrow(l.track1, false);
    }
    if (w->enabled && l.track1 - l.track0 >= l.arrow)
        box(l.thumb0, l.thumb0 + l.arrow, CTL_GREY, true);
}

}  // namespace

LRESULT ctl_scroll_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        bars()[hwnd] = ScrollState{};
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    auto it = bars().find(hwnd);
    WindowRecord* w = wm_find(hwnd);
    if (it == bars().end() || !w)
        return DefWindowProcA(hwnd, msg, wp, lp);
    ScrollState& s = it->second;
    switch (msg) {
    case WM_NCDESTROY: bars().erase(it); return 0;
    case WM_LBUTTONDOWN: {
        Layout l = layout(w, s);
        int at = l.vertical ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
        SetCapture(hwnd);  // the window losing the mouse hears of it first
        if (bars().find(hwnd) == bars().end())
            return 0;
        s.pressed = true;
        if (at < l.track0) {
            notify(hwnd, SB_LINEUP, s.pos);
        } else if (at >= l.track1) {
            notify(hwnd, SB_LINEDOWN, s.pos);
        } else if (at < l.thumb0) {
            notify(hwnd, SB_PAGEUP, s.pos);
        } else if (at >= l.thumb0 + l.arrow) {
            notify(hwnd, SB_PAGEDOWN, s.pos);
        } else {
            s.dragging = true;
            s.drag_offset = at - l.thumb0;
            s.drag_pos = s.pos;
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging) {
            Layout l = layout(w, s);
            int at = l.vertical ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
            s.drag_pos = pos_at(l, s, at - s.drag_offset);
            notify(hwnd, SB_THUMBTRACK, s.drag_pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (!s.pressed)
            return 0;
        s.pressed = false;
        if (s.dragging) {
            s.dragging = false;
            notify(hwnd, SB_THUMBPOSITION, s.drag_pos);
            if (bars().find(hwnd) == bars().end())
                return 0;  // the program destroyed the bar meanwhile
        }
        if (GetCapture() == hwnd)
            ReleaseCapture();
        it = bars().find(hwnd);
        if (it != bars().end())
            notify(hwnd, SB_ENDSCROLL, it->second.pos);
        return 0;
    case WM_CAPTURECHANGED: s.pressed = s.dragging = false; return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: paint(hwnd, s); return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

namespace {

ScrollState* bar_of(HWND hwnd, int bar)
{
    if (bar != SB_CTL)
        return nullptr;
    auto it = bars().find(hwnd);
    return it == bars().end() ? nullptr : &it->second;
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    ScrollState* s = bar_of(hwnd, bar);
    if (!s)
        return 0;
    int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ScrollState* s = bar_of(hwnd, bar);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    ScrollState* s = bar_of(hwnd, bar);
    if (!s || min > max)
        return FALSE;
    s->min = min;
    s->max = max;
    s->pos = std::clamp(s->pos, min, max);
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}
