// TPICOP: the flare shapes, the star outline, the blur kernels and the row
// loop with supersampled painting and depth-of-field blur, on pictures held
// in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "renderer/output/tpicop.h"

namespace {

// A picture in memory: the source, the destination and the depth map.
struct Mem {
    int width = 0, height = 0;
    std::vector<uint8_t> src[3];
    std::vector<uint8_t> dst[3];
    std::vector<float> depth;  // height x width
    int src_row = 0, dpt_row = 0;
    bool depth_there = true;
    bool dst_opened = false, dst_closed = false;
} mem;

int src_open(int* w, int* h)
{
    *w = mem.width, *h = mem.height;
    mem.src_row = 0;
    return 1;
}
int src_read(uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (mem.src_row >= mem.height)
        return 0;
    uint8_t* rows[3] = {r, g, b};
    for (int c = 0; c < 3; c++)
        memcpy(rows[c], &mem.src[c][static_cast<size_t>(mem.src_row) * mem.width], static_cast<size_t>(mem.width));
    mem.src_row++;
    return 1;
}
int src_close() { return 1; }
int dst_open()
{
    for (auto& d : mem.dst)
        d.clear();
    mem.dst_opened = true;
    return 1;
}
int dst_write(const uint8_t* r, const uint8_t* g, const uint8_t* b)
{
    const uint8_t* rows[3] = {r, g, b};
    for (int c = 0; c < 3; c++)
        mem.dst[c].insert(mem.dst[c].end(), rows[c], rows[c] + mem.width);
    return 1;
}
int dst_close()
{
    mem.dst_closed = true;
    return 1;
}
int dpt_open(int* h, int* w)
{
    if (!mem.depth_there)
        return 0;
    *h = mem.height, *w = mem.width;
    mem.dpt_row = 0;
    return 1;
}
int dpt_read(float* d)
{
    if (mem.dpt_row >= mem.height)
        return 0;
    memcpy(d, &mem.depth[static_cast<size_t>(mem.dpt_row) * mem.width], sizeof(float) * mem.width);
    mem.dpt_row++;
    return 1;
}
int dpt_close() { return 1; }

const TpCallbacks kMem = {src_open, src_read, src_close, dst_open, dst_write, dst_close, dpt_open, dpt_read, dpt_close};

const float kWhite[3] = {1, 1, 1};

class RndTpicop : public ::testing::Test {
protected:
    void SetUp() override { list_pool_init(); }
    void TearDown() override { rnd_tpicop_cleanup(); }
    // A grey picture of the size, the depth everywhere d.
    void picture(int w, int h, uint8_t grey = 0, float d = 10.0f)
    {
        mem = Mem{};
        mem.width = w, mem.height = h;
        for (auto& s : mem.src)
            s.assign(static_cast<size_t>(w) * h, grey);
        mem.depth.assign(static_cast<size_t>(w) * h, d);
    }
    int out(int x, int y, int c = 0) const { return mem.dst[c][static_cast<size_t>(y) * mem.width + x]; }
    // Runs the row protocol of the shapes over rows 0..rows-1 of width w.
    std::vector<std::vector<uint8_t>> paint_rows(int w, int rows, uint8_t grey = 0)
    {
        std::vector<std::vector<uint8_t>> red(static_cast<size_t>(rows), std::vector<uint8_t>(w, grey));
        std::vector<uint8_t> g(w), b(w);
        for (int y = 0; y < rows; y++) {
            rnd_tpicop_shapes_advance(y);
            EXPECT_TRUE(rnd_tpicop_shapes_activate(y));
            std::fill(g.begin(), g.end(), grey), std::fill(b.begin(), b.end(), grey);
            rnd_tpicop_shapes_paint(w, red[y].data(), g.data(), b.data());
        }
        return red;
    }
    static int lit(const std::vector<std::vector<uint8_t>>& rows)
    {
        int n = 0;
        for (const auto& r : rows)
            for (uint8_t v : r)
                n += v != 0;
        return n;
    }
};

}  // namespace

