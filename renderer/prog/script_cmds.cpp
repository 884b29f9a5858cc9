// The render-script commands: the table of the 20 commands and their
// handlers.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cmdtable.h"
#include "base/kalto_link.h"
#include "pictures/picture.h"
#include "platform/windows.h"
#include "renderer/scene/camera.h"
#include "renderer/config.h"
#include "renderer/output/frame_driver.h"
#include "renderer/walk/grid.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/script.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"

// These handlers turn script lines into changes of the renderer's state. rnd_script_table_build
// enters them in a command table together with their argument letters, and a line that fits is
// handed on as an array of argument pointers. Most handlers just store a value in rnd_settings,
// rnd_scene or the globals below, which a later load or render picks up, so the order of script
// lines matters. Loading a scene, reading a camera, rendering and deleting act at once. A handler
// returns 1 for success, or 0 with a message or an error code.
CommandTable* rnd_script_table = nullptr;
std::string rnd_scene_name;
std::string rnd_picture_name;
std::string rnd_camera_name;
int rnd_picture_number = 0;
int rnd_delete_scene_file = 0;
int rnd_loop_end = 0;

namespace {

// An "S" slot is the text pointer itself, while "I" and "R" slots point to the converted number.
// Nothing here checks the type, so a handler must read each slot as its letter in command_entries
// says.
const char* text_arg(void** args, int i) { return static_cast<const char*>(args[i]); }
int int_arg(void** args, int i) { return *static_cast<int*>(args[i]); }
float real_arg(void** args, int i) { return *static_cast<float*>(args[i]); }

// The text result "ok" of the commands that leave one.
void result_ok(intptr_t results)
{
    // The results arrive as an integer that holds the address of a pointer array, whose slot 0 is
    // the text buffer. With no array or an empty slot nothing is written.
    void** r = reinterpret_cast<void**>(results);
    if (r && r[0])
        snprintf(static_cast<char*>(r[0]), RND_SCRIPT_RESULT_SIZE, "%s", "ok");
}

int cmd_lese_szene(void** args, intptr_t results, int, int*, char* msg)
{
    // On failure the message is already in msg, and no "ok" is left.
    if (!rnd_load_scene(text_arg(args, 0), msg, RND_SCRIPT_MSG_SIZE))
        return 0;
    result_ok(results);
    return 1;
}

int cmd_lese_kamera(void** args, intptr_t results, int, int*, char* msg)
{
    if (!rnd_cam_read_file(text_arg(args, 0))) {
        snprintf(msg, RND_SCRIPT_MSG_SIZE, "%s", rnd_main_error);
        return 0;
    }
    // The camera just read stands in for the default one. A scene loaded later sets this flag
    // anew, so a camera file belongs after its scene in the script.
    rnd_scene.camera_needed = 0;
    rnd_camera_name = text_arg(args, 0);
    result_ok(results);
    return 1;
}

int cmd_bild_name(void** args, intptr_t, int, int*, char*)
{
    rnd_picture_name = text_arg(args, 0);
    return 1;
}

int cmd_bild_typ(void** args, intptr_t results, int, int*, char* msg)
{
    if (!rnd_set_picture_type(text_arg(args, 0))) {
        snprintf(msg, RND_SCRIPT_MSG_SIZE, "%s", "unbekannter Bildtyp");
        return 0;
    }
    result_ok(results);
    return 1;
}

// A picture is at least one pixel and at most 65535 pixels wide and high
// (its files store both in 16 bits); other sizes are bad arguments.
int cmd_aufloesung(void** args, intptr_t, int, int* code, char*)
{
    const int width = int_arg(args, 0), height = int_arg(args, 1);
    // Both sizes are checked before either is stored, so a refused 640 x 0 leaves the former width
    // and height in place.
    if (width < 1 || height < 1 || width > RND_SCRIPT_MAX_SIZE || height > RND_SCRIPT_MAX_SIZE) {
        *code = RND_SCRIPT_BAD_ARGUMENT;
        return 0;
    }
    rnd_settings.width = width;
    rnd_settings.height = height;
    return 1;
}

int cmd_raytrace_tiefe(void** args, intptr_t, int, int*, char*)
{
    rnd_settings.ray_depth = static_cast<int16_t>(int_arg(args, 0));
    return 1;
}

int cmd_schatten(void** args, intptr_t, int, int*, char*)
{
    // Any number but 0 switches shadows on; the flag itself holds just 0 or 1.
    rnd_settings.shadows_on = int_arg(args, 0) != 0;
    return 1;
}

int cmd_antialias(void** args, intptr_t, int, int*, char*)
{
    // A mode outside 0-4 is ignored, yet the line still succeeds.
    rnd_set_antialias_mode(int_arg(args, 0));
    return 1;
}

int cmd_berechne_bild(void**, intptr_t results, int, int*, char* msg)
{
    // The job runs inside the command, with what the earlier lines have set, and writes its own
    // message on failure.
    if (!rnd_render_job(msg, RND_SCRIPT_MSG_SIZE))
        return 0;
    result_ok(results);
    return 1;
}

int cmd_fertig(void**, intptr_t, int, int*, char*)
{
    rnd_loop_end = 1;
    return 1;
}

int cmd_huhu(void**, intptr_t, int, int*, char*) { return 1; }

int cmd_schreibe_gitter(void** args, intptr_t, int, int*, char*)
{
    rnd_settings.write_grid = int_arg(args, 0);
    return 1;
}

int cmd_bild_nr(void** args, intptr_t, int, int*, char*)
{
    rnd_picture_number = int_arg(args, 0);
    return 1;
}

int cmd_halb_bild(void** args, intptr_t, int, int*, char*)
{
    // rnd_load_scene puts this back to 0, so the command has to follow the scene it is meant for.
    rnd_settings.half_frame = int_arg(args, 0);
    return 1;
}

int cmd_behalte_texturen(void** args, intptr_t, int, int*, char*)
{
    rnd_settings.keep_textures = int_arg(args, 0);
    return 1;
}

int cmd_loesche_texturen(void**, intptr_t, int, int*, char*)
{
    rnd_tex_delete_all();
    return 1;
}

int cmd_loesche_szene(void**, intptr_t, int, int*, char*)
{
    rnd_scn_delete();
    rnd_scene.new_scene = 1;
    return 1;
}

int cmd_tiefen_unschaerfe(void** args, intptr_t, int, int*, char*)
{
    // rnd_cam_from_scene sets this flag from the camera's own data, so a scene camera set up later
    // overrides the command.
    rnd_scene.dof_on = int_arg(args, 0) != 0;
    return 1;
}

int cmd_display_ratio(void** args, intptr_t, int, int* code, char*)
{
    // The ratio is multiplied into the camera vectors when a camera is set up, so it should be set
    // before the scene or camera it is to shape.
    if (!rnd_display_ratio_ok(real_arg(args, 0))) {
        *code = RND_SCRIPT_BAD_ARGUMENT;
        return 0;
    }
    rnd_settings.display_ratio = real_arg(args, 0);
    return 1;
}

int cmd_loesche_szenen_file(void**, intptr_t, int, int*, char*)
{
    // This is a mere mark: the file is removed at the end of a successful rnd_load_scene, so the
    // command must come before the load.
    rnd_delete_scene_file = 1;
    return 1;
}

struct RndCommandEntry {
    const char* name;
    const char* args;
    const char* results;
    int least;
    int most;
    int result_count;
    CmdHandler handler;
};

// The letters, the counts and the handler of an entry must agree: "II" goes with 2, 2 and a
// handler that reads slots 0 and 1 as integers. The array has a fixed size, so a new command also
// needs RND_SCRIPT_COMMANDS raised.
const RndCommandEntry command_entries[RND_SCRIPT_COMMANDS] = {
    {KALTO_LESE_SZENE, "S", "S", 1, 1, 1, cmd_lese_szene},
    {KALTO_LESE_KAMERA, "S", "S", 1, 1, 1, cmd_lese_kamera},
    {KALTO_BILD_NAME, "S", "", 1, 1, 0, cmd_bild_name},
    {KALTO_BILD_TYP, "S", "S", 1, 1, 1, cmd_bild_typ},
    {KALTO_AUFLOESUNG, "II", "", 2, 2, 0, cmd_aufloesung},
    {KALTO_RAYTRACE_TIEFE, "I", "", 1, 1, 0, cmd_raytrace_tiefe},
    {KALTO_SCHATTEN, "I", "", 1, 1, 0, cmd_schatten},
    {KALTO_ANTIALIAS, "I", "", 1, 1, 0, cmd_antialias},
    {KALTO_BERECHNE_BILD, "", "S", 0, 0, 1, cmd_berechne_bild},
    {KALTO_FERTIG, "", "", 0, 0, 0, cmd_fertig},
    {KALTO_HUHU, "", "", 0, 0, 0, cmd_huhu},
    {KALTO_SCHREIBE_GITTER, "I", "", 1, 1, 0, cmd_schreibe_gitter},
    {KALTO_BILD_NR, "I", "", 1, 1, 0, cmd_bild_nr},
    {KALTO_HALB_BILD, "I", "", 1, 1, 0, cmd_halb_bild},
    {KALTO_BEHALTE_TEXTUREN, "I", "", 1, 1, 0, cmd_behalte_texturen},
    {KALTO_LOESCHE_TEXTUREN, "", "", 0, 0, 0, cmd_loesche_texturen},
    {KALTO_LOESCHE_SZENE, "", "", 0, 0, 0, cmd_loesche_szene},
    {KALTO_TIEFEN_UNSCHAERFE, "I", "", 1, 1, 0, cmd_tiefen_unschaerfe},
    {KALTO_DISPLAY_RATIO, "R", "", 1, 1, 0, cmd_display_ratio},
    {KALTO_LOESCHE_SZENEN_FILE, "", "", 0, 0, 0, cmd_loesche_szenen_file},
};

}  // namespace

