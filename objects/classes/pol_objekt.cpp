// POL_OBJEKT: registration, the segment lengths kept with the points,
// opening and closing, drawing, the point at a fraction of the length and
// reversal.
#include "objects/classes/pol_objekt.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"

// Implements the line class on top of the geometric object and keeps one stored length per point
// in step with the points. The overrides call obj_call_parent right before the dispatch function,
// so the geometric version does the work and the override then updates the lengths. dist_update
// skips entries without room, so dist_reserve has to come before a length is written. The closing
// segment is not stored but measured when asked for. pol_class_init installs the overrides; the
// operations further down mostly reach the points through the dispatch functions.
ObjectClass pol_class_desc[POL_WORDS];

namespace {

// Lines with at least this many points show only their points while edited.
constexpr int POL_EDIT_POINTS_ONLY = 200;

double point_distance(GEO_OBJEKT* g, int i, int j)
{
    Vec3 a, b;
    if (!pts_get_point(&g->points, i, &a) || !pts_get_point(&g->points, j, &b))
        return 0.0;
    vec_sub(&a, &b);
    return vec_length(&a);
}

// Room for n distance entries.
int dist_reserve(POL_OBJEKT* p, int n, int step)
{
    if (n <= p->dist_capacity)
        return 1;
    // With a step of 100, an empty array asked for 1 entry gets 100, and asked for 101 it grows to
    // 200. Step 0 takes exactly n, for a caller that knows the final count.
    int cap = step ? p->dist_capacity + step : n;
    if (cap < n)
        cap = n;
    // If realloc fails the old block stays valid, so dist and dist_capacity are changed only after
    // the test.
    float* d = static_cast<float*>(std::realloc(p->dist, static_cast<size_t>(cap) * sizeof(float)));
    if (!d)
        return 0;
    for (int i = p->dist_capacity; i < cap; i++)
        d[i] = 0.0f;
    p->dist = d;
    p->dist_capacity = cap;
    return 1;
}

// Entry i: the segment ending at point i.
void dist_update(GEO_OBJEKT* g, int i)
{
    POL_OBJEKT* p = POL(g);
    int n = g->points.count;
    // An index out of range is ignored, which lets pol_set_point ask for i + 1 even at the last
    // point.
    if (i < 0 || i >= n || i >= p->dist_capacity)
        return;
    p->dist[i] = i == 0 ? 0.0f : static_cast<float>(point_distance(g, i - 1, i));
}

void dist_rebuild(GEO_OBJEKT* g)
{
    for (int i = 0; i < g->points.count; i++)
        dist_update(g, i);
}

QVL_OBJEKT* pol_alloc(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(POL_OBJEKT))); }
int pol_record_size(QVL_OBJEKT*) { return sizeof(POL_OBJEKT); }

int pol_init(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_init(o))
        return 0;
    POL_OBJEKT* p = POL(GEO(o));
    p->dist = nullptr;
    p->dist_capacity = 0;
    p->closed = 0;
    return 1;
}

// The distances go with the line (the geometric release knows nothing of them).
int pol_release(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = obj_release(o);
    // A refused release (a line bound to a deformer) keeps its lengths.
    if (!r)
        return 0;
    // The fields are used after the parent's release, so that release must leave the record itself
    // allocated. Null and 0 let dist_reserve start afresh on the same record.
    POL_OBJEKT* p = POL(GEO(o));
    std::free(p->dist);
    p->dist = nullptr;
    p->dist_capacity = 0;
    p->closed = 0;
    return r;
}

int pol_copy_to(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    if (!obj_is_a(dst, CLS_POL_OBJEKT))
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_copy_to(src, dst))
        return 0;
    POL_OBJEKT *s = POL(GEO(src)), *d = POL(GEO(dst));
    d->closed = s->closed;
    int n = GEO(dst)->points.count;
    // At least one entry is asked for, because calloc may return null for size 0 and an empty line
    // would look like a lack of memory.
    float* copy = static_cast<float*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(float)));
    if (!copy) {
        obj_release(dst);
        return 0;
    }
    for (int i = 0; i < n && i < s->dist_capacity; i++)
        copy[i] = s->dist[i];
    std::free(d->dist);
    d->dist = copy;
    d->dist_capacity = n;
    return 1;
}

