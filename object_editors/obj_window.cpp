// The object window: a window of the window library showing the object's
// requester, built of gadget groups stacked top to bottom. The groups are
// plain records of the object; their gadgets are the library's own.
#include "object_editors/obj_window.h"

#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {
// Set while the name group is refreshed, so the gadget callback ignores it.
int name_refresh_running;

// user_data is the object pointer that qvl_build_requester gave the name field.
void name_gadget_callback(intptr_t user_data, const char* text)
{
    obj_name_gadget_changed(reinterpret_cast<QVL_OBJEKT*>(user_data), text);
}

// These four fit the handlers below to the library's callback types. The redraw rectangle is
// dropped, so a redraw covers the whole window.
void close_callback(TwinWindow* win) { obj_window_closed(win); }
void refresh_callback(TwinWindow* win, int, int, int, int) { obj_window_draw(win); }
int key_callback(TwinWindow* win, int ch) { return obj_window_key(win, ch); }
int mouse_callback(TwinWindow* win, int, int) { return obj_window_refresh(win); }
}  // namespace

// Searches the world list for the object holding this window. Once obj_window_close has cleared
// o->window the search finds nothing, so callers must cope with null.
QVL_OBJEKT* obj_window_object(TwinWindow* win)
{
    if (!win)
        return nullptr;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (o && o->window == win)
            return o;
    }
    return nullptr;
}

int obj_window_open(QVL_OBJEKT* o)
{
    if (o->window) {
        twin_to_front(o->window);
        return 1;
    }
    TwinWindow* win = obj_window_create(o);
    if (!win)
        return 0;
    int w = 0, h = 0;
    // The builder may fail after some groups were added; closing the window frees those as well.
    if (!obj_build_requester(o, win, &w, &h)) {
        obj_window_close(o);
        return 0;
    }
    return obj_window_layout(o, 0, 0, w, h);
}

TwinWindow* obj_window_create(QVL_OBJEKT* o)
{
    // A second window would overwrite o->window, and the first could no longer be found or closed
    // through the object.
    if (o->window)
        return nullptr;
    char title[64];
    obj_type_name(o, title);
    TwinScreen* screen = static_cast<TwinScreen*>(shell_settings.screen);
    if (!screen && shell_settings.main_window)
        screen = shell_settings.main_window->screen;
    if (!screen)
        return nullptr;
    // Made as large as the screen for now; obj_window_layout gives it its real size once the
    // requester has been measured.
    TwinWindow* win =
        twin_new_window(screen, 0, 0, screen->width, screen->height, title, close_callback, refresh_callback, 65);
    if (!win)
        return nullptr;
    twin_add_key_handler(win, key_callback);
    if (shell_settings.main_window)
        twin_add_key_forward(win, shell_settings.main_window);
    twin_add_mouse_handler(win, TWIN_LEFT_DOWN, mouse_callback);
    // Set before any gadgets are built, because obj_window_object and the group handlers find the
    // object through this pointer.
    o->window = win;
    svc_app_window_list_add(win);
    return win;
}

int obj_window_layout(QVL_OBJEKT* o, int x, int y, int w, int h)
{
    TwinWindow* win = o->window;
    if (!win)
        return 0;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    // w and h already contain the left and top borders, which the requester builders add to their
    // positions. Just the right and bottom borders are still missing here.
    int ww = w + twin_border(main, 3);
    int wh = h + twin_border(main, 1) + 10;
    twin_resize_window(win, ww, wh);
    // Without a screen both sizes are 0, so the window does not fit and is closed below.
    int sw = win->screen ? win->screen->width : 0;
    int sh = win->screen ? win->screen->height : 0;
    if (x + ww > sw) {
        // On a screen 1280 wide, a window of 300 at x 1100 would end at 1400 and moves to 979. One
        // of 1281 would land at -2, so it cannot fit.
        x = sw - ww - 1;
        if (x < 0) {
            // The window and the groups are gone after this call, so the function must return at
            // once.
            obj_window_close(o);
            return 0;
        }
    }
    if (y + wh > sh) {
        y = sh - wh - 1;
        if (y < 0) {
            obj_window_close(o);
            return 0;
        }
    }
    twin_move_window(win, x, y);
    // The gadgets are realized after the window has its final size and place, and before it is
    // opened.
    for (ListNode* g = o->groups; g; g = g->next)
        for (ListNode* n = reinterpret_cast<GadgetGroup*>(g->data)->gadgets; n; n = n->next)
            tgad_realize(reinterpret_cast<TwinGadget*>(n->data)->id);
    twin_open_window(win);
    return 1;
}

