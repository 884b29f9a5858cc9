// Applying the sequences at a time, copying keys between sequences and
// setting a key from a point.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "objects/system/services.h"
#include "base/frame.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/system/qvl_objekt.h"

namespace {

// Evaluates the sequences at a point in time and hands the values to their objects, and also
// writes new keys, either copied from another sequence or made from a point in space. The value
// array is the link between both sides: index i is track i and property i, with the position in 0
// to 2 and heading and pitch in 3 and 4. Path following and aiming replace those two angles after
// the tracks are evaluated and before the object takes the array. Points from outside are first
// brought into the space of the object's father, where the position tracks live.
constexpr float PATH_DT = 0.01f;
// Slightly below pi / 2, so that a difference of a full quarter turn already counts as facing
// backwards.
constexpr double QUARTER_TURN = 1.570795;

// Heading and pitch of a direction: the heading turns the y axis towards x,
// the pitch lifts it towards z.
void direction_angles(double dx, double dy, double dz, double* heading, double* pitch)
{
    *heading = std::atan2(dx, dy);
    *pitch = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
}

// On a 0 result the array may be partly filled, so callers must drop it.
int eval_position(const SequenceRecord* s, float t, double p[3])
{
    for (int i = 0; i < 3; i++) {
        float v = 0;
        if (!trk_eval(trkset_get_track(s->tracks, i), t, &v))
            return 0;
        p[i] = v;
    }
    return 1;
}

// Flag 1: heading and pitch along the path. A zero direction (a pause on
// the path) keeps the tracked angles.
void follow_path(const SequenceRecord* s, float t, float* v)
{
    const Track* t0 = trkset_get_track(s->tracks, 0);
    if (!t0 || t0->key_count < 2 || s->track_count < 5)
        return;
    // With one of these flags set, the angles are left alone outside the key range. The end is
    // taken 0.01 early because the direction needs a second position at t + 0.01: with a last key
    // at 2.0, a time of 1.995 is skipped.
    uint32_t rule = trk_get_flags(t0) & (TRK_HOLD | TRK_CONSTANT);
    if (rule && (t < t0->times[0] || t >= t0->times[t0->key_count - 1] - PATH_DT))
        return;
    double a[3], b[3];
    if (!eval_position(s, t, a) || !eval_position(s, t + PATH_DT, b))
        return;
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated comparison so that a length that is not a number is turned away along
    // with zero.
    if (!(len > 0) || !std::isfinite(len))
        return;
    double heading, pitch;
    direction_angles(d[0] / len, d[1] / len, d[2] / len, &heading, &pitch);
    // An object that moves backwards keeps facing its tracked way. With a tracked heading of 0 and
    // motion along -y the path heading is pi, beyond a quarter turn, so the reversed direction is
    // used and the heading returns to 0.
    if (std::fabs(frame_angle_diff(v[3], heading)) >= QUARTER_TURN)
        direction_angles(-d[0] / len, -d[1] / len, -d[2] / len, &heading, &pitch);
    v[3] = static_cast<float>(v[3] + frame_angle_diff(v[3], heading));
    v[4] = static_cast<float>(v[4] + frame_angle_diff(v[4], pitch));
}

// Flag 2: heading and pitch of the vector from the target's box midpoint to
// the object's position. A target at the object's own position keeps the
// tracked angles.
void aim_at_target(const SequenceRecord* s, float* v)
{
    if (!s->target || !obj_is_a(s->target, CLS_GEO_OBJEKT) || s->track_count < 5)
        return;
    Vec3 mn{}, mx{};
    if (!geo_box_corners(GEO(s->target), &mn, &mx))
        return;
    Vec3 p = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    // The object's position values are relative to its father, so the midpoint has to be brought
    // into the same space before the two are subtracted.
    if (GEO_OBJEKT* father = geo_get_father(GEO(s->object)))
        geo_point_to_object(father, &p);
    double d[3] = {v[0] - p.x, v[1] - p.y, v[2] - p.z};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0) || !std::isfinite(len))
        return;
    double heading, pitch;
    direction_angles(d[0], d[1], d[2], &heading, &pitch);
    // The angles are stored outright, so when a sequence has both flags, aiming replaces what path
    // following computed.
    v[3] = static_cast<float>(heading);
    v[4] = static_cast<float>(pitch);
}

}  // namespace

