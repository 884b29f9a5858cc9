// TIFF pictures: PackBits, the file written, hand-made files in both byte
// orders, refused and damaged files, and the files of libtiff and
// ImageMagick.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "pictures/tiff.h"
#include "truecolour_util.h"

namespace {

// Checks the TIFF code from three sides: the PackBits routines by themselves, the bytes of written
// files, and the reading of files put together here. For reading, rgb_fields and make_strips
// supply directory entries and pixel data, set_field alters single entries, and make_tiff lays
// them out in either byte order. Written files are taken apart by following the directory offset
// at byte 4 and then counting entries of 12 bytes. The last tests exchange files with tiffinfo and
// ImageMagick and skip when these are not installed.
enum { BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5 };

// One directory entry. Its count is the size of values, so an empty list makes an entry with count
// 0, which some of the refused files use.
struct Field {
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};

// Builds a TIFF: header, the strips, then the directory and the values that
// do not fit their entries. StripOffsets and StripByteCounts are added from
// the strips unless the fields hold them already.
std::vector<uint8_t> make_tiff(bool intel, const std::vector<std::vector<uint8_t>>& strips, std::vector<Field> fields,
                               uint16_t version = 42)
{
    std::vector<uint8_t> out;
    // Overwrites n bytes that must exist already; it does not grow the buffer. The value 42 in two
    // bytes becomes 2A 00 for Intel order and 00 2A for Motorola.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; k++)
            out[at + size_t(k)] = uint8_t(intel ? v >> (8 * k) : v >> (8 * (n - 1 - k)));
    };
    auto add = [&](uint32_t v, int n) {
        out.resize(out.size() + size_t(n));
        put(out.size() - size_t(n), v, n);
    };
    out = {uint8_t(intel ? 'I' : 'M'), uint8_t(intel ? 'I' : 'M')};
    add(version, 2);
    // Room for the directory offset, which is known only after the strips and is filled in below.
    // The first strip therefore starts at byte 8.
    add(0, 4);
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips) {
        offsets.push_back(uint32_t(out.size()));
        counts.push_back(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // TIFF wants the directory on an even offset, so an odd end of the strips gets a filler byte.
    if (out.size() & 1)
        out.push_back(0);
    // A field given by the caller wins over the computed one, which lets a test plant a wrong
    // offset or byte count.
    auto has = [&](uint16_t tag) {
        return std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return f.tag == tag; });
    };
    if (!has(273))
        fields.push_back({273, LONG, offsets});
    if (!has(279))
        fields.push_back({279, LONG, counts});
    // TIFF asks for ascending tags, and the fields added above and by set_field stand at the end
    // of the list.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
    const uint32_t ifd = uint32_t(out.size());
    put(4, ifd, 4);
    add(uint32_t(fields.size()), 2);
    // Where the first outlying value will lie: behind the entry count, which is already in out,
    // the 12-byte entries and the 4-byte offset of the next directory. With 9 fields that is 114
    // bytes after the directory's start.
    size_t extra = out.size() + fields.size() * 12 + 4;
    std::vector<uint8_t> values;
    for (const Field& f : fields) {
        // Types other than SHORT and LONG count one byte per value; the unknown type 99 of a
        // refused file falls under this.
        int size = f.type == SHORT ? 2 : f.type == LONG ? 4 : 1;
        add(f.tag, 2);
        add(f.type, 2);
        add(uint32_t(f.values.size()), 4);
        size_t entry_value = out.size();
        // The value slot is zeroed first, so a single SHORT fills its first two bytes and leaves
        // the others 0 in both byte orders.
        add(0, 4);
        size_t total = f.values.size() * size_t(size);
        // Up to 4 bytes stay in the entry: two SHORTs fit, while the three of BitsPerSample take 6
        // and go behind the directory.
        if (total <= 4) {
            for (size_t k = 0; k < f.values.size(); k++)
                put(entry_value + k * size_t(size), f.values[k], size);
            continue;
        }
        // Behind the directory: encoded in a scratch image of the same order.
        put(entry_value, uint32_t(extra), 4);
        // The helper put writes into out, so the unfinished file is swapped aside while out serves
        // as a scratch buffer with offsets from 0, and swapped back afterwards.
        std::vector<uint8_t> saved;
        saved.swap(out);
        out.assign(total, 0);
        for (size_t k = 0; k < f.values.size(); k++)
            put(k * size_t(size), f.values[k], size);
        values.insert(values.end(), out.begin(), out.end());
        saved.swap(out);
        // Moves on in step with values, so each stored offset matches the place its bytes get when
        // values is appended at the end.
        extra += total;
    }
    // A next-directory offset of 0 marks this directory as the last one.
    add(0, 4);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