void obj_window_close(QVL_OBJEKT* o)
{
    if (!o->window)
        return;
    TwinWindow* win = o->window;
    // Cleared before the window is disposed of: a callback arriving meanwhile finds no object and
    // cannot close the window a second time.
    o->window = nullptr;
    svc_app_window_list_remove(win);
    twin_dispose_window(win);
    // Each group record is freed before the list nodes that point to it. The list is then emptied,
    // so the next open starts without old groups.
    for (ListNode* g = o->groups; g; g = g->next)
        obj_free_gadget_group(reinterpret_cast<GadgetGroup*>(g->data));
    list_free(o->groups);
    o->groups = nullptr;
}

int obj_window_closed(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    if (o)
        obj_window_close(o);
    return 1;
}

int obj_window_key(TwinWindow* win, int ch)
{
    if (ch != 27)
        return 1;
    // The window may be disposed of by this call, so nothing may use win afterwards.
    obj_window_closed(win);
    return 0;
}

int obj_window_refresh(TwinWindow* win)
{
    twin_refresh(win);
    return 1;
}

// Redraws the gadgets first, then goes through the groups from top to bottom, so what a group
// draws itself lies over the gadgets. A window without an object still gets its gadgets.
int obj_window_draw(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    tgad_redraw_all(win);
    if (!o)
        return 1;
    int x0 = twin_border(win, 2) + 6;
    int x1 = win->w - twin_border(win, 3) - 7;
    for (ListNode* n = o->groups; n; n = n->next) {
        GadgetGroup* g = reinterpret_cast<GadgetGroup*>(n->data);
        // The last group has nothing below it and gets no separator.
        if (n->next) {
            // Etched separator under the group.
            int keep = tdraw_get_color(win);
            tdraw_set_color(win, shell_settings.separator_colour1);
            tdraw_line(win, x0, g->bottom, x1, g->bottom);
            tdraw_set_color(win, shell_settings.separator_colour2);
            tdraw_line(win, x0, g->bottom + 1, x1, g->bottom + 1);
            // The pen is put back before the group draws, so the separator colours do not leak
            // into its drawing.
            tdraw_set_color(win, keep);
        }
        // The draw function receives the window alone and has to find its object through
        // obj_window_object.
        if (g->draw)
            g->draw(win);
    }
    return 1;
}

// ---- Gadget groups -------------------------------------------------------------

int obj_add_gadget_group(QVL_OBJEKT* o, const char* name, ListNode* gadgets, intptr_t user_data, int width, int bottom,
                         GadgetGroupDraw draw, GadgetGroupFree free_data)
{
    // Zeroed memory also ends the name: at most 31 characters are copied into the 32, so the last
    // byte stays 0.
    GadgetGroup* g = static_cast<GadgetGroup*>(std::calloc(1, sizeof(GadgetGroup)));
    if (!g)
        return 0;
    std::strncpy(g->name, name ? name : "", sizeof g->name - 1);
    g->gadgets = gadgets;
    g->user_data = user_data;
    g->width = width;
    g->bottom = bottom;
    g->draw = draw;
    g->free_data = free_data;
    if (!list_append(&o->groups, reinterpret_cast<intptr_t>(g))) {
        // Just the record is freed. The gadget list and user_data pass to the group on success;
        // after a 0 they still belong to the caller, who must free them.
        std::free(g);
        return 0;
    }
    return 1;
}

