// Colour-mapped pictures: one palette index byte per pixel and a palette of
// at most 256 colours, three arrays (red, green, blue) of 32-bit entries whose
// low byte is the channel value.
//
// Types: 4 "UCMAP" (TCMP), 5 "IFF", 6 "IFF-HAM", 7 "IFF-HAM8", 8 "BMP".
// One picture open for reading and one for writing at a time (module state).
#pragma once

#include <cstdint>

enum CmapPicture {
    CMAP_TYPE_UCMAP = 4,
    CMAP_TYPE_IFF = 5,
    CMAP_TYPE_IFF_HAM = 6,
    CMAP_TYPE_IFF_HAM8 = 7,
    CMAP_TYPE_BMP = 8,
};

// Tries TCMP, IFF ILBM (1-8 planes), BMP. 1 on success; 0 with the error text
// set when a format recognised the file but failed, or when none did.
int img_cmap_open_read(const char* name, int* height, int* width, int* colours, int* type);
// Fills colour-count entries; comes before the first line.
int img_cmap_read_palette(uint32_t* red, uint32_t* green, uint32_t* blue);
int img_cmap_read_line(uint8_t* index);
void img_cmap_close_read();

int img_cmap_open_write(const char* name, int height, int width, int colours, int type);
int img_cmap_write_palette(const uint32_t* red, const uint32_t* green, const uint32_t* blue);
int img_cmap_write_line(const uint8_t* index);
int img_cmap_close_write();

const char* img_cmap_error_text();
int img_cmap_list_types(int* types, int n);
const char* img_cmap_type_name(int type);
int img_cmap_type_limits(int type, int* min_colours, int* max_colours, int* ham_kind);

// For the format modules: replaces the module's error text.
void img_cmap_set_error(const char* text);
