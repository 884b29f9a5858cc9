// twin_init, twin_exit, the busy cursor and the display capabilities.
#include "tovak/twin_init.h"

#include <cmath>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tsys_ports.h"
#include "tovak/tgad.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

// Brings the library up and down and holds its program-wide state in twin_lib. twin_init prepares
// the node pool and the ports, reads the display and the border metrics, registers the window
// classes and then loads colours and cursors; it answers 0 when a step it checks fails. twin_exit
// releases all this, with the node pool last because the lists freed before it are made of its
// nodes. The busy cursor keeps a stack in the same state, so busy sections can be nested.
TwinLibraryState twin_lib;
int32_t twin_gadget_counter = 1;
// Indexed by the exponent plus 10: entry 0 is 1e-10, entry 10 is 1 and entry 13 is 1000. The table
// holds zeros until twin_init fills it.
double twin_pow10[21];
double twin_ln10 = 0.0;
double twin_ln2 = 0.0;

namespace {

int fonts_start() { return 1; }  // the font start-up hook; nothing to prepare

// Takes the instance from twin_descriptor, which therefore has to be set before the classes are
// registered.
void register_class(const char* name, UINT style)
{
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = twin_window_proc;
    wc.cbWndExtra = 20;
    wc.hInstance = twin_descriptor ? twin_descriptor->instance : nullptr;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);  // a second registration fails; that is fine
}

void read_display()
{
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    int caps = GetDeviceCaps(dc, RASTERCAPS);
    twin_lib.display_width = GetDeviceCaps(dc, HORZRES);
    twin_lib.display_height = GetDeviceCaps(dc, VERTRES);
    if (caps & RC_PALETTE) {
        twin_lib.palette_size = GetDeviceCaps(dc, SIZEPALETTE);
        twin_lib.reserved_colours = GetDeviceCaps(dc, NUMRESERVED);
    } else {
        // A display without a palette is treated as one of 256 colours with 20 reserved, so code
        // that works with colour indices needs no second case.
        twin_lib.palette_size = 256;
        twin_lib.reserved_colours = 20;
    }
    // Colour bits may be spread over planes: 4 planes of 1 bit give a depth of 4, 1 plane of 32
    // bits gives 32.
    twin_lib.depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    if (twin_lib.depth > 8)
        twin_lib.palette_size = 256;
    // A true-colour display thus reports 240 usable colours, while a palette of 16 keeps all 16.
    twin_lib.usable_colours = twin_lib.palette_size == 256 ? 240 : twin_lib.palette_size;
    twin_lib.dib_to_device = (caps & RC_DIBTODEV) ? 1 : 0;
    twin_lib.display_metrics_read = GetTextMetricsA(dc, &twin_lib.display_metrics) ? 1 : 0;
    DeleteDC(dc);
}

// Needs palette_size and reserved_colours, so read_display has to run first.
void read_default_palette()
{
    twin_colour_grey = 0;
    twin_colour_black = 1;
    twin_colour_white = 2;
    twin_colour_text = 1;
    twin_background_rgb[0] = twin_background_rgb[1] = twin_background_rgb[2] = 192;
    PALETTEENTRY entries[256];
    // Entries that neither palette call fills stay black: with 20 reserved colours read from the
    // default palette, 20 to 255 are 0, 0, 0.
    memset(entries, 0, sizeof entries);
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // Held to 256, the size of the entries array, as is the reserved count below.
    int n = twin_lib.palette_size > 256 ? 256 : twin_lib.palette_size;
    // A display without a palette has no system palette to read: the
    // reserved colours then come from the default palette, so that white,
    // black and grey are found among them (else every entry would be black
    // and white would take black's index).
    if (GetSystemPaletteEntries(dc, 0, static_cast<UINT>(n), entries) == 0) {
        int reserved = twin_lib.reserved_colours < 0     ? 0
                       : twin_lib.reserved_colours > 256 ? 256
                                                         : twin_lib.reserved_colours;
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, static_cast<UINT>(reserved),
                          entries);
    }
    DeleteDC(dc);
    for (int i = 0; i < 256; ++i) {
        twin_default_red[i] = entries[i].peRed;
        twin_default_green[i] = entries[i].peGreen;
        twin_default_blue[i] = entries[i].peBlue;
    }
}

}  // namespace

