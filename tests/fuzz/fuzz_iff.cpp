// libFuzzer harness: the 24-plane and the colour-mapped IFF ILBM readers.
#include <vector>

#include "fuzz_file.h"
#include "pictures/cmap_pictures.h"
#include "pictures/iff.h"

// Both readers get the same scratch file in turn, and each is closed only if its open returned 1.
// The line buffers take the width that the open reported, and a line that fails ends the loop
// early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("iff", data, size);
    if (!name)
        return 0;
    int h, w, c, t;
    Iff24Reader rd;
    if (img_iff24_open_read(&rd, name, &h, &w) == 1) {
        std::vector<uint8_t> r(w), g(w), b(w);
        for (int y = 0; y < h && img_iff24_read_line(&rd, r.data(), g.data(), b.data()); y++) {
        }
        img_iff24_close_read(&rd);
    }
    IffCmapReader cmap;
    if (img_iff_cmap_open_read(&cmap, name, &h, &w, &c, &t) == 1) {
        uint32_t pr[256] = {}, pg[256] = {}, pb[256] = {};
        std::vector<uint8_t> idx(w), g(w), b(w);
        img_iff_cmap_read_palette(&cmap, pr, pg, pb);
        // idx is passed both as the line just read and as the first output plane, so the decoding
        // runs in place.
        for (int y = 0; y < h && img_iff_cmap_read_line(&cmap, idx.data()); y++)
            img_ham8_decode_line(idx.data(), w, pr, pg, pb, idx.data(), g.data(), b.data());
        img_iff_cmap_close_read(&cmap);
    }
    return 0;
}
