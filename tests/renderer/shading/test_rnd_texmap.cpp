// Texture mapping: projections, window, wrapping, pixel materials, bilinear
// colours and bump tilting on small pictures made in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <vector>

#include "tests/renderer/render_kit.h"
#include "renderer/shading/shade.h"
#include "renderer/shading/texmap.h"
#include "renderer/scene/texpic.h"
#include "renderer/scene/texrec.h"

namespace {

// A chunky palette picture: index of pixel (x, y) = idx[y * w + x]; palette
// entry i has the colour rgb[i] (bytes).
struct TestPicture {
    RndTexPicture pic;
    std::vector<uint8_t> bytes;
    TestPicture(int w, int h, std::vector<uint8_t> idx, const std::vector<std::array<int, 3>>& rgb)
    {
        memset(&pic, 0, sizeof pic);
        bytes = std::move(idx);
        pic.kind = RND_TEXPIC_CHUNKY;
        pic.bytes = bytes.data();
        pic.width = w;
        pic.height = h;
        pic.colour_count = 256;
        pic.min_height = -1.0f;
        for (size_t i = 0; i < rgb.size(); i++)
            for (int c = 0; c < 3; c++)
                pic.palette[c][i] = rgb[i][c] / 256.0f;
        rnd_tex_attach_accessors(&pic);
    }
};

// A flat texture record in the x-y plane: u along x, v along y, both 0..1
// over one unit, base material `base`.
RndTexture flat_texture(int base, int flags)
{
    RndTexture t;
    memset(&t, 0, sizeof t);
    t.kind = 2;
    t.base_material = static_cast<int16_t>(base);
    t.origin = {0, 0, 0};
    t.a1 = {1, 0, 0};
    t.a2 = {0, 1, 0};
    t.length_a1 = t.length_a2 = 1;
    t.axis = {0, 0, 1};
    t.plane_c = 0;
    rnd_tex_flat_basis(&t);
    t.flags = flags;
    t.umin = t.vmin = 0;
    t.umax = t.vmax = 1;
    t.su = t.sv = 1;
    rnd_tex_set_projection(&t, 2);
    rnd_tex_set_colour(&t);
    rnd_tex_set_key(&t);
    return t;
}

RndTexture round_texture(int type)
{
    RndTexture t = flat_texture(1, 0);
    t.kind = static_cast<int16_t>(type == 4 ? 2 : type);
    t.a1 = {1, 0, 0};
    t.a2 = {0, 1, 0};
    if (type == 3)
        t.basis[0] = 2.0f;  // cylinder height
    rnd_tex_set_projection(&t, type);
    return t;
}

}  // namespace

// Each projection gives its formula's (u, v) at chosen points.
// A flat texture maps through the two coordinates its axis leans on least:
// an axis component takes over only beyond 0.5 either way, x before y.
TEST(RndTexMap, FlatBasisDropsTheAxisDirection)
{
    const struct {
        Vec3 axis;
        int i1, i2;
    } cases[] = {{{0.6f, 0, 0.8f}, 1, 2},  {{-0.6f, 0, 0.8f}, 1, 2}, {{0.5f, 0, 0.8f}, 0, 1},
                 {{-0.5f, 0, 0.8f}, 0, 1}, {{0, 0.6f, 0.8f}, 0, 2},  {{0, -0.6f, 0.8f}, 0, 2},
                 {{0, 0.5f, 0.8f}, 0, 1},  {{0, -0.5f, 0.8f}, 0, 1}, {{0.6f, 0.8f, 0}, 1, 2}};
    for (const auto& c : cases) {
        RndTexture t;
        memset(&t, 0, sizeof t);
        t.axis = c.axis;
        t.a1 = {1, 2, 3};
        t.a2 = {4, 5, 6};
        rnd_tex_flat_basis(&t);
        EXPECT_EQ(t.i1, c.i1) << c.axis.x << " " << c.axis.y;
        EXPECT_EQ(t.i2, c.i2) << c.axis.x << " " << c.axis.y;
        EXPECT_EQ(t.basis[0], 1.0f + c.i1) << c.axis.x << " " << c.axis.y;
        EXPECT_EQ(t.basis[3], 4.0f + c.i2) << c.axis.x << " " << c.axis.y;
    }
}

