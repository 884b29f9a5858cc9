// The animator: frames of an animation job rendered through kalto3, kept,
// colour-mapped and packed, with the job file rewritten after every step.
#include "modeler/render/animator.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/state/app_state.h"
#include "modeler/render/ajob_win.h"
#include "modeler/state/busy.h"
#include "modeler/render/rlink.h"
#include "animation/sequence.h"
#include "base/bfile.h"
#include "base/kalto_link.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "pictures/anim_packer.h"
#include "pictures/cmap_create.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "pictures/quantiser.h"
#include "platform/windows.h"
#include "tovak/twin_loop.h"
#include "modeler/views/dm.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_init.h"

// Turns an animation job into pictures and an animation file, frame by frame: set the sequence
// time, write the scene, let Kalto render it, map the colours, pack the result. With AJOB_RENDER,
// animator_start_render launches Kalto and returns; timer ticks then poll for each answer, store
// the frame and send the next one. Otherwise animator_start converts existing pictures in one
// loop. The job file is rewritten between steps so that a stopped run can go on. Palette, field
// phase and completion function are shared, so only one job can run at a time.
int animator_colour_step(int colour_count, int ham_kind)
{
    if (ham_kind == ANIM_HAM8)
        return 5;
    if (colour_count > 128)
        return 10;
    if (colour_count > 64 || ham_kind == ANIM_HAM6)
        return 20;
    if (colour_count > 32)
        return 30;
    return 40;
}

// The job the timer ticks work on, as they get no argument; it must not be freed while an
// animation runs.
AnimJob* animator_job = nullptr;
// 0 while the first half picture of a frame is awaited, 1 while the second is.
int animator_field_phase = 0;

namespace {

// Set by animator_start_render and used up by tell_done.
AnimatorDoneFn done_fn = nullptr;
// Tells the next render command whether it draws a first field; animator_field_tick sets it along
// with the phase.
int next_first_field = 0;
// Handed to the colour mapping as a given palette only while palette_known is 1. It is filled from
// the packer's work file or from a set of chosen pictures.
uint32_t palette_red[256], palette_green[256], palette_blue[256];
int palette_known = 0;
// The palette came from several pictures; the question was asked in this run.
int palette_from_frames = 0, cmap_asked = 0;

// Declared apart from its body because the format attribute, which lets the compiler check the
// arguments, may not follow the head of a definition.
void set_error(char* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A null buffer is allowed and drops the message. Otherwise the buffer must hold ANIMATOR_ERR_LEN
// characters; longer texts are cut.
void set_error(char* error, const char* format, ...)
{
    if (!error)
        return;
    va_list ap;
    va_start(ap, format);
    vsnprintf(error, ANIMATOR_ERR_LEN, format, ap);
    va_end(ap);
}

// The name is appended without a separator, so rlink_temp_dir has to end with one.
std::string temp(const char* name) { return std::string(rlink_temp_dir) + name; }

// The slots of settings used here: 1 marks a step in progress, 2 and 3 are the first and last
// frame, 4 leaves the resolution free, 5 holds the AJOB_ option bits.
int options(const AnimJob* job) { return job->settings[5]; }
int last_frame(const AnimJob* job) { return job->settings[3]; }

// state[0] is what animator_state_text turns into words, so it is set before the display is told.
void progress(AnimJob* job, int state)
{
    job->state[0] = state;
    animator_show_state(job);
    animator_show_frame_number(job->current_frame);
}

// The source is opened first, so a missing one leaves the target untouched. Once the save is
// begun, file_save_finish gets the verdict on every path.
int copy_file(const char* from, const char* to)
{
    FILE* in = file_open_read(from);
    if (!in)
        return 0;
    FileSave save;
    FILE* out = file_save_create(&save, to);
    if (!out) {
        file_close(in);
        return 0;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = file_read(buf, 1, sizeof buf, in)) > 0)
        if (file_write(buf, 1, n, out) != n) {
            ok = false;
            break;
        }
    file_close(in);
    if (file_close(out) != 0)
        ok = false;
    return file_save_finish(save, ok);
}

void remove_if_there(const std::string& name)
{
    if (file_exists(name.c_str()))
        file_remove(name.c_str());
}

// Takes a job name with or without its extension: "x/film" and "x/film.job" both give
// "x/film.job". A dot in a directory name is left alone, so "a.b/film" gives "a.b/film.job".
std::string job_file_name(const AnimJob* job)
{
    std::string base = job->job_name;
    size_t slash = base.find_last_of("/\\:");
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    return base + ".job";
}

void stop_timer() { ttimer_stop(); }

// The completion is told once how the animation ended.
void tell_done(int status_code, const char* message)
{
    // Cleared before the call, so that a new animation started from within the callback keeps the
    // function it has just set.
    AnimatorDoneFn done = done_fn;
    done_fn = nullptr;
    if (done)
        done(status_code, message);
}

// A failed frame: the renderer is told to end once, and the user sees the
// frame's error. 0 (the timer ends).
int fail_frame(const char* error)
{
    // Cleared here because animator_done_callback does so only for a finished animation, and the
    // windows it brings back depend on the flag.
    anim_running = 0;
    char answer[RLINK_MSG_LEN] = "";
    rlink_command(KALTO_FERTIG, answer, 10);
    tell_done(0, error);
    return 0;
}

// Whether the renderer has answered the frame: 0 not yet. An error or an
// abort ends the animation, goes to the completion and sets *ended.
int frame_answered(int* ended)
{
    int st = RLINK_OK;
    char message[RLINK_MSG_LEN] = "";
    *ended = 0;
    if (!rlink_read_answer(&st, message))
        return 0;
    if (st == RLINK_ABORT || st == RLINK_ERROR) {
        anim_running = 0;
        // Status 2 tells the completion of an abort, with a fixed text; 0 is an error and carries
        // the renderer's own message.
        tell_done(st == RLINK_ABORT ? 2 : 0, st == RLINK_ABORT ? "Kalto wurde abgebrochen" : message);
        *ended = 1;
    }
    return 1;
}

// The last frame is stored: the animation file is finished and the
// completion told. 0 (the timer ends).
int finish_animation(AnimJob* job, char* error)
{
    // On success anim_running stays set: status 3 makes animator_done_callback end the renderer
    // first and clear the flag then.
    if (!animator_finish(job, 0, error))
        return fail_frame(error);
    tell_done(3, "Animation fertig");
    return 0;
}

}  // namespace

