// POL2D_OBJEKT: registration, points held in the plane z = 0, sub-polygons
// and the info text of the planar polygon.
#include "objects/classes/pol2d_objekt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"

// Implements a polygon that is kept flat by setting z to 0 on the way in and out of its points,
// and that can own other polygons as sub-polygons. Such a tie is recorded in several places at
// once: the son link in the hierarchy, the owner's list with its count, the son's owner pointer
// and a lock held in the owner's name. Public functions dispatch through the class descriptor to
// the implementations, so pol2d_class_init must have run first.
ObjectClass pol2d_class_desc[POL2D_WORDS];

namespace {

// The sub-polygon lines of the info text are kept within this many bytes;
// a longer list ends with "...".
constexpr size_t SUB_TEXT_LIMIT = 500;

int is_polygon(const GEO_OBJEKT* g) { return g && obj_is_a(&g->obj, CLS_POL2D_OBJEKT); }

QVL_OBJEKT* pol2d_alloc(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(POL2D_OBJEKT))); }
int pol2d_record_size(QVL_OBJEKT*) { return sizeof(POL2D_OBJEKT); }

int pol2d_init(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_POL_OBJEKT);
    if (!obj_init(o))
        return 0;
    POL2D_OBJEKT* p = POL2D(GEO(o));
    p->sub_count = 0;
    p->subs = nullptr;
    p->owner = nullptr;
    return 1;
}

// Lets the parent release first, then cuts the ties in both directions: out of the owner's list,
// and away from the own sub-polygons. The record itself must outlive obj_release, as its list is
// still read here.
int pol2d_release(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    POL2D_OBJEKT* p = POL2D(g);
    obj_call_parent(CLS_POL_OBJEKT);
    if (!obj_release(o))
        return 0;
    if (p->owner)
        pol2d_remove_subpolygon(p->owner, g);
    // Each successful removal takes the entry off the list, so the head is read anew every time
    // round.
    while (p->subs) {
        GEO_OBJEKT* sub = reinterpret_cast<GEO_OBJEKT*>(p->subs->data);
        if (!pol2d_remove_subpolygon(g, sub)) {
            // Not a listed polygon any more: drop the entry so the loop ends.
            list_remove(&p->subs, reinterpret_cast<intptr_t>(sub));
            p->sub_count--;
        }
    }
    p->sub_count = 0;
    return 1;
}

// Appends the sub-polygon list to the parent's text. That text is freed here, and the result is a
// new malloc block which passes to the caller; null means that the parent gave none or memory ran
// out.
char* pol2d_info_text(QVL_OBJEKT* o)
{
    POL2D_OBJEKT* p = POL2D(GEO(o));
    obj_call_parent(CLS_POL_OBJEKT);
    char* parent = obj_info_text(o);
    if (!parent)
        return nullptr;
    std::string text = parent;
    std::free(parent);
    if (p->sub_count > 0) {
        char line[OBJ_NAME_LEN + 40];
        std::snprintf(line, sizeof line, "%d Sub-Polygone\n", p->sub_count);
        std::string subs = line;
        int k = 1;
        for (ListNode* n = p->subs; n; n = n->next, k++) {
            std::snprintf(line, sizeof line, "%d) %s\n", k, reinterpret_cast<GEO_OBJEKT*>(n->data)->obj.name);
            // The 4 bytes are the length of the closing "...\n", so there is always room for it.
            // With 480 bytes collected and a line of 20, the sum is 504 and the list is cut here.
            if (subs.size() + std::strlen(line) + 4 >= SUB_TEXT_LIMIT) {
                subs += "...\n";
                break;
            }
            subs += line;
        }
        text += subs;
    }
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}

// Works on a flattened copy, as the caller's vector is const and keeps its own z.
int pol2d_set_point(GEO_OBJEKT* g, int i, const Vec3* v)
{
    Vec3 flat = {v->x, v->y, 0.0f};
    obj_call_parent(CLS_POL_OBJEKT);
    return geo_set_point(g, i, &flat);
}

