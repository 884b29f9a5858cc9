// The rasteriser of the emulated palette display: lines, shapes, patterns,
// clipping, complement drawing, text, bitmaps, DIBs and palettes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

// A memory context on a 40 x 30 bitmap filled with index 0.
class PlatGdi : public ::testing::Test {
protected:
    static constexpr int W = 40, H = 30;
    void SetUp() override
    {
        plat_test_reset();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, W, H);
        ASSERT_TRUE(dc && bitmap);
        SelectObject(dc, bitmap);
    }
    void TearDown() override
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::vector<BYTE> pixels()
    {
        std::vector<BYTE> v(W * H);
        EXPECT_EQ(GetBitmapBits(bitmap, W * H, v.data()), W * H);
        return v;
    }
    BYTE px(int x, int y) { return pixels()[static_cast<size_t>(y * W + x)]; }
    int count(BYTE index)
    {
        int n = 0;
        for (BYTE b : pixels())
            n += b == index;
        return n;
    }
    void pen(int style, COLORREF c) { DeleteObject(SelectObject(dc, CreatePen(style, 0, c))); }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

constexpr COLORREF BLACK = PALETTEINDEX(1);
constexpr COLORREF WHITE = PALETTEINDEX(2);

TEST_F(PlatGdi, RectangleCoversLeftTopButNotRightBottom)
{
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 10, 10, 11, 11);  // one pixel
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(px(10, 10), 1);
    // Pen frame and brush inside: a 4 x 3 rectangle, white inside.
    pen(PS_SOLID, BLACK);
    DeleteObject(SelectObject(dc, CreateSolidBrush(WHITE)));
    Rectangle(dc, 20, 5, 24, 8);
    EXPECT_EQ(px(20, 5), 1);
    EXPECT_EQ(px(23, 7), 1);
    EXPECT_EQ(px(21, 6), 2);
    EXPECT_EQ(px(22, 6), 2);
    EXPECT_EQ(px(24, 5), 0);
    EXPECT_EQ(px(20, 8), 0);
    EXPECT_EQ(count(2), 2);
}

// Inverting, a frame without brush turns every pixel of its border exactly
// once: corners included, nothing inside or outside.
TEST_F(PlatGdi, InvertedFrameTurnsEachBorderPixelOnce)
{
    SetROP2(dc, R2_NOT);
    pen(PS_SOLID, BLACK);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const RECT frames[] = {{5, 5, 9, 8}, {12, 4, 14, 6}, {20, 3, 21, 8}, {24, 10, 30, 11}, {2, 15, 10, 25}};
    for (const RECT& f : frames) {
        SCOPED_TRACE(f.left);
        auto before = pixels();
        Rectangle(dc, f.left, f.top, f.right, f.bottom);
        auto after = pixels();
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                bool inside = x >= f.left && x < f.right && y >= f.top && y < f.bottom;
                bool border = inside && (x == f.left || x == f.right - 1 || y == f.top || y == f.bottom - 1);
                size_t k = static_cast<size_t>(y * W + x);
                EXPECT_EQ(after[k], border ? 255 - before[k] : before[k]) << x << "," << y;
            }
        Rectangle(dc, f.left, f.top, f.right, f.bottom);
        EXPECT_EQ(pixels(), before);
    }
}

TEST_F(PlatGdi, LinesLeaveOutTheirLastPixel)
{
    pen(PS_SOLID, BLACK);
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 12, 2);
    EXPECT_EQ(count(1), 10);
    EXPECT_EQ(px(11, 2), 1);
    EXPECT_EQ(px(12, 2), 0);
    // A closed polyline touches each corner once; a diagonal steps one pixel per row.
    POINT box[5] = {{2, 10}, {8, 10}, {8, 16}, {2, 16}, {2, 10}};
    Polyline(dc, box, 5);
    EXPECT_EQ(count(1), 10 + 24);
    MoveToEx(dc, 20, 20, nullptr);
    LineTo(dc, 25, 25);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(px(20 + i, 20 + i), 1);
    EXPECT_EQ(px(25, 25), 0);
}

