// Actions on the named bodies of a triangle object.
#include "geometry/body_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/list.h"
#include "base/util.h"
#include "objects/classes/drei_objekt.h"
#include "geometry/body_functions.h"

namespace {

constexpr const char* NONE_CHOSEN = "1 oder mehrere Koerper auswaehlen";

// A null msg is skipped, and longer text is cut to fit the 200 bytes, terminator included.
void say(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, 200, "%s", text);
}

// Marks the group's ranges in a bit set with one bit per triangle and reads it back from index 0
// up, so the result is ascending and free of duplicates even when ranges overlap. body_subtract
// relies on that order when it sizes its own set by the last element. An empty result can mean an
// empty group or a failed allocation.
std::vector<int> group_triangles(DREI_OBJEKT* d, const PointGroup* g)
{
    std::vector<int> out;
    if (!g || !g->ranges || d->count <= 0)
        return out;
    BitSet* s = bits_create(0, d->count);
    if (!s)
        return out;
    bits_from_ranges(s, g->ranges);
    for (int i = 0; i < d->count; i++)
        if (bits_test(s, i))
            out.push_back(i);
    bits_free(s);
    return out;
}

// Adds a group over the triangles (sorted); 1, or 0.
int add_group(GEO_OBJEKT* body, const char* name, const std::vector<int>& tris)
{
    if (tris.empty())
        return 0;
    // The last element must be the largest, because it sizes the set: {2, 3, 7} gives 8 bits.
    BitSet* s = bits_create(0, tris.back() + 1);
    if (!s)
        return 0;
    for (int t : tris)
        bits_set(s, t);
    RangeList* r = bits_to_ranges(s);
    bits_free(s);
    if (!r)
        return 0;
    // The range list is freed here only when the group was not added; otherwise it is left to the
    // group.
    if (!drei_add_point_group(body, name, int(tris.size()), r)) {
        std::free(r);
        return 0;
    }
    return 1;
}

// Turns the selection list into one flag per point index, so that testing a corner is a lookup
// instead of a list walk. Entries outside the point range are dropped, and the list itself is
// freed here.
std::vector<char> selected_points(GEO_OBJEKT* body)
{
    std::vector<char> sel(size_t(std::max(0, geo_get_point_count(body))), 0);
    ListNode* list = geo_get_selected_points(body);
    for (ListNode* n = list; n; n = n->next)
        if (n->data >= 0 && size_t(n->data) < sel.size())
            sel[size_t(n->data)] = 1;
    list_free(list);
    return sel;
}

}  // namespace

int body_define_selected(GEO_OBJEKT* body, const char* name, char* msg)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    std::vector<char> sel = selected_points(body);
    std::vector<int> tris;
    for (int i = 0; i < d->count; i++) {
        const Triangle& t = d->triangles[i];
        // The size checks stand before the lookups, so a corner index beyond the points rejects
        // the triangle instead of reading past the flags.
        if (t.a < sel.size() && t.b < sel.size() && t.c < sel.size() && sel[t.a] && sel[t.b] && sel[t.c])
            tris.push_back(i);
    }
    // msg is not touched here, so a caller must empty it beforehand to tell this case from a
    // failure.
    if (tris.empty())
        return 0;
    if (!add_group(body, name, tris)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    return 1;
}

