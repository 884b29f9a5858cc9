// TCMP, the suite's own colour-mapped picture ("UCMAP", type 4): a 12-byte
// header ("TCMP", 4, width, height, colour count; big-endian), the palette
// as red, green, blue bytes, then width index bytes per line, top first.
#include <cstring>

#include "base/bfile.h"
#include "pictures/cmap_formats.h"
#include "pictures/cmap_pictures.h"

// Reads and writes indexed pictures front to back through a TcmpFile record that the caller keeps.
// Either way the order is open, palette, lines, close: palette_done lets the palette pass once and
// holds lines back until it has. Lines are not counted here, so the caller stops at the height.
// Opening first closes a file still held by the record, which therefore has to be initialised
// before its first use, and closing resets it for the next picture.
int img_tcmp_open_read(TcmpFile* rd, const char* name, int* height, int* width, int* colours)
{
    img_tcmp_close_read(rd);
    rd->file = file_open_read(name);
    if (!rd->file)
        return 0;
    char tag[4];
    uint16_t type, w, h, c;
    if (file_read(tag, 1, 4, rd->file) != 4 || std::memcmp(tag, "TCMP", 4) != 0 || !file_read_be16(rd->file, &type) ||
        type != CMAP_TYPE_UCMAP || !file_read_be16(rd->file, &w) || !file_read_be16(rd->file, &h) ||
        !file_read_be16(rd->file, &c)) {
        // No message is set here; a plain 0 says that this is not a readable TCMP header.
        img_tcmp_close_read(rd);
        return 0;
    }
    // The colour count must fit the palette.
    if (w == 0 || c > 256) {
        // The tag and type did match, so the result is 2 with a message, unlike the 0 above.
        img_tcmp_close_read(rd);
        img_cmap_set_error("Datei nicht korrekt");
        return 2;
    }
    rd->width = *width = w;
    rd->height = *height = h;
    rd->colours = *colours = c;
    return 1;
}

int img_tcmp_read_palette(TcmpFile* rd, uint32_t* red, uint32_t* green, uint32_t* blue)
{
    if (!rd->file || rd->palette_done)
        return 0;
    // Only the first colours entries are filled; the rest of the caller's arrays stay as they
    // were.
    for (int i = 0; i < rd->colours; i++) {
        uint8_t rgb[3];
        if (file_read(rgb, 1, 3, rd->file) != 3) {
            img_cmap_set_error("Datei nicht korrekt");
            return 0;
        }
        red[i] = rgb[0];
        green[i] = rgb[1];
        blue[i] = rgb[2];
    }
    rd->palette_done = true;
    return 1;
}

int img_tcmp_read_line(TcmpFile* rd, uint8_t* index)
{
    if (!rd->file || !rd->palette_done)
        return 0;
    if (file_read(index, 1, static_cast<size_t>(rd->width), rd->file) != static_cast<size_t>(rd->width)) {
        img_cmap_set_error("Datei nicht korrekt");
        return 0;
    }
    return 1;
}

void img_tcmp_close_read(TcmpFile* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = TcmpFile{};
}

int img_tcmp_open_write(TcmpFile* wr, const char* name, int height, int width, int colours)
{
    if (wr->file)
        img_tcmp_close_write(wr);
    // Width and height must fit the 16-bit header fields, and a byte index reaches at most 256
    // colours. The test precedes file_create, so refused sizes create no file.
    if (width < 1 || width > 0xFFFF || height < 0 || height > 0xFFFF || colours < 1 || colours > 256)
        return 0;
    wr->file = file_create(name);
    if (!wr->file)
        return 0;
    wr->width = width;
    wr->height = height;
    wr->colours = colours;
    int ok = file_write("TCMP", 1, 4, wr->file) == 4;
    ok &= file_write_be16(wr->file, CMAP_TYPE_UCMAP);
    ok &= file_write_be16(wr->file, static_cast<uint16_t>(width));
    ok &= file_write_be16(wr->file, static_cast<uint16_t>(height));
    ok &= file_write_be16(wr->file, static_cast<uint16_t>(colours));
    if (!ok) {
        file_close(wr->file);
        *wr = TcmpFile{};
        return 0;
    }
    return 1;
}

int img_tcmp_write_palette(TcmpFile* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue)
{
    if (!wr->file || wr->palette_done)
        return 0;
    int ok = 1;
    for (int i = 0; i < wr->colours; i++) {
        // Only the low byte of each value is kept, so the components must lie in 0 to 255; 256
        // would be written as 0.
        const uint8_t rgb[3] = {static_cast<uint8_t>(red[i]), static_cast<uint8_t>(green[i]),
                                static_cast<uint8_t>(blue[i])};
        ok &= file_write(rgb, 1, 3, wr->file) == 3;
    }
    // Set even when a write failed, so the caller has to heed the result: the palette cannot be
    // written a second time.
    wr->palette_done = true;
    return ok;
}

int img_tcmp_write_line(TcmpFile* wr, const uint8_t* index)
{
    if (!wr->file || !wr->palette_done)
        return 0;
    return file_write(index, 1, static_cast<size_t>(wr->width), wr->file) == static_cast<size_t>(wr->width);
}

int img_tcmp_close_write(TcmpFile* wr)
{
    if (!wr->file)
        return 0;
    // Buffered data may reach the disk only on closing, so a full disk can first show here; the
    // record is reset either way.
    const int ok = file_close(wr->file) == 0;
    *wr = TcmpFile{};
    return ok;
}