TEST_F(PlatGdi, FarOffPointsDrawTheVisiblePartQuickly)
{
    pen(PS_SOLID, BLACK);
    // From far left to far right through row 7, and from a point at the
    // smallest 32-bit coordinate: only what lies on the surface is drawn.
    MoveToEx(dc, -2000000000, 7, nullptr);
    LineTo(dc, 2000000000, 7);
    EXPECT_EQ(count(1), W);
    MoveToEx(dc, 5, 20, nullptr);
    LineTo(dc, INT32_MIN, 20);
    EXPECT_EQ(count(1), W + 6);
    EXPECT_EQ(px(5, 20), 1);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, -1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(count(1), W + 6);
}

TEST_F(PlatGdi, ClipRegionBoundsEveryPrimitive)
{
    HRGN rgn = CreateRectRgn(5, 5, 15, 10);
    SelectClipRgn(dc, rgn);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 0, 0, W, H);
    auto v = pixels();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(v[static_cast<size_t>(y * W + x)], (x >= 5 && x < 15 && y >= 5 && y < 10) ? 1 : 0)
                << x << "," << y;
    EXPECT_EQ(SetPixel(dc, 15, 5, BLACK), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 14, 9), RGB(0, 0, 0));
    SelectClipRgn(dc, nullptr);
    EXPECT_NE(SetPixel(dc, 15, 5, BLACK), CLR_INVALID);
    DeleteObject(rgn);
    // Tested before another region is made, which may take the freed
    // handle's place.
    EXPECT_EQ(SelectClipRgn(dc, rgn), 0);  // deleted
    // An empty region is a null region: nothing is drawn through it.
    HRGN empty = CreateRectRgn(5, 5, 5, 10);
    EXPECT_EQ(SelectClipRgn(dc, empty), 1);
    EXPECT_EQ(SetPixel(dc, 5, 5, WHITE), CLR_INVALID);
    DeleteObject(empty);
}

TEST_F(PlatGdi, ComplementTwiceRestoresEveryByte)
{
    for (int i = 0; i < W; ++i)
        SetPixel(dc, i, i % H, PALETTEINDEX(i * 7 % 256));
    auto before = pixels();
    SetROP2(dc, R2_NOT);
    pen(PS_DOT, BLACK);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    POINT star[6] = {{1, 1}, {38, 28}, {38, 1}, {1, 28}, {20, 0}, {1, 1}};
    auto draw = [&] {
        Polyline(dc, star, 6);
        Rectangle(dc, 3, 3, 30, 20);
        Rectangle(dc, 7, 7, 8, 8);
        MoveToEx(dc, 0, 15, nullptr);
        LineTo(dc, 39, 15);
        LineTo(dc, 39, 0);
    };
    draw();
    EXPECT_NE(pixels(), before);
    draw();
    EXPECT_EQ(pixels(), before);
    // Inversion maps an index i to 255 - i.
    SetROP2(dc, R2_NOT);
    Rectangle(dc, 0, 0, 1, 1);
    EXPECT_EQ(px(0, 0), 255 - before[0]);
}

TEST_F(PlatGdi, DottedPenDrawsTwoAndSkipsTwo)
{
    pen(PS_DOT, BLACK);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 0);
    LineTo(dc, 10, 4);  // the pattern runs on round the corner
    const BYTE row[10] = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(px(x, 0), row[x]) << x;
    EXPECT_EQ(px(10, 0), 0);
    EXPECT_EQ(px(10, 1), 0);
    EXPECT_EQ(px(10, 2), 1);
    // OPAQUE fills the gaps with the background colour.
    SetBkMode(dc, OPAQUE);  // the background colour is white unless set
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 8, 5);
    const BYTE row2[8] = {1, 1, 2, 2, 1, 1, 2, 2};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(px(x, 5), row2[x]) << x;
}

TEST_F(PlatGdi, DiagonalCrossHatchLiesOnAnEightPixelGrid)
{
    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, BLACK);
    SelectObject(dc, hatch);
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 0, 0, 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(px(x, y), (((x - y) & 7) == 0 || ((x + y) & 7) == 0) ? 1 : 0) << x << "," << y;
    RECT r{20, 0, 28, 8};
    SetBkMode(dc, OPAQUE);
    FillRect(dc, &r, hatch);
    EXPECT_EQ(px(20, 4), 1);  // 20 + 4 = 24, a multiple of 8
    EXPECT_EQ(px(21, 0), 2);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

