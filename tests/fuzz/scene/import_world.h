// The world the import harnesses read into: every class registered, the
// tools' primitive builders and material binding, sequences, an ambient
// light and a camera; what an input made is deleted again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "animation/sequence.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "geometry/body_functions.h"

namespace import_fuzz {

inline QVL_OBJEKT* base_camera = nullptr;

inline void setup_world()
{
    objects_reset();
    obj_register_classes();
    body_tools_install();
    anim_install_scene_hooks();
    pkl_main_id = pkl_new();
    mat_ambient_light = obj_create(CLS_GRUND_MAT);
    obj_set_name(mat_ambient_light, "Ambientes Licht");
    base_camera = obj_create(CLS_KAMERA);
}

// Bodies and cameras first: they delete the texture objects they hold.
inline void clear_world()
{
    seq_free_all();
    pkl_clear_objects(pkl_main_id);
    for (;;) {
        QVL_OBJEKT* victim = nullptr;
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            int type = obj_get_type(o);
            if (o == mat_ambient_light || o == base_camera)
                continue;
            if (!victim || type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                victim = o;
            if (type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                break;
        }
        if (!victim)
            break;
        if (!obj_delete(victim))
            list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(victim));
    }
}

inline bool write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    if (size)
        std::fwrite(data, 1, size, f);
    return std::fclose(f) == 0;
}

}  // namespace import_fuzz
