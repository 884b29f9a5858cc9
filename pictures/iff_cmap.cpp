// Colour-mapped IFF ILBM pictures of 1 to 8 planes, with HAM6 and HAM8
// (types 5, 6, 7), reached through the colour-mapped dispatch.
#include <cstring>
#include <vector>

#include "base/bfile.h"
#include "pictures/cmap_pictures.h"
#include "pictures/iff.h"
#include "pictures/iff_chunks.h"

namespace {

// Reads and writes palette pictures one line at a time, turning rows of bitplanes into one index
// byte per pixel and back. Opening for reading walks the chunks, keeps the palette in memory and
// leaves the file at the first line of the BODY, from where the lines come in file order. Writing
// has a fixed order: open, palette, lines, close. The writer's palette_written and body_size_pos
// keep that order, and closing fills in the sizes and the line count.
constexpr const char* BROKEN = "Datei nicht korrekt";
// Written for both HAM types; the reader skips CAMG and tells HAM by the palette size instead.
constexpr uint32_t CAMG_HAM = 0x800;

// The result 2 means an ILBM that cannot be used, with the error text set; 0 from the open
// function means no file or no ILBM.
int fail_read(IffCmapReader* rd, const char* text)
{
    img_cmap_set_error(text);
    img_iff_cmap_close_read(rd);
    return 2;
}

// Reads the CMAP chunk: at most 256 colours are kept, the rest is skipped.
int read_cmap(IffCmapReader* rd, uint32_t size)
{
    const int colours = static_cast<int>(size / 3);
    const int kept = colours < 256 ? colours : 256;
    for (int i = 0; i < kept; i++) {
        uint8_t rgb[3];
        if (file_read(rgb, 1, 3, rd->file) != 3)
            return 0;
        for (int c = 0; c < 3; c++)
            rd->pal[c][i] = rgb[c];
    }
    rd->colours = kept;
    // Skips colours beyond 256, a remainder of size / 3 and the pad byte: size 7 keeps 2 colours
    // and skips 1 + 1 bytes.
    return iff_skip_bytes(rd->file, size - 3u * static_cast<uint32_t>(kept) + (size & 1));
}

}  // namespace

int img_iff_cmap_open_read(IffCmapReader* rd, const char* name, int* height, int* width, int* colours, int* type)
{
    img_iff_cmap_close_read(rd);
    rd->file = file_open_read(name);
    if (!rd->file)
        return 0;
    if (iff_read_form_ilbm(rd->file) != 1) {
        img_iff_cmap_close_read(rd);
        return 0;
    }

    // Chunks up to the BODY; BMHD and CMAP must come before it.
    bool have_bmhd = false, have_cmap = false;
    IffBitmapHeader bmhd;
    for (;;) {
        char id[4];
        uint32_t size;
        if (!iff_read_chunk(rd->file, id, &size))
            return fail_read(rd, BROKEN);
        if (std::memcmp(id, "BMHD", 4) == 0) {
            if (!iff_read_bmhd(rd->file, size, &bmhd))
                return fail_read(rd, BROKEN);
            // This limit also bounds rows[9] in img_iff_cmap_read_line: 8 planes and a mask row.
            if (bmhd.nplanes > 8)
                return fail_read(rd, "IFF-Bild zuviele Bitplanes");
            if (bmhd.nplanes == 0 || bmhd.w == 0)
                return fail_read(rd, BROKEN);
            have_bmhd = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            if (!read_cmap(rd, size))
                return fail_read(rd, BROKEN);
            have_cmap = true;
        } else if (std::memcmp(id, "BODY", 4) == 0) {
            // BMHD and CMAP may come in either order, but the lines cannot be decoded without the
            // first or coloured without the second.
            if (!have_bmhd || !have_cmap)
                return fail_read(rd, BROKEN);
            break;
        } else if (!iff_skip_chunk(rd->file, size)) {
            return fail_read(rd, BROKEN);
        }
    }

    rd->width = bmhd.w;
    rd->height = bmhd.h;
    rd->nplanes = bmhd.nplanes;
    rd->masking = bmhd.masking;
    rd->compression = bmhd.compression;
    rd->rowbytes = img_iff_rowbytes(rd->width);
    // One row more than the planes, as room for a mask row.
    rd->planes.assign(static_cast<size_t>(rd->nplanes + 1) * rd->rowbytes, 0);

    // A palette smaller than the planes allow marks HAM.
    int t = CMAP_TYPE_IFF;
    // 6 planes allow 64 colours, so 16 or fewer mean HAM; 8 planes allow 256, so 64 or fewer mean
    // HAM8. A 6-plane picture with 32 colours stays an ordinary one.
    if (rd->colours != (1 << rd->nplanes)) {
        if (rd->nplanes == 6 && rd->colours <= 16)
            t = CMAP_TYPE_IFF_HAM;
        else if (rd->nplanes == 8 && rd->colours <= 64)
            t = CMAP_TYPE_IFF_HAM8;
    }
    *height = rd->height;
    *width = rd->width;
    *colours = rd->colours;
    *type = t;
    return 1;
}

