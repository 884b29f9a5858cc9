// The progress of the long geometry runs (Boolean operation, subdivision,
// triangulation): fractions that start near 0 and never fall or pass 1, none
// at all from a run that fails before it starts, and runs without progress
// or with an empty one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "objects/classes/pol2d_objekt.h"
#include "geometry/bool_ops.h"
#include "geometry/progress.h"
#include "geometry/subdivide.h"
#include "geometry/triangulate.h"

namespace {

class ProgressTest : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        pol2d_class_init();
    }
};

void record(void* context, float fraction) { static_cast<std::vector<float>*>(context)->push_back(fraction); }

// A closed square outline of side 4 with a square hole of side 1 in the
// middle.
ListNode* square_with_hole()
{
    ListNode* outlines = nullptr;
    for (float s : {4.0f, 1.0f}) {
        GEO_OBJEKT* l = GEO(obj_create(CLS_POL2D_OBJEKT));
        const float o = (4 - s) / 2;
        const Vec3 corners[4] = {{o, o, 0}, {o + s, o, 0}, {o + s, o + s, 0}, {o, o + s, 0}};
        for (const Vec3& p : corners)
            geo_set_point(l, geo_add_point(l), &p);
        pol_close(l);
        list_append(&outlines, reinterpret_cast<intptr_t>(l));
    }
    return outlines;
}

// A sphere of 360 triangles: enough edges for the crumpling's steps.
GEO_OBJEKT* sphere()
{
    GEO_OBJEKT* s = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 centre{0, 0, 0};
    prim_build_sphere(s, &centre, 1, 10, 20, 1);
    return s;
}

TEST_F(ProgressTest, LongRunsRiseFromNearZeroAndNeverPassOne)
{
    struct Case {
        const char* name;
        std::function<int(const GeoProgress*)> run;
        float first_at_most;  // the first step: 0, or after the first piece of work
        float last_at_least;  // where the last step must have come to
    };
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
    char msg[200] = "";
    ListNode* outlines = square_with_hole();
    const Case cases[] = {
        {"bool", [&](const GeoProgress* p) { return bool_run(a, b, BOOL_UNION, msg, p); }, 0, 0.9f},
        {"subdivide", [&](const GeoProgress* p) { return body_subdivide(box("S"), SUBDIV_PLAIN, 0, p); }, 0, 0.3f},
        {"crumple", [&](const GeoProgress* p) { return body_subdivide(sphere(), SUBDIV_CRUMPLE_OUT, 0.5f, p); }, 0,
         0.6f},
        {"triangulate",
         [&](const GeoProgress* p) { return tri_triangulate(outlines, GEO(obj_create(CLS_DREI_OBJEKT)), p, msg); },
         0.35f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> seen;
        const GeoProgress progress{record, &seen};
        ASSERT_EQ(c.run(&progress), 1) << msg;
        ASSERT_FALSE(seen.empty());
        EXPECT_GE(seen.front(), 0.0f);
        EXPECT_LE(seen.front(), c.first_at_most);
        for (size_t i = 1; i < seen.size(); i++)
            EXPECT_GE(seen[i], seen[i - 1]) << "step " << i;
        EXPECT_LE(seen.back(), 1.0f);
        EXPECT_GE(seen.back(), c.last_at_least);
        // The same run without progress, and with an empty one.
        const GeoProgress empty{nullptr, &seen};
        seen.clear();
        EXPECT_EQ(c.run(nullptr), 1) << msg;
        EXPECT_EQ(c.run(&empty), 1) << msg;
        EXPECT_TRUE(seen.empty());
    }
    list_free(outlines);
}

TEST_F(ProgressTest, BodyLeftAloneReportsNoProgress)
{
    // A triangle naming a point the body does not have: nothing is divided,
    // so a caller that opens its window on the first step shows none.
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    geo_set_point_count(b, 3);
    drei_add_triangle(b, 0, 1, 2);
    drei_body(b)->triangles[0].c = 7;
    std::vector<float> seen;
    const GeoProgress progress{record, &seen};
    EXPECT_EQ(body_subdivide(b, SUBDIV_PLAIN, 0, &progress), 0);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
