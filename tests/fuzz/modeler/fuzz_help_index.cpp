// libFuzzer harness: the help viewer's index reader (help_ind.txt: a count,
// then pairs of topic and file). Links qvl_modeler.
#include <cstdint>

#include "modeler/help/help.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("help_index", data, size);
    if (name)
        help_init(name);
    return 0;
}
