// Subdivision: an edge table gives each edge one midpoint; triangle i
// becomes triangles 4i to 4i+3 with i's attribute and flag byte.
#include "geometry/subdivide.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/list.h"
#include "objects/drei_objekt.h"
#include "objects/pkl.h"
#include "objects/services.h"
#include "tovak/treq.h"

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

SubdivContext subdiv_ctx = {0.3f, 0};

}  // namespace

int body_subdivide(GEO_OBJEKT* body, int mode, float factor)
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
    size_t K = (size_t(9) * size_t(n)) / 2;
    std::vector<uint32_t> lo, hi, mid;
    std::vector<Triangle> tris;
    std::vector<uint16_t> attrs;
    std::vector<uint8_t> flags;
    try {
        lo.assign(K, FREE);
        hi.assign(K, FREE);
        mid.assign(K, FREE);
        tris.assign(d->triangles, d->triangles + n);
        attrs.assign(d->attrs, d->attrs + n);
        flags.assign(d->flags, d->flags + n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const Triangle& t : tris)
        if (t.a >= uint32_t(P) || t.b >= uint32_t(P) || t.c >= uint32_t(P))
            return 0;
    auto slot_of = [&](uint32_t a, uint32_t b) {
        uint32_t l = a < b ? a : b, h = a < b ? b : a;
        size_t s = ((uint64_t(l) + 1) * h + l) % K;
        while (hi[s] != FREE && !(lo[s] == l && hi[s] == h))
            s = (s + 1 == K) ? 0 : s + 1;
        return s;
    };
    int E = 0;
    for (const Triangle& t : tris) {
        const uint32_t e[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
        for (const auto& ed : e) {
            size_t s = slot_of(ed[0], ed[1]);
            if (hi[s] == FREE) {
                lo[s] = ed[0] < ed[1] ? ed[0] : ed[1];
                hi[s] = ed[0] < ed[1] ? ed[1] : ed[0];
                E++;
            }
        }
    }
    // Grow the triangle arrays, then the points; a body whose arrays
    // cannot grow stays as it was.
    if (!drei_set_triangle_count(body, 4 * n))
        return 0;
    if (!geo_set_point_count(body, P + E)) {
        drei_set_triangle_count(body, n);
        return 0;
    }
    d = drei_body(body);
    svc_progress_open("Unterteilen");
    uint32_t next = uint32_t(P);
    for (int i = 0; i < n; i++) {
        const Triangle& t = tris[i];
        const uint32_t e[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
        for (const auto& ed : e) {
            size_t s = slot_of(ed[0], ed[1]);
            if (mid[s] == FREE) {
                Vec3 p0, p1;
                geo_get_point(body, int(lo[s]), &p0);
                geo_get_point(body, int(hi[s]), &p1);
                Vec3 m{(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f};
                mid[s] = next++;
                geo_set_point(body, int(mid[s]), &m);
            }
        }
        if (i % 50 == 0)
            svc_progress_set(0.3f * float(i) / float(n));
    }
    for (int i = 0; i < n; i++) {
        const Triangle t = tris[i];
        uint32_t mab = mid[slot_of(t.a, t.b)], mbc = mid[slot_of(t.b, t.c)], mca = mid[slot_of(t.c, t.a)];
        const Triangle four[4] = {{mab, mbc, mca}, {t.a, mab, mca}, {mab, t.b, mbc}, {mca, mbc, t.c}};
        for (int k = 0; k < 4; k++) {
            d->triangles[4 * i + k] = four[k];
            d->attrs[4 * i + k] = attrs[i];
            d->flags[4 * i + k] = flags[i];
        }
        if (i % 50 == 0)
            svc_progress_set(0.3f + 0.3f * float(i) / float(n));
    }
    d->count = 4 * n;
    if (mode == SUBDIV_CRUMPLE_UP || mode == SUBDIV_CRUMPLE_OUT) {
        Vec3 p0;
        geo_get_point(body, 0, &p0);
        uint32_t seed;
        std::memcpy(&seed, &p0.x, sizeof seed);
        std::srand(seed);
        Vec3 mn, mx;
        geo_get_bounds(body, &mn, &mx);
        Vec3 c{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
        size_t done = 0;
        for (size_t s = 0; s < K; s++) {
            if (hi[s] == FREE)
                continue;
            Vec3 a, b, p;
            geo_get_point(body, int(lo[s]), &a);
            geo_get_point(body, int(hi[s]), &b);
            geo_get_point(body, int(mid[s]), &p);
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
            geo_set_point(body, int(mid[s]), &p);
            if (++done % 50 == 0)
                svc_progress_set(0.6f + 0.4f * float(done) / float(E));
        }
    }
    body->frame.origin = origin;
    drei_update_groups_after_subdivide(body, nullptr, map_four);
    list_free(map_list);
    map_list = nullptr;
    drei_rebuild_material_bindings(body);
    geo_points_changed(body);
    svc_progress_close();
    return 1;
}

intptr_t subdiv_tool_begin(void) { return reinterpret_cast<intptr_t>(&subdiv_ctx); }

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

int subdiv_tool_run(int mode, ListNode* list, intptr_t context, char* msg)
{
    SubdivContext* ctx = context ? reinterpret_cast<SubdivContext*>(context) : &subdiv_ctx;
    if (!list)
        return 0;
    GEO_OBJEKT* body = GEO(reinterpret_cast<QVL_OBJEKT*>(list->data));
    if (mode != SUBDIV_PLAIN) {
        float f = ctx->factor;
        if (!treq_ask_float(shell_settings.main_window, "faktor", ctx->factor, &f)) {
            if (mode == SUBDIV_CRUMPLE_OUT)
                svc_notice("canceld");
            return 1;
        }
        ctx->factor = f;
    }
    ctx->mode = mode;
    svc_wait_cursor(1);
    int ok = body_subdivide(body, mode, ctx->factor);
    svc_wait_cursor(0);
    if (!ok) {
        std::snprintf(msg, 200, "%s", "Kein Speicher");
        return 0;
    }
    if (pkl_contains(pkl_main_id, body)) {
        pkl_show_object_in_views(pkl_main_id, body);
        svc_dm_redraw();
    }
    return 1;
}
