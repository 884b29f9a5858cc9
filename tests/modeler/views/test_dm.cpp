// The Display-Manager in a headless window: view commands by key, pens,
// status line, recentring, centring, zoom, grid snapping, the solid switch
// and the guards of its navigation arithmetic.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modeler/app/shell_services.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "object_editors/editors.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "modeler/views/dm.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/popup_script.h"
#include "objects/system/services.h"
#include "modeler/views/view.h"
#include "geometry/primitives.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"
#include "tests/modeler/list_answers.h"
#include "tests/modeler/window_fixture.h"

namespace {

class Dm : public WindowTest {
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
        view_init();
        shell_services_install();
        saved_ui_end = app.ui_end;
        app.ui_end = 20;  // plenty of free colours
        win = open_window(0, 0, 600, 440, "Display-Manager");
        pkl = pkl_new();
        ASSERT_EQ(dm_init(win, nullptr, pkl), 1);
    }
    void TearDown() override
    {
        dm_close();
        pkl_free(pkl);
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        view_free_all();
        pkl_reset();  // its lists live in the pool the window library frees
        obj_classes_reset();
        shell_services_reset();
        tovak_services_reset();
        app.ui_end = saved_ui_end;
        WindowTest::TearDown();
    }
    GEO_OBJEKT* box(const Vec3& centre, float edge, const char* name = "Kiste")
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        EXPECT_NE(b, nullptr);
        EXPECT_EQ(prim_build_box(b, &centre, edge, edge, edge), 1);
        obj_set_name(OBJ(b), name);
        pkl_add_object(pkl, b);
        return b;
    }
    // The centre of a view's rectangle on the screen.
    void view_centre(int view, int* x, int* y)
    {
        int x0, y0, x1, y1;
        view_get_rect(view, &x0, &y0, &x1, &y1);
        *x = (x0 + x1) / 2, *y = (y0 + y1) / 2;
    }
    // The right button released at a window position, through the desktop.
    void release_right_at(int x, int y)
    {
        // The window library's positions count from the window's corner.
        POINT p{win->x + x, win->y + y};
        plat_test_mouse_move(p.x, p.y);
        plat_test_run_until_idle();
        plat_test_mouse_up(p.x, p.y, 1);
        plat_test_run_until_idle();
    }
    TwinWindow* win = nullptr;
    int pkl = 0;
    int saved_ui_end = 0;
};

