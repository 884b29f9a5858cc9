// The motion path object: its points are the keys of the sequence's
// position tracks, so editing a point edits the key; the samples follow the
// tracks between the keys.
#include "animation/seq_path.h"

#include <cstdio>
#include <cstdlib>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/services.h"

// Implements a geometry class whose points mirror the keys of a sequence's tracks 0 to 2, with a
// second point set holding samples of the curve between them. Data runs both ways: binding and
// time changes rebuild the points from the keys, while the editing slots let the parent class
// change the points and then write them back to the keys and recompute the samples. The setup
// function copies the parent's method table and replaces slots in it. A method that needs the
// parent's version announces this with obj_call_parent directly before the call, and repeats it
// for every further call.
ObjectClass seqpf_class_desc[SEQPF_WORDS];
int seqpf_default_rate = 10;

namespace {

// Unchecked cast that relies on the geometry part standing first in the record. The slots use it,
// as they are reached through this class's table; functions that may be given another object go
// through path_of.
SEQPF* P(GEO_OBJEKT* g) { return reinterpret_cast<SEQPF*>(g); }
SEQPF* path_of(GEO_OBJEKT* g) { return g && obj_is_a(OBJ(g), CLS_SEQUENZ_PFAD) ? P(g) : nullptr; }
const Track* track(const SEQPF* p, int i) { return p->sequence ? trkset_get_track(p->sequence->tracks, i) : nullptr; }

// Start and end time from the first and last key of track 0 (0 to 0
// without keys); the step spreads the samples from the first key to the
// last.
void take_time_range(SEQPF* p)
{
    const Track* t0 = track(p, 0);
    if (t0 && t0->key_count > 0) {
        p->start_time = t0->times[0];
        p->end_time = t0->times[t0->key_count - 1];
    } else {
        p->start_time = p->end_time = 0.0f;
    }
}

// Rounds to the nearest count: 0 to 2 seconds at 10 per second gives 20.5, cut to 20. An empty or
// reversed range gives 0.
int sample_count(const SEQPF* p)
{
    float n = (p->end_time - p->start_time) * p->points_per_second + 0.5f;
    return n > 0 ? static_cast<int>(n) : 0;
}

// Must run after a change of range or rate and before resample, which takes over the count and
// step as they stand. 20 samples over 2 seconds have 19 gaps, so the step is 2 / 19, about 0.105.
int size_samples(SEQPF* p)
{
    int n = sample_count(p);
    // The samples run from the first key to the last one inclusive.
    p->time_step = n > 1 ? (p->end_time - p->start_time) / static_cast<float>(n - 1) : 0.0f;
    return pts_set_count(&p->samples, n);
}

void resample(SEQPF* p)
{
    const Track *x = track(p, 0), *y = track(p, 1), *z = track(p, 2);
    if (!x || !y || !z)
        return;
    float t = p->start_time;
    for (int i = 0; i < p->samples.count; i++, t += p->time_step) {
        Vec3 v{0, 0, 0};
        trk_eval(x, t, &v.x);
        trk_eval(y, t, &v.y);
        trk_eval(z, t, &v.z);
        pts_set_point(&p->samples, i, &v);
    }
    // Both sets are invalidated, since the key points may have moved along with the curve.
    svc_view_invalidate_object_caches(&p->samples);
    svc_view_invalidate_object_caches(&p->geo.points);
}

// Every key point gives its coordinates to key i of tracks 0, 1 and 2.
void sync_tracks(SEQPF* p)
{
    // During an edit the keys stay untouched; the changes reach them when seqpf_end_edit calls
    // this after the edit is over.
    if (p->geo.edit || !p->sequence)
        return;
    for (int i = 0; i < p->geo.points.count; i++) {
        Vec3 v;
        if (!pts_get_point(&p->geo.points, i, &v))
            break;
        const float c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; k++) {
            Track* t = trkset_get_track(p->sequence->tracks, k);
            float value, time;
            // Point i belongs to key i. A track without such a key is passed over, and an existing
            // key keeps its time and changes only its value.
            if (t && trk_get_key(t, i, &value, &time))
                trk_set_key_value(t, i, c[k]);
        }
    }
    resample(p);
}

