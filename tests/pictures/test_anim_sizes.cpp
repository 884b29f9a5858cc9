// Sizes that animation files declare are held against the file before any
// memory is taken for them: a small file that declares a huge frame, or a
// frame or delta longer than the rest of the file, is refused at once.
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put_le16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void put_le32(Bytes& b, size_t at, uint32_t v) { put_le16(b, at, v & 0xFFFF), put_le16(b, at + 2, v >> 16); }
void add_be16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
void add_be32(Bytes& b, uint32_t v) { add_be16(b, v >> 16), add_be16(b, v & 0xFFFF); }
void add_tag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// An FLC header of w x h and one empty frame of the given size, padded.
Bytes flc(int w, int h, uint32_t frame_size, size_t total)
{
    Bytes b(128 + 16, 0);
    put_le32(b, 0, uint32_t(total));
    put_le16(b, 4, 0xAF12);
    put_le16(b, 6, 1);
    put_le16(b, 8, uint32_t(w));
    put_le16(b, 10, uint32_t(h));
    put_le32(b, 128, frame_size);
    put_le16(b, 132, 0xF1FA);
    b.resize(total, 0);
    return b;
}

// An IFF ANIM whose first ILBM declares w x h with 8 planes, padded.
Bytes iff_anim(int w, int h, size_t total)
{
    Bytes b;
    add_tag(b, "FORM"), add_be32(b, uint32_t(total - 8)), add_tag(b, "ANIM");
    add_tag(b, "FORM"), add_be32(b, uint32_t(total - 20)), add_tag(b, "ILBM");
    add_tag(b, "BMHD"), add_be32(b, 20);
    add_be16(b, uint32_t(w)), add_be16(b, uint32_t(h)), add_be32(b, 0);
    b.insert(b.end(), {8, 0, 0, 0});
    add_be16(b, 0), b.push_back(1), b.push_back(1), add_be16(b, uint32_t(w)), add_be16(b, uint32_t(h));
    add_tag(b, "CMAP"), add_be32(b, 12);
    b.insert(b.end(), 12, 7);
    add_tag(b, "BODY"), add_be32(b, uint32_t(total - b.size() - 4));
    b.resize(total, 0);
    return b;
}

// The suite's own stream: header of w x h, 4 colours, one record.
Bytes own_stream(int w, int h, size_t total)
{
    Bytes b;
    add_tag(b, "ANIM");
    add_be16(b, 1), add_be16(b, uint32_t(w)), add_be16(b, uint32_t(h)), add_be16(b, 4), add_be16(b, 1), add_be16(b, 1);
    b.resize(total, 0);
    return b;
}

struct AnimSizes : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    char message[ANIM_MESSAGE_SIZE] = {};
    const std::string path = scratch_file("sizes.anim");
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(AnimSizes, HugeDeclaredFramesAreRefusedBeforeAnyMemoryIsTaken)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool whole;  // the whole-file reader takes this format too
    } cases[] = {
        {"FLC of 65534 x 65535 in 256 bytes", flc(65534, 65535, 16, 256), true},
        {"FLC of 8192 x 16384 (beyond any frame)", flc(8192, 16384, 16, 1 << 20), true},
        {"IFF ANIM of 65535 x 65535 in 898 bytes", iff_anim(65535, 65535, 898), false},
        {"own stream of 65535 x 65535 in 256 bytes", own_stream(65535, 65535, 256), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_bytes(path, c.bytes);
        // Processor time, not the clock: a busy machine must not fail the test.
        const std::clock_t start = std::clock();
        if (c.whole) {
            EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
            EXPECT_EQ(std::string(message), "Falsches Dateiformat : " + path);
        }
        int h = 0, w = 0, colours = 0, type = 0;
        EXPECT_FALSE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message));
        EXPECT_EQ(std::string(message), "Falsches Dateiformat : " + path);
        anim_stream_close();
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(seconds, 1.0);
    }
    // A frame of a size the file can hold opens.
    write_file_bytes(path, flc(64, 48, 16, 256));
    int h = 0, w = 0, colours = 0, type = 0;
    EXPECT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    EXPECT_EQ(w * 1000 + h, 64 * 1000 + 48);
    anim_stream_close();
}

// A frame without lines or without columns is no animation, in every format.
TEST_F(AnimSizes, EmptyFramesAreRefused)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool whole;  // the whole-file reader takes this format too
    } cases[] = {
        {"FLC of 64 x 0", flc(64, 0, 16, 256), true},           {"FLC of 0 x 48", flc(0, 48, 16, 256), true},
        {"IFF ANIM of 64 x 0", iff_anim(64, 0, 898), false},    {"IFF ANIM of 0 x 48", iff_anim(0, 48, 898), false},
        {"own stream of 64 x 0", own_stream(64, 0, 256), true}, {"own stream of 0 x 48", own_stream(0, 48, 256), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_bytes(path, c.bytes);
        if (c.whole) {
            EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
        }
        int h = 0, w = 0, colours = 0, type = 0;
        EXPECT_FALSE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message));
        EXPECT_EQ(std::string(message), "Falsches Dateiformat : " + path);
        anim_stream_close();
    }
}