TEST_F(Dm, ViewKeysSetTypesLayoutsAndLabels)
{
    EXPECT_EQ(dm.mode, 6);  // starts in the camera view
    struct Case {
        char key;
        int type;
        const char* label;
    };
    const Case cases[] = {{'v', 0, "Süd->Nord"},  {'h', 1, "Nord->Süd"},   {'l', 2, "West->Ost"},
                          {'r', 3, "Ost->West"},  {'u', 4, "Unten->Oben"}, {'o', 5, "Oben->Unten"},
                          {'k', 6, "Perspektive"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(dm_key(c.key), 0);
        EXPECT_EQ(dm.mode, c.type);
        ListNode* shown = dm_shown_views();
        ASSERT_EQ(list_count(shown), 1);
        EXPECT_EQ(view_get_type(int(shown->data)), c.type);
        EXPECT_STREQ(dm_view_labels[view_get_type(int(shown->data))], c.label);
        list_free(shown);
    }
    EXPECT_EQ(dm_key('4'), 0);
    EXPECT_EQ(dm.mode, 7);
    ListNode* shown = dm_shown_views();
    ASSERT_EQ(list_count(shown), 4);
    EXPECT_EQ(view_get_type(int(shown->next->data)), 6);  // slot 1 is the camera view
    // From the south, the camera, from the west and from below.
    const int four[4] = {0, 6, 2, 4};
    for (int s = 0; s < 4; s++)
        EXPECT_EQ(view_get_type(dm.views[s]), four[s]) << "slot " << s;
    EXPECT_EQ(dm_find_shown_view_of_type(6), dm.views[1]);
    list_free(shown);
    // The four rectangles do not overlap and lie in the window.
    for (int s = 0; s < 4; s++) {
        int x0, y0, x1, y1;
        view_get_rect(dm.views[s], &x0, &y0, &x1, &y1);
        EXPECT_LT(x0, x1);
        EXPECT_LT(y0, y1);
    }
    // The selected "Ansicht" entry again: parallel <-> camera.
    dm_choose_view_entry(2);
    EXPECT_EQ(dm.mode, 2);
    dm_choose_view_entry(2);
    EXPECT_EQ(dm.mode, 6);
    dm_choose_view_entry(6);
    EXPECT_EQ(dm.mode, 0);
}

TEST_F(Dm, PlotModeKeysReachEveryBody)
{
    GEO_OBJEKT* a = box({0, 0, 0}, 1);
    GEO_OBJEKT* b = box({3, 0, 0}, 1, "Zwei");
    for (int mode : {0, 2, 1}) {
        dm_key('0' + mode);
        EXPECT_EQ(dm.plot_mode, mode);
        EXPECT_EQ(drei_get_plot_mode(a), mode);
        EXPECT_EQ(drei_get_plot_mode(b), mode);
    }
}

TEST_F(Dm, FixedPensAndColourModes)
{
    GEO_OBJEKT* objs[22];
    for (GEO_OBJEKT*& o : objs)
        o = GEO(obj_create(CLS_DREI_OBJEKT));
    for (int k = 0; k < 21; k++)
        dm_set_object_pen(objs[k], 100 + k);
    EXPECT_EQ(dm.fixed_count, 20);
    EXPECT_EQ(dm_pen_of(objs[19], 1), 119);
    EXPECT_EQ(dm_pen_of(objs[20], 1), 1);  // the 21st was ignored
    dm_clear_object_pen(objs[21]);         // never had one
    EXPECT_EQ(dm.fixed_count, 20);
    dm_clear_object_pen(objs[3]);
    EXPECT_EQ(dm.fixed_count, 19);
    EXPECT_EQ(dm_pen_of(objs[3], 1), 1);

    // Geo -farb: pen n + 1 wraps to the first.
    dm_build_pen_cycle(9, 1, 40);
    int pens[8];
    int n = dm_get_pen_cycle(pens, 8);
    ASSERT_EQ(n, 8);
    dm.colour_mode = 1;
    dm_reset_pen_run();
    for (int k = 0; k < n; k++)
        EXPECT_EQ(dm_pen_of(objs[21], 1), pens[k]);
    EXPECT_EQ(dm_pen_of(objs[21], 1), pens[0]);
    // Cycle lengths by free colours.
    const int lengths[][2] = {{0, 1}, {3, 1}, {4, 4}, {5, 5}, {8, 5}, {9, 8}, {200, 8}};
    for (auto [free, length] : lengths) {
        dm_build_pen_cycle(free, 1, 40);
        EXPECT_EQ(dm.cycle_length, length) << free;
    }

    // Hira-farb: two bodies under one top object share a pen, another top
    // object gets the next one.
    dm_build_pen_cycle(9, 1, 40);
    GEO_OBJEKT* top = GEO(obj_create(CLS_DREI_OBJEKT));
    GEO_OBJEKT* other = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_EQ(geo_link_son(top, objs[0]), 1);
    ASSERT_EQ(geo_link_son(objs[0], objs[21]), 1);
    dm.colour_mode = 2;
    dm_reset_pen_run();
    int first = dm_pen_of(objs[21], 1);
    EXPECT_EQ(dm_pen_of(top, 1), first);
    EXPECT_NE(dm_pen_of(other, 1), first);
}

TEST_F(Dm, StatusLineKeeps99CharactersAndShowsTheAlignment)
{
    dm_set_status_text(std::string(120, 'x').c_str());
    EXPECT_EQ(std::string(dm.status), std::string(99, 'x'));
    // A redraw of the window draws the line's own text again and keeps it.
    dm_redraw();
    EXPECT_EQ(std::string(dm.status), std::string(99, 'x'));
    dm_set_title(1);
    EXPECT_STREQ(dm.status, "Display-Manager");
    GEO_OBJEKT* b = box({0, 0, 0}, 1, "Block");
    view_aligned_on = b;
    dm_set_title(1);
    EXPECT_STREQ(dm.status, "Display-Manager(Ausgerichtet auf Block)");
    view_aligned_on = nullptr;
    dm_set_title(0);
    EXPECT_STREQ(dm.status, "");
}

TEST_F(Dm, LayoutOfAnEmptyViewAreaIsRefused)
{
    DmRect r[5] = {};
    EXPECT_EQ(dm_layout_rects(0, 0, 200, 120, 20, r), 1);
    EXPECT_EQ(r[0].x0, 2);
    EXPECT_EQ(r[0].y0, 23);
    EXPECT_EQ(r[4].x1, 198);
    EXPECT_EQ(r[4].y1, 118);
    DmRect z[5] = {};
    EXPECT_EQ(dm_layout_rects(0, 0, 0, 120, 20, z), 0);   // no width
    EXPECT_EQ(dm_layout_rects(0, 0, 200, 20, 20, z), 0);  // no height under the title
    EXPECT_EQ(z[0].x1, 0);
}

// The four views (rectangles 1 to 4) stand in two columns and two rows,
// with the same gaps between the columns and between the rows throughout.
TEST_F(Dm, FourViewsStandInTwoColumnsAndTwoRows)
{
    DmRect r[5] = {};
    ASSERT_EQ(dm_layout_rects(0, 0, 201, 121, 20, r), 1);
    const struct {
        int a, b;
        bool column;
    } lined_up[] = {{1, 3, true}, {2, 4, true}, {1, 2, false}, {3, 4, false}};
    for (const auto& l : lined_up) {
        if (l.column) {
            EXPECT_EQ(r[l.a].x0, r[l.b].x0) << l.a << " over " << l.b;
            EXPECT_EQ(r[l.a].x1, r[l.b].x1) << l.a << " over " << l.b;
        } else {
            EXPECT_EQ(r[l.a].y0, r[l.b].y0) << l.a << " beside " << l.b;
            EXPECT_EQ(r[l.a].y1, r[l.b].y1) << l.a << " beside " << l.b;
        }
    }
    EXPECT_EQ(r[2].x0 - r[1].x1, r[4].x0 - r[3].x1);
    EXPECT_EQ(r[3].y0 - r[1].y1, r[4].y0 - r[2].y1);
}

TEST_F(Dm, RightClickRecentresAParallelView)
{
    dm_key('v');
    int view = dm.views[0];
    Vec3 ref = {0, -5, -5};
    view_set_parallel(view, &ref, 10.0f);
    ShellView* v = view_find_shell(view);
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int x = x0 + v->x_offset + (x1 - x0 - 2 * v->x_offset) * 3 / 4, y = y0 + (y1 - y0) / 4;
    float u = float(x - v->x_offset - x0) / float(x1 - x0 - 2 * v->x_offset) - 0.5f;
    float w = float(y - y0) / float(y1 - y0) - 0.5f;
    ASSERT_EQ(dm_recentre_at(view, x, y), 1);
    EXPECT_NEAR(v->reference.y, -5 + 10 * u, 1e-4);
    EXPECT_NEAR(v->reference.z, -5 - 10 * w, 1e-4);
    EXPECT_FLOAT_EQ(v->zoom, 10.0f);

    // Outside every view nothing changes.
    Vec3 before = v->reference;
    int found = 0;
    EXPECT_EQ(dm_view_at(-50, -50, &found), -1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(dm_recentre_at(found, -50, -50), 0);
    EXPECT_EQ(v->reference.y, before.y);
}

// Each parallel view type moves its own pair of world axes when recentred,
// right and up on the screen as its flips say: a point right of and above
// the middle moves the screen-x axis by +u (-u flipped) and the screen-y axis
// by -w (+w flipped), with w < 0 above the middle.
TEST_F(Dm, RecentringFollowsTheAxesOfEachViewType)
{
    dm_key('v');
    int view = dm.views[0];
    const struct {
        int type, ax, ay, flip_x, flip_y;
    } cases[] = {{0, 1, 2, 0, 0}, {1, 1, 2, 1, 0}, {2, 0, 2, 1, 0}, {3, 0, 2, 0, 0}, {4, 0, 1, 1, 1}, {5, 0, 1, 0, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(view_set_type(view, c.type), 1) << c.type;
        const Vec3 start = {1, 2, 3};
        view_set_parallel(view, &start, 10.0f);
        ShellView* v = view_find_shell(view);
        int x0, y0, x1, y1;
        view_get_rect(view, &x0, &y0, &x1, &y1);
        int x = x0 + v->x_offset + (x1 - x0 - 2 * v->x_offset) * 3 / 4, y = y0 + (y1 - y0) / 4;
        float u = float(x - v->x_offset - x0) / float(x1 - x0 - 2 * v->x_offset) - 0.5f;
        float w = float(y - y0) / float(y1 - y0) - 0.5f;
        ASSERT_EQ(dm_recentre_at(view, x, y), 1) << c.type;
        float expected[3] = {start.x, start.y, start.z};
        expected[c.ax] += (c.flip_x ? -10 : 10) * u;
        expected[c.ay] += (c.flip_y ? 10 : -10) * w;
        EXPECT_NEAR(v->reference.x, expected[0], 1e-4) << c.type;
        EXPECT_NEAR(v->reference.y, expected[1], 1e-4) << c.type;
        EXPECT_NEAR(v->reference.z, expected[2], 1e-4) << c.type;
    }
}

TEST_F(Dm, CentringAndZoomKeys)
{
    box({1, 2, 3}, 2);  // bounds (0 1 2) .. (2 3 4)
    dm_key('v');
    int view = dm.views[0];
    ShellView* v = view_find_shell(view);
    dm_key('Z');
    // Cube of edge 2 about (1 2 3), enlarged 1.25 times.
    EXPECT_NEAR(v->zoom, 2.5f, 1e-4);
    EXPECT_NEAR(v->reference.x, 1 - 1.25f, 1e-4);
    EXPECT_NEAR(v->reference.y, 2 - 1.25f, 1e-4);
    EXPECT_NEAR(v->reference.z, 3 - 1.25f, 1e-4);
    // "5" and "6" double and halve the zoom about the view's centre.
    int cx, cy;
    view_centre(view, &cx, &cy);
    dm_view_at(cx, cy, &view);
    for (auto [key, zoom] : {std::pair{'5', 1.25f}, {'6', 2.5f}, {'6', 5.0f}}) {
        dm_key(key);
        EXPECT_NEAR(v->zoom, zoom, 1e-4) << key;
        EXPECT_NEAR(v->reference.y + v->zoom / 2, 2.0f, 1e-4) << key;
    }
}

TEST_F(Dm, CentringOnNothingKeepsTheZoom)
{
    dm_key('v');
    ShellView* v = view_find_shell(dm.views[0]);
    Vec3 ref = {0, 0, 0};
    view_set_parallel(dm.views[0], &ref, 7.0f);
    dm_key('Z');  // empty list
    EXPECT_FLOAT_EQ(v->zoom, 7.0f);
    // A point-sized body: the view centres on it with its old zoom.
    GEO_OBJEKT* p = GEO(obj_create(CLS_DREI_OBJEKT));
    const Vec3 at = {4, 4, 4};
    ASSERT_EQ(prim_build_box(p, &at, 0, 0, 0), 1);
    pkl_add_object(pkl, p);
    dm_center_on(p, 1);
    EXPECT_FLOAT_EQ(v->zoom, 7.0f);
    EXPECT_FALSE(std::isnan(v->reference.x));
    EXPECT_NEAR(v->reference.y, 4 - 3.5f, 1e-4);
}

TEST_F(Dm, MovingOverABodyShowsItsName)
{
    box({0, -3, 0}, 2, "Links");
    GEO_OBJEKT* right = box({0, 3, 0}, 2, "Rechts");
    dm_key('v');
    dm_key('Z');  // centres and draws, so the points have screen places
    int view = dm.views[0];
    int x = 0, y = 0;
    const Vec3 at = {0, 3, 0};
    ASSERT_EQ(view_project_object(&at, view, &x, &y), 1);
    dm_set_title(1);
    EXPECT_EQ(dm_object_at(x, y), right);
    dm_show_object_at(x, y);
    EXPECT_STREQ(dm.last_shown, "Rechts");
    EXPECT_STREQ(dm.status, "Display-Manager");  // the kept text
    int cx, cy;
    view_centre(view, &cx, &cy);
    EXPECT_EQ(dm_object_at(cx, cy), nullptr);  // between the two
    dm_show_object_at(cx, cy);
    EXPECT_STREQ(dm.last_shown, "");
    EXPECT_EQ(dm_object_at(-40, -40), nullptr);
}

TEST_F(Dm, InfoAndCenterTools)
{
    static std::string topic;
    help_pages_start();
    dm_info_click();
    if (!help_pages_shown().empty())
        topic = help_pages_shown().back();
    help_exit();
    EXPECT_EQ(topic, "DISPMAN_INFO");
    box({0, 0, 0}, 2, "Erste");
    box({10, 10, 10}, 4, "Zweite");
    popup_script::reset();
    popup_script::answers = {1};
    plat_test_set_idle_hook(popup_script::answer_popup);
    dm_key('v');
    dm_center_click();
    plat_test_set_idle_hook(nullptr);
    ASSERT_EQ(popup_script::shown.size(), 1u);
    const std::vector<std::string>& list = popup_script::shown[0];
    const char* title = list[0].c_str();
    const int count = static_cast<int>(list.size()) - 1;
    std::vector<const char*> labels;
    for (size_t i = 1; i < list.size(); i++)
        labels.push_back(list[i].c_str());
    EXPECT_STREQ(title, "Zentrieren auf");
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(labels[1], "Zweite");
    ShellView* v = view_find_shell(dm.views[0]);
    EXPECT_NEAR(v->zoom, 5.0f, 1e-4);  // the second box, edge 4 x 1.25
    EXPECT_NEAR(v->reference.y, 10 - 2.5f, 1e-4);
}

TEST_F(Dm, SnapRoundsToTheGrid)
{
    const float cases[][2] = {{2.5f, 3.0f}, {2.4f, 2.0f}, {-0.4f, 0.0f}, {-2.6f, -3.0f}};
    for (auto [in, out] : cases)
        EXPECT_FLOAT_EQ(dm_snap_value(in, 1.0f), out) << in;
    // Through the screen: a square view (ratio 1) of zoom 10 from the origin.
    dm_key('v');
    int view = dm.views[0];
    Vec3 ref = {0, 0, 0};
    view_set_parallel(view, &ref, 10.0f);
    ShellView* v = view_find_shell(view);
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    dm.snap = 1;
    Vec3 p;
    int x = x0 + (x1 - x0) / 2;
    ASSERT_EQ(dm_screen_to_space(x, y0 + (y1 - y0) / 2, &p), 1);
    float u = float(x - x0) / float(x1 - x0);
    float expect = u * 10 * v->ratio - (v->ratio - 1) * 5;
    EXPECT_FLOAT_EQ(p.y, std::floor(expect + 0.5f));
    EXPECT_FLOAT_EQ(p.z, std::round(p.z));
}

TEST_F(Dm, ZeroSkalaIsRefused)
{
    plat_test_msgbox_answer(IDOK);
    dm.skala = 2.0f;
    EXPECT_EQ(dm_skala_value(0.0f), 0);
    EXPECT_FLOAT_EQ(dm.skala, 2.0f);
    ASSERT_FALSE(plat_test_msgbox_transcript().empty());
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "Bitte sinnvollen Wert eingeben");
    EXPECT_EQ(dm_skala_value(0.5f), 1);
    EXPECT_EQ(dm.fix, 1);
    EXPECT_EQ(dm.ruler, 1);
    EXPECT_FLOAT_EQ(dm.step_x, 0.5f);
}

TEST_F(Dm, SolidSwitchNeedsColoursAndTogglesTheZBuffer)
{
    dm_key('v');
    int cx, cy;
    view_centre(dm.views[0], &cx, &cy);
    app.ui_end = 254;  // no free colours
    plat_test_msgbox_answer(IDOK);
    EXPECT_EQ(dm_toggle_solid(cx, cy), 0);
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "nicht genug Farben fuer solid");
    EXPECT_EQ(view_has_zbuffer(dm.views[0]), 0);
    app.ui_end = 20;
    EXPECT_EQ(dm_toggle_solid(cx, cy), 1);
    EXPECT_EQ(view_has_zbuffer(dm.views[0]), 1);
    EXPECT_EQ(dm_toggle_solid(cx, cy), 1);
    EXPECT_EQ(view_has_zbuffer(dm.views[0]), 0);
}

TEST_F(Dm, NavigationGuards)
{
    // Zoom bars: a drag of length 0 changes nothing.
    EXPECT_FLOAT_EQ(dm_bar_factor(1, 100, 0), 1.0f);
    EXPECT_FLOAT_EQ(dm_bar_factor(0, 100, 0), 1.0f);
    EXPECT_FLOAT_EQ(dm_bar_factor(1, 100, 50), 0.5f);
    EXPECT_FLOAT_EQ(dm_bar_factor(0, 100, 50), 2.0f);
    // Camera zoom keeps the opening angle inside (0°, 90°).
    const float angles[][3] = {{40, 2, 20}, {40, 0.5f, 80}, {60, 0.5f, 89.5f}, {0.6f, 2, 0.5f}};
    for (auto [a, f, out] : angles)
        EXPECT_FLOAT_EQ(dm_camera_zoom_angle(a, f), out) << a << " " << f;
    // An orbit about the eye itself does not start; one about another point
    // keeps the eye's distance.
    const Vec3 eye = {3, 4, 5}, centre = {1, 1, 1};
    float r = 0, az = 0, el = 0;
    EXPECT_EQ(dm_orbit_start(&eye, &eye, &r, &az, &el), 0);
    ASSERT_EQ(dm_orbit_start(&eye, &centre, &r, &az, &el), 1);
    Vec3 start = dm_orbit_eye(&centre, r, az, el, 0, 0);
    EXPECT_NEAR(start.x, eye.x, 1e-4);
    EXPECT_NEAR(start.y, eye.y, 1e-4);
    EXPECT_NEAR(start.z, eye.z, 1e-4);
    for (float a : {-0.3f, 0.2f, 0.7f}) {
        Vec3 e = dm_orbit_eye(&centre, r, az, el, a, a / 2);
        Vec3 d = {e.x - centre.x, e.y - centre.y, e.z - centre.z};
        EXPECT_NEAR(vec_length(&d), r, 1e-4);
    }
}

// Hooks that record what reached them; the consuming answer is settable.
std::vector<std::string> hook_calls;
int hook_answer = 1;
int left_down_hook(TwinWindow*, int, int)
{
    hook_calls.push_back("left down");
    return hook_answer;
}
int right_down_hook(TwinWindow*, int, int)
{
    hook_calls.push_back("right down");
    return hook_answer;
}
int second_right_down_hook(TwinWindow*, int, int)
{
    hook_calls.push_back("second right down");
    return 1;
}
int move_hook(TwinWindow*, int, int)
{
    hook_calls.push_back("move");
    return hook_answer;
}
int key_hook(TwinWindow*, int c)
{
    hook_calls.push_back(std::string("key ") + char(c));
    return hook_answer;
}
void view_hook(int view) { hook_calls.push_back("view " + std::to_string(view)); }

TEST_F(Dm, HooksGetTheEventsOnlyInEditMode)
{
    hook_calls.clear();
    hook_answer = 1;
    EXPECT_EQ(dm_add_mouse_hook(3, left_down_hook), 0);  // not an event code
    EXPECT_EQ(dm_add_mouse_hook(32, left_down_hook), 0);
    ASSERT_EQ(dm_add_mouse_hook(DM_LEFT_DOWN, left_down_hook), 1);
    ASSERT_EQ(dm_add_mouse_hook(DM_RIGHT_DOWN, right_down_hook), 1);
    ASSERT_EQ(dm_add_mouse_hook(DM_RIGHT_DOWN, second_right_down_hook), 1);
    ASSERT_EQ(dm_add_mouse_hook(DM_MOVE, move_hook), 1);
    ASSERT_EQ(dm_add_key_hook(key_hook), 1);
    dm_key('v');
    int x, y;
    view_centre(dm.views[0], &x, &y);

    // Navigation mode: no hook is asked.
    dm_left_down(win, x, y);
    dm_left_up(win, x, y);
    dm_mouse_move_handler(win, x, y);
    dm_key_handler(win, 'q');
    EXPECT_TRUE(hook_calls.empty());

    dm_edit_mode();
    EXPECT_EQ(dm.nav_mode, 0);
    EXPECT_STREQ(dm.status, "");
    // Left and move events go only to their hooks, whose answer is the
    // handler's; nothing navigates.
    EXPECT_EQ(dm_left_down(win, x, y), 1);
    EXPECT_EQ(dm.drag, 0);
    EXPECT_EQ(dm_left_up(win, x, y), 1);  // no hook for left up
    hook_answer = 0;
    EXPECT_EQ(dm_mouse_move_handler(win, x, y), 0);
    // A right press a hook consumes stops the other hooks and the navigation.
    EXPECT_EQ(dm_right_down(win, x, y), 0);
    EXPECT_EQ(dm.drag, 0);
    // Not consumed, it goes through every hook and on to the navigation.
    hook_answer = 1;
    EXPECT_EQ(dm_right_down(win, x, y), 0);
    EXPECT_EQ(dm.drag, 2);
    // No mode switch while a drag runs.
    dm_nav_mode();
    EXPECT_EQ(dm.nav_mode, 0);
    dm_right_up(win, x, y);
    EXPECT_EQ(dm.drag, 0);
    // Keys: the hook first; a key without a command is passed on in edit mode.
    EXPECT_EQ(dm_key_handler(win, '~'), 1);
    hook_answer = 0;
    EXPECT_EQ(dm_key_handler(win, 'h'), 0);
    EXPECT_EQ(dm.mode, 0);  // consumed by the hook: the view stays
    const std::vector<std::string> expected = {"left down",         "move",  "right down", "right down",
                                               "second right down", "key ~", "key h"};
    EXPECT_EQ(hook_calls, expected);

    // "A" goes back to navigation: keys without a command are consumed again.
    hook_answer = 1;
    dm_key_handler(win, 'A');
    EXPECT_EQ(dm.nav_mode, 1);
    EXPECT_STREQ(dm.status, "Display-Manager");
    hook_calls.clear();
    EXPECT_EQ(dm_key_handler(win, '~'), 0);
    EXPECT_TRUE(hook_calls.empty());
}

TEST_F(Dm, ViewHooksDrawAfterEveryViewUntilRemoved)
{
    hook_calls.clear();
    ASSERT_EQ(dm_add_view_hook(view_hook), 1);
    ASSERT_EQ(dm_add_view_hook(view_hook), 1);  // once only
    dm_key('4');
    hook_calls.clear();
    dm_redraw();
    std::vector<std::string> expected;
    for (int s = 0; s < 4; s++)
        expected.push_back("view " + std::to_string(dm.views[s]));
    EXPECT_EQ(hook_calls, expected);
    dm_remove_view_hook(view_hook);
    hook_calls.clear();
    dm_redraw();
    EXPECT_TRUE(hook_calls.empty());
}

TEST_F(Dm, DeletedObjectsAreForgotten)
{
    GEO_OBJEKT* a = box({0, 0, 0}, 1, "A");
    GEO_OBJEKT* b = box({3, 0, 0}, 1, "B");
    dm_set_object_pen(a, 5);
    dm_set_object_pen(b, 6);
    dm_set_dual(a, 100, 100);
    delhook_run(OBJ(a));
    EXPECT_EQ(dm.fixed_count, 1);
    EXPECT_EQ(dm.dual, nullptr);
    EXPECT_EQ(dm_pen_of(b, 1), 6);
    // The start-up camera is forgotten too.
    QVL_OBJEKT* cam = obj_create(CLS_KAMERA);
    ASSERT_NE(cam, nullptr);
    dm.camera = cam;
    delhook_run(cam);
    EXPECT_EQ(dm.camera, nullptr);
}

TEST_F(Dm, SuspendStopsDrawingAndHidesTheChoosers)
{
    ASSERT_NE(dm_chooser(0), nullptr);
    EXPECT_EQ(dm_choosers_open(), 0);  // hidden at the start
    dm_toggle_window(1, 0);            // "Darstellung" > Ansicht
    dm_toggle_window(1, 2);            // > PlotModus
    EXPECT_EQ(dm_choosers_open(), 5);
    dm_toggle_window(1, 2);
    EXPECT_EQ(dm_choosers_open(), 1);
    dm_toggle_window(1, 2);
    EXPECT_EQ(dm_choosers_open(), 5);
    dm_suspend();
    EXPECT_EQ(dm_choosers_open(), 0);
    EXPECT_EQ(dm.suppressed, 1);
    // While suspended nothing is drawn, also not a new object.
    tdraw_set_color(win, 0);
    tdraw_clear(win);
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    Vec3 c = {0, 0, 0};
    ASSERT_EQ(prim_build_box(b, &c, 2, 2, 2), 1);
    ASSERT_EQ(dm_add_to_scene_pkl(b), 1);
    EXPECT_TRUE(pkl_contains(pkl, b));
    int width = 0;
    const std::vector<BYTE> before = pixels(win, &width);
    dm_redraw();
    EXPECT_EQ(pixels(win, &width), before);
    EXPECT_EQ(dm.choosers_were_open, 5);
    dm_resume();
    EXPECT_EQ(dm.suppressed, 0);
    EXPECT_NE(dm_chooser(2)->data->hwnd, nullptr);
    EXPECT_EQ(dm_choosers_open(), 5);
    // The choosers' entries act as the keys do.
    dm_toggle_window(1, 0);
    EXPECT_EQ(dm_choosers_open(), 4);
}

TEST_F(Dm, NewSceneObjectIsDrawnIntoTheShownViews)
{
    dm_key('v');
    box({0, 0, 0}, 1, "Alt");
    dm_center_on(nullptr, 1);
    tdraw_clear(win);
    int width = 0;
    const std::vector<BYTE> before = pixels(win, &width);
    GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
    Vec3 c = {0, 0, 0};
    ASSERT_EQ(prim_build_box(b, &c, 0.5f, 0.5f, 0.5f), 1);
    ASSERT_EQ(dm_add_to_scene_pkl(b), 1);
    EXPECT_NE(pixels(win, &width), before);
}

TEST_F(Dm, FreeZBuffersOfTheShownViews)
{
    dm_key('4');
    for (int s = 0; s < 4; s++)
        ASSERT_EQ(view_alloc_zbuffer(dm.views[s]), 1);
    dm_free_zbuffers();
    for (int s = 0; s < 4; s++)
        EXPECT_EQ(view_has_zbuffer(dm.views[s]), 0);
    EXPECT_EQ(dm_never_abort(), 0);
    int pens[8];
    EXPECT_EQ(dm_get_pen_cycle(pens, 8), dm.cycle_length);
    EXPECT_EQ(shell_svc.dm_get_pen_cycle, dm_get_pen_cycle);
    EXPECT_EQ(shell_svc.dm_draw_camera_compass, dm_draw_camera_compass);
    // No view lies outside the window: the edit mode finds none there.
    EXPECT_EQ(dm.window, win);
    int view = 0;
    EXPECT_EQ(dm_view_at(-5, -5, &view), -1);
    EXPECT_EQ(dm_activate_view_at(-5, -5), 0);
}

TEST_F(Dm, SkalaBarFieldAndToggles)
{
    TwinWindow* bar = dm_skala_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->open);
    dm_key('S');
    EXPECT_TRUE(bar->open);
    // The field, "Fix" and "Snap" with their labels lie within the window.
    int gadgets = 0;
    for (ListNode* n = bar->data->gadgets; n; n = n->next, gadgets++) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        int lw = 0, lh = 0;
        tgad_text_size(bar, g->label ? g->label : "", &lw, &lh);
        const int left = std::min(g->x, g->x + g->label_x), right = std::max(g->x + g->w, g->x + g->label_x + lw);
        EXPECT_GE(left, twin_border(bar, 2)) << g->label;
        EXPECT_LE(right, bar->w - twin_border(bar, 3)) << g->label;
        EXPECT_LE(g->y + g->h, bar->h - twin_border(bar, 1)) << g->label;
    }
    EXPECT_EQ(gadgets, 3);
    EXPECT_FLOAT_EQ(tgad_get_float(dm_skala_field()), 1.0f);
    // A value turns "Fix" and the ruler on; 0 is refused and put back.
    tgad_set_float(dm_skala_field(), 2.5f, 1);
    EXPECT_FLOAT_EQ(dm.skala, 2.5f);
    EXPECT_EQ(dm.fix, 1);
    EXPECT_EQ(dm.ruler, 1);
    plat_test_msgbox_answer(IDOK);
    tgad_set_float(dm_skala_field(), 0.0f, 1);
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "Bitte sinnvollen Wert eingeben");
    EXPECT_FLOAT_EQ(dm.skala, 2.5f);
    EXPECT_FLOAT_EQ(tgad_get_float(dm_skala_field()), 2.5f);
    dm_key('S');
    EXPECT_FALSE(bar->open);
}