TEST_F(PlatGdi, PlainRgbMatchesReservedColoursAndPaletteRgbAllEntries)
{
    // Realise a palette whose entry 30 is a pure orange.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    lp->palPalEntry[30] = PALETTEENTRY{255, 128, 0, 0};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(dc, pal, FALSE);
    EXPECT_GT(RealizePalette(dc), 0u);
    SetPixel(dc, 0, 0, RGB(255, 128, 0));
    SetPixel(dc, 1, 0, PALETTERGB(255, 128, 0));
    SetPixel(dc, 2, 0, RGB(250, 250, 250));
    EXPECT_EQ(px(0, 0), 5);  // olive (128, 128, 0) and yellow are equally near; the lower index wins
    EXPECT_EQ(px(1, 0), 30);
    EXPECT_EQ(px(2, 0), 2);
    DeleteObject(pal);
}

// The pens' colour matches are kept between calls: a realised palette that
// brings a nearer entry, and a fresh palette after a reset, are matched anew.
TEST_F(PlatGdi, ColourMatchesFollowPaletteChanges)
{
    const COLORREF orange = PALETTERGB(255, 128, 0);
    SetPixel(dc, 0, 0, orange);
    ASSERT_EQ(px(0, 0), 5);  // before: the nearest reserved colour
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    struct Case {
        int entry;
        PALETTEENTRY value;
        int expected;
    };
    const Case cases[] = {{40, {255, 128, 0, 0}, 40}, {40, {0, 0, 0, 0}, 5}, {41, {255, 127, 0, 0}, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        lp->palPalEntry[40] = lp->palPalEntry[41] = PALETTEENTRY{0, 0, 0, 0};
        lp->palPalEntry[c.entry] = c.value;
        HPALETTE pal = CreatePalette(lp);
        SelectPalette(dc, pal, FALSE);
        RealizePalette(dc);
        HPEN pen = CreatePen(PS_SOLID, 0, orange);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 0, 1, nullptr);
        LineTo(dc, 4, 1);
        SelectObject(dc, old);
        DeleteObject(pen);
        SetPixel(dc, 0, 2, orange);
        EXPECT_EQ(px(2, 1), c.expected);
        EXPECT_EQ(px(0, 2), c.expected);
        DeleteObject(pal);
    }
}

TEST_F(PlatGdi, BitmapBitsRowsArePaddedToEvenBytesAndBlitRoundTrips)
{
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP small = CreateCompatibleBitmap(dc, 3, 2);  // rows of 4 bytes
    SelectObject(mem, small);
    const BYTE bits[8] = {5, 6, 7, 99, 8, 9, 10, 99};
    EXPECT_EQ(SetBitmapBits(small, 8, bits), 8);
    EXPECT_TRUE(BitBlt(dc, 30, 20, 3, 2, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(px(30, 20), 5);
    EXPECT_EQ(px(32, 20), 7);
    EXPECT_EQ(px(30, 21), 8);
    EXPECT_EQ(px(33, 20), 0);  // padding is not a pixel
    // Back again from the window of pixels, shifted by one.
    BYTE back[8] = {};
    EXPECT_TRUE(BitBlt(mem, 0, 0, 3, 2, dc, 31, 20, SRCCOPY));
    EXPECT_EQ(GetBitmapBits(small, 8, back), 8);
    EXPECT_EQ(back[0], 6);
    EXPECT_EQ(back[1], 7);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(back[4], 9);
    // Overlapping transfer within one surface.
    BitBlt(dc, 31, 20, 3, 1, dc, 30, 20, SRCCOPY);
    EXPECT_EQ(px(31, 20), 5);
    EXPECT_EQ(px(32, 20), 6);
    EXPECT_EQ(px(33, 20), 7);
    DeleteDC(mem);
    DeleteObject(small);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 1, nullptr), nullptr);  // only 8 bits per pixel
}

