// Adaptive antialiasing over the current and previous picture lines.
#include "renderer/output/antialias.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "renderer/output/frame_driver.h"
#include "renderer/walk/prepass.h"
#include "renderer/rstats.h"
#include "renderer/shading/scanline.h"
#include "renderer/settings.h"
#include "renderer/tracer_thread.h"

// The buffers of one tracing thread (rnd_tracer->aa).
struct RndAaState {
    // The buffers keep the width and k they were sized with; m is the length of one sub-sampled
    // row, (width + 10) * k entries.
    int width = 0, k = 2, m = 0;
    std::vector<Vec3> dirs;
    std::vector<uint8_t> marks;
    std::vector<uint8_t> sub[3];
    std::vector<uint16_t> sums[3];
    std::vector<int32_t> objects;
    // Quotients looked up by colour sum when sub-samples and line pixels are blended.
    std::vector<uint16_t> divide;
    std::vector<int32_t> cands;
    std::vector<uint32_t> stamp;  // per candidate: the run that listed it
    uint32_t run_id = 0;
    std::vector<RndSpan> spans;
    Vec3 eye{}, origin{}, hspan{}, vspan{};
    int height = 1;
};

// Sizes this thread's buffers for the picture width and fixes k, so a changed supersample setting
// takes effect at the next call. The pre-pass candidates must already be there, because the stamps
// and reserves take their size from them. Returns 0 when memory runs out.
int rnd_aa_alloc(int width)
{
    const int k = rnd_settings.supersample == 3 ? 3 : 2;
    const int m = (width + 10) * k;
    try {
        if (!rnd_tracer->aa)
            rnd_tracer->aa = new RndAaState;
        RndAaState& aa = *rnd_tracer->aa;
        aa.width = width;
        aa.k = k;
        aa.m = m;
        aa.dirs.assign(static_cast<size_t>(m), Vec3{0, 0, 0});
        aa.marks.assign(static_cast<size_t>(width) + 1, 0);
        for (int c = 0; c < 3; c++) {
            aa.sub[c].assign(static_cast<size_t>(m), 0);
            aa.sums[c].assign(static_cast<size_t>(width) + 1, 0);
        }
        aa.objects.assign(static_cast<size_t>(m), 0);
        // The divisor is k * k sub-samples plus 4 line pixels: 8 for k = 2, 13 for k = 3. The
        // largest sum is 13 * 255 = 3315, so 5000 entries cover every index.
        aa.divide.resize(5000);
        for (int i = 0; i < 5000; i++)
            aa.divide[static_cast<size_t>(i)] = static_cast<uint16_t>(i / (k * k + 4));
        aa.cands.clear();
        aa.cands.reserve(rnd_prepass.cand.size());
        aa.stamp.assign(rnd_prepass.cand.size(), 0);
        aa.run_id = 0;
        aa.spans.clear();
        aa.spans.reserve(rnd_prepass.cand.size() + 1);
    } catch (const std::bad_alloc&) {
        rnd_aa_free();
        return 0;
    }
    // The line tracer gets rows of up to width * k samples here, so its own buffers need the
    // sub-sampled length too.
    if (!rnd_scanline_alloc(m))
        return 0;
    return 1;
}

// Clearing the pointer lets a later rnd_aa_alloc build a new state, and makes a second call
// harmless.
void rnd_aa_free()
{
    delete rnd_tracer->aa;
    rnd_tracer->aa = nullptr;
}

// Copies the view from which the sub-sample directions are built. It writes into the thread's
// state, so rnd_aa_alloc must have succeeded first.
void rnd_aa_view(const Vec3* eye, const Vec3* origin, const Vec3* hspan, const Vec3* vspan, int height)
{
    RndAaState& aa = *rnd_tracer->aa;
    aa.eye = *eye;
    aa.origin = *origin;
    aa.hspan = *hspan;
    aa.vspan = *vspan;
    // The vertical span is divided by this height, so zero and negative values become 1.
    aa.height = height > 0 ? height : 1;
}

