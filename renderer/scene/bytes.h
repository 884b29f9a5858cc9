// A bounded big-endian reader over bytes held in memory. Every read checks
// the bytes that are left; a failed read sets the bad flag, reads nothing
// and leaves the target alone, so a damaged file can never lead a reader
// outside its buffer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/bigmem.h"

struct RndBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool bad = false;

    size_t left() const { return pos <= size ? size - pos : 0; }
    // Whether count records of at least record_size bytes each can still
    // follow: a count read from the file is checked so before anything is
    // allocated for it.
    bool holds(uint64_t count, uint64_t record_size) const { return record_size == 0 || count <= left() / record_size; }
    bool at_end() const { return left() == 0; }

    bool fail()
    {
        bad = true;
        return false;
    }
    bool skip(uint64_t n)
    {
        if (n > left())
            return fail();
        pos += static_cast<size_t>(n);
        return true;
    }
    // Start of n bytes that the caller reads later; null when they are not there.
    const uint8_t* take(uint64_t n)
    {
        if (n > left()) {
            fail();
            return nullptr;
        }
        const uint8_t* p = data + pos;
        pos += static_cast<size_t>(n);
        return p;
    }
    bool u8(uint8_t* v)
    {
        const uint8_t* p = take(1);
        if (!p)
            return false;
        *v = p[0];
        return true;
    }
    bool be16(uint16_t* v)
    {
        const uint8_t* p = take(2);
        if (!p)
            return false;
        *v = static_cast<uint16_t>(p[0] << 8 | p[1]);
        return true;
    }
    bool be16s(int16_t* v)
    {
        uint16_t u;
        if (!be16(&u))
            return false;
        *v = static_cast<int16_t>(u);
        return true;
    }
    bool be32(uint32_t* v)
    {
        const uint8_t* p = take(4);
        if (!p)
            return false;
        *v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
             p[3];
        return true;
    }
    // An IEEE single; values that are not finite count as a damaged file.
    bool f32(float* v)
    {
        uint32_t bits;
        if (!be32(&bits))
            return false;
        float f;
        memcpy(&f, &bits, 4);
        if (!std::isfinite(f))
            return fail();
        *v = f;
        return true;
    }
    // A cursor over the next n bytes; this one moves past them.
    RndBytes sub(uint64_t n)
    {
        RndBytes inner;
        const uint8_t* p = take(n);
        if (!p) {
            inner.bad = true;
            return inner;
        }
        inner.data = p;
        inner.size = static_cast<size_t>(n);
        return inner;
    }
};

// Big-endian word at p (the caller has checked that 4 bytes are there).
inline uint32_t rnd_be32_at(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
inline float rnd_bef_at(const uint8_t* p)
{
    uint32_t bits = rnd_be32_at(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// Reads a whole file into memory (at most max_size bytes). 1, 0 when it
// cannot be opened or read (or is no plain file), -1 when it is larger,
// RND_LOAD_NO_MEMORY when there is no memory for it.
constexpr int RND_LOAD_NO_MEMORY = -2;
int rnd_load_file(const char* path, std::vector<uint8_t>* bytes, size_t max_size);
// A file's bytes in memory of their own (large pages for a large file),
// not cleared before the file is read into them, and whole again for the
// tables after them once they are given back.
using RndFileBytes = std::vector<uint8_t, MemBigAloneAlloc<uint8_t>>;
int rnd_load_file(const char* path, RndFileBytes* bytes, size_t max_size);
