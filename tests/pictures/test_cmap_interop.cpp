// Interoperability of the IFF and BMP pictures with the tools people use:
// netpbm's ilbmtoppm and ppmtoilbm, ImageMagick's convert. Each test is
// skipped when its tool is not installed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmap_test_util.h"
#include "pictures/cmap_pictures.h"
#include "pictures/iff.h"
#include "truecolour_util.h"

namespace {

bool have_netpbm() { return tool_on_path("ilbmtoppm") && tool_on_path("ppmtoilbm"); }

// ImageMagick's own convert (not some other program of that name).
bool have_imagemagick() { return std::system("convert -version 2>/dev/null | grep -q ImageMagick") == 0; }

bool run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()) == 0; }

struct Scratch {
    std::vector<std::string> paths;
    std::string operator()(const std::string& suffix)
    {
        paths.push_back(scratch_file(suffix));
        return paths.back();
    }
    ~Scratch()
    {
        for (const auto& p : paths)
            std::remove(p.c_str());
    }
};

// Expands a colour-mapped picture to true colour, decoding HAM types.
RgbPicture expand(const CmapTestPicture& p)
{
    RgbPicture out(p.height, p.width);
    for (int y = 0; y < p.height; y++) {
        const uint8_t* idx = p.index.data() + size_t(y) * p.width;
        uint8_t *r = out.row(out.r, y), *g = out.row(out.g, y), *b = out.row(out.b, y);
        if (p.type == CMAP_TYPE_IFF_HAM) {
            img_ham6_decode_line(idx, p.width, p.r, p.g, p.b, r, g, b);
        } else if (p.type == CMAP_TYPE_IFF_HAM8) {
            img_ham8_decode_line(idx, p.width, p.r, p.g, p.b, r, g, b);
        } else {
            for (int x = 0; x < p.width; x++)
                r[x] = uint8_t(p.r[idx[x]]), g[x] = uint8_t(p.g[idx[x]]), b[x] = uint8_t(p.b[idx[x]]);
        }
    }
    return out;
}

bool read_iff24_file(const std::string& path, RgbPicture* p)
{
    int h, w;
    Iff24Reader rd;
    if (img_iff24_open_read(&rd, path.c_str(), &h, &w) != 1)
        return false;
    *p = RgbPicture(h, w);
    bool ok = true;
    for (int y = 0; ok && y < h; y++)
        ok = img_iff24_read_line(&rd, p->row(p->r, y), p->row(p->g, y), p->row(p->b, y));
    img_iff24_close_read(&rd);
    return ok;
}

// A picture of few colours, for the colour-mapped tools.
RgbPicture few_colours(int h, int w, int colours, uint32_t seed = 3)
{
    RgbPicture p(h, w);
    for (size_t i = 0; i < p.r.size(); i++) {
        seed = seed * 1103515245u + 12345u;
        const unsigned c = (seed >> 16) % unsigned(colours);
        p.r[i] = uint8_t(c * 53 + 7), p.g[i] = uint8_t(c * 97), p.b[i] = uint8_t(255 - c * 29);
    }
    return p;
}

void expect_same_pixels(const RgbPicture& a, const RgbPicture& b, int tolerance, const char* what)
{
    ASSERT_EQ(a.height, b.height) << what;
    ASSERT_EQ(a.width, b.width) << what;
    EXPECT_LE(max_difference(a, b), tolerance) << what;
}

}  // namespace

