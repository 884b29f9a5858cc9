// libFuzzer harness: the suite's own animation stream (type 1: colour maps,
// a full frame, long-word deltas), read whole and as a stream; the stream
// reader also takes IFF ANIM and FLC files, which its seeds hold too.
#include "fuzz_anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_anim_setup();
    const char* name = fuzz_input_file("anim_stream", data, size);
    if (!name)
        return 0;
    fuzz_anim_stream(name);
    fuzz_anim_whole(name);
    return 0;
}
