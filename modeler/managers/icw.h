// The icon-window engine: icon areas under a row of named tool buttons in a
// Tovak window. Icons stand for opaque data words (the managers put objects
// there); the left button drags icons and tool buttons through the
// drag-and-drop layer, the right button selects icons, and the owner's
// callbacks run when one thing is dropped on another.
#pragma once

#include <cstdint>
#include <span>

#include "base/list.h"
#include "modeler/ui/ui_services.h"
#include "tovak/twin_window.h"

struct IconWindow;

constexpr int ICW_NAME = 32;  // bytes of a name, 31 characters kept

// Mouse callbacks get the window and the position; 0 consumes the event,
// anything else passes it on.
using IcwMouseFn = int (*)(IconWindow* iw, int x, int y);
using IcwPreDrawFn = int (*)(IconWindow* iw, int x0, int y0, int x1, int y1);  // 0 stops the drawing
using IcwArrangeFn = void (*)(IconWindow* iw, int x0, int y0, int x1, int y1);
using IcwOpenFn = void (*)(IconWindow* iw);
using IcwAcceptFn = int (*)(intptr_t data);
using IcwSizeFn = void (*)(IconWindow* iw, intptr_t data, int* width, int* height);
using IcwDrawFn = void (*)(IconWindow* iw, intptr_t data, int x, int y);
using IcwLabelFn = const char* (*)(intptr_t data);
using IcwDropFn = void (*)(intptr_t dragged, intptr_t target);
using IcwPlaceFn = void (*)(intptr_t data, int x, int y);
using IcwClickFn = void (*)(void);
using IcwObjectFn = void (*)(intptr_t data);
using IcwPositionFn = void (*)(int x, int y);

struct IconType;

// The drag items of icons and tool buttons carry the record; its first word
// tells which it is (1 icon, 2 or 3 tool button).
struct Icon {
    int32_t kind;  // 1
    int32_t x, y;
    int32_t home_x, home_y;
    int32_t width, height;
    DragItem* item;
    intptr_t data;
    IconType* type;
    int32_t selected;
};

struct IconType {
    IconWindow* owner;
    IcwAcceptFn accept;
    int32_t count;
    ListNode* icons;  // Icon records in order
    IcwSizeFn size;   // or none
    IcwDrawFn draw;   // or none
    IcwLabelFn label;
    IcwDropFn drop;    // or none
    IcwPlaceFn place;  // or none
};

struct IconToolButton {
    int32_t kind;  // 2, or 3 without object and position callbacks (not draggable)
    int32_t x, y;
    int32_t home_x, home_y;
    int32_t width, height;
    DragItem* item;
    char name[ICW_NAME];
    IcwClickFn click;        // or none
    IcwObjectFn object;      // or none
    IcwPositionFn position;  // or none
    IconWindow* owner;
};

struct IconWindow {
    char name[ICW_NAME];
    TwinWindow* window;  // attached once
    int32_t open;
    int32_t pen;  // the window's pen at opening
    int32_t type_count;
    ListNode* types;  // IconType records in order
    int32_t tool_count;
    ListNode* tools;  // IconToolButton records in order
    int32_t tool_row_height;
    int32_t top, bottom, left, right;
    int32_t side_width;  // kept free at the right, set by the owner
    int32_t tool_area_height;
    int32_t icon_top;
    int32_t char_width, char_height;
    DropArea* area;
    IcwMouseFn left_down, left_up, move;
    IcwPreDrawFn pre_draw;
    IcwArrangeFn arrange;
    IcwOpenFn on_open, on_close;
    DndDropFn area_drop;  // set later by the owner, or none
    ListNode* selection;  // data words of the selected icons
    int32_t right_down;
    int32_t press_x, press_y;
    int32_t frozen;
    int32_t layout_ok;  // the tool row fitted at the last layout
};

extern ListNode* icw_all;  // every icon window, newest first
extern int icw_count;

