// Bezier surfaces: net sizes, sampling, set-up from stored points, material
// refusals, deformer binding, copy, and the conversion to a triangle body.
#include "objects/classes/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"
#include "tests/objects/bezier_fixture.h"

namespace {

// Takes a Bezier surface from an empty object to a net of control points, a sampled surface, a
// drawing, a deformer for bound objects and a triangle body. Control points lie in bez->points and
// samples in BEZ(bez)->surface, both row by row, so column i of row j has index j * row length +
// i. The net is given once, by size, as a flat sheet or from stored points, and sampling, binding
// and drawing build on it. Recording functions put into shell_svc and tovak_svc show what the
// surface asks of the shell.
class BezierTest : public BezierFixture {};

TEST_F(BezierTest, NetSizeLimitsAndOnlyOnce)
{
    EXPECT_EQ(bez_get_plot_flags(bez), 1);
    EXPECT_STREQ(BEZ(bez)->name_copy, "---");
    // Each pair breaks one limit and keeps the other side valid. A side runs from 2 to 20, so 1
    // and 21 are the nearest values refused.
    const int bad[][2] = {{1, 5}, {21, 5}, {5, 1}, {5, 21}};
    for (auto& b : bad)
        EXPECT_EQ(bez_set_net_size(bez, b[0], b[1]), 0) << b[0] << "x" << b[1];
    // Success here also shows that the refused sizes left no net behind. The next call fails
    // although 5 x 5 is a valid size, because a net now exists.
    EXPECT_EQ(bez_set_net_size(bez, 20, 20), 1);
    EXPECT_EQ(bez_set_net_size(bez, 5, 5), 0);
    int nx, ny, rx, ry;
    bez_get_net_size(bez, &nx, &ny, &rx, &ry);
    EXPECT_EQ(nx, 20);
    EXPECT_EQ(rx, 80);
}

TEST_F(BezierTest, NetOfFiveByThreeAndItsSampling)
{
    ASSERT_EQ(bez_set_net_size(bez, 5, 3), 1);
    BEZIER* b = BEZ(bez);
    // Until it is resized, the surface is sampled at four times the net in each direction: 5 x 3
    // becomes 20 x 12.
    EXPECT_EQ(b->rx, 20);
    EXPECT_EQ(b->ry, 12);
    EXPECT_EQ(b->surface.count, 20 * 12);
    // One line for each of the 3 rows and each of the 5 columns.
    EXPECT_EQ(b->net_lines, 8);
    EXPECT_EQ(bez->points.count, 15);
    EXPECT_EQ(b->net_lengths[0], 5);  // rows first
    EXPECT_EQ(b->net_lengths[3], 3);  // then columns
    // The rows fill the first 3 * 5 = 15 entries, so the first column starts at entry 15. It runs
    // through the points 0, 5 and 10, one row length apart.
    EXPECT_EQ(b->net_indices[15], 0);
    EXPECT_EQ(b->net_indices[16], 5);
    // A sampling coarser than the net is not refused here but raised to the net's own size, so 2 x
    // 2 ends as 5 x 3.
    EXPECT_EQ(bez_resize_net(bez, 2, 2), 1);
    int nx, ny, rx, ry;
    bez_get_net_size(bez, &nx, &ny, &rx, &ry);
    EXPECT_EQ(rx, 5);
    EXPECT_EQ(ry, 3);
    EXPECT_EQ(b->surface.count, 15);
    // Points cannot be added or removed by hand.
    EXPECT_EQ(geo_add_point(bez), -1);
    EXPECT_EQ(geo_delete_point(bez, 0), 0);
    EXPECT_EQ(geo_set_point_count(bez, 3), 0);
}

TEST_F(BezierTest, FlatNetSamplesItsPlaneEdgeToEdge)
{
    char msg[200] = "";
    ASSERT_EQ(bez_build_flat(bez, 2.0f, 1.0f, 5, 4, msg), 1);
    BEZIER* b = BEZ(bez);
    // A flat build switches the surface mesh on beside the control net; a new object starts with
    // flag 1 alone.
    EXPECT_EQ(bez_get_plot_flags(bez), 3);
    ASSERT_EQ(b->surface.count, 20 * 16);
    Vec3 first, last;
    pts_get_point(&b->surface, 0, &first);
    pts_get_point(&b->surface, b->surface.count - 1, &last);
    EXPECT_NEAR(first.x, -1.0, 1e-5);
    EXPECT_NEAR(first.y, -0.5, 1e-5);
    EXPECT_NEAR(last.x, 1.0, 1e-5);
    EXPECT_NEAR(last.y, 0.5, 1e-5);
    for (int k = 0; k < b->surface.count; k++)
        EXPECT_EQ(b->surface.z[k], 0.0f);
    // Rows run along x.
    Vec3 second;
    pts_get_point(&b->surface, 1, &second);
    EXPECT_GT(second.x, first.x);
    EXPECT_NEAR(second.y, first.y, 1e-6);
    GEO_OBJEKT* other = GEO(obj_create(CLS_BEZIER));
    // A side of 1 is refused with a message, and the object stays without a net, so a later
    // attempt can still succeed.
    EXPECT_EQ(bez_build_flat(other, 1, 1, 1, 5, msg), 0);
    EXPECT_STREQ(msg, "nicht kleiner als 2");
    EXPECT_EQ(bez_has_net(other), 0);
}

// Sampled at exactly the net's size, every sample falls on a segment end:
// the last column and row must still reach the far edges.
TEST_F(BezierTest, SamplingAsFineAsTheNetReachesTheFarEdges)
{
    ASSERT_EQ(bez_build_flat(bez, 4.0f, 2.0f, 5, 3, nullptr), 1);
    // The first pass asks for 2 x 2, which is raised to 5 x 3, and the second asks for 5 x 3
    // outright. Both have to give the same samples.
    for (int r : {2, 5}) {
        ASSERT_EQ(bez_resize_net(bez, r, r == 2 ? 2 : 3), 1);
        BEZIER* b = BEZ(bez);
        ASSERT_EQ(b->rx, 5);
        ASSERT_EQ(b->ry, 3);
        // Row-major samples of the flat net: x from -2 to 2 by 1, y from -1 to 1.
        for (int j = 0; j < b->ry; j++)
            for (int i = 0; i < b->rx; i++) {
                Vec3 p;
                pts_get_point(&b->surface, j * b->rx + i, &p);
                EXPECT_NEAR(p.x, -2.0 + i, 1e-5) << i << "," << j;
                EXPECT_NEAR(p.y, -1.0 + j, 1e-5) << i << "," << j;
            }
    }
}

TEST_F(BezierTest, MovingAControlPointOutsideAnEditReshapesTheSurface)
{
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 3, 3, nullptr), 1);
    Vec3 up = {0.0f, 0.0f, 1.0f};
    // Point 4 is the middle of the 3 x 3 net: row 1, column 1, 1 * 3 + 1.
    ASSERT_EQ(geo_set_point(bez, 4, &up), 1);
    float p[3];
    ASSERT_EQ(bez_surface_point(bez, 0.5f, 0.5f, p), 1);
    // The middle point weighs 2/3 in each direction, and 2/3 * 2/3 = 4/9. That is the weight of a
    // uniform cubic B-spline; a quadratic Bezier patch would give 1/2 * 1/2 = 1/4.
    EXPECT_NEAR(p[2], 4.0 / 9.0, 1e-5);
}

