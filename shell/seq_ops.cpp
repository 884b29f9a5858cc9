// The sequences and the motion path class in the modeler: the class is
// registered with the others, the scene file reaches the sequences, and the
// managers' "Seq" action creates and frees them.
#include "shell/seq_ops.h"

#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "objects/tool_regs.h"
#include "shell/shell_ops.h"

int seq_ops_install(void)
{
    if (!seqpf_class_setup())
        return 0;
    if (!mgr_add_delete_hook(seq_object_deleted))
        return 0;
    anim_install_scene_hooks();
    shell_ops.seq_free_all = seq_free_all;
    shell_ops.seq_exists_for = [](QVL_OBJEKT* o) { return seq_find_for_object(o) ? 1 : 0; };
    shell_ops.seq_free_for = [](QVL_OBJEKT* o) { seq_free(seq_find_for_object(o)); };
    shell_ops.seq_new_for_object = seq_new_for_object;
    return 1;
}
