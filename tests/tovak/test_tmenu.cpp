// Menus of Tovak windows and the file requester.
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing_controls.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tmenu.h"

namespace {

// Data values of the menu entries called, in call order. on_menu appends to it and SetUp empties
// it, so a test sees only its own calls.
std::vector<intptr_t> g_called;
void on_menu(intptr_t data) { g_called.push_back(data); }

class Tmenu : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        g_called.clear();
        // TWIN_MENU_BAR is the flag without which tmenu_begin refuses a window. The window stays
        // closed here; a test that clicks must build the menu and open the window first.
        win = twin_new_window(screen, 50, 50, 400, 300, "Menüs", nullptr, nullptr, TWIN_MOVABLE | TWIN_MENU_BAR);
        ASSERT_TRUE(win);
    }
    void TearDown() override
    {
        twin_dispose_window(win);
        TovakTest::TearDown();
    }
    // Datei: Laden, Zuletzt > (eins, zwei); Bearbeiten: Kopieren; Hilfe (no items).
    void describe()
    {
        ASSERT_EQ(tmenu_begin(win), 1);
        EXPECT_EQ(tmenu_add_title("Datei"), 0);
        // The result is one more than the index that later calls take: "Zuletzt" returns 2, yet
        // its sub-items name it as item 1. Titles differ, since tmenu_add_title returns the index
        // itself.
        EXPECT_EQ(tmenu_add_item(0, "Laden", 0, 10, on_menu), 1);
        EXPECT_EQ(tmenu_add_item(0, "Zuletzt", 0, 11, on_menu), 2);
        EXPECT_EQ(tmenu_add_subitem(0, 1, "eins", 0, 21, on_menu), 1);
        EXPECT_EQ(tmenu_add_subitem(0, 1, "zwei", 0, 22, on_menu), 2);
        EXPECT_EQ(tmenu_add_title("Bearbeiten"), 1);
        EXPECT_EQ(tmenu_add_item(1, "Kopieren", 0, 30, on_menu), 1);
        EXPECT_EQ(tmenu_add_title("Hilfe"), 2);
    }
    // Runs the message queue dry after the click, so that the menu it opens is there before the
    // next helper looks for a point in it.
    void click_point(POINT p)
    {
        plat_test_click(p.x, p.y, 0);
        plat_test_run_until_idle();
    }
    void click_bar(int index)
    {
        POINT p{};
        // A failed ASSERT_TRUE leaves only this helper: the click is dropped, but the calling test
        // goes on.
        ASSERT_TRUE(plat_test_menu_bar_item(win->data->hwnd, index, &p));
        click_point(p);
    }
    // Level 0 is the popup below the bar and level 1 the sub-items opened from it, so the parent
    // item must have been clicked first. Indices count from 0.
    void click_item(int level, int index)
    {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_popup_item(level, index, &p));
        click_point(p);
    }
    TwinWindow* win = nullptr;
};

TEST_F(Tmenu, DescribingNeedsTheMenuFlag)
{
    TwinWindow* plain = twin_new_window(screen, 0, 0, 100, 100, "x", nullptr, nullptr, TWIN_MOVABLE);
    EXPECT_EQ(tmenu_begin(plain), 0);
    // A null window is refused like one without the flag. Neither call starts a description, which
    // the -1 and 0 results below depend on.
    EXPECT_EQ(tmenu_begin(nullptr), 0);
    twin_dispose_window(plain);
    EXPECT_EQ(tmenu_add_title("x"), -1);  // nothing is being described
    EXPECT_EQ(tmenu_add_item(0, "x", 0, 0, nullptr), -1);
    EXPECT_EQ(tmenu_build(), 0);
    ASSERT_EQ(tmenu_begin(win), 1);
    EXPECT_EQ(tmenu_add_item(0, "x", 0, 0, nullptr), -1);  // no title yet
    EXPECT_EQ(tmenu_add_title("T"), 0);
    // An index past the end falls back to the last record, but here there is no item to fall back
    // to, so the result is -1.
    EXPECT_EQ(tmenu_add_subitem(0, 0, "s", 0, 0, nullptr), -1);  // a title without items
}

