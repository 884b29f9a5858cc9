// Polygon and triangle scan conversion.
#include "base/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

struct Span {
    int x1, x2, y;
    bool operator==(const Span&) const = default;
};
void PrintTo(const Span& s, std::ostream* os) { *os << "(" << s.x1 << "," << s.x2 << "," << s.y << ")"; }

std::vector<Span> spans;
void collect(int x1, int x2, int y) { spans.push_back({x1, x2, y}); }

// Fills one polygon given as x, y pairs.
int fill(const std::vector<int>& xs, const std::vector<int>& ys)
{
    int start = 0, count = static_cast<int>(xs.size());
    return scan_fill_polygons(1, &start, &count, xs.data(), ys.data(), collect);
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spans.clear();
        scan_set_context(0, 0, 0, 0, nullptr, nullptr, nullptr);
    }
};

TEST_F(ScanTest, TriangleGivesBottomEdgeThenOneSpanPerScanline)
{
    ASSERT_EQ(fill({0, 10, 0}, {0, 0, 10}), 1);
    std::vector<Span> expected = {{0, 10, 0}};  // the horizontal edge, at once
    for (int y = 10; y >= 0; y--)
        expected.push_back({0, 10 - y, y});
    EXPECT_EQ(spans, expected);
}

TEST_F(ScanTest, DegenerateBoundingBoxReportsNothing)
{
    EXPECT_EQ(fill({0, 5, 9}, {3, 3, 3}), 1);  // all on one scanline
    EXPECT_EQ(fill({4, 4, 4}, {0, 5, 9}), 1);  // all on one column
    EXPECT_EQ(fill({}, {}), 1);
    EXPECT_TRUE(spans.empty());
}

TEST_F(ScanTest, MonotonicVertexBelongsToOneEdgeOnly)
{
    // The right side passes (12,4) going up: each scanline still has exactly
    // one span, and the vertex row reaches the vertex.
    ASSERT_EQ(fill({0, 10, 12, 10, 0}, {0, 0, 4, 8, 8}), 1);
    std::map<int, std::vector<Span>> by_row;
    for (size_t i = 2; i < spans.size(); i++)  // skip the two horizontal edges
        by_row[spans[i].y].push_back(spans[i]);
    for (int y = 0; y <= 8; y++) {
        ASSERT_EQ(by_row[y].size(), 1u) << "y = " << y;
        EXPECT_EQ(by_row[y][0].x1, 0);
    }
    EXPECT_EQ(by_row[4][0].x2, 12);
    EXPECT_EQ(by_row[3][0].x2, 11);
}

TEST_F(ScanTest, PolygonsFillTogetherByEvenOddRule)
{
    const int xs[] = {0, 20, 20, 0, 5, 15, 15, 5};
    const int ys[] = {0, 0, 20, 20, 5, 5, 15, 15};
    const int start[] = {0, 4}, count[] = {4, 4};
    ASSERT_EQ(scan_fill_polygons(2, start, count, xs, ys, collect), 1);
    std::vector<Span> row10;
    for (const Span& s : spans)
        if (s.y == 10)
            row10.push_back(s);
    EXPECT_EQ(row10, (std::vector<Span>{{0, 5, 10}, {15, 20, 10}}));
}

TEST_F(ScanTest, ManyVerticesUseAnAllocatedTable)
{
    std::vector<int> xs, ys;
    for (int i = 0; i < 40; i++) {
        xs.push_back(static_cast<int>(std::lround(100 * std::cos(i * 2 * M_PI / 40))));
        ys.push_back(static_cast<int>(std::lround(100 * std::sin(i * 2 * M_PI / 40))));
    }
    ASSERT_EQ(fill(xs, ys), 1);
    std::map<int, int> per_row;
    for (const Span& s : spans) {
        EXPECT_LE(s.x1, s.x2);
        per_row[s.y]++;
    }
    for (int y = -99; y <= 99; y++)
        EXPECT_EQ(per_row[y], 1) << "y = " << y;  // convex: one span per row

    // Small polygons whose vertices only together exceed the small table.
    std::vector<int> txs, tys, start, count;
    for (int t = 0; t < 6; t++) {
        start.push_back(static_cast<int>(txs.size()));
        count.push_back(3);
        for (int k : {0, 1, 2}) {
            txs.push_back(t * 20 + (k == 1 ? 10 : 0));
            tys.push_back(k == 2 ? 10 : 0);
        }
    }
    spans.clear();
    ASSERT_EQ(scan_fill_polygons(6, start.data(), count.data(), txs.data(), tys.data(), collect), 1);
    int at_row_5 = 0;
    for (const Span& s : spans)
        at_row_5 += s.y == 5;
    EXPECT_EQ(at_row_5, 6);
}

