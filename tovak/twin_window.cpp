// Window objects: making, opening, closing and disposing.
#include "tovak/twin_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/twin_entry.h"
#include "tovak/tgad.h"
#include "tovak/tmenu.h"
#include "tovak/twin_init.h"
#include "tovak/twin_text.h"

// A window record is allocated and registered first, then given a native window, which can be
// taken away and made again until disposal frees the record. twin_all_windows is the register of
// live records, and disposal looks a pointer up there before reading through it. twin_open_windows
// holds the records that are opening or open. The native window finds its record through its word
// 0, which is cleared before the record is freed. Font, palette copy, clip and callbacks are set
// when the record is made, so they are ready when opening calls the refresh function.
ListNode* twin_all_windows = nullptr;
ListNode* twin_open_windows = nullptr;
TwinWindow* twin_window_creating = nullptr;
TwinWindow* twin_disposed_last = nullptr;

namespace {

intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Ignores the rectangle and redraws all gadgets.
void default_refresh(TwinWindow* window, int, int, int, int) { tgad_redraw_all(window); }

// A window made without a close function is disposed, not just closed, so pointers to it are dead
// afterwards.
void default_close(TwinWindow* window) { twin_dispose_window(window); }

// Deletes only pens and brushes marked as the window's own; others are merely forgotten.
// Everything is reset, so closing and later disposing a window does not delete an object twice.
void delete_own_gdi(TwinWindowData* d)
{
    if (d->own_pen && d->pen)
        DeleteObject(d->pen);
    if (d->own_brush && d->brush)
        DeleteObject(d->brush);
    d->pen = nullptr;
    d->brush = nullptr;
    d->own_pen = d->own_brush = 0;
    if (d->has_clip_region && d->clip_region)
        DeleteObject(d->clip_region);
    d->clip_region = nullptr;
    d->has_clip_region = 0;
}

// Multiplies before dividing so that the fraction is cut only once: 5 on a display of 800 with an
// own range of 640 gives 4000 / 640 = 6. An own range of 0 returns the value unchanged.
int scale(int v, int display, int own) { return own ? static_cast<int>(static_cast<int32_t>(v) * display / own) : v; }

}  // namespace

TwinWindow* twin_new_window(TwinScreen* screen, int x, int y, int w, int h, const char* title, TwinCloseFn close,
                            TwinRefreshFn refresh, int32_t flags)
{
    if (!screen)
        return nullptr;
    // A new record may take the address of the one disposed last: forget it.
    twin_disposed_last = nullptr;
    auto* window = static_cast<TwinWindow*>(calloc(1, sizeof(TwinWindow)));
    auto* d = static_cast<TwinWindowData*>(calloc(1, sizeof(TwinWindowData)));
    // Either allocation may have failed; free accepts the null one.
    if (!window || !d) {
        free(window);
        free(d);
        return nullptr;
    }
    // Scaled before anything is stored, so the record and its clip hold display pixels.
    if (flags & TWIN_SCALED) {
        x = scale(x, screen->width, screen->display.own_width);
        w = scale(w, screen->width, screen->display.own_width);
        y = scale(y, screen->height, screen->display.own_height);
        h = scale(h, screen->height, screen->display.own_height);
    }
    twin_copy_text(window->title, sizeof window->title, title);
    window->screen = screen;
    window->data = d;
    window->x = x;
    window->y = y;
    window->w = w;
    window->h = h;
    d->flags = flags;
    d->refresh = refresh ? refresh : default_refresh;
    d->close = close ? close : default_close;
    d->clip_x0 = 0;
    d->clip_y0 = 0;
    // Clip corners lie inside the window: a width of 200 gives 0..199.
    d->clip_x1 = w - 1;
    d->clip_y1 = h - 1;
    d->colour = screen->display.grey;
    d->rop = R2_COPYPEN;
    d->line_style = 1;
    // A copy, so colours set through one window do not change what another reads back.
    memcpy(d->red, screen->display.red, sizeof d->red);
    memcpy(d->green, screen->display.green, sizeof d->green);
    memcpy(d->blue, screen->display.blue, sizeof d->blue);
    // The metrics must belong to the font chosen with them. The fallback is a stock font, which
    // needs no deleting.
    if (twin_lib.program_font) {
        d->font = twin_lib.program_font;
        d->metrics = twin_lib.program_metrics;
    } else {
        d->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        d->metrics = twin_lib.display_metrics;
    }
    d->metrics_set = 1;
    d->border_top = -1;
    if (!list_push_front(&twin_all_windows, word(window))) {
        free(d);
        free(window);
        return nullptr;
    }
    // The first registration is undone before the record is freed, or twin_all_windows would hold
    // a dead address.
    if (!list_push_front(&screen->windows, word(window))) {
        list_remove(&twin_all_windows, word(window));
        free(d);
        free(window);
        return nullptr;
    }
    return window;
}

