// Primitive builders of triangle-mesh bodies.
#include "geometry/primitives.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/expr.h"
#include "base/list.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "geometry/generators.h"

namespace {

// Empties the body: its groups, triangles and points.
int discard_mesh(GEO_OBJEKT* body)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    drei_clear_triangles(body);
    // Removal goes by name, and the name is copied first so that it does not point into the record
    // being removed. A refused removal ends the loop, which would otherwise meet the same first
    // group again and again.
    while (d->groups) {
        char name[DREI_GROUP_NAME_LEN];
        std::memcpy(name, reinterpret_cast<PointGroup*>(d->groups->data)->name, sizeof name);
        if (!drei_remove_point_group(body, name))
            break;
    }
    return geo_set_point_count(body, 0);
}

// Room for `points` points and `triangles` more triangles.
int make_room(GEO_OBJEKT* body, int points, int triangles)
{
    // The point number is the body's new total, while the triangles come on top of its present
    // count. A builder that appends must therefore add the existing points itself, as the sphere
    // does with base.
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
    double x0 = c->x - a / 2.0, x1 = x0 + a;
    double y0 = c->y - b / 2.0, y1 = y0 + b;
    double z0 = c->z - d / 2.0, z1 = z0 + d;
    const double corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    for (int i = 0; i < 8; i++)
        put(body, i, corners[i][0], corners[i][1], corners[i][2]);
    // Corner i + 4 lies straight above corner i. With positive edge lengths each triple runs
    // counterclockwise seen from outside: 0, 1, 4 has its normal along -Y. Swapping two numbers
    // would turn that face inwards.
    static const int tris[12][3] = {{0, 1, 4}, {4, 1, 5}, {0, 4, 3}, {3, 4, 7}, {1, 2, 6}, {1, 6, 5},
                                    {2, 3, 7}, {2, 7, 6}, {4, 5, 7}, {7, 5, 6}, {1, 0, 3}, {1, 3, 2}};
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
    int base = geo_get_point_count(body);
    // Each segment owns one arc of n - 1 points between the shared poles, and its strip takes 2 x
    // ring triangles. With n = 4 and m = 6 that makes 18 + 2 points and 36 triangles.
    int ring = n - 1;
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
            put(body, base + 2 + j * ring + (i - 1), c->x + r * std::cos(theta),
                c->y + r * std::sin(theta) * std::cos(phi), c->z + r * std::sin(theta) * std::sin(phi));
        }
    }
    for (int j = 0; j < m; j++) {
        int a = base + 2 + j * ring;
        // The modulo joins the last arc to the first: for m = 6, j = 5 it gives arc 0.
        int b = base + 2 + ((j + 1) % m) * ring;
        if (drei_add_triangle_flagged(body, base, a, b) < 0)
            return 0;
        for (int i = 0; i < ring - 1; i++) {
            if (drei_add_triangle_flagged(body, a + i, b + i + 1, b + i) < 0)
                return 0;
            if (drei_add_triangle_flagged(body, a + i, a + i + 1, b + i + 1) < 0)
                return 0;
        }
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
            double w = r * std::sin(theta) + R;
            put(body, j * n + i, c->x + r * std::cos(theta), c->y + std::cos(phi) * w, c->z + std::sin(phi) * w);
        }
    }
    for (int j = 0; j < m; j++) {
        // First points of this tube circle and of the next. For m = 4, n = 3, j = 3 they are 9 and
        // 12 % 12 = 0, which closes the ring.
        int s = j * n, t = ((j + 1) * n) % (m * n);
        for (int i = 0; i < n; i++) {
            int i1 = (i + 1) % n;
            if (drei_add_triangle_flagged(body, s + i, t + i1, t + i) < 0)
                return 0;
            if (drei_add_triangle_flagged(body, s + i, s + i1, t + i1) < 0)
                return 0;
        }
    }
    return 1;
}

