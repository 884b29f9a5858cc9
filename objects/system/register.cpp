/*
 * Sets up and empties the shared state of the object model: one function runs the class
 * registrations in a fixed order, the other clears the pools, class table, service tables, hooks
 * and world.
 */
#include "objects/system/register.h"

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/lattice.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"

int obj_register_classes(void)
{
    // Parents register before the classes derived from them.
    int (*const steps[])(void) = {
        obj_class_init,   geo_class_init, drei_class_init, bez_class_init,   pol_class_init,
        pol2d_class_init, mat_class_init, surf_class_init, nebel_class_init, kam_class_init,
        licht_class_init, txm_class_init, txo_class_init,  lat_class_init,
    };
    // The first failing step ends the loop, and nothing here undoes the steps before it.
    for (auto step : steps)
        if (!step())
            return 0;
    return 1;
}

void objects_reset(void)
{
    list_pool_init();
    tree_pool_init();
    obj_classes_reset();
    // After these resets the svc_ wrappers answer as for empty slots until the providers fill
    // their tables again.
    shell_services_reset();
    tovak_services_reset();
    tool_services_reset();
    anim_services_reset();
    pkl_reset();
    toolreg_reset();
    delhook_reset();
    // qvl_set_name looks for rivals in this list, so every name is free again.
    ObjectWorld = nullptr;
}
