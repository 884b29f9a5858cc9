// Number texts of entry fields: what kind of number a text holds, and the
// width and decimals a float field shows a value with.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tovak/tgad.h"

// 0 for an empty text, a character other than digits, signs and points, or a
// sign anywhere but first; else 1 with a point, 2 without.
int tgad_number_text_kind(const char* text)
{
    if (!text || !*text)
        return 0;
    bool point = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '.')
            point = true;
        else if (*c == '+' || *c == '-') {
            if (c != text)
                return 0;
        } else if (*c < '0' || *c > '9')
            return 0;
    }
    return point ? 1 : 2;
}

namespace {

// The integer part of log10 |a|, truncated toward zero, less 1 below 1.
int exponent(double a)
{
    a = std::fabs(a);
    int e = static_cast<int>(std::log10(a));
    if (a < 1.0)
        --e;
    return e;
}

}  // namespace

// Digits before the point (at least 1), decimals from up to four digits of
// the fraction. The fraction is taken from the value's whole integer part,
// so values of any size format correctly.
void tgad_float_width_prec(double v, int* width, int* decimals)
{
    int w = 1, dec = 0;
    if (v != 0.0 && std::isfinite(v)) {
        double a = std::fabs(v);
        int e = exponent(a);
        int n = e >= 0 ? e + 1 : -e;
        double f = a - std::floor(a);
        if (f > 0.0) {
            long r = static_cast<long>(f * 10000.0 + 0.5);
            while (r != 0) {
                long p = static_cast<long>(std::pow(10.0, exponent(static_cast<double>(r))));
                r -= (r / p) * p;
                ++n;
            }
        }
        int i = e >= 0 ? e + 1 : 1;
        dec = n - i;
        if (dec < 0)
            dec = 0;
        w = i + (v < 0.0 ? 1 : 0);
    }
    if (width)
        *width = w;
    if (decimals)
        *decimals = dec;
}

void tgad_format_float(char* buffer, size_t size, float value)
{
    if (!buffer || size == 0)
        return;
    int w = 1, d = 0;
    tgad_float_width_prec(value, &w, &d);
    snprintf(buffer, size, "%*.*f", w, d, static_cast<double>(value));
}
