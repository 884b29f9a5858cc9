// The system layer.
#include "tovak/tsys.h"

#include <cstring>

#include "base/bfile.h"
#include "platform/windows.h"

// Answers small questions about the machine through direct Win32 calls, with no state shared
// between the functions. Names come back as static strings that the caller must not free, and
// failures as 0 or a fallback text.
const char* tsys_processor_name()
{
    static const struct {
        DWORD type;
        const char* name;
    } names[] = {
        {386, "INTEL 80386"}, {486, "INTEL 80486"}, {586, "INTEL PENTIUM"},     {2000, "MIPS R2000"},
        {3000, "MIPS R3000"}, {4000, "MIPS R4000"}, {21064, "DEC-ALPHA 21064"},
    };
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    for (const auto& n : names)
        if (n.type == info.dwProcessorType)
            return n.name;
    return "unbekannter Prozessor";
}

const char* tsys_os_name() { return (GetVersion() & 0x80000000u) ? "Win32s" : "Windows NT"; }

int tsys_run(const char* command_line) { return WinExec(command_line, SW_SHOW) >= 32 ? 1 : 0; }

// The current directory with a trailing backslash; the backslash is added
// only when it fits into the buffer.
int tsys_current_dir(int size, char* buffer)
{
    if (!buffer || size <= 0)
        return 0;
    DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
    if (n == 0 || n >= static_cast<DWORD>(size))
        return 0;
    if (buffer[n - 1] != '\\') {
        // The backslash and the terminator both need space: "C:\ab" has n = 5 and needs size 7,
        // while size 6 is refused. A root such as "C:\" already ends in a backslash and skips
        // this.
        if (n + 1 >= static_cast<DWORD>(size))
            return 0;
        buffer[n] = '\\';
        buffer[n + 1] = 0;
    }
    return 1;
}

int tsys_file_exists(const char* path) { return file_exists(path); }
