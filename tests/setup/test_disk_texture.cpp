// The sample texture the build puts on the disk (BMP) and into the home's
// texture folder (TIFF): the same 64 x 64 checker board of 8-pixel squares
// in both formats, every byte of the file written.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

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