// A ratio given in the job wins; 0 means that it is worked out. 640 by 480 with a correction of 1
// gives 1.333. A height or correction that is not positive counts as 1, which avoids a division by
// zero.
float animator_display_ratio(const AnimJob* job)
{
    if (job->display_ratio != 0.0f)
        return job->display_ratio;
    float correction = rpar_display_correction > 0.0f ? rpar_display_correction : 1.0f;
    int h = job->render.height > 0 ? job->render.height : 1;
    return static_cast<float>(job->render.width) / static_cast<float>(h) / correction;
}

// Writes the commands for one picture, one to a line, and returns the length. 0 means that the
// render values were refused or the buffer was too small.
size_t animator_frame_script(const AnimJob* job, float frame_time, int first_field, const char* scene,
                             const char* picture, char* out, size_t size)
{
    int w, h, shadows, depth, aa;
    char type[32], save[AJOB_NAME_LEN];
    if (!rpar_render_values(&job->render, &w, &h, &shadows, &depth, &aa, type, save))
        return 0;
    // For half pictures the height is halved, 480 to 240, and the picture type is fixed to
    // "KALTO", whatever the job asks for. The display ratio still comes from the full height.
    bool half = job->state[3] != 0;
    // A first field is marked before the render command.
    std::string field = first_field ? std::string(KALTO_HALB_BILD) + " 1\n" : "";
    // The arguments have to follow the placeholders line by line. The frame time is cut to a whole
    // number for the picture number, so the fields at 3.0 and 3.5 both carry 3.
    int n = snprintf(out, size,
                     "%s %f\n%s %s\n%s\n%s %s\n%s %d %d\n%s %d\n%s %d\n%s %d\n%s %s\n%s 0\n%s 1\n%s %d\n%s%s\n%s\n",
                     KALTO_DISPLAY_RATIO, static_cast<double>(animator_display_ratio(job)), KALTO_LESE_SZENE, scene,
                     KALTO_LOESCHE_SZENEN_FILE, KALTO_BILD_NAME, picture, KALTO_AUFLOESUNG, w, half ? h / 2 : h,
                     KALTO_SCHATTEN, shadows, KALTO_ANTIALIAS, aa, KALTO_RAYTRACE_TIEFE, depth, KALTO_BILD_TYP,
                     half ? "KALTO" : type, KALTO_SCHREIBE_GITTER, KALTO_BEHALTE_TEXTUREN, KALTO_BILD_NR,
                     static_cast<int>(frame_time), field.c_str(), KALTO_BERECHNE_BILD, KALTO_LOESCHE_SZENE);
    // A cut script is refused whole: the render command stands near its end and would be the first
    // to get lost.
    if (n < 0 || static_cast<size_t>(n) >= size)
        return 0;
    return static_cast<size_t>(n);
}

// Maps a frame number, possibly with a half for second fields, to the job's time range and applies
// the sequences at that time.
int animator_set_frame_time(AnimJob* job, float t, char* error, ListNode* sequences, int redraw)
{
    // Written as a negated range so that a value that is not a number is refused as well.
    if (!(t >= 0.0f && t < static_cast<float>(job->frame_count))) {
        set_error(error, "Bildnr %d ungueltig", static_cast<int>(t));
        return 0;
    }
    // One frame renders the start time.
    float step =
        job->frame_count > 1 ? (job->end_time - job->start_time) / static_cast<float>(job->frame_count - 1) : 0.0f;
    // Dividing by frame_count - 1 puts the last frame on end_time: 0 to 10 in 11 frames gives step
    // 1, so frame 10 falls on 10. The second field of that frame, 10.5, still passes the check and
    // lies half a step beyond.
    seq_state.current_time = job->start_time + step * t;
    (void)sequences;
    seq_apply_all(&seq_state);
    if (redraw) {
        dm_redraw();
        if (seq_redraw_hook)
            seq_redraw_hook();
    }
    return 1;
}

