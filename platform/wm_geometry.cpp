// Window geometry (rectangles, SetWindowPos with WM_WINDOWPOSCHANGING),
// system metrics, focus, capture, cursor and the menu-bar handle.
#include <algorithm>
#include <unordered_set>

#include "platform/wm_state.h"

// Answers geometry queries and changes window state through the handle-to-record lookup wm_find
// and the shared Desktop, which holds the z-order, active window, focus, capture and cursor.
// SetWindowPos is the central path: it asks the window, updates its rectangle and buffer,
// restacks, shows or hides, then reports what changed. Focus and capture changes store the new
// owner before sending messages. Handlers may destroy windows or change this state again, so
// records are looked up afresh after a send.
BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = wm_window_on_desktop(w);
    return TRUE;
}

// The result always starts at 0,0: a client area of {4, 42, 316, 236} within the window gives {0,
// 0, 312, 194}.
BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !rect)
        return FALSE;
    RECT c = wm_client_in_window(w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !pt)
        return FALSE;
    RECT c = wm_client_on_desktop(w);
    pt->x += c.left;
    pt->y += c.top;
    return TRUE;
}

// The inverse of ClientToScreen; points left of or above the client area come out negative.
BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !pt)
        return FALSE;
    RECT c = wm_client_on_desktop(w);
    pt->x -= c.left;
    pt->y -= c.top;
    return TRUE;
}

// Moves, sizes and restacks a window. The window first hears
// WM_WINDOWPOSCHANGING and may add SWP_NOMOVE or SWP_NOSIZE; WM_WINDOWPOSCHANGED
// follows (DefWindowProcA turns it into WM_MOVE and WM_SIZE).
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int w, int h, UINT flags)
{
    WindowRecord* rec = wm_find(hwnd);
    if (!rec)
        return FALSE;
    WINDOWPOS wp{hwnd, insert_after, x, y, std::max(w, 0), std::max(h, 0), flags};
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler may have destroyed the window, so the earlier record pointer can't be used any
    // more.
    if ((rec = wm_find(hwnd)) == nullptr)
        return FALSE;
    RECT old = rec->rect;
    RECT r = old;
    if (!(wp.flags & SWP_NOMOVE)) {
        // The far edges are set first because they need the old left and top: moving {10, 10, 110,
        // 60} to x = 30 gives right = 30 + 100 = 130.
        r.right = wp.x + (r.right - r.left);
        r.bottom = wp.y + (r.bottom - r.top);
        r.left = wp.x;
        r.top = wp.y;
    }
    if (!(wp.flags & SWP_NOSIZE)) {
        // Clamped again because the handler may have written a negative size into wp.
        r.right = r.left + std::max(wp.cx, 0);
        r.bottom = r.top + std::max(wp.cy, 0);
    }
    rec->rect = r;
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    if (sized) {
        // The buffer must match the outer size, since painting and composing index it by the
        // rectangle's width. Old contents are dropped and the whole window is invalidated to be
        // drawn again.
        rec->pixels.assign(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top), 0);
        rec->deep.clear();
        wm_invalidate_all(rec);
    }
    // Only top-level windows are in this list, front first.
    if (!(wp.flags & SWP_NOZORDER) && !rec->parent) {
        auto& z = wm_desktop().zorder;
        z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
        if (wp.hwndInsertAfter == HWND_BOTTOM) {
            z.push_back(hwnd);
        } else {
            // With {A, B, C}, placing C after A first leaves {A, B}, then gives {A, C, B}. A
            // handle not in the list, such as HWND_TOP or the window itself, puts it at the front.
            auto it = std::find(z.begin(), z.end(), wp.hwndInsertAfter);
            z.insert(it == z.end() ? z.begin() : it + 1, hwnd);
        }
    }
    if (wp.flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (wp.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (wp.flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if ((rec = wm_find(hwnd)) == nullptr)
        return TRUE;
    // The flags now tell what really changed, so DefWindowProcA sends WM_MOVE or WM_SIZE just for
    // that.
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    wp.x = r.left;
    wp.y = r.top;
    wp.cx = r.right - r.left;
    wp.cy = r.bottom - r.top;
    if (moved || sized)
        SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Activation follows the caller's flags, not those the handler edited in wp.
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) && wm_find(hwnd) && !wm_find(hwnd)->parent &&
        wm_find(hwnd)->visible)
        wm_activate(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return wm_desktop().width;
    case SM_CYSCREEN: return wm_desktop().height;
    case SM_CXVSCROLL: return PLAT_CX_VSCROLL;
    case SM_CYHSCROLL: return PLAT_CY_HSCROLL;
    case SM_CYCAPTION: return PLAT_CY_CAPTION;
    case SM_CXBORDER: return PLAT_CX_BORDER;
    case SM_CYBORDER: return PLAT_CY_BORDER;
    case SM_CXDLGFRAME: return PLAT_CX_BORDER;
    case SM_CYDLGFRAME: return PLAT_CY_BORDER;
    case SM_CYMENU: return PLAT_CY_MENU;
    case SM_CXSIZE: return PLAT_CX_SIZE;
    case SM_CYSIZE: return PLAT_CY_CAPTION - 1;
    case SM_CXFRAME: return PLAT_CX_FRAME;
    case SM_CYFRAME: return PLAT_CY_FRAME;
    default: return 0;
    }
}

