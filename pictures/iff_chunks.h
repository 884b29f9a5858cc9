// Chunk-level helpers shared by the IFF ILBM readers and writers.
#pragma once

#include <cstdint>
#include <cstdio>

// The bitmap header chunk (BMHD) as stored, 20 bytes.
struct IffBitmapHeader {
    uint16_t w = 0, h = 0;
    int16_t x = 0, y = 0;
    uint8_t nplanes = 0, masking = 0, compression = 0, pad = 0;
    uint16_t transparent = 0;
    uint8_t x_aspect = 0, y_aspect = 0;
    uint16_t page_width = 0, page_height = 0;
};

// Offsets of the fields that the writers set at close.
constexpr long IFF_FORM_SIZE_POS = 4;
constexpr long IFF_BMHD_H_POS = 22;
constexpr long IFF_BMHD_PAGE_HEIGHT_POS = 38;
constexpr long IFF_HEADER_END = 40;  // behind the BMHD chunk

// Reads a four-byte chunk id and its size. 1, or 0 at the end of the file.
int iff_read_chunk(FILE* f, char id[4], uint32_t* size);
// Skips size bytes of chunk data and the pad byte of an odd size; 1 or 0.
int iff_skip_chunk(FILE* f, uint32_t size);
// Skips n bytes that must lie in the file; 1 or 0.
int iff_skip_bytes(FILE* f, uint64_t n);
// Reads a BMHD chunk of the given size (at least 20), pad byte included; 1 or 0.
int iff_read_bmhd(FILE* f, uint32_t size, IffBitmapHeader* bmhd);
// Checks "FORM", size, "ILBM". 1: an ILBM. 0: not a FORM. -1: a FORM of
// another type or a short header.
int iff_read_form_ilbm(FILE* f);

// Writes "FORM", size 0, "ILBM" and the BMHD chunk (40 bytes); 1 or 0.
int iff_write_header(FILE* f, int width, int height, int nplanes);
// Pads the file to even length, then sets the FORM size, the BODY size
// (when body_size_pos > 0: everything behind that field but the pad byte),
// h and pageHeight.
// 1 when every write succeeded.
int iff_finish(FILE* f, long body_size_pos, int lines);
