// The default scene of the modeler and writing objects with what they
// need: deleting every object, the camera "Kamera" and the ambient light of
// a new scene, and the objects with their materials in the world's order.
#include <cstdio>
#include <unordered_set>

#include "base/list.h"
#include "objects/classes/textur_obj.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/scene/scene_file.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "tovak/twin_init.h"

namespace {

QVL_OBJEKT* create_named(int class_id, const char* name)
{
    QVL_OBJEKT* o = obj_create(class_id);
    if (o && !obj_set_name(o, name)) {
        obj_delete(o);
        return nullptr;
    }
    return o;
}

}  // namespace

// Step 5 of the restart loop: every object is deleted, the secret ones and
// those whose lock refuses only when a pass gets nowhere.
void delete_all_objects(void)
{
    twin_busy_on();
    if (app.aux_object) {
        obj_delete(app.aux_object);
        app.aux_object = nullptr;
    }
    bool force = false;
    while (geo_object_list) {
        int before = list_count(geo_object_list);
        QVL_OBJEKT* victim = nullptr;
        for (ListNode* n = geo_object_list; n && !victim; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            if (force || (!obj_is_secret(o) && obj_lock_allows(o, 0, 0xffffffffu)))
                victim = o;
        }
        if (victim && !obj_delete(victim))
            list_remove(&geo_object_list, reinterpret_cast<intptr_t>(victim));
        if (list_count(geo_object_list) >= before) {
            if (force)
                break;
            force = true;
        }
    }
    while (MaterialList) {
        int before = list_count(MaterialList);
        QVL_OBJEKT* victim = nullptr;
        for (ListNode* n = MaterialList; n && !victim; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            if (!obj_is_secret(o) && obj_lock_allows(o, 0, 0xffffffffu))
                victim = o;
        }
        if (victim)
            obj_delete(victim);
        if (list_count(MaterialList) >= before)
            break;
    }
    twin_busy_off();
}

int create_default_objects(void)
{
    app.camera = app_new_camera();
    app.ambient = app.camera ? create_named(4, "Ambientes Licht") : nullptr;
    if (app.ambient)
        mat_ambient_light = app.ambient;
    return app.camera && app.ambient;
}

QVL_OBJEKT* new_named(int class_id, const char* name)
{
    QVL_OBJEKT* o = obj_create(class_id);
    if (o && !obj_set_name(o, name)) {
        obj_delete(o);
        o = nullptr;
    }
    return o;
}

QVL_OBJEKT* app_new_camera(void)
{
    QVL_OBJEKT* cam = create_named(CLS_KAMERA, "Kamera");
    if (cam) {
        Vec3 eye = {-4.0f, 0.0f, 2.0f}, origin = {0.0f, 0.0f, 0.0f};
        geo_move_by(GEO(cam), &eye);
        geo_aim_at(GEO(cam), &origin);
    }
    return cam;
}

int app_new_scene(void)
{
    twin_busy_on();
    delete_all_objects();
    int ok = create_default_objects();
    twin_busy_off();
    return ok;
}

// Collects the objects and, recursively, what they depend on. A scene file
// names a body's materials and a texture object's texture material by
// their place among the objects written, so these go along too: without
// them the body is written bare and the texture object not at all.
void add_with_dependents(ListNode** out, QVL_OBJEKT* o)
{
    if (!o || list_find(reinterpret_cast<intptr_t>(o), *out))
        return;
    list_append(out, reinterpret_cast<intptr_t>(o));
    ListNode* deps = obj_get_dependents(o);
    if (obj_is_a(o, CLS_GEO_OBJEKT)) {
        ListNode* materials = geo_get_materials(GEO(o));
        for (ListNode* n = materials; n; n = n->next)
            list_append(&deps, n->data);
        list_free(materials);
    }
    if (obj_is_a(o, CLS_TEXTUR_OBJ))
        if (QVL_OBJEKT* m = txo_get_material(GEO(o)))
            list_append(&deps, reinterpret_cast<intptr_t>(m));
    for (ListNode* n = deps; n; n = n->next)
        add_with_dependents(out, reinterpret_cast<QVL_OBJEKT*>(n->data));
    list_free(deps);
}

// The collected objects in the order of the object world, oldest first, as
// "Schreiben" writes them: the materials that a read scene brought come
// before the bodies and the camera that use them, the ambient light first.
// Takes the collection; when no new list can be had it stays as it is.
ListNode* in_world_order(ListNode* collected)
{
    std::unordered_set<intptr_t> wanted;
    for (ListNode* n = collected; n; n = n->next)
        wanted.insert(n->data);
    ListNode* ordered = nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (wanted.count(n->data) && !list_push_front(&ordered, n->data)) {
            list_free(ordered);
            return collected;
        }
    list_free(collected);
    return ordered;
}

int app_write_with_hierarchy(ListNode* objects, char* msg)
{
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("in welches File Schreiben", full, cfg.szenen_pfad, file))
        return 0;
    ListNode* all = nullptr;
    for (ListNode* n = objects; n; n = n->next)
        add_with_dependents(&all, reinterpret_cast<QVL_OBJEKT*>(n->data));
    all = in_world_order(all);
    uint32_t code = 0;
    int ok = scn_write_scene(full, &code, all);
    list_free(all);
    if (!ok)
        snprintf(msg, APP_MSG, "Konnte Szene %.250s nicht abspeichern !", full);
    return ok;
}
