// The animation object and the suite's own animation stream.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a fresh object of this fixture, so the list pool is set up anew and the message
// buffer starts as zeros. The animation calls write the text of a refusal into that buffer, and
// the tests compare it word for word after the failing call.
struct AnimTest : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    char message[ANIM_MESSAGE_SIZE] = {};
};

// Builds n entries of three bytes each, red, green, blue. The shift touches red alone, so the
// first byte tells two maps apart: palette_of(16) starts with 0 and palette_of(16, 100) with 100.
// Red wraps at 256.
Bytes palette_of(int n, int shift = 0)
{
    Bytes p(size_t(n) * 3);
    for (int i = 0; i < n; i++)
        p[size_t(i) * 3] = uint8_t(i + shift), p[size_t(i) * 3 + 1] = uint8_t(255 - i), p[size_t(i) * 3 + 2] = 7;
    return p;
}

// The pixel is (x / 3 + y * seed) % 16, so values stay below 16 and neighbours come in threes. Row
// 0 is the same for every seed, which gives a delta something to skip; pixel x = 7, y = 2 with
// seed 3 is 2 + 6 = 8. Seeds that differ by 16 give the same picture.
Bytes frame_of(int h, int w, int seed)
{
    Bytes f(size_t(h) * w);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            f[size_t(y) * w + x] = uint8_t((x / 3 + y * seed) % 16);
    return f;
}

// The fields of the file are big-endian, high half first. The words inside a delta are
// little-endian and are compared as raw bytes instead.
uint32_t be32(const Bytes& d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

}  // namespace

TEST_F(AnimTest, TypesAndNames)
{
    AnimType types[5] = {};
    // The second argument limits how many entries are written, and the result is the number
    // written. The later call passes 10 for an array of five and relies on there being just five
    // types to list.
    EXPECT_EQ(anim_list_types(types, 3), 3);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[1], 2);
    EXPECT_EQ(types[2], 3);
    EXPECT_EQ(anim_list_types(types, 10), 5);
    EXPECT_EQ(types[4], 6);
    EXPECT_STREQ(anim_type_name(5), anim_type_name(1));
    EXPECT_STREQ(anim_type_name(6), "FLC");
    EXPECT_STREQ(anim_type_name(0), "Dummy");
}

TEST_F(AnimTest, FreeChecksTheTagAndNeedsAColourMap)
{
    // This object lives on the stack, so anim_free has to turn it away by its tag before releasing
    // anything.
    Animation fake{};
    std::memcpy(fake.tag, "XXXX", 4);
    EXPECT_EQ(anim_free(&fake, 0, message), 0);
    EXPECT_STREQ(message, "Dies ist keine Animation");

    Animation* a = anim_new(4, 8, ANIM_TYPE_QVL3, 16);
    ASSERT_NE(a, nullptr);
    const Bytes f = frame_of(4, 8, 1);
    // For this type a frame needs a colour map in force. The refusal leaves the animation whole,
    // and anim_free below still succeeds.
    EXPECT_EQ(anim_add_frame(a, f.data(), 0, message), 0);
    EXPECT_STREQ(message, "Zuerst Farbtabelle angeben");
    EXPECT_EQ(anim_free(a, 0, message), 1);
    EXPECT_EQ(anim_new(4, 8, ANIM_TYPE_QVL3, 257), nullptr);
    // Widths the deltas cannot code.
    EXPECT_EQ(anim_new(4, 10, ANIM_TYPE_QVL3, 4), nullptr);
    // A long word holds four pixels, so a width of 10 would leave half a word at the end of each
    // row. For FLC the refused width is an odd one.
    EXPECT_EQ(anim_new(4, 10, ANIM_TYPE_QVL3_5, 4), nullptr);
    EXPECT_EQ(anim_new(4, 9, ANIM_TYPE_FLC, 256), nullptr);
}