int pol2d_get_point(GEO_OBJEKT* g, int i, Vec3* v)
{
    obj_call_parent(CLS_POL_OBJEKT);
    if (!geo_get_point(g, i, v))
        return 0;
    v->z = 0.0f;
    return 1;
}

int pol2d_transform_points(GEO_OBJEKT* g, const Vec3* v)
{
    Vec3 flat = {v->x, v->y, 0.0f};
    obj_call_parent(CLS_POL_OBJEKT);
    return geo_transform_points(g, &flat);
}

// The parent's operation may turn points out of the plane, so the selected ones are flattened
// again afterwards. Nothing is touched when the parent reports failure.
int pol2d_transform_points_ex(GEO_OBJEKT* g, float angle, const Vec3* c, int i, int j)
{
    obj_call_parent(CLS_POL_OBJEKT);
    int r = geo_transform_points_ex(g, angle, c, i, j);
    if (!r)
        return r;
    for (int k = 0; k < g->points.count; k++) {
        if (!bits_test(g->points.selection, k))
            continue;
        Vec3 p;
        // Reads the stored point directly. geo_get_point would lead to pol2d_get_point, which
        // reports z as 0 and would hide the points that need flattening.
        pts_get_point(&g->points, k, &p);
        if (p.z == 0.0f)
            continue;
        p.z = 0.0f;
        geo_set_point(g, k, &p);
    }
    return r;
}

// The refusals come before the first change: null, the polygon itself, an object of another class,
// a foreign lock, or a polygon that already has an owner. Only then does the son leave its former
// father and join this one.
int add_sub_impl(GEO_OBJEKT* g, GEO_OBJEKT* sub)
{
    intptr_t owner = reinterpret_cast<intptr_t>(g);
    if (!sub || sub == g || !is_polygon(sub))
        return 0;
    if (!obj_lock_allows(&sub->obj, owner, POL2D_SUB_LOCK))
        return 0;
    if (POL2D(sub)->owner)
        return 0;
    // A polygon above this one in the hierarchy cannot become its son.
    if (geo_is_ancestor_of(sub, g))
        return 0;
    if (geo_get_father(sub))
        geo_detach_from_father(sub);
    if (!geo_add_son(g, sub))
        return 0;
    POL2D_OBJEKT* p = POL2D(g);
    if (!list_push_front(&p->subs, reinterpret_cast<intptr_t>(sub)))
        return 0;
    p->sub_count++;
    POL2D(sub)->owner = g;
    // Locked last, once list, count and owner pointer agree. The key is the owner's address, and
    // remove_sub_impl must unlock with the same value.
    obj_lock(&sub->obj, owner, POL2D_SUB_LOCK);
    return 1;
}

// Undoes lock, owner pointer, list entry and count, and makes no change to the father link. An
// object that is not in the list gives 0, which pol2d_release relies on to notice stale entries.
int remove_sub_impl(GEO_OBJEKT* g, GEO_OBJEKT* sub)
{
    POL2D_OBJEKT* p = POL2D(g);
    if (!list_find(reinterpret_cast<intptr_t>(sub), p->subs))
        return 0;
    obj_unlock(&sub->obj, reinterpret_cast<intptr_t>(g));
    if (POL2D(sub)->owner == g)
        POL2D(sub)->owner = nullptr;
    list_remove(&p->subs, reinterpret_cast<intptr_t>(sub));
    p->sub_count--;
    return 1;
}

// Hands out a copy, so a caller can remove sub-polygons while walking through it.
ListNode* get_subs_impl(GEO_OBJEKT* g) { return list_copy(POL2D(g)->subs); }
int sub_count_impl(GEO_OBJEKT* g) { return POL2D(g)->sub_count; }

