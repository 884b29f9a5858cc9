// libFuzzer harness: the BMP reader through the colour-mapped dispatch.
#include <vector>

#include "fuzz_file.h"
#include "pictures/cmap_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only BMP files: TCMP and ILBM have harnesses of their own.
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return 0;
    const char* name = fuzz_input_file("bmp", data, size);
    int h, w, c, t;
    if (!name || !img_cmap_open_read(name, &h, &w, &c, &t))
        return 0;
    uint32_t pr[256], pg[256], pb[256];
    std::vector<uint8_t> idx(static_cast<size_t>(w));
    img_cmap_read_palette(pr, pg, pb);
    for (int y = 0; y < h && img_cmap_read_line(idx.data()); y++) {
    }
    img_cmap_close_read();
    return 0;
}
