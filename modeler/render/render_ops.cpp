// The menu entries of rendering and animation: the records made at start-up,
// the windows "KALTO-Param" and "Anim-Job" made on the first refresh, the
// commands of ANIMATION and the player.
#include "modeler/render/render_ops.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "animation/anim_job.h"
#include "modeler/render/animator.h"
#include "modeler/render/player.h"
#include "modeler/render/rlink.h"
#include "modeler/render/ajob_win.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/views/dm.h"
#include "modeler/render/rpar_win.h"
#include "tovak/twin_window.h"

TwinWindow* render_param_window = nullptr;

namespace {

// The first configured resolution; an empty list gets 160 x 128 first.
int first_resolution(int* w, int* h)
{
    if (cfg_resolution_count() == 0)
        cfg_add_resolution(160, 128);
    return cfg_get_resolution(0, w, h);
}

}  // namespace

int render_records_create(void)
{
    ajob_restore_colour_form();
    snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", cfg.temp_dir);
    snprintf(rlink_home, sizeof rlink_home, "%s", app.home);
    rlink_temp_usable = app.temp_usable;
    rpar_display_correction = app.pixel_aspect > 0.0f ? app.pixel_aspect : 1.0f;
    if (!rpar_single) {
        rpar_single = rpar_create();
        // The single picture starts at the first configured resolution, the
        // entry "KALTO-Param" shows first: the window shows what renders.
        int w = 0, h = 0;
        if (rpar_single && cfg_get_resolution(0, &w, &h))
            rpar_single->width = w, rpar_single->height = h;
    }
    if (rpar_single) {
        rpar_single->flags |= 16;
        rpar_update_camera_picture();
    }
    if (!ajob_current)
        ajob_current = ajob_create();
    return rpar_single && ajob_current ? 1 : 0;
}

void render_records_free(void)
{
    if (render_param_window)
        rpar_close_window(render_param_window);
    render_param_window = nullptr;
    if (ajob_window)
        ajob_close_window(ajob_window);
    rpar_free(rpar_single);
    rpar_single = nullptr;
    ajob_free(ajob_current);
    ajob_current = nullptr;
}

// Made on the main window's first refresh, and again after the resolution
// list changed.
void render_windows_create(void)
{
    bool was_open = render_param_window && render_param_window->open;
    if (render_param_window)
        rpar_close_window(render_param_window);
    render_param_window = rpar_open_window("KALTO-Param", 2);
    if (render_param_window) {
        rpar_fill_window(render_param_window, rpar_single, 1);
        if (was_open)
            twin_open_window(render_param_window);
    }
    if (app.anim_window_failed || !ajob_current)
        return;
    bool job_open = ajob_window && ajob_window->open;
    if (ajob_window)
        ajob_close_window(ajob_window);
    if (!ajob_open_window("Anim-Job")) {
        app.anim_window_failed = 1;
        app_notice("Anim-Fenster:Fenster nicht zu oeffnen");
        return;
    }
    ajob_fill_window(ajob_window, ajob_current);
    if (job_open)
        ajob_show_window(ajob_window);
}

void render_window_toggle(void)
{
    if (!render_param_window)
        return;
    if (render_param_window->open)
        twin_close_window(render_param_window);
    else
        twin_open_window(render_param_window);
}

void anim_job_command(int command)
{
    if (app.anim_window_failed || !ajob_window) {
        app_notice("Der Textfont ist zu gross fuer das Anim-Fenster");
        return;
    }
    // Opened by the user, the job window brings its colour form along; one
    // already open keeps the form as the user left it.
    if (!ajob_window->open)
        ajob_restore_colour_form();
    if (command == 0) {
        AnimJob* fresh = ajob_create();
        if (!fresh)
            return;
        ajob_hide_window(ajob_window);
        ajob_free(ajob_current);
        ajob_current = fresh;
        ajob_fill_window(ajob_window, ajob_current);
    } else if (command == 2) {
        char full[APP_MSG], file[APP_PATH] = "";
        if (!app_file_requester("Welchen Job rendern", full, cfg.szenen_pfad, file))
            return;
        std::string name = full;
        size_t dot = name.find_last_of('.'), sep = name.find_last_of("/\\:");
        if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
            name.erase(dot);
        name += ".job";
        char msg[ANIMATOR_ERR_LEN] = "";
        AnimJob* job = animator_load_job(name.c_str(), msg);
        if (!job) {
            app_notice(msg);
            return;
        }
        ajob_free(ajob_current);
        ajob_current = job;
        ajob_fill_window(ajob_window, ajob_current);
    }
    ajob_show_window(ajob_window);
}

void render_ops_install(void) { ajob_first_resolution = first_resolution; }