// Spans shrink by one pixel on each side: a disc of radius 0.5 paints
// nothing, a larger one a round patch.
TEST_F(RndTpicop, DiscSpansShrinkByAPixel)
{
    ASSERT_TRUE(TPICOP_init(1, &kMem));
    ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_disc_new(10, 10, 0.5f, TP_HARD, kWhite, 1, 1)));
    EXPECT_EQ(lit(paint_rows(20, 20)), 0);

    ASSERT_TRUE(TPICOP_init(1, &kMem));
    ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_disc_new(10, 10, 4.0f, TP_HARD, kWhite, 1, 1)));
    auto rows = paint_rows(20, 20);
    EXPECT_EQ(rows[10][10], 255);
    EXPECT_EQ(rows[10][7], 255);
    EXPECT_EQ(rows[10][6], 0);  // the span 6..14 loses its ends
    EXPECT_EQ(rows[10][13], 255);
    EXPECT_EQ(rows[10][14], 0);
    EXPECT_EQ(rows[6][10], 0);
    EXPECT_EQ(rows[14][10], 0);
}

// Painting adds light and saturates; it never darkens a pixel.
TEST_F(RndTpicop, PaintingSaturatesAndNeverDarkens)
{
    const struct {
        uint8_t grey;
        float strength;
        float colour;
        int expect;
    } cases[] = {
        {0, 1.0f, 1.0f, 255},   {200, 3.0f, 1.0f, 255}, {100, 0.2f, 1.0f, 151}, {100, -1.0f, 1.0f, 100},
        {255, 0.0f, 1.0f, 255}, {37, 0.5f, 0.0f, 37},   {1, 0.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grey);
        ASSERT_TRUE(TPICOP_init(1, &kMem));
        const float colour[3] = {c.colour, c.colour, c.colour};
        ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_disc_new(10, 10, 5, TP_HARD, colour, c.strength, 0)));
        auto rows = paint_rows(20, 20, c.grey);
        EXPECT_EQ(rows[10][10], c.expect);
        EXPECT_EQ(rows[0][0], c.grey);
    }
}

// Soft discs fall off from strength 1 at the centre to strength 2 at the rim.
TEST_F(RndTpicop, SoftDiscFallsOffToItsRim)
{
    ASSERT_TRUE(TPICOP_init(1, &kMem));
    ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_disc_new(20, 20, 10, TP_SOFT, kWhite, 1.0f, 0.0f)));
    auto rows = paint_rows(40, 40);
    EXPECT_EQ(rows[20][20], 255);
    EXPECT_EQ(rows[20][25], 127);  // half way: 0.5
    EXPECT_LT(rows[20][28], rows[20][25]);
}

TEST_F(RndTpicop, RingsLeaveTheirHole)
{
    // r1 = r2: the side spans are empty, and nothing is above or below the hole.
    ASSERT_TRUE(TPICOP_init(1, &kMem));
    ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_ring_new(30, 30, 10, 10, TP_SOFT, kWhite, 1, 1)));
    EXPECT_EQ(lit(paint_rows(60, 60)), 0);

    ASSERT_TRUE(TPICOP_init(1, &kMem));
    ASSERT_TRUE(rnd_tpicop_shape_add(rnd_tpicop_ring_new(30, 30, 5, 12, TP_HARD, kWhite, 1, 1)));
    auto rows = paint_rows(60, 60);
    EXPECT_EQ(rows[30][30], 0);    // the hole
    EXPECT_EQ(rows[30][22], 255);  // left side
    EXPECT_EQ(rows[30][38], 255);  // right side
    EXPECT_EQ(rows[21][30], 255);  // above the hole
    EXPECT_EQ(rows[39][30], 255);  // below it
    EXPECT_EQ(rows[30][17], 0);    // outside
    EXPECT_EQ(rows[30][43], 0);
}

TEST_F(RndTpicop, StarOutlineFollowsTheFivePointRule)
{
    float xs[10], ys[10];
    ASSERT_EQ(rnd_flare_star_points(2, 10, 20, 1, 4, 0.5f, xs, ys), 10);
    // Ray 0 at angle 0, half width w = pi x 0.5 x 0.5 = pi / 4.
    const double w = 6.2831853 / 2 * 0.5 * 0.5, s = 6.2831853 / 2;
    const double expect[5][2] = {{4, 0}, {4, w}, {1, w}, {1, s - w}, {4, s - w}};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(xs[i], 10 + expect[i][0] * std::sin(expect[i][1]), 1e-4) << i;
        EXPECT_NEAR(ys[i], 20 + expect[i][0] * std::cos(expect[i][1]), 1e-4) << i;
    }
    EXPECT_NEAR(xs[5], 10 + 4 * std::sin(s), 1e-4);  // ray 1 starts half a turn on
    EXPECT_EQ(rnd_flare_star_points(0, 10, 20, 1, 4, 0.5f, xs, ys), 0);
}

