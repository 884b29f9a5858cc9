// What stands under the name of a file a picture or animation writer makes
// (the file beside its target, or the target itself for the writers that
// write straight into it) is never written through and never waited on;
// every picture and animation reader refuses a pipe at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/list.h"
#include "cmap_test_util.h"
#include "pictures/anim.h"
#include "pictures/anim_packer.h"
#include "pictures/cmap_pictures.h"
#include "truecolour_util.h"

namespace {

namespace fs = std::filesystem;

enum Planted { LINK, PIPE, FOLDER };

const char* planted_text(Planted p) { return p == LINK ? "link" : p == PIPE ? "pipe" : "folder"; }

fs::file_type planted_type(Planted p)
{
    return p == LINK ? fs::file_type::symlink : p == PIPE ? fs::file_type::fifo : fs::file_type::directory;
}

std::string slurp(const std::string& path)
{
    std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void put(const std::string& path, const std::string& text)
{
    write_file_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Runs a call that must answer at once: the alarm ends the test program
// when it hangs, and a call that takes a second is reported.
template <typename Call>
auto at_once(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    alarm(10);
    auto result = call();
    alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    return result;
}

constexpr int H = 6, W = 16, COLOURS = 16;

std::vector<uint8_t> film_palette()
{
    std::vector<uint8_t> p(COLOURS * 3);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = uint8_t(i * 5);
    return p;
}

bool pack_first_frame(const std::string& name, AnimType type)
{
    const std::vector<uint8_t> colours = film_palette();
    std::vector<uint8_t> pixels(size_t(H) * W);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i % COLOURS);
    int status = -1;
    return anim_packer_append(name.c_str(), H, W, type, COLOURS, 0, colours.data(), pixels.data(), &status) == 1;
}

std::string work_of(const std::string& name)
{
    char work[300];
    anim_packer_work_name(name.c_str(), work, sizeof work);
    return work;
}

struct SideFiles : ::testing::Test {
    std::string dir, outside;
    void SetUp() override
    {
        list_pool_init();
        dir = scratch_file("dir") + "/";
        outside = scratch_file("draussen");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        fs::remove(outside);
    }
    void plant(const std::string& name, Planted p)
    {
        if (p == LINK)
            ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0);
        else if (p == PIPE)
            ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
        else
            ASSERT_TRUE(fs::create_directory(name));
    }
};

}  // namespace

