// GEO_OBJEKT: registration and the class's bodies of the base words
// (allocate, destroy, init, release, copy, info text, properties,
// dependents).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/geo/geo_objekt.h"
#include "objects/geo/geo_slots.h"
#include "objects/geo/pkl.h"

// Registers the base class of geometric objects and supplies its life cycle: allocate, init, copy,
// release and destroy, together with the property, dependents and info text words. An object
// enters geo_object_list in geo_init and leaves it in geo_release, which also cuts it off from its
// father, sons, materials and links. geo_destroy sets a flag that tells the release to free the
// point set and proxy instead of only emptying them. An object bound to a deformer is refused by
// copy and release.
ObjectClass geo_class_desc[GEO_WORDS];
ListNode* geo_object_list;

namespace {
// Set while a geometric object is destroyed: its release then frees the
// point set and the proxy entirely.
int destroying;

int geo_record_size(QVL_OBJEKT*) { return sizeof(GEO_OBJEKT); }

// Adapter for curve_point_fetch, which knows its object only as void*; the pointer must be a
// GEO_OBJEKT.
int fetch_point(void* object, int index, Vec3* out)
{
    return geo_get_point(static_cast<GEO_OBJEKT*>(object), index, out);
}

// Same order as in current_props: origin, three angles, scale.
const char* const prop_names[7] = {"X", "Y", "Z", "Dreh", "Steig", "Roll", "Size"};

int geo_prop_count(QVL_OBJEKT* o) { return obj_prop_count_parent(o, CLS_QVL_OBJEKT) + 7; }

// The parent's properties come first in the numbering; past "Size" the answer is nullptr.
const char* geo_prop_name(QVL_OBJEKT* o, int i)
{
    int pc = obj_prop_count_parent(o, CLS_QVL_OBJEKT);
    if (i < pc) {
        obj_call_parent(CLS_QVL_OBJEKT);
        return obj_prop_name(o, i);
    }
    return i - pc < 7 ? prop_names[i - pc] : nullptr;
}

void current_props(GEO_OBJEKT* g, float v[7])
{
    v[0] = g->frame.origin.x, v[1] = g->frame.origin.y, v[2] = g->frame.origin.z;
    v[3] = g->angles[0], v[4] = g->angles[1], v[5] = g->angles[2];
    v[6] = g->frame.scale;
}

int geo_prop_read(QVL_OBJEKT* o, int count, int first, const float* v)
{
    GEO_OBJEKT* g = GEO(o);
    int pc = obj_prop_read_parent(o, CLS_QVL_OBJEKT, count, first, v);
    // Starts from the current values, so a stretch that covers only part of the seven keeps the
    // rest.
    float vals[7];
    current_props(g, vals);
    for (int k = 0; k < count; k++) {
        // Shifts from the common numbering to the own one: with 2 parent properties, first = 1 and
        // count = 3, v[1] becomes X and v[2] becomes Y.
        int i = first + k - pc;
        if (i >= 0 && i < 7)
            vals[i] = v[k];
    }
    Vec3 origin = {vals[0], vals[1], vals[2]};
    // Gets the absolute origin, unlike what the word's name suggests. The three setters run
    // through the class words, so a derived class can bring its own data along.
    geo_move_by(g, &origin);
    geo_set_angles(g, vals + 3);
    geo_set_scale(g, vals[6]);
    g->matrix_version++;
    return 1;
}

// The reverse direction with the same index shift; entries that belong to other classes are not
// touched.
int geo_prop_write(QVL_OBJEKT* o, int count, int first, float* v)
{
    GEO_OBJEKT* g = GEO(o);
    int pc = obj_prop_write_parent(o, CLS_QVL_OBJEKT, count, first, v);
    float vals[7];
    current_props(g, vals);
    for (int k = 0; k < count; k++) {
        int i = first + k - pc;
        if (i >= 0 && i < 7)
            v[k] = vals[i];
    }
    return 1;
}

int geo_prop_begin(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    obj_prop_begin(o);
    // Opens an edit around a series of property changes, so that derived classes can put off
    // costly rebuilding until geo_prop_end closes it.
    geo_begin_edit(GEO(o));
    return 1;
}

int geo_prop_end(QVL_OBJEKT* o)
{
    obj_call_parent(CLS_QVL_OBJEKT);
    obj_prop_end(o);
    geo_end_edit(GEO(o));
    return 1;
}

// Lists the father, if any, ahead of the material, since each is pushed to the front. nullptr
// means no dependents as well as a failed allocation.
ListNode* geo_dependents(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    ListNode* list = nullptr;
    if (g->material && !list_push_front(&list, reinterpret_cast<intptr_t>(g->material)))
        return nullptr;
    GEO_OBJEKT* father = geo_get_father(g);
    if (father && !list_push_front(&list, reinterpret_cast<intptr_t>(father))) {
        list_free(list);
        return nullptr;
    }
    return list;
}

int count_subtree_points(GEO_OBJEKT* o, intptr_t sum)
{
    *reinterpret_cast<int*>(sum) += o->points.count;
    // 1 lets geo_walk_tree go on to the next object.
    return 1;
}

}  // namespace