int pol_draw(GEO_OBJEKT* g, int view)
{
    if (g->edit && g->points.count >= POL_EDIT_POINTS_ONLY) {
        svc_view_refresh_object_cache(&g->points, view);
        return svc_plot_points_in_view(&g->points, view);
    }
    if (!pts_find_view_proj(&g->points, view))
        return 0;
    geo_update_view_projection(g, view);
    int r = svc_plot_polyline_in_view(&g->points, view, POL(g)->closed);
    // A 3 x 3 mark on the first point.
    ViewRecord* vr = svc_view_find(view);
    int x, y;
    if (vr && vr->window && g->points.count > 0 && geo_get_screen_point(g, 0, view, &x, &y))
        svc_tdraw_fill_rect(vr->window, x - 1, y - 1, x + 1, y + 1);
    geo_draw_selection(g, view);
    geo_draw_bounds_named(g, view);
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_draw(g, view);
    return r;
}

// The closing segment is not counted, even when the line is closed: 4 points give 3.
int pol_segment_count(GEO_OBJEKT* g) { return g->points.count > 0 ? g->points.count - 1 : 0; }

int pol_add_point(GEO_OBJEKT* g)
{
    POL_OBJEKT* p = POL(g);
    // Room comes before the append, so a failure here leaves the points as they were.
    if (!dist_reserve(p, g->points.count + 1, POL_GROW_STEP))
        return -1;
    obj_call_parent(CLS_GEO_OBJEKT);
    int i = geo_add_point(g);
    if (i >= 0)
        dist_update(g, i);
    return i;
}

int pol_insert_point(GEO_OBJEKT* g, int i)
{
    POL_OBJEKT* p = POL(g);
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_insert_point(g, i))
        return 0;
    int n = g->points.count;
    // The point is already in, so a lack of room takes it out again through the parent's delete,
    // which bypasses the moving of lengths in pol_delete_point.
    if (!dist_reserve(p, n, POL_GROW_STEP)) {
        obj_call_parent(CLS_GEO_OBJEKT);
        geo_delete_point(g, i);
        return 0;
    }
    // The entries move up; the geometric insert may already have set the new
    // point through the set word, so every entry from the new point on is
    // taken from the points.
    for (int k = i; k < n; k++)
        dist_update(g, k);
    return 1;
}

int pol_set_point(GEO_OBJEKT* g, int i, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_set_point(g, i, v);
    if (r) {
        // Point i ends segment i and starts segment i + 1, so both lengths change: moving point 2
        // renews entries 2 and 3.
        dist_update(g, i);
        dist_update(g, i + 1);
    }
    return r;
}

int pol_set_point_count(GEO_OBJEKT* g, int n)
{
    POL_OBJEKT* p = POL(g);
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_set_point_count(g, n))
        return 0;
    if (!dist_reserve(p, g->points.count, 0))
        return 0;
    dist_rebuild(g);
    return 1;
}

int pol_delete_point(GEO_OBJEKT* g, int i)
{
    POL_OBJEKT* p = POL(g);
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_delete_point(g, i))
        return 0;
    int n = g->points.count;
    // Entries above the gap move down one place, then entry i is measured anew because its segment
    // now spans the gap. Of 5 points, deleting point 2 moves entries 3 and 4 to 2 and 3, and entry
    // 2 becomes the distance from point 1 to the old point 3. Deleting the last point leaves i
    // equal to n, and dist_update does nothing.
    for (int k = i; k < n && k + 1 < p->dist_capacity; k++)
        p->dist[k] = p->dist[k + 1];
    dist_update(g, i);
    return 1;
}

int pol_delete_selected_points(GEO_OBJEKT* g)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_delete_selected_points(g);
    dist_rebuild(g);
    return r;
}

// Called by the four placement overrides below once the parent has done its part. They leave the
// stored lengths alone, unlike the pol_transform_points group, which measures them all again.
void sync_while_edited(GEO_OBJEKT* g)
{
    if (g->edit)
        geo_sync_points(g);
}

int pol_set_position(GEO_OBJEKT* g, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_set_position(g, v);
    sync_while_edited(g);
    return r;
}

int pol_set_scale(GEO_OBJEKT* g, float s)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_set_scale(g, s);
    sync_while_edited(g);
    return r;
}

int pol_rotate_axes(GEO_OBJEKT* g, const Vec3* c, float s, float co, int i, int j)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_rotate_axes(g, c, s, co, i, j);
    sync_while_edited(g);
    return r;
}

int pol_rotate_axes_rel(GEO_OBJEKT* g, const Vec3* c, float s, float co, int i, int j)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_rotate_axes_rel(g, c, s, co, i, j);
    sync_while_edited(g);
    return r;
}

int pol_transform_points(GEO_OBJEKT* g, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points(g, v);
    dist_rebuild(g);
    return r;
}

int pol_transform_points_box(GEO_OBJEKT* g, const Vec3* f)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_box(g, f);
    dist_rebuild(g);
    return r;
}

