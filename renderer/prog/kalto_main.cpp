// The kalto3 program shell: start-up, main window and status line, the
// render job, the loops and the shutdown.
#include "renderer/prog/kalto.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/presenter.h"
#include "platform/windows.h"
#include "renderer/scene/camera.h"
#include "renderer/config.h"
#include "renderer/output/flare.h"
#include "renderer/output/frame_driver.h"
#include "renderer/walk/grid.h"
#include "renderer/pool.h"
#include "renderer/output/post.h"
#include "renderer/walk/prepass.h"
#include "renderer/prog/interactive.h"
#include "renderer/prog/remote.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/twin_window.h"

int rnd_job_abort = 0;
TwinWindow* rnd_main_window = nullptr;
int rnd_status_label = -1;
char rnd_temp_prefix[1024] = "";

void rnd_format_elapsed(const char* prefix, char* buffer, size_t size, long seconds)
{
    if (seconds < 0)
        seconds = 0;
    int16_t hours = static_cast<int16_t>(seconds / 3600);
    int16_t minutes = static_cast<int16_t>((seconds % 3600) / 60);
    int16_t rest = static_cast<int16_t>(seconds % 60);
    snprintf(buffer, size, "%s %d Stunden, %d Minuten, %d Sekunden", prefix, hours, minutes, rest);
}

int rnd_startup_settings()
{
    if (!rnd_settings_home())
        return 0;
    if (!rnd_fml_set_defaults() || !rnd_recpool_create()) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    rnd_flare_formula_hook = rnd_fml_from_config;
    rnd_scn_delete();
    rnd_scene.camera_needed = 1;
    rnd_scene.new_scene = 1;
    rnd_grid_release();
    rnd_set_antialias_mode(0);
    rnd_settings.write_grid = 1;
    rnd_settings.shadows_on = 0;  // shadows start off, as the "Schatten" toggle does
    return 1;
}

void rnd_shutdown_release()
{
    rnd_flare_release();
    rnd_fml_free_all();
    rnd_settings.keep_textures = 0;
    rnd_scn_delete_all();
    rnd_frame_scene_free();
}

int rnd_render_job(char* message, size_t size)
{
    long long start = plat_time_seconds();
    rnd_job_abort = 0;
    rnd_frame.stop_request = 0;
    // After a signal the job stops at once and touches no picture.
    rnd_remote_signalled();
    rnd_scn_root_list_build();
    rnd_prepass_free();
    if (rnd_scene.camera_needed || rnd_scene.light_count == 0) {
        if (!rnd_cam_setup(rnd_scene.camera_needed)) {
            snprintf(message, size, "%s", rnd_main_error[0] ? rnd_main_error : "kein Speicher");
            rnd_scn_root_list_free();
            return 0;
        }
    }
    snprintf(message, size, "%s", "ok");
    int ok =
        rnd_render_frame(rnd_scene_name.c_str(), rnd_settings.width, rnd_settings.height, rnd_picture_name.c_str());
    if (!ok)
        snprintf(message, size, "%s", rnd_main_error);
    rnd_scn_root_list_free();
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        if (rnd_scene.prims[i])
            rnd_scene.prims[i]->mark = 0;
    // Flares and depth-of-field blur over the written picture; after a
    // failure or a stop only the flare records go back to their pool.
    if (ok && !rnd_job_abort && !rnd_frame.stop_request)
        ok = rnd_post_pass(message, size);
    else
        rnd_flare_release();
    char status[RND_STATUS_SIZE];
    rnd_format_elapsed("Rechenzeit: ", status, sizeof status, static_cast<long>(plat_time_seconds() - start));
    rnd_status(status);
    return ok;
}

