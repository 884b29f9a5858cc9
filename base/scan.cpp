// Polygon scan conversion with a sorted edge table.
//
// y grows upwards: scanning runs from the highest scanline down, and each
// edge's x moves by its step once per scanline.
#include "base/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace {

struct EdgeRecord {
    int top;        // top scanline
    float x;        // x at the current scanline
    int remaining;  // scanlines still to cover; 0 = finished
    float step;     // subtracted from x per scanline going down
};

struct ScanContext {
    int x_min, y_min, x_max, y_max;
    ScanSpanFn span;
    ScanAcceptFn accept;
    ScanStopFn stop;
};

ScanContext context = {0, 0, 0, 0, nullptr, nullptr, nullptr};

// Truncation towards zero; the table only holds values inside the
// coordinate limit, the clamp keeps the conversion defined regardless.
int scan_to_int(float x)
{
    if (!(x > -2.0e9f))
        return -2000000000;
    if (x > 2.0e9f)
        return 2000000000;
    return static_cast<int>(x);
}

// The y of the next vertex after i (wrapping) whose y differs from y_i.
int scan_next_distinct_y(const int* ys, int base, int n, int i)
{
    int yi = ys[base + i];
    for (int k = 1; k < n; k++) {
        int y = ys[base + (i + k) % n];
        if (y != yi)
            return y;
    }
    return yi;
}

// Inserts so that the table stays sorted by descending top; a new record
// goes behind those with an equal or higher top.
void insert_edge(EdgeRecord* table, int& used, const EdgeRecord& edge)
{
    int at = used;
    while (at > 0 && table[at - 1].top < edge.top) {
        table[at] = table[at - 1];
        at--;
    }
    table[at] = edge;
    used++;
}

// Enters the edges of one polygon; horizontal edges are reported at once.
void build_edges(EdgeRecord* table, int& used, int base, int n, const int* xs, const int* ys, ScanSpanFn span)
{
    for (int i = 0; i < n; i++) {
        int prev = i == 0 ? n - 1 : i - 1;
        int xi = xs[base + i], yi = ys[base + i];
        int xp = xs[base + prev], yp = ys[base + prev];
        if (yi == yp) {
            span(std::min(xp, xi), std::max(xp, xi), yi);
            continue;
        }
        double d = static_cast<double>(xi - xp) / (yi - yp);
        int y_next = scan_next_distinct_y(ys, base, n, i);

        // A vertex the outline passes through monotonically belongs to one
        // edge only: this edge is shortened by one scanline there.
        double xi2 = xi;
        int yi2 = yi;
        if (yp < yi && yi < y_next) {
            yi2 = yi - 1;
            xi2 = xi - d;
        } else if (yp > yi && yi > y_next) {
            yi2 = yi + 1;
            xi2 = xi + d;
        }
        EdgeRecord edge;
        edge.top = std::max(yp, yi2);
        edge.x = static_cast<float>(yi2 >= yp ? xi2 : xp);
        edge.remaining = std::abs(yi2 - yp) + 1;
        edge.step = static_cast<float>(d);
        insert_edge(table, used, edge);
    }
}

// Walks the scanlines from the top of the first record down to `lowest`.
void scan_edges(EdgeRecord* table, int used, int lowest, ScanSpanFn span)
{
    if (used == 0)
        return;
    int first = 0, last = -1;
    for (int y = table[0].top; y >= lowest; y--) {
        // Grow the active range, drop finished records at its front.
        while (last + 1 < used && table[last + 1].top >= y)
            last++;
        while (first <= last && table[first].remaining == 0)
            first++;

        // Insertion by x; finished records sink behind the live ones.
        int live = 0;
        for (int i = first; i <= last; i++) {
            if (table[i].remaining <= 0)
                continue;
            live++;
            for (int j = i; j > first && (table[j - 1].remaining <= 0 || table[j].x < table[j - 1].x); j--)
                std::swap(table[j], table[j - 1]);
        }

        // Spans between pairs of live records.
        for (int k = 0; k + 1 < live; k += 2)
            span(scan_to_int(table[first + k].x), scan_to_int(table[first + k + 1].x), y);

        // Step every live record down one scanline.
        for (int i = first; i <= last; i++) {
            if (table[i].remaining > 0) {
                table[i].remaining--;
                table[i].x -= table[i].step;
            }
        }
    }
}

}  // namespace

