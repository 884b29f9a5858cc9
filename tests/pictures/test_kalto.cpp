// Kalto picture: the row codec, the file layout and damaged files.
#include <cstring>

#include "pictures/kalto.h"
#include "truecolour_util.h"

namespace {

// Bytes of a code in memory as the decoder's source.
struct CodeSource {
    const std::vector<uint8_t>* code;
    size_t pos;
};

int next_code_byte(void* ctx, uint8_t* byte)
{
    auto* s = static_cast<CodeSource*>(ctx);
    if (s->pos >= s->code->size())
        return 0;
    *byte = (*s->code)[s->pos++];
    return 1;
}

std::vector<uint8_t> code_row(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> code(img_kalto_code_bound(int(row.size())));
    code.resize(size_t(img_kalto_code_row(row.data(), int(row.size()), code.data())));
    return code;
}

// Decodes into a row with guard bytes behind it; the guards must survive.
bool decode_row(const std::vector<uint8_t>& code, int width, std::vector<uint8_t>* out, size_t* used = nullptr)
{
    std::vector<uint8_t> buf(size_t(width) + 16, 0xA5);
    CodeSource src{&code, 0};
    int ok = img_kalto_decode_row(next_code_byte, &src, buf.data(), width);
    for (size_t k = size_t(width); k < buf.size(); k++)
        EXPECT_EQ(buf[k], 0xA5) << "written past the row end";
    buf.resize(size_t(width));
    *out = buf;
    if (used)
        *used = src.pos;
    return ok == 1;
}

// The codec's tolerance: a run keeps every pixel within one step of its
// line (bounds cut toward zero), and the decoder's 7-bit fixed-point step,
// cut toward zero, drifts by up to two over a run of 255 pixels.
constexpr int kTolerance = 4;

int max_row_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = 0;
    for (size_t k = 0; k < a.size(); k++)
        worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

}  // namespace

TEST(KaltoCodec, ExactCodesOfSmallRows)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> code;
    };
    const Case cases[] = {
        {"one pixel", {9}, {9}},
        {"two pixels", {9, 200}, {9, 0, 200}},
        {"three equal", {7, 7, 7}, {7, 0, 7, 0, 7}},
        // Two single-pixel pairs in a row stay pairs; a linear run of two.
        {"two singles", {0, 200, 10, 20, 30, 40}, {0, 0, 200, 0, 10, 1, 30, 0, 40}},
        // Five single-pixel pairs become one escape.
        {"escape", {0, 200, 10, 180, 30, 150, 60, 100}, {0, 255, 5, 200, 10, 180, 30, 150, 0, 60, 0, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_row(c.row), c.code) << c.what;
        std::vector<uint8_t> out;
        size_t used = 0;
        ASSERT_TRUE(decode_row(c.code, int(c.row.size()), &out, &used)) << c.what;
        EXPECT_EQ(out, c.row) << c.what;
        EXPECT_EQ(used, c.code.size()) << c.what;
    }
}

TEST(KaltoCodec, RampCodesAsFewPairsWithinTruncation)
{
    std::vector<uint8_t> ramp(120);
    for (size_t k = 0; k < ramp.size(); k++)
        ramp[k] = uint8_t(2 * k);
    std::vector<uint8_t> code = code_row(ramp);
    EXPECT_LE(code.size(), 7u);
    EXPECT_EQ(code.back(), 238);
    std::vector<uint8_t> out;
    ASSERT_TRUE(decode_row(code, int(ramp.size()), &out));
    EXPECT_LE(max_row_difference(out, ramp), 1);
}

TEST(KaltoCodec, RoundTripWithinTolerance)
{
    const int widths[] = {1, 2, 3, 4, 5, 17, 255, 256, 257, 300, 1000, 5000};
    for (int w : widths) {
        RgbPicture smooth = smooth_picture(1, w);
        RgbPicture noise = noise_picture(1, w, uint32_t(w));
        for (const std::vector<uint8_t>* row : {&smooth.r, &smooth.b, &noise.r}) {
            std::vector<uint8_t> code = code_row(*row);
            ASSERT_LE(code.size(), size_t(2 * w - 1)) << "width " << w;
            std::vector<uint8_t> out;
            size_t used = 0;
            ASSERT_TRUE(decode_row(code, w, &out, &used)) << "width " << w;
            EXPECT_EQ(used, code.size());
            EXPECT_LE(max_row_difference(out, *row), kTolerance) << "width " << w;
            EXPECT_EQ(out.back(), row->back());
        }
    }
}

TEST(KaltoCodec, LongRunsOfSinglePixelsSplitIntoEscapes)
{
    // Alternating extremes: every pixel is a single-pixel pair.
    std::vector<uint8_t> row(700);
    for (size_t k = 0; k < row.size(); k++)
        row[k] = k & 1 ? 255 : 0;
    std::vector<uint8_t> code = code_row(row);
    EXPECT_EQ(code[1], 255);
    EXPECT_EQ(code[2], 255);  // the first escape holds 255 pixels
    std::vector<uint8_t> out;
    ASSERT_TRUE(decode_row(code, int(row.size()), &out));
    EXPECT_EQ(out, row);
}