// Records how far the job has come. Steps write it with in_progress 1 before the work and with 0
// after it, so a file left with the mark shows that a step was cut off. The frame stays changed in
// memory, and callers use that to move on.
int animator_write_job(AnimJob* job, int frame, int in_progress, char* error)
{
    job->current_frame = frame;
    job->settings[1] = in_progress ? 1 : 0;
    std::string name = job_file_name(job);
    FileSave save;
    FILE* f = file_save_create(&save, name.c_str());
    if (!f) {
        job->settings[1] = 0;
        set_error(error, "%s nicht zu oeffnen", name.c_str());
        return 0;
    }
    uint32_t code = 0;
    int ok = scn_write_job(f, job, &code);
    if (file_close(f) != 0)
        ok = 0;
    // The mark is meant for the file only; in memory it is cleared on the failing paths too.
    job->settings[1] = 0;
    if (!file_save_finish(save, ok)) {
        set_error(error, "Fehler beim schreiben von %s", name.c_str());
        return 0;
    }
    return 1;
}

namespace {

// The scene of a loaded job is missing: asks whether job and scene were
// moved and lets the user point at the scene's new place.
bool find_moved_scene(AnimJob* job)
{
    char text[AJOB_NAME_LEN + 64];
    snprintf(text, sizeof text, "Datei %s nicht gefunden", job->scene_name);
    app_notice(text);
    if (!app_ask("Wurden Job- und Szenen-Datei bewegt ?"))
        return false;
    app_notice("Geben Sie an, wohin die Szenendatei bewegt wurde");
    snprintf(text, sizeof text, "Wo ist Szenen %s jetzt gespeichert", job->scene_name);
    char chosen[AJOB_NAME_LEN] = "";
    // Cancelling, an empty name and a name with no file behind it all count as not found, and the
    // job keeps its old scene name.
    if (!animator_choose_scene(text, chosen, sizeof chosen) || !chosen[0] || !file_exists(chosen))
        return false;
    snprintf(job->scene_name, sizeof job->scene_name, "%s", chosen);
    return true;
}

}  // namespace

// The caller owns the returned job. Null comes with a text in error, and a job already read is
// freed on those paths.
AnimJob* animator_load_job(const char* file, char* error)
{
    FILE* f = file_open_read(file);
    if (!f) {
        set_error(error, "%s nicht zu oeffnen", file);
        return nullptr;
    }
    uint32_t code = 0;
    AnimJob* job = scn_read_job(f, &code);
    file_close(f);
    if (!job) {
        if (code == 10)
            set_error(error, "Kein Speicher");
        else if (code == 3)
            set_error(error, "Lese-Fehler bei Job-Datei %s", file);
        else
            set_error(error, "%s ist keine Job-Datei", file);
        return nullptr;
    }
    // The name stored in the file gives way to the one it was opened under, so a job file that was
    // moved is rewritten where it lies now.
    snprintf(job->job_name, sizeof job->job_name, "%s", file);
    // Only a job that renders needs its scene; one that converts existing pictures leaves the
    // current scene in place.
    if (options(job) & AJOB_RENDER) {
        if (!file_exists(job->scene_name) && !find_moved_scene(job)) {
            set_error(error, "Szene nicht zu laden");
            ajob_free(job);
            return nullptr;
        }
        unsigned scode = 0;
        // This replaces the scene being edited, so it comes after the job has been read and its
        // scene file found.
        if (animator_replace_scene(job->scene_name, &scode) == 0) {
            if (scode == 10)
                set_error(error, "Kein Speicher");
            else
                set_error(error, "%s ist kein Quarvel3-file", job->scene_name);
            ajob_free(job);
            return nullptr;
        }
    }
    return job;
}

