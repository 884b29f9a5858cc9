// Window layouts: the layout file written and read back, refused files,
// snapshots and applying them, and the commands as a user runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modeler/state/busy.h"
#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/layout/layout.h"
#include "tests/modeler/shell_fixture.h"
#include "tests/tovak/tovak_fixture.h"

namespace {

using shell_test::read_file;
using shell_test::scratch_dir;
using shell_test::write_file;

// Builds one window record on the heap, since layouts keep pointers to their entries. A title
// longer than the field is cut by snprintf and still ends in a null.
LayoutEntry* entry(const char* title, int x, int y, int w, int h, int open)
{
    auto* e = static_cast<LayoutEntry*>(calloc(1, sizeof(LayoutEntry)));
    *e = LayoutEntry{{}, x, y, w, h, open};
    snprintf(e->title, sizeof e->title, "%s", title);
    return e;
}

// Builds a layout that takes over the given entries, appended in the order passed. An empty list
// gives a layout with null entries and count 0.
Layout* layout(const char* name, std::vector<LayoutEntry*> entries)
{
    auto* l = static_cast<Layout*>(calloc(1, sizeof(Layout)));
    snprintf(l->name, sizeof l->name, "%s", name);
    for (LayoutEntry* e : entries) {
        list_append(&l->entries, reinterpret_cast<intptr_t>(e));
        // The count is kept beside the list, not derived from it, so both must grow together: the
        // file holds this number in front of the entries.
        l->count++;
    }
    return l;
}

// Returns the first entry whose title matches exactly, or null. The entry still belongs to the
// layout, so a change made through the pointer changes what layout_apply sees.
LayoutEntry* entry_of(Layout* l, const char* title)
{
    for (ListNode* n = l->entries; n; n = n->next) {
        auto* e = reinterpret_cast<LayoutEntry*>(n->data);
        if (!strcmp(e->title, title))
            return e;
    }
    return nullptr;
}

// Gives each test a headless screen, cleared program state and a folder of its own. Layouts that a
// test puts into layout_list are freed in TearDown, while a layout kept outside that list must be
// freed by the test.
class Layouts : public TovakTest {
protected:
    std::string dir;
    void SetUp() override
    {
        // The base class goes first because app.screen is set from its screen below.
        TovakTest::SetUp();
        app = AppState{};
        app.screen = screen;
        dir = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // With both names empty no layout file or start layout is configured, so a test that needs
        // one sets it itself.
        cfg.win_konfig_datei[0] = 0;
        cfg.start_konfig[0] = 0;
        anim_running = 0;
    }
    void TearDown() override
    {
        layout_free_all();
        // The list has to be freed before app is reset, as the reset overwrites the pointer to it.
        list_free(app.tool_windows);
        app = AppState{};
        cfg.win_konfig_datei[0] = 0;
        cfg.start_konfig[0] = 0;
        std::filesystem::remove_all(dir);
        TovakTest::TearDown();
    }
    TwinWindow* window(const char* title, int x, int y, int w, int h, int32_t flags)
    {
        TwinWindow* win = twin_create_window(screen, x, y, w, h, title, nullptr, nullptr, flags);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so does not compile
        // in a function that returns one.
        EXPECT_TRUE(win);
        return win;
    }
    size_t seen = 0;  // notices before this mark are done with
    // The transcript itself stays whole; just the mark moves to its end, so notices() then returns
    // what was added later.
    void clear_notices() { seen = plat_test_msgbox_transcript().size(); }
    std::vector<std::string> notices()
    {
        std::vector<std::string> all;
        const auto& t = plat_test_msgbox_transcript();
        for (size_t i = seen; i < t.size(); i++)
            all.push_back(t[i].text);
        return all;
    }
};

TEST_F(Layouts, TwoLayoutsWrittenAndReadBack)
{
    // The second entry has a negative x and is closed, so the round trip also covers a sign and an
    // open flag of 0.
    list_append(&layout_list, reinterpret_cast<intptr_t>(layout("Normal", {entry("QVL3.0", 0, 30, 1024, 738, 1),
                                                                           entry("Qvl3", -5, 0, 1024, 30, 0)})));
    list_append(&layout_list, reinterpret_cast<intptr_t>(layout("Leer", {})));
    const std::string file = dir + "fenster.cfg";
    ASSERT_EQ(layout_write_file(file.c_str()), 1);
    EXPECT_EQ(read_file(file),
              "QVL3_WIN_KONFIGS\n2\n"
              "WIN_KONFIG\nNormal\n2\n"
              "WIN_POS\nQVL3.0\n0 30 1024 738 1\n"
              "WIN_POS\nQvl3\n-5 0 1024 30 0\n"
              "WIN_KONFIG\nLeer\n0\n");
    EXPECT_FALSE(std::filesystem::exists(file + "~"));

    // The file is read into a local list; layout_list still holds the two layouts built above
    // until layout_replace.
    ListNode* read = nullptr;
    ASSERT_EQ(layout_load(file.c_str(), &read), 1);
    ASSERT_EQ(list_count(read), 2);
    auto* normal = reinterpret_cast<Layout*>(read->data);
    auto* leer = reinterpret_cast<Layout*>(read->next->data);
    EXPECT_STREQ(normal->name, "Normal");
    EXPECT_STREQ(leer->name, "Leer");
    EXPECT_EQ(leer->count, 0);
    ASSERT_EQ(normal->count, 2);
    auto* bar = reinterpret_cast<LayoutEntry*>(normal->entries->next->data);
    EXPECT_STREQ(bar->title, "Qvl3");
    EXPECT_EQ(std::vector<int>({bar->x, bar->y, bar->w, bar->h, bar->open}), std::vector<int>({-5, 0, 1024, 30, 0}));
    layout_replace(read);
    // Two layouts were there before and two were read: a count of 2 and not 4 shows that the old
    // list was replaced, not extended. The list read is now layout_list, which TearDown frees.
    EXPECT_EQ(layout_count(), 2);

    // A file that cannot be made leaves nothing behind.
    EXPECT_EQ(layout_write_file((dir + "fehlt/fenster.cfg").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "fehlt"));
}

TEST_F(Layouts, BadFilesAreRefusedAndChangeNothing)
{
    // This layout stands in the list during all the refused loads; the checks at the end find it
    // still there and alone.
    list_append(&layout_list, reinterpret_cast<intptr_t>(layout("Alt", {})));
    // One character more than the longest word the reader takes, tried below as a layout name and
    // as a window title.
    const std::string word100(100, 'w');
    struct Case {
        std::string text;
        const char* notice;  // null: no list and no notice
    };
    const std::vector<Case> cases = {
        {"QVL3_WIN_KONFIG\n1\nWIN_KONFIG\nA\n0\n", "Datei nicht ok"},  // wrong first word
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIX\nA\n0\n", "Datei nicht ok"},
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n1\nWIN_PO\nT\n1 2 3 4 1\n", "Datei nicht ok"},
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\n" + word100 + "\n0\n", "Datei nicht ok"},  // word over 99
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n1\nWIN_POS\n" + word100 + "\n1 2 3 4 1\n", "Datei nicht ok"},
        {"QVL3_WIN_KONFIGS\n-1\n", "Datei nicht ok"},  // negative counts
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n-3\n", "Datei nicht ok"},
        {"QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n1\nWIN_POS\nT\n1 2 x 4 1\n", "Datei nicht ok"},
        {"QVL3_WIN_KONFIGS\n2\nWIN_KONFIG\nA\n1\nWIN_POS\nT\n1 2 3 4 1\n", "Datei nicht ok"},  // cut short
        {"QVL3_WIN_KONFIGS\n0\n", nullptr},
    };
    const std::string file = dir + "fenster.cfg";
    for (const Case& c : cases) {
        clear_notices();
        write_file(file, c.text);
        // Starts as a non-null dummy that is never followed, so finding null afterwards proves
        // that a refused load sets the pointer itself.
        ListNode* read = reinterpret_cast<ListNode*>(1);
        EXPECT_EQ(layout_load(file.c_str(), &read), 0) << c.text;
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(notices(), c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}) << c.text;
    }
    clear_notices();
    ListNode* read = nullptr;
    EXPECT_EQ(layout_load((dir + "keine.cfg").c_str(), &read), 0);
    // A file that cannot be opened gets a notice of its own with the full path, unlike one with
    // bad contents.
    EXPECT_EQ(notices(), std::vector<std::string>{"Win-konfig-datei " + dir + "keine.cfg nicht zu oeffnen"});
    ASSERT_EQ(layout_count(), 1);
    EXPECT_STREQ(reinterpret_cast<Layout*>(layout_list->data)->name, "Alt");
}

