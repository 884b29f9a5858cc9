// JPEG pictures: round trip, recognition, damaged files, and the files of
// cjpeg and djpeg.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <sys/resource.h>

#include "pictures/jpeg.h"
#include "truecolour_util.h"

namespace {

// A small JPEG made by the library: CMYK (that begins with the JFIF marker
// all the same), or progressive RGB.
std::vector<uint8_t> library_jpeg(bool cmyk)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    c.write_JFIF_header = TRUE;
    if (!cmyk)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(8 * 4, 0x40);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

}  // namespace

TEST(JpegPicture, RoundTripWithinSmallError)
{
    std::string path = scratch_file("smooth.jpg");
    RgbPicture p = smooth_picture(48, 64);
    ASSERT_TRUE(write_picture(path, 9, p)) << img_error_text();
    std::vector<uint8_t> f = read_file_bytes(path);
    ASSERT_GT(f.size(), 11u);
    EXPECT_EQ(f[0], 0xFF);
    EXPECT_EQ(f[1], 0xD8);
    EXPECT_EQ(f[2], 0xFF);
    EXPECT_EQ(f[3], 0xE0);
    EXPECT_EQ(std::memcmp(f.data() + 6, "JFIF", 5), 0);
    RgbPicture back;
    int type = -1;
    ASSERT_TRUE(read_picture(path, &back, &type)) << img_error_text();
    EXPECT_EQ(type, 9);
    EXPECT_LE(max_difference(back, p), 8);
    EXPECT_LE(mean_difference(back, p), 1.0);
    std::remove(path.c_str());
}

TEST(JpegPicture, LinesComeBackInTheOrderWritten)
{
    std::string path = scratch_file("order.jpg");
    RgbPicture p(16, 3);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 3; x++) {
            size_t i = size_t(y) * 3 + x;
            p.r[i] = p.g[i] = p.b[i] = uint8_t(y * 16);
        }
    ASSERT_TRUE(write_picture(path, 9, p));
    RgbPicture back;
    ASSERT_TRUE(read_picture(path, &back));
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 16);
    for (int y = 0; y < 16; y++)
        EXPECT_NEAR(back.g[size_t(y) * 3 + 1], y * 16, 4) << "line " << y;
    std::remove(path.c_str());
}

TEST(JpegPicture, OnlyJfifFilesAreTakenAndDamageFailsCleanly)
{
    JpegReader rd;
    JpegWriter wr;
    std::string path = scratch_file("damaged.jpg");
    ASSERT_TRUE(write_picture(path, 9, smooth_picture(32, 32)));
    const std::vector<uint8_t> good = read_file_bytes(path);
    int h, w, t;

    // Not a JFIF application marker first (as in an Exif file), or too short.
    std::vector<uint8_t> exif = good;
    exif[3] = 0xE1;
    for (const auto& bad : {exif, std::vector<uint8_t>(good.begin(), good.begin() + 10)}) {
        write_file_bytes(path, bad);
        EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 0);
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
        EXPECT_STREQ(img_error_text(), "unbekannter typ");
    }

    // A JFIF header over garbage: the library's message, then the search
    // goes on and ends with "unbekannter typ".
    std::vector<uint8_t> garbage(good.begin(), good.begin() + 20);
    garbage.resize(400, 0x5A);
    write_file_bytes(path, garbage);
    img_set_error("Fehler");
    EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 0);
    EXPECT_STRNE(img_error_text(), "Fehler");
    EXPECT_STRNE(img_error_text(), "");
    EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
    EXPECT_STREQ(img_error_text(), "unbekannter typ");

    // A file cut in its data still decodes: the library fills the rest.
    write_file_bytes(path, std::vector<uint8_t>(good.begin(), good.end() - 100));
    RgbPicture back;
    EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 1) << img_error_text();
    img_jpeg_close_read(&rd);
    EXPECT_TRUE(read_picture(path, &back)) << img_error_text();
    EXPECT_EQ(back.width, 32);

    // A colour space that does not become RGB.
    std::vector<uint8_t> cmyk = library_jpeg(true);
    ASSERT_EQ(cmyk[3], 0xE0);
    write_file_bytes(path, cmyk);
    EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 0);
    EXPECT_STREQ(img_error_text(), "Falscher Farbraum in OutputInit!");

    // A few hundred bytes of progressive file that claim 30000 x 30000
    // pixels: refused as damaged by the header, without the gigabytes the
    // library would fill with the picture's coefficients.
    std::vector<uint8_t> huge = library_jpeg(false);
    for (size_t i = 2; i + 9 < huge.size(); i += 2 + size_t(huge[i + 2] << 8 | huge[i + 3])) {
        ASSERT_EQ(huge[i], 0xFF);
        if (huge[i + 1] == 0xC2) {
            huge[i + 5] = huge[i + 7] = 30000 >> 8;
            huge[i + 6] = huge[i + 8] = 30000 & 0xFF;
            break;
        }
    }
    write_file_bytes(path, huge);
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 0);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_STREQ(img_error_text(), "Fehler beim Dekodieren der JEPG-Datei!");
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB taken";

    EXPECT_EQ(img_jpeg_close_write(&wr), 0);
    EXPECT_STREQ(img_error_text(), "Keine Bild vorhanden!");
    std::remove(path.c_str());
}

