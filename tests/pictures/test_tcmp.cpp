// TCMP colour-mapped pictures and the colour-mapped dispatch.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmap_test_util.h"
#include "pictures/cmap_pictures.h"
#include "truecolour_util.h"

using Bytes = std::vector<uint8_t>;

// Drives the colour-mapped picture functions through whole sessions: open, palette, lines, close,
// first for writing and then for reading the same scratch file. The UCMAP tests compare the bytes
// on disk, call the steps out of order and feed in damaged headers and bodies. The dispatch tests
// go through the type numbers 4 to 8 and their neighbours, and cut the output short with a
// file-size limit. Error texts are read after the failing call, so the order of calls within a
// test matters.
TEST(TcmpPicture, LayoutAndRoundTrip)
{
    const std::string path = scratch_file("a.tcmp");
    const CmapTestPicture p = cmap_test_picture(2, 5, 3, CMAP_TYPE_UCMAP);
    ASSERT_TRUE(cmap_test_write(path, p));
    const Bytes d = read_file_bytes(path);
    // Header, 9 palette bytes without pad, then 2 x 5 index bytes.
    const Bytes header = {'T', 'C', 'M', 'P', 0, 4, 0, 5, 0, 2, 0, 3};
    // Three colours give an odd palette of 9 bytes, so a pad byte would show here as 32 instead of
    // 31.
    ASSERT_EQ(d.size(), 12u + 9u + 10u);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 12), header);
    EXPECT_EQ(Bytes(d.begin() + 12, d.begin() + 15), (Bytes{uint8_t(p.r[0]), uint8_t(p.g[0]), uint8_t(p.b[0])}));
    // The index bytes start at 12 + 9 = 21 and run to the end of the file, in the row order of the
    // picture.
    EXPECT_EQ(Bytes(d.begin() + 21, d.end()), p.index);

    CmapTestPicture q;
    ASSERT_TRUE(cmap_test_read(path, &q));
    cmap_test_expect_same(p, q);

    // Width 300 is 0x012C and the colour count 256 is 0x0100, so both bytes of these header fields
    // matter, unlike in the small picture.
    const CmapTestPicture big = cmap_test_picture(7, 300, 256, CMAP_TYPE_UCMAP);
    ASSERT_TRUE(cmap_test_write(path, big));
    ASSERT_TRUE(cmap_test_read(path, &q));
    cmap_test_expect_same(big, q);
    std::remove(path.c_str());
}

TEST(TcmpPicture, OrderOfPaletteAndLines)
{
    const std::string path = scratch_file("b.tcmp");
    uint32_t pal[256] = {};
    uint8_t row[4] = {1, 0, 1, 0};
    ASSERT_TRUE(img_cmap_open_write(path.c_str(), 1, 4, 2, CMAP_TYPE_UCMAP));
    // A refused call must leave the session usable: the palette is still taken after this early
    // line, and the line after the second palette is refused.
    EXPECT_FALSE(img_cmap_write_line(row));
    EXPECT_TRUE(img_cmap_write_palette(pal, pal, pal));
    EXPECT_FALSE(img_cmap_write_palette(pal, pal, pal));
    EXPECT_TRUE(img_cmap_write_line(row));
    EXPECT_TRUE(img_cmap_close_write());

    int h, w, c, t;
    ASSERT_TRUE(img_cmap_open_read(path.c_str(), &h, &w, &c, &t));
    EXPECT_EQ(t, CMAP_TYPE_UCMAP);
    EXPECT_FALSE(img_cmap_read_line(row)) << "line before the palette";
    EXPECT_TRUE(img_cmap_read_palette(pal, pal, pal));
    EXPECT_TRUE(img_cmap_read_line(row));
    // The picture has one row, so the second read after the palette has nothing left to deliver.
    EXPECT_FALSE(img_cmap_read_line(row)) << "past the end";
    img_cmap_close_read();
    std::remove(path.c_str());
}

TEST(TcmpPicture, MalformedFiles)
{
    const std::string path = scratch_file("c.tcmp");
    struct Case {
        const char* what;
        Bytes file;
        bool opens;
        const char* text;
    };
    // The first four are refused on the header alone. The last two have a sound header and open:
    // one holds 3 of its 6 palette bytes, the other its whole palette but 1 of 4 index bytes.
    const Case cases[] = {
        {"short header", {'T', 'C', 'M', 'P', 0, 4, 0, 1}, false, "Unbekannter Typ"},
        {"other type number", {'T', 'C', 'M', 'P', 0, 5, 0, 1, 0, 1, 0, 2}, false, "Unbekannter Typ"},
        {"colour count past the palette",
         {'T', 'C', 'M', 'P', 0, 4, 0, 1, 0, 1, 0xFF, 0xFF},
         false,
         "Datei nicht korrekt"},
        {"width 0", {'T', 'C', 'M', 'P', 0, 4, 0, 0, 0, 1, 0, 2}, false, "Datei nicht korrekt"},
        {"truncated palette", {'T', 'C', 'M', 'P', 0, 4, 0, 1, 0, 1, 0, 2, 1, 2, 3}, true, "Datei nicht korrekt"},
        {"truncated lines", {'T', 'C', 'M', 'P', 0, 4, 0, 4, 0, 1, 0, 1, 1, 2, 3, 0}, true, "Datei nicht korrekt"},
    };
    for (const Case& c : cases) {
        write_file_bytes(path, c.file);
        int h, w, n, t;
        const int opened = img_cmap_open_read(path.c_str(), &h, &w, &n, &t);
        EXPECT_EQ(opened != 0, c.opens) << c.what;
        if (opened) {
            uint32_t pal[256];
            uint8_t row[8];
            // The && stops at the first refusal: the short palette fails in the first call, the
            // short line in the second.
            EXPECT_FALSE(img_cmap_read_palette(pal, pal, pal) && img_cmap_read_line(row)) << c.what;
            img_cmap_close_read();
        }
        // Read after the close, so closing must leave the error text of the failed read in place.
        EXPECT_STREQ(img_cmap_error_text(), c.text) << c.what;
    }
    std::remove(path.c_str());
}

