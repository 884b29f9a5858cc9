// Solid plotting: shading by the palette ramp or per pixel in true colour,
// the strict depth test, and the z-buffer kept within its view.
#include <algorithm>
#include <cmath>

#include "tests/modeler/views_fixture.h"

namespace {

class SolidTest : public ViewsTest {
protected:
    // A view from above (type 5) over (x0, y0)-(x0 + 19, y0 + 19): one pixel
    // per world unit, world (0, 0) at the top-left corner.
    int top_view(int x0 = 0, int y0 = 0)
    {
        int v = make_view(5, x0, y0, x0 + 19, y0 + 19);
        const Vec3 ref = {0, 0, 0};
        view_set_parallel(v, &ref, 20.0f);
        EXPECT_EQ(view_alloc_zbuffer(v), 1);
        return v;
    }
    PointSet* body(std::initializer_list<Vec3> pts, int v)
    {
        PointSet* s = points(pts, v);
        view_refresh_object_cache(s, v);
        return s;
    }
    static int written(int v)
    {
        const ViewRecord* r = view_find(v);
        const float* z = view_get_zbuffer(v);
        return static_cast<int>(std::count_if(z, z + r->width * r->height, [](float d) { return d != VIEW_FAR; }));
    }
    // The window library started again on a display of 24 bits per pixel,
    // as a program starts on one; the views come afresh.
    void on_true_colour_display()
    {
        view_free_all();
        twin_exit();
        plat_test_set_display_depth(24);
        ASSERT_EQ(twin_init(&twin_program), 1);
        screen = twin_open_screen(1024, 768);
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->depth, 24);
        open_views_window();
        view_init();
        watch_drawing();
    }
    // The view's pixels whose depth was written, as window points.
    static std::vector<std::pair<int, int>> written_pixels(int v)
    {
        const ViewRecord* r = view_find(v);
        const float* z = view_get_zbuffer(v);
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < r->height; y++)
            for (int x = 0; x < r->width; x++)
                if (z[y * r->width + x] != VIEW_FAR)
                    out.push_back({r->origin_x + x, r->origin_y + y});
        return out;
    }
    static int red(uint32_t rgb) { return static_cast<int>(rgb >> 16); }
    const uint32_t tri[6] = {0, 1, 2, 3, 4, 5};
};

TEST_F(SolidTest, AFaceTurnedToTheViewerTakesTheLastRampColour)
{
    int v = top_view();
    plot_ramp_base = 100;
    plot_ramp_count = 16;
    PointSet* s = body({{2, 2, 1}, {12, 2, 1}, {2, 12, 1}}, v);
    tdraw_set_color(win, 5);
    forget_drawing();
    EXPECT_EQ(plot_solid(s, 1, tri, nullptr, v), 1);
    // A run of one row reaches the platform as a rectangle whose bottom edge
    // (exclusive) is one below its top.
    const std::vector<PlatDrawCall> fills = calls(PLAT_DRAW_RECTANGLE);
    ASSERT_FALSE(fills.empty());
    for (const PlatDrawCall& f : fills) {
        EXPECT_EQ(f.colour, 115);
        EXPECT_EQ(f.points[0].y, f.points[1].y - 1);
    }
    EXPECT_EQ(pen(), 5) << "the window's pen comes back";
    EXPECT_GT(written(v), 40);
    // Seen from above, the depth of the plane z = 1 is measured along -z.
    EXPECT_NEAR(view_get_zbuffer(v)[3 * 20 + 3], -1.0f, 1e-5);
}

TEST_F(SolidTest, AnEdgeOnTriangleLeavesTheZBufferAsItWas)
{
    int v = top_view();
    plot_ramp_count = 16;
    // Normal (0, -2000, 100) / |...|: 0.0499 toward the viewer.
    PointSet* s = body({{0, 0, 0}, {10, 0, 0}, {0, 10, 200}}, v);
    EXPECT_EQ(plot_solid(s, 1, tri, nullptr, v), 1);
    EXPECT_EQ(written(v), 0);
    EXPECT_TRUE(calls(PLAT_DRAW_RECTANGLE).empty());
}

