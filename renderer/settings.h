// Program-wide state of the renderer that several parts share: the home
// directory, the main error text, the status line and the display settings
// the configuration supplies.
#pragma once

#include <cstddef>

// Home directory of the installation (from QVL3), with its trailing
// separator as the user set it. Empty until rnd_settings_home() succeeds.
extern char rnd_home_dir[256];

// Main error text: the message of the last failing reader or start-up step.
constexpr size_t RND_ERROR_SIZE = 256;
extern char rnd_main_error[RND_ERROR_SIZE];
// Sets the main error text (printf format; cut to fit).
void rnd_set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies text into a buffer of size bytes, cut where it must be at a whole
// UTF-8 character, always terminated.
void rnd_copy_text(char* buffer, size_t size, const char* text);

// Reads QVL3 into rnd_home_dir: 1, or 0 with "QVL3 nicht gesetzt".
int rnd_settings_home();

// Status line. The text is copied (a trailing line break dropped) into the
// status buffer, never longer than the label holds, and handed to the
// status hook; the caller's text is never changed. Returns 1.
constexpr size_t RND_STATUS_SIZE = 100;  // the bytes of the status label's text
extern char rnd_status_text[RND_STATUS_SIZE];
int rnd_status(const char* text);
// Where status texts go: the main window's label once it exists. The default
// (null) only keeps the text in rnd_status_text.
using RndStatusHook = void (*)(const char* text);
extern RndStatusHook rnd_status_hook;

// Display settings from the configuration (RATIO): the horizontal display
// ratio and the vertical scale of the view plane. Both 1.0 until set.
extern float rnd_display_ratio;
extern float rnd_vertical_scale;

// Picture size for a render; a sane default until set by the configuration
// or KALTO_AUFLOESUNG.
constexpr int RND_DEFAULT_WIDTH = 320;
constexpr int RND_DEFAULT_HEIGHT = 240;
extern int rnd_width;
extern int rnd_height;

// Keep texture pictures when a scene is deleted (KALTO_BEHALTE_TEXTUREN).
extern int rnd_keep_textures;
// The camera must be set up by rnd_cam_setup (no camera came with the scene).
extern int rnd_camera_needed;
