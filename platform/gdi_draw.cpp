// Pens, brushes and the drawing of lines, rectangles, polygons and pixels.
//
// The rules, once:
// - Lines run from their first point towards their last by Bresenham's
//   steps and leave the last pixel out, so joined lines touch each pixel
//   of a joint once.
// - A dotted pen (PS_DOT) draws 2 pixels and leaves 2 out, counted along the
//   pixels of a line; the count runs on through the lines of one Polyline
//   or PolyPolyline call and through LineTo calls, and MoveToEx starts it
//   again. In OPAQUE mode the gaps take the background colour.
// - Rectangle covers left..right-1 and top..bottom-1: the pen draws the
//   outermost pixels (each once), the brush the inside. With the null pen
//   the brush fills the whole area. FillRect uses the brush alone and
//   ignores the raster operation.
// - Hatches lie on an 8-pixel grid of surface coordinates: horizontal where
//   y % 8 == 0, vertical where x % 8 == 0, forward diagonal where
//   (x - y) % 8 == 0, backward diagonal where (x + y) % 8 == 0; the crosses
//   join two of them. Other pixels take the background colour in OPAQUE
//   mode and stay as they are in TRANSPARENT mode.
// - Pixels outside the surface, the client area (for a client context) or
//   the clip region are never touched.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi_raster.h"
#include "platform/testing.h"

namespace {

constexpr int k_dot_on = 2;
constexpr int k_dot_period = 4;

HGDIOBJ make(DWORD type, int style, int width, int hatch, COLORREF colour)
{
    PlatGdiObject o;
    o.type = type;
    o.style = style;
    o.width = width;
    o.hatch = hatch;
    o.colour = colour;
    return gdi_new_object(std::move(o));
}

bool hatch_hit(int hatch, int x, int y)
{
    bool h = (y & 7) == 0, v = (x & 7) == 0;
    bool f = ((x - y) & 7) == 0, b = ((x + y) & 7) == 0;
    switch (hatch) {
    case HS_HORIZONTAL: return h;
    case HS_VERTICAL: return v;
    case HS_FDIAGONAL: return f;
    case HS_BDIAGONAL: return b;
    case HS_CROSS: return h || v;
    default: return f || b;  // HS_DIAGCROSS
    }
}

// One pen pixel at surface coordinates, following the pen's style.
struct PenPlot {
    HDC hdc;
    const GdiSurface& s;
    PlatGdiObject* pen;
    BYTE index;
    BYTE bk_index;

    void plot_one(int x, int y, BYTE i) const
    {
        if (pen->width <= 1) {
            // The common thin pen: one pixel, stored straight in copy mode.
            if (!gdi_in_clip(s, x, y))
                return;
            BYTE* p = &s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.stride) + static_cast<size_t>(x)];
            if (hdc->rop2 == R2_COPYPEN)
                *p = i;
            else
                gdi_apply_rop(p, i, hdc->rop2);
            return;
        }
        int w = pen->width;
        int x0 = x - (w - 1) / 2, y0 = y - (w - 1) / 2;
        for (int yy = y0; yy < y0 + w; ++yy)
            for (int xx = x0; xx < x0 + w; ++xx)
                if (gdi_in_clip(s, xx, yy))
                    gdi_apply_rop(
                        &s.pixels[static_cast<size_t>(yy) * static_cast<size_t>(s.stride) + static_cast<size_t>(xx)], i,
                        hdc->rop2);
    }

    void operator()(int x, int y) const
    {
        if (pen->style == PS_DOT) {
            bool on = hdc->dot_phase % k_dot_period < k_dot_on;
            hdc->dot_phase = (hdc->dot_phase + 1) % k_dot_period;
            if (on)
                plot_one(x, y, index);
            else if (hdc->bk_mode == OPAQUE)
                plot_one(x, y, bk_index);
            return;
        }
        plot_one(x, y, index);
    }
};

