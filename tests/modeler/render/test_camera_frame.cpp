// The camera view frames the picture the renderer makes: the points that the
// picture's four corner pixels see lie on the corners of the view's frame
// (within a pixel), for the resolutions and display ratios a user sets; the
// resolutions of one shape give one view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/anim_job.h"
#include "base/tree.h"
#include "modeler/render/rlink.h"
#include "modeler/render/rpar_win.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/kamera.h"
#include "objects/system/register.h"
#include "renderer/scene/camera.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "tests/modeler/views_fixture.h"

namespace {

Vec3 unit(Vec3 v)
{
    double l = vec_length(&v);
    return {float(v.x / l), float(v.y / l), float(v.z / l)};
}

class CameraFrame : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        tree_pool_init();
        ASSERT_TRUE(obj_register_classes());
        rpar_single = rpar_create();
        ASSERT_NE(rpar_single, nullptr);
        rpar_single->flags |= 16;
    }
    void TearDown() override
    {
        rpar_free(rpar_single);
        rpar_single = nullptr;
        rpar_picture_aspect = 1.0f;
        rpar_display_correction = 1.0f;
        view_set_camera_picture(0, 0, 1.0f);
        objects_reset();
        obj_classes_reset();
        tree_pool_free();
        ViewsTest::TearDown();
    }
};

TEST_F(CameraFrame, CornerPixelsLandOnTheFrameCorners)
{
    // A camera off the axes, looking down at a slant, as the sample scene's.
    GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
    ASSERT_NE(cam, nullptr);
    const Vec3 eye = {0.8f, 8.0f, 3.6f};
    const Vec3 y = unit({0.8f, 8.0f, 3.6f - 0.5f});  // from the target (0, 0, 0.5) to the eye
    Vec3 z = unit({-y.x * y.z, -y.y * y.z, 1.0f - y.z * y.z});
    Vec3 x;
    vec_cross(&y, &z, &x);
    ASSERT_TRUE(geo_set_coord_system(cam, &eye, &x, &y, &z, 1.0f));
    kam_set_opening_angle(cam, 30.0f);
    float angle = 0;
    kam_get_opening_angle(cam, &angle);

    const struct {
        int width, height;
    } resolutions[] = {{320, 240}, {640, 480}, {800, 600}};
    const float display_ratios[] = {1.0f, 1.333333f};
    // A view wider than the picture and one taller than it.
    const int rects[][4] = {{10, 20, 609, 319}, {10, 20, 309, 619}};
    for (float ratio : display_ratios)
        for (const auto& r : resolutions)
            for (const auto& rect : rects) {
                SCOPED_TRACE(testing::Message()
                             << r.width << " x " << r.height << ", display ratio " << ratio << ", view "
                             << rect[2] - rect[0] + 1 << " x " << rect[3] - rect[1] + 1);
                // The shell's correction on a 1024 x 768 screen; the resolution
                // chosen in "KALTO-Param".
                rpar_display_correction = ratio / (1024.0f / 768.0f);
                rpar_single->width = r.width;
                rpar_single->height = r.height;
                rpar_update_camera_picture();
                int id = make_view(6, rect[0], rect[1], rect[2], rect[3]);
                ASSERT_EQ(view_set_camera_view(id, cam), 1);

                // The renderer, set up as the script the modeler sends sets it.
                char script[1024];
                ASSERT_GT(rlink_picture_script(script, sizeof script, rpar_picture_aspect, rpar_display_correction,
                                               "s.q3", "p.tif", r.width, r.height, 0, 0, 0, "TIFF24"),
                          0u);
                float sent = 0;
                ASSERT_EQ(sscanf(script, "KALTO_DISPLAY_RATIO %f", &sent), 1) << script;
                rnd_settings.display_ratio = sent;
                rnd_settings.vertical_scale = 1.0f;
                RndSceneCamera rc{eye, x, y, z, angle, 0, {0, 0}};
                rnd_cam_from_scene(&rc);
                const RndCamera& c = rnd_scene.camera;

                ShellView* v = view_find_shell(id);
                const int left = rect[0] + v->frame_left, top = rect[1] + v->frame_top;
                const int right = left + v->frame_width - 1, bottom = top + v->frame_height - 1;
                // The frame has the picture's shape and fills the view one way.
                EXPECT_NEAR(double(v->frame_width) / v->frame_height, double(r.width) / r.height, 0.01);
                EXPECT_TRUE(v->frame_width == rect[2] - rect[0] + 1 || v->frame_height == rect[3] - rect[1] + 1);

                // Pixel (i, j) looks through corner + up (1 - j / h) + right i / w,
                // as the renderer traces its lines.
                const struct {
                    int i, j, x, y;
                } corners[] = {{0, 0, left, top},
                               {r.width - 1, 0, right, top},
                               {0, r.height - 1, left, bottom},
                               {r.width - 1, r.height - 1, right, bottom}};
                for (const auto& k : corners) {
                    Vec3 d = c.corner;
                    vec_lincomb(&d, &d, 1.0, &c.up, 1.0 - double(k.j) / r.height);
                    vec_lincomb(&d, &d, 1.0, &c.right, double(k.i) / r.width);
                    vec_sub(&d, &c.eye);
                    // The point this ray meets 6 units in front of the camera.
                    Vec3 back = y;
                    double t = 6.0 / -vec_dot(&d, &back);
                    Vec3 p = c.eye;
                    vec_lincomb(&p, &p, 1.0, &d, t);
                    int sx = 0, sy = 0;
                    ASSERT_EQ(view_project_object(&p, id, &sx, &sy), 1);
                    EXPECT_NEAR(sx, k.x, 1) << "pixel " << k.i << ", " << k.j;
                    EXPECT_NEAR(sy, k.y, 1) << "pixel " << k.i << ", " << k.j;
                }
                view_delete(id);
            }
    obj_delete(&cam->obj);
}

