// TPICOP driver: set-up, the shapes' scaling, the depth-of-field stage with
// its kernels and the row loop with supersampled painting.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/expr.h"
#include "renderer/output/tpicop.h"

// Runs a picture row by row from the source callbacks to the destination callbacks, blurring it by
// depth and painting shapes over it. All state sits in the one global rnd_tpicop, so a single pass
// can exist at a time. TPICOP_init comes first, then the add calls and, when blur is wanted,
// rnd_tpicop_dof_setup, then rnd_tpicop_run and rnd_tpicop_cleanup. In the run, a stage yields
// each source row, blurred when the window is larger than 1; the row is enlarged by the scale,
// painted and averaged back to picture size.
TpState rnd_tpicop = {};

namespace {

// Record sizes of the five pools: spans, discs, rings, polygons, edges.
const uint32_t kPoolSizes[5] = {sizeof(TpSpan), sizeof(TpDisc), sizeof(TpRing), sizeof(TpPolygon), sizeof(TpEdge)};
constexpr uint32_t kPoolRecords = 100;

// Values of the depth-of-field variables.
struct DofVars {
    // The first two and max_depth are set by rnd_tpicop_dof_setup; depth changes for each pixel,
    // just before the blur formula is evaluated.
    double focus, focal, depth, max_depth;
} g_dof = {};

int dof_var(const char* name, double* value)
{
    // Only the first five characters count, so a longer name with the same start, such as FOCUSX,
    // gives the same value.
    if (strncmp(name, "FOCUS", 5) == 0)
        *value = g_dof.focus;
    else if (strncmp(name, "BRENN", 5) == 0)
        *value = g_dof.focal;
    else if (strncmp(name, "TIEFE", 5) == 0)
        *value = g_dof.depth;
    else if (strncmp(name, "MAXTI", 5) == 0)
        *value = g_dof.max_depth;
    else
        return 0;
    return 1;
}

// A formula that cannot be compiled: the message, and whether the compiler
// ran out of memory for its nodes (its text for that is "Kein Speicher").
void formula_failed(const char* error, char* message, size_t size)
{
    snprintf(message, size, "Fehler in Formel : %s", error);
    // The text is the only sign of this cause, so it must match the formula library's wording
    // exactly. The flag matters: post_pass stops the pass when it is set, but goes on unblurred
    // after an ordinary formula error.
    if (strcmp(error, "Kein Speicher") == 0)
        rnd_tpicop.no_memory = true;
}

// Compiles and evaluates a depth-of-field text: 1 with the value, or 0 with
// the formula library's message.
int dof_eval(const char* text, double* value, char* message, size_t size)
{
    char error[EXPR_ERROR_SIZE] = "";
    int code = 0;
    FormulaTree* tree = expr_compile(text ? text : "", &code, error, dof_var);
    if (!tree) {
        formula_failed(error, message, size);
        return 0;
    }
    int ok = expr_eval(tree, value, error);
    // The value is already out, so the tree is freed here whether or not the evaluation worked.
    expr_free(tree);
    if (!ok)
        snprintf(message, size, "Fehler in Formel : %s", error);
    return ok;
}

void free_kernels()
{
    // Also clears a half-built table: entry 0 is never filled and entries after a failed
    // allocation are still null, which free accepts. The count may be set while the table itself
    // is null, hence the test. A window of 1 turns the blur off.
    TpState& t = rnd_tpicop;
    if (t.kernels)
        for (int i = 0; i < t.kernel_count; i++)
            free(t.kernels[i]);
    free(t.kernels);
    free(t.kernel_sides);
    t.kernels = nullptr;
    t.kernel_sides = nullptr;
    t.kernel_count = 0;
    t.window = 1;
}

void free_pools()
{
    for (RndPoolBlock*& pool : rnd_tpicop.pools) {
        rnd_pool_free_all(pool, nullptr);
        pool = nullptr;
    }
}

// The depth-of-field stage of a run: the ring buffer of K source rows and
// the depth row.
struct Stage {
    int width, height;
    int rows_read;  // source rows read so far
    // The smaller of K and the picture's height; a picture lower than the window leaves the last
    // buffer rows unused.
    int valid;      // buffer rows holding source rows
    int cur;        // buffer row of the next output row
    // Per colour, K pointers into block. Moving the window rotates these pointers and copies no
    // pixels.
    std::vector<uint8_t*> rows[3];
    std::vector<float> depth;
    std::vector<uint8_t> block;
    bool depth_open;
};

int stage_read(Stage& st, int index)
{
    if (!rnd_tpicop.cb.src_read(st.rows[0][index], st.rows[1][index], st.rows[2][index]))
        return 0;
    st.rows_read++;
    return 1;
}

// Blurs the current buffer row into the output rows.
void stage_blur(Stage& st, uint8_t* out[3])
{
    const TpState& t = rnd_tpicop;
    const int w = st.width;
    for (int x = 0; x < w; x++) {
        // Index 0 or below means no blur: the pixel is copied. Entry 0 of the kernel table is
        // null, so it must not reach the loop below.
        int index = rnd_tpicop_kernel_index(rnd_tpicop_blur_radius(st.depth[x], st.width, st.height));
        if (index <= 0) {
            for (int c = 0; c < 3; c++)
                out[c][x] = st.rows[c][st.cur][x];
            continue;
        }
        const int32_t* k = t.kernels[index];
        const int n = t.kernel_sides[index], h = n / 2;
        // 32 bits are enough: the radius is capped at 10, so the largest kernel has 19 x 19
        // entries, and 361 * 256 * 255 is about 23.6 million.
        uint32_t sum[3] = {0, 0, 0}, weights = 0;
        for (int ky = 0; ky < n; ky++) {
            int by = st.cur + ky - h;
            if (by < 0 || by >= st.valid)
                continue;
            for (int kx = 0; kx < n; kx++) {
                int bx = x + kx - h;
                if (bx < 0 || bx >= w)
                    continue;
                uint32_t weight = static_cast<uint32_t>(k[ky * n + kx]);
                for (int c = 0; c < 3; c++)
                    sum[c] += weight * st.rows[c][by][bx];
                // Only the weights of pixels really read are added up, so the division below keeps
                // the brightness at the picture's borders, where part of the kernel is skipped.
                weights += weight;
            }
        }
        for (int c = 0; c < 3; c++)
            out[c][x] = weights ? static_cast<uint8_t>(sum[c] / weights) : st.rows[c][st.cur][x];
    }
}

// The next output row of the stage: 1, or 0 when a row cannot be read.
int stage_next(Stage& st, uint8_t* out[3])
{
    const TpState& t = rnd_tpicop;
    const int K = t.window;
    if (K <= 1)
        return t.cb.src_read(out[0], out[1], out[2]);
    // One depth row is read per output row, so the depth map keeps step with row cur, not with the
    // source rows read ahead.
    if (!t.cb.dpt_read(st.depth.data()))
        return 0;
    stage_blur(st, out);
    // The current row climbs to the middle and stays there while source rows remain, then runs
    // down to the end. With K = 5 and 8 rows, cur is 0, 1, 2, 2, 2, 2, 3, 4, and the window moves
    // after output rows 2, 3 and 4. The blur must come before the move, which drops the oldest
    // row.
    if (st.cur == K / 2 && st.rows_read < st.height) {
        // The window moves down one row.
        for (auto& rows : st.rows) {
            uint8_t* first = rows[0];
            for (int i = 0; i + 1 < K; i++)
                rows[i] = rows[i + 1];
            rows[K - 1] = first;
        }
        return stage_read(st, K - 1);
    }
    st.cur++;
    return 1;
}

// Opens the stage: the source, and with K > 1 the first K rows and the
// depth map. 1, or 0 (the source closed again).
int stage_open(Stage& st)
{
    TpState& t = rnd_tpicop;
    st = Stage{};
    if (!t.cb.src_open(&st.width, &st.height))
        return 0;
    if (st.width < 1 || st.height < 1) {
        t.cb.src_close();
        return 0;
    }
    if (t.window <= 1)
        return 1;
    const int K = t.window;
    const size_t w = static_cast<size_t>(st.width);
    try {
        st.block.assign(3 * static_cast<size_t>(K) * w, 0);
        st.depth.assign(w, 0.0f);
    } catch (...) {
        t.no_memory = true;
        t.cb.src_close();
        return 0;
    }
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < K; i++)
            st.rows[c].push_back(st.block.data() + (static_cast<size_t>(c) * K + i) * w);
    // These rows are read ahead, before any output row is made, since the first blurred row
    // already needs rows below it.
    st.valid = K < st.height ? K : st.height;
    bool ok = true;
    for (int i = 0; i < st.valid && ok; i++)
        ok = stage_read(st, i);
    int dh = 0, dw = 0;
    if (ok) {
        // The height comes first here, while src_open takes the width first; both are int
        // pointers, so a swap would compile.
        ok = t.cb.dpt_open(&dh, &dw);
        // Noted before the size test, so that a map of the wrong size is still closed below. The
        // width must match exactly because dpt_read fills a buffer of the picture's width; extra
        // rows at the end are simply not read.
        st.depth_open = ok;
        // The depth map must be of the picture's size.
        ok = ok && dw == st.width && dh >= st.height;
    }
    if (!ok) {
        if (st.depth_open)
            t.cb.dpt_close();
        t.cb.src_close();
        return 0;
    }
    return 1;
}

