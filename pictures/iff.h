// IFF ILBM pictures: the 24-plane true-colour picture (type 2), the
// colour-mapped ILBM of 1 to 8 planes with HAM6 and HAM8 (types 5, 6, 7),
// the bit-plane conversions, the HAM line decoders and ByteRun1.
//
// All numbers in these files are big-endian. Each reader and writer keeps
// an open picture in a record of the caller's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// ---- ByteRun1 ------------------------------------------------------------

// Packs one row of len bytes into dst (room for len + (len + 127) / 128
// bytes); stores and gives the packed length.
int img_byterun1_pack(const uint8_t* src, uint8_t* dst, int len, int* packed_len);

// Unpacks one row of len bytes from the file. 1, or 0 on a short read or a
// run that would pass the end of the row (nothing is written past dst[len-1]).
int img_byterun1_unpack(FILE* file, uint8_t* dst, int len);

// Worst-case packed size of a row of len bytes.
inline int img_byterun1_bound(int len) { return len + (len + 127) / 128; }

// ---- Bit planes ------------------------------------------------------------

// Bytes of one plane row of a picture of this width: a whole number of
// 16-bit words.
inline int img_iff_rowbytes(int width) { return 2 * ((width + 15) / 16); }

// Clears nplanes plane rows of rowbytes and sets bit p of each pixel into
// plane p, leftmost pixel in the most significant bit.
void img_planes_from_chunky(uint8_t* const* planes, int nplanes, int width, const uint8_t* pixels, int rowbytes);
// Three channels: red into planes 0-7, green 8-15, blue 16-23.
void img_planes_from_chunky(uint8_t* const* planes, int width, const uint8_t* red, const uint8_t* green,
                            const uint8_t* blue, int rowbytes);

// One byte per pixel from up to 8 plane rows; msb_first: the leftmost pixel is
// the most significant bit of a byte, else the least significant.
void img_chunky_from_planes(const uint8_t* const* planes, uint8_t* dst, int nplanes, int width, int msb_first);
// Three channels from planes 0-7, 8-15, 16-23.
void img_chunky_from_planes(const uint8_t* const* planes, uint8_t* red, uint8_t* green, uint8_t* blue, int width,
                            int msb_first);

// ---- HAM -------------------------------------------------------------------

// Decodes one row of HAM indices; each line starts from palette entry 0.
// The palette arrays hold at least 16 (HAM6) or 64 (HAM8) entries. out_red
// may be the index row itself.
void img_ham6_decode_line(const uint8_t* index, int width, const uint32_t* pal_red, const uint32_t* pal_green,
                          const uint32_t* pal_blue, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue);
void img_ham8_decode_line(const uint8_t* index, int width, const uint32_t* pal_red, const uint32_t* pal_green,
                          const uint32_t* pal_blue, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue);

// ---- 24-plane picture (type 2) ---------------------------------------------

// One 24-plane picture open for reading: its file and the plane rows of a
// line. Each open picture has a record of its own.
struct Iff24Reader {
    FILE* file = nullptr;
    int width = 0, height = 0, rowbytes = 0;
    int masking = 0, compression = 0;
    std::vector<uint8_t> planes;  // 24 plane rows and a mask row
};

// One 24-plane picture open for writing.
struct Iff24Writer {
    FILE* file = nullptr;
    int width = 0, rowbytes = 0, lines = 0;
    std::vector<uint8_t> planes;  // 24 plane rows
    std::vector<uint8_t> packed;  // the packed line
};

// Opens a 24-plane ILBM for reading into rd. 1: open, height and width
// given. 0: not a 24-plane ILBM (another reader may take it). 2: an ILBM
// that cannot be read; the front end's error text says why.
int img_iff24_open_read(Iff24Reader* rd, const char* name, int* height, int* width);
// 1, or 0 with the front end's error text set.
int img_iff24_read_line(Iff24Reader* rd, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_iff24_close_read(Iff24Reader* rd);

// Creates the picture, or with cont != 0 opens the existing file for update,
// writes the header again and goes on behind the whole lines already in its
// body (those count as written). 1, or 0 with the front end's error text set.
int img_iff24_open_write(Iff24Writer* wr, const char* name, int height, int width, int cont);
// The writer's position in its file, -1 when none is open.
long img_iff24_write_tell(const Iff24Writer* wr);
// Moves the writer to a byte position of its file (resuming a picture): the
// end of a whole line of the body, behind which the next line goes; the lines
// before it count as written (their number in line_count when given). 0, and
// the writer stays, for any other position.
int img_iff24_write_seek(Iff24Writer* wr, long position, int* line_count = nullptr);
int img_iff24_write_line(Iff24Writer* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
// Pads, sets the FORM and BODY sizes and the lines written; 1 or 0.
int img_iff24_close_write(Iff24Writer* wr);

// ---- Colour-mapped ILBM (types 5, 6, 7; reached through cmap_pictures.h) --

// One colour-mapped ILBM open for reading.
struct IffCmapReader {
    FILE* file = nullptr;
    int width = 0, height = 0, rowbytes = 0, nplanes = 0;
    int masking = 0, compression = 0, colours = 0;
    uint16_t pal[3][256] = {};
    std::vector<uint8_t> planes;  // the plane rows and a mask row
};

// One colour-mapped ILBM open for writing.
struct IffCmapWriter {
    FILE* file = nullptr;
    int width = 0, rowbytes = 0, nplanes = 0, colours = 0, ham = 0;
    bool palette_written = false;
    long body_size_pos = 0;  // 0 until the BODY chunk is begun
    int lines = 0;
    std::vector<uint8_t> planes;
    std::vector<uint8_t> packed;
};

// 1: open, with height, width, colour count (of CMAP) and type 5, 6 or 7.
// 0: not an ILBM. 2: an ILBM that cannot be read (message in the
// colour-mapped module's error text).
int img_iff_cmap_open_read(IffCmapReader* rd, const char* name, int* height, int* width, int* colours, int* type);
int img_iff_cmap_read_palette(IffCmapReader* rd, uint32_t* red, uint32_t* green, uint32_t* blue);
int img_iff_cmap_read_line(IffCmapReader* rd, uint8_t* index);
void img_iff_cmap_close_read(IffCmapReader* rd);

int img_iff_cmap_open_write(IffCmapWriter* wr, const char* name, int height, int width, int colours, int type);
int img_iff_cmap_write_palette(IffCmapWriter* wr, const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_iff_cmap_write_line(IffCmapWriter* wr, const uint8_t* index);
int img_iff_cmap_close_write(IffCmapWriter* wr);
