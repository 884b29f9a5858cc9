// The modeler's own state and its program functions: start-up, the restart
// loop, shut-down, the default scene, file helpers, the refresh stack, the
// busy guards, the choosers and the file requester.
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;
struct GEO_OBJEKT;
struct TwinWindow;
struct TwinScreen;

constexpr int APP_PATH = 200;  // bytes of the home and temporary directory (199 characters)
constexpr int APP_MSG = 300;   // bytes of a message buffer

using AppRefreshFn = void (*)(TwinWindow* win, int x0, int y0, int x1, int y1);

// The interface colours (palette indices).
struct AppColours {
    int32_t background, text, white, black;
    int32_t grey, red, green, blue, yellow, beige, cyan, magenta, brown;
    int32_t preview;  // reserved for the colour previews of object windows, -1 for none
};

struct AppState {
    int32_t restart;    // app_main runs another pass while set
    int32_t dm_set_up;  // the Display-Manager was set up in this pass
    TwinScreen* screen;
    TwinWindow* main_window;  // "QVL3.0"
    TwinWindow* bar_window;   // "Qvl3"
    TwinWindow* dragdrop_window;
    TwinWindow* create_panel;     // "Erzeugen"
    TwinWindow* create_subs[6];   // "Dreieck", "3D-Linie", "Polygon", "Bezier", "Material", "Lichtquelle"
    TwinWindow* control_panel;    // "Kontrolle"
    TwinWindow* control_subs[3];  // "Fenster", "Darstellung", "Tools"
    QVL_OBJEKT* camera;
    QVL_OBJEKT* ambient;
    QVL_OBJEKT* aux_object;  // the tools' auxiliary object, deleted first
    int32_t main_pkl;
    int32_t clip_left, clip_top, clip_right, clip_bottom;
    int32_t status_edge;
    int32_t last_w, last_h;  // window size the clip was computed for
    float display_ratio;
    float pixel_aspect;
    int32_t font_size;
    int32_t temp_usable;
    int32_t home_from_cwd;
    char home[APP_PATH];  // ends in a separator
    char temp_dir[APP_PATH];
    char os_name[64];
    char cpu_name[64];
    int32_t random[50];
    AppColours colours;
    ListNode* refresh_stack;  // AppRefreshFn, the current one first
    int32_t layout_in_progress;
    ListNode* tool_windows;         // windows that layouts and raise-all act on, newest first
    int32_t ui_end;                 // first palette index after the interface colours
    int32_t ramp_first, ramp_size;  // the grey ramp of the picture display
    int32_t panel_width;
    int32_t cancels;  // file requester cancels in a row
    int32_t anim_window_failed;
    int32_t windows_created;  // the render windows were made on the first refresh
};

extern AppState app;

int app_main(int argc, char** argv);
int app_init(void);
void app_shutdown(void);
int app_new_scene(void);
// Makes the camera "Kamera" of a new scene: a new camera stands at the
// origin, where the primitives are built, and would see them from inside;
// this one stands back from it, looking north and a little down at it.
// The camera, or null when it cannot be made.
QVL_OBJEKT* app_new_camera(void);
// Erzeugen > Dreieck, entries 0 to 8: the primitive requester of kinds 0
// to 7; kind 8 builds a body "test" from the 3D font the user picks
// ("Kein Speicher" shown when that fails). 0 when a requester could not be
// made.
int app_create_primitive(int kind);
// Copies a file through a 4096-byte buffer: 1, or 0 with the code (1 source
// not opened, 2 target not created, 3 write or read failed or the target
// could not be closed (the target is then deleted), 4 no memory).
int app_copy_file(const char* from, const char* to, int* code);
// 1 when the named file exists, else 0; no message.
int app_file_exists(const char* name);

void app_push_refresh(AppRefreshFn fn);
void app_pop_refresh(void);
int app_pending_input(void);

// The tool-window list (creation panels, object requesters).
int app_window_list_add(TwinWindow* win);
int app_window_list_remove(TwinWindow* win);
// The free part of the palette from 4 entries behind the interface colours
// to its end becomes a grey ramp (recorded in ramp_first and ramp_size);
// app_set_ui_colours sets the interface colours again.
void app_set_grey_ramp(TwinWindow* win);
void app_set_ui_colours(TwinWindow* win);

// Guards.
int app_guard_no_animation(void);
int app_guard_no_render(void);
int app_guard_not_busy(void);

// Notices and questions over the main window.
void app_notice(const char* text);
int app_ask(const char* text);

// Choosers.
using AppLabelFn = const char* (*)(intptr_t data);
intptr_t app_choose_from_list(const char* title, ListNode* list, AppLabelFn label, int x, int y);
ListNode* app_choose_many(const char* title, ListNode* list, AppLabelFn label, int x, int y);
QVL_OBJEKT* app_choose_object(const char* title, ListNode* list, int x, int y);
ListNode* app_choose_objects(const char* title, ListNode* list, int x, int y);
int app_is_not_secret(QVL_OBJEKT* o);
// The file requester: "---" as the directory stands for the home's szenen
// folder. file_name receives the full path (APP_MSG bytes); directory
// (APP_PATH bytes) is read and receives the chosen folder.
int app_file_requester(const char* title, char* file_name, char* directory, char* file);
int app_render_with_hierarchy(ListNode* objects);
int app_write_with_hierarchy(ListNode* objects, char* msg);

// The information text of Projekt > Information and of every start.
int app_info_text(char* out, int size);
void app_show_info(void);

// Bar, panels, menus, hotkeys (app_bar.cpp, app_menus.cpp).
int app_create_bar(void);
void app_bar_dispatch(int index);
int app_create_panels(void);
void app_free_panels(void);
int app_build_menus(void);
int app_register_hotkeys(void);
void app_open_manager(int manager);
// Projekt > Schreiben > Alles as the restart question runs it.
void app_write_all(void);
// Erzeugen > Material (0 Oberfläche, 1 Textur, 2 Nebel) and Lichtquelle
// (light kinds 0 to 3).
void app_create_material_at(int index);
void app_create_light_at(int index);
