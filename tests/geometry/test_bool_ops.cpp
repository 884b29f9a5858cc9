// Boolean operations on two unit boxes, the second moved by (0.5, 0.3, 0.2):
// volumes, areas, closed and outward results, the tool's refusals, and the
// progress of a run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/geometry/tools_fixture.h"
#include "geometry/bool_ops.h"

namespace {

class BoolTest : public BodyToolTest {};

std::string name_of(GEO_OBJEKT* o)
{
    char buf[64] = {};
    obj_get_name(OBJ(o), buf);
    return buf;
}

// Inside the solid of the result: A is [0,1]^3, B the unit box at (0.5, 0.3, 0.2).
bool in_solid(int op, double x, double y, double z)
{
    bool a = x > 0 && x < 1 && y > 0 && y < 1 && z > 0 && z < 1;
    bool b = x > 0.5 && x < 1.5 && y > 0.3 && y < 1.3 && z > 0.2 && z < 1.2;
    switch (op) {
    case BOOL_DIFFERENCE: return a && !b;
    case BOOL_INTERSECTION: return a && b;
    case BOOL_UNION: return a || b;
    default: return a;
    }
}

// Triangles whose front side looks into the solid: a point just in front
// of the centroid must lie outside, one just behind it inside.
int inward_faces(GEO_OBJEKT* r, int op)
{
    int bad = 0;
    for (int i = 0; i < drei_get_triangle_count(r); i++) {
        int a, b, c, x;
        drei_get_triangle(r, i, &a, &b, &c, &x);
        Vec3 p0 = BodyToolTest::world_point(r, a), p1 = BodyToolTest::world_point(r, b),
             p2 = BodyToolTest::world_point(r, c);
        double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z, vx = p2.x - p0.x, vy = p2.y - p0.y,
               vz = p2.z - p0.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len < 1e-12)
            continue;
        double cx = (p0.x + p1.x + p2.x) / 3, cy = (p0.y + p1.y + p2.y) / 3, cz = (p0.z + p1.z + p2.z) / 3;
        double e = 1e-3 / len;
        if (in_solid(op, cx + nx * e, cy + ny * e, cz + nz * e) || !in_solid(op, cx - nx * e, cy - ny * e, cz - nz * e))
            bad++;
    }
    return bad;
}

TEST_F(BoolTest, TwoBoxesGiveExactVolumesAndClosedOutwardResults)
{
    struct Case {
        int op;
        double volume, area;
        const char* name;
    } cases[] = {
        {BOOL_INTERSECTION, 0.28, 2.62, "A*B"}, {BOOL_DIFFERENCE, 0.72, 6.0, "A-B"}, {BOOL_UNION, 1.72, 9.38, "A+B"},
        {BOOL_CUT, 1.0, -1, "A-zerteilt"},      {BOOL_OUTSIDE, 0, 4.69, "A(-)B"},
    };
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
    for (const Case& c : cases) {
        char msg[200] = "";
        ASSERT_EQ(bool_run(a, b, c.op, msg), 1) << c.op << msg;
        ASSERT_NE(bool_result, nullptr);
        Measure m = measure(bool_result);
        EXPECT_EQ(name_of(bool_result), c.name);
        if (c.area > 0) {
            EXPECT_NEAR(m.area, c.area, 1e-4) << c.op;
        }
        if (c.op == BOOL_OUTSIDE)  // open where B cut into A
            continue;
        EXPECT_NEAR(m.volume, c.volume, 1e-4) << c.op;
        for (double s : m.sum)
            EXPECT_NEAR(s, 0, 1e-5) << c.op;
        EXPECT_NEAR(measure(bool_result, Vec3{3, -7, 11}).volume, m.volume, 1e-4) << c.op;
        EXPECT_EQ(inward_faces(bool_result, c.op), 0) << c.op;
    }
    // Neither operand changed.
    EXPECT_NEAR(measure(a).volume, 1, 1e-6);
    EXPECT_EQ(drei_get_triangle_count(b), 12);
}

}  // namespace