// ---- Registration ----------------------------------------------------------------

void geo_install_curve_hook(void) { curve_point_fetch = fetch_point; }

int geo_class_init(void)
{
    // Frees the list nodes only, not the objects; registering again starts with an empty list.
    list_free(geo_object_list);
    geo_object_list = nullptr;
    ClassTable[CLS_GEO_OBJEKT] = geo_class_desc;
    // Must come before the slots below, which replace inherited entries.
    obj_cls_inherit(geo_class_desc);
    OBJ_SET_SLOT(geo_class_desc, obj_allocate, []() { return &geo_allocate()->obj; });
    OBJ_SET_SLOT(geo_class_desc, obj_delete, geo_destroy);
    OBJ_SET_SLOT(geo_class_desc, obj_init, geo_init);
    OBJ_SET_SLOT(geo_class_desc, obj_release, geo_release);
    OBJ_SET_SLOT(geo_class_desc, obj_get_record_size, geo_record_size);
    OBJ_SET_SLOT(geo_class_desc, obj_copy_to, geo_copy);
    OBJ_SET_SLOT(geo_class_desc, obj_info_text, geo_info_text);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_count, geo_prop_count);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_read, geo_prop_read);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_write, geo_prop_write);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_name, geo_prop_name);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_begin, geo_prop_begin);
    OBJ_SET_SLOT(geo_class_desc, obj_prop_end, geo_prop_end);
    OBJ_SET_SLOT(geo_class_desc, obj_get_dependents, geo_dependents);
    geo_set_default_slots(geo_class_desc);
    geo_install_curve_hook();
    return 1;
}

// ---- Life cycle --------------------------------------------------------------------

GEO_OBJEKT* geo_allocate(void) { return static_cast<GEO_OBJEKT*>(std::malloc(sizeof(GEO_OBJEKT))); }

// The memory comes from malloc and holds arbitrary values, so a new field of GEO_OBJEKT needs its
// first value here.
int geo_init(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    obj_call_parent(CLS_QVL_OBJEKT);
    if (!obj_init(o))
        return 0;
    if (!list_push_front(&geo_object_list, reinterpret_cast<intptr_t>(g)))
        return 0;
    frame_init(&g->frame);
    if (!pts_init(&g->points))
        return 0;
    // Points into the object itself, so the struct must not be moved in memory while the point set
    // uses it.
    g->points.matrix = &g->world;
    g->matrix_version = 0;
    // -1 differs from the starting matrix_version 0, so neither points nor inverse pass for up to
    // date at the start.
    g->points_version = -1;
    g->inverse_version = -1;
    g->box_min = g->box_max = Vec3{0, 0, 0};
    g->box_valid = 0;
    g->node = tree_new(reinterpret_cast<intptr_t>(g));
    if (!g->node)
        return 0;
    geo_update_world_matrix(g);
    g->edit = 0;
    g->edit_selection = nullptr;
    g->edit_changed = 0;
    if (!wire_init(&g->proxy))
        return 0;
    wire_make_box(&g->proxy);
    g->proxy.points.matrix = &g->world;
    g->deformer = nullptr;
    g->out_link_count = g->in_link_count = 0;
    g->out_links = g->in_links = g->item_list = nullptr;
    return 1;
}