int pol_transform_points_ex(GEO_OBJEKT* g, float angle, const Vec3* c, int i, int j)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_ex(g, angle, c, i, j);
    dist_rebuild(g);
    return r;
}

int close_impl(GEO_OBJEKT* g)
{
    POL(g)->closed = 1;
    return 1;
}

int open_impl(GEO_OBJEKT* g)
{
    POL(g)->closed = 0;
    return 1;
}

int is_closed_impl(GEO_OBJEKT* g) { return POL(g)->closed; }
float get_length_impl(GEO_OBJEKT* g, int i) { return pol_segment_length(g, i); }

// Reverses the points through a temporary copy of the line.
int pol_reverse_points(GEO_OBJEKT* g)
{
    // The copy is needed because writing in place would overwrite points still to be read: with 4
    // points, point 0 takes point 3, and later point 3 needs the old point 0. The temporary has
    // the line's own type, so a derived class is copied by its own copy word.
    QVL_OBJEKT* tmp = obj_create(obj_get_type(&g->obj));
    if (!tmp)
        return 0;
    if (!obj_copy_to(&g->obj, tmp)) {
        obj_delete(tmp);
        return 0;
    }
    GEO_OBJEKT* t = GEO(tmp);
    int n = g->points.count;
    for (int i = 0; i < n; i++) {
        Vec3 v;
        geo_get_point(t, n - 1 - i, &v);
        geo_set_point(g, i, &v);
    }
    obj_delete(tmp);
    return 1;
}

// Finds the function in the given class word of g. The object may be null or of another class; the
// dispatch functions below test the result and return 0 when there is no function.
template <typename Fn>
Fn class_word(GEO_OBJEKT* g, int word)
{
    return obj_dispatch_as<Fn>(g ? &g->obj : nullptr, g && obj_is_a(&g->obj, CLS_POL_OBJEKT), word);
}

// The static_cast makes the compiler check fn against the slot's signature before reinterpret_cast
// drops the type.
#define OBJ_SLOT_FN(name, fn) reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(fn))

}  // namespace

int pol_class_init(void)
{
    // Inheriting comes first, because it would otherwise overwrite the slots set below.
    geo_cls_inherit(pol_class_desc);
    pol_cls_set_slot(pol_class_desc, 0, OBJ_SLOT_FN(pol_close, close_impl));
    pol_cls_set_slot(pol_class_desc, 1, OBJ_SLOT_FN(pol_open, open_impl));
    pol_cls_set_slot(pol_class_desc, 2, OBJ_SLOT_FN(pol_is_closed, is_closed_impl));
    pol_cls_set_slot(pol_class_desc, 3, OBJ_SLOT_FN(pol_get_length, get_length_impl));
    pol_cls_set_slot(pol_class_desc, 4, OBJ_SLOT_FN(pol_point_at_fraction, pol_point_at_fraction));
    pol_cls_set_slot(pol_class_desc, 5, OBJ_SLOT_FN(pol_reverse, pol_reverse_points));
    OBJ_SET_SLOT(pol_class_desc, obj_allocate, pol_alloc);
    OBJ_SET_SLOT(pol_class_desc, obj_init, pol_init);
    OBJ_SET_SLOT(pol_class_desc, obj_release, pol_release);
    OBJ_SET_SLOT(pol_class_desc, obj_get_record_size, pol_record_size);
    OBJ_SET_SLOT(pol_class_desc, obj_copy_to, pol_copy_to);
    OBJ_SET_SLOT(pol_class_desc, geo_draw, pol_draw);
    OBJ_SET_SLOT(pol_class_desc, geo_draw_solid, pol_draw);
    OBJ_SET_SLOT(pol_class_desc, geo_derived_point_count, pol_segment_count);
    OBJ_SET_SLOT(pol_class_desc, geo_add_point, pol_add_point);
    OBJ_SET_SLOT(pol_class_desc, geo_insert_point, pol_insert_point);
    OBJ_SET_SLOT(pol_class_desc, geo_set_point, pol_set_point);
    OBJ_SET_SLOT(pol_class_desc, geo_set_point_count, pol_set_point_count);
    OBJ_SET_SLOT(pol_class_desc, geo_delete_point, pol_delete_point);
    OBJ_SET_SLOT(pol_class_desc, geo_delete_selected_points, pol_delete_selected_points);
    OBJ_SET_SLOT(pol_class_desc, geo_set_position, pol_set_position);
    OBJ_SET_SLOT(pol_class_desc, geo_set_scale, pol_set_scale);
    OBJ_SET_SLOT(pol_class_desc, geo_rotate_axes, pol_rotate_axes);
    OBJ_SET_SLOT(pol_class_desc, geo_rotate_axes_rel, pol_rotate_axes_rel);
    OBJ_SET_SLOT(pol_class_desc, geo_transform_points, pol_transform_points);
    OBJ_SET_SLOT(pol_class_desc, geo_transform_points_box, pol_transform_points_box);
    OBJ_SET_SLOT(pol_class_desc, geo_transform_points_ex, pol_transform_points_ex);
    ClassTable[CLS_POL_OBJEKT] = pol_class_desc;
    return 1;
}