// Activation and focus.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!wm_find(hwnd))
        return FALSE;
    wm_activate(hwnd);
    return TRUE;
}

HWND GetActiveWindow() { return wm_desktop().active; }

// An unknown handle changes nothing; the current active window is still returned.
HWND SetActiveWindow(HWND hwnd)
{
    HWND old = wm_desktop().active;
    if (wm_find(hwnd))
        wm_activate(hwnd);
    return old;
}

// Focus moves with WM_KILLFOCUS to the old window and WM_SETFOCUS to the new.
HWND SetFocus(HWND hwnd)
{
    Desktop& d = wm_desktop();
    HWND old = d.focus;
    if (hwnd && !wm_find(hwnd))
        return nullptr;
    if (hwnd == old)
        return old;
    if (hwnd) {
        HWND top = wm_top_level_of(hwnd);
        if (top != d.active) {
            wm_activate(top);
            // Activation can set the focus itself, as DefWindowProcA does on WM_ACTIVATE; a second
            // round of messages is then avoided.
            if (d.focus == hwnd)
                return old;
        }
    }
    // Read again, since activation may have moved the focus and WM_KILLFOCUS must go to its
    // present holder.
    old = d.focus;
    d.focus = hwnd;
    if (wm_find(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed this window or moved the focus elsewhere;
    // WM_SETFOCUS would then be wrong.
    if (hwnd && wm_find(hwnd) && d.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return wm_desktop().focus; }

// The keys go to a window without activating it: a click on a window that
// answers MA_NOACTIVATE leaves the active window as it is, yet the user who
// clicked there types there next.
void wm_focus_without_activation(HWND hwnd)
{
    Desktop& d = wm_desktop();
    if (!wm_find(hwnd) || hwnd == d.focus)
        return;
    HWND old = d.focus;
    d.focus = hwnd;
    if (wm_find(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (wm_find(hwnd) && d.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

HWND SetCapture(HWND hwnd)
{
    Desktop& d = wm_desktop();
    HWND old = d.capture;
    if (!wm_find(hwnd))
        return old;
    d.capture = hwnd;
    if (old && old != hwnd && wm_find(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    Desktop& d = wm_desktop();
    HWND old = d.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no owner and
    // the calls can't recurse.
    d.capture = nullptr;
    if (old && wm_find(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return wm_desktop().capture; }

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    *pt = wm_desktop().cursor;
    return TRUE;
}

// Cursors are fixed records named by their resource number.
struct PlatCursor {
    int id;
};

namespace {

// Handles point into this static table, so equal numbers give equal handles and nothing has to be
// freed.
PlatCursor g_cursors[] = {{32512}, {32513}, {32514}, {32515}};

PlatCursor* cursor_by_name(LPCSTR name)
{
    // The pointer's value is itself the number and is never dereferenced: 32513 yields the second
    // record, 1 yields nullptr.
    auto id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : g_cursors)
        if (c.id == id)
            return &c;
    return nullptr;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return cursor_by_name(name); }
HICON LoadIconA(HINSTANCE, LPCSTR name) { return cursor_by_name(name); }

HCURSOR SetCursor(HCURSOR cursor)
{
    Desktop& d = wm_desktop();
    HCURSOR old = d.current_cursor;
    d.current_cursor = cursor;
    // Setting the same cursor repeatedly records no further event.
    if (d.record_events && cursor != old)
        d.events.push_back({PlatWindowEvent::CURSOR, "", cursor, {}, 0, 0});
    return old;
}
