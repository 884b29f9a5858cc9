// Menus: bars and pull-downs. A bar is drawn by the layer in the menu line of
// its window's non-client area; each title takes 12 pixels of margin plus 7
// pixels per character (fixed steps, so that positions do not depend on the
// font). A press on a title with a pull-down opens it below the title; a
// press on a title without one posts WM_COMMAND at once. A pull-down is a
// window of its own (class "#32768") that holds the mouse while it is open:
// a release on an item with a pull-down opens that one to the right, a
// release on any other enabled item closes every pull-down and posts
// WM_COMMAND with the item's id to the window that carries the bar; a press
// anywhere outside the pull-downs and the bar closes them, and so does Esc,
// one pull-down at a time (the key goes no further).
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ctl_state.h"
#include "platform/testing_controls.h"

// Menus are heap-allocated trees of items, and one shared MenuMode records which of them is open
// on which window. menu_bar_press starts a menu: it closes whatever is open, sends
// WM_INITMENUPOPUP and opens the first pull-down. From then on ctl_menu_popup_proc receives the
// captured mouse and either opens a further level or ends in choose, which closes everything
// before it posts the command. A menu handle is checked against the set of live menus before its
// items are read.
struct PlatMenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::string text;
};

struct PlatMenuHandle {
    std::vector<PlatMenuItem> items;
};