// One row per writer. With a link (to a file outside the folder), a pipe or
// a folder under the name the writer makes, the write is refused at once;
// the file outside, what was put there and an older file of the target's
// name stay as they were. A plain file left under a side file's name by a
// save that never ended gives way to the next save.
TEST_F(SideFiles, WhatHasTheNameOfAWrittenFileIsNeverWrittenThroughNorWaitedOn)
{
    const RgbPicture picture = smooth_picture(H, W);
    auto true_colour = [&](int type) {
        return [&picture, type](const std::string& target) { return write_picture(target, type, picture); };
    };
    auto colour_mapped = [](int type) {
        return [type](const std::string& target) {
            return cmap_test_write(target, cmap_test_picture(H, W, type == 8 ? 256 : COLOURS, type));
        };
    };
    auto film = [](AnimType type) {
        return [type](const std::string& target) { return pack_first_frame(target, type); };
    };
    const struct Row {
        const char* what;
        std::string target;
        std::string made;  // the name the writer makes
        std::string kept;  // a file whose older content must stay; empty: none
        std::function<bool(const std::string&)> write;
    } rows[] = {
        {"Kalto", dir + "bild.klt", dir + "bild.klt~", dir + "bild.klt", true_colour(IMG_TYPE_KALTO)},
        {"IFF24", dir + "bild.iff", dir + "bild.iff~", dir + "bild.iff", true_colour(IMG_TYPE_IFF24)},
        {"RGB", dir + "bild.rgb", dir + "bild.rgb~", dir + "bild.rgb", true_colour(IMG_TYPE_RGB)},
        {"TIFF24", dir + "bild.tif", dir + "bild.tif~", dir + "bild.tif", true_colour(IMG_TYPE_TIFF24)},
        {"JPEG", dir + "bild.jpg", dir + "bild.jpg~", dir + "bild.jpg", true_colour(IMG_TYPE_JPEG)},
        {"TCMP", dir + "karte.cmp", dir + "karte.cmp", "", colour_mapped(4)},
        {"ILBM", dir + "karte.ilbm", dir + "karte.ilbm", "", colour_mapped(5)},
        {"HAM", dir + "karte.ham", dir + "karte.ham", "", colour_mapped(6)},
        {"HAM8", dir + "karte.ham8", dir + "karte.ham8", "", colour_mapped(7)},
        {"BMP", dir + "karte.bmp", dir + "karte.bmp", "", colour_mapped(8)},
        {"stream", dir + "film.anm", dir + "film.anm~", dir + "film.anm", film(ANIM_TYPE_QVL3)},
        {"IFF ANIM", dir + "film.iff", dir + "film.iff~", dir + "film.iff", film(ANIM_TYPE_ANIM5)},
        {"FLC", dir + "film.flc", dir + "film.flc~", dir + "film.flc", film(ANIM_TYPE_FLC)},
        {"packer's work file", dir + "werk.anm", work_of(dir + "werk.anm") + "~", work_of(dir + "werk.anm"),
         film(ANIM_TYPE_QVL3)},
    };
    for (const Row& row : rows) {
        for (Planted planted : {LINK, PIPE, FOLDER}) {
            SCOPED_TRACE(std::string(row.what) + ", " + planted_text(planted));
            put(outside, "draussen");
            if (!row.kept.empty())
                put(row.kept, "alt");
            plant(row.made, planted);
            EXPECT_FALSE(at_once([&] { return row.write(row.target); }));
            EXPECT_EQ(slurp(outside), "draussen");
            EXPECT_EQ(fs::symlink_status(row.made).type(), planted_type(planted));
            if (!row.kept.empty()) {
                EXPECT_EQ(slurp(row.kept), "alt");
            }
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
        if (row.made != row.target) {
            SCOPED_TRACE(std::string(row.what) + ", a file left by an earlier save");
            put(row.made, "rest");
            EXPECT_TRUE(row.write(row.target));
            EXPECT_FALSE(fs::exists(row.made));
            fs::remove_all(dir);
            fs::create_directories(dir);
        }
    }
}

// Every picture and animation reader refuses a pipe at once, where opening
// it would wait for someone to write into it.
TEST_F(SideFiles, ReadersRefuseAPipeAtOnce)
{
    const std::string pipe = dir + "rohr.tif";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    char message[ANIM_MESSAGE_SIZE] = {};
    const struct {
        const char* what;
        std::function<bool()> read;  // true when the reader took the pipe
    } readers[] = {
        {"true-colour picture",
         [&] {
             int h = 0, w = 0, t = 0;
             return img_open_read(pipe.c_str(), &h, &w, &t) != 0;
         }},
        {"colour-mapped picture",
         [&] {
             int h = 0, w = 0, c = 0, t = 0;
             return img_cmap_open_read(pipe.c_str(), &h, &w, &c, &t) != 0;
         }},
        {"animation", [&] { return anim_read_file(pipe.c_str(), nullptr, message) != nullptr; }},
        {"animation stream",
         [&] {
             int h = 0, w = 0, c = 0, t = 0;
             return anim_stream_open(pipe.c_str(), &h, &w, &c, &t, message) != 0;
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(at_once(r.read));
    }
    // The packer's work file, read when packing goes on.
    const std::string work = work_of(dir + "film.anm");
    ASSERT_EQ(mkfifo(work.c_str(), 0600), 0);
    uint8_t colours[256 * 3];
    int count = 0, status = -1;
    EXPECT_EQ(at_once([&] { return anim_packer_read_info((dir + "film.anm").c_str(), colours, &count, &status); }), 0);
    EXPECT_EQ(status, ANIM_PACK_NO_WORK);
}
