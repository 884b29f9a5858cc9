// Window layouts as a user works with them in the running modeler: "X" saves
// one, Konfig > Fenster writes the file, and the next start applies the
// start layout.
#include "tests/modeler/app_fixture.h"
#include "modeler/layout/layout.h"

namespace shell_test {
namespace {

TEST_F(App, SavedLayoutIsAppliedAtTheNextStart)
{
    const std::string file = home + "fenster.cfg";
    int bar_w = 0, main_w = 0, main_h = 0;
    step([&] {
        twin_move_window(app.bar_window, app.bar_window->x, 7);
        twin_resize_window(app.main_window, 800, 500);
        twin_move_window(app.main_window, 30, 90);
        bar_w = app.bar_window->w;
        main_w = app.main_window->w;
        main_h = app.main_window->h;
        plat_test_type("X");
    });
    step([] {
        ASSERT_NE(requester(), nullptr);
        answer("Normal");
    });
    step([] {
        ASSERT_EQ(list_count(layout_list), 1);
        EXPECT_STREQ(reinterpret_cast<Layout*>(layout_list->data)->name, "Normal");
    });
    choose_menu(1, 0, 4, [&] { plat_test_filedlg_answer(file.c_str()); });
    step([&] {
        EXPECT_EQ(std::string(cfg.win_konfig_datei), file);
        EXPECT_EQ(read_file(file).rfind("QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nNormal\n", 0), 0u);
    });
    end_with_ende();
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(layout_count(), 0);  // freed at shut-down

    // The next start with that file and START_KONFIG Normal.
    std::string config = read_file(home + "qvl3.cfg");
    write_file(home + "qvl3.cfg", config + "WIN_KONFIG_DATEI " + file + "\nSTART_KONFIG Normal\n");
    steps.clear();
    next_step = 0;
    step([&] {
        EXPECT_EQ(layout_count(), 1);
        EXPECT_EQ(app.bar_window->y, 7);
        EXPECT_EQ(app.bar_window->w, bar_w);
        EXPECT_TRUE(app.bar_window->open);
        EXPECT_EQ(app.main_window->w, main_w + 1);
        EXPECT_EQ(app.main_window->h, main_h);
        EXPECT_EQ(app.main_window->x, 30);
        EXPECT_EQ(app.main_window->y, 90);
        EXPECT_TRUE(app.main_window->open);
    });
    // Lesen appends the layouts of a file to the held ones.
    choose_menu(1, 0, 5, [&] { plat_test_filedlg_answer(file.c_str()); });
    step([] { EXPECT_EQ(layout_count(), 2); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Windows closed by their close box before a layout is saved stay closed
// when it is applied: the "Kugel" panel and "Koordinaten" do not come back.
TEST_F(App, WindowsClosedByTheirCloseBoxStayClosedUnderALayout)
{
    const std::vector<const char*> titles = {"Kugel", "Koordinaten"};
    choose_menu(3, 0, 2);  // Erzeugen > Dreieck > Kugel
    choose_menu(2, 0, 1);  // Kontrolle > Fenster > Koordinaten
    step([&] {
        for (const char* title : titles) {
            TwinWindow* w = window_titled(title);
            ASSERT_TRUE(w) << title;
            PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);  // as the close box
        }
    });
    step([&] {
        for (const char* title : titles)
            EXPECT_FALSE(window_titled(title)) << title;
        plat_test_type("X");
    });
    step([] { answer("Zu"); });
    step([] { plat_test_type("x"); });
    step([] { pick_first_layout(); });
    step([&] {
        for (const char* title : titles)
            EXPECT_FALSE(window_titled(title)) << title;
        EXPECT_TRUE(app.main_window->open);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(App, LayoutMenuEntriesWithoutLayouts)
{
    choose_menu(1, 0, 1, [] { plat_test_msgbox_answer(IDOK); });
    choose_menu(1, 0, 2, [] { plat_test_msgbox_answer(IDOK); });
    choose_menu(1, 0, 4, [] { plat_test_msgbox_answer(IDOK); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes_with("Keine Konfigurationen gespeichert"), 3) << transcript_text();
}

}  // namespace
}  // namespace shell_test
