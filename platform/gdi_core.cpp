// Device contexts, capabilities of the emulated display, stock objects,
// palettes and rectangular regions.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/gdi_state.h"
#include "platform/presenter.h"
#include "platform/wm_state.h"

namespace {

std::unordered_set<HDC>& live_dcs()
{
    static std::unordered_set<HDC> s;
    return s;
}

std::unordered_set<HGDIOBJ>& live_objects()
{
    static std::unordered_set<HGDIOBJ> s;
    return s;
}

int g_depth = 0;  // 0: not asked yet

// The 20 reserved entries: 0 grey, 1 black, 2 white, then 17 fixed colours.
const BYTE k_reserved[PLAT_RESERVED_COLOURS][3] = {
    {192, 192, 192}, {0, 0, 0},     {255, 255, 255}, {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},
    {255, 0, 255},   {0, 255, 255}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
};

PALETTEENTRY g_system_palette[PLAT_PALETTE_SIZE];
bool g_palette_ready = false;
uint32_t g_palette_generation = 0;

void init_system_palette()
{
    ++g_palette_generation;
    for (int i = 0; i < PLAT_PALETTE_SIZE; ++i)
        g_system_palette[i] = PALETTEENTRY{0, 0, 0, 0};
    for (int i = 0; i < PLAT_RESERVED_COLOURS; ++i)
        g_system_palette[i] = PALETTEENTRY{k_reserved[i][0], k_reserved[i][1], k_reserved[i][2], 0};
    g_palette_ready = true;
}

PlatGdiObject make_stock(DWORD type, COLORREF colour, int style, LONG font_height)
{
    PlatGdiObject o;
    o.type = type;
    o.stock = true;
    o.colour = colour;
    o.style = style;
    o.font_height = font_height;
    if (type == OBJ_FONT)
        o.face = "System";
    return o;
}

// The stock table: the GetStockObject indices up to DEFAULT_PALETTE, then
// SYSTEM_FIXED_FONT and the 1 x 1 bitmap a new memory context holds.
constexpr int k_stock_count = DEFAULT_PALETTE + 3;
constexpr int k_default_bitmap = DEFAULT_PALETTE + 2;
PlatGdiObject g_stock_objects[k_stock_count];

// A stock object is known by its address alone, so a handle is never read
// before it is known to be alive.
bool is_stock(HGDIOBJ obj)
{
    return std::less_equal<const PlatGdiObject*>()(&g_stock_objects[0], obj) &&
           std::less<const PlatGdiObject*>()(obj, &g_stock_objects[k_stock_count]);
}

PlatGdiObject* stock(int index)
{
    PlatGdiObject* objects = g_stock_objects;
    static bool ready = false;
    if (!ready) {
        const COLORREF brush_colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                          RGB(0, 0, 0)};
        for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i)
            objects[i] = make_stock(OBJ_BRUSH, brush_colours[i], 0, 0);
        objects[NULL_BRUSH] = make_stock(OBJ_BRUSH, 0, 1, 0);  // BS_NULL
        objects[WHITE_PEN] = make_stock(OBJ_PEN, RGB(255, 255, 255), 0, 0);
        objects[BLACK_PEN] = make_stock(OBJ_PEN, 0, 0, 0);
        objects[NULL_PEN] = make_stock(OBJ_PEN, 0, 5, 0);  // PS_NULL
        for (int i = OEM_FIXED_FONT; i <= DEVICE_DEFAULT_FONT; ++i)
            objects[i] = make_stock(OBJ_FONT, 0, 0, 16);
        objects[DEFAULT_PALETTE] = make_stock(OBJ_PAL, 0, 0, 0);
        objects[DEFAULT_PALETTE + 1] = make_stock(OBJ_FONT, 0, 0, 16);  // SYSTEM_FIXED_FONT
        // The fixed-pitch stock fonts draw with the monospaced face.
        objects[OEM_FIXED_FONT].face = "Terminal";
        objects[ANSI_FIXED_FONT].face = "Courier";
        objects[DEFAULT_PALETTE + 1].face = "Fixedsys";
        objects[ANSI_VAR_FONT].face = "MS Sans Serif";
        objects[k_default_bitmap] = make_stock(OBJ_BITMAP, 0, 0, 0);
        objects[k_default_bitmap].bitmap_w = 1;
        objects[k_default_bitmap].bitmap_h = 1;
        objects[k_default_bitmap].bits.assign(2, 0);
        ready = true;
    }
    if (index == SYSTEM_FIXED_FONT)
        return &objects[DEFAULT_PALETTE + 1];
    if (index == k_default_bitmap)
        return &objects[k_default_bitmap];
    if (index < 0 || index > DEFAULT_PALETTE || index == 9)
        return nullptr;
    return &objects[index];
}

PlatGdiObject* object_of(HGDIOBJ obj)
{
    if (!obj)
        return nullptr;
    if (is_stock(obj) || live_objects().count(obj))
        return obj;
    return nullptr;
}

