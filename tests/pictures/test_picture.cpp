// True-colour front end: type list and names, every true-colour type written
// and read back, TRGB layout, colour-mapped pictures expanded, failures,
// and the grey map.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "pictures/cmap_pictures.h"
#include "truecolour_util.h"

TEST(PictureTypes, ListAndNames)
{
    int types[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(img_list_types(types, 3), 3);
    EXPECT_EQ(types[0], 0);
    EXPECT_EQ(types[1], 2);
    EXPECT_EQ(types[2], 3);
    EXPECT_EQ(types[3], -1);
    EXPECT_EQ(img_list_types(types, 8), 5);
    EXPECT_EQ(types[3], 10);
    EXPECT_EQ(types[4], 9);
    EXPECT_EQ(types[5], -1);

    const std::pair<int, const char*> names[] = {{0, "KALTO"},   {1, "unknown"}, {2, "IFF24"},   {3, "RGB"},
                                                 {4, "unknown"}, {9, "JPEG"},    {10, "TIFF24"}, {-1, "unknown"}};
    for (const auto& [type, name] : names)
        EXPECT_STREQ(img_type_name(type), name) << type;
}

TEST(PictureFrontEnd, EveryTrueColourTypeRoundTrips)
{
    struct Case {
        int type;
        int tolerance;  // largest difference of a channel; 0: lossless
        double mean;    // mean difference
    };
    // JPEG halves the colour resolution: sharp colour edges of a small
    // picture move by more than the mean.
    const Case cases[] = {{0, 4, 1}, {1, 4, 1}, {2, 0, 0}, {3, 0, 0}, {9, 24, 4}, {10, 0, 0}};
    const RgbPicture pictures[] = {smooth_picture(7, 13), smooth_picture(1, 1), smooth_picture(20, 33)};
    for (const Case& c : cases) {
        for (const RgbPicture& p : pictures) {
            std::string path = scratch_file(std::to_string(c.type));
            ASSERT_TRUE(write_picture(path, c.type, p)) << "type " << c.type << ": " << img_error_text();
            RgbPicture back;
            int type = -1;
            ASSERT_TRUE(read_picture(path, &back, &type)) << "type " << c.type << ": " << img_error_text();
            EXPECT_EQ(type, c.type);
            ASSERT_EQ(back.height, p.height) << "type " << c.type;
            ASSERT_EQ(back.width, p.width) << "type " << c.type;
            EXPECT_LE(max_difference(back, p), c.tolerance) << "type " << c.type << ", " << p.width << " wide";
            EXPECT_LE(mean_difference(back, p), c.mean) << "type " << c.type << ", " << p.width << " wide";
            std::remove(path.c_str());
        }
    }
    // Lossless types keep noise exactly too.
    RgbPicture noise = noise_picture(9, 31);
    for (int type : {2, 3, 10}) {
        std::string path = scratch_file("noise");
        ASSERT_TRUE(write_picture(path, type, noise)) << type;
        RgbPicture back;
        ASSERT_TRUE(read_picture(path, &back)) << type;
        EXPECT_EQ(back.r, noise.r) << type;
        EXPECT_EQ(back.g, noise.g) << type;
        EXPECT_EQ(back.b, noise.b) << type;
        std::remove(path.c_str());
    }
}

TEST(PictureFrontEnd, TrgbLayoutAndShortClose)
{
    std::string path = scratch_file("short.rgb");
    RgbPicture p = noise_picture(2, 3);
    ASSERT_EQ(img_open_write(path.c_str(), 5, 3, 3, 0), 1);
    for (int y = 0; y < 2; y++)
        ASSERT_EQ(img_write_line(p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)), 1);
    ASSERT_EQ(img_close_write(), 1);
    std::vector<uint8_t> expected = {'T', 'R', 'G', 'B', 0, 3, 0, 3, 0, 5, 0, 2};
    for (int y = 0; y < 2; y++)
        for (const auto* c : {&p.r, &p.g, &p.b})
            expected.insert(expected.end(), p.row(*c, y), p.row(*c, y) + 3);
    EXPECT_EQ(read_file_bytes(path), expected);

    // The header says 5 lines: the third cannot be read.
    int h, w, t;
    ASSERT_EQ(img_open_read(path.c_str(), &h, &w, &t), 1);
    EXPECT_EQ(h, 5);
    uint8_t r[3], g[3], b[3];
    EXPECT_EQ(img_read_line(r, g, b), 1);
    EXPECT_EQ(img_read_line(r, g, b), 1);
    EXPECT_EQ(img_read_line(r, g, b), 0);
    EXPECT_STREQ(img_error_text(), "Fehler beim lesen des RGB-Bildes");
    img_close_read();

    // A TRGB header with another number than 3, or a short one, is refused.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{'T', 'R', 'G', 'B', 0, 4, 0, 1, 0, 1, 0, 1, 9, 9, 9},
                                            std::vector<uint8_t>{'T', 'R', 'G', 'B', 0, 3, 0, 1}}) {
        write_file_bytes(path, bad);
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
        EXPECT_STREQ(img_error_text(), "Fehler");
    }
    EXPECT_EQ(img_open_write(path.c_str(), 5, 3, 3, 0), 1);
    EXPECT_EQ(img_close_write(), 1);
    std::remove(path.c_str());
}