void rnd_set_antialias_mode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    // Modes 0-3 become the level itself, with sampling 2 and weight 0.5. Mode 4 shares level 3
    // with mode 3 but takes sampling 3 and a weight of one third.
    rnd_settings.antialias_level = mode < 4 ? mode : 3;
    rnd_settings.sampling_mode = mode < 4 ? 2 : 3;
    rnd_settings.sample_weight = mode < 4 ? 0.5f : 0.333333f;
    rnd_settings.supersample = rnd_settings.sampling_mode;
}

int rnd_set_picture_type(const char* name)
{
    std::string upper(name ? name : "");
    // toupper is defined for unsigned char values, so a plain char that may be negative has to be
    // cast first.
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    int types[5];
    // The limit passed must match the array size; n tells how many entries were filled in.
    int n = img_list_types(types, 5);
    for (int i = 0; i < n; i++) {
        if (upper == img_type_name(types[i])) {
            rnd_settings.output_type = types[i];
            return 1;
        }
    }
    return 0;
}

int rnd_load_scene(const char* name, char* msg, int size)
{
    // The old scene goes before the new one is read, so a failed load does not bring it back. The
    // scene name, the grid and half_frame are touched only after a successful read.
    rnd_scn_delete();
    rnd_scene.ambient[0] = rnd_scene.ambient[1] = rnd_scene.ambient[2] = 0.0f;
    if (!rnd_scn_read(name)) {
        snprintf(msg, static_cast<size_t>(size), "%s", rnd_main_error);
        return 0;
    }
    // A scene that brought its camera keeps it; any other gets the default
    // camera, never the camera of the scene before. The grid is built anew.
    rnd_scene.camera_needed = rnd_scene.scene_has_camera ? 0 : 1;
    rnd_scene.new_scene = 1;
    rnd_grid_release();
    rnd_settings.half_frame = 0;
    rnd_scene_name = name;
    if (rnd_delete_scene_file) {
        char base[300];
        // There is room for the name, the base and the ending zero: a name of 8 characters gives 8
        // + 300 + 1 = 309 bytes. The unused rest stays zero, and c_str ends at the first zero.
        std::string path(strlen(name) + sizeof base + 1, '\0');
        rnd_scn_default_base(base, sizeof base);
        rnd_scn_full_path(name, base, path.data(), path.size());
        // The outcome is not looked at: the scene is loaded by now, and the load counts as a
        // success either way.
        plat_remove(path.c_str());
    }
    return 1;
}

int rnd_script_table_build()
{
    cmd_reset_word_buffers();
    rnd_script_table = cmd_table_new(40);
    if (!rnd_script_table) {
        cmd_free_all_tables();
        return 0;
    }
    for (const RndCommandEntry& e : command_entries) {
        if (cmd_table_add(rnd_script_table, e.name, e.args, e.results, e.least, e.most, e.result_count, e.handler) !=
            1) {
            // One refused entry gives up the whole table, so a partly filled one is never left in
            // use. The pointer is cleared because its table has just been freed.
            cmd_free_all_tables();
            rnd_script_table = nullptr;
            return 0;
        }
    }
    return 1;
}

void rnd_script_table_free()
{
    // This frees the tables of other owners too, so their pointers must not be used afterwards.
    cmd_free_all_tables();
    rnd_script_table = nullptr;
}
