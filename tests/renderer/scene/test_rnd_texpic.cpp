// Texture pictures: loading along the search path, the cache, accessors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "renderer/config.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "renderer/scene/texpic.h"
#include "renderer/scene/texrec.h"
#include "tests/renderer/scene_bytes.h"

namespace {

// A 4 x 2 IFF ILBM picture of 2 planes; pixel indices 0 1 2 3 / 3 3 3 3.
SceneBytes ilbm(uint8_t second_red, const std::vector<uint8_t>& body_override = {})
{
    SceneBytes bmhd, cmap, body, form, out;
    bmhd.be16(4).be16(2).be16(0).be16(0).u8(2).u8(0).u8(1).u8(0).be16(0).u8(1).u8(1).be16(4).be16(2);
    cmap.u8(0).u8(0).u8(0).u8(second_red).u8(0).u8(0).u8(0).u8(255).u8(0).u8(0).u8(0).u8(255);
    if (body_override.empty()) {
        body.u8(0x01).u8(0x50).u8(0x00);  // row 0, plane 0: literal run of 2
        body.u8(0x01).u8(0x30).u8(0x00);  // row 0, plane 1
        body.u8(0xFF).u8(0xF0);           // row 1, plane 0: repeat run
        body.u8(0x80);                    // no operation
        body.u8(0xFF).u8(0xF0);           // row 1, plane 1
    } else {
        body.b = body_override;
    }
    form.id("ILBM").chunk("BMHD", bmhd).chunk("CMAP", cmap).chunk("BODY", body);
    return out.chunk("FORM", form);
}

class RndTexPic : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        rnd_scn_delete();
        rnd_tex_delete_all();
        rnd_cfg_reset();
        dir = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir + "a");
        std::filesystem::create_directories(dir + "b");
        rnd_settings.texture_paths = {dir + "a/", dir + "b"};
        rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, dir.c_str());
    }
    void TearDown() override
    {
        rnd_scn_delete();
        rnd_tex_delete_all();
        rnd_cfg_reset();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(RndTexPic, PlanarPictureAlongTheSearchPath)
{
    ASSERT_TRUE(ilbm(255).write(dir + "b/holz.iff"));
    RndTexPicture* p = rnd_tex_get("holz.iff");  // only in b (no separator in the list)
    ASSERT_NE(p, nullptr) << rnd_main_error;
    EXPECT_EQ(p->kind, RND_TEXPIC_PLANAR);
    EXPECT_EQ(p->width, 4);
    EXPECT_EQ(p->row_bytes, 2);
    EXPECT_EQ(p->colour_count, 4);
    const int expected[2][4] = {{0, 1, 2, 3}, {3, 3, 3, 3}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(p->index(p, x, y), expected[y][x]) << x << "," << y;
    float rgb[3];
    rnd_texpic_pixel(p, 1, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 255 / 256.0f);
    rnd_texpic_pixel(p, 3, 1, rgb);
    EXPECT_FLOAT_EQ(rgb[2], 255 / 256.0f);
    EXPECT_EQ(p->min_height, -1.0f);
    EXPECT_EQ(rnd_tex_get("holz.iff"), p);  // loaded once
    EXPECT_EQ(rnd_texpic_count(), 1);

    // The first directory of the list wins.
    ASSERT_TRUE(ilbm(128).write(dir + "a/stein.iff"));
    ASSERT_TRUE(ilbm(255).write(dir + "b/stein.iff"));
    RndTexPicture* s = rnd_tex_get("stein.iff");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->palette[0][1], 128 / 256.0f);

    EXPECT_EQ(rnd_tex_get("fehlt.iff"), nullptr);
    EXPECT_STREQ(rnd_main_error, "fehlt.iff  : Datei nicht da");
}

TEST_F(RndTexPic, DamagedPicturesAreRefused)
{
    const std::vector<std::vector<uint8_t>> bodies = {
        {0x05, 1, 2, 3, 4, 5, 6},  // a literal run longer than the row
        {0xF0, 0x11},              // a repeat run longer than the row
        {0x01, 0x50},              // the body ends inside a run
    };
    int n = 0;
    for (const auto& body : bodies) {
        std::string name = "kaputt" + std::to_string(n++) + ".iff";
        ASSERT_TRUE(ilbm(255, body).write(dir + "a/" + name));
        EXPECT_EQ(rnd_tex_get(name.c_str()), nullptr);
        EXPECT_EQ(std::string(rnd_main_error), name + "  : Datei nicht korrekt");
    }
    SceneBytes good = ilbm(255);
    for (size_t cut = 12; cut < good.b.size(); cut++) {
        SceneBytes part;
        part.b.assign(good.b.begin(), good.b.begin() + static_cast<long>(cut));
        std::string name = "cut" + std::to_string(cut) + ".iff";
        ASSERT_TRUE(part.write(dir + "a/" + name));
        rnd_main_error[0] = 0;
        if (!rnd_tex_get(name.c_str())) {
            EXPECT_NE(rnd_main_error[0], 0);
        }
    }
}

// The palette takes whole entries of the CMAP chunk, at most 256 of them,
// whatever size the chunk states.
TEST_F(RndTexPic, PaletteSizesAreChecked)
{
    struct Case {
        const char* what;
        size_t bytes;    // CMAP size
        int last_entry;  // highest entry set from the chunk
    } cases[] = {{"one entry and two bytes", 5, 0},
                 {"no whole entry", 2, -1},
                 {"empty", 0, -1},
                 {"300 entries", 900, 255},
                 {"256 entries and one byte", 769, 255}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBytes bmhd, cmap, body, form, file;
        bmhd.be16(4).be16(2).be16(0).be16(0).u8(2).u8(0).u8(0).u8(0).be16(0).u8(1).u8(1).be16(4).be16(2);
        for (size_t i = 0; i < c.bytes; i++)
            cmap.u8(static_cast<uint8_t>(i % 3 == 0 ? 128 : 0));
        for (int row = 0; row < 4; row++)
            body.be16(0);  // 2 rows of 2 planes, stored
        form.id("ILBM").chunk("BMHD", bmhd).chunk("CMAP", cmap);
        if (c.bytes & 1)
            form.u8(0);  // IFF chunks are padded to an even length
        form.chunk("BODY", body);
        std::string name = "pal" + std::to_string(n++) + ".iff";
        ASSERT_TRUE(file.chunk("FORM", form).write(dir + "a/" + name));
        RndTexPicture* p = rnd_tex_get(name.c_str());
        ASSERT_NE(p, nullptr) << rnd_main_error;
        for (int i = 0; i < 256; i++)
            EXPECT_FLOAT_EQ(p->palette[0][i], i <= c.last_entry ? 0.5f : 0.0f) << i;
    }
}

// A picture named with a host path is read from there, not along the path.
TEST_F(RndTexPic, HostPathsAreTakenAsTheyStand)
{
    std::filesystem::create_directories(dir + "elsewhere");
    ASSERT_TRUE(ilbm(255).write(dir + "elsewhere/holz.iff"));
    rnd_settings.texture_paths.clear();
    const std::string full = dir + "elsewhere/holz.iff";
    RndTexPicture* p = rnd_tex_get(full.c_str());
    ASSERT_NE(p, nullptr) << rnd_main_error;
    EXPECT_EQ(p->width, 4);
    EXPECT_EQ(rnd_tex_get("holz.iff"), nullptr);  // a bare name needs the path
}

TEST_F(RndTexPic, AtMostOneHundredPictures)
{
    SceneBytes pic = ilbm(255);
    for (int i = 0; i <= 100; i++)
        ASSERT_TRUE(pic.write(dir + "a/t" + std::to_string(i) + ".iff"));
    for (int i = 0; i < 100; i++)
        ASSERT_NE(rnd_tex_get(("t" + std::to_string(i) + ".iff").c_str()), nullptr);
    EXPECT_EQ(rnd_tex_get("t100.iff"), nullptr);
    EXPECT_STREQ(rnd_main_error, "zu viele Textur-Dateien");
    EXPECT_NE(rnd_tex_get("t5.iff"), nullptr);  // loaded ones are still found
}

TEST_F(RndTexPic, HamColoursAndIndexClamps)
{
    int base[3][256] = {};
    base[0][0] = 10;
    base[1][0] = 20;
    base[2][0] = 30;
    const uint8_t row6[2] = {0x2F, 0x15};  // modify red to 240, then blue to 80
    int r, g, b;
    rnd_ham6_colour(row6, 0, base, &r, &g, &b);
    EXPECT_EQ(r, 240);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    rnd_ham6_colour(row6, 1, base, &r, &g, &b);
    EXPECT_EQ(r, 240);
    EXPECT_EQ(b, 80);
    const uint8_t row8[1] = {0x80 | 5};  // HAM8: red = 5 x 4
    rnd_ham8_colour(row8, 0, base, &r, &g, &b);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(g, 20);

    RndTexPicture p{};
    uint8_t bytes[1] = {200};
    p.bytes = bytes;
    p.width = p.height = 1;
    p.kind = RND_TEXPIC_HAM6;
    rnd_tex_attach_accessors(&p);
    EXPECT_EQ(p.index(&p, 0, 0), 15);
    p.kind = RND_TEXPIC_HAM8;
    rnd_tex_attach_accessors(&p);
    EXPECT_EQ(p.index(&p, 0, 0), 63);
    p.kind = RND_TEXPIC_PLANAR_HAM;
    rnd_tex_attach_accessors(&p);
    float rgb[3] = {1, 1, 1};
    rnd_texpic_pixel(&p, 0, 0, rgb);
    EXPECT_EQ(rgb[0], 0.0f);
}

// The readers shared by the kinds: index and colour of any kind, the HAM
// walk over planar rows and the 2 x 2 colours for filtering.
TEST_F(RndTexPic, ReadersSharedByTheKinds)
{
    ASSERT_TRUE(ilbm(255).write(dir + "a/holz.iff"));
    RndTexPicture* planar = rnd_tex_get("holz.iff");
    ASSERT_NE(planar, nullptr) << rnd_main_error;
    float rgb[3], quad[4][3];
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(rnd_texpic_index_any(planar, x, y), planar->index(planar, x, y));
            rnd_texpic_colour_by_kind(planar, x, y, rgb);
            int i = planar->index(planar, x, y);
            EXPECT_EQ(rgb[0], planar->palette[0][i]);
            EXPECT_EQ(rgb[2], planar->palette[2][i]);
        }
    // Pixels 0 1 2 3 / 3 3 3 3: at (1, 0) the quad holds 1, 2, 3, 3; at the
    // last column the right neighbours are the column itself.
    rnd_texpic_quad(planar, 1, 0, quad);
    EXPECT_EQ(quad[0][0], planar->palette[0][1]);
    EXPECT_EQ(quad[1][1], planar->palette[1][2]);
    EXPECT_EQ(quad[3][2], planar->palette[2][3]);
    rnd_texpic_quad(planar, 3, 1, quad);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(quad[k][2], planar->palette[2][3]);

    // A planar HAM6 row: codes 0x2F (red 240) and 0x15 (blue 80) over base
    // colour 0 = (10, 20, 30).
    RndTexPicture ham{};
    uint8_t planes[6][2] = {};
    const int codes[2] = {0x2F, 0x15};
    for (int k = 0; k < 6; k++) {
        for (int x = 0; x < 2; x++)
            if (codes[x] & (1 << k))
                planes[k][0] |= static_cast<uint8_t>(0x80 >> x);
        ham.planes[k] = planes[k];
    }
    ham.kind = RND_TEXPIC_PLANAR_HAM;
    ham.width = 2;
    ham.height = 1;
    ham.plane_count = 6;
    ham.row_bytes = 2;
    ham.ham_base[0][0] = 10;
    ham.ham_base[1][0] = 20;
    ham.ham_base[2][0] = 30;
    rnd_tex_attach_accessors(&ham);
    EXPECT_EQ(rnd_texpic_index_any(&ham, 1, 0), 0x15);
    rnd_texpic_colour_by_kind(&ham, 1, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 240 * 0.0039063f);
    EXPECT_FLOAT_EQ(rgb[1], 20 * 0.0039063f);
    EXPECT_FLOAT_EQ(rgb[2], 80 * 0.0039063f);

    // Byte kinds: true colour from its arrays, a chunky picture as grey.
    RndTexPicture bytes{};
    uint8_t red[1] = {64}, green[1] = {128}, blue[1] = {192};
    bytes.bytes = red;
    bytes.green = green;
    bytes.blue = blue;
    bytes.width = bytes.height = 1;
    bytes.kind = RND_TEXPIC_TRUECOLOUR;
    rnd_texpic_byte_colour(&bytes, 0, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[1], 128 * 0.0039063f);
    bytes.kind = RND_TEXPIC_CHUNKY;
    rnd_texpic_byte_colour(&bytes, 0, 0, rgb);
    EXPECT_FLOAT_EQ(rgb[2], 64 * 0.0039063f);
    bytes.kind = RND_TEXPIC_NONE;
    bytes.bytes = nullptr;
    rnd_texpic_colour_by_kind(&bytes, 0, 0, rgb);
    EXPECT_EQ(rgb[0], 0.0f);
}

