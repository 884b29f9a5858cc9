// Edit mode on the modeler's own Display-Manager: its view from the south
// (screen right is space y, screen up is space z; positions snap to 0.5),
// its image bars, and the main list with one box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/geo/geo_objekt.h"
#include "tests/geometry/tools_fixture.h"
#include "tests/modeler/tools/bar_art.h"
#include "tests/modeler/tools/dm_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/ui/ui_services.h"

namespace {

int g_released = 0;
void on_release(GEO_OBJEKT*) { g_released++; }

class EditMode : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        g_released = 0;
        pkl_main_id = pkl_new();
        bench.open(pkl_main_id, 'v');
        ASSERT_EQ(edm_init(), 1);
    }
    void TearDown() override
    {
        edm_exit();
        bench.close_dm();
        BodyToolTest::TearDown();
        bench.close();
    }
    GEO_OBJEKT* listed_box(const char* name)
    {
        GEO_OBJEKT* b = box(name);
        pkl_add_object(pkl_main_id, b);
        return b;
    }
    static Vec3 origin(GEO_OBJEKT* o)
    {
        Vec3 p;
        geo_get_world_origin(o, &p);
        return p;
    }
    static void press_geo(int mode)
    {
        for (int bar = 0; bar < 2; bar++)
            for (int c = 0; c < EDM_CELLS; c++)
                if (edm_geo_mode_of_cell(bar, c) == mode)
                    edm_geo_button_press(bar, c);
    }
    // A click through the desktop on the cell of the geo button or tool of
    // the mode on its image bar.
    static void click_geo(int mode)
    {
        for (int b = 0; b < 2; b++)
            for (int c = 0; c < EDM_CELLS; c++)
                if (edm_geo_mode_of_cell(b, c) == mode) {
                    const ImageButtonBar* on = bar(b);
                    ASSERT_TRUE(on && on->shown);
                    const int x = (on->x0 + on->x1) / 2;
                    const int y = on->y0 + 3 + c * (on->cell_height + 1) + on->cell_height / 2;
                    ASSERT_EQ(bar_index_at(on, x, y), c);
                    bench.left_down(x, y);
                    bench.left_up(x, y);
                    return;
                }
        FAIL() << "no cell for mode " << mode;
    }
    static const ImageButtonBar* bar(int index) { return edm.bars[index]; }
    static std::string status() { return dm.status; }
    // The screen position of the space point (0, y, z) in the view.
    struct At {
        int x, y;
    };
    static At at(float y, float z)
    {
        At p{};
        DmBench::screen_of(Vec3{0, y, z}, &p.x, &p.y);
        return p;
    }
    // A position of the view's slider (0 its left, 1 its right edge), and
    // the factor the edit mode reads there.
    static At slider(float t)
    {
        const ViewRecord* v = view_find(DmBench::view());
        return At{v->origin_x + static_cast<int>(std::lround(t * v->width)), v->origin_y + v->height / 2};
    }
    static float factor(At p)
    {
        const ViewRecord* v = view_find(DmBench::view());
        return edm_slider_factor(p.x, v->origin_x, v->width);
    }
    static void drag(At a, At b, bool release = true)
    {
        EXPECT_EQ(edm_left_down(a.x, a.y), 0);
        EXPECT_EQ(edm_mouse_move(b.x, b.y), 0);
        if (release) {
            EXPECT_EQ(edm_left_up(b.x, b.y), 0);
        }
    }
    static inline DmBench bench;
};

#define EXPECT_VEC(v, X, Y, Z)               \
    do {                                     \
        EXPECT_NEAR((v).x, (X), 1e-4) << #v; \
        EXPECT_NEAR((v).y, (Y), 1e-4) << #v; \
        EXPECT_NEAR((v).z, (Z), 1e-4) << #v; \
    } while (0)

