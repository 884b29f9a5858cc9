// BMP colour-mapped pictures: the writer's layout, round trips, and the
// reader on hand-built files of 1, 4 and 8 bits per pixel.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmap_test_util.h"
#include "pictures/cmap_formats.h"
#include "pictures/cmap_pictures.h"
#include "truecolour_util.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Appends the low byte first, the byte order of every BMP header field. Negative numbers reach
// these helpers through a cast and keep their two's complement bits.
void put16(Bytes& d, uint32_t v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& d, uint32_t v)
{
    d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A BMP of the given header fields; the rows are given as stored.
struct BmpLayout {
    // The height is signed because a negative one means that the rows are stored from the top
    // down.
    int32_t width = 1, height = 1;
    uint16_t bits = 8;
    // With used at 0 the reader takes the full palette of the bit depth, such as 16 entries for 4
    // bits.
    uint32_t compression = 0, used = 0;
    // Kept apart from used, so that a test can declare more colours than the file holds.
    int palette = 256;  // entries written
    Bytes rows;
};

// Puts file header, information header, palette and rows together without checking them, so
// contradictory fields go into the file as given. The rows must already be padded and in stored
// order.
Bytes make_bmp(const BmpLayout& s)
{
    Bytes d = {'B', 'M'};
    // 14 bytes of file header, 40 of information header and 4 per palette entry; 256 entries put
    // the pixels at 1078.
    const uint32_t offset = 54 + 4 * uint32_t(s.palette);
    put32(d, offset + uint32_t(s.rows.size()));
    put32(d, 0);
    put32(d, offset);
    put32(d, 40);
    put32(d, uint32_t(s.width));
    put32(d, uint32_t(s.height));
    put16(d, 1);
    put16(d, s.bits);
    put32(d, s.compression);
    put32(d, 0);
    put32(d, 2835);
    put32(d, 2835);
    put32(d, s.used);
    put32(d, 0);
    // Every channel differs, so swapped channels show up: entry 1 is blue 1, green 2, red 254.
    for (int i = 0; i < s.palette; i++)
        put32(d, uint32_t(i) | uint32_t(i * 2 & 0xFF) << 8 | uint32_t(255 - i) << 16);  // blue, green, red
    d.insert(d.end(), s.rows.begin(), s.rows.end());
    return d;
}

}  // namespace

TEST(BmpPicture, WriterLayoutAndRoundTrip)
{
    const std::string path = scratch_file("a.bmp");
    const CmapTestPicture p = cmap_test_picture(3, 33, 256, CMAP_TYPE_BMP);
    ASSERT_TRUE(cmap_test_write(path, p));
    const Bytes d = read_file_bytes(path);
    // Rows are padded to a multiple of four bytes, so 33 pixels take 36. Three rows make 1078 +
    // 108 = 1186 bytes in all.
    const size_t stride = 36;
    ASSERT_EQ(d.size(), 1078 + 3 * stride);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(le32(d, 2), d.size()) << "the file size field holds bytes";
    EXPECT_EQ(le32(d, 10), 1078u);
    EXPECT_EQ(le32(d, 14), 40u);
    EXPECT_EQ(le32(d, 18), 33u);
    EXPECT_EQ(le32(d, 22), 3u);
    EXPECT_EQ(le16(d, 26), 1u);
    EXPECT_EQ(le16(d, 28), 8u);
    EXPECT_EQ(le32(d, 38), 10000u);
    // Colours used is 0, which means all 256 for 8 bits. The count of important colours next to it
    // carries the picture's own number.
    EXPECT_EQ(le32(d, 46), 0u);
    EXPECT_EQ(le32(d, 50), 256u);
    // Palette entry 1 as blue, green, red, 0; the bottom row is stored first.
    EXPECT_EQ(Bytes(d.begin() + 58, d.begin() + 62), (Bytes{uint8_t(p.b[1]), uint8_t(p.g[1]), uint8_t(p.r[1]), 0}));
    // Row 2 is the last of the three, and it comes first behind the palette.
    EXPECT_EQ(0, std::memcmp(d.data() + 1078, p.index.data() + 2 * 33, 33));

    CmapTestPicture q;
    ASSERT_TRUE(cmap_test_read(path, &q));
    cmap_test_expect_same(p, q);

    // The smallest picture: one pixel and three bytes of padding, with top and bottom row the
    // same.
    const CmapTestPicture one = cmap_test_picture(1, 1, 256, CMAP_TYPE_BMP);
    ASSERT_TRUE(cmap_test_write(path, one));
    ASSERT_TRUE(cmap_test_read(path, &q));
    cmap_test_expect_same(one, q);
    std::remove(path.c_str());
}