// The fields of a plain RGB picture.
std::vector<Field> rgb_fields(int w, int h, int rows, int compression)
{
    // StripOffsets (273) and StripByteCounts (279) are left out because make_tiff works them out
    // from the strips.
    return {{256, SHORT, {uint32_t(w)}},           {257, SHORT, {uint32_t(h)}}, {258, SHORT, {8, 8, 8}},
            {259, SHORT, {uint32_t(compression)}}, {262, SHORT, {2}},           {277, SHORT, {3}},
            {278, LONG, {uint32_t(rows)}}};
}

// Replaces the field with the same tag or appends a new one, so a tag does not occur twice. The
// order is of no concern, since make_tiff sorts.
void set_field(std::vector<Field>* fields, Field f)
{
    for (Field& g : *fields)
        if (g.tag == f.tag) {
            // The type is replaced along with the values: RowsPerStrip turns from LONG into SHORT
            // in some of the refused files.
            g = f;
            return;
        }
    fields->push_back(f);
}

// Interleaved RGB rows [first, first + n) of a picture.
std::vector<uint8_t> rgb_rows(const RgbPicture& p, int first, int n)
{
    std::vector<uint8_t> out;
    // Stops at the picture's height, so asking for more rows than are left gives a shorter result
    // instead of reading past the planes.
    for (int y = first; y < first + n && y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            size_t i = size_t(y) * p.width + x;
            out.insert(out.end(), {p.r[i], p.g[i], p.b[i]});
        }
    return out;
}

// The buffer gets the largest size the packer may need and is then cut to the length the packer
// returns.
std::vector<uint8_t> packbits(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out(img_packbits_bound(row.size()));
    out.resize(img_packbits_pack(row.data(), row.size(), out.data()));
    return out;
}

// Strips of rows rows each, every row packed by itself when packed is set.
std::vector<std::vector<uint8_t>> make_strips(const RgbPicture& p, int rows, bool packed)
{
    std::vector<std::vector<uint8_t>> strips;
    // The last strip takes what is left: 5 rows in strips of 2 give strips of 2, 2 and 1 rows.
    for (int y = 0; y < p.height; y += rows) {
        std::vector<uint8_t> s;
        for (int k = y; k < y + rows && k < p.height; k++) {
            std::vector<uint8_t> row = rgb_rows(p, k, 1);
            if (packed)
                row = packbits(row);
            s.insert(s.end(), row.begin(), row.end());
        }
        strips.push_back(s);
    }
    return strips;
}

}  // namespace

TEST(TiffPackBits, PackedBytes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> packed;
    };
    // 129 is one more than a group can hold, and 200 splits into literals of 128 and 72 bytes,
    // whose length bytes are 127 and 71.
    std::vector<uint8_t> many(129, 7), different(200);
    for (size_t k = 0; k < different.size(); k++)
        different[k] = uint8_t(k);
    std::vector<uint8_t> literal_128 = {127}, literal_72 = {71};
    literal_128.insert(literal_128.end(), different.begin(), different.begin() + 128);
    literal_72.insert(literal_72.end(), different.begin() + 128, different.end());
    std::vector<uint8_t> many_then_literal = many;
    many_then_literal.insert(many_then_literal.end(), {1, 2});
    std::vector<uint8_t> two_literals = literal_128;
    two_literals.insert(two_literals.end(), literal_72.begin(), literal_72.end());
    // A literal of n bytes starts with n - 1, a run of n with 1 - n as a byte: two equal bytes
    // give 0xFF, 128 give 0x81. In the fifth case the 129th equal byte keeps a group of its own
    // and does not join the literal 1, 2 behind it.
    const Case cases[] = {
        {"one byte", {5}, {0, 5}},
        {"two equal bytes are a run", {5, 5}, {0xFF, 5}},
        {"literal, run, literal", {1, 2, 2, 3}, {0, 1, 0xFF, 2, 0, 3}},
        {"129 equal bytes", many, {0x81, 7, 0, 7}},
        {"the run's last byte stays a run of one", many_then_literal, {0x81, 7, 0, 7, 1, 1, 2}},
        {"200 different bytes", different, two_literals},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packbits(c.row), c.packed) << c.what;
        std::vector<uint8_t> back(c.row.size());
        // Unpacking starts from the expected bytes, so a packer and an unpacker that share the
        // same mistake do not hide it from each other.
        EXPECT_EQ(img_packbits_unpack(c.packed.data(), c.packed.size(), back.data(), back.size()), c.row.size());
        EXPECT_EQ(back, c.row) << c.what;
    }
}

