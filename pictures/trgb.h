// TRGB picture (type 3): "TRGB", 3, width, height, lines written (16-bit
// big-endian), then for each line width bytes red, green and blue.
#pragma once

#include <cstdint>
#include <cstdio>

// One TRGB picture open for reading; each open picture has a record of its
// own.
struct TrgbReader {
    FILE* file = nullptr;
    int width = 0;
};

// One TRGB picture open for writing, with the lines written so far.
struct TrgbWriter {
    FILE* file = nullptr;
    int width = 0;
    int lines = 0;
};

// 1: open with height and width. 0: not a TRGB picture. 2: a TRGB header
// with another number than 3, or a short one.
int img_trgb_open_read(TrgbReader* rd, const char* name, int* height, int* width);
int img_trgb_read_line(TrgbReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_trgb_close_read(TrgbReader* rd);

// Creates the picture (type must be 3); close stores the lines written.
int img_trgb_open_write(TrgbWriter* wr, const char* name, int height, int width, int type);
int img_trgb_write_line(TrgbWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
int img_trgb_close_write(TrgbWriter* wr);
long img_trgb_write_tell(const TrgbWriter* wr);
// Goes on behind a whole line already in the file; gives the lines before it.
int img_trgb_write_seek(TrgbWriter* wr, long position, int* lines = nullptr);
