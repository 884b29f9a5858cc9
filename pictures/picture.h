// True-colour picture front end: every picture read or written line by line
// in 24-bit colour goes through these calls, whatever its format.
//
// A line is three byte rows of `width` bytes: red, green, blue, left to
// right; lines run from the top of the picture down. One picture may be open
// for reading and one for writing at a time (module state, no handle).
// Every call first sets the error text to "Fehler"; a failing reader or
// writer replaces it with its own message.
#pragma once

#include <cstdint>

// Picture type numbers; one number space for true-colour and colour-mapped
// pictures (4 to 8 are read through the colour-mapped readers).
using PictureType = int;
enum : PictureType {
    IMG_TYPE_KALTO = 0,
    IMG_TYPE_KALTO1 = 1,  // a Kalto picture without a name of its own
    IMG_TYPE_IFF24 = 2,
    IMG_TYPE_RGB = 3,
    IMG_TYPE_JPEG = 9,
    IMG_TYPE_TIFF24 = 10,
};

// A JPEG picture is at most this many pixels wide and high (the JPEG coder
// keeps a margin below 16 bits).
constexpr int IMG_JPEG_MAX_SIZE = 65500;

// 1 when a picture of h x w pixels can be written in the type, whatever its
// lines hold; 0 with the error text saying what the type cannot hold: a
// width or height beyond the type's fields ("%s-Bild hoechstens %d x %d
// Pixel"), or a file that may outgrow the type's 32-bit sizes or offsets
// (IFF24, TIFF24: "%s-Bild zu gross: ..."). img_open_write refuses such
// a size too; a program asks first, before it makes the picture's lines.
int img_size_fits_type(int type, int height, int width);

// Opens a picture of any readable type. 1 with height, width and type; 0 with
// the error text set ("unbekannter typ" when no reader knows the file).
int img_open_read(const char* name, int* height, int* width, int* type);
// Reads the next line into the three rows (colour-mapped and HAM lines are
// expanded to true colour). 1 or 0.
int img_read_line(uint8_t* red, uint8_t* green, uint8_t* blue);
void img_close_read();

// Creates a picture of type 0, 1, 2, 3, 9 or 10; height comes before width.
// A new picture is written into a fresh file beside the name (the name
// followed by "~") and takes the name's place only when img_close_write
// finishes it: until then an older picture of that name stays whole, and a
// picture that is abandoned, fails or whose writer is killed never replaces
// it. A name that is a link to a plain file has that file replaced; a name
// that exists as anything else (a folder, a pipe, a device, a link to
// nothing) is refused ("nicht zu oeffnen"), and so is a file this process
// may not write. cont != 0 makes the Kalto, IFF24 and TIFF writers open an
// existing file for update instead, in place. 1 or 0.
int img_open_write(const char* name, int height, int width, int type, int cont);
int img_write_line(const uint8_t* red, const uint8_t* green, const uint8_t* blue);
// Finishes and closes the picture; 1 when the file is complete and holds the
// name, else 0 with the error text set (TIFF and JPEG write the whole file
// here) and the name as it was.
int img_close_write();
// 1 when a new picture can be written under the name: nothing has the name
// yet, or it is a plain file (or a link to one) this process may replace.
int img_name_takes_picture(const char* name);
// Closes the picture without finishing it: a new picture's file is deleted
// and the name keeps what it held; a picture continued in place is closed
// as it stands.
void img_abandon_write();

// Position of the open Kalto, IFF24 or TRGB output file, so that a renderer
// that continues a picture can go on at a known byte; -1 / 0 for other types.
long img_write_tell();
// Goes on at a byte position of the open Kalto, IFF24 or TRGB output file:
// only the start of the picture's lines or the end of a whole line there is
// one. 1 with the number of lines before it in lines (when given); 0, and the
// writer stays where it was, for any other position and for other types.
int img_write_seek(long position, int* lines = nullptr);

// The true-colour types offered to the user: 0, 2, 3, 10, 9. Copies the first
// min(n, 5) into types and gives that count.
int img_list_types(int* types, int n);
// "KALTO", "IFF24", "RGB", "TIFF24", "JPEG"; any other number "unknown".
const char* img_type_name(int type);
// The front end's error text (at most 199 characters).
const char* img_error_text();

// For the format modules: replace the error text (printf format, cut at 199
// characters).
void img_set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For the format modules: the failure being reported came from memory
// running out, whatever the format's own text says about it.
void img_note_no_memory();
// 1 when the last failing call of the front end failed because memory ran
// out (a caller then says so instead of blaming the file); every call but
// img_abandon_write clears it first.
int img_no_memory();
// For the readers: 1 when a picture of h x w pixels can come from the file,
// that is when it has no more than IMG_PIXELS_PER_BYTE pixels for every
// byte of the file (no format here packs more than a few hundred pixels
// into a byte); 0 for a damaged size, which is refused before any memory is
// taken for the picture.
constexpr uint64_t IMG_PIXELS_PER_BYTE = 4096;
int img_size_fits_file(const char* name, int height, int width);
int img_size_fits_bytes(uint64_t bytes, int height, int width);
// The message for such a picture.
extern const char* const img_damaged_text;

// For the formats that hold a picture as red, green, blue bytes per pixel:
// one line of width pixels into the three rows, and back.
void img_rgb_to_rows(const uint8_t* rgb, int width, uint8_t* red, uint8_t* green, uint8_t* blue);
void img_rows_to_rgb(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, uint8_t* rgb);

// For the writers: removes a picture file whose writing failed, so that no
// cut file stays behind as if it were a picture (regular files only).
void img_remove_cut_file(const char* name);

// Reads a picture as a grey map: one byte per pixel, (r + g + b) / 3, row
// after row, in a buffer taken with malloc that the caller frees. 1, or 0 with
// the reader's message (or "Kein Speicher") copied into error (200 bytes).
int grey_map_read(const char* name, int* height, int* width, uint8_t** bytes, char* error);