// Prepares one picture and sends it off without waiting; 1 means sent, not rendered. The timer
// tick picks up the answer. frame_time sets the moment, while the frame number in the job file and
// on display is job->current_frame, so the caller sets that first.
int animator_render_frame(AnimJob* job, float frame_time, int first_field, const char* picture, char* error)
{
    progress(job, ANIMATOR_SCENE);
    if (!animator_set_frame_time(job, frame_time, error, nullptr, 1))
        return 0;
    std::string scene = temp("tmp.q3");
    animator_set_status("Animator:Schreibe Zwischen-Szene");
    // A list made for the writing only; it is freed before the result is looked at, so that no
    // path leaves it behind.
    ListNode* world = obj_world_oldest_first();
    uint32_t code = 0;
    int written = scn_write_scene(scene.c_str(), &code, world);
    list_free(world);
    if (!written) {
        set_error(error, "Konnte Szene %s nicht schreiben !", scene.c_str());
        return 0;
    }
    char script[4096];
    if (!animator_frame_script(job, frame_time, first_field, scene.c_str(), picture, script, sizeof script)) {
        set_error(error, "Verbindung zu KALTO nicht herzustellen");
        return 0;
    }
    progress(job, ANIMATOR_KALTO);
    // Written before the script goes out: if the run dies during rendering, the file names this
    // frame and carries the mark.
    if (!animator_write_job(job, job->current_frame, 1, error))
        return 0;
    script[strlen(script) - 1] = '\0';  // the send ends the last line
    if (!rlink_send(script)) {
        set_error(error, "Verbindung zu KALTO nicht herzustellen");
        return 0;
    }
    return 1;
}

// A rendering job returns as soon as the first frame is sent and reports its end through done. A
// converting job is worked off completely inside this call; done is not used then, and the return
// value tells the outcome.
int animator_start(AnimJob* job, char* error, AnimatorDoneFn done)
{
    if (!job) {
        set_error(error, "Nicht geklappt");
        return 0;
    }
    animator_job = job;
    job->settings[4] = 0;  // the resolution is locked from now on
    if (options(job) & AJOB_RENDER)
        return animator_start_render(job, error, done);
    if (!rlink_temp_usable) {
        set_error(error, "Kein richtiges \"TEMP_DIR\" eingestellt");
        return 0;
    }
    animator_hide_windows();
    int ok = animator_convert_frame(job, 1, job->current_frame, error);
    // Goes on from the job's current frame, so a job stopped earlier does not begin at 0 again.
    // The first failing step ends the loop with its text in error.
    while (ok && job->current_frame < last_frame(job)) {
        int next = job->current_frame + 1;
        ok = animator_convert_frame(job, 0, next, error) && animator_write_job(job, next, 0, error);
    }
    if (ok)
        ok = animator_finish(job, 0, error);
    // Reached after success and failure alike, since the windows were hidden before the loop.
    animator_show_windows();
    animator_close_progress();
    return ok;
}

// Starts timer and renderer, greets the renderer and sends the first frame. 0 means failed, with a
// text in error, and each failing path after the timer's start stops it again.
int animator_start_render(AnimJob* job, char* error, AnimatorDoneFn done)
{
    if (!rlink_temp_usable) {
        set_error(error, "Kein richtiges \"TEMP_DIR\" eingestellt");
        return 0;
    }
    animator_job = job;
    // Done before the renderer starts, so that no answer of an earlier run can be taken for one of
    // this run.
    if (!rlink_reset_files()) {
        set_error(error, "Kommunikations-files mit Kalto nicht zu erzeugen");
        return 0;
    }
    std::string command = std::string(rlink_home) + "KALTO3.EXE " + rlink_temp_dir;
    animator_set_status("Starte Kalto");
    done_fn = done;
    animator_field_phase = 0;
    palette_known = 0;
    bool half = job->state[3] != 0;
    char timer_error[200] = "";
    // The timer may already tick during the greeting: until anim_running is set, both tick
    // functions return before they read an answer, so they cannot take the one awaited below.
    if (!ttimer_start(half ? animator_field_tick : animator_frame_tick, 1.0f, timer_error)) {
        set_error(error, "Timer nicht zu initialisieren: %s", timer_error);
        return 0;
    }
    // WinExec reports success with a value above 31.
    if (WinExec(command.c_str(), 0) < 32) {
        stop_timer();
        set_error(error, "Kalto nicht zu starten");
        if (ajob_window)
            ajob_enable_gadgets(ajob_window, 1);
        return 0;
    }
    char message[RLINK_MSG_LEN] = "";
    // 0 means no answer came, a negative value that the renderer was aborted.
    int r = rlink_command(KALTO_HUHU, message, 20);
    if (r == 0) {
        stop_timer();
        set_error(error, "Verbindung zu KALTO nicht herzustellen");
        return 0;
    }
    // The abort is told through done and counts as a start, so that the caller does not show a
    // second message. done_fn is emptied first to keep it from being told again.
    if (r < 0) {
        stop_timer();
        done_fn = nullptr;
        if (done)
            done(2, "Kalto wurde abgebrochen");
        return 1;
    }
    animator_hide_windows();
    std::string picture = temp("tmp.rgb");
    if (animator_render_frame(job, static_cast<float>(job->current_frame), half ? 1 : 0, picture.c_str(), error)) {
        // Set only once the first frame has been sent; from here on the ticks look for its answer.
        anim_running = 1;
        return 1;
    }
    // The first frame failed: the renderer ends, and the windows come back.
    char answer[RLINK_MSG_LEN] = "";
    rlink_command(KALTO_FERTIG, answer, 10);
    anim_running = 0;
    stop_timer();
    done_fn = nullptr;
    animator_show_windows();
    return 0;
}

