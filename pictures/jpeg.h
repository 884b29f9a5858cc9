// JPEG pictures (type 9): JFIF files are decoded to 8-bit RGB as a whole;
// the writer gathers the lines and compresses the picture at close as a
// baseline JFIF at quality 100. The coding is done by the system libjpeg.
#pragma once

#include <cstdint>

// Reader. 1: decoded, with height and width. 0: not a JFIF file, or one that
// cannot be decoded; the message is in the front end's error text.
int img_jpeg_open_read(const char* name, int* height, int* width);
int img_jpeg_read_line(uint8_t* red, uint8_t* green, uint8_t* blue);
void img_jpeg_close_read();

// Writer: open takes the picture in memory (the continue flag has no effect
// on a JPEG), lines go into it, close compresses it into the file. 1 or 0.
int img_jpeg_open_write(const char* name, int height, int width);
int img_jpeg_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
int img_jpeg_close_write();
