// Scene bounds, default camera and light, camera from a scene, spline surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/scene/camera.h"
#include "renderer/settings.h"
#include "renderer/scene/spline.h"
#include "renderer/scene/store.h"

namespace {

// Checks the numbers that place a scene in view: the cube around it, view vectors and plane, the
// default camera and light, a camera taken from a scene, and further the root list and spline
// patches. The routines work on the global rnd_scene and rnd_settings, so the fixture empties the
// store before and after its tests. Geometry goes in first, then rnd_scn_bounds, and only then
// rnd_cam_setup, which places the default eye by the cube. Expected values are worked out by hand
// and compared per component within eps.
void expect_vec(const Vec3& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Points are numbered from 0 in the order they are added, so the count before the three calls is
// the index of a. The return type is void because ASSERT_NE can only leave a void function.
void add_triangle(Vec3 a, Vec3 b, Vec3 c)
{
    int first = rnd_scene.point_count;
    rnd_point_add(&a);
    rnd_point_add(&b);
    rnd_point_add(&c);
    RndPrimitive* p = rnd_prim_new(RND_PRIM_FLAT);
    ASSERT_NE(p, nullptr);
    p->point[0] = first;
    p->point[1] = first + 1;
    p->point[2] = first + 2;
}

class RndCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_pool_init();
        rnd_scn_delete();
        rnd_settings.display_ratio = 1.0f;
        rnd_settings.vertical_scale = 1.0f;
        // Set to 1 so that the 0 expected after rnd_cam_from_scene is a real change.
        rnd_scene.camera_needed = 1;
    }
    void TearDown() override
    {
        rnd_scn_delete();
        // The settings outlive a test, and two of the tests set the ratio to 2.
        rnd_settings.display_ratio = 1.0f;
    }
};

