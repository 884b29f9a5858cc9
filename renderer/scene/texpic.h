// Texture pictures: each picture file named by a scene is loaded once into
// a record with two pixel accessors chosen by the picture's kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RndTexPicture;
// Palette index (or code) of the pixel at (x, y).
using RndTexIndexFn = int (*)(const RndTexPicture* picture, int x, int y);
// Colour of an index (or of the pixel at (x, y) for HAM and true colour),
// each channel 0 to 1.
using RndTexColourFn2 = void (*)(const RndTexPicture* picture, int index, int x, int y, float rgb[3]);

// Kinds of pictures.
constexpr int RND_TEXPIC_PLANAR = 0;      // planar with palette (IFF ILBM)
constexpr int RND_TEXPIC_PLANAR_HAM = 1;  // planar HAM
constexpr int RND_TEXPIC_TRUECOLOUR = 2;  // three byte arrays
constexpr int RND_TEXPIC_NONE = 3;        // no loader produces it
constexpr int RND_TEXPIC_CHUNKY = 4;      // one palette index byte per pixel
constexpr int RND_TEXPIC_HAM6 = 5;        // chunky HAM6 codes
constexpr int RND_TEXPIC_HAM8 = 6;        // chunky HAM8 codes

struct RndTexPicture {
    char name[52];  // as the scene names it (at most 51 characters)
    int kind;
    uint8_t* bytes;      // chunky kinds: one byte per pixel; kind 2: red
    uint8_t* green;      // kind 2
    uint8_t* blue;       // kind 2
    uint8_t* planes[8];  // planar kinds: plane rows of row_bytes each
    int width, height;
    int plane_count;
    int colour_count;  // 2 to the power of the planes
    int row_bytes;     // bytes per plane row (width rounded up to 16 pixels)
    float min_height;  // bump height range, -1.0 until computed
    float max_height;
    float palette[3][256];  // red, green, blue, each byte / 256
    int ham_base[3][256];   // HAM base colours 0-255
    RndTexIndexFn index;
    RndTexColourFn2 colour;
};

constexpr int RND_TEXPIC_MAX = 100;

// The loaded picture of that name, loading it on first use; null with the
// main error text set: the name and " : Datei nicht da" when no such file
// is found, the name and the reason when it is there but cannot be read as
// a picture ("Datei nicht korrekt", "kein Speicher", ...).
RndTexPicture* rnd_tex_get(const char* name);
// Loads a picture file into a new record; null with message set (200 bytes).
RndTexPicture* rnd_tex_load(const char* name, char* message, const std::vector<std::string>& paths);
// First directory + name that opens; 1 with full_name (256 bytes) or 0.
int rnd_tex_find_file(const char* name, char* full_name, const std::vector<std::string>& paths);
void rnd_tex_attach_accessors(RndTexPicture* picture);
void rnd_tex_free(RndTexPicture* picture);
void rnd_texpic_free_all();
int rnd_texpic_count();
// HAM colour of pixel x of a row of codes: red, green, blue 0-255.
void rnd_ham6_colour(const uint8_t* row, int x, const int base[3][256], int* r, int* g, int* b);
void rnd_ham8_colour(const uint8_t* row, int x, const int base[3][256], int* r, int* g, int* b);
// Readers shared by the kinds, for pixels inside the picture: the index of
// any kind (planar bits for kinds 0 and 1, the byte for the others); the HAM
// walk over planar rows (HAM8 with 8 planes, else HAM6); the colour of the
// byte kinds (kind 2 its three arrays, else the byte as a grey); the colour
// by kind (0 and 4 palette, 1 planar HAM, 2 and 3 byte colour, 5 and 6 the
// HAM accessor); the colours of the 2 x 2 pixels (x, y), (x + 1, y),
// (x, y + 1), (x + 1, y + 1) of a planar picture for bilinear filtering.
int rnd_texpic_index_any(const RndTexPicture* picture, int x, int y);
void rnd_texpic_ham_planar(const RndTexPicture* picture, int x, int y, float rgb[3]);
void rnd_texpic_byte_colour(const RndTexPicture* picture, int x, int y, float rgb[3]);
void rnd_texpic_colour_by_kind(const RndTexPicture* picture, int x, int y, float rgb[3]);
void rnd_texpic_quad(const RndTexPicture* picture, int x, int y, float rgb[4][3]);
// Colour of pixel (x, y) through the picture's accessors.
void rnd_texpic_pixel(const RndTexPicture* picture, int x, int y, float rgb[3]);
