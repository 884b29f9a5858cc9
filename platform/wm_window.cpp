// Windows of the virtual desktop: creation and destruction, showing, the
// z-order of top-level windows, text, and lookup.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/ctl_state.h"
#include "platform/presenter.h"

namespace {

// The serial sits above four zero bits, so serial 1 becomes handle 0x10. Serials start at 1, which
// keeps a real handle from being null.
HWND handle_of(uintptr_t serial) { return reinterpret_cast<HWND>(serial << 4); }
uintptr_t serial_of(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd) >> 4; }

// Desktop size from QVL3_SCREEN=WxH, else 1024x768.
void read_screen_size(Desktop& d)
{
    const char* s = getenv("QVL3_SCREEN");
    int w = 0, h = 0;
    // Both numbers must parse and lie within 320 to 8192 by 200 to 8192. Otherwise neither is
    // taken: "800x600" sets both, while "800" or "100x600" leaves the defaults of the record.
    if (s && sscanf(s, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 8192 && h <= 8192) {
        d.width = w;
        d.height = h;
    }
}

// Unlinks the window from the one list that holds it: the children of its parent, or the z-order
// when it has no parent. The record itself stays. If the parent's record is gone, its list went
// with it and nothing is left to do.
void remove_from_siblings(WindowRecord* w)
{
    Desktop& d = wm_desktop();
    std::vector<HWND>* list = &d.zorder;
    if (w->parent) {
        WindowRecord* p = wm_find(w->parent);
        if (!p)
            return;
        list = &p->children;
    }
    list->erase(std::remove(list->begin(), list->end(), w->handle), list->end());
}

// Sends WM_DESTROY top-down and WM_NCDESTROY bottom-up, as Win32 does. A
// window whose destruction runs already (its handler destroyed an ancestor)
// is left to that destruction, so no window hears WM_DESTROY twice.
void destroy_tree(HWND hwnd, std::vector<HWND>& gone, bool root)
{
    // Only sends the messages and collects handles. Records stay in the map until DestroyWindow
    // erases them, so handlers can still look up any window of the tree. Children land in gone
    // before their parent.
    WindowRecord* w = wm_find(hwnd);
    if (!w || (!root && w->destroying))
        return;
    w->destroying = true;
    w->visible = false;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // The handler ran arbitrary code and may have freed the record, so the old pointer must not be
    // used again.
    w = wm_find(hwnd);
    if (!w)
        return;
    // A copy, because a child's handler may destroy a sibling or create a window, which edits the
    // children list during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        destroy_tree(k, gone, false);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    gone.push_back(hwnd);
}

// The next visible top-level window to take over activation, or null.
HWND next_active(HWND except)
{
    for (HWND h : wm_desktop().zorder) {
        WindowRecord* w = wm_find(h);
        // Class #32768 is Win32's popup menu, which must not take over activation. Hidden,
        // disabled and dying windows are passed over too.
        if (h != except && w && w->visible && !w->destroying && w->enabled && w->class_name != "#32768")
            return h;
    }
    return nullptr;
}

// The keys of a window that went away, when it was not the active one (a
// click gave them to it): the window now in front takes them.
void keys_to_window_below(bool had_focus)
{
    Desktop& d = wm_desktop();
    // A focus that is set by now was given by a handler or by an activation, and it is left alone.
    if (!had_focus || d.focus)
        return;
    if (HWND next = next_active(nullptr))
        wm_focus_without_activation(next);
}

}  // namespace

Desktop& wm_desktop()
{
    // Built on first use and never deleted, so it stays usable while the process exits. The
    // environment is read only at that moment; wm_set_desktop_size can still change the size
    // later.
    static Desktop* d = [] {
        auto* desk = new Desktop;
        read_screen_size(*desk);
        return desk;
    }();
    return *d;
}

void wm_set_desktop_size(int w, int h)
{
    wm_desktop().width = w;
    wm_desktop().height = h;
}

// The record lives behind a unique_ptr, so growth of the map does not move it and the pointer
// holds until the record is erased. Any message sent may cause that, hence the repeated lookups
// after SendMessageA. Comparing the full handle rejects values with stray low bits: 0x13 also
// yields serial 1, but that record's handle is 0x10.
WindowRecord* wm_find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& map = wm_desktop().windows;
    auto it = map.find(serial_of(hwnd));
    if (it == map.end() || it->second->handle != hwnd)
        return nullptr;
    return it->second.get();
}

