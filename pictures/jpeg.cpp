// JPEG pictures through libjpeg. The library leaves on a fatal error by a
// long jump back into jpeg_decode / jpeg_encode; those two functions and the
// error handlers therefore hold no object with a destructor, and every
// buffer they touch is a plain malloc'd block.
#include "pictures/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "base/bfile.h"
#include "pictures/picture.h"

namespace {

// A decoded picture larger than this is refused as a picture there is no
// memory for (JPEG codes large even areas in very few bytes).
constexpr size_t kMaxPictureBytes = size_t(1) << 30;

// The library's error manager with the way back into the glue.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    int fatal;        // a fatal error is being reported
    int has_message;  // its text went into the error text
};

// Only the message of a fatal error reaches the error text; warnings are
// dropped.
void glue_output_message(j_common_ptr cinfo)
{
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (!err->fatal)
        return;
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    img_set_error("%s", text);
    err->has_message = 1;
}

[[noreturn]] void glue_error_exit(j_common_ptr cinfo)
{
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    err->fatal = 1;
    cinfo->err->output_message(cinfo);
    std::longjmp(err->jump, 1);
}

void glue_error_init(jpeg_decompress_struct* d, jpeg_compress_struct* c, JpegError* err)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = glue_error_exit;
    err->pub.output_message = glue_output_message;
    err->fatal = 0;
    err->has_message = 0;
    if (d)
        d->err = &err->pub;
    if (c)
        c->err = &err->pub;
}

