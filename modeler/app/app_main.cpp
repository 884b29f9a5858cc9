// The modeler's main function: the restart loop, start-up in its steps and
// shut-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/path_sep.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/system/cmdtable.h"
#include "object_editors/editors.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "pictures/quantiser.h"
#include "platform/path_map.h"
#include "platform/presenter.h"
#include "platform/windows.h"
#include "object_editors/pol_gen_panel.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/views/dm.h"
#include "modeler/app/shell_services.h"
#include "modeler/tools/prim_requester.h"
#include "modeler/state/cfg.h"
#include "modeler/managers/managers.h"
#include "modeler/app/app_pictures.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/help/help.h"
#include "modeler/layout/layout.h"
#include "modeler/managers/icw.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/view.h"
#include "modeler/seq/seqman.h"
#include "pictures/pic_services.h"
#include "modeler/render/render_ops.h"
#include "modeler/seq/seq_ops.h"
#include "modeler/app/shell_services.h"
#include "geometry/body_functions.h"
#include "modeler/tools/body_window.h"
#include "modeler/tools/gen_tools.h"
#include "modeler/tools/text3d_entry.h"
#include "modeler/edit/pol_bar_tools.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/tsys.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

// Which library parts app_init started, so that a failure undoes them.
struct Started {
    bool twin, treq, bars, tree, dnd;
};
Started started;

void reset_object_model(void);

// Everything that lives in the library's pools goes before the pools do.
int init_fail(const char* text)
{
    twin_set_error_text(text);
    cfg_free();
    reset_object_model();
    if (started.dnd)
        dnd_exit();
    if (started.tree)
        tree_pool_free();
    if (started.bars)
        gui_defer_clear();
    if (started.treq)
        treq_exit();
    if (started.twin)
        twin_exit();
    started = Started{};
    return 0;
}

// ---- Main window handlers --------------------------------------------------

// A close request by signal ends the program as "Ende" answered yes would:
// headless nobody can answer the question.
void main_close(TwinWindow* win)
{
    if (plat_close_by_signal()) {
        twin_quit();
        return;
    }
    if (app_guard_not_busy() && app_ask("Wirklich fertig")) {
        twin_quit();
        return;
    }
    twin_open_window(win);
}

void compute_clip(TwinWindow* win)
{
    app.clip_left = twin_border(win, 2);
    app.clip_right = win->w - twin_border(win, 3);
    app.clip_top = twin_border(win, 0);
    app.clip_bottom = win->h - twin_border(win, 1);
    app.last_w = win->w;
    app.last_h = win->h;
}

void main_refresh(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    int colour = tdraw_get_color(win), style = tdraw_get_line_style(win), mode = tdraw_get_mode(win);
    tdraw_mode_normal(win);
    if (win->w != app.last_w || win->h != app.last_h) {
        int inner_w = win->w - twin_border(win, 2) - twin_border(win, 3);
        int inner_h = win->h - twin_border(win, 0) - twin_border(win, 1);
        if (inner_w >= 51 && inner_h >= 31)
            compute_clip(win);
    }
    if (!app.layout_in_progress) {
        tgad_redraw_all(win);
        if (app.refresh_stack)
            reinterpret_cast<AppRefreshFn>(app.refresh_stack->data)(win, x0, y0, x1, y1);
    }
    app.layout_in_progress = 0;
    tdraw_set_color(win, colour);
    tdraw_set_line_style(win, style);
    tdraw_set_mode(win, mode);
    // The render-parameter and animation-job windows are made on the first
    // refresh.
    if (!app.windows_created) {
        app.windows_created = 1;
        render_windows_create();
    }
}

int main_key(TwinWindow*, int) { return 1; }

// The drag-drop window re-lays out the manager it shows, and closing it
// closes that manager (a close asked for by a signal ends the program).
void dragdrop_refresh(TwinWindow* win, int x0, int y0, int x1, int y1) { icw_refresh_window(win, x0, y0, x1, y1); }

void dragdrop_close(TwinWindow* win)
{
    if (plat_close_by_signal()) {
        twin_quit();
        return;
    }
    icw_close_all_of_window(win);
}

// ---- Start-up steps ------------------------------------------------------

// Copies a value of at most 199 characters; 0 when it does not fit.
bool copy_path(char* target, const char* value)
{
    size_t n = strlen(value);
    if (n >= APP_PATH)
        return false;
    memcpy(target, value, n + 1);
    return true;
}

bool ends_in_separator(const char* dir)
{
    size_t n = strlen(dir);
    return n > 0 && (dir[n - 1] == '\\' || dir[n - 1] == '/');
}

// Appends the separator; 0 when there is no room for it.
bool add_separator(char* dir)
{
    if (ends_in_separator(dir))
        return true;
    size_t n = strlen(dir);
    if (n + 1 >= APP_PATH)
        return false;
    dir[n] = file_separator_for(dir);
    dir[n + 1] = 0;
    return true;
}

