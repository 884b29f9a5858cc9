// Drawing into Tovak windows, checked by the indices of the window buffer.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/presenter.h"
#include "tovak/tdraw.h"
#include "tovak/tdraw_dc.h"
#include "tovak_fixture.h"

namespace {

class TdrawTest : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        win = open_window(100, 100, 200, 150);
        ASSERT_TRUE(win && win->open);
        tdraw_clear(win);
    }
    std::vector<BYTE> buffer()
    {
        int w = 0, h = 0;
        BYTE* p = plat_window_buffer(win->data->hwnd, &w, &h);
        EXPECT_EQ(w, 200);
        return std::vector<BYTE>(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
    }
    BYTE at(int x, int y) { return buffer()[static_cast<size_t>(y * 200 + x)]; }
    // Pixels that differ between two buffers, as (x, y) pairs.
    static std::vector<std::pair<int, int>> changed(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
    {
        std::vector<std::pair<int, int>> out;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                out.emplace_back(static_cast<int>(i % 200), static_cast<int>(i / 200));
        return out;
    }
    TwinWindow* win = nullptr;
};

TEST_F(TdrawTest, FillRectIncludesBothCornersAndOnePixelIsOne)
{
    auto before = buffer();
    tdraw_set_color(win, tdraw_black_color(win));
    tdraw_fill_rect(win, 30, 40, 30, 40);
    auto one = changed(before, buffer());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], std::make_pair(30, 40));
    EXPECT_EQ(at(30, 40), tdraw_black_color(win));
    tdraw_fill_rect(win, 50, 60, 53, 62);
    EXPECT_EQ(changed(before, buffer()).size(), 1u + 4 * 3);
    EXPECT_EQ(tdraw_contexts_in_use, 0);
}

TEST_F(TdrawTest, ClipEdgesDecideWhatIsDrawn)
{
    tdraw_set_clip(win, 20, 30, 50, 60);
    int x0, y0, x1, y1;
    tdraw_get_clip(win, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x1, 50);
    tdraw_set_color(win, tdraw_black_color(win));
    auto before = buffer();
    tdraw_fill_rect(win, 50, 40, 55, 45);  // starts on the clip's right edge: nothing
    tdraw_pixel(win, 51, 40, tdraw_black_color(win));
    EXPECT_TRUE(changed(before, buffer()).empty());
    tdraw_fill_rect(win, 10, 40, 20, 40);  // ends on the clip's left edge: its last pixel
    auto c = changed(before, buffer());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], std::make_pair(20, 40));
    // A rectangle over the whole window stays inside the clip, corners included.
    tdraw_fill_rect(win, 0, 0, 199, 149);
    c = changed(before, buffer());
    EXPECT_EQ(c.size(), 31u * 31u);
    for (auto [x, y] : c)
        ASSERT_TRUE(x >= 20 && x <= 50 && y >= 30 && y <= 60);
    // The clip never reaches the outermost border lines.
    tdraw_set_clip(win, -5, -5, 500, 500);
    tdraw_get_clip(win, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 1);
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(x1, 198);
    EXPECT_EQ(y1, 148);
}

// Single pixels, one by one or listed, are drawn on all four clip edges and
// not one beside them.
TEST_F(TdrawTest, PixelsOnTheClipEdgesAreDrawn)
{
    tdraw_set_clip(win, 20, 30, 50, 60);
    const int32_t xs[8] = {20, 50, 20, 50, 19, 51, 35, 35}, ys[8] = {30, 30, 60, 60, 45, 45, 29, 61};
    const std::vector<std::pair<int, int>> corners = {{20, 30}, {50, 30}, {20, 60}, {50, 60}};
    for (int listed = 0; listed < 2; listed++) {
        auto before = buffer();
        const int black = tdraw_black_color(win), white = tdraw_white_color(win);
        const int colour = listed ? white : black;
        if (listed) {
            tdraw_set_color(win, colour);
            tdraw_pixels(win, 8, xs, ys, nullptr, 0);
        } else {
            for (int i = 0; i < 8; i++)
                tdraw_pixel(win, xs[i], ys[i], colour);
        }
        auto c = changed(before, buffer());
        std::sort(c.begin(), c.end());
        auto want = corners;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(c, want) << listed;
    }
}

