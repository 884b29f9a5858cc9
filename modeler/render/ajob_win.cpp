// The animation-job window "Anim-Job": names, time range, frame count, the
// animation type and file, the buttons that reset, save and start the job,
// and its two sub-windows "Kalto" and "#Farb".
#include "modeler/render/ajob_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/anim_job.h"
#include "modeler/state/busy.h"
#include "animation/sequence.h"
#include "base/bfile.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "pictures/anim.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/render/animator.h"
#include "modeler/render/rpar_win.h"
#include "modeler/seq/seqman.h"
#include "modeler/help/help.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/twin_window.h"
#include "modeler/views/dm.h"

// Lets the user edit one animation job and start it. Gadget callbacks write straight into the job
// that ajob_fill_window attached, and ajob_refresh_fields carries the job's values back to the
// gadgets. Everything hangs on the single record jw, so there is one job window at a time, and a
// call made for a different window has no effect. The order is ajob_open_window, ajob_fill_window,
// ajob_show_window; go_pressed then hands the job to the animator, and ajob_close_window resets
// the record.
AnimJob* ajob_current = nullptr;
TwinWindow* ajob_window = nullptr;

namespace {

// The file targets of the choosers and the text fields.
enum Target { T_SCENE, T_JOB, T_ANIM, T_RGB, T_CMAP, T_SAVE };

// A gadget id of 0 means that no gadget was made, while labels use -1 for that because 0 is a
// valid label. Assigning JobWindow{} also zeroes the ids that have no initialiser of their own.
struct JobWindow {
    TwinWindow* win = nullptr;
    TwinWindow* kalto = nullptr;
    TwinWindow* colours = nullptr;
    // Borrowed: ajob_close_window drops the pointer without freeing the job, so the job has to
    // outlive its time in the window.
    AnimJob* job = nullptr;
    int info_id, job_button, job_id, scene_button, scene_id, kalto_id, range_id;
    int start_id, end_id, frames_id, type_id, anim_button, anim_id;
    int new_id, ok_id, go_id, save_id;
    int frame_label = -1, state_label = -1;
    // The compact progress window shown in place of the job window while an
    // animation runs, with its state and frame labels.
    TwinWindow* progress = nullptr;
    int progress_state = -1, progress_frame = -1;
    // Entries 0 to 4 pair with COLOUR_COUNTS by index; entry 5 is the dither toggle.
    int colour_ids[6];
    int type_count;
    // Kept in the order of the "Anim-Typ" gadget, so that the index type_chosen receives picks the
    // type directly.
    AnimType types[10];
    // The frames around the six gadget groups: Info; Job and Szene; Kalto and
    // Seq.Intervall; Start, End, #Bilder and BildNr; Anim-Typ and
    // Anim-Datei; the buttons of the last row.
    int group_x0 = 0, group_x1 = 0, group_y0[6] = {}, group_y1[6] = {};
};

JobWindow jw;

// The objects of the plot-body list when "Start" emptied it, in their order.
ListNode* shown_before_start = nullptr;

// Same order as the first five labels in make_colour_form; the toggle's index is all that links
// the two.
const int COLOUR_COUNTS[5] = {16, 32, 64, 128, 256};

bool running(void) { return anim_running != 0; }

// Cuts the name to AJOB_NAME_LEN - 1 bytes and ends it with a zero, so the target must have room
// for AJOB_NAME_LEN characters.
void copy_name(char* to, const std::string& from)
{
    size_t n = std::min(from.size(), static_cast<size_t>(AJOB_NAME_LEN - 1));
    memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Replaces the last extension, or appends one if there is none. A dot counts only behind the last
// separator: "x/film.anim" with "tmp" gives "x/film.tmp", while "/a.b/job" with "job" gives
// "/a.b/job.job".
std::string with_extension(const char* name, const char* ext)
{
    std::string s = name;
    size_t dot = s.find_last_of('.');
    size_t sep = s.find_last_of("/\\:");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        s.erase(dot);
    return s + "." + ext;
}

// Returns the job's own buffer, to be read or written in place. jw.job must be set, which
// set_target checks before it calls.
char* target_name(Target t)
{
    AnimJob* j = jw.job;
    switch (t) {
    case T_SCENE: return j->scene_name;
    case T_JOB: return j->job_name;
    case T_ANIM: return j->anim_name;
    case T_RGB: return j->rgb_pattern;
    case T_CMAP: return j->cmap_pattern;
    case T_SAVE: return j->render.save_name;
    }
    return j->scene_name;
}

// 0 says that the target has no text field in this window; set_target then changes the job alone.
int target_field(Target t)
{
    switch (t) {
    case T_SCENE: return jw.scene_id;
    case T_JOB: return jw.job_id;
    case T_ANIM: return jw.anim_id;
    default: return 0;
    }
}

// True when the name has a file part before its extension that is more than
// blanks: "/tmp/", ".job" or "  " name no job file.
bool names_a_file(const std::string& name)
{
    size_t sep = name.find_last_of("/\\:");
    std::string file = sep == std::string::npos ? name : name.substr(sep + 1);
    size_t dot = file.find_last_of('.');
    if (dot != std::string::npos)
        file.erase(dot);
    return file.find_first_not_of(' ') != std::string::npos;
}

// Common end of the file choosers and the text fields. The field is set from the stored name, not
// from the input, so the user sees an extension that was replaced or a name that was cut. A job
// name gets ".job" whatever was typed: "film.anim" becomes "film.job".
void set_target(Target t, const char* text)
{
    if (!jw.job)
        return;
    if (t == T_JOB && !names_a_file(text)) {
        // The job keeps its name, and the field shows it again.
        tgad_set_string(jw.job_id, jw.job->job_name, 0);
        app_notice("Job-Datei angeben ");
        return;
    }
    copy_name(target_name(t), t == T_JOB ? with_extension(text, "job") : std::string(text));
    if (int id = target_field(t))
        tgad_set_string(id, target_name(t), 0);
}

// The gadget passes its Target as the number, which also indexes the titles, so their order has to
// follow the enum.
void choose_file(intptr_t target)
{
    static const char* const titles[6] = {"Wo Szene fuer animation speichern", "Wo Job-datei speichern",
                                          "Wo Anim-datei speichern",           "Wo RGB-Bilder speichern",
                                          "Wo CMAP-Bilder speichern",          "Wo RGB-Bild speichern"};
    if (!jw.job)
        return;
    auto t = static_cast<Target>(target);
    // The comparison relies on T_RGB, T_CMAP and T_SAVE being the last enum values: those three
    // start in the picture directory, scene and job in the scene directory.
    char* dir = t == T_ANIM ? cfg.animations_pfad : (t >= T_RGB ? cfg.bild_pfad : cfg.szenen_pfad);
    char full[APP_MSG], file[APP_PATH] = "";
    if (app_file_requester(titles[t], full, dir, file))
        set_target(t, full);
}

void field_entered(intptr_t target, const char* text) { set_target(static_cast<Target>(target), text); }

void info_pressed(intptr_t) { help_show(jw.win, "ANIM_JOB_WIN"); }

// Works as a switch: a second press closes the sub-window again. It does nothing if the sub-window
// could not be made.
void kalto_pressed(intptr_t)
{
    if (!jw.kalto)
        return;
    if (jw.kalto->open) {
        twin_close_window(jw.kalto);
        return;
    }
    // Placed anew at each opening, against the right edge of the job window, because that window
    // may have been moved since.
    twin_move_window(jw.kalto, jw.win->x + jw.win->w, jw.win->y);
    twin_open_window(jw.kalto);
}

void start_entered(intptr_t, float v)
{
    if (jw.job)
        jw.job->start_time = v;
}
void end_entered(intptr_t, float v)
{
    if (jw.job)
        jw.job->end_time = v;
}

// Sets only the two fields and assigns nothing to the job here. The last argument is 1, unlike the
// 0 in ajob_refresh_fields, which shows values the job already holds.
void range_pressed(intptr_t)
{
    float s = 0, e = 0;
    if (!jw.job)
        return;
    seq_get_time_range(&s, &e);
    tgad_set_float(jw.start_id, s, 1);
    tgad_set_float(jw.end_id, e, 1);
}

void frames_entered(intptr_t, int32_t n)
{
    if (!jw.job)
        return;
    // A job has at least one frame; other counts keep the old one.
    if (n < 1) {
        tgad_set_int(jw.frames_id, jw.job->frame_count, 0);
        return;
    }
    jw.job->frame_count = n;
    // settings[3] is the number of the last frame, counted from 0, and the animator stops by it:
    // 25 frames give 24. It has to change together with frame_count.
    jw.job->settings[3] = n - 1;
}

// Keeps cmap_type in step with the animation type. The animator reads 6 as HAM6 and 7 as HAM8 when
// it picks the dither step, so a new type with a colour mode of its own needs a case here.
void type_chosen(intptr_t, int choice)
{
    if (!jw.job || choice < 0 || choice >= jw.type_count)
        return;
    AnimJob* j = jw.job;
    j->anim_type = jw.types[choice];
    switch (j->anim_type) {
    case ANIM_TYPE_ANIM5: j->cmap_type = 5; break;
    case ANIM_TYPE_ANIM5_HAM: j->cmap_type = 6; break;
    case ANIM_TYPE_ANIM5_HAM8: j->cmap_type = 7; break;
    default: j->cmap_type = 4; break;
    }
}

// Puts the job back to its first frame and unlocks what a start had locked. The question comes
// only if the animation file exists; answering no leaves files and job as they were.
void new_pressed(intptr_t)
{
    AnimJob* j = jw.job;
    if (!j)
        return;
    if (j->anim_name[0] && file_exists(j->anim_name)) {
        char q[AJOB_NAME_LEN + 40];
        snprintf(q, sizeof q, "Anim-Datei %s loeschen ", j->anim_name);
        if (!app_ask(q))
            return;
    }
    // Both removals are tried even when the animation file was missing and nothing was asked, so a
    // left-over ".tmp" file goes too.
    if (j->anim_name[0]) {
        file_remove(j->anim_name);
        file_remove(with_extension(j->anim_name, "tmp").c_str());
    }
    j->dither = 1;
    memset(j->state, 0, sizeof j->state);
    j->settings[1] = 0;
    // 1 leaves the resolution free to edit; animator_start sets it to 0. The gadget is switched
    // along with it on the next line, as it does not follow the job by itself.
    j->settings[4] = 1;
    rpar_enable_resolution(rpar_window_data(jw.kalto), 1);
    // settings[2] holds the number of the first frame.
    j->current_frame = j->settings[2];
    ajob_refresh_fields(jw.win);
}

// There is nothing to apply: the callbacks have already written each entered value into the job.
void ok_pressed(intptr_t) { ajob_hide_window(jw.win); }

// Checks come first, while nothing has changed yet. Then the gadgets are locked, the plot list is
// emptied and the preview is stopped, before the animator takes over.
void go_pressed(intptr_t)
{
    AnimJob* j = jw.job;
    if (!j)
        return;
    // A single picture being rendered holds the link to Kalto that the animator needs for its
    // frames.
    if (rlink_render_running) {
        app_notice("Nicht erlaubt, wenn Kalto laeuft");
        return;
    }
    char error[ANIMATOR_ERR_LEN] = "";
    if (!ajob_check(j, error, 1)) {
        app_notice(error);
        return;
    }
    ajob_enable_gadgets(jw.win, 0);
    // The animator draws the frames' scenes itself: the display's list goes
    // while it runs, and comes back when it ends.
    list_free(shown_before_start);
    shown_before_start = list_copy(pkl_get_objects(app.main_pkl));
    // Without a copy, be it that the list was empty or that copying failed, the plot list is left
    // alone, since nothing could bring it back.
    if (shown_before_start)
        pkl_clear_objects(app.main_pkl);
    // A preview running when Start is pressed ends first: the animator takes
    // the windows it plays in off the screen.
    seq_stop_preview();
    // A failure undoes the locking and the emptied list at once. A renderer aborted during
    // start-up counts as started: the call returns 1 and the user hears of it through the
    // callback.
    if (!animator_start(j, error, animator_done_callback)) {
        ajob_enable_gadgets(jw.win, 1);
        ajob_restore_plot_list();
        if (error[0])
            app_notice(error);
    }
}

// The job file in a clean state at frame 0.
int write_job_file(const AnimJob* j, char* msg)
{
    // Works on a copy, so that saving leaves the current frame and the in-progress mark of the job
    // in memory untouched.
    AnimJob clean = *j;
    clean.current_frame = 0;
    clean.settings[1] = 0;
    std::string name = with_extension(j->job_name, "job");
    FileSave save;
    FILE* f = file_save_create(&save, name.c_str());
    if (!f) {
        snprintf(msg, APP_MSG, "%.250s nicht zu oeffnen", name.c_str());
        return 0;
    }
    uint32_t code = 0;
    int ok = scn_write_job(f, &clean, &code);
    // A failed close counts as a failed write, because buffered data may reach the disk only then.
    if (file_close(f) != 0)
        ok = 0;
    // Has the last word: the save can still fail here after every write went well, and a failed
    // write is passed on so that it is not taken as complete.
    ok = file_save_finish(save, ok);
    if (!ok) {
        snprintf(msg, APP_MSG, "Fehler beim schreiben von %.250s", name.c_str());
    }
    return ok;
}

void save_pressed(intptr_t)
{
    AnimJob* j = jw.job;
    if (!j)
        return;
    char msg[APP_MSG] = "";
    // The file is written only if the check passed; both leave their message in the same buffer.
    if (!ajob_check(j, msg, 0) || !write_job_file(j, msg)) {
        app_notice(msg);
        return;
    }
    // settings[5] is the job's option word. Without bit 0 the scene is not offered for saving.
    if (!(j->settings[5] & 1))
        return;
    char q[AJOB_NAME_LEN + 60];
    snprintf(q, sizeof q, "Soll Szene auch nach %s gespeichert werden", j->scene_name);
    if (!app_ask(q))
        return;
    // The copy keeps the sequences: a job loaded from it renders them again.
    uint32_t code = 0;
    // The list is made for this call and freed below; the objects in it stay where they are.
    ListNode* world = obj_world_oldest_first();
    if (!scn_write_scene_file(j->scene_name, &code, world, seq_list()))
        app_notice("Nicht geklappt");
    list_free(world);
}

// The five counts act as one choice: pressing one switches the other four off. Index 5 is
// dithering and independent of them.
void colour_pressed(intptr_t index)
{
    if (!jw.job)
        return;
    AnimJob* j = jw.job;
    if (index == 5) {
        j->dither = 1;
        return;
    }
    // Stored before the other toggles go off: colour_released compares with this value, so a
    // release of the former count no longer matches and does not switch itself on again.
    j->colour_count = COLOUR_COUNTS[index];
    for (int i = 0; i < 5; i++)
        if (i != index)
            tgad_toggle_off(jw.colour_ids[i], 0);
    // Colour mode 7 falls back to 5 with any count, mode 6 from 32 colours on. With 16 colours
    // mode 6 stays.
    if (j->cmap_type == 7 || (j->cmap_type == 6 && j->colour_count >= 32))
        j->cmap_type = 5;
}
// Releasing the chosen count switches it back on, which leaves pressing another one as the way to
// change it. Dithering may simply be released.
void colour_released(intptr_t index)
{
    if (jw.job && index == 5)
        jw.job->dither = 0;
    else if (jw.job && jw.job->colour_count == COLOUR_COUNTS[index])
        tgad_toggle_on(jw.colour_ids[index], 0);  // one count stays chosen
}

void key_closes(TwinWindow* win, int c)
{
    // 27 is the Escape key; it hides the window just as "Ok" and the close box do.
    if (c == 27)
        ajob_hide_window(win);
}
int job_key(TwinWindow* win, int c)
{
    key_closes(win, c);
    return c == 27 ? 0 : 1;
}

// The close box only hides the window, so the gadget ids and the attached job stay valid until
// ajob_close_window.
void hidden(TwinWindow* win) { ajob_hide_window(win); }

// "#Farb" closed by its close box stays closed when the job window comes
// back by itself (after an animation, or made anew) until the user opens
// the job window again. Kept apart from the window's record, which is made
// anew with the window.
bool colours_shut = false;
// This callback alone sets the flag. ajob_hide_window closes "#Farb" directly, so hiding the job
// window does not count as the user's wish to keep it shut.
void colours_closed(TwinWindow* win)
{
    twin_close_window(win);
    colours_shut = true;
}

void refreshed(TwinWindow* win, int, int, int, int)
{
    tgad_redraw_all(win);
    if (win == jw.win)
        for (int g = 0; g < 6; g++)
            tdraw_frame_3d(win, jw.group_x0, jw.group_y0[g], jw.group_x1, jw.group_y1[g], 1);
    if (jw.frame_label >= 0)
        tdraw_label_set_text(jw.frame_label, nullptr);
    if (jw.state_label >= 0)
        tdraw_label_set_text(jw.state_label, nullptr);
}

// The measured width plus a sixth as room inside the gadget: 60 pixels give 70.
int text_w(const char* t)
{
    int w = 0, h = 0;
    tdraw_text_size(app.main_window, t, &w, &h);
    return w * 7 / 6;
}

// Makes the window without opening it; ajob_show_window places it and puts it on the screen. After
// a null result ajob_fill_window tries again the next time a job is attached.
TwinWindow* make_colour_form(void)
{
    TwinWindow* m = app.main_window;
    int tw = 0, th = 0;
    tdraw_text_size(m, "Xg", &tw, &th);
    const int gh = th * 4 / 3, gap = 5;
    const int left = twin_border(m, 2) + gap, top = twin_border(m, 0) + gap;
    static const char* const labels[6] = {"16", "32", "64", "128", "256", "Dithern"};
    const int lw = text_w("Dithern");
    const int w = left + lw + gap + gh + gap + twin_border(m, 3);
    const int h = top + 6 * (gh + gap) + twin_border(m, 1);
    TwinWindow* f = twin_new_window(app.screen, 0, 0, w, h, "#Farb", colours_closed, nullptr, TWIN_MOVABLE);
    if (!f)
        return nullptr;
    for (int i = 0; i < 6; i++) {
        // The loop index travels as the gadget's number and comes back in colour_pressed and
        // colour_released as the index into COLOUR_COUNTS.
        jw.colour_ids[i] = tgad_toggle(f, left + lw + gap, top + i * (gh + gap), gh, gh, labels[i], TGAD_LABEL_LEFT,
                                       nullptr, i, colour_pressed, colour_released);
        if (!jw.colour_ids[i]) {
            twin_dispose_window(f);
            return nullptr;
        }
    }
    return f;
}

}  // namespace

// Builds the window unopened and without a job, with all sizes derived from the font. The record
// jw is overwritten, so an earlier job window has to be closed with ajob_close_window first.
// Returns null if the window or one of its parts cannot be made.
TwinWindow* ajob_open_window(const char* title)
{
    TwinWindow* m = app.main_window;
    int tw = 0, th = 0;
    tdraw_text_size(m, "Xg", &tw, &th);
    // Rows are a third higher than the text: a text height of 15 gives gadgets of 20, and with the
    // gap a row step of 25.
    const int gh = th * 4 / 3, gap = 5;
    const int left = twin_border(m, 2) + gap, top = twin_border(m, 0) + gap;
    int bw = 0;
    for (const char* l : {"Info", "Job", "Szene", "Kalto", "Seq.Intervall", "Anim-Typ", "Anim-Datei", "#Bilder"})
        bw = std::max(bw, text_w(l));
    int fw = text_w("WWWWWWWWWWWWWWWWWW");
    const int x2 = left + bw + gap;
    const int w = x2 + fw + gap + twin_border(m, 3);
    // The layout uses eleven rows, 0 to 10; the twelfth step is spare height at the bottom. A new
    // row has to be counted here and in the row tables of the frames.
    const int h = top + 12 * (gh + gap) + twin_border(m, 1);
    // It opens over the main window, clear of the button bar.
    const int wx = m ? m->x : 0, wy = m ? m->y : 0;
    TwinWindow* win = twin_new_window(app.screen, wx, wy, w, h, title, hidden, refreshed, TWIN_MOVABLE);
    if (!win)
        return nullptr;
    jw = JobWindow{};
    jw.win = win;
    // Each frame lies in the gaps around its rows, two pixels wide at the
    // sides and one at top and bottom, clear of the gadgets.
    static const int first_row[6] = {0, 1, 3, 5, 8, 10}, last_row[6] = {0, 2, 4, 7, 9, 10};
    jw.group_x0 = left - 4;
    jw.group_x1 = x2 + fw + 3;
    // With top 30, height 20 and gap 5 the frame around rows 1 and 2 runs from 53 to 101, and the
    // next one starts at 103, so neighbouring frames do not touch.
    for (int g = 0; g < 6; g++) {
        jw.group_y0[g] = top + first_row[g] * (gh + gap) - 2;
        jw.group_y1[g] = top + last_row[g] * (gh + gap) + gh + 1;
    }
    int y = top;
    auto row = [&] { y += gh + gap; };
    bool ok = true;
    // Once an id of 0 has come in, ok stays false. The remaining gadgets are still tried, and one
    // test at the end covers them all.
    auto add = [&](int id) {
        ok = ok && id;
        return id;
    };
    add(jw.info_id = tgad_button(win, left, y, bw, gh, "Info", TGAD_LABEL_CENTRED, nullptr, 0, info_pressed));
    row();
    add(jw.job_button = tgad_button(win, left, y, bw, gh, "Job", TGAD_LABEL_CENTRED, nullptr, T_JOB, choose_file));
    add(jw.job_id = tgad_string_field(win, x2, y, fw, gh, nullptr, 0, 100, T_JOB, field_entered));
    row();
    add(jw.scene_button =
            tgad_button(win, left, y, bw, gh, "Szene", TGAD_LABEL_CENTRED, nullptr, T_SCENE, choose_file));
    add(jw.scene_id = tgad_string_field(win, x2, y, fw, gh, nullptr, 0, 100, T_SCENE, field_entered));
    row();
    add(jw.kalto_id = tgad_button(win, left, y, bw, gh, "Kalto", TGAD_LABEL_CENTRED, nullptr, 0, kalto_pressed));
    row();
    add(jw.range_id =
            tgad_button(win, left, y, bw, gh, "Seq.Intervall", TGAD_LABEL_CENTRED, nullptr, 0, range_pressed));
    row();
    // The label stands left of its field, so each field starts sw further right and is that much
    // narrower. Both use the width of "Start", which keeps the two fields equally wide.
    const int half = (fw - gap) / 2, sw = text_w("Start");
    add(jw.start_id = tgad_float_field(win, x2 + sw, y, half - sw, gh, "Start", TGAD_LABEL_LEFT, 0, start_entered));
    add(jw.end_id =
            tgad_float_field(win, x2 + half + gap + sw, y, half - sw, gh, "End", TGAD_LABEL_LEFT, 0, end_entered));
    row();
    add(jw.frames_id = tgad_int_field(win, x2, y, half, gh, "#Bilder", TGAD_LABEL_LEFT, 0, frames_entered));
    row();
    jw.frame_label = tdraw_label_new(win, app.colours.text, app.colours.background, left, y + th);
    jw.state_label = tdraw_label_new(win, app.colours.text, app.colours.background, x2 + half, y + th);
    row();
    // Asks for at most 10 types, the size of jw.types and of the names array below.
    jw.type_count = anim_list_types(jw.types, 10);
    const char* names[10] = {};
    for (int i = 0; i < jw.type_count; i++)
        names[i] = anim_type_name(jw.types[i]);
    add(jw.type_id = tgad_cycle(win, x2, y, fw, gh, "Anim-Typ", TGAD_LABEL_LEFT, jw.type_count, 0, names, type_chosen));
    row();
    add(jw.anim_button =
            tgad_button(win, left, y, bw, gh, "Anim-Datei", TGAD_LABEL_CENTRED, nullptr, T_ANIM, choose_file));
    add(jw.anim_id = tgad_string_field(win, x2, y, fw, gh, nullptr, 0, 100, T_ANIM, field_entered));
    row();
    // Four equal buttons and three gaps share the width from the left edge to the end of the
    // fields: 430 pixels with gap 5 give (430 - 15) / 4 = 103.
    const int qw = (x2 + fw - left - 3 * gap) / 4;
    add(jw.new_id = tgad_button(win, left, y, qw, gh, "Neu", TGAD_LABEL_CENTRED, nullptr, 0, new_pressed));
    add(jw.ok_id = tgad_button(win, left + qw + gap, y, qw, gh, "Ok", TGAD_LABEL_CENTRED, nullptr, 0, ok_pressed));
    add(jw.go_id =
            tgad_button(win, left + 2 * (qw + gap), y, qw, gh, "Start", TGAD_LABEL_CENTRED, nullptr, 0, go_pressed));
    add(jw.save_id = tgad_button(win, left + 3 * (qw + gap), y, qw, gh, "Sichern", TGAD_LABEL_CENTRED, nullptr, 0,
                                 save_pressed));
    // jw.win is already set, so ajob_close_window can take down a half-built window with whatever
    // parts exist. ajob_window is assigned only after this test.
    if (!ok || jw.frame_label < 0 || jw.state_label < 0 || !twin_add_key_handler(win, job_key)) {
        ajob_close_window(win);
        return nullptr;
    }
    ajob_window = win;
    return win;
}

void ajob_refresh_fields(TwinWindow* win)
{
    if (win != jw.win || !jw.job)
        return;
    AnimJob* j = jw.job;
    tgad_set_string(jw.job_id, j->job_name, 0);
    tgad_set_string(jw.scene_id, j->scene_name, 0);
    tgad_set_string(jw.anim_id, j->anim_name, 0);
    tgad_set_float(jw.start_id, j->start_time, 0);
    tgad_set_float(jw.end_id, j->end_time, 0);
    tgad_set_int(jw.frames_id, j->frame_count, 0);
    // A type that is not in the list leaves the gadget at its former choice.
    for (int i = 0; i < jw.type_count; i++)
        if (jw.types[i] == j->anim_type)
            tgad_set_cycle_quiet(jw.type_id, i, 0);
    char text[40];
    snprintf(text, sizeof text, "BildNr: %d", j->current_frame);
    tdraw_label_set_text(jw.frame_label, text);
    // A colour count other than the five offered leaves all five toggles off.
    for (int i = 0; i < 5; i++) {
        if (COLOUR_COUNTS[i] == j->colour_count)
            tgad_toggle_on(jw.colour_ids[i], 0);
        else
            tgad_toggle_off(jw.colour_ids[i], 0);
    }
    if (j->dither)
        tgad_toggle_on(jw.colour_ids[5], 0);
    else
        tgad_toggle_off(jw.colour_ids[5], 0);
}

// Attaches a job, which must stay alive as long as the window uses it. "Kalto" is made anew
// because it is tied to this job's render parameters, while "#Farb" can stay: its callbacks look
// up jw.job each time.
void ajob_fill_window(TwinWindow* win, AnimJob* job)
{
    if (win != jw.win || !job)
        return;
    // Set before the rest, since ajob_refresh_fields and ajob_enable_gadgets below read the job
    // from the record.
    jw.job = job;
    if (jw.kalto)
        rpar_close_window(jw.kalto);
    jw.kalto = rpar_open_window("Kalto", 0);
    if (jw.kalto) {
        rpar_fill_window(jw.kalto, &job->render, 0);
        rpar_set_job(jw.kalto, job);
        rpar_enable_resolution(rpar_window_data(jw.kalto), job->settings[4]);
    }
    if (!jw.colours)
        jw.colours = make_colour_form();
    ajob_refresh_fields(win);
    // A window filled while an animation runs comes up locked.
    ajob_enable_gadgets(win, running() ? 0 : 1);
}

void ajob_show_window(TwinWindow* win)
{
    if (win != jw.win)
        return;
    // The compact window is only closed, not freed, so that ajob_hide_window can open it again.
    if (jw.progress && jw.progress->open)
        twin_close_window(jw.progress);
    // A window already open just comes to the front; its fields and "#Farb" are left as they are.
    if (win->open) {
        twin_to_front(win);
        return;
    }
    twin_open_window(win);
    ajob_refresh_fields(win);
    if (jw.colours && !colours_shut) {
        twin_move_window(jw.colours, win->x + win->w, win->y);
        twin_open_window(jw.colours);
    }
}

namespace {

// Closing the compact window brings the job window back; the window is
// freed later, never inside its own close call.
void progress_closed(TwinWindow* win)
{
    twin_close_window(win);
    ajob_show_window(jw.win);
}

// Can be called at any time, with no compact window or a half-made one, because missing parts are
// null or -1 and the record is reset afterwards. The labels go before the window they belong to.
void free_progress(void)
{
    for (int l : {jw.progress_state, jw.progress_frame})
        if (l >= 0)
            tdraw_label_free(l);
    if (jw.progress) {
        twin_close_window(jw.progress);
        twin_dispose_window(jw.progress);
    }
    jw.progress = nullptr;
    jw.progress_state = jw.progress_frame = -1;
}

// Three text lines at the main window's place: the state and the frame.
bool open_progress(void)
{
    TwinWindow* m = app.main_window;
    int tw = 0, th = 0;
    tdraw_text_size(m, "Xg", &tw, &th);
    const int left = twin_border(m, 2) + 5, top = twin_border(m, 0);
    const int w = left + text_w("irgentwie abgebrochen ? ?") + 5 + twin_border(m, 3);
    const int h = top + 3 * th + twin_border(m, 1);
    jw.progress = twin_new_window(app.screen, m ? m->x : 0, m ? m->y : 0, w, h, "Anim-Job", progress_closed, nullptr,
                                  TWIN_MOVABLE);
    if (!jw.progress)
        return false;
    jw.progress_state = tdraw_label_new(jw.progress, app.colours.text, app.colours.background, left, top + th);
    jw.progress_frame = tdraw_label_new(jw.progress, app.colours.text, app.colours.background, left, top + 2 * th);
    if (jw.progress_state < 0 || jw.progress_frame < 0 || !twin_open_window(jw.progress)) {
        free_progress();
        return false;
    }
    // Starts with the current frame and an empty state; the state text arrives with the animator's
    // next report.
    if (jw.job)
        ajob_show_progress(jw.win, jw.job->current_frame, "");
    return true;
}

}  // namespace

// Clears the flag only. "#Farb" appears with the next ajob_show_window that finds the job window
// closed.
void ajob_restore_colour_form(void) { colours_shut = false; }

void ajob_hide_window(TwinWindow* win)
{
    if (win != jw.win)
        return;
    for (TwinWindow* w : {jw.kalto, jw.colours, jw.win})
        if (w)
            twin_close_window(w);
    if (!running())
        return;
    // Opens the compact window again or makes it on first use. If that fails the job window
    // returns, so that a running animation is not left without a window.
    if (jw.progress ? !twin_open_window(jw.progress) : !open_progress())
        twin_open_window(jw.win);
}

// Without a compact window nothing happens, and the job window is not opened either.
void ajob_close_progress(TwinWindow* win)
{
    if (win != jw.win || !jw.progress)
        return;
    free_progress();
    ajob_show_window(win);
}

TwinWindow* ajob_progress_window(TwinWindow* win) { return win == jw.win ? jw.progress : nullptr; }

// Takes down whatever was made, in the order labels, sub-windows, window. The attached job is not
// freed.
void ajob_close_window(TwinWindow* win)
{
    // With no job window jw.win is null and a null argument would match it, hence the separate
    // test.
    if (!win || win != jw.win)
        return;
    free_progress();
    for (int l : {jw.frame_label, jw.state_label})
        if (l >= 0)
            tdraw_label_free(l);
    if (jw.kalto)
        rpar_close_window(jw.kalto);
    if (jw.colours) {
        twin_close_window(jw.colours);
        twin_dispose_window(jw.colours);
    }
    twin_close_window(win);
    twin_dispose_window(win);
    if (ajob_window == win)
        ajob_window = nullptr;
    // From here on a call with the old pointer no longer matches jw.win and is ignored.
    jw = JobWindow{};
}

void ajob_enable_gadgets(TwinWindow* win, int on)
{
    if (win != jw.win)
        return;
    // Info, Kalto and Ok are left out, so that help, the sub-window and hiding the window still
    // work while an animation runs.
    for (int id : {jw.job_button, jw.job_id, jw.scene_button, jw.scene_id, jw.range_id, jw.start_id, jw.end_id,
                   jw.frames_id, jw.type_id, jw.anim_button, jw.anim_id, jw.new_id, jw.go_id, jw.save_id})
        on ? tgad_enable(id) : tgad_disable(id);
    RparWindow* r = rpar_window_data(jw.kalto);
    if (on) {
        rpar_enable_gadgets(r);
        // Comes after the general enabling so that the lock has the last word: a job that has been
        // started keeps settings[4] at 0 until "Neu" resets it.
        rpar_enable_resolution(r, jw.job ? jw.job->settings[4] : 1);
    } else {
        rpar_disable_gadgets(r);
    }
}

// Writes the label of both windows, whichever is on the screen, so that the other is up to date
// when it comes back. Null shows as an empty text.
void ajob_show_state(TwinWindow* win, const char* state)
{
    if (win != jw.win)
        return;
    tdraw_label_set_text(jw.state_label, state ? state : "");
    if (jw.progress)
        tdraw_label_set_text(jw.progress_state, state ? state : "");
}

void ajob_show_frame(TwinWindow* win, int frame)
{
    if (win != jw.win)
        return;
    char text[40];
    snprintf(text, sizeof text, "BildNr: %d", frame);
    tdraw_label_set_text(jw.frame_label, text);
    if (jw.progress)
        tdraw_label_set_text(jw.progress_frame, text);
}

void ajob_show_progress(TwinWindow* win, int frame, const char* state)
{
    ajob_show_frame(win, frame);
    ajob_show_state(win, state);
}

TwinWindow* ajob_kalto_window(TwinWindow* win) { return win == jw.win ? jw.kalto : nullptr; }
TwinWindow* ajob_colour_window(TwinWindow* win) { return win == jw.win ? jw.colours : nullptr; }

// Works from the copy go_pressed made. Objects already back in the list are skipped, so none is
// added twice.
void ajob_restore_plot_list(void)
{
    if (!shown_before_start)
        return;
    for (ListNode* n = shown_before_start; n; n = n->next) {
        // The copy may hold pointers to objects that are gone, so the value is looked up in
        // ObjectWorld before anything follows it.
        auto* g = reinterpret_cast<GEO_OBJEKT*>(n->data);
        // Objects deleted meanwhile (a scene read in its place) stay away.
        if (!list_find(n->data, ObjectWorld) || pkl_contains(app.main_pkl, g))
            continue;
        if (pkl_add_object(app.main_pkl, g))
            pkl_show_object_in_views(app.main_pkl, g);
    }
    list_free(shown_before_start);
    // Makes a second call do nothing until the next start fills the list again.
    shown_before_start = nullptr;
    dm_redraw();
}