// Step 5: the home directory and the files it must hold.
int check_paths(void)
{
    char msg[APP_MSG];
    const char* env = getenv("QVL3");
    bool fits;
    if (!env) {
        app.home_from_cwd = 1;
        fits = tsys_current_dir(APP_PATH, app.home) != 0;
        // The current folder comes with a "\" at its end; a host path goes
        // on with "/".
        size_t n = fits ? strlen(app.home) : 0;
        if (n > 1 && app.home[n - 1] == '\\') {
            app.home[n - 1] = 0;
            app.home[n - 1] = file_separator_for(app.home);
        }
    } else {
        fits = copy_path(app.home, env);
    }
    if (fits)
        fits = add_separator(app.home);
    // A home that is no folder, or one without its configuration while the
    // renderer or the help index is missing too, is no Quarvel home. In a
    // home the renderer started is the kalto3 beside the modeler: a missing
    // one is named.
    DWORD home_kind = fits ? GetFileAttributesA(app.home) : INVALID_FILE_ATTRIBUTES;
    bool folder = home_kind != INVALID_FILE_ATTRIBUTES && (home_kind & FILE_ATTRIBUTE_DIRECTORY);
    std::string kalto = std::string(app.home) + "kalto3.exe";
    bool renderer = fits && plat_program_exists(kalto.c_str());
    bool has_config = fits && file_exists((std::string(app.home) + "qvl3.cfg").c_str());
    bool help_index =
        fits && file_exists((std::string(app.home) + "hilfe" + file_separator_for(app.home) + "help_ind.txt").c_str());
    if (!folder || (!has_config && (!renderer || !help_index))) {
        const char* shown = fits ? app.home : (env ? env : "");
        if (app.home_from_cwd)
            snprintf(msg, sizeof msg, "Das aktuelle Verzeichnis %s ist nicht das Quarvel-Verzeichnis", shown);
        else
            snprintf(msg, sizeof msg, "Die Umgebungsvariable qvl3 ist nicht richtig gesetzt : %s", shown);
        return init_fail(msg);
    }
    if (!renderer) {
        std::string dir = plat_program_dir();
        if (!dir.empty() && dir.back() == '/')
            dir.pop_back();
        snprintf(msg, sizeof msg, "Renderer nicht zu finden: %s/kalto3", dir.c_str());
        return init_fail(msg);
    }
    std::string help_dir = std::string(app.home) + "hilfe" + file_separator_for(app.home);
    std::string index = help_dir + "help_ind.txt";
    if (!file_exists(index.c_str())) {
        snprintf(msg, sizeof msg, "Ordner für hilfe-system \"%s\" nicht richtig oder Datei %s fehlt", help_dir.c_str(),
                 index.c_str());
        return init_fail(msg);
    }
    std::string config = std::string(app.home) + "qvl3.cfg";
    if (!file_exists(config.c_str())) {
        snprintf(msg, sizeof msg, "Konfigurationsdatei nicht zu finden: %s", config.c_str());
        return init_fail(msg);
    }
    return 1;
}

// Fills the object model's table of the shell and the settings it reads.
void install_shell_hooks(void)
{
    shell_services_install();
    app_install_picture_services();
    shell_settings.main_window = app.main_window;
    shell_settings.screen = app.screen;
    shell_settings.display_ratio = app.display_ratio;
}

void reset_object_model(void)
{
    obj_classes_reset();
    shell_services_reset();
    tovak_services_reset();
    tool_services_reset();
    anim_services_reset();
    pic_services_reset();
    pkl_reset();
    toolreg_reset();
    delhook_reset();
}

// Whatever is left in the world once the loop gave up (secret objects, the
// texture objects of deleted cameras) goes before the classes are reset.
void delete_rest(void)
{
    for (int guard = 0; ObjectWorld && guard < 100000; guard++) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
        if (!obj_delete(o))
            list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
    }
    mat_ambient_light = nullptr;
}

// ---- The steps of app_init ---------------------------------------------------
//
// Each step that fails undoes what the steps before it started and gives 0,
// with the text the entry shows.

void init_state(void)
{
    // 1. Nothing held yet.
    app.dragdrop_window = nullptr;
    app.tool_windows = nullptr;
    app.aux_object = nullptr;
    started = Started{};

    // 2. Temporary directory (with its separator) and home.
    const char* temp = nullptr;
    for (const char* var : {"tmp", "temp", "TMP", "TEMP"})
        if (!temp && getenv(var))
            temp = getenv(var);
    if (!temp || !copy_path(app.temp_dir, temp))
        strcpy(app.temp_dir, "c:");
    if (!add_separator(app.temp_dir))
        strcpy(app.temp_dir, "c:\\");
    app.home[0] = 0;

    // 3. Globals and the random table.
    app.home_from_cwd = 0;
    app.cancels = 0;
    app.anim_window_failed = 0;
    app.windows_created = 0;
    app.layout_in_progress = 0;
    for (int32_t& r : app.random)
        r = rand();
}

