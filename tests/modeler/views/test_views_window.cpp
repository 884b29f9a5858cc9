// A user's view of it: one window with four views (side, front, top and a
// camera) showing a sphere, a camera and a light in plot modes 0 to 2 and
// solid; the desktop is saved as a picture and its pixels show the sphere's
// outline where the projection puts it.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "modeler/app/shell_services.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "object_editors/editors.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/register.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "modeler/views/plot.h"
#include "modeler/views/view.h"
#include "geometry/primitives.h"
#include "tests/modeler/window_fixture.h"

namespace {

constexpr int VIEW_W = 360, VIEW_H = 260;
constexpr float ZOOM = 10.0f;                    // world units across the used height
constexpr int RADIUS = VIEW_H / 10;              // the unit sphere in pixels
constexpr float RATIO = float(VIEW_W) / VIEW_H;  // square pixels per world unit

class ViewsWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        objects_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        surf_class_init();
        drei_class_init();
        kam_class_init();
        licht_class_init();
        txm_class_init();
        txo_class_init();
        obj_editors_register();
        shell_services_install();
        view_init();
    }
    void TearDown() override
    {
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        view_free_all();
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        WindowTest::TearDown();
    }
    // A view of the window at (x0, y0), VIEW_W x VIEW_H, with the world
    // origin at its centre.
    int add_view(TwinWindow* win, int type, int x0, int y0)
    {
        int v = view_create(win, type);
        EXPECT_EQ(view_set_rect(v, RATIO, x0, y0, x0 + VIEW_W - 1, y0 + VIEW_H - 1), 1);
        if (type != VIEW_TYPE_CAMERA) {
            const Vec3 ref = {-ZOOM / 2, -ZOOM / 2, -ZOOM / 2};
            view_set_parallel(v, &ref, ZOOM);
        }
        return v;
    }
};

