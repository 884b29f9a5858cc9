// Triangle-mesh bodies: triangles with their flags and attributes, the
// "ALL" group, deleting and renumbering, groups, flipping, checksums,
// melting, point editing, copying and joining.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"

namespace {

// Fixture that registers the classes anew for each test, builds small bodies through body(), and
// reads results back as plain values, so that one comparison covers a whole triangle, group or
// text. Tests may leave their objects behind, because TearDown empties ObjectWorld.
class DreiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        // The line class is not registered here; the one test that creates a CLS_POL_OBJEKT calls
        // pol_class_init itself.
        drei_class_init();
    }
    void TearDown() override
    {
        // Takes the head anew each time instead of walking the list, since deleting changes it.
        // The loop ends only if each delete takes its object out of ObjectWorld, so a test must
        // undo whatever makes an object refuse, such as a binding.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    }
    // A body of n points (point i at (i, i*i, 0)) and the given triangles.
    static GEO_OBJEKT* body(int n, const std::vector<std::vector<int>>& tris)
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        geo_set_point_count(b, n);
        for (int i = 0; i < n; i++) {
            // The points lie on a parabola, so no two coincide and no three are in line: a
            // triangle with three different corners has an area, and x tells which point one is
            // looking at.
            Vec3 p = {float(i), float(i * i), 0};
            geo_set_point(b, i, &p);
        }
        for (const auto& t : tris)
            drei_add_triangle(b, t[0], t[1], t[2]);
        return b;
    }
    static std::vector<int> tri(GEO_OBJEKT* b, int i)
    {
        // Starting at -1 keeps a slot the call did not write from passing for a valid point index.
        // The fourth output is fetched only because the call wants a place for it.
        int a = -1, bb = -1, c = -1, x = -1;
        drei_get_triangle(b, i, &a, &bb, &c, &x);
        return {a, bb, c};
    }
    static std::vector<int> members(GEO_OBJEKT* b, const char* name)
    {
        std::vector<int> out;
        int count = 0;
        RangeList* r = nullptr;
        // A missing group gives an empty vector, so tests that care about the group's existence
        // ask drei_has_point_group instead.
        if (!drei_find_point_group_data(b, name, &count, &r) || !r)
            return out;
        // A range list is a row of inclusive pairs closed by a single -1: 1, 2, 4, 4, -1 expands
        // to 1, 2, 4. The end mark is looked for only where a pair would start.
        for (int k = 0; r[k] != -1; k += 2)
            for (int i = r[k]; i <= r[k + 1]; i++)
                out.push_back(i);
        // The count stored with a group is the number of triangles, not of pairs, and must agree
        // with the expanded ranges on every read.
        EXPECT_EQ(count, int(out.size())) << name;
        return out;
    }
    static RangeList* ranges(std::initializer_list<int> pairs)
    {
        // One element more than the pairs holds the closing -1. The list comes from malloc because
        // the tests pass it on to drei_add_point_group and do not free it themselves.
        RangeList* r = static_cast<RangeList*>(std::malloc((pairs.size() + 1) * sizeof(int32_t)));
        int k = 0;
        for (int v : pairs)
            r[k++] = v;
        r[k] = -1;
        return r;
    }
    static uint32_t topo(GEO_OBJEKT* b)
    {
        uint32_t r = 0;
        geo_topology_checksum(b, &r);
        return r;
    }
    static std::string info(GEO_OBJEKT* b)
    {
        char* t = obj_info_text(&b->obj);
        std::string s = t ? t : "";
        // The text belongs to the caller, so it is copied into the string first and then freed;
        // free accepts a null pointer.
        std::free(t);
        return s;
    }
};