void seq_apply_all(SequenceManagerState* m)
{
    if (!m)
        return;
    float t = m->current_time;
    ListNode** list = seq_list_ref();
    // Aiming sequences to the end, in their order.
    std::vector<intptr_t> aiming;
    // Aiming needs the target where this moment puts it, so the sequences that may move it have to
    // run first. They are collected before any is moved because the list must not change while it
    // is walked. With A and C aiming, A B C D becomes B D A C, and the shared list stays in that
    // order.
    for (ListNode* n = *list; n; n = n->next)
        if (reinterpret_cast<SequenceRecord*>(n->data)->flags & SEQ_AIM)
            aiming.push_back(n->data);
    for (intptr_t a : aiming) {
        list_remove(list, a);
        list_append(list, a);
    }
    std::vector<QVL_OBJEKT*> cameras;
    for (ListNode* n = *list; n; n = n->next) {
        auto* s = reinterpret_cast<SequenceRecord*>(n->data);
        if (!s->object || s->track_count <= 0)
            continue;
        std::vector<float> v(static_cast<size_t>(s->track_count), 0.0f);
        if (!trkset_eval(s->tracks, t, v.data()))
            continue;
        int geo = obj_is_a(s->object, CLS_GEO_OBJEKT);
        if (geo && (s->flags & SEQ_FOLLOW_PATH))
            follow_path(s, t, v.data());
        if (geo && (s->flags & SEQ_AIM))
            aim_at_target(s, v.data());
        int props = obj_prop_count(s->object);
        // The smaller count keeps the object from reading past the array; properties without a
        // track keep their values.
        obj_prop_read(s->object, props < s->track_count ? props : s->track_count, 0, v.data());
        if (obj_is_a(s->object, CLS_KAMERA))
            cameras.push_back(s->object);
    }
    // Camera views follow the cameras the sequences moved.
    if (seq_camera_hook)
        for (QVL_OBJEKT* c : cameras)
            seq_camera_hook(c);
}

// Copies the keys in the shown range, judged by track 0, so that the first one lands on the given
// time. With keys at 1, 2 and 3, a shown range from 1 to 3 and time 5, the offset is 4 and the
// keys at 1 and 2 go to 5 and 6; the end of the range is exclusive.
void seq_copy_keys(SequenceManagerState* m, SequenceRecord* source, SequenceRecord* target, float time)
{
    if (!m || !source || !target)
        return;
    const Track* t0 = trkset_get_track(source->tracks, 0);
    if (!t0)
        return;
    int first = -1, last = -1;
    for (int k = 0; k < t0->key_count; k++)
        if (t0->times[k] >= m->shown_start && t0->times[k] < m->shown_end) {
            if (first < 0)
                first = k;
            last = k;
        }
    if (first < 0)
        return;
    float offset = time - t0->times[first];
    // The keys to copy are read first: source and target may be one record.
    struct Key {
        int track;
        float value, time;
    };
    std::vector<Key> keys;
    // The target's present property values stand in for tracks that the source lacks or that have
    // no key k.
    std::vector<float> current(static_cast<size_t>(target->track_count) + 1, 0.0f);
    if (target->object) {
        int props = obj_prop_count(target->object);
        obj_prop_write(target->object, props < target->track_count ? props : target->track_count, 0, current.data());
    }
    for (int k = first; k <= last; k++) {
        float kt = t0->times[k] + offset;
        for (int i = 0; i < target->track_count; i++) {
            float value = 0, kt0 = 0;
            const Track* st = i < source->track_count ? trkset_get_track(source->tracks, i) : nullptr;
            if (st && trk_get_key(st, k, &value, &kt0))
                keys.push_back({i, value, kt0 + offset});
            else
                keys.push_back({i, current[static_cast<size_t>(i)], kt});
        }
    }
    for (const Key& k : keys)
        trk_insert_key(trkset_get_track(target->tracks, k.track), k.value, k.time);
}

// Makes a key on the object's sequence from its present properties, with only the position
// replaced by the point, which must give three floats. A non-null error_text must hold at least 80
// bytes.
int seq_eval_object_sequence(QVL_OBJEKT* o, float time, const float* point, int redraw, char* error_text)
{
    char name[OBJ_NAME_LEN] = "";
    if (o)
        obj_get_name(o, name);
    if (!o || !obj_is_a(o, CLS_GEO_OBJEKT)) {
        if (error_text)
            snprintf(error_text, 80, "%s ist kein Geo-Objekt", name);
        return 0;
    }
    SequenceRecord* s = seq_find_for_object(o);
    if (!s) {
        if (error_text)
            snprintf(error_text, 80, "Zu %s gibts keine Sequenz", name);
        return 0;
    }
    // Three spare entries let the position be stored even when the sequence has fewer than three
    // tracks.
    std::vector<float> v(static_cast<size_t>(s->track_count) + 3, 0.0f);
    int props = obj_prop_count(o);
    obj_prop_write(o, props < s->track_count ? props : s->track_count, 0, v.data());
    Vec3 p = {point[0], point[1], point[2]};
    if (GEO_OBJEKT* father = geo_get_father(GEO(o)))
        geo_point_to_object(father, &p);
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
    if (!trkset_insert_keys(s->tracks, time, v.data())) {
        if (error_text)
            strcpy(error_text, "Nicht geklappt");
        return 0;
    }
    if (redraw) {
        // The path object holds its own copy of the keys as points and has to be rebuilt from the
        // tracks before the redraw.
        if (s->path)
            seqpf_times_changed(GEO(s->path));
        svc_dm_redraw();
        if (seq_redraw_hook)
            seq_redraw_hook();
    }
    return 1;
}