int body_duplicate(GEO_OBJEKT* body, PointGroup* group, const char* name, char* msg)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || !group) {
        say(msg, NONE_CHOSEN);
        return 0;
    }
    std::vector<int> tris = group_triangles(d, group);
    if (tris.empty())
        return 0;
    const int P = geo_get_point_count(body);
    // Maps each old point to its copy, numbered from P in order of first use, so a point shared by
    // several triangles is copied once. With P = 10, triangles (2,5,7) and (5,7,9) use points 2,
    // 5, 7, 9, which map to 10, 11, 12, 13; the copies become (10,11,12) and (11,12,13).
    std::vector<int> map(size_t(P), -1);
    std::vector<int> used;
    for (int t : tris)
        for (uint32_t p : {d->triangles[t].a, d->triangles[t].b, d->triangles[t].c})
            if (p < uint32_t(P) && map[p] < 0) {
                map[p] = P + int(used.size());
                used.push_back(int(p));
            }
    if (!geo_set_point_count(body, P + int(used.size()))) {
        say(msg, "Kein Speicher");
        return 0;
    }
    for (size_t k = 0; k < used.size(); k++) {
        Vec3 p;
        geo_get_point(body, used[k], &p);
        geo_set_point(body, P + int(k), &p);
    }
    const int first = d->count;
    // The append loop below raises d->count itself, one step per copy, and relies on this call
    // only for the room.
    if (!drei_set_triangle_count(body, first + int(tris.size()))) {
        // Takes the appended points back, so a failure here leaves the point count as it was.
        geo_set_point_count(body, P);
        say(msg, "Kein Speicher");
        return 0;
    }
    d = drei_body(body);
    std::vector<int> fresh;
    for (int t : tris) {
        Triangle tr = d->triangles[t];
        int i = d->count++;
        d->triangles[i] = Triangle{uint32_t(map[tr.a]), uint32_t(map[tr.b]), uint32_t(map[tr.c])};
        // The copy carries the attribute of its source, which is what ties a triangle to a
        // material binding; the rebuild further down then brings the bindings up to date.
        d->flags[i] = d->flags[t];
        d->attrs[i] = d->attrs[t];
        fresh.push_back(i);
    }
    // The "ALL" group follows the new count.
    drei_update_groups_after_subdivide(body, nullptr, nullptr);
    if (!add_group(body, name, fresh)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    drei_rebuild_material_bindings(body);
    geo_points_changed(body);
    return 1;
}

int body_delete_triangles(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || chosen.empty()) {
        say(msg, NONE_CHOSEN);
        return 0;
    }
    // Flags rather than a list, so a triangle that belongs to two chosen bodies is deleted only
    // once.
    std::vector<char> gone(size_t(d->count), 0);
    for (PointGroup* g : chosen)
        for (int t : group_triangles(d, g))
            gone[size_t(t)] = 1;
    ListNode* list = nullptr;
    // The list is built from the highest index down to the lowest.
    for (int t = d->count - 1; t >= 0; t--)
        if (gone[size_t(t)])
            list_append(&list, t);
    if (list && !drei_delete_triangles(body, list)) {
        list_free(list);
        say(msg, "Kein Speicher");
        return 0;
    }
    list_free(list);
    d = drei_body(body);
    const int P = geo_get_point_count(body);
    // Marked from the triangles that are left, so points that had no triangle even before this
    // call are removed too.
    std::vector<char> used(size_t(std::max(P, 0)), 0);
    for (int t = 0; t < d->count; t++)
        for (uint32_t p : {d->triangles[t].a, d->triangles[t].b, d->triangles[t].c})
            if (p < used.size())
                used[p] = 1;
    // Running downwards keeps the indices still to be checked valid, since removing a point can
    // only disturb those above it.
    for (int p = P - 1; p >= 0; p--)
        if (!used[size_t(p)])
            geo_delete_point(body, p);
    geo_points_changed(body);
    return 1;
}

int body_subtract(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, PointGroup* from, char* msg,
                  const BodyConfirm* confirm)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || chosen.empty() || !from) {
        say(msg, NONE_CHOSEN);
        return 0;
    }
    // Compares against the number of groups on the object: with three groups, two may be chosen
    // but not three.
    if (int(chosen.size()) >= drei_get_point_group_count(body)) {
        say(msg, "Nicht alle Koerper zum abziehen auswaehlen");
        return 0;
    }
    std::vector<char> off(size_t(d->count), 0);
    for (PointGroup* g : chosen)
        for (int t : group_triangles(d, g))
            off[size_t(t)] = 1;
    std::vector<int> keep;
    for (int t : group_triangles(d, from))
        if (!off[size_t(t)])
            keep.push_back(t);
    // Also reached when `from` is itself among the chosen bodies, or has no triangles to begin
    // with.
    if (keep.empty()) {
        char q[200];
        std::snprintf(q, sizeof q, "alle Dreiecke werden abgezogen. %s wird dadurch geloescht. Weiter ?", from->name);
        if (!confirm || !confirm->ask || !confirm->ask(confirm->context, q))
            return 0;
        return drei_remove_point_group(body, from->name);
    }
    BitSet* s = bits_create(0, keep.back() + 1);
    if (!s) {
        say(msg, "Kein Speicher");
        return 0;
    }
    for (int t : keep)
        bits_set(s, t);
    RangeList* r = bits_to_ranges(s);
    bits_free(s);
    if (!r) {
        say(msg, "Kein Speicher");
        return 0;
    }
    // The old ranges are released only now that the new list exists, so a failed allocation above
    // leaves `from` unchanged. The count must be replaced together with the ranges.
    std::free(from->ranges);
    from->ranges = r;
    from->count = int32_t(keep.size());
    return 1;
}