TEST(PictureFrontEnd, UnknownFilesAndTypes)
{
    std::string path = scratch_file("unknown.bin");
    write_file_bytes(path, std::vector<uint8_t>(64, 'x'));
    int h, w, t;
    EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
    EXPECT_STREQ(img_error_text(), "unbekannter typ");
    EXPECT_EQ(img_open_read("/nonexistent-dir/none.klt", &h, &w, &t), 0);
    EXPECT_STREQ(img_error_text(), "unbekannter typ");
    write_file_bytes(path, {});
    EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0);
    EXPECT_STREQ(img_error_text(), "unbekannter typ");

    for (int type : {-1, 4, 8, 11}) {
        EXPECT_EQ(img_open_write(path.c_str(), 4, 4, type, 0), 0) << type;
        EXPECT_STREQ(img_error_text(), "Fehler");
    }
    uint8_t row[4] = {};
    EXPECT_EQ(img_read_line(row, row, row), 0);
    EXPECT_EQ(img_write_line(row, row, row), 0);
    EXPECT_EQ(img_close_write(), 0);
    std::remove(path.c_str());
}

TEST(PictureFrontEnd, WriteFailuresReachTheCaller)
{
    // Every write to /dev/full fails once the stream is flushed; the writer
    // must say so, at the latest when it is closed.
    const RgbPicture p = smooth_picture(40, 50);
    for (int type : {0, 2, 3, 9, 10}) {
        EXPECT_FALSE(write_picture("/dev/full", type, p)) << "type " << type;
        EXPECT_STRNE(img_error_text(), "") << "type " << type;
    }
    // A missing directory is reported when the file is opened, or by a
    // writer that only opens the file at close, there.
    EXPECT_EQ(img_open_write("/nonexistent-dir/x.tif", 2, 2, 10, 0), 0);
    EXPECT_STREQ(img_error_text(), "Fehler beim Öffnen der Datei");
    EXPECT_EQ(img_open_write("/nonexistent-dir/x.jpg", 2, 2, 9, 0), 1);
    EXPECT_EQ(img_close_write(), 0);
    EXPECT_STREQ(img_error_text(), "JPEG-Datei konnte nicht erzeugt werden!");
}

// A picture whose writing fails is removed by the name the suite gave it
// (drive letter, backslashes), and only when that name is a plain file.
TEST(PictureFrontEnd, CutPicturesAreRemovedThroughThePathMapping)
{
    const std::string dir = scratch_file("drive");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/pics").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    setenv("QVL3_DRIVE_Q", dir.c_str(), 1);
    auto exists = [](const std::string& host) { return access(host.c_str(), F_OK) == 0; };

    // The writers that remove what they cut: JPEG and TIFF. A file size limit
    // makes their one write fail part-way, after the file was made.
    const RgbPicture p = smooth_picture(40, 50);
    for (int type : {9, 10}) {
        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        small.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = write_picture("q:\\pics\\cut.pic", type, p);
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(written) << "type " << type;
        EXPECT_FALSE(exists(dir + "/pics/cut.pic")) << "type " << type;
    }

    // Told directly: a plain file goes, a folder and a pipe stay.
    write_file_bytes(dir + "/pics/cut.pic", {1, 2, 3});
    img_remove_cut_file("Q:\\PICS\\CUT.PIC");
    EXPECT_FALSE(exists(dir + "/pics/cut.pic"));
    img_remove_cut_file("q:\\sub");
    EXPECT_TRUE(exists(dir + "/sub"));
    img_remove_cut_file("q:\\pipe");
    EXPECT_TRUE(exists(dir + "/pipe"));
    img_remove_cut_file(nullptr);

    unsetenv("QVL3_DRIVE_Q");
    std::remove((dir + "/pipe").c_str());
    rmdir((dir + "/sub").c_str());
    rmdir((dir + "/pics").c_str());
    rmdir(dir.c_str());
}

