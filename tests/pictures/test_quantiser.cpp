// The colour quantiser: histogram, median-cut palette, dither and HAM mapping.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/quantiser.h"

namespace {

using Row = std::vector<uint8_t>;

struct Palette {
    int count = 0;
    uint32_t r[256] = {}, g[256] = {}, b[256] = {};
    char message[100] = {};
};

void add_rows(const Row& r, const Row& g, const Row& b, int lines = 1)
{
    for (int i = 0; i < lines; i++)
        img_quant_add_line(int(r.size()), r.data(), g.data(), b.data());
}

Row map_row(const Row& r, const Row& g, const Row& b)
{
    Row out(r.size());
    img_quant_map_line(int(r.size()), r.data(), g.data(), b.data(), out.data());
    return out;
}

}  // namespace

TEST(Quantiser, Reduction)
{
    const struct {
        int v, r5;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {247, 31}, {251, 31}, {252, 31}, {255, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(img_quant_reduce(c.v), c.r5) << c.v;
}

TEST(Quantiser, EmptyHistogramHasNoPalette)
{
    img_quant_reset();
    Palette p;
    EXPECT_EQ(img_quant_make_palette(16, 1, &p.count, p.r, p.g, p.b, p.message), 0);
    EXPECT_STREQ(p.message, "Noch kein RGB-Werte");
    EXPECT_EQ(p.count, 0);
}

TEST(Quantiser, OneColourPictureGivesOneEntry)
{
    // Every pixel the same colour: it is taken as frequent and leaves the
    // median cut a box without pixels, which gives no entry.
    img_quant_reset();
    add_rows(Row(40, 100), Row(40, 50), Row(40, 255), 10);
    EXPECT_EQ(img_quant_distinct(), 1);
    Palette p;
    ASSERT_EQ(img_quant_make_palette(16, 1, &p.count, p.r, p.g, p.b, p.message), 1);
    EXPECT_STREQ(p.message, "Kein Fehler");
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.r[0], 13u * 8);
    EXPECT_EQ(p.g[0], 6u * 8);
    EXPECT_EQ(p.b[0], 31u * 8);

    // Without frequent colours the box holds it and its mean is the entry.
    img_quant_reset();
    add_rows(Row(40, 100), Row(40, 50), Row(40, 255), 10);
    ASSERT_EQ(img_quant_make_palette(16, 0, &p.count, p.r, p.g, p.b, p.message), 1);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.r[0], 13u * 8);
}

TEST(Quantiser, FrequentColourBecomesEntryAndPaletteIsSorted)
{
    // A smooth red ramp over 256 pixels per line plus one green colour on a
    // little more than 1/80 of the pixels.
    img_quant_reset();
    Row r(256), g(256), b(256);
    for (int x = 0; x < 256; x++)
        r[size_t(x)] = uint8_t(x), g[size_t(x)] = 0, b[size_t(x)] = 0;
    for (int x = 0; x < 5; x++)
        r[size_t(x)] = 0, g[size_t(x)] = 201, b[size_t(x)] = 30;
    add_rows(r, g, b, 4);
    Palette p;
    ASSERT_EQ(img_quant_make_palette(8, 1, &p.count, p.r, p.g, p.b, p.message), 1);
    EXPECT_EQ(p.count, 8);
    bool found = false;
    for (int i = 0; i < p.count; i++)
        found |= p.r[i] == 0 && p.g[i] == 25u * 8 && p.b[i] == 4u * 8;
    EXPECT_TRUE(found) << "the frequent colour in 5-bit steps times 8";
    for (int i = 1; i < p.count; i++) {
        const auto key = [&](int j) { return (p.r[j] << 16) | (p.g[j] << 8) | p.b[j]; };
        EXPECT_LT(key(i - 1), key(i)) << i;
    }

    // With k = 0 the green colour is only one of the boxes' means; no entry
    // is exactly the reduced colour once the ramp shares its box.
    img_quant_reset();
    add_rows(r, g, b, 4);
    ASSERT_EQ(img_quant_make_palette(2, 0, &p.count, p.r, p.g, p.b, p.message), 1);
    EXPECT_EQ(p.count, 2);
}

TEST(Quantiser, PaletteNeverExceedsN)
{
    img_quant_reset();
    Row r(300), g(300), b(300);
    for (int x = 0; x < 300; x++)
        r[size_t(x)] = uint8_t(x * 7), g[size_t(x)] = uint8_t(x * 13), b[size_t(x)] = uint8_t(x * 3);
    add_rows(r, g, b, 3);
    for (int n : {1, 2, 16, 64, 256}) {
        Palette p;
        img_quant_reset();
        add_rows(r, g, b, 3);
        ASSERT_EQ(img_quant_make_palette(n, n / 20 < 2 ? 1 : n / 20, &p.count, p.r, p.g, p.b, p.message), 1);
        EXPECT_GE(p.count, 1);
        EXPECT_LE(p.count, n);
        std::set<uint32_t> distinct;
        for (int i = 0; i < p.count; i++)
            distinct.insert(p.r[i] << 16 | p.g[i] << 8 | p.b[i]);
        EXPECT_EQ(int(distinct.size()), p.count) << n;
    }
}