// A frame record of every kind is freed; records of no kind are refused.
TEST_F(AnimTest, RecordsOfEveryKindAreFreed)
{
    // The loop relies on the record kinds being consecutive numbers from ANIM_REC_LONG_DELTA to
    // ANIM_REC_FLC_BLACK. A kind added outside this range would not be covered.
    for (int kind = ANIM_REC_LONG_DELTA; kind <= ANIM_REC_FLC_BLACK; kind++) {
        AnimFrameRecord* r = anim_record_new(kind, 3);
        ASSERT_NE(r, nullptr) << kind;
        EXPECT_EQ(anim_record_free(r), 1) << kind;
    }
    for (int kind : {0, ANIM_REC_FLC_BLACK + 1}) {
        AnimFrameRecord* r = anim_record_new(kind, 3);
        ASSERT_NE(r, nullptr) << kind;
        EXPECT_EQ(anim_record_free(r), 0) << kind;
        // A refused record still belongs to the caller. Its kind is unknown to anim_record_free,
        // so the test releases the block itself.
        std::free(r);
    }
    EXPECT_EQ(anim_record_free(nullptr), 0);
}

TEST_F(AnimTest, FrameMapGrowsAndWireAnimationsHaveNone)
{
    Animation* a = anim_new(4, 8, ANIM_TYPE_QVL3, 16);
    ASSERT_NE(a, nullptr);
    const Bytes p = palette_of(16);
    ASSERT_TRUE(anim_add_colour_map(a, 16, p.data()));
    EXPECT_EQ(a->frame_map_capacity, 100);
    // The map has room for 100 frames, so the 101st, index 100, is the first that forces it to
    // grow.
    for (int i = 0; i < 101; i++) {
        const Bytes f = frame_of(4, 8, i);
        ASSERT_TRUE(anim_add_frame(a, f.data(), i, message)) << message;
    }
    EXPECT_EQ(a->frame_map_capacity, 200);
    // Entry 100 lies in the grown part and must name the colour map in force, just as the earlier
    // entries do.
    EXPECT_EQ(a->frame_map[100], a->current_colour_map);
    EXPECT_EQ(a->frame_count, 101);
    // The colour map is a record of its own: 101 frames and one map make 102.
    EXPECT_EQ(a->record_count, 102);
    anim_free(a, 0, message);

    // A wire animation is of type 2 with two colours from the start.
    Animation* w = anim_new_wire(4, 16, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frame_map, nullptr);
    EXPECT_EQ(w->type, 2);
    EXPECT_EQ(w->colour_count, 2);
    // Frames go in without a colour map and still without a frame map.
    for (int i = 0; i < 2; i++) {
        const Bytes f = frame_of(4, 16, i + 1);
        ASSERT_TRUE(anim_add_frame(w, f.data(), i, message)) << message;
    }
    EXPECT_EQ(w->frame_count, 2);
    EXPECT_EQ(w->frame_map, nullptr);
    anim_free(w, 0, message);
}

// The first colour map sets the number of colours of every map the stream
// writes; a later map of another size does not change it.
TEST_F(AnimTest, TheFirstColourMapSetsTheColourCount)
{
    Animation* a = anim_new(4, 8, ANIM_TYPE_QVL3, 16);
    ASSERT_NE(a, nullptr);
    // The second map has more entries and other reds, so a count taken from the latest map would
    // show as 8 instead of 4.
    const Bytes p4 = palette_of(4), p8 = palette_of(8, 50);
    ASSERT_TRUE(anim_add_colour_map(a, 4, p4.data()));
    EXPECT_EQ(a->colour_count, 4);
    const Bytes f = frame_of(4, 8, 1);
    ASSERT_TRUE(anim_add_frame(a, f.data(), 0, message)) << message;
    ASSERT_TRUE(anim_add_colour_map(a, 8, p8.data()));
    EXPECT_EQ(a->colour_count, 4);
    EXPECT_EQ(a->colour_map_count, 2);
    anim_free(a, 0, message);
}

