// True-colour front end: picks the reader or writer of a picture type and
// keeps the one error text of all picture formats.
#include "pictures/picture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/bfile.h"
#include "pictures/cmap_pictures.h"
#include "pictures/iff.h"
#include "pictures/jpeg.h"
#include "pictures/kalto.h"
#include "pictures/tiff.h"
#include "pictures/trgb.h"

namespace {

char error_text[200] = "Fehler";
bool no_memory = false;  // the last failure came from memory running out

// Every call starts with the plain error text and no memory failure.
void begin_call()
{
    std::snprintf(error_text, sizeof error_text, "%s", "Fehler");
    no_memory = false;
}

// The picture being read; a colour-mapped one comes with its palette.
int read_type = -1;
int read_height = 0;
int read_width = 0;
bool read_cmap = false;
uint32_t pal_red[256], pal_green[256], pal_blue[256];

// The picture being written; a new one goes into the fresh file of
// write_save, which takes the name's place when the picture is finished.
int write_type = -1;
FileSave write_save;
bool write_staged = false;
bool write_line_failed = false;  // the picture lacks a line: it is not finished

// The records of the picture being read and of the one being written, for
// the formats that keep one per open file.
struct ReadFiles {
    KaltoReader kalto;
    Iff24Reader iff24;
    TrgbReader trgb;
    TiffReader tiff;
    JpegReader jpeg;
} in;
struct WriteFiles {
    KaltoWriter kalto;
    Iff24Writer iff24;
    TrgbWriter trgb;
    TiffWriter tiff;
    JpegWriter jpeg;
} out;

// One true-colour format behind the front end's open/line/close calls.
struct PictureLineIO {
    // 1 open, 0 not this format, 2 this format but unreadable.
    int (*open_read)(const char* name, int* height, int* width, int* type);
    int (*read_line)(uint8_t* red, uint8_t* green, uint8_t* blue);
    void (*close_read)();
    int (*open_write)(const char* name, int height, int width, int type, int cont);
    int (*write_line)(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
    int (*close_write)();
    // Position of the output file and going on at one, for a renderer that
    // continues a picture; null for a format written whole at close.
    long (*write_tell)();
    int (*write_seek)(long position, int* lines);
};

const PictureLineIO kalto_io = {
    .open_read = [](const char* n, int* h, int* w, int* t) { return img_kalto_open_read(&in.kalto, n, h, w, t); },
    .read_line = [](uint8_t* r, uint8_t* g, uint8_t* b) { return img_kalto_read_line(&in.kalto, r, g, b); },
    .close_read = [] { img_kalto_close_read(&in.kalto); },
    .open_write = [](const char* n, int h, int w, int t,
                     int cont) { return img_kalto_open_write(&out.kalto, n, h, w, t, cont); },
    .write_line = [](const uint8_t* r, const uint8_t* g,
                     const uint8_t* b) { return img_kalto_write_line(&out.kalto, r, g, b); },
    .close_write = [] { return img_kalto_close_write(&out.kalto); },
    .write_tell = [] { return img_kalto_write_tell(&out.kalto); },
    .write_seek = [](long at, int* lines) { return img_kalto_write_seek(&out.kalto, at, lines); },
};
const PictureLineIO iff24_io = {
    .open_read =
        [](const char* n, int* h, int* w, int* t) {
            *t = IMG_TYPE_IFF24;
            return img_iff24_open_read(&in.iff24, n, h, w);
        },
    .read_line = [](uint8_t* r, uint8_t* g, uint8_t* b) { return img_iff24_read_line(&in.iff24, r, g, b); },
    .close_read = [] { img_iff24_close_read(&in.iff24); },
    .open_write = [](const char* n, int h, int w, int,
                     int cont) { return img_iff24_open_write(&out.iff24, n, h, w, cont); },
    .write_line = [](const uint8_t* r, const uint8_t* g,
                     const uint8_t* b) { return img_iff24_write_line(&out.iff24, r, g, b); },
    .close_write = [] { return img_iff24_close_write(&out.iff24); },
    .write_tell = [] { return img_iff24_write_tell(&out.iff24); },
    .write_seek = [](long at, int* lines) { return img_iff24_write_seek(&out.iff24, at, lines); },
};
const PictureLineIO trgb_io = {
    .open_read =
        [](const char* n, int* h, int* w, int* t) {
            *t = IMG_TYPE_RGB;
            return img_trgb_open_read(&in.trgb, n, h, w);
        },
    .read_line = [](uint8_t* r, uint8_t* g, uint8_t* b) { return img_trgb_read_line(&in.trgb, r, g, b); },
    .close_read = [] { img_trgb_close_read(&in.trgb); },
    .open_write = [](const char* n, int h, int w, int t, int) { return img_trgb_open_write(&out.trgb, n, h, w, t); },
    .write_line = [](const uint8_t* r, const uint8_t* g,
                     const uint8_t* b) { return img_trgb_write_line(&out.trgb, r, g, b); },
    .close_write = [] { return img_trgb_close_write(&out.trgb); },
    .write_tell = [] { return img_trgb_write_tell(&out.trgb); },
    .write_seek = [](long at, int* lines) { return img_trgb_write_seek(&out.trgb, at, lines); },
};
const PictureLineIO tiff_io = {
    .open_read =
        [](const char* n, int* h, int* w, int* t) {
            *t = IMG_TYPE_TIFF24;
            return img_tiff_open_read(&in.tiff, n, h, w);
        },
    .read_line = [](uint8_t* r, uint8_t* g, uint8_t* b) { return img_tiff_read_line(&in.tiff, r, g, b); },
    .close_read = [] { img_tiff_close_read(&in.tiff); },
    .open_write = [](const char* n, int h, int w, int,
                     int cont) { return img_tiff_open_write(&out.tiff, n, h, w, cont); },
    .write_line = [](const uint8_t* r, const uint8_t* g,
                     const uint8_t* b) { return img_tiff_write_line(&out.tiff, r, g, b); },
    .close_write = [] { return img_tiff_close_write(&out.tiff); },
    .write_tell = nullptr,
    .write_seek = nullptr,
};
// A JPEG that is recognised but cannot be decoded lets the search go on.
const PictureLineIO jpeg_io = {
    .open_read =
        [](const char* n, int* h, int* w, int* t) {
            *t = IMG_TYPE_JPEG;
            return img_jpeg_open_read(&in.jpeg, n, h, w);
        },
    .read_line = [](uint8_t* r, uint8_t* g, uint8_t* b) { return img_jpeg_read_line(&in.jpeg, r, g, b); },
    .close_read = [] { img_jpeg_close_read(&in.jpeg); },
    .open_write = [](const char* n, int h, int w, int, int) { return img_jpeg_open_write(&out.jpeg, n, h, w); },
    .write_line = [](const uint8_t* r, const uint8_t* g,
                     const uint8_t* b) { return img_jpeg_write_line(&out.jpeg, r, g, b); },
    .close_write = [] { return img_jpeg_close_write(&out.jpeg); },
    .write_tell = nullptr,
    .write_seek = nullptr,
};

// The format of each true-colour type number; none for the colour-mapped
// types 4 to 8.
const PictureLineIO* const type_io[11] = {
    &kalto_io,  // 0 KALTO
    &kalto_io,  // 1 Kalto picture without a name
    &iff24_io,  // 2 IFF24
    &trgb_io,   // 3 RGB
    nullptr,   nullptr, nullptr, nullptr, nullptr,
    &jpeg_io,  // 9 JPEG
    &tiff_io,  // 10 TIFF24
};

// The readers in the order they look at a file: strong magic first.
const PictureLineIO* const probe_order[] = {&kalto_io, &iff24_io, &trgb_io, &tiff_io, &jpeg_io};

// The types offered to the user, in this order.
const int offered_types[5] = {IMG_TYPE_KALTO, IMG_TYPE_IFF24, IMG_TYPE_RGB, IMG_TYPE_TIFF24, IMG_TYPE_JPEG};
const char* const offered_names[5] = {"KALTO", "IFF24", "RGB", "TIFF24", "JPEG"};

const PictureLineIO* io_of(int type) { return type >= 0 && type <= 10 ? type_io[type] : nullptr; }

// A writer's message names the file it was given, the fresh file beside
// the picture: the user is shown the picture's own name.
void name_the_picture(const std::string& part, const char* name)
{
    std::string text = error_text;
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return;
    text.replace(at, part.size(), name);
    std::snprintf(error_text, sizeof error_text, "%s", text.c_str());
}

}  // namespace

void img_set_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(error_text, sizeof error_text, format, args);
    va_end(args);
}