// Compares each pixel with its left neighbour in both lines and with the pixel above it, per
// colour channel, and returns how many pixels end up marked. Column 0 has no left neighbour and is
// marked only through column 1.
int rnd_aa_mark(const uint8_t* const cur[3], const uint8_t* const prev[3], const int32_t* cur_objects,
                const int32_t* prev_objects, int width, int t, int mark, uint8_t* marks)
{
    memset(marks, 0, static_cast<size_t>(width));
    bool any = false;
    for (int c = 0; c < 3; c++) {
        const uint8_t* a = cur[c];
        const uint8_t* p = prev[c];
        for (int x = 1; x < width; x++) {
            if (c > 0 && marks[x])
                continue;
            // The difference must exceed t: with t = 35, values 100 and 140 mark both pixels, 100
            // and 135 do not.
            if (std::abs(a[x] - a[x - 1]) > t || std::abs(p[x] - p[x - 1]) > t || std::abs(a[x] - p[x]) > t) {
                marks[x] = marks[x - 1] = static_cast<uint8_t>(mark);
                any = true;
            }
        }
    }
    int count = 0;
    if (any) {
        for (int x = 1; x < width; x++) {
            // Object number 0 means nothing was hit. Where all four pixels of the square show
            // background, the mark is taken back, so contrast within the background is not
            // smoothed.
            if (marks[x] && !cur_objects[x] && !cur_objects[x - 1] && !prev_objects[x] && !prev_objects[x - 1])
                marks[x] = 0;
        }
        for (int x = 0; x < width; x++)
            count += marks[x] ? 1 : 0;
    }
    return count;
}

// Counts equal marks from x on, stopping at width. x must be below width; the result is then at
// least 1, which keeps the caller's loop moving.
int rnd_aa_run_length(const uint8_t* marks, int x, int width)
{
    int n = 1;
    while (x + n < width && marks[x + n] == marks[x])
        n++;
    return n;
}

// Adds the candidates of a line's active list that overlap the run's
// sub-sample rectangle, each once.
static void collect(RndAaState& aa, const std::vector<int32_t>* list, int c0, int c1, int r0, int r1)
{
    if (!list)
        return;
    for (int32_t c : *list) {
        // A stamp equal to the current run number means the candidate is already listed, as
        // happens when it is active in both lines.
        if (c < 0 || static_cast<size_t>(c) >= aa.stamp.size() || aa.stamp[static_cast<size_t>(c)] == aa.run_id)
            continue;
        const RndCandidate& cd = rnd_prepass.cand[static_cast<size_t>(c)];
        if (cd.last_row < r0 || cd.first_row > r1)
            continue;
        if (!cd.whole_line && (cd.last_col < c0 || cd.first_col > c1))
            continue;
        aa.stamp[static_cast<size_t>(c)] = aa.run_id;
        aa.cands.push_back(c);
    }
}

// Traces k sub-lines of k samples per pixel for columns x0 to x1 and leaves the colour totals in
// aa.sums. x0 must be at least 1, since sampling starts one column to its left.
void rnd_aa_supersample_run(int y, int x0, int x1, const std::vector<int32_t>* active,
                            const std::vector<int32_t>* prev_active)
{
    RndTracerThread* thread = rnd_tracer;
    RndAaState& aa = *thread->aa;
    const int k = aa.k;
    for (int c = 0; c < 3; c++)
        for (int x = x0; x <= x1; x++)
            aa.sums[c][static_cast<size_t>(x)] = 0;
    // Zero is the value of a cleared stamp, so when the counter wraps, the stamps are wiped and
    // numbering restarts at 1; old stamps could otherwise match a new run.
    if (++aa.run_id == 0) {
        std::fill(aa.stamp.begin(), aa.stamp.end(), 0);
        aa.run_id = 1;
    }
    aa.cands.clear();
    // Bounds in sub-sample units, both ends included. With k = 2, y = 5, x0 = 3 and x1 = 4 they
    // are columns 5 to 10 and rows 9 to 10.
    const int c0 = (x0 - 1) * k + 1, c1 = (x1 + 1) * k, r0 = (y - 1) * k + 1, r1 = y * k;
    collect(aa, prev_active, c0, c1, r0, r1);
    collect(aa, active, c0, c1, r0, r1);

    const int n = (x1 - x0 + 1) * k;
    const double w = aa.width, h = aa.height;
    const double hx = aa.hspan.x / w, hy = aa.hspan.y / w, hz = aa.hspan.z / w;
    const double vx = aa.vspan.x / h, vy = aa.vspan.y / h, vz = aa.vspan.z / h;
    for (int j = 1; j <= k; j++) {
        // For y = 5 and k = 2 the sub-lines lie at 4.5 and 5.0; the last one falls on the picture
        // line itself.
        const double line = (y - 1) + static_cast<double>(j) / k;
        const double lx = aa.origin.x + aa.vspan.x - line * vx - aa.eye.x;
        const double ly = aa.origin.y + aa.vspan.y - line * vy - aa.eye.y;
        const double lz = aa.origin.z + aa.vspan.z - line * vz - aa.eye.z;
        for (int i = 0; i < n; i++) {
            // With x0 = 3 and k = 2 the columns run 2, 2.5, 3, 3.5, so pixel x takes its samples
            // from x - 1 up to just before x.
            const double col = (x0 - 1) + static_cast<double>(i) / k;
            aa.dirs[static_cast<size_t>(i)] = Vec3{static_cast<float>(lx + col * hx), static_cast<float>(ly + col * hy),
                                                   static_cast<float>(lz + col * hz)};
        }
        // The sub-line's plane through the eye, for the sphere spans.
        const Vec3& hs = aa.hspan;
        // The cross product of the row's start direction and the horizontal span is perpendicular
        // to every ray of the sub-line.
        double nx = ly * hs.z - lz * hs.y, ny = lz * hs.x - lx * hs.z, nz = lx * hs.y - ly * hs.x;
        double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (nl > 0)
            nx /= nl, ny /= nl, nz /= nl;
        // The fourth value is the normal's dot product with the eye, which puts the eye on the
        // plane.
        const double plane[4] = {nx, ny, nz, nx * aa.eye.x + ny * aa.eye.y + nz * aa.eye.z};
        const int r = (y - 1) * k + j;
        aa.spans.clear();
        for (int32_t c : aa.cands) {
            const RndCandidate& cd = rnd_prepass.cand[static_cast<size_t>(c)];
            // The list was gathered for all k rows of the run, so a candidate may still miss this
            // one.
            if (cd.first_row > r || cd.last_row < r)
                continue;
            RndSpan s;
            if (rnd_prepass_span(c, r, plane, &s))
                aa.spans.push_back(s);
        }
        // The flag is raised just for this trace and must drop again before ordinary lines are
        // traced by the same thread.
        thread->aa_active = 1;
        rnd_trace_line(line, &aa.spans, aa.dirs.data(), n, static_cast<double>((x0 - 1) * k), 1.0, aa.sub[0].data(),
                       aa.sub[1].data(), aa.sub[2].data(), 1.0f / static_cast<float>(k), nullptr, aa.objects.data(),
                       nullptr);
        thread->aa_active = 0;
        for (int c = 0; c < 3; c++) {
            const uint8_t* s = aa.sub[c].data();
            uint16_t* sum = aa.sums[c].data();
            for (int x = x0; x <= x1; x++) {
                const uint8_t* q = s + static_cast<size_t>(x - x0) * k;
                int add = 0;
                for (int i = 0; i < k; i++)
                    add += q[i];
                // At most 9 * 255 = 2295 is added up per pixel, well inside 16 bits.
                sum[x] = static_cast<uint16_t>(sum[x] + add);
            }
        }
    }
}