TEST_F(AnimTest, StreamLayoutAndDeltaWords)
{
    // 8 x 8 pixels: two columns of long words. Frame 1 equal to frame 0,
    // frame 2 changes the last row of column 0 only.
    const int h = 8, w = 8;
    Animation* a = anim_new(h, w, ANIM_TYPE_QVL3, 4);
    const Bytes p = palette_of(4);
    ASSERT_TRUE(anim_add_colour_map(a, 4, p.data()));
    Bytes f0(size_t(h) * w, 1), f2 = f0;
    // This is row 7, second byte of the first long word, so the word changes from 1 1 1 1 to 1 3 1
    // 1 in file order.
    f2[size_t(h - 1) * w + 1] = 3;
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 10, message));
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 11, message));
    ASSERT_TRUE(anim_add_frame(a, f2.data(), 12, message));
    const std::string path = scratch_file("a.anim");
    long size = 0;
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, &size)) << message;
    const Bytes d = read_file_bytes(path);
    EXPECT_EQ(long(d.size()), size);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{'A', 'N', 'I', 'M'}));
    EXPECT_EQ(be16(d, 4), 1u);
    // Height and width are both 8 here, so these two checks do not tell which of the fields comes
    // first.
    EXPECT_EQ(be16(d, 6), 8u);
    EXPECT_EQ(be16(d, 8), 8u);
    EXPECT_EQ(be16(d, 10), 4u);
    EXPECT_EQ(be16(d, 12), 4u);  // colour map + three frames
    EXPECT_EQ(be16(d, 14), 3u);
    size_t at = 16;
    // The header takes 16 bytes and the records follow without gaps. Each record starts with six
    // bytes, a 16-bit kind and a 32-bit frame number. The map's data is 4 colours of 3 bytes,
    // hence the step of 6 + 12.
    EXPECT_EQ(be16(d, at), 2u);
    at += 6 + 12;
    // Kind 3 is the whole picture that opens the stream: the six bytes, the caller's 32-bit value
    // and then 64 pixels. Later frames are deltas against the one before.
    EXPECT_EQ(be16(d, at), 3u);
    EXPECT_EQ(be32(d, at + 6), 10u);
    at += 6 + 4 + 64;
    // The unchanged frame: one skip word per column, little-endian.
    EXPECT_EQ(be16(d, at), 1u);
    EXPECT_EQ(be32(d, at + 2), 1u);
    EXPECT_EQ(be32(d, at + 6), 11u);
    // A delta has its word count after the value, so its words begin 14 bytes into the record. Two
    // words of four bytes end this one at 22.
    EXPECT_EQ(be32(d, at + 10), 2u);
    // The top byte of a word is the op-code and the rest the count. Read little-endian, 0 0 0 4 is
    // 0x04000000, op-code 4, which passes over a whole column.
    EXPECT_EQ(Bytes(d.begin() + long(at) + 14, d.begin() + long(at) + 22), (Bytes{0, 0, 0, 4, 0, 0, 0, 4}));
    at += 22;
    // Last row changed: skip 7, literal of one word, then the skipped
    // column 1; one word reserved for the coded column.
    EXPECT_EQ(be32(d, at + 10), 5u);
    const Bytes words(d.begin() + long(at) + 14, d.end());
    // In order: 0x01000007 skips seven rows, 0x03000001 announces one literal word, 1 3 1 1 is
    // that word, 0x04000000 skips column 1, and the zero is the reserved word. That makes the five
    // words counted above.
    EXPECT_EQ(words, (Bytes{7, 0, 0, 1, 1, 0, 0, 3, 1, 3, 1, 1, 0, 0, 0, 4, 0, 0, 0, 0}));
    anim_free(a, 0, message);
    std::remove(path.c_str());
}