TEST(IffInterop, NetpbmReadsOurPictures)
{
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm not installed";
    Scratch tmp;
    const std::string iff = tmp("our.iff"), ppm = tmp("their.ppm");

    // 24 planes.
    const RgbPicture p = noise_picture(5, 37);
    int h = p.height;
    Iff24Writer wr;
    ASSERT_TRUE(img_iff24_open_write(&wr, iff.c_str(), h, p.width, 0));
    for (int y = 0; y < h; y++)
        ASSERT_TRUE(img_iff24_write_line(&wr, p.row(p.r, y), p.row(p.g, y), p.row(p.b, y)));
    ASSERT_TRUE(img_iff24_close_write(&wr));
    ASSERT_TRUE(run("ilbmtoppm " + iff + " > " + ppm));
    RgbPicture q;
    ASSERT_TRUE(read_ppm(ppm, &q));
    expect_same_pixels(p, q, 0, "IFF24");

    // Colour-mapped, HAM6 and HAM8. netpbm starts each HAM line from black
    // where we start from palette entry 0 (black here), and fills the low
    // bits of a changed HAM channel where our decoder leaves them 0.
    struct Case {
        const char* what;
        int colours, type, range, tolerance;
    };
    const Case cases[] = {
        {"2 colours", 2, CMAP_TYPE_IFF, 2, 0},       {"5 colours", 5, CMAP_TYPE_IFF, 5, 0},
        {"256 colours", 256, CMAP_TYPE_IFF, 256, 0}, {"HAM6", 16, CMAP_TYPE_IFF_HAM, 64, 15},
        {"HAM8", 64, CMAP_TYPE_IFF_HAM8, 256, 3},
    };
    for (const Case& c : cases) {
        CmapTestPicture cp = cmap_test_picture(6, 41, c.colours, c.type, c.range);
        cp.r[0] = cp.g[0] = cp.b[0] = 0;
        ASSERT_TRUE(cmap_test_write(iff, cp)) << c.what;
        ASSERT_TRUE(run("ilbmtoppm " + iff + " > " + ppm)) << c.what;
        ASSERT_TRUE(read_ppm(ppm, &q)) << c.what;
        expect_same_pixels(expand(cp), q, c.tolerance, c.what);
    }
}

TEST(IffInterop, WeReadNetpbmPictures)
{
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm not installed";
    Scratch tmp;
    const std::string src = tmp("src.ppm"), iff = tmp("their.iff"), back = tmp("back.ppm");

    // 24 planes: lossless.
    const RgbPicture p = noise_picture(7, 29);
    write_ppm(src, p);
    ASSERT_TRUE(run("ppmtoilbm -24force " + src + " > " + iff));
    RgbPicture q;
    ASSERT_TRUE(read_iff24_file(iff, &q));
    expect_same_pixels(p, q, 0, "IFF24");

    // Colour-mapped pictures of 2 and 40 colours: lossless, types 5.
    for (int colours : {2, 40}) {
        const RgbPicture fc = few_colours(9, 23, colours);
        write_ppm(src, fc);
        ASSERT_TRUE(run("ppmtoilbm -maxplanes 8 " + src + " > " + iff));
        CmapTestPicture cp;
        ASSERT_TRUE(cmap_test_read(iff, &cp)) << colours;
        EXPECT_EQ(cp.type, CMAP_TYPE_IFF);
        expect_same_pixels(fc, expand(cp), 0, "colour-mapped");
    }

    // HAM6 and HAM8 are lossy: compare with netpbm's own reading of the file.
    struct Case {
        const char* option;
        int type, tolerance;
    };
    const Case cases[] = {{"-hamforce", CMAP_TYPE_IFF_HAM, 15}, {"-ham8", CMAP_TYPE_IFF_HAM8, 3}};
    write_ppm(src, smooth_picture(8, 50));
    for (const Case& c : cases) {
        ASSERT_TRUE(run(std::string("ppmtoilbm ") + c.option + " " + src + " > " + iff)) << c.option;
        ASSERT_TRUE(run("ilbmtoppm " + iff + " > " + back)) << c.option;
        RgbPicture theirs;
        ASSERT_TRUE(read_ppm(back, &theirs));
        CmapTestPicture cp;
        ASSERT_TRUE(cmap_test_read(iff, &cp)) << c.option;
        EXPECT_EQ(cp.type, c.type) << c.option;
        expect_same_pixels(theirs, expand(cp), c.tolerance, c.option);
    }
}

TEST(BmpInterop, ImageMagickReadsOurPictures)
{
    if (!have_imagemagick())
        GTEST_SKIP() << "ImageMagick not installed";
    Scratch tmp;
    const std::string bmp = tmp("our.bmp"), ppm = tmp("their.ppm");
    for (int w : {1, 33, 64}) {
        const CmapTestPicture cp = cmap_test_picture(5, w, 256, CMAP_TYPE_BMP);
        ASSERT_TRUE(cmap_test_write(bmp, cp));
        ASSERT_TRUE(run("convert " + bmp + " -depth 8 ppm:" + ppm)) << w;
        RgbPicture q;
        ASSERT_TRUE(read_ppm(ppm, &q)) << w;
        expect_same_pixels(expand(cp), q, 0, "BMP");
    }
}

