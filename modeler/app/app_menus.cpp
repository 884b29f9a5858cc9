// The menus of the bar window and the handlers behind their entries, and the
// information text.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/imp_mat.h"
#include "objects/import/imp_qvl2.h"
#include "objects/classes/licht.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "object_editors/obj_window.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"
#include "pictures/cmap_create.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "pictures/show/img_show.h"
#include "platform/path_map.h"
#include "platform/win_kernel.h"
#include "modeler/app/app.h"
#include "modeler/state/app_state.h"
#include "modeler/app/cfg_dialog.h"
#include "modeler/state/cfg.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/help/help.h"
#include "modeler/layout/layout.h"
#include "modeler/managers/managers.h"
#include "modeler/render/player.h"
#include "modeler/render/render_ops.h"
#include "modeler/render/rlink.h"
#include "modeler/seq/seqman.h"
#include "modeler/tools/prim_requester.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"
#include "geometry/body_functions.h"
#include "geometry/text3d.h"
#include "modeler/tools/text3d_entry.h"
#include "objects/classes/bezier.h"
#include "objects/classes/pol_generators.h"
#include "tovak/tmenu.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"
#include "object_editors/bezier_panel.h"
#include "object_editors/pol_gen_panel.h"

namespace {

// ---- Reading -------------------------------------------------------------------

// The importer's table holds the texts by code for the scene reader's codes
// too; a failure that left no code reads as a lack of memory.
void import_failed(int code)
{
    const char* text = imp_status_text(code);
    app_notice(text ? text : imp_status_text(IMP_ERR_CREATE));
}

// The importer's questions go to the user through the main window's
// requesters.
int ask_import_yes_no(void*, const char* question) { return app_ask(question); }
// The first parameter is ignored because the requester belongs to app.main_window, so no context
// has to travel with the question.
int ask_import_values(void*, const char* title, int n, const char* const* labels, int32_t* values)
{
    return treq_ask_values(app.main_window, title, n, labels, values);
}
// The functions stand in the order of the members of ImpQuestions, and neither looks at its first
// argument, so no object has to be handed along. The table is passed by address to
// imp_read_qvl2_project.
const ImpQuestions import_questions{ask_import_yes_no, ask_import_values, nullptr};

// The argument is the data value of the menu row: 0 for everything, 1 for materials, 2 for the
// camera and 3 for the lights. The content of the chosen file then decides between the scene
// reader and the importer, so the user never has to name the format.
void read_file(intptr_t what)
{
    // Asked before the requester opens, so a refusal costs the user no file choice and leaves the
    // scene untouched.
    if (!app_guard_no_animation())
        return;
    // Materials have a configured folder of their own; the other three kinds start in the scene
    // folder.
    char* dir = what == 1 ? cfg.material_pfad : cfg.szenen_pfad;
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Welche Datei lesen", full, dir, file))
        return;
    uint32_t code = 0;
    int is_scene = scn_is_scene_file(full);
    if (what == 0) {
        if (is_scene) {
            // A failed scene read still goes on to the centring below, whereas a failed import
            // returns early.
            if (!scn_read_scene(full, &code, 1))
                import_failed(static_cast<int>(code));
        } else {
            int status = 0;
            // Starts empty so that msg[0] tells afterwards whether the importer left a text of its
            // own. If it did, that text is shown first and the general one for the status follows.
            char msg[IMP_MSG_SIZE] = "";
            QVL_OBJEKT* o = imp_read_qvl2_project(full, &status, &import_questions, msg);
            if (!o) {
                if (msg[0])
                    app_notice(msg);
                import_failed(status);
                return;
            }
            // The order of the tests matters: GEO(o) is used only once the class is known, and the
            // object is shown in the views only if the main list took it.
            if (obj_is_a(o, CLS_GEO_OBJEKT) && pkl_add_object(app.main_pkl, GEO(o)))
                pkl_show_object_in_views(app.main_pkl, GEO(o));
            dm_redraw();
        }
        // The views fit the whole scene; the scene's camera keeps the aim it
        // was read with (the camera view shows what it saw when saved).
        dm_center_on(nullptr, 0);
    } else if (what == 1) {
        int status = 0;
        // Both readers return zero on failure. They report through different variables, code for
        // the scene reader and status for the importer, so the same is_scene test has to pick the
        // matching one for the message.
        if (is_scene ? !scn_read_kind_set(full, &code) : !imp_read_qvl2_materials(full, &status))
            import_failed(is_scene ? static_cast<int>(code) : status);
    } else if (is_scene) {
        // The scene reader takes a list of wanted classes; here it has one element, hence the
        // count of 1 in the call. A value of 2 selects the camera, and 3 selects the lights.
        const int kinds[1] = {what == 2 ? CLS_KAMERA : CLS_LICHT};
        if (!scn_read_kinds(full, &code, 1, kinds))
            import_failed(static_cast<int>(code));
    }
}

// ---- Writing ---------------------------------------------------------------------

ListNode* lights_of_scene()
{
    // Builds a new list whose nodes carry the same object pointers as geo_object_list. The caller
    // frees the nodes with list_free, and the lights themselves stay in the scene. Without a light
    // the result is null, which is the empty list.
    ListNode* lights = nullptr;
    for (ListNode* n = geo_object_list; n; n = n->next)
        if (obj_is_a(reinterpret_cast<QVL_OBJEKT*>(n->data), CLS_LICHT))
            list_append(&lights, n->data);
    return lights;
}

// Asks for the file and applies the extension before the question about an
// existing file, so the question names the file that is written.
bool ask_target(char* name)
{
    // The caller's name buffer must hold APP_MSG characters. Its content counts only when the
    // result is true; a cancelled requester, a failed rename or a refused overwrite all return
    // false.
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("in welches File Schreiben", full, cfg.szenen_pfad, file))
        return false;
    // Only the file's own name takes the extension: a dot in a folder name
    // ("~/.qvl3/...") must not cut the path.
    char dir[APP_MSG], base[APP_MSG], renamed[APP_MSG];
    // The folder part keeps its trailing separator, since the two halves are joined again below
    // with nothing between them.
    treq_split_path(full, dir, sizeof dir, base, sizeof base);
    // snprintf returns the length the whole text would have had, so a result of APP_MSG or more
    // means the path was cut. Such a name is refused, because a shortened path would name another
    // file.
    if (!app_change_extension(base, "q3", renamed, sizeof renamed) ||
        snprintf(name, APP_MSG, "%s%s", dir, renamed) >= APP_MSG) {
        app_notice("Nicht geklappt");
        return false;
    }
    if (file_exists(name)) {
        // The 64 extra characters hold the fixed words around the name, so even the longest name
        // fits into the question.
        char msg[APP_MSG + 64];
        snprintf(msg, sizeof msg, "Datei %s existiert, Ueberschreiben ?", name);
        if (!app_ask(msg))
            return false;
    }
    return true;
}