TEST_F(BezierTest, SetUpFromStoredPointsAndWithoutNet)
{
    // Four points as x, y, z, row by row. Only the last one is raised, to z = 2, so the corner at
    // u = v = 1 tells whether the order was kept.
    float xyz[2 * 2 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 2};
    ASSERT_EQ(bez_setup_from_points(bez, 2, 2, 7, xyz), 1);
    EXPECT_EQ(bez_get_resolution(bez), 7u);
    Vec3 p;
    geo_get_point(bez, 3, &p);
    EXPECT_EQ(p.z, 2.0f);
    float s[3];
    bez_surface_point(bez, 1.0f, 1.0f, s);
    EXPECT_NEAR(s[2], 2.0, 2e-3);
    EXPECT_EQ(bez_setup_from_points(bez, 2, 2, 7, xyz), 0);  // a net exists
    // A netless object reads back as netless.
    GEO_OBJEKT* empty = GEO(obj_create(CLS_BEZIER));
    // Size 0 x 0 with no points is a valid stored state and succeeds, whereas 1 x 4 below is an
    // error, since a side needs at least 2 points.
    EXPECT_EQ(bez_setup_from_points(empty, 0, 0, 3, nullptr), 1);
    EXPECT_EQ(bez_has_net(empty), 0);
    EXPECT_EQ(bez_surface_point(empty, 0.5f, 0.5f, s), 0);
    EXPECT_EQ(bez_setup_from_points(empty, 1, 4, 0, xyz), 0);
    // Points read first (as the scene reader does) become the control net.
    GEO_OBJEKT* read = GEO(obj_create(CLS_BEZIER));
    // An object without a net or points still accepts a point count. This is what lets a reader
    // store the points before the net size is known.
    ASSERT_EQ(geo_set_point_count(read, 4), 1);
    for (int k = 0; k < 4; k++) {
        Vec3 q = {xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]};
        geo_set_point(read, k, &q);
    }
    EXPECT_EQ(geo_set_point_count(read, 9), 0);  // the editing path refuses now
    // With a null pointer the points already in the object are used; their number, 4, matches 2 *
    // 2.
    ASSERT_EQ(bez_setup_from_points(read, 2, 2, 0, nullptr), 1);
    bez_surface_point(read, 1.0f, 1.0f, s);
    EXPECT_NEAR(s[2], 2.0, 2e-3);
}

