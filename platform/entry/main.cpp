// The program entry of every deliverable: joins the arguments into one
// command line and calls WinMain, as Windows would.
#include <string>

#include "platform/presenter.h"
#include "platform/windows.h"

int main(int argc, char** argv)
{
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    plat_install_close_signals();
    // The presenter opens when the program shows its first window.
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWNORMAL);
    plat_screen_close();
    return code;
}
