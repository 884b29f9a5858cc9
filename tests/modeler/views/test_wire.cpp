// Wire models in the views: tags and drawing.
#include "tests/modeler/views_fixture.h"

namespace {

// Tags are drawn in the text colour at their projected points; a tag on a
// point that is not projected is left out.
TEST_F(ViewsTest, TagsAtUnprojectedPointsAreNotDrawn)
{
    int v = make_view(6, 0, 0, 199, 99);
    const Vec3 eye = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    ASSERT_EQ(view_set_camera_frame(v, &eye, &x, &y, &z, 0.5f), 1);
    WireModel w;
    ASSERT_EQ(wire_init(&w), 1);
    ASSERT_EQ(wire_alloc(&w, 3, 2, 3, nullptr, "Symbol"), 1);
    const Vec3 front = {0, -1, 0}, behind = {0, 1, 0}, side = {0.25f, -1, 0};
    wire_set_point(&w, 0, &front);
    wire_set_point(&w, 1, &behind);
    wire_set_point(&w, 2, &side);
    wire_set_edge(&w, 0, 0, 1);
    wire_set_edge(&w, 1, 0, 2);
    ASSERT_EQ(wire_set_tag(&w, 0, 0, "0"), 1);
    ASSERT_EQ(wire_set_tag(&w, 1, 1, "U"), 1);
    ASSERT_EQ(wire_set_tag(&w, 2, 2, ""), 1);
    ASSERT_EQ(pts_add_view_proj(&w.points, v), 1);
    ASSERT_EQ(wire_refresh_projection(&w, v), 1);
    tdraw_set_color(win, 3);
    forget_drawing();
    ASSERT_EQ(wire_draw_in_view(&w, v), 1);
    const std::vector<PlatDrawCall> texts = calls(PLAT_DRAW_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "0");
    EXPECT_EQ(texts[0].points[0].x, 100);
    EXPECT_EQ(texts[0].points[0].y, 50);
    ASSERT_NE(tdraw_text_color(win), 3) << "the text colour differs from the pen";
    EXPECT_EQ(texts[0].colour, tdraw_text_color(win));
    EXPECT_EQ(pen(), 3);
    // The one edge: one PolyPolyline call of one polyline of two points.
    const std::vector<PlatDrawCall> segments = calls(PLAT_DRAW_POLYPOLYLINE);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].counts.size(), 1u);
    pts_remove_view_proj(&w.points, v);
    wire_release(&w);
}

}  // namespace
