// Fuzzes the writers' way of going on with a picture already on disk: the
// input is a damaged Kalto or IFF24 file that is opened for continued
// writing, positioned, given one more line and closed, then read back.
//
// Input: byte 0 the type (even: Kalto, odd: IFF24), byte 1 the width - 1,
// bytes 2-3 the position to go on from (big-endian), then the file.
//
// An IFF24 picture goes on only behind whole lines it can read back, so once
// the line is written the file must read to its end with that line last.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_file.h"
#include "pictures/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int type = (data[0] & 1) ? IMG_TYPE_IFF24 : IMG_TYPE_KALTO;
    const int width = data[1] % 64 + 1;
    const long position = data[2] * 256L + data[3];
    const char* name = fuzz_input_file("resume", data + 4, size - 4);
    if (!name || !img_open_write(name, 4, width, type, 1))
        return 0;
    std::vector<uint8_t> r(static_cast<size_t>(width), 0x12), g(r.size(), 0x80), b(r.size(), 0xFE);
    img_write_tell();
    img_write_seek(position);
    const bool written = img_write_line(r.data(), g.data(), b.data()) == 1;
    const bool closed = img_close_write() == 1;
    const bool check = type == IMG_TYPE_IFF24 && written && closed;

    int h, w, t;
    if (!img_open_read(name, &h, &w, &t)) {
        if (check)
            std::abort();
        return 0;
    }
    std::vector<uint8_t> rr(static_cast<size_t>(w) + 1), gg(rr.size()), bb(rr.size());
    int y = 0;
    while (y < h && img_read_line(rr.data(), gg.data(), bb.data()))
        y++;
    img_close_read();
    if (check &&
        (t != IMG_TYPE_IFF24 || w != width || y != h || h < 1 || std::memcmp(rr.data(), r.data(), r.size()) != 0 ||
         std::memcmp(gg.data(), g.data(), g.size()) != 0 || std::memcmp(bb.data(), b.data(), b.size()) != 0))
        std::abort();
    return 0;
}
