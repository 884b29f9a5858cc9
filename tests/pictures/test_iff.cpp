// IFF ILBM pictures: ByteRun1, bit planes, HAM, the 24-plane picture and
// the colour-mapped ILBM (through the colour-mapped dispatch).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "pictures/cmap_pictures.h"
#include "pictures/iff.h"
#include "cmap_test_util.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& row)
{
    Bytes out(static_cast<size_t>(img_byterun1_bound(static_cast<int>(row.size()))) + 1, 0xEE);
    int n = -1;
    EXPECT_EQ(img_byterun1_pack(row.data(), out.data(), static_cast<int>(row.size()), &n), n);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Unpacks from a file holding the given bytes; the result row, or empty on failure.
bool unpack(const Bytes& packed, int len, Bytes* row, const std::string& path)
{
    write_file_bytes(path, packed);
    FILE* f = std::fopen(path.c_str(), "rb");
    row->assign(static_cast<size_t>(len) + 8, 0xEE);  // guard bytes behind the row
    const int ok = img_byterun1_unpack(f, row->data(), len);
    std::fclose(f);
    for (size_t i = static_cast<size_t>(len); i < row->size(); i++)
        EXPECT_EQ((*row)[i], 0xEE) << "written past the row";
    row->resize(static_cast<size_t>(len));
    return ok != 0;
}

Bytes seq(int n, int start = 0)
{
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(start + i);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(IffByteRun1, PacksTheReferenceCases)
{
    struct Case {
        const char* what;
        Bytes row, packed;
    };
    const Case cases[] = {
        {"single byte", {7}, {0, 7}},
        {"three equal inside literal data", {1, 2, 2, 2}, {0, 1, 0xFE, 2}},
        {"two equal inside literal data stay literal", {1, 2, 2, 3}, {3, 1, 2, 2, 3}},
        {"two equal at the start replicate", {5, 5, 6}, {0xFF, 5, 0, 6}},
        {"literal, run, literal", {1, 9, 9, 9, 9, 3}, {0, 1, 0xFD, 9, 0, 3}},
        {"129 equal: 128 and 1", Bytes(129, 4), {0x81, 4, 0, 4}},
        {"200 different: 128 and 72", seq(200), cat({{127}, seq(128), {71}, seq(72, 128)})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pack(c.row), c.packed) << c.what;
}

TEST(IffByteRun1, RoundTripsRowsOfEveryShape)
{
    const std::string path = scratch_file("run.bin");
    uint32_t seed = 99;
    for (int len : {1, 2, 3, 127, 128, 129, 255, 256, 1000}) {
        for (int kind = 0; kind < 3; kind++) {
            Bytes row(static_cast<size_t>(len));
            for (int i = 0; i < len; i++) {
                seed = seed * 1103515245u + 12345u;
                row[static_cast<size_t>(i)] = kind == 0   ? uint8_t(seed >> 16)         // noise
                                              : kind == 1 ? uint8_t(i / 7)              // runs
                                                          : uint8_t((seed >> 16) & 1);  // short runs
            }
            const Bytes packed = pack(row);
            EXPECT_LE(packed.size(), static_cast<size_t>(img_byterun1_bound(len)));
            Bytes back;
            ASSERT_TRUE(unpack(packed, len, &back, path)) << len << " " << kind;
            EXPECT_EQ(back, row) << len << " " << kind;
        }
    }
    std::remove(path.c_str());
}

TEST(IffByteRun1, BadRunsFailWithoutWritingPastTheRow)
{
    const std::string path = scratch_file("bad.bin");
    struct Case {
        const char* what;
        Bytes packed;
        int len;
        bool ok;
    };
    const Case cases[] = {
        {"literal run past the row end", {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, false},
        {"replicate run up to the row end", {0x81, 7}, 128, true},
        {"replicate run past the row end", {0x81, 7}, 50, false},
        {"file ends inside a literal run", {5, 1, 2}, 6, false},
        {"file ends before the replicated byte", {0xFE}, 3, false},
        {"file ends before the row is full", {0, 1}, 2, false},
        {"-128 is skipped", {0x80, 0xFF, 3}, 2, true},
    };
    for (const Case& c : cases) {
        Bytes row;
        EXPECT_EQ(unpack(c.packed, c.len, &row, path), c.ok) << c.what;
    }
    std::remove(path.c_str());
}

TEST(IffPlanes, SpreadAndGatherBits)
{
    EXPECT_EQ(img_iff_rowbytes(1), 2);
    EXPECT_EQ(img_iff_rowbytes(16), 2);
    EXPECT_EQ(img_iff_rowbytes(17), 4);

    const int w = 17, rb = img_iff_rowbytes(w);
    Bytes px = seq(w, 0x5A);
    Bytes store(static_cast<size_t>(8 * rb), 0xFF);
    uint8_t* rows[8];
    for (int p = 0; p < 8; p++)
        rows[p] = store.data() + p * rb;
    img_planes_from_chunky(rows, 8, w, px.data(), rb);
    // Pixel 0 = 0x5A: bit 1 set, bit 0 clear; leftmost pixel in the top bit.
    EXPECT_EQ(rows[1][0] & 0x80, 0x80);
    EXPECT_EQ(rows[0][0] & 0x80, 0);
    EXPECT_EQ(rows[0][3], 0) << "padding bits are cleared";

    Bytes back(static_cast<size_t>(w));
    img_chunky_from_planes(rows, back.data(), 8, w, 1);
    EXPECT_EQ(back, px);

    // Least significant bit first: the bits of each byte read mirrored.
    Bytes mirrored(static_cast<size_t>(w));
    img_chunky_from_planes(rows, mirrored.data(), 8, 8, 0);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(mirrored[static_cast<size_t>(x)], px[static_cast<size_t>(7 - x)]);

    // Three channels into 24 planes and back.
    Bytes r = seq(w, 1), g = seq(w, 100), b = seq(w, 200);
    Bytes store24(static_cast<size_t>(24 * rb));
    uint8_t* rows24[24];
    for (int p = 0; p < 24; p++)
        rows24[p] = store24.data() + p * rb;
    img_planes_from_chunky(rows24, w, r.data(), g.data(), b.data(), rb);
    Bytes r2(r.size()), g2(g.size()), b2(b.size());
    img_chunky_from_planes(rows24, r2.data(), g2.data(), b2.data(), w, 1);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(g2, g);
    EXPECT_EQ(b2, b);
}

TEST(IffHam, DecodesHam6AndHam8)
{
    uint32_t pr[64] = {}, pg[64] = {}, pb[64] = {};
    pr[0] = 10, pg[0] = 20, pb[0] = 30;
    pr[3] = 0x1FF, pg[3] = 0x102, pb[3] = 3;  // only the low byte counts

    // HAM6: palette, blue, red (0x2F: red 240), green.
    const uint8_t ham6[] = {0x1F, 0x2F, 0x03, 0x35, 0x00};
    uint8_t r[5], g[5], b[5];
    img_ham6_decode_line(ham6, 5, pr, pg, pb, r, g, b);
    const uint8_t er[] = {10, 240, 0xFF, 0xFF, 10}, eg[] = {20, 20, 2, 80, 20}, eb[] = {240, 240, 3, 3, 30};
    EXPECT_EQ(0, std::memcmp(r, er, 5));
    EXPECT_EQ(0, std::memcmp(g, eg, 5));
    EXPECT_EQ(0, std::memcmp(b, eb, 5));

    // HAM8 into the index row itself: the value is index & 63 times 4.
    uint8_t row[4] = {0x7F, 0xBF, 0xC1, 0x03};
    img_ham8_decode_line(row, 4, pr, pg, pb, row, g, b);
    const uint8_t hr[] = {10, 252, 252, 0xFF}, hg[] = {20, 20, 4, 2}, hb[] = {252, 252, 252, 3};
    EXPECT_EQ(0, std::memcmp(row, hr, 4));
    EXPECT_EQ(0, std::memcmp(g, hg, 4));
    EXPECT_EQ(0, std::memcmp(b, hb, 4));
}

// ---- 24-plane picture -----------------------------------------------------

namespace {

bool write_iff24(const std::string& path, const RgbPicture& p, int lines = -1)
{
    Iff24Writer wr;
    if (!img_iff24_open_write(&wr, path.c_str(), p.height, p.width, 0))
        return false;
    if (lines < 0)
        lines = p.height;
    for (int y = 0; y < lines; y++)
        if (!img_iff24_write_line(&wr, p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)))
            return false;
    return img_iff24_close_write(&wr) == 1;
}

// 1 and the picture, 0 declined, 2 failed at open, 3 failed on a line.
int read_iff24(const std::string& path, RgbPicture* p)
{
    int h = 0, w = 0;
    Iff24Reader rd;
    const int r = img_iff24_open_read(&rd, path.c_str(), &h, &w);
    if (r != 1)
        return r;
    *p = RgbPicture(h, w);
    for (int y = 0; y < h; y++)
        if (!img_iff24_read_line(&rd, p->row(p->r, y), p->row(p->g, y), p->row(p->b, y))) {
            img_iff24_close_read(&rd);
            return 3;
        }
    img_iff24_close_read(&rd);
    return 1;
}

}  // namespace

TEST(Iff24Picture, RoundTripsExactly)
{
    const std::string path = scratch_file("rt.iff");
    for (int w : {1, 2, 17, 1100}) {
        const RgbPicture p = w < 100 ? noise_picture(5, w) : smooth_picture(3, w);
        ASSERT_TRUE(write_iff24(path, p));
        RgbPicture q;
        ASSERT_EQ(read_iff24(path, &q), 1) << w;
        EXPECT_EQ(q.height, p.height);
        EXPECT_EQ(q.width, w);
        EXPECT_EQ(q.r, p.r);
        EXPECT_EQ(q.g, p.g);
        EXPECT_EQ(q.b, p.b);
    }
    std::remove(path.c_str());
}

TEST(Iff24Picture, HeaderLayoutAndSizesAtClose)
{
    const std::string path = scratch_file("hdr.iff");
    const RgbPicture p = noise_picture(4, 3);
    ASSERT_TRUE(write_iff24(path, p, 3));  // one line fewer than announced
    const Bytes d = read_file_bytes(path);
    ASSERT_GE(d.size(), 48u);
    const Bytes header(d.begin(), d.begin() + 48);
    auto be32 = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    const Bytes expect = cat({{'F', 'O', 'R', 'M'},
                              be32(uint32_t(d.size() - 8)),
                              {'I', 'L', 'B', 'M'},
                              {'B', 'M', 'H', 'D'},
                              be32(20),
                              {0, 3, 0, 3, 0, 0, 0, 0, 24, 0, 1, 0, 0, 0, 10, 11, 0, 3, 0, 3},
                              {'B', 'O', 'D', 'Y'},
                              be32(uint32_t(d.size() - 49))});
    // The three lines pack to an odd length: the pad byte follows the BODY,
    // which does not count it.
    EXPECT_EQ(header, expect);
    EXPECT_EQ(d.size() % 2, 0u);
    EXPECT_EQ(d.back(), 0);
    RgbPicture q;
    ASSERT_EQ(read_iff24(path, &q), 1);
    EXPECT_EQ(q.height, 3);
    std::remove(path.c_str());
}

TEST(Iff24Picture, ReaderSortsOutFiles)
{
    const std::string path = scratch_file("probe.iff");
    RgbPicture q;
    // Not a FORM: declined. A FORM of another type: broken.
    write_file_bytes(path, {'T', 'R', 'G', 'B', 0, 3});
    EXPECT_EQ(read_iff24(path, &q), 0);
    write_file_bytes(path, {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'N', 'I', 'M'});
    EXPECT_EQ(read_iff24(path, &q), 2);
    EXPECT_STREQ(img_error_text(), "IFF-Datei fehlerhaft");

    // A colour-mapped ILBM is left to the colour-mapped reader.
    uint32_t pal[256] = {};
    ASSERT_TRUE(img_cmap_open_write(path.c_str(), 1, 1, 4, CMAP_TYPE_IFF));
    ASSERT_TRUE(img_cmap_write_palette(pal, pal, pal));
    const uint8_t idx = 3;
    ASSERT_TRUE(img_cmap_write_line(&idx));
    ASSERT_TRUE(img_cmap_close_write());
    EXPECT_EQ(read_iff24(path, &q), 0);
    std::remove(path.c_str());
}

TEST(Iff24Picture, DamagedFilesFailCleanly)
{
    const std::string path = scratch_file("good.iff"), bad = scratch_file("bad.iff");
    ASSERT_TRUE(write_iff24(path, noise_picture(3, 20)));
    const Bytes good = read_file_bytes(path);

    // Every truncation either fails at open or on a line, never reads garbage.
    for (size_t len = 0; len < good.size(); len += 3) {
        write_file_bytes(bad, Bytes(good.begin(), good.begin() + static_cast<long>(len)));
        RgbPicture q;
        const int r = read_iff24(bad, &q);
        EXPECT_NE(r, 1) << len;
        if (r >= 2) {
            EXPECT_STREQ(img_error_text(), "IFF-Datei fehlerhaft") << len;
        }
    }
    // A run control byte that overflows the first plane row.
    Bytes broken = good;
    broken[48] = 0x7F;
    write_file_bytes(bad, broken);
    RgbPicture q;
    EXPECT_EQ(read_iff24(bad, &q), 3);
    // A width of 0 and a chunk size past the end of the file.
    broken = good;
    broken[20] = broken[21] = 0;
    write_file_bytes(bad, broken);
    EXPECT_EQ(read_iff24(bad, &q), 2);
    broken = good;
    broken[16] = 0x7F;
    write_file_bytes(bad, broken);
    EXPECT_EQ(read_iff24(bad, &q), 2);
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

TEST(Iff24Picture, UnwritableFileGivesMessage)
{
    Iff24Writer wr;
    EXPECT_EQ(img_iff24_open_write(&wr, "/nonexistent-dir/x.iff", 2, 2, 0), 0);
    EXPECT_STREQ(img_error_text(), "/nonexistent-dir/x.iff nicht zu oeffnen");
}

// ---- Colour-mapped ILBM ---------------------------------------------------

namespace {

using CmapPic = CmapTestPicture;

// HAM pictures may use every index of their planes.
CmapPic make_cmap(int h, int w, int colours, int type)
{
    const int range = type == CMAP_TYPE_IFF_HAM ? 64 : type == CMAP_TYPE_IFF_HAM8 ? 256 : colours;
    return cmap_test_picture(h, w, colours, type, range);
}

bool write_cmap(const std::string& path, const CmapPic& p) { return cmap_test_write(path, p); }
bool read_cmap(const std::string& path, CmapPic* p) { return cmap_test_read(path, p); }
void expect_same(const CmapPic& a, const CmapPic& b) { cmap_test_expect_same(a, b); }

}  // namespace

TEST(IffCmapPicture, RoundTripsTypes5To7)
{
    const std::string path = scratch_file("cm.iff");
    struct Case {
        int colours, type, planes, w;
    };
    const Case cases[] = {
        {2, CMAP_TYPE_IFF, 1, 1},        {3, CMAP_TYPE_IFF, 2, 17},      {16, CMAP_TYPE_IFF, 4, 33},
        {256, CMAP_TYPE_IFF, 8, 200},    {16, CMAP_TYPE_IFF_HAM, 6, 20}, {5, CMAP_TYPE_IFF_HAM, 6, 1},
        {64, CMAP_TYPE_IFF_HAM8, 8, 41},
    };
    for (const Case& c : cases) {
        const CmapPic p = make_cmap(4, c.w, c.colours, c.type);
        ASSERT_TRUE(write_cmap(path, p)) << c.colours;
        const Bytes d = read_file_bytes(path);
        EXPECT_EQ(d[28], c.planes) << c.colours;
        const bool ham = c.type != CMAP_TYPE_IFF;
        EXPECT_EQ(std::memcmp(d.data() + 40, "CAMG\0\0\0\4\0\0\x08\0", 12) == 0, ham);
        const size_t cmap = ham ? 52 : 40;
        EXPECT_EQ(0, std::memcmp(d.data() + cmap, "CMAP", 4));
        EXPECT_EQ(be16(d, cmap + 6), unsigned(3 * c.colours));
        EXPECT_EQ(d.size() % 2, 0u);
        CmapPic q;
        ASSERT_TRUE(read_cmap(path, &q)) << c.colours;
        expect_same(p, q);
    }
    std::remove(path.c_str());
}

TEST(IffCmapPicture, SixPlanesAreHamOnlyWithAShortPalette)
{
    const std::string path = scratch_file("six.iff");
    // A 6-plane ILBM of 64 colours is an ordinary picture.
    CmapPic p = make_cmap(2, 5, 64, CMAP_TYPE_IFF);
    ASSERT_TRUE(write_cmap(path, p));
    CmapPic q;
    ASSERT_TRUE(read_cmap(path, &q));
    EXPECT_EQ(q.type, CMAP_TYPE_IFF);
    EXPECT_EQ(read_file_bytes(path)[28], 6);
    std::remove(path.c_str());
}

namespace {

// A hand-built colour-mapped ILBM: chunks given as id and data.
Bytes ilbm(const std::vector<std::pair<std::string, Bytes>>& chunks)
{
    Bytes body;
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        const uint32_t n = uint32_t(data.size());
        body.insert(body.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        body.insert(body.end(), data.begin(), data.end());
        if (n & 1)
            body.push_back(0);
    }
    const uint32_t n = uint32_t(body.size() + 4);
    const uint8_t head[12] = {'F', 'O', 'R', 'M', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n),
                              'I', 'L', 'B', 'M'};
    Bytes out(sizeof head + body.size());
    std::copy(head, head + sizeof head, out.begin());
    std::copy(body.begin(), body.end(), out.begin() + sizeof head);
    return out;
}

Bytes bmhd(int w, int h, int planes, int masking = 0, int compression = 0)
{
    return {0, uint8_t(w), 0, uint8_t(h), 0,  0, 0,          0, uint8_t(planes), uint8_t(masking), uint8_t(compression),
            0, 0,          0, 10,         11, 0, uint8_t(w), 0, uint8_t(h)};
}

}  // namespace

TEST(IffCmapPicture, ReadsUnpackedRowsWithMaskAndForeignChunks)
{
    const std::string path = scratch_file("mask.iff");
    // 2 planes, 3 pixels, masking 1, uncompressed; an odd-sized chunk before BODY.
    write_file_bytes(path, ilbm({{"BMHD", bmhd(3, 1, 2, 1)},
                                 {"ANNO", {'x'}},
                                 {"CMAP", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                                 {"BODY", {0xA0, 0, 0x60, 0, 0xFF, 0xFF}}}));
    CmapPic q;
    ASSERT_TRUE(read_cmap(path, &q));
    EXPECT_EQ(q.type, CMAP_TYPE_IFF);
    EXPECT_EQ(q.colours, 4);
    EXPECT_EQ(q.index, (Bytes{1, 2, 3}));
    EXPECT_EQ(q.r[3], 10u);
    std::remove(path.c_str());
}

// A masked 24-plane picture, unpacked and packed: behind the 24 colour
// rows of each line comes a mask row, which is read and dropped. The mask
// rows are all ones where the colour rows of the next line differ, so a
// line read from the wrong row shows.
TEST(Iff24Picture, MaskRowOfEachLineIsSkipped)
{
    const std::string path = scratch_file("mask24.iff");
    RgbPicture p(3, 3);
    for (size_t i = 0; i < p.r.size(); i++) {
        p.r[i] = uint8_t(17 * i + 1);
        p.g[i] = uint8_t(200 - 9 * i);
        p.b[i] = uint8_t(i & 1 ? 0x0F : 0xA0 + i);
    }
    for (int compression : {0, 1}) {
        Bytes body;
        for (int y = 0; y < p.height; y++) {
            for (int plane = 0; plane < 25; plane++) {
                Bytes row(2, 0);  // 3 pixels fill one 16-bit word
                for (int x = 0; x < p.width; x++) {
                    const std::vector<uint8_t>& c = plane < 8 ? p.r : plane < 16 ? p.g : p.b;
                    const bool set = plane == 24 || (c[size_t(y * p.width + x)] >> (plane % 8) & 1);
                    if (set)
                        row[0] |= uint8_t(0x80 >> x);
                }
                const Bytes stored = compression ? pack(row) : row;
                body.insert(body.end(), stored.begin(), stored.end());
            }
        }
        write_file_bytes(path, ilbm({{"BMHD", bmhd(3, 3, 24, 1, compression)}, {"BODY", body}}));
        RgbPicture q;
        ASSERT_EQ(read_iff24(path, &q), 1) << compression;
        EXPECT_EQ(q.r, p.r) << compression;
        EXPECT_EQ(q.g, p.g) << compression;
        EXPECT_EQ(q.b, p.b) << compression;
    }
    std::remove(path.c_str());
}

TEST(IffCmapPicture, MalformedFilesGiveTheError)
{
    const std::string path = scratch_file("bad.iff");
    const Bytes cmap2 = {0, 0, 0, 255, 255, 255};
    struct Case {
        const char* what;
        Bytes file;
        const char* text;  // nullptr: opens, but the line read fails
    };
    Bytes huge_cmap = ilbm({{"BMHD", bmhd(2, 1, 1)}, {"CMAP", Bytes(3 * 300, 9)}, {"BODY", {0, 0}}});
    const Case cases[] = {
        {"nine planes", ilbm({{"BMHD", bmhd(2, 1, 9)}, {"CMAP", cmap2}, {"BODY", {}}}), "IFF-Bild zuviele Bitplanes"},
        {"no CMAP", ilbm({{"BMHD", bmhd(2, 1, 1)}, {"BODY", {0, 0}}}), "Datei nicht korrekt"},
        {"BODY before BMHD", ilbm({{"BODY", {0, 0}}, {"BMHD", bmhd(2, 1, 1)}, {"CMAP", cmap2}}), "Datei nicht korrekt"},
        {"no planes", ilbm({{"BMHD", bmhd(2, 1, 0)}, {"CMAP", cmap2}, {"BODY", {}}}), "Datei nicht korrekt"},
        {"short BMHD", ilbm({{"BMHD", Bytes(10, 1)}, {"CMAP", cmap2}, {"BODY", {}}}), "Datei nicht korrekt"},
        {"ends before BODY", ilbm({{"BMHD", bmhd(2, 1, 1)}, {"CMAP", cmap2}}), "Datei nicht korrekt"},
        {"truncated body", ilbm({{"BMHD", bmhd(2, 2, 1)}, {"CMAP", cmap2}, {"BODY", {0x80, 0}}}), nullptr},
        {"run past the row", ilbm({{"BMHD", bmhd(2, 1, 1, 0, 1)}, {"CMAP", cmap2}, {"BODY", {0xF0, 1}}}), nullptr},
    };
    for (const Case& c : cases) {
        write_file_bytes(path, c.file);
        CmapPic q;
        EXPECT_FALSE(read_cmap(path, &q)) << c.what;
        EXPECT_STREQ(img_cmap_error_text(), c.text ? c.text : "Datei nicht korrekt") << c.what;
    }
    // A palette of more than 256 colours keeps the first 256.
    write_file_bytes(path, huge_cmap);
    CmapPic q;
    ASSERT_TRUE(read_cmap(path, &q));
    EXPECT_EQ(q.colours, 256);
    std::remove(path.c_str());
}

TEST(IffCmapPicture, WriterEnforcesOrderAndLimits)
{
    const std::string path = scratch_file("order.iff");
    uint32_t pal[256] = {};
    const uint8_t row[4] = {};
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 4, 17, CMAP_TYPE_IFF_HAM));
    EXPECT_FALSE(img_cmap_open_write(path.c_str(), 1, 4, 65, CMAP_TYPE_IFF_HAM8));
    ASSERT_TRUE(img_cmap_open_write(path.c_str(), 1, 4, 4, CMAP_TYPE_IFF));
    EXPECT_FALSE(img_cmap_write_line(row)) << "line before the palette";
    EXPECT_TRUE(img_cmap_write_palette(pal, pal, pal));
    EXPECT_FALSE(img_cmap_write_palette(pal, pal, pal)) << "second palette";
    EXPECT_TRUE(img_cmap_write_line(row));
    EXPECT_TRUE(img_cmap_close_write());
    std::remove(path.c_str());
}

// The IFF writer keeps the order by itself: no line before the palette or
// without a file, and a refused line leaves nothing in the picture.
TEST(IffCmapPicture, IffWriterRefusesLinesOutOfOrder)
{
    const std::string path = scratch_file("order2.iff");
    const CmapPic p = make_cmap(2, 5, 4, CMAP_TYPE_IFF);
    IffCmapWriter wr;
    EXPECT_EQ(img_iff_cmap_write_line(&wr, p.index.data()), 0) << "no file";
    ASSERT_EQ(img_iff_cmap_open_write(&wr, path.c_str(), 2, 5, 4, CMAP_TYPE_IFF), 1);
    EXPECT_EQ(img_iff_cmap_write_line(&wr, p.index.data()), 0) << "line before the palette";
    ASSERT_EQ(img_iff_cmap_write_palette(&wr, p.r, p.g, p.b), 1);
    for (int y = 0; y < 2; y++)
        ASSERT_EQ(img_iff_cmap_write_line(&wr, p.index.data() + size_t(y) * 5), 1) << y;
    ASSERT_EQ(img_iff_cmap_close_write(&wr), 1);
    EXPECT_EQ(img_iff_cmap_write_line(&wr, p.index.data()), 0) << "after the close";
    CmapPic q;
    ASSERT_TRUE(read_cmap(path, &q));
    expect_same(p, q);
    std::remove(path.c_str());
}

TEST(Iff24Picture, ContinueGoesOnBehindTheWholeLines)
{
    const std::string path = scratch_file("cont.iff"), part = scratch_file("part.iff");
    const RgbPicture p = noise_picture(5, 9);
    long resume_at = 0;
    Iff24Writer wr;
    auto write_lines = [&](const std::string& name, int from, int to, int cont) {
        ASSERT_TRUE(img_iff24_open_write(&wr, name.c_str(), p.height, p.width, cont));
        for (int y = from; y < to; y++)
            ASSERT_TRUE(img_iff24_write_line(&wr, p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)));
        ASSERT_TRUE(img_iff24_close_write(&wr));
    };
    // Closed after 2 lines (padded), then continued with the other 3.
    write_lines(path, 0, 2, 0);
    write_lines(path, 2, 5, 1);
    RgbPicture q;
    ASSERT_EQ(read_iff24(path, &q), 1);
    EXPECT_EQ(q.height, 5);
    EXPECT_EQ(max_difference(p, q), 0);

    // A file cut inside line 4 (never closed: h still says 5) goes on
    // behind line 3.
    write_lines(path, 0, 5, 0);
    Bytes d = read_file_bytes(path);
    write_lines(part, 0, 3, 0);
    const size_t three_lines = read_file_bytes(part).size() - 48;
    d.resize(48 + three_lines + 20);
    write_file_bytes(path, d);
    write_lines(path, 3, 5, 1);
    ASSERT_EQ(read_iff24(path, &q), 1);
    EXPECT_EQ(q.height, 5);
    EXPECT_EQ(max_difference(p, q), 0);

    // A whole picture whose first two lines are to stay: continued through
    // the front end at the position taken behind line 2, the other lines are
    // written again in place and the picture keeps its 5 lines. A position
    // inside a line is refused and the writer stays where it was.
    const RgbPicture other = noise_picture(5, 9, 777);
    ASSERT_EQ(img_open_write(path.c_str(), 5, 9, IMG_TYPE_IFF24, 0), 1);
    for (int y = 0; y < 5; y++) {
        if (y == 2)
            resume_at = img_write_tell();
        ASSERT_EQ(img_write_line(other.row(other.r, y), other.row(other.g, y), other.row(other.b, y)), 1);
    }
    ASSERT_EQ(img_close_write(), 1);
    ASSERT_EQ(img_open_write(path.c_str(), 5, 9, IMG_TYPE_IFF24, 1), 1);
    const long behind_all = img_write_tell();
    EXPECT_EQ(img_write_seek(resume_at + 1), 0);
    EXPECT_EQ(img_write_tell(), behind_all);
    ASSERT_EQ(img_write_seek(resume_at), 1);
    EXPECT_EQ(img_write_tell(), resume_at);
    for (int y = 2; y < 5; y++)
        ASSERT_EQ(img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)), 1);
    ASSERT_EQ(img_close_write(), 1);
    ASSERT_EQ(read_iff24(path, &q), 1);
    EXPECT_EQ(q.height, 5);
    for (int y = 0; y < 5; y++) {
        const RgbPicture& want = y < 2 ? other : p;
        EXPECT_EQ(0, std::memcmp(q.row(q.r, y), want.row(want.r, y), 9)) << y;
        EXPECT_EQ(0, std::memcmp(q.row(q.b, y), want.row(want.b, y), 9)) << y;
    }
    std::remove(path.c_str());
    std::remove(part.c_str());
}