TEST(BmpInterop, WeReadImageMagickPictures)
{
    if (!have_imagemagick())
        GTEST_SKIP() << "ImageMagick not installed";
    Scratch tmp;
    const std::string src = tmp("src.ppm"), bmp = tmp("their.bmp");
    // ImageMagick picks 1, 4 or 8 bits per pixel by the colour count; the
    // plain "BMP:" form carries a longer information header.
    struct Case {
        int colours, bits;
        const char* format;
    };
    const Case cases[] = {{2, 1, "BMP3:"}, {12, 4, "BMP3:"}, {200, 8, "BMP3:"}, {12, 4, "BMP:"}, {200, 8, "BMP:"}};
    for (const Case& c : cases) {
        const RgbPicture p = few_colours(7, 21, c.colours);
        write_ppm(src, p);
        ASSERT_TRUE(run("convert " + src + " -type Palette -compress None " + c.format + bmp)) << c.colours;
        const auto d = read_file_bytes(bmp);
        ASSERT_GE(d.size(), 30u);
        EXPECT_EQ(le16(d, 28), unsigned(c.bits)) << c.colours << " " << c.format;
        CmapTestPicture cp;
        ASSERT_TRUE(cmap_test_read(bmp, &cp)) << c.colours << " " << c.format << ": " << img_cmap_error_text();
        expect_same_pixels(p, expand(cp), 0, c.format);
    }
}

// Every colour-mapped type written with each colour count it allows, read
// back by the tools that know the format: ImageMagick for BMP, netpbm for
// the IFF kinds (ImageMagick has no IFF reader), our own reader for UCMAP,
// which no outside tool knows. The pixels use every palette entry but no
// HAM change codes, so each format must give the source's colours exactly.
TEST(CmapInterop, EveryTypeAndColourCountReadsBackToTheSource)
{
    const bool magick = have_imagemagick(), netpbm = have_netpbm();
    if (!magick || !netpbm)
        std::fprintf(stderr, "skipping the cases of missing tools:%s%s\n", magick ? "" : " ImageMagick",
                     netpbm ? "" : " netpbm");
    Scratch tmp;
    const std::string ppm = tmp("back.ppm");
    struct Case {
        int type;
        const char* suffix;
    };
    const Case cases[] = {{CMAP_TYPE_UCMAP, "ucmap"},
                          {CMAP_TYPE_IFF, "iff"},
                          {CMAP_TYPE_IFF_HAM, "ham"},
                          {CMAP_TYPE_IFF_HAM8, "ham8"},
                          {CMAP_TYPE_BMP, "bmp"}};
    for (const Case& c : cases) {
        int min_colours = 0, max_colours = 0, ham = 0;
        ASSERT_TRUE(img_cmap_type_limits(c.type, &min_colours, &max_colours, &ham));
        const std::string path = tmp(c.suffix);
        for (int colours : {2, 8, 16, 256}) {
            const std::string what = std::string(c.suffix) + " of " + std::to_string(colours) + " colours";
            if (colours > max_colours)
                continue;
            CmapTestPicture cp = cmap_test_picture(9, 37, colours, c.type);
            cp.r[0] = cp.g[0] = cp.b[0] = 0;  // a HAM line starts from black in every reader
            ASSERT_TRUE(cmap_test_write(path, cp)) << what << ": " << img_cmap_error_text();
            RgbPicture back;
            if (c.type == CMAP_TYPE_BMP) {
                if (!magick)
                    continue;
                ASSERT_TRUE(run("convert " + path + " -depth 8 ppm:" + ppm)) << what;
                ASSERT_TRUE(read_ppm(ppm, &back)) << what;
            } else if (c.type != CMAP_TYPE_UCMAP) {
                if (!netpbm)
                    continue;
                ASSERT_TRUE(run("ilbmtoppm " + path + " > " + ppm)) << what;
                ASSERT_TRUE(read_ppm(ppm, &back)) << what;
            } else {
                CmapTestPicture q;
                ASSERT_TRUE(cmap_test_read(path, &q)) << what;
                back = expand(q);
            }
            expect_same_pixels(expand(cp), back, 0, what.c_str());
        }
    }
}
