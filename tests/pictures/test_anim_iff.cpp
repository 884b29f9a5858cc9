// IFF ANIM: the byte-vertical delta, the writer and the frame-by-frame reader.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture for each test, so message starts as an empty string every time
// and no text from one test can satisfy a comparison in the next.
struct AnimIff : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    char message[ANIM_MESSAGE_SIZE] = {};
};

// The delta of one plane of a 16-pixel-wide, one-plane frame whose column 0
// changes as given (old all zero).
Bytes column_delta(const Bytes& new_column)
{
    // The column has one byte per row, so its length sets the height. A row of 16 pixels takes two
    // bytes in a plane, hence new_column[y] goes to byte y * 2 and the odd bytes, column 1, stay
    // equal in both buffers.
    const int h = int(new_column.size());
    AnimFrameBuffer* o = anim_buffer_new(ANIM_BUFFER_PLANAR, h, 16, 1);
    AnimFrameBuffer* n = anim_buffer_new(ANIM_BUFFER_PLANAR, h, 16, 1);
    for (int y = 0; y < h; y++)
        n->planes[0][size_t(y) * 2] = new_column[size_t(y)];
    AnimFrameRecord r{};
    // EXPECT is used here because ASSERT leaves the function with a plain return, which does not
    // compile in a function that returns Bytes.
    EXPECT_TRUE(anim_plane_delta_make(&r, o, n));
    Bytes d(r.plane_data[0], r.plane_data[0] + r.plane_bytes[0]);
    // The delta restores the new frame.
    EXPECT_TRUE(anim_plane_delta_apply(o, 0, r.plane_data[0], r.plane_bytes[0]));
    // The delta was applied to o in place, so o must now equal n in both columns. The delta has to
    // be made before this, while o still holds the old frame.
    EXPECT_EQ(0, std::memcmp(o->planes[0], n->planes[0], size_t(h) * 2));
    std::free(r.plane_data[0]);
    anim_buffer_free(o);
    anim_buffer_free(n);
    // The ops of column 0 come first, then those of column 1. An unchanged column is the single op
    // count 0, so dropping the last byte leaves just the bytes of column 0.
    EXPECT_EQ(d.back(), 0);  // column 1 unchanged
    d.pop_back();
    return d;
}

// Makes a chunky picture, one byte per pixel, that depends on seed. The remainder keeps each value
// below colours: for seed 1 and 16 colours, pixel x = 7, y = 2 is 3 + 2 + 14 % 3 = 7.
Bytes frame_of(int h, int w, int seed, int colours)
{
    Bytes f(size_t(h) * w);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            f[size_t(y) * w + x] = uint8_t(((x / 5) * 3 + y * seed + (x * y) % (seed + 2)) % colours);
    return f;
}

uint32_t be32(const Bytes& d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

// Searches byte by byte for the four tag letters and does not walk the chunks. Writing the bound
// as i + 4 <= size keeps it from wrapping around when d is shorter than four bytes; a missing tag
// gives npos.
size_t find(const Bytes& d, const char* tag, size_t from = 0)
{
    for (size_t i = from; i + 4 <= d.size(); i++)
        if (std::memcmp(&d[i], tag, 4) == 0)
            return i;
    return std::string::npos;
}

}  // namespace

