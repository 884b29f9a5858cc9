// The window procedure of Tovak windows: Win32 messages become calls of the
// window's functions and handler lists.
#include "platform/presenter.h"
#include "platform/windows.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/tmenu.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

namespace {

// Refresh on WM_PAINT: the paint rectangle (client coordinates) is handed on
// in window coordinates.
void paint(TwinWindow* window)
{
    TwinWindowData* d = window->data;
    HWND hwnd = d->hwnd;
    RECT r{0, 0, window->w, window->h};
    PAINTSTRUCT ps{};
    HDC dc = nullptr;
    bool begun = false;
    RECT update;
    if (hwnd && GetUpdateRect(hwnd, &update, FALSE)) {
        dc = BeginPaint(hwnd, &ps);
        r = ps.rcPaint;
        begun = true;
    } else {
        dc = GetWindowDC(hwnd);
    }
    if ((d->flags & TWIN_OWN_PALETTE) && d->screen_palette && dc) {
        SelectPalette(dc, d->screen_palette, FALSE);
        RealizePalette(dc);
    }
    if (!d->paint_suppress) {
        int lb = twin_border(window, 2), tb = twin_border(window, 0);
        if (d->refresh)
            d->refresh(window, r.left + lb, r.top + tb, r.right + lb, r.bottom + tb);
        else
            tdraw_clear(window);
    }
    if (begun)
        EndPaint(hwnd, &ps);
    else if (dc)
        ReleaseDC(hwnd, dc);
}

// WM_DESTROY: when the library destroys the window itself nothing more
// happens; otherwise the user closed it and the close function runs once.
void destroy_event(TwinWindow* window)
{
    TwinWindowData* d = window->data;
    tgad_mark_native(window);
    if (d->closing)
        return;
    d->destroyed_by_system = 1;
    twin_close_window(window);
    d->destroyed_by_system = 0;
    if (!d->closing && d->close)
        d->close(window);
}

}  // namespace

LRESULT twin_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* window = twin_window_creating ? twin_window_creating : reinterpret_cast<TwinWindow*>(GetWindowLongA(hwnd, 0));
    if (!window || window == twin_disposed_last)
        return DefWindowProcA(hwnd, msg, wp, lp);
    twin_disposed_last = nullptr;
    TwinWindowData* d = window->data;
    if (!d)
        return 0;
    DWORD pos = GetMessagePos();
    int x = GET_X_LPARAM(static_cast<LPARAM>(pos)) - window->x;
    int y = GET_Y_LPARAM(static_cast<LPARAM>(pos)) - window->y;
    d->mouse_x = x;
    d->mouse_y = y;
    RECT r;
    switch (msg) {
    case WM_CHAR: twin_key_event(window, static_cast<int>(wp)); return 0;
    case WM_PAINT: paint(window); return 0;
    case WM_DESTROY: destroy_event(window); return 0;
    case WM_MOVE:
        if (GetWindowRect(hwnd, &r)) {
            window->x = r.left;
            window->y = r.top;
        }
        return 0;
    case WM_SIZE:
        // Right and bottom are exclusive: the size is right-left, bottom-top.
        if ((d->flags & TWIN_SIZABLE) && GetWindowRect(hwnd, &r)) {
            window->w = r.right - r.left;
            window->h = r.bottom - r.top;
            twin_update_inner(window);
        }
        return 0;
    case WM_CLOSE:
        // The program ends on a signal as a whole; its windows stay as they are.
        if (twin_signal_quits && plat_close_by_signal()) {
            twin_quit();
            return 0;
        }
        if (GetMenu(hwnd))
            SetMenu(hwnd, nullptr);
        DestroyWindow(hwnd);
        return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING: {
        auto* p = reinterpret_cast<WINDOWPOS*>(lp);
        if (p) {
            if (!(d->flags & TWIN_MOVABLE))
                p->flags |= SWP_NOMOVE;
            if (!(d->flags & TWIN_SIZABLE))
                p->flags |= SWP_NOSIZE;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: twin_button_event(window, x, y, TWIN_LEFT_DOWN); return 0;
    case WM_LBUTTONUP: twin_button_event(window, x, y, TWIN_LEFT_UP); return 0;
    case WM_RBUTTONDOWN: twin_button_event(window, x, y, TWIN_RIGHT_DOWN); return 0;
    case WM_RBUTTONUP: twin_button_event(window, x, y, TWIN_RIGHT_UP); return 0;
    case WM_MOUSEMOVE: twin_move_event(window, x, y); return 0;
    case WM_COMMAND:
        if (d->menu_titles) {
            tmenu_command(window, LOWORD(wp));
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_HSCROLL:
    case WM_VSCROLL: tgad_slider_event(window, msg, wp, lp); return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}
