// Each program started from a shell the way it cannot work: without its
// home, with an option it does not know, asked for help, and without a
// display. Each says so in one place (standard output for help, standard
// error otherwise), ends with the status a shell can test, and never hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// QVL3: the built home, unset, a folder not there, a home whose qvl3.cfg is a pipe
enum class Home { Built, Missing, Nonexistent, PipeConfig };
enum class Folder { Scratch, Disk };  // the current folder: an empty one, the staged disk

struct Start {
    const char* name;      // the case
    const char* exe;       // the program
    const char* argument;  // its one argument or null; "@tmp" is an empty folder, "@pipe" a pipe
    Home home;
    Folder folder;
    bool display_unset;    // no DISPLAY and no QVL3_HEADLESS: the program finds no display itself
    int sigterm_after_ms;  // > 0: a program that may run is sent SIGTERM then
    int status;            // the exit status expected
    const char* out;       // the start of standard output ("" for empty)
    const char* err;       // a text standard error must hold ("" for empty)
};

// gtest names the case in its messages by this.
void PrintTo(const Start& start, std::ostream* os) { *os << start.name; }

constexpr int time_limit_ms = 5000;

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Waits up to `ms` for the child: its wait status, or -1.
int wait_for(pid_t pid, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Waits up to `ms` until the child catches SIGTERM (its SigCgt mask in
// /proc): a start slowed by a busy machine or a sanitizer must not meet the
// signal before the program has said how it answers it. 1 once it does.
int wait_catches_sigterm(pid_t pid, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const std::string status_path = "/proc/" + std::to_string(pid) + "/status";
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream f(status_path);
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
                return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

class BadStart : public ::testing::TestWithParam<Start> {};

TEST_P(BadStart, SaysSoAndEnds)
{
    const Start& c = GetParam();
    std::string scratch =
        (fs::temp_directory_path() / ("qvl3_bad_start_" + std::to_string(getpid()) + "_" + c.name)).string();
    fs::remove_all(scratch);
    fs::create_directories(scratch + "/tmp");
    std::string out = scratch + "/out.txt", err = scratch + "/err.txt";
    std::string argument = c.argument ? c.argument : "";
    if (argument == "@tmp")
        argument = scratch + "/tmp/";
    if (argument == "@long") {
        // A plan at a path of 200 characters.
        argument = scratch + "/";
        while (argument.size() < 200 - 10)
            argument += std::string(std::min<size_t>(60, 200 - 10 - argument.size()), 'o') + "/";
        fs::create_directories(argument);
        argument += std::string(200 - argument.size() - 4, 'p') + ".txt";
        EXPECT_EQ(argument.size(), 200u);
        std::ofstream(argument) << "QVL3_SUBDIR szenen\n";
    }
    if (argument == "@pipe") {
        argument = scratch + "/plan";
        ASSERT_EQ(mkfifo(argument.c_str(), 0600), 0);
    }
    if (c.home == Home::PipeConfig) {
        fs::create_directories(scratch + "/home");
        ASSERT_EQ(mkfifo((scratch + "/home/qvl3.cfg").c_str(), 0600), 0);
    }

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(c.folder == Folder::Disk ? QVL3_DISK_DIR : scratch.c_str()) != 0)
            _exit(126);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (c.display_unset)
            unsetenv("QVL3_HEADLESS");
        else
            setenv("QVL3_HEADLESS", "1", 1);
        if (c.home == Home::Built)
            setenv("QVL3", QVL3_HOME_DIR, 1);
        else if (c.home == Home::Missing)
            unsetenv("QVL3");
        else if (c.home == Home::PipeConfig)
            setenv("QVL3", (scratch + "/home/").c_str(), 1);
        else
            setenv("QVL3", (scratch + "/nicht_da/").c_str(), 1);
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
            _exit(126);
        execl(c.exe, c.exe, c.argument ? argument.c_str() : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    if (c.sigterm_after_ms > 0) {
        EXPECT_EQ(wait_catches_sigterm(pid, time_limit_ms), 1) << "never caught SIGTERM";
        status = wait_for(pid, c.sigterm_after_ms);
        EXPECT_EQ(status, -1) << "ended before it was asked to: " << read_file(err);
        if (status == -1)
            kill(pid, SIGTERM);
    }
    if (status == -1)
        status = wait_for(pid, time_limit_ms);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << c.exe << " still ran after " << time_limit_ms << " ms; standard error: " << read_file(err);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << read_file(err);
    std::string o = read_file(out), e = read_file(err);
    if (*c.out) {
        EXPECT_EQ(o.rfind(c.out, 0), 0u) << o;
        EXPECT_EQ(std::count(o.begin(), o.end(), '\n'), 1) << "one line: " << o;
    } else {
        EXPECT_EQ(o, "");
    }
    if (*c.err)
        EXPECT_NE(e.find(c.err), std::string::npos) << e;
    else
        EXPECT_EQ(e, "");
    fs::remove_all(scratch);
}

// clang-format off
const Start starts[] = {
    // name               program      argument        home               folder          no display  SIGTERM status stdout                 stderr
    {"kalto3_no_home",    KALTO3_EXE,  "@tmp",         Home::Missing,     Folder::Scratch, false, 0,    1, "",                    "QVL3 nicht gesetzt"},
    {"kalto3_bad_option", KALTO3_EXE,  "--schnell",    Home::Built,       Folder::Scratch, false, 0,    2, "",                    "Aufruf: kalto3"},
    {"kalto3_help",       KALTO3_EXE,  "-h",           Home::Built,       Folder::Scratch, false, 0,    0, "Aufruf: kalto3",      ""},
    {"kalto3_long_help",  KALTO3_EXE,  "--help",       Home::Missing,     Folder::Scratch, true,  0,    0, "Aufruf: kalto3",      ""},
    {"kalto3_no_display", KALTO3_EXE,  nullptr,        Home::Built,       Folder::Scratch, true,  0,    1, "",                    "kein Display"},
    {"kalto3_headless",   KALTO3_EXE,  nullptr,        Home::Built,       Folder::Scratch, false, 0,    1, "",                    "kein Display"},
    // A pipe in place of the configuration would hold the start.
    {"kalto3_pipe_config",KALTO3_EXE,  "@tmp",         Home::PipeConfig,  Folder::Scratch, false, 0,    1, "",                    "home/qvl3.cfg nicht zu oeffnen"},
    {"modeler_no_home",   MODELER_EXE, nullptr,        Home::Nonexistent, Folder::Scratch, false, 0,    1, "",                    "Fehler aufgetreten: "},
    {"modeler_bad_option",MODELER_EXE, "-x",           Home::Built,       Folder::Scratch, false, 0,    2, "",                    "Aufruf: modeler"},
    {"modeler_help",      MODELER_EXE, "--help",       Home::Built,       Folder::Scratch, false, 0,    0, "Aufruf: modeler",     ""},
    // Without a display the modeller runs without windows until a signal.
    {"modeler_no_display",MODELER_EXE, nullptr,        Home::Built,       Folder::Scratch, true,  1500, 0, "",                    ""},
    {"setup_no_disk",     SETUP_EXE,   nullptr,        Home::Missing,     Folder::Scratch, false, 0,    1, "",                    "inst.txt nicht da"},
    {"setup_no_plan",     SETUP_EXE,   "/nicht/da/",   Home::Missing,     Folder::Disk,    false, 0,    1, "",                    "/nicht/da/ nicht da"},
    // A plan that is no plain file is refused before it is opened.
    {"setup_pipe_plan",   SETUP_EXE,   "@pipe",        Home::Missing,     Folder::Disk,    false, 0,    1, "",                    "plan nicht zu oeffnen"},
    {"setup_folder_plan", SETUP_EXE,   "@tmp",         Home::Missing,     Folder::Disk,    false, 0,    1, "",                    "tmp/ nicht zu oeffnen"},
    {"setup_bad_option",  SETUP_EXE,   "--ziel",       Home::Missing,     Folder::Disk,    false, 0,    2, "",                    "Aufruf: setup"},
    {"setup_help",        SETUP_EXE,   "-h",           Home::Missing,     Folder::Disk,    false, 0,    0, "Aufruf: setup",       ""},
    {"setup_no_display",  SETUP_EXE,   nullptr,        Home::Missing,     Folder::Disk,    true,  0,    1, "",                    "kein Display"},
    // The whole path of a long plan is taken: it is found, and only the
    // missing display ends the start.
    {"setup_long_plan",   SETUP_EXE,   "@long",        Home::Missing,     Folder::Scratch, false, 0,    1, "",                    "kein Display"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Programs, BadStart, ::testing::ValuesIn(starts),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
