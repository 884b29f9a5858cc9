// Edit mode with a stand-in Display-Manager: a parallel view of type 0 (screen
// x is world y, screen y is world z, both a tenth of the pixel), bars that
// press and release like the shell's, and the main list with one box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/geo_objekt.h"
#include "tests/geometry/tools_fixture.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"

namespace {

struct FakeBar {
    BarCellFn select, release;
    uint8_t state[EDM_CELLS];
    int x0, y0, x1, y1;
    int shown;
    int pictures;  // cells with a picture after the last bar_set_pictures
};
FakeBar g_bars[4];
int g_bar_count = 0;
std::vector<std::string> g_notices;
std::string g_status;
int g_mouse_hooks = 0;
ViewRecord g_view;

FakeBar* fb(ImageButtonBar* b) { return reinterpret_cast<FakeBar*>(b); }

ImageButtonBar* fake_bar_new(TwinWindow*, int, const TwinPictureDescription* const*, int x0, int y0, int x1, int y1,
                             BarCellFn select, BarCellFn release, int)
{
    if (g_bar_count >= 4)
        return nullptr;
    FakeBar* b = &g_bars[g_bar_count++];
    *b = FakeBar{select, release, {}, x0, y0, x1, y1, 0, 0};
    return reinterpret_cast<ImageButtonBar*>(b);
}
void fake_bar_free(ImageButtonBar*) {}
int fake_set_rect(ImageButtonBar* b, int x0, int y0, int x1, int y1)
{
    fb(b)->x0 = x0, fb(b)->y0 = y0, fb(b)->x1 = x1, fb(b)->y1 = y1;
    return 1;
}
int fake_set_pictures(ImageButtonBar* b, const TwinPictureDescription* const* p)
{
    int n = 0;
    for (int i = 0; i < EDM_CELLS; i++)
        n += p[i] != nullptr;
    fb(b)->pictures = n;
    std::memset(fb(b)->state, 0, sizeof fb(b)->state);
    return 1;
}
void fake_select(ImageButtonBar* b, int i)
{
    if (fb(b)->state[i] == 0) {
        fb(b)->state[i] = 1;
        fb(b)->select(i);
    }
}
void fake_toggle(ImageButtonBar* b, int i)
{
    if (fb(b)->state[i] != 0) {
        fb(b)->state[i] = 0;
        fb(b)->release(i);
    }
}
int fake_down(ImageButtonBar* b, int i) { return fb(b)->state[i]; }
void fake_show(ImageButtonBar* b) { fb(b)->shown = 1; }
void fake_hide(ImageButtonBar* b) { fb(b)->shown = 0; }
int fake_hit(ImageButtonBar* b, int x, int y)
{
    return x >= fb(b)->x0 && x <= fb(b)->x1 && y >= fb(b)->y0 && y <= fb(b)->y1;
}
int fake_index(ImageButtonBar* b, int x, int y)
{
    if (!fake_hit(b, x, y))
        return -1;
    return (y - fb(b)->y0) * EDM_CELLS / (fb(b)->y1 - fb(b)->y0 + 1);
}
int add_mouse(int, DmMouseHook)
{
    g_mouse_hooks++;
    return 1;
}
int add_key(DmKeyHook) { return 1; }
int add_view(DmViewHook) { return 1; }
int space(int x, int y, Vec3* p)
{
    p->y = x / 10.0f;
    p->z = y / 10.0f;
    return 1;
}
int space_ex(int x, int y, Vec3* p, int, int) { return space(x, y, p); }
void axes(int, int* ax, int* ay, int* fx, int* fy) { *ax = 1, *ay = 2, *fx = 0, *fy = 0; }
int view_at(int, int, int* v)
{
    *v = 1;
    return 0;
}
int activate(int, int) { return 1; }
ViewRecord* find_view(int) { return &g_view; }
int view_type(int) { return 0; }
void status(const char* t) { g_status = t; }
void notice(const char* t) { g_notices.emplace_back(t); }
QVL_OBJEKT* choose_first(const char*, ListNode* l) { return l ? reinterpret_cast<QVL_OBJEKT*>(l->data) : nullptr; }

int g_released = 0;
void on_release(GEO_OBJEKT*) { g_released++; }

class EditMode : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        g_bar_count = 0;
        g_notices.clear();
        g_status.clear();
        g_mouse_hooks = 0;
        g_released = 0;
        g_view = ViewRecord{};
        g_view.id = 1;
        g_view.width = 200;
        g_view.height = 200;
        shell_svc.bar_new = fake_bar_new;
        shell_svc.bar_free = fake_bar_free;
        shell_svc.bar_set_rect = fake_set_rect;
        shell_svc.bar_set_pictures = fake_set_pictures;
        shell_svc.bar_select = fake_select;
        shell_svc.bar_toggle = fake_toggle;
        shell_svc.bar_is_down = fake_down;
        shell_svc.bar_show = fake_show;
        shell_svc.bar_hide = fake_hide;
        shell_svc.bar_hit = fake_hit;
        shell_svc.bar_index_at = fake_index;
        shell_svc.dm_add_mouse_hook = add_mouse;
        shell_svc.dm_add_key_hook = add_key;
        shell_svc.dm_add_view_hook = add_view;
        shell_svc.dm_screen_to_space = space;
        shell_svc.dm_screen_to_space_ex = space_ex;
        shell_svc.dm_view_axes = axes;
        shell_svc.dm_view_at = view_at;
        shell_svc.dm_activate_view_at = activate;
        shell_svc.view_find = find_view;
        shell_svc.view_get_type = view_type;
        shell_svc.dm_set_status_text = status;
        shell_svc.app_choose_object = choose_first;
        tovak_svc.notice = notice;
        pkl_main_id = pkl_new();
        ASSERT_EQ(edm_init(), 1);
    }
    void TearDown() override
    {
        edm_exit();
        BodyToolTest::TearDown();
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
    static void drag(int x0, int y0, int x1, int y1, bool release = true)
    {
        EXPECT_EQ(edm_left_down(x0, y0), 0);
        EXPECT_EQ(edm_mouse_move(x1, y1), 0);
        if (release) {
            EXPECT_EQ(edm_left_up(x1, y1), 0);
        }
    }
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
    EXPECT_EQ(g_bars[0].shown, 1);
    EXPECT_EQ(g_bars[2].shown, 0);
    press_geo(EDM_GEO_SELECT);
    EXPECT_EQ(edm_preselected(), q);
    press_geo(EDM_GEO_MOVE_XY);
    EXPECT_EQ(g_status, "Bewege Geo-Obj in Nord-Süd-West-Ost-Ebene");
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
    drag(0, 0, 10, 20);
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
    drag(0, 0, 30, 10);
    EXPECT_VEC(origin(q), 0, 3, 1);
    EXPECT_EQ(edm.drag, 0);
    // A second drag grabbed away from the origin: the origin jumps under
    // the pointer, then follows; "q" puts it back where the drag began.
    drag(50, 50, 70, 40, false);
    EXPECT_VEC(origin(q), 0, 7, 4);
    EXPECT_EQ(edm_key('q'), 0);
    EXPECT_VEC(origin(q), 0, 3, 1);
    EXPECT_EQ(edm.drag, 0);
    EXPECT_EQ(edm_key('q'), 1);  // nothing left to abort
}

