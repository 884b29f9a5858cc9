// Tracks: key insertion and segments, evaluation, and the TRACK chunk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "animation/track.h"
#include "base/bfile.h"
#include "base/list.h"

namespace {

class Tracks : public ::testing::Test {
protected:
    std::string path = "/tmp/qvl3_tracks_" + std::to_string(getpid());
    void SetUp() override { list_pool_init(); }
    void TearDown() override
    {
        remove(path.c_str());
        list_pool_free();
    }
    static Track* make(std::initializer_list<std::pair<float, float>> keys)  // (time, value)
    {
        Track* t = trk_new("X");
        for (auto [time, value] : keys)
            trk_insert_key(t, value, time);
        return t;
    }
    static std::vector<std::pair<int, int>> segments(const Track* t)
    {
        std::vector<std::pair<int, int>> out;
        for (ListNode* n = t->segments; n; n = n->next) {
            auto* s = reinterpret_cast<TrackSegment*>(n->data);
            out.push_back({s->first, s->last});
        }
        return out;
    }
    static float at(const Track* t, float time)
    {
        float v = -999;
        EXPECT_TRUE(trk_eval(t, time, &v)) << time;
        return v;
    }
};

TEST_F(Tracks, KeysInsertInTimeOrderAndSegmentsFollow)
{
    Track* t = make({{0, 0}, {10, 10}, {5, 7}});
    EXPECT_EQ(t->times[1], 5.0f);
    EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 2}}));
    trk_insert_key(t, 99, 5);  // equal time goes after the existing key
    EXPECT_EQ(t->values[1], 7.0f);
    EXPECT_EQ(t->values[2], 99.0f);
    int status = 0;
    ASSERT_TRUE(trk_set_segment_kind(t, 2, SEG_STEP, &status));
    EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
    EXPECT_TRUE(trk_set_segment_kind(t, 2, SEG_SMOOTH, &status)) << "a segment starts there";
    EXPECT_EQ(trk_segment_count(t), 2);
    EXPECT_FALSE(trk_set_segment_kind(t, 9, 1, &status));
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(trk_set_segment_kind(t, 1, 5, &status));
    EXPECT_EQ(status, 3);
    trk_insert_key(t, 1, -1);  // at position 0: the first segment keeps key 0
    EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 3}, {3, 4}}));
    ASSERT_TRUE(trk_delete_key(t, 3));  // the second segment starts there: merged
    EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 3}}));
    while (trk_key_count(t))
        trk_delete_key(t, 0);
    EXPECT_EQ(t->segments, nullptr);
    trk_free(t);
}

// A key moved with its neighbours as limits stays strictly between them:
// a time at or beyond a neighbour's stops a hundred-thousandth of the
// track's length short of it; a time between them is taken as it is.
TEST_F(Tracks, ClampedKeyStaysBetweenItsNeighbours)
{
    const float e = 10.0f * 0.00001f;
    struct Case {
        int key;
        float time, want;
    } cases[] = {
        {1, 0.0f, 0.0f + e},   {1, -3.0f, 0.0f + e}, {1, 4.0f, 4.0f},   {1, 6.0f, 6.0f - e}, {2, 4.0f, 4.0f + e},
        {2, 10.0f, 10.0f - e}, {0, -2.0f, -2.0f},    {3, 12.0f, 12.0f}, {3, 5.0f, 6.0f + e},
    };
    for (const Case& c : cases) {
        Track* t = make({{0, 1}, {4, 2}, {6, 3}, {10, 4}});
        ASSERT_TRUE(trk_set_key_clamped(t, c.key, 9.0f, c.time));
        EXPECT_FLOAT_EQ(t->times[c.key], c.want) << "key " << c.key << " to " << c.time;
        EXPECT_EQ(t->values[c.key], 9.0f);
        trk_free(t);
    }
    Track* t = make({{0, 1}, {4, 2}});
    EXPECT_FALSE(trk_set_key_clamped(t, 2, 1.0f, 1.0f));
    EXPECT_FALSE(trk_set_key_clamped(t, -1, 1.0f, 1.0f));
    trk_free(t);
}

