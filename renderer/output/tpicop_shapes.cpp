// TPICOP flare shapes: discs, rings and star polygons, scan-converted into
// spans row by row and painted additively.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/vec.h"
#include "renderer/output/tpicop.h"

namespace {

// Shapes not reached yet and the spans of the current row.
std::vector<TpShape*> g_pending;
std::vector<TpSpan*> g_active;
std::vector<TpSpan*> g_new_spans;    // spans handed back while advancing
// The arrays come from malloc while the polygon records sit in the pool, so
// rnd_tpicop_shapes_clear walks this list to release them. It reads the records, so it has to run
// before the pools are freed.
std::vector<TpPolygon*> g_polygons;  // every polygon made, for its arrays

// Taking a record from the pool does not clear it, so each field is set here. A span that ends is
// only dropped from the lists; its record stays taken until the whole pool is freed.
TpSpan* span_new(TpShape* shape, int row, int part, float left, float right)
{
    auto* s = static_cast<TpSpan*>(rnd_pool_take(&rnd_tpicop.pools[TP_POOL_SPAN]));
    if (!s)
        return nullptr;
    s->left = left, s->right = right, s->row = row, s->shape = shape, s->part = part;
    return s;
}

// A row outside the circle gives a negative argument and so a half width of 0. The span then has
// left equal to right, which paints no pixel.
double root(double v) { return v > 0 ? std::sqrt(v) : 0.0; }

// ---- Discs ----

void disc_span(const TpDisc* d, TpSpan* s, int row)
{
    // With y = 50, r = 10 and row 56, dy is 6 and the half width is sqrt(100 - 36) = 8. For x =
    // 100 the span runs from 92 to 108.
    double dy = row - d->y;
    double w = root(static_cast<double>(d->r2) - dy * dy);
    s->left = static_cast<float>(d->x - w), s->right = static_cast<float>(d->x + w), s->row = row;
}

int disc_start(TpShape* shape, int row)
{
    auto* d = reinterpret_cast<TpDisc*>(shape);
    // A shape that lies between two rows, say from 10.2 to 10.8, is first looked at on row 11. It
    // has no row to paint, which counts as success without a span.
    if (row > shape->ymax)
        return 1;
    TpSpan* s = span_new(shape, row, 0, 0, 0);
    if (!s)
        return 0;
    disc_span(d, s, row);
    g_new_spans.push_back(s);
    return 1;
}

int disc_next(TpSpan* s, int row)
{
    if (row > s->shape->ymax)
        return 0;
    disc_span(reinterpret_cast<TpDisc*>(s->shape), s, row);
    return 1;
}

double disc_strength(const TpShape* shape, double x, double y)
{
    auto* d = reinterpret_cast<const TpDisc*>(shape);
    if (d->mode == TP_HARD)
        return d->strength1;
    // t is 0 at the centre and 1 at the rim; a radius of 0 must not divide. At t = 0.5 with
    // strengths 1 and 0 the quadratic mode gives 0.25 and the linear one 0.5.
    double t = d->r > 0 ? std::sqrt((x - d->x) * (x - d->x) + (y - d->y) * (y - d->y)) / d->r : 0.0;
    if (d->mode == TP_SOFT_QUADRATIC)
        return t * t * d->strength1 + (1 - t * t) * d->strength2;
    return (1 - t) * d->strength1 + t * d->strength2;
}

void disc_paint(const TpSpan* s, int width, uint8_t* r, uint8_t* g, uint8_t* b)
{
    rnd_tpicop_paint_span(s, reinterpret_cast<const TpDisc*>(s->shape)->colour, disc_strength, width, r, g, b);
}

// ---- Rings ----

// Which part of the ring a row belongs to: 0 above the hole, 3 below it,
// 1 for the sides (the left side; the right side is its partner).
int ring_part(const TpRing* ring, int row)
{
    // For y = 100 and r1 = 5, rows up to 94 are above the hole, 95 to 104 cross it and 105 onwards
    // are below. The half-open range gives each row one part.
    if (row < ring->y - ring->r1)
        return 0;
    if (row >= ring->y + ring->r1)
        return 3;
    return 1;
}

void ring_span(const TpRing* ring, TpSpan* s, int row)
{
    double dy = row - ring->y;
    double outer = root(static_cast<double>(ring->r2sq) - dy * dy);
    double inner = root(static_cast<double>(ring->r1sq) - dy * dy);
    s->row = row;
    switch (s->part) {
    case 1: s->left = static_cast<float>(ring->x - outer), s->right = static_cast<float>(ring->x - inner); break;
    case 2: s->left = static_cast<float>(ring->x + inner), s->right = static_cast<float>(ring->x + outer); break;
    default: s->left = static_cast<float>(ring->x - outer), s->right = static_cast<float>(ring->x + outer); break;
    }
}

int ring_start(TpShape* shape, int row)
{
    auto* ring = reinterpret_cast<TpRing*>(shape);
    if (row > shape->ymax)
        return 1;
    int part = ring_part(ring, row);
    TpSpan* s = span_new(shape, row, part, 0, 0);
    if (!s)
        return 0;
    ring_span(ring, s, row);
    g_new_spans.push_back(s);
    // A ring thinner than a row can have its first row already beside the hole, so both sides may
    // have to be made at the start.
    if (part == 1) {
        TpSpan* right = span_new(shape, row, 2, 0, 0);
        if (!right)
            return 0;
        ring_span(ring, right, row);
        g_new_spans.push_back(right);
    }
    return 1;
}

int ring_next(TpSpan* s, int row)
{
    auto* ring = reinterpret_cast<TpRing*>(s->shape);
    if (row > s->shape->ymax)
        return 0;
    int part = ring_part(ring, row);
    if (s->part == 0 && part == 1) {
        // The full span reaches the hole: it becomes the left side and a
        // right side joins it.
        TpSpan* right = span_new(s->shape, row, 2, 0, 0);
        if (!right)
            return 0;
        // The right side is complete for this row. It waits in g_new_spans because the caller is
        // still looping over g_active, and it is first moved on the next row.
        ring_span(ring, right, row);
        g_new_spans.push_back(right);
        s->part = 1;
    } else if (part == 3 && s->part != 3) {
        // At the end of the hole the left side (or a full span that skipped
        // a hole no row meets) becomes the lower full span; the right side
        // ends.
        if (s->part == 2)
            return 0;
        // For example y = 100.5 and r1 = 0.3 put the hole between 100.2 and 100.8: row 100 is part
        // 0 and row 101 is already part 3.
        s->part = 3;
    }
    // The part has to be settled before this call, since ring_span chooses the limits by it.
    ring_span(ring, s, row);
    return 1;
}

double ring_strength(const TpShape* shape, double x, double y)
{
    auto* ring = reinterpret_cast<const TpRing*>(shape);
    if (ring->mode == TP_HARD)
        return ring->strength1;
    double d = std::sqrt((x - ring->x) * (x - ring->x) + (y - ring->y) * (y - ring->y));
    // t runs from 0 at the inner rim to 1 at the outer one. Equal radii give a width of 0, and
    // then strength1 applies throughout.
    double t = ring->width > 0 ? (d - ring->r1) / ring->width : 0.0;
    return (1 - t) * ring->strength1 + t * ring->strength2;
}

void ring_paint(const TpSpan* s, int width, uint8_t* r, uint8_t* g, uint8_t* b)
{
    rnd_tpicop_paint_span(s, reinterpret_cast<const TpRing*>(s->shape)->colour, ring_strength, width, r, g, b);
}

// ---- Polygons ----

// The x crossings of the row with the active edges, sorted; edges whose
// lower end the row has passed leave, edges whose upper end it reached
// enter (each edge covers the rows y0 <= row < y1).
void polygon_row(TpPolygon* p, int row)
{
    // Rows must come in increasing order: next_edge only moves forward, and an edge that has left
    // is not looked at again.
    int kept = 0;
    for (int i = 0; i < p->active_count; i++) {
        TpEdge* e = p->active[i];
        // Two edges meeting at a vertex on y = 12, one above and one below, swap here on row 12.
        // The vertex counts once, so the crossings keep pairing up.
        e->removed = !(row < e->y1);
        if (!e->removed)
            p->active[kept++] = e;
    }
    p->active_count = kept;
    while (p->next_edge < p->count && p->edges[p->next_edge]->y0 <= row) {
        TpEdge* e = p->edges[p->next_edge++];
        // Horizontal edges and edges lying between two rows never become active. Each edge enters
        // at most once, so active and crossings need no more than count places.
        if (row < e->y1)
            p->active[p->active_count++] = e;
    }
    for (int i = 0; i < p->active_count; i++) {
        TpEdge* e = p->active[i];
        // Computed afresh from the upper end, not stepped from the last row, so rounding errors do
        // not add up.
        e->x = e->x0 + (row - e->y0) * e->slope;
        p->crossings[i] = e->x;
    }
    std::sort(p->crossings, p->crossings + p->active_count);
}

int polygon_start(TpShape* shape, int row)
{
    auto* p = reinterpret_cast<TpPolygon*>(shape);
    if (row > shape->ymax || p->count < 3)
        return 1;
    // One span serves the polygon for all its rows. Its left and right are only the bounding box;
    // the real limits are in crossings, which polygon_paint reads.
    TpSpan* s = span_new(shape, row, 0, shape->xmin, shape->xmax);
    if (!s)
        return 0;
    polygon_row(p, row);
    g_new_spans.push_back(s);
    return 1;
}

int polygon_next(TpSpan* s, int row)
{
    if (row > s->shape->ymax)
        return 0;
    s->row = row;
    polygon_row(reinterpret_cast<TpPolygon*>(s->shape), row);
    return 1;
}

double polygon_strength(const TpShape* shape, double x, double y)
{
    auto* p = reinterpret_cast<const TpPolygon*>(shape);
    if (p->mode == TP_HARD)
        return p->strength1;
    double dx = x - p->x, dy = p->y - y;
    double t = p->radius > 0 ? std::sqrt(dx * dx + dy * dy) / p->radius : 0.0;
    double base = (1 - t) * p->strength1 + t * p->strength2;
    double theta = vec_angle_2d(dx, dy);
    // q counts the angular sectors, one for each ray, and f is the position within the sector,
    // from 0 to 1.
    double q = theta / p->step;
    double f = (theta - std::trunc(q) * p->step) / p->step;
    // g climbs linearly to 1 at mid-sector and falls back to 0 along a parabola: f = 0.25 gives
    // 0.5, f = 0.75 gives 0.75.
    double g = f < 0.5 ? 2 * f : 1 - (2 * (f - 0.5)) * (2 * (f - 0.5));
    // The strength is full at the sector borders and drops to floor times base in the middle. With
    // floor 0.2 and g = 0.5 the factor is 1 - 0.8 * 0.125 = 0.9.
    return base * (1 - (1 - p->floor) * g * g * g);
}

void polygon_paint(const TpSpan* s, int width, uint8_t* r, uint8_t* g, uint8_t* b)
{
    auto* p = reinterpret_cast<const TpPolygon*>(s->shape);
    // Even-odd filling: crossings 10, 20, 30 and 40 paint 10 to 20 and 30 to 40 and leave the gap
    // between them.
    for (int i = 0; i + 1 < p->active_count; i += 2) {
        TpSpan pair = *s;
        pair.left = p->crossings[i];
        pair.right = p->crossings[i + 1];
        rnd_tpicop_paint_span(&pair, p->colour, polygon_strength, width, r, g, b);
    }
}

}  // namespace

