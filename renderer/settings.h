// Program-wide state of the renderer that several parts share: the render
// settings (what the configuration, the render scripts and the program's
// windows set), the main error text, the status line and the hooks through
// which the program takes part in a render.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Main error text: the message of the last failing reader or start-up step.
constexpr size_t RND_ERROR_SIZE = 256;
extern char rnd_main_error[RND_ERROR_SIZE];
// Sets the main error text (printf format; cut to fit); safe on any thread.
void rnd_set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies text into a buffer of size bytes, cut where it must be at a whole
// UTF-8 character, always terminated.
void rnd_copy_text(char* buffer, size_t size, const char* text);

// Reads QVL3 into rnd_settings.home_dir: 1, or 0 with "QVL3 nicht gesetzt".
int rnd_settings_home();

// Status line. The text is copied (a trailing line break dropped) into the
// status buffer, never longer than the label holds, and handed to the
// status hook; the caller's text is never changed. On a line worker thread
// it does nothing. Returns 1.
constexpr size_t RND_STATUS_SIZE = 100;  // the bytes of the status label's text
extern char rnd_status_text[RND_STATUS_SIZE];
int rnd_status(const char* text);
// 1 when the file can be opened for reading (it is closed again at once).
int rnd_file_exists(const char* name);
// Where status texts go: the main window's label once it exists. The default
// (null) only keeps the text in rnd_status_text.
using RndStatusHook = void (*)(const char* text);
// Window-system message pump; called between lines, every 65536 rays and
// while the grid storage grows.
using RndPumpHook = void (*)();
// Shows an error text in a notice box.
using RndNoticeHook = void (*)(const char* text);

// The hooks the program fills; null: nothing happens (the status text is
// only kept, notices go to the status line and standard error).
struct RndHooks {
    RndStatusHook status_hook = nullptr;  // the main window's status line
    RndPumpHook event_hook = nullptr;     // the message pump
    RndNoticeHook notice_hook = nullptr;  // a notice box (never used under remote control)
};
extern RndHooks rnd_hooks;

// Picture size for a render; a sane default until set by the configuration
// or KALTO_AUFLOESUNG.
constexpr int RND_DEFAULT_WIDTH = 320;
constexpr int RND_DEFAULT_HEIGHT = 240;

struct RndResolution {
    int width;
    int height;
};

// The render settings: from the configuration file, the render scripts, the
// program's windows and its command line.
struct RndSettings {
    // Home directory of the installation (from QVL3), with its trailing
    // separator as the user set it. Empty until rnd_settings_home() succeeds.
    char home_dir[256] = "";

    // Values taken from the configuration file.
    std::vector<RndResolution> resolutions;  // AUFLOESUNG, in file order
    std::vector<std::string> texture_paths;  // TEXTUR_PFAD, in file order
    int picture_type = 0;                    // RGB_FILE: 0, 2 or 3
    int antialias_threshold = 35;            // MAX_ANTIAL
    int obj_cache = 500;                     // OBJ_CACHE
    int obj_cache2 = 3500;                   // seven times OBJ_CACHE
    int max_list = 6;                        // MAX_LIST
    char scene_dir[256] = "";                // SZENEN_PFAD
    // Depth-of-field formula texts: radius factor, blur amount, maximum
    // depth (indices RND_DOF_MAXRAD, RND_DOF_RAD, RND_DOF_MAXABST).
    char dof_formula[3][256] = {};
    // Display settings (RATIO): the horizontal display ratio and the
    // vertical scale of the view plane. Both 1.0 until set.
    float display_ratio = 1.0f;
    float vertical_scale = 1.0f;

    // Picture size for a render (configuration or KALTO_AUFLOESUNG).
    int width = RND_DEFAULT_WIDTH;
    int height = RND_DEFAULT_HEIGHT;
    int output_type = -1;        // picture type; -1: the configured RGB_FILE type
    int ray_depth = 1;           // maximum secondary level (KALTO_RAYTRACE_TIEFE)
    int shadows_on = 1;          // shadows (KALTO_SCHATTEN)
    int antialias_level = 0;     // 0-3
    int supersample = 2;         // k: 2, or 3 for level 4
    int sampling_mode = 2;       // antialiasing: 2 or 3 samples per pixel side
    float sample_weight = 0.5f;  // antialiasing: 0.5 or 0.333333
    int half_frame = 0;
    int write_grid = 0;     // KALTO_SCHREIBE_GITTER
    int keep_textures = 0;  // keep texture pictures when a scene is deleted (KALTO_BEHALTE_TEXTUREN)
    int remote_mode = 0;    // run under remote control: never wait for a click
};
extern RndSettings rnd_settings;
