// DREI_OBJEKT: the triangle block (adding, setting, deleting, flipping,
// flags and attributes) and the groups of triangles.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "objects/system/services.h"

namespace drei {

// ---- Triangle block -----------------------------------------------------------------

int set_capacity(DREI_OBJEKT* d, int n)
{
    // A negative size is refused before anything is allocated, so the block stays as it was.
    if (n < 0)
        return 0;
    // A request for 0 still allocates one element, because malloc(0) may return null and would
    // then look like a failure. The recorded capacity is nevertheless 0.
    size_t cnt = static_cast<size_t>(n ? n : 1);
    // All three new arrays are had before the old ones go.
    Triangle* t = static_cast<Triangle*>(std::malloc(cnt * sizeof(Triangle)));
    uint8_t* f = static_cast<uint8_t*>(std::malloc(cnt));
    uint16_t* a = static_cast<uint16_t*>(std::malloc(cnt * sizeof(uint16_t)));
    // One failed allocation gives up all three. free accepts null, so the ones that succeeded need
    // no separate tests, and the old block stays in use.
    if (!t || !f || !a) {
        std::free(t);
        std::free(f);
        std::free(a);
        return 0;
    }
    // Shrinking cuts the tail: with count 10 and n 4, four entries are copied and count becomes 4.
    // Groups and bindings are not renumbered here, so set_triangle_count_impl shrinks through
    // delete_marked instead.
    int keep = d->count < n ? d->count : n;
    // With nothing to keep, the old pointers may still be null, and memcpy must not be given null
    // even for zero bytes.
    if (keep > 0) {
        std::memcpy(t, d->triangles, static_cast<size_t>(keep) * sizeof(Triangle));
        std::memcpy(f, d->flags, static_cast<size_t>(keep));
        std::memcpy(a, d->attrs, static_cast<size_t>(keep) * sizeof(uint16_t));
    }
    std::free(d->triangles);
    std::free(d->flags);
    std::free(d->attrs);
    d->triangles = t;
    d->flags = f;
    d->attrs = a;
    d->capacity = n;
    if (d->count > n)
        d->count = n;
    return 1;
}

// Frees the three parallel arrays and resets the counters together, so a later add_triangle sees
// count equal to capacity and allocates afresh. Groups are left alone; free_groups handles those.
void free_triangle_block(DREI_OBJEKT* d)
{
    std::free(d->triangles);
    std::free(d->flags);
    std::free(d->attrs);
    d->triangles = nullptr;
    d->flags = nullptr;
    d->attrs = nullptr;
    d->count = d->capacity = 0;
    d->block_word1 = d->block_word2 = 0;
}

// Appends one triangle and returns its index, or -1 when the block cannot grow. The vertex indices
// are stored as passed; checking them against the point count is left to the caller.
int add_triangle(DREI_OBJEKT* d, int a, int b, int c, uint8_t flag)
{
    // The block grows by a fixed step, and just when count has reached capacity, so most additions
    // copy nothing.
    if (d->count >= d->capacity && !set_capacity(d, d->capacity + DREI_GROW_STEP))
        return -1;
    int i = d->count;
    d->triangles[i] = Triangle{static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    d->flags[i] = flag;
    d->attrs[i] = 0;
    d->count++;
    // The triangle counts as added even if extending "ALL" fails for lack of memory; the next
    // change of the count tries again.
    update_all_group(d);
    return i;
}

// The group "ALL" covers 0..count-1 while there are triangles.
void update_all_group(DREI_OBJEKT* d)
{
    // "ALL" is recognised at the head of the list and nowhere else. A group of that name further
    // back is treated as an ordinary group.
    PointGroup* all = d->groups ? reinterpret_cast<PointGroup*>(d->groups->data) : nullptr;
    if (all && std::strcmp(all->name, DREI_ALL_GROUP) != 0)
        all = nullptr;
    if (d->count <= 0) {
        if (all)
            remove_group(d, all);
        return;
    }
    if (!all) {
        // The range list is made first and handed to the new group. Until group_new succeeds it
        // belongs to this function, hence the separate free on failure.
        RangeList* r = ranges_all(d->count);
        if (!r)
            return;
        all = group_new(DREI_ALL_GROUP, G(d), d->count, r);
        if (!all) {
            std::free(r);
            return;
        }
        // Pushing to the front keeps the rule that "ALL" is the head. From here on the group owns
        // its ranges, so group_free releases both if the push fails.
        if (!list_push_front(&d->groups, reinterpret_cast<intptr_t>(all))) {
            group_free(all);
            return;
        }
        d->group_count++;
        return;
    }
    // An unchanged count means the range 0..count-1 is still right, which saves an allocation.
    if (all->count == d->count)
        return;
    // The new list is obtained before the old one is freed. On failure the group keeps its former
    // list and count, which still match each other.
    RangeList* r = ranges_all(d->count);
    if (!r)
        return;
    std::free(all->ranges);
    all->ranges = r;
    all->count = d->count;
}

// Compacts the three arrays in place and carries the new numbering into groups and bindings. gone
// needs an entry for each triangle. With five triangles and gone = 0,1,0,1,0 the map becomes
// 0,-1,1,-1,2 and three remain. Returns 0 if some group could not be renumbered; the deletion
// itself still stands.
int delete_marked(DREI_OBJEKT* d, const std::vector<char>& gone)
{
    std::vector<int> map(static_cast<size_t>(d->count), -1);
    int kept = 0;
    for (int i = 0; i < d->count; i++) {
        if (gone[static_cast<size_t>(i)])
            continue;
        map[static_cast<size_t>(i)] = kept;
        // kept is at most i, so a write lands on the current entry or on one already read, and the
        // order of survivors is preserved.
        d->triangles[kept] = d->triangles[i];
        d->flags[kept] = d->flags[i];
        d->attrs[kept] = d->attrs[i];
        kept++;
    }
    // Nothing was marked, so groups, bindings and windows need no update.
    if (kept == d->count)
        return 1;
    d->count = kept;
    // Groups: members renumbered, emptied groups removed ("ALL" follows the count).
    int ok = 1;
    for (ListNode* n = d->groups; n;) {
        PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
        // The step to the next node comes first, because remove_group below may free the node
        // being looked at.
        n = n->next;
        if (std::strcmp(g->name, DREI_ALL_GROUP) == 0 && g == reinterpret_cast<PointGroup*>(d->groups->data))
            continue;
        // A group that cannot be renumbered keeps its old ranges, and the loop goes on so that the
        // others are still brought up to date.
        if (!renumber_group(g, map))
            ok = 0;
        // The count was just recomputed from the surviving members, so this also removes a group
        // that had no valid members before.
        if (g->count == 0)
            remove_group(d, g);
    }
    // A binding holds its group by value, so it is renumbered in place and its node stays in the
    // list even when it becomes empty.
    for (ListNode* n = d->bindings; n; n = n->next)
        if (!renumber_group(&reinterpret_cast<MaterialBinding*>(n->data)->group, map))
            ok = 0;
    // The order matters: "ALL" gets the new count first, then the bindings are rebuilt, and the
    // windows are told last, when the lists agree again.
    update_all_group(d);
    rebuild_bindings(d);
    groups_changed(d);
    return ok;
}

// ---- Groups --------------------------------------------------------------------------

PointGroup* group_new(const char* name, GEO_OBJEKT* owner, int count, RangeList* ranges)
{
    // calloc fills the name with zeros, so copying at most DREI_GROUP_NAME_LEN - 1 characters
    // leaves a terminator. Longer names are cut.
    PointGroup* g = static_cast<PointGroup*>(std::calloc(1, sizeof(PointGroup)));
    if (!g)
        return nullptr;
    std::strncpy(g->name, name ? name : "", DREI_GROUP_NAME_LEN - 1);
    g->owner = owner;
    g->count = count;
    // The group takes over the range list on success. When null is returned, the caller still owns
    // it.
    g->ranges = ranges;
    return g;
}

// Releases the group and its ranges but unlinks nothing; the group must already be out of the
// lists, or the lists must be about to go, as in free_groups.
void group_free(PointGroup* g)
{
    if (!g)
        return;
    std::free(g->ranges);
    std::free(g);
}

// Compares names exactly and returns the first match in list order. add_group does not check for
// duplicates, so a later group of the same name stays hidden behind the first.
PointGroup* find_group(DREI_OBJEKT* d, const char* name)
{
    if (!name)
        return nullptr;
    for (ListNode* n = d->groups; n; n = n->next) {
        PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
        if (std::strcmp(g->name, name) == 0)
            return g;
    }
    return nullptr;
}

// The list stores the pointer, and group_count must move with it because nth_group uses it as its
// bound. On failure the caller keeps the group.
int add_group(DREI_OBJEKT* d, PointGroup* g)
{
    if (!list_append(&d->groups, reinterpret_cast<intptr_t>(g)))
        return 0;
    d->group_count++;
    return 1;
}

void remove_group(DREI_OBJEKT* d, PointGroup* g)
{
    // Membership is tested by pointer. A group that is not in this object's list is neither
    // counted nor freed.
    if (!list_remove(&d->groups, reinterpret_cast<intptr_t>(g)))
        return;
    d->group_count--;
    // The edit list points at the same groups, so its entry has to go before the group is freed.
    // Losing its last entry also ends the edit-group state.
    if (list_remove(&d->edit_groups, reinterpret_cast<intptr_t>(g)) && !d->edit_groups)
        d->edit_group_flag = 0;
    group_free(g);
}

void free_groups(DREI_OBJEKT* d)
{
    // Just the nodes of the edit list are freed here; the groups they point to belong to d->groups
    // and are freed below.
    list_free(d->edit_groups);
    d->edit_groups = nullptr;
    d->edit_group_flag = 0;
    for (ListNode* n = d->groups; n; n = n->next)
        group_free(reinterpret_cast<PointGroup*>(n->data));
    list_free(d->groups);
    d->groups = nullptr;
    d->group_count = 0;
}

void groups_changed(DREI_OBJEKT* d)
{
    // The "DREI" group's list and the body-functions window show the groups.
    svc_drei_window_groups_changed(d);
    svc_body_window_refresh();
}

// Expands a list of inclusive start and end pairs closed by -1 into single indices: 0,2,5,5,-1
// gives 0,1,2,5. A null list gives an empty vector.
std::vector<int> ranges_indices(const RangeList* r)
{
    std::vector<int> out;
    if (!r)
        return out;
    // The start is tested before the end is read, so the loop does not look past the closing -1.
    for (int k = 0; r[k] != -1 && r[k + 1] != -1; k += 2)
        for (int i = r[k]; i <= r[k + 1]; i++)
            out.push_back(i);
    return out;
}

// The inverse of ranges_indices for ascending input: 0,1,2,5,5,7 becomes 0,2,5,5,7,7,-1.
// Neighbours extend the open pair, a gap starts a new pair and a repeat is skipped. The caller
// frees the result.
RangeList* ranges_of(const std::vector<int>& idx, int* ok)
{
    *ok = 1;
    // An empty set is null with ok still 1, so callers must test ok and not the pointer to detect
    // a failed allocation.
    if (idx.empty())
        return nullptr;
    std::vector<int32_t> pairs;
    for (size_t k = 0; k < idx.size(); k++) {
        if (k == 0 || idx[k] != idx[k - 1] + 1) {
            if (k > 0 && idx[k] <= pairs.back())
                continue;  // repeated index
            pairs.push_back(idx[k]);
            pairs.push_back(idx[k]);
        } else {
            pairs.back() = idx[k];
        }
    }
    pairs.push_back(-1);
    RangeList* r = static_cast<RangeList*>(std::malloc(pairs.size() * sizeof(int32_t)));
    if (!r) {
        *ok = 0;
        return nullptr;
    }
    std::memcpy(r, pairs.data(), pairs.size() * sizeof(int32_t));
    return r;
}

// For n = 12 the list is 0,11,-1. For n = 0 it would be 0,-1,-1, which ranges_indices reads as
// empty.
RangeList* ranges_all(int n)
{
    RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(int32_t)));
    if (!r)
        return nullptr;
    r[0] = 0;
    r[1] = n - 1;
    r[2] = -1;
    return r;
}