HGDIOBJ new_object(PlatGdiObject o)
{
    auto* p = new PlatGdiObject(std::move(o));
    live_objects().insert(p);
    return p;
}

}  // namespace

bool gdi_valid_dc(HDC hdc) { return hdc && live_dcs().count(hdc); }
PlatGdiObject* gdi_object(HGDIOBJ obj) { return object_of(obj); }
HGDIOBJ gdi_new_object(PlatGdiObject o) { return new_object(std::move(o)); }

PALETTEENTRY* gdi_system_palette()
{
    if (!g_palette_ready)
        init_system_palette();
    return g_system_palette;
}

// Until a test sets it, the depth is the host display's as the presenter in
// use tells it: more than 8 bits make a true-colour display, anything else
// (or a presenter that cannot tell) the emulated 8-bit palette display.
uint32_t gdi_palette_generation() { return g_palette_generation; }

int gdi_display_depth()
{
    if (!g_depth) {
        const PlatPresenter* p = plat_presenter();
        g_depth = p->display_depth && p->display_depth() > 8 ? 24 : 8;
    }
    return g_depth;
}
void gdi_set_display_depth(int bits) { g_depth = bits; }

void gdi_reset()
{
    for (HDC dc : live_dcs())
        delete dc;
    live_dcs().clear();
    for (HGDIOBJ o : live_objects())
        delete o;
    live_objects().clear();
    g_depth = 8;
    init_system_palette();
    stock(k_default_bitmap)->bits.assign(2, 0);  // memory contexts may have drawn on it
}

HDC gdi_new_dc(DcKind kind, HWND hwnd)
{
    auto* dc = new PlatDeviceContext;
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->pen = stock(BLACK_PEN);
    dc->brush = stock(WHITE_BRUSH);
    dc->font = stock(SYSTEM_FONT);
    dc->palette = stock(DEFAULT_PALETTE);
    if (kind == DcKind::memory)
        dc->bitmap = stock(k_default_bitmap);
    live_dcs().insert(dc);
    return dc;
}

// Device contexts.
HDC CreateDCA(LPCSTR, LPCSTR, LPCSTR, const void*) { return gdi_new_dc(DcKind::display, nullptr); }
HDC CreateCompatibleDC(HDC) { return gdi_new_dc(DcKind::memory, nullptr); }

BOOL DeleteDC(HDC hdc)
{
    if (!live_dcs().erase(hdc))
        return FALSE;
    delete hdc;
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (hwnd && !wm_find(hwnd))
        return nullptr;
    return gdi_new_dc(hwnd ? DcKind::client : DcKind::display, hwnd);
}

HDC GetWindowDC(HWND hwnd)
{
    if (hwnd && !wm_find(hwnd))
        return nullptr;
    return gdi_new_dc(hwnd ? DcKind::window : DcKind::display, hwnd);
}

int ReleaseDC(HWND, HDC hdc) { return DeleteDC(hdc); }

// BeginPaint takes the update region: it becomes the paint rectangle and the
// window is valid again. WM_ERASEBKGND is sent first when erasing was asked.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w || !ps)
        return nullptr;
    memset(ps, 0, sizeof *ps);
    ps->rcPaint = w->update_pending ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->update_erase;
    w->update_pending = false;
    w->update_erase = false;
    w->update = RECT{0, 0, 0, 0};
    // Erasing and painting touch only the part being painted.
    HDC dc = gdi_new_dc(DcKind::client, hwnd);
    ps->hdc = dc;
    dc->clip = ps->rcPaint;
    dc->has_clip = true;
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps)
        DeleteDC(ps->hdc);
    return TRUE;
}

// Capabilities: an 8-bit palette display, or a true-colour one on a deeper
// host display (or when a test says so).
int GetDeviceCaps(HDC hdc, int index)
{
    if (!gdi_valid_dc(hdc))
        return 0;
    bool palette = gdi_display_depth() <= 8;
    switch (index) {
    case HORZRES: return wm_desktop().width;
    case VERTRES: return wm_desktop().height;
    case BITSPIXEL: return gdi_display_depth();
    case PLANES: return 1;
    case NUMCOLORS: return palette ? PLAT_RESERVED_COLOURS : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? PLAT_PALETTE_SIZE : 0;
    case NUMRESERVED: return palette ? PLAT_RESERVED_COLOURS : 0;
    case COLORRES: return 18;
    default: return 0;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    PlatGdiObject* o = object_of(obj);
    if (!gdi_valid_dc(hdc) || !o)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN: slot = &hdc->pen; break;
    case OBJ_BRUSH: slot = &hdc->brush; break;
    case OBJ_FONT: slot = &hdc->font; break;
    case OBJ_BITMAP:
        // A bitmap goes into memory contexts only, and into one at a time.
        if (hdc->kind != DcKind::memory)
            return nullptr;
        if (!o->stock)
            for (HDC other : live_dcs())
                if (other != hdc && other->bitmap == obj)
                    return nullptr;
        slot = &hdc->bitmap;
        break;
    case OBJ_REGION: SelectClipRgn(hdc, obj); return reinterpret_cast<HGDIOBJ>(intptr_t{2});  // SIMPLEREGION
    default: return nullptr;
    }
    HGDIOBJ old = *slot;
    *slot = obj;
    return old;
}