HWND wm_top_level_of(HWND hwnd)
{
    WindowRecord* w = wm_find(hwnd);
    while (w && w->parent)
        w = wm_find(w->parent);
    return w ? w->handle : nullptr;
}

// Climbs from hwnd through its parents; the null parent of a top-level window ends the loop. The
// answer is false for a dead hwnd, even when both arguments are equal.
bool wm_is_descendant(HWND ancestor, HWND hwnd)
{
    for (WindowRecord* w = wm_find(hwnd); w; w = wm_find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

// A child's rectangle is relative to its parent's client area, so that area's desktop origin is
// added. A child at 10,20 in a client area starting at 104,123 lies at 114,143.
RECT wm_window_on_desktop(const WindowRecord* w)
{
    RECT r = w->rect;
    if (w->parent) {
        WindowRecord* p = wm_find(w->parent);
        if (p) {
            RECT pc = wm_client_on_desktop(p);
            r.left += pc.left;
            r.right += pc.left;
            r.top += pc.top;
            r.bottom += pc.top;
        }
    }
    return r;
}

void wm_reset_windows()
{
    Desktop& d = wm_desktop();
    // A copy, because DestroyWindow takes entries out of the z-order as the loop runs.
    std::vector<HWND> tops = d.zorder;
    for (HWND h : tops)
        DestroyWindow(h);
    // Drops without further messages whatever handlers created during the teardown. next_serial is
    // not reset, so a handle from before cannot name a window made afterwards.
    d.windows.clear();
    d.zorder.clear();
    d.classes.clear();
    d.active = d.focus = d.capture = nullptr;
    d.track = Tracking{};
    d.left_down = d.right_down = false;
    d.cursor = POINT{0, 0};
    d.current_cursor = nullptr;
    d.record_events = false;
    d.events.clear();
}

// Creation: WM_NCCREATE, WM_CREATE, then WM_SIZE and WM_MOVE; WS_VISIBLE shows the window.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const WindowClass* cls = wm_find_class(class_name);
    if (!cls)
        return nullptr;
    // Only a WS_CHILD window needs a live parent. For other styles the parent argument reaches the
    // creation messages but is not stored in the record.
    if ((style & WS_CHILD) && !wm_find(parent))
        return nullptr;
    Desktop& d = wm_desktop();
    auto rec = std::make_unique<WindowRecord>();
    uintptr_t serial = d.next_serial++;
    rec->handle = handle_of(serial);
    rec->class_name = cls->name;
    rec->class_style = cls->style;
    rec->background = cls->background;
    rec->proc = cls->proc;
    rec->instance = instance;
    rec->title = title ? title : "";
    rec->style = style;
    rec->ex_style = ex_style;
    rec->enabled = !(style & WS_DISABLED);
    if (style & WS_CHILD) {
        rec->parent = parent;
        // For a child window the menu argument carries the control id, as in Win32.
        rec->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        rec->menu = menu;
    }
    w = std::max(w, 0);
    h = std::max(h, 0);
    rec->rect = RECT{x, y, x + w, y + h};
    rec->extra_bytes = cls->wnd_extra;
    // Rounds the byte count up to whole slots: with 8-byte slots, 10 extra bytes give (10 + 7) / 8
    // = 2 words, and 0 bytes give none.
    rec->words.assign((static_cast<size_t>(cls->wnd_extra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    rec->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    rec->deep.clear();
    HWND hwnd = rec->handle;
    if (rec->parent)
        wm_find(parent)->children.insert(wm_find(parent)->children.begin(), hwnd);
    else
        d.zorder.insert(d.zorder.begin(), hwnd);
    d.windows.emplace(serial, std::move(rec));
    if (!(style & WS_CHILD)) {
        if (d.record_events)
            d.events.push_back({PlatWindowEvent::CREATED, title ? title : "", nullptr, {}, 0, 0});
        // Behind a running message box that keeps it from input.
        auto& z = d.zorder;
        // The window was put in front above. It is taken out first because the slot is an index
        // into the list without it.
        z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
        z.insert(z.begin() + static_cast<std::ptrdiff_t>(ctl_msgbox_front_slot(hwnd)), hwnd);
        ctl_msgbox_window_created(hwnd);
    }

    // The fields of CREATESTRUCTA run in the reverse order of the arguments, so height comes
    // before width and y before x. Both sizes are the clamped ones.
    CREATESTRUCTA cs{param, instance, menu, parent, h, w, y, x, static_cast<LONG>(style), title, class_name, ex_style};
    // A zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. After a refused
    // WM_NCCREATE, WM_CREATE is not sent at all.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    WindowRecord* wr = wm_find(hwnd);
    if (!wr)
        return nullptr;
    RECT c = wm_client_in_window(wr);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    RECT cd = wm_client_on_desktop(wr);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(cd.left, cd.top));
    if (wm_find(hwnd) && (style & WS_VISIBLE)) {
        // The bit is cleared so that the style matches the still hidden record; ShowWindow sets it
        // again once WM_SHOWWINDOW has been handled.
        wm_find(hwnd)->style &= ~WS_VISIBLE;
        ShowWindow(hwnd, SW_SHOW);
    }
    return wm_find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    // A destruction further up the call stack is at work on this window and will finish it, so a
    // handler may call this again from WM_DESTROY.
    if (w->destroying)
        return TRUE;
    Desktop& d = wm_desktop();
    menu_window_destroyed(hwnd);
    if (d.capture && wm_is_descendant(hwnd, d.capture))
        ReleaseCapture();
    if (d.track.hwnd && wm_is_descendant(hwnd, d.track.hwnd))
        d.track = Tracking{};
    // These answers must be taken now: they walk parent links that are gone once the records are
    // erased.
    bool was_active = d.active && wm_is_descendant(hwnd, d.active);
    bool had_focus = d.focus && wm_is_descendant(hwnd, d.focus);
    bool top_level = wm_find(hwnd) && !wm_find(hwnd)->parent;
    if (top_level && d.record_events) {
        // Title and picture are captured before WM_DESTROY, while the record is still whole.
        PlatWindowEvent e{PlatWindowEvent::DESTROYED, w->title, nullptr, {}, 0, 0};
        plat_window_indices(hwnd, e.picture, &e.width, &e.height);
        d.events.push_back(std::move(e));
    }
    // Cleared before the messages go out, so a focus set by a handler can be told apart from the
    // old one.
    if (had_focus)
        d.focus = nullptr;
    std::vector<HWND> gone;
    destroy_tree(hwnd, gone, true);
    w = wm_find(hwnd);
    if (w)
        remove_from_siblings(w);
    // The second phase runs after the last message of the tree. Queued messages and timers go
    // along with each record, including those that handlers added during destruction, so nothing
    // is delivered to a dead window later.
    for (HWND g : gone) {
        wm_purge_window(g);
        auto& timers = wm_queue().timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [g](const ThreadTimer& t) { return t.hwnd == g; }),
                     timers.end());
        if (d.focus == g)
            d.focus = nullptr;
        if (d.active == g)
            d.active = nullptr;
        d.windows.erase(serial_of(g));
    }
    if (was_active) {
        d.active = nullptr;
        HWND next = next_active(nullptr);
        if (next)
            wm_activate(next);
    }
    // Does nothing if the activation above has already led to a new focus.
    keys_to_window_below(had_focus && top_level);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return wm_find(hwnd) != nullptr; }

// A window counts as visible only if it and all its ancestors are; a dead handle gives FALSE.
BOOL IsWindowVisible(HWND hwnd)
{
    for (WindowRecord* w = wm_find(hwnd); w; w = wm_find(w->parent))
        if (!w->visible)
            return FALSE;
    return wm_find(hwnd) != nullptr;
}

// Activation: the window comes to the front, the old one hears WA_INACTIVE,
// the new one WA_ACTIVE (DefWindowProcA then gives it the focus).
void wm_activate(HWND hwnd)
{
    Desktop& d = wm_desktop();
    hwnd = wm_top_level_of(hwnd);
    if (!hwnd)
        return;
    auto& z = d.zorder;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
    // A message box that keeps the window from input stays in front of it
    // and keeps the activation.
    const size_t slot = ctl_msgbox_front_slot(hwnd);
    z.insert(z.begin() + static_cast<std::ptrdiff_t>(slot), hwnd);
    // A slot above 0 means a message box stays in front: the window has moved in the z-order but
    // gets no activation. One already active is only brought forward, without messages.
    if (slot > 0 || d.active == hwnd)
        return;
    HWND old = d.active;
    d.active = hwnd;
    wm_paint_nonclient(wm_find(old));
    wm_paint_nonclient(wm_find(hwnd));
    if (wm_find(old))
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    // The old window's handler may have destroyed the new one or activated another; WA_ACTIVE is
    // then not sent.
    if (wm_find(hwnd) && d.active == hwnd)
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

BOOL ShowWindow(HWND hwnd, int command)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    // The result is the visibility before the call, not success, as in Win32.
    BOOL was = w->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!w->visible)
            return was;
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if ((w = wm_find(hwnd)) == nullptr)
            return was;
        w->visible = false;
        w->style &= ~WS_VISIBLE;
        Desktop& d = wm_desktop();
        bool had_focus = d.focus && wm_is_descendant(hwnd, d.focus);
        if (had_focus)
            d.focus = nullptr;
        if (d.active == hwnd) {
            d.active = nullptr;
            HWND next = next_active(hwnd);
            if (next)
                wm_activate(next);
        }
        keys_to_window_below(had_focus && !w->parent);
        return was;
    }
    // A window already visible gets no message and no repaint, but may still be activated below.
    if (!w->visible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if ((w = wm_find(hwnd)) == nullptr)
            return was;
        w->visible = true;
        w->style |= WS_VISIBLE;
        wm_invalidate_all(w);
        if (!w->parent)
            plat_screen_open();  // the first window on the desktop brings up the host's view of it
    }
    bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINIMIZED;
    if (activate && !w->parent)
        wm_activate(hwnd);
    return was;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w)
        return FALSE;
    // The result tells whether the window was disabled before the call. Repeating the current
    // state sends no WM_ENABLE.
    BOOL was_disabled = w->enabled ? FALSE : TRUE;
    if (w->enabled != (enable != 0)) {
        w->enabled = enable != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        Desktop& d = wm_desktop();
        // Keys must not go on reaching a disabled window, nor a child inside it.
        if (!enable && d.focus && wm_is_descendant(hwnd, d.focus))
            SetFocus(nullptr);
        SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    WindowRecord* w = wm_find(hwnd);
    return w && w->enabled;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!wm_find(hwnd))
        return FALSE;
    // The text goes through the window procedure, so a class can store or refuse it in its own
    // way. Null becomes an empty string.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!wm_find(hwnd) || !buffer || size <= 0)
        return 0;
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// Top-level windows by class and title; names ignore case, a null one matches all.
HWND FindWindowA(LPCSTR class_name, LPCSTR title)
{
    // The z-order runs front first, so of several matches the frontmost wins. Hidden windows are
    // found too.
    for (HWND h : wm_desktop().zorder) {
        WindowRecord* w = wm_find(h);
        if (!w || w->destroying)
            continue;
        if (class_name && strcasecmp(class_name, w->class_name.c_str()) != 0)
            continue;
        if (title && strcasecmp(title, w->title.c_str()) != 0)
            continue;
        return h;
    }
    return nullptr;
}

namespace {

// Descends to the innermost visible child under the point. A point on the frame or caption belongs
// to the window itself, so children are not asked. Right and bottom edges are exclusive: an area
// from 100 to 200 takes 100 but not 200.
HWND child_at(WindowRecord* w, POINT pt)
{
    RECT c = wm_client_on_desktop(w);
    if (pt.x < c.left || pt.x >= c.right || pt.y < c.top || pt.y >= c.bottom)
        return w->handle;
    for (HWND k : w->children) {
        WindowRecord* kw = wm_find(k);
        if (!kw || !kw->visible)
            continue;
        RECT r = wm_window_on_desktop(kw);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return child_at(kw, pt);
    }
    return w->handle;
}

}  // namespace

// The frontmost visible top-level window containing the point decides, and the search goes on only
// inside it. Disabled windows are not skipped; bare desktop gives null.
HWND WindowFromPoint(POINT pt)
{
    for (HWND h : wm_desktop().zorder) {
        WindowRecord* w = wm_find(h);
        if (!w || !w->visible)
            continue;
        RECT r = wm_window_on_desktop(w);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return child_at(w, pt);
    }
    return nullptr;
}
