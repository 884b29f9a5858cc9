// disk_texture <file.bmp | file.tif>: writes the sample texture, a 64 x 64
// checker board of two warm tones: as a 24-bit BMP for the suite's disk, or
// as an uncompressed RGB TIFF for the home's texture folder.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/bfile.h"

namespace {

const uint32_t size = 64;

// The colour of a pixel: squares of 8 pixels, light and dark.
void checker(uint32_t x, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b)
{
    bool light = ((x / 8) + (y / 8)) % 2 == 0;
    *r = light ? 240 : 140, *g = light ? 200 : 60, *b = light ? 150 : 30;
}

bool write_bmp(const char* name)
{
    const uint32_t row = size * 3, pixels = row * size;
    FILE* f = file_create(name);
    if (!f)
        return false;
    // File header, then the 40-byte information header.
    bool ok = file_write("BM", 1, 2, f) == 2 && file_write_u32(f, 54 + pixels) && file_write_u32(f, 0) &&
              file_write_u32(f, 54) && file_write_u32(f, 40) && file_write_u32(f, size) && file_write_u32(f, size) &&
              file_write_u16(f, 1) && file_write_u16(f, 24) && file_write_u32(f, 0) && file_write_u32(f, pixels) &&
              file_write_u32(f, 2835) && file_write_u32(f, 2835) && file_write_u32(f, 0) && file_write_u32(f, 0);
    // Rows bottom up, pixels as blue, green, red.
    for (uint32_t y = 0; ok && y < size; y++)
        for (uint32_t x = 0; ok && x < size; x++) {
            uint8_t bgr[3];
            checker(x, y, &bgr[2], &bgr[1], &bgr[0]);
            ok = file_write(bgr, 1, 3, f) == 3;
        }
    return file_close(f) == 0 && ok;
}

// A little-endian TIFF: the header, the pixels as one strip of rows top
// down, the three bits-per-sample values and the directory of nine entries.
bool write_tiff(const char* name)
{
    const uint32_t pixels = size * size * 3, bits_at = 8 + pixels, dir_at = bits_at + 6;
    FILE* f = file_create(name);
    if (!f)
        return false;
    bool ok = file_write("II", 1, 2, f) == 2 && file_write_u16(f, 42) && file_write_u32(f, dir_at);
    for (uint32_t y = 0; ok && y < size; y++)
        for (uint32_t x = 0; ok && x < size; x++) {
            uint8_t rgb[3];
            checker(x, y, &rgb[0], &rgb[1], &rgb[2]);
            ok = file_write(rgb, 1, 3, f) == 3;
        }
    ok = ok && file_write_u16(f, 8) && file_write_u16(f, 8) && file_write_u16(f, 8);
    // Tag, type (3 short, 4 long), count, value or offset.
    const uint32_t entries[9][4] = {{256, 3, 1, size}, {257, 3, 1, size}, {258, 3, 3, bits_at},
                                    {259, 3, 1, 1},    {262, 3, 1, 2},    {273, 4, 1, 8},
                                    {277, 3, 1, 3},    {278, 3, 1, size}, {279, 4, 1, pixels}};
    ok = ok && file_write_u16(f, 9);
    for (const auto& e : entries)
        ok = ok && file_write_u16(f, e[0]) && file_write_u16(f, e[1]) && file_write_u32(f, e[2]) &&
             file_write_u32(f, e[3]);
    ok = ok && file_write_u32(f, 0);
    return file_close(f) == 0 && ok;
}

bool ends_with(const char* text, const char* end)
{
    size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit makes the write fail (the error path runs) instead
    // of killing the program with a cut file left behind.
    signal(SIGXFSZ, SIG_IGN);
    if (argc != 2) {
        fprintf(stderr, "usage: disk_texture <file.bmp | file.tif>\n");
        return 2;
    }
    bool ok = ends_with(argv[1], ".tif") ? write_tiff(argv[1]) : write_bmp(argv[1]);
    if (!ok) {
        file_remove(argv[1]);
        fprintf(stderr, "disk_texture: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
