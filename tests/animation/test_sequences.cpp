// Sequences bound to objects: list order through binding and applying,
// heading along the path and towards a target, copying keys, dropping a
// sequence of too few tracks and writing only the object's properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "animation/sequence.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"

namespace {

// GoogleTest builds a new fixture object for each test, so changes a test makes to m, such as its
// current time or shown range, do not reach the next one.
class Sequences : public ::testing::Test {
protected:
    SequenceManagerState m{5.0f, 0.0f, 10.0f, 2.0f, 8.0f};
    void SetUp() override
    {
        objects_reset();
        obj_class_init();
        geo_class_init();
        anim_install_scene_hooks();
    }
    void TearDown() override
    {
        // Sequences go before the objects, because their records hold pointers to the bound
        // objects and targets.
        seq_free_all();
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            // An object that cannot be deleted is unlinked by hand so that the loop still reaches
            // an empty list.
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
    static QVL_OBJEKT* geo(const char* name)
    {
        QVL_OBJEKT* o = obj_create(CLS_GEO_OBJEKT);
        obj_set_name(o, name);
        return o;
    }
    // A sequence as the scene reader builds it: tracks named after the
    // geometric properties, then any surplus ones.
    static SequenceRecord* read_sequence(const char* name, int tracks)
    {
        // The first seven names follow the order of the geo object's properties, which is also the
        // order of the values in a key. The table has nine entries, so tracks must not exceed 9.
        static const char* names[] = {"X", "Y", "Z", "Dreh", "Steig", "Roll", "Size", "Extra1", "Extra2"};
        SequenceRecord* s = seq_new_record(name, tracks);
        for (int i = 0; i < tracks; i++)
            seq_add_track(s, trk_new(names[i]));
        return s;
    }
    static std::vector<SequenceRecord*> order()
    {
        std::vector<SequenceRecord*> v;
        for (ListNode* n = seq_list(); n; n = n->next)
            v.push_back(reinterpret_cast<SequenceRecord*>(n->data));
        return v;
    }
    // The vector must hold at least one value for each track of the sequence, since only its data
    // pointer is passed on.
    static void keys(SequenceRecord* s, float t, std::vector<float> v) { trkset_insert_keys(s->tracks, t, v.data()); }
    // obj_prop_write copies the properties out of the object into the buffer, while obj_prop_read
    // goes the other way. Index 3 of the result is the heading and index 4 the pitch.
    static std::vector<float> props(QVL_OBJEKT* o)
    {
        std::vector<float> v(7);
        obj_prop_write(o, 7, 0, v.data());
        return v;
    }
};

TEST_F(Sequences, BoundSequencesKeepTheirOrderAndAimingOnesMoveToTheEndInOrder)
{
    QVL_OBJEKT* target = geo("target");
    SequenceRecord* a = read_sequence("a", 7);
    SequenceRecord* b = read_sequence("b", 7);
    SequenceRecord* c = read_sequence("c", 7);
    SequenceRecord* d = read_sequence("d", 7);
    ASSERT_EQ(seq_bind_object(a, geo("a"), target, SEQ_AIM), 1);
    ASSERT_EQ(seq_bind_object(b, geo("b"), nullptr, 0), 1);
    ASSERT_EQ(seq_bind_object(c, geo("c"), target, SEQ_AIM), 1);
    ASSERT_EQ(seq_bind_object(d, geo("d"), nullptr, 0), 1);
    // Binding keeps the order of the calls, whether a sequence aims or not.
    EXPECT_EQ(order(), (std::vector<SequenceRecord*>{a, b, c, d}));
    seq_apply_all(&m);
    // Applying moves a and c, which aim, behind b and d; within each group the earlier order
    // stays.
    EXPECT_EQ(order(), (std::vector<SequenceRecord*>{b, d, a, c}));
}

TEST_F(Sequences, ASequenceOfFewerTracksThanTheObjectHasPropertiesIsDropped)
{
    // Six tracks cannot feed seven properties, so binding returns 0 and the record is no longer
    // listed. The caller must not count on it after that.
    EXPECT_EQ(seq_bind_object(read_sequence("short", 6), geo("o"), nullptr, 0), 0);
    EXPECT_EQ(seq_list(), nullptr);
}

TEST_F(Sequences, OnlyTheObjectsPropertiesAreWritten)
{
    // Two tracks more than the object has properties are accepted at binding, but the description
    // reports 7 tracks, not 9.
    SequenceRecord* s = read_sequence("long", 9);
    ASSERT_EQ(seq_bind_object(s, geo("o"), nullptr, 0), 1);
    char name[33];
    QVL_OBJEKT *bound = nullptr, *second = nullptr;
    uint32_t flags = 0;
    int tracks = 0;
    ASSERT_EQ(anim_svc.seq_describe(s, name, &bound, &second, &flags, &tracks), 1);
    EXPECT_EQ(tracks, 7);
    EXPECT_STREQ(name, "long");
}

// Heading ("Dreh") and pitch ("Steig") of an object following its path, at
// time 0.5 with a tracked heading of 1.0 and pitch of 0.2.
TEST_F(Sequences, HeadingFollowsThePathOrKeepsTheTrackedAngles)
{
    // Heading is measured from the y axis towards x, so a path along x gives pi/2 and one along y
    // gives 0. Equal steps in y and z give a pitch of atan(1/1) = 0.785. One key or a pause has no
    // direction, so the tracked 1.0 and 0.2 remain. Moving back along x also gives +pi/2 instead
    // of -pi/2: the object runs backwards rather than turning round.
    struct Case {
        const char* what;
        std::vector<std::vector<float>> positions;  // keys at times 0, 1, ...
        float heading, pitch;
    } cases[] = {
        {"one key", {{0, 0, 0}}, 1.0f, 0.2f},
        {"a pause", {{1, 2, 3}, {1, 2, 3}}, 1.0f, 0.2f},
        {"along x", {{0, 0, 0}, {4, 0, 0}}, 1.5707963f, 0.0f},
        {"up and along y", {{0, 0, 0}, {0, 1, 1}}, 0.0f, 0.7853982f},
        {"back along x: reversed", {{0, 0, 0}, {-4, 0, 0}}, 1.5707963f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVL_OBJEKT* o = geo(c.what);
        char err[80];
        SequenceRecord* s = seq_create_for_object(o, err);
        ASSERT_NE(s, nullptr);
        s->flags = SEQ_FOLLOW_PATH;
        float t = 0;
        for (const auto& p : c.positions)
            keys(s, t++, {p[0], p[1], p[2], 1.0f, 0.2f, 0.0f, 1.0f});
        // With two keys, 0.5 lies midway between times 0 and 1; a single key is evaluated at its
        // own time 0.
        m.current_time = c.positions.size() > 1 ? 0.5f : 0.0f;
        seq_apply_all(&m);
        std::vector<float> v = props(o);
        // A pause has a direction of length zero, which must not turn into NaN or infinity in the
        // angles.
        ASSERT_TRUE(std::isfinite(v[3]) && std::isfinite(v[4]));
        EXPECT_NEAR(v[3], c.heading, 1e-3);
        EXPECT_NEAR(v[4], c.pitch, 1e-3);
        // Freed here so that seq_apply_all in the next case works on that case's sequence alone.
        seq_free(s);
    }
}

// The target has no sequence and stays where it was created, at the origin. An object keyed to the
// origin therefore has a zero vector to it, and the tracked angles 0.5 and 0.25 must survive.
TEST_F(Sequences, AnObjectAimingAtItsOwnPositionKeepsItsAngles)
{
    QVL_OBJEKT* target = geo("target");
    QVL_OBJEKT* o = geo("o");
    char err[80];
    SequenceRecord* s = seq_create_for_object(o, err);
    ASSERT_NE(s, nullptr);
    s->flags = SEQ_AIM;
    s->target = target;
    // The only key lies at 0 while m.current_time is 5, so the test also relies on a track holding
    // its last value after its last key.
    keys(s, 0, {0, 0, 0, 0.5f, 0.25f, 0, 1});
    seq_apply_all(&m);
    std::vector<float> v = props(o);
    EXPECT_NEAR(v[3], 0.5f, 1e-4);
    EXPECT_NEAR(v[4], 0.25f, 1e-4);

    // Away from the target, the heading and pitch follow the vector from the
    // target to the object.
    keys(s, 0, {0, 3, 3, 0.5f, 0.25f, 0, 1});
    seq_apply_all(&m);
    v = props(o);
    EXPECT_NEAR(v[3], 0.0f, 1e-3);
    EXPECT_NEAR(v[4], 0.7853982f, 1e-3);
}

TEST_F(Sequences, CopyKeysTakesTheShownRangeToTheTimeAndFillsTracksOnlyTheTargetHas)
{
    char err[80];
    SequenceRecord* src = seq_create_for_object(geo("src"), err);
    keys(src, 1, {1, 0, 0, 0, 0, 0, 1});
    keys(src, 3, {3, 0, 0, 0, 0, 0, 1});
    keys(src, 12, {12, 0, 0, 0, 0, 0, 1});
    // The eighth track, "Extra1", has no counterpart in src, which has only the seven property
    // tracks.
    SequenceRecord* dst = read_sequence("dst", 8);
    QVL_OBJEKT* o = geo("dst");
    ASSERT_EQ(seq_bind_object(dst, o, nullptr, 0), 1);
    float seven[7] = {0, 0, 0, 0, 0, 0, 2.5f};
    obj_prop_read(o, 7, 0, seven);

    // The first key inside the shown range lands on the given time and the others keep their
    // distance: the key at 1 goes to 20, a shift of 19, so the key at 3 goes to 22. The key at 12
    // lies outside and is left behind.
    seq_copy_keys(&m, src, dst, 20.0f);
    const Track* x = trkset_get_track(dst->tracks, 0);
    ASSERT_EQ(trk_key_count(x), 2);
    float v, t;
    trk_get_key(x, 0, &v, &t);
    EXPECT_FLOAT_EQ(t, 20.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    trk_get_key(x, 1, &v, &t);
    EXPECT_FLOAT_EQ(t, 22.0f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    const Track* extra = trkset_get_track(dst->tracks, 7);
    // The extra track receives keys at the same two times, so the key indices of all tracks in dst
    // still match.
    ASSERT_EQ(trk_key_count(extra), 2);
    trk_get_key(extra, 1, &v, &t);
    EXPECT_FLOAT_EQ(t, 22.0f);

    // Nothing in the shown range: nothing copied. The key at 12 lies at
    // its end, outside it.
    m.shown_start = 4.0f, m.shown_end = 12.0f;
    seq_copy_keys(&m, src, dst, 30.0f);
    EXPECT_EQ(trk_key_count(x), 2);
}

TEST_F(Sequences, AKeyFromAPointTakesThePositionAndTheCurrentAngles)
{
    QVL_OBJEKT* o = geo("o");
    char err[80] = "";
    const float p[3] = {1, 2, 3};
    // A geo object without a sequence is refused with a message; the call does not create a
    // sequence for it.
    EXPECT_EQ(seq_eval_object_sequence(o, 1.0f, p, 0, err), 0);
    EXPECT_STREQ(err, "Zu o gibts keine Sequenz");
    // This object has no sequence either, yet the message complains about its class, so the class
    // is checked before the sequence is looked up.
    QVL_OBJEKT* plain = obj_create(CLS_QVL_OBJEKT);
    obj_set_name(plain, "plain");
    EXPECT_EQ(seq_eval_object_sequence(plain, 1.0f, p, 0, err), 0);
    EXPECT_STREQ(err, "plain ist kein Geo-Objekt");

    SequenceRecord* s = seq_create_for_object(o, err);
    // The new sequence gets its key at time 1.0 from this call: x, y and z come from p, and the
    // rest from the object itself, such as the size 1 of a fresh geo object.
    ASSERT_EQ(seq_eval_object_sequence(o, 1.0f, p, 0, err), 1);
    float v[7];
    ASSERT_EQ(trkset_eval(s->tracks, 1.0f, v), 1);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 3);
    EXPECT_FLOAT_EQ(v[6], 1);
}

}  // namespace

namespace {

// Deleting an object must clean up both roles it can have: its own sequence goes, while a sequence
// aiming at it stays but loses its target.
TEST_F(Sequences, ADeletedObjectTakesItsSequenceAndTheAimAtItAlong)
{
    QVL_OBJEKT* target = geo("target");
    QVL_OBJEKT* o = geo("o");
    char err[80];
    SequenceRecord* aiming = seq_create_for_object(o, err);
    aiming->flags = SEQ_AIM;
    aiming->target = target;
    ASSERT_NE(seq_create_for_object(target, err), nullptr);
    // The hook has to be registered before obj_delete, because the deletion reaches the sequences
    // through it.
    ASSERT_EQ(mgr_add_delete_hook(seq_object_deleted), 1);
    EXPECT_EQ(seq_new_for_object(geo("third"), err), 1);

    ASSERT_EQ(obj_delete(target), 1);
    // Here target serves only as an address to search for; the object behind it is gone and must
    // not be read.
    EXPECT_EQ(seq_find_for_object(target), nullptr);
    EXPECT_EQ(aiming->target, nullptr);
    // The flag is cleared together with the pointer, so applying the sequence does not aim at a
    // null target.
    EXPECT_EQ(aiming->flags & SEQ_AIM, 0u);
    // Of the three sequences, for o, target and third, only the target's own was removed.
    EXPECT_EQ(list_count(seq_list()), 2);
    seq_apply_all(&m);  // nothing left that points at the deleted object
}

}  // namespace