// Copies from memory and leaves the file position alone, so it can be called before or between
// lines. Each array needs room for the colour count that the open function gave.
int img_iff_cmap_read_palette(IffCmapReader* rd, uint32_t* red, uint32_t* green, uint32_t* blue)
{
    if (!rd->file)
        return 0;
    for (int i = 0; i < rd->colours; i++) {
        red[i] = rd->pal[0][i];
        green[i] = rd->pal[1][i];
        blue[i] = rd->pal[2][i];
    }
    return 1;
}

int img_iff_cmap_read_line(IffCmapReader* rd, uint8_t* index)
{
    if (!rd->file)
        return 0;
    // The mask row follows the planes of each line in the file; left unread, it would be taken for
    // the first plane of the next line.
    const int nrows = rd->nplanes + (rd->masking == 1 ? 1 : 0);  // the mask row is dropped
    uint8_t* rows[9];
    for (int p = 0; p < nrows; p++) {
        rows[p] = rd->planes.data() + static_cast<size_t>(p) * rd->rowbytes;
        // Any compression value but 0 is unpacked as ByteRun1.
        const int ok = rd->compression != 0 ? img_byterun1_unpack(rd->file, rows[p], rd->rowbytes)
                                            : file_read(rows[p], 1, static_cast<size_t>(rd->rowbytes), rd->file) ==
                                                  static_cast<size_t>(rd->rowbytes);
        if (!ok) {
            img_cmap_set_error(BROKEN);
            return 0;
        }
    }
    img_chunky_from_planes(rows, index, rd->nplanes, rd->width, 1);
    return 1;
}

void img_iff_cmap_close_read(IffCmapReader* rd)
{
    if (rd->file)
        file_close(rd->file);
    *rd = IffCmapReader{};
}

int img_iff_cmap_open_write(IffCmapWriter* wr, const char* name, int height, int width, int colours, int type)
{
    if (wr->file)
        img_iff_cmap_close_write(wr);
    // BMHD holds width and height in 16 bits. Height 0 is allowed, as the count of written lines
    // replaces it at close.
    if (width < 1 || width > 0xFFFF || height < 0 || height > 0xFFFF || colours < 1 || colours > 256)
        return 0;
    int nplanes = 1;
    if (type == CMAP_TYPE_IFF_HAM) {
        nplanes = 6;
    } else if (type == CMAP_TYPE_IFF_HAM8) {
        nplanes = 8;
    } else {
        // Finds the fewest planes that hold all colours: 17 colours need 5, as 1 << 4 is 16 and 1
        // << 5 is 32. An ordinary 6-plane picture thus has at least 33 colours and is not read
        // back as HAM.
        while ((1 << nplanes) < colours)
            nplanes++;
    }
    wr->width = width;
    wr->nplanes = nplanes;
    wr->colours = colours;
    wr->ham = type == CMAP_TYPE_IFF_HAM || type == CMAP_TYPE_IFF_HAM8;
    wr->rowbytes = img_iff_rowbytes(width);
    wr->planes.assign(static_cast<size_t>(nplanes) * wr->rowbytes, 0);
    // Room for a whole line with every plane row at its packed bound, so that a line goes out in
    // one write.
    wr->packed.assign(static_cast<size_t>(nplanes) * img_byterun1_bound(wr->rowbytes), 0);

    wr->file = file_create(name);
    if (!wr->file) {
        *wr = IffCmapWriter{};
        return 0;
    }
    int ok = iff_write_header(wr->file, width, height, nplanes);
    if (wr->ham) {
        ok &= file_write("CAMG", 1, 4, wr->file) == 4;
        ok &= file_write_be32(wr->file, 4);
        ok &= file_write_be32(wr->file, CAMG_HAM);
    }
    if (!ok) {
        file_close(wr->file);
        *wr = IffCmapWriter{};
        return 0;
    }
    return 1;
}

