// The motion path object: key points from the position tracks, samples from
// the first key to the last, edits carried back into the keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "animation/seq_path.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/system/register.h"

namespace {

// Each test starts with a geo object "ball", an empty sequence for it and a path object not yet
// bound to that sequence. The tests then insert keys, bind the path and set a rate, in that order,
// since points and samples are derived from the keys.
class MotionPath : public ::testing::Test {
protected:
    QVL_OBJEKT* object = nullptr;
    SequenceRecord* seq = nullptr;
    GEO_OBJEKT* path = nullptr;
    void SetUp() override
    {
        objects_reset();
        obj_class_init();
        geo_class_init();
        seqpf_class_setup();
        object = obj_create(CLS_GEO_OBJEKT);
        obj_set_name(object, "ball");
        char err[80];
        seq = seq_create_for_object(object, err);
        ASSERT_NE(seq, nullptr);
        path = GEO(obj_create(CLS_SEQUENZ_PFAD));
        ASSERT_NE(path, nullptr);
    }
    void TearDown() override
    {
        // The link is cut before the path object is deleted, so the sequence record holds no
        // pointer to a deleted object when seq_free_all runs.
        seq->path = nullptr;
        obj_delete(OBJ(path));
        seq_free_all();
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            // An object that refuses deletion is taken off the list by hand; otherwise it would
            // stay at the head and the loop would not end.
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        obj_free_listeners();
        list_free(geo_object_list);
        geo_object_list = nullptr;
        obj_classes_reset();
        tree_pool_free();
        list_pool_free();
    }
    SEQPF* P() { return reinterpret_cast<SEQPF*>(path); }
    // Keys at times 0, 1, 2, ... with positions (x, 2x, 0).
    void keys(std::vector<float> xs)
    {
        float t = 0;
        for (float x : xs) {
            float v[7] = {x, 2 * x, 0, 0, 0, 0, 1};
            // The old value of t is passed, so keys({0, 1, 4}) lands at times 0, 1 and 2.
            trkset_insert_keys(seq->tracks, t++, v);
        }
    }
    float key_value(int track, int i)
    {
        // The start value -99 is expected by no test, so a read that leaves v untouched fails the
        // comparison.
        float v = -99, t;
        trk_get_key(trkset_get_track(seq->tracks, track), i, &v, &t);
        return v;
    }
};

TEST_F(MotionPath, WithoutKeysThePathHasNoPointsAndTheRangeZeroToZero)
{
    EXPECT_TRUE(obj_is_secret(OBJ(path)));
    ASSERT_EQ(seqpf_bind_sequence(path, seq), 1);
    ASSERT_EQ(seqpf_set_rate(path, 10), 1);
    EXPECT_EQ(geo_get_point_count(path), 0);
    EXPECT_EQ(P()->samples.count, 0);
    EXPECT_FLOAT_EQ(P()->start_time, 0);
    EXPECT_FLOAT_EQ(P()->end_time, 0);
    char* info = obj_info_text(OBJ(path));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info, "Sequenz-Pfad\nZeit: von 0.00  bis 0.00\n10.0 Punkte pro Sekunde\n");
    // The info text belongs to the caller and is released with free.
    free(info);
}

TEST_F(MotionPath, KeyPointsAndSamplesRunFromTheFirstKeyToTheLast)
{
    keys({0, 1, 4});
    ASSERT_EQ(seqpf_bind_sequence(path, seq), 1);
    ASSERT_EQ(geo_get_point_count(path), 3);
    Vec3 p;
    geo_get_point(path, 2, &p);
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 8);

    // The keys span 2 seconds, so the sample count is twice the rate: 10 gives 20 and 3 gives 6.
    // An entered rate of 1 is raised to 2, which gives 4 samples instead of 2.
    struct Case {
        float entered, rate;
        int samples;
    } cases[] = {{10, 10, 20}, {1, 2, 4}, {3, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        ASSERT_EQ(seqpf_set_rate(path, c.entered), 1);
        EXPECT_FLOAT_EQ(P()->points_per_second, c.rate);
        ASSERT_EQ(P()->samples.count, c.samples);
        // Both ends are sampled: the first sample sits on the first key and the last one on the
        // last key, so 20 samples leave 19 steps between them.
        Vec3 first, last;
        pts_get_point(&P()->samples, 0, &first);
        pts_get_point(&P()->samples, c.samples - 1, &last);
        EXPECT_NEAR(first.x, 0, 1e-4);
        EXPECT_NEAR(last.x, 4, 1e-4);
        EXPECT_NEAR(last.y, 8, 1e-4);
    }
}