// A soft 8-ray star is brightest along its rays and a tenth of that half
// way between them.
TEST_F(RndTpicop, SoftStarIsBrightestAlongItsRays)
{
    ASSERT_TRUE(TPICOP_init(1, &kMem));
    float xs[40], ys[40];
    int n = rnd_flare_star_points(8, 100, 100, 60, 90, 0.5f, xs, ys);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(rnd_tpicop_add_polygon(100, 100, n, xs, ys, 90, grey, 0, 1.0f, 1.0f, 0.1f, 8));
    auto rows = paint_rows(200, 200);
    // The rays point along the axes and the diagonals; at distance 40 the
    // strength is 1 on a ray (0.5 x 255) and 0.1 half way between.
    EXPECT_EQ(rows[140][100], 127);
    EXPECT_EQ(rows[100][140], 127);
    // (41, -17) from the centre lies at 22.52 degrees.
    EXPECT_EQ(rows[83][141], 12);
    const double a = 22.5 * 3.14159265 / 180;
    // Outside the outline between the rays nothing; out along a ray the tip.
    EXPECT_EQ(rows[100 - static_cast<int>(std::lround(80 * std::sin(a)))][100 + std::lround(80 * std::cos(a))], 0);
    EXPECT_GT(rows[100][185], 0);
}

TEST_F(RndTpicop, KernelsHaveAFractionalRim)
{
    int n = 0;
    int32_t* k = rnd_tpicop_kernel(2.5, &n);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(n, 5);
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 5; x++) {
            bool rx = x == 0 || x == 4, ry = y == 0 || y == 4;
            EXPECT_EQ(k[y * 5 + x], rx && ry ? 64 : (rx || ry ? 128 : 256)) << x << "," << y;
        }
    }
    free(k);
    k = rnd_tpicop_kernel(3.0, &n);
    ASSERT_EQ(n, 5);
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(k[i], 256);
    free(k);
}