TEST(RndTexMap, ProjectionsFollowTheirFormulas)
{
    kit::reset();
    RndPrimitive* ball = kit::sphere({0, 0, 0}, 4);
    const double s = std::sqrt(0.5);
    struct Case {
        int type;
        Vec3 p;
        int object;
        double u, v;
    } cases[] = {
        {0, {2, 0, 0}, 0, 0.0, 0.5},
        {0, {0, 2, 0}, 0, 0.25, 0.5},
        {0, {0, -2, 0}, 0, 0.75, 0.5},
        {0, {static_cast<float>(s), 0, static_cast<float>(s)}, 0, 0.0, 1 - (std::asin(s) + 1.5707963) * 0.3183099},
        {0, {0, 0, 3}, 0, 0.0, 0.0},                                                      // on the axis: u = 0
        {1, {0, 0, 2}, ball->number, 0.0, 1 - (std::asin(0.5) + 1.5707963) * 0.3183099},  // radius 4
        {2, {0.25f, 0.75f, 5}, 0, 0.25, 0.75},
        {3, {-1, 0, 1}, 0, 0.5, 0.5},  // h / axis length 2
        {4, {-1, 0, 0}, 0, 0.0, 0.5},
        {4, {0, -1, 0}, 0, 0.75, 0.5},
        {4, {0, 1, 0}, 0, 0.25, 0.5},
        {4, {0, 0, 5e-9f}, 0, 0.0, 1 - (std::asin(5e-12) + 1.5707963) * 0.3183099},  // length <= 1e-8: 1000
        {4, {0, 0, -1}, 0, 0.0, 1.0},                                                // x = y = 0: u = 0
    };
    for (const Case& c : cases) {
        RndTexture t = round_texture(c.type);
        float u = -1, v = -1;
        ASSERT_EQ(t.project(&t, &c.p, c.object, &u, &v), 1) << c.type;
        EXPECT_NEAR(u, c.u, 1e-5) << "type " << c.type << " at " << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(v, c.v, 1e-5) << "type " << c.type << " at " << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
    }
}

// Arguments just outside [-1, 1] through rounding give no NaN.
TEST(RndTexMap, ArcArgumentsAreClamped)
{
    RndTexture t = round_texture(1);
    kit::reset();
    RndPrimitive* ball = kit::sphere({0, 0, 0}, 1);
    Vec3 p = {0, 0, 1.0001f};  // above the pole of a sphere of radius 1
    float u, v;
    t.project(&t, &p, ball->number, &u, &v);
    EXPECT_NEAR(v, 0.0f, 1e-6);
    EXPECT_EQ(u, 0.0f);
}

