// The message queue of the one thread, with Win32's rules:
//   1. posted and input messages, in the order they arrived;
//   2. WM_QUIT, once nothing of (1) matches; it answers every filter;
//   3. WM_PAINT for a visible window with an update region;
//   4. WM_TIMER for a due timer.
// Paint and timer messages are made up only when nothing else waits, so they
// never pile up. A window filter takes the window and its children; a dead
// filter window makes GetMessageA answer -1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/wm_state.h"

int (*wm_idle_hook)() = nullptr;

MessageQueue& wm_queue()
{
    static MessageQueue* q = new MessageQueue;
    return *q;
}

int wm_input_polls = 0;

void wm_reset_queue()
{
    MessageQueue& q = wm_queue();
    q.messages.clear();
    q.quit_posted = false;
    q.quit_code = 0;
    q.timers.clear();
    q.next_timer_id = 1;
    q.last_pos = 0;
    wm_input_polls = 0;
}

void wm_post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, POINT pt, DWORD ch)
{
    MSG m{hwnd, msg, wp, lp, GetTickCount(), pt, ch};
    wm_queue().messages.push_back(m);
}

void wm_purge_window(HWND hwnd)
{
    auto& m = wm_queue().messages;
    m.erase(std::remove_if(m.begin(), m.end(), [hwnd](const MSG& x) { return x.hwnd == hwnd; }), m.end());
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (hwnd && !wm_find(hwnd))
        return FALSE;
    wm_post(hwnd, msg, wp, lp, wm_desktop().cursor, 0);
    return TRUE;
}

void PostQuitMessage(int code)
{
    MessageQueue& q = wm_queue();
    q.quit_posted = true;
    q.quit_code = code;
}

BOOL ReplyMessage(LRESULT) { return FALSE; }  // sends are synchronous: nobody waits

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return 0;
    return CallWindowProcA(w->proc, hwnd, msg, wp, lp);
}

namespace {

bool in_range(UINT m, UINT first, UINT last) { return (first == 0 && last == 0) || (m >= first && m <= last); }

// A null filter takes everything; -1 takes thread messages only.
bool window_matches(HWND filter, HWND hwnd)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(intptr_t{-1}))
        return hwnd == nullptr;
    return hwnd && wm_is_descendant(filter, hwnd);
}

HWND find_paint(HWND w, HWND filter)
{
    WindowRecord* r = wm_find(w);
    if (!r || !r->visible)
        return nullptr;
    if (r->update_pending && window_matches(filter, w))
        return w;
    for (HWND k : r->children)
        if (HWND p = find_paint(k, filter))
            return p;
    return nullptr;
}

void note_position(const MSG& m)
{
    MessageQueue& q = wm_queue();
    q.last_pos = static_cast<DWORD>(MAKELPARAM(m.pt.x, m.pt.y));
}

}  // namespace

bool wm_peek(MSG* out, HWND filter, UINT first, UINT last, UINT remove, bool* dead_filter)
{
    wm_check_close_request();
    *dead_filter = false;
    if (filter && filter != reinterpret_cast<HWND>(intptr_t{-1}) && !wm_find(filter)) {
        *dead_filter = true;
        return false;
    }
    MessageQueue& q = wm_queue();
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!in_range(it->message, first, last) || !window_matches(filter, it->hwnd))
            continue;
        *out = *it;
        if (remove & PM_REMOVE)
            q.messages.erase(it);
        note_position(*out);
        return true;
    }
    if (q.quit_posted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, GetTickCount(), wm_desktop().cursor, 0};
        if (remove & PM_REMOVE)
            q.quit_posted = false;
        return true;
    }
    if (in_range(WM_PAINT, first, last)) {
        for (HWND top : wm_desktop().zorder)
            if (HWND p = find_paint(top, filter)) {
                *out = MSG{p, WM_PAINT, 0, 0, GetTickCount(), wm_desktop().cursor, 0};
                note_position(*out);
                return true;
            }
    }
    if (in_range(WM_TIMER, first, last)) {
        uint64_t now = plat_clock_ms();
        ThreadTimer* best = nullptr;
        for (auto& t : q.timers)
            if (t.due <= now && window_matches(filter, t.hwnd) && (!best || t.due < best->due))
                best = &t;
        if (best) {
            *out = MSG{
                best->hwnd,          WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
                wm_desktop().cursor, 0};
            if (remove & PM_REMOVE) {
                best->due += best->period;
                if (best->due <= now)
                    best->due = now + best->period;
            }
            note_position(*out);
            return true;
        }
    }
    return false;
}

bool wm_next_timer_due(uint64_t* due, HWND filter, UINT first, UINT last)
{
    bool any = false;
    if (!in_range(WM_TIMER, first, last))
        return false;
    for (const auto& t : wm_queue().timers)
        if (window_matches(filter, t.hwnd) && (!any || t.due < *due)) {
            *due = t.due;
            any = true;
        }
    return any;
}