void rnd_tpicop_paint_span(const TpSpan* span, const float colour[3], TpStrengthFn strength, int width, uint8_t* red,
                           uint8_t* green, uint8_t* blue)
{
    // Written as negated comparisons so that a NaN limit is rejected too. A right limit of 0.9
    // must stop here, because -0.1 would truncate to pixel 0.
    if (!(span->left + 1.0 < width) || !(span->right - 1.0 >= 0))
        return;
    // Limits 3.2 and 7.9 give pixels 4 to 6; what lies outside the row is clipped.
    int first = std::max(0, static_cast<int>(span->left + 1.0));
    int last = std::min(width - 1, static_cast<int>(span->right - 1.0));
    uint8_t* rows[3] = {red, green, blue};
    for (int x = first; x <= last; x++) {
        double a = strength(span->shape, x, span->row);
        for (int c = 0; c < 3; c++) {
            // Painting only adds light.
            double add = colour[c] * a;
            // Catches negative amounts and NaN alike.
            if (!(add > 0))
                add = 0;
            // The factor is slightly above 1/255, so with nothing added the truncation below
            // returns the old value instead of one less. Pixel 100 with add = 0.2 becomes 151.
            double v = (0.0039215689 * rows[c][x] + add) * 255.0;
            rows[c][x] = v >= 255.0 ? 255 : static_cast<uint8_t>(v);
        }
    }
}