TEST_F(EditMode, TypedMoveActsOnThePreselectionOnlyWhenTheHeightIsEntered)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    EXPECT_EQ(bar(0)->shown, 1);
    EXPECT_EQ(bar(2)->shown, 0);
    click_geo(EDM_GEO_SELECT);
    EXPECT_EQ(edm_preselected(), q);
    click_geo(EDM_GEO_MOVE_XY);
    EXPECT_EQ(status(), "Bewege Geo-Obj in Nord-Süd-West-Ost-Ebene");
    EXPECT_EQ(edm_key('t'), 0);
    EXPECT_EQ(edm_coord_window_is_open(), 1);
    edm_coord_enter(0, 1.0f);
    edm_coord_enter(1, 2.0f);
    EXPECT_VEC(origin(q), 0, 0, 0);
    edm_coord_enter(2, 3.0f);
    EXPECT_VEC(origin(q), 1, 2, 3);
    // The delta of Höhe moves it on.
    edm_coord_enter(6, 5.0f);
    EXPECT_VEC(origin(q), 1, 2, 5);
}

TEST_F(EditMode, TypedMoveWithoutPreselectionOrDragMovesNothing)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    press_geo(EDM_GEO_MOVE_XY);
    edm_coord_enter(0, 1.0f);
    edm_coord_enter(1, 2.0f);
    edm_coord_enter(2, 3.0f);
    EXPECT_VEC(origin(q), 0, 0, 0);
    // After a drag the typed values act on the dragged object.
    press_geo(EDM_GEO_SELECT);
    drag(at(0, 0), at(1, 2));
    edm_geo_button_release(1, 0);  // no pre-selection any more
    ASSERT_EQ(edm_preselected(), nullptr);
    press_geo(EDM_GEO_MOVE_XY);
    edm_coord_enter(2, 3.0f);
    EXPECT_NEAR(origin(q).z, 3.0f, 1e-4);
}

TEST_F(EditMode, MoveDragFollowsScreenToSpaceAndQPutsItBack)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_MOVE_XY);
    // The drag with the mouse in the view window.
    const At from = at(0, 0), to = at(3, 1);
    bench.left_down(from.x, from.y);
    bench.move_to(to.x, to.y);
    bench.left_up(to.x, to.y);
    EXPECT_VEC(origin(q), 0, 3, 1);
    EXPECT_EQ(edm.drag, 0);
    // A second drag grabbed away from the origin: the origin jumps under
    // the pointer, then follows; "q" puts it back where the drag began.
    drag(at(5, 5), at(7, 4), false);
    EXPECT_VEC(origin(q), 0, 7, 4);
    EXPECT_EQ(edm_key('q'), 0);
    EXPECT_VEC(origin(q), 0, 3, 1);
    EXPECT_EQ(edm.drag, 0);
    EXPECT_EQ(edm_key('q'), 1);  // nothing left to abort
}

// Grabbed at its box centre, a body whose centre lies off its origin along
// the view's depth (space x in this view) jumps with the centre under the
// pointer in the view's plane only: its depth stays.
TEST_F(EditMode, MoveDragGrabbedAtTheCentreKeepsTheDepth)
{
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 centre = {3, 1, 2};
    prim_build_box(b, &centre, 1, 1, 1);
    obj_set_name(OBJ(b), "Kiste");
    pkl_add_object(pkl_main_id, b);
    EXPECT_VEC(origin(b), 0, 0, 0);
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_MOVE_XY);
    edm_coord_set_grab(1);
    const At from = at(4, 4), to = at(6, 3);
    bench.left_down(from.x, from.y);
    EXPECT_VEC(origin(b), 0, 3, 2);  // the centre (3, 1, 2) under (4, 4)
    bench.move_to(to.x, to.y);
    bench.left_up(to.x, to.y);
    EXPECT_VEC(origin(b), 0, 5, 1);
    EXPECT_EQ(edm.drag, 0);
    // Typed values then place the centre, in depth too.
    EXPECT_EQ(edm_key('t'), 0);
    edm_coord_enter(0, 10.0f);
    edm_coord_enter(1, 10.0f);
    edm_coord_enter(2, 10.0f);
    EXPECT_VEC(origin(b), 7, 9, 8);
    edm_coord_set_grab(0);
}

