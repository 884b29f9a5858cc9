// The built modeler as a user starts it headless: it idles, SIGTERM ends it
// with status 0; without the help index it ends with the entry's message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/modeler/shell_fixture.h"

namespace {

using namespace shell_test;

// Starts the program with QVL3 set to home, output into a file; its pid.
pid_t start_modeler(const std::string& home, const std::string& out)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("QVL3", home.c_str(), 1);
        setenv("QVL3_HEADLESS", "1", 1);
        FILE* f = freopen(out.c_str(), "w", stderr);
        (void)f;
        execl(MODELER_EXE, "modeler", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits up to `ms` for the program to end: its wait status, or -1.
int wait_for(pid_t pid, int ms)
{
    for (int t = 0; t < ms; t += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(ModelerProgram, IdlesAndEndsOnSigterm)
{
    std::string home = std::string(MODELER_EXE).substr(0, std::string(MODELER_EXE).rfind('/') + 1);
    std::string out = scratch_dir("modeler_out") + "stderr.txt";
    pid_t pid = start_modeler(home, out);
    ASSERT_GT(pid, 0);
    // Still running after a while: it waits for input.
    EXPECT_EQ(wait_for(pid, 1500), -1) << read_file(out);
    kill(pid, SIGTERM);
    int status = wait_for(pid, 10000);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "modeler did not end on SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(out), "");
}

TEST(ModelerProgram, WithoutHelpIndexItSaysSo)
{
    std::string home = scratch_dir("modeler_nohelp");
    make_home(home, config_template(home + "tmp/"));
    std::filesystem::remove(home + "hilfe/help_ind.txt");
    std::string out = home + "stderr.txt";
    pid_t pid = start_modeler(home, out);
    int status = wait_for(pid, 10000);
    ASSERT_NE(status, -1);
    EXPECT_EQ(read_file(out), "Fehler aufgetreten: Ordner für hilfe-system \"" + home +
                                  "hilfe/\" nicht richtig oder Datei " + home + "hilfe/help_ind.txt fehlt\n");
    std::filesystem::remove_all(home);
}

}  // namespace
