// Fuzzes the TIFF reader: directory, tags, strips and PackBits.
#include <vector>

#include "fuzz_file.h"
#include "pictures/tiff.h"

// Takes the picture row by row into three planes of the width the open reported; a short or
// damaged strip ends the loop at the first failed row, and the reader is still closed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("tiff", data, size);
    int height, width;
    TiffReader rd;
    if (!name || img_tiff_open_read(&rd, name, &height, &width) != 1)
        return 0;
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(r), b(r);
    for (int y = 0; y < height; y++)
        if (!img_tiff_read_line(&rd, r.data(), g.data(), b.data()))
            break;
    img_tiff_close_read(&rd);
    return 0;
}