int pol_cls_set_slot(ObjectClass* desc, int index, ObjSlot fn)
{
    return obj_cls_set_own_slot(desc, POL_WORD_CLOSE, 6, index, fn);
}

void pol_copy_class(ObjectClass* desc)
{
    // Word 0 holds the parent link, so it is not copied but pointed at this class. A derived class
    // must set its own slots after this call, which overwrites words 1 to 115.
    for (int w = 1; w < POL_WORDS; w++)
        desc[w] = pol_class_desc[w];
    desc[0].parent = pol_class_desc;
}

int pol_close(GEO_OBJEKT* line)
{
    auto fn = class_word<SlotFn_pol_close>(line, POL_WORD_CLOSE);
    return fn ? fn(line) : 0;
}

int pol_open(GEO_OBJEKT* line)
{
    auto fn = class_word<SlotFn_pol_open>(line, POL_WORD_OPEN);
    return fn ? fn(line) : 0;
}

int pol_is_closed(GEO_OBJEKT* line)
{
    auto fn = class_word<SlotFn_pol_is_closed>(line, POL_WORD_IS_CLOSED);
    return fn ? fn(line) : 0;
}

float pol_get_length(GEO_OBJEKT* line, int i)
{
    auto fn = class_word<SlotFn_pol_get_length>(line, POL_WORD_GET_LENGTH);
    return fn ? fn(line, i) : 0.0f;
}

int pol_reverse(GEO_OBJEKT* line)
{
    auto fn = class_word<SlotFn_pol_reverse>(line, POL_WORD_REVERSE);
    return fn ? fn(line) : 0;
}

// ---- Operations called directly -------------------------------------------------------

float pol_segment_length(GEO_OBJEKT* line, int i)
{
    POL_OBJEKT* p = POL(line);
    int n = line->points.count;
    if (i >= 1)
        return i < n && i < p->dist_capacity ? p->dist[i] : 0.0f;
    // The closing segment is measured from the points on each call; with fewer than 2 points there
    // is none.
    if (!p->closed || n < 2)
        return 0.0f;
    return static_cast<float>(point_distance(line, n - 1, 0));
}

int pol_point_at_fraction(GEO_OBJEKT* line, float f, Vec3* out)
{
    POL_OBJEKT* p = POL(line);
    int n = line->points.count;
    // Written as a negation so that a NaN also becomes 0.
    if (!(f >= 0.0f))
        f = 0.0f;
    if (f > 1.0f)
        f = 1.0f;
    double total = 0.0;
    for (int i = 0; i < n; i++)
        total += pol_segment_length(line, i);
    if (!(total > 0.0))
        return 0;
    // The segments are walked until the running length reaches the target. A closed square of side
    // 1 at f = 0.875 has total 4 and target 3.5: segments 1 to 3 add up to 3, the closing segment
    // k = 4 runs from point 3 to point 0, and t is 0.5.
    double target = total * f, run = 0.0;
    int segs = p->closed ? n : n - 1;
    for (int k = 1; k <= segs; k++) {
        // Segment k runs from point k - 1 to point k; the closing one (k = n)
        // from the last point to point 0.
        int from = k - 1, to = k % n;
        double len = k < n ? pol_segment_length(line, k) : pol_segment_length(line, 0);
        if (run + len >= target) {
            Vec3 a, b;
            geo_get_point(line, from, &a);
            geo_get_point(line, to, &b);
            // A segment of length 0 is its start point.
            double t = len > 0.0 ? (target - run) / len : 0.0;
            out->x = static_cast<float>(a.x + (b.x - a.x) * t);
            out->y = static_cast<float>(a.y + (b.y - a.y) * t);
            out->z = static_cast<float>(a.z + (b.z - a.z) * t);
            return 1;
        }
        run += len;
    }
    return 0;
}