TEST_F(RndTexPic, BumpRangeIsComputedOnceAndCapped)
{
    RndTexPicture p{};
    uint8_t red[4] = {100, 100, 100, 100}, green[4] = {0, 0, 0, 0}, blue[4] = {0, 0, 0, 0};
    p.kind = RND_TEXPIC_TRUECOLOUR;
    p.width = p.height = 2;
    p.bytes = red;
    p.green = green;
    p.blue = blue;
    p.min_height = p.max_height = -1.0f;
    rnd_tex_attach_accessors(&p);
    RndTexture t{};
    t.bump_picture = &p;
    t.bump_angle = static_cast<float>(90 * 0.01745327777777778);
    rnd_tex_bump_range(&t);
    EXPECT_FLOAT_EQ(p.max_height - p.min_height, 1.0f);
    EXPECT_FLOAT_EQ(t.bump_strength, 1.5667821f);
    red[0] = 0;  // kept: the range is not computed again
    rnd_tex_bump_range(&t);
    EXPECT_FLOAT_EQ(p.max_height - p.min_height, 1.0f);
}

TEST_F(RndTexPic, SceneTexturesLoadTheirPicturesOnce)
{
    ASSERT_TRUE(ilbm(255).write(dir + "a/holz.iff"));
    const float factors[5] = {1, 0, 0, 0, 1};
    auto txm1 = [&](const char* colour, const char* bump) {
        SceneBytes p, out;
        p.chunk("SURF", surf_payload("Holz", {1, 1, 1}, factors, 13));
        p.be32(64).str(colour).str(bump).f32(30.0f);
        for (int i = 0; i < 32; i++)
            p.be32(0xFFFFFFFFu);
        return out.chunk("TXM1", p);
    };
    auto txo1 = [](uint32_t material) {
        SceneBytes p, out;
        p.bytes(rge1("T", TestFrame{}, {})).be32(1).f32(0).f32(0).f32(1).f32(1);
        for (int i = 0; i < 20; i++)
            p.f32(0);
        p.be32(10).be32(10).be32(material);
        return out.chunk("TXO1", p);
    };
    SceneBytes file = scene_file({txm1("holz.iff", ""), txm1("holz.iff", "holz.iff"), txo1(0), txo1(1)});
    ASSERT_TRUE(file.write(dir + "s.q3"));
    ASSERT_EQ(rnd_scn_read((dir + "s.q3").c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_texpic_count(), 1);
    EXPECT_EQ(rnd_scene.textures[1].flags, 256);
    EXPECT_NE(rnd_scene.textures[1].colour_picture, nullptr);
    EXPECT_EQ(rnd_scene.textures[2].flags, 256 | 512);  // option bit 64: no flag 32
    EXPECT_EQ(rnd_scene.textures[2].bump_picture, rnd_scene.textures[1].colour_picture);
    EXPECT_GT(rnd_scene.textures[2].bump_strength, 0.0f);
    EXPECT_STREQ(rnd_status_text, "Ich lese holz.iff");

    // Deleting the scene keeps the pictures only when asked to.
    rnd_settings.keep_textures = 1;
    rnd_scn_delete();
    EXPECT_EQ(rnd_texpic_count(), 1);
    rnd_settings.keep_textures = 0;
    rnd_scn_delete();
    EXPECT_EQ(rnd_texpic_count(), 0);
}

}  // namespace

// A texture name that is a pipe is no picture: it is refused at once (where
// opening it would wait for someone to write into it) with the texture's
// message, by a bare name along the path and by a host path, and a picture
// of that name further along the path is found.
TEST_F(RndTexPic, PipesAreRefusedAtOnce)
{
    ASSERT_EQ(mkfifo((dir + "a/rohr.iff").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "a/holz.iff").c_str(), 0600), 0);
    ASSERT_TRUE(ilbm(255).write(dir + "b/holz.iff"));
    for (const std::string& name : {std::string("rohr.iff"), dir + "a/rohr.iff"}) {
        SCOPED_TRACE(name);
        rnd_main_error[0] = 0;
        alarm(10);
        EXPECT_EQ(rnd_tex_get(name.c_str()), nullptr);
        alarm(0);
        EXPECT_NE(std::string(rnd_main_error).find("rohr.iff"), std::string::npos) << rnd_main_error;
    }
    alarm(10);
    RndTexPicture* p = rnd_tex_get("holz.iff");
    alarm(0);
    ASSERT_NE(p, nullptr) << rnd_main_error;
    EXPECT_EQ(p->width, 4);
}
