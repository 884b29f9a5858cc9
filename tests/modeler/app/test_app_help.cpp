// Help in the running modeler: the information text of the start with its
// links, and the layouts chosen from the list as a user picks them.
#include "tests/modeler/app_fixture.h"
#include "modeler/help/help.h"
#include "modeler/layout/layout.h"
#include "tovak/tdraw.h"

namespace shell_test {
namespace {

TEST_F(App, InformationTextAtStartLinksToItsPages)
{
    keep_info_windows = true;
    write_file(home + "hilfe/help_ind.txt",
               read_file(std::string(QVL3_SOURCE_DIR) + "/modeler/home/hilfe/help_ind.txt"));
    for (const char* f : {"start.txt", "manager.txt"})
        write_file(home + "hilfe/" + f, read_file(std::string(QVL3_SOURCE_DIR) + "/modeler/home/hilfe/" + f));
    step([] {
        ASSERT_EQ(list_count(help_windows), 1);
        auto* info = reinterpret_cast<HelpWindow*>(help_windows->data);
        EXPECT_STREQ(info->win->title, "Info");
        EXPECT_TRUE(info->win->open);
        ASSERT_EQ(info->link_count, 2);
        EXPECT_STREQ(info->links[0].label, "Endlich!");
        EXPECT_STREQ(info->links[1].target, "STARTHELP");
        ASSERT_EQ(list_count(info->rects), 2);
        auto* more = reinterpret_cast<HelpLinkRect*>(info->rects->next->data);
        plat_test_click(info->win->x + more->x0 + 3, info->win->y + more->y0 + 3, 0);
    });
    step([] {
        ASSERT_EQ(list_count(help_windows), 2);
        auto* page = reinterpret_cast<HelpWindow*>(help_windows->data);
        EXPECT_STREQ(page->name, "STARTHELP");
        EXPECT_STREQ(page->win->title, "Hilfe");
        // Q closes every help window.
        twin_focus(page->win);
        plat_test_type("Q");
    });
    step([] { EXPECT_EQ(help_windows, nullptr); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(App, LayoutsChosenFromTheList)
{
    TwinWindow* moved = nullptr;
    int x0 = 0;
    // Two layouts: "A" with the panel where it stands, "B" moved on.
    step([&] {
        moved = app.create_panel;
        ASSERT_NE(moved, nullptr);
        x0 = moved->x;
        plat_test_type("X");
    });
    step([] { answer("A"); });
    step([&] {
        twin_move_window(moved, x0 + 50, moved->y);
        plat_test_type("X");
    });
    step([] { answer("B"); });
    // Ändern on "A": the current state takes its place and name.
    choose_menu(1, 0, 1);
    step([] { pick_first_layout(); });
    step([&] {
        ASSERT_EQ(list_count(layout_list), 2);
        auto* a = reinterpret_cast<Layout*>(layout_list->data);
        EXPECT_STREQ(a->name, "A");
        twin_move_window(moved, x0, moved->y);
        plat_test_type("x");
    });
    // Auswaehlen "A" puts the panel back to x0 + 50.
    step([] { pick_first_layout(); });
    step([&] {
        EXPECT_EQ(moved->x, x0 + 50);
        plat_test_type("\x18");
    });
    // Ctrl-X deletes "A".
    step([] { pick_first_layout(); });
    step([] {
        ASSERT_EQ(list_count(layout_list), 1);
        EXPECT_STREQ(reinterpret_cast<Layout*>(layout_list->data)->name, "B");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