// Throws the points away and makes one for each key of track 0. The tracks are only read here.
void rebuild_points(SEQPF* p)
{
    geo_set_point_count(&p->geo, 0);
    const Track *x = track(p, 0), *y = track(p, 1), *z = track(p, 2);
    if (!x || !y || !z)
        return;
    for (int i = 0; i < x->key_count; i++) {
        Vec3 v{0, 0, 0}, dummy;
        float t;
        trk_get_key(x, i, &v.x, &t);
        trk_get_key(y, i, &v.y, &t);
        trk_get_key(z, i, &v.z, &t);
        (void)dummy;
        // The parent's versions are needed: this class's own add slot refuses, and its set slot
        // would write back all tracks and resample for every point.
        obj_call_parent(CLS_GEO_OBJEKT);
        int at = geo_add_point(&p->geo);
        if (at < 0)
            break;
        obj_call_parent(CLS_GEO_OBJEKT);
        geo_set_point(&p->geo, at, &v);
    }
}

// The key goes from all tracks of the set, not just the three of the position, so that index i
// keeps meaning the same key in each of them.
void delete_key_everywhere(SEQPF* p, int i)
{
    if (!p->sequence)
        return;
    for (int k = 0; k < p->sequence->tracks->count; k++)
        trk_delete_key(trkset_get_track(p->sequence->tracks, k), i);
}

// ---- Slots -------------------------------------------------------------------------
QVL_OBJEKT* seqpf_alloc(void) { return static_cast<QVL_OBJEKT*>(calloc(1, sizeof(SEQPF))); }
int seqpf_record_size(QVL_OBJEKT*) { return sizeof(SEQPF); }

int seqpf_init(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_init(o))
        return 0;
    SEQPF* p = P(GEO(o));
    if (!pts_init(&p->samples))
        return 0;
    // The samples use the object's world matrix through a pointer, so they move with the object
    // without a matrix of their own.
    p->samples.matrix = &p->geo.world;
    p->world = &p->geo.world;
    p->sequence = nullptr;
    p->points_per_second = static_cast<float>(seqpf_default_rate);
    p->start_time = 0.0f;
    p->end_time = 1.0f;
    // A step of 0 marks samples that have not been sized yet; seqpf_bind_sequence tests for it.
    p->time_step = 0.0f;
    obj_set_secret(o);
    return 1;
}

// The samples are cleared after the parent's release, so that release must leave the record itself
// allocated. The sequence is only forgotten, as the path does not own it.
int seqpf_release(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = obj_release(o);
    SEQPF* p = P(GEO(o));
    pts_clear(&p->samples);
    p->sequence = nullptr;
    p->points_per_second = 10.0f;
    p->start_time = 0.0f;
    p->end_time = 1.0f;
    p->time_step = 1.0f;
    return r;
}

// Copying is refused.
int seqpf_copy(QVL_OBJEKT*, QVL_OBJEKT*) { return 0; }

// The text is allocated with malloc and passes to the caller; null without memory.
char* seqpf_info(QVL_OBJEKT* o)
{
    SEQPF* p = P(GEO(o));
    char buf[160];
    snprintf(buf, sizeof buf, "Sequenz-Pfad\nZeit: von %3.2f  bis %3.2f\n%3.1f Punkte pro Sekunde\n",
             static_cast<double>(p->start_time), static_cast<double>(p->end_time),
             static_cast<double>(p->points_per_second));
    char* text = static_cast<char*>(malloc(sizeof buf));
    if (text)
        snprintf(text, sizeof buf, "%s", buf);
    return text;
}

// The parent has to end the edit first, because sync_tracks returns at once while the edit mark is
// set.
void seqpf_end_edit(GEO_OBJEKT* g)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    geo_end_edit(g);
    sync_tracks(P(g));
}