TEST_F(BezierTest, TextureAndFogMaterialsAreRefused)
{
    QVL_OBJEKT* tex = obj_create(CLS_TEXTUR_MAT);
    QVL_OBJEKT* fog = obj_create(CLS_NEBEL);
    QVL_OBJEKT* plain = obj_create(CLS_GRUND_MAT);
    // A permitted material goes on first, so the checks can show that a refusal leaves the old one
    // in place.
    ASSERT_EQ(mat_assign_to(plain, bez), 1);
    EXPECT_EQ(geo_assign_material(bez, tex), 0);
    EXPECT_EQ(last_notice, "Textur kann (noch) nicht an Bezierflaeche vergeben werden");
    EXPECT_EQ(bez->material, plain);
    EXPECT_EQ(geo_assign_material(bez, fog), 0);
    EXPECT_EQ(last_notice, "Nebel kann nicht an Bezierflaeche vergeben werden");
    EXPECT_EQ(bez->material, plain);
}

// What the shell's solid plotter was given.
struct SolidCall {
    int calls = 0, count = 0;
    std::vector<uint32_t> tris;
    float rgb[3] = {0, 0, 0};
    PointSet* set = nullptr;
} solid_call;
int record_solid(PointSet* set, int count, const uint32_t* tris, const float* rgb, int)
{
    solid_call.calls++;
    solid_call.set = set;
    solid_call.count = count;
    // The triangles and the colour are copied, so the test doesn't depend on the caller's arrays
    // after the call. The point set is kept as an address only, to compare with the surface's own.
    solid_call.tris.assign(tris, tris + 3 * count);
    std::memcpy(solid_call.rgb, rgb, sizeof solid_call.rgb);
    return 1;
}

TEST_F(BezierTest, SolidDrawFillsTheSurfaceThroughTheShellPlotter)
{
    shell_svc.plot_solid = record_solid;
    solid_call = SolidCall{};
    ASSERT_EQ(bez_build_flat(bez, 2.0f, 1.0f, 3, 2, nullptr), 1);  // sampling 12 x 8
    ASSERT_EQ(geo_draw_solid(bez, 1), 1);
    ASSERT_EQ(solid_call.calls, 1);
    EXPECT_EQ(solid_call.set, &BEZ(bez)->surface);
    // 12 x 8 samples enclose 11 * 7 = 77 cells of two triangles each, 154 in all.
    EXPECT_EQ(solid_call.count, 2 * 11 * 7);
    // A row holds 12 samples, so 12 lies beside 0 in the next row. The cell 0, 1, 12, 13 is split
    // along the diagonal from 1 to 12, and both triangles turn the same way.
    const uint32_t first_cell[6] = {0, 1, 12, 1, 13, 12};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(solid_call.tris[i], first_cell[i]) << i;
    // Without a material the surface is filled in a light grey of 0.9; with one, the material's
    // colour is passed on.
    for (float c : solid_call.rgb)
        EXPECT_FLOAT_EQ(c, 0.9f);

    QVL_OBJEKT* plain = obj_create(CLS_GRUND_MAT);
    const float blue[3] = {0.2f, 0.4f, 0.6f};
    mat_set_colour(plain, blue);
    ASSERT_EQ(mat_assign_to(plain, bez), 1);
    ASSERT_EQ(geo_draw_solid(bez, 1), 1);
    for (int c = 0; c < 3; c++)
        EXPECT_FLOAT_EQ(solid_call.rgb[c], blue[c]);
}

