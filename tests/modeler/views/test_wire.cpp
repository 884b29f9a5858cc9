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
    spy.pen = 3;
    ASSERT_EQ(wire_draw_in_view(&w, v), 1);
    ASSERT_EQ(spy.texts.size(), 1u);
    EXPECT_EQ(spy.texts[0].text, "0");
    EXPECT_EQ(spy.texts[0].x, 100);
    EXPECT_EQ(spy.texts[0].y, 50);
    EXPECT_EQ(spy.texts[0].pen, 77);
    EXPECT_EQ(spy.pen, 3);
    ASSERT_EQ(spy.segments.size(), 1u);
    EXPECT_EQ(spy.segments[0].n, 1);
    pts_remove_view_proj(&w.points, v);
    wire_release(&w);
}

}  // namespace
