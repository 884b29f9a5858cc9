// The windows around the animator: the progress display in the job window
// (and its compact form), the windows an animation takes off the screen,
// and the requesters it puts to the user.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/render/ajob_win.h"
#include "modeler/render/animator.h"
#include "modeler/seq/seqman.h"
#include "modeler/views/dm.h"
#include "objects/scene/scene_file.h"
#include "tovak/twin_window.h"

namespace {

// The windows an animation took off the screen.
bool main_was_open = false, seq_was_open = false, dnd_was_open = false;
int seq_closes_before = 0;

}  // namespace

// ---- Progress ---------------------------------------------------------------

void animator_show_state(const AnimJob* job)
{
    if (ajob_window)
        ajob_show_state(ajob_window, animator_state_text(job));
}

void animator_show_frame_number(int frame)
{
    if (ajob_window)
        ajob_show_frame(ajob_window, frame);
}

// What the animator is doing within its state: shown where the state word
// stands, until the next state or status replaces it.
void animator_set_status(const char* text)
{
    if (ajob_window)
        ajob_show_state(ajob_window, text);
}

void animator_close_progress(void)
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

// ---- The windows while an animation renders -------------------------------

void animator_hide_windows(void)
{
    main_was_open = app.main_window && app.main_window->open;
    seq_was_open = seqman.window && seqman.window->open;
    seq_closes_before = seq_window_user_closes;
    dnd_was_open = app.dragdrop_window && app.dragdrop_window->open;
    if (seq_was_open)
        twin_close_window(seqman.window);
    if (dnd_was_open)
        twin_close_window(app.dragdrop_window);
    if (main_was_open)
        twin_close_window(app.main_window);
}

void animator_show_windows(void)
{
    ajob_restore_plot_list();
    if (main_was_open && app.main_window && !app.main_window->open) {
        twin_open_window(app.main_window);
        twin_refresh(app.main_window);
    }
    if (dnd_was_open && app.dragdrop_window && !app.dragdrop_window->open)
        twin_open_window(app.dragdrop_window);
    // Closed by the user while the animation ran, it stays closed.
    if (seq_was_open && seqman.window && !seqman.window->open && seq_window_user_closes == seq_closes_before) {
        twin_open_window(seqman.window);
        icw_open(seqman.iw);
    }
    main_was_open = seq_was_open = dnd_was_open = false;
    if (ajob_window)
        ajob_enable_gadgets(ajob_window, 1);
}

// ---- Requesters and the scene ---------------------------------------------

int animator_replace_scene(const char* file, unsigned* code)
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

int animator_choose_scene(const char* title, char* name, size_t size)
{
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester(title, full, cfg.szenen_pfad, file))
        return 0;
    snprintf(name, size, "%s", full);
    return 1;
}

ListNode* animator_choose_frames(const char* title, int first, int last)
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
