// JPEG pictures (type 9): JFIF files are decoded to 8-bit RGB as a whole;
// the writer gathers the lines and compresses the picture at close as a
// baseline JFIF at quality 100. The coding is done by the system libjpeg.
#pragma once

#include <cstdint>
#include <string>

// One JPEG open for reading: the decoded picture (malloc), top line first,
// red, green, blue per pixel. Each open picture has a record of its own.
struct JpegReader {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int line = 0;  // the next line to give
};

// One JPEG open for writing: the lines gathered (malloc) for close.
struct JpegWriter {
    std::string name;
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int line = 0;  // the next line to take
};

// Reader. 1: decoded, with height and width. 0: not a JFIF file, or one that
// cannot be decoded; the message is in the front end's error text.
int img_jpeg_open_read(JpegReader* rd, const char* name, int* height, int* width);
int img_jpeg_read_line(JpegReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_jpeg_close_read(JpegReader* rd);

// Writer: open takes the picture in memory (the continue flag has no effect
// on a JPEG), lines go into it, close compresses it into the file. 1 or 0.
int img_jpeg_open_write(JpegWriter* wr, const char* name, int height, int width);
int img_jpeg_write_line(JpegWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
int img_jpeg_close_write(JpegWriter* wr);