// A frame or a delta that declares more bytes than the rest of the file is
// refused before its buffer is taken.
TEST_F(AnimSizes, FrameAndDeltaLengthsBeyondTheFileAreRefused)
{
    int h = 0, w = 0, colours = 0, type = 0;
    Bytes px(64 * 48), pal(768);

    // An FLC frame header declaring 2 GB, its BRUN chunk nearly as much.
    Bytes big = flc(64, 48, 0x7FFFFFF0u, 256);
    put_le16(big, 134, 1);
    put_le32(big, 144, 0x7FFFFFE0u);
    put_le16(big, 148, 15);
    write_file_bytes(path, big);
    EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
    ASSERT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    EXPECT_EQ(anim_stream_next(px.data(), pal.data(), message), -1);
    anim_stream_close();

    // An IFF ANIM whose second frame's DLTA declares nearly 1 GB.
    Animation* a = anim_new(4, 16, ANIM_TYPE_ANIM5, 4);
    Bytes four(12, 1);
    ASSERT_TRUE(anim_add_colour_map(a, 4, four.data()));
    Bytes f0(64, 1), f1(64, 2);
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 0, message));
    ASSERT_TRUE(anim_add_frame(a, f1.data(), 1, message));
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr)) << message;
    anim_free(a, 0, message);
    Bytes iff = read_file_bytes(path);
    size_t dlta = 0;
    for (size_t i = 0; i + 4 <= iff.size(); i++)
        if (std::memcmp(&iff[i], "DLTA", 4) == 0)
            dlta = i;
    ASSERT_NE(dlta, 0u);
    iff[dlta + 4] = 0x3F, iff[dlta + 5] = 0xFF, iff[dlta + 6] = 0xFF, iff[dlta + 7] = 0xF0;
    write_file_bytes(path, iff);
    ASSERT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    EXPECT_EQ(anim_stream_next(px.data(), pal.data(), message), 0);
    EXPECT_EQ(anim_stream_next(px.data(), pal.data(), message), -1);
    EXPECT_STREQ(message, "Fehler im Anim-File");
    anim_stream_close();
}

// An FLC of frames frames of w x h, each of two DELTA_FLC chunks that
// change no line: 32 bytes a frame, whatever its size.
Bytes empty_frames(int w, int h, int frames)
{
    Bytes b = flc(w, h, 16, 128);
    put_le16(b, 6, uint32_t(frames));
    for (int i = 0; i < frames; i++) {
        const size_t at = b.size();
        b.resize(at + 32, 0);
        put_le32(b, at, 32);
        put_le16(b, at + 4, 0xF1FA);
        put_le16(b, at + 6, 2);
        for (size_t c = at + 16; c < at + 32; c += 8) {
            put_le32(b, c, 8);
            put_le16(b, c + 4, 7);
        }
    }
    put_le32(b, 0, uint32_t(b.size()));
    return b;
}

// A frame of several picture chunks keeps a record of each, holding the
// chunk's bytes: what a file read whole holds is bounded by its bytes, not by
// its frames times their size.
TEST_F(AnimSizes, RecordsOfAWholeAnimationHoldNoMoreThanItsBytes)
{
    const Bytes b = empty_frames(1024, 1024, 100);
    write_file_bytes(path, b);
    Animation* a = anim_read_file(path.c_str(), nullptr, message);
    ASSERT_NE(a, nullptr) << message;
    EXPECT_EQ(a->frame_count, 100);
    size_t held = 0;
    int records = 0;
    for (ListNode* n = a->records; n; n = n->next) {
        const auto* r = reinterpret_cast<const AnimFrameRecord*>(n->data);
        EXPECT_EQ(r->buffer, nullptr) << "frame " << r->frame;
        held += r->kind == ANIM_REC_FLC_DELTA ? size_t(r->total_bytes) : 0;
        records++;
    }
    EXPECT_EQ(records, 200);
    EXPECT_LE(held, b.size());
    int error = 0;
    for (int t : {99, 0, 50})
        EXPECT_TRUE(anim_seek_frame(a, t, &error)) << t;
    anim_free(a, 0, message);
}