// A number of the file stands in 32 bits: both limits are read as they
// stand, one past either limit refuses the file.
TEST_F(Layouts, NumbersAtTheLimitsOfThirtyTwoBits)
{
    const std::string file = dir + "fenster.cfg";
    write_file(file, "QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n1\nWIN_POS\nT\n-2147483648 0 2147483647 4 1\n");
    ListNode* read = nullptr;
    ASSERT_EQ(layout_load(file.c_str(), &read), 1);
    ASSERT_EQ(list_count(read), 1);
    auto* a = reinterpret_cast<Layout*>(read->data);
    ASSERT_EQ(a->count, 1);
    auto* e = reinterpret_cast<LayoutEntry*>(a->entries->data);
    EXPECT_EQ(e->x, INT32_MIN);
    EXPECT_EQ(e->w, INT32_MAX);
    layout_replace(read);
    // The first text has x one below the lower limit, the second has w one above the upper limit;
    // the other numbers are valid, so the refusal comes from that one.
    for (const char* past : {"-2147483649 0 4 4 1", "0 0 2147483648 4 1"}) {
        write_file(file, std::string("QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nA\n1\nWIN_POS\nT\n") + past + "\n");
        ListNode* none = nullptr;
        EXPECT_EQ(layout_load(file.c_str(), &none), 0) << past;
        EXPECT_EQ(none, nullptr);
    }
}