int twin_open_window(TwinWindow* window)
{
    if (!window || !window->data)
        return 0;
    TwinWindowData* d = window->data;
    // Opening an open window succeeds without doing anything.
    if (window->open && d->hwnd)
        return 1;
    // Registered first, so that running out of memory shows before a native window exists.
    if (!list_push_front(&twin_open_windows, word(window)))
        return 0;
    // The class is fixed at creation, so the requester mark must be set before opening, as
    // twin_run_requester does.
    const char* cls = d->requester ? "TWIN_REQUESTER" : (twin_descriptor ? twin_descriptor->class_name : "prog");
    DWORD style = (d->flags & TWIN_SIZABLE) ? TWIN_STYLE_SIZABLE : TWIN_STYLE_FIXED;
    // CreateWindowExA sends messages before it returns, when word 0 is not yet set; meanwhile this
    // pointer names the record.
    twin_window_creating = window;
    HWND hwnd = CreateWindowExA(0, cls, window->title, style, window->x, window->y, window->w, window->h, nullptr,
                                nullptr, twin_descriptor ? twin_descriptor->instance : nullptr, nullptr);
    twin_window_creating = nullptr;
    if (!hwnd) {
        list_remove(&twin_open_windows, word(window));
        return 0;
    }
    d->hwnd = hwnd;
    // Offset 0 lies in the extra window bytes, which the window class must provide.
    SetWindowLongA(hwnd, 0, word(window));
    window->open = 1;
    d->screen_palette = window->screen ? window->screen->display.palette : nullptr;
    // Shown with painting suppressed; the refresh below draws the window once.
    d->paint_suppress = 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    if ((d->flags & TWIN_MENU_BAR) && d->menu_bar)
        SetMenu(hwnd, d->menu_bar);
    // Sends a waiting WM_PAINT at once, while painting is still suppressed. Left in the queue, it
    // would come after the flag is cleared and draw the window again.
    UpdateWindow(hwnd);
    d->paint_suppress = 0;
    int bg = window->screen ? window->screen->display.grey : twin_colour_grey;
    if (bg >= 0 && bg < 256) {
        twin_background_rgb[0] = d->red[bg];
        twin_background_rgb[1] = d->green[bg];
        twin_background_rgb[2] = d->blue[bg];
    }
    d->draw_mode = 0;
    d->rop = R2_COPYPEN;
    twin_update_inner(window);
    // Sliders, fields and lists waiting for their native parts get them now,
    // whatever the refresh function draws.
    tgad_make_waiting(window);
    d->refresh(window, 0, 0, window->w, window->h);
    if (window->data && window->data->gadgets)
        tgad_focus_first(window);
    return 1;
}

TwinWindow* twin_create_window(TwinScreen* screen, int x, int y, int w, int h, const char* title, TwinCloseFn close,
                               TwinRefreshFn refresh, int32_t flags)
{
    TwinWindow* window = twin_new_window(screen, x, y, w, h, title, close, refresh, flags);
    if (!window)
        return nullptr;
    // The record is disposed on failure, so the caller has nothing to free.
    if (!twin_open_window(window)) {
        twin_dispose_window(window);
        return nullptr;
    }
    return window;
}

// Takes the native window away and keeps the object. The native rectangle is
// read back first: right and bottom are exclusive, so the size is right-left
// and bottom-top (a window closed and opened again keeps its size).
void twin_close_window(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    TwinWindowData* d = window->data;
    HWND hwnd = d->hwnd;
    if (!window->open && !hwnd)
        return;
    // DestroyWindow also destroys a menu still attached. Detaching it keeps menu_bar usable for
    // the next opening.
    if (hwnd && GetMenu(hwnd))
        SetMenu(hwnd, nullptr);
    tgad_destroy_native(window);
    delete_own_gdi(d);
    window->open = 0;
    if (hwnd && !d->destroyed_by_system) {
        RECT r;
        if (GetWindowRect(hwnd, &r)) {
            // Only what the user can change is read back; a fixed window keeps the position and
            // size in its record.
            if (d->flags & TWIN_MOVABLE) {
                window->x = r.left;
                window->y = r.top;
            }
            if (d->flags & TWIN_SIZABLE) {
                // Left 100 and right 420 give a width of 320.
                window->w = r.right - r.left;
                window->h = r.bottom - r.top;
            }
        }
        d->closing = 1;
        DestroyWindow(hwnd);
        // Reset because the record lives on and may be opened again.
        d->closing = 0;
    } else if (hwnd) {
        // The system destroys the window: later messages for it find no object.
        SetWindowLongA(hwnd, 0, 0);
    }
    // With no handle and open at 0, twin_open_window makes a new native window.
    d->hwnd = nullptr;
    list_remove(&twin_open_windows, word(window));
}