// A point without a key would break the pairing of point i with key i, so the general ways of
// adding are refused, each with its own failure value: -1 here, where an index is expected, and 0
// for inserting. Code that looks after the keys itself uses the class-specific words instead.
int seqpf_add_point_refused(GEO_OBJEKT*) { return -1; }
int seqpf_insert_point_refused(GEO_OBJEKT*, int) { return 0; }

// Writes back all points, not just point i, and returns the parent's result. The transform slots
// below follow the same pattern.
int seqpf_set_point_slot(GEO_OBJEKT* g, int i, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_set_point(g, i, v);
    sync_tracks(P(g));
    return r;
}

int seqpf_transform(GEO_OBJEKT* g, const Vec3* v)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points(g, v);
    sync_tracks(P(g));
    return r;
}

int seqpf_transform_box(GEO_OBJEKT* g, const Vec3* f)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_box(g, f);
    sync_tracks(P(g));
    return r;
}

int seqpf_transform_ex(GEO_OBJEKT* g, float angle, const Vec3* centre, int i, int j)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_transform_points_ex(g, angle, centre, i, j);
    sync_tracks(P(g));
    return r;
}

int seqpf_delete_point(GEO_OBJEKT* g, int i)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_delete_point(g, i);
    delete_key_everywhere(P(g), i);
    // Outside an edit the remaining points already match the remaining keys one by one, so only
    // the curve is computed again.
    resample(P(g));
    return r;
}

int seqpf_delete_selected(GEO_OBJEKT* g)
{
    // The selection has to be fetched before the parent deletes the points it refers to. The list
    // belongs to this function, which frees it at the end.
    ListNode* selected = pts_get_selected_list(&g->points);
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_delete_selected_points(g);
    // From the last index to the first, so the indices still hold.
    int n = list_count(selected);
    // This needs the list in ascending order. With 2 and 4 selected, key 4 goes first; if key 2
    // went first, the old key 4 would have moved to index 3.
    for (int k = n - 1; k >= 0; k--)
        delete_key_everywhere(P(g), static_cast<int>(list_nth_data(selected, k)));
    list_free(selected);
    resample(P(g));
    return r;
}

}  // namespace

// ---- Class-specific words ----------------------------------------------------------
int seqpf_bind_sequence(GEO_OBJEKT* g, SequenceRecord* s)
{
    SEQPF* p = path_of(g);
    if (!p)
        return 0;
    // The pointer is borrowed. Null unbinds the path: the time range becomes 0 to 0 and no points
    // are left.
    p->sequence = s;
    take_time_range(p);
    // A fresh path has step 0, so its samples wait for seqpf_set_rate or a change of the key
    // times.
    if (p->time_step != 0.0f)
        size_samples(p);
    rebuild_points(p);
    return 1;
}

// Goes through the parent's methods, which avoids the refusing insert slot and leaves the tracks
// alone. The caller must give the tracks a matching key i, or points and keys no longer pair up.
int seqpf_add_point_at(GEO_OBJEKT* g, int i, const Vec3* v)
{
    SEQPF* p = path_of(g);
    if (!p)
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_insert_point(g, i))
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_set_point(g, i, v);
}

// Moves a point without writing to the tracks, unlike the set slot of the same class.
int seqpf_set_point(GEO_OBJEKT* g, int i, const Vec3* v)
{
    if (!path_of(g))
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_set_point(g, i, v);
}

int seqpf_append_point(GEO_OBJEKT* g, const Vec3* v)
{
    if (!path_of(g))
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    int i = geo_add_point(g);
    if (i < 0)
        return 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    return geo_set_point(g, i, v);
}

int seqpf_times_changed(GEO_OBJEKT* g)
{
    SEQPF* p = path_of(g);
    if (!p)
        return 0;
    float start = p->start_time, end = p->end_time;
    take_time_range(p);
    // The old range is compared so that the samples are sized again only when the first or last
    // key time has moved.
    if (start != p->start_time || end != p->end_time)
        size_samples(p);
    // The points must be rebuilt before sync_tracks runs; in the other order the old points would
    // overwrite the new key values.
    rebuild_points(p);
    sync_tracks(p);
    return 1;
}

