// The colour-mapped formats behind the dispatch of cmap_pictures.h: TCMP
// (type 4) and BMP (type 8). The IFF ILBM variants are in iff.h.
//
// Readers answer 1 (open), 0 (not this format) or 2 (this format, but it
// cannot be read; the message is in the colour-mapped error text). Each
// open picture keeps its state in a record of the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// One TCMP picture open for reading or for writing.
struct TcmpFile {
    FILE* file = nullptr;
    int width = 0, height = 0, colours = 0;
    bool palette_done = false;
};

// One BMP open for reading: the file is read whole at open.
struct BmpReader {
    FILE* file = nullptr;
    int width = 0, height = 0, bits = 0, colours = 0;
    bool top_down = false;
    size_t stride = 0;
    int line = 0;
    uint8_t pal[256][4] = {};  // blue, green, red, unused
    std::vector<uint8_t> pixels;
};

// One BMP open for writing: the lines are gathered and written when the
// last one comes.
struct BmpWriter {
    FILE* file = nullptr;
    int width = 0, height = 0, colours = 0, lines = 0;
    size_t stride = 0;
    long data_offset = 0;
    std::vector<uint8_t> pixels;  // the whole picture, bottom row first
};

int img_tcmp_open_read(TcmpFile* rd, const char* name, int* height, int* width, int* colours);
int img_tcmp_read_palette(TcmpFile* rd, uint32_t* red, uint32_t* green, uint32_t* blue);
int img_tcmp_read_line(TcmpFile* rd, uint8_t* index);
void img_tcmp_close_read(TcmpFile* rd);
int img_tcmp_open_write(TcmpFile* wr, const char* name, int height, int width, int colours);
int img_tcmp_write_palette(TcmpFile* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_tcmp_write_line(TcmpFile* wr, const uint8_t* index);
int img_tcmp_close_write(TcmpFile* wr);

int img_bmp_open_read(BmpReader* rd, const char* name, int* height, int* width, int* colours);
int img_bmp_read_palette(BmpReader* rd, uint32_t* red, uint32_t* green, uint32_t* blue);
int img_bmp_read_line(BmpReader* rd, uint8_t* index);
void img_bmp_close_read(BmpReader* rd);
int img_bmp_open_write(BmpWriter* wr, const char* name, int height, int width, int colours);
int img_bmp_write_palette(BmpWriter* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_bmp_write_line(BmpWriter* wr, const uint8_t* index);
int img_bmp_close_write(BmpWriter* wr);