// Translates the members through the map and drops those that are deleted or outside it. Ranges
// 0,3,-1 with the map 0,-1,1,-1,2 leave the indices 0 and 1, stored as 0,1,-1 with count 2.
int renumber_group(PointGroup* g, const std::vector<int>& map)
{
    std::vector<int> idx;
    for (int i : ranges_indices(g->ranges))
        if (i >= 0 && static_cast<size_t>(i) < map.size() && map[static_cast<size_t>(i)] >= 0)
            idx.push_back(map[static_cast<size_t>(i)]);
    int ok;
    RangeList* r = ranges_of(idx, &ok);
    // Nothing in the group has been touched yet, so on failure its old ranges and count remain a
    // matching pair.
    if (!ok)
        return 0;
    std::free(g->ranges);
    g->ranges = r;
    g->count = static_cast<int32_t>(idx.size());
    return 1;
}

namespace {

// ---- Class slots: triangles -------------------------------------------------------------

int set_triangle_count_impl(GEO_OBJEKT* b, int n)
{
    DREI_OBJEKT* d = D(b);
    if (n < 0)
        return 0;
    // This call reserves room and can shrink, but does not raise the count. With count 5 and
    // capacity 8, n = 3 deletes triangles 3 and 4, n = 6 changes nothing, and n = 20 enlarges the
    // block while count stays 5.
    if (n <= d->capacity) {
        // The triangles past n go as deleted ones do, so no group or binding
        // keeps an index beyond the count.
        if (n < d->count) {
            std::vector<char> gone(static_cast<size_t>(d->count), 0);
            for (int i = n; i < d->count; i++)
                gone[static_cast<size_t>(i)] = 1;
            return delete_marked(d, gone);
        }
        return 1;
    }
    return set_capacity(d, n);
}

int add_impl(GEO_OBJEKT* b, int a, int bb, int c) { return add_triangle(D(b), a, bb, c, 0); }
int add_flagged_impl(GEO_OBJEKT* b, int a, int bb, int c) { return add_triangle(D(b), a, bb, c, DREI_FLAG_ADDED); }

// Replaces the corners of an existing triangle once all three lie in 0..points.count-1. Its flag
// and attribute are kept.
int set_triangle_impl(GEO_OBJEKT* b, int i, int a, int bb, int c)
{
    DREI_OBJEKT* d = D(b);
    int np = b->points.count;
    if (i < 0 || i >= d->count)
        return 0;
    if (a < 0 || bb < 0 || c < 0 || a >= np || bb >= np || c >= np)
        return 0;
    d->triangles[i] = Triangle{static_cast<uint32_t>(a), static_cast<uint32_t>(bb), static_cast<uint32_t>(c)};
    return 1;
}

// The three corner outputs must be valid pointers, while x may be null. Nothing is written when
// the index is out of range.
int get_triangle_impl(GEO_OBJEKT* b, int i, int* a, int* bb, int* c, int* x)
{
    DREI_OBJEKT* d = D(b);
    if (i < 0 || i >= d->count)
        return 0;
    *a = static_cast<int>(d->triangles[i].a);
    *bb = static_cast<int>(d->triangles[i].b);
    *c = static_cast<int>(d->triangles[i].c);
    if (x)
        *x = 0;
    return 1;
}

// Zero is a valid flag, so a bad index is reported as -1.
int get_flag_impl(GEO_OBJEKT* b, int i)
{
    DREI_OBJEKT* d = D(b);
    return i < 0 || i >= d->count ? -1 : d->flags[i];
}

int get_attr_impl(GEO_OBJEKT* b, int i)
{
    DREI_OBJEKT* d = D(b);
    return i < 0 || i >= d->count ? 0 : d->attrs[i];
}

// Any nonzero f is stored as 1. A bad index gives -1 here, where most of the other setters give 0.
int set_flag_impl(GEO_OBJEKT* b, int i, int f)
{
    DREI_OBJEKT* d = D(b);
    if (i < 0 || i >= d->count)
        return -1;
    d->flags[i] = f ? 1 : 0;
    return 1;
}

int set_attr_impl(GEO_OBJEKT* b, int i, int v)
{
    DREI_OBJEKT* d = D(b);
    if (i < 0 || i >= d->count)
        return 0;
    // The attribute keeps the low 16 bits: 65537 is stored as 1, and -1 reads back as 65535.
    d->attrs[i] = static_cast<uint16_t>(v);
    return 1;
}

int delete_triangles_impl(GEO_OBJEKT* b, ListNode* indices)
{
    DREI_OBJEKT* d = D(b);
    if (d->count <= 0)
        return 1;
    // Marking first makes the order of the list irrelevant and repeated indices harmless. Indices
    // out of range are ignored, and the caller keeps the list.
    std::vector<char> gone(static_cast<size_t>(d->count), 0);
    for (ListNode* n = indices; n; n = n->next)
        if (n->data >= 0 && n->data < d->count)
            gone[static_cast<size_t>(n->data)] = 1;
    return delete_marked(d, gone);
}

int delete_triangle_impl(GEO_OBJEKT* b, int i)
{
    DREI_OBJEKT* d = D(b);
    if (i < 0 || i >= d->count)
        return 0;
    ListNode* one = nullptr;
    if (!list_push_front(&one, i))
        return 0;
    // The dispatch function is used instead of the local body, so a class with its own entry for
    // list deletion handles single deletions as well.
    int r = drei_delete_triangles(b, one);
    list_free(one);
    return r;
}

int get_count_impl(GEO_OBJEKT* b) { return D(b)->count; }

int set_plot_mode_impl(GEO_OBJEKT* b, int mode)
{
    D(b)->plot_mode = mode;
    return 1;
}

int no_op_impl(GEO_OBJEKT*) { return 0; }
int get_plot_mode_impl(GEO_OBJEKT* b) { return D(b)->plot_mode; }

// Swapping the first two corners reverses the winding, and with it the side the triangle faces:
// 4,7,9 becomes 7,4,9. A second call restores the original order.
int flip_impl(GEO_OBJEKT* b)
{
    DREI_OBJEKT* d = D(b);
    for (int i = 0; i < d->count; i++) {
        uint32_t t = d->triangles[i].a;
        d->triangles[i].a = d->triangles[i].b;
        d->triangles[i].b = t;
    }
    return 1;
}

int clear_impl(GEO_OBJEKT* b)
{
    DREI_OBJEKT* d = D(b);
    if (d->count <= 0)
        return 1;
    // Every triangle goes as deleted ones do: no group or binding keeps an
    // index past the count, so a group drawn or written later cannot reach
    // triangles (or points) that are gone.
    std::vector<char> gone(static_cast<size_t>(d->count), 1);
    // With every triangle marked, each group ends up empty and needs no new range list, so
    // renumbering cannot fail here. Capacity is kept for later additions.
    delete_marked(d, gone);
    return 1;
}

// ---- Class slots: groups --------------------------------------------------------------

int add_group_impl(GEO_OBJEKT* b, const char* name, int count, RangeList* ranges)
{
    DREI_OBJEKT* d = D(b);
    PointGroup* g = group_new(name, b, count, ranges);
    if (!g)
        return 0;
    if (!add_group(d, g)) {
        // The list is detached before group_free, because on failure the ranges still belong to
        // the caller. On success the object owns them.
        g->ranges = nullptr;
        group_free(g);
        return 0;
    }
    groups_changed(d);
    return 1;
}

int remove_group_impl(GEO_OBJEKT* b, const char* name)
{
    DREI_OBJEKT* d = D(b);
    PointGroup* g = find_group(d, name);
    if (!g)
        return 0;
    remove_group(d, g);
    groups_changed(d);
    return 1;
}

// Hands out the group's own range list, not a copy. It must not be freed by the caller and stops
// being valid once the group is renumbered or removed.
int find_group_data_impl(GEO_OBJEKT* b, const char* name, int* count, RangeList** ranges)
{
    PointGroup* g = find_group(D(b), name);
    if (!g)
        return 0;
    if (count)
        *count = g->count;
    if (ranges)
        *ranges = g->ranges;
    return 1;
}

int group_count_impl(GEO_OBJEKT* b) { return D(b)->group_count; }
ListNode* groups_impl(GEO_OBJEKT* b) { return D(b)->groups; }
int has_group_impl(GEO_OBJEKT* b, const char* name) { return find_group(D(b), name) ? 1 : 0; }

int lookup_zero_impl(GEO_OBJEKT* b, const char* name)
{
    find_group(D(b), name);
    return 0;
}

// Group i is one of 0 .. count - 1.
PointGroup* nth_group(DREI_OBJEKT* d, int i)
{
    if (i < 0 || i >= d->group_count)
        return nullptr;
    return reinterpret_cast<PointGroup*>(list_nth_data(d->groups, i));
}

int group_info_impl(GEO_OBJEKT* b, int i, char* name, int* count, RangeList** ranges)
{
    PointGroup* g = nth_group(D(b), i);
    if (!g)
        return 0;
    // The caller's buffer must hold DREI_GROUP_NAME_LEN bytes, since the whole field is copied
    // whatever the length of the name.
    if (name)
        std::memcpy(name, g->name, DREI_GROUP_NAME_LEN);
    if (count)
        *count = g->count;
    if (ranges)
        *ranges = g->ranges;
    return 1;
}

PointGroup* find_group_impl(GEO_OBJEKT* b, const char* name) { return find_group(D(b), name); }
PointGroup* get_group_impl(GEO_OBJEKT* b, int i) { return nth_group(D(b), i); }

// Takes over the nodes of the list, not the groups in it. The old list is freed first, so the one
// passed in must not be the list already held. Even a null list turns the flag on;
// clear_edit_groups_impl turns it off.
int set_edit_groups_impl(GEO_OBJEKT* b, ListNode* groups)
{
    DREI_OBJEKT* d = D(b);
    list_free(d->edit_groups);
    d->edit_groups = groups;
    d->edit_group_flag = 1;
    return 1;
}

int clear_edit_groups_impl(GEO_OBJEKT* b)
{
    DREI_OBJEKT* d = D(b);
    list_free(d->edit_groups);
    d->edit_groups = nullptr;
    d->edit_group_flag = 0;
    return 1;
}

// Runs after the triangles have been subdivided, since new indices are checked against the present
// count. If a group holds 2 and 3, and map yields 2,8 for the first and 3,8,9 for the second, it
// ends as 2,3,8,9 with ranges 2,3,8,9,-1.
int subdivide_impl(GEO_OBJEKT* b, const BitSet* subdivided, DreiSubdivideMap map)
{
    DREI_OBJEKT* d = D(b);
    int ok = 1;
    PointGroup* all = find_group(d, DREI_ALL_GROUP);
    for (ListNode* n = d->groups; n;) {
        PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
        n = n->next;
        if (g == all)
            continue;
        std::vector<int> old = ranges_indices(g->ranges);
        // Without a bit set, every group except "ALL" counts as touched. With one, a single
        // subdivided member is enough.
        bool touched = !subdivided;
        for (size_t k = 0; !touched && k < old.size(); k++)
            touched = bits_test(subdivided, old[k]) != 0;
        if (!touched || !map)
            continue;
        // One entry per triangle filters out an index that map returns for several old triangles,
        // so the group's count stays exact.
        std::vector<char> seen(static_cast<size_t>(d->count), 0);
        std::vector<int> fresh;
        for (int t : old)
            for (ListNode* m = map(b, t); m; m = m->next)
                if (m->data >= 0 && m->data < d->count && !seen[static_cast<size_t>(m->data)]) {
                    seen[static_cast<size_t>(m->data)] = 1;
                    fresh.push_back(static_cast<int>(m->data));
                }
        // ranges_of needs ascending input, and map may return the indices in any order.
        std::sort(fresh.begin(), fresh.end());
        int r_ok;
        RangeList* r = ranges_of(fresh, &r_ok);
        if (!r_ok) {
            ok = 0;
            continue;
        }
        std::free(g->ranges);
        g->ranges = r;
        g->count = static_cast<int32_t>(fresh.size());
        if (g->count == 0)
            remove_group(d, g);
    }
    update_all_group(d);
    groups_changed(d);
    return ok;
}

}  // namespace

