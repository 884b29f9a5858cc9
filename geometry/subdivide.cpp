// Subdivision: an edge table gives each edge one midpoint; triangle i
// becomes triangles 4i to 4i+3 with i's attribute and flag byte.
#include "geometry/subdivide.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "objects/classes/drei_objekt.h"
#include "geometry/progress.h"

namespace {

constexpr uint32_t FREE = 0xFFFFFFFFu;

// The mapping of old triangle i onto its four new ones, for the groups.
ListNode* map_list = nullptr;
ListNode* map_four(GEO_OBJEKT*, int i)
{
    list_free(map_list);
    map_list = nullptr;
    for (int k = 0; k < 4; k++)
        list_append(&map_list, intptr_t(4) * i + k);
    return map_list;
}

// Each edge of the body once, with its midpoint's number: an open
// addressed table of 4.5 slots per triangle.
struct EdgeTable {
    size_t K = 0;
    std::vector<uint32_t> lo, hi, mid;
    int edges = 0;

    size_t slot_of(uint32_t a, uint32_t b) const
    {
        uint32_t l = a < b ? a : b, h = a < b ? b : a;
        size_t s = ((uint64_t(l) + 1) * h + l) % K;
        while (hi[s] != FREE && !(lo[s] == l && hi[s] == h))
            s = (s + 1 == K) ? 0 : s + 1;
        return s;
    }
    void enter(const std::vector<Triangle>& tris)
    {
        for (const Triangle& t : tris) {
            const uint32_t e[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
            for (const auto& ed : e) {
                size_t s = slot_of(ed[0], ed[1]);
                if (hi[s] == FREE) {
                    lo[s] = ed[0] < ed[1] ? ed[0] : ed[1];
                    hi[s] = ed[0] < ed[1] ? ed[1] : ed[0];
                    edges++;
                }
            }
        }
    }
};

// The body's triangles as they were, kept while the arrays are rewritten.
struct OldTriangles {
    std::vector<Triangle> tris;
    std::vector<uint16_t> attrs;
    std::vector<uint8_t> flags;
};

// Appends each edge's midpoint after the body's P points (progress 0 to
// 0.3), then makes triangle i the four triangles 4i to 4i+3 (0.3 to 0.6).
void split(GEO_OBJEKT* body, int P, const OldTriangles& old, EdgeTable& t, const GeoProgress* progress)
{
    DREI_OBJEKT* d = drei_body(body);
    const int n = static_cast<int>(old.tris.size());
    uint32_t next = uint32_t(P);
    for (int i = 0; i < n; i++) {
        const Triangle& tr = old.tris[i];
        const uint32_t e[3][2] = {{tr.a, tr.b}, {tr.b, tr.c}, {tr.c, tr.a}};
        for (const auto& ed : e) {
            size_t s = t.slot_of(ed[0], ed[1]);
            if (t.mid[s] == FREE) {
                Vec3 p0, p1;
                geo_get_point(body, int(t.lo[s]), &p0);
                geo_get_point(body, int(t.hi[s]), &p1);
                Vec3 m{(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
                t.mid[s] = next++;
                geo_set_point(body, int(t.mid[s]), &m);
            }
        }
        if (i % 50 == 0)
            geo_progress(progress, 0.3f * float(i) / float(n));
    }
    for (int i = 0; i < n; i++) {
        const Triangle tr = old.tris[i];
        uint32_t mab = t.mid[t.slot_of(tr.a, tr.b)], mbc = t.mid[t.slot_of(tr.b, tr.c)],
                 mca = t.mid[t.slot_of(tr.c, tr.a)];
        const Triangle four[4] = {{mab, mbc, mca}, {tr.a, mab, mca}, {mab, tr.b, mbc}, {mca, mbc, tr.c}};
        for (int k = 0; k < 4; k++) {
            d->triangles[4 * i + k] = four[k];
            d->attrs[4 * i + k] = old.attrs[i];
            d->flags[4 * i + k] = old.flags[i];
        }
        if (i % 50 == 0)
            geo_progress(progress, 0.3f + 0.3f * float(i) / float(n));
    }
    d->count = 4 * n;
}

// Moves every midpoint up (+Z) or away from the centre of the body's box
// by up to `factor` times its edge's length; the random numbers start from
// the body's first point, so the same body crumples the same way (progress
// 0.6 to 1).
void crumple(GEO_OBJEKT* body, const EdgeTable& t, int mode, float factor, const GeoProgress* progress)
{
    Vec3 p0;
    geo_get_point(body, 0, &p0);
    uint32_t seed;
    std::memcpy(&seed, &p0.x, sizeof seed);
    std::srand(seed);
    Vec3 mn, mx;
    geo_get_bounds(body, &mn, &mx);
    Vec3 c{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    size_t done = 0;
    for (size_t s = 0; s < t.K; s++) {
        if (t.hi[s] == FREE)
            continue;
        Vec3 a, b, p;
        geo_get_point(body, int(t.lo[s]), &a);
        geo_get_point(body, int(t.hi[s]), &b);
        geo_get_point(body, int(t.mid[s]), &p);
        double len = std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                               double(a.z - b.z) * (a.z - b.z));
        double r = (std::rand() & 32767) * 0.00003051851 * factor;
        if (mode == SUBDIV_CRUMPLE_UP) {
            p.z += float(len * r);
        } else {
            double dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
            double dl = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A point at the centre has no direction to move in.
            if (dl > 0) {
                p.x += float(dx / dl * len * r);
                p.y += float(dy / dl * len * r);
                p.z += float(dz / dl * len * r);
            }
        }
        geo_set_point(body, int(t.mid[s]), &p);
        if (++done % 50 == 0)
            geo_progress(progress, 0.6f + 0.4f * float(done) / float(t.edges));
    }
}

}  // namespace

int body_subdivide(GEO_OBJEKT* body, int mode, float factor, const GeoProgress* progress)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    const int n = d->count;
    const int P = geo_get_point_count(body);
    // A body without triangles has nothing to divide.
    if (n <= 0)
        return 1;
    Vec3 origin = body->frame.origin;
    EdgeTable table;
    table.K = (size_t(9) * size_t(n)) / 2;
    OldTriangles old;
    try {
        table.lo.assign(table.K, FREE);
        table.hi.assign(table.K, FREE);
        table.mid.assign(table.K, FREE);
        old.tris.assign(d->triangles, d->triangles + n);
        old.attrs.assign(d->attrs, d->attrs + n);
        old.flags.assign(d->flags, d->flags + n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const Triangle& t : old.tris)
        if (t.a >= uint32_t(P) || t.b >= uint32_t(P) || t.c >= uint32_t(P))
            return 0;
    table.enter(old.tris);
    // Grow the triangle arrays, then the points; a body whose arrays
    // cannot grow stays as it was.
    if (!drei_set_triangle_count(body, 4 * n))
        return 0;
    if (!geo_set_point_count(body, P + table.edges)) {
        drei_set_triangle_count(body, n);
        return 0;
    }
    split(body, P, old, table, progress);
    if (mode == SUBDIV_CRUMPLE_UP || mode == SUBDIV_CRUMPLE_OUT)
        crumple(body, table, mode, factor, progress);
    body->frame.origin = origin;
    drei_update_groups_after_subdivide(body, nullptr, map_four);
    list_free(map_list);
    map_list = nullptr;
    drei_rebuild_material_bindings(body);
    geo_points_changed(body);
    return 1;
}

int subdiv_tool_check(intptr_t, ListNode*, QVL_OBJEKT* o, char* msg)
{
    if (!o || !obj_is_a(o, CLS_DREI_OBJEKT)) {
        std::snprintf(msg, 200, "%s %s", "Nur fuer ", "Dreieck");
        return 0;
    }
    if (!obj_lock_allows(o, 0, 2048)) {
        std::snprintf(msg, 200, "%s", "Nicht erlaubt");
        return 0;
    }
    return 1;
}
