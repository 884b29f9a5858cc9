// Conversion between bit-plane rows and one byte per pixel, and the HAM
// line decoders.
//
// A plane row holds one bit per pixel, the leftmost pixel in the most
// significant bit of the first byte; plane p carries bit p of the pixel.
#include "pictures/iff.h"

#include <cstring>

void img_planes_from_chunky(uint8_t* const* planes, int nplanes, int width, const uint8_t* pixels, int rowbytes)
{
    for (int p = 0; p < nplanes; p++)
        std::memset(planes[p], 0, static_cast<size_t>(rowbytes));
    for (int x = 0; x < width; x++) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        const int byte = x >> 3;
        const unsigned v = pixels[x];
        for (int p = 0; p < nplanes && p < 8; p++)
            if (v & (1u << p))
                planes[p][byte] |= bit;
    }
}

void img_planes_from_chunky(uint8_t* const* planes, int width, const uint8_t* red, const uint8_t* green,
                            const uint8_t* blue, int rowbytes)
{
    img_planes_from_chunky(planes, 8, width, red, rowbytes);
    img_planes_from_chunky(planes + 8, 8, width, green, rowbytes);
    img_planes_from_chunky(planes + 16, 8, width, blue, rowbytes);
}

void img_chunky_from_planes(const uint8_t* const* planes, uint8_t* dst, int nplanes, int width, int msb_first)
{
    if (nplanes > 8)
        nplanes = 8;
    for (int x = 0; x < width; x++) {
        const int byte = x >> 3;
        const uint8_t bit = static_cast<uint8_t>(msb_first ? 0x80 >> (x & 7) : 1 << (x & 7));
        unsigned v = 0;
        for (int p = 0; p < nplanes; p++)
            if (planes[p][byte] & bit)
                v |= 1u << p;
        dst[x] = static_cast<uint8_t>(v);
    }
}

void img_chunky_from_planes(const uint8_t* const* planes, uint8_t* red, uint8_t* green, uint8_t* blue, int width,
                            int msb_first)
{
    img_chunky_from_planes(planes, red, 8, width, msb_first);
    img_chunky_from_planes(planes + 8, green, 8, width, msb_first);
    img_chunky_from_planes(planes + 16, blue, 8, width, msb_first);
}

namespace {

// HAM: the top two bits of an index select what changes (0: palette entry,
// 1: blue, 2: red, 3: green), the other bits give the entry or the new value.
// value_bits is 4 for HAM6 and 6 for HAM8; the value is not spread into the
// low bits.
void ham_decode(int value_bits, const uint8_t* index, int width, const uint32_t* pr, const uint32_t* pg,
                const uint32_t* pb, uint8_t* out_r, uint8_t* out_g, uint8_t* out_b)
{
    const unsigned mask = (1u << value_bits) - 1;
    const int shift = 8 - value_bits;
    uint8_t r = static_cast<uint8_t>(pr[0]);
    uint8_t g = static_cast<uint8_t>(pg[0]);
    uint8_t b = static_cast<uint8_t>(pb[0]);
    for (int x = 0; x < width; x++) {
        const unsigned i = index[x];  // read before out_r[x] may overwrite it
        const unsigned v = (i & mask) << shift;
        switch (i >> value_bits) {
        case 0:
            r = static_cast<uint8_t>(pr[i]);
            g = static_cast<uint8_t>(pg[i]);
            b = static_cast<uint8_t>(pb[i]);
            break;
        case 1: b = static_cast<uint8_t>(v); break;
        case 2: r = static_cast<uint8_t>(v); break;
        default: g = static_cast<uint8_t>(v); break;
        }
        out_r[x] = r;
        out_g[x] = g;
        out_b[x] = b;
    }
}

}  // namespace

void img_ham6_decode_line(const uint8_t* index, int width, const uint32_t* pal_red, const uint32_t* pal_green,
                          const uint32_t* pal_blue, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue)
{
    ham_decode(4, index, width, pal_red, pal_green, pal_blue, out_red, out_green, out_blue);
}

void img_ham8_decode_line(const uint8_t* index, int width, const uint32_t* pal_red, const uint32_t* pal_green,
                          const uint32_t* pal_blue, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue)
{
    ham_decode(6, index, width, pal_red, pal_green, pal_blue, out_red, out_green, out_blue);
}
