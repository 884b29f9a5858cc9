// The 24-plane IFF ILBM picture (true colour, picture type 2): red in
// planes 0-7, green in 8-15, blue in 16-23, each plane row packed with
// ByteRun1.
#include <cstring>
#include <new>
#include <vector>

#include "base/bfile.h"
#include "pictures/iff.h"
#include "pictures/iff_chunks.h"
#include "pictures/picture.h"

namespace {

constexpr long BODY_SIZE_POS = 44;  // behind "BODY"
constexpr const char* BROKEN = "IFF-Datei fehlerhaft";

constexpr const char* WRITE_ERROR = "Fehler beim schreiben des IFF-Bildes";

// Closes the reader; a text given becomes the front end's error text.
int fail_read(Iff24Reader* rd, const char* text, int result)
{
    if (*text)
        img_set_error("%s", text);
    img_iff24_close_read(rd);
    return result;
}

// Going on with an existing picture of the same width: the whole lines in
// its body are counted (at most its h, and none that ends behind limit when
// limit >= 0), and the writer goes on behind the last of them. A file that is
// no such picture is written from the start; so is an unpacked one, as its
// lines would stand unpacked in front of packed ones under a header that
// says packed.
long find_line_end(Iff24Writer* wr, int* lines, long limit = -1)
{
    FILE* f = wr->file;
    IffBitmapHeader bmhd;
    char id[4];
    uint32_t size;
    long end = BODY_SIZE_POS + 4;
    *lines = 0;
    if (file_seek(f, 0) != 0 || iff_read_form_ilbm(f) != 1 || !iff_read_chunk(f, id, &size) ||
        std::memcmp(id, "BMHD", 4) != 0 || !iff_read_bmhd(f, size, &bmhd) || bmhd.nplanes != 24 ||
        bmhd.w != wr->width || bmhd.masking == 1 || bmhd.compression == 0 || file_seek(f, end) != 0)
        return end;
    while (*lines < bmhd.h && (limit < 0 || end < limit)) {
        for (int p = 0; p < 24; p++) {
            uint8_t* row = wr->planes.data();
            const int ok = bmhd.compression != 0 ? img_byterun1_unpack(f, row, wr->rowbytes)
                                                 : file_read(row, 1, static_cast<size_t>(wr->rowbytes), f) ==
                                                       static_cast<size_t>(wr->rowbytes);
            if (!ok)
                return end;
        }
        ++*lines;
        end = file_tell(f);
    }
    return end;
}

}  // namespace

int img_iff24_open_read(Iff24Reader* rd, const char* name, int* height, int* width)
{
    img_iff24_close_read(rd);
    rd->file = file_open_read(name);
    if (!rd->file)
        return 0;

    // FORM ILBM, then the chunks up to BMHD.
    const int form = iff_read_form_ilbm(rd->file);
    if (form == 0)
        return fail_read(rd, "", 0);
    if (form < 0)
        return fail_read(rd, BROKEN, 2);
    IffBitmapHeader bmhd;
    for (;;) {
        char id[4];
        uint32_t size;
        if (!iff_read_chunk(rd->file, id, &size))
            return fail_read(rd, BROKEN, 2);
        if (std::memcmp(id, "BMHD", 4) == 0) {
            if (!iff_read_bmhd(rd->file, size, &bmhd))
                return fail_read(rd, BROKEN, 2);
            break;
        }
        if (!iff_skip_chunk(rd->file, size))
            return fail_read(rd, BROKEN, 2);
    }
    // Other plane counts belong to the colour-mapped reader.
    if (bmhd.nplanes != 24)
        return fail_read(rd, "", 0);
    if (bmhd.w == 0)
        return fail_read(rd, BROKEN, 2);

    rd->width = bmhd.w;
    rd->height = bmhd.h;
    rd->rowbytes = img_iff_rowbytes(rd->width);
    rd->masking = bmhd.masking;
    rd->compression = bmhd.compression;
    try {
        rd->planes.assign(static_cast<size_t>(25) * rd->rowbytes, 0);
    } catch (const std::bad_alloc&) {
        img_note_no_memory();
        return fail_read(rd, "kein Speicher", 2);
    }

    // Skip the chunks up to the BODY; the file then stands at the first line.
    for (;;) {
        char id[4];
        uint32_t size;
        if (!iff_read_chunk(rd->file, id, &size))
            return fail_read(rd, BROKEN, 2);
        if (std::memcmp(id, "BODY", 4) == 0)
            break;
        if (!iff_skip_chunk(rd->file, size))
            return fail_read(rd, BROKEN, 2);
    }
    *height = rd->height;
    *width = rd->width;
    return 1;
}