TEST(Quantiser, PlainMappingTakesNearestLowestIndexOnTies)
{
    img_quant_init();
    uint32_t r[4] = {0, 100, 100, 200}, g[4] = {0, 100, 100, 200}, b[4] = {0, 100, 100, 200};
    img_quant_setup_map(0, r, g, b, 0, 3, 0);
    // 50 lies as far from 0 as from 100: the lower index 0 wins; 150 ties
    // between 100 (entries 1 and 2) and 200: entry 1.
    EXPECT_EQ(map_row({50, 150, 100, 240, 10}, {50, 150, 100, 240, 10}, {50, 150, 100, 240, 10}), (Row{0, 1, 1, 3, 0}));
    // Only entries first..last are chosen.
    img_quant_setup_map(0, r, g, b, 1, 2, 0);
    EXPECT_EQ(map_row({0, 255}, {0, 255}, {0, 255}), (Row{1, 1}));
}

TEST(Quantiser, DitherOffsetsFollowTheAmplitude)
{
    // Palette entry i is (i, 0, 0): whatever green and blue are, the nearest
    // entry is the dithered red value, so the red offsets can be read off the
    // mapped line. Every pixel has its own reduced colour (steps of 32 on all
    // three channels), so no cached index hides one.
    img_quant_init();
    static uint32_t ramp[256], zero[256];
    for (int i = 0; i < 256; i++)
        ramp[i] = uint32_t(i);
    Row r, g, b;
    for (int c = 0; c < 5; c++)
        for (int j = 0; j < 64; j++) {
            r.push_back(uint8_t(40 + 32 * c));
            g.push_back(uint8_t(32 * (j % 8) + 16));
            b.push_back(uint8_t(32 * (j / 8) + 16));
        }
    const struct {
        int amplitude, low, high;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {10, -5, 4}};
    for (const auto& c : cases) {
        img_quant_setup_map(c.amplitude, ramp, zero, zero, 0, 255, 0);
        const Row out = map_row(r, g, b);
        int low = 100, high = -100;
        for (size_t x = 0; x < out.size(); x++) {
            low = std::min(low, int(out[x]) - int(r[x]));
            high = std::max(high, int(out[x]) - int(r[x]));
        }
        EXPECT_EQ(low, c.low) << c.amplitude;
        EXPECT_EQ(high, c.high) << c.amplitude;
    }
}

TEST(Quantiser, Ham6GreyRampUsesModifyCodes)
{
    // Four base colours only (black, white, two greys): the pixels of a
    // smooth grey ramp between them are coded by modifying one channel of
    // the previous colour, codes 16 to 63.
    img_quant_init();
    uint32_t r[16] = {0, 80, 160, 240}, g[16] = {0, 80, 160, 240}, b[16] = {0, 80, 160, 240};
    img_quant_setup_map(0, r, g, b, 0, 3, 1);
    Row grey(64);
    for (int x = 0; x < 64; x++)
        grey[size_t(x)] = uint8_t(x * 4);
    const Row out = map_row(grey, grey, grey);
    int modify = 0;
    for (uint8_t v : out) {
        EXPECT_TRUE(v < 4 || (v >= 16 && v <= 63)) << int(v);
        modify += v >= 16;
    }
    EXPECT_GT(modify, 0);
    // Decoding the codes follows the ramp closely.
    int pr = int(r[0]), pg = int(g[0]), pb = int(b[0]), worst = 0;
    for (size_t x = 0; x < out.size(); x++) {
        const int v = out[x];
        if (v < 16)
            pr = int(r[v]), pg = int(g[v]), pb = int(b[v]);
        else if (v < 32)
            pb = (v - 16) * 16;
        else if (v < 48)
            pr = (v - 32) * 16;
        else
            pg = (v - 48) * 16;
        worst = std::max(worst, std::abs(pr - grey[x]) + std::abs(pg - grey[x]) + std::abs(pb - grey[x]));
    }
    EXPECT_LE(worst, 3 * 80);
}

TEST(Quantiser, Ham8CodesCarryFullChannel)
{
    img_quant_init();
    uint32_t r[64] = {0}, g[64] = {0}, b[64] = {0};
    img_quant_setup_map(0, r, g, b, 0, 0, 2);
    // Black base; a pure red pixel: modifying red gives it exactly.
    const Row out = map_row({200, 200, 0}, {0, 120, 0}, {0, 0, 0});
    EXPECT_EQ(out[0], 128 + 200 / 4);
    EXPECT_EQ(out[1], 192 + 120 / 4);
    // Back to black: the base entry is as close as the modified colour
    // would be only if both differ; here the base is exact.
    EXPECT_EQ(out[2], 0);
}