// One timer step for full frames: store the answered frame, then send the next. 1 keeps the timer
// going, 0 ends it.
int animator_frame_tick(void)
{
    int ended = 0;
    if (!anim_running || !frame_answered(&ended))
        return 1;
    if (ended)
        return 0;
    AnimJob* job = animator_job;
    char error[ANIMATOR_ERR_LEN] = "";
    // The job file then names the next frame, so that a stopped job goes on
    // there.
    int frame = job->current_frame;
    // With last frame 24, frame 23 leads to 24, and 24 stays at 24, so the file never names a
    // frame that does not exist.
    int next = frame < last_frame(job) ? frame + 1 : frame;
    // animator_write_job also moves current_frame on to next, which animator_render_frame relies
    // on further down.
    if (!animator_store_frame(job, frame, error) || !animator_write_job(job, next, 0, error))
        return fail_frame(error);
    if (frame >= last_frame(job))
        return finish_animation(job, error);
    std::string picture = temp("tmp.rgb");
    if (!animator_render_frame(job, static_cast<float>(next), 0, picture.c_str(), error))
        return fail_frame(error);
    return 1;
}

// One timer step for half pictures; a frame needs two answers. Frame 3 is rendered at 3.0 and kept
// as tmp.hb0, then at 3.5 and kept as tmp.hb1. The two are combined into tmp.rgb, which is stored
// as frame 3 before 4.0 is sent.
int animator_field_tick(void)
{
    int ended = 0;
    if (!anim_running || !frame_answered(&ended))
        return 1;
    if (ended)
        return 0;
    AnimJob* job = animator_job;
    char error[ANIMATOR_ERR_LEN] = "";
    twin_busy_on();
    std::string rgb = temp("tmp.rgb"), hb0 = temp("tmp.hb0"), hb1 = temp("tmp.hb1");
    bool ok = true;
    if (animator_field_phase == 0) {
        animator_set_status("Speichere Halbbild1");
        ok = copy_file(rgb.c_str(), hb0.c_str());
        if (!ok)
            set_error(error, "Bild konnte nicht nach %s kopiert werden", hb0.c_str());
        animator_field_phase = 1;
        next_first_field = 0;
    } else {
        animator_set_status("Speichere Halbbild2");
        ok = copy_file(rgb.c_str(), hb1.c_str());
        remove_if_there(rgb);
        if (!ok)
            set_error(error, "Bild konnte nicht nach %s kopiert werden", hb1.c_str());
        animator_set_status("Kombiniere Halbbilder");
        if (ok)
            ok = animator_combine_fields(hb0.c_str(), hb1.c_str(), rgb.c_str(), job->render.picture_type, error);
        // Phase and field mark are switched and the half pictures removed even after a failure, so
        // no old half gets into another frame.
        animator_field_phase = 0;
        next_first_field = 1;
        remove_if_there(hb0);
        remove_if_there(hb1);
        if (ok) {
            ok = animator_store_frame(job, job->current_frame, error);
            if (ok && job->current_frame >= last_frame(job)) {
                // This way out skips the common one below, so the busy display has to be ended
                // here as well.
                twin_busy_off();
                return finish_animation(job, error);
            }
            if (ok) {
                job->current_frame++;
                ok = animator_write_job(job, job->current_frame, 0, error);
            }
        }
    }
    twin_busy_off();
    if (!ok)
        return fail_frame(error);
    // The phase already stands for the picture to come: 1 adds the half step of the second field,
    // 0 starts the next frame, whose number was raised above.
    float t = static_cast<float>(job->current_frame) + (animator_field_phase == 1 ? 0.5f : 0.0f);
    if (!animator_render_frame(job, t, next_first_field, rgb.c_str(), error))
        return fail_frame(error);
    return 1;
}