TEST_F(Tmenu, IdsIndicesAndNames)
{
    describe();
    auto* datei = reinterpret_cast<TmenuTitle*>(win->data->menu_titles->data);
    auto* zuletzt = reinterpret_cast<TmenuItem*>(datei->items->next->data);
    // Command ids count up from 1 across all levels in the order of description: "Datei" 1,
    // "Laden" 2, "Zuletzt" 3, "eins" 4. Adding an entry earlier in describe() shifts these
    // numbers.
    EXPECT_EQ(datei->command, 1);
    EXPECT_EQ(reinterpret_cast<TmenuItem*>(datei->items->data)->command, 2);
    EXPECT_EQ(zuletzt->command, 3);
    EXPECT_EQ(reinterpret_cast<TmenuSubitem*>(zuletzt->subitems->data)->command, 4);
    // An index past the end names the last record: a sub-item for item 5 goes to the second item.
    EXPECT_EQ(tmenu_add_subitem(0, 5, "drei", 0, 23, on_menu), 3);
    EXPECT_EQ(zuletzt->subitem_count, 3);
    EXPECT_EQ(tmenu_add_item(7, "Einfügen", 0, 31, on_menu), 1);  // to the last title, "Hilfe"
    std::string forty(40, 'n');
    // The name is cut to 31 of its 40 characters, while the title still gets the next index, 3. A
    // null name below is accepted too and takes index 4.
    EXPECT_EQ(tmenu_add_title(forty.c_str()), 3);
    auto* last = reinterpret_cast<TmenuTitle*>(list_last_data(win->data->menu_titles));
    EXPECT_EQ(strlen(last->name), 31u);
    EXPECT_EQ(tmenu_add_title(nullptr), 4);
}

TEST_F(Tmenu, ChoosingThroughTheBarAtThreeLevels)
{
    describe();
    // Building comes before opening; the open window then carries the bar that was built, as the
    // GetMenu check shows.
    ASSERT_EQ(tmenu_build(), 1);
    ASSERT_EQ(twin_open_window(win), 1);
    plat_test_run_until_idle();
    ASSERT_EQ(GetMenu(win->data->hwnd), win->data->menu_bar);
    click_bar(0);
    click_item(0, 1);  // "Zuletzt" opens its sub-items
    click_item(1, 1);
    click_bar(1);
    click_item(0, 0);
    click_bar(0);
    click_item(0, 0);
    // 22 is Datei > Zuletzt > zwei, 30 is Bearbeiten > Kopieren and 10 is Datei > Laden. The 11
    // given to "Zuletzt" is absent, because clicking an item with sub-items opens them and calls
    // nothing.
    EXPECT_EQ(g_called, (std::vector<intptr_t>{22, 30, 10}));
    click_bar(2);  // a title without items: a command that calls nothing
    EXPECT_EQ(g_called.size(), 3u);
    EXPECT_EQ(tmenu_command(win, 1), 1);  // a title id matches, without a call
    EXPECT_EQ(tmenu_command(win, 99), 0);
    EXPECT_EQ(g_called.size(), 3u);
    // Closing and opening sets the bar again.
    twin_close_window(win);
    twin_open_window(win);
    plat_test_run_until_idle();
    click_bar(1);
    click_item(0, 0);
    EXPECT_EQ(g_called.back(), 30);
    // Frees the menu while the window is still open: bar and title list go, and the window itself
    // is left for TearDown.
    tmenu_free(win);
    EXPECT_EQ(GetMenu(win->data->hwnd), nullptr);
    EXPECT_EQ(win->data->menu_titles, nullptr);
}

