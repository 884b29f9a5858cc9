// The cores of the body tools: moving onto objects under a rotated father
// and merging bodies with their groups.
#include <gtest/gtest.h>

#include "tests/geometry/tools_fixture.h"
#include "geometry/body_tools.h"

namespace {

class BodyTools : public BodyToolTest {};

TEST_F(BodyTools, MoveOntoUnderRotatedScaledFatherLandsOnTargetOrigin)
{
    GEO_OBJEKT* father = box("F", 1, 2, 3);
    geo_rotate_z(father, 0.7f);
    geo_rotate_x(father, -0.4f);
    geo_set_scale(father, 2.0f);
    GEO_OBJEKT* moved = box("M", 0.5f, 0.5f, 0.5f);
    geo_add_son(father, moved);
    GEO_OBJEKT* target = box("T", -3, 4, 5);
    ASSERT_EQ(bodytool_move_onto(moved, target), 1);
    Vec3 a, b;
    geo_get_world_origin(moved, &a);
    geo_get_world_origin(target, &b);
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(BodyTools, MergeAddsOneGroupPerBodyAndSkipsOthers)
{
    GEO_OBJEKT* target = box("Ziel");
    GEO_OBJEKT* bodies[3] = {box("eins", 2), box("zwei", 4), box("drei", 6)};
    GEO_OBJEKT* plain = GEO(obj_create(CLS_GEO_OBJEKT));
    GEO_OBJEKT* hollow = GEO(obj_create(CLS_DREI_OBJEKT));  // a body without triangles adds nothing
    ListNode* list = nullptr;
    list_append(&list, reinterpret_cast<intptr_t>(target));
    list_append(&list, reinterpret_cast<intptr_t>(hollow));
    list_append(&list, reinterpret_cast<intptr_t>(bodies[0]));
    list_append(&list, reinterpret_cast<intptr_t>(plain));
    list_append(&list, reinterpret_cast<intptr_t>(target));  // the target itself is skipped
    list_append(&list, reinterpret_cast<intptr_t>(bodies[1]));
    list_append(&list, reinterpret_cast<intptr_t>(bodies[2]));
    char msg[200] = "";
    ASSERT_EQ(bodytool_merge(list, msg), 1) << msg;
    EXPECT_EQ(drei_get_triangle_count(target), 48);
    const char* names[3] = {"eins", "zwei", "drei"};
    for (int k = 0; k < 3; k++) {
        int count = 0;
        RangeList* r = nullptr;
        ASSERT_EQ(drei_find_point_group_data(target, names[k], &count, &r), 1) << names[k];
        EXPECT_EQ(count, 12);
        BitSet* s = bits_create(0, 48);
        bits_from_ranges(s, r);
        EXPECT_EQ(bits_count_range(s, 12 * (k + 1), 12 * (k + 2) - 1), 12);
        bits_free(s);
    }
    // The merged bodies stay as they are.
    EXPECT_EQ(drei_get_triangle_count(bodies[0]), 12);
    list_free(list);

    // A hierarchy below a plain object: its bodies join, the target (hung
    // inside it) does not join itself.
    GEO_OBJEKT* other = box("Andere");
    geo_add_son(plain, bodies[0]);
    geo_add_son(plain, other);
    ASSERT_EQ(bodytool_merge_hierarchy(other, plain), 1);
    EXPECT_EQ(drei_get_triangle_count(other), 24);
    GEO_OBJEKT* empty = GEO(obj_create(CLS_GEO_OBJEKT));
    EXPECT_EQ(bodytool_merge_hierarchy(other, empty), 1);
    EXPECT_EQ(drei_get_triangle_count(other), 24);
}

}  // namespace
