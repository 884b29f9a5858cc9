// The modeller program: start-up, the bar and its menus, the restart loop.
#include "modeler/app/shell_services.h"
#include "tovak/twin_entry.h"

TWIN_PROGRAM_MAIN(app_main);
