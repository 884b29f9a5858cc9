// Primitive builders of triangle-mesh bodies.
#include "tools/primitives.h"

#include <cmath>
#include <cstring>

#include "base/list.h"
#include "objects/drei_objekt.h"

namespace {

// Empties the body: its groups, triangles and points.
int discard_mesh(GEO_OBJEKT* body)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    // Triangles refer to points by index, so they go before the points do.
    drei_clear_triangles(body);
    while (d->groups) {
        char name[DREI_GROUP_NAME_LEN];
        // A copy, so that the name passed on does not lie inside the group being removed.
        std::memcpy(name, reinterpret_cast<PointGroup*>(d->groups->data)->name, sizeof name);
        // The loop takes the head of the list each time; going on after a failed removal would
        // never end.
        if (!drei_remove_point_group(body, name))
            break;
    }
    return geo_set_point_count(body, 0);
}

// Room for `points` points and `triangles` more triangles.
int make_room(GEO_OBJEKT* body, int points, int triangles)
{
    if (!geo_set_point_count(body, points))
        return 0;
    return drei_set_triangle_count(body, drei_get_triangle_count(body) + triangles);
}

void put(GEO_OBJEKT* body, int i, double x, double y, double z)
{
    Vec3 p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    geo_set_point(body, i, &p);
}

}  // namespace

int prim_build_box(GEO_OBJEKT* body, const Vec3* c, float a, float b, float d)
{
    if (!drei_body(body) || !discard_mesh(body) || !make_room(body, 8, 12))
        return 0;
    // `c` is the centre: c->x 10 and a 4 give x0 8 and x1 12.
    double x0 = c->x - a / 2.0, x1 = x0 + a;
    double y0 = c->y - b / 2.0, y1 = y0 + b;
    double z0 = c->z - d / 2.0, z1 = z0 + d;
    // Corner i + 4 lies at z1 above corner i; the triangle table depends on this order.
    const double corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    for (int i = 0; i < 8; i++)
        put(body, i, corners[i][0], corners[i][1], corners[i][2]);
    // Two triangles per face, wound so that with positive sizes the right-hand normal points
    // outwards. Swapping two indices would turn a triangle inside out.
    static const int tris[12][3] = {{0, 1, 4}, {4, 1, 5}, {0, 4, 3}, {3, 4, 7}, {1, 2, 6}, {1, 6, 5},
                                    {2, 3, 7}, {2, 7, 6}, {4, 5, 7}, {7, 5, 6}, {1, 0, 3}, {1, 3, 2}};
    // A failure here leaves the old mesh gone and the new one partly built.
    for (const auto& t : tris)
        if (drei_add_triangle(body, t[0], t[1], t[2]) < 0)
            return 0;
    return 1;
}

int prim_build_sphere(GEO_OBJEKT* body, const Vec3* c, float r, int n, int m, int replace)
{
    // No segments: only the two poles; a negative count is refused.
    if (!drei_body(body) || m < 0)
        return 0;
    if (n < 3)
        n = 3;
    if (replace && !discard_mesh(body))
        return 0;
    // When adding to an existing mesh, all new indices are shifted past the points already there.
    int base = geo_get_point_count(body);
    int ring = n - 1;
    // n = 4 and m = 6 give 3 points per meridian, 18 in total, plus 2 poles, and 36 triangles.
    int total = m * ring;
    if (!make_room(body, base + total + 2, 2 * total))
        return 0;
    put(body, base, c->x + r, c->y, c->z);
    put(body, base + 1, c->x - r, c->y, c->z);
    const double pi = 3.14159;
    double phi = 0.0;
    for (int j = 0; j < m; j++, phi += 2.0 * M_PI / m) {
        for (int i = 1; i <= ring; i++) {
            double theta = i * pi / n;
            // Each meridian takes `ring` consecutive points after the two poles, which lie on the
            // x axis.
            put(body, base + 2 + j * ring + (i - 1), c->x + r * std::cos(theta),
                c->y + r * std::sin(theta) * std::cos(phi), c->z + r * std::sin(theta) * std::sin(phi));
        }
    }
    for (int j = 0; j < m; j++) {
        int a = base + 2 + j * ring;
        // The modulo joins the last meridian to the first and closes the surface.
        int b = base + 2 + ((j + 1) % m) * ring;
        if (drei_add_triangle_flagged(body, base, a, b) < 0)
            return 0;
        for (int i = 0; i < ring - 1; i++) {
            // Each quad between neighbouring meridians is split along the diagonal from a + i to b
            // + i + 1.
            if (drei_add_triangle_flagged(body, a + i, b + i + 1, b + i) < 0)
                return 0;
            if (drei_add_triangle_flagged(body, a + i, a + i + 1, b + i + 1) < 0)
                return 0;
        }
        // Here b comes before a, the reverse of the first pole, to keep the same side outwards.
        if (drei_add_triangle_flagged(body, base + 1, b + ring - 1, a + ring - 1) < 0)
            return 0;
    }
    return 1;
}

int prim_build_torus(GEO_OBJEKT* body, const Vec3* c, float r, float R, int n, int m)
{
    // No ring segments leave the body empty; a negative count is refused.
    if (!drei_body(body) || m < 0)
        return 0;
    if (n < 3)
        n = 3;
    if (!discard_mesh(body) || !make_room(body, m * n, 2 * m * n))
        return 0;
    const double two_pi = 6.2831853;
    for (int j = 0; j < m; j++) {
        double phi = j * two_pi / m;
        for (int i = 0; i < n; i++) {
            double theta = i * two_pi / n;
            // Distance from the x axis, which the ring runs around: r = 1 and R = 5 give 4 on the
            // inside and 6 on the outside.
            double w = r * std::sin(theta) + R;
            put(body, j * n + i, c->x + r * std::cos(theta), c->y + std::cos(phi) * w, c->z + std::sin(phi) * w);
        }
    }
    for (int j = 0; j < m; j++) {
        // Start indices of two neighbouring sections; with m = 4 and n = 3 the last section, s =
        // 9, connects to t = 0.
        int s = j * n, t = ((j + 1) * n) % (m * n);
        for (int i = 0; i < n; i++) {
            // Closes the section itself: for n = 3, point 2 is followed by point 0.
            int i1 = (i + 1) % n;
            if (drei_add_triangle_flagged(body, s + i, t + i1, t + i) < 0)
                return 0;
            if (drei_add_triangle_flagged(body, s + i, s + i1, t + i1) < 0)
                return 0;
        }
    }
    return 1;
}
