// Fuzzes the TRGB reader: header and uncompressed rows.
#include <vector>

#include "fuzz_file.h"
#include "pictures/trgb.h"

// Reads up to height rows into three planes of the reported width and stops at the first failure;
// only an open that returned 1 is followed by a close.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("trgb", data, size);
    int height, width;
    TrgbReader rd;
    if (!name || img_trgb_open_read(&rd, name, &height, &width) != 1)
        return 0;
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(r), b(r);
    for (int y = 0; y < height; y++)
        if (!img_trgb_read_line(&rd, r.data(), g.data(), b.data()))
            break;
    img_trgb_close_read(&rd);
    return 0;
}