TEST_F(AnimTest, RunsAndLiteralsOfEqualWords)
{
    // One column of 12 rows: three equal new words stay in a literal, four
    // become a run.
    const int h = 12, w = 4;
    Animation* a = anim_new(h, w, ANIM_TYPE_QVL3, 4);
    const Bytes p = palette_of(4);
    ASSERT_TRUE(anim_add_colour_map(a, 4, p.data()));
    Bytes f0(size_t(h) * w, 0), f1(size_t(h) * w, 0);
    for (int y = 0; y < 3; y++)
        f1[size_t(y) * w] = 5;
    for (int y = 3; y < 7; y++)
        f1[size_t(y) * w] = 6;
    f1[size_t(7) * w] = 9;  // then four unchanged rows
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 0, message));
    ASSERT_TRUE(anim_add_frame(a, f1.data(), 1, message));
    // The last record is the second frame's delta. Its kind is asserted first because the words
    // are meaningful for that kind of record.
    auto* r = reinterpret_cast<AnimFrameRecord*>(list_last_data(a->records));
    ASSERT_EQ(r->kind, ANIM_REC_LONG_DELTA);
    const std::vector<uint32_t> words(r->words, r->words + r->word_count);
    // The counts add up to the 12 rows of the column: 3 literal, 4 in the run, 1 literal, 4
    // skipped. The run stores its value once, and the closing 0 is again the word reserved for a
    // coded column.
    EXPECT_EQ(words, (std::vector<uint32_t>{0x03000003, 5, 5, 5, 0x02000004, 6, 0x03000001, 9, 0x01000004, 0}));
    anim_free(a, 0, message);
}

TEST_F(AnimTest, WholeAndStreamedReadingGiveTheFrames)
{
    const int h = 9, w = 12;
    Animation* a = anim_new(h, w, ANIM_TYPE_QVL3, 16);
    Bytes p0 = palette_of(16), p1 = palette_of(16, 100);
    ASSERT_TRUE(anim_add_colour_map(a, 16, p0.data()));
    std::vector<Bytes> frames;
    for (int i = 0; i < 5; i++) {
        // The second map goes in before frame 3, so frames 0 to 2 belong to p0 and frames 3 and 4
        // to p1.
        if (i == 3) {
            ASSERT_TRUE(anim_add_colour_map(a, 16, p1.data()));
        }
        frames.push_back(frame_of(h, w, i + 1));
        const Bytes& f = frames.back();
        ASSERT_TRUE(anim_add_frame(a, f.data(), 100 + i, message));
    }
    const std::string path = scratch_file("b.anim");
    ASSERT_TRUE(anim_write_file(a, path.c_str(), message, nullptr));
    anim_free(a, 0, message);

    std::vector<long> positions;
    // The callback is a plain function pointer, so the lambda cannot capture. It reaches the
    // vector through this static pointer, which has to be set before the read.
    static std::vector<long>* seen;
    seen = &positions;
    Animation* b = anim_read_file(
        path.c_str(), [](long at) { seen->push_back(at); }, message);
    ASSERT_NE(b, nullptr) << message;
    EXPECT_EQ(b->frame_count, 5);
    // Five frames and two colour maps. The first position reported is 16, directly behind the
    // header.
    EXPECT_EQ(b->record_count, 7);
    EXPECT_EQ(positions.front(), 16);
    // After a whole read the work frame holds the last picture.
    EXPECT_EQ(Bytes(b->work_frame->data, b->work_frame->data + h * w), frames[4]);
    // Seeking backwards replays from the start; the colour map in force is
    // the last one up to the target.
    int error = 0;
    // The order mixes steps forward and back. Going from 4 to 0 must also bring back the first
    // colour map, and the first red shows which one is in force.
    for (int target : {1, 4, 0, 3, 2}) {
        ASSERT_TRUE(anim_seek_frame(b, target, &error));
        EXPECT_EQ(Bytes(b->work_frame->data, b->work_frame->data + h * w), frames[size_t(target)]) << target;
        EXPECT_EQ(b->current_value, 100 + target);
        EXPECT_EQ(b->current_colour_map->colours[0], target >= 3 ? 100 : 0) << target;
    }
    // Frames count from 0, so 5 is one past the end and gives error 2. The zeroed object below
    // carries no tag and gives error 3.
    EXPECT_FALSE(anim_seek_frame(b, 5, &error));
    EXPECT_EQ(error, 2);
    Animation bad{};
    EXPECT_FALSE(anim_seek_frame(&bad, 0, &error));
    EXPECT_EQ(error, 3);
    anim_free(b, 0, message);

    int sh = 0, sw = 0, sc = 0, st = 0;
    // The streaming calls take no handle: open, next and close work on state they share, in that
    // order. The palette buffer is 16 colours of 3 bytes.
    ASSERT_TRUE(anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message));
    EXPECT_EQ(sh, h);
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sc, 16);
    EXPECT_EQ(st, 1);
    Bytes pixels(size_t(h) * w), palette(48);
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), i) << message;
        EXPECT_EQ(pixels, frames[size_t(i)]);
        EXPECT_EQ(palette, i >= 3 ? p1 : p0);
    }
    // The end of the stream is reported like a read error, with -1 and a text, so a caller needs
    // the frame count to tell the two apart.
    EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
    EXPECT_STREQ(message, "Fehler im Anim-File");
    anim_stream_close();

    int pw, ph, pc, pf, pt;
    // The probe returns width before height, the other way round from anim_stream_open.
    ASSERT_TRUE(anim_probe_file(path.c_str(), &pw, &ph, &pc, &pf, &pt, message));
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_EQ(pf, 5);
    EXPECT_EQ(pt, 1);
    std::remove(path.c_str());
}