TEST_F(EditMode, ScaleDragKeepsDoublesAndNeverReachesZero)
{
    GEO_OBJEKT* q = listed_box("Quader");
    geo_set_scale(q, 1.5f);
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_SIZE);
    // The factor is read along the view: 1 in its middle, 2 at its right
    // edge, 0 at its left edge.
    const At mid = slider(0.5f), right = slider(1.0f), left = slider(0.0f);
    EXPECT_EQ(edm_left_down(mid.x, mid.y), 0);
    edm_mouse_move(mid.x, mid.y);
    EXPECT_NEAR(q->frame.scale, 1.5f * factor(mid), 1e-6);
    EXPECT_NEAR(factor(mid), 1.0f, 0.01f);
    edm_mouse_move(right.x, right.y);
    EXPECT_NEAR(q->frame.scale, 3.0f, 1e-6);
    edm_mouse_move(left.x, left.y);
    EXPECT_NEAR(q->frame.scale, 1.5f * 0.0001f, 1e-9);
    edm_left_up(left.x, left.y);
    // The next drag grows it again.
    drag(mid, right);
    EXPECT_NEAR(q->frame.scale, 2 * 1.5f * 0.0001f, 1e-9);
    // "q" during a scaling restores the start scale.
    drag(mid, slider(0.75f), false);
    edm_key('Q');
    EXPECT_NEAR(q->frame.scale, 2 * 1.5f * 0.0001f, 1e-9);
    EXPECT_FLOAT_EQ(edm_slider_factor(-50, 0, 200), 0.0f);
    EXPECT_FLOAT_EQ(edm_slider_factor(50, 0, 200), 0.5f);
    EXPECT_FLOAT_EQ(edm_slider_factor(150, 0, 200), 1.5f);
}

// Deleting an object other than the dragged one leaves the drag going;
// deleting the dragged one ends it, and the keys choose buttons again.
TEST_F(EditMode, DeletingDuringADragEndsOnlyTheDeletedObjectsDrag)
{
    GEO_OBJEKT* a = listed_box("A");
    GEO_OBJEKT* b = box("B", 0, 8, 8);
    pkl_add_object(pkl_main_id, b);
    edm_toggle();
    press_geo(EDM_GEO_MOVE_XY);
    drag(at(0.5f, 0.5f), at(1, 1), false);
    ASSERT_EQ(edm.drag_object, a);
    EXPECT_VEC(origin(a), 0, 1, 1);
    obj_delete(OBJ(b));
    EXPECT_EQ(edm.drag, 1);
    const At to = at(3, 1);
    edm_mouse_move(to.x, to.y);
    edm_left_up(to.x, to.y);
    EXPECT_VEC(origin(a), 0, 3, 1);
    EXPECT_EQ(edm.drag, 0);

    drag(at(3.5f, 1.5f), at(4, 2), false);
    ASSERT_EQ(edm.drag_object, a);
    EXPECT_EQ(edm_key('$'), 1) << "a drag refuses the keys";
    obj_delete(OBJ(a));
    EXPECT_EQ(edm.drag, 0);
    EXPECT_EQ(edm.drag_object, nullptr);
    EXPECT_EQ(edm_key('$'), 0);
    EXPECT_EQ(edm_geo_mode(), 4);
}

TEST_F(EditMode, TurnAboutAPivotAndBackWithQ)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_ROT1_XY);
    Frame before = q->frame;
    // Phase 1: a line from the origin; the release fixes the pivot at (0, 5, 5).
    At a = at(1, 0), b = at(5, 5);
    EXPECT_EQ(edm_left_down(a.x, a.y), 0);
    edm_mouse_move(b.x, b.y);
    edm_left_up(b.x, b.y);
    EXPECT_EQ(edm.phase, 2);
    EXPECT_VEC(edm.pivot, 0, 5, 5);
    // The next press starts the turn about the pivot.
    a = at(10, 5), b = at(5, 10);
    EXPECT_EQ(edm_left_down(a.x, a.y), 0);
    edm_mouse_move(b.x, b.y);  // a quarter turn about the pivot
    Vec3 o = origin(q);
    EXPECT_NEAR(o.y, 10.0f, 1e-3);
    EXPECT_NEAR(o.z, 0.0f, 1e-3);
    b = at(0, 5);
    edm_mouse_move(b.x, b.y);  // on to a half turn
    o = origin(q);
    EXPECT_NEAR(o.y, 10.0f, 1e-3);
    EXPECT_NEAR(o.z, 10.0f, 1e-3);
    edm_key('q');
    o = origin(q);
    EXPECT_VEC(o, before.origin.x, before.origin.y, before.origin.z);
    EXPECT_NEAR(q->frame.y_axis.y, before.y_axis.y, 1e-4);
    EXPECT_NEAR(q->frame.z_axis.z, before.z_axis.z, 1e-4);
}

