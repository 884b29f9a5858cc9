// The modeller program: start-up, the bar and its menus, the restart loop.
#include <cstdio>
#include <string_view>

#include "modeler/app/shell_services.h"
#include "tovak/twin_entry.h"

namespace {

constexpr char usage[] =
    "Aufruf: modeler  (QVL3 nennt das Home-Verzeichnis; ohne Display laeuft er ohne Fenster, "
    "bis Ctrl-C oder SIGTERM ihn beendet)";

// The modeller takes no option: one is answered with how it is started.
int modeler_main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] == '-') {
        const bool help = std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help";
        fprintf(help ? stdout : stderr, "%s\n", usage);
        twin_program.exit_code = help ? 0 : 2;
        return 1;
    }
    return app_main(argc, argv);
}

}  // namespace

TWIN_PROGRAM_MAIN(modeler_main);