TEST_F(AnimTest, DamagedStreamsAreRefused)
{
    const int h = 4, w = 8;
    Animation* a = anim_new(h, w, ANIM_TYPE_QVL3_5, 4);
    const Bytes p = palette_of(4);
    ASSERT_TRUE(anim_add_colour_map(a, 4, p.data()));
    const Bytes f0 = frame_of(h, w, 1), f1 = frame_of(h, w, 2);
    ASSERT_TRUE(anim_add_frame(a, f0.data(), 0, message));
    ASSERT_TRUE(anim_add_frame(a, f1.data(), 1, message));
    const std::string five = scratch_file("five.anim");
    ASSERT_TRUE(anim_write_file(a, five.c_str(), message, nullptr));
    anim_free(a, 0, message);
    Bytes d = read_file_bytes(five);
    EXPECT_EQ(be16(d, 4), 5u);

    const std::string path = scratch_file("bad.anim");
    // Checks one damaged file through both readers. The whole read must give the exact text with
    // the path behind it, while for the streamed read just the beginning of the text is compared.
    auto expect_refused = [&](const Bytes& bytes, const char* whole, const char* streamed) {
        write_file_bytes(path, bytes);
        EXPECT_EQ(anim_read_file(path.c_str(), nullptr, message), nullptr);
        EXPECT_EQ(std::string(message), std::string(whole) + " : " + path);
        int sh, sw, sc, st;
        // Some damage shows at open and some only at a later record. Either way the message
        // compared below is from the call that failed last.
        if (anim_stream_open(path.c_str(), &sh, &sw, &sc, &st, message)) {
            Bytes px(size_t(h) * w), pal(12);
            int r = 0;
            // Frames ahead of the damage are returned normally, so reading goes on until a
            // negative result.
            while ((r = anim_stream_next(px.data(), pal.data(), message)) >= 0) {
            }
            anim_stream_close();
        }
        EXPECT_EQ(std::string(message).substr(0, std::strlen(streamed)), streamed);
    };
    // Type word 5.
    expect_refused(d, "Falsches Dateiformat", "Falsches Dateiformat");
    int pw, ph, pc, pf, pt;
    EXPECT_FALSE(anim_probe_file(five.c_str(), &pw, &ph, &pc, &pf, &pt, message));

    // Byte 5 is the low half of the type word. With type 1 in place the later cases get past the
    // type check and fail by their own damage.
    d[5] = 1;
    // An unknown record kind in place of the delta.
    Bytes unknown = d;
    const size_t delta = 16 + 6 + 12 + 6 + 4 + 32;
    // The delta record starts at 16 + 18 + 42 = 76: header, colour map record, whole first frame.
    // The low byte of its kind is the next one, 77.
    unknown[delta + 1] = 9;
    expect_refused(unknown, "Falsches Dateiformat", "Fehler in Animationsfile");
    // A cut file.
    Bytes cut(d.begin(), d.end() - 6);
    // Six bytes are a word and a half, so the file now ends inside a delta word.
    expect_refused(cut, "Falsches Dateiformat", "Fehler im Anim-File");
    // A colour count above 256.
    Bytes many = d;
    // Bytes 10 and 11 are the colour count, here 0x0101 = 257, the first value over the limit.
    many[10] = 1, many[11] = 1;
    expect_refused(many, "Falsches Dateiformat", "Falsches Dateiformat");
    // Op-codes the delta does not know end decoding with their own text:
    // beside 1 to 7, op-code 4 anywhere but at the head of a column.
    const size_t words = delta + 6 + 8;
    // Each pair replaces the first two words of the delta. The last pair skips one row and then
    // uses op-code 4, which is valid at the head of a column but not in the middle.
    for (const auto& [first, second] : {std::pair<uint32_t, uint32_t>{0x09000001, 0},
                                        {0x00000001, 0},
                                        {0x08000001, 0},
                                        {0xFF000001, 0},
                                        {0x01000001, 0x04000000}}) {
        SCOPED_TRACE(first);
        Bytes op = d;
        // The low byte goes first, as in the file. Words are replaced in place, so the record's
        // length and its word count still agree.
        for (int i = 0; i < 4; i++)
            op[words + size_t(i)] = uint8_t(first >> (8 * i)), op[words + 4 + size_t(i)] = uint8_t(second >> (8 * i));
        expect_refused(op, "Falscher Op-Code", "Falscher Op-Code");
    }
    std::remove(path.c_str());
    std::remove(five.c_str());
}

