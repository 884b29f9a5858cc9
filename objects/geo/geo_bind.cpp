// GEO_OBJEKT: the binding to a deformer and the defaults of the link family.
#include <cstdio>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"

namespace {

// Ties an object to a deformer by locking its whole tree, then lets the deformer read and write
// the object's points and its sons' origins as one numbered row of elements, and finally unlocks
// the tree again. The order is gb_geo_bind_begin, any number of gb_geo_bind_apply calls,
// gb_geo_unbind; o->deformer records the state between them. Message buffers handed in must hold
// MSG_SIZE characters. The rest are default answers for classes that cannot deform or have no
// links.
constexpr size_t MSG_SIZE = 200;

// Passed through geo_walk_tree as an integer; a callback that returns 0 leaves the object that
// stopped it in failed, for the message.
struct BindWalk {
    GEO_OBJEKT* deformer;
    GEO_OBJEKT* failed;
};

// Accepts an object whose bind lock would be granted to its father; a root gives false.
bool father_allows(GEO_OBJEKT* o)
{
    GEO_OBJEKT* f = geo_get_father(o);
    return f && obj_lock_allows(&o->obj, reinterpret_cast<intptr_t>(f), GEO_BIND_LOCK);
}

// Only asks and changes nothing, so gb_geo_bind_begin can refuse before a single lock is taken.
int may_lock(GEO_OBJEKT* o, intptr_t ctx)
{
    BindWalk* w = reinterpret_cast<BindWalk*>(ctx);
    if (obj_lock_allows(&o->obj, reinterpret_cast<intptr_t>(w->deformer), GEO_BIND_LOCK) || father_allows(o))
        return 1;
    w->failed = o;
    return 0;
}

int take_lock(GEO_OBJEKT* o, intptr_t ctx)
{
    BindWalk* w = reinterpret_cast<BindWalk*>(ctx);
    if (obj_lock(&o->obj, reinterpret_cast<intptr_t>(w->deformer), GEO_BIND_LOCK) || father_allows(o))
        return 1;
    w->failed = o;
    return 0;
}

int give_lock(GEO_OBJEKT* o, intptr_t ctx)
{
    BindWalk* w = reinterpret_cast<BindWalk*>(ctx);
    GEO_OBJEKT* f = geo_get_father(o);
    // An object whose lock goes by its father, and not by the deformer, is passed over; it counts
    // as done.
    if (f && f != w->deformer && obj_lock_allows(&o->obj, reinterpret_cast<intptr_t>(f), GEO_BIND_LOCK))
        return 1;
    if (obj_unlock(&o->obj, reinterpret_cast<intptr_t>(w->deformer)))
        return 1;
    w->failed = o;
    return 0;
}

}  // namespace

int gb_geo_bind_begin(GEO_OBJEKT* o, GEO_OBJEKT* deformer, char* msg)
{
    int sons = geo_count_sons(o);
    // Without points or sons there would be no element to deform.
    if (o->points.count == 0 && sons == 0) {
        if (msg)
            std::snprintf(msg, MSG_SIZE, "Keine Punkte oder soehne");
        return 0;
    }
    BindWalk w = {deformer, nullptr};
    if (!geo_walk_tree(o, may_lock, reinterpret_cast<intptr_t>(&w))) {
        if (msg)
            std::snprintf(msg, MSG_SIZE, "Hat nicht geklappt wegen %s", w.failed->obj.name);
        return 0;
    }
    if (!geo_walk_tree(o, take_lock, reinterpret_cast<intptr_t>(&w))) {
        if (msg)
            std::snprintf(msg, MSG_SIZE, "%s", w.failed->obj.name);
        return 0;
    }
    // Entered only after the whole tree is locked; gb_geo_bind_apply and geo_destroy take it as
    // the sign of a binding.
    o->deformer = deformer;
    // The number of elements, own points first and then sons: 8 points and 2 sons give 10, with
    // elements 8 and 9 being the sons' origins.
    return o->points.count + sons;
}

