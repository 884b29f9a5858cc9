// The sample texture the build puts on the disk (BMP) and into the home's
// texture folder (TIFF): the same 64 x 64 checker board of 8-pixel squares
// in both formats, every byte of the file written.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/setup/setup_fixture.h"

using namespace setup_test;

namespace {

int run_disk_texture(const fs::path& out)
{
    const std::string command = std::string("'") + QVL3_DISK_TEXTURE + "' '" + out.string() + "' 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t u16(const std::string& s, size_t at) { return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8; }
uint32_t u32(const std::string& s, size_t at) { return u16(s, at) | u16(s, at + 2) << 16; }

class DiskTexture : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("qvl3_disk_texture_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
};

}  // namespace

TEST_F(DiskTexture, BothFormatsHoldTheWholeCheckerBoard)
{
    const struct {
        const char* name;
        size_t size;
        bool bgr;
        size_t pixels_at;
    } formats[] = {
        {"schach.bmp", 54 + 64 * 64 * 3, true, 54},
        {"schach.tif", 8 + 64 * 64 * 3 + 6 + 2 + 9 * 12 + 4, false, 8},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const fs::path path = folder / f.name;
        ASSERT_EQ(run_disk_texture(path), 0);
        const std::string bytes = slurp(path);
        ASSERT_EQ(bytes.size(), f.size);
        // Light squares where the square's column and row add up even, rows
        // counted in the order the file stores them.
        for (uint32_t y : {0u, 7u, 8u, 63u}) {
            for (uint32_t x : {0u, 7u, 8u, 15u, 16u, 63u}) {
                bool light = (x / 8 + y / 8) % 2 == 0;
                size_t at = f.pixels_at + (size_t(y) * 64 + x) * 3;
                int r = uint8_t(bytes[at + (f.bgr ? 2 : 0)]), g = uint8_t(bytes[at + 1]),
                    b = uint8_t(bytes[at + (f.bgr ? 0 : 2)]);
                EXPECT_EQ(r, light ? 240 : 140) << x << "," << y;
                EXPECT_EQ(g, light ? 200 : 60) << x << "," << y;
                EXPECT_EQ(b, light ? 150 : 30) << x << "," << y;
            }
        }
    }
    // The TIFF's directory follows the pixels and the bits per sample.
    const std::string tif = slurp(folder / "schach.tif");
    ASSERT_GE(tif.size(), 8u);
    EXPECT_EQ(tif.substr(0, 4), std::string("II*\0", 4));
    const uint32_t dir_at = u32(tif, 4);
    ASSERT_EQ(dir_at, 8u + 64 * 64 * 3 + 6);
    EXPECT_EQ(u16(tif, dir_at), 9u);
    EXPECT_EQ(u16(tif, dir_at + 2), 256u);  // the first entry: the width
    EXPECT_EQ(u32(tif, dir_at + 2 + 8), 64u);
    EXPECT_EQ(u32(tif, dir_at + 2 + 9 * 12), 0u);  // no further directory
    const std::string bmp = slurp(folder / "schach.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(bmp, 2), bmp.size());
    EXPECT_EQ(u32(bmp, 18), 64u);
    EXPECT_EQ(u16(bmp, 28), 24u);
}

TEST_F(DiskTexture, UnwritableFileFailsAndLeavesNothing)
{
    for (const char* name : {"fehlt/schach.bmp", "fehlt/schach.tif"}) {
        EXPECT_NE(run_disk_texture(folder / name), 0) << name;
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
}

// Every header field and directory entry of both formats, and pixels of
// light and dark squares on both sides of a square's edge.
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le16(const Bytes& d, size_t at) { return d.at(at) | d.at(at + 1) << 8; }
uint32_t le32(const Bytes& d, size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

Bytes write_texture(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("qvl3_disk_texture_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / name;
    const std::string command = std::string("'") + QVL3_DISK_TEXTURE + "' '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    Bytes d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    return d;
}

const uint8_t light_rgb[3] = {240, 200, 150}, dark_rgb[3] = {140, 60, 30};

}  // namespace

TEST(DiskTextureFiles, TiffHeaderDirectoryAndPixels)
{
    const Bytes d = write_texture("schach.tif");
    const uint32_t pixels = 64 * 64 * 3, bits_at = 8 + pixels, dir_at = bits_at + 6;
    ASSERT_EQ(d.size(), dir_at + 2 + 9 * 12 + 4);
    EXPECT_EQ(d[0], 'I');
    EXPECT_EQ(d[1], 'I');
    EXPECT_EQ(le16(d, 2), 42u);
    EXPECT_EQ(le32(d, 4), dir_at);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(le16(d, bits_at + 2 * k), 8u) << k;
    ASSERT_EQ(le16(d, dir_at), 9u);
    // Tag, type (3 SHORT, 4 LONG), count, value.
    const uint32_t entries[9][4] = {{256, 3, 1, 64}, {257, 3, 1, 64}, {258, 3, 3, bits_at},
                                    {259, 3, 1, 1},  {262, 3, 1, 2},  {273, 4, 1, 8},
                                    {277, 3, 1, 3},  {278, 3, 1, 64}, {279, 4, 1, pixels}};
    for (int k = 0; k < 9; k++) {
        const size_t at = dir_at + 2 + 12 * size_t(k);
        EXPECT_EQ(le16(d, at), entries[k][0]) << k;
        EXPECT_EQ(le16(d, at + 2), entries[k][1]) << entries[k][0];
        EXPECT_EQ(le32(d, at + 4), entries[k][2]) << entries[k][0];
        EXPECT_EQ(le32(d, at + 8), entries[k][3]) << entries[k][0];
    }
    EXPECT_EQ(le32(d, dir_at + 2 + 9 * 12), 0u);  // no next directory
    // Rows top down, RGB: light at (0,0) and (7,7), dark at (8,0) and (0,8).
    auto pixel = [&](int x, int y) {
        return Bytes(d.begin() + 8 + (y * 64 + x) * 3, d.begin() + 8 + (y * 64 + x) * 3 + 3);
    };
    EXPECT_EQ(pixel(0, 0), Bytes(light_rgb, light_rgb + 3));
    EXPECT_EQ(pixel(7, 7), Bytes(light_rgb, light_rgb + 3));
    EXPECT_EQ(pixel(8, 0), Bytes(dark_rgb, dark_rgb + 3));
    EXPECT_EQ(pixel(0, 8), Bytes(dark_rgb, dark_rgb + 3));
    EXPECT_EQ(pixel(63, 63), Bytes(light_rgb, light_rgb + 3));
}

TEST(DiskTextureFiles, BmpHeadersAndPixels)
{
    const Bytes d = write_texture("schach.bmp");
    const uint32_t pixels = 64 * 64 * 3;
    ASSERT_EQ(d.size(), 54 + pixels);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    // Offset, value: file size, pixel offset, header size, width, height,
    // planes, bits, compression, image size, resolution.
    const uint32_t fields[][3] = {{2, 4, 54 + pixels}, {10, 4, 54}, {14, 4, 40}, {18, 4, 64},     {22, 4, 64},
                                  {26, 2, 1},          {28, 2, 24}, {30, 4, 0},  {34, 4, pixels}, {38, 4, 2835}};
    for (const auto& f : fields)
        EXPECT_EQ(f[1] == 2 ? le16(d, f[0]) : le32(d, f[0]), f[2]) << "at " << f[0];
    // Blue, green, red.
    auto pixel = [&](int x, int y) {
        const size_t at = 54 + (size_t(y) * 64 + x) * 3;
        return Bytes{d[at + 2], d[at + 1], d[at]};
    };
    EXPECT_EQ(pixel(0, 0), Bytes(light_rgb, light_rgb + 3));
    EXPECT_EQ(pixel(8, 0), Bytes(dark_rgb, dark_rgb + 3));
    EXPECT_EQ(pixel(0, 8), Bytes(dark_rgb, dark_rgb + 3));
    EXPECT_EQ(pixel(63, 63), Bytes(light_rgb, light_rgb + 3));
}