TEST_F(BezierTest, PlotModeLabels)
{
    // Bit 1 stands for the control net and bit 2 for the surface mesh. With neither set the label
    // is still "Stuetz", although the drawing test below shows that nothing is drawn then.
    const struct {
        uint32_t flags;
        const char* label;
    } cases[] = {{0, "Stuetz"}, {1, "Stuetz"}, {2, "Netz"}, {3, "Stuetz+Netz"}};
    for (auto c : cases)
        EXPECT_STREQ(bez_plot_mode_label(c.flags), c.label) << c.flags;
}

TEST_F(BezierTest, InfoTextAndCopy)
{
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 4, 3, nullptr), 1);
    bez_set_resolution(bez, 9);
    char* text = obj_info_text(&bez->obj);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "Stuetzstellen: 4 3\nNetzfeinheit: 16 12\nNetzpunkte: 192\n"), nullptr);
    // The info text belongs to the caller and comes from the C allocator, hence free and not
    // delete.
    std::free(text);
    GEO_OBJEKT* copy = GEO(obj_create(CLS_BEZIER));
    ASSERT_EQ(obj_copy_to(&bez->obj, &copy->obj), 1);
    int nx, ny, rx, ry;
    bez_get_net_size(copy, &nx, &ny, &rx, &ry);
    EXPECT_EQ(nx, 4);
    EXPECT_EQ(ny, 3);
    EXPECT_EQ(bez_get_resolution(copy), 9u);
    EXPECT_EQ(bez_get_plot_flags(copy), 3);
    float a[3], b[3];
    bez_surface_point(bez, 0.3f, 0.6f, a);
    bez_surface_point(copy, 0.3f, 0.6f, b);
    for (int c = 0; c < 3; c++)
        EXPECT_FLOAT_EQ(a[c], b[c]);
    obj_set_name(&copy->obj, "Flaeche");
    // name_copy follows each renaming; it was "---" on the unnamed surface.
    EXPECT_STREQ(BEZ(copy)->name_copy, "Flaeche");
}

// The count is set first, because geo_set_point writes into existing points. The object stays in
// the object world, where the fixture's TearDown finds it if the test doesn't delete it.
GEO_OBJEKT* object_with_points(std::initializer_list<Vec3> pts)
{
    GEO_OBJEKT* o = GEO(obj_create(CLS_GEO_OBJEKT));
    geo_set_point_count(o, static_cast<int>(pts.size()));
    int i = 0;
    for (const Vec3& p : pts)
        geo_set_point(o, i++, &p);
    return o;
}

