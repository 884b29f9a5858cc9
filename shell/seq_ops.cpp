// The sequences and the motion path class in the modeler: the class is
// registered with the others, the scene file reaches the sequences, and the
// managers' "Seq" action creates and frees them.
#include "shell/seq_ops.h"

#include "animation/anim_job.h"
#include "animation/rlink.h"
#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "objects/tool_regs.h"
#include "shell/app.h"
#include "shell/cfg.h"
#include "shell/seqman.h"
#include "shell/shell_ops.h"

#include <cstdio>

namespace {

// The single picture's parameters, and what the render link takes from the
// configuration and the screen.
int render_records_create(void)
{
    snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", cfg.temp_dir);
    snprintf(rlink_home, sizeof rlink_home, "%s", app.home);
    rlink_temp_usable = app.temp_usable;
    rpar_display_correction = app.pixel_aspect > 0.0f ? app.pixel_aspect : 1.0f;
    if (!rpar_single)
        rpar_single = rpar_create();
    if (rpar_single)
        rpar_single->flags |= 16;
    return rpar_single ? 1 : 0;
}

void render_records_free(void)
{
    rpar_free(rpar_single);
    rpar_single = nullptr;
}

}  // namespace

int seq_ops_install(void)
{
    if (!seqpf_class_setup())
        return 0;
    if (!mgr_add_delete_hook(seq_object_deleted))
        return 0;
    anim_install_scene_hooks();
    shell_ops.seq_free_all = seq_close_window;
    shell_ops.seq_window_create = seq_create_window;
    shell_ops.seq_window_toggle = seq_toggle_window;
    shell_ops.seq_show_for_object = [](QVL_OBJEKT* o) { seq_show_for_object(o, 1); };
    shell_ops.seq_exists_for = [](QVL_OBJEKT* o) { return seq_find_for_object(o) ? 1 : 0; };
    shell_ops.seq_free_for = [](QVL_OBJEKT* o) { seq_free(seq_find_for_object(o)); };
    shell_ops.seq_new_for_object = seq_new_for_object;
    shell_ops.rlink_render_scene = rlink_render_scene;
    shell_ops.render_records_create = render_records_create;
    shell_ops.render_records_free = render_records_free;
    return 1;
}
