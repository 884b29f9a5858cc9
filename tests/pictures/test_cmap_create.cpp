// CMAP creation: a true-colour picture file turned into a colour-mapped one.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmap_test_util.h"
#include "pictures/cmap_create.h"
#include "pictures/cmap_pictures.h"
#include "pictures/pic_services.h"
#include "pictures/quantiser.h"
#include "truecolour_util.h"

namespace {

// Carries one call's state both ways. The r, g and b tables go in as the caller's palette and come
// back with the new entries, so they are zeroed here for tests that set nothing. The code starts
// at -1, which no test expects, so a call that never sets it is noticed.
struct Conversion {
    int colours = 0, code = -1;
    uint32_t r[256] = {}, g[256] = {}, b[256] = {};
    char message[200] = {};
};

// Passes the palette tables by pointer, so entries set in c before the call are seen by the
// conversion and its results land in the same place. The tests expect 1 for success and 0 for
// failure.
int convert(const std::string& src, const std::string& dst, int type, Conversion* c, int first, int last, int keep = 0,
            int dither = 0)
{
    return img_cmap_from_rgb_file(src.c_str(), dst.c_str(), type, dither, 1, keep, &c->colours, first, last, c->r, c->g,
                                  c->b, c->message, &c->code);
}

// Decodes a HAM6, HAM8 or plain line of indices to true colour.
void expand(const CmapTestPicture& p, int y, int ham, int* out_r, int* out_g, int* out_b)
{
    // The running colour starts from palette entry 0, so a line may open with a change code and
    // still have two defined channels.
    int pr = int(p.r[0]), pg = int(p.g[0]), pb = int(p.b[0]);
    for (int x = 0; x < p.width; x++) {
        const int v = p.index[size_t(y) * p.width + x];
        // Here ham is 2 for HAM8, 1 for HAM6 and 0 for plain indices. In HAM6 the low four bits
        // are scaled by 16: index 35 sets red to (35 - 32) * 16 = 48 and keeps green and blue.
        if (ham == 2) {
            // The low six bits hold the new channel value and the top two choose the channel.
            // Index 130 gives (130 & 63) * 4 = 8 and lies in 128 to 191, so red becomes 8.
            const int value = (v & 63) * 4;
            if (v < 64)
                pr = int(p.r[v]), pg = int(p.g[v]), pb = int(p.b[v]);
            else if (v < 128)
                pb = value;
            else if (v < 192)
                pr = value;
            else
                pg = value;
        } else if (ham != 1 || v < 16)
            pr = int(p.r[v]), pg = int(p.g[v]), pb = int(p.b[v]);
        else if (v < 32)
            pb = (v - 16) * 16;
        else if (v < 48)
            pr = (v - 32) * 16;
        else
            pg = (v - 48) * 16;
        // Stored after each pixel without resetting pr, pg and pb, because the next change code
        // builds on this colour.
        out_r[x] = pr, out_g[x] = pg, out_b[x] = pb;
    }
}

}  // namespace

TEST(CmapCreate, ConvertsEachTypeCloseToTheSource)
{
    img_quant_init();
    const std::string src = scratch_file("src.rgb");
    const RgbPicture pic = smooth_picture(24, 40);
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, pic));
    // The ham field selects the decoding in expand, and max_error limits the sum of the three
    // channel differences at a single pixel. It is widest for HAM6, whose change codes move a
    // channel in steps of 16.
    const struct {
        int type, first, last, ham, max_error;
    } cases[] = {{CMAP_TYPE_UCMAP, 0, 255, 0, 40},
                 {CMAP_TYPE_IFF, 0, 31, 0, 80},
                 {CMAP_TYPE_IFF_HAM, 0, 15, 1, 110},
                 {CMAP_TYPE_IFF_HAM8, 0, 63, 2, 60},
                 {CMAP_TYPE_BMP, 0, 255, 0, 40}};
    for (const auto& c : cases) {
        const std::string dst = scratch_file("dst" + std::to_string(c.type));
        Conversion conv;
        ASSERT_EQ(convert(src, dst, c.type, &conv, c.first, c.last), 1) << conv.message;
        EXPECT_EQ(conv.code, 0);
        EXPECT_GE(conv.colours, 2);
        // Both ends of the range are usable, so 0 to 31 allows 32 colours.
        EXPECT_LE(conv.colours, c.last - c.first + 1);
        CmapTestPicture out;
        ASSERT_TRUE(cmap_test_read(dst, &out)) << c.type;
        EXPECT_EQ(out.height, 24);
        EXPECT_EQ(out.width, 40);
        int worst = 0;
        std::vector<int> r(40), g(40), b(40);
        for (int y = 0; y < 24; y++) {
            // Decoding takes a whole line from its left edge, since a HAM pixel can depend on the
            // ones before it.
            expand(out, y, c.ham, r.data(), g.data(), b.data());
            for (int x = 0; x < 40; x++) {
                const size_t i = size_t(y) * 40 + x;
                worst = std::max(worst, std::abs(r[size_t(x)] - pic.r[i]) + std::abs(g[size_t(x)] - pic.g[i]) +
                                            std::abs(b[size_t(x)] - pic.b[i]));
            }
        }
        EXPECT_LE(worst, c.max_error) << c.type;
        std::remove(dst.c_str());
    }
    std::remove(src.c_str());
}