TEST_F(BezierTest, BoundObjectIsLaidOntoTheSurface)
{
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 3, 3, nullptr), 1);
    GEO_OBJEKT* o = object_with_points({{0.25f, 0.0f, 0.1f}});
    char msg[200] = "";
    ASSERT_EQ(geo_bind_object(bez, o, msg), 1) << msg;
    BezBinding* r = reinterpret_cast<BezBinding*>(BEZ(bez)->bound->data);
    // Binding turns a position into shares of the net's box. The sheet spans -0.5 to 0.5, so x =
    // 0.25 gives u = 0.75 and y = 0 gives v = 0.5; z = 0.1 becomes the height h.
    EXPECT_NEAR(r->u[0], 0.75, 1e-6);
    EXPECT_NEAR(r->v[0], 0.5, 1e-6);
    EXPECT_NEAR(r->h[0], 0.1, 1e-6);
    EXPECT_EQ(geo_get_father(o), bez);
    // Raising the middle control point lifts the bound point with the surface.
    Vec3 up = {0.0f, 0.0f, 1.0f};
    geo_set_point(bez, 4, &up);
    Vec3 p;
    geo_get_point(o, 0, &p);
    float s[3];
    bez_surface_point(bez, 0.75f, 0.5f, s);
    // It keeps its height 0.1 along the surface normal.
    EXPECT_GT(p.z, s[2]);
    // At u = 0.75 the raised surface is tilted, so its normal no longer points along z. The height
    // must therefore be measured as a distance in space, not as a difference in z.
    double dist = std::sqrt((p.x - s[0]) * (p.x - s[0]) + (p.y - s[1]) * (p.y - s[1]) + (p.z - s[2]) * (p.z - s[2]));
    EXPECT_NEAR(dist, 0.1, 1e-3);
    EXPECT_EQ(geo_unbind_object(bez, o), 1);
    EXPECT_EQ(BEZ(bez)->bound_count, 0);
    EXPECT_EQ(o->deformer, nullptr);
}

TEST_F(BezierTest, BindingToAFlatBoxDividesNothingByZero)
{
    // Every control point at x = 0: the box has no x extent.
    float xyz[2 * 2 * 3] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1};
    ASSERT_EQ(bez_setup_from_points(bez, 2, 2, 0, xyz), 1);
    GEO_OBJEKT* o = object_with_points({{0.0f, 0.5f, 0.0f}, {0.0f, 0.2f, 0.3f}});
    char msg[200] = "";
    ASSERT_EQ(geo_bind_object(bez, o, msg), 1) << msg;
    BezBinding* r = reinterpret_cast<BezBinding*>(BEZ(bez)->bound->data);
    // As a share of the box's width, x would be 0 / 0 here, which is not a number and would spread
    // into each point laid with it.
    for (int k = 0; k < 2; k++) {
        EXPECT_TRUE(std::isfinite(r->u[k]));
        EXPECT_TRUE(std::isfinite(r->v[k]));
    }
    // Laying the points out again uses the stored u, v and h, so the results have to be finite as
    // well.
    bez_compute_surface(bez);
    for (int k = 0; k < 2; k++) {
        Vec3 p;
        geo_get_point(o, k, &p);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(BezierTest, DeletedBoundObjectLeavesNoRecordBehind)
{
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 3, 3, nullptr), 1);
    GEO_OBJEKT* o = object_with_points({{0.1f, 0.1f, 0.0f}});
    char msg[200];
    ASSERT_EQ(geo_bind_object(bez, o, msg), 1);
    // The deletion alone must drop the binding; a record left behind would make the next surface
    // computation write to an object that is gone.
    ASSERT_EQ(obj_delete(&o->obj), 1);
    EXPECT_EQ(BEZ(bez)->bound_count, 0);
    EXPECT_EQ(bez_compute_surface(bez), 1);  // nothing to lay any more
}

// ---- Conversion to a triangle body ------------------------------------------------------