TEST_F(EditMode, SwitchToPointsWithAnEmptyListLeavesNoMode)
{
    edm_toggle();
    press_geo(EDM_GEO_SWITCH_PT);
    EXPECT_EQ(edm_geo_mode(), -1);
    EXPECT_EQ(bar(0)->state[0], 0);
    EXPECT_EQ(edm_active_set(), 0);
    // With one object the switch takes it.
    GEO_OBJEKT* q = listed_box("Quader");
    press_geo(EDM_GEO_SWITCH_PT);
    EXPECT_EQ(edm_active_set(), 1);
    EXPECT_EQ(edm_edited_object(), q);
    EXPECT_EQ(bar(0)->shown, 0);
    EXPECT_EQ(bar(2)->shown, 1);
}

TEST_F(EditMode, SwitchDragHookComesOffHoweverTheDragEnds)
{
    listed_box("A");
    listed_box("B");
    edm_toggle();
    press_geo(EDM_GEO_SWITCH_PT);
    ASSERT_EQ(edm_geo_mode(), EDM_GEO_SWITCH_PT);
    edm_left_down(at(0.5f, 0.5f).x, at(0.5f, 0.5f).y);
    EXPECT_EQ(edm.poll_pushed, 1);
    edm_key('q');
    EXPECT_EQ(edm.poll_pushed, 0);
    edm_left_down(at(0.5f, 0.5f).x, at(0.5f, 0.5f).y);
    press_geo(EDM_GEO_MOVE_XY);  // mode change
    EXPECT_EQ(edm.poll_pushed, 0);
    press_geo(EDM_GEO_SWITCH_PT);
    edm_left_down(at(0.5f, 0.5f).x, at(0.5f, 0.5f).y);
    edm_toggle();  // edit mode off
    EXPECT_EQ(edm.poll_pushed, 0);
    EXPECT_EQ(edm_geo_mode(), -1);
}

TEST_F(EditMode, DeletingTheEditedObjectReturnsToTheGeoSetOnce)
{
    GEO_OBJEKT* q = listed_box("Quader");
    GEO_OBJEKT* other = listed_box("Anderer");
    edm_add_release_hook(on_release);
    edm_set_object(other);
    edm_set_object(q);  // gives up the other one
    EXPECT_EQ(g_released, 1);
    g_released = 0;
    ASSERT_EQ(edm_is_on(), 1);
    ASSERT_EQ(edm_active_set(), 1);
    obj_delete(OBJ(q));
    EXPECT_EQ(edm_active_set(), 0);
    EXPECT_EQ(edm_edited_object(), nullptr);
    EXPECT_EQ(g_released, 1);
}

// Deleting an object forgets it as the object last dragged or being dragged;
// deleting another object leaves both as they are.
TEST_F(EditMode, DeletingAnObjectForgetsOnlyItsOwnDrag)
{
    GEO_OBJEKT* dragged = listed_box("Gezogen");
    GEO_OBJEKT* other = listed_box("Anderer");
    edm.drag_object = dragged;
    edm.last_dragged = dragged;
    obj_delete(OBJ(other));
    EXPECT_EQ(edm.drag_object, dragged);
    EXPECT_EQ(edm.last_dragged, dragged);
    obj_delete(OBJ(dragged));
    EXPECT_EQ(edm.drag_object, nullptr);
    EXPECT_EQ(edm.last_dragged, nullptr);
}