TEST_F(ViewsWindow, FourViewsShowTheSphereWhereTheProjectionPutsIt)
{
    TwinWindow* win = open_window(0, 0, 2 * VIEW_W + 60, 2 * VIEW_H + 80, "Ansichten");
    const int black = tdraw_black_color(win);
    // A grey ramp of 32 entries for the solid view.
    const int base = screen->first_free;
    for (int k = 0; k < 32; k++)
        twin_set_palette_entry(win, base + k, 60 + 6 * k, 60 + 6 * k, 60 + 6 * k);
    plot_ramp_base = base;
    plot_ramp_count = 32;
    HDC dc = GetDC(win->data->hwnd);
    SelectPalette(dc, screen->display.palette, FALSE);
    RealizePalette(dc);
    ReleaseDC(win->data->hwnd, dc);

    GEO_OBJEKT* sphere = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_NE(sphere, nullptr);
    const Vec3 origin = {0, 0, 0};
    ASSERT_EQ(prim_build_sphere(sphere, &origin, 1.0f, 24, 32, 1), 1);
    GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
    ASSERT_NE(cam, nullptr);
    const Vec3 cam_at = {0, 6, 0};
    geo_set_position(cam, &cam_at);
    geo_aim_at(cam, &origin);
    GEO_OBJEKT* light = GEO(obj_create(CLS_LICHT));
    ASSERT_NE(light, nullptr);
    const Vec3 light_at = {3, 3, 3};
    geo_set_position(light, &light_at);

    const int x_left = 20, x_right = 40 + VIEW_W, y_top = 40, y_bottom = 60 + VIEW_H;
    struct Shown {
        int type, x0, y0, mode;  // mode 3: solid
    } shown[] = {{0, x_left, y_top, 0}, {3, x_right, y_top, 1}, {5, x_left, y_bottom, 2}, {6, x_right, y_bottom, 3}};
    int views[4];
    for (int k = 0; k < 4; k++) {
        views[k] = add_view(win, shown[k].type, shown[k].x0, shown[k].y0);
        if (shown[k].type == VIEW_TYPE_CAMERA) {
            ASSERT_EQ(view_set_camera_view(views[k], cam), 1);
            ASSERT_EQ(view_alloc_zbuffer(views[k]), 1);
        }
        tdraw_set_color(win, black);
        tdraw_line_solid(win);
        tdraw_set_clip(win, 0, 0, win->w - 1, win->h - 1);
        // The view's frame.
        int x0, y0, x1, y1;
        view_get_rect(views[k], &x0, &y0, &x1, &y1);
        const int32_t fx[5] = {x0, x1, x1, x0, x0}, fy[5] = {y0, y0, y1, y1, y0};
        tdraw_polyline(win, 5, fx, fy);
        ASSERT_EQ(view_clip_to_view(views[k]), 1);
        if (shown[k].mode < 3)
            drei_set_plot_mode(sphere, shown[k].mode);
        for (GEO_OBJEKT* o : {sphere, cam, light}) {
            ASSERT_EQ(geo_add_view(o, views[k]), 1);
            geo_update_view_projection(o, views[k]);
            EXPECT_EQ(view_draw_object(views[k], o), 1);
        }
    }
    plat_test_run_until_idle();

    // The desktop as a picture.
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qvl3_views_window.bmp";
    ASSERT_EQ(plat_test_write_bmp(out.string().c_str(), nullptr), 1);
    EXPECT_GT(std::filesystem::file_size(out), 100000u);
    std::vector<BYTE> desk;
    int dw = 0, dh = 0;
    ASSERT_EQ(plat_test_snapshot(nullptr, desk, &dw, &dh), 1);
    auto px = [&](int x, int y) { return static_cast<int>(desk[static_cast<size_t>((win->y + y) * dw + win->x + x)]); };
    const int background = px(x_left + 5, y_top + 5);

    // The parallel views: the sphere's outline lies on a circle of RADIUS
    // pixels about the view's centre; a little outside it nothing is drawn.
    for (int k = 0; k < 3; k++) {
        const int cx = shown[k].x0 + VIEW_W / 2, cy = shown[k].y0 + VIEW_H / 2;
        int x, y;
        ASSERT_EQ(view_project_object(&origin, views[k], &x, &y), 1);
        EXPECT_EQ(x, cx);
        EXPECT_EQ(y, cy);
        for (int a = 0; a < 16; a++) {
            const double t = a * M_PI / 8, c = std::cos(t), s = std::sin(t);
            // A line crossing the ray at a slant can pass between two of its
            // pixels: their neighbours count too.
            bool line = false;
            for (int r = RADIUS - 2; r <= RADIUS && !line; r++)
                for (int d = 0; d < 9 && !line; d++)
                    line = px(cx + static_cast<int>(std::lround(r * c)) + d % 3 - 1,
                              cy + static_cast<int>(std::lround(r * s)) + d / 3 - 1) == black;
            EXPECT_TRUE(line) << "view type " << shown[k].type << " angle " << a;
            for (int r = RADIUS + 4; r <= RADIUS + 8; r++)
                EXPECT_EQ(px(cx + static_cast<int>(std::lround(r * c)), cy + static_cast<int>(std::lround(r * s))),
                          background)
                    << "view type " << shown[k].type << " angle " << a << " radius " << r;
        }
    }
    // The camera view: filled in shades of the ramp inside the sphere's disc
    // (5 units away: sin 11.5 degrees at screen distance 0.866), background
    // outside it.
    const int cx = shown[3].x0 + VIEW_W / 2, cy = shown[3].y0 + VIEW_H / 2;
    const double disc = std::tan(std::asin(1.0 / 6.0)) * KAM(cam)->symbol_depth * VIEW_H;
    int shaded = 0;
    for (int a = 0; a < 16; a++) {
        const double t = a * M_PI / 8, c = std::cos(t), s = std::sin(t);
        int in = px(cx + static_cast<int>(disc * 0.8 * c), cy + static_cast<int>(disc * 0.8 * s));
        shaded += in >= base && in < base + 32;
        EXPECT_EQ(px(cx + static_cast<int>((disc + 5) * c), cy + static_cast<int>((disc + 5) * s)), background) << a;
    }
    EXPECT_EQ(shaded, 16);
    // Beside the sphere's origin mark (7 x 7 about the centre) the faces
    // turned to the eye are the brightest.
    EXPECT_GE(px(cx + 5, cy + 5), base + 30);
    std::filesystem::remove(out);
}

}  // namespace