// The packer looks at several bytes at once; it must pack any row as a
// byte-by-byte packer of the same rules does: runs from two equal bytes,
// groups of at most 128, a run's one byte past 128 a run of its own.
namespace {
// Takes one group per turn of the loop, a run or a literal, and i stands at the first byte not yet
// packed. An empty row gives an empty result.
std::vector<uint8_t> packbits_bytewise(const std::vector<uint8_t>& src)
{
    std::vector<uint8_t> out;
    const size_t len = src.size();
    size_t i = 0;
    while (i < len) {
        if (i + 1 < len && src[i] == src[i + 1]) {
            size_t j = i;
            while (j < len && j - i < 128 && src[j] == src[i])
                j++;
            // The length byte wraps on purpose: a run of 3 gives 1 - 3 = -2, stored as 0xFE.
            out.insert(out.end(), {uint8_t(1 - int(j - i)), src[i]});
            // Holds only when exactly one equal byte is left after a full run of 128. With 130
            // equal bytes two are left, and the next turn of the loop packs them as a run of 2.
            if (j - i == 128 && j < len && src[j] == src[i] && (j + 1 == len || src[j + 1] != src[j])) {
                out.insert(out.end(), {0, src[j]});
                j++;
            }
            i = j;
        } else {
            size_t j = i;
            // Stops in front of a byte that equals its successor, so the pair can open a run. The
            // first byte always passes, since the branch above has taken equal pairs; j - i is
            // thus at least 1 and the length byte below cannot underflow.
            while (j < len && j - i < 128 && !(j + 1 < len && src[j] == src[j + 1]))
                j++;
            out.push_back(uint8_t(j - i - 1));
            out.insert(out.end(), src.begin() + long(i), src.begin() + long(j));
            i = j;
        }
    }
    return out;
}
}  // namespace

TEST(TiffPackBits, AnyRowPacksAsByteByByte)
{
    // The fixed seed makes the rows repeatable, so the round number in a failure message is enough
    // to find the row again.
    std::mt19937 random(57);
    for (int round = 0; round < 400; round++) {
        // Pieces of equal bytes and of changing bytes, of lengths around the
        // group limit and the eight-byte steps, in rows of any length.
        std::vector<uint8_t> row;
        const size_t length = random() % 1200;
        while (row.size() < length) {
            const size_t piece = 1 + random() % (random() % 2 ? 9 : 300);
            // With three values to choose from, neighbouring runs often have the same one and grow
            // together across the border of two pieces.
            const uint8_t value = uint8_t(random() % 3);
            const bool run = random() % 2;
            // Odd rounds draw changing bytes from 4 values, which puts many short chance runs
            // inside the literals; even rounds draw from 256, where they are rare.
            for (size_t k = 0; k < piece && row.size() < length; k++)
                row.push_back(run ? value : uint8_t(random() % (round % 2 ? 4 : 256)));
        }
        const std::vector<uint8_t> packed = packbits(row);
        ASSERT_EQ(packed, packbits_bytewise(row)) << "round " << round;
        ASSERT_LE(packed.size(), img_packbits_bound(row.size()));
    }
}

TEST(TiffPackBits, UnpackStopsAtTheRowEnd)
{
    // -128 is skipped; runs and literals that pass the end are cut there.
    const std::vector<uint8_t> packed = {0x80, 0xFE, 9, 0xF0, 4, 3, 1, 2, 3, 4};
    // The filler 0xA5 shows any write past the row end. After the skipped 0x80, 0xFE gives three
    // 9s, and 0xF0 announces 17 bytes of 4, of which two fit into the 5 asked for; the literal
    // behind them is not reached.
    std::vector<uint8_t> out(8, 0xA5);
    EXPECT_EQ(img_packbits_unpack(packed.data(), packed.size(), out.data(), 5), 5u);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 9, 9, 4, 4, 0xA5, 0xA5, 0xA5}));
    const std::vector<uint8_t> literal = {10, 1, 2, 3};  // 11 bytes announced, 3 there
    // Input that ends early gives the bytes that were there, and the result tells the caller how
    // many.
    EXPECT_EQ(img_packbits_unpack(literal.data(), literal.size(), out.data(), 8), 3u);
}