// Window, wrapping, flag 256, table mode, key and bilinear colours.
TEST(RndTexMap, ColoursFromThePicture)
{
    kit::reset();
    int base = kit::material(0.1f, 0.2f, 0.3f, 0.8f, 0, 0, 0.2f, 1.0f);
    std::vector<std::array<int, 3>> pal(41, {0, 0, 0});
    pal[0] = {16, 16, 16};
    pal[1] = {128, 0, 0};
    pal[2] = {0, 128, 0};
    pal[3] = {0, 0, 128};
    pal[40] = {64, 64, 64};
    TestPicture pic(2, 2, {1, 2, 3, 0}, pal);
    auto colour_at = [&](RndTexture& t, float x, float y, RndMaterial* m) {
        Vec3 p = {x, y, 0};
        return rnd_tex_apply(&p, &t, 0, m);
    };
    RndMaterial m;

    // Plain: pixel (0, 0) and (1, 0).
    RndTexture t = flat_texture(base, 256);
    t.colour_picture = &pic.pic;
    colour_at(t, 0.25f, 0.25f, &m);
    EXPECT_FLOAT_EQ(m.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(m.colour[1], 0.0f);
    colour_at(t, 0.75f, 0.25f, &m);
    EXPECT_FLOAT_EQ(m.colour[1], 0.5f);
    // Just above the span the picture repeats from its left edge.
    colour_at(t, 1.01f, 0.25f, &m);
    EXPECT_FLOAT_EQ(m.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(m.colour[1], 0.0f);

    // Window flag: a point outside keeps the base material (and entry 0 of
    // the table stands for every pixel inside).
    t.flags = 256 | 2;
    t.material_table[0] = static_cast<int16_t>(base);
    colour_at(t, 1.01f, 0.25f, &m);
    EXPECT_FLOAT_EQ(m.colour[0], 0.1f);
    EXPECT_FLOAT_EQ(m.colour[2], 0.3f);
    colour_at(t, 0.25f, 0.25f, &m);
    EXPECT_FLOAT_EQ(m.colour[0], 0.5f);

    // Without flag 256 the texture equals its base material.
    t.flags = 0;
    colour_at(t, 0.25f, 0.25f, &m);
    EXPECT_EQ(memcmp(&m, &rnd_scene.materials[base], sizeof m), 0);

    // Colour key: index 0 keeps the base colour, others take the pixel's.
    t.flags = 256 | 4;
    colour_at(t, 0.75f, 0.75f, &m);  // pixel (1, 1): index 0
    EXPECT_FLOAT_EQ(m.colour[0], 0.1f);
    EXPECT_FLOAT_EQ(m.colour[1], 0.2f);
    colour_at(t, 0.25f, 0.75f, &m);  // pixel (0, 1): index 3
    EXPECT_FLOAT_EQ(m.colour[2], 0.5f);

    // Bilinear colour at the centre of a 2 x 2 picture: the mean.
    t.flags = 256 | 16;
    colour_at(t, 0.5f, 0.5f, &m);
    EXPECT_NEAR(m.colour[0], (0.5 + 0 + 0 + 16 / 256.0) / 4, 1e-6);
    EXPECT_NEAR(m.colour[1], (0 + 0.5 + 0 + 16 / 256.0) / 4, 1e-6);
    EXPECT_NEAR(m.colour[2], (0 + 0 + 0.5 + 16 / 256.0) / 4, 1e-6);
}

// A surface of a textured material shades with the picture's colour at the
// point hit; asked without a point it is the texture's base material.
TEST(RndTexMap, SelectingATexturedMaterialAppliesItAtThePoint)
{
    kit::reset();
    int base = kit::material(0.1f, 0.2f, 0.3f, 0.8f, 0, 0, 0.2f, 1.0f);
    std::vector<std::array<int, 3>> pal(4, {0, 0, 0});
    pal[1] = {128, 0, 0};
    pal[2] = {0, 128, 0};
    TestPicture pic(2, 1, {1, 2}, pal);
    ASSERT_EQ(rnd_textures_reserve(1), 1);
    rnd_scene.textures[1] = flat_texture(base, 256);
    rnd_scene.textures[1].colour_picture = &pic.pic;
    rnd_scene.texture_count = 1;
    RndMaterial local;
    const struct {
        float x;
        float red, green;
    } points[] = {{0.25f, 0.5f, 0.0f}, {0.75f, 0.0f, 0.5f}};
    for (const auto& c : points) {
        Vec3 p = {c.x, 0.5f, 0};
        const RndMaterial* m = rnd_material_select(-1, &p, &local, 0);
        ASSERT_EQ(m, &local) << c.x;
        EXPECT_FLOAT_EQ(m->colour[0], c.red) << c.x;
        EXPECT_FLOAT_EQ(m->colour[1], c.green) << c.x;
    }
    const RndMaterial* plain = rnd_material_select(-1, nullptr, &local, 0);
    EXPECT_FLOAT_EQ(plain->colour[0], 0.1f);
    EXPECT_FLOAT_EQ(plain->colour[1], 0.2f);
    EXPECT_FLOAT_EQ(plain->colour[2], 0.3f);
    rnd_scene.texture_count = 0;
}

// Material table mode: the pixel index selects the whole material, an
// index above 31 entry 31; blended factors and specular values.
TEST(RndTexMap, MaterialTableMode)
{
    kit::reset();
    int base = kit::material(0.1f, 0.2f, 0.3f, 0.8f, 0, 0, 0.2f, 1.0f);
    int last = kit::material(0.9f, 0.9f, 0.0f, 0.5f, 0.4f, 0, 0, 1.0f);
    int other = kit::material(0.0f, 0.0f, 0.9f, 0.1f, 0.0f, 0, 0, 1.0f);
    rnd_scene.materials[last].specular[0] = 200;
    std::vector<std::array<int, 3>> pal(41, {0, 0, 0});
    TestPicture pic(2, 1, {40, 1}, pal);
    RndTexture t = flat_texture(base, 256 | 8);
    t.colour_picture = &pic.pic;
    for (int i = 0; i < 32; i++)
        t.material_table[i] = static_cast<int16_t>(base);
    t.material_table[31] = static_cast<int16_t>(last);
    t.material_table[1] = static_cast<int16_t>(other);
    RndMaterial m;
    Vec3 p = {0.25f, 0.5f, 0};
    rnd_tex_apply(&p, &t, 0, &m);
    EXPECT_EQ(memcmp(&m, &rnd_scene.materials[last], sizeof m), 0);

    // Bilinear between entries 31 and 1 at half way: means of the factors.
    t.flags = 256 | 8 | 16;
    pic.pic.width = 2;
    Vec3 mid = {0.5f, 0.0f, 0};
    rnd_tex_apply(&mid, &t, 0, &m);
    EXPECT_NEAR(m.factors[0], 0.3f, 1e-6);
    EXPECT_NEAR(m.factors[1], 0.2f, 1e-6);
    EXPECT_EQ(m.specular[0], 100);
}

// A window of size 0 maps to column and row 0.
TEST(RndTexMap, ZeroWindowMapsToTheFirstPixel)
{
    kit::reset();
    int base = kit::material(0.1f, 0.2f, 0.3f, 0.8f, 0, 0, 0.2f, 1.0f);
    std::vector<std::array<int, 3>> pal = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}};
    TestPicture pic(2, 2, {1, 2, 2, 2}, pal);
    RndTexture t = flat_texture(base, 256);
    t.colour_picture = &pic.pic;
    t.su = 0;
    t.sv = 0;
    int px = -1, py = -1;
    float fx, fy;
    rnd_tex_pixel_coords(&t, &pic.pic, 0.7f, 0.9f, &px, &py, &fx, &fy);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    RndMaterial m;
    Vec3 p = {0.7f, 0.9f, 0};
    rnd_tex_apply(&p, &t, 0, &m);
    EXPECT_FLOAT_EQ(m.colour[0], 0.5f);
}