namespace {

constexpr int k_margin = 12, k_char_width = 7, k_item_height = 18, k_popup_min_width = 60;

// One open pull-down; hot is the index of the item under the mouse, -1 for none.
struct OpenPopup {
    HWND hwnd;
    HMENU menu;
    int hot;
};

// The open pull-downs stand outermost first, and the window of the first one holds the capture for
// all levels. moving_capture is true while the menu code itself changes the capture, so that
// WM_CAPTURECHANGED can tell this from a loss to someone else.
struct MenuMode {
    HWND owner = nullptr;
    int bar_index = -1;
    std::vector<OpenPopup> open;
    bool moving_capture = false;
};

// Holds each menu from CreateMenu until it is freed; a handle missing here must not be
// dereferenced.
std::unordered_set<HMENU>& live_menus()
{
    static std::unordered_set<HMENU> menus;
    return menus;
}

MenuMode& mode()
{
    static MenuMode m;
    return m;
}

bool live(HMENU m) { return m && live_menus().count(m) != 0; }

// The width of a text in the font of `hwnd`'s DC, at least 7 pixels per character.
int text_width(HWND hwnd, const std::string& s)
{
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
    // letter counts once.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    // Without a window the measure is -1 and the fixed step decides: "File" is then 28 pixels
    // wide.
    int measured = hwnd ? ctl_text_width(hwnd, s.c_str(), static_cast<int>(s.size()), nullptr) : -1;
    return std::max(n * k_char_width, measured);
}

COLORREF item_colour(const PlatMenuItem& item, bool hot)
{
    if (item.flags & (MF_GRAYED | MF_DISABLED))
        return RGB(128, 128, 128);
    return hot ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// The menu line of a window in window coordinates; empty without a bar.
RECT bar_rect(const WindowRecord* w)
{
    if (!w || w->parent || !w->menu)
        return RECT{0, 0, 0, 0};
    // The bar is the strip directly above the client area, so the client rectangle must already
    // leave room for it.
    RECT c = wm_client_in_window(w);
    return RECT{c.left, c.top - PLAT_CY_MENU, c.right, c.top};
}

// Adds up the widths of the titles before the index. With "File" at 12 + 28 = 40 pixels, the
// second title starts 40 pixels from the left edge. An unknown index gives an empty rectangle,
// which callers take as "no such title".
RECT bar_item_rect(const WindowRecord* w, int index)
{
    RECT b = bar_rect(w);
    if (b.right <= b.left || !live(w->menu))
        return RECT{0, 0, 0, 0};
    int x = b.left;
    const auto& items = w->menu->items;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        int width = k_margin + text_width(w->handle, items[static_cast<size_t>(i)].text);
        if (i == index)
            return RECT{x, b.top, x + width, b.bottom};
        x += width;
    }
    return RECT{0, 0, 0, 0};
}

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A margin on both sides, and a third one for the arrow of an item with a pull-down. "Open" needs
// 24 + 28 = 52 pixels at the fixed step and is raised to the minimum of 60.
int popup_width(HWND owner, HMENU m)
{
    int w = k_popup_min_width;
    for (const auto& it : m->items)
        w = std::max(w, 2 * k_margin + text_width(owner, it.text) + ((it.flags & MF_POPUP) ? k_margin : 0));
    return w;
}

// The level is the number of pull-downs to keep: 0 closes them all, 1 leaves the outermost.
void close_from(size_t level)
{
    MenuMode& m = mode();
    while (m.open.size() > level) {
        // The entry leaves the list before its window is destroyed, so messages sent during the
        // destruction no longer find it there.
        HWND h = m.open.back().hwnd;
        m.open.pop_back();
        DestroyWindow(h);
    }
}

void open_popup(HMENU menu, int x, int y)
{
    MenuMode& m = mode();
    if (!live(menu))
        return;
    // One pixel of border above and below the rows: three items give 56. An empty menu still gets
    // the height of one row.
    int h = std::max(1, static_cast<int>(menu->items.size())) * k_item_height + 2;
    int w = popup_width(m.owner, menu);
    const Desktop& d = wm_desktop();
    // Shifts the pull-down back onto the desktop; one larger than the desktop starts at 0, because
    // the lower bound is applied last.
    x = std::max(0, std::min(x, d.width - w));
    y = std::max(0, std::min(y, d.height - h));
    HWND p = CreateWindowExA(0, "#32768", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    if (!p)
        return;
    m.open.push_back(OpenPopup{p, menu, -1});
    ShowWindow(p, SW_SHOWNA);
    // The capture goes to the outermost pull-down even when a deeper one has just opened. The flag
    // keeps this change from being taken for a loss of the mouse.
    m.moving_capture = true;
    SetCapture(m.open.front().hwnd);
    m.moving_capture = false;
}

void choose(HWND owner, UINT_PTR id)
{
    // Closing comes first, so the command is handled with no menu open. It also clears the owner
    // in MenuMode, which is why the window arrives here as a parameter.
    menu_close_all();
    if (wm_find(owner))
        PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(id & 0xFFFF), 0);
}

// The open pull-down and item under a desktop point: level or -1.
int popup_at(POINT pt, int* item)
{
    MenuMode& m = mode();
    // Innermost first, since a deeper pull-down lies over the edge of the one before it.
    for (int level = static_cast<int>(m.open.size()) - 1; level >= 0; --level) {
        WindowRecord* w = wm_find(m.open[static_cast<size_t>(level)].hwnd);
        if (!w)
            continue;
        RECT r = wm_window_on_desktop(w);
        if (!inside(r, pt))
            continue;
        // Rows begin below the one-pixel border: a point 20 pixels down gives 19 / 18 = 1, the
        // second item. The sign is tested separately because -1 / 18 rounds to 0 and would turn
        // the upper border into the first item.
        int i = (pt.y - r.top - 1) / k_item_height;
        HMENU menu = m.open[static_cast<size_t>(level)].menu;
        *item = (pt.y - r.top - 1 >= 0 && live(menu) && i < static_cast<int>(menu->items.size())) ? i : -1;
        return level;
    }
    return -1;
}

int bar_index_at(const WindowRecord* w, POINT desktop_pt)
{
    if (!w || !live(w->menu))
        return -1;
    // Title rectangles are in window coordinates, so the desktop point is moved by the window's
    // origin first.
    RECT o = wm_window_on_desktop(w);
    POINT p{desktop_pt.x - o.left, desktop_pt.y - o.top};
    for (int i = 0; i < static_cast<int>(w->menu->items.size()); ++i)
        if (inside(bar_item_rect(w, i), p))
            return i;
    return -1;
}

void repaint_bar(HWND owner)
{
    if (WindowRecord* w = wm_find(owner))
        wm_paint_nonclient(w);
}

void paint_popup(HWND hwnd)
{
    PAINTSTRUCT ps;
    // This pair runs before the early return, so the paint request is answered even when the menu
    // is gone. The drawing itself goes through the window and not through ps.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    WindowRecord* w = wm_find(hwnd);
    MenuMode& m = mode();
    auto it = std::find_if(m.open.begin(), m.open.end(), [hwnd](const OpenPopup& o) { return o.hwnd == hwnd; });
    if (!w || it == m.open.end() || !live(it->menu))
        return;
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    ctl_fill(w, 0, 0, ww, wh, CTL_GREY);
    ctl_frame_3d(w, 0, 0, ww, wh, false);
    for (int i = 0; i < static_cast<int>(it->menu->items.size()); ++i) {
        const PlatMenuItem& item = it->menu->items[static_cast<size_t>(i)];
        // The same row arithmetic as in popup_at; the two must change together or clicks miss the
        // drawn items.
        int y0 = 1 + i * k_item_height;
        if (item.flags & MF_SEPARATOR) {
            ctl_fill(w, 3, y0 + k_item_height / 2, ww - 3, y0 + k_item_height / 2 + 1, CTL_DARK_GREY);
            continue;
        }
        if (i == it->hot)
            ctl_fill(w, 2, y0, ww - 2, y0 + k_item_height, CTL_NAVY);
        if (item.flags & MF_CHECKED)
            ctl_fill(w, 4, y0 + 6, 9, y0 + 11, CTL_BLACK);
        // Four columns, 8, 6, 4 and 2 pixels high, make an arrow pointing right.
        if (item.flags & MF_POPUP)
            for (int k = 0; k < 4; ++k)
                ctl_fill(w, ww - 10 + k, y0 + 5 + k, ww - 9 + k, y0 + 13 - k, CTL_BLACK);
        ctl_text(hwnd, k_margin, y0 + 2, item.text.c_str(), item_colour(item, i == it->hot), nullptr);
    }
}

PlatMenuItem* find_item(HMENU menu, UINT item, UINT flags)
{
    if (!live(menu))
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    for (auto& it : menu->items) {
        if (!(it.flags & MF_POPUP) && it.id == item)
            return &it;
        if (it.flags & MF_POPUP)
            if (PlatMenuItem* sub = find_item(it.popup, item, flags))
                return sub;
    }
    return nullptr;
}

void destroy_tree(HMENU menu)
{
    // Taking the handle out of the set before descending makes a menu reached twice be freed once,
    // and ends the walk if menus contain each other.
    if (!live_menus().erase(menu))
        return;
    for (auto& it : menu->items)
        if (it.flags & MF_POPUP)
            destroy_tree(it.popup);
    delete menu;
}

}  // namespace

