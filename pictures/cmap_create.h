// Turning a true-colour picture file into a colour-mapped one: histogram,
// palette and mapping by the colour quantiser, written by the colour-mapped
// writers.
#pragma once

#include <cstdint>

// Error codes of img_cmap_from_rgb_file.
enum CmapCreateError {
    CMAP_ERR_NONE = 0,
    CMAP_ERR_SOURCE_MISSING = 1,
    CMAP_ERR_SOURCE_UNREADABLE = 2,
    CMAP_ERR_UNKNOWN_TYPE = 3,
    CMAP_ERR_DEST_NOT_CREATABLE = 4,
    CMAP_ERR_NO_MEMORY = 5,
    CMAP_ERR_PALETTE_NOT_BUILT = 6,
    CMAP_ERR_PALETTE_NOT_WRITTEN = 7,
    CMAP_ERR_LINE_NOT_WRITTEN = 8,
};

// Converts source into a colour-mapped picture of type 4-8 at dest. The
// palette takes the entries first..last of the caller's arrays (the entries
// below first are written as the caller gave them); with keep_palette the
// given entries first..last are used unchanged. colours gives the number of
// entries built. message holds at least 200 bytes. 1, or 0 with message and
// code.
int img_cmap_from_rgb_file(const char* source, const char* dest, int type, int dither, int progress, int keep_palette,
                           int* colours, int first, int last, uint32_t* red, uint32_t* green, uint32_t* blue,
                           char* message, int* code);