// Collects the objects of the chosen kind into a temporary list and hands it to the scene writer.
// The numbers match those of read_file: 0 everything, 1 materials, 2 camera, 3 lights.
// app_write_all calls it with 0 as well.
void write_file(intptr_t what)
{
    if (!app_guard_no_animation())
        return;
    char name[APP_MSG];
    if (!ask_target(name))
        return;
    // Each branch below leaves a list here that belongs to this function, whose nodes are freed at
    // the end whether or not saving worked.
    ListNode* objects = nullptr;
    switch (what) {
    case 0: objects = obj_world_oldest_first(); break;
    case 1:
        // Oldest first, as the world is written: the ambient light leads, so
        // that reading the file back gives the ambient light its colour.
        for (ListNode* n = MaterialList; n; n = n->next)
            list_push_front(&objects, n->data);
        break;
    case 2: {
        // The camera of the views comes first; app.camera stands in when the views have none, so
        // this list always gets one entry.
        QVL_OBJEKT* cam = dm_get_camera();
        list_append(&objects, reinterpret_cast<intptr_t>(cam ? cam : app.camera));
        break;
    }
    default: objects = lights_of_scene(); break;
    }
    uint32_t code = 0;
    if (!scn_save_scene(name, &code, objects)) {
        // Out of memory says so; a file that could not be written (no room
        // beside the old one, a full disk) says which one.
        char msg[APP_MSG + 64];
        snprintf(msg, sizeof msg, "Konnte Szene %s nicht abspeichern !", name);
        app_notice(code == SCN_ERR_MEMORY ? "Kein Speicher" : msg);
    }
    list_free(objects);
}