TEST(KaltoCodec, InconsistentCodesFailWithoutOverrun)
{
    struct Case {
        const char* what;
        int width;
        std::vector<uint8_t> code;
    };
    const Case cases[] = {
        {"pair passes the row end", 3, {5, 3, 9}},
        {"pair ends exactly at the row end", 3, {5, 2, 9}},
        {"escape passes the row end", 4, {5, 255, 5, 1, 2, 3, 4, 5}},
        {"empty escape after a first pixel of 255", 3, {255, 255, 0, 1, 9}},
        {"code ends inside a pair", 4, {5, 0}},
        {"code ends inside an escape", 6, {5, 255, 4, 1, 2}},
        {"no code at all", 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(decode_row(c.code, c.width, &out)) << c.what;
    }
    // An empty escape is allowed when the first pixel is not 255.
    std::vector<uint8_t> out;
    EXPECT_TRUE(decode_row({254, 255, 0, 1, 9}, 3, &out));
}

TEST(KaltoFile, HeaderAndPairedStreamWithOddLengthPadded)
{
    std::string path = scratch_file("odd.klt");
    RgbPicture p(1, 3);
    std::fill(p.r.begin(), p.r.end(), 7);
    std::fill(p.g.begin(), p.g.end(), 7);
    std::fill(p.b.begin(), p.b.end(), 7);
    ASSERT_TRUE(write_picture(path, 1, p));
    // Each row codes as 7, 0, 7, 0, 7: fifteen bytes, the last one padded.
    const std::vector<uint8_t> expected = {
        0x00, 0x53, 0x00, 0x48, 0x00, 0x57, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01,  // S H W height width type
        0x00, 0x07, 0x00, 0x07, 0x07, 0x07, 0x07, 0x00, 0x07, 0x00, 0x00, 0x07, 0x00, 0x07, 0x00, 0x07,
    };
    EXPECT_EQ(read_file_bytes(path), expected);
    RgbPicture back;
    int type = -1;
    ASSERT_TRUE(read_picture(path, &back, &type)) << img_error_text();
    EXPECT_EQ(type, 1);
    EXPECT_EQ(back.r, p.r);
    EXPECT_EQ(back.b, p.b);
    std::remove(path.c_str());
}

TEST(KaltoFile, WidePictureRoundTrips)
{
    // Wider than the 4096 pixels an 8 KB code buffer would hold.
    std::string path = scratch_file("wide.klt");
    RgbPicture p = noise_picture(3, 6000);
    ASSERT_TRUE(write_picture(path, 0, p)) << img_error_text();
    RgbPicture back;
    ASSERT_TRUE(read_picture(path, &back)) << img_error_text();
    EXPECT_EQ(back.width, 6000);
    EXPECT_LE(max_difference(back, p), kTolerance);
    std::remove(path.c_str());
}

TEST(KaltoFile, DamagedFilesGiveMessages)
{
    std::string path = scratch_file("bad.klt");
    ASSERT_TRUE(write_picture(path, 0, smooth_picture(4, 20)));
    const std::vector<uint8_t> good = read_file_bytes(path);
    int h, w, t;

    struct HeaderCase {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const HeaderCase header_cases[] = {
        {"type word 2", 11, 2}, {"type word 0x100", 10, 1}, {"width 0", 9, 0}, {"negative height", 6, 0x80}};
    for (const HeaderCase& c : header_cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.at == 9)
            bad[8] = 0;
        write_file_bytes(path, bad);
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0) << c.what;
        EXPECT_STREQ(img_error_text(), "Datei nicht korrekt") << c.what;
        img_close_read();
    }

    // A cut stream: the lines before the cut read, then the read fails.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 12 + long(good.size() - 12) / 2);
    write_file_bytes(path, cut);
    ASSERT_EQ(img_open_read(path.c_str(), &h, &w, &t), 1);
    std::vector<uint8_t> r(static_cast<size_t>(w)), g(r), b(r);
    int lines = 0;
    while (lines < h && img_read_line(r.data(), g.data(), b.data()))
        lines++;
    EXPECT_LT(lines, h);
    EXPECT_STREQ(img_error_text(), "Fehler in KALTO-Datei");
    img_close_read();
    std::remove(path.c_str());
}

TEST(KaltoFile, WriterRefusesWhatTheHeaderCannotHold)
{
    std::string path = scratch_file("refused.klt");
    EXPECT_EQ(img_open_write(path.c_str(), 10, 40000, 0, 0), 0);
    EXPECT_EQ(img_open_write(path.c_str(), 10, 0, 0, 0), 0);
    EXPECT_EQ(img_open_write("/nonexistent-dir/x.klt", 10, 10, 0, 0), 0);
    EXPECT_STREQ(img_error_text(), "Bild /nonexistent-dir/x.klt nicht zu oeffnen");
}