TEST(TiffWrite, HeaderStripAndDirectory)
{
    std::string path = scratch_file("one.tif");
    // Two rows of three pixels: small enough for one strip, whose offset and byte count then stand
    // in the entries themselves.
    RgbPicture p = noise_picture(2, 3);
    ASSERT_TRUE(write_picture(path, 10, p)) << img_error_text();
    std::vector<uint8_t> f = read_file_bytes(path);
    ASSERT_GT(f.size(), 8u);
    EXPECT_EQ(f[0], 'I');
    EXPECT_EQ(f[1], 'I');
    EXPECT_EQ(le16(f, 2), 42u);
    // One strip at 8: both rows packed by themselves.
    std::vector<uint8_t> strip = packbits(rgb_rows(p, 0, 1));
    std::vector<uint8_t> second = packbits(rgb_rows(p, 1, 1));
    strip.insert(strip.end(), second.begin(), second.end());
    ASSERT_TRUE(std::equal(strip.begin(), strip.end(), f.begin() + 8));
    uint32_t ifd = le32(f, 4);
    // Strip end rounded up to an even number, the same rule make_tiff follows.
    EXPECT_EQ(ifd, (8 + strip.size() + 1) & ~1u);
    ASSERT_EQ(le16(f, ifd), 19u);  // exactly the entries written
    const uint32_t tags[19] = {254, 255, 256, 257, 258, 259, 262, 266, 273, 274,
                               277, 278, 279, 282, 283, 284, 296, 305, 306};
    // Start of the outlying values: behind the 2-byte entry count, 19 entries and the 4-byte
    // next-directory offset. The offsets checked further down are counted from here.
    const size_t values = ifd + 2 + 19 * 12 + 4;
    for (int k = 0; k < 19; k++)
        EXPECT_EQ(le16(f, ifd + 2 + 12 * k), tags[k]) << k;
    // Reads all four bytes of entry k's value slot. For a single SHORT this gives the number
    // itself only if the two unused bytes are 0, so that is checked as well.
    auto value = [&](int k) { return le32(f, ifd + 2 + 12 * k + 8); };
    // Every entry's type (3 SHORT, 4 LONG, 5 RATIONAL, 2 ASCII) and count; the
    // fixed values: a full-resolution picture (new and old subfile type),
    // RGB, first bit first, top-left, three samples, contiguous, per centimetre.
    const struct {
        uint16_t type;
        uint32_t count;
        int fixed;  // -1: the value is looked at below
    } entries[19] = {{4, 1, 0},  {3, 1, 1},  {4, 1, -1}, {4, 1, -1},  {3, 3, -1}, {3, 1, -1}, {3, 1, 2},
                     {3, 1, 1},  {4, 1, -1}, {3, 1, 1},  {3, 1, 3},   {3, 1, -1}, {4, 1, -1}, {5, 1, -1},
                     {5, 1, -1}, {3, 1, 1},  {3, 1, 3},  {2, 14, -1}, {2, 20, -1}};
    // Entries marked -1 have their type and count checked here and their values one by one below.
    for (int k = 0; k < 19; k++) {
        EXPECT_EQ(le16(f, ifd + 2 + 12 * k + 2), entries[k].type) << tags[k];
        EXPECT_EQ(le32(f, ifd + 2 + 12 * k + 4), entries[k].count) << tags[k];
        if (entries[k].fixed >= 0) {
            EXPECT_EQ(value(k), uint32_t(entries[k].fixed)) << tags[k];
        }
    }
    // Type, count and value of the entries every picture has alike.
    enum { SHORT = 3, LONG = 4, ASCII = 2, RATIONAL = 5 };
    struct Fixed {
        int k;
        uint32_t type, count, value;
    };
    const Fixed fixed[] = {
        {0, LONG, 1, 0},       // NewSubfileType: one picture
        {1, SHORT, 1, 1},      // SubfileType: full resolution
        {2, LONG, 1, 3},       // width
        {3, LONG, 1, 2},       // height
        {5, SHORT, 1, 32773},  // PackBits
        {6, SHORT, 1, 2},      // RGB
        {7, SHORT, 1, 1},      // FillOrder
        {9, SHORT, 1, 1},      // Orientation: top left
        {10, SHORT, 1, 3},     // samples per pixel
        {15, SHORT, 1, 1},     // planar: chunky
        {16, SHORT, 1, 3},     // resolution unit: centimetre
    };
    for (const Fixed& e : fixed) {
        EXPECT_EQ(le16(f, ifd + 2 + 12 * e.k + 2), e.type) << tags[e.k];
        EXPECT_EQ(le32(f, ifd + 2 + 12 * e.k + 4), e.count) << tags[e.k];
        EXPECT_EQ(value(e.k), e.value) << tags[e.k];
    }
    for (int k : {13, 14})
        EXPECT_EQ(le16(f, ifd + 2 + 12 * k + 2), uint32_t(RATIONAL)) << tags[k];
    for (int k : {17, 18})
        EXPECT_EQ(le16(f, ifd + 2 + 12 * k + 2), uint32_t(ASCII)) << tags[k];
    EXPECT_EQ(value(2), 3u);      // width
    EXPECT_EQ(value(3), 2u);      // height
    EXPECT_EQ(value(4), values);  // BitsPerSample at the first value
    // Three SHORTs of 2 bytes stand here; the first and the third are looked at.
    EXPECT_EQ(le16(f, values), 8u);
    EXPECT_EQ(le16(f, values + 4), 8u);
    EXPECT_EQ(value(5), 32773u);         // PackBits
    EXPECT_EQ(value(8), 8u);             // the one strip offset in its entry
    EXPECT_EQ(value(11), 1137u);         // rows per strip: 10240 / (3 x 3)
    EXPECT_EQ(value(12), strip.size());  // the one byte count in its entry
    // The values follow each other without gaps: 6 bytes of SHORTs, two RATIONALs of 8 bytes, 14
    // bytes of Software and 20 of DateTime, which gives the offsets 6, 14, 22 and 36 and the end
    // at 56.
    EXPECT_EQ(value(13), values + 6);    // XResolution behind the SHORTs
    // Numerator and denominator: 2953 / 100 = 29.53 pixels per centimetre, about 75 per inch.
    EXPECT_EQ(le32(f, values + 6), 2953u);
    EXPECT_EQ(le32(f, values + 10), 100u);
    EXPECT_EQ(value(17), values + 22);  // Software
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + values + 22), "QUARVEL V 3.0");
    EXPECT_EQ(value(18), values + 36);  // DateTime "YYYY:MM:DD HH:MM:SS"
    std::string date(reinterpret_cast<const char*>(f.data() + values + 36));
    // 19 characters and the closing zero make up the count of 20 in the entry.
    ASSERT_EQ(date.size(), 19u);
    EXPECT_EQ(date[4], ':');
    EXPECT_EQ(date[10], ' ');
    EXPECT_EQ(date[16], ':');
    EXPECT_EQ(le32(f, ifd + 2 + 19 * 12), 0u);  // no next directory
    EXPECT_EQ(f.size(), values + 56);
    std::remove(path.c_str());
}

