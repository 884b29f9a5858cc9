// Kalto picture (types 0 and 1, extension "klt"): a 12-byte big-endian header
// "S", "H", "W", height, width, type, then every row of every line (red,
// green, blue) coded by itself into one continuous byte stream, stored in
// pairs: bytes a, b go to the file as the big-endian 16-bit number a + 256 b.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Worst-case code length of a row of width pixels (2 width - 1, rounded up).
inline int img_kalto_code_bound(int width) { return 2 * width + 2; }

// Codes one row of width pixels into code (room for img_kalto_code_bound
// bytes); gives the code length.
int img_kalto_code_row(const uint8_t* row, int width, uint8_t* code);

// Decodes one row of width pixels, taking its bytes from next(ctx, &byte)
// (1 per byte, 0 at the end of the data). 1, or 0 when the code is
// inconsistent or ends early; nothing is written past out[width - 1].
int img_kalto_decode_row(int (*next)(void* ctx, uint8_t* byte), void* ctx, uint8_t* out, int width);

// One Kalto picture open for reading: its file and the high byte of the last
// pair, still to give. Each open picture has a record of its own.
struct KaltoReader {
    FILE* file = nullptr;
    int width = 0;
    int has_byte = 0;
    uint8_t byte = 0;
};

// One Kalto picture open for writing: its file, the code of one row and a
// byte still without its partner.
struct KaltoWriter {
    FILE* file = nullptr;
    int width = 0;
    std::vector<uint8_t> code;
    int has_byte = 0;
    uint8_t byte = 0;
};

// Reader. 1: open with height, width and the stored type (0 or 1).
// 0: not a Kalto picture. 2: a Kalto picture that cannot be read (message
// in the front end's error text).
int img_kalto_open_read(KaltoReader* rd, const char* name, int* height, int* width, int* type);
int img_kalto_read_line(KaltoReader* rd, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_kalto_close_read(KaltoReader* rd);

// Writer. cont != 0 opens an existing file for update and writes the header
// again at its start. 1 or 0 with the front end's error text set.
int img_kalto_open_write(KaltoWriter* wr, const char* name, int height, int width, int type, int cont);
int img_kalto_write_line(KaltoWriter* wr, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
// Writes a byte left over from the pairing (padded with 0) and closes.
int img_kalto_close_write(KaltoWriter* wr);
// The open output file's position. A seek goes only to the start of the
// stream or to the end of a whole line (taking up again a last byte still
// without its partner there), and gives the number of lines before it; 0,
// and the writer stays where it was, for any other position.
long img_kalto_write_tell(const KaltoWriter* wr);
int img_kalto_write_seek(KaltoWriter* wr, long position, int* lines = nullptr);
