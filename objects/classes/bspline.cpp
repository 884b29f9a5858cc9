// B-spline patch evaluator.
#include "objects/classes/bspline.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/util.h"

namespace {

// Evaluates B-spline patches by way of an equivalent net of cubic Bezier segments.
// bsp_create_patch sets up zeroed control and Bezier arrays, and the caller then stores control
// points with bsp_control_point. bsp_build_bezier_net has to run after that, because the
// evaluators read only the Bezier net and would otherwise see old values. For a point, point_at
// picks the segment and its local parameters, and segment_at does the cubic arithmetic in double
// precision.
float* alloc_floats(TrackingList* t, int n)
{
    auto* a = static_cast<float*>(mem_alloc_tracked(t, sizeof(float) * static_cast<size_t>(n)));
    if (a)
        for (int i = 0; i < n; i++)
            a[i] = 0.0f;
    return a;
}

float** alloc_rows(TrackingList* t, float* base, int rows, int width)
{
    auto** r = static_cast<float**>(mem_alloc_tracked(t, sizeof(float*) * static_cast<size_t>(rows)));
    if (r)
        for (int i = 0; i < rows; i++)
            r[i] = base + static_cast<size_t>(i) * width;
    return r;
}

// One row or column of n + 1 B-spline points (stride apart in src) into
// 3n + 1 Bezier points (stride apart in dst).
void convert_curve(const double* src, int n, float* dst, int stride)
{
    // Each span gets two inner points at its thirds: neighbours 0 and 3 give 1 and 2.
    for (int i = 0; i < n; i++) {
        dst[(3 * i + 1) * stride] = static_cast<float>((2.0 * src[i] + src[i + 1]) / 3.0);
        dst[(3 * i + 2) * stride] = static_cast<float>((src[i] + 2.0 * src[i + 1]) / 3.0);
    }
    // A joint is the mean of the inner points on either side, which makes the segments meet
    // smoothly. For 0, 3, 9 those neighbours are 2 and 5, and the joint is (0 + 12 + 9) / 6 = 3.5.
    for (int i = 1; i < n; i++)
        dst[3 * i * stride] = static_cast<float>((src[i - 1] + 4.0 * src[i] + src[i + 1]) / 6.0);
    // The ends are copied unchanged, so the curve starts and stops on its outer control points.
    // With n = 0 neither loop runs and both lines write the same single point.
    dst[0] = static_cast<float>(src[0]);
    dst[3 * n * stride] = static_cast<float>(src[n]);
}

// A parameter that is no number reads as 0.0, so that no segment index is
// made from it.
double clamp_param(float u)
{
    // Staying below 1 keeps the far edge inside the last segment: with 4 segments the product is
    // 3.9996, so the segment is 3 and the local parameter 0.9996.
    if (u >= 1.0f)
        return 0.9999f;
    if (!(u > 0.0f))
        return 0.0;
    return u;
}

void segment_at(const BsplinePatch* p, int s, int t, double lu, double lv, double out[3])
{
    float* const* rows[3] = {p->brow_x, p->brow_y, p->brow_z};
    int width = 3 * p->segs_u + 1;
    for (int c = 0; c < 3; c++) {
        double q[4];
        for (int k = 0; k < 4; k++) {
            // Four rows starting at 3t belong to segment t. The limit takes effect when segs_v is
            // 0: all four reads then hit row 0 and the result does not vary in v. The lambda below
            // does the same along u.
            int b = 3 * t + k;
            if (b > 3 * p->segs_v)
                b = 3 * p->segs_v;
            const float* row = rows[c][b];
            int a = 3 * s;
            auto at = [&](int d) { return static_cast<double>(row[a + d < width ? a + d : width - 1]); };
            // Each of the four rows is first reduced to one value along u; the four values then
            // form the cubic along v.
            q[k] = curve_cubic(at(0), at(1), at(2), at(3), lu);
        }
        out[c] = curve_cubic(q[0], q[1], q[2], q[3], lv);
    }
}

void point_at(const BsplinePatch* p, double u, double v, double out[3])
{
    u = clamp_param(static_cast<float>(u));
    v = clamp_param(static_cast<float>(v));
    double su = p->segs_u * u, sv = p->segs_v * v;
    int s = static_cast<int>(su), t = static_cast<int>(sv);
    // A one-point direction has no segment; stay on its only row or column.
    if (s >= p->segs_u)
        s = p->segs_u > 0 ? p->segs_u - 1 : 0;
    if (t >= p->segs_v)
        t = p->segs_v > 0 ? p->segs_v - 1 : 0;
    // What remains after the segment number is the local parameter: 4 segments and u = 0.6 give su
    // = 2.4, so s = 2 and the local value is 0.4.
    segment_at(p, s, t, su - s, sv - t, out);
}

}  // namespace

