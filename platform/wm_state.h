// Inside the window manager: the records of the virtual desktop, its windows
// and classes, the message queue and the timers. Shared by the wm_*.cpp files
// and the test interface; nothing above the platform layer includes this.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/testing.h"
#include "platform/windows.h"

// Fixed system metrics of the virtual desktop (GetSystemMetrics).
constexpr int PLAT_CX_BORDER = 1;
constexpr int PLAT_CY_BORDER = 1;
constexpr int PLAT_CX_FRAME = 4;
constexpr int PLAT_CY_FRAME = 4;
constexpr int PLAT_CY_CAPTION = 19;
constexpr int PLAT_CY_MENU = 19;
constexpr int PLAT_CX_SIZE = 18;  // width of the close box in the caption
constexpr int PLAT_CX_VSCROLL = 16;
constexpr int PLAT_CY_HSCROLL = 16;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::string class_name;
    UINT class_style = 0;
    HBRUSH background = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;        // null for top-level windows
    std::vector<HWND> children;   // front first
    HMENU menu = nullptr;         // menu bar of a top-level window
    LONG_PTR id = 0;              // control id of a child window
    RECT rect{};                  // outer rectangle; relative to the parent's client area for children
    int extra_bytes = 0;          // the class's window extra bytes
    std::vector<LONG_PTR> words;  // window words, one per pointer-sized slot
    LONG_PTR user_data = 0;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool update_pending = false;  // the update region is not empty
    RECT update{};                // bounding box of the update region, client coordinates
    bool update_erase = false;
    std::vector<BYTE> pixels;  // 8-bit palette indices of the outer rectangle
    // On a display of more than 8 bits: the true colour of pixels drawn from
    // colour DIBs, (index << 24) | 0xRRGGBB with the index drawn there; 0 for
    // none (a colour's nearest index is never 0, grey, when it is black).
    // A pixel drawn over since shows its index again. Empty until needed.
    std::vector<uint32_t> deep;
};

// A move, size or close-box drag the layer tracks for a top-level window.
enum class TrackKind { none, move, size, close_box };
struct Tracking {
    TrackKind kind = TrackKind::none;
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    POINT start{};
    RECT start_rect{};
};

struct Desktop {
    int width = 1024;
    int height = 768;
    uintptr_t next_serial = 1;
    std::unordered_map<uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> zorder;  // top-level windows, front first
    std::vector<WindowClass> classes;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    POINT cursor{};
    bool left_down = false;
    bool right_down = false;
    Tracking track;
    HCURSOR current_cursor = nullptr;
    // The window events of the test interface (testing.h).
    bool record_events = false;
    std::vector<PlatWindowEvent> events;
};

struct ThreadTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    uint64_t due = 0;  // on the layer's millisecond clock
    TIMERPROC proc = nullptr;
};

struct MessageQueue {
    std::deque<MSG> messages;  // posted and input messages in arrival order
    bool quit_posted = false;
    int quit_code = 0;
    std::vector<ThreadTimer> timers;
    UINT_PTR next_timer_id = 1;
    DWORD last_pos = 0;
};

Desktop& wm_desktop();
MessageQueue& wm_queue();

// Classes and window records.
const WindowClass* wm_find_class(LPCSTR name);
WindowRecord* wm_find(HWND hwnd);
RECT wm_window_on_desktop(const WindowRecord* w);
void wm_activate(HWND hwnd);                  // makes a top-level window active and frontmost
void wm_focus_without_activation(HWND hwnd);  // the keys go there; z-order and active window stay
HWND wm_top_level_of(HWND hwnd);
bool wm_is_descendant(HWND ancestor, HWND hwnd);  // also true for the window itself
void wm_reset_windows();                          // destroys every window, forgets every class
void wm_set_desktop_size(int w, int h);

// Non-client layout and hit testing (window coordinates: 0,0 = outer corner).
RECT wm_client_in_window(const WindowRecord* w);
RECT wm_client_on_desktop(const WindowRecord* w);
LRESULT wm_hit_test(const WindowRecord* w, POINT desktop_pt);
RECT wm_close_box(const WindowRecord* w);
void wm_track_move(POINT pt);  // the mouse moved while a track runs
void wm_track_end(POINT pt);   // the button went up while a track runs

// Queue.
void wm_post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, POINT pt, DWORD ch);
void wm_purge_window(HWND hwnd);
bool wm_peek(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove, bool* dead_filter);
// false when no timer runs that a call with this window filter and message range takes
bool wm_next_timer_due(uint64_t* due, HWND filter = nullptr, UINT first = 0, UINT last = 0);
void wm_reset_queue();
void wm_check_close_request();  // a SIGINT or SIGTERM arrived: close the top window
// blocks until input, a due timer that the filter and range take, or a close request
void wm_wait_for_input(HWND filter = nullptr, UINT first = 0, UINT last = 0);
extern int (*wm_idle_hook)();  // virtual time: asked when nothing could ever arrive
extern int wm_input_polls;     // PeekMessageA calls that only looked, for the test interface

// Presenting: forgets what was opened and shown (the presenter in use changed).
void wm_screen_forget();

// Painting.
void wm_invalidate_all(WindowRecord* w);
void wm_paint_nonclient(WindowRecord* w);  // frame, caption and close box into the window buffer
