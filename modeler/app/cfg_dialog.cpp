// Konfig > Qvl3.cfg: saving the file with a backup, the settings dialog and
// the restart question.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/list.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/app/cfg_dialog.h"
#include "modeler/state/cfg.h"
#include "modeler/layout/layout.h"
#include "modeler/render/render_ops.h"
#include "modeler/render/rlink.h"
#include "modeler/render/rpar_win.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"

namespace {

// Changes entries of the configuration one at a time and writes the result to qvl3.cfg. The
// settings dialog offers the entries in a choice list and passes control to one change function,
// which asks for the new value and leaves cfg alone when its requester is cancelled. Font, font
// size and start layout go on to the restart question, which writes the file and ends the event
// loop; the other entries return without asking. The plain save shares the file name but can copy
// the old file elsewhere first.
std::string cfg_file_name() { return std::string(app.home) + "qvl3.cfg"; }

// Stores a text in a value buffer; too long a text is refused.
bool store_word(char* target, const char* text)
{
    // The >= keeps one character free for the terminating zero that strcpy adds. A blank anywhere
    // also refuses the text, so "Times Roman" fails while "Times" passes; target is then left
    // unchanged.
    if (strlen(text) >= CFG_WORD || strchr(text, ' ')) {
        app_notice("Nicht geklappt");
        return false;
    }
    strcpy(target, text);
    return true;
}

// The texture path list carries its strings as integers in the node data, so showing one only
// takes a cast back to the pointer.
const char* path_label(intptr_t data) { return reinterpret_cast<const char*>(data); }

void change_ratio()
{
    float r;
    if (!treq_ask_float(app.main_window, "Bildschirm-Ratio", cfg.ratio, &r))
        return;
    // The ratio is held in cfg, app and shell_settings alike; all of them have to change together
    // or the parts reading them disagree.
    cfg.ratio = cfg.ratio2 = r;
    app.display_ratio = r;
    shell_settings.display_ratio = r;
    // Pixel aspect is the display's ratio divided by the screen's width to height: a ratio of 1.5
    // on 1600 x 800 pixels gives 1.5 / 2.0 = 0.75. The casts keep the division from being cut to
    // whole numbers. Without a screen, or with height 0, the previous aspect stays, and below
    // anything not positive becomes a correction of 1.
    if (app.screen && app.screen->height > 0)
        app.pixel_aspect = r / (static_cast<float>(app.screen->width) / static_cast<float>(app.screen->height));
    // The renderer and the camera views take the new ratio at once.
    rpar_display_correction = app.pixel_aspect > 0.0f ? app.pixel_aspect : 1.0f;
    rpar_update_camera_picture();
    dm_layout_window(dm.window);
    dm_redraw();
}

void change_resolution()
{
    const char* labels[] = {"Breite", "Höhe"};
    int32_t values[2] = {0, 0};
    int w, h;
    // An empty list presets 0 x 0.
    if (cfg_get_resolution(0, &w, &h)) {
        values[0] = w;
        values[1] = h;
    }
    if (!treq_ask_values(app.main_window, "Neue Auflösung:", 2, labels, values))
        return;
    // A refused size ends here, so the render windows are created again only after the list has
    // really grown.
    if (!cfg_add_resolution(values[0], values[1])) {
        app_notice("Nicht geklappt");
        return;
    }
    render_windows_create();
}

void change_texture_paths()
{
    const char* labels[] = {"Zeigen", "Neu", "Löschen"};
    int choice = 0;
    if (!gui_popup_choice(app.main_window, "TEXTUR_PFAD", 3, labels, &choice, 0))
        return;
    // The index follows the order of labels: 0 shows, 1 adds, and the last branch deletes.
    if (choice == 0) {
        app_choose_from_list("Textur-Pfade", txm_texture_paths, path_label, 0, 0);
    } else if (choice == 1) {
        char dir[APP_MSG] = "";
        // The file requester opens on the first path already in the list, or with an empty
        // directory when there is none.
        if (txm_texture_paths)
            snprintf(dir, sizeof dir, "%s", reinterpret_cast<const char*>(txm_texture_paths->data));
        char full[APP_MSG];
        int32_t error;
        // The && adds a path only after the requester was confirmed; cancelling gives no notice.
        // What gets added is dir, the folder, and not the full file name.
        if (treq_file("Welchen Ordner als textur-Pfad", dir, sizeof dir, nullptr, 0, full, sizeof full, &error,
                      app.screen) &&
            !cfg_add_texture_path(dir))
            app_notice("Kein Speicher");
    } else {
        ListNode* chosen = app_choose_many("Textur-Pfade", txm_texture_paths, path_label, 0, 0);
        // The loop walks the separate list of chosen entries, so taking nodes out of
        // txm_texture_paths does not disturb it. Both lists carry the same string pointers, and a
        // string is freed only once its entry has left the path list.
        for (ListNode* n = chosen; n; n = n->next)
            if (list_remove(&txm_texture_paths, n->data))
                free(reinterpret_cast<void*>(n->data));
        list_free(chosen);
    }
}

void change_font()
{
    if (!app_guard_no_animation())
        return;
    const char* name = treq_ask_string(app.main_window, "Neuer Font", cfg.font);
    if (!name)
        return;
    // The name is checked into a local copy first, so a refused one leaves cfg.font as it was and
    // no restart is offered.
    char copy[CFG_WORD];
    if (!store_word(copy, name))
        return;
    app_notice("Der neue Font wird erst nach Neustart von Qvl3 sichtbar");
    strcpy(cfg.font, copy);
    cfg_restart_question();
}

void change_font_size()
{
    if (!app_guard_no_animation())
        return;
    int32_t size = cfg.sizefont;
    if (!treq_ask_int(app.main_window, "Neue Fontgröße", cfg.sizefont, &size))
        return;
    app_notice("Die neue Fontgröße wird erst nach Neustart von Qvl3 sichtbar");
    // Set before the question, because a restart writes the configuration there. If the user
    // declines, the new size still stays in cfg.
    cfg.sizefont = size;
    cfg_restart_question();
}

// The held layouts are replaced only once the new file was read.
void change_layout_file()
{
    char dir[APP_MSG];
    snprintf(dir, sizeof dir, "%s", app.home);
    char full[APP_MSG];
    int32_t error;
    if (!treq_file("Welche Konfig lesen", dir, sizeof dir, nullptr, 0, full, sizeof full, &error, app.screen))
        return;
    // The length is tested before anything is loaded, so a name too long for the configuration
    // entry leaves the held layouts as they are.
    if (strlen(full) >= CFG_WORD) {
        app_notice("Nicht geklappt");
        return;
    }
    ListNode* layouts = nullptr;
    if (!layout_load(full, &layouts)) {
        app_notice("Nicht geklappt");
        return;
    }
    // Ownership of the loaded set passes to the layout module here; this function must not free
    // it.
    layout_replace(layouts);
    strcpy(cfg.win_konfig_datei, full);
}

void change_start_layout()
{
    const char* name = layout_choose();
    if (!name)
        return;
    char copy[CFG_WORD];
    if (!store_word(copy, name))
        return;
    strcpy(cfg.start_konfig, copy);
    app_notice("Die Start-konfiguration wird erst Neustart von Qvl3 sichtbar");
    cfg_restart_question();
}

}  // namespace