// A baseline file of a few hundred bytes whose frame header declares
// 64003 x 4097 pixels cannot hold them: it is refused at once, before the
// reader takes memory for the picture or spends time decoding it; a
// 1600 x 1200 picture of one colour (as small as a JPEG gets) still reads.
TEST(JpegPicture, DeclaredSizeTheFileCannotHoldIsRefused)
{
    JpegReader rd;
    std::string path = scratch_file("declared.jpg");
    ASSERT_TRUE(write_picture(path, 9, smooth_picture(8, 8)));
    std::vector<uint8_t> bytes = read_file_bytes(path);
    bool patched = false;
    for (size_t i = 2; i + 9 < bytes.size(); i += 2 + size_t(bytes[i + 2] << 8 | bytes[i + 3])) {
        ASSERT_EQ(bytes[i], 0xFF);
        if (bytes[i + 1] == 0xC0) {
            bytes[i + 5] = 4097 >> 8, bytes[i + 6] = 4097 & 0xFF;
            bytes[i + 7] = 64003 >> 8, bytes[i + 8] = 64003 & 0xFF;
            patched = true;
            break;
        }
    }
    ASSERT_TRUE(patched);
    ASSERT_LT(bytes.size(), 1000u);
    write_file_bytes(path, bytes);
    int h, w, t;
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(img_jpeg_open_read(&rd, path.c_str(), &h, &w), 0);
    EXPECT_STREQ(img_error_text(), "Fehler beim Dekodieren der JEPG-Datei!");
    EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
    getrusage(RUSAGE_SELF, &after);
    // Processor time, not the clock: a busy machine must not fail the test.
    auto cpu_ms = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    EXPECT_LT(cpu_ms(after) - cpu_ms(before), 200.0);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB taken";

    RgbPicture flat(1200, 1600);
    std::fill(flat.r.begin(), flat.r.end(), 90);
    std::fill(flat.g.begin(), flat.g.end(), 90);
    std::fill(flat.b.begin(), flat.b.end(), 90);
    ASSERT_TRUE(write_picture(path, 9, flat));
    EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 1) << img_error_text();
    img_close_read();
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    std::remove(path.c_str());
}

// ---- Other programs ----------------------------------------------------------

TEST(JpegInterop, DjpegReadsOurFile)
{
    if (!tool_on_path("djpeg"))
        GTEST_SKIP() << "djpeg not installed";
    std::string path = scratch_file("ours.jpg");
    std::string ppm = scratch_file("ours.ppm");
    RgbPicture p = smooth_picture(40, 57);
    ASSERT_TRUE(write_picture(path, 9, p));
    ASSERT_EQ(std::system(("djpeg -ppm -outfile '" + ppm + "' '" + path + "'").c_str()), 0);
    RgbPicture theirs, ours;
    ASSERT_TRUE(read_ppm(ppm, &theirs));
    ASSERT_TRUE(read_picture(path, &ours));
    ASSERT_EQ(theirs.width, 57);
    ASSERT_EQ(theirs.height, 40);
    EXPECT_LE(max_difference(theirs, ours), 1);
    EXPECT_LE(mean_difference(theirs, p), 1.0);
    std::remove(path.c_str());
    std::remove(ppm.c_str());
}

TEST(JpegInterop, WeReadCjpegFiles)
{
    if (!tool_on_path("cjpeg") || !tool_on_path("djpeg"))
        GTEST_SKIP() << "cjpeg or djpeg not installed";
    std::string src = scratch_file("source.ppm");
    std::string jpg = scratch_file("cjpeg.jpg");
    std::string ppm = scratch_file("djpeg.ppm");
    RgbPicture p = smooth_picture(33, 45);
    write_ppm(src, p);
    for (const char* options : {"-quality 90", "-quality 75 -progressive", "-grayscale"}) {
        ASSERT_EQ(std::system(("cjpeg " + std::string(options) + " -outfile '" + jpg + "' '" + src + "'").c_str()), 0);
        ASSERT_EQ(std::system(("djpeg -ppm -outfile '" + ppm + "' '" + jpg + "'").c_str()), 0);
        RgbPicture theirs, ours;
        int type = -1;
        ASSERT_TRUE(read_ppm(ppm, &theirs)) << options;
        ASSERT_TRUE(read_picture(jpg, &ours, &type)) << options << ": " << img_error_text();
        EXPECT_EQ(type, 9);
        ASSERT_EQ(ours.width, 45);
        EXPECT_LE(max_difference(theirs, ours), 1) << options;
    }
    std::remove(src.c_str());
    std::remove(jpg.c_str());
    std::remove(ppm.c_str());
}
