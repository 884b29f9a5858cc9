// BMP colour-mapped pictures (type 8): the Windows bitmap with a 40-byte
// information header, little-endian. Written with 8 bits per pixel, rows
// bottom-up; read with 1, 2, 4 or 8 bits per pixel, bottom-up or top-down.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "pictures/cmap_formats.h"
#include "pictures/cmap_pictures.h"

namespace {

constexpr long FILE_SIZE_POS = 2;
constexpr long DATA_OFFSET_POS = 10;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr int PALETTE_ENTRIES = 256;  // a written BMP always carries a whole palette
constexpr const char* READ_ERROR = "BMP-Bild: lese-fehler";
constexpr const char* NO_MEMORY = "BMP-Bild:kein Speicher";

int fail_read(BmpReader* rd, const char* text)
{
    img_cmap_set_error(text);
    img_bmp_close_read(rd);
    return 2;
}

// Bytes of a stored row: whole 32-bit words.
size_t bmp_stride(int64_t width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); }

}  // namespace

int img_bmp_open_read(BmpReader* rd, const char* name, int* height, int* width, int* colours)
{
    img_bmp_close_read(rd);
    rd->file = file_open_read(name);
    if (!rd->file)
        return 0;
    FILE* f = rd->file;

    // File header and the size of the information header.
    char tag[2];
    uint32_t file_size_field, data_offset, header_size;
    uint16_t reserved1, reserved2;
    if (file_read(tag, 1, 2, f) != 2 || std::memcmp(tag, "BM", 2) != 0 || !file_read_u32(f, &file_size_field) ||
        !file_read_u16(f, &reserved1) || !file_read_u16(f, &reserved2) || !file_read_u32(f, &data_offset) ||
        !file_read_u32(f, &header_size)) {
        img_bmp_close_read(rd);
        return 0;
    }
    // Later header versions begin like the 40-byte one.
    if (header_size < INFO_HEADER_SIZE)
        return fail_read(rd, "Datei nicht korrekt");

    int32_t w, h;
    uint16_t planes, bits;
    if (!file_read_u32(f, &w) || !file_read_u32(f, &h) || !file_read_u16(f, &planes) || !file_read_u16(f, &bits))
        return fail_read(rd, READ_ERROR);
    if (bits > 8)
        return fail_read(rd, "BMP-Bild zuviele Bitplanes");
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
        return fail_read(rd, "Datei nicht korrekt");
    uint32_t compression, image_size, xres, yres, used, important;
    if (!file_read_u32(f, &compression))
        return fail_read(rd, READ_ERROR);
    if (compression != 0)
        return fail_read(rd, "BMP-Bild: Kompression nicht unterstuetzt");
    if (!file_read_u32(f, &image_size) || !file_read_u32(f, &xres) || !file_read_u32(f, &yres) ||
        !file_read_u32(f, &used) || !file_read_u32(f, &important))
        return fail_read(rd, READ_ERROR);

    // The palette is bounded by 256 entries; it lies behind the information header.
    const uint32_t n = used ? used : 1u << bits;
    if (n > 256)
        return fail_read(rd, "Datei nicht korrekt");
    if (file_seek(f, 14 + static_cast<long>(header_size)) != 0 || file_read(rd->pal, 4, n, f) != n)
        return fail_read(rd, READ_ERROR);

    // Negative heights are stored top-down; every row must lie in the file,
    // which also bounds the width that callers take line buffers for.
    const int64_t rows = h < 0 ? -static_cast<int64_t>(h) : h;
    if (w <= 0 || rows == 0 || rows > 0x7FFFFFFF)
        return fail_read(rd, "Datei nicht korrekt");
    const size_t stride = bmp_stride(w, bits);
    const long size = file_size(f);
    if (static_cast<long>(data_offset) > size ||
        static_cast<uint64_t>(stride) * static_cast<uint64_t>(rows) > static_cast<uint64_t>(size - data_offset))
        return fail_read(rd, READ_ERROR);
    try {
        rd->pixels.assign(stride * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        return fail_read(rd, NO_MEMORY);
    }
    if (file_seek(f, static_cast<long>(data_offset)) != 0 ||
        file_read(rd->pixels.data(), 1, rd->pixels.size(), f) != rd->pixels.size())
        return fail_read(rd, READ_ERROR);

    rd->width = *width = w;
    rd->height = *height = static_cast<int>(rows);
    rd->colours = *colours = static_cast<int>(n);
    rd->bits = bits;
    rd->top_down = h < 0;
    rd->stride = stride;
    rd->line = 0;
    return 1;
}

int img_bmp_read_palette(BmpReader* rd, uint32_t* red, uint32_t* green, uint32_t* blue)
{
    if (!rd->file)
        return 0;
    for (int i = 0; i < rd->colours; i++) {
        blue[i] = rd->pal[i][0];
        green[i] = rd->pal[i][1];
        red[i] = rd->pal[i][2];
    }
    return 1;
}

int img_bmp_read_line(BmpReader* rd, uint8_t* index)
{
    if (!rd->file || rd->line >= rd->height) {
        img_cmap_set_error(READ_ERROR);
        return 0;
    }
    const int stored = rd->top_down ? rd->line : rd->height - 1 - rd->line;
    const uint8_t* row = rd->pixels.data() + static_cast<size_t>(stored) * rd->stride;
    rd->line++;
    // The leftmost pixel lies in the most significant bits of a byte.
    const int per_byte = 8 / rd->bits;
    const unsigned mask = (1u << rd->bits) - 1;
    for (int x = 0; x < rd->width; x++) {
        const int shift = 8 - rd->bits * (x % per_byte + 1);
        index[x] = static_cast<uint8_t>((row[x / per_byte] >> shift) & mask);
    }
    return 1;
}

void img_bmp_close_read(BmpReader* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = BmpReader{};
}

int img_bmp_open_write(BmpWriter* wr, const char* name, int height, int width, int colours)
{
    if (wr->file)
        img_bmp_close_write(wr);
    if (width < 1 || height < 0 || colours < 1 || colours > 256)
        return 0;
    wr->width = width;
    wr->height = height;
    wr->colours = colours;
    wr->stride = bmp_stride(width, 8);
    wr->file = file_create(name);
    if (!wr->file) {
        img_cmap_set_error((std::string(name) + " nicht zu oeffnen").c_str());
        *wr = BmpWriter{};
        return 0;
    }
    try {
        wr->pixels.assign(wr->stride * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        img_cmap_set_error(NO_MEMORY);
        img_bmp_close_write(wr);
        return 0;
    }
    // File size and pixel-data offset are set at close.
    FILE* f = wr->file;
    int ok = file_write("BM", 1, 2, f) == 2;
    ok &= file_write_u32(f, 0);  // file size
    ok &= file_write_u16(f, 0);  // reserved
    ok &= file_write_u16(f, 0);
    ok &= file_write_u32(f, 0);  // pixel-data offset
    ok &= file_write_u32(f, INFO_HEADER_SIZE);
    ok &= file_write_u32(f, static_cast<uint32_t>(width));
    ok &= file_write_u32(f, static_cast<uint32_t>(height));
    ok &= file_write_u16(f, 1);      // planes
    ok &= file_write_u16(f, 8);      // bits per pixel
    ok &= file_write_u32(f, 0);      // compression
    ok &= file_write_u32(f, 0);      // image size
    ok &= file_write_u32(f, 10000);  // resolutions
    ok &= file_write_u32(f, 10000);
    ok &= file_write_u32(f, 0);                               // colours used: 0, the whole 256
    ok &= file_write_u32(f, static_cast<uint32_t>(colours));  // important colours: the picture's own
    if (!ok) {
        file_close(wr->file);
        *wr = BmpWriter{};
        return 0;
    }
    wr->data_offset = file_tell(f);
    return 1;
}

int img_bmp_write_palette(BmpWriter* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue)
{
    if (!wr->file)
        return 0;
    // Always 256 entries: the picture's colours, then black.
    int ok = 1;
    for (int i = 0; i < PALETTE_ENTRIES; i++) {
        uint8_t bgr0[4] = {0, 0, 0, 0};
        if (i < wr->colours)
            bgr0[0] = static_cast<uint8_t>(blue[i]), bgr0[1] = static_cast<uint8_t>(green[i]),
            bgr0[2] = static_cast<uint8_t>(red[i]);
        ok &= file_write(bgr0, 1, 4, wr->file) == 4;
    }
    wr->data_offset = file_tell(wr->file);
    return ok;
}

int img_bmp_write_line(BmpWriter* wr, const uint8_t* index)
{
    if (!wr->file || wr->lines >= wr->height)
        return 0;
    // The buffer holds the picture bottom-up; pad bytes stay 0.
    std::memcpy(wr->pixels.data() + static_cast<size_t>(wr->height - 1 - wr->lines) * wr->stride, index,
                static_cast<size_t>(wr->width));
    wr->lines++;
    if (wr->lines == wr->height && file_write(wr->pixels.data(), 1, wr->pixels.size(), wr->file) != wr->pixels.size()) {
        img_cmap_set_error("BMP-Bild: schreibe-fehler");
        return 0;
    }
    return 1;
}

int img_bmp_close_write(BmpWriter* wr)
{
    if (!wr->file)
        return 0;
    FILE* f = wr->file;
    int ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = file_tell(f);
    ok &= file_seek(f, FILE_SIZE_POS) == 0 && file_write_u32(f, static_cast<uint32_t>(length));
    ok &= file_seek(f, DATA_OFFSET_POS) == 0 && file_write_u32(f, static_cast<uint32_t>(wr->data_offset));
    ok &= file_close(f) == 0;
    *wr = BmpWriter{};
    return ok;
}
