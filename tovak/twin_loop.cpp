// The message loop, pumping, waiting, input tests, pending-input hooks and
// modal loops.
#include "tovak/twin_loop.h"

#include "platform/presenter.h"
#include "platform/windows.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_screen.h"

namespace {

TwinPollHook g_poll_hook = nullptr;
ListNode* g_poll_stack = nullptr;

bool alive(TwinWindow* window)
{
    return window && list_find(reinterpret_cast<intptr_t>(window), twin_all_windows) != nullptr;
}

void dispatch(const MSG& m)
{
    TranslateMessage(&m);
    DispatchMessageA(&m);
}

}  // namespace

// Dispatches what has a window, and WM_TIMER without window while the
// program timer runs; other thread messages are dropped.
void twin_main_loop()
{
    MSG m;
    for (;;) {
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        if (r == 0)
            break;
        if (r == -1)
            continue;
        if (m.hwnd || (m.message == WM_TIMER && twin_timer.id))
            dispatch(m);
    }
    if (twin_descriptor)
        twin_descriptor->exit_code = static_cast<int32_t>(m.wParam);
}

int twin_signal_quits = 0;

void twin_quit() { PostQuitMessage(0); }

// A quit met while pumping is posted again, so that it ends the main loop
// once control returns there.
void twin_pump_message()
{
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        return;
    if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return;
    }
    if (m.hwnd)
        dispatch(m);
}

void twin_wait_message(TwinWindow* window)
{
    if (!window || !window->data || !window->data->hwnd)
        return;
    MSG m;
    BOOL r = GetMessageA(&m, window->data->hwnd, 0, 0);
    if (r == 0) {
        PostQuitMessage(static_cast<int>(m.wParam));
        return;
    }
    if (r == -1)
        return;
    if (m.hwnd)
        dispatch(m);
}

void twin_delay(int seconds)
{
    long long start = plat_time_seconds();
    do {
        twin_pump_message();
    } while (plat_time_seconds() - start < seconds);
}

int twin_input_pending(TwinWindow* window, int32_t mask)
{
    if (!window || !window->data || !window->data->hwnd || !mask)
        return 0;
    static const struct {
        int32_t bit;
        UINT kinds[2];
    } table[] = {
        {1, {WM_LBUTTONDOWN, 0}}, {2, {WM_LBUTTONUP, 0}},      {4, {WM_RBUTTONDOWN, 0}},   {8, {WM_RBUTTONUP, 0}},
        {16, {WM_MOUSEMOVE, 0}},  {32, {WM_CHAR, WM_KEYDOWN}}, {256, {WM_LBUTTONDOWN, 0}}, {512, {WM_PAINT, 0}},
    };
    HWND hwnd = window->data->hwnd;
    MSG m;
    for (const auto& t : table) {
        if (!(mask & t.bit))
            continue;
        for (UINT kind : t.kinds)
            if (kind && PeekMessageA(&m, hwnd, kind, kind, PM_NOREMOVE))
                return 1;
    }
    return 0;
}

int twin_input_pending_any(int32_t mask)
{
    for (const auto& slot : twin_screen_slots) {
        if (!slot.used || !slot.screen)
            continue;
        for (ListNode* n = slot.screen->windows; n; n = n->next)
            if (twin_input_pending(reinterpret_cast<TwinWindow*>(n->data), mask))
                return 1;
    }
    return 0;
}

void twin_push_poll_hook(TwinPollHook hook)
{
    if (g_poll_hook)
        list_push_front(&g_poll_stack, reinterpret_cast<intptr_t>(g_poll_hook));
    g_poll_hook = hook;
}

void twin_pop_poll_hook()
{
    g_poll_hook = g_poll_stack ? reinterpret_cast<TwinPollHook>(list_pop_front(&g_poll_stack)) : nullptr;
}

int twin_poll_interrupt() { return g_poll_hook ? g_poll_hook() : 0; }

void twin_poll_hooks_free()
{
    list_free(g_poll_stack);
    g_poll_stack = nullptr;
    g_poll_hook = nullptr;
}

// The loop of one window. Its end flag is tested after every dispatch, and it
// ends when the window is closed or disposed; a quit stays posted for the
// loops further out. A close request by signal (SIGINT, SIGTERM) ends it
// too and posts the quit that ends the program: the request reaches the
// window on top, the open requester, which would otherwise take it for its
// own close box and let the program go on.
void twin_modal_loop(TwinWindow* window)
{
    if (!window || !window->data || !window->data->hwnd)
        return;
    MSG m;
    for (;;) {
        HWND hwnd = window->data->hwnd;
        BOOL r = GetMessageA(&m, hwnd, 0, 0);
        if (r == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (plat_close_by_signal()) {
            PostQuitMessage(0);
            return;
        }
        if (r == -1 || window->data->modal_end)
            return;
        dispatch(m);
        if (!alive(window) || !window->data->hwnd || window->data->modal_end)
            return;
    }
}

int twin_run_requester(TwinWindow* window)
{
    if (!window || !window->data)
        return 0;
    window->data->requester = 1;
    if (!twin_open_window(window))
        return 0;
    int hotkeys_were_off = twin_hotkeys_off;
    twin_hotkeys_off = 1;
    twin_modal_loop(window);
    twin_hotkeys_off = hotkeys_were_off;
    if (alive(window)) {
        window->data->requester = 0;
        window->data->modal_end = 0;
        twin_close_window(window);
    }
    return 1;
}

void twin_end_requester(TwinWindow* window)
{
    if (window && window->data)
        window->data->modal_end = 1;
}
