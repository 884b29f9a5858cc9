// 3D text from the vector fonts the build makes: the font file read by an
// independent reader (header, glyph set, closed outward glyphs, the "l"),
// the layout of lines, blanks and damaged fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/geometry/tools_fixture.h"
#include "geometry/text3d.h"

namespace {

const std::string kSans = std::string(QVL3_FONT_DIR) + "/sans.alp";

std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t be(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int k = 0; k < bytes; k++)
        v = (v << 8) | b.at(at + size_t(k));
    return v;
}
float bef(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t u = be(b, at, 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class Text3dTest : public BodyToolTest {
protected:
    void SetUp() override
    {
        BodyToolTest::SetUp();
        font = slurp(kSans);
        if (font.empty())
            GTEST_SKIP() << "no vector font built";
    }
    std::vector<uint8_t> font;
};

// Reads a glyph without the code under test: volume, area vector sum.
struct GlyphFacts {
    int n = 0, m = 0;
    double volume = 0, sum[3] = {0, 0, 0};
    int unmatched = 0;     // directed edges without their reverse: not closed
    int folded_front = 0;  // front-cap triangles turned the wrong way
};
GlyphFacts read_glyph(const std::vector<uint8_t>& f, int code)
{
    GlyphFacts g;
    size_t at = be(f, 1284 + 4 * size_t(code), 4);
    g.n = int(be(f, at + 4, 2));
    g.m = int(be(f, at + 6, 2));
    auto coord = [&](int axis, int k) { return double(bef(f, at + 24 + 4 * size_t(axis * (g.n + 1) + k))); };
    size_t faces = at + 24 + 12 * size_t(g.n + 1);
    std::map<std::pair<int, int>, int> edges;
    for (int k = 1; k <= g.m; k++) {
        int p[3];
        for (int j = 0; j < 3; j++)
            p[j] = int(be(f, faces + 8 * size_t(k) + 2 + 2 * size_t(j), 2));
        for (int j = 0; j < 3; j++)
            edges[{p[j], p[(j + 1) % 3]}]++;
        if (coord(1, p[0]) == 0 && coord(1, p[1]) == 0 && coord(1, p[2]) == 0) {
            double area = (coord(0, p[1]) - coord(0, p[0])) * (coord(2, p[2]) - coord(2, p[0])) -
                          (coord(2, p[1]) - coord(2, p[0])) * (coord(0, p[2]) - coord(0, p[0]));
            g.folded_front += area < -1e-9;
        }
        double a[3], b[3], c[3];
        for (int ax = 0; ax < 3; ax++) {
            a[ax] = coord(ax, p[0]);
            b[ax] = coord(ax, p[1]);
            c[ax] = coord(ax, p[2]);
        }
        g.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0])) /
                    6;
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        g.sum[0] += (u[1] * v[2] - u[2] * v[1]) / 2;
        g.sum[1] += (u[2] * v[0] - u[0] * v[2]) / 2;
        g.sum[2] += (u[0] * v[1] - u[1] * v[0]) / 2;
    }
    for (const auto& [e, count] : edges) {
        auto back = edges.find({e.second, e.first});
        g.unmatched += back == edges.end() || back->second != count;
    }
    return g;
}