int img_iff24_read_line(Iff24Reader* rd, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    if (!rd->file) {
        img_set_error("%s", BROKEN);
        return 0;
    }
    const int nrows = rd->masking == 1 ? 25 : 24;  // the mask row is read and dropped
    uint8_t* rows[25];
    for (int p = 0; p < nrows; p++) {
        rows[p] = rd->planes.data() + static_cast<size_t>(p) * rd->rowbytes;
        const int ok = rd->compression != 0 ? img_byterun1_unpack(rd->file, rows[p], rd->rowbytes)
                                            : file_read(rows[p], 1, static_cast<size_t>(rd->rowbytes), rd->file) ==
                                                  static_cast<size_t>(rd->rowbytes);
        if (!ok) {
            img_set_error("%s", BROKEN);
            return 0;
        }
    }
    img_chunky_from_planes(rows, red, green, blue, rd->width, 1);
    return 1;
}

void img_iff24_close_read(Iff24Reader* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = Iff24Reader{};
}

int img_iff24_open_write(Iff24Writer* wr, const char* name, int height, int width, int cont)
{
    if (wr->file)
        img_iff24_close_write(wr);
    if (width < 1 || width > 0xFFFF || height < 0 || height > 0xFFFF) {
        img_set_error("%s", "Fehler");
        return 0;
    }
    wr->width = width;
    wr->rowbytes = img_iff_rowbytes(width);
    try {
        wr->planes.assign(static_cast<size_t>(24) * wr->rowbytes, 0);
        wr->packed.assign(static_cast<size_t>(24) * img_byterun1_bound(wr->rowbytes), 0);
    } catch (const std::bad_alloc&) {
        *wr = Iff24Writer{};
        img_set_error("%s", "kein Speicher");
        img_note_no_memory();
        return 0;
    }

    wr->file = cont ? file_open_update(name) : file_create(name);
    if (!wr->file) {
        img_set_error("%s nicht zu oeffnen", name);
        *wr = Iff24Writer{};
        return 0;
    }
    wr->lines = 0;
    long end = BODY_SIZE_POS + 4;
    if (cont)
        end = find_line_end(wr, &wr->lines);
    int ok = file_seek(wr->file, 0) == 0 && iff_write_header(wr->file, width, height, 24);
    ok &= file_write("BODY", 1, 4, wr->file) == 4;
    ok &= file_write_be32(wr->file, 0);
    ok &= file_seek(wr->file, end) == 0;
    if (!ok) {
        img_set_error("%s nicht zu oeffnen", name);
        file_close(wr->file);
        *wr = Iff24Writer{};
        return 0;
    }
    return 1;
}

long img_iff24_write_tell(const Iff24Writer* wr) { return wr->file ? file_tell(wr->file) : -1; }

int img_iff24_write_seek(Iff24Writer* wr, long position, int* line_count)
{
    if (!wr->file)
        return 0;
    // Only the end of a whole line of the body is a place to go on from; the
    // lines before it count as written, so that h is right at close.
    const long here = file_tell(wr->file);
    int lines = 0;
    if (position >= BODY_SIZE_POS + 4 && find_line_end(wr, &lines, position) == position &&
        file_seek(wr->file, position) == 0) {
        wr->lines = lines;
        if (line_count)
            *line_count = lines;
        return 1;
    }
    file_seek(wr->file, here);
    return 0;
}

int img_iff24_write_line(Iff24Writer* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    if (!wr->file) {
        img_set_error("%s", WRITE_ERROR);
        return 0;
    }
    uint8_t* rows[24];
    for (int p = 0; p < 24; p++)
        rows[p] = wr->planes.data() + static_cast<size_t>(p) * wr->rowbytes;
    img_planes_from_chunky(rows, wr->width, red, green, blue, wr->rowbytes);
    int total = 0;
    for (int p = 0; p < 24; p++)
        total += img_byterun1_pack(rows[p], wr->packed.data() + total, wr->rowbytes, nullptr);
    if (file_write(wr->packed.data(), 1, static_cast<size_t>(total), wr->file) != static_cast<size_t>(total)) {
        img_set_error("%s", WRITE_ERROR);
        return 0;
    }
    wr->lines++;
    return 1;
}

int img_iff24_close_write(Iff24Writer* wr)
{
    if (!wr->file)
        return 0;
    int ok = iff_finish(wr->file, BODY_SIZE_POS, wr->lines);
    ok &= file_close(wr->file) == 0;
    *wr = Iff24Writer{};
    if (!ok)
        img_set_error("%s", WRITE_ERROR);
    return ok;
}