TEST_F(EditMode, ScaleDragKeepsDoublesAndNeverReachesZero)
{
    GEO_OBJEKT* q = listed_box("Quader");
    geo_set_scale(q, 1.5f);
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_SIZE);
    EXPECT_EQ(edm_left_down(100, 0), 0);
    edm_mouse_move(100, 0);
    EXPECT_NEAR(q->frame.scale, 1.5f, 1e-6);
    edm_mouse_move(200, 0);
    EXPECT_NEAR(q->frame.scale, 3.0f, 1e-6);
    edm_mouse_move(0, 0);
    EXPECT_NEAR(q->frame.scale, 1.5f * 0.0001f, 1e-9);
    edm_left_up(0, 0);
    // The next drag grows it again.
    drag(100, 0, 200, 0);
    EXPECT_NEAR(q->frame.scale, 2 * 1.5f * 0.0001f, 1e-9);
    // "q" during a scaling restores the start scale.
    drag(100, 0, 150, 0, false);
    edm_key('Q');
    EXPECT_NEAR(q->frame.scale, 2 * 1.5f * 0.0001f, 1e-9);
    EXPECT_FLOAT_EQ(edm_slider_factor(-50, 0, 200), 0.0f);
    EXPECT_FLOAT_EQ(edm_slider_factor(50, 0, 200), 0.5f);
    EXPECT_FLOAT_EQ(edm_slider_factor(150, 0, 200), 1.5f);
}

