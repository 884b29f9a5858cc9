// DREI_OBJEKT: material bindings (rebuilding, assigning, releasing), the
// material display modes and joining two bodies.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"

// Keeps the material bindings of a triangle body in step with its per-triangle attributes. The
// number in attrs is what ties a triangle to the binding with the same attr; the range lists in
// the bindings and in unbound are derived from it by rebuild_bindings. Code that changes
// attributes or drops bindings therefore rebuilds afterwards. Joining and releasing work on these
// same lists, and the outside reaches the functions through class words, filled by
// set_binding_slots and called by the dispatch functions at the end.
DREI_OBJEKT* drei_body(GEO_OBJEKT* g)
{
    return g && obj_is_a(&g->obj, CLS_DREI_OBJEKT) ? reinterpret_cast<DREI_OBJEKT*>(g) : nullptr;
}

MaterialBinding* drei_find_binding(DREI_OBJEKT* d, int attr)
{
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->attr == attr)
            return mb;
    }
    return nullptr;
}

MaterialBinding* drei_find_plain_binding(DREI_OBJEKT* d, QVL_OBJEKT* material)
{
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->kind == BINDING_PLAIN && mb->material == material)
            return mb;
    }
    return nullptr;
}

void drei_drop_binding(DREI_OBJEKT* d, MaterialBinding* mb)
{
    // Unlinking comes first. A binding that is not in this body's list is left untouched, and the
    // later search for another plain binding of the same material cannot find this one.
    if (!list_remove(&d->bindings, reinterpret_cast<intptr_t>(mb)))
        return;
    d->binding_count--;
    // Its triangles fall back to 0, the value for unbound. The range list of unbound is not
    // updated here; that is left to rebuild_bindings.
    for (int i = 0; i < d->count; i++)
        if (d->attrs[i] == mb->attr)
            d->attrs[i] = 0;
    GEO_OBJEKT* g = &d->geo;
    if (mb->kind == BINDING_TEXTURE) {
        TextureHolder* h = mb->holder;
        // Texture bindings can share a holder, which counts them. Only when the last one goes is
        // the body taken off the material's users and the holder freed.
        if (h && --h->uses <= 0) {
            list_remove(&d->holders, reinterpret_cast<intptr_t>(h));
            d->holder_count--;
            mat_remove_user(h->material, g);
            std::free(h);
        }
        // The binding is already off the list here, so a delete hook that searches the bindings
        // for this object no longer finds it.
        if (mb->texture_object)
            obj_delete(mb->texture_object);
    } else if (mb->material && !drei_find_plain_binding(d, mb->material)) {
        // Several plain bindings may share one material, so the body stays its user until the last
        // of them is gone.
        mat_remove_user(mb->material, g);
    }
    std::free(mb->group.ranges);
    std::free(mb);
}

namespace drei {

int rebuild_bindings(DREI_OBJEKT* d)
{
    if (!d->bindings)
        return 1;
    int ok = 1;
    ListNode* empty = nullptr;
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        std::vector<int> idx;
        for (int i = 0; i < d->count; i++)
            if (d->attrs[i] == mb->attr)
                idx.push_back(i);
        int r_ok;
        RangeList* r = ranges_of(idx, &r_ok);
        // When memory runs out the binding keeps its former ranges and the walk goes on; the
        // result only reports the failure.
        if (!r_ok) {
            ok = 0;
            continue;
        }
        std::free(mb->group.ranges);
        mb->group.ranges = r;
        mb->group.count = static_cast<int32_t>(idx.size());
        // Bindings without triangles are only collected here. drei_drop_binding unlinks and frees
        // them, which would break the walk over the same list.
        if (idx.empty())
            list_push_front(&empty, reinterpret_cast<intptr_t>(mb));
    }
    for (ListNode* n = empty; n; n = n->next)
        drei_drop_binding(d, reinterpret_cast<MaterialBinding*>(n->data));
    list_free(empty);
    // "nichts": every triangle whose attribute matches no binding.
    std::vector<int> idx;
    // With attributes 2, 2, 0, 7 and a single binding numbered 2, that binding gets triangles 0
    // and 1 and "nichts" gets 2 and 3. This runs after the empty bindings are gone.
    for (int i = 0; i < d->count; i++)
        if (d->attrs[i] == 0 || !drei_find_binding(d, d->attrs[i]))
            idx.push_back(i);
    int r_ok;
    RangeList* r = ranges_of(idx, &r_ok);
    if (r_ok) {
        std::free(d->unbound.ranges);
        d->unbound.ranges = r;
        d->unbound.count = static_cast<int32_t>(idx.size());
    } else {
        ok = 0;
    }
    return ok;
}

void free_bindings(DREI_OBJEKT* d)
{
    // Starts from the head each time, because each drop removes the node it was reached through.
    while (d->bindings)
        drei_drop_binding(d, reinterpret_cast<MaterialBinding*>(d->bindings->data));
    std::free(d->unbound.ranges);
    d->unbound.ranges = nullptr;
    d->unbound.count = 0;
}

