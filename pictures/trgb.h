// TRGB picture (type 3): "TRGB", 3, width, height, lines written (16-bit
// big-endian), then for each line width bytes red, green and blue.
#pragma once

#include <cstdint>

// 1: open with height and width. 0: not a TRGB picture. 2: a TRGB header
// with another number than 3, or a short one.
int img_trgb_open_read(const char* name, int* height, int* width);
int img_trgb_read_line(uint8_t* red, uint8_t* green, uint8_t* blue);
void img_trgb_close_read();

// Creates the picture (type must be 3); close stores the lines written.
int img_trgb_open_write(const char* name, int height, int width, int type);
int img_trgb_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
int img_trgb_close_write();
long img_trgb_write_tell();
// Goes on behind a whole line already in the file; gives the lines before it.
int img_trgb_write_seek(long position, int* lines = nullptr);
