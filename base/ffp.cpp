// Motorola Fast Floating Point numbers.
#include "base/ffp.h"

#include <cmath>

double ffp_to_double(uint32_t w)
{
    if (w == 0)
        return 0.0;
    // m x 2^-23 x 2^(e - 65) with the mantissa m the upper 24 bits.
    double m = static_cast<double>(w >> 8);
    int e = static_cast<int>(w & 0x7F) - 88;
    double v = std::ldexp(m, e);
    if (w & 0x80)
        v = -v;
    return static_cast<float>(v);
}

uint32_t ffp_from_double(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return 0;
    double a = std::fabs(value);
    int e = static_cast<int>(std::trunc(std::log2(a)));
    if (e < -65)
        return 0;  // below the smallest exponent
    if (e > 62)
        e = 62;
    double mantissa = std::trunc(a / std::ldexp(1.0, e) * 8388608.0);
    if (mantissa > 16777215.0)
        mantissa = 16777215.0;
    uint32_t w = static_cast<uint32_t>(mantissa) << 8;
    w |= static_cast<uint32_t>(e + 65) & 0x7F;
    if (value < 0)
        w |= 0x80;
    return w;
}
