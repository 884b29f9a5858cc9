// Curves from formulas of T and the circle and spiral presets.
#include "objects/classes/pol_generators.h"

#include <cstdio>
#include <new>
#include <vector>

#include "base/expr.h"
#include "base/util.h"
#include "base/utf8.h"
#include "objects/classes/pol_objekt.h"
#include "objects/geo/geo_objekt.h"

// Fills a line with points computed from three formulas of T, and builds a circle and a spiral as
// formula texts from two global value sets. A preset prints the current values into the texts and
// hands them to the general generator, which tabulates the coordinates and appends the points. The
// value sets get their defaults during static initialisation and are read afresh on each preset
// call.
PolCircleValues pol_circle_values;
PolSpiralValues pol_spiral_values;

void pol_generator_values_reset(void)
{
    pol_circle_values = PolCircleValues{};
    utf8_copy_text(pol_circle_values.name, sizeof pol_circle_values.name, "Kreis");
    pol_circle_values.radius = 1.0f;
    pol_circle_values.points = 20;
    pol_spiral_values = PolSpiralValues{};
    utf8_copy_text(pol_spiral_values.name, sizeof pol_spiral_values.name, "Spirale");
    pol_spiral_values.turns = 3;
    pol_spiral_values.per_turn = 20;
    pol_spiral_values.height = 1.0f;
    pol_spiral_values.radius = 1.0f;
}

namespace {
struct ValuesAtStart {
    ValuesAtStart() { pol_generator_values_reset(); }
} values_at_start;
}  // namespace

int pol_from_formulas(GEO_OBJEKT* line, const char* fx, const char* fy, const char* fz, float t0, float t1, int n,
                      char* msg)
{
    // expr_tabulate gets msg without a size, so the buffer must hold the longest error text it may
    // write.
    static_assert(int(POLGEN_MSG_SIZE) >= int(EXPR_ERROR_SIZE), "a formula's error text fits the message");
    msg[0] = 0;
    if (n < 1)
        return 0;
    std::vector<float> t, x, y, z;
    try {
        t.resize(n);
        x.resize(n);
        y.resize(n);
        z.resize(n);
    } catch (const std::bad_alloc&) {
        utf8_copy_text(msg, POLGEN_MSG_SIZE, "Kein Speicher");
        return 0;
    }
    float step = n > 1 ? (t1 - t0) / (n - 1) : 0.0f;
    float v = t0;
    for (int i = 0; i < n; i++, v += step)
        t[i] = v;
    // All three coordinates are tabulated before the first point is appended, so a faulty formula
    // leaves the line as it was.
    if (!expr_tabulate(fx, "T", n, t.data(), x.data(), msg) || !expr_tabulate(fy, "T", n, t.data(), y.data(), msg) ||
        !expr_tabulate(fz, "T", n, t.data(), z.data(), msg))
        return 0;
    for (int i = 0; i < n; i++) {
        int k = geo_add_point(line);
        if (k < 0) {
            utf8_copy_text(msg, POLGEN_MSG_SIZE, "Kein Speicher");
            return 0;
        }
        Vec3 p = {x[i], y[i], z[i]};
        geo_set_point(line, k, &p);
    }
    return 1;
}

int pol_preset_circle(GEO_OBJEKT* object, char* msg)
{
    char fx[64], fy[64];
    float r = pol_circle_values.radius;
    // At least 3 points, which also keeps the divisor n - 1 below from being 0.
    int n = pol_circle_values.points < 3 ? 3 : pol_circle_values.points;
    std::snprintf(fx, sizeof fx, "sin(t)*%f", r);
    std::snprintf(fy, sizeof fy, "cos(t)*%f", r);
    if (!pol_from_formulas(object, fx, fy, "0.0F", 0.0f, 360.0f - 360.0f / (n - 1), n, msg))
        return 0;
    pol_close(object);
    return 1;
}

int pol_preset_spiral(GEO_OBJEKT* line, char* msg)
{
    const PolSpiralValues& s = pol_spiral_values;
    float t1 = s.turns * 360.0f;
    char fx[64], fy[64], fz[96];
    std::snprintf(fx, sizeof fx, "sin(t)*%f", s.radius);
    std::snprintf(fy, sizeof fy, "cos(t)*%f", s.radius);
    std::snprintf(fz, sizeof fz, "(t/%f)*%f", t1, s.height);
    // Rounded to nearest: 3 x 20 gives 60.5, cut to 60. With 0 turns n is 0, and the generator
    // returns before t/0 is evaluated.
    int n = static_cast<int>(float(s.turns) * float(s.per_turn) + 0.5f);
    return pol_from_formulas(line, fx, fy, fz, 0.0f, t1, n, msg);
}