// A ramp bump picture tilts a flat normal; a keyed pixel leaves it.
TEST(RndTexMap, BumpRampTiltsTheNormal)
{
    kit::reset();
    int base = kit::material(0.5f, 0.5f, 0.5f, 0.8f, 0, 0, 0.2f, 1.0f);
    std::vector<std::array<int, 3>> pal(8);
    for (int i = 0; i < 8; i++)
        pal[i] = {i * 32, i * 32, i * 32};
    TestPicture ramp(8, 8, std::vector<uint8_t>(64), pal);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ramp.bytes[y * 8 + x] = static_cast<uint8_t>(x < 4 ? x + 2 : 9 - x);  // rises, then falls
    RndTexture t = flat_texture(base, 0);
    t.bump_picture = &ramp.pic;
    t.bump_angle = 0.5f;
    rnd_tex_bump_range(&t);
    rnd_tex_set_bump(&t, 2);
    RndMaterial m;
    Vec3 p = {2.5f / 8, 0.5f, 0};
    rnd_tex_apply(&p, &t, 0, &m);
    Vec3 n = {0, 0, 1};
    rnd_tex_apply_bump(&n, &t);
    EXPECT_GT(std::fabs(n.x) + std::fabs(n.y), 0.05f);
    EXPECT_NEAR(vec_length(&n), 1.0, 1e-5);

    // With the colour key, an index-0 pixel in reach aborts the bump.
    ramp.bytes[2 * 8 + 3] = 0;
    ramp.bytes[4 * 8 + 3] = 0;
    for (int y = 0; y < 8; y++)
        ramp.bytes[y * 8 + 1] = ramp.bytes[y * 8 + 3] = 0;
    t.flags |= 4;
    rnd_tex_apply(&p, &t, 0, &m);
    Vec3 n2 = {0, 0, 1};
    rnd_tex_apply_bump(&n2, &t);
    EXPECT_FLOAT_EQ(n2.x, 0.0f);
    EXPECT_FLOAT_EQ(n2.y, 0.0f);
    EXPECT_FLOAT_EQ(n2.z, 1.0f);
}

