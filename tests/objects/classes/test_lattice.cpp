// The lattice deformer: the grid and its refusals, binding a box into its
// cells, and the box following raised control points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/classes/lattice.h"
#include "tests/objects/objects_fixture.h"

namespace {

class LatticeTest : public ObjWorld {
protected:
    void SetUp() override
    {
        ObjWorld::SetUp();
        lat_class_init();
    }
    // Eight corners of the box min..max, as a plain geometric object.
    static GEO_OBJEKT* box_points(Vec3 mn, Vec3 mx)
    {
        GEO_OBJEKT* g = geo("box");
        geo_set_point_count(g, 8);
        for (int i = 0; i < 8; i++) {
            Vec3 p{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
            geo_set_point(g, i, &p);
        }
        return g;
    }
    static Vec3 world(GEO_OBJEKT* g, int i)
    {
        Vec3 p;
        geo_get_point(g, i, &p);
        geo_point_to_world(g, &p);
        return p;
    }
    static GEO_OBJEKT* lattice() { return GEO(obj_create(CLS_GITTER)); }
};

TEST_F(LatticeTest, GridPointsCentreAndRefusedEdits)
{
    GEO_OBJEKT* l = lattice();
    ASSERT_NE(l, nullptr);
    GEO_OBJEKT* b = box_points({-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(lat_build(l, 1, 1, 1), 1);
    ASSERT_EQ(lat_fit_to_objects(l, b), 1);
    ASSERT_EQ(lat_build(l, 2, 2, 2), 1);
    EXPECT_EQ(geo_get_point_count(l), 27);
    Vec3 c;
    geo_get_point(l, 13, &c);
    Vec3 c0, c26;
    geo_get_point(l, 0, &c0);
    geo_get_point(l, 26, &c26);
    EXPECT_FLOAT_EQ(c.x, (c0.x + c26.x) / 2);
    EXPECT_FLOAT_EQ(c.y, (c0.y + c26.y) / 2);
    EXPECT_FLOAT_EQ(c.z, (c0.z + c26.z) / 2);
    EXPECT_EQ(geo_add_point(l), -1);
    EXPECT_EQ(geo_insert_point(l, 3), 0);
    EXPECT_EQ(geo_delete_point(l, 3), 0);
    EXPECT_EQ(geo_set_point_count(l, 5), 0);
    EXPECT_EQ(geo_get_point_count(l), 27);
    // A lattice without a grid cannot be fitted.
    EXPECT_EQ(lat_fit_to_objects(lattice(), b), 0);
}

// A lattice without points is built over the unit box about its origin
// (the bounds of an empty point set): its points on the corners, edges,
// faces and centre of that box, evenly spaced.
TEST_F(LatticeTest, ALatticeWithoutPointsIsBuiltOverTheUnitBox)
{
    const struct {
        int nx, ny, nz;
    } grids[] = {{2, 2, 2}, {1, 1, 1}, {1, 2, 4}};
    for (const auto& c : grids) {
        GEO_OBJEKT* l = lattice();
        ASSERT_EQ(geo_get_point_count(l), 0);
        ASSERT_EQ(lat_build(l, c.nx, c.ny, c.nz), 1);
        const int sx = c.nx + 1, sy = c.ny + 1, sz = c.nz + 1;
        ASSERT_EQ(geo_get_point_count(l), sx * sy * sz);
        for (int z = 0; z < sz; z++)
            for (int y = 0; y < sy; y++)
                for (int x = 0; x < sx; x++) {
                    Vec3 p;
                    geo_get_point(l, x + sx * (y + sy * z), &p);
                    EXPECT_FLOAT_EQ(p.x, -0.5f + float(x) / float(c.nx)) << c.nx << c.ny << c.nz << " " << x;
                    EXPECT_FLOAT_EQ(p.y, -0.5f + float(y) / float(c.ny)) << c.nx << c.ny << c.nz << " " << y;
                    EXPECT_FLOAT_EQ(p.z, -0.5f + float(z) / float(c.nz)) << c.nx << c.ny << c.nz << " " << z;
                }
    }
}

TEST_F(LatticeTest, BoundBoxFollowsRaisedUpperControlPoints)
{
    GEO_OBJEKT* l = lattice();
    GEO_OBJEKT* b = box_points({0, 0, 0}, {1, 1, 1});
    Vec3 away{5, -2, 1};
    geo_set_position(b, &away);
    ASSERT_EQ(lat_build(l, 1, 1, 1), 1);
    ASSERT_EQ(lat_fit_to_objects(l, b), 1);
    // The lattice sits on the object's origin, its corners on the box.
    Vec3 lo = world(l, 0), hi = world(l, 7);
    EXPECT_NEAR(lo.x, 5, 1e-5);
    EXPECT_NEAR(lo.y, -2, 1e-5);
    EXPECT_NEAR(hi.z, 2, 1e-5);
    char msg[200] = "";
    ASSERT_EQ(geo_bind_object(l, b, msg), 1) << msg;
    EXPECT_EQ(lat_has_bound_objects(l), 1);
    EXPECT_EQ(geo_get_father(b), l);
    // No rebuild while bound; the old grid stays.
    EXPECT_EQ(lat_build(l, 2, 2, 2), 0);
    EXPECT_EQ(geo_get_point_count(l), 8);
    std::vector<Vec3> before;
    for (int i = 0; i < 8; i++)
        before.push_back(world(b, i));
    for (int i = 4; i < 8; i++) {  // the upper layer of the 2 x 2 x 2 control points
        Vec3 p;
        geo_get_point(l, i, &p);
        p.z += 0.5f;
        geo_set_point(l, i, &p);
    }
    for (int i = 0; i < 8; i++) {
        Vec3 p = world(b, i);
        EXPECT_NEAR(p.x, before[i].x, 1e-5) << i;
        EXPECT_NEAR(p.y, before[i].y, 1e-5) << i;
        EXPECT_NEAR(p.z, before[i].z + (i & 4 ? 0.5f : 0.0f), 1e-5) << i;
    }
    EXPECT_EQ(geo_unbind_object(l, b), 1);
    EXPECT_EQ(geo_unbind_object(l, b), 0);
    EXPECT_EQ(lat_has_bound_objects(l), 0);
}

// However the selected control points are moved (moved by a vector, scaled
// about their middle, turned), the bound object follows them at once.
TEST_F(LatticeTest, BoundObjectFollowsEveryTransformOfTheControlPoints)
{
    const Vec3 up{0, 0, 0.5f}, stretch{3, 1, 1}, centre{0.5f, 0.5f, 1};
    const struct {
        const char* what;
        int (*apply)(GEO_OBJEKT* l, const Vec3* up, const Vec3* stretch, const Vec3* centre);
    } paths[] = {
        {"moved", [](GEO_OBJEKT* l, const Vec3* v, const Vec3*, const Vec3*) { return geo_transform_points(l, v); }},
        {"scaled",
         [](GEO_OBJEKT* l, const Vec3*, const Vec3* f, const Vec3*) { return geo_transform_points_box(l, f); }},
        {"turned", [](GEO_OBJEKT* l, const Vec3*, const Vec3*,
                      const Vec3* c) { return geo_transform_points_ex(l, 0.5f, c, 0, 2); }},
    };
    for (const auto& path : paths) {
        GEO_OBJEKT* l = lattice();
        GEO_OBJEKT* b = box_points({0, 0, 0}, {1, 1, 1});
        ASSERT_EQ(lat_build(l, 1, 1, 1), 1);
        ASSERT_EQ(lat_fit_to_objects(l, b), 1);
        char msg[200] = "";
        ASSERT_EQ(geo_bind_object(l, b, msg), 1) << msg;
        std::vector<Vec3> before;
        for (int i = 0; i < 8; i++)
            before.push_back(world(b, i));
        for (int i = 4; i < 8; i++)
            geo_select_point(l, i);
        path.apply(l, &up, &stretch, &centre);
        float moved = 0;
        for (int i = 4; i < 8; i++) {
            Vec3 p = world(b, i);
            moved += std::abs(p.x - before[i].x) + std::abs(p.y - before[i].y) + std::abs(p.z - before[i].z);
        }
        EXPECT_GT(moved, 0.1f) << path.what;
        EXPECT_EQ(geo_unbind_object(l, b), 1);
    }
}

TEST_F(LatticeTest, PointsOnInnerCellFacesAndFlatAxes)
{
    // Two cells along X; the box is flat in Z (extent 0): every point lands
    // in cell 0 of that axis and the flat points follow their cell.
    GEO_OBJEKT* l = lattice();
    GEO_OBJEKT* b = geo("flat");
    const Vec3 pts[3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    geo_set_point_count(b, 3);
    for (int i = 0; i < 3; i++)
        geo_set_point(b, i, &pts[i]);
    ASSERT_EQ(lat_build(l, 2, 1, 1), 1);
    ASSERT_EQ(lat_fit_to_objects(l, b), 1);
    char msg[200] = "";
    ASSERT_EQ(geo_bind_object(l, b, msg), 1) << msg;
    // Raise the control points of x = 2 (the right face): only the point on
    // it moves; the middle point at x = 1 stays on the shared face.
    const int sx = 3, sy = 2;
    for (int z = 0; z < 2; z++)
        for (int y = 0; y < sy; y++) {
            int i = 2 + sx * (y + sy * z);
            Vec3 p;
            geo_get_point(l, i, &p);
            p.z += 1;
            geo_set_point(l, i, &p);
        }
    EXPECT_NEAR(world(b, 0).z, 0, 1e-5);
    EXPECT_NEAR(world(b, 1).z, 0, 1e-5);
    EXPECT_NEAR(world(b, 2).z, 1, 1e-5);
    EXPECT_NEAR(world(b, 2).x, 2, 1e-5);
    // Deleting a bound object ends its binding.
    ASSERT_EQ(obj_delete(OBJ(b)), 1);
    EXPECT_EQ(lat_has_bound_objects(l), 0);
    EXPECT_EQ(lat_build(l, 1, 1, 1), 1);
}

// The hooks for pending input, the last pushed answering; at the bottom one
// that reports input waiting, as a key pressed during a deformation would.
std::vector<int (*)(void)> g_hooks;
int g_polls = 0;

// A bound body of the main list is shown again in every view of the list
// after a deformation, even with input waiting: the never-abort hook is
// pushed for the redraw and popped after it.
TEST_F(LatticeTest, RedrawAfterADeformationIsNotCutShortByWaitingInput)
{
    g_hooks = {[] { return 1; }};
    tovak_svc.twin_poll_interrupt = [] {
        g_polls++;
        return g_hooks.back()();
    };
    tovak_svc.twin_push_poll_hook = [](int (*hook)(void)) { g_hooks.push_back(hook); };
    tovak_svc.twin_pop_poll_hook = [] { g_hooks.pop_back(); };
    shell_svc.dm_never_abort = [] { return 0; };
    pkl_main_id = pkl_new();
    for (int view : {1, 2, 3})
        ASSERT_EQ(pkl_add_view(pkl_main_id, view), 1);
    GEO_OBJEKT* l = lattice();
    GEO_OBJEKT* b = box_points({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(pkl_add_object(pkl_main_id, b), 1);
    ASSERT_EQ(lat_build(l, 1, 1, 1), 1);
    ASSERT_EQ(lat_fit_to_objects(l, b), 1);
    char msg[200] = "";
    ASSERT_EQ(geo_bind_object(l, b, msg), 1) << msg;
    g_polls = 0;
    Vec3 p;
    geo_get_point(l, 7, &p);
    p.z += 1;
    geo_set_point(l, 7, &p);
    EXPECT_NEAR(world(b, 7).z, 2, 1e-5);
    EXPECT_EQ(g_polls, 3);  // one for each view, none of them cut short
    EXPECT_EQ(g_hooks.size(), 1u);
    // The world is torn down with the box gone first: set it free now.
    EXPECT_EQ(geo_unbind_object(l, b), 1);
}

}  // namespace
