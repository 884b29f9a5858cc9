// Program entry, command-line splitting, library start-up and the system layer.
#include <cstring>
#include <string>
#include <vector>

#include "tovak/tsys.h"
#include "tovak/twin_entry.h"
#include "tovak_fixture.h"

namespace {

// Copies the vector left by the last twin_split_command_line into strings, so that a whole split
// compares in one step.
std::vector<std::string> args()
{
    std::vector<std::string> v;
    for (int i = 0; i < twin_argc; ++i)
        v.emplace_back(twin_argv[i]);
    return v;
}

// Slot 0 is "main" even for an empty line, and a run of blanks and commas counts as one separator,
// so no empty words arise. A path with a blank in it becomes two arguments.
TEST(TovakEntry, SplitsAtBlanksAndCommas)
{
    struct {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,b  c,,d", {"main", "a", "b", "c", "d"}},
        {"", {"main"}},
        {"   ", {"main"}},
        {",x,", {"main", "x"}},
        {"c:\\tmp\\qvl3 dir", {"main", "c:\\tmp\\qvl3", "dir"}},
    };
    for (const auto& c : cases) {
        twin_split_command_line(c.line);
        EXPECT_EQ(args(), c.expected) << c.line;
    }
}

TEST(TovakEntry, LimitsCutInsteadOfOverrunning)
{
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += "w" + std::to_string(i) + " ";
    twin_split_command_line(line.c_str());
    EXPECT_EQ(twin_argc, TWIN_MAX_ARGS);
    // Slot 0 holds "main", so slot 29 holds the 29th word, which is "w28" as the words count from
    // 0. The words beyond TWIN_MAX_ARGS are dropped.
    EXPECT_STREQ(twin_argv[29], "w28");
    twin_split_command_line(std::string(80, 'x').c_str());
    // A slot keeps 49 bytes of a word; the rest is cut off and does not run on into the next slot.
    // The 500-byte word below gives the same length.
    EXPECT_EQ(strlen(twin_argv[1]), 49u);
    twin_split_command_line(std::string(500, 'y').c_str());
    EXPECT_EQ(strlen(twin_argv[1]), 49u);
    // 66 two-byte characters: cut to 98 bytes, never inside a character.
    std::string umlauts;
    // 120 characters of two bytes make 240 bytes. The stored text keeps 198 of them, which is 99
    // whole characters.
    for (int i = 0; i < 120; ++i)
        umlauts += "ä";
    twin_set_error_text(umlauts.c_str());
    EXPECT_EQ(strlen(twin_error_text()), 198u);
}

// A program that needs a path takes its argument whole from the command
// line: the vector's slot holds only 49 bytes of it. The word at the
// argument's place is taken only when it begins with the vector's word.
TEST(TovakEntry, WholeArgumentComesFromTheCommandLine)
{
    const std::string path = "/" + std::string(198, 'p') + "/inst.txt";  // 208 bytes
    ProgramDescriptor* const before = twin_descriptor;
    ProgramDescriptor descriptor{};
    // twin_whole_argument finds the command line through this global, so the test puts its own
    // descriptor there and sets the old one back at the end.
    twin_descriptor = &descriptor;
    struct Case {
        std::string line;
        int index;
        std::string expected;
    } const cases[] = {
        {path, 1, path},       {"a,," + path + "  b", 2, path},
        {"a " + path, 1, "a"}, {std::string(49, 'k') + " " + std::string(60, 'k'), 2, std::string(60, 'k')},
        {"kurz", 1, "kurz"},   {"kurz", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " #" + std::to_string(c.index));
        std::vector<char> line(c.line.begin(), c.line.end());
        line.push_back(0);
        descriptor.command_line = line.data();
        twin_split_command_line(line.data());
        // An index past the vector passes an empty word: "kurz" fills slots 0 and 1 only, so index
        // 2 must give "".
        const char* cut = c.index < twin_argc ? twin_argv[c.index] : "";
        EXPECT_EQ(twin_whole_argument(c.index, cut), c.expected);
    }
    // A word that is not the vector's (a main called with a vector of its
    // own) is not put in its place.
    char line[] = "/tmp/anderer/pfad";
    descriptor.command_line = line;
    EXPECT_EQ(twin_whole_argument(1, "/tmp/mein"), "/tmp/mein");
    // Without a descriptor there is no command line to look in, and the word passed in comes back
    // unchanged.
    twin_descriptor = nullptr;
    EXPECT_EQ(twin_whole_argument(1, "/tmp/mein"), "/tmp/mein");
    // The descriptor is a local variable, so its address must not stay in the global after the
    // test.
    twin_descriptor = before;
}

// The test sets these before each WinMain call and test_main acts on them. A g_main_quit below 0
// means that no quit message is posted.
int g_main_result = 0;
const char* g_main_error = "";
int g_main_quit = -1;
int g_main_calls = 0;

int test_main(int argc, char** argv)
{
    ++g_main_calls;
    // The line "scene.q3" gives two arguments, as "main" comes first.
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[0], "main");
    twin_set_error_text(g_main_error);
    if (g_main_quit >= 0) {
        // The quit is posted before the loop starts, so the loop finds it waiting and returns
        // instead of hanging the test.
        PostQuitMessage(g_main_quit);
        twin_main_loop();
    }
    return g_main_result;
}

