// Test helper: builds scene, object and picture files byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/vec.h"

// Builds a file image in memory: every appender adds to the end of b and returns the object, so a
// record reads as one chain of calls in file order. Nested chunks are made from the inside out,
// because a chunk's length is written before its payload and the payload must therefore be
// complete.
struct SceneBytes {
    std::vector<uint8_t> b;

    SceneBytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    SceneBytes& be16(uint16_t v)
    {
        // High byte first by shifting, whatever the host's byte order: 0x1234 is stored as 12 34.
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    SceneBytes& be32(uint32_t v)
    {
        be16(static_cast<uint16_t>(v >> 16));
        return be16(static_cast<uint16_t>(v));
    }
    SceneBytes& f32(float f)
    {
        uint32_t bits;
        // The float's bit pattern goes out unchanged as a big-endian word; 1.0f becomes 3F 80 00
        // 00.
        memcpy(&bits, &f, 4);
        return be32(bits);
    }
    SceneBytes& vec(Vec3 v) { return f32(v.x).f32(v.y).f32(v.z); }
    SceneBytes& id(const char* four)
    {
        // Takes exactly four characters and no terminator, so the argument must have at least
        // four.
        b.insert(b.end(), four, four + 4);
        return *this;
    }
    SceneBytes& bytes(const SceneBytes& other)
    {
        // The other object must not be this one, since a vector cannot insert a range of itself.
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    SceneBytes& str(const std::string& s)
    {
        // A 16-bit length, then the characters without a terminator; the text must stay below
        // 65536 bytes for the length to be right.
        be16(static_cast<uint16_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A chunk: identifier, length, payload.
    SceneBytes& chunk(const char* four, const SceneBytes& payload)
    {
        // The length counts the payload alone, not these 8 header bytes. An odd payload gets no
        // pad byte here; a caller that needs one appends it after the chunk.
        id(four).be32(static_cast<uint32_t>(payload.b.size()));
        return bytes(payload);
    }
    bool write(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f)
            return false;
        bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
        // fclose stands first so that the file is closed even after a short write; its result also
        // catches data that fails to reach the file on the final flush.
        return fclose(f) == 0 && ok;
    }
};

// A frame: origin, axes and scale.
struct TestFrame {
    Vec3 origin{0, 0, 0};
    Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    float scale = 1.0f;
};

// The RGE1 geometry container.
inline SceneBytes rge1(const std::string& name, const TestFrame& f, const std::vector<Vec3>& points,
                       const std::vector<uint32_t>& materials = {}, uint32_t father = 0xFFFFFFFFu)
{
    SceneBytes robj, ksys, pktm, c;
    robj.str(name);
    ksys.vec(f.origin).vec(f.x).vec(f.y).vec(f.z).f32(f.scale);
    pktm.be32(static_cast<uint32_t>(points.size()));
    for (const Vec3& p : points)
        pktm.vec(p);
    c.chunk("ROBJ", robj).chunk("KSYS", ksys).chunk("PKTM", pktm);
    // The material list and the father follow the three inner chunks as bare words, still inside
    // RGE1.
    c.be32(static_cast<uint32_t>(materials.size()));
    for (uint32_t m : materials)
        c.be32(m);
    c.be32(father);
    SceneBytes out;
    return out.chunk("RGE1", c);
}

struct TestBinding {
    std::vector<uint32_t> ranges;  // pairs
    uint32_t texture;
    uint32_t target;
};

// A DRE2 body.
inline SceneBytes dre2(const std::string& name, const TestFrame& f, const std::vector<Vec3>& points,
                       const std::vector<uint32_t>& triangles, const std::vector<uint8_t>& types,
                       const std::vector<TestBinding>& bindings = {}, uint32_t father = 0xFFFFFFFFu,
                       const std::vector<uint32_t>& materials = {})
{
    SceneBytes p;
    p.bytes(rge1(name, f, points, materials, father));
    // Three values make one triangle, so the vector's size must be a multiple of 3. The type bytes
    // carry no count of their own, so there must be one for each triangle.
    p.be32(static_cast<uint32_t>(triangles.size() / 3));
    for (uint32_t i : triangles)
        p.be32(i);
    for (uint8_t t : types)
        p.u8(t);
    p.be32(1).str("Gruppe").be32(2).be32(0).be32(0);  // one point group
    p.be32(static_cast<uint32_t>(bindings.size()));
    for (const TestBinding& bd : bindings) {
        // Counts the single words, not the pairs: one range gives 2.
        p.be32(static_cast<uint32_t>(bd.ranges.size()));
        for (uint32_t r : bd.ranges)
            p.be32(r);
        p.be32(bd.texture).be32(bd.target);
    }
    SceneBytes out;
    return out.chunk("DRE2", p);
}

inline SceneBytes gmat_payload(const std::string& name, Vec3 colour)
{
    SceneBytes robj, p;
    robj.str(name);
    // Returns the payload without its own header, so that the caller picks the chunk it is wrapped
    // in.
    p.chunk("ROBJ", robj).vec(colour);
    return p;
}

inline SceneBytes surf_payload(const std::string& name, Vec3 colour, const float factors[5], int curve)
{
    SceneBytes p;
    p.chunk("GMAT", gmat_payload(name, colour));
    for (int i = 0; i < 5; i++)
        p.f32(factors[i]);
    p.be32(static_cast<uint32_t>(curve));
    // The first 13 values fall evenly from 1 to 0 (entry 6 is 0.5, entry 12 is 0); later ones are
    // all 0.5.
    for (int i = 0; i < curve; i++)
        p.f32(i < 13 ? 1.0f - i / 12.0f : 0.5f);
    return p;
}

inline SceneBytes rka2(const TestFrame& f, float angle, uint32_t flags = 0, uint32_t background = 0xFFFFFFFFu,
                       const std::vector<uint32_t>& materials = {})
{
    SceneBytes p;
    p.bytes(rge1("Kamera", f, {}, materials)).f32(angle).be32(background).be32(flags);
    for (int i = 0; i < 10; i++)
        p.be32(0);
    // The values 1 to 10 all differ, so a read from the wrong position shows.
    for (int i = 0; i < 10; i++)
        p.f32(static_cast<float>(i + 1));
    SceneBytes out;
    return out.chunk("RKA2", p);
}

inline SceneBytes lgh3(const TestFrame& f, uint32_t kind, Vec3 colour, float angle, uint32_t flare_flags,
                       uint32_t father = 0xFFFFFFFFu)
{
    SceneBytes p;
    p.bytes(rge1("Licht", f, {}, {}, father)).be32(kind).vec(colour).f32(angle).f32(1.0f).be32(flare_flags);
    for (int i = 0; i < 20; i++)
        p.be32(static_cast<uint32_t>(100 + i));
    for (int i = 0; i < 20; i++)
        p.f32(0.5f + i);
    SceneBytes out;
    return out.chunk("LGH3", p);
}

// FORM QRVL with INFO and the chunks.
inline SceneBytes scene_file(const std::vector<SceneBytes>& chunks, int info_count = -1)
{
    SceneBytes info, body, out;
    // A negative info_count states the true number of chunks; any other value is written as given,
    // even if it disagrees with the chunks that follow.
    info.be16(1).be16(3).be32(info_count < 0 ? static_cast<uint32_t>(chunks.size())
                                             : static_cast<uint32_t>(info_count));
    info.be32(0).be32(0);
    body.id("QRVL").chunk("INFO", info);
    for (const SceneBytes& c : chunks)
        body.bytes(c);
    // The length includes the QRVL identifier and the INFO chunk: without further chunks it is 4 +
    // 8 + 16 = 28.
    out.id("FORM").be32(static_cast<uint32_t>(body.b.size())).bytes(body);
    return out;
}

// A unique scratch folder for one test.
inline std::string test_scratch_dir(const char* name)
{
    // The process number keeps test programs running side by side apart; within one process a
    // second call with the same name empties the first one's folder.
    auto dir = std::filesystem::temp_directory_path() / ("qvl3_rend_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Callers append file names directly, so the closing slash is needed.
    return dir.string() + "/";
}
