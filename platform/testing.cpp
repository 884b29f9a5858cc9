// The test interface (see testing.h).
#include "platform/testing.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/gdi_state.h"
#include "platform/path_map.h"
#include "platform/presenter.h"
#include "platform/wm_state.h"
#include "platform/ctl_state.h"

// Drives the platform layer from a test: it injects input, dispatches the resulting messages,
// moves the clock and reads back what was drawn. Injected input goes through the same plat_input_*
// calls that presenters use, and plat_test_run_until_idle then lets the windows react to what
// waits in the queue. Snapshots come from the composed desktop or one window's buffer, and the
// picture writers build on them. Settings and recordings are shared by the whole process, so a
// test starts with plat_test_reset.
extern DWORD g_plat_version;
extern DWORD g_plat_processor_type;
void plat_msgbox_reset();

void plat_test_reset()
{
    menu_close_all();
    wm_reset_windows();
    menu_reset();
    filedlg_reset();
    wm_reset_queue();
    gdi_reset();
    plat_msgbox_reset();
    wm_idle_hook = nullptr;
    g_plat_version = 0x05650004u;
    g_plat_processor_type = PROCESSOR_INTEL_PENTIUM;
    plat_set_program_dir(nullptr);
    wm_set_desktop_size(1024, 768);
    // Off and then on, because an earlier test may have left the clock virtual at a later time,
    // while a reset promises a start at 0 ms.
    plat_clock_set_virtual(false);
    plat_clock_set_virtual(true);
    plat_test_record_drawing(false);
}

namespace {
std::vector<PlatDrawCall> g_drawing;
}

// gdi_note appends without looking at this flag, so testing it is up to the code that calls
// gdi_note.
bool gdi_recording = false;

void gdi_note(PlatDrawCall call)
{
    // Overwrites whatever cursor the caller filled in.
    call.cursor = wm_desktop().current_cursor;
    g_drawing.push_back(std::move(call));
}

// Switching off empties the record just as switching on does, so a test has to read the calls
// before it stops recording.
void plat_test_record_drawing(bool on)
{
    gdi_recording = on;
    g_drawing.clear();
    g_drawing.shrink_to_fit();
}

// Refers to the live record: further drawing can move its elements, so copy what must outlast it.
const std::vector<PlatDrawCall>& plat_test_drawing() { return g_drawing; }

int plat_test_input_polls() { return wm_input_polls; }