TEST_F(TdrawTest, ComplementDrawingTwiceRestoresEveryByte)
{
    tdraw_set_color(win, tdraw_black_color(win));
    tdraw_fill_rect(win, 20, 40, 120, 90);
    tdraw_text(win, "Tovak", 30, 70);
    auto before = buffer();
    tdraw_mode_complement(win);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_COMPLEMENT);
    tdraw_line_dashed(win);
    const int32_t xs[5] = {10, 150, 150, 10, 10}, ys[5] = {30, 30, 120, 120, 30};
    const int32_t tri[6] = {0, 1, 2, 2, 3, 0};
    auto draw = [&] {
        tdraw_polyline(win, 5, xs, ys);
        tdraw_line(win, 5, 25, 190, 140);
        tdraw_fill_rect(win, 40, 50, 90, 100);
        tdraw_mark_points(win, tdraw_black_color(win), 5, xs, ys);
        tdraw_triangles_indexed(win, 2, tri, xs, ys);
        tdraw_text(win, "nichts", 20, 60);  // text is not drawn in complement mode
    };
    draw();
    EXPECT_FALSE(changed(before, buffer()).empty());
    draw();
    EXPECT_TRUE(changed(before, buffer()).empty());
    tdraw_mode_normal(win);
    EXPECT_EQ(tdraw_get_mode(win), TDRAW_MODE_NORMAL);
}

TEST_F(TdrawTest, LineStylesSolidAndDotted)
{
    tdraw_set_color(win, tdraw_black_color(win));
    tdraw_line_dashed(win);
    EXPECT_EQ(tdraw_get_line_style(win), TDRAW_LINE_DOTTED);
    tdraw_line(win, 20, 50, 30, 50);
    const BYTE pattern[10] = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(at(20 + i, 50) == 1, pattern[i] == 1) << i;
    tdraw_line_dotted(win);  // style 1: a solid pen
    EXPECT_EQ(tdraw_get_line_style(win), TDRAW_LINE_SOLID);
    tdraw_move_to(win, 20, 60);
    tdraw_line_to(win, 30, 60);
    tdraw_line_to(win, 30, 70);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(at(20 + i, 60), 1);
    EXPECT_EQ(at(30, 65), 1);
    EXPECT_NE(at(30, 70), 1);  // the last pixel is left out
}

TEST_F(TdrawTest, HatchRectIsABlackDiagonalCross)
{
    auto before = buffer();
    tdraw_hatch_rect(win, 40, 40, 71, 71);
    auto b = buffer();
    for (int y = 40; y <= 71; ++y)
        for (int x = 40; x <= 71; ++x) {
            bool on = ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
            ASSERT_EQ(b[static_cast<size_t>(y * 200 + x)], on ? 1 : before[static_cast<size_t>(y * 200 + x)])
                << x << "," << y;
        }
    EXPECT_EQ(changed(before, b).size(),
              static_cast<size_t>(std::count_if(b.begin(), b.end(), [](BYTE v) { return v == 1; })) -
                  static_cast<size_t>(std::count_if(before.begin(), before.end(), [](BYTE v) { return v == 1; })));
}