TEST(Iff24Picture, ContinuingAnUnpackedPictureStartsItAfresh)
{
    // Two unpacked lines of 9 pixels (24 plane rows of 2 bytes each). The
    // writer packs its lines, so it cannot go on behind these: the picture
    // is written from the start and reads back as the line written.
    const std::string path = scratch_file("unpacked.iff");
    write_file_bytes(path, ilbm({{"BMHD", bmhd(9, 2, 24)}, {"BODY", Bytes(2 * 24 * 2, 0x5A)}}));
    const RgbPicture p = noise_picture(1, 9);
    Iff24Writer wr;
    ASSERT_TRUE(img_iff24_open_write(&wr, path.c_str(), 2, 9, 1));
    ASSERT_TRUE(img_iff24_write_line(&wr, p.r.data(), p.g.data(), p.b.data()));
    ASSERT_TRUE(img_iff24_close_write(&wr));
    RgbPicture q;
    ASSERT_EQ(read_iff24(path, &q), 1);
    EXPECT_EQ(q.height, 1);
    EXPECT_EQ(max_difference(p, q), 0);
    std::remove(path.c_str());
}

// ---- The BODY's pad byte ----------------------------------------------------

namespace {

// The offset of the BODY chunk's id in an ILBM.
size_t body_at(const Bytes& d)
{
    for (size_t i = 12; i + 8 <= d.size(); i++)
        if (std::memcmp(d.data() + i, "BODY", 4) == 0)
            return i;
    return 0;
}

uint32_t be32_at(const Bytes& d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

// What netpbm says on reading the picture (its messages), or "failed".
std::string netpbm_says(const std::string& path)
{
    const std::string err = path + ".err";
    const std::string cmd = "ilbmtoppm '" + path + "' >/dev/null 2>'" + err + "'";
    const int rc = std::system(cmd.c_str());
    const Bytes said = read_file_bytes(err);
    std::remove(err.c_str());
    return rc == 0 ? std::string(said.begin(), said.end()) : "failed";
}

}  // namespace

// Every ILBM the suite writes gives its BODY the size of its data: the pad
// byte after an odd body follows, uncounted (the FORM counts it). Pictures
// whose BODY size counts the pad byte, as written before, read the same.
TEST(IffPad, BodySizeLeavesOutThePadByte)
{
    const bool netpbm = tool_on_path("ilbmtoppm");
    if (!netpbm)
        GTEST_LOG_(INFO) << "netpbm not installed: the pictures are not read by ilbmtoppm";
    const std::string path = scratch_file("pad.iff"), old = scratch_file("pad-old.iff");
    // Pictures whose bodies pack to an odd length.
    struct Case {
        const char* what;
        int colours, type;  // type 0: 24 planes
        uint32_t seed;
    };
    const Case cases[] = {{"colour-mapped", 16, CMAP_TYPE_IFF, 34},
                          {"HAM6", 16, CMAP_TYPE_IFF_HAM, 34},
                          {"HAM8", 64, CMAP_TYPE_IFF_HAM8, 34},
                          {"24 planes", 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmapPic p;
        RgbPicture rgb;
        if (c.type) {
            p = cmap_test_picture(3, 9, c.colours, c.type, c.type == CMAP_TYPE_IFF ? 0 : 4 * c.colours, c.seed);
            ASSERT_TRUE(write_cmap(path, p));
        } else {
            rgb = noise_picture(2, 5, c.seed);
            ASSERT_TRUE(write_iff24(path, rgb));
        }
        const Bytes d = read_file_bytes(path);
        const size_t body = body_at(d);
        ASSERT_NE(body, 0u);
        const uint32_t size = be32_at(d, body + 4);
        EXPECT_EQ(size & 1, 1u);
        EXPECT_EQ(d.size(), body + 8 + size + 1);
        EXPECT_EQ(d.back(), 0);
        EXPECT_EQ(be32_at(d, 4), d.size() - 8);
        if (netpbm) {
            const std::string said = netpbm_says(path);
            EXPECT_NE(said, "failed");
            EXPECT_EQ(said.find("extraneous"), std::string::npos) << said;
        }

        // Read back as written, and with the pad byte counted.
        Bytes counted = d;
        for (int i = 0; i < 4; i++)
            counted[body + 4 + size_t(i)] = uint8_t((size + 1) >> (24 - 8 * i));
        write_file_bytes(old, counted);
        for (const std::string& name : {path, old}) {
            if (c.type) {
                CmapPic q;
                ASSERT_TRUE(read_cmap(name, &q)) << name;
                expect_same(p, q);
            } else {
                RgbPicture q;
                ASSERT_EQ(read_iff24(name, &q), 1) << name;
                EXPECT_TRUE(q.r == rgb.r && q.g == rgb.g && q.b == rgb.b) << name;
            }
        }
    }
    std::remove(path.c_str());
    std::remove(old.c_str());
}
