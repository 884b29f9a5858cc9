// Path mapping, files, WinExec, message boxes, system values and clocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/path_map.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

class PlatKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        char tmpl[] = "/tmp/qvl3_plat_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        setenv("QVL3_DRIVE_Q", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QVL3_DRIVE_Q");
        std::string cmd = "rm -rf '" + root + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    void write(const std::string& host_path, const std::string& text) { std::ofstream(host_path) << text; }
    std::string root;
};

TEST_F(PlatKernel, PathsMapDrivesBackslashesAndCase)
{
    mkdir((root + "/Scenes").c_str(), 0755);
    write(root + "/Scenes/Tmp.Q3", "x");
    struct {
        const char* suite;
        std::string host;
    } cases[] = {
        {"q:\\scenes\\tmp.q3", root + "/Scenes/Tmp.Q3"},  // case found again
        {"Q:/Scenes/Tmp.Q3", root + "/Scenes/Tmp.Q3"},    // written as it is
        {"q:\\SCENES\\new.q3", root + "/Scenes/new.q3"},  // a new file in a found folder
        {"q:", root},
        {"q:\\..\\scenes\\.\\tmp.q3", root + "/Scenes/Tmp.Q3"},  // no way out of the drive's folder
        {"q:scenes\\..\\..\\Scenes\\tmp.q3", root + "/Scenes/Tmp.Q3"},
        {"q:\\scenes\\", root + "/Scenes/"},
        {"q:\\..", root},
        {"/etc/hostname", "/etc/hostname"},  // host path
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_map_path(c.suite), c.host) << c.suite;
    FILE* f = plat_fopen("q:\\SCENES\\TMP.q3", "rb");
    ASSERT_TRUE(f);
    fclose(f);
    EXPECT_EQ(plat_access("q:\\scenes\\tmp.q3", 0), 0);
    EXPECT_EQ(plat_remove("q:\\scenes\\TMP.Q3"), 0);
    EXPECT_EQ(plat_access("q:\\scenes\\tmp.q3", 0), -1);
}