namespace {

// The status line: a text label 10 pixels right of the left border and 10
// pixels above the bottom border; it erases its old text itself, by drawing
// that text again in the background colour.
//
// The line progress comes for every line, faster than anyone reads it: it
// is drawn at most every STATUS_DRAW_PERIOD, while the label always holds
// the latest text. status_drawn is the text on screen, the one to erase.
constexpr auto STATUS_DRAW_PERIOD = std::chrono::milliseconds(100);
std::chrono::steady_clock::time_point status_last_draw{};
char status_drawn[RND_STATUS_SIZE] = "";

void refresh_main(TwinWindow*, int, int, int, int)
{
    if (rnd_status_label < 0)
        return;
    tdraw_label_set_text(rnd_status_label, nullptr);
    snprintf(status_drawn, sizeof status_drawn, "%s", tdraw_labels[rnd_status_label]->text);
}

// Without a display nobody sees the status line: its texts go to standard
// error as the notices do. The line progress ("Zeile : ...") is shown at
// most a few times a second; on a terminal it is one line that updates,
// elsewhere every text is a line of its own.
constexpr auto STATUS_PROGRESS_PERIOD = std::chrono::milliseconds(250);
std::chrono::steady_clock::time_point status_last_progress{};
bool status_line_open = false;  // a progress line on the terminal awaits its end

void status_to_console(const char* text)
{
    const bool progress = strncmp(text, "Zeile", 5) == 0;
    const auto now = std::chrono::steady_clock::now();
    if (progress) {
        if (status_last_progress != std::chrono::steady_clock::time_point{} &&
            now - status_last_progress < STATUS_PROGRESS_PERIOD)
            return;
        status_last_progress = now;
    }
    if (isatty(fileno(stderr))) {
        if (progress) {
            fprintf(stderr, "\r\033[Kkalto3: %s", text);
            status_line_open = true;
        } else {
            fprintf(stderr, "%skalto3: %s\n", status_line_open ? "\r\033[K" : "", text);
            status_line_open = false;
        }
    } else {
        fprintf(stderr, "kalto3: %s\n", text);
    }
    fflush(stderr);
}

// The main window grows (never beyond its screen) so that a status text
// is shown whole, not cut at its right edge.
void fit_status_text(const char* text)
{
    TwinWindow* w = rnd_main_window;
    if (!w || !text || !*text)
        return;
    int tw = 0, th = 0;
    tdraw_text_size(w, text, &tw, &th);
    int needed = twin_border(w, 2) + 10 + tw + 10 + twin_border(w, 3);
    if (w->screen && needed > w->screen->width)
        needed = w->screen->width;
    if (needed > w->w)
        twin_resize_window(w, needed, w->h);
}

// A progress text that comes soon after the last drawn one only goes into
// the label; any other text is drawn at once.
void status_to_label(const char* text)
{
    TwinLabel* label = tdraw_labels[rnd_status_label];
    char latest[RND_STATUS_SIZE];
    if (!text) {
        snprintf(latest, sizeof latest, "%s", label->text);  // the label's own text once more
        text = latest;
    }
    const auto now = std::chrono::steady_clock::now();
    if (strncmp(text, "Zeile", 5) == 0 && status_last_draw != std::chrono::steady_clock::time_point{} &&
        now - status_last_draw < STATUS_DRAW_PERIOD) {
        snprintf(label->text, sizeof label->text, "%s", text);
        return;
    }
    status_last_draw = now;
    fit_status_text(text);
    snprintf(label->text, sizeof label->text, "%s", status_drawn);
    tdraw_label_set_text(rnd_status_label, text);
    snprintf(status_drawn, sizeof status_drawn, "%s", label->text);
}

void status_to_window(const char* text)
{
    if (rnd_status_label >= 0)
        status_to_label(text);
    if (text && *text && plat_headless())
        status_to_console(text);
}

// The renderer's own errors in a notice box over the main window.
void notice_box(const char* text) { treq_message(rnd_main_window, text); }

static_assert(RND_STATUS_SIZE == TDRAW_LABEL_TEXT, "the status text must fit the label");

void make_status_line(TwinWindow* window)
{
    status_drawn[0] = 0;
    status_last_draw = {};
    rnd_status_label = tdraw_label_new(window, tdraw_text_color(window), tdraw_background_color(window),
                                       twin_border(window, 2) + 10, window->h - twin_border(window, 1) - 10);
}

void close_main(TwinWindow*)
{
    if (rnd_remote_flag) {
        rnd_remote_close_request();
    } else {
        // A signal also stops a render that runs: the program ends.
        rnd_remote_signalled();
        twin_quit();
    }
}

// The temporary-directory prefix: the first word of the command line,
// taken whole (the argument vector keeps only 49 characters of a word).
void take_prefix(const char* first_argument)
{
    std::string word = twin_whole_argument(1, first_argument);
    if (word.size() >= sizeof rnd_temp_prefix)
        word.resize(sizeof rnd_temp_prefix - 1);
    memcpy(rnd_temp_prefix, word.c_str(), word.size() + 1);
}

// The temporary directory must be a folder the renderer can work in; one
// named without its trailing separator gets one, so the command files are
// looked for inside it. 1, or 0 with the main error text set.
int check_prefix()
{
    std::string prefix = rnd_temp_prefix;
    if (!plat_folder_usable(prefix.c_str())) {
        rnd_set_error("Temp-Verzeichnis %s nicht zu benutzen", prefix.c_str());
        return 0;
    }
    const char last = prefix.back();
    if (last != '/' && last != '\\')
        prefix += prefix.find('\\') != std::string::npos && prefix.find('/') == std::string::npos ? '\\' : '/';
    if (prefix.size() >= sizeof rnd_temp_prefix) {
        rnd_set_error("Temp-Verzeichnis %s nicht zu benutzen", prefix.c_str());
        return 0;
    }
    memcpy(rnd_temp_prefix, prefix.c_str(), prefix.size() + 1);
    return 1;
}

// One renderer per command folder: a second one would run every script a
// second time into the same picture and answer twice.
int folder_lock = -1;

int lock_prefix()
{
    folder_lock = plat_folder_lock(rnd_temp_prefix);
    if (folder_lock < 0) {
        rnd_set_error("Temp-Verzeichnis %s wird schon von einem anderen kalto3 bedient", rnd_temp_prefix);
        return 0;
    }
    return 1;
}

// A start that fails before any window: the program entry shows the text
// (on standard error when there is no display); on a display it also goes
// to standard error, for whoever started the program from a shell.
// The main window's size under remote control.
constexpr int REMOTE_WIDTH = 400, REMOTE_HEIGHT = 50;

int fail_early()
{
    // The entry keeps 199 characters of the text: one naming a long folder
    // also goes to standard error whole.
    if (!plat_headless() || strlen(rnd_main_error) >= TWIN_ERROR_TEXT_SIZE)
        fprintf(stderr, "kalto3: %s\n", rnd_main_error);
    twin_set_error_text(rnd_main_error);
    return 0;
}

}  // namespace

