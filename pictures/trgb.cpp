// TRGB picture: uncompressed rows behind a 12-byte header.
#include "pictures/trgb.h"

#include <cstring>

#include "base/bfile.h"
#include "pictures/picture.h"

namespace {

FILE* read_file = nullptr;
int read_width = 0;

FILE* write_file = nullptr;
int write_width = 0;
int write_lines = 0;

}  // namespace

int img_trgb_open_read(const char* name, int* height, int* width)
{
    img_trgb_close_read();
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
    read_file = f;
    read_width = w;
    *height = h;
    *width = w;
    return 1;
}

int img_trgb_read_line(uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!read_file)
        return 0;
    size_t w = static_cast<size_t>(read_width);
    if (file_read(red, 1, w, read_file) != w || file_read(green, 1, w, read_file) != w ||
        file_read(blue, 1, w, read_file) != w) {
        img_set_error("Fehler beim lesen des RGB-Bildes");
        return 0;
    }
    return 1;
}

void img_trgb_close_read()
{
    if (read_file)
        file_close(read_file);
    read_file = nullptr;
}

int img_trgb_open_write(const char* name, int height, int width, int type)
{
    if (write_file)
        img_trgb_close_write();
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
    write_file = f;
    write_width = width;
    write_lines = 0;
    return 1;
}

int img_trgb_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!write_file)
        return 0;
    size_t w = static_cast<size_t>(write_width);
    if (file_write(red, 1, w, write_file) != w || file_write(green, 1, w, write_file) != w ||
        file_write(blue, 1, w, write_file) != w) {
        img_set_error("Fehler beim schreiben des RGB-Bildes");
        return 0;
    }
    write_lines++;
    return 1;
}

// Stores the number of lines written at offset 10 and closes.
int img_trgb_close_write()
{
    if (!write_file)
        return 0;
    int ok = file_seek(write_file, 10) == 0 && file_write_be16(write_file, static_cast<uint16_t>(write_lines));
    if (file_close(write_file) != 0)
        ok = 0;
    write_file = nullptr;
    if (!ok)
        img_set_error("Fehler beim schreiben des RGB-Bildes");
    return ok;
}

long img_trgb_write_tell() { return write_file ? file_tell(write_file) : -1; }

// Only the end of a whole line that is in the file is a place to go on from.
int img_trgb_write_seek(long position, int* lines)
{
    if (!write_file || write_width < 1)
        return 0;
    const long row = 3L * write_width;
    const long size = file_size(write_file);
    if (position < 12 || (position - 12) % row != 0 || position > size || file_seek(write_file, position) != 0)
        return 0;
    write_lines = static_cast<int>((position - 12) / row);
    if (lines)
        *lines = write_lines;
    return 1;
}
