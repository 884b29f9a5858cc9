// FLC files: the DELTA_FLC coder, the writer and the whole-file reader.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// The list pool has to be set up before a test creates an animation.
struct AnimFlc : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    char message[ANIM_MESSAGE_SIZE] = {};
};

// Owns an old and a new frame of the same size. The tests rely on fresh buffers being equal, so
// only pixels set afterwards count as changes.
struct Pair {
    AnimFrameBuffer* o;
    AnimFrameBuffer* n;
    Pair(int h, int w)
        : o(anim_buffer_new(ANIM_BUFFER_CHUNKY, h, w, 0)), n(anim_buffer_new(ANIM_BUFFER_CHUNKY, h, w, 0))
    {}
    ~Pair()
    {
        anim_buffer_free(o);
        anim_buffer_free(n);
    }
    // The delta words; applying them to the old frame gives the new one.
    Words delta()
    {
        // The encoder returns an allocated array that the caller frees. Applying the delta
        // overwrites the old frame, so after one call o equals n and a second call would find no
        // changes.
        int32_t count = 0;
        uint16_t* w = anim_flc_delta_encode(o, n, &count);
        Words out(w, w + count);
        Bytes le;
        // The decoder takes bytes as they stand in the file, low byte first, so the words are
        // split that way.
        for (uint16_t v : out)
            le.push_back(uint8_t(v)), le.push_back(uint8_t(v >> 8));
        EXPECT_TRUE(anim_flc_delta_apply(o, le.data(), long(le.size())));
        EXPECT_EQ(0, std::memcmp(o->data, n->data, size_t(o->height) * o->width));
        std::free(w);
        return out;
    }
};

// Makes repeatable frames with both runs and single changes: seven neighbours share a base value
// and the last term disturbs it. For x = 15, y = 2, seed = 1 the pixel is 2 + 2 + 30 % 5 = 4.
Bytes frame_of(int h, int w, int seed)
{
    Bytes f(size_t(h) * w);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            f[size_t(y) * w + x] = uint8_t((x / 7 + y * seed + (x * y * seed) % 5) % 256);
    return f;
}

}  // namespace

TEST_F(AnimFlc, DeltaWords)
{
    {
        Pair p(200, 320);
        // The first word counts the changed lines, here none; the negative word skips all 200
        // lines.
        EXPECT_EQ(p.delta(), (Words{0, uint16_t(-200)}));
    }
    {
        // One pixel pair at word 10 of line 3.
        Pair p(5, 40);
        p.n->data[3 * 40 + 20] = 1;
        p.n->data[3 * 40 + 21] = 2;
        EXPECT_EQ(p.delta(), (Words{1, uint16_t(-3), 1, 20 | 1 << 8, 0x0201, uint16_t(-1)}));
    }
    {
        // 200 equal changed words: a run of 127, then one of 73.
        Pair p(1, 400);
        std::memset(p.n->data, 9, 400);
        // One line with two packets. A negative count in the high byte repeats the single word
        // after it, and 127 + 73 makes the 200 words.
        EXPECT_EQ(p.delta(),
                  (Words{1, 2, uint16_t(0 | uint8_t(-127) << 8), 0x0909, uint16_t(0 | uint8_t(-73) << 8), 0x0909}));
    }
    {
        // 130 equal words before a change: the first packet skips 254 pixels.
        Pair p(1, 300);
        p.n->data[260] = 4;
        const Words d = p.delta();
        ASSERT_GE(d.size(), 4u);
        EXPECT_EQ(d[1], 2);
        // The skip is one byte and stays even, because changes are coded in pixel pairs. So 254 is
        // the largest step, and the second packet skips the 6 pixels left before 260.
        EXPECT_EQ(d[2] & 0xFF, 254);
    }
    {
        // Random changes round-trip.
        Pair p(17, 64);
        const Bytes a = frame_of(17, 64, 1), b = frame_of(17, 64, 2);
        std::memcpy(p.o->data, a.data(), a.size());
        std::memcpy(p.n->data, b.data(), b.size());
        p.delta();
    }
}