int prim_build_tetra(GEO_OBJEKT* body, const Vec3* c, float a, float b, float d)
{
    if (!drei_body(body) || !discard_mesh(body) || !make_room(body, 4, 4))
        return 0;
    double x0 = c->x - a / 2.0, x1 = x0 + a;
    double y0 = c->y - b / 2.0, y1 = y0 + b;
    double z0 = c->z - d / 2.0, z1 = z0 + d;
    put(body, 0, x0, y0, z0);
    put(body, 1, x1, y0, z0);
    put(body, 2, 0, y1, z0);
    put(body, 3, 0, 0, z1);
    // Each triple leaves out a different point, so every edge belongs to exactly two faces.
    static const int tris[4][3] = {{0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {0, 2, 1}};
    for (const auto& t : tris)
        if (drei_add_triangle(body, t[0], t[1], t[2]) < 0)
            return 0;
    return 1;
}

namespace {
// The point being computed, handed from prim_build_height_field to prim_formula_xy. There is one
// pair for the whole program, so two formula surfaces must not be computed at the same time.
double formula_x = 0, formula_y = 0;
}  // namespace

int prim_formula_xy(const char* name, double* value)
{
    if (!name || !name[0] || name[1])
        return 0;
    // The comma operator stores the coordinate and then returns 1, so a coordinate of 0 is not
    // mistaken for an unknown name.
    if (name[0] == 'X' || name[0] == 'x')
        return *value = formula_x, 1;
    if (name[0] == 'Y' || name[0] == 'y')
        return *value = formula_y, 1;
    return 0;
}

int prim_build_height_field(GEO_OBJEKT* body, float w, float d, float x0, float y0, int nx, int ny,
                            FormulaTree* formula, PrimHeightFn height)
{
    if (!drei_body(body))
        return 0;
    // Two points per side are the least that make a cell; this also keeps the divisor nx - 1 at 1
    // or more for zero and negative counts.
    if (nx < 3)
        nx = 2;
    if (ny < 3)
        ny = 2;
    int cells = (nx - 1) * (ny - 1);
    if (!discard_mesh(body) || !make_room(body, nx * ny, 2 * cells))
        return 0;
    double dx = w / double(nx - 1), dy = d / double(ny - 1);
    double y = y0;
    for (int j = 0; j < ny; j++, y += dy) {
        for (int i = 0; i < nx; i++) {
            double x = x0 + i * dx, z = 0;
            if (formula) {
                // Set anew before each evaluation, since the formula gets X and Y from here. A
                // formula that fails gives height 0 at that point and the build goes on.
                formula_x = x, formula_y = y;
                if (!expr_eval(formula, &z, nullptr))
                    z = 0;
            } else if (height) {
                z = height(static_cast<float>(x), static_cast<float>(y));
            }
            put(body, j * nx + i, x, y, z);
        }
    }
    for (int j = 0; j + 1 < ny; j++) {
        for (int i = 0; i + 1 < nx; i++) {
            int k = j * nx + i;
            // Adding both halves in a row makes cell q the triangles 2q and 2q + 1, which the
            // chess groups rely on. With nx = 4, the cell i = 2, j = 1 has k = 6 and triangles 10
            // and 11.
            if (drei_add_triangle(body, k, k + nx + 1, k + nx) < 0 || drei_add_triangle(body, k, k + 1, k + nx + 1) < 0)
                return 0;
        }
    }
    if (nx <= 2 && ny < 3)
        return 1;
    // The cells as they lie: ny-1 rows of nx-1 cells, neighbours differing.
    BitSet* white = bits_create(0, 2 * cells - 1);
    if (!white)
        return 0;
    for (int j = 0; j + 1 < ny; j++)
        for (int i = 0; i + 1 < nx; i++)
            if ((i + j) % 2) {
                int t = 2 * (j * (nx - 1) + i);
                bits_set(white, t);
                bits_set(white, t + 1);
            }
    int ok = 1;
    // The first name gets the set bits, the cells with odd i + j; inverting the set then leaves
    // the other cells for the second name.
    for (const char* name : {"Weiss", "Schwarz"}) {
        RangeList* ranges = bits_to_ranges_in(white, 0, 2 * cells - 1);
        if (ranges) {
            int count = 0;
            bits_ranges_count(ranges, &count);
            if (!drei_add_point_group(body, name, count, ranges)) {
                // The ranges are freed here only when the group was refused; otherwise they stay
                // with the group.
                std::free(ranges);
                ok = 0;
            }
        }
        bits_invert(white);
    }
    bits_free(white);
    return ok;
}

int prim_build_cylinder(GEO_OBJEKT* body, float rad, float length, int around, int along)
{
    if (!drei_body(body) || around < 1 || along < 1)
        return 0;
    if (!discard_mesh(body))
        return 0;
    QVL_OBJEKT* axis = obj_create(CLS_GEO_OBJEKT);
    QVL_OBJEKT* profile = obj_create(CLS_POL_OBJEKT);
    int ok = axis && profile;
    if (ok) {
        GEO_OBJEKT* p = GEO(profile);
        // The outline to be turned: one cap's centre, along + 1 points on the wall line, the other
        // cap's centre. For along = 2 and length = 10 the x values are 0, 0, 5, 10, 10.
        ok = geo_set_point_count(p, along + 3);
        if (ok) {
            put(p, 0, 0, 0, 0);
            put(p, 1, 0, -rad, 0);
            for (int i = 1; i <= along; i++)
                put(p, i + 1, double(i) * length / along, -rad, 0);
            put(p, along + 2, length, 0, 0);
            ok = gen_rotate_profile(p, GEO(axis), around + 1, 6.2831855f, body);
        }
    }
    if (ok) {
        int n = drei_get_triangle_count(body);
        for (int i = 0; i < n; i++)
            drei_set_triangle_flag(body, i, 1);
        // The profile has along + 2 edges, counted as two triangles each per step, and its first
        // and last edges make the caps. For along = 1 a block has 6 triangles: 0, 1, 4, 5 are cap
        // and 2, 3 wall.
        int block = 2 * along + 4;
        for (int r = 0; r < around; r++)
            for (int k : {0, 1, block - 2, block - 1})
                if (r * block + k < n)
                    drei_set_triangle_flag(body, r * block + k, 0);
        int points = geo_get_point_count(body);
        // Melting comes after the flags, which go by the triangle numbers as the sweep produced
        // them.
        drei_melt_points(body, 0.00001f, 0, points - 1, 0);
    }
    if (profile)
        obj_delete(profile);
    if (axis)
        obj_delete(axis);
    return ok;
}