TEST_F(Text3dTest, FontFileHasHeaderGlyphSetAndClosedOutwardGlyphs)
{
    ASSERT_GT(font.size(), 3332u);
    EXPECT_EQ(be(font, 1284 + 4 * 33, 4) >= 3332u, true);
    EXPECT_EQ(font[4 + ' '], 0);
    EXPECT_EQ(font[4 + 160], 0);
    std::string codes;
    for (char c = 'A'; c <= 'Z'; c++)
        codes += c;
    for (char c = 'a'; c <= 'z'; c++)
        codes += c;
    for (char c = '0'; c <= '9'; c++)
        codes += c;
    codes += "&%@\xe4\xf6\xfc\xdf";  // holes, nested holes, Latin-1 letters
    for (unsigned char c : codes)
        EXPECT_NE(font[4 + c], 0) << c;
    // Every glyph of both fonts is closed, outward and has no folded cap.
    for (const char* name : {"sans.alp", "serif.alp"}) {
        const std::vector<uint8_t> f = slurp(std::string(QVL3_FONT_DIR) + "/" + name);
        ASSERT_GT(f.size(), 3332u) << name;
        int glyphs = 0;
        for (int c = 0; c < 256; c++) {
            if (!f[4 + size_t(c)])
                continue;
            glyphs++;
            GlyphFacts g = read_glyph(f, c);
            EXPECT_GT(g.volume, 0) << name << " " << c;
            EXPECT_EQ(g.unmatched, 0) << name << " " << c;
            EXPECT_EQ(g.folded_front, 0) << name << " " << c;
            for (double s : g.sum)
                EXPECT_NEAR(s, 0, 1e-5) << name << " " << c;
        }
        EXPECT_GT(glyphs, 180) << name;
    }
    // "l" is a bar of 4 outline points: its volume is the bar's area times
    // the depth 0.2.
    GlyphFacts l = read_glyph(font, 'l');
    EXPECT_EQ(l.n, 8);
    EXPECT_EQ(l.m, 12);
    size_t at = be(font, 1284 + 4 * 'l', 4);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (int k = 1; k <= 8; k++) {
        float x = bef(font, at + 24 + 4 * size_t(k)), z = bef(font, at + 24 + 4 * size_t(2 * 9 + k));
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
    }
    EXPECT_NEAR(l.volume, double(x1 - x0) * (z1 - z0) * 0.2, 1e-6);
    EXPECT_NEAR((x1 - x0) * 2048, 184, 0.01);  // the bar's width in font units
}

TEST_F(Text3dTest, LinesGroupsAndPlacement)
{
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_NE(text3d_build(kSans.c_str(), "HIL\nL\n", body), 0);
    char name[64] = {};
    obj_get_name(OBJ(body), name);
    EXPECT_STREQ(name, "HIL");
    int count = 0;
    RangeList* r = nullptr;
    ASSERT_EQ(drei_find_point_group_data(body, "HIL", &count, &r), 1);
    EXPECT_EQ(count, 76);
    ASSERT_EQ(drei_find_point_group_data(body, "L", &count, &r), 1);
    EXPECT_EQ(count, 20);
    ASSERT_EQ(geo_get_point_count(body), 44 + 12);
    Vec3 mn{1e9, 1e9, 1e9}, mx{-1e9, -1e9, -1e9};
    for (int i = 0; i < 44; i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
    EXPECT_NEAR(mn.x, 0.0981, 1e-4);
    EXPECT_NEAR(mx.x, 1.5986, 1e-4);
    EXPECT_NEAR(mn.z, 0, 1e-6);
    EXPECT_NEAR(mx.z, 0.7290, 1e-4);
    EXPECT_NEAR(mn.y, 0, 1e-6);
    EXPECT_NEAR(mx.y, 0.2, 1e-6);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 44; i < 56; i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        lo = std::min(lo, p.z);
        hi = std::max(hi, p.z);
    }
    EXPECT_NEAR(lo, -1.4580, 1e-4);
    EXPECT_NEAR(hi, -0.7290, 1e-4);
    Measure m = measure(body);
    EXPECT_GT(m.volume, 0);
    for (double s : m.sum)
        EXPECT_NEAR(s, 0, 1e-5);
}

TEST_F(Text3dTest, BlankTakesTheWidthOfTheFirstCachedGlyph)
{
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    ASSERT_NE(text3d_build(kSans.c_str(), "H L", body), 0);
    float lx = 1e9f;
    for (int i = 24; i < geo_get_point_count(body); i++) {
        Vec3 p;
        geo_get_point(body, i, &p);
        lx = std::min(lx, p.x);
    }
    EXPECT_NEAR(lx, 1.6021, 1e-4);
}