namespace {

// The texture objects of the texture bindings leave the main plot-body list.
void hide_texture_objects(DREI_OBJEKT* d)
{
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->kind == BINDING_TEXTURE && mb->texture_object)
            pkl_remove_object(pkl_main_id, GEO(mb->texture_object));
    }
}

int rebuild_impl(GEO_OBJEKT* b) { return rebuild_bindings(D(b)); }

int attr_of_material_impl(GEO_OBJEKT* b, QVL_OBJEKT* material)
{
    for (ListNode* n = D(b)->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->material == material)
            return mb->attr;
    }
    return -1;
}

int set_display_impl(GEO_OBJEKT* b, int mode)
{
    DREI_OBJEKT* d = D(b);
    // Tested before the flags change, since it asks for the mode being left: only a listed body
    // leaving mode 1 has its texture objects taken out.
    if (d->show_bindings && mode != 1 && pkl_contains(pkl_main_id, b))
        hide_texture_objects(d);
    d->show_bindings = mode == 1;
    // The modes exclude each other. A value other than 1 or 2 clears both flags and reads back as
    // 0.
    d->show_flags = mode == 2;
    return 1;
}

int get_display_impl(GEO_OBJEKT* b)
{
    DREI_OBJEKT* d = D(b);
    return d->show_bindings ? 1 : d->show_flags ? 2 : 0;
}

// ---- Geometric words of the materials ------------------------------------------------

int assign_material_impl(GEO_OBJEKT* b, QVL_OBJEKT* m)
{
    DREI_OBJEKT* d = D(b);
    if (d->group_count <= 0)
        return 0;
    // While a binding is under way the call reports success and binds nothing, so no second
    // binding starts inside the first.
    if (d->binding_in_progress)
        return 1;
    PointGroup* all = find_group(d, DREI_ALL_GROUP);
    if (!all)
        return 0;
    char msg[200] = "";
    return svc_bind_material(b, all, m, msg, 1);
}

ListNode* get_materials_impl(GEO_OBJEKT* b)
{
    DREI_OBJEKT* d = D(b);
    ListNode* list = nullptr;
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        // A plain material is listed once however many bindings use it. Holders are appended
        // without that test, so a material used both plain and as a texture appears twice.
        if (mb->kind == BINDING_PLAIN && !list_find(reinterpret_cast<intptr_t>(mb->material), list))
            list_append(&list, reinterpret_cast<intptr_t>(mb->material));
    }
    for (ListNode* n = d->holders; n; n = n->next)
        list_append(&list, reinterpret_cast<intptr_t>(reinterpret_cast<TextureHolder*>(n->data)->material));
    return list;
}

int release_material_impl(GEO_OBJEKT* b, QVL_OBJEKT* m)
{
    DREI_OBJEKT* d = D(b);
    ListNode* drop = nullptr;
    // Matches are gathered in a separate list first, as dropping one frees the node the walk
    // stands on.
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->material == m)
            list_push_front(&drop, n->data);
    }
    for (ListNode* n = drop; n; n = n->next)
        drei_drop_binding(d, reinterpret_cast<MaterialBinding*>(n->data));
    list_free(drop);
    // A holder left without binding lets go too.
    for (ListNode* n = d->holders; n;) {
        TextureHolder* h = reinterpret_cast<TextureHolder*>(n->data);
        // Advances before the node can be removed and its holder freed below.
        n = n->next;
        if (h->material != m)
            continue;
        list_remove(&d->holders, reinterpret_cast<intptr_t>(h));
        d->holder_count--;
        mat_remove_user(m, b);
        std::free(h);
    }
    mat_remove_user(m, b);
    rebuild_bindings(d);
    return 1;
}

// ---- Join -------------------------------------------------------------------------------------

