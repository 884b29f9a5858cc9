// Actions on the named bodies of a box: define, duplicate and delete, flip,
// subtract with its confirm, consistent orientation and the connected body
// of a box merged with a sphere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "geometry/body_actions.h"
#include "geometry/body_tools.h"

namespace {

// Checks body actions on a unit box through return codes, point and triangle counts, and a signed
// volume that is 1 while the triangles face outward. Bodies are point groups found by name whose
// count is in triangles. The define calls read the point selection left on the object, so points
// are selected first, and the resulting groups are then passed to the action under test. Actions
// report through their return value and the shared msg buffer.
class BodyActions : public BodyToolTest {
protected:
    static void select_upper(GEO_OBJEKT* b)
    {
        for (int i = 0; i < geo_get_point_count(b); i++) {
            Vec3 p;
            geo_get_point(b, i, &p);
            if (p.z > 0.9f)
                geo_select_point(b, i);
        }
    }
    // Looked up afresh at each use, because an action can remove a group; gives nullptr when the
    // name is gone.
    static PointGroup* group(GEO_OBJEKT* b, const char* name) { return drei_find_point_group(b, name); }
};

TEST_F(BodyActions, DefineDuplicateDeleteAndFlip)
{
    GEO_OBJEKT* q = box("Q");
    char msg[200] = "";
    EXPECT_EQ(body_define_selected(q, "oben", msg), 0);  // nothing selected
    EXPECT_EQ(drei_find_point_group(q, "oben"), nullptr);
    select_upper(q);
    ASSERT_EQ(body_define_selected(q, "oben", msg), 1);
    // A triangle joins only if all its corners are selected: the four points at z = 1 give the two
    // top triangles, while side triangles also reach down to z = 0.
    ASSERT_EQ(group(q, "oben")->count, 2);
    ASSERT_EQ(body_duplicate(q, group(q, "oben"), "kopie", msg), 1) << msg;
    // The copy brings its own points: 8 + 4 points and 12 + 2 triangles.
    EXPECT_EQ(geo_get_point_count(q), 12);
    EXPECT_EQ(drei_get_triangle_count(q), 14);
    ASSERT_NE(group(q, "kopie"), nullptr);
    EXPECT_EQ(group(q, "kopie")->count, 2);
    ASSERT_EQ(body_delete_triangles(q, {group(q, "kopie")}, msg), 1) << msg;
    // Deleting the copy's triangles also removes the four points that only they used.
    EXPECT_EQ(geo_get_point_count(q), 8);
    EXPECT_EQ(drei_get_triangle_count(q), 12);
    EXPECT_NEAR(measure(q).volume, 1, 1e-6);

    std::vector<int> before;
    for (int i = 0; i < 12; i++) {
        int a, b, c, x;
        drei_get_triangle(q, i, &a, &b, &c, &x);
        before.insert(before.end(), {a, b, c});
    }
    ASSERT_EQ(body_flip(q, {group(q, DREI_ALL_GROUP)}, msg), 1);
    EXPECT_NEAR(measure(q).volume, -1, 1e-6);
    ASSERT_EQ(body_flip(q, {group(q, DREI_ALL_GROUP)}, msg), 1);
    for (int i = 0; i < 12; i++) {
        int a, b, c, x;
        drei_get_triangle(q, i, &a, &b, &c, &x);
        // Two flips must restore the exact corner order, not just the same winding.
        EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>(before.begin() + 3 * i, before.begin() + 3 * i + 3)));
    }
    // Every action on chosen bodies wants a choice.
    for (int r : {body_flip(q, {}, msg), body_delete_triangles(q, {}, msg), body_make_consistent(q, {}, msg)}) {
        EXPECT_EQ(r, 0);
        EXPECT_STREQ(msg, "1 oder mehrere Koerper auswaehlen");
    }
}

// Emptying a body asks the confirm once, with the body's name; without a
// confirm, or answered no, the body stays; answered yes, it goes.
struct Asked {
    int answer = 0, count = 0;
    std::string question;
};
// Callback behind BodyConfirm; context is the Asked record of the running case, and a nonzero
// return means yes.
int answer(void* context, const char* question)
{
    auto* a = static_cast<Asked*>(context);
    a->count++;
    a->question = question;
    return a->answer;
}

TEST_F(BodyActions, SubtractThatEmptiesGoesOnlyWhenConfirmed)
{
    struct Case {
        bool with_confirm;
        int answer;
        int result;
        bool kept;
    };
    for (const Case& c : {Case{false, 0, 0, true}, Case{true, 0, 0, true}, Case{true, 1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.with_confirm << c.answer);
        GEO_OBJEKT* q = box("Q");
        char msg[200] = "";
        select_upper(q);
        // Both groups come from one selection and hold the same two triangles, so taking "a" from
        // "b" leaves nothing.
        ASSERT_EQ(body_define_selected(q, "a", msg), 1);
        ASSERT_EQ(body_define_selected(q, "b", msg), 1);
        Asked asked;
        asked.answer = c.answer;
        const BodyConfirm confirm{answer, &asked};
        EXPECT_EQ(body_subtract(q, {group(q, "a")}, group(q, "b"), msg, c.with_confirm ? &confirm : nullptr), c.result);
        EXPECT_EQ(group(q, "b") != nullptr, c.kept);
        EXPECT_EQ(asked.count, c.with_confirm ? 1 : 0);
        if (c.with_confirm) {
            EXPECT_NE(asked.question.find(" b wird dadurch geloescht"), std::string::npos) << asked.question;
        }
        // Losing the group leaves the box's triangles in place.
        EXPECT_EQ(drei_get_triangle_count(q), 12);
        // Taking "a" from ALL only shrinks it: no question.
        ASSERT_EQ(body_subtract(q, {group(q, "a")}, group(q, DREI_ALL_GROUP), msg, &confirm), 1);
        // 12 - 2 triangles remain, and the count below shows that the confirm was not called
        // again.
        EXPECT_EQ(group(q, DREI_ALL_GROUP)->count, 10);
        EXPECT_EQ(asked.count, c.with_confirm ? 1 : 0);
    }
}

TEST_F(BodyActions, OrientationAndConnectedBody)
{
    GEO_OBJEKT* q = box("Q");
    char msg[200] = "";
    int a, b, c, x;
    drei_get_triangle(q, 5, &a, &b, &c, &x);
    // Swapping two corners reverses this one triangle, so its share of the volume changes sign.
    drei_set_triangle(q, 5, a, c, b);
    EXPECT_LT(measure(q).volume, 0.99);
    ASSERT_EQ(body_make_consistent(q, {group(q, DREI_ALL_GROUP)}, msg), 1) << msg;
    EXPECT_NEAR(measure(q).volume, 1, 1e-6);

    // A box merged with a sphere: a box point grows over the 12 box
    // triangles only.
    GEO_OBJEKT* s = GEO(obj_create(CLS_DREI_OBJEKT));
    Vec3 centre{5, 0, 0};
    prim_build_sphere(s, &centre, 1, 6, 8, 1);
    ListNode* list = nullptr;
    // The first entry is the merge target, so q takes in the sphere and its point 0 is still a box
    // corner.
    list_append(&list, reinterpret_cast<intptr_t>(q));
    list_append(&list, reinterpret_cast<intptr_t>(s));
    ASSERT_EQ(bodytool_merge(list, msg), 1);
    list_free(list);
    EXPECT_EQ(body_define_connected(q, "box", msg), 0);  // nothing selected
    geo_select_point(q, 0);
    ASSERT_EQ(body_define_connected(q, "box", msg), 1);
    PointGroup* g = group(q, "box");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, 12);
}

}  // namespace
