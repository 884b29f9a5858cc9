// The manager icon windows: object icons that follow the objects, the tool
// actions the managers share, the sort orders of object lists, the
// TOOL-Manager with its tool chooser, and the five manager windows.
#pragma once

#include <cstdint>
#include <vector>

#include "modeler/managers/icw.h"

struct QVL_OBJEKT;
struct ListNode;
struct TwinWindow;

enum { MGR_PKL = 0, MGR_MATERIAL = 1, MGR_HIRARCHIE = 2, MGR_TOOL = 3, MGR_DISPLAY = 4, MGR_COUNT = 5 };

// The five manager icon windows (none before managers_create).
extern IconWindow* mgr_windows[MGR_COUNT];
extern int mgr_sort_mode;  // 0 by name, 1 by class, 2 by point count

// ---- Object icons (following creation, renaming and deletion).
int mgr_add_object_icons(QVL_OBJEKT* o);
int mgr_object_deleted(QVL_OBJEKT* o);
int mgr_object_renamed(QVL_OBJEKT* o);
// The open manager: the first open one of HIRARCHIE, TOOL, PKL, MATERIAL,
// Display-Manager; or none.
IconWindow* mgr_open_manager(void);

// Labels: "+ Name" for objects in the main plot-body list, "- Name" else;
// the plain name.
const char* mgr_label_pkl(intptr_t o);
const char* mgr_label_name(intptr_t o);
void mgr_size_pkl(IconWindow* iw, intptr_t o, int* width, int* height);
void mgr_size_name(IconWindow* iw, intptr_t o, int* width, int* height);
void mgr_draw_object(IconWindow* iw, intptr_t o, int x, int y);  // by class
void mgr_draw_tab(IconWindow* iw, intptr_t o, int x, int y);
void mgr_draw_notched(IconWindow* iw, intptr_t o, int x, int y);
int mgr_accept_geo(intptr_t o);

// ---- Shared tool actions, on the object or on every selected icon of the
// open manager.
void mgr_duplicate(intptr_t o);
// One object duplicated under a free name (the camera and the ambient light
// refused): the copy, or null with a message in msg (100 bytes).
QVL_OBJEKT* mgr_duplicate_object(QVL_OBJEKT* o, char* msg);
// An icon window the object model destroys (the plot-body lists' manager):
// the manager table forgets it, then it goes.
void mgr_destroy_icon_window(IconWindow* iw);
// after runs once the objects are deleted (or none).
void mgr_delete(QVL_OBJEKT* o, void (*after)(void));
void mgr_sequence(intptr_t o);
void mgr_object_info(intptr_t o);
void mgr_save(intptr_t o);
void mgr_tool_info_click(void);
void mgr_edit_info_click(void);
void mgr_edit_drop(intptr_t o);
// "Save" clicked: the whole scene is written once the drop is over.
void mgr_save_all_click(void);
// The duplicate's name: the last character raised by one when it is a digit,
// else "1" appended (out holds 32 bytes).
void mgr_duplicate_name(const char* name, char* out);

// ---- Dragging free space: the icons follow the pointer as outlines drawn
// in complement mode (a second drawing erases them) until the button is let
// go; then the manager moves them for real.
struct MgrIconDrag {
    int active;
    int vertical;                 // 1: only the height follows the pointer (a scrolled column)
    int x, y;                     // where the drag began
    int dx, dy;                   // the pointer's offset from there
    std::vector<intptr_t> items;  // the icons dragged; empty: every icon
};
void mgr_drag_outlines(IconWindow* iw, const MgrIconDrag* d);
// Begins a drag at (x, y) over the icons already in d->items.
void mgr_drag_start(IconWindow* iw, MgrIconDrag* d, int x, int y);
void mgr_drag_move(IconWindow* iw, MgrIconDrag* d, int x, int y);
// Ends the drag at (x, y): the outlines erased, d->dx, d->dy the final
// offset; 0 when no drag was running.
int mgr_drag_finish(IconWindow* iw, MgrIconDrag* d, int x, int y);

// ---- Sorting (list_sort comparators over QVL_OBJEKT* words).
int mgr_compare_by_name(intptr_t a, intptr_t b);
int mgr_compare_by_class(intptr_t a, intptr_t b);
int mgr_compare_by_points(intptr_t a, intptr_t b);
int mgr_compare(intptr_t a, intptr_t b);
void mgr_set_sort_mode(int mode);

// ---- The TOOL-Manager.
int tman_init(void);
void tman_exit(void);
void tman_repeat_last_tool(void);
void tman_choose_again(void);
// The chooser's choice for one object, or for a pair: the tools of the
// wanted kind that fit; the tool records are the registry's.
ListNode* tman_matching_tools(int kind, QVL_OBJEKT* first, QVL_OBJEKT* second);
// A click on an object's icon (the one-object tools) and an object dropped
// on another (the two-object tools); x, y where the chooser opens.
void tman_click_object(QVL_OBJEKT* o, int x, int y);
void tman_drop_object(QVL_OBJEKT* a, QVL_OBJEKT* b, int x, int y);
void tman_arrange(IconWindow* iw, int x0, int y0, int x1, int y1);
// Repeat state: the last tool that succeeded and its object(s).
struct TmanRepeat {
    const struct ToolRecord* tool;
    int32_t one_object;
    QVL_OBJEKT* a;
    QVL_OBJEKT* b;
};
extern TmanRepeat tman_repeat;

// ---- The PKL-, MATERIAL- and HIRARCHIE-Manager: icon types, tools and
// callbacks (called by managers_create).
int pman_init(void);
extern int pman_scroll[2];  // scroll offsets of the left and right column
int mman_init(void);
extern int mman_scroll;  // the MATERIAL-Manager's vertical scroll offset
int hman_init(void);

// ---- The five windows.
// The icon-window engine under the managers: set up (1), and torn down with
// every icon window.
int managers_engine_init(void);
void managers_engine_exit(void);
// The five managers, the four of them that follow the objects in host (the
// drag-drop window, or the main window), the Display-Manager in the main
// window; it is the one shown there at start, and the TOOL-Manager is shown
// in a drag-drop window.
int managers_create(TwinWindow* host, TwinWindow* main_window);
void managers_free(void);
// The manager shown in the main window (MGR_*), or -1.
int manager_in_front(void);
// Shows a manager in its window, closing the one shown there before.
void manager_show(int manager, TwinWindow* host);
void manager_refresh_front(void);
