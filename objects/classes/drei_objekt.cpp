// DREI_OBJEKT: registration, life cycle, copying, info text, dependents and
// drawing of the triangle-mesh body.
#include "objects/classes/drei_objekt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "objects/classes/drei_internal.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"

// Gives the triangle body its class table and the functions for its life cycle, copying and info
// text. drei_class_init inherits the geometric class's words and then overrides some, so a generic
// call such as obj_copy_to arrives here. Most overrides first call obj_call_parent, which sends
// the next generic call to the parent class, and then handle triangles, groups and bindings
// themselves. A listener and a delete hook keep the texture objects of bindings in step with the
// plot list and with deletions from outside.
ObjectClass drei_class_desc[DREI_WORDS];

namespace drei {

// The copy is hung under the body before binding, so the bind call receives an object already in
// place. If creating or copying it fails, binding goes ahead with a null texture object; if
// binding fails, the copy is deleted.
int bind_texture_copy(DREI_OBJEKT* d, PointGroup* g, const MaterialBinding* mb, char* msg)
{
    QVL_OBJEKT* txo = nullptr;
    if (mb->texture_object) {
        txo = obj_create(obj_get_type(mb->texture_object));
        if (txo && !obj_copy_to(mb->texture_object, txo)) {
            obj_delete(txo);
            txo = nullptr;
        }
        if (txo)
            geo_add_son(&d->geo, GEO(txo));
    }
    if (!svc_bind_material_ex(&d->geo, g, mb->material, msg, 0, txo)) {
        if (txo)
            obj_delete(txo);
        return 0;
    }
    return 1;
}

namespace {

QVL_OBJEKT* drei_allocate(void) { return static_cast<QVL_OBJEKT*>(std::calloc(1, sizeof(DREI_OBJEKT))); }

int drei_record_size(QVL_OBJEKT*) { return sizeof(DREI_OBJEKT); }

int drei_init(QVL_OBJEKT* o)
{
    // Redirects just the next call to the parent class. Without it obj_init would dispatch to this
    // function again and never end.
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_init(o))
        return 0;
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(o);
    d->count = d->capacity = 0;
    d->triangles = nullptr;
    d->flags = nullptr;
    d->attrs = nullptr;
    d->block_word1 = d->block_word2 = 0;
    if (!wire_init(&d->box))
        return 0;
    wire_make_box(&d->box);
    // The box refers to the body's world matrix by address, so it follows the body without being
    // updated, and the body must not move in memory.
    d->box.points.matrix = &d->geo.world;
    d->plot_mode = 1;
    d->edit_group_flag = d->show_bindings = d->show_flags = 0;
    d->edit_groups = nullptr;
    d->groups = nullptr;
    d->group_count = 0;
    d->binding_count = 0;
    d->bindings = nullptr;
    d->holders = nullptr;
    d->holder_count = 0;
    // Numbering starts at 1 because attribute 0 marks a triangle without a binding.
    d->next_attr = 1;
    d->binding_in_progress = 0;
    std::memset(&d->unbound, 0, sizeof d->unbound);
    std::strcpy(d->unbound.name, "nichts");
    d->unbound.owner = &d->geo;
    return 1;
}

int drei_release(QVL_OBJEKT* o)
{
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(o);
    // A body bound to a deformer refuses the release, as its geometric part
    // does, and keeps its triangles, groups and bindings.
    if (d->geo.deformer)
        return 0;
    // Every material lets go of the body before the geometric part goes.
    free_bindings(d);
    // Holders normally go with their last binding; what is still listed here has none left and is
    // let go separately.
    for (ListNode* n = d->holders; n; n = n->next) {
        TextureHolder* h = reinterpret_cast<TextureHolder*>(n->data);
        mat_remove_user(h->material, &d->geo);
        std::free(h);
    }
    list_free(d->holders);
    d->holders = nullptr;
    d->holder_count = 0;
    obj_call_parent(CLS_GEO_OBJEKT);
    // The parent's part goes first, yet d is still used below, so this call must leave the record
    // itself in place.
    int r = obj_release(o);
    free_groups(d);
    free_triangle_block(d);
    wire_release(&d->box);
    std::memset(&d->box, 0, sizeof d->box);
    d->binding_count = 0;
    d->next_attr = 1;
    return r;
}

// Copies the triangles of src onto dst, with their bindings (new texture
// objects for texture bindings) and the groups after "ALL".
int drei_copy(QVL_OBJEKT* so, QVL_OBJEKT* dobj)
{
    if (!obj_is_a(dobj, CLS_DREI_OBJEKT))
        return 0;
    DREI_OBJEKT *s = reinterpret_cast<DREI_OBJEKT*>(so), *d = reinterpret_cast<DREI_OBJEKT*>(dobj);
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_copy_to(so, dobj))
        return 0;
    // The destination's former triangles, groups and bindings give way.
    free_bindings(d);
    free_groups(d);
    // With the count at 0, a failing set_capacity leaves an empty body instead of old triangles
    // whose groups and bindings are gone.
    d->count = 0;
    d->plot_mode = s->plot_mode;
    if (d->capacity < s->capacity && !set_capacity(d, s->capacity))
        return 0;
    if (s->count > 0) {
        std::memcpy(d->triangles, s->triangles, static_cast<size_t>(s->count) * sizeof(Triangle));
        std::memcpy(d->flags, s->flags, static_cast<size_t>(s->count));
        // Attributes come from the bindings made below.
        std::memset(d->attrs, 0, static_cast<size_t>(s->count) * sizeof(uint16_t));
    }
    // The count and the "ALL" group are set before binding starts, because the bindings made next
    // refer to these triangles.
    d->count = s->count;
    update_all_group(d);
    int ok = 1;
    char msg[200] = "";
    for (ListNode* n = s->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        // A shallow copy: its range list still belongs to the source binding and must not be freed
        // here. Only the owner is changed, so the binding is made for the destination.
        PointGroup g = mb->group;
        g.owner = &d->geo;
        if (mb->kind == BINDING_TEXTURE) {
            if (!bind_texture_copy(d, &g, mb, msg))
                ok = 0;
        } else if (!svc_bind_material(&d->geo, &g, mb->material, msg, 0)) {
            ok = 0;
        }
    }
    PointGroup* all = find_group(s, DREI_ALL_GROUP);
    for (ListNode* n = s->groups; n; n = n->next) {
        PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
        if (g == all)
            continue;
        char name[DREI_GROUP_NAME_LEN * 2 + 2];
        // Group "Rad" of a body named "Auto" arrives as "Auto.Rad".
        std::snprintf(name, sizeof name, "%s.%s", so->name, g->name);
        int r_ok;
        // The ranges are expanded and built anew, so each body owns its own list. If no group
        // takes the list over, it is freed below.
        RangeList* r = ranges_of(ranges_indices(g->ranges), &r_ok);
        PointGroup* c = r_ok ? group_new(name, &d->geo, g->count, r) : nullptr;
        if (!c || !add_group(d, c)) {
            if (c)
                group_free(c);
            else
                std::free(r);
            ok = 0;
        }
    }
    // Ranges and "nichts" are derived again once the bindings have had their chance to set
    // attributes; a binding that failed leaves its triangles in "nichts".
    rebuild_bindings(d);
    groups_changed(d);
    return ok;
}