TEST_F(RndCamera, BoundsAreACubeScaledByTheSceneSize)
{
    rnd_scn_bounds();  // empty store: side 0 at the origin
    expect_vec(rnd_scene.bounds_min, 0, 0, 0);
    expect_vec(rnd_scene.bounds_max, 0, 0, 0);

    // A flat triangle: x from 0 to 2, y from 0 to 1, z = 0; h = 1.
    add_triangle({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    // h is half the largest extent, 2 / 2 = 1, and with so few primitives the half side is 3 h.
    // Around the centre (1, 0.5, 0) that gives x from -2 to 4.
    rnd_scn_bounds();
    expect_vec(rnd_scene.bounds_min, 1 - 3, 0.5f - 3, -3);
    expect_vec(rnd_scene.bounds_max, 1 + 3, 0.5f + 3, 3);

    // Starts at 1 because one triangle is already stored. 199 is the last count with the factor 3;
    // from 200 on the half side is 1.01 h. Copies of one triangle leave h itself unchanged.
    for (int i = 1; i < 199; i++)
        add_triangle({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    ASSERT_EQ(rnd_scene.prim_count, 199);
    rnd_scn_bounds();
    EXPECT_NEAR(rnd_scene.bounds_max.x, 4.0f, 1e-4);
    add_triangle({0, 0, 0}, {2, 0, 0}, {0, 1, 0});
    rnd_scn_bounds();
    EXPECT_NEAR(rnd_scene.bounds_max.x, 1 + 1.01f, 1e-4);
    EXPECT_NEAR(rnd_scene.bounds_max.z, 1.01f, 1e-4);

    // A sphere widens the box by its radius.
    rnd_scn_delete();
    Vec3 c = {5, 5, 5};
    rnd_point_add(&c);
    RndPrimitive* s = rnd_prim_new(RND_PRIM_SPHERE);
    s->sphere.centre = 0;
    s->sphere.radius = 2;
    // The box runs from 3 to 7, so h = 2 and the half side is 6: the lower corner is 5 - 6 = -1 on
    // each axis. The centre point alone would give a side of 0.
    rnd_scn_bounds();
    expect_vec(rnd_scene.bounds_min, 5 - 6, 5 - 6, 5 - 6);
}

TEST_F(RndCamera, ViewVectorsAndPlane)
{
    Vec3 eye = {0, 0, 0}, target = {0, 10, 0}, d, right, up;
    rnd_cam_view_vectors(&eye, &d, &right, &up, &target);
    // d = (0, 1, 0) with x and z lifted to 0.00001.
    expect_vec(d, 0.00001f, 1, 0.00001f, 1e-6f);
    // The three vectors must stay at right angles although the lift has tilted d slightly off the
    // y axis.
    EXPECT_NEAR(vec_dot(&right, &d), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&up, &d), 0.0, 1e-4);
    EXPECT_NEAR(vec_dot(&right, &up), 0.0, 1e-4);
    EXPECT_NEAR(vec_length(&right), 1.0, 1e-5);
    EXPECT_GT(up.z, 0.99f);

    // Looking along -x from (10, 0, 0): right flips with d.x.
    eye = {10, 0, 0};
    target = {0, 0, 0};
    rnd_cam_view_vectors(&eye, &d, &right, &up, &target);
    expect_vec(right, 0, -1, 0);
    expect_vec(up, 0, 0, 1);

    // 15 degrees: the plane lies 1.866 along d.
    Vec3 corner;
    // The distance is 0.5 / tan 15 = 1.866. The corner is eye + 1.866 d - right / 2 - up / 2; with
    // right = (0, -1, 0) this makes y = +0.5 and z = -0.5.
    rnd_cam_view_plane(&eye, &d, &corner, &right, &up, 15.0);
    expect_vec(corner, 10 - 1.8660254f, 0.5f, -0.5f, 1e-3f);
}

TEST_F(RndCamera, DefaultCameraAndLight)
{
    add_triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    rnd_scn_bounds();
    // Cube centre (1, 1, 0), half side 3.
    ASSERT_EQ(rnd_cam_setup(1), 1);
    // The eye stands two half sides from the cube centre along -x, -y and +z; the light added with
    // it has the same position.
    expect_vec(rnd_scene.camera.eye, 1 - 6, 1 - 6, 0 + 6);
    ASSERT_EQ(rnd_scene.light_count, 1);
    expect_vec(rnd_scene.lights[0]->position, -5, -5, 6);
    EXPECT_EQ(rnd_scene.lights[0]->colour[0], 1.0f);
    EXPECT_EQ(rnd_scene.lights[0]->flags, 0);
    // The view-plane centre lies on the line to the cube centre.
    Vec3 to_centre = rnd_scene.camera.centre;
    vec_sub(&to_centre, &rnd_scene.camera.eye);
    EXPECT_NEAR(vec_length(&to_centre), 1.8660254, 1e-3);
    vec_normalize(&to_centre);
    expect_vec(to_centre, 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), 1e-3f);
    EXPECT_NEAR(vec_length(&rnd_scene.camera.right), 1.0, 1e-4);

    // With a light already there only the camera is set, with the ratio.
    rnd_settings.display_ratio = 2.0f;
    ASSERT_EQ(rnd_cam_setup(1), 1);
    EXPECT_EQ(rnd_scene.light_count, 1);
    EXPECT_NEAR(vec_length(&rnd_scene.camera.right), 2.0, 1e-4);
    // Half of right plus half of up leads from the corner to the centre. This holds only if the
    // corner was moved outwards for the doubled width as well.
    Vec3 mid = rnd_scene.camera.corner;
    Vec3 half = rnd_scene.camera.right;
    vec_add(&half, &rnd_scene.camera.up);
    vec_scale(&half, 0.5);
    vec_add(&mid, &half);
    expect_vec(mid, rnd_scene.camera.centre.x, rnd_scene.camera.centre.y, rnd_scene.camera.centre.z);

    // A camera from the scene is kept: only the light is added.
    rnd_lights_free();
    // A copy, since the call below works on the same global camera.
    Vec3 eye_before = rnd_scene.camera.eye;
    ASSERT_EQ(rnd_cam_setup(0), 1);
    expect_vec(rnd_scene.camera.eye, eye_before.x, eye_before.y, eye_before.z);
    EXPECT_EQ(rnd_scene.light_count, 1);
}

TEST_F(RndCamera, CameraFromScene)
{
    RndSceneCamera cam{};
    cam.origin = {0, -5, 0};
    cam.x_axis = {1, 0, 0};
    cam.y_axis = {0, 1, 0};
    cam.z_axis = {0, 0, 1};
    cam.angle = 45.0f;
    cam.flags = 1;
    cam.dof[0] = 3;
    cam.dof[1] = 4;
    rnd_settings.display_ratio = 2.0f;
    rnd_cam_from_scene(&cam);
    // f = cos 45 / (2 sin 45) = 0.5 along -Y.
    expect_vec(rnd_scene.camera.eye, 0, -5, 0);
    expect_vec(rnd_scene.camera.centre, 0, -5.5f, 0);
    expect_vec(rnd_scene.camera.right, 2, 0, 0);
    // The centre less half of right and half of up: x = 0 - 2 / 2 = -1, z = 0 - 1 / 2 = -0.5. The
    // ratio widens right only, not up.
    expect_vec(rnd_scene.camera.corner, -1, -5.5f, -0.5f);
    EXPECT_EQ(rnd_scene.scene_has_camera, 1);
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    EXPECT_EQ(rnd_scene.dof_on, 1);
    EXPECT_EQ(rnd_scene.dof_values[1], 4.0f);
    EXPECT_NEAR(rnd_scene.dof_angle, 45.0f, 1e-3);

    // An angle of 0 would divide by zero; it is kept away from it.
    cam.angle = 0;
    rnd_cam_from_scene(&cam);
    EXPECT_TRUE(std::isfinite(rnd_scene.camera.corner.y));
}

TEST_F(RndCamera, RootListCoversAllPrimitives)
{
    add_triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    add_triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    rnd_scn_root_list_build();
    // Primitives are numbered from 1. With two of them entry 0 carries 2 and bit 29, the first
    // primitive has bit 30 and the last one bit 31.
    EXPECT_EQ(rnd_scene.root_list[0], 2u | (1u << 29));
    EXPECT_EQ(rnd_scene.root_list[1], 1u | (1u << 30));
    EXPECT_EQ(rnd_scene.root_list[2], 2u | (1u << 31));
    rnd_scn_root_list_free();
    EXPECT_EQ(rnd_scene.root_list[0], 0u);
}

TEST(RndSpline, BezierRowsAndEvaluation)
{
    list_pool_init();
    const float c[3] = {0, 3, 6};
    // Three control values give two cubic pieces that share an end value, 2 * 3 + 1 = 7 numbers.
    // Evenly spaced input must come out evenly spaced, here 0 to 6.
    float p[7];
    rnd_spline_row_to_bezier(c, 3, p);
    for (int i = 0; i < 7; i++)
        EXPECT_FLOAT_EQ(p[i], static_cast<float>(i));
    const float bend[3] = {0, 6, 0};
    rnd_spline_row_to_bezier(bend, 3, p);
    EXPECT_FLOAT_EQ(p[3], 4.0f);  // (0 + 24 + 0) / 6

    // 2 x 2: one bilinear patch through the four control points.
    RndSpline* s = rnd_spline_new(2, 2, 0);
    ASSERT_NE(s, nullptr);
    Vec3 corners[4] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 8}};
    for (int k = 0; k < 4; k++)
        ASSERT_EQ(rnd_spline_point(s, k % 2, k / 2, &corners[k], 1), 1);
    // Indices run from 0 to 1 in a 2 x 2 spline, so column 2 is refused. A last argument of 1
    // stores the point, 0 reads it back.
    Vec3 outside = {9, 9, 9};
    EXPECT_EQ(rnd_spline_point(s, 2, 0, &outside, 1), 0);
    Vec3 back;
    rnd_spline_point(s, 1, 1, &back, 0);
    expect_vec(back, 4, 4, 8);
    // Built after the last control point is set and before the first evaluation.
    rnd_spline_build_net(s);
    Vec3 q;
    // Only one corner is raised, so the height is 8 u v: 8 * 0.5 * 0.5 = 2.
    rnd_spline_eval(s, 0.5, 0.5, &q);
    expect_vec(q, 2, 2, 2);
    rnd_spline_eval(s, 0.25, 0.75, &q);
    expect_vec(q, 1, 3, 8 * 0.25f * 0.75f);
    rnd_spline_eval(s, 1.0, 1.0, &q);  // evaluated at 0.9999
    expect_vec(q, 4, 4, 8, 2e-3f);
    // A parameter below 0 is taken as 0.
    rnd_spline_eval(s, -1.0, 0.0, &q);
    expect_vec(q, 0, 0, 0);
    rnd_spline_free(s);

    // 3 x 3: corners of the net are the corner control points; u = 1 stays
    // in the last patch.
    s = rnd_spline_new(3, 3, 0);
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            Vec3 v = {static_cast<float>(i), static_cast<float>(j), (i == 1 && j == 1) ? 9.0f : 0.0f};
            rnd_spline_point(s, i, j, &v, 1);
        }
    rnd_spline_build_net(s);
    // The middle of the 7 x 7 net. The middle control point has the weight 4 / 6 in each
    // direction, so its height 9 gives 9 * 16 / 36 = 4.
    EXPECT_FLOAT_EQ(s->net[2][s->net_rows[3] + 3], 9.0f * 16 / 36);
    rnd_spline_eval(s, 0.0, 0.0, &q);
    expect_vec(q, 0, 0, 0);
    rnd_spline_eval(s, 1.0, 1.0, &q);
    expect_vec(q, 2, 2, 0, 2e-3f);
    rnd_spline_free(s);
    // One control point in a direction spans no patch, so no spline is made.
    EXPECT_EQ(rnd_spline_new(1, 4, 0), nullptr);
}

}  // namespace