TEST_F(PlatKernel, FindFilesMatchesWithoutCase)
{
    write(root + "/a.TXT", "1");
    write(root + "/b.txt", "22");
    write(root + "/c.dat", "333");
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA("q:\\*.txt", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string names = fd.cFileName;
    while (FindNextFileA(h, &fd))
        names += std::string(",") + fd.cFileName;
    FindClose(h);
    EXPECT_EQ(names, "a.TXT,b.txt");
    EXPECT_EQ(FindFirstFileA("q:\\*.xyz", &fd), INVALID_HANDLE_VALUE);
    // Brackets are no wildcards: a name with them finds itself and nothing else.
    write(root + "/bild[1].tga", "4");
    write(root + "/bild1.tga", "5");
    for (const char* pattern : {"q:\\BILD[1].tga", "q:\\bild[*"}) {
        h = FindFirstFileA(pattern, &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << pattern;
        EXPECT_STREQ(fd.cFileName, "bild[1].tga");
        SetLastError(0);
        EXPECT_FALSE(FindNextFileA(h, &fd));
        EXPECT_EQ(GetLastError(), 18u) << pattern;  // no more files
        FindClose(h);
    }
    EXPECT_EQ(GetFileAttributesA("q:\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("q:\\none"), INVALID_FILE_ATTRIBUTES);
}

// Copying and moving never lose a file: not onto an existing name, and not a
// file onto itself (also when the names differ only in case).
// A copied program is made executable for whoever may read it, through the
// path mapping; a folder or a missing file is refused.
TEST_F(PlatKernel, SetExecutableFollowsTheReadBits)
{
    write(root + "/Prog", "#!/bin/sh\n");
    chmod((root + "/Prog").c_str(), 0640);
    EXPECT_EQ(plat_set_executable("q:\\prog"), 0);
    struct stat st;
    ASSERT_EQ(stat((root + "/Prog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(plat_set_executable("q:\\fehlt"), -1);
    EXPECT_EQ(plat_set_executable("q:\\"), -1);
}

// Full path names: "." and ".." resolved, the file part, the size needed when
// the buffer is short (terminator counted) and the length copied otherwise.
TEST_F(PlatKernel, FullPathNames)
{
    struct {
        const char* path;
        std::string full;
        const char* file;  // null: no file part
    } cases[] = {
        {"q:\\scenes\\tmp.q3", "q:\\scenes\\tmp.q3", "tmp.q3"},
        {"q:/a\\.\\b\\..\\c.txt", "q:\\a\\c.txt", "c.txt"},
        {"q:\\..\\..\\c.txt", "q:\\c.txt", "c.txt"},
        {"q:\\bilder\\", "q:\\bilder\\", nullptr},
        {"q:\\a\\b\\..", "q:\\a", "a"},
        {"q:\\", "q:\\", nullptr},
        {"/tmp//x/../y z.txt", "/tmp/y z.txt", "y z.txt"},
        {"rel\\name.txt", root + "/rel/name.txt", "name.txt"},
    };
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(root.c_str()), 0);
    char real_root[4096];
    ASSERT_TRUE(getcwd(real_root, sizeof real_root));
    cases[7].full = std::string(real_root) + "/rel/name.txt";
    for (const auto& c : cases) {
        char buf[300];
        char* file = buf;
        DWORD n = GetFullPathNameA(c.path, sizeof buf, buf, &file);
        EXPECT_EQ(n, c.full.size()) << c.path;
        EXPECT_EQ(std::string(buf), c.full) << c.path;
        if (c.file)
            EXPECT_STREQ(file, c.file) << c.path;
        else
            EXPECT_EQ(file, nullptr) << c.path;
        buf[0] = '#';
        EXPECT_EQ(GetFullPathNameA(c.path, static_cast<DWORD>(c.full.size()), buf, nullptr), c.full.size() + 1);
        EXPECT_EQ(buf[0], '#');  // a short buffer is not written
    }
    EXPECT_EQ(GetFullPathNameA("", 10, cwd + 0, nullptr), 0u);
    EXPECT_EQ(chdir(cwd), 0);
}

TEST_F(PlatKernel, WinExecStartsSiblingPrograms)
{
    plat_test_set_program_dir(root.c_str());
    EXPECT_EQ(WinExec("c:\\qvl3\\KALTO3.EXE q:\\tmp", SW_SHOW), 2u);  // not there
    std::string marker = root + "/ran";
    write(root + "/kalto3", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + marker + "'\n");
    chmod((root + "/kalto3").c_str(), 0755);
    EXPECT_EQ(plat_map_program("KALTO3.EXE"), root + "/kalto3");
    // The ending goes also from a name of one letter.
    write(root + "/k", "#!/bin/sh\n");
    chmod((root + "/k").c_str(), 0755);
    EXPECT_EQ(plat_map_program("K.EXE"), root + "/k");
    EXPECT_EQ(WinExec("c:\\qvl3\\KALTO3.EXE q:\\tmp", SW_SHOW), 33u);
    // The program runs without being waited for; give it a moment. The file
    // appears before the line is written into it: wait for the whole line.
    auto line_written = [&marker]() {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(marker);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!text.empty() && text.back() == '\n')
                break;
            usleep(10000);
        }
        return text.substr(0, text.find('\n'));
    };
    EXPECT_EQ(line_written(), "q:\\tmp");
    // A quoted program name may hold blanks; the arguments reach the program
    // as they are, never through a shell.
    remove(marker.c_str());
    EXPECT_EQ(WinExec("\"c:\\qvl3 neu\\KALTO3.EXE\" $(touch${IFS}x);x", SW_SHOW), 33u);
    EXPECT_EQ(line_written(), "$(touch${IFS}x);x");
    EXPECT_EQ(WinExec("\"c:\\qvl3\\KALTO3.EXE", SW_SHOW), 2u);  // the quote never ends
    // There but unable to run: a failure, not a start.
    write(root + "/kalto3", "#!/no/such/interpreter\n");
    EXPECT_EQ(WinExec("KALTO3.EXE", SW_SHOW), 11u);
}

// The program-exists check follows the rule WinExec starts by: the program
// beside the running one, whatever folder the name gives; a file of that name
// elsewhere does not count. The same-file check sees through the path mapping.
TEST_F(PlatKernel, ProgramExistsAndSameFile)
{
    mkdir((root + "/qvl3").c_str(), 0755);
    write(root + "/qvl3/kalto3", "#!/bin/sh\n");
    ASSERT_EQ(plat_set_executable((root + "/qvl3/kalto3").c_str()), 0);
    write(root + "/qvl3/daten", "x");
    write(root + "/qvl3/setup", "not a program");
    write(root + "/kalto3", "#!/bin/sh\n");  // a file of that name, not a program
    struct {
        std::string program_dir;
        std::string path;
        int exists;
    } cases[] = {
        {root + "/qvl3", "q:\\qvl3\\kalto3.exe", 1},      // the program beside the running one
        {root + "/qvl3", "q:\\QVL3\\KALTO3.EXE", 1},      // without regard to case
        {root + "/qvl3", root + "/qvl3/kalto3.exe", 1},   // in a host folder
        {root + "/qvl3", "q:\\kalto3.exe", 1},            // another home: WinExec starts the same one
        {root + "/qvl3", "q:\\woanders\\KALTO3.EXE", 1},  // a home without its own copy
        {root, "q:\\qvl3\\kalto3.exe", 0},                // not executable beside the running one
        {root + "/qvl3", "q:\\qvl3\\daten", 0},           // a data file is no program
        {root + "/qvl3", "q:\\qvl3\\setup.exe", 0},       // not executable
        {root + "/qvl3", "q:\\qvl3\\modeler.exe", 0},     // not there
        {root + "/qvl3", "", 0},                          // no name
    };
    for (const auto& c : cases) {
        plat_test_set_program_dir(c.program_dir.c_str());
        EXPECT_EQ(plat_program_exists(c.path.c_str()), c.exists) << c.program_dir << " " << c.path;
    }
    EXPECT_EQ(plat_same_file("q:\\qvl3\\daten", (root + "/qvl3/daten").c_str()), 1);
    EXPECT_EQ(plat_same_file("q:\\QVL3\\DATEN", "q:\\qvl3\\daten"), 1);
    EXPECT_EQ(plat_same_file("q:\\qvl3\\daten", "q:\\qvl3\\setup"), 0);
    EXPECT_EQ(plat_same_file("q:\\qvl3\\neu", "q:\\qvl3\\neu"), 0);  // no file: nothing to share
}

TEST_F(PlatKernel, MessageBoxAnswersAndTranscript)
{
    struct {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDNO}, {MB_RETRYCANCEL, IDCANCEL}};
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "Text", "Titel", c.style), c.answer);
    plat_test_msgbox_answer(IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Soll ich neu Starten", "Frage", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO), IDNO);  // the script is used up
    const auto& t = plat_test_msgbox_transcript();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[5].title, "Frage");
    EXPECT_EQ(t[5].text, "Soll ich neu Starten");
    EXPECT_EQ(t[5].answer, IDYES);
}

TEST_F(PlatKernel, SystemValuesAndClocks)
{
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);  // Windows NT
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwProcessorType, 586u);
    DWORD t0 = GetTickCount();
    Sleep(1500);  // virtual: no real waiting
    EXPECT_EQ(GetTickCount() - t0, 1500u);
    // On the real clock a sleep comes back once its time is over, a sleep of
    // no time at once.
    plat_clock_set_virtual(false);
    t0 = GetTickCount();
    Sleep(0);
    Sleep(2);
    EXPECT_GE(GetTickCount() - t0, 2u);
    plat_clock_set_virtual(true);
    plat_srand(1);
    EXPECT_EQ(plat_rand(), 41);  // the classic sequence starts 41, 18467
    EXPECT_EQ(plat_rand(), 18467);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LE(plat_rand(), PLAT_RAND_MAX);
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), 20);
    PALETTEENTRY e[3];
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 3, e), 3u);
    EXPECT_EQ(e[0].peRed, 192);
    EXPECT_EQ(e[1].peRed, 0);
    EXPECT_EQ(e[2].peBlue, 255);
    DeleteDC(dc);
}

}  // namespace