int init_window_library(void)
{
    // 4. The window library and its requesters.
    if (!twin_init(&twin_program))
        return init_fail("Initialisierungs Fehler #1");
    started.twin = true;
    // SIGINT and SIGTERM end the modeler as "Ende" answered yes would, with
    // whatever windows are open.
    twin_signal_quits = 1;
    if (!treq_init())
        return init_fail("Initialisierungs Fehler #2");
    started.treq = true;
    return 1;
}

int init_home(void)
{
    // 5. Paths; 6. the configuration.
    if (!check_paths())
        return 0;
    cfg_read();

    // 7. Write test of the temporary directory.
    app.temp_usable = 0;
    std::string test = std::string(cfg.temp_dir) + "test";
    if (FILE* f = file_create(test.c_str())) {
        file_close(f);
        file_remove(test.c_str());
        app.temp_usable = 1;
    }
    return 1;
}

int init_pools(void)
{
    // 8. Image bars (they need no set-up; the deferred calls they queue go at
    // shut-down), tree pool, drag-and-drop.
    started.bars = true;
    if (!tree_pool_init())
        return init_fail("Initialisierungs Fehler #3");
    started.tree = true;
    dnd_init();
    started.dnd = true;
    return 1;
}

int init_classes(void)
{
    // 9. The object classes with their editors and the body tools.
    reset_object_model();
    if (!obj_register_classes() || !seq_ops_install() || !obj_editors_register())
        return init_fail("Initialisierungs Fehler #3");
    render_ops_install();
    body_tools_install();
    return 1;
}

int init_screen(void)
{
    // 10. The screen.
    int sw = cfg.display_given ? cfg.display_width : 100, sh = cfg.display_given ? cfg.display_height : 100;
    app.screen = twin_open_screen(sw, sh);
    if (!app.screen)
        return init_fail("Initialisierungs Fehler #5");
    if (app.screen->depth < 8) {
        twin_close_screen(app.screen);
        app.screen = nullptr;
        return init_fail("Benoetige Bildschirm mit mindestens 256 Farben");
    }

    // 11. Aspect, quantiser, font.
    app.display_ratio = cfg.ratio;
    app.pixel_aspect = cfg.ratio / (static_cast<float>(app.screen->width) / static_cast<float>(app.screen->height));
    img_quant_init();
    app.font_size = cfg.sizefont;
    if (app.font_size == -1) {
        int a = app.screen->width * 8 / 640, b = app.screen->height * 8 / 400;
        app.font_size = a > b ? a : b;
        cfg.sizefont = app.font_size;
    }
    tdraw_set_font(cfg.font, app.font_size);
    return 1;
}

int init_main_window(void)
{
    // 12. The main window over the whole screen.
    app.main_window = twin_new_window(app.screen, 0, 0, app.screen->width, app.screen->height, "QVL3.0", main_close,
                                      main_refresh, 67);
    if (!app.main_window) {
        app_shutdown();
        twin_set_error_text("Initialisierungs Fehler #5");
        return 0;
    }
    twin_add_key_handler(app.main_window, main_key);

    // 13. Colours.
    set_colours();
    install_shell_hooks();
    return 1;
}

void init_help_and_managers(void)
{
    // 14. Help.
    std::string help_dir = std::string(app.home) + "hilfe" + file_separator_for(app.home);
    if (!help_init((help_dir + "help_ind.txt").c_str()))
        app_notice("Hilfe-System nicht zu initialisieren");
    help_add_directory(help_dir.c_str());

    // 15. Manager engine and the drag-and-drop window.
    managers_engine_init();
    if (cfg.dragdrop_window) {
        app.dragdrop_window = twin_new_window(app.screen, 0, 0, app.screen->width, app.screen->height, "Dragdrop-Tools",
                                              dragdrop_close, dragdrop_refresh, 67);
        if (app.dragdrop_window)
            twin_add_key_forward(app.dragdrop_window, app.main_window);
    }
}

int init_panels_and_bar(void)
{
    // 16. Panels and managers; 17. view registry; the views' hooks.
    if (!app_create_panels() ||
        !managers_create(app.dragdrop_window ? app.dragdrop_window : app.main_window, app.main_window)) {
        app_shutdown();
        twin_set_error_text("Initialisierungs Fehler #5");
        return 0;
    }
    view_init();

    // 18. Hotkeys and the bar; the main window goes below the bar.
    app_register_hotkeys();
    if (!app_create_bar()) {
        app_shutdown();
        twin_set_error_text("Initialisierungs Fehler #5");
        return 0;
    }
    TwinWindow* bar = app.bar_window;
    twin_resize_window(app.main_window, app.main_window->w, app.main_window->h - bar->h);
    twin_move_window(app.main_window, app.main_window->x, bar->y + bar->h);

    // 19. Clip and status edge.
    twin_update_inner(app.main_window);
    compute_clip(app.main_window);
    app.status_edge = app.clip_bottom;
    return 1;
}

