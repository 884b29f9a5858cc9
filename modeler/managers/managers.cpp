// Object icons in the manager windows, the tool actions the managers share
// (duplicate, delete, sequence, info, save, edit), the sort orders of object
// lists and the five manager windows themselves.
#include "modeler/managers/managers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/kamera.h"
#include "objects/classes/bezier.h"
#include "objects/geo/pkl.h"
#include "objects/geo/pointset.h"
#include "objects/system/qvl_objekt.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "animation/sequence.h"
#include "modeler/help/help.h"
#include "modeler/seq/seqman.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "objects/materials/grund_mat.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"

// Keeps object icons in step with the scene's objects and carries out the actions, sorting,
// dragging and window switching that the manager windows share. Functions called when objects are
// added, renamed or deleted update the windows held in mgr_windows, skipping empty entries. The
// tool actions take their objects from the selection and fall back on the dropped object when it
// is empty. managers_create fills the table and then gives icons to the objects that already
// exist; managers_free empties it again. manager_show decides which window is open in each of the
// two hosts and records it in shown_in and in_front.
IconWindow* mgr_windows[MGR_COUNT] = {};
int mgr_sort_mode = 0;

namespace {

QVL_OBJEKT* OBJ(intptr_t o) { return reinterpret_cast<QVL_OBJEKT*>(o); }
intptr_t as_word(QVL_OBJEKT* o) { return reinterpret_cast<intptr_t>(o); }

// Both label functions write here and return its c_str(), so a returned pointer holds only until
// the next label is built. The drawing functions therefore copy the text first.
std::string label_buffer;      // one label at a time
int in_front = -1;             // the manager shown in the main window
// Indexed by host_slot. manager_show compares against it to leave a window alone that is already
// up.
IconWindow* shown_in[2] = {};  // the icon window each host shows: main window, drag-drop window
TwinWindow* hosts[2] = {};

// The four manager windows that follow the objects.
constexpr int followers[4] = {MGR_PKL, MGR_MATERIAL, MGR_HIRARCHIE, MGR_TOOL};

// The class test comes before the GEO cast, so an object that is not geometry counts zero points.
int point_count(QVL_OBJEKT* o) { return obj_is_a(o, CLS_GEO_OBJEKT) ? pts_get_count(&GEO(o)->points) : 0; }

int text_width(IconWindow* iw, const char* text, int* height)
{
    // Without display data the window cannot measure text, so the screen measures it; icons can
    // thus be sized before their window is up.
    int w = 0, h = 0;
    if (iw && iw->window && iw->window->data)
        tdraw_text_size(iw->window, text, &w, &h);
    else
        tdraw_text_size_screen(text, &w, &h);
    *height = h;
    return w;
}

// Objects a tool action works on: the selection of the open manager, or the
// dropped object alone when nothing is selected.
std::vector<QVL_OBJEKT*> action_objects(intptr_t dropped)
{
    // The selection is copied, so the caller may clear it or delete objects while walking the
    // result.
    std::vector<QVL_OBJEKT*> out;
    // The current icon window wins over the first open manager.
    IconWindow* iw = icw_current() ? icw_current() : mgr_open_manager();
    for (ListNode* n = icw_get_selection(iw); n; n = n->next)
        out.push_back(OBJ(n->data));
    if (out.empty() && dropped)
        out.push_back(OBJ(dropped));
    return out;
}

bool still_there(QVL_OBJEKT* o)
{
    // Only pointers are compared and o is never dereferenced, so the question may be asked about
    // an object that has already been deleted.
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (OBJ(n->data) == o)
            return true;
    return false;
}

void redraw_manager(IconWindow* iw)
{
    if (iw)
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

}  // namespace

// ---- Following the objects -----------------------------------------------------------

int mgr_add_object_icons(QVL_OBJEKT* o)
{
    // Managers that do not exist yet are passed over; managers_create gives their icons to the
    // objects made before it.
    for (int m : followers)
        if (mgr_windows[m])
            icw_add_object(mgr_windows[m], as_word(o));
    return 1;
}

int mgr_object_deleted(QVL_OBJEKT* o)
{
    // The views stop being aligned on an object that goes.
    if (view_aligned_on && OBJ(view_aligned_on) == o)
        view_align_on_object(nullptr);
    // All five windows are searched here, the Display-Manager included, not just the four
    // followers.
    for (int m = 0; m < MGR_COUNT; m++)
        if (mgr_windows[m] && icw_find_icon(mgr_windows[m], as_word(o))) {
            // The icon is wiped from the display while the window can still look it up by its
            // object; only then is its entry dropped.
            icw_erase_icon(mgr_windows[m], as_word(o));
            icw_remove_object(mgr_windows[m], as_word(o));
        }
    delhook_run(o);
    return 1;
}

int mgr_object_renamed(QVL_OBJEKT* o)
{
    // A new name changes the width of the label and so of the icon. Geometry is resized in the
    // four followers, a material in the MATERIAL-Manager alone, and the icon is redrawn only when
    // the resize reports success.
    if (obj_is_a(o, CLS_GEO_OBJEKT)) {
        for (int m : followers)
            if (mgr_windows[m] && icw_resize_icon(mgr_windows[m], as_word(o)))
                icw_refresh_object(mgr_windows[m], as_word(o));
    } else if (obj_is_a(o, CLS_GRUND_MAT) && mgr_windows[MGR_MATERIAL]) {
        if (icw_resize_icon(mgr_windows[MGR_MATERIAL], as_word(o)))
            icw_refresh_object(mgr_windows[MGR_MATERIAL], as_word(o));
    }
    return 1;
}

IconWindow* mgr_open_manager(void)
{
    for (int m : {MGR_HIRARCHIE, MGR_TOOL, MGR_PKL, MGR_MATERIAL, MGR_DISPLAY})
        if (mgr_windows[m] && icw_is_open(mgr_windows[m]))
            return mgr_windows[m];
    return nullptr;
}

// ---- Labels, sizes, accepting, drawing -----------------------------------------------

const char* mgr_label_pkl(intptr_t o)
{
    // The class test must come first, because pkl_contains is handed the object through the GEO
    // cast.
    bool in_main = obj_is_a(OBJ(o), CLS_GEO_OBJEKT) && pkl_main_id && pkl_contains(pkl_main_id, GEO(OBJ(o)));
    label_buffer = std::string(in_main ? "+ " : "- ") + OBJ(o)->name;
    return label_buffer.c_str();
}

const char* mgr_label_name(intptr_t o)
{
    label_buffer = OBJ(o)->name;
    return label_buffer.c_str();
}

void mgr_size_pkl(IconWindow* iw, intptr_t o, int* width, int* height)
{
    // Integer arithmetic, multiplied before dividing: a label 61 wide and 16 high gives (61 + 3) *
    // 9 / 8 + 10 = 82 by 16 * 5 / 4 = 20.
    int h = 0;
    int w = text_width(iw, mgr_label_pkl(o), &h);
    *width = (w + 3) * 9 / 8 + 10;
    *height = h * 5 / 4;
}

void mgr_size_name(IconWindow* iw, intptr_t o, int* width, int* height)
{
    // The plain name gets no extra 3 in the product but a wider margin: a label 64 wide and 16
    // high gives 72 + 12 = 84 by 20.
    int h = 0;
    int w = text_width(iw, mgr_label_name(o), &h);
    *width = w * 9 / 8 + 12;
    *height = h * 5 / 4;
}

int mgr_accept_geo(intptr_t o) { return obj_is_a(OBJ(o), CLS_GEO_OBJEKT); }

namespace {

// The icon's face: filled in the frame pen, a light and a dark outline, the
// label centred on the bottom line.
void draw_shape(IconWindow* iw, int x, int y, int w, int h, const char* label, std::initializer_list<int> light,
                std::initializer_list<int> dark, bool dim)
{
    TwinWindow* win = iw->window;
    // The face is filled before anything else, which also covers an earlier label at the same
    // place.
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, x, y, x + w, y + h);
    std::vector<int32_t> xs, ys;
    // The points come as flat x, y pairs, so {x0, ym, x0 + 5, y0} is a line of two points. The
    // list must hold an even number of values, since the loop steps by two until it meets the end
    // exactly.
    auto line = [&](std::initializer_list<int> pts, int colour) {
        xs.clear();
        ys.clear();
        for (auto it = pts.begin(); it != pts.end(); it += 2) {
            xs.push_back(*it);
            ys.push_back(*(it + 1));
        }
        tdraw_set_color(win, colour);
        tdraw_polyline(win, static_cast<int>(xs.size()), xs.data(), ys.data());
    };
    line(light, tdraw_white_color(win));
    line(dark, tdraw_black_color(win));
    int tw = 0, th = 0;
    tdraw_text_size(win, label, &tw, &th);
    // An object without points has its label dimmed: in grey, which stays
    // readable on the light icon face, where white would vanish.
    int dimmed = app.colours.grey > 0 ? app.colours.grey : tdraw_white_color(win);
    tdraw_set_color(win, dim ? dimmed : tdraw_text_color(win));
    // A label 61 wide on an icon 82 wide starts (82 - 61) / 2 = 10 from the left edge; its y lies
    // 2 above the icon's bottom.
    tdraw_text(win, label, x + (w - tw) / 2, y + h - 2);
}

}  // namespace

