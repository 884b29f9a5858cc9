// Subdivision and crumpling: counts, volume, the mapping of groups, the
// repeatable crumpling, and bodies that are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "geometry/subdivide.h"

namespace {

// Checks that subdivision splits each triangle into four, with one new point per edge, and that
// flags and groups pass to the children. Crumpling is compared with a plain subdivision of the
// same box, point by point, which works because old points keep their indices and the new ones
// follow in a repeatable order. The remaining tests cover an empty body, a midpoint without an
// outward direction, and the check that refuses wrong classes and locked bodies. Test boxes and
// volume measurements come from the base fixture.
class SubdivideTest : public BodyToolTest {};

// Copies the points in index order, so that two bodies of equal build can be compared entry by
// entry.
std::vector<Vec3> points_of(GEO_OBJEKT* b)
{
    std::vector<Vec3> v(static_cast<size_t>(geo_get_point_count(b)));
    for (size_t i = 0; i < v.size(); i++)
        geo_get_point(b, static_cast<int>(i), &v[i]);
    return v;
}

TEST_F(SubdivideTest, BoxTwiceKeepsVolumeAndClosedness)
{
    GEO_OBJEKT* b = box("Q");
    ASSERT_EQ(body_subdivide(b, SUBDIV_PLAIN, 0.3f), 1);
    // The 12 triangles have 12 * 3 / 2 = 18 edges, so 8 + 18 = 26 points and 12 * 4 = 48
    // triangles. The second pass adds 48 * 3 / 2 = 72 points, giving 98. The factor 0.3 must have
    // no effect in plain mode: the volume stays 1.
    EXPECT_EQ(geo_get_point_count(b), 26);
    EXPECT_EQ(drei_get_triangle_count(b), 48);
    EXPECT_NEAR(measure(b).volume, 1.0, 1e-5);
    ASSERT_EQ(body_subdivide(b, SUBDIV_PLAIN, 0.3f), 1);
    EXPECT_EQ(geo_get_point_count(b), 98);
    EXPECT_EQ(drei_get_triangle_count(b), 192);
    Measure m = measure(b);
    EXPECT_NEAR(m.volume, 1.0, 1e-5);
    EXPECT_NEAR(m.area, 6.0, 1e-5);
    // The area vectors of a closed, consistently turned surface cancel out; a gap or a reversed
    // triangle would generally leave a remainder.
    for (double s : m.sum)
        EXPECT_NEAR(s, 0, 1e-5);
}

TEST_F(SubdivideTest, SharedEdgeGetsOneMidpointAndGroupsFollow)
{
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    geo_set_point_count(b, 4);
    for (int i = 0; i < 4; i++)
        geo_set_point(b, i, &p[i]);
    drei_add_triangle(b, 0, 1, 2);
    drei_add_triangle(b, 1, 3, 2);
    drei_set_triangle_flag(b, 1, 1);
    // The flag is read back and must not be 0, since the children of triangle 0 are told apart
    // from those of triangle 1 by it.
    const int flag = drei_get_triangle_flag(b, 1);
    ASSERT_NE(flag, 0);
    RangeList* r = nullptr;
    {
        // The group is given as ranges of triangle numbers: of the numbers 0 and 1, only triangle
        // 1 belongs to it.
        BitSet* s = bits_create(0, 2);
        bits_set(s, 1);
        r = bits_to_ranges(s);
        bits_free(s);
    }
    ASSERT_EQ(drei_add_point_group(b, "second", 1, r), 1);
    ASSERT_EQ(body_subdivide(b, SUBDIV_PLAIN, 0), 1);
    // Two triangles with a common edge 1-2 have five edges, not six, so five midpoints are added.
    EXPECT_EQ(geo_get_point_count(b), 4 + 5);
    EXPECT_EQ(drei_get_triangle_count(b), 8);
    // The children of triangle k take the places 4 * k to 4 * k + 3, so triangle 1 becomes 4 to 7.
    for (int i = 4; i < 8; i++)
        EXPECT_EQ(drei_get_triangle_flag(b, i), flag) << i;
    EXPECT_EQ(drei_get_triangle_flag(b, 0), 0);
    int count = 0;
    RangeList* got = nullptr;
    ASSERT_EQ(drei_find_point_group_data(b, "second", &count, &got), 1);
    EXPECT_EQ(count, 4);
    BitSet* s = bits_create(0, 8);
    bits_from_ranges(s, got);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(bits_test(s, i) != 0, i >= 4) << i;
    bits_free(s);
}

TEST_F(SubdivideTest, CrumplingRepeatsAndFactorZeroIsPlain)
{
    struct Case {
        int mode;
        float factor;
    } cases[] = {
        {SUBDIV_CRUMPLE_UP, 0.5f}, {SUBDIV_CRUMPLE_OUT, 0.5f}, {SUBDIV_CRUMPLE_UP, 0}, {SUBDIV_CRUMPLE_OUT, 0}};
    // The baseline box has the same offset as the crumpled ones, so a difference in coordinates
    // comes from the crumpling alone.
    GEO_OBJEKT* plain = box("P", 0.25f, 0, 0);
    ASSERT_EQ(body_subdivide(plain, SUBDIV_PLAIN, 0), 1);
    const std::vector<Vec3> want = points_of(plain);
    for (const Case& c : cases) {
        GEO_OBJEKT* one = box("1", 0.25f, 0, 0);
        GEO_OBJEKT* two = box("2", 0.25f, 0, 0);
        ASSERT_EQ(body_subdivide(one, c.mode, c.factor), 1);
        ASSERT_EQ(body_subdivide(two, c.mode, c.factor), 1);
        std::vector<Vec3> p1 = points_of(one), p2 = points_of(two);
        ASSERT_EQ(p1.size(), p2.size());
        int moved = 0;
        for (size_t i = 0; i < p1.size(); i++) {
            // Equality is exact here, without tolerance: the same input must give the same
            // displacement on every run.
            EXPECT_EQ(p1[i].x, p2[i].x);
            EXPECT_EQ(p1[i].y, p2[i].y);
            EXPECT_EQ(p1[i].z, p2[i].z);
            // The comparison adds 1 per point, however many of its coordinates differ.
            moved += p1[i].x != want[i].x || p1[i].y != want[i].y || p1[i].z != want[i].z;
            // Upward crumpling may only raise z; x has to match the plain result exactly.
            if (c.mode == SUBDIV_CRUMPLE_UP) {
                EXPECT_EQ(p1[i].x, want[i].x);
                EXPECT_GE(p1[i].z, want[i].z);
            }
        }
        if (c.factor == 0)
            EXPECT_EQ(moved, 0) << c.mode;
        else
            EXPECT_GT(moved, 10) << c.mode;
        obj_delete(OBJ(one));
        obj_delete(OBJ(two));
    }
}

TEST_F(SubdivideTest, EmptyBodyAndPointAtBoxCentreStayPut)
{
    GEO_OBJEKT* empty = GEO(obj_create(CLS_DREI_OBJEKT));
    // An empty body counts as success with nothing to do, while an object of another class is
    // refused with 0.
    EXPECT_EQ(body_subdivide(empty, SUBDIV_PLAIN, 0), 1);
    EXPECT_EQ(drei_get_triangle_count(empty), 0);
    GEO_OBJEKT* plain = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(body_subdivide(plain, SUBDIV_PLAIN, 0), 0);

    // The midpoint of the edge (0,0,0)-(2,2,2) is the box centre (1,1,1):
    // pushing it outward has no direction; it stays, nothing turns NaN.
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 p[3] = {{0, 0, 0}, {2, 2, 2}, {2, 0, 0}};
    geo_set_point_count(b, 3);
    for (int i = 0; i < 3; i++)
        geo_set_point(b, i, &p[i]);
    drei_add_triangle(b, 0, 1, 2);
    ASSERT_EQ(body_subdivide(b, SUBDIV_CRUMPLE_OUT, 1.0f), 1);
    for (const Vec3& q : points_of(b)) {
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        if (q.x == 1 && q.y == 1) {
            EXPECT_EQ(q.z, 1);
        }
    }
    // Point 3 is the first one after the three corners and belongs to the first edge, 0-1.
    Vec3 m;
    geo_get_point(b, 3, &m);
    EXPECT_EQ(m.x, 1);
    EXPECT_EQ(m.y, 1);
    EXPECT_EQ(m.z, 1);
}

TEST_F(SubdivideTest, ToolCheckRefusesOtherClassesAndLockedBodies)
{
    char msg[200] = "";
    GEO_OBJEKT* plain = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(subdiv_tool_check(0, nullptr, OBJ(plain), msg), 0);
    EXPECT_STREQ(msg, "Nur fuer  Dreieck");
    GEO_OBJEKT* b = box("Q");
    EXPECT_EQ(subdiv_tool_check(0, nullptr, OBJ(b), msg), 1);
    obj_lock(OBJ(b), 99, 2048);
    EXPECT_EQ(subdiv_tool_check(0, nullptr, OBJ(b), msg), 0);
    // The buffer still held the text of the first refusal, so this also shows that a new refusal
    // writes its own message.
    EXPECT_STREQ(msg, "Nicht erlaubt");
    obj_unlock(OBJ(b), 99);
}

}  // namespace
