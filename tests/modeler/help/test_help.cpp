// The help viewer on a headless desktop: the index, pages and their links,
// the windows with their keys and clicks, the file cache, and the help
// pages of the home template.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/list.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/help/help.h"
#include "tests/modeler/shell_fixture.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/twin_loop.h"

namespace {

using shell_test::scratch_dir;
using shell_test::write_file;

const char* const k_pages =
    "Vorspann\n"
    "&HELP_KILL\n"
    "1\n"
    "Zurueck help\n"
    "Kill-Seite\n"
    "&END\n"
    "&HELP\n"
    "3\n"
    "Kill help_kill\n"
    "Weiter Fehlt\n"
    "Leer-Ziel nirgends\n"
    "Erste Zeile &kILL und &Nix\n"
    "Zweite &weiter\n"
    "Z3\nZ4\nZ5\nZ6\nZ7\nZ8\nZ9\nZ10\nZ11\nZ12\nZ13\nZ14\nZ15\nZ16\nZ17\nZ18\nZ19\nZ20\n"
    "Z21\nZ22\nZ23\nZ24\nZ25\nZ26\nZ27\nZ28\nZ29\nZ30\nZ31\nZ32\nZ33\nZ34\nZ35\nZ36\nZ37\nZ38\nZ39\n"
    "&END\n"
    "&OHNE\n"
    "0\n"
    "nur Text\n"
    "&END\n"
    "FILEEND\n"
    "&NACHDEM\n";

class Help : public TovakTest {
protected:
    std::string dir;
    TwinWindow* parent = nullptr;
    void SetUp() override
    {
        TovakTest::SetUp();
        app = AppState{};
        app.screen = screen;
        parent = open_window(0, 0, 300, 200);
        app.main_window = parent;
        dir = scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        write_file(dir + "seiten.txt", k_pages);
        write_file(dir + "help_ind.txt",
                   "5\nHELP seiten.txt\nHELP_KILL seiten.txt\nOHNE seiten.txt\nNACHDEM seiten.txt\nWEG weg.txt\n");
        ASSERT_EQ(help_init((dir + "help_ind.txt").c_str()), 1);
        ASSERT_EQ(help_add_directory(dir.c_str()), 1);
    }
    void TearDown() override
    {
        help_exit();
        app = AppState{};
        std::filesystem::remove_all(dir);
        TovakTest::TearDown();
    }
    HelpWindow* front() { return help_windows ? reinterpret_cast<HelpWindow*>(help_windows->data) : nullptr; }
    HelpWindow* show(const char* topic)
    {
        if (!help_show(parent, topic))
            return nullptr;
        plat_test_run_until_idle();
        return front();
    }
};

TEST_F(Help, IndexFilesThatAreRefused)
{
    const std::string long_topic(32, 'T'), long_file(64, 'f');
    const std::vector<std::string> bad = {
        "",                                 // no count
        "zwei\nA a.txt\n",                  // count no number
        "-1\n",                             // negative count
        "2\nA a.txt\n",                     // a pair missing
        "1\nA\n",                           // half a pair
        "1\n" + long_topic + " a.txt\n",    // topic over 31 characters
        "1\nA " + long_file + "\n",         // file name over 63 characters
        "99999999999999999999\nA a.txt\n",  // count past any field
    };
    for (const std::string& text : bad) {
        write_file(dir + "bad.txt", text);
        EXPECT_EQ(help_init((dir + "bad.txt").c_str()), 0) << text;
        EXPECT_EQ(help_ready, 0) << text;
        EXPECT_EQ(help_show(parent, "A"), 0) << text;
    }
    EXPECT_EQ(help_init((dir + "fehlt.txt").c_str()), 0);
    write_file(dir + "gut.txt", "1\n" + std::string(31, 'T') + " " + std::string(63, 'f') + "\n");
    EXPECT_EQ(help_init((dir + "gut.txt").c_str()), 1);
}

TEST_F(Help, TopicPageStartsAtItsOwnWholeMarker)
{
    // "&HELP_KILL" comes first in the file but is no marker of HELP.
    HelpWindow* hw = show("HELP");
    ASSERT_NE(hw, nullptr);
    EXPECT_STREQ(hw->win->title, "Hilfe");
    EXPECT_STREQ(hw->text[0], "Erste Zeile &kILL und &Nix");
    EXPECT_EQ(hw->text_lines, 39);  // up to "&END"
    ASSERT_EQ(hw->link_count, 3);
    EXPECT_STREQ(hw->links[0].label, "Kill");
    EXPECT_STREQ(hw->links[0].target, "HELP_KILL");  // upper-cased
    EXPECT_STREQ(hw->links[1].target, "FEHLT");

    HelpWindow* kill = show("HELP_KILL");
    ASSERT_NE(kill, nullptr);
    EXPECT_STREQ(kill->text[0], "Kill-Seite");
    EXPECT_EQ(kill->text_lines, 1);

    // Not in the index, file in no folder, marker after "FIL...": nothing.
    EXPECT_EQ(help_show(parent, "UNBEKANNT"), 0);
    EXPECT_EQ(help_show(parent, "WEG"), 0);
    EXPECT_EQ(help_show(parent, "NACHDEM"), 0);
    EXPECT_EQ(list_count(help_windows), 2);
}

// Files written with carriage returns before the line feeds: the markers
// are found and no line keeps its return, also before a line that is empty.
TEST_F(Help, CarriageReturnsEndNoLine)
{
    write_file(dir + "seiten.txt", "&OHNE\r\n0\r\nnur Text\r\n\r\nzweite\r\n&END\r\nFILEEND\r\n");
    HelpWindow* hw = show("OHNE");
    ASSERT_NE(hw, nullptr);
    ASSERT_EQ(hw->text_lines, 3);
    EXPECT_STREQ(hw->text[0], "nur Text");
    EXPECT_STREQ(hw->text[1], "");
    EXPECT_STREQ(hw->text[2], "zweite");
}

// The smallest program font a configuration can ask for: a character is
// still at least one column wide, so the page's measures stay whole.
TEST_F(Help, SmallestFontStillGivesColumns)
{
    ASSERT_EQ(tdraw_set_font("", 1), 1);
    HelpWindow* hw = show("OHNE");
    ASSERT_NE(hw, nullptr);
    EXPECT_GE(hw->char_width, 1);
    EXPECT_GE(hw->line_height, 1);
    EXPECT_GT(hw->columns, 0);
}

TEST_F(Help, LabelsBecomeButtonsInAnyLetterCaseAndClicksOpenTheirTopic)
{
    HelpWindow* hw = show("HELP");
    ASSERT_NE(hw, nullptr);
    twin_refresh(hw->win);
    plat_test_run_until_idle();
    // "&kILL" and "&weiter" are labels, "&Nix" is none.
    ASSERT_EQ(list_count(hw->rects), 2);
    auto* kill = reinterpret_cast<HelpLinkRect*>(hw->rects->data);
    auto* weiter = reinterpret_cast<HelpLinkRect*>(hw->rects->next->data);
    EXPECT_EQ(kill->link, 0);
    EXPECT_EQ(weiter->link, 1);
    EXPECT_GT(weiter->y0, kill->y0);

    // Each button's frame ends at the right edge of its clickable box: the
    // column past it is left as the page's background (between the rows
    // where the frames of the lines above and below may pass).
    const uint8_t background = static_cast<uint8_t>(tdraw_background_color(hw->win));
    for (const HelpLinkRect* r : {kill, weiter}) {
        const int h = r->y1 - r->y0 - 1;
        std::vector<uint8_t> edge(static_cast<size_t>(h)), past(static_cast<size_t>(h));
        tdraw_get_bytes(hw->win, r->x1, r->y0 + 1, r->x1, r->y1 - 1, edge.data());
        tdraw_get_bytes(hw->win, r->x1 + 1, r->y0 + 1, r->x1 + 1, r->y1 - 1, past.data());
        EXPECT_NE(edge[static_cast<size_t>(h / 2)], background) << r->link;
        EXPECT_EQ(past, std::vector<uint8_t>(static_cast<size_t>(h), background)) << r->link;
    }

    // A click on "Kill" opens HELP_KILL.
    twin_button_event(hw->win, (kill->x0 + kill->x1) / 2, (kill->y0 + kill->y1) / 2, TWIN_LEFT_DOWN);
    plat_test_run_until_idle();
    ASSERT_EQ(list_count(help_windows), 2);
    EXPECT_STREQ(front()->name, "HELP_KILL");

    // A link whose topic is missing says so.
    plat_test_msgbox_answer(IDOK);
    twin_button_event(hw->win, (weiter->x0 + weiter->x1) / 2, (weiter->y0 + weiter->y1) / 2, TWIN_LEFT_DOWN);
    plat_test_run_until_idle();
    ASSERT_FALSE(plat_test_msgbox_transcript().empty());
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "Nicht geklappt");
    EXPECT_EQ(list_count(help_windows), 2);
}