// The stream delivers no more pixels than the file's bytes can describe
// (as many as a picture may have for them), or 2^30 when that is more:
// 16 KB of empty frames of 8192 x 8192 give 16 frames, not 508 copies of
// 64 MB.
TEST_F(AnimSizes, StreamedFramesAreBoundedByTheFilesBytes)
{
    const Bytes bomb = empty_frames(8192, 8192, 508);
    ASSERT_EQ(bomb.size(), 16384u);
    write_file_bytes(path, bomb);
    int h = 0, w = 0, colours = 0, type = 0;
    ASSERT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    Bytes pixels(size_t(w) * h), palette(768);
    for (int frame = 0; frame < 16; frame++)
        ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), frame) << message;
    EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
    EXPECT_STREQ(message, "Fehler im Anim-File");
    anim_stream_close();

    // Frames of an ordinary size go on to the end.
    write_file_bytes(path, empty_frames(64, 48, 508));
    ASSERT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    pixels.assign(size_t(w) * h, 0);
    int frames = 0;
    while (anim_stream_next(pixels.data(), palette.data(), message) == frames)
        frames++;
    EXPECT_EQ(frames, 508);
    anim_stream_close();
}

}  // namespace

namespace {

// A film of 640 x 480 as a paint program packs it: a black first frame as
// BRUN, then 999 frames that each change one pixel pair (a DELTA_FLC of one
// packet). changes gets, for frames 1 on, the pixel pair and its new word.
Bytes small_deltas(std::vector<std::pair<size_t, uint16_t>>* changes)
{
    const int w = 640, h = 480, frames = 1000;
    Bytes b = flc(w, h, 16, 128);
    put_le16(b, 6, frames);
    auto add_frame = [&](int kind, const Bytes& body) {
        const size_t at = b.size();
        b.resize(at + 22, 0);
        put_le32(b, at, uint32_t(22 + body.size()));
        put_le16(b, at + 4, 0xF1FA);
        put_le16(b, at + 6, 1);
        put_le32(b, at + 16, uint32_t(6 + body.size()));
        put_le16(b, at + 20, uint32_t(kind));
        b.insert(b.end(), body.begin(), body.end());
    };
    Bytes brun;
    for (int y = 0; y < h; y++) {
        brun.push_back(6);
        for (int n : {127, 127, 127, 127, 127, 5})
            brun.push_back(uint8_t(n)), brun.push_back(0);
    }
    add_frame(15, brun);
    for (int i = 1; i < frames; i++) {
        const int y = i * 37 % h, x = i * 7 % 128;
        const uint16_t value = uint16_t(i * 2654435761u >> 8);
        Bytes d(2);
        put_le16(d, 0, 1);
        if (y > 0)
            d.resize(4), put_le16(d, 2, uint16_t(-y));
        d.insert(d.end(), {1, 0, uint8_t(2 * x), 1, uint8_t(value), uint8_t(value >> 8)});
        add_frame(7, d);
        changes->push_back({size_t(y) * w + 2 * size_t(x), value});
    }
    put_le32(b, 0, uint32_t(b.size()));
    return b;
}

}  // namespace

// A long film of small deltas streams to its end, each frame as the deltas
// make it, however few bytes the file has for its pixels.
TEST_F(AnimSizes, LongFilmOfSmallDeltasStreamsWhole)
{
    std::vector<std::pair<size_t, uint16_t>> changes;
    const Bytes b = small_deltas(&changes);
    ASSERT_LT(b.size() * 4096, 1000u * 640 * 480) << "the file's bytes alone would not carry its frames";
    write_file_bytes(path, b);
    Bytes shown(640 * 480, 0);
    auto expect_frame = [&](const uint8_t* pixels, int frame) {
        if (frame > 0) {
            const auto [at, value] = changes[size_t(frame) - 1];
            shown[at] = uint8_t(value), shown[at + 1] = uint8_t(value >> 8);
        }
        return std::memcmp(pixels, shown.data(), shown.size()) == 0;
    };
    int h = 0, w = 0, colours = 0, type = 0;
    ASSERT_TRUE(anim_stream_open(path.c_str(), &h, &w, &colours, &type, message)) << message;
    Bytes pixels(size_t(w) * h), palette(768);
    int frames = 0;
    while (anim_stream_next(pixels.data(), palette.data(), message) == frames) {
        ASSERT_TRUE(expect_frame(pixels.data(), frames)) << "frame " << frames;
        frames++;
    }
    EXPECT_EQ(frames, 1000) << message;
    anim_stream_close();

    // Read whole, the last frame is the same.
    Animation* a = anim_read_file(path.c_str(), nullptr, message);
    ASSERT_NE(a, nullptr) << message;
    EXPECT_EQ(a->frame_count, 1000);
    int error = 0;
    ASSERT_TRUE(anim_seek_frame(a, 999, &error));
    EXPECT_EQ(std::memcmp(a->work_frame->data, shown.data(), shown.size()), 0);
    anim_free(a, 0, message);
}
