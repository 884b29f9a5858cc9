// The modeler's own state and the small services every part of it reads:
// the default scene, file helpers, the refresh stack, the tool-window list,
// the palette's grey ramp and interface colours, the busy guards, notices
// and questions, the choosers, the file requester, and the hooks through
// which the parts below reach the parts above them.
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

// What the parts below reach of the parts above them at run time. The
// program fills the slots at start-up; an empty slot is a service that is
// not there, and the caller checks for it.
struct AppHooks {
    void (*write_all)(void);                          // Projekt > Schreiben > Alles
    int (*render_with_hierarchy)(ListNode* objects);  // renders the objects with what they need
};

extern AppHooks app_hooks;

// The default scene: every object is deleted (the secret ones and those
// whose lock refuses only when a pass gets nowhere), then the camera
// "Kamera" and the ambient light are made; 1 when both were made.
int app_new_scene(void);
void delete_all_objects(void);
int create_default_objects(void);
// Makes the camera "Kamera" of a new scene: a new camera stands at the
// origin, where the primitives are built, and would see them from inside;
// this one stands back from it, looking north and a little down at it.
// The camera, or null when it cannot be made.
QVL_OBJEKT* app_new_camera(void);
// A new object of the class with the name; null when either fails.
QVL_OBJEKT* new_named(int class_id, const char* name);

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
// The interface colours of the main window at start-up: grey, the colour
// previews' index and the colours beyond grey, as far as the palette has
// free entries (ui_end the first one left), and the object model's drawing
// colours from them.
void set_colours(void);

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
// Writes the objects with what they depend on (materials, texture
// materials), in the object world's order, into the file the user picks;
// 0 with the message in msg (APP_MSG bytes, empty when the user cancelled).
int app_write_with_hierarchy(ListNode* objects, char* msg);
// The objects and, recursively, what they depend on, appended to out; the
// collection in the object world's order, oldest first.
void add_with_dependents(ListNode** out, QVL_OBJEKT* o);
ListNode* in_world_order(ListNode* collected);
