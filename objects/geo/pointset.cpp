// Point sets: life cycle, size changes that keep every screen projection
// record and the selection bits in step with the points, coordinates,
// transforms and bounds.
#include "objects/geo/pointset.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/geo/pointset_internal.h"

namespace {

// A single append or insert into full arrays adds this much room, so a run of appends copies the
// coordinates once per hundred points and not at each call.
constexpr int GROW_STEP = 100;
constexpr int MIN_CAPACITY = 10;

// The six coordinate arrays, object space first.
void coord_arrays(PointSet* set, float** a[6])
{
    // The addresses of the pointers are handed out, not the pointers themselves, so that grow can
    // put new blocks into the set through them.
    a[0] = &set->x, a[1] = &set->y, a[2] = &set->z;
    a[3] = &set->tx, a[4] = &set->ty, a[5] = &set->tz;
}

// Grows the six arrays and the selection bits together, or not at all.
int grow(PointSet* set, int extra)
{
    // The capacity rises by extra but has a floor: an empty set asked for 3 points gets room for
    // 10, and a full set of 10 that is appended to gets 110.
    int cap = set->capacity + extra;
    if (cap < MIN_CAPACITY)
        cap = MIN_CAPACITY;
    // All six new blocks are obtained before the set is touched, so an allocation that fails part
    // way leaves the old arrays in use.
    TrackingList blocks = nullptr;
    float* fresh[6];
    for (int k = 0; k < 6; k++) {
        fresh[k] = static_cast<float*>(mem_alloc_tracked(&blocks, sizeof(float) * cap));
        if (!fresh[k]) {
            mem_free_all_tracked(blocks);
            return 0;
        }
    }
    // The selection is extended to cap - 1, the last index the new arrays can hold. This is the
    // final step that can fail; below it only copying and pointer swaps remain.
    if (!set->selection || !bits_grow(set->selection, cap - 1)) {
        mem_free_all_tracked(blocks);
        return 0;
    }
    mem_keep_tracked(blocks);
    float** arrays[6];
    coord_arrays(set, arrays);
    for (int k = 0; k < 6; k++) {
        // A new set has null arrays and no points, so there is nothing to copy. Entries past the
        // count stay unset until zero_points clears them.
        if (*arrays[k] && set->count > 0)
            std::memcpy(fresh[k], *arrays[k], sizeof(float) * set->count);
        std::free(*arrays[k]);
        *arrays[k] = fresh[k];
    }
    set->capacity = cap;
    return 1;
}

// Clears the coordinates of the points first..last-1.
void zero_points(PointSet* set, int first, int last)
{
    float** arrays[6];
    coord_arrays(set, arrays);
    for (int k = 0; k < 6; k++)
        for (int i = first; i < last; i++)
            (*arrays[k])[i] = 0.0f;
}

// Rolls the view records back after one of them could not grow. Those that did grow keep their
// larger capacity, and entries past the count are written afresh when the count next rises.
void set_view_counts(PointSet* set, int n)
{
    for (ListNode* v = set->views; v; v = v->next)
        reinterpret_cast<ViewProjection*>(v->data)->count = n;
}

}  // namespace

// ---- View projection records -------------------------------------------------

int vp_reserve(ViewProjection* vp, int cap)
{
    if (vp->capacity >= cap)
        return 1;
    // Both arrays must be in hand before either old one is freed, or a failure would leave sx and
    // sy with different lengths under one capacity.
    int32_t* nx = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * cap));
    int32_t* ny = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * cap));
    if (!nx || !ny) {
        std::free(nx);
        std::free(ny);
        return 0;
    }
    if (vp->count > 0) {
        std::memcpy(nx, vp->sx, sizeof(int32_t) * vp->count);
        std::memcpy(ny, vp->sy, sizeof(int32_t) * vp->count);
    }
    std::free(vp->sx);
    std::free(vp->sy);
    vp->sx = nx;
    vp->sy = ny;
    vp->capacity = cap;
    return 1;
}

// cap is a wish for spare room, used only when n exceeds the present capacity and raised to n if
// smaller. With count and capacity both 10, vp_append passes n = 11 and cap = 110, so the arrays
// grow to 110 entries. Shrinking keeps the memory and cannot fail.
int vp_set_count(ViewProjection* vp, int n, int cap)
{
    if (n > vp->capacity && !vp_reserve(vp, cap > n ? cap : n))
        return 0;
    // New entries are marked as not projected, so picking and drawing skip them until real screen
    // positions are stored.
    for (int i = vp->count; i < n; i++)
        vp->sx[i] = PTS_NOT_PROJECTED, vp->sy[i] = 0;
    vp->count = n;
    return 1;
}