// With S = 3 every row is painted on 3 sub-rows of 3 x width pixels and
// averaged back: a hard rectangle ending a third into a pixel shows as 2/3.
TEST_F(RndTpicop, RowsArePaintedSupersampled)
{
    picture(100, 3, 0);
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    // Columns 10 to 20, rows -1 to 1.5 of the picture; on the sub-rows the
    // spans run from column 31 to 59, and the sub-rows 0 to 4.
    const float xs[4] = {10, 20, 20, 10}, ys[4] = {-1, -1, 1.5f, 1.5f};
    ASSERT_TRUE(rnd_tpicop_add_polygon(15, 1, 4, xs, ys, 10, kWhite, 1, 1, 1, 0.1f, 4));
    ASSERT_TRUE(rnd_tpicop_run());
    ASSERT_EQ(mem.dst[0].size(), 300u);
    const struct {
        int x, y, value;
    } cases[] = {
        {9, 0, 0},    {10, 0, 170}, {11, 0, 255}, {19, 0, 255}, {20, 0, 0},
        {10, 1, 113}, {15, 1, 170}, {15, 2, 0},   {99, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(out(c.x, c.y), c.value) << c.x << "," << c.y;
}

// Nothing to paint and no blur: the rows pass through unchanged.
TEST_F(RndTpicop, NothingToDoCopiesThePicture)
{
    picture(7, 5);
    for (size_t i = 0; i < mem.src[0].size(); i++)
        mem.src[0][i] = static_cast<uint8_t>(i * 37), mem.src[1][i] = static_cast<uint8_t>(i * 11),
        mem.src[2][i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    ASSERT_TRUE(rnd_tpicop_run());
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(mem.dst[c], mem.src[c]);
    EXPECT_TRUE(mem.dst_closed);
}

// The blur radius from the depth: none at the focus, the largest kernel
// outside the focus band; no kernels at all for a largest radius below
// 1.05; a blur that cannot be evaluated is none.
TEST_F(RndTpicop, BlurRadiusFromDepth)
{
    picture(200, 10);
    char message[200] = "";
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    // FOCUS 10, BRENNWEITE 45: radius factor 0.03, R = 6, MAXTIEFE 40, band 30.
    ASSERT_TRUE(rnd_tpicop_dof_setup(10, 45, "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2", "0.01+(BRENNWEITE/45)*0.02",
                                     "FOCUS*(1+ (BRENNWEITE/15))", message, sizeof message))
        << message;
    EXPECT_NEAR(rnd_tpicop.max_radius, 6.0f, 1e-4);
    EXPECT_EQ(rnd_tpicop.kernel_count, 50);
    EXPECT_EQ(rnd_tpicop.window, 7);
    const struct {
        double depth;
        int index;
    } cases[] = {{10, 0}, {10.1, 0}, {25, 8}, {40, 33}, {41, 49}, {1000, 49}, {-25, 49}};
    for (const auto& c : cases)
        EXPECT_EQ(rnd_tpicop_kernel_index(rnd_tpicop_blur_radius(c.depth, 200, 10)), c.index) << c.depth;
    EXPECT_EQ(rnd_tpicop_kernel_index(std::nan("")), 0);

    // R = 34 x 0.03 = 1.02: no kernels, no blur window.
    picture(34, 10);
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    ASSERT_TRUE(rnd_tpicop_dof_setup(10, 45, "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2", "0.01+(BRENNWEITE/45)*0.02",
                                     "FOCUS*(1+ (BRENNWEITE/15))", message, sizeof message));
    EXPECT_EQ(rnd_tpicop.kernel_count, 0);
    EXPECT_EQ(rnd_tpicop.window, 1);
    EXPECT_EQ(rnd_tpicop_kernel_index(rnd_tpicop_blur_radius(100, 34, 10)), -1);

    // FOCUS 0 makes MAXTIEFE 0: the blur divides by 0 at depth 0.
    picture(200, 10);
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    ASSERT_TRUE(rnd_tpicop_dof_setup(0, 45, "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2", "0.01+(BRENNWEITE/45)*0.02",
                                     "FOCUS*(1+ (BRENNWEITE/15))", message, sizeof message));
    EXPECT_EQ(rnd_tpicop_blur_radius(0, 200, 10), 1.0);
    EXPECT_EQ(rnd_tpicop_kernel_index(rnd_tpicop_blur_radius(0, 200, 10)), 0);

    // No depth map: no blur.
    mem.depth_there = false;
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    EXPECT_FALSE(rnd_tpicop_dof_setup(10, 45, "1", "0.03", "40", message, sizeof message));
    EXPECT_STREQ(message, "Kann keine Tiefeninformationen lesen");
    EXPECT_EQ(rnd_tpicop.window, 1);
}

// A bright column blurs into its neighbours where the depth is far from
// the focus and stays sharp where it is at the focus.
TEST_F(RndTpicop, DepthOfFieldBlursOutOfFocusRows)
{
    picture(40, 12, 0, 10.0f);
    for (int y = 0; y < 12; y++) {
        mem.src[0][static_cast<size_t>(y) * 40 + 20] = 255;
        if (y >= 6)
            for (int x = 0; x < 40; x++)
                mem.depth[static_cast<size_t>(y) * 40 + x] = 500.0f;  // outside the band
    }
    char message[200] = "";
    ASSERT_TRUE(TPICOP_init(3, &kMem));
    // R = 40 x 0.1 = 4.
    ASSERT_TRUE(rnd_tpicop_dof_setup(10, 45, "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2", "0.1", "FOCUS*(1+ (BRENNWEITE/15))",
                                     message, sizeof message))
        << message;
    ASSERT_EQ(rnd_tpicop.window, 5);
    ASSERT_TRUE(rnd_tpicop_run());
    ASSERT_EQ(mem.dst[0].size(), 480u);
    for (int y = 0; y < 4; y++) {
        EXPECT_EQ(out(20, y), 255) << y;
        EXPECT_EQ(out(19, y), 0) << y;
    }
    for (int y = 8; y < 12; y++) {
        EXPECT_LT(out(20, y), 255) << y;
        EXPECT_GT(out(19, y), 0) << y;
        EXPECT_GT(out(17, y), 0) << y;
        EXPECT_EQ(out(10, y), 0) << y;
    }
    // The other channels stay black.
    for (int y = 0; y < 12; y++)
        EXPECT_EQ(out(19, y, 1), 0);
}