// A coded column is an op count followed by its ops. A byte from 1 to 127 skips that many rows,
// 128 + n is a uniq with n literal bytes after it, and 0 is a run, followed by its length and its
// value. Unchanged rows at the end of a column need no op.
TEST_F(AnimIff, ColumnCoding)
{
    // Last two rows changed: a skip of height - 2, then a uniq of two.
    Bytes c(20, 0);
    // Gives two ops: skip 18 rows, then 130 = 128 + 2 with the bytes 1 and 2.
    c[18] = 1, c[19] = 2;
    EXPECT_EQ(column_delta(c), (Bytes{2, 18, 130, 1, 2}));
    // Four equal bytes are a run, three stay in the uniq.
    EXPECT_EQ(column_delta({7, 7, 7, 7, 0, 0}), (Bytes{1, 0, 4, 7}));
    EXPECT_EQ(column_delta({7, 7, 7, 1, 0, 0}), (Bytes{1, 132, 7, 7, 7, 1}));
    // 300 changed rows without runs: uniqs of 127, 127 and 46.
    Bytes many(300);
    // The values 1, 2, 3 repeat: none is zero, so every row differs from the old frame, and no two
    // neighbours are equal, so no run can form.
    for (size_t i = 0; i < many.size(); i++)
        many[i] = uint8_t(1 + i % 3);
    const Bytes d = column_delta(many);
    ASSERT_EQ(d.size(), 1u + 3 + 300);
    EXPECT_EQ(d[0], 3);
    // Each full uniq takes 1 + 127 = 128 bytes, so behind the count byte the ops stand at 1, 129
    // and 257.
    EXPECT_EQ(d[1], 128 + 127);
    EXPECT_EQ(d[1 + 128], 128 + 127);
    EXPECT_EQ(d[1 + 256], 128 + 46);
    // A column of alternating changed and unchanged pairs needs more than
    // 255 ops: it is coded with uniqs only.
    Bytes alt(1200, 0);
    // There are 300 changed pairs, each needing a uniq and nearly all a skip as well, which is far
    // more than the one-byte op count can hold.
    for (size_t i = 0; i < alt.size(); i += 4)
        alt[i] = 5, alt[i + 1] = 6;
    const Bytes u = column_delta(alt);
    // The uniqs cover unchanged rows too: 9 * 127 = 1143 rows leave 57 for a tenth, and the size
    // is the count, ten op bytes and all 1200 rows.
    EXPECT_EQ(u[0], 10);  // 1200 rows in uniqs of at most 127
    EXPECT_EQ(u.size(), 1u + 10 + 1200);
}

TEST_F(AnimIff, FileLayout)
{
    // Width 100 is written as 96; 16 colours give 4 planes.
    const int h = 6, w = 100;
    Animation* a = anim_new(h, w, ANIM_TYPE_ANIM5, 16);
    Bytes pal(48);
    for (int i = 0; i < 48; i++)
        pal[size_t(i)] = uint8_t(i * 5);
    ASSERT_TRUE(anim_add_colour_map(a, 16, pal.data()));
    for (int i = 0; i < 3; i++) {
        const Bytes f = frame_of(h, w, i + 1, 16);
        ASSERT_TRUE(anim_add_frame(a, f.data(), 5 * i, message)) << message;
    }
    const std::string path = scratch_file("a.anim");
    long size = 0;
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, &size)) << message;
    anim_free(a, 0, message);
    const Bytes d = read_file_bytes(path);
    ASSERT_EQ(long(d.size()), size);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{'F', 'O', 'R', 'M'}));
    EXPECT_EQ(be32(d, 4), d.size() - 8);
    // Offsets from a tag include its four letters and the four size bytes, so + 8 is the first
    // byte of the chunk's data.
    const size_t bmhd = find(d, "BMHD");
    EXPECT_EQ(be16(d, bmhd + 8), 96u);
    EXPECT_EQ(be16(d, bmhd + 10), 6u);
    EXPECT_EQ(d[bmhd + 16], 4);
    EXPECT_EQ(d[bmhd + 18], 1);
    EXPECT_EQ(d[bmhd + 23], 11);
    // CAMG carries the Amiga display mode; this animation of plain palette indices is written
    // without one.
    EXPECT_EQ(find(d, "CAMG"), std::string::npos);
    const size_t anhd = find(d, "ANHD");
    ASSERT_NE(anhd, std::string::npos);
    EXPECT_EQ(d[anhd + 8], 5);
    // The frames were added at times 0, 5 and 10, so the step to the next frame is 5.
    EXPECT_EQ(be32(d, anhd + 8 + 14), 5u);
    const size_t dlta = find(d, "DLTA");
    // The DLTA data opens with sixteen 32-bit offsets, counted from the start of that data. The
    // table takes 64 bytes, so the first plane's ops start at 64.
    uint32_t offset = 64;
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(be32(d, dlta + 8 + size_t(p) * 4), offset);
        offset = be32(d, dlta + 8 + size_t(p) * 4 + 4) ? be32(d, dlta + 8 + size_t(p) * 4 + 4) : offset;
    }
    // Sixteen colours use four planes; the table entries of the other twelve stay zero.
    for (int p = 4; p < 16; p++)
        EXPECT_EQ(be32(d, dlta + 8 + size_t(p) * 4), 0u);
    std::remove(path.c_str());
}

