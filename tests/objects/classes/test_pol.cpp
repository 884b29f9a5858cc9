// 3D lines and planar polygons: segment lengths kept with the points,
// points at fractions of the length, closing, reversal, spirals, the sweep,
// z = 0 of polygons and their sub-polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_generators.h"
#include "objects/system/services.h"
#include "modeler/views/plot.h"
#include "tests/objects/pol_fixture.h"

namespace {

// Builds lines and polygons through the object system, changes them with the geo_ and pol_ calls
// and compares points, segment lengths and links with values worked out by hand. A segment's
// length is stored at the index of the point it ends at, so index 0 belongs to the closing segment
// and stays 0 while the line is open. Several cases depend on that, because each edit has to bring
// the lengths next to it up to date. Two tests go past the calls and use the class descriptors
// directly. The drawing test swaps entries in the shared service tables, so it puts its own
// functions there before it draws anything.
class PolTest : public PolFixture {};

TEST_F(PolTest, NewLineIsOpenEmptyAndHasNoLength)
{
    GEO_OBJEKT* l = GEO(obj_create(CLS_POL_OBJEKT));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(pol_is_closed(l), 0);
    Vec3 out;
    EXPECT_EQ(pol_point_at_fraction(l, 0.5f, &out), 0);
    EXPECT_EQ(pol_segment_direction(l, 0, &out), 0);
    // Descriptor word 38 is fetched and called by hand. Five points in an open line give 4, one
    // less than the points, while the empty line gives 0 and not -1.
    GEO_OBJEKT* five = line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    auto count = reinterpret_cast<int (*)(GEO_OBJEKT*)>(pol_class_desc[38].fn);
    EXPECT_EQ(count(five), 4);
    EXPECT_EQ(count(l), 0);
}

TEST_F(PolTest, PointsAtFractionsOpenAndClosed)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    struct Case {
        float f;
        Vec3 want;
    };
    // Both segments have length 1, so the total is 2 and a fraction f lies at distance 2f: 0.25
    // gives 0.5 along the first segment. Fractions below 0 or above 1 are held to the two ends.
    const Case open_cases[] = {
        {0.0f, {0, 0, 0}},     {0.5f, {1, 0, 0}},  {1.0f, {1, 1, 0}},
        {0.25f, {0.5f, 0, 0}}, {-3.0f, {0, 0, 0}}, {7.0f, {1, 1, 0}},
    };
    for (const Case& c : open_cases) {
        Vec3 out;
        ASSERT_EQ(pol_point_at_fraction(l, c.f, &out), 1) << c.f;
        expect_vec(out, c.want.x, c.want.y, c.want.z, "open");
    }
    // Closing adds the segment from (1, 1, 0) back to point 0, whose length, the root of 2,
    // appears at index 0. The sum over the three indices is therefore about 3.414.
    pol_close(l);
    EXPECT_EQ(pol_is_closed(l), 1);
    double total = 0;
    for (int i = 0; i < 3; i++)
        total += pol_get_length(l, i);
    EXPECT_NEAR(total, 2 + std::sqrt(2.0), 1e-6);
    Vec3 out;
    // On a closed line the fraction 1 has gone all the way round and lands on point 0 again, not
    // on the last point.
    ASSERT_EQ(pol_point_at_fraction(l, 1.0f, &out), 1);
    expect_vec(out, 0, 0, 0, "closed end");
    // The closing segment starts at distance 2 and its middle lies at 2 + 0.707. Divided by the
    // total of 3.414 this is a fraction of about 0.793.
    ASSERT_EQ(pol_point_at_fraction(l, float((2 + std::sqrt(2.0) / 2) / total), &out), 1);
    expect_vec(out, 0.5f, 0.5f, 0, "closing segment middle");
    // Opening must clear the closing length at index 0, otherwise the total length would still
    // contain it.
    pol_open(l);
    EXPECT_EQ(pol_get_length(l, 0), 0.0f);
}

