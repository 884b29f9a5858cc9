// Library start-up and shut-down, the library's program-wide state, and the
// busy (wait) cursor.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "platform/win_types.h"
#include "tovak/twin_entry.h"

struct TwinLibraryState {
    int32_t display_width;  // HORZRES, VERTRES
    int32_t display_height;
    int32_t depth;  // PLANES x BITSPIXEL
    int32_t palette_size;
    int32_t reserved_colours;
    int32_t usable_colours;  // a palette of 256 counts as 240
    int32_t dib_to_device;   // RC_DIBTODEV
    TEXTMETRICA display_metrics;
    int32_t display_metrics_read;
    int32_t cy_caption, cx_frame, cy_frame, cx_border, cy_border, cy_menu;
    int32_t is_nt;
    HCURSOR arrow_cursor;
    HCURSOR wait_cursor;
    HCURSOR current_cursor;
    ListNode* cursor_stack;
    HFONT default_font;  // the stock SYSTEM_FONT
    HFONT program_font;  // once set, used by new windows
    TEXTMETRICA program_metrics;
};

extern TwinLibraryState twin_lib;
extern int32_t twin_gadget_counter;  // numbers new gadgets, from 1
extern double twin_pow10[21];        // 10 to the power -10 .. 10
extern double twin_ln10;
extern double twin_ln2;

int twin_init(ProgramDescriptor* descriptor);
void twin_exit();
void twin_busy_on();
void twin_busy_off();
int twin_display_can(int capability);  // only 13 (DIBs straight to the device) is known
int twin_stub_false();
