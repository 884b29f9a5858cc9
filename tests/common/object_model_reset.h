// Test helper of the programs that build whole scenes with the object
// model: its global state back to empty.
#pragma once

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes.h"
#include "objects/drei_objekt.h"
#include "objects/pkl.h"
#include "objects/scene_file.h"
#include "objects/services.h"
#include "objects/tool_regs.h"

// Fresh list and tree pools, no classes, neutral service hooks, no sequence
// or scene-window hooks, no plot lists, no tool registrations or delete
// hooks, and no world. Classes are not registered yet.
inline void reset_object_model()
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
    ObjectWorld = nullptr;
}