void stage_close(Stage& st)
{
    // For a stage that opened successfully; stage_open closes what it opened when it fails.
    if (st.depth_open)
        rnd_tpicop.cb.dpt_close();
    rnd_tpicop.cb.src_close();
}

}  // namespace

int TPICOP_init(int scale, const TpCallbacks* callbacks)
{
    // Releases what an earlier pass left, so the call may be repeated. The callback table is
    // copied below and need not outlive the call.
    rnd_tpicop_cleanup();
    TpState& t = rnd_tpicop;
    t.scale = scale < 1 ? 1 : scale;
    t.fscale = static_cast<float>(t.scale);
    t.window = 1;
    t.cb = *callbacks;
    for (int i = 0; i < 5; i++) {
        t.pools[i] = rnd_pool_create(kPoolRecords, kPoolSizes[i]);
        if (!t.pools[i]) {
            free_pools();
            return 0;
        }
    }
    rnd_tpicop_shapes_clear();
    return 1;
}

void rnd_tpicop_cleanup()
{
    TpState& t = rnd_tpicop;
    // The shapes go before the pools that hold their records. The no_memory flag is not reset
    // here, because post_pass reads it after this call to choose its message.
    rnd_tpicop_shapes_clear();
    free_pools();
    free_kernels();
    expr_free(static_cast<FormulaTree*>(t.blur));
    t.blur = nullptr;
}