void mgr_draw_object(IconWindow* iw, intptr_t o, int x, int y)
{
    int w = 0, h = 0;
    // The stored icon size is used when there is one; otherwise it is worked out by the same rule
    // that sizes the icons.
    if (!icw_get_icon_size(iw, o, &w, &h))
        mgr_size_pkl(iw, o, &w, &h);
    std::string label = mgr_label_pkl(o);
    int x0 = x, y0 = y, x1 = x + w, y1 = y + h, ym = (y0 + y1) / 2;
    // Objects that are not geometry count zero points and are dimmed as well. The Bezier branch
    // passes false and is never dimmed.
    bool dim = point_count(OBJ(o)) == 0;
    // The first matching class decides the outline: a slanted box for Bezier objects, a point on
    // the left for polygon objects, a step cut from the upper left corner for texture objects, and
    // a box pointed on both sides for everything else.
    if (obj_is_a(OBJ(o), CLS_BEZIER))
        draw_shape(iw, x, y, w, h, label.c_str(), {x0, y1, x0 + 5, y0, x1, y0}, {x1, y0, x1 - 5, y1, x0 + 1, y1},
                   false);
    else if (obj_is_a(OBJ(o), CLS_POL_OBJEKT))
        draw_shape(iw, x, y, w, h, label.c_str(), {x0, ym, x0 + 10, y0, x1 - 1, y0},
                   {x1 - 1, y0, x1 - 1, y1, x0 + 10, y1, x0, ym}, dim);
    else if (!obj_is_a(OBJ(o), CLS_TEXTUR_OBJ))
        draw_shape(iw, x, y, w, h, label.c_str(), {x0, ym, x0 + 5, y0, x1 - 5, y0, x1, ym},
                   {x1, ym, x1 - 5, y1, x0 + 5, y1, x0, ym}, dim);
    else
        draw_shape(iw, x, y, w, h, label.c_str(), {x0, y1, x0, ym, x0 + 5, ym, x0 + 5, y0, x1 - 1, y0},
                   {x1 - 1, y0, x1 - 1, y1, x0, y1}, dim);
}

