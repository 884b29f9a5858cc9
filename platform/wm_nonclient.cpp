// Non-client areas (frame or border, caption with close box, menu bar), hit
// testing, the move/size/close-box drags, and DefWindowProcA.
//
// Layout of a top-level window, from the outer edge inwards:
//   b = SM_CXFRAME/SM_CYFRAME with WS_THICKFRAME, else SM_CXBORDER/SM_CYBORDER
//       with WS_BORDER or WS_DLGFRAME, else 0 on every side;
//   then the caption (SM_CYCAPTION) when the style has WS_CAPTION;
//   then the menu bar (SM_CYMENU) when a bar is set;
//   the rest is the client area.
// The close box is a 16 x (SM_CYCAPTION - 4) box two pixels inside the right
// end of the caption, present with WS_SYSMENU.
#include <algorithm>
#include <cstring>

#include "platform/ctl_state.h"
#include "platform/gdi_state.h"

namespace {

void frame_size(const WindowRecord* w, int* bx, int* by)
{
    if (w->style & WS_THICKFRAME) {
        *bx = PLAT_CX_FRAME;
        *by = PLAT_CY_FRAME;
    } else if (w->style & (WS_BORDER | WS_DLGFRAME)) {
        *bx = PLAT_CX_BORDER;
        *by = PLAT_CY_BORDER;
    } else {
        *bx = *by = 0;
    }
}

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

RECT wm_client_in_window(const WindowRecord* w)
{
    int bx = 0, by = 0;
    frame_size(w, &bx, &by);
    int ww = w->rect.right - w->rect.left;
    int wh = w->rect.bottom - w->rect.top;
    int top = by;
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        top += PLAT_CY_CAPTION;
    if (!w->parent && w->menu)
        top += PLAT_CY_MENU;
    RECT c{bx, top, ww - bx, wh - by};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

RECT wm_client_on_desktop(const WindowRecord* w)
{
    RECT o = wm_window_on_desktop(w);
    RECT c = wm_client_in_window(w);
    return RECT{o.left + c.left, o.top + c.top, o.left + c.right, o.top + c.bottom};
}

RECT wm_close_box(const WindowRecord* w)
{
    if ((w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU))
        return RECT{0, 0, 0, 0};
    int bx = 0, by = 0;
    frame_size(w, &bx, &by);
    int ww = w->rect.right - w->rect.left;
    return RECT{ww - bx - 2 - 16, by + 2, ww - bx - 2, by + PLAT_CY_CAPTION - 2};
}

LRESULT wm_hit_test(const WindowRecord* w, POINT pt)
{
    RECT o = wm_window_on_desktop(w);
    if (!inside(o, pt))
        return HTNOWHERE;
    POINT p{pt.x - o.left, pt.y - o.top};
    RECT c = wm_client_in_window(w);
    if (inside(c, p))
        return HTCLIENT;
    int bx = 0, by = 0;
    frame_size(w, &bx, &by);
    int ww = o.right - o.left;
    int wh = o.bottom - o.top;
    bool left = p.x < bx, right = p.x >= ww - bx, top = p.y < by, bottom = p.y >= wh - by;
    if ((w->style & WS_THICKFRAME) && (left || right || top || bottom)) {
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        return left ? HTLEFT : HTRIGHT;
    }
    if (left || right || top || bottom)
        return HTBORDER;
    if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < by + PLAT_CY_CAPTION)
        return inside(wm_close_box(w), p) ? HTCLOSE : HTCAPTION;
    if (!w->parent && w->menu)
        return HTMENU;
    return HTBORDER;
}

// Drags of top-level windows. Move and size go through SetWindowPos, so a
// window that refuses with SWP_NOMOVE or SWP_NOSIZE stays as it is.
namespace {

void start_track(WindowRecord* w, LRESULT hit, POINT pt)
{
    Tracking& t = wm_desktop().track;
    t.hwnd = w->handle;
    t.hit = hit;
    t.start = pt;
    t.start_rect = wm_window_on_desktop(w);
    if (hit == HTCAPTION)
        t.kind = TrackKind::move;
    else if (hit == HTCLOSE)
        t.kind = TrackKind::close_box;
    else
        t.kind = TrackKind::size;
}

}  // namespace

namespace {

// The button may have gone up before the press was dispatched: the release
// waiting in the queue then ends the drag at once, as the drag loop of the
// real system would have taken it from the queue.
void finish_early_track()
{
    Desktop& d = wm_desktop();
    if (d.track.kind == TrackKind::none || d.left_down)
        return;
    auto& q = wm_queue().messages;
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->message == WM_NCLBUTTONUP || it->message == WM_LBUTTONUP) {
            POINT pt = it->pt;
            q.erase(it);
            wm_track_end(pt);
            return;
        }
    wm_track_end(d.cursor);
}

}  // namespace