TEST(BmpPicture, FewColoursStillCarryAWholePalette)
{
    const std::string path = scratch_file("few.bmp");
    const CmapTestPicture p = cmap_test_picture(2, 5, 8, CMAP_TYPE_BMP);
    ASSERT_TRUE(cmap_test_write(path, p));
    const Bytes d = read_file_bytes(path);
    // A width of 5 is padded to 8, for two rows.
    ASSERT_EQ(d.size(), 1078u + 2 * 8);
    EXPECT_EQ(le32(d, 10), 1078u);
    EXPECT_EQ(le32(d, 46), 0u);
    EXPECT_EQ(le32(d, 50), 8u) << "the picture's own colours are the important ones";
    EXPECT_EQ(Bytes(d.begin() + 54 + 4 * 8, d.begin() + 1078), Bytes(4 * 248, 0)) << "the rest of the palette is black";

    CmapTestPicture q;
    ASSERT_TRUE(cmap_test_read(path, &q));
    // The reader reports the full palette, so the original count of 8 is not restored. That is why
    // indices and the first eight colours are compared one by one.
    EXPECT_EQ(q.colours, 256);
    EXPECT_EQ(q.index, p.index);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(q.r[i] == p.r[i] && q.g[i] == p.g[i] && q.b[i] == p.b[i]) << "colour " << i;
    std::remove(path.c_str());
}

TEST(BmpPicture, ClosedEarlyHoldsHeadersAndPaletteOnly)
{
    const std::string path = scratch_file("b.bmp");
    const CmapTestPicture p = cmap_test_picture(4, 8, 256, CMAP_TYPE_BMP);
    // The last argument stops the writer after two of the four lines.
    ASSERT_TRUE(cmap_test_write(path, p, 2));
    const Bytes d = read_file_bytes(path);
    EXPECT_EQ(d.size(), 1078u);
    // The size field gives the bytes really in the file, not the 1110 that the full picture would
    // have taken.
    EXPECT_EQ(le32(d, 2), 1078u);
    int h, w, c, t;
    // The headers are sound and the rows are missing, yet it is the open that fails: the reader
    // fetches the pixels there and not line by line.
    EXPECT_FALSE(img_cmap_open_read(path.c_str(), &h, &w, &c, &t));
    EXPECT_STREQ(img_cmap_error_text(), "BMP-Bild: lese-fehler");
    std::remove(path.c_str());
}

