// The object window: a window of the window library showing an object's
// requester, built of gadget groups stacked top to bottom. The groups hang
// in the object's own list (QVL_OBJEKT::groups); their gadgets are the
// library's.
#pragma once
#include <cstdint>

struct ListNode;
struct QVL_OBJEKT;
struct TwinGadget;
struct TwinWindow;

// One group of gadgets in the object window.
typedef int (*GadgetGroupDraw)(TwinWindow* win);
typedef void (*GadgetGroupFree)(intptr_t user_data);
struct GadgetGroup {
    char name[32];
    GadgetGroupDraw draw;
    GadgetGroupFree free_data;
    ListNode* gadgets;   // TwinGadget*
    intptr_t user_data;  // heap block freed with the group unless free_data is set
    int32_t width;
    int32_t bottom;
};

// Opens the object's window (or brings an open one to the front): creates
// it, builds the requester (class word 19) and lays it out; 1, or 0 when
// the window or the requester cannot be made.
int obj_window_open(QVL_OBJEKT* o);
// A new, still hidden window for the object on the shell's screen; none
// when the object already has one or there is no screen.
TwinWindow* obj_window_create(QVL_OBJEKT* o);
// Sizes the window to w x h inside its borders, moves it to x, y (kept on
// the screen; closed and 0 when it does not fit) and shows its gadgets.
int obj_window_layout(QVL_OBJEKT* o, int x, int y, int w, int h);
// Closes the object's window and frees its gadget groups.
void obj_window_close(QVL_OBJEKT* o);
// Close, key, mouse and redraw handlers of the window.
int obj_window_closed(TwinWindow* win);
// The object whose window this is, or none.
QVL_OBJEKT* obj_window_object(TwinWindow* win);
int obj_window_key(TwinWindow* win, int ch);  // Escape closes: 0, else 1
int obj_window_refresh(TwinWindow* win);
int obj_window_draw(TwinWindow* win);

// Gadget groups: appends a group (1, or 0 when memory runs out), frees one,
// finds one by the start of its name, its gadget i and its user data.
int obj_add_gadget_group(QVL_OBJEKT* o, const char* name, ListNode* gadgets, intptr_t user_data, int width, int bottom,
                         GadgetGroupDraw draw, GadgetGroupFree free_data);
int obj_free_gadget_group(GadgetGroup* g);
GadgetGroup* obj_find_gadget_group(QVL_OBJEKT* o, const char* name);
TwinGadget* obj_group_gadget(QVL_OBJEKT* o, const char* group, int i);
intptr_t obj_group_data(QVL_OBJEKT* o, const char* group);

// The base requester (word 19 of the base class): the group "OBJEKT" with
// the name field. 1, or 0 when the field or the group cannot be made.
int qvl_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h);
// The name field: a typed name goes to obj_set_name (not while the group
// refresh sets the field); the refresh shows the object's name.
int obj_name_gadget_changed(QVL_OBJEKT* o, const char* text);
int obj_name_group_refresh(TwinWindow* win);