int pol_segment_direction(GEO_OBJEKT* line, int i, Vec3* out)
{
    int n = line->points.count;
    if (n < 2)
        return 0;
    // The second modulo brings negative indices into range: i = -1 with n = 4 gives a = 3 and b =
    // 0, the closing segment, whether or not the line is closed. pol_sweep_points relies on this
    // at the first point of a closed path.
    int a = ((i % n) + n) % n, b = (a + 1) % n;
    Vec3 pa, pb;
    geo_get_point(line, a, &pa);
    geo_get_point(line, b, &pb);
    vec_sub(&pb, &pa);
    if (!vec_normalize(&pb))
        vec_zero(&pb);
    *out = pb;
    return 1;
}

// Point k lies at angle k x turns x 2 pi / n and at radius x factor^k from c, in the plane z = 0;
// c->z is not used. The line is closed at the end even if an append failed, and the points added
// so far stay.
int pol_make_spiral(GEO_OBJEKT* line, const Vec3* c, float radius, float factor, int n, float turns)
{
    double a = 0.0, r = radius;
    int ok = 1;
    for (int k = 0; k < n; k++) {
        int i = geo_add_point(line);
        if (i < 0) {
            ok = 0;
            break;
        }
        Vec3 p = {static_cast<float>(c->x + r * std::cos(a)), static_cast<float>(c->y + r * std::sin(a)), 0.0f};
        geo_set_point(line, i, &p);
        a += turns * 6.2831853 / n;
        r *= factor;
    }
    pol_close(line);
    return ok;
}

int pol_round_points(GEO_OBJEKT* object, const Vec3* centre, float radius, int n)
{
    if (!object || !obj_is_a(&object->obj, CLS_POL_OBJEKT))
        return 0;
    // Factor 1 and one turn make the spiral a circle: n = 4 gives the angles 0, 90, 180 and 270
    // degrees.
    return pol_make_spiral(object, centre, radius, 1.0f, n, 1.0f);
}

// Turns a temporary copy of the profile to the path's direction at each path point and writes its
// points in the target's coordinates. The profile itself is not changed.
int pol_sweep_points(GEO_OBJEKT* path, GEO_OBJEKT* profile, GEO_OBJEKT* target)
{
    QVL_OBJEKT* tmp_obj = obj_create(obj_get_type(&profile->obj));
    if (!tmp_obj)
        return 0;
    if (!obj_copy_to(&profile->obj, tmp_obj)) {
        obj_delete(tmp_obj);
        return 0;
    }
    GEO_OBJEKT* tmp = GEO(tmp_obj);
    int n_path = geo_get_point_count(path), n_prof = geo_get_point_count(tmp);
    int closed = pol_is_closed(path);
    geo_add_son(path, tmp);
    if (!geo_set_point_count(target, n_prof * n_path)) {
        obj_delete(tmp_obj);
        return 0;
    }
    svc_wait_cursor(1);
    int next = 0;
    for (int i = 0; i < n_path; i++) {
        Vec3 p;
        geo_get_point(path, i, &p);
        geo_move_by(tmp, &p);
        Vec3 t{0, 0, 0}, prev{0, 0, 0};
        // The last point of an open path has no outgoing segment and takes the incoming one. Other
        // points use the sum of both directions, except the first point of an open path, which has
        // only the outgoing one.
        if (!closed && i == n_path - 1 && n_path >= 2) {
            pol_segment_direction(path, n_path - 2, &t);
        } else {
            pol_segment_direction(path, i, &t);
            if (i > 0 || closed) {
                pol_segment_direction(path, i - 1, &prev);
                vec_add(&t, &prev);
            }
            // Opposite directions cancel: no turn rather than a division by 0.
            if (!vec_normalize(&t))
                vec_zero(&t);
        }
        // Taken into the copy's present frame, the direction already accounts for the turns made
        // at earlier points, so a and b are only the turn still to be made.
        geo_vector_to_world(path, &t);
        geo_vector_to_object(tmp, &t);
        double a = vec_angle_2d(t.z, t.x);
        double b = vec_angle_2d(std::sqrt(double(t.x) * t.x + double(t.z) * t.z), t.y);
        vec_angle_normalize(&a);
        vec_angle_normalize(&b);
        geo_rotate_y(tmp, static_cast<float>(-a));
        geo_rotate_x(tmp, static_cast<float>(-b));
        for (int k = 0; k < n_prof; k++) {
            Vec3 q;
            geo_get_point(tmp, k, &q);
            geo_point_to_world(tmp, &q);
            geo_point_to_object(target, &q);
            // The index is i x n_prof + k: with 3 profile points, i = 2 and k = 1 write point 7.
            geo_set_point(target, next++, &q);
        }
    }
    obj_delete(tmp_obj);
    svc_wait_cursor(0);
    return 1;
}