TEST_F(Tracks, EvaluationInsideAndOutsideTheKeys)
{
    Track* t = make({{0, 0}, {10, 10}});
    EXPECT_FLOAT_EQ(at(t, 5), 5);
    EXPECT_FLOAT_EQ(at(t, 15), 10) << "hold";
    EXPECT_FLOAT_EQ(at(t, -3), 0);
    trk_set_flags(t, TRK_CYCLIC);
    EXPECT_FLOAT_EQ(at(t, 15), 5);
    EXPECT_FLOAT_EQ(at(t, -5), 5);
    trk_set_flags(t, TRK_CYCLIC_OFFSET);
    EXPECT_FLOAT_EQ(at(t, 15), 15);
    EXPECT_FLOAT_EQ(at(t, -5), -5);
    trk_set_flags(t, TRK_PENDULUM);
    EXPECT_FLOAT_EQ(at(t, 13), 7);
    EXPECT_FLOAT_EQ(at(t, 23), 3);
    trk_set_flags(t, TRK_LINEAR);
    EXPECT_NEAR(at(t, 20), 20, 1e-3);
    EXPECT_NEAR(at(t, -4), -4, 1e-3);
    trk_set_constant(t, 42);
    EXPECT_FLOAT_EQ(at(t, 20), 42);
    trk_set_flags(t, 0);
    float v = 1;
    EXPECT_FALSE(trk_eval(t, 20, &v));
    trk_free(t);

    Track* flat = make({{0, 3}, {1, 3}, {2, 3}});
    int st;
    trk_set_segment_kind(flat, 0, SEG_SMOOTH, &st);
    for (float x : {0.25f, 1.0f, 1.7f})
        EXPECT_FLOAT_EQ(at(flat, x), 3);
    trk_set_segment_kind(flat, 0, SEG_BEZIER, &st);
    EXPECT_NEAR(at(flat, 1.3f), 3, 1e-5);
    trk_free(flat);

    Track* step = make({{0, 1}, {1, 2}, {2, 4}});
    trk_set_segment_kind(step, 0, SEG_STEP, &st);
    EXPECT_FLOAT_EQ(at(step, 1.5f), 2);
    trk_set_segment_kind(step, 0, SEG_BEZIER, &st);
    EXPECT_NEAR(at(step, 1.0f), 2.25f, 0.01f) << "Bezier midpoint of 1, 2, 4";
    trk_free(step);

    Track* empty = trk_new("E");
    EXPECT_FALSE(trk_eval(empty, 0, &v));
    EXPECT_EQ(trk_nearest_key(empty, 0), -1);
    trk_free(empty);
}

// A smooth segment over keys 0, 1, 4, 9 at times 0, 2, 3, 7: between keys k
// and k + 1 a cubic Bezier with inner points v_k + (v_k+1 - v_k-1) / 6 and
// v_k+1 - (v_k+2 - v_k) / 6, a missing neighbour taken as the end key.
// Inner points by hand: 1/6 and 1/3; 5/3 and 8/3; 16/3 and 49/6.
TEST_F(Tracks, SmoothSegmentFollowsItsCurveBetweenKeys)
{
    Track* t = make({{0, 0}, {2, 1}, {3, 4}, {7, 9}});
    int st;
    ASSERT_TRUE(trk_set_segment_kind(t, 0, SEG_SMOOTH, &st));
    const struct {
        float time, value;
    } cases[] = {
        {1.0f, 0.3125f},     // first segment, s = 0.5: (3/6 + 3/3 + 1) / 8
        {2.25f, 1.5625f},    // s = 0.25
        {2.5f, 2.25f},       // s = 0.5: (1 + 5 + 8 + 4) / 8
        {5.0f, 6.6875f},     // last segment, s = 0.5: (4 + 16 + 24.5 + 9) / 8
        {6.0f, 8.0546875f},  // s = 0.75
        {3.0f, 4.0f},        // on a key
    };
    for (const auto& c : cases)
        EXPECT_NEAR(at(t, c.time), c.value, 1e-5) << c.time;
    trk_free(t);
}