TpShape* rnd_tpicop_disc_new(float x, float y, float r, int mode, const float colour[3], float s1, float s2)
{
    auto* d = static_cast<TpDisc*>(rnd_pool_take(&rnd_tpicop.pools[TP_POOL_DISC]));
    if (!d)
        return nullptr;
    memset(d, 0, sizeof *d);
    // The head is the first member of each shape record, and the casts from TpShape back to the
    // full type depend on that.
    d->head = TpShape{x - r, x + r, y - r, y + r, disc_start, disc_next, disc_paint};
    d->x = x, d->y = y, d->r = r, d->r2 = r * r;
    memcpy(d->colour, colour, sizeof d->colour);
    d->strength1 = s1, d->strength2 = s2, d->mode = mode;
    return &d->head;
}

TpShape* rnd_tpicop_ring_new(float x, float y, float r1, float r2, int mode, const float colour[3], float s1, float s2)
{
    auto* ring = static_cast<TpRing*>(rnd_pool_take(&rnd_tpicop.pools[TP_POOL_RING]));
    if (!ring)
        return nullptr;
    memset(ring, 0, sizeof *ring);
    ring->head = TpShape{x - r2, x + r2, y - r2, y + r2, ring_start, ring_next, ring_paint};
    ring->x = x, ring->y = y, ring->r1 = r1, ring->r2 = r2;
    ring->width = r2 - r1, ring->r1sq = r1 * r1, ring->r2sq = r2 * r2;
    memcpy(ring->colour, colour, sizeof ring->colour);
    ring->strength1 = s1, ring->strength2 = s2, ring->mode = mode;
    return &ring->head;
}