int twin_init(ProgramDescriptor* descriptor)
{
    // 1. Library state reset.
    twin_screens_reset();
    twin_timer = TwinTimer{0, nullptr};
    twin_lib.program_font = nullptr;
    twin_lib.default_font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // 2, 3. Node pool and ports.
    if (!list_pool_init())
        return 0;
    twin_descriptor = descriptor;
    if (!tsys_ports_init(1))
        return 0;
    // 4, 5. Descriptor and display.
    twin_descriptor = descriptor;
    read_display();
    // 6. Border metrics, then the font start-up hook.
    twin_lib.cy_caption = GetSystemMetrics(SM_CYCAPTION);
    twin_lib.cx_frame = GetSystemMetrics(SM_CXFRAME);
    twin_lib.cy_frame = GetSystemMetrics(SM_CYFRAME);
    twin_lib.cx_border = GetSystemMetrics(SM_CXBORDER);
    twin_lib.cy_border = GetSystemMetrics(SM_CYBORDER);
    twin_lib.cy_menu = GetSystemMetrics(SM_CYMENU);
    if (!fonts_start()) {
        twin_exit();
        return 0;
    }
    // 7. Window lists, gadget numbering, classes.
    twin_all_windows = nullptr;
    twin_open_windows = nullptr;
    twin_gadget_counter = 1;
    twin_signal_quits = 0;
    // A previous instance would already have registered the classes. On Win32 that handle is 0, so
    // both are registered here, with "prog" as the name when there is no descriptor.
    if (!descriptor || !descriptor->previous) {
        register_class(descriptor ? descriptor->class_name : "prog", CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW);
        // CS_SAVEBITS has the system keep the screen beneath a requester, so closing it can often
        // restore the picture without repainting the windows below.
        register_class("TWIN_REQUESTER", CS_BYTEALIGNCLIENT | CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS);
    }
    // 8. Number-formatting tables.
    for (int i = 0; i <= 20; ++i)
        twin_pow10[i] = std::pow(10.0, i - 10);
    twin_ln10 = std::log(10.0);
    twin_ln2 = std::log(2.0);
    // 9, 10. Default palette and the Windows NT flag.
    read_default_palette();
    // The top bit of GetVersion is clear on the Windows NT family and set on the other Win32
    // systems.
    twin_lib.is_nt = (GetVersion() & 0x80000000u) ? 0 : 1;
    // 11. Timer, cursors.
    twin_timer = TwinTimer{0, nullptr};
    twin_lib.arrow_cursor = LoadCursorA(nullptr, IDC_ARROW);
    twin_lib.wait_cursor = LoadCursorA(nullptr, IDC_WAIT);
    twin_lib.cursor_stack = nullptr;
    twin_lib.current_cursor = twin_lib.arrow_cursor;
    SetCursor(twin_lib.arrow_cursor);
    return 1;
}

void twin_exit()
{
    list_free(twin_lib.cursor_stack);
    twin_lib.cursor_stack = nullptr;
    for (auto& slot : twin_screen_slots)
        if (slot.used && slot.screen)
            twin_close_screen(slot.screen);
    // The links point to their receiving and sending ports, so they are closed while the ports
    // still exist.
    twin_links_close_all();
    tsys_ports_exit();
    ttimer_stop();
    list_free_with_data(twin_hotkeys);
    twin_hotkeys = nullptr;
    twin_poll_hooks_free();
    // Only the program font is deleted; default_font is a stock object and does not belong to the
    // library.
    if (twin_lib.program_font) {
        DeleteObject(twin_lib.program_font);
        twin_lib.program_font = nullptr;
    }
    tgad_free_all();
    list_free(twin_key_visited);
    twin_key_visited = nullptr;
    twin_all_windows = nullptr;
    twin_open_windows = nullptr;
    // Has to stay the last step: no list may be used after this until twin_init prepares the pool
    // again.
    list_pool_free();
}

void twin_busy_on()
{
    // Saves the cursor shown now, not simply the arrow. Two calls in a row store the arrow and
    // then the wait cursor, so the first twin_busy_off still shows the wait cursor and the second
    // brings back the arrow.
    list_push_front(&twin_lib.cursor_stack, reinterpret_cast<intptr_t>(twin_lib.current_cursor));
    twin_lib.current_cursor = twin_lib.wait_cursor;
    SetCursor(twin_lib.wait_cursor);
}

void twin_busy_off()
{
    // The arrow is the fallback for a call without a matching twin_busy_on, when the stack is
    // empty.
    HCURSOR c = twin_lib.arrow_cursor;
    if (twin_lib.cursor_stack)
        c = reinterpret_cast<HCURSOR>(list_pop_front(&twin_lib.cursor_stack));
    twin_lib.current_cursor = c;
    SetCursor(c);
}

// Any capability other than 13 is answered with 0, as not available.
int twin_display_can(int capability) { return capability == 13 ? twin_lib.dib_to_device : 0; }

int twin_stub_false() { return 0; }
