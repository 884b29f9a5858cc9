// Helpers of the true-colour picture tests: generated pictures, scratch file
// names, whole-file access, PPM files for the external tools.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/picture.h"

// A picture as three planes of height x width bytes.
struct RgbPicture {
    int height = 0;
    int width = 0;
    std::vector<uint8_t> r, g, b;

    RgbPicture() = default;
    RgbPicture(int h, int w) : height(h), width(w), r(size_t(h) * w), g(size_t(h) * w), b(size_t(h) * w) {}
    uint8_t* row(std::vector<uint8_t>& c, int y) { return c.data() + size_t(y) * width; }
    const uint8_t* row(const std::vector<uint8_t>& c, int y) const { return c.data() + size_t(y) * width; }
};

// Smooth gradients with a little texture: what a rendered picture looks like.
inline RgbPicture smooth_picture(int h, int w)
{
    RgbPicture p(h, w);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t i = size_t(y) * w + x;
            p.r[i] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p.g[i] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            p.b[i] = uint8_t((x + y) * 200 / (w + h) + 40);
        }
    return p;
}

// Pseudo-random pixels from a fixed seed.
inline RgbPicture noise_picture(int h, int w, uint32_t seed = 12345)
{
    RgbPicture p(h, w);
    for (size_t i = 0; i < p.r.size(); i++) {
        seed = seed * 1103515245u + 12345u;
        p.r[i] = uint8_t(seed >> 16);
        seed = seed * 1103515245u + 12345u;
        p.g[i] = uint8_t(seed >> 16);
        seed = seed * 1103515245u + 12345u;
        p.b[i] = uint8_t(seed >> 16);
    }
    return p;
}

// A scratch file name unique to the running test and process.
inline std::string scratch_file(const std::string& suffix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qvl3_") + info->test_suite_name() + "_" + info->name() + "_" +
                       std::to_string(getpid()) + "_" + suffix;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return (std::filesystem::temp_directory_path() / name).string();
}

// Scratch files of one test, removed when it ends: file("a.flc") names one.
struct ScratchFiles {
    std::vector<std::string> names;
    std::string operator()(const std::string& suffix)
    {
        names.push_back(scratch_file(suffix));
        return names.back();
    }
    ~ScratchFiles()
    {
        for (const std::string& n : names)
            std::remove(n.c_str());
    }
};

inline std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t le16(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; }
inline uint32_t le32(const std::vector<uint8_t>& d, size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }
inline uint32_t be16(const std::vector<uint8_t>& d, size_t at) { return d[at] << 8 | d[at + 1]; }

// True when the program is found on PATH.
inline bool tool_on_path(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Binary PPM (P6, maxval 255) files for the external tools; PGM (P5) read too.
inline void write_ppm(const std::string& path, const RgbPicture& p)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (size_t i = 0; i < p.r.size(); i++) {
        char px[3] = {char(p.r[i]), char(p.g[i]), char(p.b[i])};
        out.write(px, 3);
    }
}

inline bool read_ppm(const std::string& path, RgbPicture* p)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    if (!in || (magic != "P6" && magic != "P5") || maxval != 255 || w < 1 || h < 1)
        return false;
    in.get();
    *p = RgbPicture(h, w);
    const bool grey = magic == "P5";  // a grey PGM gives three equal channels
    for (size_t i = 0; i < p->r.size(); i++) {
        char px[3];
        if (!in.read(px, grey ? 1 : 3))
            return false;
        p->r[i] = uint8_t(px[0]);
        p->g[i] = uint8_t(px[grey ? 0 : 1]);
        p->b[i] = uint8_t(px[grey ? 0 : 2]);
    }
    return true;
}

// Largest difference of any channel of any pixel.
inline int max_difference(const RgbPicture& a, const RgbPicture& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.r.size() && i < b.r.size(); i++) {
        worst = std::max(worst, std::abs(a.r[i] - b.r[i]));
        worst = std::max(worst, std::abs(a.g[i] - b.g[i]));
        worst = std::max(worst, std::abs(a.b[i] - b.b[i]));
    }
    return worst;
}

// Writes the picture through the front end; true when every call succeeded.
inline bool write_picture(const std::string& path, int type, const RgbPicture& p)
{
    if (!img_open_write(path.c_str(), p.height, p.width, type, 0))
        return false;
    for (int y = 0; y < p.height; y++) {
        if (!img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y))) {
            img_close_write();
            return false;
        }
    }
    return img_close_write() == 1;
}

// Reads a whole picture through the front end.
inline bool read_picture(const std::string& path, RgbPicture* p, int* type = nullptr)
{
    int h, w, t;
    if (!img_open_read(path.c_str(), &h, &w, &t))
        return false;
    *p = RgbPicture(h, w);
    for (int y = 0; y < h; y++) {
        if (!img_read_line(p->row(p->r, y), p->row(p->g, y), p->row(p->b, y))) {
            img_close_read();
            return false;
        }
    }
    img_close_read();
    if (type)
        *type = t;
    return true;
}

// Mean difference over all channels of all pixels.
inline double mean_difference(const RgbPicture& a, const RgbPicture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.r.size() && i < b.r.size(); i++)
        sum += std::abs(a.r[i] - b.r[i]) + std::abs(a.g[i] - b.g[i]) + std::abs(a.b[i] - b.b[i]);
    return a.r.empty() ? 0 : sum / (3.0 * double(a.r.size()));
}
