// TRGB picture: uncompressed rows behind a 12-byte header.
#include "pictures/trgb.h"

#include <cstring>

#include "base/bfile.h"
#include "pictures/picture.h"

// Reads and writes pictures line by line, each line as three planes: all red bytes, then green,
// then blue. Calls on one record follow the order open, lines, close, and the record's file
// pointer doubles as the open flag, so line calls without a successful open return 0. The writer
// enters 0 as the line count at open and counts lines as they come; close puts the real count into
// the header. Tell and seek let writing resume at a line boundary.
int img_trgb_open_read(TrgbReader* rd, const char* name, int* height, int* width)
{
    img_trgb_close_read(rd);
    FILE* f = file_open_read(name);
    if (!f)
        return 0;
    char tag[4];
    if (file_read(tag, 1, 4, f) != 4 || std::memcmp(tag, "TRGB", 4) != 0) {
        file_close(f);
        return 0;
    }
    uint16_t number, w, h, lines;
    if (!file_read_be16(f, &number) || number != 3 || !file_read_be16(f, &w) || !file_read_be16(f, &h) ||
        !file_read_be16(f, &lines)) {
        file_close(f);
        return 2;
    }
    rd->file = f;
    rd->width = w;
    *height = h;
    *width = w;
    return 1;
}

int img_trgb_read_line(TrgbReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!rd->file)
        return 0;
    size_t w = static_cast<size_t>(rd->width);
    if (file_read(red, 1, w, rd->file) != w || file_read(green, 1, w, rd->file) != w ||
        file_read(blue, 1, w, rd->file) != w) {
        img_set_error("Fehler beim lesen des RGB-Bildes");
        return 0;
    }
    return 1;
}

void img_trgb_close_read(TrgbReader* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = TrgbReader{};
}

int img_trgb_open_write(TrgbWriter* wr, const char* name, int height, int width, int type)
{
    // A picture still open in this record is finished first, so its line count reaches its header.
    if (wr->file)
        img_trgb_close_write(wr);
    // Set ahead of the checks so both plain returns below carry a message; it stays set on
    // success, so only the return value tells the outcome.
    img_set_error("Fehler");
    if (type != 3 || height < 0 || height > 65535 || width < 0 || width > 65535)
        return 0;
    FILE* f = file_create(name);
    if (!f)
        return 0;
    if (file_write("TRGB", 1, 4, f) != 4 || !file_write_be16(f, 3) ||
        !file_write_be16(f, static_cast<uint16_t>(width)) || !file_write_be16(f, static_cast<uint16_t>(height)) ||
        !file_write_be16(f, 0)) {
        file_close(f);
        img_set_error("Fehler beim schreiben des RGB-Bildes");
        return 0;
    }
    wr->file = f;
    wr->width = width;
    wr->lines = 0;
    return 1;
}

int img_trgb_write_line(TrgbWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!wr->file)
        return 0;
    size_t w = static_cast<size_t>(wr->width);
    if (file_write(red, 1, w, wr->file) != w || file_write(green, 1, w, wr->file) != w ||
        file_write(blue, 1, w, wr->file) != w) {
        img_set_error("Fehler beim schreiben des RGB-Bildes");
        return 0;
    }
    wr->lines++;
    return 1;
}

// Stores the number of lines written at offset 10 and closes.
int img_trgb_close_write(TrgbWriter* wr)
{
    if (!wr->file)
        return 0;
    // Offset 10 is the 4-byte tag plus three 16-bit fields. A failed seek skips the write, so the
    // count cannot land among the pixels.
    int ok = file_seek(wr->file, 10) == 0 && file_write_be16(wr->file, static_cast<uint16_t>(wr->lines));
    if (file_close(wr->file) != 0)
        ok = 0;
    *wr = TrgbWriter{};
    if (!ok)
        img_set_error("Fehler beim schreiben des RGB-Bildes");
    return ok;
}

long img_trgb_write_tell(const TrgbWriter* wr) { return wr->file ? file_tell(wr->file) : -1; }

// Only the end of a whole line that is in the file is a place to go on from.
int img_trgb_write_seek(TrgbWriter* wr, long position, int* lines)
{
    // A width of 0 would make the row length 0 and the remainder below a division by zero.
    if (!wr->file || wr->width < 1)
        return 0;
    const long row = 3L * wr->width;
    const long size = file_size(wr->file);
    if (position < 12 || (position - 12) % row != 0 || position > size || file_seek(wr->file, position) != 0)
        return 0;
    // With width 100 a row is 300 bytes, so position 612 gives 2 lines and 12 gives 0. Counting
    // goes on from here, so close leaves out later lines not written again.
    wr->lines = static_cast<int>((position - 12) / row);
    if (lines)
        *lines = wr->lines;
    return 1;
}