// The right button during a drag: its press is taken and so is its release;
// a release whose press came before the drag goes on to the views, as does
// every right button outside a drag.
TEST_F(EditMode, RightButtonIsTakenOnlyWhenPressedDuringADrag)
{
    const int on = edm.on, drag = edm.drag;
    edm.on = 1;
    edm.drag = 0;
    EXPECT_EQ(edm_right_down(0, 0), 1);
    EXPECT_EQ(edm_right_up(0, 0), 1);
    edm.drag = 1;
    EXPECT_EQ(edm_right_up(0, 0), 1) << "pressed before the drag";
    EXPECT_EQ(edm.drag, 1);
    EXPECT_EQ(edm_right_down(0, 0), 0);
    EXPECT_EQ(edm_right_up(0, 0), 0);
    EXPECT_EQ(edm.drag, 1);
    edm.on = on;
    edm.drag = drag;
}

int help_a(char* b)
{
    std::strcpy(b, "TL_A");
    return 2;
}

TEST_F(EditMode, ToolBarShowsTheFirstFifteenMatchingTools)
{
    GEO_OBJEKT* q = listed_box("Quader");
    for (int i = 0; i < 16; i++)
        ASSERT_EQ(edm_add_bar_tool_set(CLS_DREI_OBJEKT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       i == 0 ? help_a : nullptr),
                  1);
    edm_add_bar_tool(CLS_POL_OBJEKT, nullptr, nullptr, nullptr);  // another class: not shown
    edm_set_object(q);
    int pictures = 0;  // cells with a picture
    for (ListNode* n = bar(3)->source; n; n = n->next)
        pictures += n->data != 0;
    EXPECT_EQ(pictures, 15);
    EXPECT_EQ(edm_tool_in_cell(0), edm_tool_at(0));
    EXPECT_EQ(edm_tool_in_cell(14), edm_tool_at(14));
    // Help ids over the bars (each bar is 15 cells of 10 pixels).
    edm_layout_bars(0, 0, 99, 149);
    char buf[64];
    EXPECT_EQ(edm_bar_help_id(10, 5, buf), 2);
    EXPECT_STREQ(buf, "TL_A");
    EXPECT_EQ(edm_bar_help_id(10, 15, buf), 1);
    EXPECT_STREQ(buf, "Tool-Leiste: Button 1");
    EXPECT_EQ(edm_bar_help_id(60, 35, buf), 2);
    EXPECT_STREQ(buf, "TL_SELECT_PT");
    EXPECT_EQ(edm_bar_help_id(200, 35, buf), 0);
    edm_switch_set();
    edm_layout_bars(0, 0, 99, 149);
    EXPECT_EQ(edm_bar_help_id(60, 15, buf), 2);
    EXPECT_STREQ(buf, "TL_GEO_MOVE_XY");
    EXPECT_EQ(edm_bar_help_id(10, 25, buf), 2);
    EXPECT_STREQ(buf, "TL_GEO_ROT_XY");
    EXPECT_EQ(edm_bar_help_id(60, 95, buf), 1);
    EXPECT_STREQ(buf, "Button_Leiste");
    edm_toggle();
    EXPECT_EQ(edm_bar_help_id(60, 15, buf), 0);
}

// A tool of the object tool bar without a picture of its own shows a
// framed bar.
TEST_F(EditMode, ToolWithoutAPictureShowsAFramedBar)
{
    GEO_OBJEKT* q = listed_box("Quader");
    ASSERT_EQ(edm_add_bar_tool(CLS_DREI_OBJEKT, nullptr, nullptr, nullptr), 1);
    edm_set_object(q);
    ASSERT_TRUE(bar(3)->shown);
    const std::string framed =
        "...................\n"
        "...................\n"
        "...................\n"
        "...###############.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#..########...#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...#.............#.\n"
        "...###############.\n"
        "...................\n";
    EXPECT_EQ(bar_cell_art(edm.bars[3], 0), framed);
}

