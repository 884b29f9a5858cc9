// Chunk reading and the header and size fields of written ILBM files.
#include "pictures/iff_chunks.h"

#include <cstring>

#include "base/bfile.h"

// Steps through an IFF file chunk by chunk, with the file position as the state carried between
// calls. A reader checks the FORM first, then takes a chunk header and reads or skips its data,
// pad byte included, so that the next header follows. A writer puts out the header with a FORM
// size of 0 and, once the lines are written, has iff_finish fill in the sizes and the height.
int iff_read_chunk(FILE* f, char id[4], uint32_t* size)
{
    if (file_read(id, 1, 4, f) != 4)
        return 0;
    return file_read_be32(f, size);
}

int iff_skip_bytes(FILE* f, uint64_t n)
{
    const long target = file_tell(f) + static_cast<long>(n);
    // Seeking behind the end of a file can succeed, so a length that overruns the file has to be
    // caught here.
    if (target > file_size(f))
        return 0;
    return file_seek(f, target) == 0;
}

// The sum is formed in 64 bits: 0xFFFFFFFF plus its pad byte would wrap to 0 in 32.
int iff_skip_chunk(FILE* f, uint32_t size) { return iff_skip_bytes(f, uint64_t(size) + (size & 1)); }

int iff_read_bmhd(FILE* f, uint32_t size, IffBitmapHeader* b)
{
    // Also keeps the unsigned size - 20 at the end from wrapping.
    if (size < 20)
        return 0;
    uint8_t raw[20];
    if (file_read(raw, 1, 20, f) != 20)
        return 0;
    auto be16 = [&](int o) { return static_cast<uint16_t>(raw[o] << 8 | raw[o + 1]); };
    b->w = be16(0);
    b->h = be16(2);
    b->x = static_cast<int16_t>(be16(4));
    b->y = static_cast<int16_t>(be16(6));
    b->nplanes = raw[8];
    b->masking = raw[9];
    b->compression = raw[10];
    b->pad = raw[11];
    b->transparent = be16(12);
    b->x_aspect = raw[14];
    b->y_aspect = raw[15];
    b->page_width = be16(16);
    b->page_height = be16(18);
    return iff_skip_chunk(f, size - 20);  // the rest and the pad byte
}

int iff_read_form_ilbm(FILE* f)
{
    char id[4];
    uint32_t size;
    if (file_read(id, 1, 4, f) != 4 || std::memcmp(id, "FORM", 4) != 0)
        return 0;
    if (!file_read_be32(f, &size) || file_read(id, 1, 4, f) != 4 || std::memcmp(id, "ILBM", 4) != 0)
        return -1;
    return 1;
}

int iff_write_header(FILE* f, int width, int height, int nplanes)
{
    const uint16_t w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
    int ok = file_write("FORM", 1, 4, f) == 4;
    ok &= file_write_be32(f, 0);
    ok &= file_write("ILBMBMHD", 1, 8, f) == 8;
    ok &= file_write_be32(f, 20);
    ok &= file_write_be16(f, w);
    ok &= file_write_be16(f, h);
    ok &= file_write_be16(f, 0);  // x
    ok &= file_write_be16(f, 0);  // y
    const uint8_t bytes[4] = {static_cast<uint8_t>(nplanes), 0 /* masking */, 1 /* ByteRun1 */, 0 /* pad */};
    ok &= file_write(bytes, 1, 4, f) == 4;
    ok &= file_write_be16(f, 0);  // transparentColor
    const uint8_t aspect[2] = {10, 11};
    ok &= file_write(aspect, 1, 2, f) == 2;
    ok &= file_write_be16(f, w);  // pageWidth
    ok &= file_write_be16(f, h);  // pageHeight
    return ok;
}

int iff_finish(FILE* f, long body_size_pos, int lines)
{
    int ok = std::fseek(f, 0, SEEK_END) == 0;
    // The BODY is the last chunk: its size counts its data, not the pad
    // byte that follows an odd size; the FORM counts the pad byte too.
    const long body_end = file_tell(f);
    long length = body_end;
    if (length & 1) {
        ok &= std::fputc(0, f) != EOF;
        length++;
    }
    // With the BODY size field at 44 and data ending at 53, the pad byte makes length 54: the FORM
    // size becomes 46, the BODY size 53 - 44 - 4 = 5.
    ok &= file_seek(f, IFF_FORM_SIZE_POS) == 0 && file_write_be32(f, static_cast<uint32_t>(length - 8));
    if (body_size_pos > 0)
        ok &=
            file_seek(f, body_size_pos) == 0 && file_write_be32(f, static_cast<uint32_t>(body_end - body_size_pos - 4));
    // The count of lines written replaces the height given to iff_write_header.
    ok &= file_seek(f, IFF_BMHD_H_POS) == 0 && file_write_be16(f, static_cast<uint16_t>(lines));
    ok &= file_seek(f, IFF_BMHD_PAGE_HEIGHT_POS) == 0 && file_write_be16(f, static_cast<uint16_t>(lines));
    ok &= std::fflush(f) == 0;
    return ok;
}