TEST(PictureFrontEnd, ColourMappedPicturesAreExpanded)
{
    // A TCMP picture: indices through the palette.
    std::string path = scratch_file("cmap.tcmp");
    uint32_t red[256] = {10, 200, 30}, green[256] = {11, 201, 31}, blue[256] = {12, 202, 32};
    const uint8_t rows[2][4] = {{0, 1, 2, 1}, {2, 2, 0, 0}};
    ASSERT_EQ(img_cmap_open_write(path.c_str(), 2, 4, 3, CMAP_TYPE_UCMAP), 1);
    ASSERT_EQ(img_cmap_write_palette(red, green, blue), 1);
    for (const auto& row : rows)
        ASSERT_EQ(img_cmap_write_line(row), 1);
    ASSERT_EQ(img_cmap_close_write(), 1);
    RgbPicture back;
    int type = -1;
    ASSERT_TRUE(read_picture(path, &back, &type)) << img_error_text();
    EXPECT_EQ(type, 4);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
            int i = rows[y][x];
            EXPECT_EQ(back.r[size_t(y) * 4 + x], red[i]);
            EXPECT_EQ(back.g[size_t(y) * 4 + x], green[i]);
            EXPECT_EQ(back.b[size_t(y) * 4 + x], blue[i]);
        }
    std::remove(path.c_str());

    // A HAM6 picture: 0x2F sets red to 240, 0x1F blue, 0x3F green.
    path = scratch_file("ham.iff");
    uint32_t hr[256] = {10}, hg[256] = {20}, hb[256] = {30};
    const uint8_t ham[4] = {0, 0x2F, 0x1F, 0x3F};
    ASSERT_EQ(img_cmap_open_write(path.c_str(), 1, 4, 16, CMAP_TYPE_IFF_HAM), 1);
    ASSERT_EQ(img_cmap_write_palette(hr, hg, hb), 1);
    ASSERT_EQ(img_cmap_write_line(ham), 1);
    ASSERT_EQ(img_cmap_close_write(), 1);
    ASSERT_TRUE(read_picture(path, &back, &type)) << img_error_text();
    EXPECT_EQ(type, 6);
    EXPECT_EQ(back.r, (std::vector<uint8_t>{10, 240, 240, 240}));
    EXPECT_EQ(back.g, (std::vector<uint8_t>{20, 20, 20, 240}));
    EXPECT_EQ(back.b, (std::vector<uint8_t>{30, 30, 240, 240}));
    std::remove(path.c_str());
}

TEST(GreyMap, AveragesTheChannels)
{
    std::string path = scratch_file("grey.rgb");
    RgbPicture p = noise_picture(6, 5);
    ASSERT_TRUE(write_picture(path, 3, p));
    int h = 0, w = 0;
    uint8_t* map = nullptr;
    char error[200] = "";
    ASSERT_EQ(grey_map_read(path.c_str(), &h, &w, &map, error), 1) << error;
    EXPECT_EQ(h, 6);
    EXPECT_EQ(w, 5);
    for (size_t i = 0; i < p.r.size(); i++)
        EXPECT_EQ(map[i], (p.r[i] + p.g[i] + p.b[i]) / 3) << i;
    std::free(map);

    // Failures carry the reader's message; the picture is closed.
    write_file_bytes(path, std::vector<uint8_t>(20, 0));
    map = nullptr;
    EXPECT_EQ(grey_map_read(path.c_str(), &h, &w, &map, error), 0);
    EXPECT_STREQ(error, "unbekannter typ");
    EXPECT_EQ(map, nullptr);
    std::vector<uint8_t> cut = {'T', 'R', 'G', 'B', 0, 3, 0, 2, 0, 2, 0, 2, 1, 2, 3, 4};
    write_file_bytes(path, cut);
    EXPECT_EQ(grey_map_read(path.c_str(), &h, &w, &map, error), 0);
    EXPECT_STREQ(error, "Fehler beim lesen des RGB-Bildes");
    std::remove(path.c_str());
}