// Takes a snapshot of six windows, disturbs them, applies the snapshot and checks for each kind of
// window what is restored and what is left alone.
TEST_F(Layouts, SnapshotAndApply)
{
    app.main_window = window("QVL3.0", 0, 40, 800, 600, TWIN_MOVABLE | TWIN_SIZABLE);
    TwinWindow* sizable = window("Manager", 10, 10, 200, 150, TWIN_MOVABLE | TWIN_SIZABLE);
    TwinWindow* fixed = window("Panel", 20, 20, 120, 90, TWIN_MOVABLE);
    TwinWindow* closed = window("Zu", 30, 30, 100, 100, TWIN_MOVABLE);
    twin_close_window(closed);
    TwinWindow* tool = window("Werkzeug", 40, 40, 100, 100, TWIN_MOVABLE);
    // Registered this way, the window is recorded in the snapshot, but applying it does not move
    // the window back: it stays at 500, 500 below.
    app_window_list_add(tool);
    window("Ambientes Licht", 50, 50, 100, 100, TWIN_MOVABLE);
    plat_test_run_until_idle();

    Layout* snap = layout_snapshot();
    ASSERT_NE(snap, nullptr);
    // Oldest window first; a title with a blank could not be read back.
    std::vector<std::string> titles;
    for (ListNode* n = snap->entries; n; n = n->next)
        titles.push_back(reinterpret_cast<LayoutEntry*>(n->data)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"QVL3.0", "Manager", "Panel", "Zu", "Werkzeug"}));
    // Six windows exist, but "Ambientes Licht" has a blank in its title and is left out.
    EXPECT_EQ(snap->count, 5);
    EXPECT_EQ(entry_of(snap, "Zu")->open, 0);
    EXPECT_EQ(entry_of(snap, "Manager")->w, 200);

    // Everything moves elsewhere; "Zu" opens, the tool window moves.
    twin_move_window(sizable, 300, 300);
    twin_resize_window(sizable, 50, 50);
    twin_move_window(fixed, 400, 400);
    twin_open_window(closed);
    twin_move_window(tool, 500, 500);
    twin_move_window(app.main_window, 5, 5);
    twin_resize_window(app.main_window, 300, 200);
    // The snapshot recorded 120. After applying, the panel is back at 20, 20 but still 120 wide,
    // so position and size are treated separately.
    entry_of(snap, "Panel")->w = 999;  // not sizable: keeps its size
    // Created after the snapshot, so no entry bears its title and applying closes it.
    TwinWindow* unknown = window("Neu", 60, 60, 100, 100, TWIN_MOVABLE);
    plat_test_run_until_idle();

    layout_apply(snap);
    plat_test_run_until_idle();
    EXPECT_EQ(std::vector<int>({sizable->x, sizable->y, sizable->w, sizable->h, sizable->open}),
              std::vector<int>({10, 10, 200, 150, 1}));
    EXPECT_EQ(std::vector<int>({fixed->x, fixed->y, fixed->w, fixed->h, fixed->open}),
              std::vector<int>({20, 20, 120, 90, 1}));
    EXPECT_EQ(closed->open, 0);   // recorded closed
    EXPECT_EQ(unknown->open, 0);  // no entry
    EXPECT_EQ(std::vector<int>({tool->x, tool->y, tool->open}), std::vector<int>({500, 500, 1}));
    // The expected width is 801 although the window was created 800 wide; position and height come
    // back exactly as created.
    EXPECT_EQ(std::vector<int>({app.main_window->x, app.main_window->y, app.main_window->w, app.main_window->h,
                                app.main_window->open}),
              std::vector<int>({0, 40, 801, 600, 1}));
    EXPECT_EQ(app.layout_in_progress, 0);

    // While an animation runs the main window stays closed.
    anim_running = 1;
    layout_apply(snap);
    EXPECT_EQ(app.main_window->open, 0);
    // The running animation holds back just the main window; the manager is still opened from its
    // entry.
    EXPECT_EQ(sizable->open, 1);
    anim_running = 0;
    // The snapshot was never put into layout_list, so layout_free_all in TearDown would not reach
    // it.
    layout_free(snap);
}

