// Tovak windows: a plain record that exists before and after its native
// window. Coordinates are relative to the outer top-left corner of the window,
// caption and borders included.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_types.h"
#include "tovak/twin_screen.h"

struct TwinWindow;
struct TwinWindowData;

using TwinRefreshFn = void (*)(TwinWindow* window, int x0, int y0, int x1, int y1);
using TwinCloseFn = void (*)(TwinWindow* window);
using TwinMouseHandler = int (*)(TwinWindow* window, int x, int y);  // 0 consumes the event
using TwinKeyHandler = int (*)(TwinWindow* window, int character);   // 0 consumes the key
using TwinHotkeyFn = int (*)(int character);                         // 0 consumes the key

// Window flags.
constexpr int32_t TWIN_MOVABLE = 1;
constexpr int32_t TWIN_SIZABLE = 2;
constexpr int32_t TWIN_MENU_BAR = 16;
constexpr int32_t TWIN_SCALED = 32;
constexpr int32_t TWIN_OWN_PALETTE = 64;

// Event mask bits.
constexpr int32_t TWIN_LEFT_DOWN = 1;
constexpr int32_t TWIN_LEFT_UP = 2;
constexpr int32_t TWIN_RIGHT_DOWN = 4;
constexpr int32_t TWIN_RIGHT_UP = 8;
constexpr int32_t TWIN_MOVE = 16;
constexpr int32_t TWIN_KEY = 32;

// Native window styles of Tovak windows.
constexpr DWORD TWIN_STYLE_FIXED = 0x02C80000;    // WS_CLIPCHILDREN, WS_CAPTION, WS_SYSMENU
constexpr DWORD TWIN_STYLE_SIZABLE = 0x02CF0000;  // and WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX

struct TwinWindow {
    char title[64];
    TwinScreen* screen;
    TwinWindowData* data;
    int32_t x, y, w, h;  // outer rectangle on the screen
    int32_t open;        // 1 while a native window exists
};

struct TwinWindowData {
    HWND hwnd;
    // drawing state
    int32_t draw_mode;                        // 0 normal, 2 complement
    int32_t rop;                              // R2_COPYPEN or R2_NOT
    int32_t mouse_x, mouse_y;                 // last mouse position
    int32_t red[256], green[256], blue[256];  // palette copy
    int32_t colour;
    HPEN pen;
    HBRUSH brush;
    int32_t own_pen, own_brush;
    int32_t line_style;
    HFONT font;
    TEXTMETRICA metrics;
    int32_t metrics_set;
    // border overrides; border_top -1: the system metrics apply
    int16_t border_top, border_bottom, border_left, border_right;
    int16_t closing;              // the library itself destroys the native window
    int16_t paint_suppress;       // WM_PAINT does not call the refresh function
    int16_t requester;            // opened with the class "TWIN_REQUESTER"
    int16_t modal_end;            // ends the window's modal loop
    int16_t destroyed_by_system;  // WM_DESTROY from a user close runs
    // gadgets
    ListNode* list_views;
    void* captured_gadget;  // a slider or list part that has the mouse
    void* clicked_list_view;
    int32_t flags;
    TwinRefreshFn refresh;
    TwinCloseFn close;
    // clip
    int32_t clip_x0, clip_y0, clip_x1, clip_y1;
    HRGN clip_region;
    int32_t has_clip_region;
    ListNode* gadgets;
    // menus
    int32_t has_menus;
    ListNode* menu_titles;
    HMENU menu_bar;
    void* menu_building;
    // events
    int32_t event_mask;
    ListNode* move_handlers;
    ListNode* left_down_handlers;
    ListNode* left_up_handlers;
    ListNode* right_down_handlers;
    ListNode* right_up_handlers;
    ListNode* key_handlers;
    ListNode* key_forward;
    HPALETTE screen_palette;  // taken when the window is opened
};

struct TwinHotkey {
    int32_t character;
    TwinHotkeyFn function;
};

// Program-wide window state.
extern ListNode* twin_all_windows;
extern ListNode* twin_open_windows;
extern ListNode* twin_hotkeys;  // TwinHotkey records, the one added last first
extern int twin_hotkeys_off;    // set while a requester runs
extern int twin_key_character;
extern ListNode* twin_key_visited;
extern TwinWindow* twin_window_creating;  // the window whose native window is being made
extern TwinWindow* twin_disposed_last;    // compared only, never read through

TwinWindow* twin_new_window(TwinScreen* screen, int x, int y, int w, int h, const char* title, TwinCloseFn close,
                            TwinRefreshFn refresh, int32_t flags);
int twin_open_window(TwinWindow* window);
TwinWindow* twin_create_window(TwinScreen* screen, int x, int y, int w, int h, const char* title, TwinCloseFn close,
                               TwinRefreshFn refresh, int32_t flags);
void twin_close_window(TwinWindow* window);
int twin_dispose_window(TwinWindow* window);
void twin_refresh(TwinWindow* window);
int twin_set_title(TwinWindow* window, const char* text);
void twin_to_front(TwinWindow* window);
void twin_focus(TwinWindow* window);
void twin_mouse_pos(TwinWindow* window, int* x, int* y);
TwinWindow* twin_first_open_window(TwinWindow* window);
int32_t twin_get_flags(TwinWindow* window);
void twin_nop(intptr_t value);
int twin_border(TwinWindow* window, int side);  // 0 top, 1 bottom, 2 left, 3 right
void twin_update_inner(TwinWindow* window);
int twin_move_window(TwinWindow* window, int x, int y);
int twin_move_window_by(TwinWindow* window, int dx, int dy);
int twin_resize_window(TwinWindow* window, int w, int h);
// Something drawn in this rectangle (window coordinates, both corners inside)
// went or moved: the frame and caption under it are repainted at once, the
// inner part is erased to the background and handed to the refresh function
// (a window without one is cleared) when the window paints next.
void twin_repaint_rect(TwinWindow* window, int x0, int y0, int x1, int y1);

int twin_add_mouse_handler(TwinWindow* window, int32_t mask, TwinMouseHandler handler);
void twin_remove_mouse_handler(TwinWindow* window, int32_t mask, TwinMouseHandler handler);
int twin_add_key_handler(TwinWindow* window, TwinKeyHandler handler);
void twin_remove_key_handler(TwinWindow* window, TwinKeyHandler handler);
int twin_add_key_forward(TwinWindow* window, TwinWindow* other);
int twin_add_hotkey(int character, TwinHotkeyFn function);

LRESULT twin_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Events as the window procedure delivers them (also for callers that feed events themselves).
void twin_button_event(TwinWindow* window, int x, int y, int32_t mask);
void twin_move_event(TwinWindow* window, int x, int y);
int twin_key_event(TwinWindow* window, int character);  // 0 when consumed

// The clip rectangle (kept off the outermost border lines; both corners inside).
void tdraw_set_clip(TwinWindow* window, int x0, int y0, int x1, int y1);
void tdraw_get_clip(TwinWindow* window, int* x0, int* y0, int* x1, int* y1);
