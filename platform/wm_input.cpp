// Host input turned into Win32 input messages. Mouse input goes to the
// capture window, else to the window under the pointer; a press on a window
// whose top-level window is not active first asks WM_MOUSEACTIVATE, and a
// window that answers MA_NOACTIVATE stays where it is in the z-order. Keys
// go to the focus window, else to the active window; Esc while a menu is
// open closes its innermost pull-down instead. A window that is
// disabled, or whose parent or top-level window is, gets no mouse input. A
// press also gives the keys to the window pressed, activated or not.
#include "platform/ctl_state.h"
#include "platform/presenter.h"
#include "platform/wm_state.h"

namespace {

WPARAM key_state()
{
    const Desktop& d = wm_desktop();
    return (d.left_down ? MK_LBUTTON : 0) | (d.right_down ? MK_RBUTTON : 0);
}

LPARAM client_point(HWND hwnd, POINT pt)
{
    ScreenToClient(hwnd, &pt);
    return MAKELPARAM(pt.x, pt.y);
}

// Mouse moves are merged: only the newest waiting move for a window is kept.
void post_move(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, POINT pt)
{
    auto& q = wm_queue().messages;
    if (!q.empty() && q.back().hwnd == hwnd && q.back().message == msg) {
        q.back().wParam = wp;
        q.back().lParam = lp;
        q.back().pt = pt;
        q.back().time = GetTickCount();
        return;
    }
    wm_post(hwnd, msg, wp, lp, pt, 0);
}

bool takes_mouse(HWND hwnd)
{
    for (WindowRecord* w = wm_find(hwnd); w; w = wm_find(w->parent))
        if (!w->enabled)
            return false;
    return hwnd != nullptr;
}

}  // namespace

void plat_input_mouse_move(int x, int y)
{
    Desktop& d = wm_desktop();
    POINT pt{x, y};
    d.cursor = pt;
    if (d.track.kind != TrackKind::none) {
        wm_track_move(pt);
        return;
    }
    HWND target = d.capture ? d.capture : WindowFromPoint(pt);
    if (!target || (!d.capture && !takes_mouse(target)))
        return;
    if (d.capture) {
        post_move(target, WM_MOUSEMOVE, key_state(), client_point(target, pt), pt);
        return;
    }
    LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    if (hit == HTCLIENT)
        post_move(target, WM_MOUSEMOVE, key_state(), client_point(target, pt), pt);
    else
        post_move(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(x, y), pt);
}

void plat_input_mouse_button(int button, int down)
{
    Desktop& d = wm_desktop();
    POINT pt = d.cursor;
    if (button == 0)
        d.left_down = down != 0;
    else
        d.right_down = down != 0;
    if (d.track.kind != TrackKind::none) {
        if (!down && button == 0)
            wm_track_end(pt);
        return;
    }
    UINT client_msg = button == 0 ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    if (d.capture) {
        wm_post(d.capture, client_msg, key_state(), client_point(d.capture, pt), pt, 0);
        return;
    }
    HWND target = WindowFromPoint(pt);
    WindowRecord* w = wm_find(target);
    if (!w || !takes_mouse(target))
        return;
    LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (down) {
        HWND top = wm_top_level_of(target);
        if (top && top != d.active) {
            LRESULT r = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(static_cast<int>(hit), static_cast<int>(client_msg)));
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT)
                wm_activate(top);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
                return;
        }
        if (!wm_find(target))
            return;
        // Whatever the activation, the window clicked into takes the keys
        // (a control inside it keeps them); menus never take them. Presses
        // on the frame, caption or menu bar do what those do themselves.
        WindowRecord* tw = wm_find(top);
        if (hit == HTCLIENT && tw && !wm_is_descendant(top, d.focus) && tw->class_name != "#32768")
            wm_focus_without_activation(top);
    }
    if (hit == HTCLIENT) {
        wm_post(target, client_msg, key_state(), client_point(target, pt), pt, 0);
    } else {
        UINT nc = button == 0 ? (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP) : (down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP);
        wm_post(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), pt, 0);
    }
}

void plat_input_key(int vk, int down, int ch)
{
    Desktop& d = wm_desktop();
    if (menu_key(vk, down))
        return;
    HWND target = d.focus ? d.focus : d.active;
    if (!wm_find(target))
        return;
    LPARAM lp = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    wm_post(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lp, d.cursor,
            down ? static_cast<DWORD>(ch) : 0);
}