template <typename Fn>
Fn class_word(GEO_OBJEKT* g, int word)
{
    return obj_dispatch_as<Fn>(g ? &g->obj : nullptr, g && is_polygon(g), word);
}

#define OBJ_SLOT_FN(name, fn) reinterpret_cast<ObjSlot>(static_cast<SlotFn_##name>(fn))

}  // namespace

int pol2d_class_init(void)
{
    // The parent's table is copied first; the slots set afterwards then replace its entries.
    pol_copy_class(pol2d_class_desc);
    pol2d_cls_set_slot(pol2d_class_desc, 0, OBJ_SLOT_FN(pol2d_add_subpolygon, add_sub_impl));
    pol2d_cls_set_slot(pol2d_class_desc, 1, OBJ_SLOT_FN(pol2d_remove_subpolygon, remove_sub_impl));
    pol2d_cls_set_slot(pol2d_class_desc, 2, OBJ_SLOT_FN(pol2d_get_subpolygons, get_subs_impl));
    pol2d_cls_set_slot(pol2d_class_desc, 3, OBJ_SLOT_FN(pol2d_get_subpolygon_count, sub_count_impl));
    OBJ_SET_SLOT(pol2d_class_desc, obj_allocate, pol2d_alloc);
    OBJ_SET_SLOT(pol2d_class_desc, obj_init, pol2d_init);
    OBJ_SET_SLOT(pol2d_class_desc, obj_release, pol2d_release);
    OBJ_SET_SLOT(pol2d_class_desc, obj_get_record_size, pol2d_record_size);
    OBJ_SET_SLOT(pol2d_class_desc, obj_info_text, pol2d_info_text);
    OBJ_SET_SLOT(pol2d_class_desc, geo_set_point, pol2d_set_point);
    OBJ_SET_SLOT(pol2d_class_desc, geo_get_point, pol2d_get_point);
    OBJ_SET_SLOT(pol2d_class_desc, geo_transform_points, pol2d_transform_points);
    OBJ_SET_SLOT(pol2d_class_desc, geo_transform_points_ex, pol2d_transform_points_ex);
    ClassTable[CLS_POL2D_OBJEKT] = pol2d_class_desc;
    return 1;
}

// The index counts from the first of this class's own four words, so 0 means POL2D_WORD_ADD_SUB
// and not the first word of the descriptor.
int pol2d_cls_set_slot(ObjectClass* desc, int index, ObjSlot fn)
{
    return obj_cls_set_own_slot(desc, POL2D_WORD_ADD_SUB, 4, index, fn);
}

int pol2d_add_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub)
{
    auto fn = class_word<SlotFn_pol2d_add_subpolygon>(polygon, POL2D_WORD_ADD_SUB);
    return fn ? fn(polygon, sub) : 0;
}

int pol2d_remove_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub)
{
    auto fn = class_word<SlotFn_pol2d_remove_subpolygon>(polygon, POL2D_WORD_REMOVE_SUB);
    return fn ? fn(polygon, sub) : 0;
}

ListNode* pol2d_get_subpolygons(GEO_OBJEKT* polygon)
{
    auto fn = class_word<SlotFn_pol2d_get_subpolygons>(polygon, POL2D_WORD_GET_SUBS);
    return fn ? fn(polygon) : nullptr;
}

int pol2d_get_subpolygon_count(GEO_OBJEKT* polygon)
{
    auto fn = class_word<SlotFn_pol2d_get_subpolygon_count>(polygon, POL2D_WORD_SUB_COUNT);
    return fn ? fn(polygon) : 0;
}

// Reads the list directly instead of going through a class word, and gives 0 when the first object
// is null or no planar polygon.
int pol2d_has_subpolygon(GEO_OBJEKT* polygon, GEO_OBJEKT* sub)
{
    return is_polygon(polygon) && list_find(reinterpret_cast<intptr_t>(sub), POL2D(polygon)->subs) ? 1 : 0;
}