int scan_fill_polygons(int polygons, const int* start, const int* count, const int* xs, const int* ys, ScanSpanFn span)
{
    if (polygons < 0 || !span || (polygons > 0 && (!start || !count)))
        return 0;

    // Check counts and coordinates; find the bounding box.
    int64_t total = 0;
    int x_lo = SCAN_COORD_LIMIT, x_hi = -SCAN_COORD_LIMIT;
    int y_lo = SCAN_COORD_LIMIT, y_hi = -SCAN_COORD_LIMIT;
    for (int p = 0; p < polygons; p++) {
        if (count[p] < 0 || start[p] < 0 || (count[p] > 0 && (!xs || !ys)))
            return 0;
        total += count[p];
        if (total > INT32_MAX - 5)
            return 0;
        for (int64_t i = start[p]; i < static_cast<int64_t>(start[p]) + count[p]; i++) {
            if (std::abs(static_cast<int64_t>(xs[i])) > SCAN_COORD_LIMIT ||
                std::abs(static_cast<int64_t>(ys[i])) > SCAN_COORD_LIMIT)
                return 0;
            x_lo = std::min(x_lo, xs[i]);
            x_hi = std::max(x_hi, xs[i]);
            y_lo = std::min(y_lo, ys[i]);
            y_hi = std::max(y_hi, ys[i]);
        }
    }
    if (total == 0 || x_lo == x_hi || y_lo == y_hi)
        return 1;

    // Room for every vertex's edge plus 5; small tables live on the stack.
    EdgeRecord small_table[SCAN_SMALL_VERTICES + 5];
    std::unique_ptr<EdgeRecord[]> big_table;
    EdgeRecord* table = small_table;
    if (total > SCAN_SMALL_VERTICES) {
        big_table.reset(new (std::nothrow) EdgeRecord[static_cast<size_t>(total) + 5]);
        if (!big_table)
            return 0;
        table = big_table.get();
    }

    int used = 0;
    for (int p = 0; p < polygons; p++)
        build_edges(table, used, start[p], count[p], xs, ys, span);
    scan_edges(table, used, y_lo, span);
    return 1;
}

int scan_set_context(int x_min, int y_min, int x_max, int y_max, ScanSpanFn span, ScanAcceptFn accept, ScanStopFn stop)
{
    context = {x_min, y_min, x_max, y_max, span, accept, stop};
    return 1;
}

int scan_fill_triangles(int n, const int* triples, const int* xs, const int* ys)
{
    if (n < 0 || (n > 0 && (!triples || !xs || !ys)))
        return 0;
    static const int start[1] = {0};
    static const int count[1] = {3};
    // A triangle that cannot be filled (negative index, coordinates beyond
    // the limit) is skipped; the others are still drawn, and the result
    // tells that one was missing.
    int result = 1;
    for (int t = 0; t < n; t++) {
        if (context.accept && !context.accept(t))
            continue;
        int tx[3], ty[3];
        bool usable = true;
        for (int k = 0; k < 3 && usable; k++) {
            int index = triples[3 * t + k];
            usable = index >= 0;
            if (usable) {
                tx[k] = xs[index];
                ty[k] = ys[index];
            }
        }
        if (!usable || !scan_fill_polygons(1, start, count, tx, ty, scan_clip_span)) {
            result = 0;
            continue;
        }
        if (context.stop && context.stop())
            break;
    }
    return result;
}

void scan_clip_span(int x1, int x2, int y)
{
    if (x2 < x1 || !context.span)
        return;
    x1 = std::clamp(x1, context.x_min, std::max(context.x_min, context.x_max));
    x2 = std::clamp(x2, context.x_min, std::max(context.x_min, context.x_max));
    if (x1 >= context.x_max || x2 <= context.x_min)
        return;
    if (y <= context.y_min || y >= context.y_max)
        return;
    context.span(x1, x2, y);
}

void scan_nop(int, int, int) {}
