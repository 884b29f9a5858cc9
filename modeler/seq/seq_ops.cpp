// The sequences and the motion path class in the modeler: the class is
// registered with the others, the scene file reaches the sequences, and the
// managers' "Seq" action creates and frees them.
#include "modeler/seq/seq_ops.h"

#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "objects/system/tool_regs.h"

int seq_ops_install(void)
{
    if (!seqpf_class_setup())
        return 0;
    seqpf_window_install();
    if (!mgr_add_delete_hook(seq_object_deleted))
        return 0;
    anim_install_scene_hooks();
    return 1;
}