TEST(TiffWrite, RowsPerStripFollowTheWidth)
{
    struct Case {
        int width, height;
        uint32_t rows;
    };
    // Rows per strip are 10240 / (3 x width), rounded down but at least 1: 1024 pixels give 10240
    // / 3072 = 3, and 10 pixels give 341. A row of 4000 pixels takes 12000 bytes, more than the
    // whole 10240, and still gets a strip.
    for (const Case& c : {Case{1024, 7, 3}, Case{4000, 3, 1}, Case{10, 500, 341}}) {
        std::string path = scratch_file("strips.tif");
        RgbPicture p = noise_picture(c.height, c.width);
        ASSERT_TRUE(write_picture(path, 10, p));
        std::vector<uint8_t> f = read_file_bytes(path);
        uint32_t ifd = le32(f, 4);
        // Entry 11 is RowsPerStrip, a SHORT in the first two bytes of its slot.
        EXPECT_EQ(le16(f, ifd + 2 + 11 * 12 + 8), c.rows) << c.width;
        uint32_t strips = (uint32_t(c.height) + c.rows - 1) / c.rows;
        // The count of StripOffsets, entry 8, is the number of strips, rounded up: 500 rows at 341
        // per strip make 2.
        EXPECT_EQ(le32(f, ifd + 2 + 8 * 12 + 4), strips) << c.width;
        RgbPicture back;
        ASSERT_TRUE(read_picture(path, &back)) << img_error_text();
        EXPECT_EQ(back.r, p.r);
        EXPECT_EQ(back.b, p.b);
        std::remove(path.c_str());
    }
}

// A picture closed before its last line (a render stopped or failed) is
// still a whole file: the lines not written are black, in the strips they
// belong to. A large picture goes to the file in several batches: every
// strip lies where the directory says, whole.
TEST(TiffWrite, LinesNotWrittenAreBlack)
{
    struct Case {
        int height, written;  // 1024 pixels wide: strips of 3 rows
    };
    // With 4 of 7 rows written, the middle strip holds one written row and two black ones and the
    // last is black altogether. The 700-row pictures cover a late stop, no line at all and the
    // complete picture.
    for (const Case& c : {Case{7, 4}, Case{700, 650}, Case{700, 0}, Case{700, 700}}) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, " + std::to_string(c.written) + " written");
        std::string path = scratch_file("part.tif");
        RgbPicture p = noise_picture(c.height, 1024);
        ASSERT_TRUE(img_open_write(path.c_str(), p.height, p.width, 10, 0));
        for (int y = 0; y < c.written; y++)
            ASSERT_TRUE(img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)));
        // Closing early counts as success, although lines are missing.
        ASSERT_EQ(img_close_write(), 1) << img_error_text();
        std::vector<uint8_t> f = read_file_bytes(path);
        const uint32_t ifd = le32(f, 4);
        // Makes sure the whole directory lies within the file before its entries are read.
        ASSERT_LT(size_t(ifd) + 2 + 19 * 12, f.size());
        ASSERT_EQ(le16(f, ifd), 19u);
        const int strips = (c.height + 2) / 3;
        ASSERT_EQ(le32(f, ifd + 2 + 8 * 12 + 4), uint32_t(strips));
        // With more than one strip these slots hold the positions of two LONG arrays, not the
        // values themselves as in the one-strip picture.
        const uint32_t offsets = le32(f, ifd + 2 + 8 * 12 + 8), counts = le32(f, ifd + 2 + 12 * 12 + 8);
        const std::vector<uint8_t> black(size_t(p.width) * 3, 0);
        // End of the strip before, at first the end of the 8-byte header; each strip must start
        // right there, without gap or overlap.
        uint32_t end = 8;
        for (int s = 0; s < strips; s++) {
            std::vector<uint8_t> strip;
            for (int y = 3 * s; y < 3 * s + 3 && y < p.height; y++) {
                // The expected bytes are packed anew for each row, black ones included, so a
                // missing line must look in the file like a written line of zeros.
                std::vector<uint8_t> row = packbits(y < c.written ? rgb_rows(p, y, 1) : black);
                strip.insert(strip.end(), row.begin(), row.end());
            }
            const uint32_t at = le32(f, offsets + 4 * s), n = le32(f, counts + 4 * s);
            EXPECT_EQ(at, end) << "strip " << s << " follows the one before";
            ASSERT_LE(size_t(at) + n, f.size()) << s;
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + n), strip) << "strip " << s;
            end = at + n;
        }
        EXPECT_EQ(ifd, (end + 1) & ~1u);
        RgbPicture back;
        ASSERT_TRUE(read_picture(path, &back)) << img_error_text();
        for (int y = 0; y < p.height; y++)
            ASSERT_EQ(rgb_rows(back, y, 1), y < c.written ? rgb_rows(p, y, 1) : black) << "row " << y;
        std::remove(path.c_str());
    }
}