int rnd_main(int argc, char** argv)
{
    rnd_settings.remote_mode = 0;
    rnd_remote_flag = 0;
    rnd_main_error[0] = 0;
    rnd_temp_prefix[0] = 0;
    if (argc > 1) {
        take_prefix(argv[1]);
        rnd_settings.remote_mode = 1;
        if (!check_prefix() || !lock_prefix())
            return fail_early();
        // Under remote control the one window is the status line: the
        // desktop is no larger, so the program that drives the renderer
        // stays in sight beside it.
        plat_set_desktop_size(REMOTE_WIDTH, REMOTE_HEIGHT);
    }
    ProgramDescriptor* descriptor = twin_descriptor ? twin_descriptor : &twin_program;
    int started = twin_init(descriptor);
    if (!started || !treq_init()) {
        if (started)
            twin_exit();
        rnd_set_error("%s", "Fenster-Bibliothek nicht zu starten");
        twin_set_error_text(rnd_main_error);
        return 0;
    }
    if (!rnd_script_table_build()) {
        treq_exit();
        twin_exit();
        rnd_set_error("%s", "kein Speicher");
        twin_set_error_text(rnd_main_error);
        return 0;
    }
    int ok = 0;
    TwinScreen* screen = twin_open_screen(100, 100);
    if (screen)
        rnd_main_window =
            twin_new_window(screen, 0, 0, screen->width, screen->height, "KALTO 3.0", close_main, refresh_main,
                            rnd_settings.remote_mode ? TWIN_MOVABLE : TWIN_MOVABLE | TWIN_MENU_BAR);
    if (rnd_main_window) {
        if (rnd_settings.remote_mode)
            twin_resize_window(rnd_main_window, REMOTE_WIDTH, REMOTE_HEIGHT);
        else
            twin_resize_window(rnd_main_window, 300, 200);
        make_status_line(rnd_main_window);
        rnd_hooks.status_hook = status_to_window;
        rnd_hooks.event_hook = rnd_remote_pump;
        rnd_hooks.notice_hook = notice_box;
        ok = rnd_settings.remote_mode || rnd_ui_menus(rnd_main_window);
        if (!ok)
            rnd_set_error("%s", "kein Speicher");
        ok = ok && twin_open_window(rnd_main_window) != 0;
        ok = ok && rnd_startup_settings() && rnd_cfg_read(rnd_settings.home_dir);
        // Start-up is over: its last step ("Config-Datei Lesen..") does not
        // stay in the status line.
        if (ok)
            rnd_status("");
        // Interactively the render and options windows, opened from the menu.
        if (ok && !rnd_settings.remote_mode && !rnd_ui_create(screen)) {
            rnd_set_error("%s", "Fenster nicht zu oeffnen");
            ok = 0;
        }
        rnd_settings.ray_depth = 0;
        if (ok) {
            if (rnd_settings.remote_mode) {
                rnd_remote_flag = 1;
                rnd_remote_loop(rnd_temp_prefix);
            } else {
                twin_main_loop();
            }
        }
    } else {
        rnd_set_error("%s", "kein Speicher");
    }
    rnd_script_table_free();
    rnd_shutdown_release();
    rnd_hooks.status_hook = nullptr;
    rnd_hooks.event_hook = nullptr;
    rnd_hooks.notice_hook = nullptr;
    if (rnd_status_label >= 0)
        tdraw_label_free(rnd_status_label);
    rnd_status_label = -1;
    rnd_ui_free();
    if (rnd_main_window) {
        twin_dispose_window(rnd_main_window);
        rnd_main_window = nullptr;
    }
    if (screen)
        twin_close_screen(screen);
    treq_exit();
    twin_exit();
    plat_folder_unlock(folder_lock);
    folder_lock = -1;
    twin_set_error_text(rnd_main_error);
    return ok;
}