// Text whose reference point lies near the 32-bit limits, in any alignment,
// draws nothing and does not wrap round into the surface.
TEST_F(PlatGdi, TextFarOffDrawsNothing)
{
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, BLACK);
    const struct {
        int x, y;
        UINT align;
    } cases[] = {{INT_MAX - 3, 10, TA_BASELINE}, {INT_MIN + 2, 10, TA_RIGHT},   {5, INT_MAX - 1, TA_TOP},
                 {5, INT_MIN + 1, TA_BOTTOM},    {INT_MIN, INT_MIN, TA_CENTER}, {INT_MAX, INT_MAX, TA_BASELINE}};
    for (const auto& c : cases) {
        SetTextAlign(dc, c.align);
        EXPECT_TRUE(TextOutA(dc, c.x, c.y, "WgW", 3));
        EXPECT_EQ(count(0), W * H) << c.x << "," << c.y;
    }
}

// An empty rectangle covers no pixel, whichever edge coincides; polygons
// with far-off corners fill what lies on the surface.
TEST_F(PlatGdi, EmptyRectanglesDrawNothing)
{
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const RECT empty[] = {{10, 10, 10, 15}, {10, 10, 15, 10}, {10, 10, 10, 10}, {15, 10, 15, 5}};
    for (const RECT& r : empty) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(count(1), 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    Rectangle(dc, 10, 10, 11, 12);  // one column of two pixels
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(px(10, 11), 1);
}

// Transfers whose extents or corners lie far outside draw only what lands
// on the surface, without overflowing or allocating for the whole extent.
TEST_F(PlatGdi, FarOffAndHugeTransfersDrawOnlyTheVisiblePart)
{
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP small = CreateCompatibleBitmap(dc, 3, 2);
    HGDIOBJ old = SelectObject(mem, small);
    const BYTE bits[8] = {5, 6, 7, 0, 8, 9, 10, 0};
    SetBitmapBits(small, 8, bits);
    EXPECT_TRUE(BitBlt(dc, 0, 0, INT_MAX, INT_MAX, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, INT_MAX - 1, INT_MAX - 1, 100, 100, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, INT_MIN + 1, 20, INT_MAX, 1, mem, INT_MAX - 5, 0, SRCCOPY));
    EXPECT_EQ(px(0, 0), 5);
    EXPECT_EQ(px(2, 1), 10);
    EXPECT_EQ(px(3, 0), 0);
    EXPECT_EQ(count(0), W * H - 6);
    EXPECT_TRUE(BitBlt(dc, -1000000000, 25, 1000000002, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(px(0, 25), 1);
    EXPECT_EQ(px(1, 25), 1);
    EXPECT_EQ(px(2, 25), 0);
    SelectObject(mem, old);
    DeleteObject(small);
    DeleteDC(mem);

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    const BYTE idx[4] = {40, 41, 42, 0};
    EXPECT_EQ(SetDIBitsToDevice(dc, INT_MAX - 1, 3, 3, 1, 0, 0, 0, 1, idx, &info, DIB_PAL_INDICES), 1);
    EXPECT_EQ(SetDIBitsToDevice(dc, 3, INT_MAX - 1, 3, 1, 0, 0, 0, 1, idx, &info, DIB_PAL_INDICES), 1);
    EXPECT_EQ(SetDIBitsToDevice(dc, -2, 3, 3, 1, 0, 0, 0, 1, idx, &info, DIB_PAL_INDICES), 1);
    EXPECT_EQ(px(0, 3), 42);
    EXPECT_EQ(count(40) + count(41) + count(42), 1);
}

// Deleting an object still selected into a context fails and leaves it in
// use; a deleted handle is refused everywhere and never read; a bitmap goes
// into one memory context at a time, which starts with a 1 x 1 bitmap of its
// own that can be selected back.
TEST_F(PlatGdi, SelectedAndDeletedHandlesAreRefused)
{
    HPEN red = CreatePen(PS_SOLID, 0, PALETTEINDEX(10));
    HGDIOBJ stock_pen = SelectObject(dc, red);
    EXPECT_FALSE(DeleteObject(red));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 3, 0);
    EXPECT_EQ(px(1, 0), 10);
    EXPECT_EQ(SelectObject(dc, stock_pen), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(SelectObject(dc, red), nullptr);
    EXPECT_EQ(GetObjectType(red), 0u);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), stock_pen);

    EXPECT_FALSE(DeleteObject(bitmap));  // selected into the fixture's context
    HDC mem = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(mem, bitmap), nullptr);
    HBITMAP other = CreateCompatibleBitmap(dc, 5, 5);
    HGDIOBJ first = SelectObject(mem, other);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_FALSE(DeleteObject(other));
    EXPECT_EQ(SelectObject(mem, first), other);
    EXPECT_TRUE(DeleteObject(other));
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP third = CreateCompatibleBitmap(dc, 5, 5);
    EXPECT_EQ(SelectObject(display, third), nullptr);
    EXPECT_TRUE(DeleteObject(third));
    DeleteDC(display);
    DeleteDC(mem);
}