// Both kinds of slash separate, and the separator stays with the directory, so directory and name
// joined give the path again.
TEST(TreqSplit, AfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {{"c:\\bilder\\haus.tga", "c:\\bilder\\", "haus.tga"},
                 {"c:\\haus.tga", "c:\\", "haus.tga"},
                 {"haus.tga", "", "haus.tga"},
                 {"c:\\bilder\\", "c:\\bilder\\", ""},
                 {"/tmp/x/y.iff", "/tmp/x/", "y.iff"}};
    for (const Case& c : cases) {
        // The "#" shows that an empty part is really written: for "haus.tga" the directory must
        // become "", not keep its old content.
        char dir[64] = "#", name[64] = "#";
        treq_split_path(c.path, dir, sizeof dir, name, sizeof name);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char dir[6], name[4];
    // Each part is cut to its buffer size less one for the closing zero: 6 bytes hold "c:\bi" and
    // 4 hold "hau".
    treq_split_path("c:\\bilder\\haus.tga", dir, sizeof dir, name, sizeof name);
    EXPECT_STREQ(dir, "c:\\bi");
    EXPECT_STREQ(name, "hau");
}

class TreqFile : public Tmenu {};

TEST_F(TreqFile, ScriptedOkAndCancel)
{
    // Starts at -1 so that the 0 expected later proves the call stored it.
    int32_t error = -1;
    char dir[TREQ_PATH] = "c:\\bilder";
    char name[64] = "alt.tga";
    char result[TREQ_PATH] = "";
    // No open window on the screen: nothing is shown.
    EXPECT_EQ(treq_file("Laden", dir, sizeof dir, name, sizeof name, result, sizeof result, &error, screen), 0);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(plat_test_filedlg_transcript().empty());

    ASSERT_EQ(twin_open_window(win), 1);
    // Answers are used up in the order given: the path serves the next dialog and the cancel the
    // one after it. The refused call above took none.
    plat_test_filedlg_answer("c:\\modelle\\haus.obj");
    plat_test_filedlg_cancel();
    EXPECT_EQ(treq_file("Laden", dir, sizeof dir, name, sizeof name, result, sizeof result, &error, screen), 1);
    EXPECT_STREQ(result, "c:\\modelle\\haus.obj");
    EXPECT_STREQ(dir, "c:\\modelle\\");
    EXPECT_STREQ(name, "haus.obj");
    const auto& t = plat_test_filedlg_transcript();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].file, "c:\\bilder\\*.*");  // a backslash added before the pattern
    EXPECT_EQ(t[0].initial_dir, "c:\\bilder");
    EXPECT_EQ(t[0].title, "Laden");
    EXPECT_EQ(t[0].flags, 0x20000u);

    error = -1;
    // The name buffer may be null with size 0. A cancel returns 0 with error 0, the same as when
    // no window is open.
    EXPECT_EQ(treq_file("Laden", dir, sizeof dir, nullptr, 0, result, sizeof result, &error, screen), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(plat_test_filedlg_transcript().back().file, "c:\\modelle\\*.*");  // no second backslash
}

TEST_F(TreqFile, CopiesAreBoundedByTheCallersBuffers)
{
    ASSERT_EQ(twin_open_window(win), 1);
    char dir[8] = "c:";
    char name[5] = "";
    char result[12] = "";
    int32_t error = 0;
    plat_test_filedlg_answer("c:\\sehr\\langer\\ordner\\datei.tga");
    // Cutting does not make the call fail. The name "date" comes from the full path: splitting the
    // cut result "c:\sehr\lan" would have given "lan".
    EXPECT_EQ(treq_file("Laden", dir, sizeof dir, name, sizeof name, result, sizeof result, &error, screen), 1);
    EXPECT_STREQ(result, "c:\\sehr\\lan");
    EXPECT_STREQ(dir, "c:\\sehr");
    EXPECT_STREQ(name, "date");
}

}  // namespace