TEST(KaltoFile, ContinueRewritesTheHeaderAndGoesOnWhereTheCallerSeeks)
{
    // Flat rows of 8 pixels code to 5 bytes each, 15 per line: after one
    // line the stream is odd and its last byte is still waiting for a partner
    // when the position is taken.
    RgbPicture flat(3, 8);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 8; x++) {
            flat.row(flat.r, y)[x] = uint8_t(10 + 50 * y);
            flat.row(flat.g, y)[x] = uint8_t(20 + 50 * y);
            flat.row(flat.b, y)[x] = uint8_t(30 + 50 * y);
        }
    struct Case {
        const char* what;
        RgbPicture p;
        int resume_line;
    };
    const Case cases[] = {{"even stream at the resume point", smooth_picture(4, 30), 2},
                          {"odd stream at the resume point", flat, 1}};
    for (const Case& c : cases) {
        const RgbPicture& p = c.p;
        std::string path = scratch_file("resume.klt");
        // The first lines, then an interruption.
        ASSERT_EQ(img_open_write(path.c_str(), p.height, p.width, 0, 0), 1);
        for (int y = 0; y < c.resume_line; y++)
            ASSERT_EQ(img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)), 1);
        long resume_at = img_write_tell();
        ASSERT_EQ(img_close_write(), 1);
        // Continued: the header again, then the remaining lines behind the first.
        ASSERT_EQ(img_open_write(path.c_str(), p.height, p.width, 0, 1), 1);
        EXPECT_EQ(img_write_tell(), 12);
        ASSERT_EQ(img_write_seek(resume_at), 1);
        for (int y = c.resume_line; y < p.height; y++)
            ASSERT_EQ(img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)), 1);
        ASSERT_EQ(img_close_write(), 1);
        RgbPicture back;
        ASSERT_TRUE(read_picture(path, &back)) << c.what << ": " << img_error_text();
        EXPECT_LE(max_difference(back, p), kTolerance) << c.what;
        std::remove(path.c_str());
    }
}

TEST(KaltoFile, TwoPicturesOpenAtOnceKeepTheirOwnState)
{
    // Two pictures written line by line in turn, then read in turn. Rows of
    // 3 noise pixels code to an odd number of bytes, so each writer and each
    // reader holds a byte of a pair between lines that must not reach the
    // other file. Each file must come out byte for byte as when written
    // alone through the front end, and read back as that one reads it.
    const RgbPicture a = noise_picture(4, 3, 11), b = noise_picture(4, 5, 77);
    const std::string pa = scratch_file("a.klt"), pb = scratch_file("b.klt");
    const std::string alone_a = scratch_file("alone_a.klt"), alone_b = scratch_file("alone_b.klt");
    ASSERT_TRUE(write_picture(alone_a, 0, a));
    ASSERT_TRUE(write_picture(alone_b, 1, b));

    KaltoWriter wa, wb;
    ASSERT_EQ(img_kalto_open_write(&wa, pa.c_str(), a.height, a.width, 0, 0), 1);
    ASSERT_EQ(img_kalto_open_write(&wb, pb.c_str(), b.height, b.width, 1, 0), 1);
    for (int y = 0; y < 4; y++) {
        ASSERT_EQ(img_kalto_write_line(&wa, a.row(a.r, y), a.row(a.g, y), a.row(a.b, y)), 1);
        ASSERT_EQ(img_kalto_write_line(&wb, b.row(b.r, y), b.row(b.g, y), b.row(b.b, y)), 1);
    }
    ASSERT_EQ(img_kalto_close_write(&wa), 1);
    ASSERT_EQ(img_kalto_close_write(&wb), 1);
    EXPECT_EQ(read_file_bytes(pa), read_file_bytes(alone_a));
    EXPECT_EQ(read_file_bytes(pb), read_file_bytes(alone_b));

    RgbPicture want_a, want_b;
    ASSERT_TRUE(read_picture(alone_a, &want_a));
    ASSERT_TRUE(read_picture(alone_b, &want_b));
    KaltoReader ra, rb;
    int h = 0, w = 0, t = -1;
    ASSERT_EQ(img_kalto_open_read(&ra, pa.c_str(), &h, &w, &t), 1);
    EXPECT_EQ(w, 3);
    ASSERT_EQ(img_kalto_open_read(&rb, pb.c_str(), &h, &w, &t), 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(t, 1);
    RgbPicture got_a(4, 3), got_b(4, 5);
    for (int y = 0; y < 4; y++) {
        ASSERT_EQ(img_kalto_read_line(&ra, got_a.row(got_a.r, y), got_a.row(got_a.g, y), got_a.row(got_a.b, y)), 1);
        ASSERT_EQ(img_kalto_read_line(&rb, got_b.row(got_b.r, y), got_b.row(got_b.g, y), got_b.row(got_b.b, y)), 1);
    }
    img_kalto_close_read(&ra);
    img_kalto_close_read(&rb);
    EXPECT_EQ(got_a.r, want_a.r);
    EXPECT_EQ(got_a.b, want_a.b);
    EXPECT_EQ(got_b.g, want_b.g);
    EXPECT_EQ(got_b.b, want_b.b);
    for (const std::string& name : {pa, pb, alone_a, alone_b})
        std::remove(name.c_str());
}