TEST_F(BezierTest, ToolConvertsToABodyWithTheSurfaceSampling)
{
    ASSERT_EQ(bez_register_to_drei_tool(), 1);
    obj_set_name(&bez->obj, "Tuch");
    ASSERT_EQ(bez_build_flat(bez, 2.0f, 2.0f, 5, 5, nullptr), 1);
    // The surface has to be on the main list for the result to take its place there, as the last
    // two checks show.
    pkl_add_object(pkl_main_id, bez);
    char msg[TOOLREG_MSG_SIZE];
    // Static, so that the lambda can reach it without a capture. The expected record 1, 0 means
    // the cursor went up once and came down again.
    static std::vector<int> cursor;  // the wait cursor switched on and off
    cursor.clear();
    tovak_svc.wait_cursor = [](int on) { cursor.push_back(on); };
    ASSERT_EQ(toolreg_apply("Bezier->Drei", &bez->obj, msg), 1);
    tovak_svc.wait_cursor = nullptr;
    EXPECT_EQ(cursor, (std::vector<int>{1, 0}));
    GEO_OBJEKT* d = GEO(obj_find_exact("DREI_Tuch"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(obj_get_type(&d->obj), CLS_DREI_OBJEKT);
    EXPECT_EQ(d->points.count, 400);
    // The 5 x 5 net is sampled 20 x 20, which gives 400 points and 19 * 19 * 2 = 722 triangles.
    EXPECT_EQ(drei_get_triangle_count(d), 722);
    int a, b, c, x;
    drei_get_triangle(d, 1, &a, &b, &c, &x);
    // Triangle 1 is the second half of the first cell: 20 starts the next row and 21 lies beside
    // it.
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 21);
    EXPECT_EQ(drei_get_triangle_flag(d, 0), 7);
    // The first and the last sample are the surface's opposite corners.
    Vec3 corner, first;
    geo_get_point(d, 399, &corner);
    geo_get_point(d, 0, &first);
    EXPECT_NEAR(corner.x, 1.0, 2e-3);
    EXPECT_NEAR(std::fabs(corner.y), 1.0, 2e-3);
    EXPECT_NEAR(first.x, -corner.x, 2e-3);
    EXPECT_NEAR(first.y, -corner.y, 2e-3);
    EXPECT_EQ(pkl_contains(pkl_main_id, bez), 0);
    EXPECT_EQ(pkl_contains(pkl_main_id, d), 1);
}

TEST_F(BezierTest, ToolRefusesOtherBodiesAndLeavesTheMainListAlone)
{
    ASSERT_EQ(bez_register_to_drei_tool(), 1);
    char msg[TOOLREG_MSG_SIZE];
    QVL_OBJEKT* plain = obj_create(CLS_GEO_OBJEKT);
    EXPECT_EQ(toolreg_apply("Bezier->Drei", plain, msg), 0);
    EXPECT_STREQ(msg, "Nicht geklappt");
    // The check the tool bench asks when the object is picked refuses it
    // already and takes a Bezier surface.
    const ToolRecord* r = toolreg_find("Bezier->Drei");
    ASSERT_NE(r, nullptr);
    // Emptied, so that the text compared below must come from check() and not from the failed
    // toolreg_apply.
    msg[0] = 0;
    EXPECT_EQ(r->check(r->begin(), nullptr, plain, msg), 0);
    EXPECT_STREQ(msg, "Nicht geklappt");
    EXPECT_EQ(r->check(r->begin(), nullptr, &bez->obj, msg), 1);
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 2, 2, nullptr), 1);
    EXPECT_EQ(toolreg_apply("Bezier->Drei", &bez->obj, msg), 1);
    // This surface was never put on the main list, so its triangle body isn't added either.
    EXPECT_EQ(pkl_find(pkl_main_id)->object_count, 0);
}

TEST_F(BezierTest, SamplingFormRefusesLessThanTheNet)
{
    ASSERT_EQ(bez_set_net_size(bez, 5, 3), 1);
    // The form is stricter than bez_resize_net: 4 is below the net's 5, and it refuses with a
    // notice instead of raising the value.
    EXPECT_EQ(bez_sampling_form_ok(bez, 4, 10), 0);
    EXPECT_EQ(last_notice, "Nicht geklappt");
    EXPECT_EQ(bez_sampling_form_ok(bez, 30, 10), 1);
    EXPECT_EQ(BEZ(bez)->rx, 30);
    EXPECT_EQ(BEZ(bez)->surface.count, 300);
}

}  // namespace

