// The bar's buttons and the panels they open: "Erzeugen" with its
// sub-panels beside it, closed all together by a second press, and the
// hotkeys that show and hide the bar.
#include "tests/modeler/app_fixture.h"
#include "tovak/treq_panels.h"

namespace {

using namespace shell_test;

TEST_F(App, ErzeugenPanels)
{
    write_file(home + "kein_bild.tif", "kein Bild");
    step([] { click_bar_button("Erzeugen"); });
    step([] {
        TwinWindow* p = app.create_panel;
        ASSERT_TRUE(p && p->open);
        // The panel is on top where it is.
        EXPECT_EQ(plat_test_window_at(p->x + p->w / 2, p->y + p->h / 2), p->data->hwnd);
        click_panel_button(p, 0);
    });
    step([this] {
        TwinWindow* p = app.create_panel;
        TwinWindow* d = app.create_subs[0];
        ASSERT_TRUE(d->open);
        EXPECT_STREQ(d->title, "Dreieck");
        EXPECT_EQ(d->x, p->x + p->w);
        EXPECT_EQ(d->y, p->y);
        // A primitive that cannot be made says so: a mountain from a height
        // picture that is no picture.
        plat_test_filedlg_answer((home + "kein_bild.tif").c_str());
        click_panel_button(d, 7);
    });
    step([] {
        EXPECT_EQ(boxes_with("Nicht geklappt"), 1);
        click_bar_button("Erzeugen");
    });
    step([] {
        EXPECT_FALSE(app.create_panel->open);
        EXPECT_FALSE(app.create_subs[0]->open);
        // Space hides the bar and shows it again.
        plat_test_key(VK_SPACE, ' ');
    });
    step([] {
        EXPECT_FALSE(app.bar_window->open);
        plat_test_key(VK_SPACE, ' ');
    });
    step([] { EXPECT_TRUE(app.bar_window->open); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