TEST_F(PlatGdi, DibRowsAreMatchedOrTakenAsIndices)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;  // bottom up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows of 9 bytes padded to 12: bottom row first, blue green red.
    const BYTE rgb[24] = {0,   0,   250, 0, 250, 0, 250, 0,   0,   0, 0, 0,   // bottom: red, green, blue
                          255, 255, 255, 0, 0,   0, 190, 190, 190, 0, 0, 0};  // top: white, black, grey
    EXPECT_EQ(SetDIBitsToDevice(dc, 1, 1, 3, 2, 0, 0, 0, 2, rgb, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(px(1, 1), 2);
    EXPECT_EQ(px(2, 1), 1);
    EXPECT_EQ(px(3, 1), 0);
    EXPECT_EQ(px(1, 2), 10);
    EXPECT_EQ(px(2, 2), 11);
    EXPECT_EQ(px(3, 2), 13);
    // 8-bit indices, top down, one row from the second scan line.
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biHeight = -2;
    const BYTE idx[8] = {40, 41, 42, 0, 50, 51, 52, 0};
    SetDIBitsToDevice(dc, 10, 10, 3, 1, 0, 1, 0, 2, idx, &info, DIB_PAL_INDICES);
    EXPECT_EQ(px(10, 10), 50);
    EXPECT_EQ(px(12, 10), 52);
    EXPECT_EQ(px(10, 11), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, rgb, nullptr, DIB_RGB_COLORS), 0);
    // With DIB_PAL_COLORS the colour table holds 16-bit palette indices.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 3 * sizeof(WORD));
    auto* pal_info = reinterpret_cast<BITMAPINFO*>(block.data());
    pal_info->bmiHeader = info.bmiHeader;
    pal_info->bmiHeader.biClrUsed = 3;
    const WORD table[3] = {77, 88, 99};
    memcpy(block.data() + sizeof(BITMAPINFOHEADER), table, sizeof table);
    const BYTE codes[4] = {2, 0, 1, 0};
    SetDIBitsToDevice(dc, 20, 20, 3, 1, 0, 0, 0, 1, codes, pal_info, DIB_PAL_COLORS);
    EXPECT_EQ(px(20, 20), 99);
    EXPECT_EQ(px(21, 20), 77);
    EXPECT_EQ(px(22, 20), 88);
}

TEST_F(PlatGdi, TextMetricsAndExtentsComeFromTheFont)
{
    LOGFONTA lf{};
    lf.lfHeight = 20;
    strcpy(lf.lfFaceName, "Courier New");
    HFONT mono = CreateFontIndirectA(&lf);
    SelectObject(dc, mono);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);  // fixed pitch
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "abcd", 4, &sz));
    EXPECT_EQ(sz.cx, 4 * tm.tmAveCharWidth);
    EXPECT_EQ(sz.cy, tm.tmHeight);
    // UTF-8: "Größe" has five characters in seven bytes.
    ASSERT_TRUE(GetTextExtentPoint32A(dc,
                                      "GrÃ¶Ã"
                                      "e",
                                      7, &sz));
    EXPECT_EQ(sz.cx, 5 * tm.tmAveCharWidth);
    int widths[3] = {};
    ASSERT_TRUE(GetCharWidthA(dc, 'a', 'c', widths));
    EXPECT_EQ(widths[0], tm.tmAveCharWidth);
    // A proportional face: "i" is narrower than "W".
    strcpy(lf.lfFaceName, "Arial");
    HFONT sans = CreateFontIndirectA(&lf);
    SelectObject(dc, sans);
    SIZE i{}, w{};
    GetTextExtentPoint32A(dc, "i", 1, &i);
    GetTextExtentPoint32A(dc, "W", 1, &w);
    EXPECT_LT(i.cx, w.cx);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(mono);
    DeleteObject(sans);
}

