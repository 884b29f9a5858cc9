// The sample texture the build writes for the disk (BMP) and for the
// programs' home (TIFF): a 64 x 64 checker board of squares of 8 pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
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

const uint8_t light[3] = {240, 200, 150}, dark[3] = {140, 60, 30};

}  // namespace

TEST(DiskTexture, TiffHeaderDirectoryAndPixels)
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
    EXPECT_EQ(pixel(0, 0), Bytes(light, light + 3));
    EXPECT_EQ(pixel(7, 7), Bytes(light, light + 3));
    EXPECT_EQ(pixel(8, 0), Bytes(dark, dark + 3));
    EXPECT_EQ(pixel(0, 8), Bytes(dark, dark + 3));
    EXPECT_EQ(pixel(63, 63), Bytes(light, light + 3));
}

TEST(DiskTexture, BmpHeadersAndPixels)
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
    EXPECT_EQ(pixel(0, 0), Bytes(light, light + 3));
    EXPECT_EQ(pixel(8, 0), Bytes(dark, dark + 3));
    EXPECT_EQ(pixel(0, 8), Bytes(dark, dark + 3));
    EXPECT_EQ(pixel(63, 63), Bytes(light, light + 3));
}
