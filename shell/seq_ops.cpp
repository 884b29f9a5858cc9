// The sequences and the motion path class in the modeler: the class is
// registered with the others, the scene file reaches the sequences, and the
// managers' "Seq" action creates and frees them.
#include "shell/seq_ops.h"

#include "animation/anim_job.h"
#include "animation/animator.h"
#include "animation/rlink.h"
#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "objects/scene_file.h"
#include "objects/tool_regs.h"
#include "shell/app.h"
#include "shell/cfg.h"
#include "shell/seqman.h"
#include "shell/shell_ops.h"

#include <cstdio>

#include "tovak/twin_window.h"

namespace {

// The single picture's parameters, and what the render link takes from the
// configuration and the screen.
int render_records_create(void)
{
    // snprintf bounds each copy by the size of its destination, so a longer directory is cut off
    // but still ends in a null byte.
    snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", cfg.temp_dir);
    snprintf(rlink_home, sizeof rlink_home, "%s", app.home);
    rlink_temp_usable = app.temp_usable;
    // An aspect of 0 or below falls back to 1.0, so the renderer is not handed a zero or negative
    // correction.
    rpar_display_correction = app.pixel_aspect > 0.0f ? app.pixel_aspect : 1.0f;
    // The record is created once and then kept: a second call refreshes the directories and the
    // correction but leaves the other parameters alone. If creation fails the pointer stays null
    // and the function returns 0.
    if (!rpar_single)
        rpar_single = rpar_create();
    if (rpar_single)
        rpar_single->flags |= 16;
    return rpar_single ? 1 : 0;
}

// Clearing the pointer matters because render_records_create builds a new record only when it
// finds null.
void render_records_free(void)
{
    rpar_free(rpar_single);
    rpar_single = nullptr;
}

// The windows an animation takes off the screen while it renders.
bool main_was_open = false, seq_was_open = false, dnd_was_open = false;

// All three states are noted before the first window closes, because show_after_animation reopens
// only what is marked here. A window that does not exist counts as closed.
void hide_for_animation(void)
{
    main_was_open = app.main_window && app.main_window->open;
    seq_was_open = seqman.window && seqman.window->open;
    dnd_was_open = app.dragdrop_window && app.dragdrop_window->open;
    if (seq_was_open)
        twin_close_window(seqman.window);
    if (dnd_was_open)
        twin_close_window(app.dragdrop_window);
    if (main_was_open)
        twin_close_window(app.main_window);
}

// Reopens in the reverse order of hiding, and only windows that were open before, still exist and
// are still closed. The marks are cleared at the end, so a second call without a new hide does
// nothing.
void show_after_animation(void)
{
    if (main_was_open && app.main_window && !app.main_window->open) {
        twin_open_window(app.main_window);
        twin_refresh(app.main_window);
    }
    if (dnd_was_open && app.dragdrop_window && !app.dragdrop_window->open)
        twin_open_window(app.dragdrop_window);
    if (seq_was_open && seqman.window && !seqman.window->open) {
        twin_open_window(seqman.window);
        icw_open(seqman.iw);
    }
    main_was_open = seq_was_open = dnd_was_open = false;
}

// Returns 1 or 0 and reports the reason through code: 4 for a file that is no scene, 10 when no
// new scene could be started, otherwise whatever the reader stored. The file check comes first, so
// a wrong file is turned away before app_new_scene runs.
int load_scene(const char* file, unsigned* code)
{
    if (!scn_is_scene_file(file)) {
        *code = 4;
        return 0;
    }
    if (!app_new_scene()) {
        *code = 10;
        return 0;
    }
    uint32_t c = 0;
    int ok = scn_read_scene(file, &c, 1);
    *code = c;
    if (ok)
        shell_ops.dm_draw_views();
    return ok;
}

}  // namespace

// Both steps that can fail run before any slot is filled, so a return of 0 leaves shell_ops and
// animator_ui as they were.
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
    animator_ui.hide_windows = hide_for_animation;
    animator_ui.show_windows = show_after_animation;
    animator_ui.notice = app_notice;
    animator_ui.ask = app_ask;
    animator_ui.load_scene = load_scene;
    return 1;
}