TEST_F(EditMode, PointMovesStretchesAndNewPoints)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_set_object(q);
    PointSet* s = geo_get_point_set(q);
    int n = s->count;
    // Two points selected, moved with the right button held: only the height.
    geo_select_point(q, 0);
    geo_select_point(q, 1);
    Vec3 p0, p1, p0b;
    geo_get_point(q, 0, &p0);
    geo_get_point(q, 1, &p1);
    edm_point_button_press(EDM_PT_MOVE_SELECTED);
    ASSERT_EQ(edm_point_tool(), EDM_PT_MOVE_SELECTED);
    const At from = at(0, 0), to = at(3, 2);
    edm_left_down(from.x, from.y);
    edm_right_down(from.x, from.y);
    edm_mouse_move(to.x, to.y);
    edm_right_up(to.x, to.y);
    edm_left_up(to.x, to.y);
    geo_get_point(q, 0, &p0b);
    EXPECT_VEC(p0b, p0.x, p0.y, p0.z + 2.0f);
    // One point, the first, moved on its own (the second, which the view
    // shows at the same place, put aside first).
    geo_deselect_all_points(q);
    edm_point_button_press(EDM_PT_MOVE);
    geo_get_point(q, 0, &p0);
    geo_get_point(q, 1, &p1);
    p1.y -= 3, p1.z -= 3;
    geo_set_point(q, 1, &p1);
    geo_update_view_projection(q, DmBench::view());
    const At corner = at(p0.y, p0.z), away = at(p0.y + 2, p0.z + 1);
    edm_left_down(corner.x, corner.y);
    ASSERT_EQ(edm.chosen, 0);
    edm_mouse_move(away.x, away.y);
    edm_left_up(away.x, away.y);
    geo_get_point(q, 0, &p0b);
    EXPECT_VEC(p0b, p0.x, p0.y + 2.0f, p0.z + 1.0f);
    geo_get_point(q, 1, &p0b);
    EXPECT_VEC(p0b, p1.x, p1.y, p1.z);
    geo_select_point(q, 0);
    geo_select_point(q, 1);
    // A stretch pushed to the left edge holds 0.0001 and grows back.
    edm_point_button_press(EDM_PT_SIZE_SELECTED);
    Vec3 a, b;
    geo_get_point(q, 0, &a);
    geo_get_point(q, 1, &b);
    float d0 = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    const At mid = slider(0.5f), left = slider(0.0f), right = slider(1.0f);
    edm_left_down(mid.x, mid.y);
    edm_mouse_move(left.x, left.y);
    geo_get_point(q, 0, &a);
    geo_get_point(q, 1, &b);
    float d1 = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_NEAR(d1, d0 * 0.0001f, 1e-5);
    edm_mouse_move(right.x, right.y);
    edm_left_up(right.x, right.y);
    geo_get_point(q, 0, &a);
    geo_get_point(q, 1, &b);
    float d2 = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_NEAR(d2, d0 * 2.0f, 1e-3);
    // "Neuer Punkt" with typed (1, 0, 0).
    geo_deselect_all_points(q);
    edm_point_button_press(EDM_PT_NEW);
    edm_coord_enter(0, 1.0f);
    edm_coord_enter(1, 0.0f);
    EXPECT_EQ(s->count, n);
    edm_coord_enter(2, 0.0f);
    ASSERT_EQ(s->count, n + 1);
    Vec3 np;
    geo_get_point(q, n, &np);
    geo_point_to_world(q, &np);
    EXPECT_VEC(np, 1, 0, 0);
    ListNode* sel = geo_get_selected_points(q);
    EXPECT_EQ(list_count(sel), 1);
    EXPECT_EQ(sel ? sel->data : -1, n);
    list_free(sel);
}