void wm_track_move(POINT pt)
{
    Tracking t = wm_desktop().track;
    WindowRecord* w = wm_find(t.hwnd);
    if (!w) {
        wm_desktop().track = Tracking{};
        return;
    }
    int dx = pt.x - t.start.x, dy = pt.y - t.start.y;
    RECT r = t.start_rect;
    if (t.kind == TrackKind::move) {
        SetWindowPos(t.hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (t.kind != TrackKind::size)
        return;
    LRESULT h = t.hit;
    if (h == HTLEFT || h == HTTOPLEFT || h == HTBOTTOMLEFT)
        r.left += dx;
    if (h == HTRIGHT || h == HTTOPRIGHT || h == HTBOTTOMRIGHT)
        r.right += dx;
    if (h == HTTOP || h == HTTOPLEFT || h == HTTOPRIGHT)
        r.top += dy;
    if (h == HTBOTTOM || h == HTBOTTOMLEFT || h == HTBOTTOMRIGHT)
        r.bottom += dy;
    RECT c = wm_client_in_window(w);
    int min_w = 2 * PLAT_CX_FRAME + 2 * PLAT_CX_SIZE;
    int min_h = c.top + PLAT_CY_FRAME;
    if (r.right - r.left < min_w) {
        if (r.left != t.start_rect.left)
            r.left = r.right - min_w;
        else
            r.right = r.left + min_w;
    }
    if (r.bottom - r.top < min_h) {
        if (r.top != t.start_rect.top)
            r.top = r.bottom - min_h;
        else
            r.bottom = r.top + min_h;
    }
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (r.left == t.start_rect.left && r.top == t.start_rect.top)
        flags |= SWP_NOMOVE;
    SetWindowPos(t.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

void wm_track_end(POINT pt)
{
    Tracking t = wm_desktop().track;
    if (t.kind == TrackKind::move || t.kind == TrackKind::size)
        wm_track_move(pt);
    wm_desktop().track = Tracking{};
    WindowRecord* w = wm_find(t.hwnd);
    if (t.kind == TrackKind::close_box && w && wm_hit_test(w, pt) == HTCLOSE)
        PostMessageA(t.hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(pt.x, pt.y));
}

// The default handling of every message a window procedure passes on.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return wm_hit_test(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_MOUSEACTIVATE:
        // A child passes the question to its parent first, which decides.
        if (w->parent && wm_find(w->parent)) {
            LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wp, lp);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
        if (!w->parent && wp == static_cast<WPARAM>(HTMENU)) {
            menu_bar_press(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        }
        if (!w->parent && wp != static_cast<WPARAM>(HTCLIENT) && wp != static_cast<WPARAM>(HTBORDER) &&
            wp != static_cast<WPARAM>(HTMENU) && wp != static_cast<WPARAM>(HTNOWHERE))
            start_track(w, static_cast<LRESULT>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        finish_early_track();
        return 0;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_CLOSE && !(w->class_style & CS_NOCLOSE))
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class's background brush fills the client area (BeginPaint has
        // clipped the context to the part being painted); without a brush
        // nothing is erased and the answer says so.
        PlatGdiObject* brush = gdi_object(w->background);
        if (!brush || brush->type != OBJ_BRUSH || !wp)
            return 0;
        RECT c = wm_client_in_window(w);
        RECT r{0, 0, c.right - c.left, c.bottom - c.top};
        FillRect(reinterpret_cast<HDC>(wp), &r, w->background);
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (pos && !(pos->flags & SWP_NOMOVE)) {
            RECT c = wm_client_on_desktop(w);
            if (w->parent) {
                POINT p{c.left, c.top};
                ScreenToClient(w->parent, &p);
                c.left = p.x;
                c.top = p.y;
            }
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
        }
        if (pos && !(pos->flags & SWP_NOSIZE) && (w = wm_find(hwnd)) != nullptr) {
            RECT c = wm_client_in_window(w);
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_SETTEXT:
        w->title = lp ? reinterpret_cast<const char*>(lp) : "";
        wm_paint_nonclient(w);  // the caption shows the new title
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0)
            return 0;
        size_t n = ctl_utf8_prefix(w->title, static_cast<size_t>(wp) - 1);
        memcpy(buf, w->title.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    default: return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}