TEST_F(Help, OneWindowPerTopicAndTheCacheFreedWithItsLastWindow)
{
    HelpWindow* first = show("HELP");
    ASSERT_NE(first, nullptr);
    HelpWindow* other = show("OHNE");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(help_show(parent, "HELP"), 1);  // in front, not a second one
    twin_close_window(first->win);            // as a layout closes it
    EXPECT_EQ(help_show(parent, "HELP"), 1);
    EXPECT_TRUE(first->win->open);
    EXPECT_EQ(list_count(help_windows), 2);
    ASSERT_EQ(list_count(help_files), 1);
    EXPECT_EQ(reinterpret_cast<HelpFile*>(help_files->data)->use_count, 2);

    help_close(first);
    EXPECT_EQ(list_count(help_files), 1);
    help_close(other);
    EXPECT_EQ(help_files, nullptr);

    // Opened again, the file is read anew.
    write_file(dir + "seiten.txt", "&OHNE\n0\nneuer Text\n&END\nFILEEND\n");
    HelpWindow* again = show("OHNE");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->text[0], "neuer Text");
}

TEST_F(Help, WindowsOpenInACascade)
{
    HelpWindow* a = show("HELP");
    HelpWindow* b = show("HELP_KILL");
    HelpWindow* c = show("OHNE");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->win->x, 10);
    EXPECT_EQ(a->win->y, 10);
    ASSERT_GT(a->char_width, 0);
    EXPECT_EQ(b->win->x, a->win->x + 3 * a->char_width);
    EXPECT_EQ(b->win->y, a->win->y + 3 * a->line_height);
    EXPECT_EQ(c->win->x, b->win->x + 3 * b->char_width);
    EXPECT_EQ(c->win->y, b->win->y + 3 * b->line_height);
    // Every window is as wide as the first topic page made it.
    EXPECT_EQ(b->win->w, c->win->w);
}