const char* img_error_text() { return error_text; }

void img_note_no_memory() { no_memory = true; }

int img_no_memory() { return no_memory ? 1 : 0; }

const char* const img_damaged_text = "Bild-Datei beschaedigt";

int img_size_fits_bytes(uint64_t bytes, int height, int width)
{
    if (height < 0 || width < 0)
        return 0;
    return static_cast<uint64_t>(height) * static_cast<uint64_t>(width) <= bytes * IMG_PIXELS_PER_BYTE ? 1 : 0;
}

int img_size_fits_file(const char* name, int height, int width)
{
    FILE* f = file_open_read(name);
    if (!f)
        return 0;
    const long size = file_size(f);
    file_close(f);
    return size >= 0 && img_size_fits_bytes(static_cast<uint64_t>(size), height, width);
}

void img_rgb_to_rows(const uint8_t* rgb, int width, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    for (int x = 0; x < width; x++, rgb += 3) {
        red[x] = rgb[0];
        green[x] = rgb[1];
        blue[x] = rgb[2];
    }
}

void img_rows_to_rgb(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, uint8_t* rgb)
{
    for (int x = 0; x < width; x++, rgb += 3) {
        rgb[0] = red[x];
        rgb[1] = green[x];
        rgb[2] = blue[x];
    }
}