TEST_F(TdrawTest, Frame3dHasTwoPixelSidesAndOnePixelTopAndBottom)
{
    const int white = tdraw_white_color(win), black = tdraw_black_color(win);
    tdraw_set_color(win, 5);
    tdraw_frame_3d(win, 20, 30, 60, 50, 0);
    EXPECT_EQ(tdraw_get_color(win), 5);  // restored
    struct Case {
        int x, y, raised;
    } cases[] = {
        {20, 40, white}, {21, 40, white}, {22, 40, 0}, {40, 30, white}, {40, 31, 0},
        {60, 40, black}, {59, 40, black}, {58, 40, 0}, {40, 50, black}, {40, 49, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.raised) << c.x << "," << c.y;
    tdraw_box(win, 20, 30, 60, 50, 1);  // sunk: the colours change sides, the inside is grey
    for (const Case& c : cases) {
        int sunk = c.raised == white ? black : c.raised == black ? white : 0;
        EXPECT_EQ(at(c.x, c.y), sunk) << c.x << "," << c.y;
    }
}

TEST_F(TdrawTest, TextSizeAndBaseline)
{
    int w = 0, h = 0;
    tdraw_text_size(win, "Abbrechen", &w, &h);
    EXPECT_GT(w, 9 * 4);
    EXPECT_EQ(h, tdraw_font_height(win));
    int w2 = 0, h2 = 0;
    tdraw_text_size(win, "Abbrechen Abbrechen", &w2, &h2);
    EXPECT_GT(w2, 2 * w);
    tdraw_set_color(win, tdraw_text_color(win));
    auto before = buffer();
    tdraw_text(win, "HH", 30, 80);
    auto c = changed(before, buffer());
    ASSERT_FALSE(c.empty());
    int bottom = 0, left = 1000, right = 0;
    for (auto [x, y] : c) {
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
        ASSERT_EQ(at(x, y), tdraw_text_color(win));
    }
    EXPECT_EQ(bottom, 79);
    EXPECT_GE(left, 30);
    int hw = 0, hh = 0;
    tdraw_text_size(win, "HH", &hw, &hh);
    EXPECT_LT(right, 30 + hw);
    // Without any open window, the screen's answer: the display font per character.
    twin_close_window(win);
    int sw = 0, sh = 0;
    tdraw_text_size(win, "abc", &sw, &sh);
    EXPECT_EQ(sw, 3 * twin_lib.display_metrics.tmAveCharWidth);
    EXPECT_EQ(sh, twin_lib.display_metrics.tmHeight);
}

TEST_F(TdrawTest, ProgramFontIsUsedByNewWindows)
{
    ASSERT_EQ(tdraw_set_font("Courier New", 20), 1);
    int w = 0, h = 0;
    tdraw_text_size_screen("iiii", &w, &h);
    EXPECT_NEAR(h, 20, 1);
    EXPECT_EQ(w, 4 * twin_lib.program_metrics.tmAveCharWidth);
    TwinWindow* other = open_window(400, 100, 200, 100);
    EXPECT_EQ(tdraw_font_height(other), twin_lib.program_metrics.tmHeight);
    EXPECT_EQ(tdraw_font_width(other), twin_lib.program_metrics.tmMaxCharWidth);
    // A new program font takes the place of the old one, which is given back.
    HFONT first = twin_lib.program_font;
    ASSERT_EQ(tdraw_set_font("Courier New", 12), 1);
    EXPECT_NE(twin_lib.program_font, first);
    EXPECT_EQ(GetObjectType(twin_lib.program_font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(first), 0u);
}

TEST_F(TdrawTest, PaletteEntriesRecolourAndWhiteDrawsWithTheWhitePen)
{
    int free_index = screen->first_free;
    twin_set_palette_entry(win, free_index, 10, 200, 30);
    int r = 0, g = 0, b = 0;
    twin_get_palette_entry(win, free_index, &r, &g, &b);
    EXPECT_EQ(g, 200);
    twin_set_palette_entry(win, 3, 1, 2, 3);  // reserved: ignored
    twin_get_palette_entry(win, 3, &r, &g, &b);
    EXPECT_EQ(r, 128);
    EXPECT_EQ(tdraw_nearest_color(win, 12, 198, 30), free_index);
    tdraw_set_color(win, free_index);
    tdraw_fill_rect(win, 30, 40, 39, 49);
    EXPECT_EQ(at(35, 45), free_index);
    // The free entry shows its colour once the screen's palette is realised.
    HDC dc = GetDC(win->data->hwnd);
    SelectPalette(dc, screen->display.palette, FALSE);
    RealizePalette(dc);
    ReleaseDC(win->data->hwnd, dc);
    std::vector<BYTE> desk;
    int dw = 0, dh = 0;
    plat_test_snapshot(nullptr, desk, &dw, &dh);
    EXPECT_EQ(desk[static_cast<size_t>((100 + 45) * dw + 100 + 35)], free_index);
    PALETTEENTRY e{};
    HDC disp = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    GetSystemPaletteEntries(disp, static_cast<UINT>(free_index), 1, &e);
    DeleteDC(disp);
    EXPECT_EQ(e.peGreen, 200);
    // An entry of pure white draws with the stock white pen: index 2.
    twin_set_palette_entry(win, free_index + 1, 255, 255, 255);
    tdraw_set_color(win, free_index + 1);
    tdraw_fill_rect(win, 50, 40, 55, 45);
    EXPECT_EQ(at(52, 42), 2);
    // Text takes 0xFFFFFF for the white index only; a free entry of pure
    // white draws its own index, which follows the entry when it changes.
    auto text_indices = [&](int colour, int x) {
        tdraw_set_color(win, colour);
        auto before = buffer();
        tdraw_text(win, "HH", x, 80);
        std::vector<int> out;
        for (auto [px, py] : changed(before, buffer()))
            out.push_back(at(px, py));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    EXPECT_EQ(text_indices(tdraw_white_color(win), 20), std::vector<int>{2});
    EXPECT_EQ(text_indices(free_index + 1, 60), std::vector<int>{free_index + 1});
}

TEST_F(TdrawTest, ColourReferencesFollowTheDisplay)
{
    int free_index = screen->first_free;
    EXPECT_EQ(tdraw_colour_ref(win, free_index), PALETTEINDEX(free_index));
    EXPECT_EQ(tdraw_colour_ref(win, 1) >> 24, 2u);  // reserved entries by colour
    screen->depth = 24;                             // a true-colour display: always by colour
    EXPECT_EQ(tdraw_colour_ref(win, free_index) >> 24, 2u);
    screen->depth = 8;
}

TEST_F(TdrawTest, ByteBlocksRoundTripAndRgbRowsMatchThePalette)
{
    std::vector<uint8_t> block(7 * 5);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i + 3);
    tdraw_put_bytes(win, 20, 40, 7, 5, block.data());
    std::vector<uint8_t> back(7 * 5, 0);
    tdraw_get_bytes(win, 20, 40, 26, 44, back.data());
    EXPECT_EQ(back, block);
    tdraw_put_bytes_rect(win, 40, 40, 46, 44, block.data());
    tdraw_put_rgb(win, 40, 40, 46, 44, back.data());
    EXPECT_EQ(back, block);
    // A large block goes out in bands and comes back whole.
    std::vector<uint8_t> big(190 * 120);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 31 % 19);
    tdraw_set_clip(win, 0, 0, 199, 149);
    tdraw_put_bytes(win, 5, 25, 190, 120, big.data());
    std::vector<uint8_t> big_back(big.size(), 0);
    tdraw_put_rgb(win, 5, 25, 194, 144, big_back.data());
    EXPECT_EQ(big_back, big);
    // True colour rows: red, green, blue and white.
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255};
    tdraw_put_rgb_dib(win, 30, 40, 33, 40, red, green, blue);
    EXPECT_EQ(at(30, 40), 10);
    EXPECT_EQ(at(31, 40), 11);
    EXPECT_EQ(at(32, 40), 13);
    EXPECT_EQ(at(33, 40), 2);
}