TEST_F(ScanTest, BadCountsAndCoordinatesAreRefused)
{
    const int xs[] = {0, 10, 0}, ys[] = {0, 0, 10};
    const int far_xs[] = {0, SCAN_COORD_LIMIT + 1, 0};
    struct Case {
        int polygons, start, count;
        const int* xs;
    } cases[] = {
        {-1, 0, 3, xs},
        {1, 0, -3, xs},
        {1, -1, 3, xs},
        {1, 0, 3, far_xs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_fill_polygons(c.polygons, &c.start, &c.count, c.xs, ys, collect), 0);
        EXPECT_TRUE(spans.empty());
    }
    // A negative count in a later polygon refuses the whole call.
    const int start[] = {0, 0}, count[] = {3, -20};
    EXPECT_EQ(scan_fill_polygons(2, start, count, xs, ys, collect), 0);
}

TEST_F(ScanTest, ClipSpan)
{
    scan_set_context(0, 0, 100, 50, collect, nullptr, nullptr);
    struct Case {
        Span in;
        std::vector<Span> out;
    } cases[] = {
        {{10, 20, 5}, {{10, 20, 5}}},
        {{-10, 200, 5}, {{0, 100, 5}}},  // clipped at both ends
        {{20, 10, 5}, {}},               // reversed
        {{10, 20, 0}, {}},               // on y min
        {{10, 20, 50}, {}},              // on y max
        {{100, 120, 5}, {}},             // starts at x max
        {{-20, 0, 5}, {}},               // ends at x min
    };
    for (const Case& c : cases) {
        spans.clear();
        scan_clip_span(c.in.x1, c.in.x2, c.in.y);
        EXPECT_EQ(spans, c.out);
    }
}

int triangles_accepted = 0;

TEST_F(ScanTest, TrianglesHonourAcceptAndStopTests)
{
    const int xs[] = {1, 11, 1, 20, 30, 20};
    const int ys[] = {1, 1, 11, 1, 1, 11};
    const int triples[] = {0, 1, 2, 3, 4, 5};

    scan_set_context(
        0, 0, 100, 100, collect, [](int) { return 0; }, nullptr);
    EXPECT_EQ(scan_fill_triangles(2, triples, xs, ys), 1);
    EXPECT_TRUE(spans.empty());

    triangles_accepted = 0;
    scan_set_context(
        0, 0, 100, 100, collect, [](int) { return ++triangles_accepted, 1; }, [] { return 1; });
    EXPECT_EQ(scan_fill_triangles(2, triples, xs, ys), 1);
    EXPECT_EQ(triangles_accepted, 1);
    ASSERT_FALSE(spans.empty());
    for (const Span& s : spans)
        EXPECT_LT(s.x2, 20);  // only the first triangle

    // Both triangles, clipped to the rectangle (y 1 lies on y min: dropped).
    spans.clear();
    scan_set_context(0, 1, 25, 100, collect, nullptr, nullptr);
    EXPECT_EQ(scan_fill_triangles(2, triples, xs, ys), 1);
    bool second = false;
    for (const Span& s : spans) {
        EXPECT_GT(s.y, 1);
        EXPECT_LE(s.x2, 25);
        second = second || s.x1 >= 20;
    }
    EXPECT_TRUE(second);

    const int bad[] = {0, -1, 2};
    EXPECT_EQ(scan_fill_triangles(1, bad, xs, ys), 0);
    EXPECT_EQ(scan_fill_triangles(-1, triples, xs, ys), 0);
}

TEST_F(ScanTest, RefusedTriangleDoesNotEndTheRun)
{
    // Triangle 1 has a vertex beyond the coordinate limit and triangle 2 a
    // negative index: both are skipped and reported by the result, the
    // triangles after them are still filled.
    const int xs[] = {1, 11, 1, 20, 30, 20, SCAN_COORD_LIMIT + 1};
    const int ys[] = {1, 1, 11, 1, 1, 11, 5};
    const int triples[] = {0, 1, 2, 0, 1, 6, 0, -1, 2, 3, 4, 5};
    scan_set_context(0, 0, 100, 100, collect, nullptr, nullptr);
    EXPECT_EQ(scan_fill_triangles(4, triples, xs, ys), 0);
    bool first = false, last = false;
    for (const Span& s : spans) {
        first = first || s.x2 <= 11;
        last = last || s.x1 >= 20;
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(last);
}

}  // namespace