int geo_destroy(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    if (g->deformer) {
        // Kept aside because geo_unbind clears g->deformer, while the hook still needs the
        // deformer afterwards.
        GEO_OBJEKT* d = g->deformer;
        geo_unbind(g);
        geo_destroy_hook(d, g);
    }
    // An object still bound cannot be released; it is kept whole.
    if (g->deformer)
        return 0;
    // Saved and restored: a delete nested inside this one (a texture binding's
    // object, a hook's preview) must not end this one's final release.
    int outer = destroying;
    destroying = 1;
    obj_call_parent(CLS_QVL_OBJEKT);
    // The base delete runs with the flag set, so a geo_release within it frees everything.
    int r = obj_delete(o);
    destroying = outer;
    return r;
}

int geo_release(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    // Refused before anything is changed; the binding has to be undone first.
    if (g->deformer)
        return 0;
    // Taken now: the steps below may delete other objects.
    const int final_release = destroying;
    // Done first, so that no plot-body list still holds the object while it is being taken apart.
    pkl_remove_from_all(g);
    // Sons become roots that keep their world placement.
    if (ListNode* sons = geo_get_sons(g)) {
        for (ListNode* n = sons; n; n = n->next)
            geo_detach_from_father(reinterpret_cast<GEO_OBJEKT*>(n->data));
        list_free(sons);
    }
    geo_detach_from_father(g);
    // Sons and father are already detached, so the subtree consists of this one node.
    if (g->node)
        tree_free_subtree(g->node, nullptr);
    g->node = nullptr;
    obj_call_parent(CLS_QVL_OBJEKT);
    if (!obj_release(o))
        return 0;
    frame_init(&g->frame);
    // Emptied storage can be filled again, destroyed storage cannot; only a delete takes the
    // second way.
    if (final_release)
        pts_destroy(&g->points, 0);
    else
        pts_clear(&g->points);
    // Attached again after the reset, as in geo_init, so the emptied point set still uses this
    // object's matrix.
    g->points.matrix = &g->world;
    g->matrix_version = 0;
    g->points_version = -1;
    g->inverse_version = -1;
    g->box_min = g->box_max = g->proxy_min = g->proxy_max = Vec3{0, 0, 0};
    g->box_valid = 0;
    list_free(g->edit_selection);
    g->edit_selection = nullptr;
    g->edit = 0;
    // Every material lets go of the object.
    for (int guard = 0; guard < 100000; guard++) {
        ListNode* mats = geo_get_materials(g);
        if (!mats)
            break;
        geo_release_material(g, reinterpret_cast<QVL_OBJEKT*>(mats->data));
        list_free(mats);
    }
    list_remove(&geo_object_list, reinterpret_cast<intptr_t>(g));
    if (final_release)
        wire_release(&g->proxy);
    else
        wire_clear(&g->proxy);
    // Outgoing links; a class that does not free them ends the loop.
    while (g->out_link_count > 0) {
        // Compared after the call: if geo_free_links did not lower the count, as with the default
        // that only returns 1, the count is set to 0 and the loop left.
        int before = g->out_link_count;
        geo_free_links(g, 0);
        if (g->out_link_count >= before) {
            g->out_link_count = 0;
            break;
        }
    }
    // Incoming links: the owner of each entry lets go of this object. An
    // entry that stays (its owner is this object, or the owner does not
    // remove it) is taken out here, so the loop always ends.
    while (g->in_links) {
        ListNode* first = g->in_links;
        GeoLink* link = reinterpret_cast<GeoLink*>(first->data);
        if (link && link->owner && link->owner != g)
            geo_delink_from(g, link->owner);
        // Checks whether the same entry is still at the head. If the owner removed it, in_links
        // has moved on and nothing is taken out twice; link is only compared here, not followed,
        // because it may be gone by now.
        if (g->in_links == first && first->data == reinterpret_cast<intptr_t>(link)) {
            list_remove(&g->in_links, reinterpret_cast<intptr_t>(link));
            if (g->in_link_count > 0)
                g->in_link_count--;
        }
    }
    g->in_link_count = 0;
    return 1;
}