TEST_F(DreiTest, NewBodyAndTheAllGroup)
{
    GEO_OBJEKT* b = body(4, {});
    EXPECT_EQ(drei_get_plot_mode(b), 1);
    EXPECT_EQ(drei_get_point_group_count(b), 0);
    // The first triangle brings the "ALL" group into being; the second one below extends it, so
    // the group count stays at 1.
    EXPECT_EQ(drei_add_triangle(b, 0, 1, 2), 0);
    EXPECT_EQ(members(b, "ALL"), (std::vector<int>{0}));
    EXPECT_EQ(drei_add_triangle_flagged(b, 1, 2, 3), 1);
    EXPECT_EQ(members(b, "ALL"), (std::vector<int>{0, 1}));
    EXPECT_EQ(drei_get_triangle_flag(b, 1), 7);
    EXPECT_EQ(drei_get_point_group_count(b), 1);
    EXPECT_EQ(drei_clear_triangles(b), 1);
    EXPECT_EQ(drei_get_triangle_count(b), 0);
    EXPECT_EQ(drei_has_point_group(b, "ALL"), 0);
    EXPECT_EQ(drei_get_point_group_count(b), 0);
    // A named group does not keep indices of the cleared triangles.
    drei_add_triangle(b, 0, 1, 2);
    drei_add_point_group(b, "Deckel", 1, ranges({0, 0}));
    EXPECT_EQ(drei_clear_triangles(b), 1);
    EXPECT_EQ(drei_has_point_group(b, "Deckel"), 0);
    EXPECT_EQ(drei_get_point_group_count(b), 0);
}

TEST_F(DreiTest, GrowsByHundredAndSetsCountExactly)
{
    GEO_OBJEKT* b = body(3, {});
    // Each add returns the index of the new triangle. The first hundred fill the first block and
    // the 101st forces the step to a capacity of 200.
    for (int i = 0; i < 101; i++)
        ASSERT_EQ(drei_add_triangle(b, 0, 1, 2), i);
    DREI_OBJEKT* d = drei_body(b);
    EXPECT_EQ(d->capacity, 200);
    // Raising the count only reserves room, and exactly as much as asked: the capacity becomes
    // 250, not 300, while the 101 existing triangles remain the count.
    EXPECT_EQ(drei_set_triangle_count(b, 250), 1);
    EXPECT_EQ(d->capacity, 250);
    EXPECT_EQ(drei_get_triangle_count(b), 101);
    drei_add_point_group(b, "Mitte", 2, ranges({5, 5, 50, 50}));
    drei_add_point_group(b, "Ende", 1, ranges({90, 90}));
    // Lowering the count really cuts triangles off, so the groups must follow: "Mitte" loses 50
    // and keeps 5, while "Ende" held only 90 and disappears.
    EXPECT_EQ(drei_set_triangle_count(b, 10), 1);
    EXPECT_EQ(drei_get_triangle_count(b), 10);
    EXPECT_EQ(members(b, "ALL").size(), 10u);
    EXPECT_EQ(members(b, "Mitte"), (std::vector<int>{5}));  // no index past the count
    EXPECT_EQ(drei_has_point_group(b, "Ende"), 0);
    EXPECT_EQ(drei_set_triangle_count(b, -1), 0);
}

TEST_F(DreiTest, IndexChecksOfTheTriangleSlots)
{
    GEO_OBJEKT* b = body(3, {{0, 1, 2}});
    int a, bb, c, x;
    struct Case {
        const char* what;
        int got, want;
    };
    // The calls run while the table is being filled, and a braced list is evaluated from top to
    // bottom, so each row sees what the rows before it stored. With 3 points and 1 triangle, point
    // index 3 and triangle index 1 are the first invalid ones.
    const Case cases[] = {
        {"set with first point index = point count", drei_set_triangle(b, 0, 3, 1, 2), 0},
        {"set with second point index = point count", drei_set_triangle(b, 0, 0, 3, 2), 0},
        {"set with point index = point count", drei_set_triangle(b, 0, 0, 1, 3), 0},
        {"set with negative point index", drei_set_triangle(b, 0, -1, 1, 2), 0},
        {"set past the count", drei_set_triangle(b, 1, 0, 1, 2), 0},
        {"set valid", drei_set_triangle(b, 0, 2, 1, 0), 1},
        {"get past the count", drei_get_triangle(b, 1, &a, &bb, &c, &x), 0},
        {"flag past the count", drei_get_triangle_flag(b, 1), -1},
        {"set flag past the count", drei_set_triangle_flag(b, 5, 1), -1},
        {"set flag stores 1", (drei_set_triangle_flag(b, 0, 9), drei_get_triangle_flag(b, 0)), 1},
        {"attr past the count", drei_get_triangle_attr(b, 3), 0},
        {"set attr past the count", drei_set_triangle_attr(b, 1, 4), 0},
        {"set attr", (drei_set_triangle_attr(b, 0, 4000), drei_get_triangle_attr(b, 0)), 4000},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.want) << k.what;
    // The refused calls must have left the slot alone; only the valid one, with corners 2, 1, 0,
    // shows.
    EXPECT_EQ(tri(b, 0), (std::vector<int>{2, 1, 0}));
    // A body's slots do not reach another class.
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(drei_add_triangle(g, 0, 1, 2), -1);
    EXPECT_EQ(drei_get_triangle_count(g), 0);
}

