// Inside the layer: the window classes it brings along ("edit", "scrollbar",
// the pull-down menus, the open-file dialog and the message box), and the small pixel helpers
// they draw with. Nothing above the platform layer includes this.
#pragma once

#include <string>

#include "platform/wm_state.h"

LRESULT ctl_edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ctl_scroll_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ctl_menu_popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ctl_filedlg_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ctl_msgbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Where in the desktop's z-order (front first, the window itself left out) a
// top-level window brought forward goes: behind every running message box
// that keeps it from input, so that no box is left hidden behind a window
// that waits on it. 0 (the front) when no box keeps it.
size_t ctl_msgbox_front_slot(HWND hwnd);
// A top-level window made while a box keeps every window from input is kept
// from it too, until that box ends.
void ctl_msgbox_window_created(HWND hwnd);

// The class of a built-in control, or null (names ignore case).
const WindowClass* ctl_system_class(LPCSTR name);

// Pixel helpers on a window's own buffer (window coordinates, right and
// bottom exclusive, clipped to the buffer).
void ctl_fill(WindowRecord* w, int x0, int y0, int x1, int y1, BYTE index);
void ctl_frame(WindowRecord* w, int x0, int y0, int x1, int y1, BYTE index);
void ctl_frame_3d(WindowRecord* w, int x0, int y0, int x1, int y1, bool sunk);

// The longest prefix of text of at most n bytes that does not cut a UTF-8
// character in two.
size_t ctl_utf8_prefix(const std::string& text, size_t n);

// Texts in window coordinates (top-left corner), through the window's DC.
void ctl_text(HWND hwnd, int x, int y, const char* text, COLORREF colour, HFONT font);
int ctl_text_width(HWND hwnd, const char* text, int length, HFONT font);  // -1 without a DC

// Menus: the bar of a top-level window drawn into its non-client area, a
// press on the bar (desktop point), and the layout the tests may ask for.
void menu_paint_bar(WindowRecord* w);
void menu_bar_press(HWND hwnd, POINT desktop_pt);
void menu_close_all();
bool menu_key(int vk, int down);        // true when an open menu took the key (Esc)
void menu_window_destroyed(HWND hwnd);  // closes the pull-downs of a bar it carries
void menu_reset();
void filedlg_reset();

// Reserved palette colours the controls use.
constexpr BYTE CTL_GREY = 0, CTL_BLACK = 1, CTL_WHITE = 2, CTL_DARK_GREY = 9, CTL_NAVY = 6;