namespace {

// The polylines of more than one point the platform drew since the record
// was emptied.
int count_polylines()
{
    int n = 0;
    // The comparison adds 1 or 0. Polylines of a single point are left out.
    for (const auto& p : drawn_polylines())
        n += p.size() > 1;
    return n;
}
ViewRecord the_view = {3, nullptr, 0, 100, 100, 0, 0, 1.0f, 0};
ViewRecord* find_view(int id) { return id == 3 ? &the_view : nullptr; }

// Gives point i the made-up screen position (i, 2 * i), so no real projection is needed. The view
// must have been added first, since that creates the record looked up here. The ASSERT leaves only
// this function, not the test that calls it.
void project_all(PointSet* set, int view)
{
    ViewProjection* vp = pts_find_view_proj(set, view);
    ASSERT_NE(vp, nullptr);
    for (int i = 0; i < set->count; i++)
        vp->sx[i] = i, vp->sy[i] = 2 * i;
}

TEST_F(BezierTest, DrawsNetAndMeshAsRowAndColumnLines)
{
    the_view.window = plot_window_open();
    ASSERT_NE(the_view.window, nullptr);
    shell_svc.view_find = find_view;
    // The 4 x 3 net has 3 rows and 4 columns, 7 lines; its 16 x 12 sampling has 12 rows and 16
    // columns, 28 lines.
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 4, 3, nullptr), 1);
    ASSERT_EQ(geo_add_view(bez, 3), 1);
    project_all(&bez->points, 3);
    project_all(&BEZ(bez)->surface, 3);
    const struct {
        uint32_t flags;
        int lines;
    } cases[] = {{0, 0}, {1, 4 + 3}, {2, 16 + 12}, {3, 16 + 12 + 4 + 3}};
    for (auto c : cases) {
        BEZ(bez)->plot_flags = c.flags;
        plat_test_record_drawing(true);
        EXPECT_EQ(geo_draw(bez, 3), 1);
        EXPECT_EQ(count_polylines(), c.lines) << c.flags;
    }
    // A point that is not projected breaks its lines.
    BEZ(bez)->plot_flags = 1;
    // Point 5 is row 1, column 1 of the net, so it interrupts exactly one row and one column.
    pts_find_view_proj(&bez->points, 3)->sx[5] = PTS_NOT_PROJECTED;
    plat_test_record_drawing(true);
    geo_draw(bez, 3);
    // Row 1 keeps only 6-7 as a line; column 1 (1, 5, 9) has no line, only
    // its lone last point 9, drawn as a point (a polyline of it twice).
    EXPECT_EQ(count_polylines(), 4 + 3 - 1 + 1);
    EXPECT_EQ(geo_remove_view(bez, 3), 1);
    // Removing the view from the object must also remove it from the sampled surface, which keeps
    // projections of its own.
    EXPECT_EQ(pts_find_view_proj(&BEZ(bez)->surface, 3), nullptr);
}

}  // namespace

namespace {

// The line pieces of the polylines the platform drew.
long count_segments()
{
    long segments = 0;
    // A polyline of n points has n - 1 pieces. Counting pieces gives the same sum when a long line
    // is drawn in several polylines that share their end points, while a gap would lower it.
    for (const auto& p : drawn_polylines())
        segments += p.size() > 1 ? static_cast<long>(p.size()) - 1 : 0;
    return segments;
}

TEST_F(BezierTest, LongMeshLinesAreDrawnWithoutGapsAndHugeSamplingsRefused)
{
    the_view.window = plot_window_open();
    ASSERT_NE(the_view.window, nullptr);
    shell_svc.view_find = find_view;
    ASSERT_EQ(bez_build_flat(bez, 1.0f, 1.0f, 2, 2, nullptr), 1);
    ASSERT_EQ(bez_resize_net(bez, 1500, 2), 1);
    ASSERT_EQ(geo_add_view(bez, 3), 1);
    project_all(&BEZ(bez)->surface, 3);
    bez_set_plot_flags(bez, BEZ_PLOT_SURFACE);
    plat_test_record_drawing(true);
    ASSERT_EQ(geo_draw(bez, 3), 1);
    // Two rows of 1499 segments and 1500 columns of one.
    EXPECT_EQ(count_segments(), 2 * 1499 + 1500);
    // A sampling beyond what a surface holds is refused and changes nothing.
    EXPECT_EQ(bez_resize_net(bez, 100000, 100000), 0);
    // 70000 * 70000 is 4,900,000,000, more than a 32-bit int can hold, so the size has to be
    // refused before such a product serves as a point count.
    EXPECT_EQ(bez_sampling_form_ok(bez, 70000, 70000), 0);
    EXPECT_EQ(last_notice, "Nicht geklappt");
    int nx, ny, rx, ry;
    // Read back to show that the refused calls left the 1500 x 2 sampling and its 3000 points as
    // they were.
    bez_get_net_size(bez, &nx, &ny, &rx, &ry);
    EXPECT_EQ(rx, 1500);
    EXPECT_EQ(ry, 2);
    EXPECT_EQ(BEZ(bez)->surface.count, 3000);
    geo_remove_view(bez, 3);
}

}  // namespace