int seqpf_set_rate(GEO_OBJEKT* g, float rate)
{
    SEQPF* p = path_of(g);
    if (!p)
        return 0;
    // Rates below 2 are raised to 2. For keys from 0 to 3 seconds that gives 6 samples with a step
    // of 0.6.
    p->points_per_second = rate < 2.0f ? 2.0f : rate;
    take_time_range(p);
    // Sized without comparing the range, because a new rate changes the count even when the times
    // stay the same.
    size_samples(p);
    sync_tracks(p);
    return 1;
}

namespace {

// The samples carried into world space and projected into the view.
void project_samples(SEQPF* p, int view)
{
    // Does nothing for a view that was not added to the samples.
    ViewProjection* vp = pts_find_view_proj(&p->samples, view);
    if (!vp)
        return;
    pts_transform_by_matrix(&p->samples, p->world);
    // The screen arrays and the samples have separate counts, so only the part present in both is
    // used.
    int n = p->samples.count < vp->count ? p->samples.count : vp->count;
    for (int i = 0; i < n; i++) {
        Vec3 w{p->samples.tx[i], p->samples.ty[i], p->samples.tz[i]};
        int x = 0, y = 0;
        if (svc_view_project_object(&w, view, &x, &y))
            vp->sx[i] = x, vp->sy[i] = y;
        else
            vp->sx[i] = vp->sy[i] = PTS_NOT_PROJECTED;
    }
}

int seqpf_update_projection(GEO_OBJEKT* g, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_update_view_projection(g, view);
    if (!g->edit)
        project_samples(P(g), view);
    return r;
}

// The sampled curve, and a cross with its number at every key point.
int seqpf_draw(GEO_OBJEKT* g, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_draw(g, view);
    // During an edit the samples do not follow the points, so only the parent's drawing is shown.
    if (g->edit)
        return r;
    SEQPF* p = P(g);
    ViewRecord* vr = svc_view_find(view);
    ViewProjection* vp = pts_find_view_proj(&p->samples, view);
    TwinWindow* win = vr ? vr->window : nullptr;
    if (!win)
        return r;
    if (vp) {
        // Projected again here, so the curve matches the present samples and world matrix even if
        // seqpf_update_projection was not called before.
        project_samples(p, view);
        int n = p->samples.count < vp->count ? p->samples.count : vp->count;
        // With i + 1 as the bound, none or one sample draws nothing. A segment is drawn only if
        // both ends were projected, which leaves a gap instead of a line to a false place.
        for (int i = 0; i + 1 < n; i++)
            if (vp->sx[i] != PTS_NOT_PROJECTED && vp->sx[i + 1] != PTS_NOT_PROJECTED)
                svc_tdraw_line(win, vp->sx[i], vp->sy[i], vp->sx[i + 1], vp->sy[i + 1]);
    }
    for (int i = 0; i < g->points.count; i++) {
        int x = 0, y = 0;
        if (!geo_get_screen_point(g, i, view, &x, &y))
            continue;
        svc_tdraw_line(win, x - 2, y, x + 2, y);
        svc_tdraw_line(win, x, y - 2, x, y + 2);
        char number[16];
        // The number is the index of the point and so of its key, counted from 0.
        snprintf(number, sizeof number, "%d", i);
        svc_tdraw_text(win, number, x + 10, y);
    }
    return r;
}

int seqpf_add_view(GEO_OBJEKT* g, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!geo_add_view(g, view))
        return 0;
    // Both point sets need an entry for the view. An entry the samples already have is kept, and
    // if a new one can't be made, the parent's entry is taken back so that the view is not left
    // half added.
    if (!pts_find_view_proj(&P(g)->samples, view) && !pts_add_view_proj(&P(g)->samples, view)) {
        obj_call_parent(CLS_GEO_OBJEKT);
        geo_remove_view(g, view);
        return 0;
    }
    return 1;
}

int seqpf_remove_view(GEO_OBJEKT* g, int view)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_remove_view(g, view);
    pts_remove_view_proj(&P(g)->samples, view);
    return r;
}