// A 64 x 32 picture fitted to the screen of a 64 x 32 render of a scene
// without bodies: column x of line y (from 1) shows pixel (x, y mod 32).
// With interpolation a picture of width 2 samples only columns 0 and 1.
TEST(RndTexMap, BackgroundPictureFittedToTheScreen)
{
    kit::reset();
    const int W = 64, H = 32;
    std::vector<uint8_t> r(W * H), g(W * H), b(W * H, 7);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            r[y * W + x] = static_cast<uint8_t>(x * 4), g[y * W + x] = static_cast<uint8_t>(y * 8);
    RndTexPicture pic;
    memset(&pic, 0, sizeof pic);
    pic.kind = RND_TEXPIC_TRUECOLOUR;
    pic.bytes = r.data(), pic.green = g.data(), pic.blue = b.data();
    pic.width = W, pic.height = H;
    pic.min_height = -1.0f;
    rnd_tex_attach_accessors(&pic);
    ASSERT_TRUE(rnd_textures_reserve(1));
    rnd_scene.texture_count = 1;
    rnd_scene.textures[1] = flat_texture(1, 256);
    rnd_scene.textures[1].colour_picture = &pic;
    rnd_scene.background_material = -1;
    rnd_scene.background[0] = 0.5f;
    kit::camera_y({0, -5, 0}, 2, 1, 0.5f);
    kit::Picture out;
    ASSERT_TRUE(kit::render(W, H, &out));
    for (int y = 1; y <= H; y++)
        for (int x = 0; x < W; x++) {
            ASSERT_EQ(out.at(x, y - 1, 0), x * 4) << x << "," << y;
            ASSERT_EQ(out.at(x, y - 1, 1), (y % H) * 8) << x << "," << y;
        }
    // A secondary ray sees the plain colour.
    float colour[3];
    Vec3 d = {0, 1, 0};
    rnd_background_along(&d, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);

    RndTexture t = flat_texture(1, 256 | 16);
    pic.width = 2;
    int px, py;
    float fx, fy;
    for (float u : {0.0f, 0.3f, 0.7f, 0.999f, 1.0f}) {
        rnd_tex_pixel_coords(&t, &pic, u, 0.5f, &px, &py, &fx, &fy);
        EXPECT_EQ(px, 0) << u;  // W' = 1: column 0, column 1 only as the neighbour
    }
    rnd_scene.background_material = 0;
    rnd_scene.texture_count = 0;
}