TEST_F(DreiTest, DeletingRenumbersGroupsAndKeepsFlagsAndAttributes)
{
    GEO_OBJEKT* b = body(8, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6, 7}});
    for (int i = 0; i < 6; i++)
        drei_set_triangle_attr(b, i, 10 + i);
    drei_set_triangle_flag(b, 4, 1);
    // G holds 1, 2 and 4, H only 3. Deleting 1 and 3 leaves the old triangles 0, 2, 4, 5 as 0, 1,
    // 2, 3, so G loses 1 and its 2 and 4 become 1 and 2.
    ASSERT_EQ(drei_add_point_group(b, "G", 3, ranges({1, 2, 4, 4})), 1);
    ASSERT_EQ(drei_add_point_group(b, "H", 1, ranges({3, 3})), 1);
    ListNode* gone = nullptr;
    list_push_front(&gone, 1);
    list_push_front(&gone, 3);
    list_push_front(&gone, 3);  // listed twice, deleted once
    ASSERT_EQ(drei_delete_triangles(b, gone), 1);
    // The delete only reads the list; freeing it remains the caller's job.
    list_free(gone);
    EXPECT_EQ(drei_get_triangle_count(b), 4);
    EXPECT_EQ(tri(b, 1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(tri(b, 2), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(drei_get_triangle_attr(b, 2), 14);
    EXPECT_EQ(drei_get_triangle_flag(b, 2), 1);
    EXPECT_EQ(members(b, "G"), (std::vector<int>{1, 2}));
    EXPECT_EQ(drei_has_point_group(b, "H"), 0);  // emptied, removed
    EXPECT_EQ(members(b, "ALL"), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(drei_delete_triangle(b, 0), 1);
    EXPECT_EQ(members(b, "G"), (std::vector<int>{0, 1}));
    // Three triangles are left after the last delete, so index 3 is one past the end.
    EXPECT_EQ(drei_delete_triangle(b, 3), 0);
}

TEST_F(DreiTest, GroupIndexAcceptsExactlyZeroToCountMinusOne)
{
    GEO_OBJEKT* b = body(3, {{0, 1, 2}});
    drei_add_point_group(b, "A", 1, ranges({0, 0}));
    // The body's triangle has already created "ALL" at index 0, which puts "A" at index 1 and
    // makes 2 the first invalid index.
    ASSERT_EQ(drei_get_point_group_count(b), 2);
    // The name is written into the caller's array, which therefore needs the full
    // DREI_GROUP_NAME_LEN.
    char name[DREI_GROUP_NAME_LEN];
    int count;
    RangeList* r;
    EXPECT_STREQ(drei_get_point_group(b, 0)->name, "ALL");
    EXPECT_STREQ(drei_get_point_group(b, 1)->name, "A");
    EXPECT_EQ(drei_get_point_group(b, 2), nullptr);
    EXPECT_EQ(drei_get_point_group(b, -1), nullptr);
    EXPECT_EQ(drei_get_point_group_info(b, 1, name, &count, &r), 1);
    EXPECT_STREQ(name, "A");
    EXPECT_EQ(drei_get_point_group_info(b, 2, name, &count, &r), 0);
    EXPECT_EQ(drei_get_point_group_info(b, -1, name, &count, &r), 0);
}

TEST_F(DreiTest, GroupNamesEditGroupsAndRemoval)
{
    GEO_OBJEKT* b = body(3, {{0, 1, 2}});
    std::string longname(80, 'k');
    ASSERT_EQ(drei_add_point_group(b, longname.c_str(), 1, ranges({0, 0})), 1);
    // An 80-character name is cut to 63 characters.
    EXPECT_EQ(std::strlen(drei_get_point_group(b, 1)->name), 63u);
    ASSERT_EQ(drei_add_point_group(b, "B", 1, ranges({0, 0})), 1);
    ListNode* edit = nullptr;
    // The edit list holds the address of the group itself. Removing the group has to take its
    // entry out too, or the list would point at a group that is gone; with the last entry the flag
    // also falls back to 0.
    list_push_front(&edit, reinterpret_cast<intptr_t>(drei_find_point_group(b, "B")));
    drei_set_edit_groups(b, edit);
    EXPECT_EQ(drei_body(b)->edit_group_flag, 1u);
    EXPECT_EQ(drei_remove_point_group(b, "B"), 1);
    EXPECT_EQ(drei_body(b)->edit_groups, nullptr);
    EXPECT_EQ(drei_body(b)->edit_group_flag, 0u);
    EXPECT_EQ(drei_remove_point_group(b, "B"), 0);
}

TEST_F(DreiTest, FlipTwiceRestoresAndChecksumIsXor)
{
    GEO_OBJEKT* b = body(6, {{0, 1, 2}, {3, 4, 5}, {5, 1, 3}});
    // The checksum is the XOR of all corner indices: the first two triangles give 1, the third
    // gives 7, together 6. XOR ignores order, so flipping a triangle does not change it.
    EXPECT_EQ(topo(b), uint32_t(0 ^ 1 ^ 2 ^ 3 ^ 4 ^ 5 ^ 5 ^ 1 ^ 3));
    drei_flip_triangles(b);
    // A flip swaps the first two corners and leaves the third in place: 5, 1, 3 becomes 1, 5, 3.
    EXPECT_EQ(tri(b, 2), (std::vector<int>{1, 5, 3}));
    drei_flip_triangles(b);
    EXPECT_EQ(tri(b, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tri(b, 2), (std::vector<int>{5, 1, 3}));
    EXPECT_EQ(topo(body(3, {})), 0u);
    // Calls entry 38 of the class table directly. The cast has to match the function stored there,
    // and the number has to follow if the table's entries move.
    EXPECT_EQ(reinterpret_cast<int (*)(GEO_OBJEKT*)>(drei_class_desc[38].fn)(b), 12);
}

TEST_F(DreiTest, InsertingAndDeletingPointsKeepsTrianglesConsistent)
{
    GEO_OBJEKT* b = body(5, {{0, 1, 2}, {2, 3, 4}, {0, 2, 4}});
    // Corner indices from 2 upwards move up by one, so the third triangle 0, 2, 4 becomes 0, 3, 5.
    ASSERT_EQ(geo_insert_point(b, 2), 1);
    EXPECT_EQ(tri(b, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(tri(b, 1), (std::vector<int>{3, 4, 5}));
    // Indices above the deleted point move down by one: 3, 4, 5 becomes 2, 3, 4 and 0, 3, 5
    // becomes 0, 2, 4.
    ASSERT_EQ(geo_delete_point(b, 1), 1);  // takes triangle 0 with it
    EXPECT_EQ(drei_get_triangle_count(b), 2);
    EXPECT_EQ(tri(b, 0), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(tri(b, 1), (std::vector<int>{0, 2, 4}));
    // Point 3 is a corner of 2, 3, 4, which goes with it; the remaining 0, 2, 4 closes the gap and
    // becomes 0, 2, 3.
    geo_select_point(b, 3);
    ASSERT_EQ(geo_delete_selected_points(b), 1);
    EXPECT_EQ(geo_get_point_count(b), 4);
    EXPECT_EQ(drei_get_triangle_count(b), 1);
    EXPECT_EQ(tri(b, 0), (std::vector<int>{0, 2, 3}));
}

TEST_F(DreiTest, MeltingPoints)
{
    GEO_OBJEKT* b = body(4, {{0, 1, 2}, {1, 2, 3}});
    uint32_t before = topo(b);
    // The range includes both ends, so 0 to 3 covers all four points; they all differ, and nothing
    // melts. A range of a single point or one reaching the point count is answered with -2 below,
    // which sets it apart from 0 melted points.
    EXPECT_EQ(drei_melt_points(b, 0.0f, 0, 3, 0), 0);
    EXPECT_EQ(topo(b), before);
    EXPECT_EQ(drei_melt_points(b, 0.0f, 2, 2, 0), -2);
    EXPECT_EQ(drei_melt_points(b, 0.0f, 0, 4, 0), -2);
    // Points 4 and 5 repeat points 1 and 2; triangle (1, 4, 3) collapses.
    GEO_OBJEKT* m = body(6, {{0, 1, 2}, {3, 4, 5}, {1, 4, 3}});
    Vec3 p1 = {1, 1, 0}, p2 = {2, 4, 0};
    geo_set_point(m, 4, &p1);
    geo_set_point(m, 5, &p2);
    // Returns the number of points removed. Corner 4 becomes 1 and 5 becomes 2, so 3, 4, 5 turns
    // into 3, 1, 2, while 1, 4, 3 turns into 1, 1, 3 and is dropped for its repeated corner.
    EXPECT_EQ(drei_melt_points(m, 0.0f, 0, 5, 0), 2);
    EXPECT_EQ(geo_get_point_count(m), 4);
    ASSERT_EQ(drei_get_triangle_count(m), 2);
    EXPECT_EQ(tri(m, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tri(m, 1), (std::vector<int>{3, 1, 2}));
    // A triangle added with a corner outside the points is left alone.
    drei_add_triangle(m, 0, 1, 99);
    Vec3 again = {1, 1, 0};
    int extra = geo_add_point(m);
    geo_set_point(m, extra, &again);
    EXPECT_EQ(drei_melt_points(m, 0.0f, 0, extra, 0), 1);
    EXPECT_EQ(tri(m, 2), (std::vector<int>{0, 1, 99}));
}

TEST_F(DreiTest, CopyLeavesAllToTheCopyAndPrefixesGroups)
{
    GEO_OBJEKT* b = body(4, {{0, 1, 2}, {1, 2, 3}});
    // The name has to be set before the copy, since it becomes the prefix of the copied groups.
    obj_set_name(&b->obj, "Quelle");
    drei_set_triangle_flag(b, 1, 1);
    drei_set_plot_mode(b, 2);
    drei_add_point_group(b, "Deckel", 1, ranges({1, 1}));
    GEO_OBJEKT* c = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_EQ(obj_copy_to(&b->obj, &c->obj), 1);
    EXPECT_EQ(drei_get_triangle_count(c), 2);
    EXPECT_EQ(tri(c, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(drei_get_triangle_flag(c, 1), 1);
    EXPECT_EQ(drei_get_plot_mode(c), 2);
    // The count of 2 shows that the source's "ALL" is not copied as a prefixed group beside the
    // copy's own.
    ASSERT_EQ(drei_get_point_group_count(c), 2);
    EXPECT_STREQ(drei_get_point_group(c, 0)->name, "ALL");
    EXPECT_EQ(members(c, "Quelle.Deckel"), (std::vector<int>{1}));
}

TEST_F(DreiTest, JoinAppendsPointsInTheBodysFrameTrianglesAndGroups)
{
    GEO_OBJEKT* a = body(3, {{0, 1, 2}});
    GEO_OBJEKT* b = body(4, {{0, 1, 2}, {1, 2, 3}});
    obj_set_name(&b->obj, "Zwei");
    drei_set_triangle_flag(b, 1, 1);
    drei_add_point_group(b, "Rest", 1, ranges({1, 1}));
    Vec3 shift = {10, 0, 0};
    geo_move_by(b, &shift);
    ASSERT_EQ(drei_join(a, b), 1);
    EXPECT_EQ(geo_get_point_count(a), 7);
    Vec3 p;
    // Point 4 of the joined body is point 1 of b, behind the three points of a: (1, 1, 0) moved by
    // 10 gives x = 11.
    geo_get_point(a, 4, &p);
    EXPECT_FLOAT_EQ(p.x, 11.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    ASSERT_EQ(drei_get_triangle_count(a), 3);
    // b's corners rise by a's 3 points and its triangle indices by a's 1 triangle, so 1, 2, 3
    // becomes 4, 5, 6, and member 1 of "Rest" becomes 2.
    EXPECT_EQ(tri(a, 2), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(drei_get_triangle_flag(a, 1), 0);
    // The flag value itself is not carried over: b's triangle had 1, and the joined one has the
    // value the flagged add gives.
    EXPECT_EQ(drei_get_triangle_flag(a, 2), DREI_FLAG_ADDED);  // the flagged add
    EXPECT_EQ(members(a, "Zwei.Rest"), (std::vector<int>{2}));
    EXPECT_EQ(members(a, "ALL").size(), 3u);
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(drei_join(a, g), 0);
}

ListNode* split_in_two(GEO_OBJEKT*, int t)
{
    // Old triangle t became t and t + 10 (a list kept for the test's run).
    static std::vector<ListNode*> keep;
    // Lists the successors of one old triangle. The lists are not freed here, as the caller still
    // reads them after the return; the static vector keeps them reachable.
    ListNode* l = nullptr;
    list_append(&l, t);
    list_append(&l, t + 10);
    keep.push_back(l);
    return l;
}

TEST_F(DreiTest, SubdivisionBookkeeping)
{
    GEO_OBJEKT* b = body(3, {});
    // Twenty triangles make sure that the successors 11 and 12 are existing indices.
    for (int i = 0; i < 20; i++)
        drei_add_triangle(b, 0, 1, 2);
    drei_add_point_group(b, "S", 2, ranges({1, 2}));
    drei_add_point_group(b, "T", 1, ranges({5, 5}));
    BitSet* set = bits_create(0, 19);
    bits_set(set, 2);
    ASSERT_EQ(drei_update_groups_after_subdivide(b, set, split_in_two), 1);
    bits_free(set);
    // Only triangle 2 is marked, yet member 1 of S is replaced by its successors as well: one
    // marked member sends the whole group through the callback. T has no marked member and stays
    // as it is.
    EXPECT_EQ(members(b, "S"), (std::vector<int>{1, 2, 11, 12}));
    EXPECT_EQ(members(b, "T"), (std::vector<int>{5}));
    // The callback only names successors and adds no triangles, so "ALL" keeps its 20.
    EXPECT_EQ(members(b, "ALL").size(), 20u);
}

// The box proxy stands for the body during an edit: the edit's begin sizes
// it to the body's bounding box, wherever the body lies (corner 0 the least,
// corner 6 the greatest).
struct BoxCall {
    const WireModel* wire;
    Vec3 mn, mx;
};
BoxCall box_corners(const WireModel* w)
{
    BoxCall c{w, {}, {}};
    pts_get_point(&w->points, 0, &c.mn);
    pts_get_point(&w->points, 6, &c.mx);
    return c;
}

TEST_F(DreiTest, BeginEditSizesTheBoxProxyToTheBounds)
{
    GEO_OBJEKT* b = body(12, {{0, 1, 2}});  // points (i, i*i, 0)
    for (int i = 0; i < 12; i++) {
        // Moves the points so that the bounds run from (3, 0, 5) to (14, 121, 5). They do not
        // contain the origin, so a box that started from zero would show, and the box is flat in
        // z.
        Vec3 p = {float(i) + 3, float(i * i), 5};
        geo_set_point(b, i, &p);
    }
    geo_begin_edit(b);
    const WireModel* box = &drei_body(b)->box;
    // Stops the test before corner 6 is read from a box that has fewer than eight points.
    ASSERT_GE(box->points.count, 8);
    const BoxCall corners = box_corners(box);
    const BoxCall* mine = &corners;
    EXPECT_FLOAT_EQ(mine->mn.x, 3.0f);
    EXPECT_FLOAT_EQ(mine->mn.y, 0.0f);
    EXPECT_FLOAT_EQ(mine->mn.z, 5.0f);
    EXPECT_FLOAT_EQ(mine->mx.x, 14.0f);
    EXPECT_FLOAT_EQ(mine->mx.y, 121.0f);
    EXPECT_FLOAT_EQ(mine->mx.z, 5.0f);
    geo_end_edit(b);
}

TEST_F(DreiTest, InfoTextCountsRoundAndAngularTriangles)
{
    GEO_OBJEKT* b = body(4, {{0, 1, 2}, {1, 2, 3}});
    drei_add_triangle_flagged(b, 0, 2, 3);
    drei_add_point_group(b, "Deckel", 1, ranges({1, 1}));
    std::string t = info(b);
    EXPECT_NE(t.find("Dreiecke: 3\n"), std::string::npos);
    // The triangle from the flagged add counts as round, the two plain ones as angular.
    EXPECT_NE(t.find("Runde Dreiecke : 1\nEckige Dreiecke : 2\n"), std::string::npos);
    // The search compares bytes, so the umlaut matches only if this source and the one producing
    // the text use the same encoding.
    EXPECT_NE(t.find("Körper :\n   ALL : 3 Dreiecke\n   Deckel : 1 Dreiecke\n"), std::string::npos);
}

TEST_F(DreiTest, MaterialDisplayModes)
{
    GEO_OBJEKT* b = body(3, {{0, 1, 2}});
    // Pairs of the mode set and the mode read back; the unknown mode 7 reads as 0.
    const int modes[][2] = {{1, 1}, {2, 2}, {0, 0}, {7, 0}};
    for (const auto& m : modes) {
        drei_set_material_display(b, m[0]);
        EXPECT_EQ(drei_get_material_display(b), m[1]) << m[0];
    }
    // Without the tools nothing binds; a body without groups refuses.
    QVL_OBJEKT* mat = obj_create(CLS_GRUND_MAT);
    // Without triangles there is not even an "ALL" group, so the material has nothing to be
    // assigned to.
    GEO_OBJEKT* empty = body(3, {});
    EXPECT_EQ(mat_assign_to(mat, empty), 0);
    EXPECT_EQ(drei_attr_of_material(b, mat), -1);
}

}  // namespace

namespace {

// A body or line bound to a deformer refuses its release and keeps all its
// own data: triangles, groups and bindings of a body, lengths of a line.
TEST_F(DreiTest, BoundBodiesAndLinesRefuseTheReleaseAndKeepTheirData)
{
    pol_class_init();
    for (int cls : {CLS_DREI_OBJEKT, CLS_POL_OBJEKT}) {
        GEO_OBJEKT* o = GEO(obj_create(cls));
        geo_set_point_count(o, 3);
        for (int i = 0; i < 3; i++) {
            // The points are 3 apart on the x axis, which is the length the line must still report
            // after the refused release.
            Vec3 p = {float(3 * i), 0, 0};
            geo_set_point(o, i, &p);
        }
        if (cls == CLS_DREI_OBJEKT) {
            drei_add_triangle(o, 0, 1, 2);
            // Room for one pair and the end mark: the group holds triangle 0 alone.
            RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
            r[0] = r[1] = 0;
            r[2] = -1;
            ASSERT_EQ(drei_add_point_group(o, "Kopf", 1, r), 1);
        }
        GEO_OBJEKT* deformer = GEO(obj_create(CLS_GEO_OBJEKT));
        char msg[200] = "";
        ASSERT_GT(geo_bind_begin(o, deformer, msg), 0) << cls;
        // The refusal has to come before any part of the object is freed, otherwise it would live
        // on without its triangles, groups or lengths.
        EXPECT_EQ(obj_release(&o->obj), 0) << cls;
        EXPECT_EQ(o->points.count, 3) << cls;
        if (cls == CLS_DREI_OBJEKT) {
            EXPECT_EQ(drei_get_triangle_count(o), 1);
            // "ALL" and "Kopf".
            EXPECT_EQ(drei_get_point_group_count(o), 2);
            EXPECT_TRUE(drei_has_point_group(o, "Kopf"));
        } else {
            EXPECT_FLOAT_EQ(pol_get_length(o, 2), 3.0f);
        }
        // The binding must be undone first; only then does the delete succeed. The deformer is
        // left to TearDown.
        ASSERT_EQ(geo_unbind(o), 1) << cls;
        EXPECT_EQ(obj_delete(&o->obj), 1) << cls;
    }
}

}  // namespace