TEST_F(AnimIff, WrittenFramesReadBackThroughTwoBuffers)
{
    // Six frames: each later frame read back is coded against the frame two
    // before it, so every frame must come out as it went in.
    for (AnimType type : {ANIM_TYPE_ANIM5, ANIM_TYPE_ANIM5_HAM, ANIM_TYPE_ANIM5_HAM8}) {
        // The palette size is not the pixel range for HAM: two control bits stand above the colour
        // bits, so with 16 palette entries a pixel can still be as high as 63.
        const int h = 11, w = 48, colours = type == ANIM_TYPE_ANIM5 ? 32 : type == ANIM_TYPE_ANIM5_HAM ? 16 : 64;
        Animation* a = anim_new(h, w, type, colours);
        Bytes pal(size_t(colours) * 3, 9);
        ASSERT_TRUE(anim_add_colour_map(a, colours, pal.data()));
        std::vector<Bytes> frames;
        for (int i = 0; i < 6; i++) {
            frames.push_back(frame_of(h, w, i + 1, type == ANIM_TYPE_ANIM5 ? 32 : 64));
            ASSERT_TRUE(anim_add_frame(a, frames.back().data(), i, message)) << message;
        }
        // In memory: seeking replays the previous-frame deltas.
        int error = 0;
        Bytes pixels(size_t(h) * w), palette(size_t(colours) * 3);
        // The order goes forward, back to the first frame and forward again, so a seek must also
        // work when the work frame is already past its target.
        for (int t : {3, 0, 5}) {
            ASSERT_TRUE(anim_seek_frame(a, t, &error));
            anim_chunky_from_planar(a->work_frame, pixels.data(), w);
            EXPECT_EQ(pixels, frames[size_t(t)]) << t;
        }
        const std::string path = scratch_file("b.anim");
        ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr)) << message;
        anim_free(a, 0, message);
        int sh, sw, sc, st;
        // The stream calls take no handle, so the open file is state inside the reader; it is
        // closed below before the next type opens its own.
        ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message)) << message;
        EXPECT_EQ(st, type);
        EXPECT_EQ(sc, colours);
        for (int i = 0; i < 6; i++) {
            ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), i) << message;
            EXPECT_EQ(pixels, frames[size_t(i)]) << type << " frame " << i;
            EXPECT_EQ(palette, pal);
        }
        // After the last frame the result is -1, the same value that a damaged frame gives.
        EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
        anim_stream_close();
        int pw, ph, pc, pf, pt;
        ASSERT_TRUE(anim_probe_file(path.c_str(), &pw, &ph, &pc, &pf, &pt, message));
        EXPECT_EQ(pw, w);
        // The probe does not report the six frames of this file, so a caller cannot size anything
        // by this result.
        EXPECT_EQ(pf, -1);
        EXPECT_EQ(pt, 2);
        std::remove(path.c_str());
    }
}

