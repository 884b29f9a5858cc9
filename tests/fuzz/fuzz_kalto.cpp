// Fuzzes the Kalto picture reader: header and row decoding.
#include <vector>

#include "fuzz_file.h"
#include "pictures/kalto.h"

// Reads rows into three planes sized by the width from the header; a failed row ends the loop but
// still leads to the close, a failed open does not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("kalto", data, size);
    int height, width, type;
    KaltoReader rd;
    if (!name || img_kalto_open_read(&rd, name, &height, &width, &type) != 1)
        return 0;
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(r), b(r);
    for (int y = 0; y < height; y++)
        if (!img_kalto_read_line(&rd, r.data(), g.data(), b.data()))
            break;
    img_kalto_close_read(&rd);
    return 0;
}
