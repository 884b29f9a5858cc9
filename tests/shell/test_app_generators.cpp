// The creation panels reached from the bar: Erzeugen > Dreieck > Kugel opens
// the sphere's panel with its preview in the main list; "Erzeuge" keeps it.
#include "app_fixture.h"
#include "objects/drei_objekt.h"
#include "objects/pkl.h"
#include "objects/pol_generators.h"
#include "tools/prim_requester.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"

namespace {

using namespace shell_test;

// Finds the bar's button by exact label among the window's gadgets and clicks its centre. Gadget
// positions count from the window's corner, so the window's own x and y are added to get the
// screen position.
void click_bar_button(const char* label)
{
    TwinWindow* bar = app.bar_window;
    for (ListNode* n = bar->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !strcmp(g->label, label)) {
            plat_test_click(bar->x + g->x + g->w / 2, bar->y + g->y + g->h / 2, 0);
            return;
        }
    }
    FAIL() << "no button " << label;
}

// Takes the button by its place in the panel, counted from 0, not by its label, so reordering a
// panel's choices changes what these steps press.
void click_panel_button(TwinWindow* panel, int index)
{
    TwinGadget* g = tgad_find(treq_choice_gadget(panel, index));
    ASSERT_TRUE(g);
    plat_test_click(panel->x + g->x + g->w / 2, panel->y + g->y + g->h / 2, 0);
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
        // The two counts fit a closed surface of triangles, which has 2 * points - 4 faces: 2 * 92
        // - 4 = 180.
        EXPECT_EQ(geo_get_point_count(demo), 92);
        EXPECT_EQ(drei_get_triangle_count(demo), 180);
        // Calls the panel's create callback directly instead of clicking. Afterwards an object
        // named "Kugel" exists and none is left under the preview's name.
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

}  // namespace