int body_flip(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || chosen.empty()) {
        say(msg, NONE_CHOSEN);
        return 0;
    }
    // A triangle shared by two chosen bodies must be swapped once only, as a second swap would
    // restore it. Swapping b and c turns (1,2,3) into (1,3,2).
    std::vector<char> done(size_t(d->count), 0);
    for (PointGroup* g : chosen)
        for (int t : group_triangles(d, g))
            if (!done[size_t(t)]) {
                done[size_t(t)] = 1;
                std::swap(d->triangles[t].b, d->triangles[t].c);
            }
    geo_points_changed(body);
    return 1;
}

int body_make_consistent(GEO_OBJEKT* body, const std::vector<PointGroup*>& chosen, char* msg, const BodyWaves* waves)
{
    if (!drei_body(body) || chosen.empty()) {
        say(msg, NONE_CHOSEN);
        return 0;
    }
    if (!body_orient(body, chosen[0]->count, chosen[0]->ranges, waves)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    return 1;
}

int body_define_connected(GEO_OBJEKT* body, const char* name, char* msg)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    std::vector<char> sel = selected_points(body);
    if (std::find(sel.begin(), sel.end(), 1) == sel.end())
        return 0;
    const int n = d->count;
    std::vector<char> in(size_t(n), 0);
    std::vector<int> wave;
    for (int t = 0; t < n; t++) {
        const Triangle& tr = d->triangles[t];
        for (uint32_t p : {tr.a, tr.b, tr.c})
            if (p < sel.size() && sel[p]) {
                // One selected corner is enough, and the break keeps the triangle from entering
                // the wave twice.
                in[size_t(t)] = 1;
                wave.push_back(t);
                break;
            }
    }
    // Grow through shared edges (either direction) until nothing joins.
    auto key = [](uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); };
    // Lists the triangles at each edge under a key that ignores direction, so 3-7 and 7-3 meet in
    // one entry. Edges with three or more triangles connect all of them.
    std::unordered_map<uint64_t, std::vector<int>> users;
    for (int t = 0; t < n; t++) {
        const Triangle& tr = d->triangles[t];
        users[key(tr.a, tr.b)].push_back(t);
        users[key(tr.b, tr.c)].push_back(t);
        users[key(tr.c, tr.a)].push_back(t);
    }
    // A triangle is marked in `in` before it joins the next wave, so it is expanded at most once
    // and the loop ends.
    while (!wave.empty()) {
        std::vector<int> next;
        for (int t : wave) {
            const Triangle& tr = d->triangles[t];
            for (uint64_t k : {key(tr.a, tr.b), key(tr.b, tr.c), key(tr.c, tr.a)})
                for (int u : users[k])
                    if (!in[size_t(u)]) {
                        in[size_t(u)] = 1;
                        next.push_back(u);
                    }
        }
        wave.swap(next);
    }
    // Collecting by index instead of in wave order gives the ascending list that add_group needs.
    std::vector<int> tris;
    for (int t = 0; t < n; t++)
        if (in[size_t(t)])
            tris.push_back(t);
    if (tris.empty() || !name || !*name)
        return 0;
    if (!add_group(body, name, tris)) {
        say(msg, "Kein Speicher");
        return 0;
    }
    return 1;
}