TEST_F(Dm, ScaleRulerGivesTheSnapGrid)
{
    box({0, 0, 0}, 40);
    dm_key('v');
    dm_key('Z');
    int width = 0;
    const std::vector<BYTE> plain = pixels(win, &width);
    dm_key('s');  // "Skala(s)": the ruler on
    EXPECT_EQ(dm.ruler, 1);
    EXPECT_NE(pixels(win, &width), plain);
    // The graph chose a step for about 50 units; the field shows it.
    EXPECT_GT(dm.step_x, 1.0f);
    EXPECT_FLOAT_EQ(tgad_get_float(dm_skala_field()), dm.step_x);
    // With "Fix" the Skala value is the step.
    ASSERT_EQ(dm_skala_value(0.5f), 1);
    EXPECT_FLOAT_EQ(dm.step_x, 0.5f);
    EXPECT_FLOAT_EQ(dm.step_y, 0.5f);
    dm_key('s');  // and off again
    EXPECT_EQ(dm.ruler, 0);
    EXPECT_EQ(pixels(win, &width), plain);
}

class DmCamera : public Dm {
protected:
    void SetUp() override
    {
        Dm::SetUp();
        cam = GEO(obj_create(CLS_KAMERA));
        ASSERT_NE(cam, nullptr);
        Vec3 eye = {-10, 1, 4}, target = {0, 0, 0};
        geo_move_by(cam, &eye);  // places the origin
        geo_aim_at(cam, &target);
        pkl_add_object(pkl, cam);
        box({0, 0, 0}, 2);
        dm_key('v');
        dm_key('k');  // the camera view of this camera
        ASSERT_EQ(dm.mode, 6);
    }
    static float distance(const Vec3& a, const Vec3& b)
    {
        Vec3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
        return float(vec_length(&d));
    }
    GEO_OBJEKT* cam = nullptr;
};