int join_impl(GEO_OBJEKT* b, GEO_OBJEKT* other_geo)
{
    DREI_OBJEKT* d = D(b);
    DREI_OBJEKT* o = drei_body(other_geo);
    if (!o || o == d)
        return 0;
    // The old counts are taken before anything grows, because they are the offsets for the
    // appended points and triangles and the size to return to on failure.
    int base_points = b->points.count;
    int base_tris = d->count;
    int other_points = other_geo->points.count;
    if (!geo_set_point_count(b, base_points + other_points))
        return 0;
    // If the triangle block cannot grow, the points added just above are taken back, so the body
    // keeps its former size.
    if (d->capacity < base_tris + o->count && !set_capacity(d, base_tris + o->count)) {
        geo_set_point_count(b, base_points);
        return 0;
    }
    // The points go from the other body's coordinates to world and from there into this body's, so
    // they stay where they stand in space. The other body's matrix has to be current for that.
    geo_update_world_matrix(other_geo);
    for (int i = 0; i < other_points; i++) {
        Vec3 p;
        geo_get_point(other_geo, i, &p);
        geo_point_to_world(other_geo, &p);
        geo_point_to_object(b, &p);
        geo_set_point(b, base_points + i, &p);
    }
    int ok = 1;
    for (int t = 0; t < o->count; t++) {
        const Triangle& tr = o->triangles[t];
        // Corners move past the existing points: with 8 points here, triangle (0, 1, 2) becomes
        // (8, 9, 10).
        int a = static_cast<int>(tr.a) + base_points, bb = static_cast<int>(tr.b) + base_points,
            c = static_cast<int>(tr.c) + base_points;
        if (add_triangle(d, a, bb, c, o->flags[t] ? DREI_FLAG_ADDED : 0) < 0)
            ok = 0;
    }
    // The other body's groups, shifted ("ALL" is the body's own).
    PointGroup* other_all = find_group(o, DREI_ALL_GROUP);
    for (ListNode* n = o->groups; n; n = n->next) {
        PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
        if (g == other_all)
            continue;
        std::vector<int> idx = ranges_indices(g->ranges);
        // Group members are triangle numbers, so they shift by the triangle count: with 12
        // triangles here, members 0 to 3 become 12 to 15.
        for (int& i : idx)
            i += base_tris;
        int r_ok;
        RangeList* r = ranges_of(idx, &r_ok);
        char name[DREI_GROUP_NAME_LEN * 2 + 2];
        std::snprintf(name, sizeof name, "%s.%s", other_geo->obj.name, g->name);
        PointGroup* copy = r_ok ? group_new(name, b, static_cast<int>(idx.size()), r) : nullptr;
        if (!copy || !add_group(d, copy)) {
            if (copy)
                group_free(copy);
            else
                std::free(r);
            ok = 0;
        }
    }
    // Each binding of the other body maps its attribute to the binding of the
    // same material here: an existing plain binding is used as it is, a
    // missing one is made (with no triangles yet), a texture binding gets a
    // binding of its own. Every appended triangle then takes the mapped
    // attribute, whether or not a material was new.
    std::vector<int> map(65536, 0);
    PointGroup none{};
    none.owner = b;
    for (ListNode* n = o->bindings; n && ok; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        MaterialBinding* mine = nullptr;
        char msg[200] = "";
        if (mb->kind == BINDING_PLAIN) {
            mine = drei_find_plain_binding(d, mb->material);
            if (!mine && svc_bind_material(b, &none, mb->material, msg, 0))
                mine = drei_find_plain_binding(d, mb->material);
        } else {
            // The last binding is remembered so that a changed tail identifies the one just made;
            // this relies on new bindings being appended at the end.
            QVL_OBJEKT* before = d->bindings ? reinterpret_cast<QVL_OBJEKT*>(list_last_data(d->bindings)) : nullptr;
            // The appended triangles keep their texture where the other body's
            // texture object put it.
            if (bind_texture_copy(d, &none, mb, msg)) {
                MaterialBinding* last = reinterpret_cast<MaterialBinding*>(list_last_data(d->bindings));
                if (last && reinterpret_cast<QVL_OBJEKT*>(last) != before)
                    mine = last;
            }
        }
        // After a failure the remaining attributes keep their 0 entry, so their triangles are
        // still appended but end up unbound.
        if (!mine) {
            ok = 0;
            break;
        }
        map[mb->attr] = mine->attr;
    }
    for (int t = 0; t < o->count; t++)
        d->attrs[base_tris + t] = static_cast<uint16_t>(map[o->attrs[t]]);
    // Must follow the attribute copy: bindings made above own no triangles until then, and the
    // rebuild drops empty ones.
    rebuild_bindings(d);
    groups_changed(d);
    return ok;
}

}  // namespace

// Word numbers and signatures here must match the DREI_DISPATCH lines below, since the slot stores
// a cast pointer and the compiler cannot compare the two.
void set_binding_slots(ObjectClass* desc)
{
    DREI_SLOT(desc, 117, int, (GEO_OBJEKT*, QVL_OBJEKT*), attr_of_material_impl);
    DREI_SLOT(desc, 120, int, (GEO_OBJEKT*), rebuild_impl);
    DREI_SLOT(desc, 140, int, (GEO_OBJEKT*, GEO_OBJEKT*), join_impl);
    DREI_SLOT(desc, 144, int, (GEO_OBJEKT*, int), set_display_impl);
    DREI_SLOT(desc, 145, int, (GEO_OBJEKT*), get_display_impl);
    OBJ_SET_SLOT(desc, geo_assign_material, assign_material_impl);
    OBJ_SET_SLOT(desc, geo_get_materials, get_materials_impl);
    OBJ_SET_SLOT(desc, geo_release_material, release_material_impl);
}

}  // namespace drei

// Answers -1 when there is no function to call, the same as for a material that is not found; 0
// would read as the unbound attribute.
DREI_DISPATCH(117, int, -1, drei_attr_of_material, (GEO_OBJEKT * b, QVL_OBJEKT* material), (b, material))
DREI_DISPATCH(120, int, 0, drei_rebuild_material_bindings, (GEO_OBJEKT * b), (b))
DREI_DISPATCH(140, int, 0, drei_join, (GEO_OBJEKT * b, GEO_OBJEKT* other), (b, other))
DREI_DISPATCH(144, int, 0, drei_set_material_display, (GEO_OBJEKT * b, int mode), (b, mode))
DREI_DISPATCH(145, int, 0, drei_get_material_display, (GEO_OBJEKT * b), (b))