// One more entry at the end of a view record, growing by the set's step.
int vp_append(ViewProjection* vp) { return vp_set_count(vp, vp->count + 1, vp->count + GROW_STEP); }

// The caller must ensure that k lies in 0..count; k == count adds at the end. Nothing is moved if
// the growth fails, so a return of 0 leaves the record as it was.
int vp_insert_gap(ViewProjection* vp, int k)
{
    if (vp->count >= vp->capacity && !vp_reserve(vp, vp->capacity + GROW_STEP))
        return 0;
    std::memmove(vp->sx + k + 1, vp->sx + k, sizeof(int32_t) * (vp->count - k));
    std::memmove(vp->sy + k + 1, vp->sy + k, sizeof(int32_t) * (vp->count - k));
    vp->sx[k] = PTS_NOT_PROJECTED;
    vp->sy[k] = 0;
    vp->count++;
    return 1;
}

// Also serves pts_insert_point as the undo of vp_insert_gap. The index check must precede the
// moves, because their length count - k - 1 would be negative for k == count and turn into a huge
// size.
void vp_remove_entry(ViewProjection* vp, int k)
{
    if (k < 0 || k >= vp->count)
        return;
    std::memmove(vp->sx + k, vp->sx + k + 1, sizeof(int32_t) * (vp->count - k - 1));
    std::memmove(vp->sy + k, vp->sy + k + 1, sizeof(int32_t) * (vp->count - k - 1));
    vp->count--;
}

void vp_free(ViewProjection* vp)
{
    std::free(vp->sx);
    std::free(vp->sy);
    std::free(vp);
}

// ---- Life cycle ----------------------------------------------------------------

int pts_init(PointSet* set)
{
    // Overwrites every field without freeing anything, so it suits raw memory or a set whose
    // blocks are already released, as in pts_clear. The coordinate arrays stay null until the
    // first growth, but the selection must exist from the start because grow refuses to work
    // without one.
    std::memset(set, 0, sizeof *set);
    set->selection = bits_create(0, 100);
    return set->selection ? 1 : 0;
}

// Leaves an empty set that can be filled again, since pts_init gives it a new selection. The view
// records go as well, so views have to be added again, and the matrix pointer is reset without
// being freed.
void pts_clear(PointSet* set)
{
    float** arrays[6];
    coord_arrays(set, arrays);
    for (int k = 0; k < 6; k++)
        std::free(*arrays[k]);
    bits_free(set->selection);
    // The records are reached through the list nodes, so they are freed before the list.
    for (ListNode* v = set->views; v; v = v->next)
        vp_free(reinterpret_cast<ViewProjection*>(v->data));
    list_free(set->views);
    pts_init(set);
}

void pts_destroy(PointSet* set, int free_record)
{
    pts_clear(set);
    // pts_clear has just created a new selection through pts_init; this releases it, or each
    // destroyed set would leak one.
    bits_free(set->selection);
    set->selection = nullptr;
    if (free_record)
        std::free(set);
}

// dst must already be initialised. Its points and selection are replaced, while its own view
// records stay and are resized to the new count; the views and matrix of src are not carried over.
int pts_copy(const PointSet* src, PointSet* dst)
{
    if (!pts_set_count(dst, src->count))
        return 0;
    // The copy is widened to the capacity of dst, which can exceed that of src, because later
    // appends touch bits up to capacity - 1. The old selection is dropped only once the new one is
    // complete.
    BitSet* sel = bits_copy(src->selection);
    if (!sel || !bits_grow(sel, dst->capacity - 1)) {
        bits_free(sel);
        return 0;
    }
    size_t bytes = sizeof(float) * src->count;
    // Without points the arrays may still be null, so memcpy is not called at all.
    if (bytes) {
        std::memcpy(dst->x, src->x, bytes), std::memcpy(dst->y, src->y, bytes);
        std::memcpy(dst->z, src->z, bytes), std::memcpy(dst->tx, src->tx, bytes);
        std::memcpy(dst->ty, src->ty, bytes), std::memcpy(dst->tz, src->tz, bytes);
    }
    bits_free(dst->selection);
    dst->selection = sel;
    dst->selected_count = src->selected_count;
    return 1;
}

// ---- Size ------------------------------------------------------------------------

int pts_get_count(const PointSet* set) { return set->count; }