TEST_F(AnimFlc, LayoutAndReadingBack)
{
    const int h = 200, w = 320;
    Animation* a = anim_new(h, w, ANIM_TYPE_FLC, 256);
    Bytes pal(768);
    // Three bytes per entry, so entry i is the grey of level i: bytes 30 to 32 all hold 10.
    for (int i = 0; i < 768; i++)
        pal[size_t(i)] = uint8_t(i / 3);
    ASSERT_TRUE(anim_add_colour_map(a, 256, pal.data()));
    std::vector<Bytes> frames;
    for (int i = 0; i < 3; i++) {
        // The seeds are 1, 1 and 3, which makes frames 0 and 1 identical and frame 2 different.
        frames.push_back(frame_of(h, w, i == 1 ? 1 : i + 1));
        ASSERT_TRUE(anim_add_frame(a, frames.back().data(), i, message)) << message;
    }
    const std::string path = scratch_file("a.flc");
    long size = 0;
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, &size)) << message;
    anim_free(a, 0, message);
    const Bytes d = read_file_bytes(path);
    ASSERT_EQ(long(d.size()), size);
    EXPECT_EQ(le32(d, 0), d.size());
    EXPECT_EQ(le16(d, 4), 0xAF12u);
    EXPECT_EQ(le16(d, 6), 3u);
    EXPECT_EQ(le16(d, 8), 320u);
    EXPECT_EQ(le16(d, 12), 8u);
    EXPECT_EQ(le32(d, 16), 40u);
    EXPECT_EQ(std::string(d.begin() + 26, d.begin() + 30), "QVL3");
    EXPECT_EQ(le32(d, 80), 128u);
    // The first frame is its 16-byte header, the palette chunk of 778 and the picture chunk of
    // 64006 bytes. The latter is a 6-byte chunk header plus 200 * 320 raw pixels.
    EXPECT_EQ(le32(d, 128), 64800u);
    EXPECT_EQ(le16(d, 132), 0xF1FAu);
    // 6 bytes of chunk header, 4 bytes of packet data and 768 bytes of colours.
    EXPECT_EQ(le32(d, 144), 778u);
    EXPECT_EQ(le32(d, 144 + 778), 64006u);
    // Frame 1 equals frame 0: a delta frame of the words 0 and -200.
    const size_t f1 = 128 + 64800;
    // 16 bytes of frame header, 6 of chunk header and the two delta words. This leaves no room for
    // a palette chunk, so an unchanged palette is not written again.
    EXPECT_EQ(le32(d, f1), 4u + 22);
    EXPECT_EQ(le16(d, f1 + 16 + 6), 0u);
    EXPECT_EQ(le16(d, f1 + 16 + 8), uint16_t(-200));

    Animation* b = anim_read_file(path.c_str(), nullptr, message);
    ASSERT_NE(b, nullptr) << message;
    EXPECT_EQ(b->frame_count, 3);
    EXPECT_EQ(b->type, ANIM_TYPE_FLC);
    int error = 0;
    // Jumps ahead, back to the start and on by one. Frames stored as deltas must come out right
    // whatever frame was sought before.
    for (int t : {2, 0, 1}) {
        ASSERT_TRUE(anim_seek_frame(b, t, &error));
        EXPECT_EQ(Bytes(b->work_frame->data, b->work_frame->data + h * w), frames[size_t(t)]) << t;
    }
    anim_free(b, 0, message);

    int sh, sw, sc, st;
    ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message)) << message;
    EXPECT_EQ(st, 6);
    EXPECT_EQ(sc, 256);
    Bytes pixels(size_t(h) * w), palette(768);
    for (int i = 0; i < 3; i++) {
        // Returns the index of the frame it delivered, and -1 after the last one. The palette has
        // to be there for frame 1 as well, which brings none of its own.
        ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), i) << message;
        EXPECT_EQ(pixels, frames[size_t(i)]);
        EXPECT_EQ(palette, pal);
    }
    EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
    anim_stream_close();

    int pw, ph, pc, pf, pt;
    ASSERT_TRUE(anim_probe_file(path.c_str(), &pw, &ph, &pc, &pf, &pt, message));
    EXPECT_EQ(pw, 320);
    EXPECT_EQ(pf, 3);
    EXPECT_EQ(pt, 6);
    EXPECT_EQ(pc, 256);

    Bytes bad = d;
    bad[4] = 0x11;
    write_file_bytes(path, bad);
    EXPECT_FALSE(anim_probe_file(path.c_str(), &pw, &ph, &pc, &pf, &pt, message));
    EXPECT_STREQ(message, "Kein FLC-File");
    // A chunk size below 6 would never move on.
    bad = d;
    // Offset 144 is the first chunk of frame 0: 128 for the file header and 16 for the frame
    // header. Its size 778 is 0x030A, so setting the two low bytes makes it 3.
    bad[144] = 3, bad[145] = 0;
    write_file_bytes(path, bad);
    EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
    EXPECT_EQ(std::string(message), "Fehler in Anim-Datei : " + path);
    // Packets running past the line and the data stop there.
    bad = d;
    // Overwrites the delta words of frame 1 and everything after them, the header of frame 2
    // included. Either outcome of the read is accepted; what counts is that it returns.
    for (size_t i = f1 + 16 + 6; i < bad.size(); i++)
        bad[i] = 0x7F;
    write_file_bytes(path, bad);
    Animation* c = anim_read_file(path.c_str(), nullptr, message);
    if (c)
        anim_free(c, 0, message);
    std::remove(path.c_str());
}

