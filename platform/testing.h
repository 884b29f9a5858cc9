// The test interface of the platform layer: input injection at desktop
// coordinates, running until idle, virtual time, scripted message box answers
// with a transcript, and a few system values a test may set.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

// A fresh desktop: no windows, classes, messages, timers, objects, scripted
// answers or transcript; virtual time on at 0 ms; an 8-bit display; the
// default system values.
void plat_test_reset();

// Runs the queue as a program's loop would until nothing waits: posted and
// input messages, paints and due timers are dispatched (WM_KEYDOWN translated).
// A WM_QUIT met on the way stays posted and ends the run. Returns the number
// of messages dispatched, or -1 when the queue never ran dry.
int plat_test_run_until_idle();

// Virtual time.
void plat_test_virtual_time(bool on);
uint64_t plat_test_now();
// Lets ms milliseconds pass: at each moment a timer falls due in between, the
// clock stops there and the queue runs until idle; at the end it runs once more.
void plat_test_advance_time(uint64_t ms);
// Asked when a program waits for a message under virtual time while no timer
// runs and nothing waits: it may inject input or post messages and answers 1,
// or answers 0 (the wait is then reported as a fault).
void plat_test_set_idle_hook(int (*hook)());

// Input at desktop coordinates. Button 0 is the left, 1 the right button.
void plat_test_mouse_move(int x, int y);
void plat_test_mouse_down(int x, int y, int button);
void plat_test_mouse_up(int x, int y, int button);
void plat_test_click(int x, int y, int button);  // move, press, release
void plat_test_key(int vk, int ch);              // press (typing ch, 0 for none) and release
void plat_test_type(const char* text);           // one key per character
void plat_test_request_close();                  // as SIGINT or SIGTERM would

// Message boxes.
struct PlatMessageBoxRecord {
    std::string title;
    std::string text;
    UINT style;
    int answer;
};
void plat_test_msgbox_answer(int answer);  // scripted answers, used first in, first out
const std::vector<PlatMessageBoxRecord>& plat_test_msgbox_transcript();
// Shows the box as its window even headless when nothing is scripted, so that
// a test can work it through input (from the idle hook while it waits). Off
// after plat_test_reset.
void plat_test_msgbox_windows(bool on);
HWND plat_test_msgbox_window();  // the newest box on the desktop, or null
// The desktop point in the middle of the button of the newest box that gives
// `answer`: 1, or 0 when no box is open or it has no such button.
int plat_test_msgbox_button(int answer, POINT* centre);

// Window events: while recording (off after plat_test_reset), the top-level
// windows created and destroyed and the cursors set, in order. A destroyed
// window keeps the picture it showed last, as plat_test_snapshot gives it.
struct PlatWindowEvent {
    enum Kind { CREATED, DESTROYED, CURSOR } kind;
    std::string title;  // of the window created or destroyed
    HCURSOR cursor;     // the cursor set
    std::vector<BYTE> picture;
    int width, height;
};
void plat_test_record_windows(bool on);
const std::vector<PlatWindowEvent>& plat_test_window_events();

// System values.
void plat_test_set_version(DWORD version);
void plat_test_set_processor_type(DWORD type);
void plat_test_set_display_depth(int bits);  // 0: ask the presenter in use, as at a program's start
void plat_test_set_desktop_size(int w, int h);
void plat_test_set_program_dir(const char* dir);

// Snapshots of the desktop (null window) or of one window: palette indices,
// the colours shown, or a binary PPM picture file of them. 1, or 0 for an
// unknown window or a file that cannot be written.
int plat_test_snapshot(HWND hwnd, std::vector<BYTE>& indices, int* width, int* height);
// The colours shown, 0xRRGGBB per pixel: through the system palette, and on
// a display of more than 8 bits the true colours drawn from colour DIBs.
int plat_test_snapshot_rgb(HWND hwnd, std::vector<uint32_t>& rgb, int* width, int* height);
// The colours shown as a binary PPM picture file.
int plat_test_write_ppm(const char* path, HWND hwnd);
// The same as an 8-bit BMP file with the system palette as its colour table.
int plat_test_write_bmp(const char* path, HWND hwnd);

// The window under a desktop point, and the update state of a window.
HWND plat_test_window_at(int x, int y);

// A record of the drawing calls the platform receives, for what pixels do
// not show: how many calls a drawing took, how many points each carried, and
// the pen in use. Pixels themselves (SetPixel, bitmaps, DIBs) are judged by
// snapshots and are not recorded. Recording is off after plat_test_reset
// (a long redraw would otherwise keep every point); turning it on empties it.
enum PlatDrawKind {
    PLAT_DRAW_LINE,          // LineTo: points from and to
    PLAT_DRAW_POLYLINE,      // Polyline
    PLAT_DRAW_POLYPOLYLINE,  // PolyPolyline: counts of each polyline
    PLAT_DRAW_RECTANGLE,     // Rectangle: points top-left and bottom-right (exclusive)
    PLAT_DRAW_TEXT,          // TextOutA: the reference point
};
struct PlatDrawCall {
    PlatDrawKind kind;
    std::vector<POINT> points;  // as given, in context coordinates
    std::vector<int> counts;    // points of each polyline (one entry but for PolyPolyline)
    int colour;                 // system palette index of the pen, the brush (Rectangle) or the text
    int style;                  // pen style: PS_SOLID, PS_DOT, or PS_NULL when none draws
    std::string text;
    HCURSOR cursor;  // the cursor shown while it was drawn
};
void plat_test_record_drawing(bool on);
const std::vector<PlatDrawCall>& plat_test_drawing();
// How often a program asked whether input waits (PeekMessageA without
// PM_REMOVE) since plat_test_reset; counted whether recording or not.
int plat_test_input_polls();