// Room for the points and the view records is secured before the count is written, so a return of
// 0 leaves the old points in force. New points start at the origin, unselected and not projected.
// Shrinking keeps the capacity.
int pts_set_count(PointSet* set, int n)
{
    if (n < 0)
        return 0;
    int old = set->count;
    if (n > set->capacity && !grow(set, n - set->capacity))
        return 0;
    for (ListNode* v = set->views; v; v = v->next) {
        if (!vp_set_count(reinterpret_cast<ViewProjection*>(v->data), n, set->capacity)) {
            set_view_counts(set, old);
            return 0;
        }
    }
    if (n > old)
        zero_points(set, old, n);
    // Points that are gone leave the selection.
    for (int i = n; i < old; i++)
        if (bits_test(set->selection, i))
            bits_clear(set->selection, i), set->selected_count--;
    set->count = n;
    return 1;
}

// Returns the index of the new point, which equals the old count, or -1 on failure. Here 0 means
// the first point, not an error.
int pts_append_point(PointSet* set)
{
    if (set->count >= set->capacity && !grow(set, GROW_STEP))
        return -1;
    int n = set->count;
    for (ListNode* v = set->views; v; v = v->next) {
        if (!vp_append(reinterpret_cast<ViewProjection*>(v->data))) {
            set_view_counts(set, n);
            return -1;
        }
    }
    zero_points(set, n, n + 1);
    bits_clear(set->selection, n);
    set->count = n + 1;
    return n;
}

// k may equal the count, which adds at the end. The new point is at the origin and unselected, so
// selected_count stays the same although bits move.
int pts_insert_point(PointSet* set, int k)
{
    if (k < 0 || k > set->count)
        return 0;
    if (set->count >= set->capacity && !grow(set, GROW_STEP))
        return 0;
    for (ListNode* v = set->views; v; v = v->next) {
        if (!vp_insert_gap(reinterpret_cast<ViewProjection*>(v->data), k)) {
            // Only the records ahead of v have taken the gap, so the undo stops there; v failed
            // before changing its entries.
            for (ListNode* u = set->views; u != v; u = u->next)
                vp_remove_entry(reinterpret_cast<ViewProjection*>(u->data), k);
            return 0;
        }
    }
    int n = set->count;
    float** arrays[6];
    coord_arrays(set, arrays);
    for (int a = 0; a < 6; a++) {
        float* p = *arrays[a];
        std::memmove(p + k + 1, p + k, sizeof(float) * (n - k));
        p[k] = 0.0f;
    }
    // Runs from the top down so that each bit is read before it is overwritten: with n = 4 and k =
    // 1, bit 3 goes to 4, then 2 to 3, then 1 to 2.
    for (int i = n; i > k; i--) {
        if (bits_test(set->selection, i - 1))
            bits_set(set->selection, i);
        else
            bits_clear(set->selection, i);
    }
    bits_clear(set->selection, k);
    set->count = n + 1;
    return 1;
}

int pts_delete_point(PointSet* set, int k)
{
    if (k < 0 || k >= set->count)
        return 0;
    // Deselecting while the index still names this point corrects selected_count; the shift below
    // moves bits without counting.
    pts_deselect_point(set, k);
    int n = set->count;
    float** arrays[6];
    coord_arrays(set, arrays);
    for (int a = 0; a < 6; a++) {
        float* p = *arrays[a];
        std::memmove(p + k, p + k + 1, sizeof(float) * (n - k - 1));
    }
    // The selection bits move with their points.
    for (int i = k; i < n - 1; i++) {
        if (bits_test(set->selection, i + 1))
            bits_set(set->selection, i);
        else
            bits_clear(set->selection, i);
    }
    // The last bit has moved one place down. It must not linger past the new count, because
    // pts_set_count adds points without clearing their bits.
    bits_clear(set->selection, n - 1);
    for (ListNode* v = set->views; v; v = v->next)
        vp_remove_entry(reinterpret_cast<ViewProjection*>(v->data), k);
    set->count = n - 1;
    return 1;
}