namespace {

// Keeps, converts and packs the frame in tmp.rgb; rendered says whether it
// came from the renderer (else from the true-colour pattern).
int store(AnimJob* job, int rendered, int frame, char* error)
{
    job->settings[1] = 0;
    std::string rgb = temp("tmp.rgb"), cma = temp("tmp.cma");
    // Pictures that were not rendered come from this very pattern, so there is nothing to keep.
    if (rendered && job->keep_rgb) {
        char name[AJOB_NAME_LEN + 16];
        animator_frame_name(job->rgb_pattern, frame, name, sizeof name);
        char status[AJOB_NAME_LEN + 64];
        snprintf(status, sizeof status, "Sichere RGB-Bild nach %s ", name);
        animator_set_status(status);
        if (!copy_file(rgb.c_str(), name)) {
            set_error(error, "Bild konnte nicht nach %s kopiert werden", name);
            return 0;
        }
    }
    if (options(job) & AJOB_CMAP) {
        // The animation keeps the palette of its first frame: once the
        // packer's work file is there, its colour table maps every frame.
        // Existing pictures keep a palette built from several of them.
        if (rendered || !palette_from_frames)
            palette_known = 0;
        if (options(job) & AJOB_PACK) {
            uint8_t colours[256 * 3];
            int count = 0, st = 0;
            // Fails as long as the packer has no work file, that is for the first frame; the
            // palette then stays as decided above.
            if (anim_packer_read_info(job->anim_name, colours, &count, &st)) {
                for (int i = 0; i < count && i < 256; i++) {
                    palette_red[i] = colours[3 * i];
                    palette_green[i] = colours[3 * i + 1];
                    palette_blue[i] = colours[3 * i + 2];
                }
                palette_known = 1;
            }
        }
        // An existing picture is copied to tmp.rgb, so that the mapping below finds both kinds in
        // the same place and the clean-up at the end does not touch the original.
        if (!rendered) {
            char name[AJOB_NAME_LEN + 16];
            animator_frame_name(job->rgb_pattern, frame, name, sizeof name);
            if (!copy_file(name, rgb.c_str())) {
                set_error(error, "%s konnte nicht nach %s kopiert werden", name, rgb.c_str());
                return 0;
            }
        }
        if (!animator_make_cmap_frame(job, error))
            return 0;
        if (job->keep_cmap) {
            char name[AJOB_NAME_LEN + 16];
            animator_frame_name(job->cmap_pattern, frame, name, sizeof name);
            char status[AJOB_NAME_LEN + 64];
            snprintf(status, sizeof status, "Sichere Colormap-Bild nach %s ", name);
            animator_set_status(status);
            if (!copy_file(cma.c_str(), name)) {
                set_error(error, "Bild konnte nicht nach %s kopiert werden", name);
                return 0;
            }
        }
        // Stands inside the colour-map branch because the packer takes the mapped picture;
        // AJOB_PACK without AJOB_CMAP packs nothing.
        if ((options(job) & AJOB_PACK) && !animator_pack_frame(job, cma.c_str(), frame, error))
            return 0;
    }
    remove_if_there(rgb);
    if (options(job) & AJOB_CMAP)
        remove_if_there(cma);
    return 1;
}

}  // namespace

int animator_store_frame(AnimJob* job, int frame, char* error) { return store(job, 1, frame, error); }

// Converts one existing picture. first must be 1 for the first frame of a run: it drops the
// palette of the run before and lets the palette question be asked again.
int animator_convert_frame(AnimJob* job, int first, int frame, char* error)
{
    if (first)
        palette_known = palette_from_frames = cmap_asked = 0;
    job->current_frame = frame;
    return store(job, 0, frame, error);
}

// Maps tmp.rgb to tmp.cma. The job file carries the in-progress mark for the duration and loses it
// at the end.
int animator_make_cmap_frame(AnimJob* job, char* error)
{
    progress(job, ANIMATOR_SHOW);
    if (!animator_write_job(job, job->current_frame, 1, error))
        return 0;
    // A colour count outside 1 to 256 is taken as 256, the size of the palette arrays.
    int count = job->colour_count > 0 && job->colour_count <= 256 ? job->colour_count : 256;
    int step = 0;
    // Without dithering the step stays 0. With it, 64 colours and no HAM mode give 30, 256 colours
    // give 10.
    if (job->dither)
        step = animator_colour_step(count, job->cmap_type == 7 ? ANIM_HAM8 : job->cmap_type == 6 ? ANIM_HAM6 : 0);
    // Asked only for existing pictures, since those can be looked at before the first frame is
    // mapped. cmap_asked is set before the answer, so a no also holds for the rest of the run.
    if (!(options(job) & AJOB_RENDER) && !palette_known && !cmap_asked) {
        cmap_asked = 1;
        if (app_ask("Farbtabelle aus mehreren Bildern berechnen")) {
            ListNode* chosen = animator_choose_frames("Von welchen Bildern", job->settings[2], job->settings[3]);
            if (chosen) {
                int ok = animator_cmap_from_frames(job, chosen, error);
                list_free(chosen);
                if (!ok)
                    return 0;
            }
        }
    }
    animator_set_status("Show:Berechne Colormap-Bild");
    int colours = count;
    char message[256] = "";
    int code = 0;
    std::string rgb = temp("tmp.rgb"), cma = temp("tmp.cma");
    // palette_known decides whether the given palette is used; without it the picture is mapped
    // without a set palette.
    if (!img_cmap_from_rgb_file(rgb.c_str(), cma.c_str(), job->cmap_type, step, 0, palette_known, &colours, 0,
                                count - 1, palette_red, palette_green, palette_blue, message, &code)) {
        set_error(error, "%s", message);
        return 0;
    }
    return animator_write_job(job, job->current_frame, 0, error);
}