void img_remove_cut_file(const char* name)
{
    if (file_is_regular(name))
        file_remove(name);
}

int img_list_types(int* types, int n)
{
    int count = n < 5 ? n : 5;
    for (int k = 0; k < count; k++)
        types[k] = offered_types[k];
    return count > 0 ? count : 0;
}

const char* img_type_name(int type)
{
    for (int k = 0; k < 5; k++)
        if (offered_types[k] == type)
            return offered_names[k];
    return "unknown";
}

int img_open_read(const char* name, int* height, int* width, int* type)
{
    img_close_read();
    begin_call();
    read_cmap = false;
    int h = 0, w = 0, t = -1;
    for (const PictureLineIO* io : probe_order) {
        int r = io->open_read(name, &h, &w, &t);
        if (r == 2)
            return 0;
        if (r == 1 && !img_size_fits_file(name, h, w)) {
            io->close_read();
            img_set_error("%s", img_damaged_text);
            return 0;
        }
        if (r == 1) {
            read_type = t;
            read_height = *height = h;
            read_width = *width = w;
            *type = t;
            return 1;
        }
    }
    // Colour-mapped pictures are expanded through their palette.
    int colours = 0;
    if (img_cmap_open_read(name, &h, &w, &colours, &t)) {
        std::memset(pal_red, 0, sizeof pal_red);
        std::memset(pal_green, 0, sizeof pal_green);
        std::memset(pal_blue, 0, sizeof pal_blue);
        if (img_cmap_read_palette(pal_red, pal_green, pal_blue)) {
            read_cmap = true;
            read_type = t;
            read_height = *height = h;
            read_width = *width = w;
            *type = t;
            return 1;
        }
        img_cmap_close_read();
    }
    img_set_error("unbekannter typ");
    return 0;
}

int img_read_line(uint8_t* red, uint8_t* green, uint8_t* blue)
{
    begin_call();
    if (read_cmap) {
        if (!img_cmap_read_line(red))
            return 0;
        if (read_type == 6) {
            img_ham6_decode_line(red, read_width, pal_red, pal_green, pal_blue, red, green, blue);
        } else if (read_type == 7) {
            img_ham8_decode_line(red, read_width, pal_red, pal_green, pal_blue, red, green, blue);
        } else {
            for (int x = 0; x < read_width; x++) {
                uint8_t i = red[x];
                red[x] = uint8_t(pal_red[i]);
                green[x] = uint8_t(pal_green[i]);
                blue[x] = uint8_t(pal_blue[i]);
            }
        }
        return 1;
    }
    const PictureLineIO* io = io_of(read_type);
    return io ? io->read_line(red, green, blue) : 0;
}

void img_close_read()
{
    begin_call();
    if (read_cmap) {
        img_cmap_close_read();
    } else if (const PictureLineIO* io = io_of(read_type)) {
        io->close_read();
    }
    read_cmap = false;
    read_type = -1;
}

