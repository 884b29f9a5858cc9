// disk_texture <file.bmp>: writes the sample texture that goes onto the
// suite's disk, a 64 x 64 checker board of two warm tones as a 24-bit BMP.
#include <cstdint>
#include <cstdio>

#include "base/bfile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: disk_texture <file.bmp>\n");
        return 2;
    }
    const uint32_t size = 64, row = size * 3, pixels = row * size;
    FILE* f = file_create(argv[1]);
    if (!f) {
        fprintf(stderr, "disk_texture: %s cannot be written\n", argv[1]);
        return 1;
    }
    // File header, then the 40-byte information header.
    bool ok = file_write("BM", 1, 2, f) == 2 && file_write_u32(f, 54 + pixels) && file_write_u32(f, 0) &&
              file_write_u32(f, 54) && file_write_u32(f, 40) && file_write_u32(f, size) && file_write_u32(f, size) &&
              file_write_u16(f, 1) && file_write_u16(f, 24) && file_write_u32(f, 0) && file_write_u32(f, pixels) &&
              file_write_u32(f, 2835) && file_write_u32(f, 2835) && file_write_u32(f, 0) && file_write_u32(f, 0);
    // Rows bottom up, pixels as blue, green, red; squares of 8 pixels.
    for (uint32_t y = 0; ok && y < size; y++)
        for (uint32_t x = 0; ok && x < size; x++) {
            bool light = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t bgr[3] = {static_cast<uint8_t>(light ? 150 : 30), static_cast<uint8_t>(light ? 200 : 60),
                              static_cast<uint8_t>(light ? 240 : 140)};
            ok = file_write(bgr, 1, 3, f) == 3;
        }
    if (file_close(f) != 0 || !ok) {
        file_remove(argv[1]);
        fprintf(stderr, "disk_texture: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