// Feeds all lines of the chosen pictures into the quantiser and builds one palette from them. The
// data of each list entry is the frame number itself, not a pointer. An empty list is no error and
// leaves the palette unset.
int animator_cmap_from_frames(AnimJob* job, ListNode* frames, char* error)
{
    const int count = job->colour_count > 0 && job->colour_count <= 256 ? job->colour_count : 256;
    int pictures = 0;
    for (ListNode* n = frames; n; n = n->next)
        pictures++;
    if (!pictures)
        return 1;
    img_quant_reset();
    treq_progress_open(app.main_window, "Bestimme Farbtabelle");
    int done = 0;
    for (ListNode* n = frames; n; n = n->next, done++) {
        const int frame = static_cast<int>(n->data);
        char name[AJOB_NAME_LEN + 16];
        animator_frame_name(job->rgb_pattern, frame, name, sizeof name);
        int h = 0, w = 0, type = 0;
        if (!file_exists(name) || !img_open_read(name, &h, &w, &type)) {
            treq_progress_close();
            set_error(error, "Bild %d nicht da", frame);
            return 0;
        }
        std::vector<uint8_t> r, g, b;
        try {
            // At least one element, even for a width that is not positive, so that the line
            // buffers are never empty.
            r.resize(static_cast<size_t>(w > 0 ? w : 1));
            g.resize(r.size());
            b.resize(r.size());
        } catch (const std::bad_alloc&) {
            img_close_read();
            treq_progress_close();
            set_error(error, "Kein Speicher");
            return 0;
        }
        // Lines are taken until reading stops; a picture that ends early still counts with the
        // lines it gave.
        for (int y = 0; y < h && img_read_line(r.data(), g.data(), b.data()); y++)
            img_quant_add_line(w, r.data(), g.data(), b.data());
        img_close_read();
        treq_progress_set(static_cast<float>(done + 1) / static_cast<float>(pictures));
    }
    treq_progress_close();
    // A twentieth of the count, but at least 1: 256 colours give 12, 16 colours give 0 and are
    // raised to 1.
    int step = count / 20;
    if (step < 1)
        step = 1;
    int built = 0;
    char message[128] = "";
    if (!img_quant_make_palette(count, step, &built, palette_red, palette_green, palette_blue, message)) {
        set_error(error, "Konnte Farbpalette nicht berechnen");
        return 0;
    }
    // Both flags are needed: palette_from_frames keeps store from dropping the palette at the next
    // frame.
    palette_known = palette_from_frames = 1;
    return 1;
}

// Adds one mapped picture to the animation, or opens the animation with it when the packer has no
// work file yet.
int animator_pack_frame(AnimJob* job, const char* cmap_picture, int frame, char* error)
{
    (void)frame;
    progress(job, ANIMATOR_PACKER);
    if (!animator_write_job(job, job->current_frame, 1, error))
        return 0;
    char work[AJOB_NAME_LEN + 16];
    anim_packer_work_name(job->anim_name, work, sizeof work);
    // Decides between opening and appending below. Only opening passes colours, so later frames
    // must be mapped to the same palette, which store ensures by reading it back.
    bool fresh = !file_exists(work);
    int h = 0, w = 0, count = 0, type = 0;
    if (!img_cmap_open_read(cmap_picture, &h, &w, &count, &type)) {
        set_error(error, "%s nicht zu oeffnen", cmap_picture);
        return 0;
    }
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
    std::vector<uint8_t> pixels;
    bool ok = img_cmap_read_palette(red, green, blue) != 0;
    if (ok) {
        try {
            // One byte per pixel for the whole picture, as the packer takes it in one piece.
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        } catch (...) {
            img_cmap_close_read();
            set_error(error, "Kein Speicher");
            return 0;
        }
        for (int y = 0; ok && y < h; y++)
            ok = img_cmap_read_line(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w)) != 0;
    }
    // Closed before the result is checked, so a read error does not leave the picture open.
    img_cmap_close_read();
    if (!ok) {
        set_error(error, "Fehler beim lesen von %s ", cmap_picture);
        return 0;
    }
    int st = 0;
    if (fresh) {
        uint8_t colours[256 * 3];
        // Three bytes for each colour in the order red, green, blue; store unpacks them in the
        // same layout.
        for (int i = 0; i < 256; i++) {
            colours[3 * i] = static_cast<uint8_t>(red[i]);
            colours[3 * i + 1] = static_cast<uint8_t>(green[i]);
            colours[3 * i + 2] = static_cast<uint8_t>(blue[i]);
        }
        animator_set_status("Packer: Animation eroeffnen");
        if (!anim_packer_append(job->anim_name, h, w, job->anim_type, job->colour_count, 0, colours, pixels.data(),
                                &st)) {
            set_error(error, "Fehler beim eroeffnen der anim-datei");
            return 0;
        }
        return 1;
    }
    animator_set_status("Packer:Bild an Animation anhaengen");
    if (!anim_packer_add_frame(job->anim_name, pixels.data(), 0, &st)) {
        set_error(error, "Fehler beim anfuegen des Bildes an die anim-datei");
        return 0;
    }
    return 1;
}