TEST(CmapDispatch, NamesListsAndLimits)
{
    int types[8] = {};
    EXPECT_EQ(img_cmap_list_types(types, 8), 5);
    EXPECT_EQ(std::vector<int>(types, types + 5), (std::vector<int>{4, 5, 6, 7, 8}));
    // With room for two, the result is the number stored and not the number of types there are.
    EXPECT_EQ(img_cmap_list_types(types, 2), 2);

    const char* names[] = {"Dummy", "Dummy", "Dummy", "Dummy", "UCMAP", "IFF", "IFF-HAM", "IFF-HAM8", "BMP"};
    for (int t = 0; t <= 8; t++)
        EXPECT_STREQ(img_cmap_type_name(t), names[t]);

    struct Limits {
        int type, ok, min, max, ham;
    };
    const Limits limits[] = {{3, 0, 0, 0, 0},  {4, 1, 2, 256, 0},   {5, 1, 2, 256, 0}, {6, 1, 2, 16, 1},
                             {7, 1, 2, 64, 2}, {8, 1, 256, 256, 0}, {9, 0, 0, 0, 0}};
    for (const Limits& l : limits) {
        // Starts at 9 so that an unknown type must set it to 0 too; minimum and maximum are
        // compared for known types only.
        int mn = 0, mx = 0, ham = 9;
        EXPECT_EQ(img_cmap_type_limits(l.type, &mn, &mx, &ham), l.ok) << l.type;
        EXPECT_EQ(ham, l.ham) << l.type;
        if (l.ok) {
            EXPECT_EQ(mn, l.min);
            EXPECT_EQ(mx, l.max);
        }
    }
}

TEST(CmapDispatch, UnknownFilesAndTypes)
{
    const std::string path = scratch_file("x.bin");
    write_file_bytes(path, {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    int h, w, c, t;
    EXPECT_FALSE(img_cmap_open_read(path.c_str(), &h, &w, &c, &t));
    EXPECT_STREQ(img_cmap_error_text(), "Unbekannter Typ");
    EXPECT_FALSE(img_cmap_open_read("/nonexistent/none.bmp", &h, &w, &c, &t));
    // Types 3 and 9 lie just outside the known 4 to 8, and 257 colours is one more than UCMAP
    // takes.
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 1, 2, 3));
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 1, 2, 9));
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 1, 257, CMAP_TYPE_UCMAP));
    uint8_t row[1] = {};
    EXPECT_FALSE(img_cmap_write_line(row)) << "nothing open";
    EXPECT_FALSE(img_cmap_read_line(row)) << "nothing open";
    std::remove(path.c_str());
}

// A line the file does not take is refused when it is written, not taken as
// written: under a file-size limit below the picture every writer refuses a
// line before the last is through (the BMP writer, which keeps the lines
// until the last, that one).
TEST(CmapDispatch, LinesCutByTheFileSizeLimitAreRefused)
{
    struct Case {
        int type, colours, range;
    } cases[] = {
        {CMAP_TYPE_UCMAP, 256, 256},
        {CMAP_TYPE_IFF, 256, 256},
        {CMAP_TYPE_IFF_HAM8, 64, 256},
        {CMAP_TYPE_BMP, 256, 256},
    };
    const std::string path = scratch_file("cut.cmap");
    const int h = 8, w = 4000;  // lines of some 4000 bytes: more than a stream buffer
    for (const Case& c : cases) {
        const CmapTestPicture p = cmap_test_picture(h, w, c.colours, c.type, c.range);
        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // The default action of SIGXFSZ ends the process; once it is ignored, a write past the
        // limit fails with an error the writer can report.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        // Lowers the soft limit alone, so it can be raised again afterwards. For UCMAP, header and
        // palette take 12 + 768 bytes, which leaves room for two lines of 4000 and part of a third
        // out of eight.
        small.rlim_cur = 10000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int opened = img_cmap_open_write(path.c_str(), h, w, c.colours, c.type);
        int taken = 0;
        if (opened) {
            img_cmap_write_palette(p.r, p.g, p.b);
            for (int y = 0; y < h; y++)
                taken += img_cmap_write_line(p.index.data() + size_t(y) * w);
            img_cmap_close_write();
        }
        // Limit and handler hold for the whole process, so they are put back before the ASSERT
        // below, which would leave the function at once.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        ASSERT_TRUE(opened) << c.type;
        EXPECT_LT(taken, h) << c.type;
    }
    std::remove(path.c_str());
}
