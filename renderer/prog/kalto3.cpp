// The renderer program kalto3: started alone it shows its window; started
// with a temporary directory it renders the scripts that arrive there.
#include "renderer/prog/kalto.h"
#include "tovak/twin_entry.h"

TWIN_PROGRAM_MAIN(rnd_main);