// A new point clicked in the view takes its depth from the point made
// last, also when that one was typed.
TEST_F(EditMode, ClickedNewPointsKeepTheDepthOfTheLastNewPoint)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_set_object(q);
    PointSet* s = geo_get_point_set(q);
    const int n = s->count;
    edm_point_button_press(EDM_PT_NEW);
    ASSERT_EQ(edm_point_tool(), EDM_PT_NEW);
    edm_coord_enter(0, 2.5f);
    edm_coord_enter(1, -1.0f);
    edm_coord_enter(2, 0.5f);
    ASSERT_EQ(s->count, n + 1);
    EXPECT_VEC(world_point(q, n), 2.5f, -1.0f, 0.5f);
    for (At p : {at(2, 3), at(-4, 1.5f)}) {
        EXPECT_EQ(edm_left_down(p.x, p.y), 0);
        edm_left_up(p.x, p.y);
    }
    ASSERT_EQ(s->count, n + 3);
    EXPECT_VEC(world_point(q, n + 1), 2.5f, 2, 3);
    EXPECT_VEC(world_point(q, n + 2), 2.5f, -4, 1.5f);
}

// Every drag of the point tools tells the hooks of moved points once, when
// it ends.
int g_points_moved = 0;
void on_points_moved(GEO_OBJEKT*) { g_points_moved++; }

TEST_F(EditMode, PointDragsTellTheMovedPointsHooksWhenTheyEnd)
{
    GEO_OBJEKT* q = listed_box("Quader");
    ASSERT_TRUE(edm_add_point_move_hook(on_points_moved));
    edm_set_object(q);
    geo_select_point(q, 0);
    geo_select_point(q, 1);
    for (int tool : {EDM_PT_MOVE_SELECTED, EDM_PT_SIZE_SELECTED, EDM_PT_ROT_SELECTED}) {
        g_points_moved = 0;
        edm_point_button_press(tool);
        ASSERT_EQ(edm_point_tool(), tool);
        const At from = slider(0.5f), to = slider(0.75f);
        EXPECT_EQ(edm_left_down(from.x, from.y), 0) << tool;
        edm_mouse_move(to.x, to.y);
        EXPECT_EQ(g_points_moved, 0) << tool;
        EXPECT_EQ(edm_left_up(to.x, to.y), 0) << tool;
        EXPECT_EQ(g_points_moved, 1) << tool;
        EXPECT_EQ(edm.drag, 0) << tool;
    }
}

TEST_F(EditMode, ShiftedDigitsSelectButtons)
{
    listed_box("A");
    listed_box("B");
    edm_toggle();
    struct Case {
        int key, mode;
    };
    for (Case c : {Case{'"', 14}, Case{0xA7, 15}, Case{'$', 4}, Case{'%', 6}, Case{'&', 8}, Case{'/', 9}}) {
        EXPECT_EQ(edm_key(c.key), 0) << c.key;
        EXPECT_EQ(edm_geo_mode(), c.mode) << c.key;
    }
    EXPECT_EQ(edm_key('('), 1);
    EXPECT_EQ(edm_key('x'), 1);
}

TEST_F(EditMode, WorkPlaneDividesTheBoxFaceIntoThirds)
{
    Vec3 mn = {0, 0, 0}, mx = {3, 6, 2}, p[12];
    edm_work_plane_points(&mn, &mx, 0, 1, p);
    EXPECT_VEC(p[0], 0, 0, 1);
    EXPECT_VEC(p[2], 3, 6, 1);
    EXPECT_VEC(p[4], 0, 6 * 0.3333f, 1);
    EXPECT_VEC(p[7], 3, 6 * 0.6666f, 1);
    EXPECT_VEC(p[9], 3 * 0.6666f, 0, 1);
    EXPECT_VEC(p[10], 3 * 0.3333f, 6, 1);
}

}  // namespace

namespace {

TEST_F(EditMode, TypedAngleTurnsToTheValueOnce)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_ROT_XY);
    edm_coord_enter(3, 90.0f);
    EXPECT_NEAR(std::fabs(q->frame.x_axis.y), 1.0f, 1e-4);
    EXPECT_NEAR(q->frame.x_axis.x, 0.0f, 1e-4);
    Vec3 x = q->frame.x_axis;
    edm_coord_enter(3, 90.0f);  // already there
    EXPECT_VEC(q->frame.x_axis, x.x, x.y, x.z);
    edm_coord_enter(7, 0.0f);  // a delta of 0 from the shown base: back to 0 degrees
    EXPECT_VEC(q->frame.x_axis, 1, 0, 0);
}

}  // namespace