void icw_init(void);
IconWindow* icw_create(const char* name, IcwMouseFn left_down, IcwMouseFn left_up, IcwMouseFn move,
                       IcwPreDrawFn pre_draw, IcwArrangeFn arrange, IcwOpenFn on_open, IcwOpenFn on_close);
int icw_open_window(IconWindow* iw, TwinWindow* window);
int icw_open(IconWindow* iw);
// A display window's refresh: the open icon window shown in it re-laid out
// for the damaged rectangle (corners inclusive).
void icw_refresh_window(TwinWindow* window, int x0, int y0, int x1, int y1);
void icw_close(IconWindow* iw);
int icw_is_open(IconWindow* iw);
void icw_freeze(IconWindow* iw);
void icw_thaw(IconWindow* iw);
TwinWindow* icw_get_window(IconWindow* iw);
IconWindow* icw_current(void);

IconType* icw_add_type(IconWindow* iw, IcwAcceptFn accept, IcwSizeFn size, IcwDrawFn draw, IcwLabelFn label,
                       IcwDropFn drop, IcwPlaceFn place);
IconToolButton* icw_add_tool(IconWindow* iw, const char* name, IcwClickFn click, IcwObjectFn object,
                             IcwPositionFn position);
void icw_equalise_tools(void);

// What an owner gives its icon window, one table each: the mouse handlers
// and drawing steps, the object types in order, the tool buttons in order.
struct IcwHandlers {
    IcwMouseFn left_down, left_up, move;
    IcwPreDrawFn pre_draw;
    IcwArrangeFn arrange;
};
struct IcwTypeEntry {
    IcwAcceptFn accept;
    IcwSizeFn size;
    IcwDrawFn draw;
    IcwLabelFn label;
    IcwDropFn drop;
    IcwPlaceFn place;
};
struct IcwToolEntry {
    const char* name;
    IcwClickFn click;
    IcwObjectFn object;
    IcwPositionFn position;
};
// Sets the handlers and adds the types and then the tools: 1, or 0 as soon
// as one cannot be added.
int icw_set_up(IconWindow* iw, const IcwHandlers& handlers, std::span<const IcwTypeEntry> types,
               std::span<const IcwToolEntry> tools);

int icw_add_object(IconWindow* iw, intptr_t data);
int icw_remove_object(IconWindow* iw, intptr_t data);
Icon* icw_find_icon(IconWindow* iw, intptr_t data);
int icw_move_icon(IconWindow* iw, intptr_t data, int x, int y);
int icw_refresh_object(IconWindow* iw, intptr_t data);
int icw_resize_icon(IconWindow* iw, intptr_t data);
int icw_erase_icon(IconWindow* iw, intptr_t data);
int icw_get_icon_pos(IconWindow* iw, intptr_t data, int* x, int* y);
int icw_get_home_pos(IconWindow* iw, intptr_t data, int* x, int* y);
int icw_get_icon_size(IconWindow* iw, intptr_t data, int* width, int* height);
void icw_get_content_rect(IconWindow* iw, int* x0, int* y0, int* x1, int* y1);
ListNode* icw_get_selection(IconWindow* iw);
void icw_clear_selection(IconWindow* iw);
int icw_select(IconWindow* iw, intptr_t data, int on);
ListNode* icw_objects_of_type(IconWindow* iw, IcwAcceptFn accept);

void icw_arrange(IconWindow* iw);
int icw_relayout(IconWindow* iw, int whole, int x, int y, int w, int h);
void icw_draw_contents(IconWindow* iw, int x0, int y0, int x1, int y1);
void icw_draw_tools(IconWindow* iw);
void icw_set_after_drop(DndAfterDropFn fn);

void icw_close_all_of_window(TwinWindow* window);
void icw_destroy(IconWindow* iw);
void icw_destroy_all(void);
int icw_rect_fits(TwinWindow* window, int x, int y, int width, int height);