char* drei_info_text(QVL_OBJEKT* o)
{
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(o);
    obj_call_parent(CLS_GEO_OBJEKT);
    char* parent = obj_info_text(o);
    if (!parent)
        return nullptr;
    // The parent's text comes from malloc and is freed once copied. The result is allocated the
    // same way, so the caller releases it with free.
    std::string text = parent;
    std::free(parent);
    char line[DREI_GROUP_NAME_LEN + 100];
    std::snprintf(line, sizeof line, "%s: %d\n", "Dreiecke", d->count);
    text += line;
    if (ListNode* sons = geo_get_sons(&d->geo)) {
        int sum = 0;
        for (ListNode* n = sons; n; n = n->next) {
            GEO_OBJEKT* son = reinterpret_cast<GEO_OBJEKT*>(n->data);
            // Secret sons and sons of other classes are left out of the sum, but the line is
            // printed whenever there are sons, even with a sum of 0.
            if (!son->obj.secret && obj_is_a(&son->obj, CLS_DREI_OBJEKT))
                sum += drei_get_triangle_count(son);
        }
        list_free(sons);
        std::snprintf(line, sizeof line, "%s(+%s): %d\n", "Dreiecke", "Soehne", sum);
        text += line;
    }
    int round = 0;
    // A nonzero flag counts as round, whatever its value: 10 triangles with 4 flagged print 4 and
    // 6.
    for (int t = 0; t < d->count; t++)
        round += d->flags[t] ? 1 : 0;
    std::snprintf(line, sizeof line, "Runde Dreiecke : %d\nEckige Dreiecke : %d\n", round, d->count - round);
    text += line;
    if (d->groups) {
        text += "Körper :\n";
        // The length is tested before a line is added, so the text can pass 1900 characters by the
        // last line. The material loop below continues from the same length.
        for (ListNode* n = d->groups; n && text.size() < 1900; n = n->next) {
            PointGroup* g = reinterpret_cast<PointGroup*>(n->data);
            std::snprintf(line, sizeof line, "   %s : %d Dreiecke\n", g->name, g->count);
            text += line;
        }
    }
    if (d->bindings) {
        text += "Material\n";
        for (ListNode* n = d->bindings; n && text.size() < 1900; n = n->next) {
            MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
            std::snprintf(line, sizeof line, "%d) %s\n", mb->attr, mb->group.name);
            text += line;
        }
    }
    char* r = static_cast<char*>(std::malloc(text.size() + 1));
    if (r)
        std::memcpy(r, text.c_str(), text.size() + 1);
    return r;
}