// Marks the line, then handles it run by run: unmarked pixels are copied, mark 1 averages, mark 2
// supersamples. Results go to the out rows, so neighbouring pixels are blended from unsmoothed
// values.
void rnd_aa_line(int y, const RndAaRows& rows, const std::vector<int32_t>* active,
                 const std::vector<int32_t>* prev_active)
{
    RndAaState& aa = *rnd_tracer->aa;
    const int width = aa.width < rows.width ? aa.width : rows.width;
    const uint8_t* const* cur = rows.cur;
    const uint8_t* const* prev = rows.prev;
    uint8_t* const* out = rows.out;
    const int mark = rnd_settings.antialias_level >= 3 ? 2 : 1;
    rnd_stats_here->aa_marked +=
        static_cast<uint64_t>(rnd_aa_mark(rows.cur, rows.prev, rows.cur_objects, rows.prev_objects, width,
                                          rnd_settings.antialias_threshold, mark, aa.marks.data()));
    for (int c = 0; c < 3; c++)
        out[c][0] = cur[c][0];
    int x = 1;
    while (x < width) {
        const int n = rnd_aa_run_length(aa.marks.data(), x, width);
        const int x1 = x + n - 1;
        const uint8_t m = aa.marks[static_cast<size_t>(x)];
        if (m == 0) {
            for (int c = 0; c < 3; c++)
                memcpy(out[c] + x, cur[c] + x, static_cast<size_t>(n));
        } else if (m == 1) {
            // The mean of the 2 by 2 square that ends at this pixel, without tracing further rays.
            for (int c = 0; c < 3; c++)
                for (int i = x; i <= x1; i++)
                    out[c][i] = static_cast<uint8_t>((cur[c][i - 1] + cur[c][i] + prev[c][i - 1] + prev[c][i]) / 4);
        } else {
            rnd_aa_supersample_run(y, x, x1, active, prev_active);
            for (int c = 0; c < 3; c++)
                for (int i = x; i <= x1; i++) {
                    // With k = 2, sub-samples adding up to 800 and four line pixels adding up to
                    // 600 give 1400 / 8 = 175.
                    int s =
                        aa.sums[c][static_cast<size_t>(i)] + cur[c][i - 1] + cur[c][i] + prev[c][i - 1] + prev[c][i];
                    out[c][i] = static_cast<uint8_t>(aa.divide[static_cast<size_t>(s)]);
                }
        }
        x = x1 + 1;
    }
}