// Indices refer to the set as it was before the call, so the list needs no order, and those out of
// range are ignored. The map gives each old index its new one: deleting 1 and 3 from five points
// yields 0, -1, 1, -1, 2 with kept = 3.
int pts_delete_listed(PointSet* set, const ListNode* list)
{
    if (!list)
        return 1;
    int n = set->count;
    if (n == 0)
        return 1;
    std::vector<int32_t> map;
    // The map is allocated before any change, so a return of 0 leaves the set untouched.
    try {
        map.assign(static_cast<size_t>(n), 0);
    } catch (...) {
        return 0;
    }
    // Each valid index is marked once, however often it is listed.
    for (const ListNode* l = list; l; l = l->next) {
        intptr_t i = l->data;
        if (i < 0 || i >= n)
            continue;
        pts_deselect_point(set, static_cast<int>(i));
        map[i] = -1;
    }
    int kept = 0;
    for (int i = 0; i < n; i++)
        if (map[i] != -1)
            map[i] = kept++;
    if (kept == n)
        return 1;
    float** arrays[6];
    coord_arrays(set, arrays);
    // map[i] never exceeds i, so moving upwards in place cannot overwrite an entry that is still
    // to be read.
    for (int i = 0; i < n; i++) {
        if (map[i] < 0)
            continue;
        for (int a = 0; a < 6; a++)
            (*arrays[a])[map[i]] = (*arrays[a])[i];
        if (bits_test(set->selection, i))
            bits_set(set->selection, map[i]);
        else
            bits_clear(set->selection, map[i]);
    }
    for (int i = kept; i < n; i++)
        bits_clear(set->selection, i);
    for (ListNode* v = set->views; v; v = v->next) {
        ViewProjection* vp = reinterpret_cast<ViewProjection*>(v->data);
        for (int i = 0; i < n && i < vp->count; i++) {
            if (map[i] < 0)
                continue;
            vp->sx[map[i]] = vp->sx[i];
            vp->sy[map[i]] = vp->sy[i];
        }
        vp->count = kept;
    }
    set->count = kept;
    return 1;
}

// ---- Coordinates ----------------------------------------------------------------

int pts_set_point(PointSet* set, int i, const Vec3* p)
{
    if (i < 0 || i >= set->count)
        return 0;
    set->x[i] = p->x, set->y[i] = p->y, set->z[i] = p->z;
    return 1;
}

int pts_get_point(const PointSet* set, int i, Vec3* p)
{
    if (i < 0 || i >= set->count)
        return 0;
    p->x = set->x[i], p->y = set->y[i], p->z = set->z[i];
    return 1;
}

// Moves object space only; the transformed copy keeps its old values until one of the transform
// functions refills it.
void pts_translate(PointSet* set, const Vec3* v)
{
    for (int i = 0; i < set->count; i++)
        set->x[i] += v->x, set->y[i] += v->y, set->z[i] += v->z;
}

// Nothing moves while the set has no selection, whatever the list holds. The listed points need
// not be selected themselves, and an index listed twice is moved twice.
void pts_translate_listed(PointSet* set, const ListNode* list, const Vec3* v)
{
    if (set->selected_count == 0)
        return;
    for (const ListNode* l = list; l; l = l->next) {
        intptr_t i = l->data;
        if (i < 0 || i >= set->count)
            continue;
        set->x[i] += v->x, set->y[i] += v->y, set->z[i] += v->z;
    }
}

// Changes object space in place, so repeated calls accumulate, unlike transform_one, which writes
// the transformed copy.
int pts_transform_point(PointSet* set, int i, const Mat4* m)
{
    if (i < 0 || i >= set->count)
        return 0;
    Vec3 p = {set->x[i], set->y[i], set->z[i]};
    m4_transform_point(m, &p, &p);
    set->x[i] = p.x, set->y[i] = p.y, set->z[i] = p.z;
    return 1;
}

void pts_transform_selected(PointSet* set, const Mat4* m)
{
    if (set->selected_count <= 0)
        return;
    for (int i = 0; i < set->count; i++)
        if (bits_test(set->selection, i))
            pts_transform_point(set, i, m);
}

// Refills the transformed copy from object space for the whole set, so calling it again does not
// compound the matrix.
void pts_transform_by_matrix(PointSet* set, const Mat4* m)
{
    m4_transform_arrays(m, set->count, set->x, set->y, set->z, set->tx, set->ty, set->tz);
}