int plat_test_run_until_idle()
{
    int count = 0;
    MSG m;
    bool dead = false;
    while (wm_peek(&m, nullptr, 0, 0, PM_REMOVE, &dead)) {
        if (m.message == WM_QUIT) {
            // The peek has removed WM_QUIT, so it is posted again with its exit code for the
            // program's own loop to find. It isn't counted.
            PostQuitMessage(static_cast<int>(m.wParam));
            return count;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
        // Ends a run whose handlers keep posting: message 100001 is still dispatched, then the
        // answer is -1.
        if (++count > 100000)
            return -1;
    }
    plat_screen_show(false);  // on a display the test's desktop is seen as it stands
    return count;
}

void plat_test_virtual_time(bool on) { plat_clock_set_virtual(on); }
uint64_t plat_test_now() { return plat_clock_ms(); }

void plat_test_advance_time(uint64_t ms)
{
    // Fixed before anything runs. From 100 ms with ms = 50, end is 150: a timer due at 120 moves
    // the clock by 20 and runs; if the next is due at 170, the loop stops and the last 30 are
    // added below.
    uint64_t end = plat_clock_ms() + ms;
    plat_test_run_until_idle();
    for (;;) {
        uint64_t due = 0;
        uint64_t now = plat_clock_ms();
        if (!wm_next_timer_due(&due) || due > end)
            break;
        // A timer already due needs no step; the clock never goes back.
        if (due > now)
            plat_clock_advance(due - now);
        plat_test_run_until_idle();
    }
    uint64_t now = plat_clock_ms();
    if (end > now)
        plat_clock_advance(end - now);
    plat_test_run_until_idle();
}

void plat_test_set_idle_hook(int (*hook)()) { wm_idle_hook = hook; }

void plat_test_mouse_move(int x, int y) { plat_input_mouse_move(x, y); }

void plat_test_mouse_down(int x, int y, int button)
{
    plat_input_mouse_move(x, y);
    plat_input_mouse_button(button, 1);
}

void plat_test_mouse_up(int x, int y, int button)
{
    plat_input_mouse_move(x, y);
    plat_input_mouse_button(button, 0);
}

void plat_test_click(int x, int y, int button)
{
    plat_test_mouse_down(x, y, button);
    plat_input_mouse_button(button, 0);
}

void plat_test_key(int vk, int ch)
{
    plat_input_key(vk, 1, ch);
    // The release carries no character, so each key types its character once.
    plat_input_key(vk, 0, 0);
}

void plat_test_type(const char* text)
{
    for (const char* c = text; c && *c; ++c) {
        int ch = static_cast<unsigned char>(*c);
        // Letters share the key code of their capital: 'a' gives key 65 with character 97, 'A'
        // gives 65 with 65. No Shift press is sent.
        int vk = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
        plat_test_key(vk, ch);
    }
}

void plat_test_request_close() { plat_request_close(); }

void plat_test_set_version(DWORD version) { g_plat_version = version; }
void plat_test_set_processor_type(DWORD type) { g_plat_processor_type = type; }
void plat_test_set_display_depth(int bits) { gdi_set_display_depth(bits); }
void plat_test_set_desktop_size(int w, int h) { wm_set_desktop_size(w, h); }
void plat_test_set_program_dir(const char* dir) { plat_set_program_dir(dir); }

HWND plat_test_window_at(int x, int y) { return WindowFromPoint(POINT{x, y}); }

void plat_test_record_windows(bool on) { wm_desktop().record_events = on; }
const std::vector<PlatWindowEvent>& plat_test_window_events() { return wm_desktop().events; }

int plat_test_snapshot(HWND hwnd, std::vector<BYTE>& indices, int* width, int* height)
{
    if (!hwnd) {
        plat_compose_desktop(indices, width, height);
        return 1;
    }
    return plat_window_indices(hwnd, indices, width, height);
}

int plat_test_snapshot_rgb(HWND hwnd, std::vector<uint32_t>& rgb, int* width, int* height)
{
    if (!hwnd) {
        plat_compose_desktop_rgb(rgb, width, height);
        return 1;
    }
    return plat_window_rgb(hwnd, rgb, width, height);
}

int plat_test_write_ppm(const char* path, HWND hwnd)
{
    std::vector<uint32_t> colours;
    int w = 0, h = 0;
    if (!plat_test_snapshot_rgb(hwnd, colours, &w, &h))
        return 0;
    // Opened only after the snapshot succeeded, so an unknown window leaves an existing file
    // untouched.
    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (uint32_t c : colours) {
        const BYTE rgb[3] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)};
        fwrite(rgb, 1, 3, f);
    }
    return fclose(f) == 0 ? 1 : 0;
}

int plat_test_write_bmp(const char* path, HWND hwnd)
{
    std::vector<BYTE> indices;
    int w = 0, h = 0;
    if (!plat_test_snapshot(hwnd, indices, &w, &h) || w <= 0 || h <= 0)
        return 0;
    // Little-endian headers: file header 14 bytes, info header 40, then
    // 256 colour entries (blue, green, red, 0) and the rows bottom up.
    size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
    // Pixels start at byte 1078. For a 5 by 2 picture the stride is 8, which makes 16 pixel bytes
    // and a size of 1094.
    uint32_t offset = 14 + 40 + 256 * 4;
    uint32_t size = offset + static_cast<uint32_t>(stride * static_cast<size_t>(h));
    std::vector<BYTE> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<BYTE>(v));
        out.push_back(static_cast<BYTE>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(size);
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<uint32_t>(w));
    // A positive height tells readers that the bottom row comes first, matching the loop below.
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(8);
    u32(0);
    u32(static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    u32(3780);
    u32(3780);
    u32(256);
    u32(0);
    const PALETTEENTRY* pal = gdi_system_palette();
    for (int i = 0; i < 256; ++i) {
        out.push_back(pal[i].peBlue);
        out.push_back(pal[i].peGreen);
        out.push_back(pal[i].peRed);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        const BYTE* row = &indices[static_cast<size_t>(y) * static_cast<size_t>(w)];
        out.insert(out.end(), row, row + w);
        out.insert(out.end(), stride - static_cast<size_t>(w), 0);
    }
    FILE* f = fopen(path, "wb");
    if (!f)
        return 0;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // can also fail itself when buffered bytes don't reach the disk.
    return (fclose(f) == 0 && ok) ? 1 : 0;
}
