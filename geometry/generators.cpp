// Sweep, rotation and helix builders and the grid mesher they share.
#include "geometry/generators.h"

#include <cmath>
#include <vector>

#include "objects/classes/drei_objekt.h"
#include "objects/classes/pol_objekt.h"

namespace {
// Returns a reference, so callers can assign through it; an index other than 0 or 1 means z.
float& vec_at(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
}  // namespace

// Every builder here that makes triangles ends in this function. The points must already lie in
// the body row by row; with no rows or no points per row there is nothing to mesh, and any
// triangle body counts as success.
int gen_mesh_grid(GEO_OBJEKT* body, int first, int m, int r, int close_rows, int close_columns)
{
    if (m < 1 || r < 1)
        return drei_body(body) ? 1 : 0;
    // A closed grid counts its first row, or each row's first point, once more at the end, so the
    // loops below need no extra pass for the closing band or quad.
    int rows = close_columns ? r + 1 : r;
    int per_row = close_rows ? m + 1 : m;
    int have = drei_get_triangle_count(body);
    if (have < 0 || !drei_set_triangle_count(body, have + (rows - 1) * (m + close_rows) * 2))
        return 0;
    for (int k = 0; k + 1 < rows; k++) {
        int c = first + k * m;
        // The closing band leads back to the first row. With first = 10, m = 4 and r = 3 the bands
        // run 10 to 14, 14 to 18 and 18 to 10.
        int d = (close_columns && k + 1 == r) ? first : c + m;
        for (int j = 1; j < per_row; j++) {
            // j reaches m only in a closed row, where the remainder leads back to the row's first
            // point: for m = 4 and j = 4, a is c + 3 and b is c. The two triangles share the
            // diagonal from b to e.
            int a = c + j - 1, b = c + (j % m), e = d + j - 1, f = d + (j % m);
            if (drei_add_triangle(body, a, b, e) < 0 || drei_add_triangle(body, b, f, e) < 0)
                return 1;
        }
    }
    return 1;
}

int gen_sweep_lines(GEO_OBJEKT* path, GEO_OBJEKT* profile, GEO_OBJEKT* body)
{
    if (!drei_body(body))
        return 0;
    // Read before the sweep, because afterwards the old point count can no longer be told.
    int first = geo_get_point_count(body);
    if (first < 0 || !pol_sweep_points(path, profile, body))
        return 0;
    // The sweep writes into an empty target; append when the body had points.
    int m = geo_get_point_count(profile), r = geo_get_point_count(path);
    // With 5 points before and 12 swept, a count of 17 means the rows start at 5, while 12 means
    // they replaced the old ones and start at 0.
    if (geo_get_point_count(body) < first + m * r)
        first = 0;
    return gen_mesh_grid(body, first, m, r, pol_is_closed(profile), pol_is_closed(path));
}

int gen_tube(GEO_OBJEKT* path, float radius, int segments, GEO_OBJEKT* body)
{
    // The circle is a temporary profile: it is deleted whether or not the sweep succeeds, and the
    // sweep runs only once its points exist.
    QVL_OBJEKT* circle = obj_create(CLS_POL_OBJEKT);
    if (!circle)
        return 0;
    Vec3 centre = {0, 0, 0};
    int ok = pol_round_points(GEO(circle), &centre, radius, segments) && gen_sweep_lines(path, GEO(circle), body);
    obj_delete(circle);
    return ok;
}

int gen_band_between(GEO_OBJEKT* first, GEO_OBJEKT* second, int n, GEO_OBJEKT* body)
{
    if (!drei_body(body) || n < 1)
        return 0;
    int m = geo_get_point_count(first);
    // Points are paired by index, so the second line may have more points than the first, but not
    // fewer; the surplus is ignored.
    if (m < 0 || geo_get_point_count(second) < m)
        return 0;
    int base = geo_get_point_count(body);
    if (!geo_set_point_count(body, base + m * n))
        return 0;
    // The two lines and the body may each have their own frame, so the points are blended in world
    // space, which needs all three matrices up to date first.
    geo_update_world_matrix(first);
    geo_update_world_matrix(second);
    geo_update_world_matrix(body);
    for (int k = 0; k < n; k++) {
        // One row stands on the first line.
        double t = n > 1 ? double(k) / (n - 1) : 0.0;
        for (int i = 0; i < m; i++) {
            Vec3 p, q;
            geo_get_point(first, i, &p);
            geo_get_point(second, i, &q);
            geo_point_to_world(first, &p);
            geo_point_to_world(second, &q);
            Vec3 v = {static_cast<float>((1 - t) * p.x + t * q.x), static_cast<float>((1 - t) * p.y + t * q.y),
                      static_cast<float>((1 - t) * p.z + t * q.z)};
            geo_point_to_object(body, &v);  // wherever the body's frame lies
            geo_set_point(body, base + k * m + i, &v);
        }
    }
    return gen_mesh_grid(body, base, m, n, pol_is_closed(first), 0);
}

namespace {

// Rows of the profile about the axis object's X axis: row k is turned by
// k x step, scaled about the profile's origin by scale(k), moved by k x
// offset step and its points turned by k x turn step about the profile's
// own origin (all in the axis's coordinates).
struct RowPlan {
    double step = 0;        // turn about the axis per row
    double scale_step = 0;  // growth per row (factor - 1) / (n - 1)
    Vec3 offset_step = {0, 0, 0};
    float turn_step[3] = {0, 0, 0};
};

// Turns p by a radians from axis i towards axis j; a quarter turn takes (1, 0) to (0, 1). Both
// components are read before either is written, since each result needs both old values.
void turn_in_plane(Vec3& p, double a, int i, int j)
{
    double s = std::sin(a), c = std::cos(a);
    double pi = vec_at(p, i), pj = vec_at(p, j);
    vec_at(p, i) = static_cast<float>(pi * c - pj * s);
    vec_at(p, j) = static_cast<float>(pj * c + pi * s);
}

// Returns the index of the first appended point, which the caller passes on to gen_mesh_grid, or
// -1 when the counts or the resize fail. It makes points only, no triangles.
int append_rows(GEO_OBJEKT* profile, GEO_OBJEKT* axis, int n, const RowPlan& plan, GEO_OBJEKT* body)
{
    int m = geo_get_point_count(profile);
    int base = geo_get_point_count(body);
    if (m < 0 || base < 0 || !geo_set_point_count(body, base + m * n))
        return -1;
    geo_update_world_matrix(profile);
    geo_update_world_matrix(axis);
    geo_update_world_matrix(body);
    // The profile's points and origin in the axis's coordinates.
    std::vector<Vec3> pts(m);
    // The profile is converted once, and each row is computed from these points and not from the
    // row before, so rounding errors do not add up along the rows.
    for (int i = 0; i < m; i++) {
        geo_get_point(profile, i, &pts[i]);
        geo_point_to_world(profile, &pts[i]);
        geo_point_to_object(axis, &pts[i]);
    }
    Vec3 origin = {0, 0, 0};
    geo_point_to_world(profile, &origin);
    geo_point_to_object(axis, &origin);
    for (int k = 0; k < n; k++) {
        // For a scale of 3 over five rows scale_step is 0.5, so f goes 1, 1.5, 2, 2.5, 3.
        double f = 1.0 + k * plan.scale_step;
        for (int i = 0; i < m; i++) {
            Vec3 p = pts[i];
            // The order matters: the row is turned and scaled about its own origin, then moved,
            // and only then turned about the axis. An offset across the axis therefore swings
            // round with the row, while one along X simply advances it.
            Vec3 d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
            turn_in_plane(d, k * plan.turn_step[0], 1, 2);
            turn_in_plane(d, k * plan.turn_step[1], 2, 0);
            turn_in_plane(d, k * plan.turn_step[2], 0, 1);
            p = {static_cast<float>(origin.x + f * d.x + k * plan.offset_step.x),
                 static_cast<float>(origin.y + f * d.y + k * plan.offset_step.y),
                 static_cast<float>(origin.z + f * d.z + k * plan.offset_step.z)};
            turn_in_plane(p, k * plan.step, 1, 2);
            geo_point_to_world(axis, &p);
            geo_point_to_object(body, &p);
            geo_set_point(body, base + k * m + i, &p);
        }
    }
    return base;
}

}  // namespace

int gen_rotate_profile(GEO_OBJEKT* profile, GEO_OBJEKT* axis, int n, float angle, GEO_OBJEKT* body)
{
    if (!drei_body(body) || !profile || !axis || n < 1)
        return 0;
    // A float angle seldom equals a full turn exactly, hence the tolerance.
    int full = std::fabs(angle - 6.2831853) < 0.0001;
    RowPlan plan;
    // The last row lands exactly on the given angle; a single row stays where the profile is.
    plan.step = n > 1 ? -double(angle) / (n - 1) : 0.0;
    int base = append_rows(profile, axis, n, plan, body);
    if (base < 0)
        return 0;
    return gen_mesh_grid(body, base, geo_get_point_count(profile), n, pol_is_closed(profile), full);
}

int gen_helix_profile(GEO_OBJEKT* profile, GEO_OBJEKT* axis, int n, float angle, float scale, const Vec3* offset,
                      const float* turn, GEO_OBJEKT* body)
{
    if (!drei_body(body) || !profile || !axis || n < 1)
        return 0;
    RowPlan plan;
    // With one row there is no step to divide by: the plan stays at zero and the row repeats the
    // profile in place. Otherwise each total is spread over n - 1 steps, so an offset of 8 over
    // five rows moves 2 per row. offset and turn may be null, meaning none.
    if (n > 1) {
        plan.step = -double(angle) / (n - 1);
        plan.scale_step = (scale - 1.0) / (n - 1);
        if (offset)
            plan.offset_step = {offset->x / (n - 1), offset->y / (n - 1), offset->z / (n - 1)};
        if (turn)
            for (int i = 0; i < 3; i++)
                plan.turn_step[i] = turn[i] / (n - 1);
    }
    int base = append_rows(profile, axis, n, plan, body);
    if (base < 0)
        return 0;
    return gen_mesh_grid(body, base, geo_get_point_count(profile), n, pol_is_closed(profile), 0);
}

int gen_wrap_sphere(GEO_OBJEKT* source, GEO_OBJEKT* copy, float R, float a, float b, float c)
{
    int n = geo_get_point_count(source);
    // The copy is not resized here, so it must already hold at least as many points as the source.
    if (n < 0 || geo_get_point_count(copy) < n)
        return 0;
    geo_update_world_matrix(source);
    geo_update_world_matrix(copy);
    Vec3 mn, mx;
    std::vector<Vec3> pts(n);
    for (int i = 0; i < n; i++) {
        geo_get_point(source, i, &pts[i]);
        geo_point_to_world(source, &pts[i]);
        // The first point seeds both corners of the world box, which the angles below are measured
        // against.
        if (i == 0)
            mn = mx = pts[i];
        for (int k = 0; k < 3; k++) {
            vec_at(mn, k) = std::fmin(vec_at(mn, k), vec_at(pts[i], k));
            vec_at(mx, k) = std::fmax(vec_at(mx, k), vec_at(pts[i], k));
        }
    }
    double ey = double(mx.y) - mn.y, ez = double(mx.z) - mn.z, mz = (double(mn.z) + mx.z) / 2;
    for (int i = 0; i < n; i++) {
        const Vec3& p = pts[i];
        // A source flat in y or z keeps that angle at 0.
        double u = ey != 0 ? (p.y - mn.y) / ey * a : 0.0;
        // Runs from c to c + b, less about a quarter turn: with c = 0 the lowest z lands at the
        // sphere's lower pole, and b = pi reaches the upper one.
        double v = (ez != 0 ? (p.z - mn.z) / ez * b : 0.0) + c - 1.570795;
        // The source's largest x lies on the sphere itself and smaller x further out. With R = 10
        // and a largest x of 2, a point at x = -1 gets radius 13, so the source's thickness is
        // kept.
        double r = R - p.x + mx.x;
        Vec3 q = {static_cast<float>((R + mx.x) - std::cos(u) * std::cos(v) * r),
                  static_cast<float>(mn.y + std::sin(u) * std::cos(v) * r), static_cast<float>(mz + std::sin(v) * r)};
        geo_point_to_object(copy, &q);
        geo_set_point(copy, i, &q);
    }
    geo_update_world_matrix(copy);
    return 1;
}