TEST_F(Text3dTest, DamagedFontsDoNotCrash)
{
    const std::string path = ::testing::TempDir() + "damaged.alp";
    struct Damage {
        size_t at;
        uint8_t value;
    };
    const size_t h = be(font, 1284 + 4 * 'H', 4);
    const Damage cases[] = {
        {1284 + 4 * 'H', 0x7F},                  // offset of "H" far beyond the file
        {h + 4, 0x7F},                           // N far too large
        {h + 6, 0x7F},                           // M far too large
        {h + 24 + 12 * (24 + 1) + 8 + 3, 0xFF},  // a face's point number out of range
    };
    for (const Damage& d : cases) {
        std::vector<uint8_t> bad = font;
        bad[d.at] = d.value;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), long(bad.size()));
        GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
        // "H" is missing now; "I" still builds.
        EXPECT_NE(text3d_build(path.c_str(), "HI", body), 0);
        EXPECT_EQ(geo_get_point_count(body), 8);
        obj_delete(OBJ(body));
    }
    // A number that is no finite coordinate or size makes "H" missing too;
    // no point of the body is left infinite or not a number.
    const size_t n = be(font, h + 4, 2);
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } numbers[] = {
        {"x of point 1 not a number", h + 24 + 4, 0x7FC00000u},
        {"y of point 2 infinite", h + 24 + 4 * (n + 1 + 2), 0x7F800000u},
        {"z of point 3 minus infinite", h + 24 + 4 * (2 * (n + 1) + 3), 0xFF800000u},
        {"advance not a number", h + 16, 0x7FC00000u},
        {"height infinite", h + 20, 0x7F800000u},
        {"x of point 1 too large to scale", h + 24 + 4, 0x7E967699u},  // 1e38
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = font;
        for (int k = 0; k < 4; k++)
            bad[c.at + size_t(k)] = uint8_t(c.value >> (24 - 8 * k));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), long(bad.size()));
        GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
        EXPECT_NE(text3d_build(path.c_str(), "HI", body), 0);
        EXPECT_EQ(geo_get_point_count(body), 8);
        for (int i = 0; i < geo_get_point_count(body); i++) {
            Vec3 p;
            geo_get_point(body, i, &p);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
        obj_delete(OBJ(body));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), 100);
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(text3d_build(path.c_str(), "HI", body), 0);
    std::remove(path.c_str());
}

// Lines that come one at a time: each is built before the next is asked
// for, and a line that cannot be built (no glyph in it) ends the text
// without asking further; without lines nothing is built.
TEST_F(Text3dTest, LineSourceIsAskedUntilALineFails)
{
    struct Source {
        std::vector<std::string> lines;
        size_t asked = 0;
    };
    auto next = [](void* context) -> const char* {
        auto* s = static_cast<Source*>(context);
        const size_t i = s->asked++;
        return i < s->lines.size() ? s->lines[i].c_str() : nullptr;
    };
    struct Case {
        std::vector<std::string> lines;
        int built;
        size_t asked;
        int triangles;
    };
    const Case cases[] = {
        {{"HIL", "L"}, 1, 3, 76 + 20},         // to the end of the lines
        {{"HIL", "L", ""}, 1, 3, 76 + 20},     // an empty line ends them
        {{"L", "\x01\x02", "HIL"}, 0, 2, 20},  // a line without glyphs ends them
        {{}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        Source source{c.lines};
        const Text3dLines lines{next, &source};
        GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
        EXPECT_EQ(text3d_build_lines(kSans.c_str(), &lines, body) != 0, c.built != 0);
        EXPECT_EQ(source.asked, c.asked);
        EXPECT_EQ(drei_get_triangle_count(body), c.triangles);
        obj_delete(OBJ(body));
    }
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    EXPECT_EQ(text3d_build_lines(kSans.c_str(), nullptr, body), 0);
    EXPECT_EQ(text3d_build(kSans.c_str(), nullptr, body), 0);
}

}  // namespace