TEST_F(PlatGdi, TextStandsOnItsBaselineWithoutAntialiasing)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, BLACK);
    SetTextAlign(dc, TA_BASELINE);
    ASSERT_TRUE(TextOutA(dc, 2, 20, "HI", 2));
    auto v = pixels();
    int top = H, bottom = -1, others = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            BYTE b = v[static_cast<size_t>(y * W + x)];
            if (b == 1) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            } else if (b != 0) {
                ++others;
            }
        }
    EXPECT_EQ(others, 0);   // two colours only
    EXPECT_EQ(bottom, 19);  // capitals end on the row above the baseline
    EXPECT_LT(top, 20 - tm.tmAscent / 2);
    // Top alignment moves the same text down by the ascent.
    SetTextAlign(dc, TA_TOP);
    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    TextOutA(dc, 2, 0, "HI", 2);
    int bottom2 = -1;
    v = pixels();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (v[static_cast<size_t>(y * W + x)] == 1)
                bottom2 = std::max(bottom2, y);
    EXPECT_EQ(bottom2, tm.tmAscent - 1);
}

// A borderless window: its drawings reach the composed desktop through the
// system palette, and a palette change recolours them.
LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// A shown window of that kind at (100, 50), 60 x 40; null when its class
// cannot be registered.
HWND show_plain_window(DWORD style)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "plain";
    if (!RegisterClassA(&wc))
        return nullptr;
    HWND hwnd = CreateWindowExA(0, "plain", "", style, 100, 50, 60, 40, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    plat_test_run_until_idle();
    return hwnd;
}

// The context of BeginPaint draws only inside the update region, erasing
// included: a window that fills its whole client area on WM_PAINT changes
// only the invalidated part.
LRESULT fill_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(PlatGdiDesktop, PaintingStaysInsideTheUpdateRegion)
{
    plat_test_reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = fill_proc;
    wc.lpszClassName = "filler";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "filler", "", WS_POPUP, 10, 10, 30, 20, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    plat_test_run_until_idle();
    HDC dc = GetDC(hwnd);
    RECT all{0, 0, 30, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(hwnd, dc);
    RECT part{5, 4, 9, 7};
    InvalidateRect(hwnd, &part, TRUE);
    plat_test_run_until_idle();
    std::vector<BYTE> v;
    int w = 0, h = 0;
    ASSERT_EQ(plat_test_snapshot(hwnd, v, &w, &h), 1);
    ASSERT_EQ(w, 30);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(v[static_cast<size_t>(y * w + x)], (x >= 5 && x < 9 && y >= 4 && y < 7) ? 1 : 2) << x << "," << y;
}

// A pixel set through a client context lands in the client area, below the
// caption, where reading it back through the context finds it; nothing else
// changes.
TEST(PlatGdiDesktop, ClientPixelsLandBelowTheCaption)
{
    plat_test_reset();
    HWND hwnd = show_plain_window(WS_CAPTION);
    ASSERT_NE(hwnd, nullptr);
    RECT wr;
    ASSERT_TRUE(GetWindowRect(hwnd, &wr));
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    ASSERT_GT(oy, 0);
    std::vector<BYTE> before, after;
    int w = 0, h = 0;
    ASSERT_EQ(plat_test_snapshot(hwnd, before, &w, &h), 1);
    const size_t at = static_cast<size_t>((oy + 3) * w + ox + 2);
    const BYTE index = before[at] == 1 ? 2 : 1;
    HDC dc = GetDC(hwnd);
    EXPECT_NE(SetPixel(dc, 2, 3, PALETTEINDEX(index)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 2, 3), index == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    ReleaseDC(hwnd, dc);
    ASSERT_EQ(plat_test_snapshot(hwnd, after, &w, &h), 1);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); k++)
        EXPECT_EQ(after[k], k == at ? index : before[k]) << k % w << "," << k / w;
}