TEST_F(AnimIff, DamagedFilesAreRefused)
{
    const std::string path = scratch_file("c.anim");
    Animation* a = anim_new(4, 16, ANIM_TYPE_ANIM5, 4);
    Bytes pal(12, 1);
    ASSERT_TRUE(anim_add_colour_map(a, 4, pal.data()));
    const Bytes f0 = frame_of(4, 16, 1, 4), f1 = frame_of(4, 16, 2, 4);
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 0, message));
    ASSERT_TRUE(anim_add_frame(a, f1.data(), 1, message));
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr));
    anim_free(a, 0, message);
    const Bytes good = read_file_bytes(path);
    int sh, sw, sc, st;
    Bytes px(64), pl(12);

    Bytes no_cmap = good;
    // The new tag has the same length, so all sizes and positions still hold and the colour map is
    // simply absent. The open itself must fail, which is why no close follows.
    std::memcpy(&no_cmap[find(good, "CMAP")], "XMAP", 4);
    write_file_bytes(path, no_cmap);
    EXPECT_FALSE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message));
    EXPECT_EQ(std::string(message), "CMAP-Chunk fehlt : " + path);

    // A DLTA cut short: the frame fails, nothing is read past the data.
    Bytes cut(good.begin(), good.end() - 3);
    // The file ends with the second frame's DLTA, so the first frame is whole and must still be
    // delivered before the error.
    write_file_bytes(path, cut);
    ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message));
    EXPECT_EQ(anim_stream_next(px.data(), pl.data(), message), 0);
    EXPECT_EQ(anim_stream_next(px.data(), pl.data(), message), -1);
    EXPECT_STREQ(message, "Fehler im Anim-File");
    anim_stream_close();

    // Ops that run past the plane data stop at its end.
    Bytes bad = good;
    const size_t dlta = find(good, "DLTA");
    // The offset table is left intact, so the planes are still found. Their data now claims 0x85 =
    // 133 ops per column, and each op is a uniq of five rows where the frame has four.
    for (size_t i = dlta + 8 + 64; i < good.size(); i++)
        bad[i] = 0x85;
    write_file_bytes(path, bad);
    ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message));
    EXPECT_EQ(anim_stream_next(px.data(), pl.data(), message), 0);
    EXPECT_EQ(anim_stream_next(px.data(), pl.data(), message), -1);
    anim_stream_close();
    std::remove(path.c_str());
}

// The first frame's BODY has the size of its data, its pad byte follows;
// an ANIM whose BODY size counts the pad byte (as other writers do) streams
// the same frames, and so does one whose BODY holds bytes after the rows.
TEST_F(AnimIff, BodyWithItsPadByteCountedOrNot)
{
    const std::string path = scratch_file("pad.anim");
    const int h = 3, w = 16;
    Bytes good;
    std::vector<Bytes> frames;
    size_t body = 0;
    // Tries seeds until the packed first frame has an odd BODY size, since only then is there a
    // pad byte. On the first pass body is 0, which keeps be32 from reading the empty vector.
    for (int seed = 1; seed < 40 && !(body && (be32(good, body + 4) & 1)); seed++) {
        Animation* a = anim_new(h, w, ANIM_TYPE_ANIM5, 16);
        Bytes pal(48, 5);
        ASSERT_TRUE(anim_add_colour_map(a, 16, pal.data()));
        // Only the pictures of the last seed tried may remain, as they are compared with the file
        // that is kept.
        frames.clear();
        for (int i = 0; i < 3; i++) {
            frames.push_back(frame_of(h, w, seed + 7 * i, 16));
            ASSERT_TRUE(anim_add_frame(a, frames.back().data(), i, message)) << message;
        }
        ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr)) << message;
        anim_free(a, 0, message);
        good = read_file_bytes(path);
        body = find(good, "BODY");
    }
    const uint32_t size = be32(good, body + 4);
    ASSERT_EQ(size & 1, 1u) << "no frame with an odd body";
    EXPECT_EQ(good[body + 8 + size], 0);
    EXPECT_EQ(std::memcmp(&good[body + 8 + size + 1], "FORM", 4), 0);

    // Puts more filler bytes between the rows and the pad byte, then writes n big-endian as the
    // BODY size. The sizes of the enclosing FORMs are not touched.
    auto with_size = [&](uint32_t n, size_t more) {
        Bytes d = good;
        d.insert(d.begin() + long(body + 8 + size), more, 0x5A);
        for (int i = 0; i < 4; i++)
            d[body + 4 + size_t(i)] = uint8_t(n >> (24 - 8 * i));
        return d;
    };
    // For a body of 31 bytes the sizes are 31 with a pad byte after it, 32 with that byte counted
    // and none after it, and 33 with two filler bytes and again a pad byte after it.
    const std::pair<const char*, Bytes> files[] = {{"as written", good},
                                                   {"pad byte counted", with_size(size + 1, 0)},
                                                   {"bytes after the rows", with_size(size + 2, 2)}};
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        write_file_bytes(path, bytes);
        int sh, sw, sc, st;
        ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message)) << message;
        Bytes pixels(size_t(h) * w), palette(48);
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), i) << message;
            EXPECT_EQ(pixels, frames[size_t(i)]) << "frame " << i;
        }
        anim_stream_close();
    }
    std::remove(path.c_str());
}
