// Test helper: builds the bytes of older Qvl2 files (object, material,
// polygon and camera files): big-endian 16- and 32-bit words, texts of
// 16-bit units and reals as FFP words made from their definition, not from
// the conversion under test.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// FFP from its definition: 24-bit mantissa in [0.5, 1) x 2^24 in the upper
// bits, exponent + 64 in bits 0 to 6, bit 7 the sign.
inline uint32_t qvl2_ffp(double v)
{
    if (v == 0)
        return 0;
    int e;
    double m = std::frexp(std::fabs(v), &e);
    uint32_t mantissa = static_cast<uint32_t>(m * 16777216.0);
    return mantissa << 8 | static_cast<uint32_t>(e + 64) | (v < 0 ? 0x80u : 0u);
}

struct Qvl2Bytes {
    std::vector<uint8_t> b;

    Qvl2Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Qvl2Bytes& be16(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Qvl2Bytes& be32(uint32_t v)
    {
        be16(static_cast<uint16_t>(v >> 16));
        return be16(static_cast<uint16_t>(v));
    }
    // The file type: three 16-bit units.
    Qvl2Bytes& tag(const char* t)
    {
        for (int i = 0; i < 3; i++)
            be16(static_cast<uint16_t>(t[i]));
        return *this;
    }
    Qvl2Bytes& f(double v) { return be32(qvl2_ffp(v)); }
    Qvl2Bytes& w16(uint16_t v) { return be16(v); }
    Qvl2Bytes& w32(uint32_t v) { return be32(v); }
    // A text of 16-bit units ended by a zero unit.
    Qvl2Bytes& name(const std::string& s)
    {
        for (char c : s)
            be16(static_cast<uint8_t>(c));
        return be16(0);
    }
    // A counted text: a 16-bit length, then one unit per character.
    Qvl2Bytes& counted(const std::string& s)
    {
        be16(static_cast<uint16_t>(s.size()));
        for (char c : s)
            be16(static_cast<uint8_t>(c));
        return *this;
    }
    bool write(const std::string& path) const
    {
        FILE* file = fopen(path.c_str(), "wb");
        if (!file)
            return false;
        bool ok = fwrite(b.data(), 1, b.size(), file) == b.size();
        return fclose(file) == 0 && ok;
    }
};