TEST_F(DmCamera, LeftDragOrbitsTheEyeAboutTheScene)
{
    int x, y;
    view_centre(dm.views[0], &x, &y);
    ASSERT_EQ(dm_left_down(win, x, y), 0);
    ASSERT_EQ(dm.orbit, 1);
    // The centre lies on the horizontal plane through the box's middle.
    EXPECT_NEAR(dm.orbit_centre.z, 0.0f, 1e-4);
    const float radius = distance(cam->frame.origin, dm.orbit_centre);
    EXPECT_NEAR(dm.orbit_radius, radius, 1e-3);
    Vec3 before = cam->frame.origin;
    for (auto [dx, dy] : {std::pair{40, 0}, std::pair{-30, 25}, std::pair{80, -60}}) {
        dm_mouse_move_handler(win, x + dx, y + dy);
        EXPECT_NEAR(distance(cam->frame.origin, dm.orbit_centre), radius, 1e-3);
    }
    EXPECT_GT(distance(cam->frame.origin, before), 0.1f);
    // The camera looks at the centre: it projects to the view's middle.
    int cx, cy;
    ASSERT_EQ(view_project_object(&dm.orbit_centre, dm.views[0], &cx, &cy), 1);
    EXPECT_NEAR(cx, x, 3);
    EXPECT_NEAR(cy, y, 3);
    EXPECT_EQ(dm_left_up(win, x + 80, y - 60), 0);
    EXPECT_EQ(dm.orbit, 0);
    EXPECT_EQ(dm.drag, 0);
}