TpShape* rnd_tpicop_polygon_new(int x, int y, int count, const float* xs, const float* ys, float radius, int mode,
                                const float colour[3], float s1, float s2, float floor, int rays)
{
    if (count < 0 || rays < 1)
        return nullptr;
    auto* p = static_cast<TpPolygon*>(rnd_pool_take(&rnd_tpicop.pools[TP_POOL_POLYGON]));
    if (!p)
        return nullptr;
    memset(p, 0, sizeof *p);
    // The box starts inside out so that the first point sets all four limits.
    p->head = TpShape{100000.0f, -100000.0f, 100000.0f, -100000.0f, polygon_start, polygon_next, polygon_paint};
    p->x = x, p->y = y, p->radius = radius;
    memcpy(p->colour, colour, sizeof p->colour);
    p->strength1 = s1, p->strength2 = s2, p->floor = floor, p->rays = rays, p->mode = mode;
    p->step = 6.28318f / static_cast<float>(rays);
    p->half_step = p->step * 0.5f;
    p->count = count;
    // At least one element, because malloc(0) may return null and would look like a failure.
    size_t n = static_cast<size_t>(count > 0 ? count : 1);
    p->xs = static_cast<float*>(malloc(n * sizeof(float)));
    p->ys = static_cast<float*>(malloc(n * sizeof(float)));
    p->edges = static_cast<TpEdge**>(malloc(n * sizeof(TpEdge*)));
    p->active = static_cast<TpEdge**>(malloc(n * sizeof(TpEdge*)));
    p->crossings = static_cast<float*>(malloc(n * sizeof(float)));
    if (!p->xs || !p->ys || !p->edges || !p->active || !p->crossings)
        goto fail;
    try {
        g_polygons.push_back(p);
    } catch (...) {
        goto fail;
    }
    for (int i = 0; i < count; i++) {
        p->xs[i] = xs[i], p->ys[i] = ys[i];
        p->head.xmin = std::min(p->head.xmin, xs[i]);
        p->head.xmax = std::max(p->head.xmax, xs[i]);
        p->head.ymin = std::min(p->head.ymin, ys[i]);
        p->head.ymax = std::max(p->head.ymax, ys[i]);
    }
    // The edges, each from its upper end, sorted by that end.
    for (int i = 0; i < count; i++) {
        auto* e = static_cast<TpEdge*>(rnd_pool_take(&rnd_tpicop.pools[TP_POOL_EDGE]));
        if (!e)
            goto fail;
        // The last point joins the first, closing the outline: with 3 points, i = 2 gives j = 0.
        int j = (i + 1) % count;
        bool down = ys[i] <= ys[j];
        e->x0 = down ? xs[i] : xs[j], e->y0 = down ? ys[i] : ys[j];
        e->x1 = down ? xs[j] : xs[i], e->y1 = down ? ys[j] : ys[i];
        e->slope = e->y1 > e->y0 ? (e->x1 - e->x0) / (e->y1 - e->y0) : 0.0f;
        e->x = e->x0, e->removed = 0;
        p->edges[i] = e;
    }
    // polygon_row stops at the first edge that starts below the row, so it needs this order.
    std::sort(p->edges, p->edges + count, [](const TpEdge* a, const TpEdge* b) { return a->y0 < b->y0; });
    return &p->head;
fail:
    // The failure may come before or after the polygon was listed. It must not stay listed once
    // its arrays are gone; its pool records remain taken.
    if (!g_polygons.empty() && g_polygons.back() == p)
        g_polygons.pop_back();
    free(p->xs), free(p->ys), free(p->edges), free(p->active), free(p->crossings);
    p->xs = p->ys = nullptr, p->edges = p->active = nullptr, p->crossings = nullptr;
    return nullptr;
}