TEST_F(EditMode, TurnAboutAPivotAndBackWithQ)
{
    GEO_OBJEKT* q = listed_box("Quader");
    edm_toggle();
    press_geo(EDM_GEO_SELECT);
    press_geo(EDM_GEO_ROT1_XY);
    Frame before = q->frame;
    // Phase 1: a line from the origin; the release fixes the pivot at (0, 5, 5).
    EXPECT_EQ(edm_left_down(10, 0), 0);
    edm_mouse_move(50, 50);
    edm_left_up(50, 50);
    EXPECT_EQ(edm.phase, 2);
    EXPECT_VEC(edm.pivot, 0, 5, 5);
    // The next press starts the turn about the pivot.
    EXPECT_EQ(edm_left_down(100, 50), 0);
    edm_mouse_move(50, 100);  // a quarter turn about the pivot
    Vec3 o = origin(q);
    EXPECT_NEAR(o.y, 10.0f, 1e-3);
    EXPECT_NEAR(o.z, 0.0f, 1e-3);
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
    EXPECT_EQ(g_bars[0].state[0], 0);
    EXPECT_EQ(edm_active_set(), 0);
    // With one object the switch takes it.
    GEO_OBJEKT* q = listed_box("Quader");
    press_geo(EDM_GEO_SWITCH_PT);
    EXPECT_EQ(edm_active_set(), 1);
    EXPECT_EQ(edm_edited_object(), q);
    EXPECT_EQ(g_bars[0].shown, 0);
    EXPECT_EQ(g_bars[2].shown, 1);
}

TEST_F(EditMode, SwitchDragHookComesOffHoweverTheDragEnds)
{
    listed_box("A");
    listed_box("B");
    edm_toggle();
    press_geo(EDM_GEO_SWITCH_PT);
    ASSERT_EQ(edm_geo_mode(), EDM_GEO_SWITCH_PT);
    edm_left_down(5, 5);
    EXPECT_EQ(edm.poll_pushed, 1);
    edm_key('q');
    EXPECT_EQ(edm.poll_pushed, 0);
    edm_left_down(5, 5);
    press_geo(EDM_GEO_MOVE_XY);  // mode change
    EXPECT_EQ(edm.poll_pushed, 0);
    press_geo(EDM_GEO_SWITCH_PT);
    edm_left_down(5, 5);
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
    EXPECT_EQ(g_bars[3].pictures, 15);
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
    edm_left_down(0, 0);
    edm_right_down(0, 0);
    edm_mouse_move(30, 20);
    edm_right_up(30, 20);
    edm_left_up(30, 20);
    geo_get_point(q, 0, &p0b);
    EXPECT_VEC(p0b, p0.x, p0.y, p0.z + 2.0f);
    // A stretch pushed to the left edge holds 0.0001 and grows back.
    edm_point_button_press(EDM_PT_SIZE_SELECTED);
    Vec3 a, b;
    geo_get_point(q, 0, &a);
    geo_get_point(q, 1, &b);
    float d0 = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    edm_left_down(100, 0);
    edm_mouse_move(0, 0);
    geo_get_point(q, 0, &a);
    geo_get_point(q, 1, &b);
    float d1 = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_NEAR(d1, d0 * 0.0001f, 1e-5);
    edm_mouse_move(200, 0);
    edm_left_up(200, 0);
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