// Waiting. Only timers the waiting call can take count: a loop filtered to one
// window waits for input while a thread timer is due (it would spin on it
// otherwise). Under virtual time the clock jumps to the next such timer; with
// none the test's idle hook may feed input; when nothing can ever arrive the
// program would wait forever, which a test reports as a fault.
void wm_wait_for_input(HWND filter, UINT first, UINT last)
{
    uint64_t due = 0;
    bool has_timer = wm_next_timer_due(&due, filter, first, last);
    uint64_t now = plat_clock_ms();
    if (plat_clock_is_virtual()) {
        if (has_timer) {
            if (due > now)
                plat_clock_advance(due - now);
            return;
        }
        if (wm_idle_hook && wm_idle_hook())
            return;
        fprintf(stderr, "platform: the program waits for a message that can never come (virtual time)\n");
        abort();
    }
    int timeout = -1;
    if (has_timer)
        timeout = due > now ? static_cast<int>(std::min<uint64_t>(due - now, 1000000)) : 0;
    plat_screen_show(false);  // the person sees the latest picture while the program waits
    plat_presenter()->pump_input(timeout);
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    for (;;) {
        bool dead = false;
        if (wm_peek(msg, hwnd, first, last, PM_REMOVE, &dead))
            return msg->message == WM_QUIT ? 0 : 1;
        if (dead)
            return -1;
        wm_wait_for_input(hwnd, first, last);
    }
}

// An empty look lets host input in; under virtual time it also lets one
// millisecond pass, so that busy waits on the clock come to an end.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!(remove & PM_REMOVE))
        ++wm_input_polls;
    bool dead = false;
    if (wm_peek(msg, hwnd, first, last, remove, &dead))
        return TRUE;
    if (dead)
        return FALSE;
    if (plat_clock_is_virtual()) {
        plat_clock_advance(1);
        return FALSE;
    }
    // A program that only peeks (a render loop) is shown its progress now and then.
    plat_screen_show_throttled();
    if (plat_presenter()->pump_input(0)) {
        if (wm_peek(msg, hwnd, first, last, remove, &dead))
            return TRUE;
    }
    return FALSE;
}

// WM_KEYDOWN of a key that types a character is followed by WM_CHAR, which
// goes to the front of the queue so that it comes next.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    DWORD ch = msg->lPrivate;
    if (!ch) {
        int vk = static_cast<int>(msg->wParam);
        if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE)
            ch = static_cast<DWORD>(vk);
        else if (vk >= '0' && vk <= '9')
            ch = static_cast<DWORD>(vk);
        else if (vk >= 'A' && vk <= 'Z')
            ch = static_cast<DWORD>(vk - 'A' + 'a');
    }
    if (!ch)
        return FALSE;
    MSG c{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt, 0};
    wm_queue().messages.push_front(c);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos() { return wm_queue().last_pos; }

// Timers. A thread timer (no window) gets a fresh id from the layer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc)
{
    MessageQueue& q = wm_queue();
    if (hwnd && !wm_find(hwnd))
        return 0;
    UINT period = std::max<UINT>(elapse_ms, 1);
    if (!hwnd)
        id = q.next_timer_id++;
    for (auto& t : q.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = plat_clock_ms() + period;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    q.timers.push_back(ThreadTimer{hwnd, id, period, plat_clock_ms() + period, proc});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& t = wm_queue().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const ThreadTimer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

// Painting: the update region is kept as its bounding rectangle.
void wm_invalidate_all(WindowRecord* w)
{
    RECT c = wm_client_in_window(w);
    w->update = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    w->update_pending = true;
    w->update_erase = true;
    wm_paint_nonclient(w);
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        for (auto& [serial, w] : wm_desktop().windows)
            wm_invalidate_all(w.get());
        return TRUE;
    }
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    RECT c = wm_client_in_window(w);
    RECT r{0, 0, c.right - c.left, c.bottom - c.top};
    if (rect) {
        r.left = std::max(r.left, rect->left);
        r.top = std::max(r.top, rect->top);
        r.right = std::min(r.right, rect->right);
        r.bottom = std::min(r.bottom, rect->bottom);
        if (r.left >= r.right || r.top >= r.bottom)
            return TRUE;
    }
    if (w->update_pending) {
        w->update.left = std::min(w->update.left, r.left);
        w->update.top = std::min(w->update.top, r.top);
        w->update.right = std::max(w->update.right, r.right);
        w->update.bottom = std::max(w->update.bottom, r.bottom);
    } else {
        w->update = r;
        w->update_pending = true;
    }
    if (erase)
        w->update_erase = true;
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || region)
        return FALSE;
    if (flags & RDW_FRAME)
        wm_paint_nonclient(w);
    if (flags & RDW_INVALIDATE)
        return InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update_pending ? w->update : RECT{0, 0, 0, 0};
    return w->update_pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    if (w->update_pending && w->visible)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}