int gb_geo_bind_apply(GEO_OBJEKT* o, GEO_OBJEKT* deformer, int read, int first, int count, float* x, float* y, float* z)
{
    // Only the deformer the object is bound to gets access.
    if (!deformer || o->deformer != deformer)
        return 0;
    PointSet* s = &o->points;
    ListNode* sons = geo_get_sons(o);
    bool moved_points = false;
    for (int k = 0; k < count; k++) {
        int e = first + k;
        // Elements outside the row are skipped, here and for the sons below; when reading, their
        // x, y, z entries keep what the caller had in them.
        if (e < 0)
            continue;
        if (e < s->count) {
            if (read) {
                x[k] = s->x[e], y[k] = s->y[e], z[k] = s->z[e];
            } else {
                s->x[e] = x[k], s->y[e] = y[k], s->z[e] = z[k];
                // Each written point is transformed at once, so only the touched ones cost time.
                geo_transform_one_point(o, e);
                moved_points = true;
            }
            continue;
        }
        GEO_OBJEKT* son = reinterpret_cast<GEO_OBJEKT*>(list_nth_data(sons, e - s->count));
        if (!son || e - s->count >= list_count(sons))
            continue;
        if (read) {
            x[k] = son->frame.origin.x, y[k] = son->frame.origin.y, z[k] = son->frame.origin.z;
        } else {
            Vec3 v = {x[k], y[k], z[k]};
            // Takes the new origin itself, not an offset: the value has the same meaning as the
            // one read above.
            geo_move_by(son, &v);
        }
    }
    list_free(sons);
    // Only own points make this object's box and caches stale; sons are moved through their own
    // word.
    if (moved_points) {
        o->box_valid = 0;
        svc_view_invalidate_object_caches(s);
    }
    return 1;
}

int gb_geo_unbind(GEO_OBJEKT* o)
{
    if (!o->deformer)
        return 0;
    BindWalk w = {o->deformer, nullptr};
    if (!geo_walk_tree(o, give_lock, reinterpret_cast<intptr_t>(&w)))
        return 0;
    // Reached only when the whole tree was unlocked. If it stays set, geo_destroy sees the object
    // as still bound and keeps it.
    o->deformer = nullptr;
    return 1;
}

// Called by geo_destroy on the deformer after the object was unbound; the default has nothing to
// tidy up.
int gb_geo_destroy_hook(GEO_OBJEKT*, GEO_OBJEKT*) { return 1; }

int gb_geo_bind_object(GEO_OBJEKT*, GEO_OBJEKT*, char* msg)
{
    if (msg)
        std::snprintf(msg, MSG_SIZE, "Dieses Objekt kann das nicht");
    return 0;
}

int gb_geo_unbind_object(GEO_OBJEKT*, GEO_OBJEKT*) { return 0; }

// ---- Link family: defaults of a class without links ---------------------------------

int gb_geo_new_link(GEO_OBJEKT*, const char*) { return -1; }
// Reports success without lowering out_link_count; the loop in geo_release recognises that and
// stops.
int gb_geo_free_links(GEO_OBJEKT*, int) { return 1; }
int gb_geo_set_link_pos(GEO_OBJEKT*, int, const Vec3*) { return 1; }
int gb_geo_get_link_pos(GEO_OBJEKT*, int, Vec3*) { return 1; }
int gb_geo_link_to(GEO_OBJEKT*, GEO_OBJEKT*, intptr_t) { return 1; }
int gb_geo_delink_from(GEO_OBJEKT*, GEO_OBJEKT*) { return 1; }
int gb_geo_link_op106(GEO_OBJEKT*, intptr_t, intptr_t) { return 0; }
int gb_geo_find_link(GEO_OBJEKT*, const char*) { return 0; }
int gb_geo_link_op108(GEO_OBJEKT*, intptr_t, intptr_t) { return 0; }
int gb_geo_link_op109(GEO_OBJEKT*, intptr_t, intptr_t) { return 0; }

int geo_get_link_count(const GEO_OBJEKT* o) { return o->out_link_count; }
int geo_get_drawn_item_count(const GEO_OBJEKT* o) { return o->in_link_count; }
// The list nodes are a copy, so walking it is not disturbed by changes to the object's own list.
ListNode* geo_copy_item_list(const GEO_OBJEKT* o) { return list_copy(o->item_list); }
