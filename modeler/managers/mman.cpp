// The MATERIAL-Manager: geometric objects on the left, materials on the
// right. An object dropped on a material, or a material on an object, gives
// the material to the object; a material dropped on another copies its data
// into it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "objects/system/classes.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/help/help.h"
#include "tovak/tdraw.h"

// Fills the callback tables of one icon window and carries out what is dropped or dragged there.
// After mman_init has registered them, the window calls back with icon words, which OBJ turns into
// object pointers. The drop handlers settle which icons are meant through selection_or, hand
// materials over through give, and then put the dragged icon back. A drag on empty space runs
// left_down, move and left_up in that order over the shared scroll record; mman_scroll adds up the
// distance until arrange sets it back to zero.
int mman_scroll = 0;

namespace {

QVL_OBJEKT* OBJ(intptr_t o) { return reinterpret_cast<QVL_OBJEKT*>(o); }
IconWindow* mw() { return mgr_windows[MGR_MATERIAL]; }

// Stays set until the first draw, when pre_draw arranges the icons once.
int first_arrangement = 1;

MgrIconDrag scroll;  // a drag on free space scrolls the icons up and down

// The class test has to come first, because GEO is applied to o only after it. Without a main list
// the answer is false.
bool in_main(QVL_OBJEKT* o) { return obj_is_a(o, CLS_GEO_OBJEKT) && pkl_main_id && pkl_contains(pkl_main_id, GEO(o)); }

// Texture objects are refused even where they count as geometric objects, so arrange and the
// scroll drag do not collect them.
int accept_object(intptr_t o) { return obj_is_a(OBJ(o), CLS_GEO_OBJEKT) && !obj_is_a(OBJ(o), CLS_TEXTUR_OBJ); }
int accept_material(intptr_t o) { return obj_is_a(OBJ(o), CLS_GRUND_MAT); }

void draw_material(IconWindow* iw, intptr_t o, int x, int y)
{
    if (obj_is_a(OBJ(o), CLS_TEXTUR_MAT))
        mgr_draw_notched(iw, o, x, y);
    else
        mgr_draw_tab(iw, o, x, y);
}

// Copies the selection, so callers can change icons while they loop. The dragged word is added
// only when nothing is selected; a caller that must have it in the result checks for itself, as
// place does.
std::vector<intptr_t> selection_or(intptr_t dragged)
{
    std::vector<intptr_t> out;
    for (ListNode* n = icw_get_selection(mw()); n; n = n->next)
        out.push_back(n->data);
    if (out.empty())
        out.push_back(dragged);
    return out;
}

// Rows from (x0, y0) up to x1, icons 10 apart, rows icon height + 5 apart.
void lay_rows(IconWindow* iw, ListNode* objects, int x0, int y0, int x1)
{
    int x = x0, y = y0;
    bool first = true;
    for (ListNode* n = objects; n; n = n->next) {
        int w = 0, h = 0;
        if (!icw_get_icon_size(iw, n->data, &w, &h))
            continue;
        // The first icon never wraps, even if it is wider than the row. With x0 = 0, x1 = 100 and
        // icons 40 wide, two fit at 0 and 50; the third would end at 140 and starts a new row.
        if (!first && x + w > x1) {
            x = x0;
            y += h + 5;
        }
        icw_move_icon(iw, n->data, x, y);
        x += w + 10;
        first = false;
    }
}

void arrange(IconWindow* iw, int x0, int y0, int x1, int)
{
    // An odd width gives the spare pixel to the left half: 0 to 301 puts the middle at 301 - 150 =
    // 151.
    int middle = x1 - (x1 - x0) / 2;
    icw_freeze(iw);
    ListNode* objects = list_sort(icw_objects_of_type(iw, accept_object), mgr_compare);
    lay_rows(iw, objects, x0, y0, middle);
    list_free(objects);
    // Set between the two sorts, so in this pass it can only affect the materials.
    mgr_set_sort_mode(1);
    ListNode* materials = list_sort(icw_objects_of_type(iw, accept_material), mgr_compare);
    lay_rows(iw, materials, middle, y0, x1);
    list_free(materials);
    icw_thaw(iw);
    mman_scroll = 0;
}

int pre_draw(IconWindow* iw, int, int, int, int)
{
    if (first_arrangement) {
        // Cleared before arranging, so a draw set off by icw_arrange would not arrange a second
        // time.
        first_arrangement = 0;
        icw_arrange(iw);
    }
    return 1;
}

bool assignable(QVL_OBJEKT* m) { return obj_is_a(m, CLS_OBERFL_MAT) || obj_is_a(m, CLS_NEBEL); }

// The object that the new texture binding brings along: a body's first
// binding when it is a texture binding of this material, a camera's
// background texture object.
QVL_OBJEKT* bound_texture_object(QVL_OBJEKT* o, QVL_OBJEKT* m)
{
    if (obj_is_a(o, CLS_DREI_OBJEKT)) {
        auto* d = reinterpret_cast<DREI_OBJEKT*>(o);
        if (d->bindings) {
            auto* b = reinterpret_cast<MaterialBinding*>(d->bindings->data);
            if (b->kind == BINDING_TEXTURE && b->material == m)
                return b->texture_object;
        }
    } else if (obj_is_a(o, CLS_KAMERA)) {
        return reinterpret_cast<QVL_OBJEKT*>(kam_get_material(GEO(o)));
    }
    return nullptr;
}

// Does nothing for a target that is not geometric, and stops when the assignment is refused. After
// a texture material has been assigned, its texture object joins the main list too, but only if
// the object itself is in that list.
void give(QVL_OBJEKT* m, QVL_OBJEKT* o)
{
    if (!obj_is_a(o, CLS_GEO_OBJEKT))
        return;
    if (!mat_assign_to(m, GEO(o)))
        return;
    if (obj_is_a(m, CLS_TEXTUR_MAT) && in_main(o))
        if (QVL_OBJEKT* t = bound_texture_object(o, m); t && obj_is_a(t, CLS_GEO_OBJEKT))
            pkl_add_object(pkl_main_id, GEO(t));
}

// A single icon only needs drawing again at its home place; with more than one word handled the
// whole window is laid out.
void home_and_redraw(intptr_t dragged, size_t count)
{
    icw_refresh_object(mw(), dragged);
    if (count > 1)
        icw_relayout(mw(), 1, 0, 0, 0, 0);
}

const char* const not_for_geo = "Ambientes Licht kann nicht an geo-Objekte vergeben werden";

// An object dropped on a material: the material goes to it and to every
// selected object.
void object_dropped(intptr_t dragged, intptr_t target)
{
    QVL_OBJEKT* m = OBJ(target);
    std::vector<intptr_t> objects = selection_or(dragged);
    // Both refusals put the dragged icon back, but the notice appears only when the target is a
    // material that objects cannot take.
    if (!obj_is_a(m, CLS_GRUND_MAT) || !assignable(m)) {
        if (obj_is_a(m, CLS_GRUND_MAT))
            app_notice(not_for_geo);
        icw_refresh_object(mw(), dragged);
        return;
    }
    for (intptr_t o : objects)
        give(m, OBJ(o));
    home_and_redraw(dragged, objects.size());
}

// A material dropped on another copies its data into it; dropped on an
// object it is given to it.
void material_dropped(intptr_t dragged, intptr_t target)
{
    IconWindow* iw = mw();
    QVL_OBJEKT* t = OBJ(target);
    if (obj_is_a(t, CLS_GRUND_MAT)) {
        icw_refresh_object(iw, dragged);
        // The target's icon is erased only when the copy took; a refused
        // copy leaves both materials as they were.
        if (!obj_copy_to(OBJ(dragged), t)) {
            app_notice("Nicht geklappt");
            icw_relayout(iw, 1, 0, 0, 0, 0);
            return;
        }
        // Erased while the icon still has its old size, then measured again, since the copied data
        // may change what it shows.
        icw_erase_icon(iw, target);
        icw_resize_icon(iw, target);
        icw_refresh_object(iw, target);
        return;
    }
    std::vector<intptr_t> materials = selection_or(dragged);
    // The selection can mix objects and materials. Objects are skipped, while the first material
    // that cannot be assigned ends the loop; materials given before it stay given.
    for (intptr_t m : materials) {
        if (!obj_is_a(OBJ(m), CLS_GRUND_MAT))
            continue;
        if (!assignable(OBJ(m))) {
            app_notice(not_for_geo);
            break;
        }
        give(OBJ(m), t);
    }
    home_and_redraw(dragged, materials.size());
}

void place(intptr_t dragged, int x, int y)
{
    IconWindow* iw = mw();
    int hx = 0, hy = 0;
    if (!icw_get_home_pos(iw, dragged, &hx, &hy))
        return;
    // One offset serves all moved icons, which keeps their spacing. A home at (100, 50) and a drop
    // at (130, 40) shift each by +30 and -10.
    int dx = x - hx, dy = y - hy;
    std::vector<intptr_t> moved = selection_or(dragged);
    // The dragged icon moves even when the selection does not contain it.
    if (std::find(moved.begin(), moved.end(), dragged) == moved.end())
        moved.push_back(dragged);
    icw_freeze(iw);
    for (intptr_t o : moved) {
        int ox = 0, oy = 0;
        if (icw_get_home_pos(iw, o, &ox, &oy))
            icw_move_icon(iw, o, ox + dx, oy + dy);
    }
    icw_thaw(iw);
    icw_relayout(iw, 1, 0, 0, 0, 0);
}

// Returns 1 without acting above the icon area and 0 once a drag has begun; move and left_up
// answer the same way.
int left_down(IconWindow* iw, int, int y)
{
    if (y < iw->icon_top)
        return 1;
    scroll = {};
    scroll.vertical = 1;
    // Both kinds of icon go into the one drag, so objects and materials scroll together. Only the
    // list nodes are freed; the words stay in scroll.items.
    for (IcwAcceptFn accept : {accept_object, accept_material}) {
        ListNode* list = icw_objects_of_type(iw, accept);
        for (ListNode* n = list; n; n = n->next)
            scroll.items.push_back(n->data);
        list_free(list);
    }
    mgr_drag_start(iw, &scroll, 0, y);
    return 0;
}

int move(IconWindow* iw, int, int y)
{
    if (!scroll.active)
        return 1;
    mgr_drag_move(iw, &scroll, 0, y);
    return 0;
}

int left_up(IconWindow* iw, int, int y)
{
    if (!mgr_drag_finish(iw, &scroll, 0, y))
        return 1;
    // Kept in a local, because scroll is emptied before the distance is added to mman_scroll.
    int dy = scroll.dy;
    icw_freeze(iw);
    // The items were collected when the button went down, so each icon is looked up again and
    // passed over if it is gone.
    for (intptr_t o : scroll.items)
        if (!obj_is_secret(OBJ(o)))
            if (Icon* i = icw_find_icon(iw, o))
                icw_move_icon(iw, o, i->x, i->y + dy);
    icw_thaw(iw);
    scroll = {};
    mman_scroll += dy;
    icw_relayout(iw, 1, 0, 0, 0, 0);
    return 0;
}

TwinWindow* help_window() { return app.dragdrop_window ? app.dragdrop_window : app.main_window; }
void info_click() { help_show(help_window(), "MATBENCH"); }
void clear_click() { help_show(help_window(), "CLEAR_MATBENCH"); }
void del_click() { help_show(help_window(), "DEL_MATBENCH"); }

void clean_click()
{
    icw_arrange(mw());
    icw_relayout(mw(), 1, 0, 0, 0, 0);
}

// Every material lets go of the object; a material that will not let go
// ends the loop.
void clear_drop(intptr_t dropped)
{
    // Words that are not geometric objects bring a notice and are skipped; the rest of the
    // selection is still handled.
    for (intptr_t w : selection_or(dropped)) {
        QVL_OBJEKT* o = OBJ(w);
        if (!obj_is_a(o, CLS_GEO_OBJEKT)) {
            app_notice("Nur bei Geo-Objekten");
            continue;
        }
        QVL_OBJEKT* last = nullptr;
        for (;;) {
            // The material list is fetched afresh on each pass, because a release changes it. Only
            // the first entry is used, and it is read before the nodes are freed.
            ListNode* mats = geo_get_materials(GEO(o));
            if (!mats)
                break;
            auto* m = reinterpret_cast<QVL_OBJEKT*>(mats->data);
            list_free(mats);
            // Meeting the same material twice running means the release had no effect; without
            // this test the loop would not end.
            if (m == last || !geo_release_material(GEO(o), m))
                break;
            last = m;
        }
    }
}

void del_drop(intptr_t o)
{
    // The relayout is passed as a callback that captures nothing and looks the window up when it
    // runs.
    mgr_delete(OBJ(o), [] { icw_relayout(mw(), 1, 0, 0, 0, 0); });
}

}  // namespace

int mman_init(void)
{
    IconWindow* iw = mw();
    if (!iw)
        return 0;
    first_arrangement = 1;
    mman_scroll = 0;
    scroll = {};
    static const IcwTypeEntry types[] = {
        {accept_object, mgr_size_pkl, mgr_draw_object, mgr_label_pkl, object_dropped, place},
        {accept_material, mgr_size_name, draw_material, mgr_label_name, material_dropped, place},
    };
    // Each entry pairs a button's label with its click handler and the handler for an icon dropped
    // on it; Clean takes no drops.
    static const IcwToolEntry tools[] = {
        {"Info", info_click, mgr_object_info, nullptr},
        {"Clean", clean_click, nullptr, nullptr},
        {"Clear", clear_click, clear_drop, nullptr},
        {"Doppeln", mgr_tool_info_click, mgr_duplicate, nullptr},
        {"Del", del_click, del_drop, nullptr},
        {"Edit", mgr_edit_info_click, mgr_edit_drop, nullptr},
        {"Seq", mgr_edit_info_click, mgr_sequence, nullptr},
        {"Save", mgr_save_all_click, mgr_save, nullptr},
    };
    return icw_set_up(iw, {left_down, left_up, move, pre_draw, arrange}, types, tools);
}
