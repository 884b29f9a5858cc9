// Extension points of the window core for gadgets, menus and drawing. Each
// slot is filled by the code that owns the feature when it is linked in; an
// empty slot means the feature is not there and the core does without it.
#pragma once

#include "platform/win_types.h"
#include "tovak/twin_window.h"

struct TwinExtensions {
    // Button event steps 1-4 (list views, slider capture, gadget hits); 1 when
    // a gadget or list view took the event, 0 to give it to the handler lists.
    int (*gadget_button)(TwinWindow* window, int x, int y, int32_t mask);
    void (*gadgets_mark_native)(TwinWindow* window);     // WM_DESTROY: native controls to be made again
    void (*gadgets_destroy_native)(TwinWindow* window);  // closing: native controls destroyed
    void (*gadgets_redraw_all)(TwinWindow* window);      // the default refresh (tgad_redraw_all)
    void (*gadgets_make_waiting)(TwinWindow* window);    // opening: native controls still to be made
    void (*gadgets_focus_first)(TwinWindow* window);     // opening: focus moves on from the first gadget
    void (*gadgets_dispose)(TwinWindow* window);         // disposing: the window's gadgets are freed
    void (*gadgets_free_all)();                          // twin_exit: the global gadget list
    void (*slider_event)(TwinWindow* window, UINT msg, WPARAM wp, LPARAM lp);  // WM_HSCROLL, WM_VSCROLL
    int (*menu_command)(TwinWindow* window, int id);                           // WM_COMMAND of a window with menus
    void (*menus_free)(TwinWindow* window);                                    // disposing: the window's menus
    void (*clear_window)(TwinWindow* window);  // WM_PAINT of a window without refresh function
    void (*fonts_exit)();                      // twin_exit: the program font
};

extern TwinExtensions twin_ext;
