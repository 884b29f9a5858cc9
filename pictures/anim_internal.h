// Routines shared by the animation modules (object, own stream, IFF ANIM).
#pragma once

#include <cstdint>
#include <cstdio>

#include "pictures/anim.h"

// Sizes from a file, held against the file before memory is taken for them:
// a frame of h x w pixels fits when it has no more pixels per byte of the
// whole file than a picture may (IMG_PIXELS_PER_BYTE) and no more than
// ANIM_MAX_PIXELS in all (a frame buffer of 64 MB per plane byte).
constexpr uint64_t ANIM_MAX_PIXELS = uint64_t{1} << 26;
int anim_size_fits(FILE* f, int height, int width);
// An animation as anim_new makes it, of any width: for frames read from a
// file, which are decoded and never coded again.
Animation* anim_new_decoded(int height, int width, AnimType type, int colour_count);
// 1 when n more bytes can be read from the current position of f.
int anim_bytes_left(FILE* f, uint64_t n);

// Planar frames: bit p of a pixel in plane p, leftmost pixel in the most
// significant bit; pixels right of the padded width are dropped.
void anim_planar_from_chunky(AnimFrameBuffer* b, const uint8_t* pixels, int width);
void anim_chunky_from_planar(const AnimFrameBuffer* b, uint8_t* pixels, int width);
// The one-bit plane of a wire frame: set where the pixel is not the
// background, least significant bit leftmost.
void anim_wire_from_chunky(AnimFrameBuffer* b, const uint8_t* pixels, int width, int background);
int anim_iff_planes(AnimType type, int colours);

// Byte-vertical deltas of every plane (old -> new) into a kind-4 record.
int anim_plane_delta_make(AnimFrameRecord* r, const AnimFrameBuffer* o, const AnimFrameBuffer* n);
// Applies one plane's delta; stops at the data's end (0) and at the bottom.
int anim_plane_delta_apply(AnimFrameBuffer* b, int plane, const uint8_t* data, long size);

// Writing IFF ANIM frames: the first FORM ILBM, then one FORM ILBM with ANHD
// and DLTA coded from ref to frame.
int anim_iff_write_first(FILE* f, const AnimFrameBuffer* b, int camg, const uint8_t* rgb, int colours);
// rgb: the frame's new colour map (colours entries), or null when its
// colours are those of the frame before.
int anim_iff_write_delta(FILE* f, const AnimFrameBuffer* ref, const AnimFrameBuffer* frame, int32_t reltime,
                         const uint8_t* rgb = nullptr, int colours = 0);
int anim_write_iff(const char* name, Animation* anim, char* message, long* size);

// The IFF branch of the frame-by-frame reader (the file is open at its start).
int anim_iff_stream_open(FILE* f, const char* name, int* height, int* width, int* colours, int* type, char* message);
int anim_iff_stream_next(uint8_t* pixels, uint8_t* palette, char* message);
void anim_iff_stream_close();

// ---- FLC ---------------------------------------------------------------------

struct FlcHeader {
    uint32_t size;
    int frames, width, height, flags;
    uint32_t frame1;  // the file offset of the first frame
};

// DELTA_FLC words (native 16-bit, little-endian on file) from o to n; malloc.
uint16_t* anim_flc_delta_encode(const AnimFrameBuffer* o, const AnimFrameBuffer* n, int32_t* count);
// Applies a DELTA_FLC body (little-endian bytes); packets stop at the row,
// line and data end; a last-pixel word sets the line's last pixel. 1, or 0
// when the data ends early.
int anim_flc_delta_apply(AnimFrameBuffer* f, const uint8_t* data, long size);
int anim_flc_brun_decode(AnimFrameBuffer* f, const uint8_t* data, long size);
// Applies a byte-wise line delta body: the first line, the line count, then
// per line a packet count byte and packets of a column skip and a signed
// count (positive: that many bytes follow; negative: one byte repeated).
// Pixels right of a row and lines below the frame are dropped. 1, or 0 when
// the data ends early.
int anim_flc_lines_apply(AnimFrameBuffer* f, const uint8_t* data, long size);
// Every pixel colour index 0.
void anim_flc_black(AnimFrameBuffer* f);
int anim_flc_write_header(FILE* f, int frames, int width, int height, int flags);
int anim_flc_write_first(FILE* f, const uint8_t* colours, const AnimFrameBuffer* frame);
// colours null: a delta frame without a colour map.
int anim_flc_write_delta(FILE* f, const uint8_t* colours, const uint16_t* words, int32_t count);
int anim_write_flc(const char* name, Animation* anim, char* message, long* size);
// "Kein FLC-File" when the magic is not 0xAF12.
int anim_flc_read_header(FILE* f, FlcHeader* h, char* message);
// Puts the file at its first frame: the header's offset of frame 1 when it
// lies in the file at or after the header, else right after the header.
int anim_flc_seek_first_frame(FILE* f, const FlcHeader* h);
// Reads one frame's chunks into work (and palette), passing over prefix
// chunks before it; with anim the colour maps are added to it and every
// picture chunk becomes a record of its frame (number anim->frame_count).
int anim_flc_read_frame(Animation* anim, FILE* f, uint8_t* palette, int width, int height, AnimFrameBuffer* work,
                        char* message);
// The whole-file reader; takes over the open file and closes it.
Animation* anim_read_flc(FILE* f, const char* name, void (*progress)(long), char* message);