namespace {

TEST_F(BoolTest, FlatBodiesInOnePlaneDoNotBreakTheGrid)
{
    // Two squares in the plane z = 0: the joined box has no height.
    GEO_OBJEKT* a = GEO(obj_create(CLS_DREI_OBJEKT));
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 sq[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (GEO_OBJEKT* o : {a, b}) {
        geo_set_point_count(o, 4);
        for (int i = 0; i < 4; i++) {
            Vec3 p = sq[i];
            if (o == b)
                p.x += 0.5f;
            geo_set_point(o, i, &p);
        }
        drei_add_triangle(o, 0, 1, 2);
        drei_add_triangle(o, 0, 2, 3);
    }
    obj_set_name(OBJ(a), "A");
    obj_set_name(OBJ(b), "B");
    char msg[200] = "";
    ASSERT_EQ(bool_run(a, b, BOOL_CUT, msg), 1) << msg;
    EXPECT_NEAR(measure(bool_result).area, 1.0, 1e-5);
}

}  // namespace

namespace {

TEST_F(BoolTest, OverlappingSpheresGiveClosedResultsWhoseVolumesAddUp)
{
    GEO_OBJEKT* a = GEO(obj_create(CLS_DREI_OBJEKT));
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    Vec3 ca{0, 0, 0}, cb{0.7f, 0.2f, 0.1f};
    ASSERT_EQ(prim_build_sphere(a, &ca, 1, 16, 24, 1), 1);
    ASSERT_EQ(prim_build_sphere(b, &cb, 0.8f, 14, 20, 1), 1);
    obj_set_name(OBJ(a), "A");
    obj_set_name(OBJ(b), "B");
    const double va = measure(a).volume, vb = measure(b).volume;
    ASSERT_GT(va, 0);
    ASSERT_GT(vb, 0);
    double v[3];
    const int ops[3] = {BOOL_DIFFERENCE, BOOL_INTERSECTION, BOOL_UNION};
    for (int k = 0; k < 3; k++) {
        char msg[200] = "";
        ASSERT_EQ(bool_run(a, b, ops[k], msg), 1) << msg;
        Measure m = measure(bool_result);
        for (double s : m.sum)
            EXPECT_NEAR(s, 0, 1e-4) << ops[k];
        EXPECT_NEAR(measure(bool_result, Vec3{3, -7, 11}).volume, m.volume, 1e-3) << ops[k];
        v[k] = m.volume;
    }
    // A-B + A*B = A and A+B = A + B - A*B.
    EXPECT_NEAR(v[0] + v[1], va, 1e-3);
    EXPECT_NEAR(v[2], va + vb - v[1], 1e-3);
    EXPECT_GT(v[1], 0.1);
}

}  // namespace

namespace {

TEST_F(BoolTest, BoxesThatOnlyTouchSplitNothing)
{
    // B lies beside A along Y and overlaps it in X and Z only at a face.
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.25f, 1.0f, 0.25f);
    char msg[200] = "";
    ASSERT_EQ(bool_tool_check(0, nullptr, nullptr, msg), 0);
    ASSERT_EQ(bool_run(a, b, BOOL_CUT, msg), 1) << msg;
    EXPECT_EQ(drei_get_triangle_count(bool_result), 12);
    ASSERT_EQ(bool_run(a, b, BOOL_DIFFERENCE, msg), 1) << msg;
    EXPECT_EQ(drei_get_triangle_count(bool_result), 12);
    EXPECT_NEAR(measure(bool_result).volume, 1, 1e-6);
}

}  // namespace

namespace {

// Each cut polygon run hands its own lines to its caller: a later run
// neither takes them back nor adds to them, and other operations give none.
TEST_F(BoolTest, CutPolygonLinesBelongToTheirRun)
{
    GEO_OBJEKT* a = box("A");
    GEO_OBJEKT* b = box("B", 0.5f, 0.3f, 0.2f);
    char msg[200] = "";
    ListNode* first = nullptr;
    ListNode* second = nullptr;
    ListNode* none = reinterpret_cast<ListNode*>(&msg);
    ASSERT_EQ(bool_run(a, b, BOOL_CUT_POLYGON, msg, nullptr, nullptr, &first), 1) << msg;
    ASSERT_EQ(bool_run(a, b, BOOL_CUT_POLYGON, msg, nullptr, nullptr, &second), 1) << msg;
    ASSERT_EQ(bool_run(a, b, BOOL_UNION, msg, nullptr, nullptr, &none), 1) << msg;
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(list_count(first), 1);
    ASSERT_EQ(list_count(second), 1);
    GEO_OBJEKT* line1 = GEO(reinterpret_cast<QVL_OBJEKT*>(first->data));
    GEO_OBJEKT* line2 = GEO(reinterpret_cast<QVL_OBJEKT*>(second->data));
    EXPECT_NE(line1, line2);
    EXPECT_EQ(name_of(line1), "A-schnittpol_1");
    EXPECT_EQ(geo_get_father(line1), a);
    EXPECT_EQ(geo_get_father(line2), a);
    list_free(first);
    list_free(second);
}

}  // namespace