void new_scene(intptr_t)
{
    // The guard stands on the left, so the question about deleting everything is not asked at all
    // when the guard refuses.
    if (!app_guard_no_animation() || !app_ask("Wirklich alles Loeschen ?"))
        return;
    app_new_scene();
    dm_redraw();
    manager_refresh_front();
}

void information(intptr_t) { app_show_info(); }

void end_program(intptr_t)
{
    // Both conditions must hold before the window loop is told to quit; a refusal by the guard
    // skips the question.
    if (app_guard_no_animation() && app_ask("Wirklich fertig"))
        twin_quit();
}

// ---- Konfig and Kontrolle -----------------------------------------------------

void layout_entry(intptr_t command)
{
    // Changing (1) and choosing (2) need a stored layout to work on, so they stop here with a
    // notice when there is none. The other commands go through even with a count of 0.
    if ((command == 1 || command == 2) && layout_count() == 0) {
        app_notice("Keine Konfigurationen gespeichert");
        return;
    }
    layout_menu_command(static_cast<int>(command));
}
void cfg_save(intptr_t) { cfg_save_with_backup(); }
void cfg_change(intptr_t) { cfg_settings_dialog(); }
// Index 1 and 2 belong to the edit mode and the sequencer, which toggle their own windows. What
// remains, index 0 in the menu table, goes to the view module as a window of group 0; control_view
// uses group 1.
void control_window(intptr_t index)
{
    if (index == 1)
        edm_coord_window_toggle();
    else if (index == 2)
        seq_toggle_window();
    else
        dm_toggle_window(0, static_cast<int>(index));
}
void control_view(intptr_t index) { dm_toggle_window(1, static_cast<int>(index)); }
void control_tools(intptr_t index)
{
    // Translates the menu order into the manager numbers of app_open_manager. The last two are
    // swapped: the Hira row passes 1 and opens manager 2, the Material row passes 2 and opens
    // manager 1. Reordering the menu rows means changing this table too.
    static const int managers[3] = {0, 2, 1};
    app_open_manager(managers[index]);
}

// ---- Erzeugen -----------------------------------------------------------------------

// A new body or line joins the main list, becomes the edit mode's object
// and the views are centred on it.
void new_geometry(int class_id, const char* name)
{
    if (!app_guard_no_animation())
        return;
    QVL_OBJEKT* o = new_named(class_id, name);
    if (o && class_id == CLS_DREI_OBJEKT)
        drei_set_plot_mode(GEO(o), 0);
    // Until the main list has accepted the object it belongs to this function, so a failure here
    // must delete it. The inner test is needed because the same branch is also reached when
    // nothing was created.
    if (!o || !pkl_add_object(app.main_pkl, GEO(o))) {
        if (o)
            obj_delete(o);
        app_notice("Kein Speicher");
        return;
    }
    // Comes after the object has joined the main list, so the edit mode is never given an object
    // that the failure branch above would delete.
    edm_set_object(GEO(o));
    dm_center_on(GEO(o), 1);
}

void new_body(intptr_t) { new_geometry(CLS_DREI_OBJEKT, "Neu-Drei"); }
void new_line(intptr_t) { new_geometry(CLS_POL_OBJEKT, "Neu-Poly"); }
void new_polygon(intptr_t) { new_geometry(CLS_POL2D_OBJEKT, "Neu-2D-Poly"); }

void primitive(intptr_t index)
{
    // The notice appears only when the creation itself fails. A refusal by the guard ends the
    // expression early and adds no second message; the generator and bezier handlers below follow
    // the same pattern.
    if (app_guard_no_animation() && !app_create_primitive(static_cast<int>(index)))
        app_notice("Nicht geklappt");
}

void line_generator(intptr_t index)
{
    if (app_guard_no_animation() && !pol_open_line_generator(static_cast<int>(index), nullptr))
        app_notice("Nicht geklappt");
}
void polygon_generator(intptr_t)
{
    if (app_guard_no_animation() && !pol2d_open_generator(0, nullptr))
        app_notice("Nicht geklappt");
}
void bezier_panel(intptr_t index)
{
    if (app_guard_no_animation() && !bez_open_creation_panel(static_cast<int>(index), nullptr))
        app_notice("Nicht geklappt");
}
void material(intptr_t index)
{
    if (app_guard_no_animation())
        app_create_material_at(static_cast<int>(index));
}
void light(intptr_t index)
{
    if (app_guard_no_animation())
        app_create_light_at(static_cast<int>(index));
}