// Each number and parameter list here has to agree with the dispatch entry of the same number
// below, so a change to a signature must be made in both places.
void set_triangle_slots(ObjectClass* desc)
{
    DREI_SLOT(desc, 110, int, (GEO_OBJEKT*, int), set_triangle_count_impl);
    DREI_SLOT(desc, 111, int, (GEO_OBJEKT*, int, int, int), add_impl);
    DREI_SLOT(desc, 112, int, (GEO_OBJEKT*, int, int, int), add_flagged_impl);
    DREI_SLOT(desc, 113, int, (GEO_OBJEKT*, int, int, int, int), set_triangle_impl);
    DREI_SLOT(desc, 114, int, (GEO_OBJEKT*, int, int*, int*, int*, int*), get_triangle_impl);
    DREI_SLOT(desc, 115, int, (GEO_OBJEKT*, int), get_flag_impl);
    DREI_SLOT(desc, 116, int, (GEO_OBJEKT*, int), get_attr_impl);
    DREI_SLOT(desc, 118, int, (GEO_OBJEKT*, int, int), set_flag_impl);
    DREI_SLOT(desc, 119, int, (GEO_OBJEKT*, int, int), set_attr_impl);
    DREI_SLOT(desc, 121, int, (GEO_OBJEKT*, int), delete_triangle_impl);
    DREI_SLOT(desc, 122, int, (GEO_OBJEKT*, ListNode*), delete_triangles_impl);
    DREI_SLOT(desc, 123, int, (GEO_OBJEKT*), get_count_impl);
    DREI_SLOT(desc, 124, int, (GEO_OBJEKT*, int), set_plot_mode_impl);
    DREI_SLOT(desc, 125, int, (GEO_OBJEKT*), no_op_impl);
    DREI_SLOT(desc, 126, int, (GEO_OBJEKT*), get_plot_mode_impl);
    DREI_SLOT(desc, 127, int, (GEO_OBJEKT*), flip_impl);
    DREI_SLOT(desc, 128, int, (GEO_OBJEKT*, const char*, int, RangeList*), add_group_impl);
    DREI_SLOT(desc, 129, int, (GEO_OBJEKT*, const char*, int*, RangeList**), find_group_data_impl);
    DREI_SLOT(desc, 130, PointGroup*, (GEO_OBJEKT*, const char*), find_group_impl);
    DREI_SLOT(desc, 131, PointGroup*, (GEO_OBJEKT*, int), get_group_impl);
    DREI_SLOT(desc, 132, int, (GEO_OBJEKT*, int, char*, int*, RangeList**), group_info_impl);
    DREI_SLOT(desc, 133, int, (GEO_OBJEKT*, const char*), has_group_impl);
    DREI_SLOT(desc, 134, int, (GEO_OBJEKT*, const char*), lookup_zero_impl);
    DREI_SLOT(desc, 135, int, (GEO_OBJEKT*, const char*), remove_group_impl);
    DREI_SLOT(desc, 136, int, (GEO_OBJEKT*, const BitSet*, DreiSubdivideMap), subdivide_impl);
    DREI_SLOT(desc, 137, int, (GEO_OBJEKT*), group_count_impl);
    DREI_SLOT(desc, 138, int, (GEO_OBJEKT*), clear_impl);
    DREI_SLOT(desc, 139, ListNode*, (GEO_OBJEKT*), groups_impl);
    DREI_SLOT(desc, 142, int, (GEO_OBJEKT*, ListNode*), set_edit_groups_impl);
    DREI_SLOT(desc, 143, int, (GEO_OBJEKT*), clear_edit_groups_impl);
}

}  // namespace drei