TEST(CmapCreate, PaletteFromFirstKeepsCallersEntries)
{
    img_quant_init();
    const std::string src = scratch_file("src.rgb"), dst = scratch_file("dst.tcmp");
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, noise_picture(16, 16)));
    Conversion conv;
    // Gives each entry its own recognisable colour, such as (3, 103, 203) for entry 3, so an
    // overwritten or shifted entry shows up below.
    for (int i = 0; i < 10; i++)
        conv.r[i] = uint32_t(i), conv.g[i] = uint32_t(100 + i), conv.b[i] = uint32_t(200 + i);
    ASSERT_EQ(convert(src, dst, CMAP_TYPE_UCMAP, &conv, 10, 41), 1) << conv.message;
    // The range 10 to 41 has 32 places, and the noise picture is expected to fill them all.
    EXPECT_EQ(conv.colours, 32);
    CmapTestPicture out;
    ASSERT_TRUE(cmap_test_read(dst, &out));
    // The file's table counts from entry 0, so it includes the ten caller entries: 10 + 32 = 42.
    EXPECT_EQ(out.colours, 10 + conv.colours);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(out.r[i], uint32_t(i));
        EXPECT_EQ(out.g[i], uint32_t(100 + i));
        EXPECT_EQ(out.b[i], uint32_t(200 + i));
    }
    // Pixels may use only the newly built entries; an index below 10 would mean the offset by
    // first was lost.
    for (uint8_t v : out.index) {
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 41);
    }

    // The same palette kept: every line converted with the given entries.
    Conversion again = conv;
    const std::string dst2 = scratch_file("dst2.tcmp");
    ASSERT_EQ(convert(src, dst2, CMAP_TYPE_UCMAP, &again, 10, 41, 1), 1) << again.message;
    CmapTestPicture kept;
    ASSERT_TRUE(cmap_test_read(dst2, &kept));
    // With the same source, the same palette and no dithering, both runs must pick identical
    // indices.
    EXPECT_EQ(kept.index, out.index);
    for (const auto& f : {src, dst, dst2})
        std::remove(f.c_str());
}

TEST(CmapCreate, SourceCutAtLineFiveGivesFiveLines)
{
    img_quant_init();
    const std::string src = scratch_file("src.rgb"), dst = scratch_file("dst.tcmp");
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, smooth_picture(10, 8)));
    // Keeps the 12 header bytes, five lines of 3 * 8 bytes and 4 bytes of the sixth: 136 in all.
    // The partial line must be dropped, and the output height must become 5 instead of the
    // announced 10.
    std::filesystem::resize_file(src, 12 + 5 * 3 * 8 + 4);
    Conversion conv;
    ASSERT_EQ(convert(src, dst, CMAP_TYPE_UCMAP, &conv, 0, 255), 1) << conv.message;
    CmapTestPicture out;
    ASSERT_TRUE(cmap_test_read(dst, &out));
    EXPECT_EQ(out.height, 5);
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

