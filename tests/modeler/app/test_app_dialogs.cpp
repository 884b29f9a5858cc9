// The settings dialog's entries that reach other parts: a resolution from an
// empty list, a new window-layout file (the old layouts go only once the new
// file was read), and a restart that writes the held layouts first.
#include "tests/modeler/app_fixture.h"
#include "modeler/layout/layout.h"

namespace {

using namespace shell_test;

TEST_F(App, ResolutionFromAnEmptyList)
{
    write_file(home + "qvl3.cfg", "TEMP_DIR " + home + "tmp/\n");
    // An empty list presets 0 x 0, which is no resolution. (The first job
    // puts 160 x 128 into an empty list at start-up; the list is emptied
    // again here.)
    choose_menu(1, 1, 1, [] {
        EXPECT_EQ(cfg_resolution_count(), 1);
        cfg.resolution_count = 0;
        choices = {1};
    });
    step([] {
        TwinWindow* r = requester();
        ASSERT_TRUE(r);
        EXPECT_STREQ(r->title, "Neue Auflösung:");
        for (ListNode* n = r->data->gadgets; n; n = n->next) {
            auto* g = reinterpret_cast<TwinGadget*>(n->data);
            if (g->type == TGAD_BUTTON && g->label && !strcmp(g->label, "OK"))
                plat_test_click(r->x + g->x + g->w / 2, r->y + g->y + g->h / 2, 0);
        }
    });
    step([] {
        EXPECT_EQ(cfg_resolution_count(), 0);
        EXPECT_EQ(boxes_with("Nicht geklappt"), 1);
    });
    choose_menu(1, 1, 1, [] { choices = {1}; });
    step([] { answer("640"); });
    step([] {
        answer("480");
        TwinWindow* r = requester();
        ASSERT_TRUE(r);
        for (ListNode* n = r->data->gadgets; n; n = n->next) {
            auto* g = reinterpret_cast<TwinGadget*>(n->data);
            if (g->type == TGAD_BUTTON && g->label && !strcmp(g->label, "OK"))
                plat_test_click(r->x + g->x + g->w / 2, r->y + g->y + g->h / 2, 0);
        }
    });
    step([] {
        int w = 0, h = 0;
        ASSERT_EQ(cfg_resolution_count(), 1);
        cfg_get_resolution(0, &w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(App, LayoutFileAndRestart)
{
    const std::string file = home + "fenster.cfg";
    // A file that cannot be read leaves the held layouts and the name.
    write_file(file, "");
    choose_menu(1, 1, 1, [&] {
        choices = {5};
        plat_test_filedlg_answer(file.c_str());
    });
    step([&] {
        EXPECT_EQ(boxes_with("Datei nicht ok"), 1);  // it was read
        EXPECT_EQ(boxes_with("Nicht geklappt"), 1);
        EXPECT_EQ(layout_count(), 0);
        EXPECT_STREQ(cfg.win_konfig_datei, "");
        write_file(file, "QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nAusDatei\n0\n");
    });
    choose_menu(1, 1, 1, [&] {
        choices = {5};
        plat_test_filedlg_answer(file.c_str());
    });
    step([&] {
        // Read, and held in place of the old ones.
        ASSERT_EQ(layout_count(), 1);
        EXPECT_STREQ(reinterpret_cast<Layout*>(layout_list->data)->name, "AusDatei");
        EXPECT_EQ(std::string(cfg.win_konfig_datei), file);
        // One more layout held in memory only.
        Layout* more = layout_snapshot();
        ASSERT_TRUE(more);
        snprintf(more->name, sizeof more->name, "Dazu");
        list_append(&layout_list, reinterpret_cast<intptr_t>(more));
    });
    // A restart (new font size) writes the held layouts to that file first.
    choose_menu(1, 1, 1, [] { choices = {4}; });
    step([] {
        answer("16");
        plat_test_msgbox_answer(IDOK);
        plat_test_msgbox_answer(IDYES);
        plat_test_msgbox_answer(IDNO);
    });
    step([&] {
        // The second pass read the file again: both layouts are held.
        const std::string written = read_file(file);
        EXPECT_NE(written.find("WIN_KONFIG\nAusDatei\n"), std::string::npos);
        EXPECT_NE(written.find("WIN_KONFIG\nDazu\n"), std::string::npos);
        EXPECT_EQ(layout_count(), 2);
        EXPECT_NE(read_file(home + "qvl3.cfg").find("\nWIN_KONFIG_DATEI " + file + "\n"), std::string::npos);
        EXPECT_EQ(app.font_size, 16);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
