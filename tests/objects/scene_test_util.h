// Helpers of the scene-file tests: temporary files and their bytes.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scenetest {

// The process id keeps test processes that run side by side apart. Inside one process the same tag
// gives the same path again, so two files that exist at once need different tags.
inline std::string temp_path(const char* tag)
{
    return std::string("/tmp/qvl3_scene_") + tag + "_" + std::to_string(getpid());
}

// The vector is empty both for a file that cannot be opened and for one of zero length, so a
// caller that must tell them apart has to check for the file itself.
inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    // c is an int so that the byte 0xFF (255) stays different from EOF; held in a char, it could
    // end the loop early.
    while ((c = fgetc(f)) != EOF)
        out.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return out;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    // An empty vector still leaves a file of zero length, because opening with "wb" has already
    // created or truncated it.
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Big-endian builders for hand-made files.
struct Bytes {
    std::vector<uint8_t> v;
    // Takes exactly four characters, so t must hold at least four; the terminating zero is not
    // stored.
    Bytes& tag(const char* t)
    {
        for (int i = 0; i < 4; i++)
            v.push_back(static_cast<uint8_t>(t[i]));
        return *this;
    }
    // Keeps the low 16 bits only: 0x0103 gives the bytes 01 03, and higher bits are dropped.
    Bytes& u16(uint32_t x)
    {
        v.push_back(static_cast<uint8_t>(x >> 8));
        v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& u32(uint32_t x)
    {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(x >> s));
        return *this;
    }
    // Stores the bit pattern of the float, not its value as an integer: 1.0f becomes 3F 80 00 00.
    Bytes& f32(float x)
    {
        uint32_t u;
        static_assert(sizeof u == sizeof x);
        __builtin_memcpy(&u, &x, 4);
        return u32(u);
    }
    // The length goes first as 16 bits and no terminator follows: "ab" gives 00 02 61 62.
    Bytes& str(const std::string& s)
    {
        u16(static_cast<uint32_t>(s.size()));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    // Appends a chunk with the given payload.
    Bytes& chunk(const char* id, const Bytes& payload)
    {
        tag(id);
        // The size counts the payload alone, without the eight bytes of id and size. No pad byte
        // follows a payload of odd length.
        u32(static_cast<uint32_t>(payload.v.size()));
        return raw(payload.v);
    }
};

// A whole scene file: FORM QRVL, INFO with version and count, then chunks.
inline std::vector<uint8_t> scene_file(uint32_t count, const Bytes& chunks, uint16_t major = 1, uint16_t minor = 3)
{
    Bytes body;
    body.tag("QRVL");
    Bytes info;
    info.u16(major).u16(minor).u32(count).u32(0).u32(0);
    body.chunk("INFO", info);
    body.raw(chunks.v);
    Bytes file;
    // The FORM size covers everything after itself: 4 bytes for QRVL, 8 for the INFO header and 16
    // for its payload make 28 when there are no further chunks.
    file.tag("FORM").u32(static_cast<uint32_t>(body.v.size())).raw(body.v);
    return file.v;
}

}  // namespace scenetest