TEST(TovakEntry, WinMainShowsErrorTextOnlyWhenMainFails)
{
    plat_test_reset();
    twin_register_main(test_main);
    char line[] = "scene.q3";
    // The main's result is 1 for success and 0 for failure, the reverse of the exit code. The box
    // needs both a failure and a text: the second case has only the text, the third only the
    // failure.
    struct {
        int result;
        const char* error;
        int quit;
        int exit_code;
        size_t boxes;
    } cases[] = {
        {0, "Initialisierungs Fehler #1", -1, 1, 1},  // a failure ends with a non-zero status
        {1, "stored but not shown", -1, 0, 0},
        {0, "", 7, 7, 0},  // the exit code is the quit's parameter
    };
    size_t boxes = 0;
    for (const auto& c : cases) {
        g_main_result = c.result;
        g_main_error = c.error;
        g_main_quit = c.quit;
        EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL), c.exit_code);
        boxes += c.boxes;
        // The transcript grows over all cases, so it is compared with the running sum of boxes,
        // not with the count of one case.
        ASSERT_EQ(plat_test_msgbox_transcript().size(), boxes);
    }
    EXPECT_EQ(plat_test_msgbox_transcript()[0].title, "Fehler aufgetreten");
    EXPECT_EQ(plat_test_msgbox_transcript()[0].text, "Initialisierungs Fehler #1");
    EXPECT_EQ(plat_test_msgbox_transcript()[0].style, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_STREQ(twin_program.class_name, "prog");
    EXPECT_EQ(g_main_calls, 3);
}

TEST(TovakEntry, IsThePlatformsRegisteredEntry)
{
    // The platform's main starts a program only through this registration.
    EXPECT_EQ(plat_program_entry(), &WinMain);
}

TEST(TovakSystem, ProcessorAndSystemNames)
{
    plat_test_reset();
    struct {
        DWORD type;
        const char* name;
    } cases[] = {{386, "INTEL 80386"},       {486, "INTEL 80486"},          {586, "INTEL PENTIUM"},
                 {2000, "MIPS R2000"},       {3000, "MIPS R3000"},          {4000, "MIPS R4000"},
                 {21064, "DEC-ALPHA 21064"}, {686, "unbekannter Prozessor"}};
    // The names follow the type number; 686 has no entry of its own and gets the fallback name.
    for (const auto& c : cases) {
        plat_test_set_processor_type(c.type);
        EXPECT_STREQ(tsys_processor_name(), c.name);
    }
    EXPECT_STREQ(tsys_os_name(), "Windows NT");
    // In a Windows version number the high bit marks a system that is not NT; the low bytes 03 and
    // 0A mean 3.10.
    plat_test_set_version(0x80000A03u);
    EXPECT_STREQ(tsys_os_name(), "Win32s");
}

