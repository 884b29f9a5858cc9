// Subtracting named bodies as the body window does it: the question
// before a body is emptied, through the yes/no requester.
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "geometry/body_actions.h"
#include "modeler/tools/body_shown.h"
#include "tests/modeler/message_boxes.h"

namespace {

// The questions asked, answered "no" unless a "yes" is scripted.
BoxTexts questions{"Frage"};

class BodyActions : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        questions.clear();
    }
    static void select_upper(GEO_OBJEKT* b)
    {
        for (int i = 0; i < geo_get_point_count(b); i++) {
            Vec3 p;
            geo_get_point(b, i, &p);
            if (p.z > 0.9f)
                geo_select_point(b, i);
        }
    }
    static PointGroup* group(GEO_OBJEKT* b, const char* name) { return drei_find_point_group(b, name); }
};

TEST_F(BodyActions, SubtractThatEmptiesAsksFirst)
{
    GEO_OBJEKT* q = box("Q");
    char msg[200] = "";
    select_upper(q);
    ASSERT_EQ(body_define_selected(q, "a", msg), 1);
    ASSERT_EQ(body_define_selected(q, "b", msg), 1);
    EXPECT_EQ(body_subtract_asking(q, {group(q, "a")}, group(q, "b"), msg), 0);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_NE(group(q, "b"), nullptr);
    answer_yes(1);
    EXPECT_EQ(body_subtract_asking(q, {group(q, "a")}, group(q, "b"), msg), 1);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(group(q, "b"), nullptr);
    EXPECT_EQ(drei_get_triangle_count(q), 12);
    // Taking "a" from ALL leaves ten triangles without asking.
    EXPECT_EQ(body_subtract_asking(q, {group(q, "a")}, group(q, DREI_ALL_GROUP), msg), 1);
    EXPECT_EQ(questions.size(), 2u);
}

}  // namespace