TEST_F(AnimFlc, ManyFramesGrowTheMapWhenRead)
{
    const int h = 4, w = 8;
    Animation* a = anim_new(h, w, ANIM_TYPE_FLC, 256);
    Bytes pal(768, 3);
    ASSERT_TRUE(anim_add_colour_map(a, 256, pal.data()));
    for (int i = 0; i < 130; i++) {
        const Bytes f = frame_of(h, w, i);
        ASSERT_TRUE(anim_add_frame(a, f.data(), i, message));
    }
    const std::string path = scratch_file("b.flc");
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr)) << message;
    anim_free(a, 0, message);
    Animation* b = anim_read_file(path.c_str(), nullptr, message);
    ASSERT_NE(b, nullptr) << message;
    EXPECT_EQ(b->frame_count, 130);
    // The map has one entry per frame, so it has to grow along with them; the last entry shows
    // that the grown part is filled too.
    EXPECT_GE(b->frame_map_capacity, 130);
    EXPECT_EQ(b->frame_map[129], b->current_colour_map);
    int error = 0;
    ASSERT_TRUE(anim_seek_frame(b, 77, &error));
    // The frames were not kept, but frame_of gives the same pixels for the same seed, so frame 77
    // is simply made again.
    EXPECT_EQ(Bytes(b->work_frame->data, b->work_frame->data + h * w), frame_of(h, w, 77));
    anim_free(b, 0, message);
    std::remove(path.c_str());
}

namespace {

// Little-endian, as FLC files store their numbers: 0xF1FA becomes FA, F1.
void put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

// A frame of the given chunks (kind, body).
Bytes flc_frame(const std::vector<std::pair<int, Bytes>>& chunks)
{
    Bytes body;
    for (const auto& [kind, data] : chunks) {
        // The stored size includes the chunk's own 6-byte header, just as the frame size below
        // includes its 16 bytes.
        put32(body, uint32_t(6 + data.size()));
        put16(body, uint32_t(kind));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes f;
    put32(f, uint32_t(16 + body.size()));
    put16(f, 0xF1FA);
    put16(f, uint32_t(chunks.size()));
    // Only 8 bytes of the header are written so far; the other 8 are filled with zeros.
    f.resize(16);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

Bytes flc_file(int h, int w, const std::vector<Bytes>& frames)
{
    Bytes d(128);
    d[4] = 0x12, d[5] = 0xAF;
    // Count, width and height get only their low byte here, so each must stay below 256. The total
    // length below gets two bytes and must stay under 65536.
    d[6] = uint8_t(frames.size()), d[8] = uint8_t(w), d[10] = uint8_t(h);
    for (const Bytes& f : frames)
        d.insert(d.end(), f.begin(), f.end());
    d[0] = uint8_t(d.size()), d[1] = uint8_t(d.size() >> 8);
    return d;
}

}  // namespace

// A frame with two picture chunks (a full copy, then a delta on it) shows
// the picture both give, whether read whole and sought or streamed; a frame
// that fails after its picture chunk takes the record it made back.
TEST_F(AnimFlc, FrameWithTwoPictureChunksKeepsTheirPicture)
{
    const int h = 2, w = 8;
    const Bytes a = frame_of(h, w, 1), b = frame_of(h, w, 2), c = frame_of(h, w, 3);
    Pair p(h, w);
    std::memcpy(p.o->data, b.data(), b.size());
    std::memcpy(p.n->data, c.data(), c.size());
    Bytes delta;
    // The delta leads from b to c. Encoding it changes p.o but not b, which is still needed for
    // the full copy.
    for (uint16_t v : p.delta())
        put16(delta, v);
    const std::string path = scratch_file("c.flc");
    // Kind 16 is the raw copy and kind 7 the delta. The second frame first sets b and then turns
    // it into c, so b itself must never be shown.
    write_file_bytes(path, flc_file(h, w, {flc_frame({{16, a}}), flc_frame({{16, b}, {7, delta}})}));

    Animation* anim = anim_read_file(path.c_str(), nullptr, message);
    ASSERT_NE(anim, nullptr) << message;
    ASSERT_EQ(anim->frame_count, 2);
    int error = 0;
    // Frame 1 is sought both right after reading and again after going back to 0.
    for (int t : {1, 0, 1}) {
        ASSERT_TRUE(anim_seek_frame(anim, t, &error));
        EXPECT_EQ(Bytes(anim->work_frame->data, anim->work_frame->data + h * w), t ? c : a) << t;
    }
    anim_free(anim, 0, message);

    int sh, sw, sc, st;
    ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message)) << message;
    Bytes pixels(size_t(h) * w), palette(768);
    ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), 0) << message;
    ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), 1) << message;
    EXPECT_EQ(pixels, c);
    anim_stream_close();

    // The second frame's delta chunk cut to a size below its header.
    Bytes broken = flc_frame({{16, b}, {7, delta}});
    // Skips the frame header and the whole copy chunk to reach the low byte of the delta chunk's
    // size. The delta of so small a frame is under 256 bytes, so the size becomes exactly 3.
    broken[16 + 6 + b.size()] = 3;
    write_file_bytes(path, flc_file(h, w, {flc_frame({{16, a}}), broken}));
    // One bad chunk makes the whole read fail, although the first frame and the copy before the
    // bad chunk are in order.
    EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
    EXPECT_EQ(std::string(message), "Fehler in Anim-Datei : " + path);
    std::remove(path.c_str());
}