// Declining the backup still saves, but cancelling the file requester or a failed copy gives up
// the whole save, so the old file is not overwritten without the backup the user asked for.
void cfg_save_with_backup(void)
{
    std::string name = cfg_file_name();
    char msg[APP_MSG];
    if (file_exists(name.c_str())) {
        snprintf(msg, sizeof msg, "Soll ich altes %s sichern ?", name.c_str());
        if (app_ask(msg)) {
            char dir[APP_MSG];
            snprintf(dir, sizeof dir, "%s", app.home);
            char file[APP_MSG] = "qvl3.cfg";
            char target[APP_MSG];
            int32_t error;
            if (!treq_file("Wo sichern ? ", dir, sizeof dir, file, sizeof file, target, sizeof target, &error,
                           app.screen))
                return;
            int code;
            if (!app_copy_file(name.c_str(), target, &code)) {
                std::string text = "Konnte " + name + " nicht nach " + target + " kopieren";
                app_notice(text.c_str());
                return;
            }
        }
    }
    // msg is reused here: on failure cfg_write leaves its text in it for the notice.
    if (!cfg_write(msg)) {
        app_notice(msg);
        return;
    }
    app_notice("Kongig-Datei qvl3.cfg gespeichert");
}

void cfg_restart_question(void)
{
    if (!app_ask("Soll ich neu Starten"))
        return;
    if (app_ask("Wollen Sie zuvor Ihre Szene abspeichern ?"))
        app_write_all();
    // The held window layouts go to their file first: nothing else survives
    // the restart.
    if (cfg.win_konfig_datei[0] && layout_count() > 0 && !layout_write_file(cfg.win_konfig_datei))
        app_notice("Nicht geklappt");
    char msg[APP_MSG];
    // A failed write cancels the restart and the program keeps running, whereas layouts that could
    // not be written only cause a notice.
    if (!cfg_write(msg)) {
        app_notice(msg);
        return;
    }
    // The flag has to be set before twin_quit, so that it is already there when the event loop
    // ends.
    app.restart = 1;
    twin_quit();
}

void cfg_settings_dialog(void)
{
    const char* entries[] = {"RATIO",    "AUFLOESUNG",      "TEXTUR_PFAD", "FONT",
                             "SIZEFONT", "WIN_KONFIG_FILE", "START_KONFIG"};
    int choice = 0;
    if (!gui_popup_choice(app.main_window, "Welchen Eintrag ändern", 7, entries, &choice, 0))
        return;
    // The case numbers are positions in entries: "FONT" is index 3 and leads to change_font. A new
    // entry needs its case here and a higher count in the call above.
    switch (choice) {
    case 0: change_ratio(); break;
    case 1: change_resolution(); break;
    case 2: change_texture_paths(); break;
    case 3: change_font(); break;
    case 4: change_font_size(); break;
    case 5: change_layout_file(); break;
    case 6: change_start_layout(); break;
    default: break;
    }
}