TEST(BmpPicture, ReadsOneFourAndEightBits)
{
    const std::string path = scratch_file("c.bmp");
    struct Case {
        const char* what;
        BmpLayout layout;
        int colours;
        Bytes top_row, bottom_row;
    };
    // 1 bit, width 33: stride 8. 4 bits, width 9: stride 8, 16 colours when
    // colours-used is 0. 8 bits top-down (negative height). Used colours 5.
    Bytes rows1 = {0x80, 0, 0, 0, 0x80, 0, 0, 0, /**/ 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0};
    // The high half of a byte is the left pixel. In 0x9F the 9 is the ninth pixel, and the F is
    // filler that must be ignored.
    Bytes rows4 = {0x12, 0x34, 0x56, 0x78, 0x9F, 0, 0, 0, /**/ 0xAB, 0xCD, 0xEF, 0x01, 0x20, 0, 0, 0};
    // Three pixels and one filler byte per row. This layout has a negative height, so the first
    // row here is the top one.
    Bytes rows8 = {1, 2, 3, 0, /**/ 4, 0, 2, 0};
    // In rows1 the highest bit is the leftmost pixel. The first stored row, 0x80 and later 0x80
    // again, sets pixels 0 and 32 and is the bottom one. The second, 0x7F to 0x00, is its inverse
    // and the top one.
    Bytes ones1(33, 1), r1(33, 0);
    ones1[0] = 0, ones1[32] = 0;
    r1[0] = 1, r1[32] = 1;
    // The layout values are in the order of the fields: width, height, bits, compression, used,
    // palette entries, rows.
    const Case cases[] = {
        {"1 bit", {33, 2, 1, 0, 0, 2, rows1}, 2, ones1, r1},
        {"4 bits", {9, 2, 4, 0, 0, 16, rows4}, 16, {10, 11, 12, 13, 14, 15, 0, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"8 bits top-down", {3, -2, 8, 0, 5, 5, rows8}, 5, {1, 2, 3}, {4, 0, 2}},
    };
    for (const Case& c : cases) {
        write_file_bytes(path, make_bmp(c.layout));
        CmapTestPicture q;
        ASSERT_TRUE(cmap_test_read(path, &q)) << c.what << ": " << img_cmap_error_text();
        EXPECT_EQ(q.type, CMAP_TYPE_BMP);
        EXPECT_EQ(q.colours, c.colours) << c.what;
        // The reader gives the height without its sign, so -2 also comes out as 2.
        ASSERT_EQ(q.height, 2);
        EXPECT_EQ(Bytes(q.index.begin(), q.index.begin() + q.width), c.top_row) << c.what;
        EXPECT_EQ(Bytes(q.index.begin() + q.width, q.index.end()), c.bottom_row) << c.what;
        // Entry 1 of the palette from make_bmp, stored as blue, green, red and read back into
        // separate arrays.
        EXPECT_EQ(q.r[1], 254u);
        EXPECT_EQ(q.g[1], 2u);
        EXPECT_EQ(q.b[1], 1u);
    }
    std::remove(path.c_str());
}

TEST(BmpPicture, MalformedFilesGiveTheError)
{
    const std::string path = scratch_file("d.bmp");
    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    };
    // Starts from a well-formed picture of 4 by 2 pixels, whose rows need no padding, and applies
    // one change. Each case therefore fails for its own reason. The parameter is auto because
    // every lambda has its own type.
    auto layout = [](auto change) {
        BmpLayout s;
        s.width = 4, s.height = 2, s.rows = Bytes(8, 1);
        change(s);
        return make_bmp(s);
    };
    Bytes short_header = make_bmp(BmpLayout{});
    // 16 bytes end the file two bytes into the information header.
    short_header.resize(16);
    Bytes small_info = make_bmp(BmpLayout{});
    // Byte 14 is the low byte of the information header's size, 40 in the default layout. The rest
    // of the file stays as it was.
    small_info[14] = 12;
    // Fields that contradict the format and data that ends too soon give different texts. A huge
    // size counts as the second kind, since the rows it promises are not there. INT32_MIN needs a
    // case of its own: its positive counterpart does not fit into int32_t.
    const Case cases[] = {
        {"24 bits", layout([](BmpLayout& s) { s.bits = 24; }), "BMP-Bild zuviele Bitplanes"},
        {"3 bits", layout([](BmpLayout& s) { s.bits = 3; }), "Datei nicht korrekt"},
        {"run-length coded", layout([](BmpLayout& s) { s.compression = 1; }),
         "BMP-Bild: Kompression nicht unterstuetzt"},
        {"colours used past the palette", layout([](BmpLayout& s) { s.used = 100000; }), "Datei nicht korrekt"},
        {"short rows", layout([](BmpLayout& s) { s.rows.resize(7); }), "BMP-Bild: lese-fehler"},
        {"huge height", layout([](BmpLayout& s) { s.height = 0x7FFFFFFF; }), "BMP-Bild: lese-fehler"},
        {"most negative height", layout([](BmpLayout& s) { s.height = INT32_MIN; }), "Datei nicht korrekt"},
        {"huge width", layout([](BmpLayout& s) { s.width = 0x7FFFFFFF; }), "BMP-Bild: lese-fehler"},
        {"width 0", layout([](BmpLayout& s) { s.width = 0; }), "Datei nicht korrekt"},
        {"no rows, huge width", layout([](BmpLayout& s) { s.width = 0x7D00000D, s.height = 0, s.rows.clear(); }),
         "Datei nicht korrekt"},
        {"short palette", layout([](BmpLayout& s) { s.palette = 3, s.rows.clear(); }), "BMP-Bild: lese-fehler"},
        {"short file header", short_header, "Unbekannter Typ"},
        {"12-byte information header", small_info, "Datei nicht korrekt"},
    };
    for (const Case& c : cases) {
        write_file_bytes(path, c.file);
        int h, w, n, t;
        // All of these are refused at open, before a palette or a line is asked for.
        EXPECT_FALSE(img_cmap_open_read(path.c_str(), &h, &w, &n, &t)) << c.what;
        EXPECT_STREQ(img_cmap_error_text(), c.text) << c.what;
    }
    std::remove(path.c_str());
}

TEST(BmpPicture, WriterErrors)
{
    EXPECT_FALSE(img_cmap_open_write("/nonexistent-dir/x.bmp", 1, 1, 256, CMAP_TYPE_BMP));
    EXPECT_STREQ(img_cmap_error_text(), "/nonexistent-dir/x.bmp nicht zu oeffnen");
    const std::string path = scratch_file("e.bmp");
    // 0 and 257 are the nearest counts outside the allowed range of 1 to 256.
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 1, 0, CMAP_TYPE_BMP)) << "no colours";
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 1, 257, CMAP_TYPE_BMP)) << "more colours than a palette holds";
    uint32_t pal[256] = {};
    uint8_t row[2] = {};
    // One line of two pixels. The calls go in the order open, palette, lines, close.
    ASSERT_TRUE(img_cmap_open_write(path.c_str(), 1, 2, 256, CMAP_TYPE_BMP));
    ASSERT_TRUE(img_cmap_write_palette(pal, pal, pal));
    EXPECT_TRUE(img_cmap_write_line(row));
    // The surplus line is refused, but the picture is already complete, so closing still succeeds.
    EXPECT_FALSE(img_cmap_write_line(row)) << "more lines than the height";
    EXPECT_TRUE(img_cmap_close_write());
    std::remove(path.c_str());
}