void menu_close_all()
{
    MenuMode& m = mode();
    HWND owner = m.owner;
    bool had = !m.open.empty();
    // Destroying the outermost pull-down can take the capture away; the flag marks that as
    // intended.
    m.moving_capture = true;
    close_from(0);
    m.moving_capture = false;
    m.owner = nullptr;
    m.bar_index = -1;
    // Repainted only after bar_index is cleared, so that the title loses its frame.
    if (had)
        repaint_bar(owner);
}

bool menu_key(int vk, int down)
{
    MenuMode& m = mode();
    if (m.open.empty() || vk != VK_ESCAPE)
        return false;
    // Esc closes the innermost pull-down; closing the last one ends the menu.
    if (down) {
        if (m.open.size() > 1) {
            m.moving_capture = true;
            close_from(m.open.size() - 1);
            m.moving_capture = false;
        } else {
            menu_close_all();
        }
    }
    // The release of Esc is swallowed too while a pull-down remains; after the last one has
    // closed, the release passes through.
    return true;
}

void menu_window_destroyed(HWND hwnd)
{
    HWND owner = mode().owner;
    if (owner && wm_is_descendant(hwnd, owner))
        menu_close_all();
}

void menu_reset()
{
    menu_close_all();
    // Pull-downs are in the set themselves, so each handle is deleted directly; walking the trees
    // as well would free them twice.
    std::vector<HMENU> all(live_menus().begin(), live_menus().end());
    for (HMENU h : all)
        delete h;
    live_menus().clear();
}