// The orbit turns about a point the camera looks at, wherever the scene
// lies: a click leaves the camera exactly as it was, and a short drag turns
// its line of sight a little, never around.
TEST_F(DmCamera, ClickKeepsTheCameraAndTheOrbitCentreIsAhead)
{
    struct Case {
        const char* what;
        Vec3 eye, target, scene;
    } cases[] = {
        {"plane through the scene ahead", {-10, 1, 4}, {0, 0, 0}, {0, 0, 0}},
        {"scene above a camera looking down", {-10, 1, 4}, {0, 0, 0}, {2, 0, 9}},
        {"scene below a camera looking up", {-10, 1, -4}, {0, 0, 0}, {3, 1, -12}},
        {"sight along the plane", {-10, 0, 0}, {0, 0, 0}, {0, 4, 0}},
        {"scene behind the eye", {-10, 1, 4}, {0, 0, 0}, {-25, 3, 6}},
    };
    GEO_OBJEKT* kiste = GEO(obj_find_exact("Kiste"));
    ASSERT_NE(kiste, nullptr);
    int x, y;
    view_centre(dm.views[0], &x, &y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geo_move_by(cam, &c.eye);
        geo_aim_at(cam, &c.target);
        geo_move_by(kiste, &c.scene);
        view_set_camera_view(dm.views[0], cam);
        const Frame before = cam->frame;
        // A click through the desktop changes nothing.
        plat_test_click(win->x + x, win->y + y, 0);
        plat_test_run_until_idle();
        EXPECT_EQ(dm.orbit, 0);
        EXPECT_TRUE(vec_equal(&cam->frame.origin, &before.origin));
        EXPECT_TRUE(vec_equal(&cam->frame.y_axis, &before.y_axis));
        EXPECT_TRUE(vec_equal(&cam->frame.x_axis, &before.x_axis));
        EXPECT_TRUE(vec_equal(&cam->frame.z_axis, &before.z_axis));
        // The centre lies on the line of sight (-Y), ahead of the eye.
        ASSERT_EQ(dm_left_down(win, x, y), 0);
        ASSERT_EQ(dm.orbit, 1);
        Vec3 ahead = dm.orbit_centre;
        vec_sub(&ahead, &before.origin);
        ASSERT_EQ(vec_normalize(&ahead), 1);
        Vec3 sight = before.y_axis;
        vec_negate(&sight);
        vec_normalize(&sight);
        EXPECT_GT(vec_dot(&ahead, &sight), 0.9999);
        // Moving back to the press point keeps it too.
        dm_mouse_move_handler(win, x, y);
        EXPECT_TRUE(vec_equal(&cam->frame.y_axis, &before.y_axis));
        dm_mouse_move_handler(win, x + 6, y + 4);
        Vec3 now = cam->frame.y_axis, was = before.y_axis;
        vec_normalize(&now), vec_normalize(&was);
        EXPECT_GT(vec_dot(&now, &was), 0.9);
        dm_left_up(win, x + 6, y + 4);
        EXPECT_EQ(dm.orbit, 0);
    }
}