// ---- Bild ------------------------------------------------------------------------------

void show_picture(intptr_t)
{
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Welches RGB-Bild zeigen", full, cfg.bild_pfad, file))
        return;
    // The display mode is settled before the busy state begins, because the choice needs the user.
    int mode = 0, planes = 0;
    if (!img_show_choose_target(&mode, &planes))
        return;
    // Filled by img_show_picture on failure, and shown only after the busy state has ended.
    char msg[APP_MSG] = "";
    twin_busy_on();
    int ok = img_show_picture(full, mode, planes, msg);
    twin_busy_off();
    if (!ok)
        app_notice(msg);
}

// Two names of one file: the same text, or the same file once mapped.
bool same_picture(const char* a, const char* b)
{
    return !strcmp(a, b) || plat_map_path(a) == plat_map_path(b) || plat_same_file(a, b);
}

void convert_rgb(intptr_t)
{
    char from[APP_MSG], to[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Welches RGB-Bild wandeln", from, cfg.bild_pfad, file))
        return;
    // Clears the name chosen for the source, so that it is not handed to the second requester as
    // the target.
    file[0] = 0;
    if (!app_file_requester("Wo als speichern", to, cfg.bild_pfad, file))
        return;
    // The source is read line by line while the target is being written, so one file cannot serve
    // as both. The test has to come before anything is opened for writing.
    if (same_picture(from, to)) {
        app_notice("nicht ins gleiche Bild kopieren !");
        return;
    }
    int types[5];
    // The array size is passed along as the limit, so n is at most 5 and names can be filled in
    // step with types. The popup returns a position in that common order, which types[choice]
    // turns back into a type.
    int n = img_list_types(types, 5);
    const char* names[5];
    for (int i = 0; i < n; i++)
        names[i] = img_type_name(types[i]);
    int choice = 0;
    if (!gui_popup_choice(app.main_window, "Wie abspeichern", n, names, &choice, 0))
        return;
    int type = types[choice];
    int height = 0, width = 0, source_type = -1;
    if (!img_open_read(from, &height, &width, &source_type)) {
        app_notice(img_error_text()[0] ? img_error_text() : "Kein Speicher");
        return;
    }
    // With equal types no pixel has to be converted, so the file is copied as a whole. The reader
    // is closed first, because app_copy_file opens the source by name itself.
    if (source_type == type) {
        img_close_read();
        int code;
        if (!app_copy_file(from, to, &code))
            app_notice("Nicht geklappt");
        return;
    }
    // One buffer per colour channel, each holding a single line of width pixels. g and b may take
    // their size from r because r is declared first in the same statement.
    std::vector<uint8_t> r(static_cast<size_t>(width)), g(r.size()), b(r.size());
    // From here on the reader is open, so leaving early must close it.
    if (!img_open_write(to, height, width, type, 0)) {
        img_close_read();
        app_notice(img_error_text()[0] ? img_error_text() : "Kein Speicher");
        return;
    }
    twin_busy_on();
    treq_progress_open(app.main_window, "Uebertrage RGB-Datei");
    bool ok = true;
    // The ok flag ends the loop after the first failed line, so just one message appears. Reading
    // and writing alternate line by line, which keeps memory use at one line whatever the height.
    for (int y = 0; y < height && ok; y++) {
        if (!img_read_line(r.data(), g.data(), b.data())) {
            app_notice(img_error_text());
            ok = false;
        } else if (!img_write_line(r.data(), g.data(), b.data())) {
            app_notice(img_error_text()[0] ? img_error_text() : "Nicht geklappt");
            ok = false;
        }
        // The fraction comes from the line just handled: with 200 lines the last call passes
        // 199/200, or 0.995, and the panel is then closed.
        treq_progress_set(static_cast<float>(y) / static_cast<float>(height));
    }
    treq_progress_close();
    img_close_read();
    // img_close_write stands on the left so that it runs even after an error in the loop. The test
    // of ok behind it prevents a second notice when the loop has already reported one.
    if (!img_close_write() && ok) {
        app_notice("Nicht geklappt");
        ok = false;
    }
    // A picture that was not finished is not left behind as if it were good.
    if (!ok)
        file_remove(to);
    twin_busy_off();
}

// "FTAB-Art": one of the colour-mapped picture types; 1 with it, 0 when none
// was chosen.
int choose_cmap_type(int* type)
{
    // The limit of 8 given to the call matches both arrays. With no type available the function
    // returns 0 without opening an empty popup, and the caller stops as if the user had cancelled.
    int types[8];
    int n = img_cmap_list_types(types, 8);
    const char* names[8];
    for (int i = 0; i < n; i++)
        names[i] = img_cmap_type_name(types[i]);
    int choice = 0;
    if (n < 1 || !gui_popup_choice(app.main_window, "FTAB-Art", n, names, &choice, 0))
        return 0;
    *type = types[choice];
    return 1;
}

void convert_cmap(intptr_t)
{
    char from[APP_MSG], to[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Welches RGB-Bild wandeln", from, cfg.bild_pfad, file))
        return;
    file[0] = 0;
    if (!app_file_requester("Wo als CMAP-Bild speichern", to, cfg.bild_pfad, file))
        return;
    int type = 0;
    if (!choose_cmap_type(&type))
        return;
    // The whole palette is the quantiser's; the type caps the colour count.
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
    int colours = 0, code = 0;
    char msg[APP_MSG] = "";
    twin_busy_on();
    // The range 0 to 255 covers the three 256-entry arrays exactly, so a change to one needs the
    // other. On failure the text in msg is shown in place of the success notice.
    int ok = img_cmap_from_rgb_file(from, to, type, 0, 1, 0, &colours, 0, 255, red, green, blue, msg, &code);
    twin_busy_off();
    app_notice(ok ? "fertig" : msg);
}

// Gives app_choose_from_list the line to show for a list entry. The entry's data must be a
// TwinWindow pointer, as in the list built by window_cmap.
const char* window_title(intptr_t data) { return reinterpret_cast<TwinWindow*>(data)->title; }

void window_cmap(intptr_t)
{
    // A depth of 8 bits gives 2 to the power of 8, or 256 colours; deeper screens are turned away.
    // The null test must come first, as depth is read through the pointer.
    if (!app.screen || app.screen->depth > 8) {
        app_notice("geht nur bei 256-Farben");
        return;
    }
    // A list of its own, holding just the windows that are open, so that closed ones cannot be
    // chosen.
    ListNode* open = nullptr;
    for (ListNode* n = app.screen->windows; n; n = n->next)
        if (reinterpret_cast<TwinWindow*>(n->data)->open)
            list_append(&open, n->data);
    auto* win = reinterpret_cast<TwinWindow*>(app_choose_from_list("Welches Window", open, window_title, 0, 0));
    // Frees only the nodes; win points to the window itself and stays usable. Freeing before the
    // null test covers the cancelled choice as well.
    list_free(open);
    if (!win)
        return;
    char to[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Wo als CMAP-Bild speichern", to, cfg.bild_pfad, file))
        return;
    int type = 0;
    if (!choose_cmap_type(&type))
        return;
    char msg[APP_MSG] = "";
    app_notice(img_cmap_save_window(win, to, type, msg) ? "fertig" : msg);
}

// ---- Render ------------------------------------------------------------------------------

void render_options(intptr_t)
{
    if (app_guard_no_animation())
        render_window_toggle();
}
// Takes the same route as a command of the bar window and makes no animation check of its own
// here.
void render_scene(intptr_t) { app_bar_dispatch(4); }
void anim_job(intptr_t command)
{
    if (app_guard_no_animation())
        anim_job_command(static_cast<int>(command));
}
void anim_play(intptr_t)
{
    char full[APP_MSG], file[APP_PATH] = "";
    if (app_file_requester("Welche Animation abspielen", full, cfg.animations_pfad, file))
        player_play_file(full);
}

// ---- The menu table --------------------------------------------------------------------

struct MenuEntry {
    // The level alone gives the nesting: a row belongs to the nearest row above it with a smaller
    // level.
    int level;  // 0 title, 1 item, 2 sub-item
    const char* name;
    // Handed to the callback unchanged, which lets one handler serve several rows. It means
    // something only to that handler: 1 is the materials for read_file but the sphere for
    // primitive.
    intptr_t data;
    TmenuCallback callback;  // none for a title or an item with sub-items
};

// The order of the rows is the order on screen and also the structure, so a moved sub-item lands
// under another item. The data values are indexes or commands that the handlers interpret, for
// example 0 to 2 for material, which must agree with the arrays in app_create_material_at.
const MenuEntry menu_table[] = {
    {0, "Projekt", 0, nullptr},
    {1, "Lesen", 0, nullptr},
    {2, "Alles", 0, read_file},
    {2, "Material", 1, read_file},
    {2, "Kamera", 2, read_file},
    {2, "Licht", 3, read_file},
    {1, "Schreiben", 0, nullptr},
    {2, "Alles", 0, write_file},
    {2, "Material", 1, write_file},
    {2, "Kamera", 2, write_file},
    {2, "Licht", 3, write_file},
    {1, "Neu", 0, new_scene},
    {1, "Information", 0, information},
    {1, "Ende", 0, end_program},
    {0, "Konfig", 0, nullptr},
    {1, "Fenster", 0, nullptr},
    {2, "Neu", 0, layout_entry},
    {2, "Ändern", 1, layout_entry},
    {2, "Auswaehlen", 2, layout_entry},
    {2, "Löschen", 3, layout_entry},
    {2, "Schreiben", 4, layout_entry},
    {2, "Lesen", 5, layout_entry},
    {1, "Qvl3.cfg", 0, nullptr},
    {2, "Sichern", 0, cfg_save},
    {2, "Ändern", 0, cfg_change},
    {0, "Kontrolle", 0, nullptr},
    {1, "Fenster", 0, nullptr},
    {2, "Skala", 0, control_window},
    {2, "Koordinaten", 1, control_window},
    {2, "Sequenz", 2, control_window},
    {1, "Darstellung", 0, nullptr},
    {2, "Ansicht", 0, control_view},
    {2, "Plotfarbe", 1, control_view},
    {2, "PlotModus", 2, control_view},
    {1, "Tools", 0, nullptr},
    {2, "PKL     (shift p)", 0, control_tools},
    {2, "Hira    (shift h)", 1, control_tools},
    {2, "Material(shift m)", 2, control_tools},
    {0, "Erzeugen", 0, nullptr},
    {1, "Dreieck", 0, nullptr},
    {2, "Neu", 0, new_body},
    {2, "Quader", 0, primitive},
    {2, "Kugel", 1, primitive},
    {2, "Torus", 2, primitive},
    {2, "Tetra", 3, primitive},
    {2, "Zylinder", 4, primitive},
    {2, "Schach", 5, primitive},
    {2, "Funkt.", 6, primitive},
    {2, "Bild->Gebirge", 7, primitive},
    {2, "3D-Text", 8, primitive},
    {1, "3D-Linie", 0, nullptr},
    {2, "Neu", 0, new_line},
    {2, "Kreis", 0, line_generator},
    {2, "Spirale", 1, line_generator},
    {1, "Polygon", 0, nullptr},
    {2, "Neu", 0, new_polygon},
    {2, "Kreis", 0, polygon_generator},
    {1, "Bezier", 0, nullptr},
    {2, "flach", 0, bezier_panel},
    {1, "Material", 0, nullptr},
    {2, "Oberfläche", 0, material},
    {2, "Textur", 1, material},
    {2, "Nebel", 2, material},
    {1, "Lichtquelle", 0, nullptr},
    {2, "Punkt", 0, light},
    {2, "Spot", 1, light},
    {2, "lokal", 2, light},
    {2, "LokalSpot", 3, light},
    {0, "Bild", 0, nullptr},
    {1, "Zeige_RGB-Bild", 0, show_picture},
    {1, "RGB->RGB", 0, convert_rgb},
    {1, "RGB->CMAP", 0, convert_cmap},
    {1, "Window->CMAP", 0, window_cmap},
    {0, "Render", 0, nullptr},
    {1, "Bild", 0, nullptr},
    {2, "Renderoptions", 0, render_options},
    {2, "Renderszene", 0, render_scene},
    {1, "ANIMATION", 0, nullptr},
    {2, "Neu", 0, anim_job},
    {2, "Bearbeiten", 1, anim_job},
    {2, "Lade Anim-Job", 2, anim_job},
    {2, "Abspielen", 0, anim_play},
};

}  // namespace

// Walks menu_table once from top to bottom, remembering the latest title and item as parents for
// the rows that follow. It needs app.bar_window to exist; the result is 0 if the menu cannot be
// begun, otherwise that of tmenu_build.
int app_build_menus(void)
{
    if (!tmenu_begin(app.bar_window))
        return 0;
    // Placeholders until the first title and item are added. They are never used as parents, since
    // the table starts with a title and each title is followed by an item before any sub-item.
    int title = -1, item = -1;
    for (const MenuEntry& e : menu_table) {
        if (e.level == 0)
            title = tmenu_add_title(e.name);
        else if (e.level == 1)
            item = tmenu_add_item(title, e.name, 0, e.data, e.callback) - 1;  // the sub-items name it from 0
        else
            tmenu_add_subitem(title, item, e.name, 0, e.data, e.callback);
    }
    return tmenu_build();
}

void app_write_all(void) { write_file(0); }

// Creates the material and opens its editor window. The animation check sits in the menu handler,
// so any other caller has to make it beforehand if it is wanted.
void app_create_material_at(int index)
{
    static const int classes[3] = {CLS_OBERFL_MAT, CLS_TEXTUR_MAT, CLS_NEBEL};
    static const char* const names[3] = {"Material", "Textur", "Nebel"};
    // The index selects from two arrays of three entries, so it is checked before either is read;
    // a value outside 0 to 2 does nothing.
    if (index < 0 || index > 2)
        return;
    QVL_OBJEKT* o = new_named(classes[index], names[index]);
    if (!o) {
        app_notice("Nicht geklappt");
        return;
    }
    obj_window_open(o);
}

void app_create_light_at(int index)
{
    QVL_OBJEKT* o = new_named(CLS_LICHT, "Licht");
    // The steps run from left to right and stop at the first failure: create, set the kind, join
    // the main list. An index that licht_set_kind rejects therefore ends here too, and the light
    // is deleted before any list holds it.
    if (!o || !licht_set_kind(GEO(o), index) || !pkl_add_object(app.main_pkl, GEO(o))) {
        if (o)
            obj_delete(o);
        app_notice("Kein Speicher");
        return;
    }
    dm_redraw();
    obj_window_open(o);
}

// Returns what snprintf returns: the length of the whole text without the final zero, which may be
// size or more if the text was cut. A caller that needs the full text must compare the two.
int app_info_text(char* out, int size)
{
    int points = 0;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        // Points are counted for geometry objects other than those of class CLS_POL_OBJEKT, while
        // the object count below takes in the whole world. A body with 8 points and a line with 5
        // give 2 objects and 8 points.
        if (obj_is_a(o, CLS_GEO_OBJEKT) && !obj_is_a(o, CLS_POL_OBJEKT)) {
            int c = geo_get_point_count(GEO(o));
            // Adds only positive counts, so a zero or negative result cannot lower the sum.
            if (c > 0)
                points += c;
        }
    }
    return snprintf(out, static_cast<size_t>(size),
                    "HELP\n2\nEndlich! INFOTEXT\nWeitere-Infos STARTHELP\n&Endlich! \n"
                    "%s\n\n"
                    "Betriebssystem     : %s\n"
                    "Maschine           : %s\n"
                    "Prozessor          : %s\n"
                    "Mathe-Version      : %s\n"
                    "\nAnzahl Objekte      : %d\n"
                    "Anzahl Punkte       : %d\n"
                    "\n\n&Weitere-Infos \n",
                    "Quarvel V3.02", app.os_name, "PC", app.cpu_name, "Intel 80387", list_count(ObjectWorld), points);
}

void app_show_info(void)
{
    // The text is built afresh on each call, so the counts show the scene as it is at that moment.
    // The buffer lives only until this function returns.
    char text[1024];
    app_info_text(text, sizeof text);
    help_show_text(app.main_window, text);
}
