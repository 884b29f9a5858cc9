// Helpers of the colour-mapped picture tests: a generated picture with its
// palette, written and read through the colour-mapped dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/cmap_pictures.h"

// Makes a repeatable colour-mapped picture, sends it through the img_cmap calls and compares what
// comes back. Writing and reading each follow a fixed order: open, palette, lines from the top,
// close. The index array holds one byte per pixel, row after row, with width bytes to a row.
struct CmapTestPicture {
    int height = 0, width = 0, colours = 0, type = 0;
    uint32_t r[256] = {}, g[256] = {}, b[256] = {};
    std::vector<uint8_t> index;
};

// Indices below index_range (default: the colour count) from a fixed seed.
inline CmapTestPicture cmap_test_picture(int h, int w, int colours, int type, int index_range = 0, uint32_t seed = 7)
{
    CmapTestPicture p;
    p.height = h, p.width = w, p.colours = colours, p.type = type;
    // The count must not exceed 256, the size of the palette arrays. The mask wraps the channels:
    // entry 7 has red 7 * 37 + 5 = 264, stored as 8.
    for (int i = 0; i < colours; i++) {
        p.r[i] = uint32_t(i * 37 + 5) & 0xFF;
        p.g[i] = uint32_t(i * 11 + 90) & 0xFF;
        p.b[i] = uint32_t(255 - i) & 0xFF;
    }
    const unsigned range = unsigned(index_range ? index_range : colours);
    p.index.resize(size_t(h) * w);
    for (auto& v : p.index) {
        // Unsigned arithmetic wraps the same way everywhere, so a seed gives the same picture on
        // every machine. The upper bits are used because the low bits of such a generator repeat
        // quickly.
        seed = seed * 1103515245u + 12345u;
        v = uint8_t((seed >> 16) % range);
    }
    return p;
}

inline bool cmap_test_write(const std::string& path, const CmapTestPicture& p, int lines = -1)
{
    if (!img_cmap_open_write(path.c_str(), p.height, p.width, p.colours, p.type))
        return false;
    bool ok = img_cmap_write_palette(p.r, p.g, p.b);
    // A line count of 0 or more replaces the height, so a test can close the file early with rows
    // left unwritten.
    for (int y = 0; ok && y < (lines < 0 ? p.height : lines); y++)
        ok = img_cmap_write_line(p.index.data() + size_t(y) * p.width);
    // The close stands first so that it also runs after a failed write.
    return img_cmap_close_write() && ok;
}

inline bool cmap_test_read(const std::string& path, CmapTestPicture* p)
{
    if (!img_cmap_open_read(path.c_str(), &p->height, &p->width, &p->colours, &p->type))
        return false;
    bool ok = img_cmap_read_palette(p->r, p->g, p->b);
    p->index.assign(size_t(p->height) * p->width, 0);
    for (int y = 0; ok && y < p->height; y++)
        ok = img_cmap_read_line(p->index.data() + size_t(y) * p->width);
    img_cmap_close_read();
    return ok;
}

inline void cmap_test_expect_same(const CmapTestPicture& a, const CmapTestPicture& b)
{
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.colours, b.colours);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.index, b.index);
    // Only the entries in use are compared, and the ASSERT stops at the first difference instead
    // of reporting up to 256.
    for (int i = 0; i < a.colours && i < 256; i++)
        ASSERT_TRUE(a.r[i] == b.r[i] && a.g[i] == b.g[i] && a.b[i] == b.b[i]) << "colour " << i;
}