// Frees the group's record, its list nodes and its user data, but neither the gadgets, which are
// the library's, nor the node in o->groups that points here. The caller has to drop that node.
int obj_free_gadget_group(GadgetGroup* g)
{
    list_free(g->gadgets);
    if (g->free_data)
        g->free_data(g->user_data);
    else
        std::free(reinterpret_cast<void*>(g->user_data));
    std::free(g);
    return 1;
}

GadgetGroup* obj_find_gadget_group(QVL_OBJEKT* o, const char* name)
{
    size_t len = std::strlen(name);
    for (ListNode* n = o->groups; n; n = n->next) {
        GadgetGroup* g = reinterpret_cast<GadgetGroup*>(n->data);
        // Compares as many characters as the searched name has, so "SU" would find "SURF" too, and
        // the first match in the list wins. No group's name should begin with the name of a later
        // one.
        if (std::strncmp(g->name, name, len) == 0)
            return g;
    }
    return nullptr;
}

// Null for an unknown group or an index outside its list; i is checked against the count before
// the list is read.
TwinGadget* obj_group_gadget(QVL_OBJEKT* o, const char* group, int i)
{
    GadgetGroup* g = obj_find_gadget_group(o, group);
    if (!g || i < 0 || list_count(g->gadgets) <= i)
        return nullptr;
    return reinterpret_cast<TwinGadget*>(list_nth_data(g->gadgets, i));
}

// 0 means either no such group or a group without data.
intptr_t obj_group_data(QVL_OBJEKT* o, const char* group)
{
    GadgetGroup* g = obj_find_gadget_group(o, group);
    return g ? g->user_data : 0;
}

// ---- The base requester: the name field ------------------------------------------

int qvl_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int label_w = 0, label_h = 0, field_w = 0, field_h = 0;
    // Measured with three letters more than the label shows, which leaves a gap before the field.
    tdraw_text_size(main, "Nameppp", &label_w, &label_h);
    tdraw_text_size(main, "0123456790abcde", &field_w, &field_h);
    int top = twin_border(main, 0);
    int left = twin_border(main, 2);
    int gh = field_h * 4 / 3;
    // The label stands left of the field: above it, it would lie under the
    // caption.
    int id = tgad_string_field(win, left + shell_settings.left_margin + label_w, top + 2, field_w, gh, "Name",
                               TGAD_LABEL_LEFT, 32, reinterpret_cast<intptr_t>(o), name_gadget_callback);
    // The group's list holds gadget pointers, not ids, so the id is looked up once here.
    TwinGadget* g = tgad_find(id);
    if (!g)
        return 0;
    tgad_set_string(id, o->name, 0);
    ListNode* gadgets = nullptr;
    if (!list_push_front(&gadgets, reinterpret_cast<intptr_t>(g)))
        return 0;
    *w = field_w + left + label_w + 15;
    *h = top + field_h + 7;
    // On failure the list is still owned here. The gadget stays with the window, which
    // obj_window_open closes when the requester fails.
    if (!obj_add_gadget_group(o, "OBJEKT", gadgets, 0, *w, *h, obj_name_group_refresh, nullptr)) {
        list_free(gadgets);
        return 0;
    }
    return 1;
}

// Carries a typed name to the object and returns what obj_set_name returned. During a refresh it
// does nothing, or the text being set would be taken for typing.
int obj_name_gadget_changed(QVL_OBJEKT* o, const char* text)
{
    if (name_refresh_running)
        return 1;
    int ok = obj_set_name(o, text);
    // A name taken by another object comes back changed: the field shows
    // the name the object got.
    if (o->window && std::strcmp(o->name, text) != 0)
        obj_name_group_refresh(o->window);
    return ok;
}

// Serves both as the group's draw function and as the way back from obj_name_gadget_changed. The
// flag is up just around the set call; it is one flag for all object windows.
int obj_name_group_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    if (!o)
        return 0;
    TwinGadget* g = obj_group_gadget(o, "OBJEKT", 0);
    if (!g)
        return 0;
    name_refresh_running = 1;
    tgad_set_string(g->id, o->name, 0);
    name_refresh_running = 0;
    return 1;
}
