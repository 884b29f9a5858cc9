// libFuzzer harness: the animation readers on FLC files (header, frames of
// COLOR_256, COLOR_64, DELTA_FLC, byte-wise line delta, BLACK, BRUN and COPY
// chunks), read whole and as a stream.
#include "fuzz_anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_anim_setup();
    const char* name = fuzz_input_file("anim_flc", data, size);
    if (!name)
        return 0;
    fuzz_anim_whole(name);
    fuzz_anim_stream(name);
    return 0;
}