// The rules outside the keys on a track whose first value is not 0, before
// the keys as well as after them: keys (0, 2) and (4, 10), 2 + 2t between.
TEST_F(Tracks, OutsideRulesBeforeAndAfterAnOffsetTrack)
{
    Track* t = make({{0, 2}, {4, 10}});
    const struct {
        uint32_t flags;
        float time, value;
    } cases[] = {
        {TRK_HOLD, -1, 2},           // the first value
        {TRK_HOLD, 6, 10},           // the last
        {TRK_LINEAR, -1, 0},         // on along the first segment
        {TRK_LINEAR, 6, 14},         // and the last
        {TRK_CYCLIC, 5, 4},          // the value at 1
        {TRK_CYCLIC, -1, 8},         // the value at 3
        {TRK_CYCLIC_OFFSET, 5, 12},  // 4 + (10 - 2)
        {TRK_CYCLIC_OFFSET, 9, 20},  // 4 + 2 x 8
        {TRK_CYCLIC_OFFSET, -1, 0},  // 8 - 8
        {TRK_PENDULUM, 5, 8},        // back from the end
        {TRK_PENDULUM, 9, 4},        // forth again
        {TRK_PENDULUM, -1, 8},       // the period before runs backwards too
        {TRK_PENDULUM, -5, 4},       // and forth before that
    };
    for (const auto& c : cases) {
        trk_set_flags(t, c.flags);
        EXPECT_NEAR(at(t, c.time), c.value, 1e-5) << "flags " << c.flags << " at " << c.time;
    }
    trk_free(t);
}

// A key put in front of the first key of a later segment joins the segment
// before it; the later one still starts at its old first key.
TEST_F(Tracks, KeyBeforeASegmentStartJoinsTheSegmentBefore)
{
    Track* t = make({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    int status = 0;
    ASSERT_TRUE(trk_set_segment_kind(t, 2, SEG_SMOOTH, &status));
    ASSERT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
    trk_insert_key(t, 5, 1.5f);
    EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, 3}, {3, 4}}));
    trk_free(t);
}

TEST_F(Tracks, ChunkBytesRoundTripAndDamage)
{
    Track* t = make({{0, 1}, {2, 3}});
    int st;
    trk_set_segment_kind(t, 1, SEG_STEP, &st);
    trk_set_flags(t, TRK_CYCLIC);
    FILE* f = file_create(path.c_str());
    ASSERT_TRUE(trk_write_chunk(t, f));
    file_close(f);
    std::vector<uint8_t> want = {'T', 'R', 'A', 'C',  0,    0, 0, 1 + 18 + 16 + 16,
                                 0,   1,   'X', 0,    0,    0, 2, 0,
                                 0,   0,   8,   0,    0,    0, 2, 0,
                                 0,   0,   0,   0x3F, 0x80, 0, 0, 0,
                                 0,   0,   0,   0x40, 0x40, 0, 0, 0x40,
                                 0,   0,   0,   0,    0,    0, 0, 0,
                                 0,   0,   1,   0,    0,    0, 1, 0,
                                 0,   0,   2};
    std::vector<uint8_t> got;
    f = fopen(path.c_str(), "rb");
    for (int c; (c = fgetc(f)) != EOF;)
        got.push_back(static_cast<uint8_t>(c));
    fclose(f);
    EXPECT_EQ(got, want);

    f = file_open_read(path.c_str());
    Track* r = trk_read_chunk(f, &st);
    fclose(f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(st, 0);
    EXPECT_STREQ(r->name, "X");
    EXPECT_EQ(r->flags, static_cast<uint32_t>(TRK_CYCLIC));
    EXPECT_EQ(segments(r), segments(t));
    EXPECT_EQ(trk_segment_at(r, 1)->kind, SEG_STEP);
    trk_free(r);

    // Damaged copies: each gives status 2 and no track.
    struct Case {
        const char* what;
        size_t offset;
        uint8_t byte;
        size_t cut;
    };
    const Case cases[] = {
        {"tag", 0, 'X', 0},
        {"key count beyond the length", 14, 0x40, 0},
        {"segment key out of range", 54, 9, 0},
        {"segment kind 7", 58, 7, 0},
        {"truncated", 0, 'T', 30},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = want;
        bad[c.offset] = c.byte;
        if (c.cut)
            bad.resize(c.cut);
        f = fopen(path.c_str(), "wb");
        fwrite(bad.data(), 1, bad.size(), f);
        fclose(f);
        f = file_open_read(path.c_str());
        st = 0;
        EXPECT_EQ(trk_read_chunk(f, &st), nullptr) << c.what;
        EXPECT_EQ(st, 2) << c.what;
        fclose(f);
    }
    trk_free(t);
}

TEST_F(Tracks, TrackSetsEvaluateAndInsertPerTrack)
{
    const char* names[] = {"X", "Y"};
    TrackSet* set = trkset_new("S", 2, names);
    ASSERT_NE(set, nullptr);
    float v0[] = {1, 2}, v1[] = {3, 6}, out[2];
    ASSERT_TRUE(trkset_insert_keys(set, 0, v0));
    ASSERT_TRUE(trkset_insert_keys(set, 1, v1));
    ASSERT_TRUE(trkset_eval(set, 0.5f, out));
    EXPECT_FLOAT_EQ(out[0], 2);
    EXPECT_FLOAT_EQ(out[1], 4);
    EXPECT_EQ(trkset_get_track(set, 2), nullptr);
    EXPECT_STREQ(trkset_get_track(set, 1)->name, "Y");
    trkset_free(set);
}

}  // namespace

