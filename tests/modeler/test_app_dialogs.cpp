// The settings dialog's entries that reach other parts: a resolution from an
// empty list, a new window-layout file (the old layouts go only once the new
// file was read), and a restart that writes the held layouts first.
#include "app_fixture.h"

namespace {

using namespace shell_test;

// What the layout stand-ins saw, in order.
std::vector<std::string> layout_calls;
bool layout_file_reads = true;
int fake_load(const char* file, ListNode** layouts)
{
    layout_calls.push_back(std::string("load ") + file);
    *layouts = nullptr;
    return layout_file_reads ? 1 : 0;
}
void fake_replace(ListNode*) { layout_calls.push_back("replace"); }
int one_layout() { return 1; }
int fake_write(const char* file)
{
    layout_calls.push_back(std::string("write ") + file);
    return 1;
}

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
    layout_calls.clear();
    shell_ops.layout_load = fake_load;
    shell_ops.layout_replace = fake_replace;
    shell_ops.layout_count = one_layout;
    shell_ops.layout_write = fake_write;
    const std::string file = home + "fenster.cfg";
    write_file(file, "");
    // A file that cannot be read leaves the held layouts and the name.
    layout_file_reads = false;
    choose_menu(1, 1, 1, [&] {
        choices = {5};
        plat_test_filedlg_answer(file.c_str());
    });
    step([&] {
        EXPECT_EQ(layout_calls, (std::vector<std::string>{"load " + file}));
        EXPECT_STREQ(cfg.win_konfig_datei, "");
        layout_file_reads = true;
    });
    choose_menu(1, 1, 1, [&] {
        choices = {5};
        plat_test_filedlg_answer(file.c_str());
    });
    step([&] {
        EXPECT_EQ(layout_calls, (std::vector<std::string>{"load " + file, "load " + file, "replace"}));
        EXPECT_EQ(std::string(cfg.win_konfig_datei), file);
        layout_calls.clear();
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
        // The second pass read the file again: load and replace.
        ASSERT_GE(layout_calls.size(), 1u);
        EXPECT_EQ(layout_calls[0], "write " + file);
        EXPECT_NE(read_file(home + "qvl3.cfg").find("\nWIN_KONFIG_DATEI " + file + "\n"), std::string::npos);
        EXPECT_EQ(app.font_size, 16);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    layout_file_reads = true;
}

}  // namespace
