// Motorola Fast Floating Point (FFP) numbers of the older Qvl2 files: a
// 32-bit word with the 24-bit mantissa in the upper bits, the sign in bit 7
// and the exponent + 64 in bits 0 to 6. The one conversion the renderer and
// the importer of the object model share.
#pragma once

#include <cstdint>

// The value of an FFP word, rounded to single precision; 0 for the word 0.
double ffp_to_double(uint32_t word);
// The FFP word of a value (0 for 0, a value too small or not finite; the
// largest exponent for a value too large).
uint32_t ffp_from_double(double value);