// ---- Dispatch ------------------------------------------------------------------------------

DREI_DISPATCH(110, int, 0, drei_set_triangle_count, (GEO_OBJEKT * b, int n), (b, n))
DREI_DISPATCH(111, int, -1, drei_add_triangle, (GEO_OBJEKT * b, int a, int bb, int c), (b, a, bb, c))
DREI_DISPATCH(112, int, -1, drei_add_triangle_flagged, (GEO_OBJEKT * b, int a, int bb, int c), (b, a, bb, c))
DREI_DISPATCH(113, int, 0, drei_set_triangle, (GEO_OBJEKT * b, int i, int a, int bb, int c), (b, i, a, bb, c))
DREI_DISPATCH(114, int, 0, drei_get_triangle, (GEO_OBJEKT * b, int i, int* a, int* bb, int* c, int* x),
              (b, i, a, bb, c, x))
DREI_DISPATCH(115, int, -1, drei_get_triangle_flag, (GEO_OBJEKT * b, int i), (b, i))
DREI_DISPATCH(116, int, 0, drei_get_triangle_attr, (GEO_OBJEKT * b, int i), (b, i))
DREI_DISPATCH(118, int, -1, drei_set_triangle_flag, (GEO_OBJEKT * b, int i, int f), (b, i, f))
DREI_DISPATCH(119, int, 0, drei_set_triangle_attr, (GEO_OBJEKT * b, int i, int v), (b, i, v))
DREI_DISPATCH(121, int, 0, drei_delete_triangle, (GEO_OBJEKT * b, int i), (b, i))
DREI_DISPATCH(122, int, 0, drei_delete_triangles, (GEO_OBJEKT * b, ListNode* indices), (b, indices))
DREI_DISPATCH(123, int, 0, drei_get_triangle_count, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(124, int, 0, drei_set_plot_mode, (GEO_OBJEKT * b, int mode), (b, mode))
DREI_DISPATCH(126, int, 0, drei_get_plot_mode, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(127, int, 0, drei_flip_triangles, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(128, int, 0, drei_add_point_group, (GEO_OBJEKT * b, const char* name, int count, RangeList* ranges),
              (b, name, count, ranges))
DREI_DISPATCH(129, int, 0, drei_find_point_group_data,
              (GEO_OBJEKT * b, const char* name, int* count, RangeList** ranges), (b, name, count, ranges))
DREI_DISPATCH(130, PointGroup*, nullptr, drei_find_point_group, (GEO_OBJEKT * b, const char* name), (b, name))
DREI_DISPATCH(131, PointGroup*, nullptr, drei_get_point_group, (GEO_OBJEKT * b, int i), (b, i))
DREI_DISPATCH(132, int, 0, drei_get_point_group_info,
              (GEO_OBJEKT * b, int i, char* name, int* count, RangeList** ranges), (b, i, name, count, ranges))
DREI_DISPATCH(133, int, 0, drei_has_point_group, (GEO_OBJEKT * b, const char* name), (b, name))
DREI_DISPATCH(135, int, 0, drei_remove_point_group, (GEO_OBJEKT * b, const char* name), (b, name))
DREI_DISPATCH(136, int, 0, drei_update_groups_after_subdivide,
              (GEO_OBJEKT * b, const BitSet* subdivided, DreiSubdivideMap map), (b, subdivided, map))
DREI_DISPATCH(137, int, 0, drei_get_point_group_count, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(138, int, 0, drei_clear_triangles, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(139, ListNode*, nullptr, drei_get_point_groups, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(142, int, 0, drei_set_edit_groups, (GEO_OBJEKT * b, ListNode* groups), (b, groups))
DREI_DISPATCH(143, int, 0, drei_clear_edit_groups, (GEO_OBJEKT * b), (b))
