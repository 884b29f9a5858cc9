// Spline surfaces: control grid, Bezier net and evaluation.
#include "renderer/scene/spline.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/util.h"

// Grids of more control points than this are refused (the scene reader
// limits a scene to far fewer points anyway).
static constexpr int RND_SPLINE_MAX_SIDE = 10000;

// Builds an empty surface record with zeroed control points and a zeroed net. The row tables hold
// start offsets, so grid point (i, j) sits at grid_rows[j] + i. The caller owns the result and
// gives it back through rnd_spline_free, which also clears up here after a failed allocation.
RndSpline* rnd_spline_new(int m, int n, int flags)
{
    if (m < 2 || n < 2 || m > RND_SPLINE_MAX_SIDE || n > RND_SPLINE_MAX_SIDE)
        return nullptr;
    auto* s = static_cast<RndSpline*>(calloc(1, sizeof(RndSpline)));
    if (!s)
        return nullptr;
    s->m = m;
    s->n = n;
    s->m1 = m - 1;
    s->n1 = n - 1;
    s->mn = m * n;
    // Neighbouring patches share their edge points, so m = 4 gives 3 patches and 3 * 3 + 1 = 10
    // net points.
    s->net_m = 3 * (m - 1) + 1;
    s->net_n = 3 * (n - 1) + 1;
    s->flags = flags;
    size_t net_points = static_cast<size_t>(s->net_m) * s->net_n;
    bool ok = true;
    for (int k = 0; k < 3 && ok; k++) {
        s->net[k] = static_cast<float*>(mem_alloc_tracked(&s->blocks, net_points * sizeof(float)));
        s->grid[k] = static_cast<float*>(mem_alloc_tracked(&s->blocks, static_cast<size_t>(s->mn) * sizeof(float)));
        ok = s->net[k] && s->grid[k];
    }
    if (ok) {
        s->net_rows = static_cast<int*>(mem_alloc_tracked(&s->blocks, static_cast<size_t>(s->net_n) * sizeof(int)));
        s->grid_rows = static_cast<int*>(mem_alloc_tracked(&s->blocks, static_cast<size_t>(n) * sizeof(int)));
        ok = s->net_rows && s->grid_rows;
    }
    if (!ok) {
        rnd_spline_free(s);
        return nullptr;
    }
    for (int k = 0; k < 3; k++) {
        memset(s->net[k], 0, net_points * sizeof(float));
        memset(s->grid[k], 0, static_cast<size_t>(s->mn) * sizeof(float));
    }
    for (int j = 0; j < s->net_n; j++)
        s->net_rows[j] = j * s->net_m;
    for (int j = 0; j < n; j++)
        s->grid_rows[j] = j * m;
    return s;
}

void rnd_spline_free(RndSpline* spline)
{
    if (!spline)
        return;
    mem_free_all_tracked(spline->blocks);
    free(spline);
}

// Writing changes the control grid alone. The net that rnd_spline_eval reads stays as it was until
// rnd_spline_build_net runs again.
int rnd_spline_point(RndSpline* s, int i, int j, Vec3* point, int write)
{
    if (i < 0 || j < 0 || i > s->m - 1 || j > s->n - 1)
        return 0;
    int k = s->grid_rows[j] + i;
    if (write) {
        s->grid[0][k] = point->x;
        s->grid[1][k] = point->y;
        s->grid[2][k] = point->z;
    } else {
        *point = {s->grid[0][k], s->grid[1][k], s->grid[2][k]};
    }
    return 1;
}

// Needs count of at least 2 and separate arrays. For c = 0, 6, 0 the inner points are 2, 4 and 4,
// 2, the joint p[3] is (0 + 24 + 0) / 6 = 4, and the ends keep 0.
void rnd_spline_row_to_bezier(const float* c, int count, float* p)
{
    int last = count - 1;
    for (int i = 0; i < last; i++) {
        p[3 * i + 1] = (2.0f * c[i] + c[i + 1]) / 3.0f;
        p[3 * i + 2] = (c[i] + 2.0f * c[i + 1]) / 3.0f;
    }
    for (int i = 1; i < last; i++)
        p[3 * i] = (c[i - 1] + 4.0f * c[i] + c[i + 1]) / 6.0f;
    p[0] = c[0];
    p[3 * last] = c[last];
}

void rnd_spline_build_net(RndSpline* s)
{
    // Rows of the control grid into the net rows 0, 3, 6, ..., then every
    // net column through the same conversion.
    std::vector<float> column_in(static_cast<size_t>(s->n));
    std::vector<float> column_out(static_cast<size_t>(s->net_n));
    for (int k = 0; k < 3; k++) {
        for (int j = 0; j < s->n; j++)
            rnd_spline_row_to_bezier(s->grid[k] + s->grid_rows[j], s->m, s->net[k] + s->net_rows[3 * j]);
        // The column goes through a copy because its results overwrite the rows 0, 3, 6, ... it
        // was read from.
        for (int i = 0; i < s->net_m; i++) {
            for (int j = 0; j < s->n; j++)
                column_in[static_cast<size_t>(j)] = s->net[k][s->net_rows[3 * j] + i];
            rnd_spline_row_to_bezier(column_in.data(), s->n, column_out.data());
            for (int j = 0; j < s->net_n; j++)
                s->net[k][s->net_rows[j] + i] = column_out[static_cast<size_t>(j)];
        }
    }
}

void rnd_spline_eval(const RndSpline* s, double u, double v, Vec3* point)
{
    // The negated test catches NaN as well as 1 and above. At exactly 1 the patch index would
    // equal m1, one past the last patch.
    if (!(u < 1.0))
        u = 0.9999;
    if (!(v < 1.0))
        v = 0.9999;
    if (u < 0)
        u = 0;
    if (v < 0)
        v = 0;
    double fu = s->m1 * u, fv = s->n1 * v;
    // With m1 = 3 and u = 0.5, fu is 1.5: patch 1 at local position 0.5, whose net columns start
    // at 3.
    int i = static_cast<int>(fu), j = static_cast<int>(fv);
    double ls = fu - i, lt = fv - j;
    float* out[3] = {&point->x, &point->y, &point->z};
    for (int k = 0; k < 3; k++) {
        double row[4];
        // Four cubics along u give one value per net row, and a last cubic along v blends these
        // four.
        for (int r = 0; r < 4; r++) {
            const float* p = s->net[k] + s->net_rows[3 * j + r] + 3 * i;
            row[r] = curve_cubic(p[0], p[1], p[2], p[3], ls);
        }
        *out[k] = static_cast<float>(curve_cubic(row[0], row[1], row[2], row[3], lt));
    }
}
