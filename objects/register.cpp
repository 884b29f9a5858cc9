/*
 * Brings the object classes up and puts the object library's shared state back to its start: one
 * function runs the class initialisers from an ordered table, the other calls the reset functions
 * of the pools, class table, services, hooks and world pointer.
 */
#include "objects/register.h"

#include "base/list.h"
#include "base/tree.h"
#include "objects/bezier.h"
#include "objects/classes.h"
#include "objects/drei_objekt.h"
#include "objects/geo_objekt.h"
#include "objects/grund_mat.h"
#include "objects/kamera.h"
#include "objects/lattice.h"
#include "objects/licht.h"
#include "objects/nebel_objekt.h"
#include "objects/oberfl_mat.h"
#include "objects/pkl.h"
#include "objects/pol2d_objekt.h"
#include "objects/pol_objekt.h"
#include "objects/qvl_objekt.h"
#include "objects/services.h"
#include "objects/textur_mat.h"
#include "objects/textur_obj.h"
#include "objects/tool_regs.h"

int obj_register_classes(void)
{
    // Parents register before the classes derived from them.
    int (*const steps[])(void) = {
        obj_class_init,   geo_class_init, drei_class_init, bez_class_init,   pol_class_init,
        pol2d_class_init, mat_class_init, surf_class_init, nebel_class_init, kam_class_init,
        licht_class_init, txm_class_init, txo_class_init,  lat_class_init,
    };
    // The first step that answers 0 ends the run. The steps before it are not undone here, and
    // those after it never start.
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
    shell_services_reset();
    tovak_services_reset();
    tool_services_reset();
    anim_services_reset();
    pkl_reset();
    toolreg_reset();
    delhook_reset();
    // Only the pointer is cleared; nothing is released through it here.
    ObjectWorld = nullptr;
}
