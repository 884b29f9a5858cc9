// Ray-primitive intersection and normals: hand-computed cases.
#include <gtest/gtest.h>

#include "tests/renderer/render_kit.h"

namespace {

struct IsectCase {
    const char* name;
    Vec3 origin, dir;
    int hit;      // expected hit
    double t;     // its parameter
    int back;     // back-face flag
    Vec3 normal;  // shading normal at the hit
};

// Triangle 1: (0,0,0) (2,0,0) (0,2,0) in the plane z = 0, normal (0,0,1).
// Sphere 2: centre (10,0,0), radius 2.
// Smooth triangle 3: (0,0,5) (2,0,5) (0,2,5) with tilted point normals.
void build()
{
    kit::reset();
    kit::tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    kit::sphere({10, 0, 0}, 2);
    kit::tri({0, 0, 5}, {2, 0, 5}, {0, 2, 5}, 1, RND_PRIM_SMOOTH);
    kit::prepare();
    // Point normals of the smooth triangle, chosen by hand.
    const RndPrimitive* s = rnd_scene.prims[3];
    rnd_point_normals[s->point[0]] = Vec3{0, 0, 1};
    rnd_point_normals[s->point[1]] = Vec3{1, 0, 0};
    rnd_point_normals[s->point[2]] = Vec3{0, 1, 0};
}

float comp_of(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

TEST(RndIntersect, HandComputedCases)
{
    build();
    const IsectCase cases[] = {
        {"tri front", {0.5f, 0.5f, 3}, {0, 0, -1}, 1, 3.0, 0, {0, 0, 1}},
        {"tri back", {0.5f, 0.5f, -2}, {0, 0, 2}, 1, 1.0, 1, {0, 0, 1}},
        {"tri corner", {0, 0, 1}, {0, 0, -1}, 1, 1.0, 0, {0, 0, 1}},
        {"tri edge w1+w2=1", {1, 1, 1}, {0, 0, -1}, 1, 1.0, 0, {0, 0, 1}},
        {"tri outside", {1.01f, 1.01f, 1}, {0, 0, -1}, 0, 0, 0, {}},
        {"tri parallel in plane", {3, 0.5f, 0}, {-1, 0, 0}, 0, 0, 0, {}},
        {"tri start on surface", {0.5f, 0.5f, 0}, {0, 0, 1}, 0, 0, 0, {}},
        {"tri behind", {0.5f, 0.5f, 1}, {0, 0, 1}, 0, 0, 0, {}},
        {"sphere front", {0, 0, 0}, {1, 0, 0}, 2, 8.0, 0, {-1, 0, 0}},
        {"sphere scaled dir", {0, 0, 0}, {4, 0, 0}, 2, 2.0, 0, {-1, 0, 0}},
        {"sphere from inside", {10, 0, 0}, {0, 1, 0}, 2, 2.0, 1, {0, 1, 0}},
        {"sphere from within 0.0001 of it", {7.99999f, 0, 0}, {1, 0, 0}, 2, 4.00001, 1, {1, 0, 0}},
        {"sphere behind", {20, 0, 0}, {1, 0, 0}, 0, 0, 0, {}},
        {"sphere grazing miss", {0, 2.01f, 0}, {1, 0, 0}, 0, 0, 0, {}},
    };
    for (const IsectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RndRay ray{c.origin, c.dir};
        RndHitState hit{100000.0, 0, {}, 0};
        for (int n = 1; n <= 2; n++)
            rnd_isect_object(&ray, n, &hit);
        ASSERT_EQ(hit.object, c.hit);  // no normal to look at without the hit
        if (!c.hit)
            continue;
        EXPECT_NEAR(hit.nearest, c.t, 1e-6);
        EXPECT_EQ(hit.back, c.back);
        Vec3 n, ns;
        rnd_hit_normal(rnd_scene.prims[hit.object], &hit.point, &n, &ns);
        EXPECT_NEAR(ns.x, c.normal.x, 1e-6);
        EXPECT_NEAR(ns.y, c.normal.y, 1e-6);
        EXPECT_NEAR(ns.z, c.normal.z, 1e-6);
    }
}

// A nearer hit so far shuts out farther objects.
TEST(RndIntersect, NearestBoundsFurtherHits)
{
    build();
    RndRay ray{{0, 0, 0}, {1, 0, 0}};
    RndHitState hit{5.0, 0, {}, 0};
    EXPECT_EQ(rnd_isect_object(&ray, 2, &hit), 0);
    hit.nearest = 8.5;
    EXPECT_EQ(rnd_isect_object(&ray, 2, &hit), 1);
    EXPECT_DOUBLE_EQ(hit.nearest, 8.0);
}

// Smooth triangle: the shading normal blends the point normals by the
// barycentric weights; w1 = 1 exactly (corner 2) is a miss.
TEST(RndIntersect, SmoothTriangleNormalsAndCorner)
{
    build();
    RndRay ray{{0.5f, 0.5f, 8}, {0, 0, -1}};
    RndHitState hit{100000.0, 0, {}, 0};
    ASSERT_EQ(rnd_isect_object(&ray, 3, &hit), 1);
    Vec3 n, ns;
    EXPECT_EQ(rnd_hit_normal(rnd_scene.prims[3], &hit.point, &n, &ns), 1);
    // Weights: corner 0 0.5, corner 1 0.25, corner 2 0.25.
    double len = std::sqrt(0.25 * 0.25 * 2 + 0.5 * 0.5);
    EXPECT_NEAR(ns.x, 0.25 / len, 1e-6);
    EXPECT_NEAR(ns.y, 0.25 / len, 1e-6);
    EXPECT_NEAR(ns.z, 0.5 / len, 1e-6);
    EXPECT_FLOAT_EQ(n.z, 1.0f);

    RndRay corner2{{0, 2, 8}, {0, 0, -1}};
    RndHitState h2{100000.0, 0, {}, 0};
    EXPECT_EQ(rnd_isect_object(&corner2, 3, &h2), 0);
    RndRay corner1{{2, 0, 8}, {0, 0, -1}};
    EXPECT_EQ(rnd_isect_object(&corner1, 3, &h2), 1);
}

// Away from the centre line each corner's normal counts with that corner's
// own weight: near corner 1 its normal (1, 0, 0) leads, near corner 2 its
// normal (0, 1, 0).
TEST(RndIntersect, SmoothNormalFollowsTheCornerWeights)
{
    build();
    struct Case {
        float x, y;
        double w0, w1, w2;  // weights of corners 0, 1 and 2
    } cases[] = {{1.0f, 0.25f, 0.375, 0.5, 0.125}, {0.2f, 1.4f, 0.2, 0.1, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        RndRay ray{{c.x, c.y, 8}, {0, 0, -1}};
        RndHitState hit{100000.0, 0, {}, 0};
        ASSERT_EQ(rnd_isect_object(&ray, 3, &hit), 1);
        Vec3 n, ns;
        EXPECT_EQ(rnd_hit_normal(rnd_scene.prims[3], &hit.point, &n, &ns), 1);
        const double len = std::sqrt(c.w0 * c.w0 + c.w1 * c.w1 + c.w2 * c.w2);
        EXPECT_NEAR(ns.x, c.w1 / len, 1e-6);
        EXPECT_NEAR(ns.y, c.w2 / len, 1e-6);
        EXPECT_NEAR(ns.z, c.w0 / len, 1e-6);
    }
}

// A degenerate triangle becomes type 255 and is never hit.
TEST(RndIntersect, DegenerateTriangleIsSkipped)
{
    kit::reset();
    kit::tri({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    kit::sphere({5, 5, 5}, 1);
    ASSERT_TRUE(kit::prepare());
    EXPECT_EQ(rnd_scene.prims[1]->type, RND_PRIM_DEGENERATE);
    RndRay ray{{1, 1, -3}, {0, 0, 1}};
    RndHitState hit{100000.0, 0, {}, 0};
    EXPECT_EQ(rnd_isect_object(&ray, 1, &hit), 0);
}

// Point normals come from the smooth triangles at each point: a scene of
// flat triangles needs none, and a smooth scene prepared after a larger flat
// one gets every point's normalised sum of its triangles' normals.
TEST(RndIntersect, PointNormalsOfSmoothScenesOnly)
{
    kit::reset();
    for (int i = 0; i < 40; i++)
        kit::tri({float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, 0});
    ASSERT_TRUE(kit::prepare());

    kit::reset();
    // Two smooth triangles meeting along the edge (0,0,0)-(0,2,0): one in
    // the plane z = 0, one in the plane x = 0.
    const int o = kit::point(0, 0, 0), x = kit::point(2, 0, 0), y = kit::point(0, 2, 0), z = kit::point(0, 0, 2);
    RndPrimitive* a = kit::tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 1, RND_PRIM_SMOOTH);
    RndPrimitive* b = kit::tri({0, 0, 0}, {0, 2, 0}, {0, 0, 2}, 1, RND_PRIM_SMOOTH);
    a->point[0] = o, a->point[1] = x, a->point[2] = y;
    b->point[0] = o, b->point[1] = y, b->point[2] = z;
    ASSERT_TRUE(kit::prepare());
    ASSERT_NE(rnd_point_normals, nullptr);
    const Vec3 na = a->normal, nb = b->normal;
    EXPECT_FLOAT_EQ(std::fabs(na.z), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(nb.x), 1.0f);
    const Vec3& shared = rnd_point_normals[a->point[0]];
    const double s = std::sqrt(2.0);
    EXPECT_NEAR(shared.x, nb.x / s, 1e-6);
    EXPECT_NEAR(shared.z, na.z / s, 1e-6);
    const Vec3& own = rnd_point_normals[b->point[2]];
    EXPECT_NEAR(own.x, nb.x, 1e-6);
    EXPECT_NEAR(own.z, 0.0, 1e-6);
}

// Every projection a triangle can get (its plane facing along x, y or z)
// with either edge giving the second weight's division: a ray through a
// point just inside each edge hits, one just outside it misses, for flat and
// smooth triangles alike. The corners are skewed so that no weight equals
// another and an edge mixed up with another one shows.
TEST(RndIntersect, EveryProjectionAndDivisionFindsTheEdges)
{
    struct Corners {
        const char* name;
        Vec3 c[3];
        int axis;         // the axis the plane faces (rays run along it)
        uint8_t along_u;  // 1 when the second weight divides by the u edge
    } triangles[] = {
        {"z, second edge along u", {{0, 0, 1}, {3, 0.5f, 1}, {0.5f, 2, 1}}, 2, 1},
        {"z, second edge along v", {{0, 0, 1}, {0.5f, 3, 1}, {2, 0.5f, 1}}, 2, 0},
        {"x, second edge along u", {{1, 0, 0}, {1, 3, 0.5f}, {1, 0.5f, 2}}, 0, 1},
        {"x, second edge along v", {{1, 0, 0}, {1, 0.5f, 3}, {1, 2, 0.5f}}, 0, 0},
        {"y, second edge along u", {{0, 1, 0}, {3, 1, 0.5f}, {0.5f, 1, 2}}, 1, 1},
        {"y, second edge along v", {{0, 1, 0}, {0.5f, 1, 3}, {2, 1, 0.5f}}, 1, 0},
    };
    // Weights of corners 0, 1, 2: inside near each edge, then across it.
    const double weights[][3] = {
        {0.02, 0.3, 0.68},  {0.55, 0.02, 0.43}, {0.6, 0.38, 0.02},   // inside
        {-0.02, 0.4, 0.62}, {0.5, -0.02, 0.52}, {0.3, 0.72, -0.02},  // outside
    };
    for (uint8_t type : {RND_PRIM_FLAT, RND_PRIM_SMOOTH}) {
        for (const Corners& tr : triangles) {
            kit::reset();
            kit::tri(tr.c[0], tr.c[1], tr.c[2], 1, type);
            ASSERT_TRUE(kit::prepare());
            ASSERT_EQ(rnd_scene.prims[1]->type, type) << tr.name;
            ASSERT_EQ(rnd_scene.prims[1]->form, tr.along_u) << tr.name;
            for (int k = 0; k < 6; k++) {
                const double* w = weights[k];
                SCOPED_TRACE(testing::Message() << tr.name << ", type " << int(type) << ", weights " << w[0] << " "
                                                << w[1] << " " << w[2]);
                float p[3];
                for (int a = 0; a < 3; a++)
                    p[a] = static_cast<float>(w[0] * comp_of(tr.c[0], a) + w[1] * comp_of(tr.c[1], a) +
                                              w[2] * comp_of(tr.c[2], a));
                float origin[3] = {p[0], p[1], p[2]}, dir[3] = {0, 0, 0};
                origin[tr.axis] += 4;  // from above the plane, down through it
                dir[tr.axis] = -1;
                RndRay ray{{origin[0], origin[1], origin[2]}, {dir[0], dir[1], dir[2]}};
                RndHitState hit{100000.0, 0, {}, 0};
                const int inside = k < 3;
                ASSERT_EQ(rnd_isect_object(&ray, 1, &hit), inside);
                if (inside) {
                    EXPECT_NEAR(hit.nearest, 4.0, 1e-5);
                    EXPECT_NEAR(comp_of(hit.point, tr.axis), comp_of(tr.c[0], tr.axis), 1e-5);
                }
            }
        }
    }
}
