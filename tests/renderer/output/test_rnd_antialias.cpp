// Adaptive antialiasing: marking, the 2 x 2 mean of levels 1 and 2, and the
// supersampled pixels of levels 3 and 4 against a luminous half plane whose
// edge lies at a chosen column.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/renderer/render_kit.h"
#include "renderer/output/antialias.h"
#include "renderer/output/frame_driver.h"
#include "renderer/rstats.h"
#include "renderer/settings.h"

namespace {

// Marks of a line pair of four pixels; every pixel has an object unless
// `background` is set.
std::vector<int> marks_of(std::vector<uint8_t> cur, std::vector<uint8_t> prev, bool background, int mark = 1)
{
    const int w = static_cast<int>(cur.size());
    std::vector<uint8_t> grey(cur.size(), 0);
    const uint8_t* c[3] = {grey.data(), cur.data(), grey.data()};  // the green channel
    const uint8_t* p[3] = {grey.data(), prev.data(), grey.data()};
    std::vector<int32_t> objects(cur.size(), background ? 0 : 1);
    std::vector<uint8_t> m(cur.size());
    rnd_aa_mark(c, p, objects.data(), objects.data(), w, 35, mark, m.data());
    return std::vector<int>(m.begin(), m.end());
}

// A luminous white half plane y = 0 left of the picture column `edge`
// (10 columns, eye at (0, -5, 0), view plane 1 x 1 at distance 2, so the
// plane's x = 2.5 (col / 10 - 0.5)); black background.
void half_plane(double edge)
{
    kit::reset();
    int white = kit::material(1, 1, 1, 0, 0, 0, 1, 1);
    float x0 = static_cast<float>(2.5 * (edge / 10 - 0.5));
    kit::tri({x0, 0, -10}, {x0, 0, 10}, {-30, 0, 0}, white);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
}

kit::Picture render_at(int level, int k)
{
    rnd_settings.antialias_level = level;
    rnd_settings.supersample = k;
    kit::Picture pic;
    EXPECT_TRUE(kit::render(10, 6, &pic));
    rnd_settings.antialias_level = 0;
    rnd_settings.supersample = 2;
    return pic;
}

}  // namespace

TEST(RndAntialias, MarkingFollowsTheThreshold)
{
    struct Case {
        std::vector<uint8_t> cur, prev;
        bool background;
        std::vector<int> marks;
    } cases[] = {
        {{100, 135, 135, 135}, {100, 135, 135, 135}, false, {0, 0, 0, 0}},  // contrast 35: not marked
        {{100, 136, 136, 136}, {100, 136, 136, 136}, false, {1, 1, 0, 0}},  // 36 marks x and x - 1
        {{100, 100, 100, 100}, {100, 100, 100, 200}, false, {0, 0, 1, 1}},  // in the previous line
        {{100, 100, 100, 200}, {100, 100, 100, 100}, false, {0, 0, 1, 1}},  // across the lines
        {{100, 100, 100, 100}, {200, 200, 200, 200}, false, {1, 1, 1, 1}},  // only from line to line
        {{100, 200, 200, 200}, {100, 200, 200, 200}, true, {1, 0, 0, 0}},   // background only: x unmarked
    };
    for (const Case& c : cases)
        EXPECT_EQ(marks_of(c.cur, c.prev, c.background), c.marks);
    EXPECT_EQ(marks_of({0, 255, 255, 255}, {0, 255, 255, 255}, false, 2), (std::vector<int>{2, 2, 0, 0}));
    uint8_t m[5] = {0, 1, 1, 0, 2};
    EXPECT_EQ(rnd_aa_run_length(m, 1, 5), 2);
    EXPECT_EQ(rnd_aa_run_length(m, 4, 5), 1);
}

// Level 0 and line 1 are the traced lines; levels 1 and 2 give the integer
// mean of the 2 x 2 block up and to the left at marked pixels and leave the
// rest; levels 3 and 4 weigh k x k sub-samples with the four pixels.
TEST(RndAntialias, EdgePixelsByLevel)
{
    half_plane(4.25);
    kit::Picture plain = render_at(0, 2);
    ASSERT_EQ(plain.width, 10);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 10; x++)
            ASSERT_EQ(plain.at(x, y, 1), x <= 4 ? 255 : 0) << x << "," << y;
    for (int level : {1, 2}) {
        kit::Picture pic = render_at(level, 2);
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(pic.at(x, 0, 0), plain.at(x, 0, 0)) << "line 1";
        for (int y = 1; y < 6; y++)
            for (int x = 0; x < 10; x++)
                EXPECT_EQ(pic.at(x, y, 0), x == 5 ? 127 : plain.at(x, y, 0)) << level << ": " << x << "," << y;
    }
    // k = 2: sub-samples at columns x - 1 and x - 0.5 of sub-lines y - 0.5
    // and y; (4 sub-samples + 4 pixels) / 8. k = 3 divides by 13.
    struct Case {
        double edge;
        int k;
        int pixel5;
    } cases[] = {
        {4.25, 2, (2 + 2) * 255 / 8},  // column 4 white, 4.5 black
        {4.75, 2, (4 + 2) * 255 / 8},  // both white
        {4.5, 3, (6 + 2) * 255 / 13},  // columns 4 and 4.33 white, 4.67 black
    };
    for (const Case& c : cases) {
        half_plane(c.edge);
        rnd_stats_clear();
        kit::Picture pic = render_at(3, c.k);
        for (int y = 1; y < 6; y++) {
            EXPECT_EQ(pic.at(5, y, 2), c.pixel5) << c.edge << " k " << c.k << " line " << y + 1;
            EXPECT_EQ(pic.at(4, y, 2), 255);
            EXPECT_EQ(pic.at(6, y, 2), 0);
        }
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(pic.at(x, 0, 2), x <= 4 ? 255 : 0);
        EXPECT_EQ(rnd_stats.aa_marked, 5u * 2);
        EXPECT_EQ(rnd_stats.aa_rays, 5u * 2 * c.k * c.k);
    }
}