BsplinePatch* bsp_create_patch(int nx, int ny, intptr_t user)
{
    if (nx < 1 || ny < 1)
        return nullptr;
    // Zeroed memory starts the patch with null array pointers and an empty tracking list, which
    // lets bsp_free_patch clean up after a partly failed allocation.
    auto* p = static_cast<BsplinePatch*>(std::calloc(1, sizeof(BsplinePatch)));
    if (!p)
        return nullptr;
    p->nx = nx;
    p->ny = ny;
    p->segs_u = nx - 1;
    p->segs_v = ny - 1;
    p->count = nx * ny;
    p->user = user;
    // Each segment adds three Bezier points to the first one, so 4 control points make a row of
    // 10.
    int bw = 3 * (nx - 1) + 1, bh = 3 * (ny - 1) + 1;
    TrackingList* t = &p->blocks;
    // The chain stops at the first failure, and each coordinate array comes before the row table
    // that points into it.
    bool ok = (p->bx = alloc_floats(t, bw * bh)) && (p->by = alloc_floats(t, bw * bh)) &&
              (p->bz = alloc_floats(t, bw * bh)) && (p->brow_x = alloc_rows(t, p->bx, bh, bw)) &&
              (p->brow_y = alloc_rows(t, p->by, bh, bw)) && (p->brow_z = alloc_rows(t, p->bz, bh, bw)) &&
              (p->cx = alloc_floats(t, nx * ny)) && (p->cy = alloc_floats(t, nx * ny)) &&
              (p->cz = alloc_floats(t, nx * ny)) && (p->crow_x = alloc_rows(t, p->cx, ny, nx)) &&
              (p->crow_y = alloc_rows(t, p->cy, ny, nx)) && (p->crow_z = alloc_rows(t, p->cz, ny, nx));
    if (!ok) {
        bsp_free_patch(p);
        return nullptr;
    }
    return p;
}

void bsp_free_patch(BsplinePatch* p)
{
    if (!p)
        return;
    mem_free_all_tracked(p->blocks);
    std::free(p);
}

int bsp_control_point(BsplinePatch* p, int i, int j, float xyz[3], int write)
{
    // The range check comes before the row tables are indexed with j.
    if (!p || i < 0 || j < 0 || i > p->nx - 1 || j > p->ny - 1)
        return 0;
    float* const rows[3] = {p->crow_x[j], p->crow_y[j], p->crow_z[j]};
    for (int c = 0; c < 3; c++) {
        if (write)
            rows[c][i] = xyz[c];
        else
            xyz[c] = rows[c][i];
    }
    return 1;
}

void bsp_build_bezier_net(BsplinePatch* p)
{
    if (!p)
        return;
    int nu = p->segs_u, nv = p->segs_v;
    int bw = 3 * nu + 1;
    float* ctrl[3] = {p->cx, p->cy, p->cz};
    float* net[3] = {p->bx, p->by, p->bz};
    // One buffer serves both passes, so it is sized for the longer direction.
    std::vector<double> line(static_cast<size_t>(nu > nv ? nu + 1 : nv + 1));
    for (int c = 0; c < 3; c++) {
        // Rows in u: control row j goes to Bezier row 3j.
        for (int j = 0; j <= nv; j++) {
            for (int i = 0; i <= nu; i++)
                line[i] = ctrl[c][j * p->nx + i];
            convert_curve(line.data(), nu, net[c] + static_cast<size_t>(3 * j) * bw, 1);
        }
        // Columns in v through the rows just made.
        for (int a = 0; a < bw; a++) {
            // The column is copied out before converting, because convert_curve writes its joints
            // back into the same rows 3j. Reading straight from the net would feed changed values
            // into the next joint.
            for (int j = 0; j <= nv; j++)
                line[j] = net[c][static_cast<size_t>(3 * j) * bw + a];
            convert_curve(line.data(), nv, net[c] + a, bw);
        }
    }
}

void bsp_surface_point(const BsplinePatch* p, float u, float v, float out[3])
{
    double r[3];
    point_at(p, u, v, r);
    for (int c = 0; c < 3; c++)
        out[c] = static_cast<float>(r[c]);
}

void bsp_segment_point(const BsplinePatch* p, int s, int t, double lu, double lv, float out[3])
{
    if (s < 0)
        s = 0;
    if (t < 0)
        t = 0;
    // A segment number outside the patch moves to the nearest one, and to 0 in a direction without
    // segments; lu and lv are used as given.
    if (s > p->segs_u - 1)
        s = p->segs_u > 0 ? p->segs_u - 1 : 0;
    if (t > p->segs_v - 1)
        t = p->segs_v > 0 ? p->segs_v - 1 : 0;
    double r[3];
    segment_at(p, s, t, lu, lv, r);
    for (int c = 0; c < 3; c++)
        out[c] = static_cast<float>(r[c]);
}

void bsp_cross(const float a[3], const float b[3], float out[3])
{
    // The products are formed in double and all three are finished before the first store, which
    // is what permits out to overlap an input.
    double x = static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1];
    double y = static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2];
    double z = static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0];
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
}

int bsp_surface_point_normal(const BsplinePatch* p, float u, float v, float point[3], float normal[3])
{
    const float h = 0.001f;
    float u2 = u + h, v2 = v + h;
    // Near the far edge the base point steps back and the old parameter becomes the second sample.
    // Both differences thus still run towards growing u and v, and the normal does not flip there.
    if (u2 >= 1.0f) {
        u2 = u;
        u = u - h;
    }
    if (v2 >= 1.0f) {
        v2 = v;
        v = v - h;
    }
    double p0[3], pu[3], pv[3];
    point_at(p, u, v, p0);
    point_at(p, u2, v, pu);
    point_at(p, u, v2, pv);
    double a[3], b[3];
    for (int c = 0; c < 3; c++) {
        a[c] = pv[c] - p0[c];
        b[c] = pu[c] - p0[c];
        point[c] = static_cast<float>(p0[c]);
    }
    // The order of the factors fixes the side: with u running along +x and v along +y, a = (0, h,
    // 0) and b = (h, 0, 0) give a normal along -z.
    double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Coincident control points leave no direction: the normal stays zero.
    if (!(len > 1e-12)) {
        normal[0] = normal[1] = normal[2] = 0.0f;
        return 0;
    }
    for (int c = 0; c < 3; c++)
        normal[c] = static_cast<float>(n[c] / len);
    return 1;
}