int img_iff_cmap_write_palette(IffCmapWriter* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue)
{
    // A second CMAP is refused. Lines are refused until this has run, which puts the palette in
    // front of the BODY.
    if (!wr->file || wr->palette_written)
        return 0;
    int ok = file_write("CMAP", 1, 4, wr->file) == 4;
    ok &= file_write_be32(wr->file, static_cast<uint32_t>(3 * wr->colours));
    for (int i = 0; i < wr->colours; i++) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(red[i]), static_cast<uint8_t>(green[i]),
                                static_cast<uint8_t>(blue[i])};
        ok &= file_write(rgb, 1, 3, wr->file) == 3;
    }
    // The size field leaves the pad byte out: 5 colours give size 15 and 16 bytes of data.
    if (wr->colours & 1)
        ok &= std::fputc(0, wr->file) != EOF;
    wr->palette_written = true;
    return ok;
}

namespace {

// Starts the BODY with size 0 and notes where that field stands for iff_finish. With 4 colours and
// no CAMG, the header ends at 40, the CMAP at 60, and the field is at 64. The position cannot be 0
// behind a header, so 0 serves as the mark for a BODY not yet begun.
int begin_body(IffCmapWriter* wr)
{
    if (!std::fwrite("BODY", 4, 1, wr->file))
        return 0;
    wr->body_size_pos = file_tell(wr->file);
    return file_write_be32(wr->file, 0);
}

}  // namespace

int img_iff_cmap_write_line(IffCmapWriter* wr, const uint8_t* index)
{
    if (!wr->file || !wr->palette_written)
        return 0;
    // The BODY begins with the first line, when the palette is already in the file.
    if (wr->body_size_pos == 0 && !begin_body(wr))
        return 0;
    uint8_t* rows[8];
    for (int p = 0; p < wr->nplanes; p++)
        rows[p] = wr->planes.data() + static_cast<size_t>(p) * wr->rowbytes;
    img_planes_from_chunky(rows, wr->nplanes, wr->width, index, wr->rowbytes);
    int total = 0;
    // The packed rows are laid end to end, total being both the next free place and the length to
    // write.
    for (int p = 0; p < wr->nplanes; p++)
        total += img_byterun1_pack(rows[p], wr->packed.data() + total, wr->rowbytes, nullptr);
    if (file_write(wr->packed.data(), 1, static_cast<size_t>(total), wr->file) != static_cast<size_t>(total))
        return 0;
    // Counted only after a full write, since this number becomes the picture's height.
    wr->lines++;
    return 1;
}

int img_iff_cmap_close_write(IffCmapWriter* wr)
{
    if (!wr->file)
        return 0;
    // A picture closed before its first line still gets its (empty) BODY, so
    // that it reads back.
    int ok = 1;
    if (wr->body_size_pos == 0)
        ok = begin_body(wr);
    ok &= iff_finish(wr->file, wr->body_size_pos, wr->lines);
    // Runs even when iff_finish failed, so the file is closed in either case and the error still
    // shows in the result.
    ok &= file_close(wr->file) == 0;
    *wr = IffCmapWriter{};
    return ok;
}
