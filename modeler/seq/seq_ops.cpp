// The sequences and the motion path class in the modeler: the class is
// registered with the others, the scene file reaches the sequences, and the
// managers' "Seq" action creates and frees them.
#include "modeler/seq/seq_ops.h"

#include "animation/anim_job.h"
#include "modeler/render/animator.h"
#include "modeler/render/busy.h"
#include "modeler/render/rlink.h"
#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "base/list.h"
#include "objects/scene/scene_file.h"
#include "objects/system/tool_regs.h"
#include "modeler/render/ajob_win.h"
#include "modeler/app/app.h"
#include "modeler/render/render_ops.h"
#include "modeler/app/cfg.h"
#include "modeler/views/dm.h"
#include "modeler/seq/seqman.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tovak/twin_window.h"

namespace {

// The windows an animation takes off the screen while it renders.
bool main_was_open = false, seq_was_open = false, dnd_was_open = false;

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

void show_after_animation(void)
{
    ajob_restore_plot_list();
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
        dm_redraw();
    return ok;
}

// The modeler's windows around the animator.
ListNode* choose_frames(const char* title, int first, int last)
{
    static std::vector<std::string> labels;
    static int label_first;
    labels.clear();
    label_first = first;
    ListNode* frames = nullptr;
    for (int f = first; f <= last; f++) {
        labels.push_back(std::to_string(f));
        list_append(&frames, static_cast<intptr_t>(f));
    }
    ListNode* chosen = app_choose_many(
        title, frames, [](intptr_t f) { return labels[static_cast<size_t>(f - label_first)].c_str(); }, 0, 0);
    list_free(frames);
    return chosen;
}
int choose_scene(const char* title, char* name, size_t size)
{
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester(title, full, cfg.szenen_pfad, file))
        return 0;
    snprintf(name, size, "%s", full);
    return 1;
}
void show_progress(const AnimJob* job)
{
    ajob_show_progress(ajob_window, job->current_frame, animator_state_text(job));
}
void enable_job_gadgets(void) { ajob_enable_gadgets(ajob_window, 1); }
void close_progress(void)
{
    if (ajob_window && ajob_progress_window(ajob_window))
        ajob_close_progress(ajob_window);
    if (ajob_window && ajob_current) {
        ajob_refresh_fields(ajob_window);
        ajob_show_progress(ajob_window, ajob_current->current_frame, animator_state_text(ajob_current));
        if (ajob_window->open)
            twin_to_front(ajob_window);
    }
}

const AnimatorUi kModelerAnimatorUi = {
    .hide_windows = hide_for_animation,
    .show_windows = show_after_animation,
    .enable_job_gadgets = enable_job_gadgets,
    .progress = show_progress,
    .close_progress = close_progress,
    .close_object_windows = nullptr,  // not filled: the object windows stay open
    .notice = app_notice,
    .ask = app_ask,
    .load_scene = load_scene,
    .choose_scene = choose_scene,
    .choose_frames = choose_frames,
};

}  // namespace

int seq_ops_install(void)
{
    if (!seqpf_class_setup())
        return 0;
    seqpf_window_install();
    if (!mgr_add_delete_hook(seq_object_deleted))
        return 0;
    anim_install_scene_hooks();
    animator_ui = kModelerAnimatorUi;
    // The job window's Start, Lade Anim-Job and Seq.Intervall reach the
    // animator and the sequence manager's interval.
    // A preview running when Start is pressed ends first: the animator takes
    // the windows it plays in off the screen.
    ajob_start_fn = [](AnimJob* job, char* error) {
        seq_stop_preview();
        return animator_start(job, error, animator_done_callback);
    };
    ajob_load_fn = animator_load_job;
    ajob_shown_range_fn = [](float* start, float* end) {
        seq_get_time_range(start, end);
        return 1;
    };
    ajob_running_fn = [] { return anim_running; };
    return 1;
}