void menu_paint_bar(WindowRecord* w)
{
    RECT b = bar_rect(w);
    if (b.right <= b.left)
        return;
    ctl_fill(w, b.left, b.top, b.right, b.bottom, CTL_GREY);
    MenuMode& m = mode();
    if (m.owner == w->handle && m.bar_index >= 0) {
        RECT r = bar_item_rect(w, m.bar_index);
        ctl_frame_3d(w, r.left, r.top, r.right, r.bottom, true);
    }
    if (!live(w->menu))
        return;
    for (int i = 0; i < static_cast<int>(w->menu->items.size()); ++i) {
        RECT r = bar_item_rect(w, i);
        const PlatMenuItem& item = w->menu->items[static_cast<size_t>(i)];
        // Half the margin stands before the text, and the other half is left after it.
        ctl_text(w->handle, r.left + k_margin / 2, r.top + 2, item.text.c_str(), item_colour(item, false), nullptr);
    }
}

void menu_bar_press(HWND hwnd, POINT desktop_pt)
{
    WindowRecord* w = wm_find(hwnd);
    MenuMode& m = mode();
    int index = bar_index_at(w, desktop_pt);
    // Worked out before menu_close_all, which clears the owner and index compared here. A second
    // press on the open title therefore only closes it.
    bool same = m.owner == hwnd && m.bar_index == index && !m.open.empty();
    menu_close_all();
    if (index < 0 || same)
        return;
    // A copy, because the WM_INITMENUPOPUP handler may change the menu while the item is still
    // needed.
    const PlatMenuItem item = w->menu->items[static_cast<size_t>(index)];
    if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
        return;
    if (!(item.flags & MF_POPUP)) {
        choose(hwnd, item.id);
        return;
    }
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup), index);
    // The handler may have destroyed the window, so the record is looked up again.
    if (!(w = wm_find(hwnd)))
        return;
    // The owner must be set before open_popup, which measures the item texts in that window's
    // font.
    m.owner = hwnd;
    m.bar_index = index;
    RECT r = bar_item_rect(w, index);
    RECT o = wm_window_on_desktop(w);
    open_popup(item.popup, o.left + r.left, o.top + r.bottom);
    repaint_bar(hwnd);
}

// With the capture on the outermost pull-down, mouse messages arrive there even when the pointer
// is over another level. Points are therefore turned into desktop coordinates, and popup_at finds
// the level and item really meant.
LRESULT ctl_menu_popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    MenuMode& m = mode();
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: paint_popup(hwnd); return 0;
    // The closing is posted and not done here, so no window is destroyed in the middle of a
    // capture change. By the time WM_CANCELMODE arrives the capture may be back, so it is compared
    // once more.
    case WM_CAPTURECHANGED:
        // The mouse went elsewhere without the menus asking for it.
        if (!m.moving_capture && !m.open.empty() && m.open.front().hwnd == hwnd)
            PostMessageA(hwnd, WM_CANCELMODE, 0, 0);
        return 0;
    case WM_CANCELMODE:
        if (!m.open.empty() && GetCapture() != m.open.front().hwnd)
            menu_close_all();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &pt);
        int item = -1;
        int level = popup_at(pt, &item);
        if (msg == WM_MOUSEMOVE) {
            // Repaints only when the item changes; on the border the item is -1, which removes the
            // highlight.
            if (level >= 0 && m.open[static_cast<size_t>(level)].hot != item) {
                m.open[static_cast<size_t>(level)].hot = item;
                InvalidateRect(m.open[static_cast<size_t>(level)].hwnd, nullptr, FALSE);
            }
            return 0;
        }
        if (level < 0) {
            if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
                HWND owner = m.owner;
                WindowRecord* ow = wm_find(owner);
                bool on_bar = ow && bar_index_at(ow, pt) >= 0;
                // A left press on the bar moves to another title or closes the open one; a right
                // press there just closes the menu.
                if (on_bar && msg == WM_LBUTTONDOWN)
                    menu_bar_press(owner, pt);
                else
                    menu_close_all();
            }
            return 0;
        }
        // Items act on release, so a press inside a pull-down does nothing yet.
        if ((msg != WM_LBUTTONUP && msg != WM_RBUTTONUP) || item < 0)
            return 0;
        // Both are copies: the calls below remove entries from m.open, and a reference into it
        // could dangle.
        OpenPopup op = m.open[static_cast<size_t>(level)];
        const PlatMenuItem it = op.menu->items[static_cast<size_t>(item)];
        if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            return 0;
        if (it.flags & MF_POPUP) {
            // Deeper levels go first, so a sibling's pull-down is replaced and the new one becomes
            // the next level.
            close_from(static_cast<size_t>(level) + 1);
            WindowRecord* pw = wm_find(op.hwnd);
            if (!pw)
                return 0;
            RECT r = wm_window_on_desktop(pw);
            // Overlaps the parent by 2 pixels. Both windows have the same one-pixel border, so the
            // first new row lines up with the chosen item unless the desktop edge shifts it.
            open_popup(it.popup, r.right - 2, r.top + item * k_item_height);
            return 0;
        }
        choose(m.owner, it.id);
        return 0;
    }
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