TEST_F(TdrawTest, DibOutputDrawsEightBitPicturesOnly)
{
    EXPECT_EQ(tdraw_dib_open(win, 300, 40, 310, 50), nullptr);  // outside the clip
    TwinDibOutput* out = tdraw_dib_open(win, 20, 40, 22, 41);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 3);
    EXPECT_EQ(out->height, 2);
    EXPECT_EQ(out->header->biSize, 40u);
    const uint8_t pixels[8] = {50, 51, 52, 0, 60, 61, 62, 0};  // bottom row first
    TwinDibPicture pic{2, 3, 2, pixels};
    auto before = buffer();
    tdraw_dib_put(out, &pic);
    EXPECT_TRUE(changed(before, buffer()).empty());
    pic.kind = 1;
    tdraw_dib_put(out, &pic);
    EXPECT_EQ(at(20, 41), 50);
    EXPECT_EQ(at(22, 40), 62);
    // A picture smaller than the rectangle is not read past its end.
    std::vector<uint8_t> small(4, 70);
    for (TwinDibPicture bad : {TwinDibPicture{1, 1, 1, small.data()}, TwinDibPicture{1, 3, 1, small.data()}}) {
        before = buffer();
        tdraw_dib_put(out, &bad);
        EXPECT_TRUE(changed(before, buffer()).empty()) << bad.width << "x" << bad.height;
    }
    // A wider picture (rows of 8 bytes) gives its first columns, row by row.
    const uint8_t wide[16] = {80, 81, 82, 83, 84, 0, 0, 0, 90, 91, 92, 93, 94, 0, 0, 0};
    TwinDibPicture wide_pic{1, 5, 2, wide};
    tdraw_dib_put(out, &wide_pic);
    EXPECT_EQ(at(20, 41), 80);
    EXPECT_EQ(at(22, 41), 82);
    EXPECT_EQ(at(20, 40), 90);
    EXPECT_EQ(at(22, 40), 92);
    tdraw_dib_close(out);
}