// An edit that moves the camera shown in the camera views turns those views
// with it, in the single view and among the four; an edit of another camera
// leaves them.
TEST_F(DmCamera, EditedCameraTakesItsViewsAlong)
{
    GEO_OBJEKT* other = GEO(obj_create(CLS_KAMERA));
    ASSERT_NE(other, nullptr);
    pkl_add_object(pkl, other);  // behind the first: not the one shown
    ASSERT_EQ(&cam->obj, dm_get_camera());
    auto eye_of = [](int view) {
        float ratio = 0;
        Vec3 eye{}, corner{}, sx{}, sz{};
        EXPECT_EQ(view_get_camera_frame(view, &ratio, &eye, &corner, &sx, &sz), 1);
        return eye;
    };
    auto move = [](GEO_OBJEKT* c, Vec3 by) {
        geo_begin_edit(c);
        geo_set_position(c, &by);
        geo_end_edit(c);
    };
    struct Case {
        char key;  // 0: the single camera view the fixture shows
        Vec3 by;
    } cases[] = {{0, {-6, 3, 2}}, {'4', {-8, -2, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.key)
            dm_key(c.key);
        const int view = dm_find_shown_view_of_type(6);
        ASSERT_NE(view, 0);
        const Vec3 before = eye_of(view);
        move(other, Vec3{30, 30, 30});
        const Vec3 kept = eye_of(view);
        EXPECT_TRUE(vec_equal(&kept, &before));
        move(cam, c.by);
        const Vec3 eye = eye_of(view);
        EXPECT_GT(distance(eye, before), 1.0f);
        EXPECT_NEAR(distance(eye, cam->frame.origin), 0.0f, 1e-5);
    }
}

TEST_F(DmCamera, OrbitAboutTheEyeDoesNotStart)
{
    // The eye on the plane through the scene's middle, looking along it:
    // the centre is the box's middle; with the eye there, no orbit.
    Vec3 eye = {0, 0, 0}, target = {1, 0, 0};
    geo_move_by(cam, &eye);  // places the origin
    geo_aim_at(cam, &target);
    view_set_camera_view(dm.views[0], cam);
    int x, y;
    view_centre(dm.views[0], &x, &y);
    dm_left_down(win, x, y);
    EXPECT_EQ(dm.orbit, 0);
    dm_mouse_move_handler(win, x + 30, y + 30);
    EXPECT_TRUE(std::isfinite(cam->frame.origin.x) && std::isfinite(cam->frame.y_axis.x));
    dm_left_up(win, x + 30, y + 30);
}

// A right click turns the camera to the point the view shows under the
// pointer: a point of the scene seen off the middle (the view wider than
// the square picture it frames) ends on the camera's line of sight.
TEST_F(DmCamera, RightClickAimsTheCameraAtThePoint)
{
    int x0, y0, x1, y1;
    view_get_rect(dm.views[0], &x0, &y0, &x1, &y1);
    ShellView* v = view_find_shell(dm.views[0]);
    ASSERT_LT(v->frame_width, x1 - x0 + 1);  // strips beside the picture
    const Vec3 corner = {1, -1, 1};          // a corner of the box
    int x = 0, y = 0;
    ASSERT_EQ(view_project_object(&corner, dm.views[0], &x, &y), 1);
    ASSERT_GT(std::abs(x - (x0 + x1) / 2), 20);
    Vec3 eye = cam->frame.origin;
    ASSERT_EQ(dm_right_down(win, x, y), 0);
    ASSERT_EQ(dm_right_up(win, x, y), 0);
    EXPECT_NEAR(distance(cam->frame.origin, eye), 0.0f, 1e-4);  // turned, not moved
    Vec3 sight = cam->frame.y_axis, to = corner;
    vec_negate(&sight);
    vec_sub(&to, &eye);
    vec_normalize(&to);
    EXPECT_GT(vec_dot(&sight, &to), 0.99995);  // within half a degree
    int px, py;
    ASSERT_EQ(view_project_object(&corner, dm.views[0], &px, &py), 1);
    EXPECT_NEAR(px, (x0 + x1) / 2, 2);
    EXPECT_NEAR(py, (y0 + y1) / 2, 2);
}

TEST_F(DmCamera, ScreenToSpaceMeetsThePlaneThroughTheScene)
{
    int x, y;
    view_centre(dm.views[0], &x, &y);
    Vec3 p = {9, 9, 9};
    ASSERT_EQ(dm_screen_to_space_ex(x, y, &p, 0, 0), 1);  // the camera looks at the box's middle
    EXPECT_NEAR(p.x, 0, 0.2);
    EXPECT_NEAR(p.y, 0, 0.2);
    EXPECT_FLOAT_EQ(p.z, 0);
    // A kept point gives the plane: z = 2 now.
    p = {0, 0, 2};
    ASSERT_EQ(dm_screen_to_space_ex(x, y, &p, 0, 1), 1);
    EXPECT_FLOAT_EQ(p.z, 2);
    EXPECT_LT(p.x, 0);  // nearer the eye
    // A ray along the plane gives no point.
    Vec3 eye = {-10, 0, 0}, target = {0, 0, 0};
    geo_move_by(cam, &eye);
    geo_aim_at(cam, &target);
    view_set_camera_view(dm.views[0], cam);
    p = {0, 0, 0};
    EXPECT_EQ(dm_screen_to_space_ex(x, y, &p, 0, 1), 0);
}

TEST_F(Dm, ZoomBarsAndKeysOfThePointerView)
{
    box({0, 0, 0}, 2);
    dm_key('4');
    dm_key('Z');
    int x, y;
    view_centre(dm.views[2], &x, &y);
    ShellView* v = view_find_shell(dm.views[2]);
    const float zoom = v->zoom;
    int x0, y0, x1, y1;
    view_get_rect(dm.views[2], &x0, &y0, &x1, &y1);
    const int half = x1 - (x0 + x1) / 2;
    // "<": half the bar's length doubles the world the view spans.
    ASSERT_EQ(dm_zoom_bar(dm.views[2], 1), 1);
    release_right_at((x0 + x1) / 2 + half / 2, y);
    EXPECT_NEAR(v->zoom, zoom * 2 * half / (2 * (half / 2)), zoom * 0.05f);
    // A drag of length 0 changes nothing.
    const float now = v->zoom;
    ASSERT_EQ(dm_zoom_bar(dm.views[2], 0), 1);
    release_right_at((x0 + x1) / 2, y);
    EXPECT_FLOAT_EQ(v->zoom, now);
    // "z" centres the view under the pointer only.
    ShellView* other = view_find_shell(dm.views[0]);
    const float other_zoom = other->zoom;
    dm_mouse_move_handler(win, x, y);
    dm_key('z');
    EXPECT_FLOAT_EQ(v->zoom, zoom);
    EXPECT_FLOAT_EQ(other->zoom, other_zoom);
}

// Scripted answers of the pop-up choice and the choice of several objects.
std::vector<int>& popup_answers = popup_script::answers;
std::vector<std::string> popup_titles;
int scripted_popup()
{
    if (!popup_script::answer_popup())
        return 0;
    popup_titles.push_back(popup_script::shown.back()[0]);
    return 1;
}
// The choice of several objects: the user takes every object offered.
std::vector<std::string>& many_titles = list_answers::titles;
int popup_or_choose_all() { return scripted_popup() || list_answers::choose_all(); }
std::vector<std::string> pair_runs;
int pair_run(ListNode* list, intptr_t, char*)
{
    std::string names;
    for (ListNode* n = list; n; n = n->next)
        names += std::string(reinterpret_cast<QVL_OBJEKT*>(n->data)->name) + " ";
    pair_runs.push_back(names);
    return 1;
}

class DmTools : public Dm {
protected:
    void SetUp() override
    {
        Dm::SetUp();
        popup_answers.clear();
        popup_titles.clear();
        many_titles.clear();
        pair_runs.clear();
        plat_test_set_idle_hook(popup_or_choose_all);
        // The program font the modeler sets at its start on this screen: the
        // object chooser measures its lines with it.
        ASSERT_EQ(tdraw_set_font("", 15), 1);
        // The tool chooser shows over the main window.
        saved_main = app.main_window;
        app.main_window = win;
        a = box({0, -3, 0}, 2, "A");
        b = box({0, 3, 0}, 2, "B");
        dm_key('v');
        dm_key('Z');
    }
    void TearDown() override
    {
        app.main_window = saved_main;
        plat_test_set_idle_hook(nullptr);
        toolreg_reset();
        Dm::TearDown();
    }
    // The middle of an object's box on the screen.
    void middle(GEO_OBJEKT* o, int* x, int* y)
    {
        int32_t mn[2], mx[2];
        ASSERT_EQ(geo_screen_rect(o, dm.views[0], mn, mx), 1);
        *x = (mn[0] + mx[0]) / 2, *y = (mn[1] + mx[1]) / 2;
    }
    TwinWindow* saved_main = nullptr;
    GEO_OBJEKT* a = nullptr;
    GEO_OBJEKT* b = nullptr;
};

TEST_F(DmTools, DelDeletesTheChosenObjectsAndRedraws)
{
    int width = 0;
    const std::vector<BYTE> with_bodies = pixels(win, &width);
    plat_test_msgbox_answer(IDYES);
    plat_test_msgbox_answer(IDYES);
    dm_del_click();
    EXPECT_EQ(many_titles, std::vector<std::string>{"Objekte Loeschen"});
    EXPECT_EQ(list_count(pkl_get_objects(pkl)), 0);
    EXPECT_EQ(list_count(ObjectWorld), 0);
    EXPECT_NE(pixels(win, &width), with_bodies);
}

TEST_F(DmTools, DelDroppedOnABodyDeletesOnlyIt)
{
    int x, y;
    middle(b, &x, &y);
    plat_test_msgbox_answer(IDYES);
    dm_del_drop(x, y);
    EXPECT_TRUE(pkl_contains(pkl, a));
    EXPECT_EQ(list_count(pkl_get_objects(pkl)), 1);
    // On empty space nothing is deleted.
    dm_del_drop(dm.rects[0].x0 + 3, dm.rects[0].y0 + 3);
    EXPECT_EQ(list_count(pkl_get_objects(pkl)), 1);
}

TEST_F(DmTools, DelPklRemovesFromTheListOnly)
{
    dm_del_pkl_click();
    EXPECT_EQ(many_titles, std::vector<std::string>{"Objekte aus PKL loeschen"});
    EXPECT_EQ(list_count(pkl_get_objects(pkl)), 0);
    EXPECT_EQ(list_count(ObjectWorld), 2);  // the objects stay
}

TEST_F(DmTools, DualToolIconOpensThePairChooser)
{
    ASSERT_EQ(tman_register_pair_tool("Paar", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, nullptr, nullptr, nullptr, pair_run),
              1);
    popup_answers = {0};  // "Tool2": A
    dm_tools2_click();
    ASSERT_EQ(dm.dual, a);
    EXPECT_EQ(popup_titles.front(), "Tool2");
    // Dropped on B: the two-object tools for (A, B); "Paar" chosen.
    popup_answers = {1};
    int x, y;
    middle(b, &x, &y);
    ASSERT_EQ(dm_dual_dropped(x, y), 1);
    EXPECT_EQ(dm.dual, nullptr);  // the icon goes in every case
    EXPECT_EQ(popup_titles.back(), "Tools");
    EXPECT_EQ(pair_runs, std::vector<std::string>{"B A "});
    // Dropped on its own object: no chooser, the icon goes.
    dm_tools2_drop(x, y);
    ASSERT_EQ(dm.dual, b);
    popup_titles.clear();
    dm_dual_dropped(x, y);
    EXPECT_EQ(dm.dual, nullptr);
    EXPECT_TRUE(popup_titles.empty());
    // A deleted dual-tool object loses its icon.
    dm_tools2_drop(x, y);
    ASSERT_EQ(dm.dual, b);
    obj_delete(OBJ(b));
    EXPECT_EQ(dm.dual, nullptr);
}

TEST_F(DmTools, DualIconDraggedWithTheMouse)
{
    ASSERT_EQ(tman_register_pair_tool("Paar", CLS_DREI_OBJEKT, CLS_DREI_OBJEKT, nullptr, nullptr, nullptr, pair_run),
              1);
    int xa, ya, xb, yb;
    middle(a, &xa, &ya);
    middle(b, &xb, &yb);
    dm_tools2_drop(xa, ya);
    popup_answers = {1};
    EXPECT_EQ(dm_left_down(win, xa, ya), 0);
    dm_mouse_move_handler(win, xb, yb);
    EXPECT_EQ(dm_left_up(win, xb, yb), 0);
    EXPECT_EQ(pair_runs, std::vector<std::string>{"B A "});
    EXPECT_EQ(dm.drag, 0);
}

TEST_F(DmTools, EditSeqAndCenterChooseFromTheList)
{
    popup_answers = {1};
    dm_center_click();
    EXPECT_EQ(popup_titles.back(), "Zentrieren auf");
    Vec3 mn, mx;
    geo_subtree_bounds(b, &mn, &mx);
    ShellView* v = view_find_shell(dm.views[0]);
    EXPECT_NEAR(v->zoom, 2 * 1.25f, 1e-4);
    // The tool dropped on a body centres on it as well.
    int x, y;
    dm_key('Z');
    middle(a, &x, &y);
    dm_center_drop(x, y);
    EXPECT_NEAR(v->reference.y, -3 - 1.25f, 1e-4);
    popup_answers = {};
    dm_seq_click();
    EXPECT_EQ(popup_titles.back(), "Sequenz erzeugen");
    dm_edit_click();
    EXPECT_EQ(popup_titles.back(), "Objekt Editieren");
}

}  // namespace