// Decodes the whole file into a new malloc'd RGB block. 1, or 0 with the
// error text set.
int jpeg_decode(FILE* file, uint8_t** pixels, int* width, int* height)
{
    const long file_length = file_size(file);
    jpeg_decompress_struct cinfo;
    JpegError err;
    uint8_t* volatile buffer = nullptr;
    glue_error_init(&cinfo, nullptr, &err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(buffer);
        if (!err.has_message)
            img_set_error("Fehler beim Dekodieren der JEPG-Datei!");
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Grey and colour pictures are given as RGB; the library turns no other
    // colour space (CMYK, YCCK) into RGB, so those are refused here.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
        cinfo.jpeg_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_RGB;
    cinfo.quantize_colors = FALSE;
    // A size that the bytes behind the header cannot hold is damage: it is
    // refused before the library takes memory and time for it.
    const long header_end = file_tell(file) - long(cinfo.src->bytes_in_buffer);
    if (file_length < 0 || header_end < 0 ||
        !img_size_fits_bytes(uint64_t(file_length > header_end ? file_length - header_end : 0), int(cinfo.image_height),
                             int(cinfo.image_width))) {
        jpeg_destroy_decompress(&cinfo);
        img_set_error("Fehler beim Dekodieren der JEPG-Datei!");
        return 0;
    }
    if (cinfo.out_color_space == JCS_RGB) {
        // A picture too large for memory is refused by its header, before
        // the library takes memory for it: a progressive file holds all its
        // coefficients while it is read, however few bytes it has.
        if (uint64_t(cinfo.image_width) * 3 * cinfo.image_height > kMaxPictureBytes) {
            jpeg_destroy_decompress(&cinfo);
            img_set_error("Zu wenig Speicher für Bitmap vorhanden!");
            return 0;
        }
        jpeg_start_decompress(&cinfo);
    }
    if (cinfo.out_color_space != JCS_RGB || cinfo.output_components != 3 || cinfo.quantize_colors) {
        jpeg_destroy_decompress(&cinfo);
        img_set_error("Falscher Farbraum in OutputInit!");
        return 0;
    }
    size_t stride = size_t(cinfo.output_width) * 3;
    size_t bytes = stride * cinfo.output_height;
    if (bytes != 0 && bytes <= kMaxPictureBytes)
        buffer = static_cast<uint8_t*>(std::malloc(bytes));
    if (!buffer) {
        jpeg_destroy_decompress(&cinfo);
        img_set_error("Zu wenig Speicher für Bitmap vorhanden!");
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    *width = int(cinfo.output_width);
    *height = int(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    *pixels = buffer;
    return 1;
}

// Compresses an RGB block into the file: baseline, quality 100. 1, or 0
// with the error text set.
int jpeg_encode(FILE* file, const uint8_t* pixels, int width, int height)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    glue_error_init(nullptr, &cinfo, &err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (!err.has_message)
            img_set_error("Fehler beim Kodieren der JEPG-Datei!");
        if (err.pub.msg_code == JERR_OUT_OF_MEMORY)
            img_note_no_memory();
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

// The first 11 bytes of a JFIF file: start of image, the APP0 marker, its
// length (not looked at) and "JFIF" with its zero.
int jpeg_recognise(const char* name)
{
    FILE* f = file_open_read(name);
    if (!f) {
        img_set_error("Datei konnte nicht geöffnet werden");
        return 0;
    }
    uint8_t head[11];
    size_t got = file_read(head, 1, sizeof head, f);
    file_close(f);
    if (got != sizeof head) {
        img_set_error("Fehler beim Lesen Der Datei");
        return 0;
    }
    static const uint8_t soi_app0[4] = {0xFF, 0xD8, 0xFF, 0xE0};
    return std::memcmp(head, soi_app0, 4) == 0 && std::memcmp(head + 6, "JFIF", 5) == 0;
}

void release_write(JpegWriter* wr)
{
    std::free(wr->pixels);
    wr->pixels = nullptr;
    wr->name.clear();
}

}  // namespace

int img_jpeg_open_read(JpegReader* rd, const char* name, int* height, int* width)
{
    img_jpeg_close_read(rd);
    if (!jpeg_recognise(name))
        return 0;
    FILE* f = file_open_read(name);
    if (!f) {
        img_set_error("JPEG-Datei nicht lesbar!");
        return 0;
    }
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int ok = jpeg_decode(f, &pixels, &w, &h);
    file_close(f);
    if (!ok)
        return 0;
    rd->pixels = pixels;
    rd->width = w;
    rd->height = h;
    rd->line = 0;
    *height = h;
    *width = w;
    return 1;
}

int img_jpeg_read_line(JpegReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!rd->pixels || rd->line >= rd->height)
        return 0;
    img_rgb_to_rows(rd->pixels + size_t(rd->line) * size_t(rd->width) * 3, rd->width, red, green, blue);
    rd->line++;
    return 1;
}

void img_jpeg_close_read(JpegReader* rd)
{
    std::free(rd->pixels);
    rd->pixels = nullptr;
    rd->line = 0;
}

int img_jpeg_open_write(JpegWriter* wr, const char* name, int height, int width)
{
    release_write(wr);
    size_t bytes = size_t(height > 0 ? height : 0) * size_t(width > 0 ? width : 0) * 3;
    static_assert(IMG_JPEG_MAX_SIZE == JPEG_MAX_DIMENSION);
    if (!name || bytes == 0 || height > IMG_JPEG_MAX_SIZE || width > IMG_JPEG_MAX_SIZE)
        return 0;
    wr->pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!wr->pixels) {
        img_set_error("Nicht genug Speicher!");
        img_note_no_memory();
        return 0;
    }
    wr->name = name;
    wr->width = width;
    wr->height = height;
    wr->line = 0;
    return 1;
}

int img_jpeg_write_line(JpegWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!wr->pixels || wr->line >= wr->height)
        return 0;
    img_rows_to_rgb(red, green, blue, wr->width, wr->pixels + size_t(wr->line) * size_t(wr->width) * 3);
    wr->line++;
    return 1;
}

int img_jpeg_close_write(JpegWriter* wr)
{
    if (!wr->pixels) {
        img_set_error("Keine Bild vorhanden!");
        return 0;
    }
    FILE* f = file_create(wr->name.c_str());
    if (!f) {
        img_set_error("JPEG-Datei konnte nicht erzeugt werden!");
        release_write(wr);
        return 0;
    }
    int ok = jpeg_encode(f, wr->pixels, wr->width, wr->height);
    if (file_close(f) != 0 && ok) {
        img_set_error("Fehler beim Kodieren der JEPG-Datei!");
        ok = 0;
    }
    // A file cut short must not stay behind as if it were a picture.
    if (!ok)
        img_remove_cut_file(wr->name.c_str());
    release_write(wr);
    return ok;
}