// Bresenham from (x0, y0) towards (x1, y1), the last pixel left out.
template <typename Plot>
void walk_line(int x0, int y0, int x1, int y1, const Plot& plot)
{
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Lines longer than this are cut to the clip rectangle (with a margin)
// before they are walked, so a far-off point cannot stall drawing; shorter
// lines are walked whole and so keep their exact pixels.
constexpr int64_t k_long_line = 32768;

// Draws one line of surface coordinates given in 64 bits.
template <typename Plot>
void line(const GdiSurface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Plot& plot)
{
    int64_t len = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
    auto near = [](int64_t v) { return std::llabs(v) <= (int64_t{1} << 30); };
    if (len <= k_long_line && near(x0) && near(y0) && near(x1) && near(y1)) {
        walk_line(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), plot);
        return;
    }
    // Liang-Barsky against the clip rectangle grown by 2 pixels.
    double lo[2] = {s.clip.left - 2.0, s.clip.top - 2.0}, hi[2] = {s.clip.right + 2.0, s.clip.bottom + 2.0};
    double p0[2] = {static_cast<double>(x0), static_cast<double>(y0)};
    double d[2] = {static_cast<double>(x1 - x0), static_cast<double>(y1 - y0)};
    double t0 = 0.0, t1 = 1.0;
    const double pq[4][2] = {
        {-d[0], p0[0] - lo[0]}, {d[0], hi[0] - p0[0]}, {-d[1], p0[1] - lo[1]}, {d[1], hi[1] - p0[1]}};
    for (const auto& [pk, q] : pq) {
        if (pk == 0.0) {
            if (q < 0.0)
                return;
            continue;
        }
        double t = q / pk;
        if (pk < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return;
    auto at = [&](double t, int k) { return static_cast<int>(std::lround(p0[k] + t * d[k])); };
    walk_line(at(t0, 0), at(t0, 1), at(t1, 0), at(t1, 1), plot);
}

// The pen of a context, or null when nothing is to be drawn with it.
PlatGdiObject* usable_pen(HDC hdc)
{
    PlatGdiObject* pen = gdi_object(hdc->pen);
    return (pen && pen->type == OBJ_PEN && pen->style != PS_NULL) ? pen : nullptr;
}

// Lines between context points, the position and dot count carried on.
void draw_path(HDC hdc, const GdiSurface& s, const POINT* pts, int n)
{
    PlatGdiObject* pen = usable_pen(hdc);
    if (!pen || n < 2)
        return;
    PenPlot plot{hdc, s, pen, gdi_colour_index(pen->colour), gdi_colour_index(hdc->bk_colour)};
    for (int i = 0; i + 1 < n; ++i)
        line(s, int64_t{pts[i].x} + s.ox, int64_t{pts[i].y} + s.oy, int64_t{pts[i + 1].x} + s.ox,
             int64_t{pts[i + 1].y} + s.oy, plot);
}

// Notes a call for the test interface's record while it records: its points,
// the pen in use and the colour it draws in (the brush's for a rectangle).
void note(HDC hdc, PlatDrawKind kind, const POINT* pts, int n, std::vector<int> counts, HGDIOBJ colour_of)
{
    if (!gdi_recording)
        return;
    PlatGdiObject* pen = usable_pen(hdc);
    PlatGdiObject* source = gdi_object(colour_of);
    PlatDrawCall call{};
    call.kind = kind;
    call.points.assign(pts, pts + n);
    call.counts = std::move(counts);
    call.colour = source ? gdi_colour_index(source->colour) : -1;
    call.style = pen ? pen->style : PS_NULL;
    gdi_note(std::move(call));
}

// The outermost pixels of [l, r) x [t, b), each once, clockwise from the
// top left; the walk skips what lies more than 2 pixels outside the clip.
template <typename Plot>
void walk_border(const GdiSurface& s, int l, int t, int r, int b, const Plot& plot)
{
    int cl = s.clip.left - 2, cr = s.clip.right + 2, ct = s.clip.top - 2, cb = s.clip.bottom + 2;
    for (int x = std::max(l, cl); x < std::min(r, cr); ++x)
        plot(x, t);
    for (int y = std::max(t + 1, ct); y < std::min(b, cb); ++y)
        plot(r - 1, y);
    if (b - 1 > t)
        for (int x = std::min(r - 2, cr); x >= std::max(l, cl); --x)
            plot(x, b - 1);
    if (r - 1 > l)
        for (int y = std::min(b - 2, cb); y > std::max(t, ct - 1); --y)
            plot(l, y);
}

}  // namespace

void gdi_brush_span(HDC hdc, const GdiSurface& s, PlatGdiObject* brush, int rop2, int y, int x0, int x1)
{
    if (!brush || brush->type != OBJ_BRUSH || brush->style == BS_NULL)
        return;
    BYTE index = gdi_colour_index(brush->colour);
    BYTE bk = gdi_colour_index(hdc->bk_colour);
    BYTE* row = s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.stride);
    if (brush->style != BS_HATCHED && rop2 == R2_COPYPEN) {
        if (x1 > x0)
            std::memset(row + x0, index, static_cast<size_t>(x1 - x0));
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (brush->style != BS_HATCHED)
            gdi_apply_rop(&row[x], index, rop2);
        else if (hatch_hit(brush->hatch, x, y))
            gdi_apply_rop(&row[x], index, rop2);
        else if (hdc->bk_mode == OPAQUE)
            gdi_apply_rop(&row[x], bk, rop2);
    }
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)
        style = PS_SOLID;
    return make(OBJ_PEN, style == PS_DASH ? PS_DOT : style, std::max(width, 0), 0, colour);
}

