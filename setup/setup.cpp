// The installer program setup: copies the suite from its disk folder into
// an installation folder by the plan inst.txt.
#include "setup/inst.h"
#include "tovak/twin_entry.h"

TWIN_PROGRAM_MAIN(inst_main);