void init_menus_and_records(void)
{
    // 20. Menus and the object command table.
    app_build_menus();
    cmd_register_commands();

    // 21. Window layouts.
    if (cfg.win_konfig_datei[0]) {
        ListNode* layouts = nullptr;
        if (layout_load(cfg.win_konfig_datei, &layouts))
            layout_replace(layouts);
    }

    // 22. Render-parameter and job records.
    render_records_create();
}

void init_warnings(void)
{
    // 23, 24. Warnings and the system names.
    if (!app.temp_usable)
        app_notice("In der Konfig-Datei ist ein falsches \"TEMP_DIR\" eingestellt.");
    snprintf(app.os_name, sizeof app.os_name, "%s", tsys_os_name());
    snprintf(app.cpu_name, sizeof app.cpu_name, "%s", tsys_processor_name());
    if (app.home_from_cwd) {
        app_notice("Umgebungsvariable QVL3 ist nicht gesetzt.");
        char msg[APP_MSG];
        snprintf(msg, sizeof msg, "Ich benutze erstmal das aktuelle Verzeichnis : %s", app.home);
        app_notice(msg);
    }
}

}  // namespace

int app_init(void)
{
    init_state();
    if (!init_window_library() || !init_home() || !init_pools() || !init_classes() || !init_screen() ||
        !init_main_window())
        return 0;
    init_help_and_managers();
    if (!init_panels_and_bar())
        return 0;
    init_menus_and_records();
    init_warnings();
    return 1;
}

int app_main(int, char**)
{
    strcpy(app.os_name, "MicroSoft Win32s");
    strcpy(app.cpu_name, "Intel 80386");
    app.restart = 1;
    while (app.restart) {
        app.restart = 0;
        app.dm_set_up = 0;
        if (!app_init())
            return 0;
        if (!create_default_objects()) {
            app_shutdown();
            return 0;
        }
        twin_push_poll_hook(app_pending_input);
        app.main_pkl = pkl_new();
        if (app.main_pkl) {
            pkl_main_id = app.main_pkl;
            seq_create_window();
            icw_equalise_tools();
            twin_open_window(app.main_window);
            compute_clip(app.main_window);
            tdraw_set_clip(app.main_window, app.clip_left, app.clip_top, app.clip_right, app.clip_bottom);
            body_window_open();
            twin_open_window(app.bar_window);
            if (dm_init(app.main_window, app.camera, app.main_pkl))
                app.dm_set_up = 1;
            edm_init();
            edm_register_tool_sets();
            pol_register_tools();
            gen_register_move_hook();
            tdraw_set_color(app.main_window, tdraw_text_color(app.main_window));
            dm_redraw();
            layout_apply_start(cfg.start_konfig);
            app_show_info();
            twin_main_loop();
            if (app.dm_set_up)
                dm_close();
            pkl_free(app.main_pkl);
            app.main_pkl = 0;
            pkl_main_id = 0;
        }
        twin_pop_poll_hook();
        delete_all_objects();
        app_shutdown();
    }
    return 1;
}

void app_shutdown(void)
{
    help_exit();
    render_records_free();
    delete_rest();
    pkl_free_all();
    layout_free_all();
    list_free(app.tool_windows);
    app.tool_windows = nullptr;
    seq_close_window();
    tman_exit();
    view_free_all();
    managers_engine_exit();
    managers_free();
    if (started.dnd)
        dnd_exit();
    edm_exit();
    prim_reset();  // the creation panels go with the screen
    pol_generators_reset();
    app_free_panels();
    body_window_close();
    if (app.bar_window)
        twin_dispose_window(app.bar_window);
    app.bar_window = nullptr;
    if (app.dragdrop_window)
        twin_dispose_window(app.dragdrop_window);
    app.dragdrop_window = nullptr;
    if (app.main_window)
        twin_dispose_window(app.main_window);
    app.main_window = nullptr;
    if (app.screen)
        twin_close_screen(app.screen);
    app.screen = nullptr;
    img_quant_exit();
    cmd_free_commands();
    obj_free_listeners();
    list_free(app.refresh_stack);
    app.refresh_stack = nullptr;
    cfg_free();
    app.camera = app.ambient = nullptr;
    reset_object_model();
    if (started.tree)
        tree_pool_free();
    if (started.bars)
        gui_defer_clear();
    if (started.treq)
        treq_exit();
    if (started.twin)
        twin_exit();
    started = Started{};
}