// The resolutions of one shape frame the same view: the frame, the scales
// and the offsets of a camera view are the same for 320 x 240, 640 x 480,
// 800 x 600 and 1024 x 768, in a view wider and one taller than the picture,
// at either display ratio. (The pictures show the same plane, sampled finer
// or coarser.)
TEST_F(CameraFrame, ResolutionsOfOneShapeGiveTheSameProjection)
{
    const float display_ratios[] = {1.0f, 1.333333f};
    const int rects[][4] = {{10, 20, 609, 319}, {10, 20, 309, 619}};
    for (float ratio : display_ratios)
        for (const auto& rect : rects) {
            SCOPED_TRACE(testing::Message() << "display ratio " << ratio << ", view " << rect[2] - rect[0] + 1 << " x "
                                            << rect[3] - rect[1] + 1);
            rpar_display_correction = ratio / (1024.0f / 768.0f);
            int id = make_view(6, rect[0], rect[1], rect[2], rect[3]);
            ShellView* v = view_find_shell(id);
            ShellView first{};
            for (int width : {320, 640, 800, 1024}) {
                SCOPED_TRACE(width);
                rpar_single->width = width;
                rpar_single->height = width * 3 / 4;
                rpar_update_camera_picture();
                if (width == 320) {
                    first = *v;
                    continue;
                }
                EXPECT_EQ(v->frame_left, first.frame_left);
                EXPECT_EQ(v->frame_top, first.frame_top);
                EXPECT_EQ(v->frame_width, first.frame_width);
                EXPECT_EQ(v->frame_height, first.frame_height);
                EXPECT_EQ(v->camera_scale_x, first.camera_scale_x);
                EXPECT_EQ(v->camera_scale_y, first.camera_scale_y);
                EXPECT_EQ(v->camera_x, first.camera_x);
                EXPECT_EQ(v->camera_y, first.camera_y);
            }
            view_delete(id);
        }
}

}  // namespace
