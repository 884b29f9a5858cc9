// Colour quantiser: a histogram of a true-colour picture, a palette of at most
// n colours (the most frequent colours taken directly, the rest by median
// cut) and the mapping of picture lines to palette indices, plain, dithered
// with noise, or as HAM6 / HAM8 codes. Module state: one histogram, one
// palette mapping at a time.
#pragma once

#include <cstdint>

// Fills the noise table (program start); exit has nothing to free.
void img_quant_init();
void img_quant_exit();

// Clears the histogram.
void img_quant_reset();
void img_quant_add_line(int width, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
// Number of distinct 5-bit colours counted since the last reset.
int img_quant_distinct();

// Builds a palette of at most n colours, of which up to k are frequent colours
// taken directly; colours sorted by red, green, blue. 1 with count and
// colours; 0 with the message ("Noch kein RGB-Werte", "Zu viele verschieden
// Farbbereiche"). message holds at least 100 bytes.
int img_quant_make_palette(int n, int k, int* count, uint32_t* red, uint32_t* green, uint32_t* blue, char* message);

// Prepares the mapping onto the palette entries first..last; the dither is on
// for an amplitude of at least 1; ham_kind 0 none, 1 HAM6, 2 HAM8. The
// palette arrays must stay valid while lines are mapped.
void img_quant_setup_map(int amplitude, const uint32_t* red, const uint32_t* green, const uint32_t* blue, int first,
                         int last, int ham_kind);
void img_quant_map_line(int width, const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* index);

// The 5-bit reduction of a channel value (252-255 go to 31).
inline int img_quant_reduce(int v) { return v < 252 ? (v + 4) >> 3 : v >> 3; }
