// Points on Bezier curves and circular arcs.
#include <cmath>

#include "base/util.h"

// While this is null, curve_bezier_point returns 0.
CurvePointFetch curve_point_fetch = nullptr;

int curve_bezier_point(void* object, const int32_t* index, int n, double t, Vec3* out)
{
    if (!curve_point_fetch)
        return 0;
    // With n below 1 the curve is a single point and t plays no part.
    if (n < 1)
        return curve_point_fetch(object, index[0], out) ? 1 : 0;
    if (n + 1 > CURVE_MAX_CONTROL)
        return 0;

    // Fetch the n + 1 control points.
    double q[CURVE_MAX_CONTROL][3];
    for (int k = 0; k <= n; k++) {
        Vec3 p;
        // A failed fetch ends the call before out is written.
        if (!curve_point_fetch(object, index[k], &p))
            return 0;
        q[k][0] = p.x, q[k][1] = p.y, q[k][2] = p.z;
    }

    // de Casteljau: n rounds, one point fewer in play per round.
    for (int round = n; round > 0; round--) {
        // Ascending k lets the points be overwritten in place, since q[k + 1] still holds the
        // previous round's value. For x values 0, 4, 4 and t = 0.5, the rounds give 2, 4 and then
        // 3.
        for (int k = 0; k < round; k++)
            for (int c = 0; c < 3; c++)
                q[k][c] += (q[k + 1][c] - q[k][c]) * t;
    }
    out->x = static_cast<float>(q[0][0]);
    out->y = static_cast<float>(q[0][1]);
    out->z = static_cast<float>(q[0][2]);
    return 1;
}

void curve_arc_points(double cx, double cy, double r, double a0, double a1, int direction, int n, float* xs, float* ys)
{
    if (n < 1)
        return;
    double sweep;
    // For a0 = 0 and a1 = 1.5708 the sweep is -4.7124, running through falling angles; direction 0
    // turns it into +1.5708.
    if (a1 > a0)
        sweep = a1 - a0 - 6.2831853;
    else if (a1 < a0)
        sweep = a1 - a0;
    else
        sweep = 6.2831855;
    if (direction == 0)
        sweep += 6.2831853;

    // Point 0, then each point the previous one turned about the centre.
    double x = cx + r * std::cos(a0), y = cy + r * std::sin(a0);
    xs[0] = static_cast<float>(x);
    ys[0] = static_cast<float>(y);
    if (n < 2)
        return;
    // n points span n - 1 steps, so the last one lands on the end angle.
    double step = sweep / (n - 1);
    double c = std::cos(step), s = std::sin(step);
    for (int k = 1; k < n; k++) {
        // Both offsets are taken before x changes, because the new y needs the old dx.
        double dx = x - cx, dy = y - cy;
        x = c * dx - s * dy + cx;
        y = c * dy + s * dx + cy;
        xs[k] = static_cast<float>(x);
        ys[k] = static_cast<float>(y);
    }
}