// A picture whose header declares more pixels than its file can hold is
// refused as damaged before anyone takes memory for it, whatever its type;
// pictures of one colour (which pack best) of every writable type and of a
// good size still read.
// Each writable type has its limits: its size fields (Kalto 15 bits, RGB
// and IFF 16 bits, JPEG the coder's 65500) and, for the types with 32-bit
// sizes or offsets (IFF24 chunk sizes, TIFF24 offsets), a file that may
// outgrow 4 GB once packed at its worst. A size beyond them is refused with
// its cause before anything is written, so that nobody renders a picture
// for minutes that cannot be stored; the size just inside is taken.
TEST(PictureFrontEnd, SizesATypeCannotHoldAreRefusedBeforeWriting)
{
    struct Case {
        int type;
        int width, height;
        const char* refusal;  // null: the size fits
    } const cases[] = {
        {IMG_TYPE_KALTO, 32767, 32767, nullptr},
        {IMG_TYPE_KALTO, 32768, 1, "KALTO-Bild hoechstens 32767 x 32767 Pixel"},
        {IMG_TYPE_KALTO1, 1, 32768, "KALTO-Bild hoechstens 32767 x 32767 Pixel"},
        {IMG_TYPE_RGB, 65535, 65535, nullptr},
        {IMG_TYPE_RGB, 1, 65536, "RGB-Bild hoechstens 65535 x 65535 Pixel"},
        {IMG_TYPE_JPEG, 65500, 65500, nullptr},
        {IMG_TYPE_JPEG, 65501, 1, "JPEG-Bild hoechstens 65500 x 65500 Pixel"},
        {IMG_TYPE_IFF24, 65536, 1, "IFF24-Bild hoechstens 65535 x 65535 Pixel"},
        // 24 planes of 8192 bytes, 8256 at their worst, per line.
        {IMG_TYPE_IFF24, 65535, 21675, nullptr},
        {IMG_TYPE_IFF24, 65535, 21676,
         "IFF24-Bild zu gross: 65535 x 21676 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
        // 262144 bytes per line at worst, a strip (8 bytes) each.
        {IMG_TYPE_TIFF24, 65535, 16383, nullptr},
        {IMG_TYPE_TIFF24, 65535, 16384,
         "TIFF24-Bild zu gross: 65535 x 16384 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
        {IMG_TYPE_TIFF24, 65535, 21850,
         "TIFF24-Bild zu gross: 65535 x 21850 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
        // A wide picture: 4000004 bytes per line at worst.
        {IMG_TYPE_TIFF24, 1000000, 1073, nullptr},
        {IMG_TYPE_TIFF24, 1000000, 1074,
         "TIFF24-Bild zu gross: 1000000 x 1074 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
    };
    const std::string dir = scratch_file("limits");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(img_type_name(c.type)) + " " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        EXPECT_EQ(img_size_fits_type(c.type, c.height, c.width), c.refusal ? 0 : 1);
        if (!c.refusal)
            continue;
        EXPECT_STREQ(img_error_text(), c.refusal);
        // The writer refuses it too, and nothing is left in the folder.
        const std::string path = dir + "/bild";
        EXPECT_EQ(img_open_write(path.c_str(), c.height, c.width, c.type, 0), 0);
        EXPECT_STREQ(img_error_text(), c.refusal);
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
    std::filesystem::remove_all(dir);
}

TEST(PictureFrontEnd, DeclaredSizeTheFileCannotHoldIsRefused)
{
    auto be16 = [](std::vector<uint8_t>& v, int x) {
        v.push_back(uint8_t(x >> 8));
        v.push_back(uint8_t(x));
    };
    std::vector<uint8_t> kalto = {0, 'S', 0, 'H', 0, 'W'}, trgb = {'T', 'R', 'G', 'B'};
    be16(kalto, 30000), be16(kalto, 30000), be16(kalto, 0);
    kalto.resize(kalto.size() + 64, 0);
    be16(trgb, 3), be16(trgb, 65535), be16(trgb, 65535), be16(trgb, 0);
    trgb.resize(trgb.size() + 300, 0);
    const std::string path = scratch_file("declared");
    for (const auto& bytes : {kalto, trgb}) {
        write_file_bytes(path, bytes);
        int h = 0, w = 0, t = -1;
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 0) << h << " x " << w;
        EXPECT_STREQ(img_error_text(), img_damaged_text);
    }

    RgbPicture flat(1200, 1600);
    std::fill(flat.r.begin(), flat.r.end(), 40);
    std::fill(flat.g.begin(), flat.g.end(), 50);
    std::fill(flat.b.begin(), flat.b.end(), 60);
    for (int type : {0, 2, 3, 9, 10}) {
        ASSERT_TRUE(write_picture(path, type, flat)) << type;
        int h = 0, w = 0, t = -1;
        EXPECT_EQ(img_open_read(path.c_str(), &h, &w, &t), 1) << type << ": " << img_error_text();
        img_close_read();
        EXPECT_EQ(h, 1200) << type;
        EXPECT_EQ(w, 1600) << type;
    }
    std::remove(path.c_str());
}

namespace {

size_t files_in(const std::string& dir)
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// The same picture with its colours turned round: every byte differs.
RgbPicture inverted(RgbPicture p)
{
    for (std::vector<uint8_t>* c : {&p.r, &p.g, &p.b})
        for (uint8_t& v : *c)
            v = static_cast<uint8_t>(255 - v);
    return p;
}

}  // namespace

// A new picture takes its name only when it is finished: while it is
// written, when it is abandoned half-way and when a file-size limit cuts
// its writing, the older picture of that name stays byte for byte, and
// nothing else is left in the folder.
TEST(PictureFrontEnd, OldPictureStaysUntilTheNewOneIsFinished)
{
    const std::string dir = scratch_file("replace");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    const RgbPicture old_picture = smooth_picture(40, 50), new_picture = inverted(old_picture);
    for (int type : {0, 2, 3, 9, 10}) {
        SCOPED_TRACE(img_type_name(type));
        const std::string path = dir + "/bild";
        ASSERT_TRUE(write_picture(path, type, old_picture));
        const std::vector<uint8_t> old_bytes = read_file_bytes(path);

        // Half the lines, then abandoned.
        ASSERT_EQ(img_open_write(path.c_str(), new_picture.height, new_picture.width, type, 0), 1);
        std::vector<uint8_t> r(new_picture.width), g(new_picture.width), b(new_picture.width);
        for (int y = 0; y < new_picture.height / 2; y++) {
            std::copy_n(new_picture.r.begin() + y * new_picture.width, new_picture.width, r.begin());
            std::copy_n(new_picture.g.begin() + y * new_picture.width, new_picture.width, g.begin());
            std::copy_n(new_picture.b.begin() + y * new_picture.width, new_picture.width, b.begin());
            ASSERT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
        }
        EXPECT_EQ(read_file_bytes(path), old_bytes) << "while written";
        img_abandon_write();
        EXPECT_EQ(read_file_bytes(path), old_bytes) << "abandoned";
        EXPECT_EQ(files_in(dir), 1u);

        // Cut by a file-size limit below the picture's size.
        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        small.rlim_cur = old_bytes.size() / 2;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = write_picture(path, type, new_picture);
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(written);
        EXPECT_EQ(read_file_bytes(path), old_bytes) << "cut by the limit";
        EXPECT_EQ(files_in(dir), 1u);

        // Finished: the new picture holds the name.
        ASSERT_TRUE(write_picture(path, type, new_picture));
        RgbPicture back;
        ASSERT_TRUE(read_picture(path, &back));
        EXPECT_LE(max_difference(back, new_picture), type == 9 ? 64 : type == 0 ? 4 : 0);
        EXPECT_EQ(files_in(dir), 1u);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(dir);
}

// A name that is a link to a plain file has that file replaced, the link
// staying a link; a name that is there as anything else (a pipe, which
// would wait for a reader, a folder, a link to nothing) is refused at once
// and stays as it was.
TEST(PictureFrontEnd, LinksAreFollowedAndOtherNamesRefused)
{
    const std::string dir = scratch_file("targets");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directories(dir + "/folder"));
    const RgbPicture p = smooth_picture(8, 6);
    write_file_bytes(dir + "/real.rgb", {1, 2, 3});
    ASSERT_EQ(symlink("real.rgb", (dir + "/link.rgb").c_str()), 0);
    ASSERT_TRUE(write_picture(dir + "/link.rgb", IMG_TYPE_RGB, p));
    struct stat st;
    ASSERT_EQ(lstat((dir + "/link.rgb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    RgbPicture back;
    ASSERT_TRUE(read_picture(dir + "/real.rgb", &back));
    EXPECT_EQ(max_difference(back, p), 0);

    ASSERT_EQ(mkfifo((dir + "/pipe.rgb").c_str(), 0600), 0);
    ASSERT_EQ(symlink("gibt-es-nicht.rgb", (dir + "/nirgends.rgb").c_str()), 0);
    const struct {
        const char* name;
        mode_t kind;
    } refused[] = {{"/pipe.rgb", S_IFIFO}, {"/folder", S_IFDIR}, {"/nirgends.rgb", S_IFLNK}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string name = dir + r.name;
        EXPECT_EQ(img_name_takes_picture(name.c_str()), 0);
        EXPECT_EQ(img_open_write(name.c_str(), p.height, p.width, IMG_TYPE_RGB, 0), 0);
        EXPECT_STREQ(img_error_text(), "nicht zu oeffnen");
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, r.kind);
    }
    EXPECT_EQ(img_name_takes_picture((dir + "/link.rgb").c_str()), 1);
    EXPECT_EQ(img_name_takes_picture((dir + "/neu.rgb").c_str()), 1);
    EXPECT_EQ(files_in(dir), 5u);
    std::filesystem::remove_all(dir);
}