int rnd_tpicop_shape_add(TpShape* shape)
{
    try {
        g_pending.push_back(shape);
    } catch (...) {
        return 0;
    }
    return 1;
}

void rnd_tpicop_shapes_clear()
{
    for (TpPolygon* p : g_polygons) {
        free(p->xs), free(p->ys), free(p->edges), free(p->active), free(p->crossings);
        p->xs = p->ys = nullptr, p->edges = p->active = nullptr, p->crossings = nullptr;
    }
    g_polygons.clear();
    g_pending.clear();
    g_active.clear();
    g_new_spans.clear();
}

void rnd_tpicop_shapes_advance(int row)
{
    g_new_spans.clear();
    size_t kept = 0;
    // Spans handed back that find no room would be missing from the picture
    // unnoticed: the run is failed instead (the driver looks at no_memory).
    try {
        // Surviving spans are moved down in place; kept never passes the reading position.
        for (TpSpan* s : g_active)
            if (s->shape->next(s, row))
                g_active[kept++] = s;
        g_active.resize(kept);
        g_active.insert(g_active.end(), g_new_spans.begin(), g_new_spans.end());
    } catch (const std::bad_alloc&) {
        rnd_tpicop.no_memory = true;
    }
    g_new_spans.clear();
}

int rnd_tpicop_shapes_activate(int row)
{
    g_new_spans.clear();
    size_t kept = 0;
    int ok = 1;
    for (TpShape* shape : g_pending) {
        // The test is strict: a shape with its top exactly on row 10 starts on row 11, one with
        // its top at 9.5 on row 10.
        if (ok && shape->ymin < row) {
            try {
                if (!shape->start(shape, row))
                    ok = 0;
            } catch (...) {
                rnd_tpicop.no_memory = true;
                ok = 0;
            }
            // A shape leaves the pending list whether its start succeeded or failed. After a
            // failure the remaining shapes are kept without being started.
            continue;
        }
        g_pending[kept++] = shape;
    }
    g_pending.resize(kept);
    try {
        g_active.insert(g_active.end(), g_new_spans.begin(), g_new_spans.end());
    } catch (...) {
        rnd_tpicop.no_memory = true;
        ok = 0;
    }
    g_new_spans.clear();
    return ok;
}

void rnd_tpicop_shapes_paint(int width, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    // Runs after activation, otherwise a shape would miss its first row. Overlapping shapes add up
    // in the same pixels, each channel stopping at 255.
    for (const TpSpan* s : g_active)
        s->shape->paint(s, width, red, green, blue);
}