TEST(TiffRead, ByteOrdersCompressionsAndStrips)
{
    RgbPicture p = noise_picture(5, 4);
    struct Case {
        bool intel;
        int compression;
        int rows;
    };
    // Strips of 2 rows leave a short last strip of one row in the 5-row picture, and strips of 1
    // row give an offset array instead of a single offset.
    const Case cases[] = {{true, 1, 5}, {false, 1, 5}, {true, 32773, 2}, {false, 32773, 2}, {false, 1, 1}};
    for (const Case& c : cases) {
        std::string path = scratch_file("read.tif");
        write_file_bytes(path, make_tiff(c.intel, make_strips(p, c.rows, c.compression != 1),
                                         rgb_fields(4, 5, c.rows, c.compression)));
        RgbPicture back;
        int type = -1;
        ASSERT_TRUE(read_picture(path, &back, &type)) << c.intel << " " << c.compression << ": " << img_error_text();
        EXPECT_EQ(type, 10);
        EXPECT_EQ(back.r, p.r);
        EXPECT_EQ(back.g, p.g);
        EXPECT_EQ(back.b, p.b);
        std::remove(path.c_str());
    }

    // Predictor 2: each channel stored as the difference to the pixel before.
    std::vector<uint8_t> rows = rgb_rows(p, 0, 5);
    // Goes from right to left because each difference needs the neighbour's value before it is
    // replaced. The first pixel of a row stays as it is, and differences wrap as bytes: 10 - 20 is
    // stored as 246.
    for (int y = 0; y < 5; y++)
        for (int x = 3; x > 0; x--)
            for (int c = 0; c < 3; c++) {
                size_t i = size_t(y * 4 + x) * 3 + size_t(c);
                rows[i] = uint8_t(rows[i] - rows[i - 3]);
            }
    std::vector<Field> fields = rgb_fields(4, 5, 5, 1);
    // Tag 317 is Predictor; without it the reader would take the differences for pixel values.
    fields.push_back({317, SHORT, {2}});
    std::string path = scratch_file("predictor.tif");
    write_file_bytes(path, make_tiff(false, {rows}, fields));
    RgbPicture back;
    ASSERT_TRUE(read_picture(path, &back)) << img_error_text();
    EXPECT_EQ(back.r, p.r);
    EXPECT_EQ(back.g, p.g);
    std::remove(path.c_str());
}