HBRUSH CreateSolidBrush(COLORREF colour) { return make(OBJ_BRUSH, BS_SOLID, 0, 0, colour); }

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return make(OBJ_BRUSH, BS_HATCHED, 0, hatch, colour);
}

BOOL LPtoDP(HDC hdc, POINT*, int) { return gdi_valid_dc(hdc); }

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    if (!gdi_valid_dc(hdc))
        return FALSE;
    if (old)
        *old = hdc->pos;
    hdc->pos = POINT{x, y};
    hdc->dot_phase = 0;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    if (!gdi_valid_dc(hdc))
        return FALSE;
    GdiSurface s;
    POINT pts[2] = {hdc->pos, POINT{x, y}};
    note(hdc, PLAT_DRAW_LINE, pts, 2, {2}, hdc->pen);
    if (gdi_surface(hdc, &s))
        draw_path(hdc, s, pts, 2);
    hdc->pos = pts[1];
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    if (!gdi_valid_dc(hdc) || !points || count < 2)
        return FALSE;
    GdiSurface s;
    hdc->dot_phase = 0;
    note(hdc, PLAT_DRAW_POLYLINE, points, count, {count}, hdc->pen);
    if (gdi_surface(hdc, &s))
        draw_path(hdc, s, points, count);
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    if (!gdi_valid_dc(hdc) || !points || !counts)
        return FALSE;
    for (DWORD i = 0; i < polylines; ++i)
        if (counts[i] < 2)
            return FALSE;
    if (gdi_recording) {
        const std::vector<int> lengths(counts, counts + polylines);
        size_t total = 0;
        for (int n : lengths)
            total += static_cast<size_t>(n);
        note(hdc, PLAT_DRAW_POLYPOLYLINE, points, static_cast<int>(total), lengths, hdc->pen);
    }
    GdiSurface s;
    bool ok = gdi_surface(hdc, &s);
    hdc->dot_phase = 0;
    size_t at = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (ok)
            draw_path(hdc, s, points + at, static_cast<int>(counts[i]));
        at += counts[i];
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    if (!gdi_valid_dc(hdc))
        return FALSE;
    const POINT corners[2] = {POINT{left, top}, POINT{right, bottom}};
    note(hdc, PLAT_DRAW_RECTANGLE, corners, 2, {2}, hdc->brush);
    GdiSurface s;
    if (!gdi_surface(hdc, &s))
        return TRUE;
    // An empty rectangle covers no pixel. Edges further off than the border
    // walk looks are drawn nowhere, so they are brought near the clip first.
    if (left == right || top == bottom)
        return TRUE;
    auto near = [](int64_t v, int64_t lo, int64_t hi) { return static_cast<int>(std::clamp(v, lo - 4, hi + 4)); };
    int l = near(int64_t{std::min(left, right)} + s.ox, s.clip.left, s.clip.right);
    int r = near(int64_t{std::max(left, right)} + s.ox, s.clip.left, s.clip.right);
    int t = near(int64_t{std::min(top, bottom)} + s.oy, s.clip.top, s.clip.bottom);
    int b = near(int64_t{std::max(top, bottom)} + s.oy, s.clip.top, s.clip.bottom);
    PlatGdiObject* pen = usable_pen(hdc);
    PlatGdiObject* brush = gdi_object(hdc->brush);
    int inset = pen ? 1 : 0;
    for (int y = std::max(t + inset, static_cast<int>(s.clip.top));
         y < std::min(b - inset, static_cast<int>(s.clip.bottom)); ++y)
        gdi_brush_span(hdc, s, brush, hdc->rop2, y, std::max(l + inset, static_cast<int>(s.clip.left)),
                       std::min(r - inset, static_cast<int>(s.clip.right)));
    if (pen) {
        hdc->dot_phase = 0;
        PenPlot plot{hdc, s, pen, gdi_colour_index(pen->colour), gdi_colour_index(hdc->bk_colour)};
        walk_border(s, l, t, r, b, plot);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    GdiSurface s;
    if (!gdi_surface(hdc, &s))
        return CLR_INVALID;
    int64_t sx = int64_t{x} + s.ox, sy = int64_t{y} + s.oy;
    if (sx < s.clip.left || sx >= s.clip.right || sy < s.clip.top || sy >= s.clip.bottom)
        return CLR_INVALID;
    x = static_cast<int>(sx);
    y = static_cast<int>(sy);
    BYTE index = gdi_colour_index(colour);
    s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.stride) + static_cast<size_t>(x)] = index;
    return gdi_index_colour(index);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    GdiSurface s;
    if (!gdi_surface(hdc, &s))
        return CLR_INVALID;
    int64_t sx = int64_t{x} + s.ox, sy = int64_t{y} + s.oy;
    if (sx < s.clip.left || sx >= s.clip.right || sy < s.clip.top || sy >= s.clip.bottom)
        return CLR_INVALID;
    x = static_cast<int>(sx);
    y = static_cast<int>(sy);
    return gdi_index_colour(s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.stride) + static_cast<size_t>(x)]);
}

namespace {

// Calls fn(y, x0, x1) for each clipped row of a context rectangle.
template <typename Fn>
void clipped_rows(const GdiSurface& s, const RECT* r, Fn fn)
{
    int l = std::max<int>(std::min(r->left, r->right) + s.ox, s.clip.left);
    int rr = std::min<int>(std::max(r->left, r->right) + s.ox, s.clip.right);
    int t = std::max<int>(std::min(r->top, r->bottom) + s.oy, s.clip.top);
    int b = std::min<int>(std::max(r->top, r->bottom) + s.oy, s.clip.bottom);
    for (int y = t; y < b && l < rr; ++y)
        fn(y, l, rr);
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    GdiSurface s;
    PlatGdiObject* b = gdi_object(brush);
    if (!rect || !b || b->type != OBJ_BRUSH || !gdi_valid_dc(hdc))
        return 0;
    if (gdi_surface(hdc, &s))
        clipped_rows(s, rect, [&](int y, int x0, int x1) { gdi_brush_span(hdc, s, b, R2_COPYPEN, y, x0, x1); });
    return 1;
}