ListNode* drei_dependents(QVL_OBJEKT* o)
{
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(o);
    obj_call_parent(CLS_GEO_OBJEKT);
    ListNode* list = obj_get_dependents(o);
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        // If the list cannot grow it is freed and null returned, so the caller never gets a list
        // that lacks some texture objects.
        if (mb->kind == BINDING_TEXTURE && mb->texture_object &&
            !list_append(&list, reinterpret_cast<intptr_t>(mb->texture_object))) {
            list_free(list);
            return nullptr;
        }
    }
    return list;
}

// A body with texture bindings shown leaves a plot-body list: its texture
// objects leave the main list too.
void pkl_left(GEO_OBJEKT* g)
{
    // The listener can be handed other kinds of objects; drei_body turns those into null.
    DREI_OBJEKT* d = drei_body(g);
    if (!d || !d->show_bindings)
        return;
    for (ListNode* n = d->bindings; n; n = n->next) {
        MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(n->data);
        if (mb->kind == BINDING_TEXTURE && mb->texture_object)
            pkl_remove_object(pkl_main_id, GEO(mb->texture_object));
    }
}

// A texture object deleted by someone else (a manager, the end of a run
// deleting the whole world) takes its texture binding with it: the body
// must not keep the pointer and delete the object a second time, and a
// texture binding without its texture object gives the renderer nothing.
void texture_object_deleted(QVL_OBJEKT* o)
{
    // Tested first, so that deleting other objects does not cost a walk over all bodies and their
    // bindings.
    if (obj_get_type(o) != CLS_TEXTUR_OBJ)
        return;
    for (ListNode* n = geo_object_list; n; n = n->next) {
        DREI_OBJEKT* d = drei_body(reinterpret_cast<GEO_OBJEKT*>(n->data));
        if (!d)
            continue;
        MaterialBinding* hit = nullptr;
        for (ListNode* b = d->bindings; b && !hit; b = b->next) {
            MaterialBinding* mb = reinterpret_cast<MaterialBinding*>(b->data);
            if (mb->kind == BINDING_TEXTURE && mb->texture_object == o)
                hit = mb;
        }
        if (!hit)
            continue;
        // Cleared before the drop, because drei_drop_binding deletes a texture object it still
        // finds, and this one is already being deleted.
        hit->texture_object = nullptr;
        drei_drop_binding(d, hit);
        // The dropped binding's triangles now carry 0, and only the rebuild enters them in
        // "nichts". The search ends with the first body that held the object.
        rebuild_bindings(d);
        return;
    }
}

}  // namespace
}  // namespace drei

int drei_class_init(void)
{
    using namespace drei;
    // Copying the parent's words has to come first; done later, it would overwrite the overrides
    // set below.
    geo_cls_inherit(drei_class_desc);
    obj_cls_set_own_slots(drei_class_desc, GEO_WORDS, DREI_WORDS, {});
    OBJ_SET_SLOT(drei_class_desc, obj_allocate, drei_allocate);
    OBJ_SET_SLOT(drei_class_desc, obj_init, drei_init);
    OBJ_SET_SLOT(drei_class_desc, obj_release, drei_release);
    OBJ_SET_SLOT(drei_class_desc, obj_get_record_size, drei_record_size);
    OBJ_SET_SLOT(drei_class_desc, obj_copy_to, drei_copy);
    OBJ_SET_SLOT(drei_class_desc, obj_info_text, drei_info_text);
    OBJ_SET_SLOT(drei_class_desc, obj_get_dependents, drei_dependents);
    OBJ_SET_SLOT(drei_class_desc, geo_draw, draw_body);
    OBJ_SET_SLOT(drei_class_desc, geo_draw_solid, draw_body_solid);
    set_triangle_slots(drei_class_desc);
    set_binding_slots(drei_class_desc);
    set_point_slots(drei_class_desc);
    // Published only after the slots are filled, so a lookup through the table finds a complete
    // class.
    ClassTable[CLS_DREI_OBJEKT] = drei_class_desc;
    pkl_add_remove_listener(pkl_left);  // again in every pass: pkl_free_all drops the listeners
    mgr_add_delete_hook(texture_object_deleted);
    return 1;
}
