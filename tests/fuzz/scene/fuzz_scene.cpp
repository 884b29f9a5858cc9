// libFuzzer harness of the scene reader: every input is read as a scene
// file into a world with an ambient light and a camera, with sequences and
// the tools' material binding installed; what was read is deleted again.
// Links qvl_animation and qvl_tools.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "animation/sequence.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/system/register.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/scene/scene_file.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "geometry/body_functions.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

// Runs all inputs of a process against one world that is built on the first call. The ambient
// light and this camera stay from input to input, while clear_world empties the rest of
// ObjectWorld after each read, so one scene does not leak into the next.
QVL_OBJEKT* base_camera = nullptr;

void setup_world()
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

void clear_world()
{
    seq_free_all();
    pkl_clear_objects(pkl_main_id);
    // The search starts again at the head after each removal, since deleting a body can take
    // further objects out of the list with it.
    for (;;) {
        QVL_OBJEKT* victim = nullptr;
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            int type = obj_get_type(o);
            if (o == mat_ambient_light || o == base_camera)
                continue;
            // The first removable object is only a fallback: a body or camera found later replaces
            // it, because these delete the texture objects they hold. With a material, a texture
            // object and a body in the list, the body goes first.
            if (!victim || type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                victim = o;
            if (type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                break;
        }
        if (!victim)
            break;
        // An object that obj_delete refuses is unlinked by hand, otherwise it would be picked
        // again and the loop would not end.
        if (!obj_delete(victim))
            list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(victim));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        setup_world();
        ready = true;
    }
    static std::string path = fuzz_scratch_dir() + "qvl3_fuzz_scene_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    uint32_t code = 0;
    scn_read_scene(path.c_str(), &code, 1);
    // Runs whatever the reader returned, so objects from a file that broke off halfway go too.
    clear_world();
    return 0;
}