int animator_combine_fields(const char* first, const char* second, const char* output, int type, char* error)
{
    int h = 0, w = 0, t = 0;
    if (!img_open_read(first, &h, &w, &t)) {
        set_error(error, "%s", img_error_text());
        return 0;
    }
    std::vector<uint8_t> r, g, b;
    // The first half is held in memory completely, because the reader works on one picture at a
    // time and has to be closed before the second is opened.
    size_t plane = static_cast<size_t>(w) * static_cast<size_t>(h);
    try {
        r.resize(plane), g.resize(plane), b.resize(plane);
    } catch (...) {
        img_close_read();
        set_error(error, "Kein Speicher");
        return 0;
    }
    bool ok = true;
    for (int y = 0; ok && y < h; y++) {
        size_t o = static_cast<size_t>(y) * static_cast<size_t>(w);
        ok = img_read_line(r.data() + o, g.data() + o, b.data() + o) != 0;
    }
    img_close_read();
    if (!ok) {
        set_error(error, "%s", img_error_text());
        return 0;
    }
    int h2 = 0, w2 = 0;
    if (!img_open_read(second, &h2, &w2, &t)) {
        set_error(error, "%s", img_error_text());
        return 0;
    }
    // The widths must agree. A second half with more lines is accepted and its surplus ignored;
    // one with fewer could not fill the result.
    if (w2 != w || h2 < h) {
        img_close_read();
        set_error(error, "%s", "Halbbilder passen nicht zusammen");
        return 0;
    }
    if (!img_open_write(output, 2 * h, w, type, 0)) {
        img_close_read();
        set_error(error, "%s", img_error_text());
        return 0;
    }
    std::vector<uint8_t> r2(static_cast<size_t>(w)), g2(static_cast<size_t>(w)), b2(static_cast<size_t>(w));
    for (int y = 0; ok && y < h; y++) {
        size_t o = static_cast<size_t>(y) * static_cast<size_t>(w);
        ok = img_read_line(r2.data(), g2.data(), b2.data()) &&
             img_write_line(r.data() + o, g.data() + o, b.data() + o) &&
             img_write_line(r2.data(), g2.data(), b2.data());
    }
    img_close_read();
    if (!ok)
        set_error(error, "%s", img_error_text());
    // The writer is closed in either case. Its error is reported only if nothing failed before, so
    // that the first cause is not overwritten.
    if (!img_close_write() && ok) {
        ok = false;
        set_error(error, "%s", img_error_text());
    }
    // A half-written result is removed, so that it cannot be taken for a complete picture.
    if (!ok)
        file_remove(output);
    return ok ? 1 : 0;
}

// Has the packer complete the animation file. A job without packing has nothing to finish and
// returns 1, and so does a no to the question.
int animator_finish(AnimJob* job, int ask, char* error)
{
    if (!(options(job) & AJOB_PACK))
        return 1;
    if (ask) {
        char q[AJOB_NAME_LEN + 64];
        snprintf(q, sizeof q, "Wirklich Animation %s abschliessen ", job->anim_name);
        if (!app_ask(q))
            return 1;
    }
    if (!file_exists(job->anim_name)) {
        set_error(error, "Keine Animationsdatei %s gefunden", job->anim_name);
        return 0;
    }
    progress(job, ANIMATOR_ENDING);
    int st = 0;
    if (!anim_packer_finish(job->anim_name, &st)) {
        set_error(error, "Fehler beim anfuegen des Bildes an die anim-datei");
        return 0;
    }
    progress(job, ANIMATOR_DONE);
    // A file under the bare base name goes; the job file stays.
    if (job_file_name(job) != job->job_name)
        remove_if_there(job->job_name);
    return 1;
}

// Status 3 means finished, 2 aborted, 0 failed. Only after 3 is the renderer told to end here, as
// fail_frame has already done so itself. The flag is cleared before the windows come back, because
// they lock their gadgets by it.
void animator_done_callback(int status_code, const char* message)
{
    if (status_code == 3) {
        char answer[RLINK_MSG_LEN] = "";
        if (rlink_command(KALTO_FERTIG, answer, 10) != 1)
            app_notice("Kalto konnte nicht beendet werden");
        anim_running = 0;
    }
    app_notice(message);
    animator_close_progress();
    animator_show_windows();
}

const char* animator_state_text(const AnimJob* job)
{
    static const char* const words[] = {"ruht", "animator", "Kalto", "Show", "Packer"};
    // Goes before the state. animator_write_job clears the mark in memory, so it shows up for a
    // job read back from a file that was left in the middle of a step.
    if (job->settings[1])
        return "irgentwie abgebrochen ? ?";
    int s = job->state[0];
    // The words are indexed by the state number, so their order must match states 0 to 4; higher
    // states are tested one by one below.
    if (s >= 0 && s <= 4)
        return words[s];
    if (s == ANIMATOR_DONE)
        return "fertig";
    if (s == ANIMATOR_WAITING)
        return "Warten";
    if (s == ANIMATOR_ENDING)
        return "Beenden";
    if (job->state[1])
        return job->state[2] ? "Bildbearbeitung beenden" : "Bild-Programm unterbrochen";
    return "arbeitet";
}