int SetBkMode(HDC hdc, int mode)
{
    if (!gdi_valid_dc(hdc))
        return 0;
    int old = hdc->bk_mode;
    hdc->bk_mode = mode;
    return old;
}

int SetROP2(HDC hdc, int rop)
{
    if (!gdi_valid_dc(hdc))
        return 0;
    int old = hdc->rop2;
    hdc->rop2 = rop;
    return old;
}

int GetROP2(HDC hdc) { return gdi_valid_dc(hdc) ? hdc->rop2 : 0; }

HGDIOBJ GetStockObject(int index) { return index == k_default_bitmap ? nullptr : stock(index); }

BOOL DeleteObject(HGDIOBJ obj)
{
    if (!obj)
        return FALSE;
    if (is_stock(obj))
        return TRUE;
    if (!live_objects().count(obj))
        return FALSE;
    // An object still selected into a device context is not deleted.
    for (HDC dc : live_dcs())
        if (dc->pen == obj || dc->brush == obj || dc->font == obj || dc->palette == obj || dc->bitmap == obj)
            return FALSE;
    live_objects().erase(obj);
    delete obj;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj)
{
    PlatGdiObject* o = object_of(obj);
    return o ? o->type : 0;
}

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > PLAT_PALETTE_SIZE)
        return nullptr;
    PlatGdiObject o;
    o.type = OBJ_PAL;
    o.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return new_object(std::move(o));
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries)
{
    PlatGdiObject* o = object_of(pal);
    if (!o || o->type != OBJ_PAL || o->stock || !entries || start >= o->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(o->entries.size()) - start);
    std::copy(entries, entries + n, o->entries.begin() + start);
    return n;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries)
{
    PlatGdiObject* o = object_of(pal);
    if (!o || o->type != OBJ_PAL)
        return 0;
    const PALETTEENTRY* src = o->stock ? gdi_system_palette() : o->entries.data();
    UINT size = o->stock ? PLAT_RESERVED_COLOURS : static_cast<UINT>(o->entries.size());
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    UINT n = std::min(count, size - start);
    std::copy(src + start, src + start + n, entries);
    return n;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!gdi_valid_dc(hdc) || gdi_display_depth() > 8)
        return 0;
    if (!entries)
        return PLAT_PALETTE_SIZE;
    if (start >= PLAT_PALETTE_SIZE)
        return 0;
    UINT n = std::min<UINT>(count, PLAT_PALETTE_SIZE - start);
    std::copy(gdi_system_palette() + start, gdi_system_palette() + start + n, entries);
    return n;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    PlatGdiObject* o = object_of(pal);
    if (!gdi_valid_dc(hdc) || !o || o->type != OBJ_PAL)
        return nullptr;
    HPALETTE old = hdc->palette;
    hdc->palette = pal;
    return old;
}

// Realising a logical palette sets the free system entries (index for index)
// from its entries; the reserved entries never change. A true-colour display
// has no palette to realise (the answer is 0), but the layer keeps the
// entries all the same: its windows hold indices, and the entries give them
// the colours the program chose.
UINT RealizePalette(HDC hdc)
{
    if (!gdi_valid_dc(hdc))
        return 0;
    PlatGdiObject* o = object_of(hdc->palette);
    if (!o || o->stock)
        return 0;
    UINT changed = 0;
    PALETTEENTRY* sys = gdi_system_palette();
    for (size_t i = PLAT_RESERVED_COLOURS; i < o->entries.size() && i < PLAT_PALETTE_SIZE; ++i) {
        PALETTEENTRY e = o->entries[i];
        e.peFlags = 0;
        if (memcmp(&sys[i], &e, sizeof e) != 0) {
            sys[i] = e;
            ++changed;
        }
    }
    if (changed)
        ++g_palette_generation;
    return gdi_display_depth() > 8 ? 0 : changed;
}

// Regions.
HRGN CreateRectRgn(int x0, int y0, int x1, int y1)
{
    PlatGdiObject o;
    o.type = OBJ_REGION;
    o.rect = RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return new_object(std::move(o));
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    if (!gdi_valid_dc(hdc))
        return 0;
    if (!rgn) {
        hdc->has_clip = false;
        return 2;
    }
    PlatGdiObject* o = object_of(rgn);
    if (!o || o->type != OBJ_REGION)
        return 0;
    hdc->clip = o->rect;  // the DC keeps a copy
    hdc->has_clip = true;
    return (o->rect.left < o->rect.right && o->rect.top < o->rect.bottom) ? 2 : 1;  // SIMPLEREGION, NULLREGION
}