int seqpf_sync_points(GEO_OBJEKT* g)
{
    // During an edit this reports success without touching either point set.
    if (g->edit)
        return 1;
    obj_call_parent(CLS_GEO_OBJEKT);
    int r = geo_sync_points(g);
    pts_transform_by_matrix(&P(g)->samples, P(g)->world);
    return r;
}

}  // namespace

int seqpf_class_setup(void)
{
    // The inherited table has to be in place before any slot is set, since it fills the same
    // array. The words beyond the parent's are cleared and then given their functions below.
    geo_cls_inherit(seqpf_class_desc);
    for (int w = GEO_WORDS; w < SEQPF_WORDS; w++)
        seqpf_class_desc[w].fn = nullptr;
    OBJ_SET_SLOT(seqpf_class_desc, obj_allocate, seqpf_alloc);
    OBJ_SET_SLOT(seqpf_class_desc, obj_init, seqpf_init);
    OBJ_SET_SLOT(seqpf_class_desc, obj_release, seqpf_release);
    OBJ_SET_SLOT(seqpf_class_desc, obj_get_record_size, seqpf_record_size);
    OBJ_SET_SLOT(seqpf_class_desc, obj_copy_to, seqpf_copy);
    OBJ_SET_SLOT(seqpf_class_desc, obj_info_text, seqpf_info);
    OBJ_SET_SLOT(seqpf_class_desc, geo_end_edit, seqpf_end_edit);
    OBJ_SET_SLOT(seqpf_class_desc, geo_add_point, seqpf_add_point_refused);
    OBJ_SET_SLOT(seqpf_class_desc, geo_insert_point, seqpf_insert_point_refused);
    OBJ_SET_SLOT(seqpf_class_desc, geo_set_point, seqpf_set_point_slot);
    OBJ_SET_SLOT(seqpf_class_desc, geo_transform_points, seqpf_transform);
    OBJ_SET_SLOT(seqpf_class_desc, geo_transform_points_box, seqpf_transform_box);
    OBJ_SET_SLOT(seqpf_class_desc, geo_transform_points_ex, seqpf_transform_ex);
    OBJ_SET_SLOT(seqpf_class_desc, geo_delete_point, seqpf_delete_point);
    OBJ_SET_SLOT(seqpf_class_desc, geo_delete_selected_points, seqpf_delete_selected);
    OBJ_SET_SLOT(seqpf_class_desc, geo_draw, seqpf_draw);
    // Solid drawing uses the same function, as the path consists only of lines and numbers.
    OBJ_SET_SLOT(seqpf_class_desc, geo_draw_solid, seqpf_draw);
    OBJ_SET_SLOT(seqpf_class_desc, geo_update_view_projection, seqpf_update_projection);
    OBJ_SET_SLOT(seqpf_class_desc, geo_add_view, seqpf_add_view);
    OBJ_SET_SLOT(seqpf_class_desc, geo_remove_view, seqpf_remove_view);
    OBJ_SET_SLOT(seqpf_class_desc, geo_sync_points, seqpf_sync_points);
    // These words are stored under one general function type, so a caller must cast each back to
    // its real signature before calling it.
    seqpf_class_desc[SEQPF_BIND].fn = reinterpret_cast<ObjSlot>(seqpf_bind_sequence);
    seqpf_class_desc[SEQPF_ADD_AT].fn = reinterpret_cast<ObjSlot>(seqpf_add_point_at);
    seqpf_class_desc[SEQPF_SET].fn = reinterpret_cast<ObjSlot>(seqpf_set_point);
    seqpf_class_desc[SEQPF_APPEND].fn = reinterpret_cast<ObjSlot>(seqpf_append_point);
    seqpf_class_desc[SEQPF_TIMES].fn = reinterpret_cast<ObjSlot>(seqpf_times_changed);
    seqpf_class_desc[SEQPF_SET_RATE].fn = reinterpret_cast<ObjSlot>(seqpf_set_rate);
    // Entered last, so the class table points to a fully filled description.
    ClassTable[CLS_SEQUENZ_PFAD] = seqpf_class_desc;
    return 1;
}
