// Text: fonts through FreeType from the DejaVu faces, drawn without
// antialiasing (the display is palette based), strings in UTF-8.
//
// A font's face name picks the face: names of fixed-pitch fonts (Courier,
// Fixedsys, Terminal, Mono, Console) take DejaVu Sans Mono, all others
// DejaVu Sans; weight 700 and above, and the "System" font, take the bold
// cut. A positive height is the cell height (ascent + descent), a negative
// one the character height in pixels, 0 the cell height 16.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi_raster.h"
#include "platform/testing.h"

namespace {

const char* const k_font_dir = "/usr/share/fonts/truetype/dejavu/";

struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<BYTE> on;  // width x rows, 1 where the glyph is drawn
};

struct FontInstance {
    FT_Face face = nullptr;
    int ascent = 0;
    int descent = 0;
    int average = 0;
    int widest = 0;
    std::map<uint32_t, Glyph> glyphs;
    ~FontInstance()
    {
        if (face)
            FT_Done_Face(face);
    }
};

struct FontEngine {
    FT_Library library = nullptr;
    bool failed = false;
    std::map<std::string, std::unique_ptr<FontInstance>> instances;
    ~FontEngine()
    {
        instances.clear();
        if (library)
            FT_Done_FreeType(library);
    }
};

FontEngine& engine()
{
    static FontEngine e;
    if (!e.library && !e.failed && FT_Init_FreeType(&e.library) != 0)
        e.failed = true;
    return e;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string face_file(const PlatGdiObject* font)
{
    std::string name = lower(font->face);
    bool mono = false;
    for (const char* m : {"courier", "fixed", "terminal", "mono", "console"})
        if (name.find(m) != std::string::npos)
            mono = true;
    bool bold = font->font_weight >= FW_BOLD || name == "system";
    std::string file = mono ? "DejaVuSansMono" : "DejaVuSans";
    return std::string(k_font_dir) + file + (bold ? "-Bold.ttf" : ".ttf");
}

const Glyph& glyph_of(FontInstance* fi, uint32_t cp)
{
    auto it = fi->glyphs.find(cp);
    if (it != fi->glyphs.end())
        return it->second;
    Glyph g;
    if (FT_Load_Char(fi->face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = fi->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.on.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
                g.on[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] = on ? 1 : 0;
            }
        }
    }
    return fi->glyphs.emplace(cp, std::move(g)).first->second;
}

FontInstance* instance_of(HGDIOBJ font_handle)
{
    PlatGdiObject* font = gdi_object(font_handle);
    FontEngine& e = engine();
    if (!font || font->type != OBJ_FONT || e.failed)
        return nullptr;
    std::string file = face_file(font);
    LONG h = font->font_height;
    std::string key = file + "|" + std::to_string(h);
    auto it = e.instances.find(key);
    if (it != e.instances.end())
        return it->second.get();
    auto fi = std::make_unique<FontInstance>();
    if (FT_New_Face(e.library, file.c_str(), 0, &fi->face) != 0) {
        fi->face = nullptr;
        return nullptr;
    }
    FT_Face f = fi->face;
    int ppem = 0;
    if (h < 0) {
        ppem = -h;
    } else {
        int cell = h == 0 ? 16 : h;
        ppem = static_cast<int>(static_cast<double>(cell) * f->units_per_EM / (f->ascender - f->descender) + 0.5);
    }
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(ppem, 1)));
    fi->ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
    fi->descent = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
    FontInstance* p = fi.get();
    e.instances.emplace(key, std::move(fi));
    p->average = glyph_of(p, 'x').advance;
    // The widest character needs only the advances, not the drawn glyphs:
    // the same hinting without drawing, so that an instance does not draw
    // every character of the set before its first text.
    for (uint32_t c = 32; c < 256; ++c)
        if ((c < 127 || c >= 160) && FT_Load_Char(f, c, FT_LOAD_TARGET_MONO) == 0)
            p->widest = std::max(p->widest, static_cast<int>((f->glyph->advance.x + 32) >> 6));
    return p;
}

int text_width(FontInstance* fi, const char* text, int count)
{
    int w = 0;
    for (int i = 0; i < count;)
        w += glyph_of(fi, gdi_next_code_point(text, count, &i)).advance;
    return w;
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    PlatGdiObject o;
    o.type = OBJ_FONT;
    o.font_height = lf->lfHeight;
    o.font_weight = lf->lfWeight == 0 ? FW_NORMAL : lf->lfWeight;
    o.face.assign(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    return gdi_new_object(std::move(o));
}

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    if (!gdi_valid_dc(hdc))
        return CLR_INVALID;
    COLORREF old = hdc->text_colour;
    hdc->text_colour = colour;
    return old;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    if (!gdi_valid_dc(hdc))
        return 0xFFFFFFFF;
    UINT old = hdc->text_align;
    hdc->text_align = align;
    return old;
}