void mgr_draw_tab(IconWindow* iw, intptr_t o, int x, int y)
{
    int w = 0, h = 0;
    if (!icw_get_icon_size(iw, o, &w, &h))
        mgr_size_name(iw, o, &w, &h);
    std::string label = mgr_label_name(o);
    // A tab: the top edge is 6 shorter than the bottom at either end.
    draw_shape(iw, x, y, w, h, label.c_str(), {x, y + h, x + 6, y, x + w - 6, y},
               {x + w - 6, y, x + w, y + h, x + 1, y + h}, false);
}

void mgr_draw_notched(IconWindow* iw, intptr_t o, int x, int y)
{
    int w = 0, h = 0;
    if (!icw_get_icon_size(iw, o, &w, &h))
        mgr_size_name(iw, o, &w, &h);
    std::string label = mgr_label_name(o);
    // The notch takes the lower right corner, 6 wide and from half height down: with y = 100 and h
    // = 20 it begins at 110.
    int x1 = x + w, y1 = y + h, ym = y + h / 2;
    draw_shape(iw, x, y, w, h, label.c_str(), {x, y1, x, y, x1, y}, {x1, y, x1, ym, x1 - 6, ym, x1 - 6, y1, x, y1},
               false);
}

// ---- Tool actions ---------------------------------------------------------------------