TEST_F(SolidTest, AtEqualDepthTheTriangleDrawnFirstKeepsThePixels)
{
    int v = top_view();
    plot_ramp_count = 8;
    PointSet* s = body({{2, 2, 1}, {12, 2, 1}, {2, 12, 1}, {2, 2, 1}, {12, 2, 1}, {2, 12, 1}}, v);
    forget_drawing();
    ASSERT_EQ(plot_solid(s, 1, tri, nullptr, v), 1);
    size_t first = calls(PLAT_DRAW_RECTANGLE).size();
    ASSERT_GT(first, 0u);
    std::vector<float> before(view_get_zbuffer(v), view_get_zbuffer(v) + 400);
    ASSERT_EQ(plot_solid(s, 1, tri + 3, nullptr, v), 1);
    EXPECT_EQ(calls(PLAT_DRAW_RECTANGLE).size(), first);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), view_get_zbuffer(v)));
    // A nearer one takes them.
    PointSet* nearer = body({{2, 2, 2}, {12, 2, 2}, {2, 12, 2}}, v);
    ASSERT_EQ(plot_solid(nearer, 1, tri, nullptr, v), 1);
    EXPECT_GT(calls(PLAT_DRAW_RECTANGLE).size(), first);
}

TEST_F(SolidTest, ATriangleReachingPastTheViewWritesOnlyItsCells)
{
    int v = top_view(30, 40);
    plot_ramp_count = 4;
    // World (0, 0) is the view's corner (30, 40); the triangle covers it and
    // runs far out on every side.
    PointSet* s = body({{-50, -50, 0}, {150, -50, 0}, {-50, 150, 0}}, v);
    forget_drawing();
    EXPECT_EQ(plot_solid(s, 1, tri, nullptr, v), 1);
    EXPECT_EQ(written(v), 400);
    // The rectangles' right and bottom edges are exclusive.
    const std::vector<PlatDrawCall> fills = calls(PLAT_DRAW_RECTANGLE);
    EXPECT_FALSE(fills.empty());
    for (const PlatDrawCall& f : fills) {
        EXPECT_GE(f.points[0].x, 30);
        EXPECT_LE(f.points[1].x - 1, 49);
        EXPECT_GE(f.points[0].y, 40);
        EXPECT_LE(f.points[0].y, 59);
    }
    // Without a z-buffer, or a record for the view, nothing is drawn.
    view_free_zbuffer(v);
    EXPECT_EQ(plot_solid(s, 1, tri, nullptr, v), 0);
    EXPECT_EQ(view_find(v)->width, 20);
    PointSet* other = points({{0, 0, 0}}, 0);
    EXPECT_EQ(plot_solid(other, 0, tri, nullptr, v), 0);
}

// On a 24-bit display every pixel gets its own colour: brightness x 256 x the
// colour's component, capped at 255. Every pixel the face covers shows it.
TEST_F(SolidTest, TrueColourPixelsAreCappedAtTheBrightest)
{
    on_true_colour_display();
    int v = top_view();
    PointSet* s = body({{2, 2, 1}, {12, 2, 1}, {2, 12, 1}}, v);
    const float rgb[3] = {1.0f, 0.5f, 0.0f};
    EXPECT_EQ(plot_solid(s, 1, tri, rgb, v), 1);
    EXPECT_TRUE(calls(PLAT_DRAW_RECTANGLE).empty());
    const std::vector<std::pair<int, int>> face = written_pixels(v);
    ASSERT_GT(face.size(), 40u);
    for (auto [x, y] : face)
        EXPECT_EQ(colour_at(x, y), 0xFF8000u) << x << "," << y;
    EXPECT_NE(colour_at(15, 15), 0xFF8000u) << "beside the face";
}

// Through a camera: the depth is the ray parameter from the eye, 1 on the
// screen plane; a face farther away is shaded darker per pixel.
TEST_F(SolidTest, CameraDepthIsTheRayParameter)
{
    on_true_colour_display();
    // Off the window's border, which is never drawn.
    int v = make_view(6, 10, 10, 49, 49);
    const Vec3 eye = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    ASSERT_EQ(view_set_camera_frame(v, &eye, &x, &y, &z, 0.5f), 1);
    ASSERT_EQ(view_alloc_zbuffer(v), 1);
    plot_ramp_count = 10;
    PointSet* s = body({{-5, -2, -5}, {5, -2, -5}, {0, -2, 5}}, v);
    EXPECT_EQ(plot_solid(s, 1, tri, nullptr, v), 1);
    EXPECT_NEAR(view_get_zbuffer(v)[20 * 40 + 20], 4.0f, 0.01f);
    view_clear_zbuffer(v);
    const float white[3] = {1, 1, 1};
    EXPECT_EQ(plot_solid(s, 1, tri, white, v), 1);
    // The view's centre and its left edge (window points 10 further on).
    int centre = -1, edge = 256;
    for (auto [x, y] : written_pixels(v)) {
        if (x == 10 + 20 && y == 10 + 20)
            centre = red(colour_at(x, y));
        if (x == 10)
            edge = std::min(edge, red(colour_at(x, y)));
    }
    EXPECT_EQ(centre, 255);
    EXPECT_LT(edge, centre);
}

}  // namespace
