// The creation panels reached from the bar: Erzeugen > Dreieck > Kugel opens
// the sphere's panel with its preview in the main list; "Erzeuge" keeps it.
#include "tests/modeler/app_fixture.h"
#include "objects/classes/drei_objekt.h"
#include "object_editors/pol_gen_panel.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "objects/classes/pol_generators.h"
#include "platform/presenter.h"
#include "platform/testing_controls.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "modeler/tools/prim_requester.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"

namespace {

using namespace shell_test;

// The indices of the first view of the main window, row by row.
std::vector<BYTE> view_pixels()
{
    int x0, y0, x1, y1;
    view_get_rect(dm.views[0], &x0, &y0, &x1, &y1);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    std::vector<BYTE> out;
    for (int y = y0; y <= y1 && y < h; y++)
        for (int x = x0; x <= x1 && x < w; x++)
            out.push_back(p[static_cast<size_t>(y) * w + x]);
    return out;
}

TEST_F(App, ErzeugenKugelPreviewAndErzeuge)
{
    step([] { click_bar_button("Erzeugen"); });
    step([] { click_panel_button(app.create_panel, 0); });
    step([] { click_panel_button(app.create_subs[0], 1); });
    step([] {
        TwinWindow* w = prim_window(PRIM_SPHERE);
        ASSERT_TRUE(w && w->open);
        EXPECT_STREQ(w->title, "Kugel");
        GEO_OBJEKT* demo = prim_preview(PRIM_SPHERE);
        ASSERT_TRUE(demo);
        EXPECT_STREQ(demo->obj.name, "Kugel_demo");
        EXPECT_EQ(pkl_contains(pkl_main_id, demo), 1);
        EXPECT_EQ(geo_get_point_count(demo), 92);
        EXPECT_EQ(drei_get_triangle_count(demo), 180);
        treq_param_data(w)->create(PRIM_SPHERE);
        EXPECT_NE(obj_find_exact("Kugel"), nullptr);
        EXPECT_EQ(obj_find_exact("Kugel_demo"), nullptr);
        // The panels go while the window library still stands.
        prim_reset();
        pol_generators_reset();
        click_bar_button("Erzeugen");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Dreieck > 3D-Text on the panel asks for the 3D font as the menu does: a
// cancel makes nothing; a file that is no font makes no body either and
// says so.
TEST_F(App, DreieckDreiDTextAsksForTheFont)
{
    static size_t dialogs = 0;
    static std::string not_a_font;
    step([this] {
        not_a_font = home + "kein_font.txt";
        FILE* f = fopen(not_a_font.c_str(), "w");
        ASSERT_TRUE(f);
        fputs("kein Font\n", f);
        fclose(f);
        click_bar_button("Erzeugen");
    });
    step([] { click_panel_button(app.create_panel, 0); });
    step([] {
        dialogs = plat_test_filedlg_transcript().size();
        plat_test_filedlg_cancel();
        click_panel_button(app.create_subs[0], 8);
    });
    step([] {
        const auto& dlg = plat_test_filedlg_transcript();
        ASSERT_EQ(dlg.size(), dialogs + 1);
        EXPECT_EQ(dlg.back().title, "Welcher Quarvel 3D-Font");
        EXPECT_EQ(obj_find_exact("test"), nullptr);
        EXPECT_EQ(boxes_with("Nicht geklappt"), 0);
        plat_test_filedlg_answer(not_a_font.c_str());
        click_panel_button(app.create_subs[0], 8);
    });
    step([] {
        EXPECT_EQ(plat_test_filedlg_transcript().size(), dialogs + 2);
        EXPECT_EQ(obj_find_exact("test"), nullptr);
        EXPECT_EQ(boxes_with("Kein Speicher"), 1);
        EXPECT_EQ(boxes_with("Nicht geklappt"), 0);
        click_bar_button("Erzeugen");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The camera view's strips beside the picture (outside its etched edges),
// where nothing but the background and the hatching may show.
std::vector<BYTE> strips(int view)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int offset = 0;
    EXPECT_EQ(pkl_camera_view_scale(view, &offset), 1);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    std::vector<BYTE> out;
    for (int y = y0; y <= y1 && y < h; y++)
        for (int x = x0; x <= x1 && x < w; x++)
            if (x < x0 + offset || x > x1 + 1 - offset + 1)
                out.push_back(p[static_cast<size_t>(y) * w + x]);
    return out;
}

int foreign_in(const std::vector<BYTE>& pixels)
{
    int n = 0;
    for (BYTE b : pixels)
        n += b != 0 && b != shell_settings.hatch_colour;
    return n;
}

// The pixels inside the picture that are not the background.
int drawn_in_picture(int view)
{
    int x0, y0, x1, y1;
    view_get_rect(view, &x0, &y0, &x1, &y1);
    int offset = 0;
    pkl_camera_view_scale(view, &offset);
    int w = 0, h = 0;
    BYTE* p = plat_window_buffer(app.main_window->data->hwnd, &w, &h);
    int lit = 0;
    for (int y = y0 + 20; y < y1 && y < h; y++)  // below the label
        for (int x = x0 + offset + 2; x < x1 - offset && x < w; x++)
            lit += p[static_cast<size_t>(y) * w + x] != 0;
    return lit;
}

// The camera view of the modeler's start is wider than the picture. The
// compass, the sphere's preview and the kept sphere are drawn inside the
// picture only: the strips beside it keep their hatching.
TEST_F(App, ErzeugenKugelDrawnInsideThePicture)
{
    std::vector<BYTE> before;
    int empty = 0;
    step([&] {
        ASSERT_EQ(dm.mode, 6);
        before = strips(dm.views[0]);
        EXPECT_EQ(foreign_in(before), 0) << "compass";
        empty = drawn_in_picture(dm.views[0]);
        EXPECT_GT(empty, 20) << "compass";
        click_bar_button("Erzeugen");
    });
    step([] { click_panel_button(app.create_panel, 0); });
    step([] { click_panel_button(app.create_subs[0], 1); });
    step([&] {
        ASSERT_TRUE(prim_preview(PRIM_SPHERE));
        EXPECT_GT(drawn_in_picture(dm.views[0]), empty + 100);
        EXPECT_EQ(foreign_in(strips(dm.views[0])), 0) << "preview";
        treq_param_data(prim_window(PRIM_SPHERE))->create(PRIM_SPHERE);
        ASSERT_NE(obj_find_exact("Kugel"), nullptr);
    });
    step([&] {
        EXPECT_EQ(foreign_in(strips(dm.views[0])), 0) << "kept";
        EXPECT_EQ(strips(dm.views[0]), before);
        prim_reset();
        pol_generators_reset();
        click_bar_button("Erzeugen");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The sphere's panel closed by its close box takes its preview along: the
// camera view shows the empty scene again, as before the panel opened.
TEST_F(App, KugelPanelClosedByItsCloseBoxTakesThePreviewOffTheViews)
{
    std::vector<BYTE> before;
    step([&] {
        ASSERT_EQ(dm.mode, 6);
        before = view_pixels();
        click_bar_button("Erzeugen");
    });
    step([] { click_panel_button(app.create_panel, 0); });
    step([] { click_panel_button(app.create_subs[0], 1); });
    step([&] {
        ASSERT_TRUE(prim_preview(PRIM_SPHERE));
        ASSERT_NE(view_pixels(), before);
        RECT r{};
        GetWindowRect(prim_window(PRIM_SPHERE)->data->hwnd, &r);
        plat_test_click(r.right - 12, r.top + 10, 0);
    });
    step([&] {
        EXPECT_FALSE(prim_window(PRIM_SPHERE)->open);
        EXPECT_FALSE(prim_preview(PRIM_SPHERE));
        EXPECT_FALSE(obj_find_exact("Kugel_demo"));
        EXPECT_EQ(view_pixels(), before);
        prim_reset();
        pol_generators_reset();
        click_bar_button("Erzeugen");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// A polygon of the scene triangulated by its tool: the new body is drawn
// into the views at once, with the diagonal the square outline lacks.
TEST_F(App, TriangulatedPolygonIsDrawnIntoTheViewsAtOnce)
{
    step([] {
        int ax = 0, ay = 0, fx = 0, fy = 0;
        dm_view_axes(dm.views[0], &ax, &ay, &fx, &fy);
        GEO_OBJEKT* poly = GEO(obj_create(CLS_POL2D_OBJEKT));
        ASSERT_TRUE(poly);
        const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        for (const auto& c : corners) {
            float p[3] = {0, 0, 0};
            p[ax] = c[0];
            p[ay] = c[1];
            Vec3 v = {p[0], p[1], p[2]};
            geo_set_point(poly, geo_add_point(poly), &v);
        }
        pol_close(poly);
        obj_set_name(OBJ(poly), "Flaeche");
        ASSERT_EQ(pkl_add_object(app.main_pkl, poly), 1);
        dm_center_on(poly, 0);
    });
    step([] {
        const std::vector<BYTE> outline = view_pixels();
        char msg[TOOLREG_MSG_SIZE] = "";
        ASSERT_EQ(toolreg_apply("trianguliere", obj_find_exact("Flaeche"), msg), 1) << msg;
        GEO_OBJEKT* body = GEO(obj_find_exact("Flaeche_tri"));
        ASSERT_TRUE(body);
        EXPECT_TRUE(pkl_contains(app.main_pkl, body));
        EXPECT_NE(view_pixels(), outline);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
