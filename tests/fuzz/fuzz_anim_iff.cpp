// libFuzzer harness: the animation readers on IFF ANIM files (FORM ANIM of
// FORM ILBM frames: BMHD, CMAP, CAMG, BODY, ANHD, DLTA), read whole and as a stream.
#include "fuzz_anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_anim_setup();
    const char* name = fuzz_input_file("anim_iff", data, size);
    if (!name)
        return 0;
    fuzz_anim_whole(name);
    fuzz_anim_stream(name);
    return 0;
}