TEST_F(MotionPath, PointsCannotBeAddedAndEditsReachTheKeysOfEveryTrack)
{
    keys({0, 1, 4, 9});
    ASSERT_EQ(seqpf_bind_sequence(path, seq), 1);
    ASSERT_EQ(seqpf_set_rate(path, 10), 1);
    // The two refusals report differently, -1 for adding and 0 for inserting, and the four points
    // stay as they were.
    EXPECT_EQ(geo_add_point(path), -1);
    EXPECT_EQ(geo_insert_point(path, 1), 0);
    EXPECT_EQ(geo_get_point_count(path), 4);

    // Moving point 1 moves key 1 of "X", "Y", "Z" and the samples.
    Vec3 moved{5, 6, 7};
    ASSERT_EQ(geo_set_point(path, 1, &moved), 1);
    EXPECT_FLOAT_EQ(key_value(0, 1), 5);
    EXPECT_FLOAT_EQ(key_value(1, 1), 6);
    EXPECT_FLOAT_EQ(key_value(2, 1), 7);
    Vec3 s;
    // Three seconds at rate 10 give 30 samples with 29 steps, so sample 10 lies at 10 * 3 / 29,
    // about 1.03. There z has only just begun to fall from 7 towards 0, hence the wide tolerance.
    pts_get_point(&P()->samples, 10, &s);
    EXPECT_NEAR(s.z, 7, 0.5);  // sample 10 lies just after key 1

    // Deleting a point deletes that key in every track.
    ASSERT_EQ(geo_delete_point(path, 1), 1);
    // The angle and size tracks must lose the key too, or the same index would mean different
    // times in different tracks.
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(trk_key_count(trkset_get_track(seq->tracks, k)), 3) << k;
    // The x keys were 0, 5, 4, 9; without the 5, the old key 2 moves down to index 1.
    EXPECT_FLOAT_EQ(key_value(0, 1), 4);

    // Deleting the selected points 0 and 2 leaves the key of the middle.
    geo_select_point(path, 0);
    // The x values are now 0, 4, 9. Removing point 0 shifts the later ones down, so the selection
    // must still hit the 9 and leave the 4.
    geo_select_point(path, 2);
    geo_delete_selected_points(path);
    EXPECT_EQ(geo_get_point_count(path), 1);
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(trk_key_count(trkset_get_track(seq->tracks, k)), 1) << k;
    EXPECT_FLOAT_EQ(key_value(0, 0), 4);
}

TEST_F(MotionPath, ChangedKeyTimesRebuildThePointsAndTheRange)
{
    keys({0, 1});
    ASSERT_EQ(seqpf_bind_sequence(path, seq), 1);
    ASSERT_EQ(seqpf_set_rate(path, 10), 1);
    float v[7] = {3, 3, 3, 0, 0, 0, 1};
    // This key goes straight into the tracks behind the path's back; the path takes it up through
    // seqpf_times_changed. The range then ends at 4, and 4 seconds at rate 10 give 40 samples.
    trkset_insert_keys(seq->tracks, 4.0f, v);
    ASSERT_EQ(seqpf_times_changed(path), 1);
    EXPECT_EQ(geo_get_point_count(path), 3);
    EXPECT_FLOAT_EQ(P()->end_time, 4);
    EXPECT_EQ(P()->samples.count, 40);
}

}  // namespace