TEST(TiffRead, RefusedAndDamagedFiles)
{
    RgbPicture p = noise_picture(4, 4);
    // One uncompressed strip of 4 x 4 x 3 = 48 bytes, against which the wrong sizes below are
    // measured.
    const auto strips = make_strips(p, 4, false);
    const char* decode = "Fehler beim Dekodieren der TIFF-Datei!";
    const char* broken = "Fehler in TIFF-Datei";
    struct Case {
        const char* what;
        std::vector<Field> changes;
        const char* message;
    };
    // Each case changes a sound 4 x 4 file in the listed fields only. A byte count of 40 falls
    // short of the strip's 48, one row per strip asks for four strips where one is given, and
    // 60000 x 60000 x 3 bytes exceed what 32 bits can count.
    const Case cases[] = {
        {"LZW", {{259, SHORT, {5}}}, decode},
        {"group 3 fax", {{259, SHORT, {3}}}, "Gruppe 3 Fax-Format wird nicht unterstützt!"},
        {"JPEG", {{259, SHORT, {6}}}, "JPEG-Format wird nicht unterstützt!"},
        {"fill order", {{266, SHORT, {2}}}, "Dieser Datenaufbau (Fillorder != 1) wird nicht unterstützt!"},
        {"planes", {{284, SHORT, {2}}}, "Die Aufteilung in Farbebenen wird nicht unterstützt!"},
        {"extra samples", {{338, SHORT, {2}}}, "ExtraSamples werden nicht unterstützt!"},
        {"extra sample of no given meaning",
         {{277, SHORT, {4}}, {258, SHORT, {8, 8, 8, 8}}, {338, SHORT, {0}}},
         broken},
        {"tiles", {{322, SHORT, {16}}}, "Dieser Bildaufbau (Tiled Image) wird nicht unterstützt!"},
        {"CMYK", {{262, SHORT, {5}}}, "CMYK-Farbformat wird nicht unterstützt!"},
        {"grey", {{262, SHORT, {1}}, {277, SHORT, {1}}, {258, SHORT, {8}}}, broken},
        {"16 bits", {{258, SHORT, {16, 16, 16}}}, broken},
        {"two bits values for three samples", {{258, SHORT, {8, 8}}}, broken},
        {"no bits values", {{258, SHORT, {}}}, broken},
        {"no width", {{256, SHORT, {0}}}, broken},
        {"rows per strip 0", {{278, SHORT, {0}}}, broken},
        {"no strip offsets", {{273, LONG, {}}}, "Dieser Bildaufbau (Tiled Image) wird nicht unterstützt!"},
        {"strip past the end", {{273, LONG, {100000}}}, decode},
        {"strip count past the end", {{279, LONG, {100000}}}, decode},
        {"strip too short", {{279, LONG, {40}}}, decode},
        {"too few strips for the rows", {{278, SHORT, {1}}}, decode},
        {"strip array outside the file", {{273, LONG, {8, 8, 8, 8}}, {278, SHORT, {1}}}, decode},
        {"picture larger than the file can hold", {{256, LONG, {60000}}, {257, LONG, {60000}}}, decode},
        {"short type without values", {{256, 99, {4}}}, broken},
    };
    int h, w, t;
    for (const Case& c : cases) {
        std::vector<Field> fields = rgb_fields(4, 4, 4, 1);
        for (const Field& f : c.changes)
            set_field(&fields, f);
        std::string path = scratch_file("bad.tif");
        std::vector<uint8_t> file = make_tiff(true, strips, fields);
        if (std::string(c.what) == "strip array outside the file") {
            // Point the four-entry offset array far behind the end.
            uint32_t ifd = le32(file, 4);
            // Looks the entry up by its tag, since its place depends on the sorted fields. Byte 10
            // of an entry is the third of its value slot in Intel order, so 0x7F there puts the
            // array more than 8 million bytes into the file.
            for (uint32_t k = 0; k < le16(file, ifd); k++)
                if (le16(file, ifd + 2 + 12 * k) == 273)
                    file[ifd + 2 + 12 * k + 10] = 0x7F;
        }
        write_file_bytes(path, file);
        // The refusal must come from opening, before a line is asked for, even when only the strip
        // data is wrong.
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0) << c.what;
        EXPECT_STREQ(img_error_text(), c.message) << c.what;
        std::remove(path.c_str());
    }

    // Damage to the header and the directory itself.
    std::vector<uint8_t> good = make_tiff(true, strips, rgb_fields(4, 4, 4, 1));
    struct Damage {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<uint8_t> no_entries = good, ifd_outside = good, entries_outside = good;
    uint32_t ifd = le32(good, 4);
    // The two bytes at the directory's start are its entry count.
    no_entries[ifd] = no_entries[ifd + 1] = 0;
    // Byte 7 is the highest of the directory offset in Intel order, which moves it past
    // 0x40000000.
    ifd_outside[7] = 0x40;
    // Raises the entry count from 9 to 0x1009 = 4105, whose entries would need 49260 bytes.
    entries_outside[ifd + 1] = 0x10;
    // The last two files lose their directory, which lies at byte 56 behind the 48-byte strip: one
    // ends after the header, the other 22 bytes into the strip.
    const Damage damages[] = {
        {"version 43", make_tiff(true, strips, rgb_fields(4, 4, 4, 1), 43), broken},
        {"no entries", no_entries, "Keine TIF IFD-Einträge !"},
        {"directory outside the file", ifd_outside, broken},
        {"entries outside the file", entries_outside, broken},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), broken},
        {"cut in the strip", std::vector<uint8_t>(good.begin(), good.begin() + 30), broken},
    };
    for (const Damage& d : damages) {
        std::string path = scratch_file("damaged.tif");
        write_file_bytes(path, d.file);
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0) << d.what;
        EXPECT_STREQ(img_error_text(), d.message) << d.what;
        std::remove(path.c_str());
    }

    // A RowsPerStrip beyond the height (the usual "all rows") reads.
    std::vector<Field> fields = rgb_fields(4, 4, 4, 1);
    // Rounding up the number of strips in 32 bits would wrap with this value: 4 + 0xFFFFFFFF - 1
    // comes out as 2, and the division then gives no strip at all.
    set_field(&fields, {278, LONG, {0xFFFFFFFF}});
    std::string path = scratch_file("allrows.tif");
    write_file_bytes(path, make_tiff(true, strips, fields));
    RgbPicture back;
    ASSERT_TRUE(read_picture(path, &back)) << img_error_text();
    EXPECT_EQ(back.r, p.r);
    std::remove(path.c_str());
}

