// Mirror and distort of the selected points, driven through their callbacks
// with pointer positions in the modeler's own view from above (and its
// camera view).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/modeler/tools/pt_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/pttool.h"

namespace {

class PtTool : public PointToolTest {
public:
    char msg[200] = "";
    void TearDown() override
    {
        pttool_mirror_end();
        pttool_distort_end();
        PointToolTest::TearDown();
    }
    static GEO_OBJEKT* selected_box(const char* name)
    {
        GEO_OBJEKT* b = box(name);
        geo_select_all_points(b);
        return b;
    }
    static std::vector<Vec3> world_points(GEO_OBJEKT* b)
    {
        std::vector<Vec3> out;
        for (int i = 0; i < geo_get_point_count(b); i++)
            out.push_back(world_point(b, i));
        return out;
    }
    void mirror_at(int x, int y)
    {
        ASSERT_EQ(pttool_mirror_down(view(), x, y, msg), 1) << msg;
        pttool_mirror_move(view(), x, y, msg);
        ASSERT_EQ(pttool_mirror_up(view(), x, y, msg), 1) << msg;
    }
};

TEST_F(PtTool, MirroringTwiceAboutOneLineGivesTheSamePoints)
{
    GEO_OBJEKT* b = selected_box("Quader");
    const Vec3 shift = {0, 0, 0};
    const std::vector<Vec3> start = points(b);
    ASSERT_EQ(pttool_mirror_start(b, nullptr, msg), 1) << msg;
    EXPECT_EQ(status(), "select. Punkte spiegeln");
    // Near the left edge: a vertical line at world x = -7.
    mirror_at(sx(-7.0f), sy(2.0f));
    EXPECT_EQ(pttool_mirror_vertical(), 1);
    const std::vector<Vec3> once = points(b);
    for (size_t i = 0; i < start.size(); i++) {
        EXPECT_NEAR(world_point(b, int(i)).x, -14.0f - (start[i].x + shift.x), 1e-5) << i;
        EXPECT_FLOAT_EQ(once[i].y, start[i].y) << i;
        EXPECT_FLOAT_EQ(once[i].z, start[i].z) << i;
    }
    mirror_at(sx(-7.0f), sy(2.0f));
    const std::vector<Vec3> twice = points(b);
    EXPECT_EQ(std::memcmp(twice.data(), start.data(), start.size() * sizeof(Vec3)), 0);
}

TEST_F(PtTool, TheAxisIsHorizontalOnTheTopLeftDiagonal)
{
    GEO_OBJEKT* b = selected_box("Quader");
    ASSERT_EQ(pttool_mirror_start(b, nullptr, msg), 1);
    // Positions from the view's top left corner.
    const ViewRecord* v = view_find(view());
    ASSERT_NE(v, nullptr);
    const int ox = v->origin_x, oy = v->origin_y;
    struct Case {
        int x, y, vertical;
    } cases[] = {{50, 50, 0}, {49, 50, 1}, {51, 50, 0}, {10, 150, 1}, {150, 10, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(pttool_mirror_down(view(), ox + c.x, oy + c.y, msg), 1);
        EXPECT_EQ(status(), "Spiegel-Achse");
        EXPECT_EQ(pttool_mirror_vertical(), c.vertical) << c.x << "," << c.y;
        pttool_mirror_move(view(), ox + c.y, oy + c.x, msg);  // the orientation is chosen anew
        EXPECT_EQ(pttool_mirror_vertical(), c.x == c.y ? 0 : 1 - c.vertical) << c.x << "," << c.y;
        pttool_mirror_end();
        ASSERT_EQ(pttool_mirror_start(b, nullptr, msg), 1);
    }
    // A horizontal line at world y = 5 mirrors y.
    const std::vector<Vec3> start = world_points(b);
    mirror_at(sx(6.0f), sy(5.0f));
    EXPECT_EQ(pttool_mirror_vertical(), 0);
    const std::vector<Vec3> after = world_points(b);
    for (size_t i = 0; i < start.size(); i++) {
        EXPECT_FLOAT_EQ(after[i].x, start[i].x);
        EXPECT_FLOAT_EQ(after[i].y, 10.0f - start[i].y);
    }
}

TEST_F(PtTool, DistortReleasedAtTheBoxCentreCollapsesOntoTheFixedPoint)
{
    GEO_OBJEKT* b = selected_box("Quader");
    geo_deselect_point(b, 0);
    const Vec3 keep = world_point(b, 0);
    ASSERT_EQ(pttool_distort_start(b, nullptr, msg), 1) << msg;
    EXPECT_EQ(status(), "select. Punkte verzerren");
    ASSERT_EQ(pttool_distort_down(view(), sx(2.0f), sy(2.0f), msg), 1) << msg;
    EXPECT_EQ(status(), "Verzerre mit dem Rechteck");
    // The centre of the box's corners on the screen.
    const int cx = (sx(0.0f) + sx(1.0f)) / 2, cy = (std::min(sy(0.0f), sy(1.0f)) + std::max(sy(0.0f), sy(1.0f))) / 2;
    pttool_distort_move(view(), cx, cy, msg);
    ASSERT_EQ(pttool_distort_up(view(), cx, cy, msg), 1);
    for (int i = 1; i < 8; i++) {
        Vec3 w = world_point(b, i);
        Vec3 p{};
        geo_get_point(b, i, &p);
        EXPECT_FLOAT_EQ(w.x, 0.5f) << i;
        EXPECT_FLOAT_EQ(w.y, 0.5f) << i;
        EXPECT_FLOAT_EQ(w.z, i < 4 ? 0.0f : 1.0f) << i;  // the third coordinate stays
    }
    const Vec3 p0 = world_point(b, 0);
    EXPECT_TRUE(vec_equal(&p0, &keep));  // not selected
}

// With a moved and scaled frame the fixed point is the middle of the points'
// range in the world, where they are scaled: the box stays centred.
TEST_F(PtTool, DistortScalesAboutTheMiddleOfTheWorldRange)
{
    GEO_OBJEKT* b = selected_box("Quader");
    const Vec3 shift = {3.0f, -2.0f, 0.0f};
    geo_move_by(b, &shift);
    geo_set_scale(b, 2.0f);
    const std::vector<Vec3> start = world_points(b);
    float lo = 1e9f, hi = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    int min_x = 1 << 30, max_x = -(1 << 30), min_y = 1 << 30, max_y = -(1 << 30);
    for (const Vec3& w : start) {
        lo = std::min(lo, w.x), hi = std::max(hi, w.x);
        lo_y = std::min(lo_y, w.y), hi_y = std::max(hi_y, w.y);
        min_x = std::min(min_x, sx(w.x)), max_x = std::max(max_x, sx(w.x));
        min_y = std::min(min_y, sy(w.y)), max_y = std::max(max_y, sy(w.y));
    }
    const int cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
    ASSERT_EQ(pttool_distort_start(b, nullptr, msg), 1);
    ASSERT_EQ(pttool_distort_down(view(), cx + 5, cy + 5, msg), 1);
    // Release: twice as wide as the box on screen, as high as a third of it.
    const int hx = max_x - min_x + 1, hy = (max_y - min_y + 1) / 6;
    ASSERT_EQ(pttool_distort_up(view(), cx + hx, cy - hy, msg), 1);
    const double fx = 2.0 * hx / (max_x - min_x + 1), fy = 2.0 * hy / (max_y - min_y + 1);
    const double c1 = (lo + hi) / 2.0, c2 = (lo_y + hi_y) / 2.0;
    const std::vector<Vec3> after = world_points(b);
    for (size_t i = 0; i < start.size(); i++) {
        EXPECT_NEAR(after[i].x, c1 + (start[i].x - c1) * fx, 1e-4) << i;
        EXPECT_NEAR(after[i].y, c2 + (start[i].y - c2) * fy, 1e-4) << i;
        EXPECT_NEAR(after[i].z, start[i].z, 1e-5) << i;
    }
}

TEST_F(PtTool, BothToolsRefuseTheCameraViewAndWantSelectedPoints)
{
    GEO_OBJEKT* b = box("Quader");
    EXPECT_EQ(pttool_mirror_start(b, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Zuerst Punkte selektieren");
    EXPECT_EQ(pttool_distort_start(b, nullptr, msg), 0);
    EXPECT_STREQ(msg, "Zuerst Punkte selektieren");
    geo_select_all_points(b);
    ASSERT_EQ(dm_key('k'), 0);  // the camera view
    const std::vector<Vec3> start = points(b);
    ASSERT_EQ(pttool_mirror_start(b, nullptr, msg), 1);
    EXPECT_EQ(pttool_mirror_down(view(), 50, 60, msg), 0);
    EXPECT_STREQ(msg, "Nicht bei Perspektiv-Display");
    ASSERT_EQ(pttool_distort_start(b, nullptr, msg), 1);
    std::strcpy(msg, "");
    EXPECT_EQ(pttool_distort_down(view(), 50, 60, msg), 0);
    EXPECT_STREQ(msg, "Nicht bei Perspektiv-Display");
    EXPECT_EQ(std::memcmp(points(b).data(), start.data(), start.size() * sizeof(Vec3)), 0);

    // Points deselected between start and release: nothing to mirror.
    ASSERT_EQ(dm_key('o'), 0);  // the view from above again
    ASSERT_EQ(pttool_mirror_start(b, nullptr, msg), 1);
    ASSERT_EQ(pttool_mirror_down(view(), 50, 60, msg), 1);
    geo_deselect_all_points(b);
    EXPECT_EQ(pttool_mirror_up(view(), 50, 60, msg), 0);
    EXPECT_STREQ(msg, "Keine Selektieren Punkte");
}

TEST_F(PtTool, RegistrationPutsMirrorBeforeDistortForEveryGeometricObject)
{
    const int before = edm_tool_count();
    ASSERT_EQ(pttool_register_tools(), 1);
    ASSERT_EQ(edm_tool_count(), before + 2);
    const char* ids[2] = {"TL_SPIEG_SEL_PTS", "TL_ZERR_SEL_PTS"};
    for (int k = 0; k < 2; k++) {
        const BarToolRecord* r = edm_tool_at(before + k);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->object_kind, CLS_GEO_OBJEKT);
        EXPECT_EQ(r->action, nullptr);
        char id[64] = "";
        EXPECT_EQ(r->help_id(id), 2);
        EXPECT_STREQ(id, ids[k]);
    }
}

// Through the edit mode: the point set of a body offers the tools in its
// object tool bar, and a press, drag and release in the view mirror.
TEST_F(PtTool, MirrorRunsFromTheObjectToolBarOfThePointSet)
{
    start_edit_mode();
    ASSERT_EQ(pttool_register_tools(), 1);
    // A 3D line: no body tool takes a cell before the two.
    GEO_OBJEKT* b = GEO(obj_create(CLS_POL_OBJEKT));
    geo_set_point_count(b, 3);
    for (int i = 0; i < 3; i++) {
        const Vec3 p = {float(i), float(i * i), 0.5f};
        geo_set_point(b, i, &p);
    }
    geo_select_all_points(b);
    ASSERT_EQ(edm_set_object(b), 1);
    int cell = -1;
    for (int c = 0; c < EDM_CELLS && cell < 0; c++) {
        const BarToolRecord* r = edm_tool_in_cell(c);
        char id[64] = "";
        if (r && r->help_id && r->help_id(id) && std::strcmp(id, "TL_SPIEG_SEL_PTS") == 0)
            cell = c;
    }
    EXPECT_EQ(cell, 0);
    ASSERT_GE(cell, 0);
    const std::vector<Vec3> start = world_points(b);
    // The tool's cell clicked on the object tool bar, then the press, drag
    // and release with the mouse in the view.
    click_cell(bar(EDM_BAR_OBJECT_TOOLS), cell);
    EXPECT_EQ(edm_object_tool(), cell);
    bench.left_down(sx(-7.0f), sy(2.0f));
    bench.move_to(sx(-7.0f), sy(2.0f));
    bench.left_up(sx(-7.0f), sy(2.0f));
    const std::vector<Vec3> after = world_points(b);
    for (size_t i = 0; i < start.size(); i++)
        EXPECT_FLOAT_EQ(after[i].x, -14.0f - start[i].x) << i;
    click_cell(bar(EDM_BAR_OBJECT_TOOLS), cell);  // up again: the tool ends
    EXPECT_EQ(edm_object_tool(), -1);
    edm_toggle();
}

}  // namespace