TEST(BmpPicture, TwoPicturesOpenAtOnceKeepTheirOwnState)
{
    // The writer gathers every line in memory until the last one comes, and
    // the reader holds the whole picture: two BMPs of different sizes written
    // line by line in turn, then read in turn, each as when it is alone.
    const CmapTestPicture a = cmap_test_picture(3, 9, 256, CMAP_TYPE_BMP, 0, 5);
    // Height, width and padding all differ from the first picture: 9 pixels are stored as 12
    // bytes, 6 as 8.
    const CmapTestPicture b = cmap_test_picture(4, 6, 256, CMAP_TYPE_BMP, 0, 99);
    const std::string pa = scratch_file("a2.bmp"), pb = scratch_file("b2.bmp");
    const std::string alone_a = scratch_file("alone_a.bmp"), alone_b = scratch_file("alone_b.bmp");
    // The reference files are written one after the other through the common interface.
    ASSERT_TRUE(cmap_test_write(alone_a, a));
    ASSERT_TRUE(cmap_test_write(alone_b, b));

    // Each writer object carries the state of one picture, so two can be open side by side.
    BmpWriter wa, wb;
    ASSERT_EQ(img_bmp_open_write(&wa, pa.c_str(), a.height, a.width, a.colours), 1);
    ASSERT_EQ(img_bmp_open_write(&wb, pb.c_str(), b.height, b.width, b.colours), 1);
    ASSERT_EQ(img_bmp_write_palette(&wa, a.r, a.g, a.b), 1);
    ASSERT_EQ(img_bmp_write_palette(&wb, b.r, b.g, b.b), 1);
    // The loop runs to the greater height. The first picture gets its last line at y = 2, while
    // the second still has lines to come, so finishing one must not disturb the other.
    for (int y = 0; y < 4; y++) {
        if (y < a.height) {
            ASSERT_EQ(img_bmp_write_line(&wa, a.index.data() + size_t(y) * a.width), 1);
        }
        ASSERT_EQ(img_bmp_write_line(&wb, b.index.data() + size_t(y) * b.width), 1);
    }
    ASSERT_EQ(img_bmp_close_write(&wa), 1);
    ASSERT_EQ(img_bmp_close_write(&wb), 1);
    // Comparing whole files covers headers, palette, padding and row order at once.
    EXPECT_EQ(read_file_bytes(pa), read_file_bytes(alone_a));
    EXPECT_EQ(read_file_bytes(pb), read_file_bytes(alone_b));

    BmpReader ra, rb;
    int h = 0, w = 0, c = 0;
    ASSERT_EQ(img_bmp_open_read(&ra, pa.c_str(), &h, &w, &c), 1);
    // This open overwrites h, w and c, so the buffers below are sized from the source pictures
    // instead.
    ASSERT_EQ(img_bmp_open_read(&rb, pb.c_str(), &h, &w, &c), 1);
    uint32_t red[256], green[256], blue[256];
    // The palette of the first file is read after the second was opened, so a buffer shared
    // between readers could give the wrong colours.
    ASSERT_EQ(img_bmp_read_palette(&ra, red, green, blue), 1);
    EXPECT_EQ(red[200], a.r[200]);
    EXPECT_EQ(blue[17], a.b[17]);
    std::vector<uint8_t> got_a(a.index.size()), got_b(b.index.size());
    for (int y = 0; y < 4; y++) {
        if (y < a.height) {
            ASSERT_EQ(img_bmp_read_line(&ra, got_a.data() + size_t(y) * a.width), 1);
        }
        // The second reader's palette was not fetched, and its lines can be read all the same.
        ASSERT_EQ(img_bmp_read_line(&rb, got_b.data() + size_t(y) * b.width), 1);
    }
    img_bmp_close_read(&ra);
    img_bmp_close_read(&rb);
    EXPECT_EQ(got_a, a.index);
    EXPECT_EQ(got_b, b.index);
    for (const std::string& name : {pa, pb, alone_a, alone_b})
        std::remove(name.c_str());
}
