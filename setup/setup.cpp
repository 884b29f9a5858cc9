// The installer program setup: copies the suite from its disk folder into
// an installation folder by the plan inst.txt.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bfile.h"
#include "platform/win_kernel.h"
#include "setup/inst.h"
#include "tovak/twin_entry.h"

namespace {

// No display to ask on: the platform's rule (QVL3_HEADLESS=1, or neither an
// X nor a Wayland display named).
bool no_display()
{
    const char* headless = getenv("QVL3_HEADLESS");
    if (headless && strcmp(headless, "1") == 0)
        return true;
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
}

constexpr char usage[] = "Aufruf: setup [inst.txt]  (im Verzeichnis der Installations-Diskette; braucht ein Display)";

// An option, a plan that is not there and a start without a display (setup
// asks through windows) end at once with a message and a non-zero status;
// so does every failed installation.
int setup_main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] == '-') {
        const bool help = std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help";
        fprintf(help ? stdout : stderr, "%s\n", usage);
        twin_program.exit_code = help ? 0 : 2;
        return 1;
    }
    if (argc > 2) {
        fprintf(stderr, "%s\n", usage);
        twin_program.exit_code = 2;
        return 1;
    }
    // The plan's path whole, not cut to the 49 characters of the argument
    // vector.
    const std::string whole = argc == 2 ? twin_whole_argument(1, argv[1]) : std::string("inst.txt");
    const char* plan = whole.c_str();
    // Only a plain file is read as the plan: a pipe would hold the start.
    if (!file_absent(plan) && !file_may_open(plan, false)) {
        fprintf(stderr, "setup: %s nicht zu oeffnen\n%s\n", plan, usage);
        twin_program.exit_code = 1;
        return 1;
    }
    FILE* f = plat_fopen(plan, "rb");
    if (!f) {
        fprintf(stderr, "setup: %s nicht da\n%s\n", plan, usage);
        twin_program.exit_code = 1;
        return 1;
    }
    fclose(f);
    if (no_display()) {
        fprintf(stderr, "setup: kein Display: setup fragt in Fenstern und braucht ein Display (DISPLAY)\n");
        twin_program.exit_code = 1;
        return 1;
    }
    if (!inst_main(argc, argv)) {
        twin_program.exit_code = 1;
        return 0;
    }
    return 1;
}

}  // namespace

TWIN_PROGRAM_MAIN(setup_main);