HMENU CreateMenu()
{
    auto* m = new PlatMenuHandle;
    live_menus().insert(m);
    return m;
}

// Destroys the menu and the pull-downs appended to it.
BOOL DestroyMenu(HMENU menu)
{
    if (!live(menu))
        return FALSE;
    MenuMode& mm = mode();
    // Closes whatever menu is open, since the one being destroyed may be showing at any level.
    if (!mm.open.empty())
        menu_close_all();
    // Windows that use this menu as their bar must drop the handle before it is freed.
    for (auto& [serial, w] : wm_desktop().windows)
        if (w->menu == menu)
            w->menu = nullptr;
    destroy_tree(menu);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text)
{
    if (!live(menu))
        return FALSE;
    PlatMenuItem item;
    item.flags = flags;
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(id_or_popup);
        // The pull-down must exist and may not be the menu itself. Once appended it belongs to
        // this menu and is freed with it.
        if (!live(item.popup) || item.popup == menu)
            return FALSE;
    } else {
        item.id = id_or_popup;
    }
    if (!(flags & MF_SEPARATOR) && text)
        item.text = text;
    menu->items.push_back(std::move(item));
    return TRUE;
}

// A bar changes the non-client area: the window hears WM_SIZE with the new client size.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || w->parent || (menu && !live(menu)))
        return FALSE;
    // Setting the same menu again succeeds without a WM_SIZE.
    if (w->menu == menu)
        return TRUE;
    // The open pull-downs belong to the old bar and must close before it is exchanged. The old
    // menu is only detached, not destroyed.
    if (mode().owner == hwnd)
        menu_close_all();
    w->menu = menu;
    wm_invalidate_all(w);
    // Read after the menu is set, so the size already allows for the bar that was added or
    // removed.
    RECT c = wm_client_in_window(w);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    WindowRecord* w = wm_find(hwnd);
    return w ? w->menu : nullptr;
}

// Test interface.
int plat_test_menu_bar_item(HWND hwnd, int index, POINT* centre)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !centre)
        return 0;
    RECT r = bar_item_rect(w, index);
    if (r.right <= r.left)
        return 0;
    RECT o = wm_window_on_desktop(w);
    *centre = POINT{o.left + (r.left + r.right) / 2, o.top + (r.top + r.bottom) / 2};
    return 1;
}

int plat_test_menu_popup_item(int level, int index, POINT* centre)
{
    MenuMode& m = mode();
    if (!centre || level < 0 || level >= static_cast<int>(m.open.size()))
        return 0;
    const OpenPopup& op = m.open[static_cast<size_t>(level)];
    WindowRecord* w = wm_find(op.hwnd);
    if (!w || !live(op.menu) || index < 0 || index >= static_cast<int>(op.menu->items.size()))
        return 0;
    // The centre of the first item lies 1 + 9 = 10 pixels below the top of the pull-down.
    RECT r = wm_window_on_desktop(w);
    *centre = POINT{(r.left + r.right) / 2, r.top + 1 + index * k_item_height + k_item_height / 2};
    return 1;
}

int plat_test_menu_open_levels() { return static_cast<int>(mode().open.size()); }
