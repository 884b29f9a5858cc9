// The colour-mapped formats behind the dispatch of cmap_pictures.h: TCMP
// (type 4) and BMP (type 8). The IFF ILBM variants are in iff.h.
//
// Readers answer 1 (open), 0 (not this format) or 2 (this format, but it
// cannot be read; the message is in the colour-mapped error text).
#pragma once

#include <cstdint>

int img_tcmp_open_read(const char* name, int* height, int* width, int* colours);
int img_tcmp_read_palette(uint32_t* red, uint32_t* green, uint32_t* blue);
int img_tcmp_read_line(uint8_t* index);
void img_tcmp_close_read();
int img_tcmp_open_write(const char* name, int height, int width, int colours);
int img_tcmp_write_palette(const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_tcmp_write_line(const uint8_t* index);
int img_tcmp_close_write();

int img_bmp_open_read(const char* name, int* height, int* width, int* colours);
int img_bmp_read_palette(uint32_t* red, uint32_t* green, uint32_t* blue);
int img_bmp_read_line(uint8_t* index);
void img_bmp_close_read();
int img_bmp_open_write(const char* name, int height, int width, int colours);
int img_bmp_write_palette(const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_bmp_write_line(const uint8_t* index);
int img_bmp_close_write();