TEST_F(PolTest, ZeroLengthSegmentsGiveNoNaN)
{
    // The lengths are 0, 0 and 2. Finding the place inside a segment divides by its length, so a
    // segment of length zero is where a NaN could arise. Half of the total is distance 1, which
    // lies on the last segment at x = 2.
    GEO_OBJEKT* l = line({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {3, 1, 0}});
    Vec3 out;
    ASSERT_EQ(pol_point_at_fraction(l, 0.0f, &out), 1);
    expect_vec(out, 1, 1, 0, "start");
    ASSERT_EQ(pol_point_at_fraction(l, 0.5f, &out), 1);
    expect_vec(out, 2, 1, 0, "middle");
    // A segment between equal points still counts as existing: the call returns 1 and hands out
    // the zero vector as its direction.
    ASSERT_EQ(pol_segment_direction(l, 0, &out), 1);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
    expect_vec(out, 0, 0, 0, "zero segment direction");
    // The line was not closed here, yet the last index answers. The difference (-2, 0, 0) comes
    // back with length one.
    ASSERT_EQ(pol_segment_direction(l, 3, &out), 1);  // closing direction back to point 0
    expect_vec(out, -1, 0, 0, "closing direction");
}

TEST_F(PolTest, LengthsFollowPointEdits)
{
    // Index 1 holds the way from point 0 to point 1, and index 2 the way from point 1 to point 2.
    GEO_OBJEKT* l = line({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    EXPECT_FLOAT_EQ(pol_get_length(l, 1), 3.0f);
    EXPECT_FLOAT_EQ(pol_get_length(l, 2), 4.0f);
    Vec3 moved = {0, 4, 0};
    geo_set_point(l, 1, &moved);  // both touching segments change
    EXPECT_FLOAT_EQ(pol_get_length(l, 1), 4.0f);
    EXPECT_FLOAT_EQ(pol_get_length(l, 2), 3.0f);
    // The new point takes index 1 and the old one moves up to 2. Once it is set to (0, 2, 0), the
    // former length 4 is split into 2 and 2, and the 3 has moved on to index 3.
    ASSERT_EQ(geo_insert_point(l, 1), 1);
    Vec3 mid = {0, 2, 0};
    geo_set_point(l, 1, &mid);
    EXPECT_FLOAT_EQ(pol_get_length(l, 1), 2.0f);
    EXPECT_FLOAT_EQ(pol_get_length(l, 2), 2.0f);
    EXPECT_FLOAT_EQ(pol_get_length(l, 3), 3.0f);
    // Deleting (0, 4, 0) joins (0, 2, 0) directly to (3, 4, 0), so the length now at index 2 must
    // be computed anew and not just moved down.
    ASSERT_EQ(geo_delete_point(l, 2), 1);
    EXPECT_NEAR(pol_get_length(l, 2), std::sqrt(3.0 * 3 + 2 * 2), 1e-6);
    Vec3 shift = {1, 0, 0};
    // The shift applies to the selected point, which goes from (3, 4, 0) to (4, 4, 0). The lengths
    // must follow this way of moving points as well as geo_set_point.
    geo_select_point(l, 2);
    geo_transform_points(l, &shift);
    EXPECT_NEAR(pol_get_length(l, 2), std::sqrt(4.0 * 4 + 2 * 2), 1e-6);
    // The array of lengths has its own capacity, which must grow along with the number of points,
    // or later lengths would be written past its end.
    ASSERT_EQ(geo_set_point_count(l, 250), 1);
    EXPECT_GE(POL(l)->dist_capacity, 250);
}

TEST_F(PolTest, ReverseKeepsTheClosedState)
{
    GEO_OBJEKT* l = line({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    pol_close(l);
    ASSERT_EQ(pol_reverse(l), 1);
    EXPECT_FLOAT_EQ(pt(l, 0).x, 3.0f);
    EXPECT_FLOAT_EQ(pt(l, 1).x, 2.0f);
    EXPECT_FLOAT_EQ(pt(l, 2).x, 1.0f);
    EXPECT_EQ(pol_is_closed(l), 1);
    // The closing segment now runs from x = 1 back to x = 3, so the length at index 0 is 2.
    EXPECT_FLOAT_EQ(pol_get_length(l, 0), 2.0f);
    // The temporary copy is gone again.
    EXPECT_EQ(list_count(ObjectWorld), 1);
}

TEST_F(PolTest, CopyCarriesClosedStateAndLengths)
{
    GEO_OBJEKT* l = line({{0, 0, 0}, {0, 5, 0}});
    pol_close(l);
    GEO_OBJEKT* c = GEO(obj_create(CLS_POL_OBJEKT));
    // The target starts as an empty line, so the copy has to make room for the lengths as well as
    // take them over. Its capacity ends up at exactly the two points needed.
    ASSERT_EQ(obj_copy_to(&l->obj, &c->obj), 1);
    EXPECT_EQ(pol_is_closed(c), 1);
    EXPECT_FLOAT_EQ(pol_get_length(c, 1), 5.0f);
    EXPECT_EQ(POL(c)->dist_capacity, 2);
}

TEST_F(PolTest, SpiralAndCircle)
{
    GEO_OBJEKT* l = GEO(obj_create(CLS_POL_OBJEKT));
    Vec3 c = {1, 1, 0};
    // The first point lies 2 to the right of the centre (1, 1, 0), at (3, 1, 0). Four points over
    // one turn are 90 degrees apart and the radius is multiplied by 0.5 from the first to the
    // second, which gives (1, 2, 0).
    ASSERT_EQ(pol_make_spiral(l, &c, 2.0f, 0.5f, 4, 1.0f), 1);
    EXPECT_EQ(geo_get_point_count(l), 4);
    EXPECT_EQ(pol_is_closed(l), 1);
    expect_vec(pt(l, 0), 3, 1, 0, "first");
    expect_vec(pt(l, 1), 1, 2, 0, "second: radius halved, a quarter turn");
    GEO_OBJEKT* circle = GEO(obj_create(CLS_POL_OBJEKT));
    ASSERT_EQ(pol_round_points(circle, &c, 1.0f, 8), 1);
    for (int i = 0; i < 8; i++) {
        Vec3 p = pt(circle, i);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), 1.0, 1e-5);
    }
    // A plain GEO_OBJEKT has points but is not a line, so the call refuses it with 0.
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(pol_round_points(g, &c, 1.0f, 8), 0);
}

TEST_F(PolTest, SweepWritesOneProfileRowPerPathPoint)
{
    GEO_OBJEKT* path = line({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    GEO_OBJEKT* profile = line({{1, 0, 0}, {0, 1, 0}});
    GEO_OBJEKT* target = GEO(obj_create(CLS_GEO_OBJEKT));
    // Counted after the three objects exist, so that a helper object left behind by the sweep
    // would show as a difference.
    int before = list_count(ObjectWorld);
    // Three path points times two profile points give six. Point k of row r is at index 2r + k, so
    // index 3 is the second profile point at z = 1 and index 4 the first one at z = 2.
    ASSERT_EQ(pol_sweep_points(path, profile, target), 1);
    EXPECT_EQ(list_count(ObjectWorld), before);
    ASSERT_EQ(geo_get_point_count(target), 6);
    // Along +z the profile stays as it is, moved to each path point.
    expect_vec(pt(target, 0), 1, 0, 0, "row 0");
    expect_vec(pt(target, 3), 0, 1, 1, "row 1");
    expect_vec(pt(target, 4), 1, 0, 2, "row 2");
}

// A path of one point has no direction, open or closed: closing it leaves
// the swept profile where and as it was.
TEST_F(PolTest, SweepAlongOnePointIsTheSameOpenOrClosed)
{
    // The results are kept by closed state, index 0 for open and 1 for closed, and compared after
    // both rounds.
    std::vector<Vec3> swept[2];
    for (int closed : {0, 1}) {
        GEO_OBJEKT* path = line({{2, 3, 4}});
        if (closed) {
            ASSERT_EQ(pol_close(path), 1);
        }
        GEO_OBJEKT* profile = line({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        GEO_OBJEKT* target = GEO(obj_create(CLS_GEO_OBJEKT));
        ASSERT_EQ(pol_sweep_points(path, profile, target), 1);
        ASSERT_EQ(geo_get_point_count(target), 3);
        for (int k = 0; k < 3; k++)
            swept[closed].push_back(pt(target, k));
    }
    for (int k = 0; k < 3; k++)
        expect_vec(swept[1][k], swept[0][k].x, swept[0][k].y, swept[0][k].z, "closed as open");
    // The profile's first point keeps its distance from the path's point.
    const Vec3 d = {swept[0][0].x - 2, swept[0][0].y - 3, swept[0][0].z - 4};
    // The sweep may turn the profile here, so the distance is tested and not the position. The
    // first profile point (1, 0, 0) has distance 1 from the origin, and the squared distance from
    // (2, 3, 4) must be 1 too.
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1e-5);
}

// A line from formulas of T: one point for each of n steps from t0 to t1,
// both ends included.
TEST_F(PolTest, LineFromFormulasTakesEveryStep)
{
    GEO_OBJEKT* l = GEO(obj_create(CLS_POL_OBJEKT));
    char msg[POLGEN_MSG_SIZE] = "";
    // Three steps from 0 to 1 set T to 0, 0.5 and 1, because both ends are included. At T = 0.5
    // the formulas give (0.5, 1, 0.5).
    ASSERT_EQ(pol_from_formulas(l, "T", "T*2", "1-T", 0.0f, 1.0f, 3, msg), 1) << msg;
    ASSERT_EQ(geo_get_point_count(l), 3);
    expect_vec(pt(l, 0), 0, 0, 1, "t0");
    expect_vec(pt(l, 1), 0.5f, 1, 0.5f, "middle");
    expect_vec(pt(l, 2), 1, 2, 0, "t1");
    // With one step there is no gap to divide the range by. The single point is taken at t0 = 4,
    // so T+1 gives 5 and the end value 9 has no effect.
    GEO_OBJEKT* one = GEO(obj_create(CLS_POL_OBJEKT));
    ASSERT_EQ(pol_from_formulas(one, "T+1", "0", "0", 4.0f, 9.0f, 1, msg), 1) << msg;
    ASSERT_EQ(geo_get_point_count(one), 1);
    expect_vec(pt(one, 0), 5, 0, 0, "one step: t0");
}

TEST_F(PolTest, PolygonPointsStayInThePlane)
{
    GEO_OBJEKT* p = GEO(obj_create(CLS_POL2D_OBJEKT));
    int i = geo_add_point(p);
    // The z of 3 is dropped when the point is set, and x and y are kept.
    Vec3 v = {1, 2, 3};
    geo_set_point(p, i, &v);
    expect_vec(pt(p, 0), 1, 2, 0, "set");
    p->points.z[0] = 5.0f;  // even a stray z reads as 0
    expect_vec(pt(p, 0), 1, 2, 0, "get");
    // Moving the selected points changes x from 1 to 2 but does not touch the stored z, which
    // keeps the 5 written directly above.
    geo_select_point(p, 0);
    Vec3 shift = {1, 1, 1};
    geo_transform_points(p, &shift);
    EXPECT_FLOAT_EQ(p->points.z[0], 5.0f);
    EXPECT_FLOAT_EQ(p->points.x[0], 2.0f);
    Vec3 out;
    // The polygon has one point, so index 3 is outside and the call returns 0.
    EXPECT_EQ(geo_get_point(p, 3, &out), 0);
}

TEST_F(PolTest, SubPolygonsOwnersLocksAndInfoText)
{
    GEO_OBJEKT* p = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* a = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* b = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* other = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* plain = GEO(obj_create(CLS_POL_OBJEKT));
    obj_set_name(&p->obj, "Aussen");
    obj_set_name(&a->obj, "A");
    obj_set_name(&b->obj, "B");
    ASSERT_EQ(pol2d_add_subpolygon(p, a), 1);
    ASSERT_EQ(pol2d_add_subpolygon(p, b), 1);
    EXPECT_EQ(pol2d_add_subpolygon(other, a), 0);  // already owned
    EXPECT_EQ(pol2d_add_subpolygon(p, plain), 0);  // no polygon
    EXPECT_EQ(pol2d_add_subpolygon(p, p), 0);
    EXPECT_EQ(pol2d_add_subpolygon(a, p), 0);  // its own father
    EXPECT_EQ(pol2d_get_subpolygon_count(p), 2);
    // Joining sets several links at once: the father in the hierarchy, the owner in the
    // sub-polygon, and a lock whose owner is the address of the outer polygon.
    EXPECT_EQ(geo_get_father(a), p);
    EXPECT_EQ(a->obj.lock_owner, reinterpret_cast<intptr_t>(p));
    EXPECT_TRUE(pol2d_has_subpolygon(p, b));
    // The sub-polygon added last comes first in the list, and the info text numbers them in the
    // same order. The caller frees the returned list but not the polygons in it.
    ListNode* subs = pol2d_get_subpolygons(p);
    EXPECT_EQ(reinterpret_cast<GEO_OBJEKT*>(subs->data), b);
    list_free(subs);
    // The caller owns the text and releases it with std::free, so it is copied into a string
    // first.
    char* t = obj_info_text(&p->obj);
    std::string text = t;
    std::free(t);
    EXPECT_NE(text.find("2 Sub-Polygone\n1) B\n2) A\n"), std::string::npos);
    // The last five characters are compared to make sure that nothing follows the list of
    // sub-polygons.
    EXPECT_EQ(text.substr(text.size() - 5), "2) A\n");
    // Removing clears the owner and the lock. A second removal finds no such sub-polygon and
    // returns 0.
    ASSERT_EQ(pol2d_remove_subpolygon(p, a), 1);
    EXPECT_EQ(pol2d_remove_subpolygon(p, a), 0);
    EXPECT_EQ(POL2D(a)->owner, nullptr);
    EXPECT_EQ(a->obj.lock_owner, 0);
    EXPECT_EQ(geo_get_father(a), p);  // the hierarchy link stays
    // The polygon joins again although p is still its father. This way both sub-polygons are owned
    // when p is deleted, and both must lose their owner pointer and lock, as they live on after
    // it.
    ASSERT_EQ(pol2d_add_subpolygon(p, a), 1);
    obj_delete(&p->obj);
    EXPECT_EQ(POL2D(a)->owner, nullptr);
    EXPECT_EQ(POL2D(b)->owner, nullptr);
    EXPECT_EQ(a->obj.lock_owner, 0);
    EXPECT_EQ(b->obj.lock_owner, 0);
}

// A polygon another part of the program has locked joins as a sub-polygon
// exactly when the lock leaves the sub-polygon bits free.
TEST_F(PolTest, SubPolygonRespectsOtherLocks)
{
    GEO_OBJEKT* p = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* a = GEO(obj_create(CLS_POL2D_OBJEKT));
    const intptr_t tool = 0x4711;
    const struct {
        uint32_t mode;
        int joins;
    } cases[] = {
        {2048, 1}, {1, 1}, {~POL2D_SUB_LOCK, 1}, {256, 0}, {512, 0}, {POL2D_SUB_LOCK, 0}, {GEO_BIND_LOCK, 0},
    };
    for (const auto& c : cases) {
        // Each round locks, tries to join and then undoes both, so the next mode starts with an
        // unlocked polygon and no sub-polygons.
        ASSERT_EQ(obj_lock(&a->obj, tool, c.mode), 1);
        EXPECT_EQ(pol2d_add_subpolygon(p, a), c.joins) << c.mode;
        EXPECT_EQ(pol2d_get_subpolygon_count(p), c.joins) << c.mode;
        EXPECT_EQ(a->obj.lock_owner, tool) << c.mode;  // the tool's lock stays
        // Removal is tried just for the modes that let the polygon join, since removing one that
        // is not there returns 0 and would fail the assertion.
        if (c.joins) {
            ASSERT_EQ(pol2d_remove_subpolygon(p, a), 1);
        }
        ASSERT_EQ(obj_unlock(&a->obj, tool), 1);
    }
    obj_delete(&p->obj);
}

// The words each class adds, called straight from its descriptor: each one
// stands in its own place, word 114 among them, which no dispatch stub
// reaches, and a polygon keeps every word of the line.
TEST_F(PolTest, ClassWordsStandInTheirPlaces)
{
    auto word = [](const ObjectClass* desc, int w) { return desc[w].fn; };
    // The words are tested for null before they are called through casts below, so a gap in the
    // table ends the test with the number of the word and not with a crash.
    for (int w = POL_WORD_CLOSE; w < POL_WORDS; w++)
        ASSERT_NE(word(pol_class_desc, w), nullptr) << w;
    for (int w = POL2D_WORD_ADD_SUB; w < POL2D_WORDS; w++)
        ASSERT_NE(word(pol2d_class_desc, w), nullptr) << w;
    GEO_OBJEKT* l = line({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    const int closed_before = POL(l)->closed;
    // The word is stored as a general function pointer and must be cast back to the signature it
    // was defined with before the call.
    reinterpret_cast<SlotFn_pol_close>(word(pol_class_desc, POL_WORD_CLOSE))(l);
    EXPECT_EQ(closed_before, 0);
    EXPECT_EQ(POL(l)->closed, 1);
    EXPECT_EQ(reinterpret_cast<SlotFn_pol_is_closed>(word(pol_class_desc, POL_WORD_IS_CLOSED))(l), 1);
    reinterpret_cast<SlotFn_pol_open>(word(pol_class_desc, POL_WORD_OPEN))(l);
    EXPECT_EQ(POL(l)->closed, 0);
    EXPECT_FLOAT_EQ(reinterpret_cast<SlotFn_pol_get_length>(word(pol_class_desc, POL_WORD_GET_LENGTH))(l, 2), 4.0f);
    Vec3 out{};
    // The lengths 3 and 4 add up to 7, so half is 3.5: the whole first segment and 0.5 up the
    // second, which is (3, 0.5, 0).
    ASSERT_EQ(
        reinterpret_cast<SlotFn_pol_point_at_fraction>(word(pol_class_desc, POL_WORD_POINT_AT_FRACTION))(l, 0.5f, &out),
        1);
    expect_vec(out, 3, 0.5f, 0, "half way");
    reinterpret_cast<SlotFn_pol_reverse>(word(pol_class_desc, POL_WORD_REVERSE))(l);
    expect_vec(pt(l, 0), 3, 4, 0, "reversed");

    // The polygon's table must hold the very same function pointers as the line's, not just
    // working ones.
    for (int w = POL_WORD_CLOSE; w < POL_WORDS; w++)
        EXPECT_EQ(word(pol2d_class_desc, w), word(pol_class_desc, w)) << w;
    GEO_OBJEKT* p = GEO(obj_create(CLS_POL2D_OBJEKT));
    GEO_OBJEKT* sub = GEO(obj_create(CLS_POL2D_OBJEKT));
    auto count = reinterpret_cast<SlotFn_pol2d_get_subpolygon_count>(word(pol2d_class_desc, POL2D_WORD_SUB_COUNT));
    ASSERT_EQ(reinterpret_cast<SlotFn_pol2d_add_subpolygon>(word(pol2d_class_desc, POL2D_WORD_ADD_SUB))(p, sub), 1);
    EXPECT_EQ(count(p), 1);
    ListNode* subs = reinterpret_cast<SlotFn_pol2d_get_subpolygons>(word(pol2d_class_desc, POL2D_WORD_GET_SUBS))(p);
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(reinterpret_cast<GEO_OBJEKT*>(subs->data), sub);
    list_free(subs);
    EXPECT_EQ(reinterpret_cast<SlotFn_pol2d_remove_subpolygon>(word(pol2d_class_desc, POL2D_WORD_REMOVE_SUB))(p, sub),
              1);
    EXPECT_EQ(count(p), 0);
}

// Storing one of a class's own words touches that word alone, and an index
// outside the class's words stores nothing.
TEST(PolClassWords, SetSlotStoresOneOwnWordOnly)
{
    // The setter takes an index counted from the class's own first word, so index 0 means word
    // `first` of the descriptor and `count` is the first index outside.
    struct Case {
        const char* what;
        int (*set)(ObjectClass*, int, ObjSlot);
        int first, count;
    } cases[] = {
        {"line", pol_cls_set_slot, POL_WORD_CLOSE, POL_WORDS - POL_WORD_CLOSE},
        {"polygon", pol2d_cls_set_slot, POL2D_WORD_ADD_SUB, POL2D_WORDS - POL2D_WORD_ADD_SUB},
    };
    // Serves as a recognisable non-null value. It is compared but not called, so its signature
    // does not matter here.
    const ObjSlot fn = reinterpret_cast<ObjSlot>(&pol_point_at_fraction);
    for (const Case& c : cases)
        for (int index : {-1, 0, c.count - 1, c.count}) {
            // Each index gets a fresh zeroed table with one word more than the polygon uses. A
            // polygon store at index `count` would land in that extra word, where the loop below
            // can see it.
            ObjectClass desc[POL2D_WORDS + 1] = {};
            const bool inside = index >= 0 && index < c.count;
            EXPECT_EQ(c.set(desc, index, fn), inside ? 1 : 0) << c.what << " " << index;
            for (int w = 0; w <= POL2D_WORDS; w++)
                EXPECT_EQ(desc[w].fn, inside && w == c.first + index ? fn : nullptr)
                    << c.what << " " << index << " " << w;
        }
}

// One drawn line piece in window pixels. The defaulted comparison lets whole vectors of pieces be
// compared, including order and direction.
struct Seg {
    int x0, y0, x1, y1;
    bool operator==(const Seg&) const = default;
};
// Where the mark of the first point was last drawn. The filled rectangle begins one pixel before
// the point in x and y, so its corner plus 1 gives the point.
int marker_x, marker_y;
ViewRecord pol_view = {1, nullptr, 0, 200, 200, 0, 0, 1.0f, 5};
// The line pieces the platform drew since the record was emptied, in order.
std::vector<Seg> segs()
{
    // A polyline of n points adds n - 1 pieces, and a polyline of a single point adds none.
    std::vector<Seg> out;
    for (const auto& p : drawn_polylines())
        for (size_t i = 1; i < p.size(); i++)
            out.push_back({p[i - 1].x, p[i - 1].y, p[i].x, p[i].y});
    return out;
}

TEST_F(PolTest, DrawingJoinsTheProjectedPointsAndMarksTheFirst)
{
    // View 1 is the one view that exists, and projecting reports success without writing anything.
    // The pixel positions entered by hand below therefore survive the drawing calls.
    shell_svc.view_find = [](int id) { return id == 1 ? &pol_view : nullptr; };
    shell_svc.view_project_points = [](GEO_OBJEKT*, int) { return 1; };
    // The views' plotters of the modeler draw the line into a window; the
    // object model's own lines go there too.
    pol_view.window = plot_window_open();
    ASSERT_NE(pol_view.window, nullptr);
    shell_svc.plot_points_in_view = plot_points_in_view;
    shell_svc.plot_polyline_in_view = plot_polyline_in_view;
    tovak_svc.tdraw_line = tdraw_line;
    tovak_svc.tdraw_polyline = tdraw_polyline;
    tovak_svc.tdraw_fill_rect = [](TwinWindow*, int x0, int y0, int, int) { marker_x = x0 + 1, marker_y = y0 + 1; };
    tovak_svc.tdraw_get_color = [](TwinWindow*) { return 1; };
    tovak_svc.tdraw_set_color = [](TwinWindow*, int) {};
    tovak_svc.tdraw_text = [](TwinWindow*, const char*, int, int) {};
    GEO_OBJEKT* l = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(geo_draw(l, 1), 0);  // not known to the view
    ASSERT_EQ(geo_add_view(l, 1), 1);
    // The projection record exists once the view has been added to the line, so it is looked up
    // after geo_add_view.
    ViewProjection* vp = pts_find_view_proj(&l->points, 1);
    const int32_t xs[3] = {0, 10, 10}, ys[3] = {0, 0, 10};
    for (int i = 0; i < 3; i++)
        vp->sx[i] = xs[i], vp->sy[i] = ys[i];
    // Recording is started anew before each drawing that is compared, since segs would otherwise
    // return the earlier pieces as well.
    plat_test_record_drawing(true);
    EXPECT_EQ(geo_draw(l, 1), 1);
    EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 10, 0}, {10, 0, 10, 10}}));
    EXPECT_EQ(marker_x, 0);
    EXPECT_EQ(marker_y, 0);
    pol_close(l);
    plat_test_record_drawing(true);
    geo_draw(l, 1);
    EXPECT_EQ(segs(), (std::vector<Seg>{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}));
    // a point that is not projected breaks the line at it
    vp->sx[1] = PTS_NOT_PROJECTED;
    plat_test_record_drawing(true);
    geo_draw(l, 1);
    // The pieces 0 to 1 and 1 to 2 both touch the unprojected point and are left out. The closing
    // piece from 2 to 0 does not, so it remains.
    EXPECT_EQ(segs(), (std::vector<Seg>{{10, 10, 0, 0}}));
    // a long line in an edit shows its points only
    GEO_OBJEKT* big = line({});
    geo_set_point_count(big, 200);
    geo_add_view(big, 1);
    ViewProjection* bp = pts_find_view_proj(&big->points, 1);
    for (int i = 0; i < 200; i++)
        bp->sx[i] = 10 + i, bp->sy[i] = 50;
    tovak_svc.twin_poll_interrupt = [] { return 0; };
    geo_begin_edit(big);
    plat_test_record_drawing(true);
    // The colour is set by a direct call because the service entry for it was replaced above by a
    // function that does nothing.
    tdraw_set_color(pol_view.window, tdraw_black_color(pol_view.window));
    geo_draw(big, 1);
    EXPECT_TRUE(segs().empty());
    // The points go to the window as pixels: each of the 200 differs from the
    // row below, where nothing is drawn.
    std::vector<BYTE> shown;
    int w = 0, h = 0;
    // The snapshot gives one byte per pixel, row after row, so pixel (x, y) is at y * w + x. Each
    // point's pixel in row 50 is compared with the one in the same column of row 60.
    ASSERT_EQ(plat_test_snapshot(pol_view.window->data->hwnd, shown, &w, &h), 1);
    int pixels = 0;
    for (int i = 0; i < 200; i++)
        pixels += shown[static_cast<size_t>(50 * w + 10 + i)] != shown[static_cast<size_t>(60 * w + 10 + i)];
    EXPECT_EQ(pixels, 200);
    geo_end_edit(big);
    tovak_services_reset();
}

}  // namespace