// A client context adds the caption's offset: coordinates near the 32-bit
// limits must not wrap round into the window.
TEST(PlatGdiDesktop, ClientCoordinatesNearTheLimitsDrawNothing)
{
    plat_test_reset();
    HWND hwnd = show_plain_window(WS_CAPTION);
    ASSERT_NE(hwnd, nullptr);
    std::vector<BYTE> before, after;
    int w = 0, h = 0;
    ASSERT_EQ(plat_test_snapshot(hwnd, before, &w, &h), 1);
    HDC dc = GetDC(hwnd);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    MoveToEx(dc, 0, INT_MAX - 10, nullptr);
    LineTo(dc, 5, INT_MAX);
    MoveToEx(dc, INT_MAX - 3, 0, nullptr);
    LineTo(dc, INT_MAX, 3);
    EXPECT_EQ(SetPixel(dc, 0, INT_MAX, PALETTEINDEX(1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, INT_MAX, 0), CLR_INVALID);
    Rectangle(dc, 0, INT_MAX - 5, 10, INT_MAX);
    Rectangle(dc, INT_MAX - 5, 0, INT_MAX, 10);
    ReleaseDC(hwnd, dc);
    ASSERT_EQ(plat_test_snapshot(hwnd, after, &w, &h), 1);
    EXPECT_EQ(before, after);
}

TEST(PlatGdiDesktop, PaletteChangeRecoloursWhatIsDrawn)
{
    plat_test_reset();
    HWND hwnd = show_plain_window(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    HDC wdc = GetWindowDC(hwnd);
    SetPixel(wdc, 5, 5, PALETTEINDEX(100));
    ReleaseDC(hwnd, wdc);
    std::vector<BYTE> desk;
    int dw = 0, dh = 0;
    ASSERT_EQ(plat_test_snapshot(nullptr, desk, &dw, &dh), 1);
    EXPECT_EQ(desk[static_cast<size_t>(55 * dw + 105)], 100);

    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    lp->palPalEntry[100] = PALETTEENTRY{10, 200, 30, 0};
    HPALETTE pal = CreatePalette(lp);
    HDC dc = GetDC(hwnd);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    PALETTEENTRY e{};
    EXPECT_EQ(GetSystemPaletteEntries(dc, 100, 1, &e), 1u);
    EXPECT_EQ(e.peGreen, 200);
    ReleaseDC(hwnd, dc);

    std::string path = ::testing::TempDir() + "plat_gdi_desktop.ppm";
    ASSERT_EQ(plat_test_write_ppm(path.c_str(), nullptr), 1);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    char magic[3] = {};
    int w = 0, h = 0, maxv = 0;
    ASSERT_EQ(fscanf(f, "%2s %d %d %d", magic, &w, &h, &maxv), 4);
    fgetc(f);
    std::vector<BYTE> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    ASSERT_EQ(fread(rgb.data(), 1, rgb.size(), f), rgb.size());
    fclose(f);
    size_t at = (static_cast<size_t>(55) * static_cast<size_t>(w) + 105) * 3;
    EXPECT_EQ(rgb[at], 10);
    EXPECT_EQ(rgb[at + 1], 200);
    EXPECT_EQ(rgb[at + 2], 30);
    remove(path.c_str());

    // The window alone as an 8-bit BMP: 60 x 40, rows bottom up, the palette as colour table.
    std::string bmp = ::testing::TempDir() + "plat_gdi_window.bmp";
    ASSERT_EQ(plat_test_write_bmp(bmp.c_str(), hwnd), 1);
    f = fopen(bmp.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<BYTE> file(14 + 40 + 1024 + 60 * 40);
    ASSERT_EQ(fread(file.data(), 1, file.size(), f), file.size());
    EXPECT_EQ(fgetc(f), EOF);
    fclose(f);
    auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(u32(18), 60);
    EXPECT_EQ(u32(22), 40);
    EXPECT_EQ(file[54 + 100 * 4 + 1], 200);              // green of entry 100
    EXPECT_EQ(file[1078 + (40 - 1 - 5) * 60 + 5], 100);  // pixel (5, 5)
    remove(bmp.c_str());
    DeleteObject(pal);
}

}  // namespace