// Metrics from the selected font; the fixed ones of the built-in system
// font when the font engine is missing.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    if (!gdi_valid_dc(hdc) || !tm)
        return FALSE;
    memset(tm, 0, sizeof *tm);
    FontInstance* fi = instance_of(hdc->font);
    PlatGdiObject* font = gdi_object(hdc->font);
    tm->tmHeight = 16;
    tm->tmAscent = 13;
    tm->tmDescent = 3;
    tm->tmAveCharWidth = 7;
    tm->tmMaxCharWidth = 14;
    if (fi) {
        tm->tmAscent = fi->ascent;
        tm->tmDescent = fi->descent;
        tm->tmHeight = fi->ascent + fi->descent;
        tm->tmAveCharWidth = fi->average;
        tm->tmMaxCharWidth = fi->widest;
    }
    bool bold = font && (font->font_weight >= FW_BOLD || lower(font->face) == "system");
    tm->tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    return TRUE;
}

// Widths of the characters first..last (as Latin-1 code points).
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths)
{
    if (!gdi_valid_dc(hdc) || !widths || last < first)
        return FALSE;
    FontInstance* fi = instance_of(hdc->font);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = fi ? glyph_of(fi, c).advance : 7;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size)
{
    if (!gdi_valid_dc(hdc) || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    FontInstance* fi = instance_of(hdc->font);
    size->cx = fi ? text_width(fi, text, count) : 7 * count;
    size->cy = fi ? fi->ascent + fi->descent : 16;
    return TRUE;
}

// The reference point is the left, centre or right of the text and its top,
// baseline or bottom (SetTextAlign). In OPAQUE mode the text's cell is first
// filled with the background colour. Text ignores the raster operation.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
    if (!gdi_valid_dc(hdc) || count < 0 || (count > 0 && !text))
        return FALSE;
    FontInstance* fi = instance_of(hdc->font);
    if (!fi)
        return FALSE;
    UINT align = hdc->text_align;
    if (align & TA_UPDATECP) {
        x = hdc->pos.x;
        y = hdc->pos.y;
    }
    if (gdi_recording) {
        PlatDrawCall call{};
        call.kind = PLAT_DRAW_TEXT;
        call.points = {POINT{x, y}};
        call.counts = {1};
        call.colour = gdi_colour_index(hdc->text_colour);
        call.style = PS_NULL;
        call.text.assign(text ? text : "", static_cast<size_t>(count));
        gdi_note(std::move(call));
    }
    int width = text_width(fi, text, count);
    // The reference point may lie anywhere in 32 bits: the text's corner is
    // taken in 64 bits and stays so until it is known to be near the clip.
    int64_t left = x;
    if ((align & TA_CENTER) == TA_CENTER)
        left = int64_t{x} - width / 2;
    else if (align & TA_RIGHT)
        left = int64_t{x} - width;
    int64_t baseline = int64_t{y} + fi->ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = int64_t{y} - fi->descent;
    if (align & TA_UPDATECP)
        hdc->pos.x = static_cast<LONG>(((align & TA_CENTER) == TA_CENTER) ? x
                                       : (align & TA_RIGHT)               ? left
                                                                          : left + width);
    GdiSurface s;
    if (!gdi_surface(hdc, &s))
        return TRUE;
    // Text lying wholly off the clip (glyphs may overhang their cell by a
    // cell height) is not drawn; the test is made in 64 bits, so the sums
    // below stay near the surface.
    int64_t reach = int64_t{fi->ascent} + fi->descent;
    int64_t l64 = left + s.ox, b64 = baseline + s.oy;
    if (l64 + width + reach < s.clip.left || l64 - reach >= s.clip.right || b64 + 2 * reach < s.clip.top ||
        b64 - 2 * reach >= s.clip.bottom)
        return TRUE;
    int left_px = static_cast<int>(l64), base_px = static_cast<int>(b64);
    if (hdc->bk_mode == OPAQUE) {
        PlatGdiObject bk;
        bk.type = OBJ_BRUSH;
        bk.colour = hdc->bk_colour;
        for (int yy = std::max<int>(base_px - fi->ascent, s.clip.top);
             yy < std::min<int>(base_px + fi->descent, s.clip.bottom); ++yy)
            gdi_brush_span(hdc, s, &bk, R2_COPYPEN, yy, std::max<int>(left_px, s.clip.left),
                           std::min<int>(left_px + width, s.clip.right));
    }
    BYTE index = gdi_colour_index(hdc->text_colour);
    int pen = left_px;
    for (int i = 0; i < count;) {
        const Glyph& g = glyph_of(fi, gdi_next_code_point(text, count, &i));
        for (int gy = 0; gy < g.rows; ++gy) {
            int py = base_px - g.top + gy;
            for (int gx = 0; gx < g.width; ++gx) {
                int px = pen + g.left + gx;
                if (g.on[static_cast<size_t>(gy) * static_cast<size_t>(g.width) + static_cast<size_t>(gx)] &&
                    gdi_in_clip(s, px, py))
                    s.pixels[static_cast<size_t>(py) * static_cast<size_t>(s.stride) + static_cast<size_t>(px)] = index;
            }
        }
        pen += g.advance;
    }
    return TRUE;
}