namespace {
void transform_one(PointSet* set, int i, const Mat4* m)
{
    if (i < 0 || i >= set->count)
        return;
    Vec3 p = {set->x[i], set->y[i], set->z[i]};
    m4_transform_point(m, &p, &p);
    set->tx[i] = p.x, set->ty[i] = p.y, set->tz[i] = p.z;
}

// Turns a point from axis i towards axis j and leaves the third axis alone; a null centre means
// the origin. With i = 0, j = 1 and a quarter turn, s = 1 and c = 0 take (1, 0) to (0, 1).
void turn_one(PointSet* set, int k, double s, double c, const Vec3* centre, int i, int j)
{
    if (k < 0 || k >= set->count || i < 0 || i > 2 || j < 0 || j > 2)
        return;
    float* axis[3] = {set->x, set->y, set->z};
    const float cen[3] = {centre ? centre->x : 0.0f, centre ? centre->y : 0.0f, centre ? centre->z : 0.0f};
    // Both offsets are taken before either coordinate is written, since each result needs both old
    // values.
    double di = axis[i][k] - cen[i], dj = axis[j][k] - cen[j];
    axis[i][k] = static_cast<float>(di * c - dj * s + cen[i]);
    axis[j][k] = static_cast<float>(dj * c + di * s + cen[j]);
}
}  // namespace

void pts_transform_indexed(PointSet* set, int n, const int32_t* index, const Mat4* m)
{
    for (int k = 0; k < n; k++)
        transform_one(set, index[k], m);
}

void pts_transform_listed(PointSet* set, const ListNode* list, const Mat4* m)
{
    for (const ListNode* l = list; l; l = l->next)
        transform_one(set, static_cast<int>(l->data), m);
}

// The angle is in radians. Its sine and cosine are computed once for the whole list, and a point
// listed twice is turned twice.
void pts_rotate_listed_in_plane(PointSet* set, const ListNode* list, double angle, const Vec3* centre, int i, int j)
{
    double s = std::sin(angle), c = std::cos(angle);
    for (const ListNode* l = list; l; l = l->next)
        turn_one(set, static_cast<int>(l->data), s, c, centre, i, j);
}

void pts_transform_helper(PointSet* set, double angle, const Vec3* centre, int i, int j)
{
    double s = std::sin(angle), c = std::cos(angle);
    for (int k = 0; k < set->count; k++)
        turn_one(set, k, s, c, centre, i, j);
}

// ---- Bounds and checksums --------------------------------------------------------

void pts_get_bounds_all(const PointSet* set, Vec3* mn, Vec3* mx)
{
    // An empty set reports a unit cube around the origin, whereas pts_get_bounds reports a box of
    // zero size.
    if (set->count == 0) {
        *mn = {-0.5f, -0.5f, -0.5f};
        *mx = {0.5f, 0.5f, 0.5f};
        return;
    }
    *mn = {1e10f, 1e10f, 1e10f};
    *mx = {-1e10f, -1e10f, -1e10f};
    for (int i = 0; i < set->count; i++) {
        Vec3 p = {set->x[i], set->y[i], set->z[i]};
        vec_bbox_extend(mn, mx, &p, &p);
    }
}

// If the set has points but the list names none of them, the box stays inside out, with minimum
// 1e10 and maximum -1e10, and the caller has to recognise that.
void pts_get_bounds(const PointSet* set, const ListNode* list, Vec3* mn, Vec3* mx)
{
    if (set->count == 0) {
        *mn = {0, 0, 0};
        *mx = {0, 0, 0};
        return;
    }
    *mn = {1e10f, 1e10f, 1e10f};
    *mx = {-1e10f, -1e10f, -1e10f};
    for (const ListNode* l = list; l; l = l->next) {
        intptr_t i = l->data;
        if (i < 0 || i >= set->count)
            continue;
        Vec3 p = {set->x[i], set->y[i], set->z[i]};
        vec_bbox_extend(mn, mx, &p, &p);
    }
}

// XORs the bit patterns of tx, so the result follows the transformed copy, does not depend on the
// order of the points and is 0 for an empty set.
uint32_t pts_checksum(const PointSet* set)
{
    uint32_t sum = 0;
    for (int i = 0; i < set->count; i++) {
        uint32_t w;
        std::memcpy(&w, &set->tx[i], 4);
        sum ^= w;
    }
    return sum;
}

// Mixes the raw bits of the object space coordinates into a slot below size, where hashed_search
// starts probing. The 0 returned for a bad index or size cannot be told from a real slot 0.
uint32_t pts_point_hash(const PointSet* set, int i, uint32_t size)
{
    if (size == 0 || i < 0 || i >= set->count)
        return 0;
    uint32_t X, Y, Z;
    std::memcpy(&X, &set->x[i], 4);
    std::memcpy(&Y, &set->y[i], 4);
    std::memcpy(&Z, &set->z[i], 4);
    uint32_t h = ((((Z >> 1) & Y) >> 8) & X) ^ (X >> 4) ^ (Y >> 16) ^ (Z >> 12);
    return h % size;
}
