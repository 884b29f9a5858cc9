// The operations the shell calls in parts of the modeler that are built
// elsewhere or later: the Display-Manager, the managers, the edit mode and
// creation panels, the render link, sequences, job records, the player and
// the picture conversions. The small interface services (deferred calls,
// choice list, drag-and-drop), the views, help and window layouts
// (shell/ui_services.h, shell/view.h, shell/help.h, shell/layout.h) are the
// shell's own; their slots hold them from the start.
//
// Every slot always holds a function: until its provider installs its own,
// a slot is a neutral default (nothing shown, nothing opened, help reports
// success, a requester is cancelled). The shell calls a slot directly
// (shell_ops.slot(...)); providers and tests assign the fields.
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;
struct GEO_OBJEKT;
struct TwinWindow;

struct ShellOps {
    // ---- Installers run by app_init once the main window exists.
    // The views, plotting and wire models fill their hooks in shell_svc.
    void (*install_views)(void);

    // ---- Small interface services.
    // The widest label's text width x 4 / 3, at least `minimum`.
    int (*gui_max_text_width)(TwinWindow* win, const char* const* labels, int count, int minimum);
    // A choice list at the mouse position: 1 with the chosen index, 0 when
    // nothing was chosen.
    int (*gui_popup_choice)(TwinWindow* win, const char* title, int count, const char* const* labels, int* index,
                            int width);
    // Shows a notice after the current event.
    void (*gui_defer_message)(const char* text);
    int (*bar_init)(void);  // image button bars; 1
    void (*bar_exit)(void);
    int (*dnd_init)(void);  // drag-and-drop; 1
    void (*dnd_exit)(void);

    // ---- Help.
    int (*help_init)(const char* index_file);  // 1 when the index was read
    int (*help_add_directory)(const char* dir);
    int (*help_show_text)(TwinWindow* win, const char* text);  // 1 shown
    int (*help_show)(TwinWindow* win, const char* topic);      // a help page by its topic; 1 shown
    void (*help_exit)(void);

    // ---- Window layouts.
    // Reads a layout file into a new set of layouts without touching the
    // held ones; 1 and the set, or 0.
    int (*layout_load)(const char* file, ListNode** layouts);
    // Frees the held layouts and holds the given set instead.
    void (*layout_replace)(ListNode* layouts);
    int (*layout_count)(void);
    int (*layout_write)(const char* file);  // writes the held layouts; 1
    void (*layout_apply_start)(const char* name);
    void (*layout_free_all)(void);
    // Konfig > Fenster (0 Neu, 1 Ändern, 2 Auswaehlen, 3 Löschen, 4
    // Schreiben, 5 Lesen) and the hotkeys X (0), x (2) and Ctrl-X (3).
    void (*layout_command)(int command);
    // The name of a held layout chosen by the user, or none.
    const char* (*layout_choose)(void);

    // ---- Display-Manager and view registry.
    int (*dm_init)(TwinWindow* win, QVL_OBJEKT* camera, int pkl);  // 1 when set up
    void (*dm_close)(void);
    void (*dm_draw_views)(void);
    void (*dm_fit_views)(void);           // the views fitted to the whole scene
    void (*dm_center_on)(GEO_OBJEKT* o);  // the views centred on an object
    void (*dm_set_title)(void);
    void (*dm_relayout)(void);                       // after a ratio change
    void (*dm_toggle_window)(int panel, int index);  // 0 "Fenster", 1 "Darstellung"
    // The views stop being aligned on the object when they are.
    void (*view_align_release)(QVL_OBJEKT* o);
    int (*view_registry_init)(void);
    void (*view_registry_free)(void);

    // ---- Manager icon windows (0 PKL, 1 MATERIAL, 2 HIRARCHIE, 3 TOOL, 4
    // Display-Manager).
    int (*icw_engine_init)(void);
    void (*icw_engine_exit)(void);
    // Creates the five managers in their hosts; 1, or 0 when one failed.
    int (*managers_create)(TwinWindow* host, TwinWindow* main_window);
    void (*managers_free)(void);
    int (*manager_in_front)(void);  // the manager shown in the main window, -1 for none
    void (*manager_show)(int manager, TwinWindow* host);
    void (*manager_refresh_front)(void);
    void (*icw_equalise_tools)(void);
    void (*mgr_free_shared)(void);
    void (*tool_bench_close)(void);

    // ---- Edit mode, tools and creation panels.
    int (*em_init)(void);
    void (*em_exit)(void);
    int (*em_is_on)(void);
    void (*em_toggle)(void);
    void (*em_set_object)(GEO_OBJEKT* o);
    void (*register_tool_sets)(void);
    void (*body_window_open)(TwinWindow* main_window);
    void (*body_window_close)(void);
    int (*prim_open_requester)(int index);  // 0 Quader .. 7 Bild->Gebirge; 1
    void (*prim_close_all)(void);
    int (*text3d_build)(GEO_OBJEKT* body, const char* font_file);  // 1 built
    int (*line_generator_open)(int index);                         // 0 Kreis, 1 Spirale
    void (*line_generators_close)(void);
    int (*polygon_generator_open)(void);
    void (*polygon_generator_close)(void);
    int (*bezier_panel_open)(int index);
    void (*bezier_panels_close)(void);
    int (*coord_window_toggle)(void);  // 0 when there is no coordinate window

    // ---- Animation and render control.
    int (*seq_window_create)(void);
    void (*seq_window_toggle)(void);
    void (*seq_free_all)(void);
    int (*seq_exists_for)(QVL_OBJEKT* o);
    void (*seq_free_for)(QVL_OBJEKT* o);
    int (*seq_new_for_object)(QVL_OBJEKT* o, char* msg);  // 1, or 0 with the failure text
    void (*seq_show_for_object)(QVL_OBJEKT* o);
    // Renders the objects of the list; 1 started.
    int (*rlink_render_scene)(ListNode* objects);
    int (*render_records_create)(void);  // the render-parameter and job records
    void (*render_records_free)(void);
    void (*render_windows_create)(void);  // "KALTO-Param" and "Anim-Job"
    void (*render_window_toggle)(void);
    void (*anim_job_command)(int command);  // 0 Neu, 1 Bearbeiten, 2 Lade Anim-Job
    void (*anim_play)(const char* file);

    // ---- Pictures.
    // Shows a picture file; 1, or 0 with the viewer's message in msg.
    int (*show_picture)(const char* file, char* msg);
    // Converts a true-colour picture into a colour-mapped one of a chosen
    // type (or writes a window as one); 1, or 0 with the message.
    int (*cmap_from_rgb)(const char* from, const char* to, char* msg);
    int (*cmap_save_window)(TwinWindow* win, const char* to, char* msg);
};

extern ShellOps shell_ops;
// Puts every slot back to its neutral default.
void shell_ops_reset(void);
// The neutral defaults, for providers that fill only the slots nobody filled.
const ShellOps& shell_ops_neutral(void);
