// Version, processor, module handle, the program entry's slot and
// WinExec.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/path_map.h"
#include "platform/win_kernel.h"

// Values a test may change (testing.h).
DWORD g_plat_version = 0x05650004u;  // Windows NT 4.0, build 1381
DWORD g_plat_processor_type = PROCESSOR_INTEL_PENTIUM;

struct PlatInstanceHandle {
    int unused;
};

HINSTANCE GetModuleHandleA(LPCSTR)
{
    static PlatInstanceHandle instance{0};
    return &instance;
}

// Zero before any static initialiser runs: a registration from one is kept.
static PlatProgramEntry g_plat_program_entry = nullptr;

int plat_register_program_entry(PlatProgramEntry entry)
{
    g_plat_program_entry = entry;
    return 1;
}

PlatProgramEntry plat_program_entry() { return g_plat_program_entry; }

DWORD GetVersion() { return g_plat_version; }

void GetSystemInfo(SYSTEM_INFO* info)
{
    if (!info)
        return;
    memset(info, 0, sizeof *info);
    info->dwPageSize = 4096;
    info->dwNumberOfProcessors = 1;
    info->dwActiveProcessorMask = 1;
    info->dwProcessorType = g_plat_processor_type;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 5;
}

// Starts the named sibling program with the rest of the command line split at
// blanks, and does not wait; the program name may stand in double quotes.
// No shell sees the line. The child is started through a short-lived
// intermediate process so that no zombie is left behind.
UINT WinExec(LPCSTR command_line, UINT)
{
    if (!command_line)
        return 2;
    std::vector<std::string> words;
    std::string cur;
    const char* c = command_line;
    while (*c == ' ' || *c == '\t')
        ++c;
    if (*c == '"') {
        // A quoted program name (a folder with blanks) runs to the closing quote.
        const char* end = strchr(c + 1, '"');
        if (!end)
            return 2;
        words.emplace_back(c + 1, end);
        c = end + 1;
    }
    for (;; ++c) {
        if (*c == ' ' || *c == '\t' || *c == 0) {
            if (!cur.empty())
                words.push_back(cur);
            cur.clear();
            if (!*c)
                break;
        } else {
            cur += *c;
        }
    }
    if (words.empty())
        return 2;
    std::string program = plat_map_program(words[0].c_str());
    if (program.empty())
        return 2;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (size_t i = 1; i < words.size(); ++i)
        argv.push_back(words[i].data());
    argv.push_back(nullptr);
    // A pipe closed on exec tells whether the program really started: the
    // started child writes its errno into it only when execv failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return 0;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return 0;
    }
    if (pid == 0) {
        close(report[0]);
        pid_t child = fork();
        if (child == 0) {
            execv(program.c_str(), argv.data());
            int e = errno;
            ssize_t ignored = write(report[1], &e, sizeof e);
            (void)ignored;
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    int exec_error = 0;
    ssize_t n;
    while ((n = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;  // no process could be made
    if (n == static_cast<ssize_t>(sizeof exec_error))
        return 11;  // ERROR_BAD_FORMAT: the program is there but cannot run
    return 33;
}