// The manager's x tells whether a layout was applied: it stays 10 while the file name is empty or
// the layout name unknown, and becomes 70 once both fit.
TEST_F(Layouts, StartLayoutNeedsTheFileNameAndAKnownName)
{
    app.main_window = window("QVL3.0", 0, 40, 800, 600, TWIN_MOVABLE | TWIN_SIZABLE);
    TwinWindow* manager = window("Manager", 10, 10, 200, 150, TWIN_MOVABLE | TWIN_SIZABLE);
    list_append(&layout_list, reinterpret_cast<intptr_t>(layout("Normal", {entry("Manager", 70, 80, 200, 150, 1)})));
    layout_apply_start("Normal");  // no layout file named
    EXPECT_EQ(manager->x, 10);
    strcpy(cfg.win_konfig_datei, "fenster.cfg");
    layout_apply_start("Anders");
    EXPECT_EQ(manager->x, 10);
    layout_apply_start("Normal");
    EXPECT_EQ(manager->x, 70);
    EXPECT_EQ(manager->y, 80);
    EXPECT_EQ(app.main_window->open, 0);  // the layout holds no main window
}

TEST_F(Layouts, CommandsOnAnEmptyListDoNothing)
{
    app.main_window = window("QVL3.0", 0, 40, 800, 600, TWIN_MOVABLE | TWIN_SIZABLE);
    for (int command : {1, 2, 3})
        layout_menu_command(command);
    // Checked before command 4, which adds a notice to the same transcript.
    EXPECT_TRUE(plat_test_msgbox_transcript().empty());
    EXPECT_EQ(layout_choose(), nullptr);
    layout_menu_command(4);  // Schreiben
    EXPECT_EQ(notices(), std::vector<std::string>{"Keine Konfigurationen gespeichert"});
    // One layout is taken without asking.
    list_append(&layout_list, reinterpret_cast<intptr_t>(layout("Einzig", {})));
    EXPECT_STREQ(layout_choose(), "Einzig");
}

}  // namespace
