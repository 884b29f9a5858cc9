// Fuzzes the JPEG reader: recognition and decoding through libjpeg.
#include <vector>

#include "fuzz_file.h"
#include "pictures/jpeg.h"

// Decodes the scratch file row by row into three planes of the reported width until a row fails;
// the reader is closed only when the open returned 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegReader rd;
    const char* name = fuzz_input_file("jpeg", data, size);
    int height, width;
    if (!name || img_jpeg_open_read(&rd, name, &height, &width) != 1)
        return 0;
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(r), b(r);
    for (int y = 0; y < height; y++)
        if (!img_jpeg_read_line(&rd, r.data(), g.data(), b.data()))
            break;
    img_jpeg_close_read(&rd);
    return 0;
}