int img_size_fits_type(int type, int height, int width)
{
    begin_call();
    const char* name = img_type_name(type == IMG_TYPE_KALTO1 ? IMG_TYPE_KALTO : type);
    int most = 0x7FFFFFFF;  // the largest width and height
    switch (type) {
    case IMG_TYPE_KALTO:
    case IMG_TYPE_KALTO1: most = 32767; break;
    case IMG_TYPE_RGB:
    case IMG_TYPE_IFF24: most = 65535; break;
    case IMG_TYPE_JPEG: most = IMG_JPEG_MAX_SIZE; break;
    case IMG_TYPE_TIFF24: break;
    default: return 1;
    }
    if (width > most || height > most) {
        img_set_error("%s-Bild hoechstens %d x %d Pixel", name, most, most);
        return 0;
    }
    // Sizes that are no picture are the writers' to refuse.
    if (width < 1 || height < 1)
        return 1;
    bool fits = true;
    if (type == IMG_TYPE_IFF24) {
        // FORM and BODY sizes are 32 bits: the header, 24 planes of every
        // line packed at their worst and a pad byte.
        const uint64_t line = 24 * uint64_t(img_byterun1_bound(img_iff_rowbytes(width)));
        fits = 64 + uint64_t(height) * line <= 0xFFFFFFFFu;
    } else if (type == IMG_TYPE_TIFF24) {
        fits = img_tiff_size_fits(height, width) != 0;
    }
    if (!fits) {
        img_set_error("%s-Bild zu gross: %d x %d Pixel passen nicht in eine Datei von hoechstens 4 GB", name, width,
                      height);
        return 0;
    }
    return 1;
}

int img_open_write(const char* name, int height, int width, int type, int cont)
{
    if (!img_size_fits_type(type, height, width))
        return 0;
    begin_call();
    const PictureLineIO* io = io_of(type);
    if (!io || !name)
        return 0;
    if (cont) {
        if (!io->open_write(name, height, width, type, cont))
            return 0;
        write_type = type;
        write_staged = false;
        write_line_failed = false;
        return 1;
    }
    // Only a plain file (or a link to one) is replaced: opening a pipe would
    // wait for a reader, and a link to nothing would become a file.
    if (!*name || !file_may_open(name, true)) {
        img_set_error("%s", "nicht zu oeffnen");
        return 0;
    }
    FileSave save = file_save_plan(name, "~");
    if (save.part.empty()) {
        img_set_error("%s", "nicht zu oeffnen");
        return 0;
    }
    // The fresh file is there already: memory that runs out in the writer
    // takes it away again.
    int opened = 0;
    try {
        opened = io->open_write(save.part.c_str(), height, width, type, 0);
    } catch (...) {
        file_save_finish(save, 0);
        throw;
    }
    if (!opened) {
        file_save_finish(save, 0);
        name_the_picture(save.part, name);
        return 0;
    }
    write_type = type;
    write_save = std::move(save);
    write_staged = true;
    write_line_failed = false;
    return 1;
}

int img_name_takes_picture(const char* name)
{
    if (!name || !*name)
        return 0;
    if (file_absent(name))
        return 1;
    return file_is_regular(name) && file_save_allowed(name) ? 1 : 0;
}

int img_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    begin_call();
    const PictureLineIO* io = io_of(write_type);
    if (io && io->write_line(red, green, blue))
        return 1;
    write_line_failed = true;
    return 0;
}

int img_close_write()
{
    begin_call();
    const PictureLineIO* io = io_of(write_type);
    write_type = -1;
    int ok = io ? io->close_write() : 0;
    if (write_line_failed)
        ok = 0;
    write_line_failed = false;
    if (write_staged) {
        write_staged = false;
        if (!file_save_finish(write_save, ok) && ok) {
            img_set_error("%s", "Fehler beim Schreiben");
            ok = 0;
        }
    }
    return ok;
}

void img_abandon_write()
{
    char kept[sizeof error_text];
    std::memcpy(kept, error_text, sizeof kept);
    const PictureLineIO* io = io_of(write_type);
    write_type = -1;
    if (io)
        io->close_write();
    write_line_failed = false;
    if (write_staged) {
        write_staged = false;
        file_save_finish(write_save, 0);
    }
    std::memcpy(error_text, kept, sizeof kept);
}

long img_write_tell()
{
    const PictureLineIO* io = io_of(write_type);
    return io && io->write_tell ? io->write_tell() : -1;
}

// Only the formats that write line by line into their file go on in it.
int img_write_seek(long position, int* lines)
{
    begin_call();
    const PictureLineIO* io = io_of(write_type);
    return io && io->write_seek ? io->write_seek(position, lines) : 0;
}