TEST(CmapCreate, FailuresGiveTheirCodes)
{
    img_quant_init();
    const std::string src = scratch_file("src.rgb"), junk = scratch_file("junk.bin");
    const std::string dst = scratch_file("dst.tcmp");
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, smooth_picture(4, 4)));
    write_file_bytes(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    const std::string missing = scratch_file("missing.rgb");
    const std::string no_dir = scratch_file("no_such_dir") + "/x.tcmp";
    // An empty message means that the exact text is not compared; the loop then only requires that
    // some text was given.
    const struct {
        std::string src, dst;
        int type, first, last, code;
        std::string message;
    } cases[] = {
        {missing, dst, CMAP_TYPE_UCMAP, 0, 255, 1, missing + " nicht zu oeffnen"},
        {junk, dst, CMAP_TYPE_UCMAP, 0, 255, 2, ""},
        {src, dst, 3, 0, 255, 3, "CMAP-Type 3 unbekannt"},
        {src, dst, 9, 0, 255, 3, "CMAP-Type 9 unbekannt"},
        {src, no_dir, CMAP_TYPE_UCMAP, 0, 255, 4, no_dir + " nicht zu oeffnen"},
        // A palette that does not fit the table or the HAM base colours.
        {src, dst, CMAP_TYPE_UCMAP, 256, 300, 6, ""},
        {src, dst, CMAP_TYPE_UCMAP, -1, 10, 6, ""},
        {src, dst, CMAP_TYPE_IFF_HAM, 16, 31, 6, ""},
        {src, dst, CMAP_TYPE_IFF_HAM8, 64, 80, 6, ""},
    };
    for (const auto& c : cases) {
        // A fresh object for each case keeps a code or message from an earlier failure from
        // satisfying the checks.
        Conversion conv;
        EXPECT_EQ(convert(c.src, c.dst, c.type, &conv, c.first, c.last), 0) << c.code;
        EXPECT_EQ(conv.code, c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(std::string(conv.message), c.message);
        }
        EXPECT_NE(conv.message[0], 0);
        // The cases share dst, so a failed conversion that left its output behind would also upset
        // the cases after it.
        EXPECT_FALSE(std::filesystem::exists(c.dst)) << c.code;
    }
    // Code 6 from the quantiser: nothing to build from an empty picture file
    // that has a header but whose first line fails.
    const std::string empty = scratch_file("empty.rgb");
    ASSERT_TRUE(write_picture(empty, IMG_TYPE_RGB, smooth_picture(3, 4)));
    std::filesystem::resize_file(empty, 12);
    Conversion conv;
    EXPECT_EQ(convert(empty, dst, CMAP_TYPE_UCMAP, &conv, 0, 255), 0);
    EXPECT_EQ(conv.code, 6);
    EXPECT_STREQ(conv.message, "Noch kein RGB-Werte");

    // HAM6 from entry 4: only the entries up to 15 are filled.
    const std::string ham = scratch_file("ham.iff");
    Conversion h;
    // The requested end of 200 is cut to 15, leaving at most 15 - 4 + 1 = 12 new colours.
    ASSERT_EQ(convert(src, ham, CMAP_TYPE_IFF_HAM, &h, 4, 200), 1) << h.message;
    EXPECT_LE(4 + h.colours - 1, 15);
    for (const auto& f : {src, junk, empty, ham})
        std::remove(f.c_str());
}

TEST(CmapCreate, FileCheckGoesThroughTheService)
{
    img_quant_init();
    const std::string src = scratch_file("src.rgb"), dst = scratch_file("dst.tcmp");
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, smooth_picture(4, 4)));
    // The source really exists on disk, so code 1 can only come from this replaced service
    // function.
    pic_svc.app_file_exists = [](const char*) { return 0; };
    Conversion conv;
    EXPECT_EQ(convert(src, dst, CMAP_TYPE_UCMAP, &conv, 0, 255), 0);
    EXPECT_EQ(conv.code, 1);
    // pic_svc is shared, so the replacement must be undone before the next conversion and before
    // other tests run in this process. The same call then succeeds.
    pic_services_reset();
    EXPECT_EQ(convert(src, dst, CMAP_TYPE_UCMAP, &conv, 0, 255), 1);
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

TEST(CmapCreate, PaletteReachingTheTopEndsAt255)
{
    // From entry 250 on only six entries are left: the palette takes them.
    img_quant_init();
    const std::string src = scratch_file("src.rgb"), dst = scratch_file("dst.tcmp");
    ASSERT_TRUE(write_picture(src, IMG_TYPE_RGB, noise_picture(8, 8)));
    Conversion conv;
    // An end beyond the table is shortened, while a start beyond it is refused with code 6. Here
    // 250 to 300 becomes 250 to 255.
    ASSERT_EQ(convert(src, dst, CMAP_TYPE_UCMAP, &conv, 250, 300), 1) << conv.message;
    EXPECT_EQ(conv.colours, 6);
    CmapTestPicture out;
    ASSERT_TRUE(cmap_test_read(dst, &out));
    // The table written spans 250 + 6 = 256 entries, including those below 250 that the caller
    // left at zero.
    EXPECT_EQ(out.colours, 256);
    std::remove(src.c_str());
    std::remove(dst.c_str());
}