int geo_copy(QVL_OBJEKT* src, QVL_OBJEKT* dst)
{
    GEO_OBJEKT *s = GEO(src), *d = GEO(dst);
    // Bound objects are neither copied nor overwritten.
    if (s->deformer || d->deformer)
        return 0;
    obj_call_parent(CLS_QVL_OBJEKT);
    if (!obj_copy_to(src, dst))
        return 0;
    // The copy joins the source's father. Its frame is set further down, after this step, so it
    // ends up with the source's values whatever joining did to it.
    if (GEO_OBJEKT* father = geo_get_father(s)) {
        if (!geo_add_son(father, d)) {
            // A copy that fails halfway is released, so no partly filled object remains.
            obj_release(dst);
            return 0;
        }
    }
    if (s->points.count > 0 && !pts_copy(&s->points, &d->points)) {
        obj_release(dst);
        return 0;
    }
    // The old box belongs to the previous points and must be computed anew.
    d->box_valid = 0;
    geo_set_coord_system(d, &s->frame.origin, &s->frame.x_axis, &s->frame.y_axis, &s->frame.z_axis, s->frame.scale);
    geo_sync_points(d);
    return 1;
}

char* geo_info_text(QVL_OBJEKT* o)
{
    GEO_OBJEKT* g = GEO(o);
    obj_call_parent(CLS_QVL_OBJEKT);
    char* parent = obj_info_text(o);
    if (!parent)
        return nullptr;
    std::string text = parent;
    // The parent's text is heap memory that belongs to this function once returned; it is copied
    // into the string first and then freed.
    std::free(parent);
    char line[200];
    // Lines longer than the buffer are cut off by snprintf, not written past its end.
    std::snprintf(line, sizeof line, "#Pts   :%d\n", g->points.count);
    text += line;
    int sons = geo_count_sons(g);
    if (sons > 0) {
        int sum = 0;
        geo_walk_tree(g, count_subtree_points, reinterpret_cast<intptr_t>(&sum));
        std::snprintf(line, sizeof line, "#Pts(+ Söhne)   :%d\n", sum);
        text += line;
    }
    if (GEO_OBJEKT* father = geo_get_father(g)) {
        std::snprintf(line, sizeof line, "Vater : %s\n", father->obj.name);
        text += line;
    }
    if (ListNode* list = geo_get_sons(g)) {
        int shown = 0;
        std::string names;
        for (ListNode* n = list; n; n = n->next) {
            GEO_OBJEKT* son = reinterpret_cast<GEO_OBJEKT*>(n->data);
            // Secret sons are neither counted nor named: of three sons with one secret, the text
            // says 2. If all are secret, the section is left out.
            if (son->obj.secret)
                continue;
            shown++;
            std::snprintf(line, sizeof line, "      %s\n", son->obj.name);
            names += line;
        }
        list_free(list);
        if (shown > 0) {
            // The count is known only after the loop, so the names are gathered separately and
            // appended behind this heading.
            std::snprintf(line, sizeof line, "Söhne : %d\n", shown);
            text += line;
            text += names;
        }
    }
    // Handed out as malloc memory that the caller frees, the way this function does with the
    // parent's text; nullptr if there is no memory.
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}