TEST_F(Help, KeysScrollAndClose)
{
    HelpWindow* hw = show("HELP");
    ASSERT_NE(hw, nullptr);
    twin_refresh(hw->win);
    plat_test_run_until_idle();
    int half = hw->lines_per_page / 2;
    ASSERT_GT(half, 0);
    struct Case {
        int key;
        int top;
    };
    const std::vector<Case> cases = {
        {'-', 0},  // stops at the first line
        {'+', 1}, {'n', 1 + half}, {'N', 1 + 2 * half}, {'p', 1 + half}, {'P', 1}, {'-', 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(twin_key_event(hw->win, c.key), 0);
        EXPECT_EQ(hw->top, c.top) << static_cast<char>(c.key);
    }
    for (int i = 0; i < 60; i++)
        twin_key_event(hw->win, 'N');
    EXPECT_EQ(hw->top, hw->text_lines - 1);  // stops at the last line

    // Esc closes this window, Q every help window.
    show("OHNE");
    show("HELP_KILL");
    ASSERT_EQ(list_count(help_windows), 3);
    twin_key_event(front()->win, 27);
    EXPECT_EQ(list_count(help_windows), 2);
    twin_key_event(front()->win, 'q');
    EXPECT_EQ(help_windows, nullptr);
    EXPECT_EQ(help_files, nullptr);
}

TEST_F(Help, BuiltTextsOpenAsInfoWithTheirLinks)
{
    std::string built = "HELP\n2\nZwei help\n" + std::string(40, 'L') + " " + std::string(40, 'Z') +
                        "\nText &zwei\nmehr\n&END\nnie gezeigt\n";
    ASSERT_EQ(help_show_text(parent, built.c_str()), 1);
    plat_test_run_until_idle();
    HelpWindow* hw = front();
    ASSERT_NE(hw, nullptr);
    EXPECT_STREQ(hw->win->title, "Info");
    EXPECT_EQ(hw->text_lines, 2);
    ASSERT_EQ(hw->link_count, 2);
    EXPECT_EQ(strlen(hw->links[1].label), 31u);  // cut to its field
    EXPECT_EQ(strlen(hw->links[1].target), 31u);

    // A link count beyond the lines there are, or no number, stays in bounds.
    ASSERT_EQ(help_show_text(parent, "HELP\n7\nA b\n"), 1);
    EXPECT_EQ(front()->link_count, 1);
    EXPECT_EQ(front()->text_lines, 0);
    ASSERT_EQ(help_show_text(parent, "HELP\n-4\nText\n"), 1);
    EXPECT_EQ(front()->link_count, 0);
    EXPECT_EQ(front()->text_lines, 1);
    ASSERT_EQ(help_show_plain(parent, "Notiz\nzweite"), 1);
    EXPECT_EQ(front()->text_lines, 2);
    EXPECT_STREQ(front()->text[0], "Notiz");
    plat_test_run_until_idle();
}

// The pages of the home template: every topic of the index opens, and every
// link leads to a topic of the index.
TEST_F(Help, HomeTemplateHasAPageForEveryTopic)
{
    std::string hilfe = std::string(QVL3_SOURCE_DIR) + "/modeler/home/hilfe/";
    help_exit();
    ASSERT_EQ(help_init((hilfe + "help_ind.txt").c_str()), 1);
    ASSERT_EQ(help_add_directory(hilfe.c_str()), 1);
    std::istringstream index(shell_test::read_file(hilfe + "help_ind.txt"));
    int count = 0;
    index >> count;
    std::set<std::string> topics;
    std::vector<std::string> order;
    for (int i = 0; i < count; i++) {
        std::string topic, file;
        ASSERT_TRUE(index >> topic >> file);
        topics.insert(topic);
        order.push_back(topic);
    }
    // The count on the first line matches the entries below it.
    std::string rest, extra;
    while (index >> extra)
        rest += extra;
    EXPECT_GE(count, 97);
    EXPECT_EQ(rest, "") << "entries beyond the count";
    for (const char* t :
         {"INFOTEXT", "STARTHELP", "PKLBENCH", "HIRABENCH", "HIRABENCH_KILL", "MATBENCH", "Button_Leiste",
          "Tool_Leiste", "TOOLDREIMERGEHIRA", "SEQBENCH", "ANIM_JOB_WIN", "KALTO_PARAM", "ANIM_PLAYER"})
        EXPECT_TRUE(topics.count(t)) << t;
    for (const std::string& topic : order) {
        ASSERT_EQ(help_show(parent, topic.c_str()), 1) << topic;
        HelpWindow* hw = front();
        EXPECT_EQ(hw->name, topic);
        EXPECT_GT(hw->text_lines, 0) << topic;
        for (int k = 0; k < hw->link_count; k++)
            EXPECT_TRUE(topics.count(hw->links[k].target)) << topic << " -> " << hw->links[k].target;
        help_close(hw);
    }
    EXPECT_EQ(help_files, nullptr);

    // The information text opens as "Info"; its "Weitere-Infos" opens STARTHELP.
    char text[1024];
    app_info_text(text, sizeof text);
    ASSERT_EQ(help_show_text(parent, text), 1);
    plat_test_run_until_idle();
    HelpWindow* info = front();
    twin_refresh(info->win);
    plat_test_run_until_idle();
    ASSERT_EQ(list_count(info->rects), 2);
    auto* more = reinterpret_cast<HelpLinkRect*>(info->rects->next->data);
    EXPECT_STREQ(info->links[more->link].label, "Weitere-Infos");
    twin_button_event(info->win, more->x0 + 2, more->y0 + 2, TWIN_LEFT_DOWN);
    ASSERT_EQ(list_count(help_windows), 2);
    EXPECT_STREQ(front()->name, "STARTHELP");
}

// Every help file of the home template ends with its "FILEEND" line, and on
// every page each declared link label stands in the text as "&" + label, a
// word of its own (a word runs up to a blank or the line's end, so "&Label."
// is no link): otherwise the link can never be clicked.
TEST_F(Help, HomeTemplateFilesEndAndEveryLinkCanBeClicked)
{
    std::string hilfe = std::string(QVL3_SOURCE_DIR) + "/modeler/home/hilfe/";
    help_exit();
    ASSERT_EQ(help_init((hilfe + "help_ind.txt").c_str()), 1);
    ASSERT_EQ(help_add_directory(hilfe.c_str()), 1);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(hilfe)) {
        std::string name = entry.path().filename().string();
        if (name == "help_ind.txt" || entry.path().extension() != ".txt")
            continue;
        files++;
        std::istringstream in(shell_test::read_file(entry.path().string()));
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty() && line != "\r")
                last = line;
        EXPECT_EQ(last, "FILEEND") << name;
    }
    EXPECT_GE(files, 10);

    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::istringstream index(shell_test::read_file(hilfe + "help_ind.txt"));
    int count = 0;
    index >> count;
    for (int i = 0; i < count; i++) {
        std::string topic, file;
        ASSERT_TRUE(index >> topic >> file);
        ASSERT_EQ(help_show(parent, topic.c_str()), 1) << topic;
        HelpWindow* hw = front();
        std::set<std::string> words;
        for (int k = 0; k < hw->text_lines; k++)
            for (const char* p = strchr(hw->text[k], '&'); p; p = strchr(p + 1, '&'))
                words.insert(lower(std::string(p + 1, strcspn(p + 1, " \r\n"))));
        for (int k = 0; k < hw->link_count; k++)
            EXPECT_TRUE(words.count(lower(hw->links[k].label)))
                << topic << ": no &" << hw->links[k].label << " in the text";
        help_close(hw);
    }
}

}  // namespace
