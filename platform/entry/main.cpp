// The program entry of every deliverable: joins the arguments into one
// command line and calls the registered WinMain, as Windows would call the
// program's. The window library registers its WinMain at static
// initialisation (platform/win_kernel.h); this library names nothing above
// the platform.
#include <cstdio>
#include <string>

#include "platform/presenter.h"
#include "platform/windows.h"

int main(int argc, char** argv)
{
    PlatProgramEntry entry = plat_program_entry();
    if (!entry) {
        fprintf(stderr, "no program entry registered (WinMain of the window library not linked)\n");
        return 1;
    }
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    plat_install_close_signals();
    // The presenter opens when the program shows its first window.
    int code = entry(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWNORMAL);
    plat_screen_close();
    return code;
}