TEST_F(TdrawTest, ButtonPicturesScaleAndStopAtAnUnknownCode)
{
    // A black rectangle and a white line in a 10 x 10 cell, then an entry
    // with colour code 7 that must end the drawing.
    const int16_t words[] = {1, 1, 0, 0, 4, 4, 0, 2, 2, 0, 0, 9, 9, 1, 7, 0, 0, 9, 9};
    TwinPictureDescription desc{10, 10, 3, static_cast<int16_t>(sizeof words / sizeof words[0]), words};
    TwinPicture* p = tdraw_new_picture(&desc);
    ASSERT_TRUE(p);
    tdraw_scale_picture(p, 0, 0, 19, 19);  // twice the size
    EXPECT_EQ(p->width, 20);
    EXPECT_EQ(p->words[4], 8);
    tdraw_set_color(win, 7);
    tdraw_button_picture(win, p, 30, 40);
    EXPECT_EQ(tdraw_get_color(win), 7);
    EXPECT_EQ(at(31, 40), 1);
    EXPECT_EQ(at(38, 47), 1);
    EXPECT_EQ(at(39, 48), 0);
    EXPECT_EQ(at(46, 56), 2);  // on the diagonal line
    EXPECT_NE(at(30, 58), 1);  // the third entry is not drawn
    tdraw_free_picture(p);
}

TEST_F(TdrawTest, LongPolylinesAndListedPointsStopOnInput)
{
    // 5001 points: a zig-zag whose last segment must be there too.
    std::vector<int32_t> xs(5001), ys(5001);
    for (int i = 0; i < 5001; ++i) {
        xs[static_cast<size_t>(i)] = 20 + i % 2 * 100;
        ys[static_cast<size_t>(i)] = 30 + i / 50;
    }
    tdraw_set_color(win, tdraw_black_color(win));
    tdraw_polyline(win, 5001, xs.data(), ys.data());
    EXPECT_EQ(at(70, 130), 1);
    tdraw_clear(win);
    // Listed points: a hook that asks to stop lets only the first point be drawn.
    static int asked = 0;
    asked = 0;
    twin_push_poll_hook([] { return ++asked, 1; });
    const int32_t px[3] = {30, 50, 70}, py[3] = {50, 50, 50};
    ListNode* list = nullptr;
    for (intptr_t i : {2, 1, 0})
        list_push_front(&list, i);
    tdraw_mark_listed_points(win, list, tdraw_black_color(win), px, py);
    twin_pop_poll_hook();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(at(31, 51), 1);
    EXPECT_EQ(at(50, 50), 0);
    list_free(list);
    // Points off the screen are skipped.
    const int32_t qx[2] = {INT32_MIN, 60}, qy[2] = {40, 40}, qi[2] = {1, 13};
    tdraw_pixels(win, 2, qx, qy, qi, 1);
    EXPECT_EQ(at(60, 40), 13);
}

TEST_F(TdrawTest, ClosedWindowsDrawNothing)
{
    twin_close_window(win);
    tdraw_set_color(win, 1);
    tdraw_fill_rect(win, 30, 40, 50, 60);
    tdraw_text(win, "x", 30, 50);
    EXPECT_EQ(tdraw_dib_open(win, 30, 40, 50, 60), nullptr);
    EXPECT_EQ(tdraw_contexts_in_use, 0);
    RECT r{10, 10, 20, 20};
    EXPECT_EQ(tdraw_rect_contains(15, 15, &r), 1);
    EXPECT_EQ(tdraw_rect_contains(10, 15, &r), 0);
}

// On a display without a palette the screen still finds white, black and
// grey among the reserved colours, and black draws black.
TEST(TdrawTrueColour, ScreenColoursAreDistinct)
{
    plat_test_reset();
    plat_test_set_display_depth(24);
    ProgramDescriptor program{};
    program.instance = GetModuleHandleA(nullptr);
    strcpy(program.class_name, "prog");
    ASSERT_EQ(twin_init(&program), 1);
    TwinScreen* s = twin_open_screen(1024, 768);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->display.white, 2);
    EXPECT_EQ(s->display.black, 1);
    EXPECT_EQ(s->display.grey, 0);
    EXPECT_EQ(s->first_free, 20);  // no exact colour had to be made
    TwinWindow* w = twin_create_window(s, 10, 10, 200, 100, "Fenster", nullptr, nullptr, TWIN_MOVABLE);
    ASSERT_TRUE(w);
    tdraw_set_color(w, tdraw_black_color(w));
    tdraw_fill_rect(w, 30, 40, 35, 45);
    int bw = 0, bh = 0;
    BYTE* p = plat_window_buffer(w->data->hwnd, &bw, &bh);
    EXPECT_EQ(p[static_cast<size_t>(42 * bw + 32)], 1);
    int r = -1, g = -1, b = -1;
    twin_get_palette_entry(w, 2, &r, &g, &b);
    EXPECT_EQ(r + g + b, 3 * 255);
    twin_exit();
}

}  // namespace
