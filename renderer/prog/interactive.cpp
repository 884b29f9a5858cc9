// The interactive side of kalto3: the main window's menus, the showing of
// the two render windows and the render window "Render" with its controls.
#include "renderer/prog/interactive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pictures/picture.h"
#include "renderer/config.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/remote.h"
#include "renderer/prog/script.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_window.h"

RndUi rnd_ui = {};

namespace {

constexpr int RND_UI_GAP = 10;   // space between controls and to the borders
constexpr int RND_UI_ROW = 24;   // height of one row of controls
constexpr int RND_UI_TYPES = 5;  // the writable true-colour picture types

int picture_types[RND_UI_TYPES];
int picture_type_count = 0;
// Defaults of the two file requesters: the scene folder, and the folder and
// name of the picture file last set.
char scene_dir[TREQ_PATH];
char picture_dir[TREQ_PATH];
char picture_file[TREQ_PATH];

int text_width(const char* text)
{
    int w = 0, h = 0;
    tdraw_text_size_screen(text, &w, &h);
    return w;
}

// Loads the chosen scene as "KALTO_LESE_SZENE" does; a loaded scene stays
// until "Neu", so the button is disabled.
void on_scene(intptr_t)
{
    char path[TREQ_PATH] = "";
    int32_t error = 0;
    if (!treq_file("Welche Szene Rendern", scene_dir, sizeof scene_dir, nullptr, 0, path, sizeof path, &error,
                   rnd_ui.render ? rnd_ui.render->screen : nullptr))
        return;
    char message[RND_SCRIPT_MSG_SIZE];
    if (!rnd_load_scene(path, message, sizeof message)) {
        treq_message(rnd_ui.render, message);
        return;
    }
    tgad_disable(rnd_ui.scene_button);
}

void on_picture_type(intptr_t, int choice)
{
    if (choice >= 0 && choice < picture_type_count)
        rnd_settings.output_type = picture_types[choice];
}

// The picture-file field: the name to write, and the requester's defaults.
void on_picture_name(intptr_t, const char* text)
{
    rnd_picture_name = text ? text : "";
    treq_split_path(rnd_picture_name.c_str(), picture_dir, sizeof picture_dir, picture_file, sizeof picture_file);
}

void on_picture_button(intptr_t)
{
    char path[TREQ_PATH] = "";
    int32_t error = 0;
    if (!treq_file("Wo Bild speichern", picture_dir, sizeof picture_dir, picture_file, sizeof picture_file, path,
                   sizeof path, &error, rnd_ui.render ? rnd_ui.render->screen : nullptr))
        return;
    tgad_set_string(rnd_ui.picture_field, path, 1);
}

// Runs the render job with the controls locked; "Stop" stays usable, since
// the frame driver keeps the messages flowing while it renders.
void on_start(intptr_t)
{
    rnd_ui_enable_controls(0);
    rnd_ui.rendering = 1;
    char message[RND_SCRIPT_MSG_SIZE];
    if (!rnd_render_job(message, sizeof message))
        treq_message(rnd_ui.render, message);
    rnd_ui.rendering = 0;
    rnd_ui_enable_controls(1);
    treq_message(rnd_ui.render, rnd_status_text);
}

void on_stop(intptr_t)
{
    rnd_job_abort = 1;
    rnd_frame.stop_request = 1;
}

void refresh_controls(TwinWindow* window, int, int, int, int) { tgad_redraw_all(window); }

// The close box has taken the window off the screen; the window and its
// controls stay for the next time it is shown.
void keep_on_close(TwinWindow*) {}

// "Render": a row of "Szene" and "Bild-Typ", a row of "Bild-Datei" and the
// field, a row of "Start" and "Stop".
TwinWindow* make_render(TwinScreen* screen, int x, int y)
{
    picture_type_count = img_list_types(picture_types, RND_UI_TYPES);
    if (picture_type_count < 1)
        return nullptr;
    const char* names[RND_UI_TYPES];
    int widest = 0;
    for (int i = 0; i < picture_type_count; i++) {
        names[i] = img_type_name(picture_types[i]);
        widest = std::max(widest, text_width(names[i]));
    }
    int button_w = std::max({text_width("Szene"), text_width("Bild-Datei"), text_width("Start")}) + 2 * RND_UI_GAP;
    int label_w = text_width("Bild-Typ");
    int cycle_w = widest + 3 * RND_UI_GAP;
    int field_w = std::max(30 * text_width("x"), button_w + label_w + cycle_w);
    int inner_w = button_w + RND_UI_GAP + field_w;
    TwinWindow* w = twin_new_window(screen, x, y, 100, 100, "Render", keep_on_close, refresh_controls, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    int x0, y0;
    rnd_ui_origin(w, &x0, &y0);
    twin_resize_window(w, x0 + inner_w + RND_UI_GAP + twin_border(w, 3),
                       y0 + 3 * RND_UI_ROW + 3 * RND_UI_GAP + twin_border(w, 1));
    int h = RND_UI_ROW - 4;
    int x1 = x0 + button_w + RND_UI_GAP;
    rnd_ui.scene_button = tgad_button(w, x0, y0, button_w, h, "Szene", TGAD_LABEL_CENTRED, nullptr, 0, on_scene);
    rnd_ui.type_choice = tgad_cycle(w, x1 + label_w + 8 + RND_UI_GAP, y0, cycle_w, h, "Bild-Typ", TGAD_LABEL_LEFT,
                                    picture_type_count, 0, names, on_picture_type);
    y0 += RND_UI_ROW + RND_UI_GAP;
    rnd_ui.picture_button =
        tgad_button(w, x0, y0, button_w, h, "Bild-Datei", TGAD_LABEL_CENTRED, nullptr, 0, on_picture_button);
    // A string field of length n takes n - 2 characters.
    rnd_ui.picture_field = tgad_string_field(w, x1, y0, field_w, h, nullptr, TGAD_LABEL_CENTRED,
                                             RND_UI_PICTURE_FIELD + 2, 0, on_picture_name);
    y0 += RND_UI_ROW + RND_UI_GAP;
    rnd_ui.start_button = tgad_button(w, x0, y0, button_w, h, "Start", TGAD_LABEL_CENTRED, nullptr, 0, on_start);
    rnd_ui.stop_button = tgad_button(w, x1, y0, button_w, h, "Stop", TGAD_LABEL_CENTRED, nullptr, 0, on_stop);
    if (!rnd_ui.scene_button || !rnd_ui.type_choice || !rnd_ui.picture_button || !rnd_ui.picture_field ||
        !rnd_ui.start_button || !rnd_ui.stop_button) {
        twin_dispose_window(w);
        return nullptr;
    }
    for (int id : {rnd_ui.scene_button, rnd_ui.type_choice, rnd_ui.picture_button, rnd_ui.picture_field,
                   rnd_ui.start_button, rnd_ui.stop_button})
        tgad_realize(id);
    rnd_settings.output_type = picture_types[0];
    return w;
}

}  // namespace

void rnd_ui_origin(TwinWindow* window, int* x, int* y)
{
    *x = twin_border(window, 2) + RND_UI_GAP;
    *y = twin_border(window, 0) + RND_UI_GAP;
}

void rnd_ui_enable_controls(int on)
{
    for (int id : {rnd_ui.type_choice, rnd_ui.picture_button, rnd_ui.picture_field, rnd_ui.start_button,
                   rnd_ui.resolution_choice, rnd_ui.shadow_toggle, rnd_ui.depth_slider, rnd_ui.depth_field,
                   rnd_ui.antialias_choice}) {
        if (on)
            tgad_enable(id);
        else
            tgad_disable(id);
    }
}

void rnd_ui_show(TwinWindow* window)
{
    if (!window)
        return;
    if (window->open)
        twin_to_front(window);
    else
        twin_open_window(window);
}

// The menus answer during a render too (the frame driver pumps the
// messages); the scene stays until the render is over.
void rnd_ui_menu_new(intptr_t)
{
    if (rnd_ui.rendering)
        return;
    rnd_scn_delete();
    rnd_scene.new_scene = 1;
    tgad_enable(rnd_ui.scene_button);
}

void rnd_ui_menu_done(intptr_t)
{
    if (!rnd_remote_flag)
        twin_quit();
}

void rnd_ui_menu_render(intptr_t) { rnd_ui_show(rnd_ui.render); }
void rnd_ui_menu_options(intptr_t) { rnd_ui_show(rnd_ui.options); }

int rnd_ui_menus(TwinWindow* main_window)
{
    if (!tmenu_begin(main_window))
        return 0;
    int project = tmenu_add_title("Projekt");
    int ok = project >= 0 && tmenu_add_item(project, "Neu", 0, 0, rnd_ui_menu_new) > 0 &&
             tmenu_add_item(project, "Fertig", 0, 0, rnd_ui_menu_done) > 0;
    int render = ok ? tmenu_add_title("Rechnen") : -1;
    ok = ok && render >= 0 && tmenu_add_item(render, "Render", 0, 0, rnd_ui_menu_render) > 0 &&
         tmenu_add_item(render, "Render-Optionen", 0, 0, rnd_ui_menu_options) > 0;
    return ok && tmenu_build();
}

int rnd_ui_create(TwinScreen* screen)
{
    rnd_ui = RndUi{};
    // "---" (or nothing) names no folder: the scene requester starts in the
    // home's scene folder, as the modeller's does.
    if (!rnd_settings.scene_dir[0] || strcmp(rnd_settings.scene_dir, "---") == 0)
        rnd_scn_default_base(scene_dir, sizeof scene_dir);
    else
        rnd_copy_text(scene_dir, sizeof scene_dir, rnd_settings.scene_dir);
    picture_dir[0] = picture_file[0] = 0;
    int x = rnd_main_window ? rnd_main_window->x : 0;
    int y = rnd_main_window ? rnd_main_window->y + rnd_main_window->h + RND_UI_GAP : 0;
    rnd_ui.render = make_render(screen, x, y);
    if (rnd_ui.render)
        rnd_ui.options = rnd_ui_make_options(screen, x + rnd_ui.render->w + RND_UI_GAP, y);
    if (!rnd_ui.options) {
        rnd_ui_free();
        return 0;
    }
    return 1;
}

void rnd_ui_free()
{
    if (rnd_ui.render)
        twin_dispose_window(rnd_ui.render);
    if (rnd_ui.options)
        twin_dispose_window(rnd_ui.options);
    rnd_ui = RndUi{};
}