// A record that cannot be applied ends the seek with error 4: the frames
// after it are not built on a broken picture. The frames before it are
// still shown, replayed from the first record.
TEST_F(AnimTest, SeekStopsAtARecordThatCannotBeApplied)
{
    const int h = 6, w = 32;
    const Bytes p = palette_of(16);
    // The damage is done to records in memory after the frames were added, so it bypasses the
    // checks made when a file is read.
    struct Case {
        const char* what;
        AnimType type;
        void (*breaks)(AnimFrameRecord* r);
    };
    // Each case breaks the record in a way its own decoder has to notice: an op-code out of range,
    // or a length too short for the rows still to be filled.
    const Case cases[] = {
        {"long-word delta, unknown op-code", ANIM_TYPE_QVL3, [](AnimFrameRecord* r) { r->words[0] = 0x09000001; }},
        {"long-word delta, words run out", ANIM_TYPE_QVL3, [](AnimFrameRecord* r) { r->word_count = 1; }},
        {"FLC delta, words run out", ANIM_TYPE_FLC, [](AnimFrameRecord* r) { r->word_count = 1; }},
        {"plane delta, bytes run out", ANIM_TYPE_ANIM5, [](AnimFrameRecord* r) { r->plane_bytes[0] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animation* a = anim_new(h, w, c.type, 16);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(anim_add_colour_map(a, 16, p.data()));
        std::vector<Bytes> frames;
        for (int t = 0; t < 3; t++) {
            frames.push_back(frame_of(h, w, t + 1));
            ASSERT_TRUE(anim_add_frame(a, frames.back().data(), t, message)) << message;
        }
        for (ListNode* n = a->records; n; n = n->next) {
            auto* r = reinterpret_cast<AnimFrameRecord*>(n->data);
            // Only frame 1 is damaged. The kind is tested because the functions change fields that
            // belong to deltas.
            if (r->frame == 1 && r->kind != ANIM_REC_COLOUR_MAP)
                c.breaks(r);
        }
        int error = 0;
        ASSERT_TRUE(anim_seek_frame(a, 0, &error));
        // The record of frame 2 is intact, but its delta builds on frame 1, so the seek has to
        // fail there too.
        EXPECT_FALSE(anim_seek_frame(a, 2, &error));
        EXPECT_EQ(error, 4);
        EXPECT_FALSE(anim_seek_frame(a, 1, &error));
        EXPECT_EQ(error, 4);
        // A failed seek must leave the animation usable: frame 0 comes before the damage and can
        // be replayed.
        ASSERT_TRUE(anim_seek_frame(a, 0, &error));
        // For ANIM_TYPE_ANIM5 the test is content with the seek succeeding and does not compare
        // the pixels.
        if (c.type != ANIM_TYPE_ANIM5) {
            EXPECT_TRUE(Bytes(a->work_frame->data, a->work_frame->data + h * w) == frames[0]);
        }
        anim_free(a, 0, message);
    }
}