TEST(TovakSystem, CurrentDirectoryFilesAndPrograms)
{
    plat_test_reset();
    char buf[4096];
    ASSERT_EQ(tsys_current_dir(sizeof buf, buf), 1);
    size_t n = strlen(buf);
    // The folder ends in exactly one backslash, so a file name can be appended directly.
    EXPECT_EQ(buf[n - 1], '\\');
    EXPECT_NE(buf[n - 2], '\\');
    char tiny[4];
    EXPECT_EQ(tsys_current_dir(sizeof tiny, tiny), 0);  // does not fit: no overrun
    EXPECT_EQ(tsys_file_exists(buf), 1);                // the folder, with its backslash
    EXPECT_EQ(tsys_file_exists("/no/such/file"), 0);
    plat_test_set_program_dir("/nonexistent");
    // The program folder does not exist, so the start must fail and report 0.
    EXPECT_EQ(tsys_run("KALTO3.EXE c:\\tmp"), 0);
}

using TovakInit = TovakTest;

TEST_F(TovakInit, ReadsTheDisplayAndRegistersClasses)
{
    EXPECT_EQ(twin_lib.depth, 8);
    EXPECT_EQ(twin_lib.palette_size, 256);
    EXPECT_EQ(twin_lib.usable_colours, 240);
    EXPECT_EQ(twin_lib.reserved_colours, 20);
    EXPECT_EQ(twin_display_can(13), 1);
    EXPECT_EQ(twin_display_can(12), 0);
    EXPECT_EQ(twin_lib.is_nt, 1);
    EXPECT_EQ(twin_default_red[0], 192);
    EXPECT_EQ(screen->display.grey, 0);
    EXPECT_EQ(screen->display.black, 1);
    EXPECT_EQ(screen->display.white, 2);
    // Entries 0 to 19 are the reserved colours counted above, so the first free one is 20.
    EXPECT_EQ(screen->first_free, 20);
    WNDCLASSA wc{};
    // A valid window procedure leaves the name already being registered as the reason for
    // RegisterClassA to return 0.
    wc.lpfnWndProc = DefWindowProcA;
    for (const char* name : {"prog", "TWIN_REQUESTER", "TOSPORT"}) {
        wc.lpszClassName = name;
        EXPECT_EQ(RegisterClassA(&wc), 0) << name;  // taken by twin_init
    }
    // A second start after shut-down works (the modeler's restart loop).
    twin_exit();
    ASSERT_EQ(twin_init(&twin_program), 1);
    // Stored in the fixture's own member, which would otherwise still hold the pointer from before
    // twin_exit.
    screen = twin_open_screen(640, 480);
    EXPECT_TRUE(screen);
}

TEST_F(TovakInit, TrueColourDisplayCounts240Colours)
{
    twin_exit();
    // The depth is changed between twin_exit and twin_init because the start is what reads the
    // display. The palette figures come out the same as at 8 bits.
    plat_test_set_display_depth(24);
    ASSERT_EQ(twin_init(&twin_program), 1);
    EXPECT_EQ(twin_lib.depth, 24);
    EXPECT_EQ(twin_lib.palette_size, 256);
    EXPECT_EQ(twin_lib.usable_colours, 240);
    screen = twin_open_screen(640, 480);
    ASSERT_TRUE(screen);
    EXPECT_EQ(twin_open_screen(640, 480), nullptr);  // one screen at a time
}

TEST_F(TovakInit, BusyCursorNests)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    twin_busy_on();
    twin_busy_on();
    // SetCursor returns the cursor it replaces, so this shows that the wait cursor was already
    // set.
    EXPECT_EQ(SetCursor(wait), wait);
    // Two calls of twin_busy_on need two of twin_busy_off: after the first the wait cursor stays,
    // after the second the arrow returns.
    twin_busy_off();
    EXPECT_EQ(twin_lib.current_cursor, wait);
    twin_busy_off();
    EXPECT_EQ(twin_lib.current_cursor, arrow);
    twin_busy_off();  // without a matching twin_busy_on
    EXPECT_EQ(twin_lib.current_cursor, arrow);
}

}  // namespace
