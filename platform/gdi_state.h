// Inside GDI: device contexts, objects and the system palette of the emulated
// 8-bit display. The drawing code (pens, brushes, lines, text, bitmaps) builds
// on these records.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

struct PlatGdiObject {
    DWORD type = 0;      // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_PAL, OBJ_REGION, OBJ_BITMAP
    bool stock = false;  // stock objects are never deleted
    int style = 0;       // pen or brush style
    int width = 0;       // pen width
    int hatch = 0;       // brush hatch
    COLORREF colour = 0;
    std::vector<PALETTEENTRY> entries;  // palette
    RECT rect{};                        // region
    LONG font_height = 0;
    std::string face;  // font
    LONG font_weight = 400;
    int bitmap_w = 0;
    int bitmap_h = 0;
    std::vector<BYTE> bits;  // bitmap, 8-bit indices
};

enum class DcKind { display, window, client, memory };

struct PlatDeviceContext {
    DcKind kind = DcKind::display;
    HWND hwnd = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    HGDIOBJ bitmap = nullptr;
    RECT clip{};
    bool has_clip = false;
    int rop2 = R2_COPYPEN;
    int bk_mode = OPAQUE;
    POINT pos{};  // current position (MoveToEx, LineTo)
    COLORREF text_colour = 0;
    COLORREF bk_colour = 0x00FFFFFF;
    UINT text_align = 0;
    int dot_phase = 0;  // where a dotted pen stands in its pattern
};

bool gdi_valid_dc(HDC hdc);
HDC gdi_new_dc(DcKind kind, HWND hwnd);
PALETTEENTRY* gdi_system_palette();  // PLAT_PALETTE_SIZE entries
// Changes whenever the system palette's entries may have changed (set up
// afresh, or entries realised); colour matches stay good while it stays.
uint32_t gdi_palette_generation();
int gdi_display_depth();
void gdi_set_display_depth(int bits);
void gdi_reset();
// The test interface's record of drawing calls (testing.h): whether it is
// on, and a call noted when it is.
extern bool gdi_recording;
struct PlatDrawCall;
void gdi_note(PlatDrawCall call);
PlatGdiObject* gdi_object(HGDIOBJ obj);  // null for a dead or foreign handle
HGDIOBJ gdi_new_object(PlatGdiObject o);