namespace {
// A TRACK chunk of n keys (value i, the given time of key i), one segment.
std::vector<uint8_t> many_keys_chunk(int n, float (*time_of)(int))
{
    std::vector<uint8_t> b = {'T', 'R', 'A', 'C'};
    auto u32 = [&b](uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<uint8_t>(x >> s));
    };
    auto f32 = [&u32](float x) {
        uint32_t u;
        memcpy(&u, &x, 4);
        u32(u);
    };
    u32(1 + 18 + 8u * static_cast<uint32_t>(n) + 8);
    b.push_back(0);
    b.push_back(1);
    b.push_back('X');
    u32(static_cast<uint32_t>(n));
    u32(TRK_HOLD);
    u32(1);
    f32(0);
    for (int i = 0; i < n; i++) {
        f32(float(i));
        f32(time_of(i));
    }
    u32(0);
    u32(SEG_LINEAR);
    return b;
}
}  // namespace

// Keys come back in time order, equal times in file order, whatever order
// the file holds them in, and a long track in falling order reads quickly.
TEST_F(Tracks, ChunkKeysInAnyOrderReadInTimeOrder)
{
    const int n = 200000;
    struct Case {
        const char* what;
        float (*time_of)(int);
    };
    const Case cases[] = {
        {"rising", [](int i) { return float(i); }},
        {"falling", [](int i) { return float(n - i); }},
        {"pairs of equal times, falling", [](int i) { return float((n - i) / 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = many_keys_chunk(n, c.time_of);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        f = file_open_read(path.c_str());
        int st = 9;
        auto start = std::chrono::steady_clock::now();
        Track* t = trk_read_chunk(f, &st);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fclose(f);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(st, 0) << c.what;
        EXPECT_LT(seconds, 5.0) << c.what;
        ASSERT_EQ(t->key_count, n) << c.what;
        EXPECT_EQ(segments(t), (std::vector<std::pair<int, int>>{{0, n - 1}})) << c.what;
        bool ordered = true;
        for (int i = 1; i < n && ordered; i++) {
            if (t->times[i - 1] > t->times[i])
                ordered = false;
            // Of two keys with the same time, the one first in the file comes first.
            if (t->times[i - 1] == t->times[i] && t->values[i - 1] > t->values[i])
                ordered = false;
        }
        EXPECT_TRUE(ordered) << c.what;
        trk_free(t);
    }
}