// ---- Other programs ----------------------------------------------------------

TEST(TiffInterop, LibtiffAndImageMagickReadOurFile)
{
    std::string path = scratch_file("ours.tif");
    RgbPicture p = noise_picture(37, 1100);  // several strips of 3 rows
    // Stands before the skip, so writing is tested even where no other program is installed.
    ASSERT_TRUE(write_picture(path, 10, p));
    if (!tool_on_path("tiffinfo") && !tool_on_path("convert"))
        GTEST_SKIP() << "neither tiffinfo nor ImageMagick installed";
    if (tool_on_path("tiffinfo")) {
        std::string log = scratch_file("tiffinfo.txt");
        // With -D tiffinfo also reads and unpacks the image data, so damaged strips show up and
        // not only a damaged directory. Its error output goes into the same log.
        int rc = std::system(("tiffinfo -D '" + path + "' >'" + log + "' 2>&1").c_str());
        std::vector<uint8_t> text = read_file_bytes(log);
        std::string out(text.begin(), text.end());
        EXPECT_EQ(rc, 0) << out;
        // A warning counts as a failure too, even when the exit code is 0.
        EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        EXPECT_NE(out.find("Image Width: 1100 Image Length: 37"), std::string::npos) << out;
        EXPECT_NE(out.find("PackBits"), std::string::npos) << out;
        std::remove(log.c_str());
    }
    if (tool_on_path("convert")) {
        std::string ppm = scratch_file("fromtiff.ppm");
        std::string log = scratch_file("convert.txt");
        ASSERT_EQ(std::system(("convert '" + path + "' -depth 8 '" + ppm + "' 2>'" + log + "'").c_str()), 0);
        // convert may complain and still succeed, so its error output has to be empty as well.
        std::vector<uint8_t> complaints = read_file_bytes(log);
        EXPECT_TRUE(complaints.empty()) << std::string(complaints.begin(), complaints.end());
        std::remove(log.c_str());
        RgbPicture back;
        ASSERT_TRUE(read_ppm(ppm, &back));
        EXPECT_EQ(back.width, 1100);
        EXPECT_EQ(back.r, p.r);
        EXPECT_EQ(back.g, p.g);
        EXPECT_EQ(back.b, p.b);
        std::remove(ppm.c_str());
    }
    std::remove(path.c_str());
}

TEST(TiffInterop, WeReadImageMagickFiles)
{
    if (!tool_on_path("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    RgbPicture p = noise_picture(23, 71);
    std::string ppm = scratch_file("source.ppm");
    write_ppm(ppm, p);
    for (const char* endian : {"lsb", "msb"}) {
        for (const char* compress : {"None", "RLE"}) {  // RLE: ImageMagick's name of PackBits
            std::string tif = scratch_file(std::string(endian) + compress + ".tif");
            // TrueColor asks for three full samples per pixel instead of a palette or grey
            // picture, the layout the reader is tested on here.
            std::string cmd = "convert '" + ppm + "' -type TrueColor -depth 8 -define tiff:endian=" + endian +
                              " -compress " + compress + " '" + tif + "' 2>/dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            std::vector<uint8_t> f = read_file_bytes(tif);
            ASSERT_GE(f.size(), 2u);
            // Confirms that convert followed the requested byte order; otherwise both rounds could
            // test the same one unnoticed.
            EXPECT_EQ(f[0], std::string(endian) == "lsb" ? 'I' : 'M');
            RgbPicture back;
            ASSERT_TRUE(read_picture(tif, &back)) << endian << " " << compress << ": " << img_error_text();
            EXPECT_EQ(back.r, p.r) << endian << " " << compress;
            EXPECT_EQ(back.g, p.g) << endian << " " << compress;
            EXPECT_EQ(back.b, p.b) << endian << " " << compress;
            std::remove(tif.c_str());
        }
    }
    std::remove(ppm.c_str());
}
