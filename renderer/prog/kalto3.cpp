// The renderer program kalto3: started alone it shows its window; started
// with a temporary directory it renders the scripts that arrive there.
#include <malloc.h>

#include <cstdio>
#include <string_view>

#include "platform/presenter.h"
#include "renderer/prog/kalto.h"
#include "tovak/twin_entry.h"

namespace {

constexpr char usage[] =
    "Aufruf: kalto3 [Temp-Verzeichnis]  (QVL3 nennt das Home-Verzeichnis; ohne Temp-Verzeichnis "
    "oeffnet kalto3 seine Fenster und braucht ein Display)";

// What cannot start is answered before anything else: an option (no
// directory name begins with "-"), and the windows without a display,
// where nobody could ever use or close them.
int kalto3_main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] == '-') {
        const bool help = std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help";
        fprintf(help ? stdout : stderr, "%s\n", usage);
        twin_program.exit_code = help ? 0 : 2;
        return 1;
    }
    if (argc <= 1 && plat_headless()) {
        fprintf(stderr, "kalto3: kein Display: ohne Temp-Verzeichnis braucht kalto3 ein Display (DISPLAY)\n%s\n",
                usage);
        twin_program.exit_code = 1;
        return 1;
    }
    // Tables of up to 32 MB come from the heap and go back to it, not to the
    // system: a frame's tables reuse the memory of those given back before
    // them (the scene file once read, the last frame's), where a mapping of
    // their own would be fresh pages, each cleared by the system at its
    // first touch.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return rnd_main(argc, argv);
}

}  // namespace

TWIN_PROGRAM_MAIN(kalto3_main);