void mgr_duplicate_name(const char* name, char* out)
{
    // At most 31 characters are looked at, so the digit branch fits the 32 bytes of out with its
    // terminator. "Box3" becomes "Box4", "Box" becomes "Box1", and an empty name becomes "1".
    size_t n = strnlen(name, 31);
    if (n > 0 && std::isdigit(static_cast<unsigned char>(name[n - 1]))) {
        // The last digit goes up by one character code: a final 9 becomes ':'.
        std::memcpy(out, name, n);
        out[n - 1] = static_cast<char>(name[n - 1] + 1);
        // memcpy took only the n characters, so the terminator is set by hand.
        out[n] = 0;
    } else {
        // 30 characters, the "1" and the terminator fill the 32 bytes exactly; a longer name loses
        // its tail rather than the "1".
        std::snprintf(out, 32, "%.30s1", name);
    }
}

QVL_OBJEKT* mgr_duplicate_object(QVL_OBJEKT* o, char* msg)
{
    // The camera of the views takes precedence; app.camera counts only when they have none.
    QVL_OBJEKT* camera = dm_get_camera() ? dm_get_camera() : app.camera;
    if (o == camera) {
        std::snprintf(msg, 100, "%s", "Kamera kann nicht verdoppelt werden");
        return nullptr;
    }
    if (o == app.ambient) {
        std::snprintf(msg, 100, "%s", "Ambientes Licht kann nicht verdoppelt werden");
        return nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s", o->name);
    QVL_OBJEKT* copy = obj_create(static_cast<int>(o->class_id));
    // An object that was created but could not be filled is deleted again, so a failure leaves no
    // half-made copy behind.
    if (!copy || !obj_copy_to(o, copy)) {
        if (copy)
            obj_delete(copy);
        std::snprintf(msg, 100, "Verdoppeln bei %s nicht geklappt", name);
        return nullptr;
    }
    char new_name[32];
    mgr_duplicate_name(name, new_name);
    // The copy took the original's name and was renamed to a free one on
    // the way; it is named again only when that is not the wanted name
    // (naming it again to its own name would count it as taken).
    if (std::strcmp(copy->name, new_name) != 0)
        obj_set_name(copy, new_name);
    return copy;
}

void mgr_duplicate(intptr_t dropped)
{
    IconWindow* iw = mgr_open_manager();
    std::vector<QVL_OBJEKT*> objects = action_objects(dropped);
    twin_busy_on();
    // The window stays frozen while the copies are made and is laid out once at the end.
    icw_freeze(iw);
    // Stays empty unless a copy is refused or fails, and so doubles as the error flag after the
    // loop.
    char failure[100] = "";
    // The first failure ends the run; copies made before it remain.
    for (QVL_OBJEKT* o : objects)
        if (!mgr_duplicate_object(o, failure))
            break;
    icw_thaw(iw);
    twin_busy_off();
    redraw_manager(iw);
    if (*failure)
        app_notice(failure);
}

void mgr_delete(QVL_OBJEKT* dropped, void (*after)(void))
{
    // A locked object that was dropped is refused before the question is even asked.
    if (dropped && !obj_lock_allows(dropped, 0, 0xffffffffu)) {
        app_notice("Nicht erlaubt");
        return;
    }
    IconWindow* iw = icw_current() ? icw_current() : mgr_open_manager();
    // Collected before the selection is cleared below; afterwards only the dropped object would be
    // found.
    std::vector<QVL_OBJEKT*> objects = action_objects(as_word(dropped));
    // Zero selected means that the dropped object alone is meant, so it gets the singular question
    // just as one does.
    int selected = list_count(icw_get_selection(iw));
    if (!app_ask(selected < 2 ? "Wirklich loeschen (dann isses weg) ?" : "Wirklich loeschen (dann sindse weg) ?"))
        return;
    icw_clear_selection(iw);
    for (QVL_OBJEKT* o : objects) {
        // A deletion may take further objects with it; each is asked for
        // its own lock, and a locked one stays.
        if (!still_there(o))
            continue;
        if (!obj_lock_allows(o, 0, 0xffffffffu)) {
            app_notice("Nicht erlaubt");
            continue;
        }
        // Both roles are noted while the object still exists, because the replacements are made
        // only after it has been deleted.
        bool camera = o == app.camera || o == dm_get_camera();
        bool ambient = o == app.ambient;
        for (int m = 0; m < MGR_COUNT; m++)
            icw_erase_icon(mgr_windows[m], as_word(o));
        obj_delete(o);
        if (camera) {
            app.camera = app_new_camera();
        }
        if (ambient) {
            // A deleted ambient light is replaced at once. app.ambient and mat_ambient_light must
            // name the same material; both become null when none can be created.
            QVL_OBJEKT* a = obj_create(CLS_GRUND_MAT);
            if (a)
                obj_set_name(a, "Ambientes Licht");
            app.ambient = a;
            mat_ambient_light = a;
        }
    }
    // Runs even when locks kept some objects in place, but not when the user declined the
    // question.
    if (after)
        after();
}

void mgr_sequence(intptr_t o)
{
    QVL_OBJEKT* obj = OBJ(o);
    // An object's old sequence is freed only after the user agrees, and before the new one is
    // made.
    if (seq_find_for_object(obj)) {
        char question[100];
        std::snprintf(question, sizeof question, "Sequenz fuer %s existiert schon, Ersetzen ", obj->name);
        if (!app_ask(question))
            return;
        seq_free(seq_find_for_object(obj));
    }
    char msg[APP_MSG] = "";
    if (!seq_new_for_object(obj, msg)) {
        if (msg[0])
            app_notice(msg);
        return;
    }
    seq_show_for_object(obj, 1);
}

void mgr_object_info(intptr_t o)
{
    QVL_OBJEKT* obj = OBJ(o);
    char type[64] = "";
    obj_type_name(obj, type);
    // The text belongs to this function and is released with free once the page holds a copy; it
    // may be null, which leaves that part of the page empty.
    char* info = obj_info_text(obj);
    // The class number is checked against the table's size before it is used as an index, and a
    // class without a short name yields an empty one.
    const char* short_name =
        obj->class_id < CLS_COUNT && obj_class_short_names[obj->class_id] ? obj_class_short_names[obj->class_id] : "";
    // The page has "HELP" and "1" on its first two lines, then the type with its short name, then
    // the type again after "&", then the object's own text.
    std::string page = std::string("HELP\n1\n") + type + " " + short_name + "\n&" + type + " \n" + (info ? info : "");
    std::free(info);
    TwinWindow* win = app.dragdrop_window ? app.dragdrop_window : app.main_window;
    help_show_text(win, page.c_str());
}

namespace {
// Carries the objects from mgr_save to save_after_drop. The list nodes are owned here, the objects
// are not.
ListNode* pending_save = nullptr;

void save_after_drop()
{
    ListNode* objects = pending_save;
    // Emptied before writing starts, so another mgr_save in the meantime cannot free the list
    // being written.
    pending_save = nullptr;
    char msg[APP_MSG] = "";
    if (!app_write_with_hierarchy(objects, msg) && msg[0])
        app_notice(msg);
    list_free(objects);
}
}  // namespace

void mgr_save(intptr_t o)
{
    // A list still waiting from an earlier save is dropped, so only the latest one is written.
    list_free(pending_save);
    pending_save = nullptr;
    for (QVL_OBJEKT* obj : action_objects(o))
        list_append(&pending_save, as_word(obj));
    // The file requester comes once the drop is over.
    icw_set_after_drop(save_after_drop);
}

void mgr_tool_info_click(void) { app_notice("Schieben Sie das Tool auf ein Objekt-Icon"); }
void mgr_edit_info_click(void) { app_notice("Schieben Sie das -Edit- Tool auf ein Objekt"); }
void mgr_edit_drop(intptr_t o) { obj_window_open(OBJ(o)); }
void mgr_save_all_click(void)
{
    // Without a write_all hook a click queues nothing.
    if (app_hooks.write_all)
        icw_set_after_drop(app_hooks.write_all);
}

// ---- Sorting ------------------------------------------------------------------------------

int mgr_compare_by_name(intptr_t a, intptr_t b)
{
    const char* x = OBJ(a)->name;
    const char* y = OBJ(b)->name;
    for (;; x++, y++) {
        // The cast keeps characters above 127 from reaching toupper as negative values, for which
        // it is undefined. Case is ignored: "cube" comes before "Cuboid", decided by E against O.
        int cx = std::toupper(static_cast<unsigned char>(*x)), cy = std::toupper(static_cast<unsigned char>(*y));
        if (cx != cy)
            return cx < cy ? -1 : 1;
        // Both names ended together. When only one ends, its zero is the smaller value above, so
        // "Box" sorts before "Box1".
        if (!cx)
            return 0;
    }
}

int mgr_compare_by_class(intptr_t a, intptr_t b)
{
    uint32_t ca = OBJ(a)->class_id, cb = OBJ(b)->class_id;
    if (ca != cb)
        return ca < cb ? -1 : 1;
    // Within one class the name decides.
    return mgr_compare_by_name(a, b);
}

int mgr_compare_by_points(intptr_t a, intptr_t b)
{
    // Counts are compared only between two geometry objects; a pair with any other object falls
    // back on class and name.
    if (!obj_is_a(OBJ(a), CLS_GEO_OBJEKT) || !obj_is_a(OBJ(b), CLS_GEO_OBJEKT))
        return mgr_compare_by_class(a, b);
    int pa = point_count(OBJ(a)), pb = point_count(OBJ(b));
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

int mgr_compare(intptr_t a, intptr_t b)
{
    switch (mgr_sort_mode) {
    case 1: return mgr_compare_by_class(a, b);
    case 2: return mgr_compare_by_points(a, b);
    default: return mgr_compare_by_name(a, b);
    }
}

// A mode outside 0 to 2 becomes 0, so 3 or -1 sorts by name.
void mgr_set_sort_mode(int mode) { mgr_sort_mode = mode >= 0 && mode <= 2 ? mode : 0; }

// ---- The five windows -----------------------------------------------------------------------

int managers_engine_init(void)
{
    icw_init();
    return 1;
}

void managers_engine_exit(void)
{
    // The engine destroys the windows itself, so the table and the other pointers to them are only
    // cleared afterwards, not destroyed a second time.
    icw_destroy_all();
    for (IconWindow*& w : mgr_windows)
        w = nullptr;
    shell_settings.pkl_manager = nullptr;
    in_front = -1;
    shown_in[0] = shown_in[1] = nullptr;
}

namespace {

// Slot 1 is used only for a drag-drop window of its own. A null host, or one window serving as
// both hosts, gives slot 0.
int host_slot(TwinWindow* host) { return host && host == hosts[1] && host != hosts[0] ? 1 : 0; }

// Indexed by the MGR_ numbers, so the order must follow that enum.
const char* const manager_names[MGR_COUNT] = {"PKL-Manager", "MATERIAL-Manager", "HIRARCHIE-Manager", "TOOL-Manager",
                                              "Display-Manager"};

}  // namespace

int managers_create(TwinWindow* host, TwinWindow* main_window)
{
    // Must be set before manager_show is called below, since host_slot compares against these two.
    hosts[0] = main_window;
    hosts[1] = host;
    in_front = -1;
    shown_in[0] = shown_in[1] = nullptr;
    for (int m = 0; m < MGR_COUNT; m++) {
        TwinWindow* display = m == MGR_DISPLAY ? main_window : host;
        mgr_windows[m] = icw_create(manager_names[m], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!mgr_windows[m] || !icw_open_window(mgr_windows[m], display)) {
            // A failure part way takes down the windows already created, so the caller finds
            // either all managers or none.
            managers_free();
            return 0;
        }
    }
    shell_settings.pkl_manager = mgr_windows[MGR_PKL];
    // The managers' icon types and tools, the Display-Manager's tools, and
    // the objects' own tools.
    if (!tman_init() || !pman_init() || !mman_init() || !hman_init() || !dm_add_tools()) {
        managers_free();
        return 0;
    }
    kam_register_show_texture_tool();
    bez_register_to_drei_tool();
    // Objects that exist already are caught up with here; those without a name and the secret ones
    // get no icon.
    for (ListNode* n = ObjectWorld; n; n = n->next)
        if (OBJ(n->data)->name[0] && !obj_is_secret(OBJ(n->data)))
            mgr_add_object_icons(OBJ(n->data));
    // At start the main window shows the Display-Manager, whose views and
    // status line the first drawing puts there; a drag-drop window of its
    // own shows the TOOL-Manager.
    if (host && host != main_window)
        manager_show(MGR_TOOL, host);
    // Shown last, so in_front ends on the Display-Manager even when app.main_window is not set and
    // each manager shown counts as being in front.
    manager_show(MGR_DISPLAY, main_window);
    return 1;
}

void managers_free(void)
{
    // Taken by reference so that the table entry itself becomes null, not a copy of it.
    for (IconWindow*& w : mgr_windows) {
        icw_destroy(w);
        w = nullptr;
    }
    shell_settings.pkl_manager = nullptr;
    in_front = -1;
    shown_in[0] = shown_in[1] = nullptr;
}

int manager_in_front(void) { return in_front; }

void manager_show(int manager, TwinWindow* host)
{
    if (manager < 0 || manager >= MGR_COUNT || !mgr_windows[manager])
        return;
    IconWindow* iw = mgr_windows[manager];
    int slot = host_slot(host);
    // The record alone is not enough: a window may have been closed since it was noted, and then
    // it has to be opened again.
    if (shown_in[slot] == iw && icw_is_open(iw))
        return;
    // One icon window at a time in a display window.
    icw_close_all_of_window(icw_get_window(iw));
    shown_in[slot] = iw;
    icw_open(iw);
    // A manager shown in a separate drag-drop window leaves in_front as it was.
    if (icw_get_window(iw) == app.main_window || !app.main_window)
        in_front = manager;
}

void manager_refresh_front(void)
{
    if (IconWindow* iw = mgr_open_manager())
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

// The plot-body lists destroy their manager on the object model's side; the
// manager table forgets it then.
void mgr_destroy_icon_window(IconWindow* iw)
{
    // The entry is cleared before the window goes, so the table never holds a pointer to a
    // destroyed window.
    for (IconWindow*& w : mgr_windows)
        if (w == iw)
            w = nullptr;
    icw_destroy(iw);
}

// ---- Dragging free space.

namespace {

void outline(TwinWindow* win, const Icon* i, int dx, int dy)
{
    int x0 = i->x + dx, y0 = i->y + dy, x1 = x0 + i->width, y1 = y0 + i->height;
    // The first corner is repeated to close the rectangle. An icon at (10, 20), 80 by 20, moved by
    // (5, -5), is outlined from (15, 15) to (95, 35).
    int32_t xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    tdraw_polyline(win, 5, xs, ys);
}

}  // namespace

void mgr_drag_outlines(IconWindow* iw, const MgrIconDrag* d)
{
    TwinWindow* win = iw ? iw->window : nullptr;
    if (!win || !iw->open || iw->frozen || !win->open || !win->data)
        return;
    // The window's drawing mode and colour are put back at the end, so later drawing is not done
    // in complement mode.
    int mode = tdraw_get_mode(win), colour = tdraw_get_color(win);
    tdraw_mode_complement(win);
    tdraw_set_color(win, tdraw_text_color(win));
    if (d->items.empty()) {
        for (ListNode* tn = iw->types; tn; tn = tn->next)
            for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next)
                outline(win, reinterpret_cast<Icon*>(n->data), d->dx, d->dy);
    } else {
        // An object that has no icon in this window is skipped.
        for (intptr_t o : d->items)
            if (Icon* i = icw_find_icon(iw, o))
                outline(win, i, d->dx, d->dy);
    }
    tdraw_set_mode(win, mode);
    tdraw_set_color(win, colour);
}

void mgr_drag_start(IconWindow* iw, MgrIconDrag* d, int x, int y)
{
    // items and vertical are not reset here, so the caller sets them beforehand. With a zero
    // offset the first outlines lie right on the icons.
    d->active = 1;
    d->x = x;
    d->y = y;
    d->dx = d->dy = 0;
    mgr_drag_outlines(iw, d);
}

void mgr_drag_move(IconWindow* iw, MgrIconDrag* d, int x, int y)
{
    // Drawn once more at the old offset, which erases the outlines, and only then at the new one;
    // the offset must not change before this call. A drag begun at (100, 50) with the pointer now
    // at (130, 45) gives dx 30 and dy -5, or dx 0 when vertical.
    mgr_drag_outlines(iw, d);
    d->dx = d->vertical ? 0 : x - d->x;
    d->dy = y - d->y;
    mgr_drag_outlines(iw, d);
}

int mgr_drag_finish(IconWindow* iw, MgrIconDrag* d, int x, int y)
{
    if (!d->active)
        return 0;
    // Erases at the last drawn offset, before the final one replaces it. Nothing is drawn
    // afterwards; the caller reads dx and dy to move the icons.
    mgr_drag_outlines(iw, d);
    d->active = 0;
    d->dx = d->vertical ? 0 : x - d->x;
    d->dy = y - d->y;
    return 1;
}
