// Lines, polylines and the many-line calls. Point lists of up to 5000
// points go through a program-wide buffer, longer ones through a buffer of
// their own for the call; several polylines go out in one PolyPolyline
// call on Windows NT and one Polyline call each elsewhere.
#include <new>
#include <unordered_map>
#include <vector>

#include "tovak/tdraw_dc.h"
#include "tovak/twin_init.h"

namespace {

constexpr int k_point_buffer = 5000;
constexpr int k_count_buffer = 3000;

POINT g_points[k_point_buffer];
DWORD g_counts[k_count_buffer];

// The pen position of each window between calls.
std::unordered_map<const TwinWindow*, POINT>& positions()
{
    static std::unordered_map<const TwinWindow*, POINT> p;
    return p;
}

// Keeps the pen position of a window. Without memory for a first entry the
// position is not kept, and the next line_to starts at the window's origin.
void set_position(const TwinWindow* window, POINT at)
{
    try {
        positions()[window] = at;
    } catch (const std::bad_alloc&) {
    }
}

POINT position_of(const TwinWindow* window)
{
    const auto it = positions().find(window);
    return it != positions().end() ? it->second : POINT{0, 0};
}

// A work buffer of n entries: the shared one of the module when n fits it,
// else one of its own.
template <typename T, int N, T (&shared)[N]>
struct WorkBuffer {
    std::vector<T> own;
    T* p = nullptr;
    bool get(int n)
    {
        if (n <= N) {
            p = shared;
            return true;
        }
        try {
            own.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            return false;
        }
        p = own.data();
        return true;
    }
};
using PointBuffer = WorkBuffer<POINT, k_point_buffer, g_points>;
using CountBuffer = WorkBuffer<DWORD, k_count_buffer, g_counts>;

void out_polylines(HDC dc, const POINT* pts, const DWORD* counts, int polylines)
{
    if (twin_lib.is_nt) {
        PolyPolyline(dc, pts, counts, static_cast<DWORD>(polylines));
        return;
    }
    size_t at = 0;
    for (int i = 0; i < polylines; ++i) {
        Polyline(dc, pts + at, static_cast<int>(counts[i]));
        at += counts[i];
    }
}

}  // namespace

void tdraw_move_to(TwinWindow* window, int x, int y)
{
    if (window && window->data && window->open)
        set_position(window, POINT{x, y});
}

void tdraw_line_to(TwinWindow* window, int x, int y)
{
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    POINT from = position_of(window);
    MoveToEx(c.dc, from.x, from.y, nullptr);
    LineTo(c.dc, x, y);
    set_position(window, POINT{x, y});
    tdraw_end(&c);
}

void tdraw_line(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    MoveToEx(c.dc, x0, y0, nullptr);
    LineTo(c.dc, x1, y1);
    set_position(window, POINT{x1, y1});
    tdraw_end(&c);
}

void tdraw_polyline(TwinWindow* window, int n, const int32_t* x, const int32_t* y)
{
    if (n < 2 || !x || !y)
        return;
    PointBuffer buf;
    TdrawContext c;
    if (!buf.get(n) || !tdraw_begin(window, &c))
        return;
    for (int i = 0; i < n; ++i)
        buf.p[i] = POINT{x[i], y[i]};
    Polyline(c.dc, buf.p, n);
    tdraw_end(&c);
}

namespace {

// n segments from point pairs given by a function.
template <typename Ends>
void segments(TwinWindow* window, int n, Ends ends)
{
    if (n <= 0 || n > (1 << 28))
        return;
    PointBuffer pts;
    CountBuffer counts;
    if (!pts.get(2 * n) || !counts.get(n))
        return;
    for (int i = 0; i < n; ++i) {
        ends(i, &pts.p[2 * i], &pts.p[2 * i + 1]);
        counts.p[i] = 2;
    }
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    out_polylines(c.dc, pts.p, counts.p, n);
    tdraw_end(&c);
}

}  // namespace

void tdraw_segments(TwinWindow* window, int n, const int32_t* x0, const int32_t* y0, const int32_t* x1,
                    const int32_t* y1)
{
    if (!x0 || !y0 || !x1 || !y1)
        return;
    segments(window, n, [&](int i, POINT* a, POINT* b) {
        *a = POINT{x0[i], y0[i]};
        *b = POINT{x1[i], y1[i]};
    });
}

void tdraw_segments_indexed(TwinWindow* window, int n, const int32_t* from, const int32_t* to, const int32_t* x,
                            const int32_t* y)
{
    if (!from || !to || !x || !y)
        return;
    segments(window, n, [&](int i, POINT* a, POINT* b) {
        *a = POINT{x[from[i]], y[from[i]]};
        *b = POINT{x[to[i]], y[to[i]]};
    });
}

void tdraw_polylines(TwinWindow* window, int count, int total, const int32_t* counts, const int32_t* x,
                     const int32_t* y)
{
    if (count <= 0 || total <= 0 || !counts || !x || !y)
        return;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        if (counts[i] < 2)
            return;
        sum += counts[i];
        if (sum > total)
            return;
    }
    PointBuffer pts;
    CountBuffer cnt;
    if (!pts.get(sum) || !cnt.get(count))
        return;
    for (int i = 0; i < sum; ++i)
        pts.p[i] = POINT{x[i], y[i]};
    for (int i = 0; i < count; ++i)
        cnt.p[i] = static_cast<DWORD>(counts[i]);
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    out_polylines(c.dc, pts.p, cnt.p, count);
    tdraw_end(&c);
}

// Each triangle a, b, c is the closed sequence a, b, c, a. When a triangle's
// first index is one of the indices of the triangle before, its four points
// continue the previous polyline (the joining line runs along an edge
// already drawn); otherwise a new polyline starts.
void tdraw_triangles_indexed(TwinWindow* window, int n, const int32_t* triples, const int32_t* x, const int32_t* y)
{
    if (n <= 0 || n > (1 << 26) || !triples || !x || !y)
        return;
    PointBuffer pts;
    CountBuffer cnt;
    if (!pts.get(4 * n) || !cnt.get(n))
        return;
    int np = 0, polylines = 0;
    for (int t = 0; t < n; ++t) {
        const int32_t* tri = triples + 3 * t;
        const int32_t* prev = t > 0 ? tri - 3 : nullptr;
        bool joins = prev && (tri[0] == prev[0] || tri[0] == prev[1] || tri[0] == prev[2]);
        if (!joins)
            cnt.p[polylines++] = 0;
        for (int k : {0, 1, 2, 0})
            pts.p[np++] = POINT{x[tri[k]], y[tri[k]]};
        cnt.p[polylines - 1] += 4;
    }
    TdrawContext c;
    if (!tdraw_begin(window, &c))
        return;
    out_polylines(c.dc, pts.p, cnt.p, polylines);
    tdraw_end(&c);
}
