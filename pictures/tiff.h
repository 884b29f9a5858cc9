// TIFF pictures (type 10, "TIFF24"): 24-bit RGB in strips, uncompressed or
// PackBits, either byte order, are read; the writer always writes an Intel
// order file with PackBits strips. Both hold the whole picture in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One TIFF open for reading: the whole picture, decoded at open, top line
// first, red, green, blue per pixel. Each open picture has a record of its
// own.
struct TiffReader {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    int line = 0;  // the next line to give
    bool open = false;
};

// One TIFF open for writing: lines are packed into strips as they come and
// go to the file a batch at a time.
struct TiffWriter {
    std::string name;
    int width = 0, height = 0;
    int line = 0;  // the next line to take
    bool open = false;
    uint32_t rows = 1;  // rows per strip
    FILE* file = nullptr;
    bool created = false;        // the file was made here (not one updated)
    bool failed = false;         // a batch could not be written
    uint64_t flushed = 0;        // bytes in the file before the batch
    std::vector<uint8_t> batch;  // bytes not yet in the file
    std::vector<uint32_t> strip_offsets, strip_counts;
    std::vector<uint8_t> row, packed;  // one line, and it packed
};

// Reader. 1: open with height and width. 0: not a TIFF (or the file cannot
// be opened). 2: a TIFF that is refused; the message is in the front end's
// error text.
int img_tiff_open_read(TiffReader* rd, const char* name, int* height, int* width);
int img_tiff_read_line(TiffReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_tiff_close_read(TiffReader* rd);

// Writer: open starts the file in memory, each line is packed into it as it
// comes and close writes the whole file. 1 or 0 with the error text set.
int img_tiff_open_write(TiffWriter* wr, const char* name, int height, int width, int cont);
int img_tiff_write_line(TiffWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
int img_tiff_close_write(TiffWriter* wr);
// 1 when the writer can write a picture of this size whatever its lines
// hold: every offset of a TIFF is 32 bits, so the file packed at its worst
// must stay below 4 GiB. A picture that may not fit is refused before any
// line is made, not after the last one.
int img_tiff_size_fits(int height, int width);

// PackBits: packs one row of len bytes into dst (room for
// img_packbits_bound(len) bytes) and gives the packed length. Two equal
// bytes already make a replicate run, so one byte between two pairs costs
// two: the worst case is 4 bytes for every 3.
inline size_t img_packbits_bound(size_t len) { return len + len / 3 + 4; }
size_t img_packbits_pack(const uint8_t* src, size_t len, uint8_t* dst);
// Unpacks src until it is used up or dst is full; gives the bytes produced.
size_t img_packbits_unpack(const uint8_t* src, size_t src_len, uint8_t* dst, size_t dst_len);
