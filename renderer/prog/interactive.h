// The interactive side of kalto3: the menus of the main window and the two
// render windows, "Render" (scene, picture type and file, Start, Stop) and
// "Render-Optionen" (resolution, shadows, ray depth, antialiasing). Closing
// either window only takes it off the screen.
#pragma once

#include <cstdint>

struct TwinWindow;
struct TwinScreen;

constexpr int RND_UI_PICTURE_FIELD = 200;  // characters of the picture-file field
constexpr int RND_UI_MAX_DEPTH = 20;       // range of the "Ray-Tiefe" slider: 0 to 20

// The two windows and the ids of their controls (0 until made).
struct RndUi {
    TwinWindow* render;     // "Render"
    TwinWindow* options;    // "Render-Optionen"
    int scene_button;       // "Szene"
    int type_choice;        // "Bild-Typ"
    int picture_button;     // "Bild-Datei"
    int picture_field;      // the picture file name
    int start_button;       // "Start"
    int stop_button;        // "Stop"
    int resolution_choice;  // "Aufloesung"
    int shadow_toggle;      // "Schatten"
    int depth_slider;       // "Ray-Tiefe"
    int depth_field;        // the depth as a number
    int antialias_choice;   // "Antialias"
    int rendering;          // 1 while "Start" runs a render job
};
extern RndUi rnd_ui;

// Describes and builds the menus of the main window (it has the menu bar
// flag): "Projekt" with "Neu" and "Fertig", "Rechnen" with "Render" and
// "Render-Optionen". 1, or 0.
int rnd_ui_menus(TwinWindow* main_window);
// Creates both windows on the screen with their controls, not yet shown;
// the first picture type and the first configured resolution are chosen.
// 1, or 0 (nothing is left made).
int rnd_ui_create(TwinScreen* screen);
// Disposes both windows with their controls.
void rnd_ui_free();

// Shows a window, or brings it to the front when it is open already.
void rnd_ui_show(TwinWindow* window);

// Menu entries (data unused).
void rnd_ui_menu_new(intptr_t data);      // "Neu": deletes the scene
void rnd_ui_menu_done(intptr_t data);     // "Fertig": ends the message loop
void rnd_ui_menu_render(intptr_t data);   // "Render"
void rnd_ui_menu_options(intptr_t data);  // "Render-Optionen"

// Inside the shell: the options window is made by its own file.
TwinWindow* rnd_ui_make_options(TwinScreen* screen, int x, int y);
// Enables (1) or disables (0) every control of both windows except "Szene"
// and "Stop" (while a render runs).
void rnd_ui_enable_controls(int on);
// Where controls start inside a window: its left and top border plus a margin.
void rnd_ui_origin(TwinWindow* window, int* x, int* y);