int rnd_tpicop_add_disc(float x, float y, float radius, const float colour[3], int mode, float s1, float s2)
{
    // Shapes are kept in enlarged coordinates, so the scale must be set by TPICOP_init first. At
    // scale 3, a disc at x = 100 with radius 10 is stored at 300 with radius 30; the strengths
    // stay as they are.
    const float S = rnd_tpicop.fscale;
    TpShape* s = rnd_tpicop_disc_new(x * S, y * S, radius * S, mode, colour, s1, s2);
    return s && rnd_tpicop_shape_add(s);
}

int rnd_tpicop_add_ring(float x, float y, float r1, float r2, const float colour[3], int hard, float s1, float s2)
{
    const float S = rnd_tpicop.fscale;
    TpShape* s = rnd_tpicop_ring_new(x * S, y * S, r1 * S, r2 * S, hard ? TP_HARD : TP_SOFT, colour, s1, s2);
    return s && rnd_tpicop_shape_add(s);
}

int rnd_tpicop_add_polygon(float x, float y, int count, const float* xs, const float* ys, float radius,
                           const float colour[3], int hard, float s1, float s2, float floor, int rays)
{
    const float S = rnd_tpicop.fscale;
    // A negative count would turn into a huge size in the vectors below. If they run out of memory
    // they throw std::bad_alloc, which rnd_post_pass catches.
    if (count < 0)
        return 0;
    std::vector<float> sx(static_cast<size_t>(count)), sy(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        sx[i] = xs[i] * S, sy[i] = ys[i] * S;
    // The centre and the radius are cut to whole sub-pixels, while the corners keep their
    // fractions: x = 10.5 at scale 3 gives 31, not 31.5.
    TpShape* s = rnd_tpicop_polygon_new(static_cast<int>(x * S), static_cast<int>(y * S), count, sx.data(), sy.data(),
                                        static_cast<float>(static_cast<int>(radius * S)), hard ? TP_HARD : TP_SOFT,
                                        colour, s1, s2, floor, rays);
    return s && rnd_tpicop_shape_add(s);
}

int rnd_flare_star_points(int n, float x, float y, float r1, float r2, float width, float* xs, float* ys)
{
    if (n < 1)
        return 0;
    // s is the angle from ray to ray and w half the angle a ray takes up, so width is a share of
    // the spacing: with 4 rays and width 0.2, s is 90 degrees and w is 9.
    const double s = 6.2831853 / n, w = s * width * 0.5;
    int count = 0;
    auto put = [&](double radius, double angle) {
        xs[count] = static_cast<float>(x + radius * std::sin(angle));
        ys[count] = static_cast<float>(y + radius * std::cos(angle));
        count++;
    };
    // Each ray adds five points: its middle and one edge at r2, down to r1, across the gap, and up
    // to r2 at the next ray's near edge. The caller's arrays must hold 5 * n values.
    for (int k = 0; k < n; k++) {
        const double a = k * s;
        put(r2, a);
        put(r2, a + w);
        put(r1, a + w);
        put(r1, a + s - w);
        put(r2, a + s - w);
    }
    return count;
}

int32_t* rnd_tpicop_kernel(double r, int* side)
{
    // The side is 2k - 1, with k the radius rounded up. A fractional radius gives the outer ring
    // less weight: for r = 1.3, k is 2 and the side 3, with 256 in the centre, 76 on the edges and
    // 23 in the corners. For r = 2.0 all nine entries are 256.
    int k = static_cast<int>(r);
    double f = 0;
    if (r != std::trunc(r)) {
        f = r - std::trunc(r);
        k = static_cast<int>(r) + 1;
    }
    if (k < 1)
        k = 1;
    const int n = 2 * k - 1;
    auto* kernel = static_cast<int32_t*>(malloc(sizeof(int32_t) * static_cast<size_t>(n) * n));
    if (!kernel)
        return nullptr;
    const int32_t edge = static_cast<int32_t>(f * 256.0), corner = static_cast<int32_t>(f * f * 256.0);
    for (int y = 0; y < n; y++) {
        for (int x = 0; x < n; x++) {
            bool outer_x = x == 0 || x == n - 1, outer_y = y == 0 || y == n - 1;
            int32_t v = 256;
            if (f != 0 && n > 1) {
                if (outer_x && outer_y)
                    v = corner;
                else if (outer_x || outer_y)
                    v = edge;
            }
            kernel[y * n + x] = v;
        }
    }
    *side = n;
    return kernel;
}

int rnd_tpicop_dof_setup(float focus, float focal, const char* blur_text, const char* radius_text,
                         const char* depth_text, char* message, size_t size)
{
    // Whenever this returns 0 the window is left at 1, so a later run still works and passes the
    // rows through unblurred.
    TpState& t = rnd_tpicop;
    t.no_memory = false;
    free_kernels();
    expr_free(static_cast<FormulaTree*>(t.blur));
    t.blur = nullptr;

    int dh = 0, dw = 0;
    if (!t.cb.dpt_open || !t.cb.dpt_open(&dh, &dw)) {
        snprintf(message, size, "%s", "Kann keine Tiefeninformationen lesen");
        return 0;
    }
    // Opened just to see that a map exists and to learn its width; the run opens it again and
    // reads it from the first row.
    t.cb.dpt_close();

    t.focus = focus, t.focal = focal;
    g_dof = DofVars{focus, focal, 0.0, 0.0};
    double factor = 0, max_depth = 0;
    if (!dof_eval(radius_text, &factor, message, size))
        return 0;
    if (!dof_eval(depth_text, &max_depth, message, size))
        return 0;
    // Set only after both formulas above are evaluated, so MAXTI stands for 0 in them and has its
    // real value in the blur formula alone.
    g_dof.max_depth = max_depth;
    t.radius_factor = static_cast<float>(factor);
    t.max_depth = static_cast<float>(max_depth);
    t.band = static_cast<float>(std::fabs(max_depth - focus));
    // The largest radius is a share of the map's width: 800 columns and a factor of 0.005 give R =
    // 4, and with it 30 table entries and a window of 5 rows.
    double R = dw * factor;
    if (R > 10.0)
        R = 10.0;
    t.max_radius = static_cast<float>(R);

    char error[EXPR_ERROR_SIZE] = "";
    int code = 0;
    FormulaTree* blur = expr_compile(blur_text ? blur_text : "", &code, error, dof_var);
    if (!blur) {
        formula_failed(error, message, size);
        return 0;
    }
    t.blur = blur;

    // Kernels for the radii 1 + 0.1 i; a largest radius below 1.05 (or no
    // number at all) has none: no blur.
    if (!std::isfinite(R) || R < 1.0)
        return 1;
    int count = static_cast<int>((R - 1.0) / 0.1 + 0.5);
    if (count < 1)
        return 1;
    t.kernels = static_cast<int32_t**>(calloc(static_cast<size_t>(count), sizeof(int32_t*)));
    t.kernel_sides = static_cast<int*>(calloc(static_cast<size_t>(count), sizeof(int)));
    // Set before the kernels are built, so that free_kernels reaches those already made if one
    // fails.
    t.kernel_count = count;
    bool ok = t.kernels && t.kernel_sides;
    for (int i = 1; ok && i < count; i++)
        ok = (t.kernels[i] = rnd_tpicop_kernel(1.0 + i * 0.1, &t.kernel_sides[i])) != nullptr;
    if (!ok) {
        free_kernels();
        t.no_memory = true;
        snprintf(message, size, "%s", "Kein Speicher");
        return 0;
    }
    t.window = static_cast<int>(R) + 1;
    return 1;
}

double rnd_tpicop_blur_radius(double depth, int width, int height)
{
    const TpState& t = rnd_tpicop;
    // Written as a negated comparison so that a depth that is not a number also takes the largest
    // radius. With focus 100 and largest depth 300 the band is 200: depth 350 gets the full blur,
    // depth 150 goes to the formula.
    if (!(std::fabs(depth - t.focus) <= t.band))
        return t.max_radius;
    if (!t.blur)
        return 1.0;
    g_dof.depth = depth;
    double v = 0;
    // A blur that cannot be evaluated (a division by 0) is no blur.
    if (!expr_eval(static_cast<FormulaTree*>(t.blur), &v, nullptr))
        return 1.0;
    // For an 801 x 600 picture, a formula value of 0.5 and a factor of 0.01 give 800 * 0.5 * 0.01
    // + 1 = 5. A value of 0 gives 1, which is no blur.
    return ((width > height ? width : height) - 1) * v * t.radius_factor + 1.0;
}

int rnd_tpicop_kernel_index(double radius)
{
    const TpState& t = rnd_tpicop;
    // Also keeps the division below from a zero divisor, or from a largest radius that is not a
    // number.
    if (t.kernel_count < 1 || !(t.max_radius > 1.0))
        return -1;
    double r = radius;
    if (std::isnan(r))
        r = 1.0;
    if (r > t.max_radius)
        r = t.max_radius;
    if (r < 1.0)
        r = 1.0;
    // Entry i holds the kernel for radius 1 + 0.1 i, so the radii from 1 to
    // R spread over the whole table and R takes its largest kernel.
    int index = static_cast<int>(((r - 1.0) / (t.max_radius - 1.0) + 0.00001) * t.kernel_count);
    // The largest radius lands one past the end: for R = 3 with 20 entries, radius 2 gives 10, but
    // radius 3 gives 20 and is brought back to 19. The small addend above keeps rounding from
    // dropping a radius to the entry below.
    if (index > t.kernel_count - 1)
        index = t.kernel_count - 1;
    return index < 0 ? 0 : index;
}

int rnd_tpicop_run()
{
    TpState& t = rnd_tpicop;
    const int S = t.scale;
    t.no_memory = false;
    Stage st;
    if (!stage_open(st))
        return 0;
    const int W = st.width, H = st.height;
    const size_t sw = static_cast<size_t>(S) * W;
    std::vector<uint8_t> blocks[3];
    std::vector<uint8_t> outs[3];
    try {
        for (int c = 0; c < 3; c++) {
            // S sub-rows of S * W bytes for each colour, reused for every picture row.
            blocks[c].assign(sw * S, 0);
            outs[c].assign(static_cast<size_t>(W), 0);
        }
    } catch (...) {
        t.no_memory = true;
        stage_close(st);
        return 0;
    }
    // Must follow stage_open: the destination callback creates the picture with the size that the
    // source callback found.
    if (!t.cb.dst_open()) {
        stage_close(st);
        return 0;
    }
    uint8_t* out[3] = {outs[0].data(), outs[1].data(), outs[2].data()};
    bool ok = true;
    for (int y = 0; y < H && ok; y++) {
        ok = stage_next(st, out);
        if (!ok)
            break;
        if (S == 1) {
            rnd_tpicop_shapes_advance(y);
            // The flag is tested beside the result, so a row during which memory ran out is not
            // written.
            ok = rnd_tpicop_shapes_activate(y) && !t.no_memory;
            rnd_tpicop_shapes_paint(W, out[0], out[1], out[2]);
            ok = ok && t.cb.dst_write(out[0], out[1], out[2]);
            continue;
        }
        uint8_t* b[3] = {blocks[0].data(), blocks[1].data(), blocks[2].data()};
        // Each pixel spread over S columns, the row copied to all S sub-rows.
        for (int c = 0; c < 3; c++) {
            for (int x = 0; x < W; x++)
                memset(b[c] + static_cast<size_t>(x) * S, out[c][x], static_cast<size_t>(S));
            for (int j = 1; j < S; j++)
                memcpy(b[c] + j * sw, b[c], sw);
        }
        for (int j = 0; j < S && ok; j++) {
            // Sub-rows are numbered through the whole picture, matching the shapes' enlarged
            // coordinates: at scale 3, picture row 2 covers sub-rows 6, 7 and 8.
            const int row = y * S + j;
            rnd_tpicop_shapes_advance(row);
            ok = rnd_tpicop_shapes_activate(row) && !t.no_memory;
            rnd_tpicop_shapes_paint(static_cast<int>(sw), b[0] + j * sw, b[1] + j * sw, b[2] + j * sw);
        }
        // Back to one row: the S pixels of each group, then the S sub-rows.
        for (int c = 0; c < 3 && ok; c++) {
            for (int j = 0; j < S; j++) {
                uint8_t* sub = b[c] + j * sw;
                for (int x = 0; x < W; x++) {
                    unsigned sum = 0;
                    for (int i = 0; i < S; i++)
                        sum += sub[static_cast<size_t>(x) * S + i];
                    // Averaging in place works because the write position x never passes the group
                    // being read, which starts at x * S. The division cuts off: 10, 10 and 11 give
                    // 10.
                    sub[x] = static_cast<uint8_t>(sum / S);
                }
            }
            for (int x = 0; x < W; x++) {
                unsigned sum = 0;
                for (int j = 0; j < S; j++)
                    sum += b[c][j * sw + x];
                // The finished row ends up in the first W bytes of the first sub-row, which is
                // what dst_write gets.
                b[c][x] = static_cast<uint8_t>(sum / S);
            }
        }
        ok = ok && t.cb.dst_write(b[0], b[1], b[2]);
    }
    stage_close(st);
    // Called after a failed row too, and so kept out of the && below, which would skip it. The
    // destination callback then abandons the incomplete picture, and its own failure fails the
    // run.
    int closed = t.cb.dst_close();
    return ok && closed;
}