// Frees the object for good. The native window's word 0 is cleared before the
// window goes, so that no message reaches the freed records.
int twin_dispose_window(TwinWindow* window)
{
    // Looked up by address alone, without reading the record, so a second disposal answers 0
    // unless a new window has taken the same address.
    if (!window || !list_find(word(window), twin_all_windows))
        return 0;
    TwinWindowData* d = window->data;
    if (d) {
        // Gadgets and menus go while the record and its native window handle are still there.
        tgad_dispose_window(window);
        tmenu_free(window);
        list_free(d->gadgets);
        d->gadgets = nullptr;
        list_free(d->list_views);
        d->list_views = nullptr;
        ListNode** lists[] = {&d->move_handlers,       &d->left_down_handlers, &d->left_up_handlers,
                              &d->right_down_handlers, &d->right_up_handlers,  &d->key_handlers,
                              &d->key_forward};
        for (ListNode** l : lists) {
            list_free(*l);
            *l = nullptr;
        }
        delete_own_gdi(d);
        if (d->hwnd) {
            SetWindowLongA(d->hwnd, 0, 0);
            if (!d->destroyed_by_system) {
                d->closing = 1;
                DestroyWindow(d->hwnd);
            }
            d->hwnd = nullptr;
        }
    }
    window->open = 0;
    list_remove(&twin_open_windows, word(window));
    // twin_close_screen relies on this removal to get through its list.
    if (window->screen)
        list_remove(&window->screen->windows, word(window));
    list_remove(&twin_all_windows, word(window));
    // Other windows forwarding keys to this one forget it.
    for (ListNode* n = twin_all_windows; n; n = n->next) {
        auto* other = reinterpret_cast<TwinWindow*>(n->data);
        // Repeated because the same window may have been entered for forwarding more than once.
        if (other->data)
            while (list_remove(&other->data->key_forward, word(window))) {
            }
    }
    // This list holds window addresses too and must not keep a freed one.
    list_remove(&twin_key_visited, word(window));
    twin_disposed_last = window;
    free(d);
    free(window);
    return 1;
}

void twin_refresh(TwinWindow* window)
{
    if (!window || !window->data || !window->data->hwnd || !window->data->refresh)
        return;
    TwinWindowData* d = window->data;
    // Passes the current clip rectangle, whereas opening passes the whole window.
    d->refresh(window, d->clip_x0, d->clip_y0, d->clip_x1, d->clip_y1);
}

int twin_set_title(TwinWindow* window, const char* text)
{
    if (!window || !window->open || !window->data || !window->data->hwnd)
        return 0;
    SetWindowTextA(window->data->hwnd, text);
    return 1;
}

void twin_to_front(TwinWindow* window)
{
    if (window && window->open && window->data && window->data->hwnd)
        SetForegroundWindow(window->data->hwnd);
}

void twin_focus(TwinWindow* window)
{
    if (window && window->data && window->data->hwnd)
        SetFocus(window->data->hwnd);
}

void twin_mouse_pos(TwinWindow* window, int* x, int* y)
{
    // Without a window the position is 0, 0; x and y themselves must not be null.
    if (!window || !window->data) {
        *x = 0;
        *y = 0;
        return;
    }
    POINT p;
    if (GetCursorPos(&p)) {
        // From screen to window coordinates: a cursor at 350 over a window at 300 gives 50. Left
        // of or above the window the result is negative. If the cursor cannot be read, the last
        // known position is returned.
        window->data->mouse_x = p.x - window->x;
        window->data->mouse_y = p.y - window->y;
    }
    *x = window->data->mouse_x;
    *y = window->data->mouse_y;
}

// The argument only supplies the screen. New windows go to the front of its list, so the answer is
// the open window made last, possibly the argument itself.
TwinWindow* twin_first_open_window(TwinWindow* window)
{
    if (!window || !window->screen)
        return nullptr;
    for (ListNode* n = window->screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w->open)
            return w;
    }
    return nullptr;
}

// A null window answers 0, just like a window without flags.
int32_t twin_get_flags(TwinWindow* window) { return window && window->data ? window->data->flags : 0; }

void twin_nop(intptr_t) {}
