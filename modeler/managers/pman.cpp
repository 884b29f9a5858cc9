// The PKL-Manager: two columns, "Geo-Objekte" (the geometric objects the
// views do not draw) and "Plotkoerper-Liste" (the main plot-body list in its
// order). An icon moved from one column to the other joins or leaves the
// list; moved within the right column it takes the place it was dropped at.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/help/help.h"
#include "modeler/views/dm.h"
#include "tovak/tdraw.h"

// Keeps two columns of icons in step with the main plot-body list. Nothing stores an icon's row:
// layout works out every position from column_objects, the item height and pman_scroll each time
// the window is drawn or arranged. A drop runs the other way, as place turns the drop point back
// into a column and a row, changes the list and asks for a new layout. The spacing in layout and
// the division in place must therefore stay matched. Scrolling only changes pman_scroll for the
// column in scroll_column.
int pman_scroll[2] = {0, 0};

namespace {

QVL_OBJEKT* OBJ(intptr_t o) { return reinterpret_cast<QVL_OBJEKT*>(o); }
IconWindow* pw() { return mgr_windows[MGR_PKL]; }

// Zero means not measured yet; pman_init sets it back so that the next layout measures again.
int item_height = 0;  // the first object's icon height, measured once

// A drag on free space scrolls one column.
MgrIconDrag scroll;
int scroll_column;  // 0 left, 1 right

// The tests run from the outside in, so no pointer is followed before it has been checked.
bool drawable(IconWindow* iw)
{
    return iw && iw->open && !iw->frozen && iw->window && iw->window->open && iw->window->data;
}

bool in_main(QVL_OBJEKT* o) { return obj_is_a(o, CLS_GEO_OBJEKT) && pkl_main_id && pkl_contains(pkl_main_id, GEO(o)); }

int height_of_items(IconWindow* iw)
{
    // Takes the height of the first icon found in any type and keeps it. While there are no icons
    // the estimate from the character height is returned but not stored: a height of 16 gives 20.
    if (!item_height)
        for (ListNode* tn = iw->types; tn && !item_height; tn = tn->next)
            if (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons)
                item_height = reinterpret_cast<Icon*>(n->data)->height;
    return item_height ? item_height : iw->char_height * 5 / 4;
}

// Treats the window as at least 200 wide, so a narrow one keeps a usable left column: from 0 to
// 120 the middle lies at 100, not 60.
int middle_of(int left, int right) { return left + std::max(right - left, 200) / 2; }

// The objects of the left column (sorted by name) and of the right one (in
// list order), those with an icon here only.
std::vector<intptr_t> column_objects(IconWindow* iw, int column)
{
    std::vector<intptr_t> out;
    if (column == 0) {
        ListNode* list = nullptr;
        // An object is in the left column exactly when it is not secret, not in the main list and
        // has an icon, so no icon stands in both columns.
        for (ListNode* n = ObjectWorld; n; n = n->next)
            if (!obj_is_secret(OBJ(n->data)) && !in_main(OBJ(n->data)) && icw_find_icon(iw, n->data))
                list_append(&list, n->data);
        mgr_set_sort_mode(0);
        // Sorting may change the head node, so the result replaces list before it is walked and
        // freed.
        list = list_sort(list, mgr_compare);
        for (ListNode* n = list; n; n = n->next)
            out.push_back(n->data);
        list_free(list);
    } else if (pkl_main_id) {
        for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next)
            if (!obj_is_secret(OBJ(n->data)) && icw_find_icon(iw, n->data))
                out.push_back(n->data);
    }
    return out;
}

struct Columns {
    int left, top, right, bottom, middle, h;
};

Columns columns_of(IconWindow* iw)
{
    Columns c{};
    icw_get_content_rect(iw, &c.left, &c.top, &c.right, &c.bottom);
    // Taken off before the middle is computed, so the two columns share only the space beside the
    // side strip.
    c.right -= iw->side_width;
    c.h = height_of_items(iw);
    c.middle = middle_of(c.left, c.right);
    return c;
}

void draw_icon(IconWindow* iw, intptr_t o)
{
    Icon* i = icw_find_icon(iw, o);
    if (!i)
        return;
    // The frame lies 2 pixels outside the icon, so it does not cover it.
    if (i->selected)
        tdraw_frame_3d(iw->window, i->x - 2, i->y - 2, i->x + i->width + 2, i->y + i->height + 2, 1);
    mgr_draw_object(iw, o, i->x, i->y);
}

// Places both columns' icons; when the window can be drawn, draws the
// headers, the two boxes, the icons clipped to their box and the lines
// joining the list's items.
void layout(IconWindow* iw, bool draw)
{
    Columns c = columns_of(iw);
    int h = c.h;
    std::vector<intptr_t> cols[2] = {column_objects(iw, 0), column_objects(iw, 1)};
    int x_of[2] = {c.left + 7, c.middle + 10};
    icw_freeze(iw);
    // Row k starts at top + 2h + scroll + k(h + 10), leaving room for the header. With top 30, h
    // 20 and no scroll, row 2 is at 30 + 40 + 60 = 130.
    for (int col = 0; col < 2; col++)
        for (size_t k = 0; k < cols[col].size(); k++)
            icw_move_icon(iw, cols[col][k], x_of[col],
                          c.top + 2 * h + pman_scroll[col] + static_cast<int>(k) * (h + 10));
    icw_thaw(iw);
    // Tested after the thaw, because drawable refuses a frozen window. The icons have their new
    // places even if nothing is drawn.
    if (!draw || !drawable(iw))
        return;
    TwinWindow* win = iw->window;
    int colour = tdraw_get_color(win);
    int c0, c1, c2, c3;
    // The caller's clip and colour are saved here and put back at the end, since the drawing below
    // changes both.
    tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, c.left, c.top, c.right, c.bottom);
    tdraw_set_color(win, tdraw_text_color(win));
    tdraw_text(win, "Geo-Objekte", c.left + 7, c.top + h - 3);
    tdraw_text(win, "Plotkoerper-Liste", c.middle + 10, c.top + h - 3);
    int box[2][4] = {{c.left, c.top + h, c.middle - 2, c.bottom}, {c.middle + 2, c.top + h, c.right, c.bottom}};
    for (auto& b : box)
        tdraw_frame_3d(win, b[0], b[1], b[2], b[3], 1);
    for (int col = 0; col < 2; col++) {
        // One pixel inside the box, so scrolled icons cannot paint over its frame.
        tdraw_set_clip(win, box[col][0] + 1, box[col][1] + 1, box[col][2] - 1, box[col][3] - 1);
        Icon* last = nullptr;
        for (intptr_t o : cols[col]) {
            Icon* i = icw_find_icon(iw, o);
            // The line bridges the gap from the previous icon's lower edge to this one's top. The
            // first item has no predecessor and gets none.
            if (col == 1 && last && i) {
                int lx = c.middle + 10 + 2 * iw->char_width;
                tdraw_set_color(win, tdraw_black_color(win));
                tdraw_line(win, lx, last->y + last->height, lx, i->y);
            }
            draw_icon(iw, o);
            last = i;
        }
    }
    tdraw_set_clip(win, c0, c1, c2, c3);
    tdraw_set_color(win, colour);
}

int pre_draw(IconWindow* iw, int, int, int, int)
{
    layout(iw, true);
    return 0;  // the columns are drawn here, clipped to their boxes
}

void arrange(IconWindow* iw, int, int, int, int) { layout(iw, true); }

// Leaves the views alone when the icon window lies in the main window itself.
void redraw_views(IconWindow* iw)
{
    if (icw_get_window(iw) != app.main_window)
        dm_redraw();
}

std::vector<intptr_t> selection_of(IconWindow* iw)
{
    std::vector<intptr_t> out;
    for (ListNode* n = icw_get_selection(iw); n; n = n->next)
        out.push_back(n->data);
    return out;
}

// Puts o at the given row of the list: to the front below row 1, at the
// end past the last row.
void move_to_row(QVL_OBJEKT* o, int index)
{
    PKL* p = pkl_find(pkl_main_id);
    if (!p)
        return;
    if (index < 1) {
        pkl_move_to_front(pkl_main_id, GEO(o));
        return;
    }
    intptr_t word = reinterpret_cast<intptr_t>(GEO(o));
    // Removed before the row is looked up, so index counts the remaining items. Moving A to row 2
    // in A B C D leaves B C D, finds D there and gives B C A D.
    if (!list_remove(&p->objects, word))
        return;
    intptr_t before = list_nth_data(p->objects, index);
    // With no item at that row, the object goes to the end.
    if (index < list_count(p->objects) && before)
        list_insert_before(&p->objects, word, before);
    else
        list_append(&p->objects, word);
}

void place(intptr_t o, int x, int y)
{
    IconWindow* iw = pw();
    if (!iw || !pkl_main_id)
        return;
    Columns c = columns_of(iw);
    std::vector<intptr_t> selected = selection_of(iw);
    if (x <= c.middle) {
        // The selection leaves the list only if the dragged object was in it; otherwise the icon
        // just goes back.
        if (in_main(OBJ(o))) {
            pkl_remove_object(pkl_main_id, GEO(OBJ(o)));
            for (intptr_t s : selected)
                if (in_main(OBJ(s)))
                    pkl_remove_object(pkl_main_id, GEO(OBJ(s)));
        } else {
            icw_refresh_object(iw, o);
        }
    } else {
        std::vector<intptr_t> adding;
        // An object already in the list is only moved, and the selection is then left out.
        // Otherwise the dragged object is added first, followed by the selected ones not yet
        // listed.
        if (!in_main(OBJ(o))) {
            adding.push_back(o);
            for (intptr_t s : selected)
                if (s != o && !in_main(OBJ(s)))
                    adding.push_back(s);
        }
        for (intptr_t a : adding)
            if (!obj_is_a(OBJ(a), CLS_GEO_OBJEKT) || !pkl_add_object(pkl_main_id, GEO(OBJ(a)))) {
                icw_refresh_object(iw, a);
                break;
            }
        PKL* p = pkl_find(pkl_main_id);
        if (p && list_count(p->objects) > 1 && in_main(OBJ(o))) {
            // Rows are drawn h + 10 apart; the index counts them the same way.
            int index = (y - (2 * c.h + c.top + pman_scroll[1])) / (c.h + 10);
            move_to_row(OBJ(o), index);
        }
    }
    icw_relayout(iw, 1, 0, 0, 0, 0);
    redraw_views(iw);
}

// An icon dropped on another counts as a drop where that icon stands.
void drop(intptr_t dragged, intptr_t target)
{
    int x = 0, y = 0;
    if (icw_get_icon_pos(pw(), target, &x, &y))
        place(dragged, x, y);
}

int left_down(IconWindow* iw, int x, int y)
{
    if (y < iw->icon_top)
        return 1;
    Columns c = columns_of(iw);
    // Fixed for the whole drag, so left_up credits the column where the drag began even if the
    // pointer has crossed over.
    scroll_column = x <= c.middle ? 0 : 1;
    scroll.vertical = 1;
    scroll.items = column_objects(iw, scroll_column);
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
    scroll.items.clear();
    // The icons are not moved here; layout places them from pman_scroll.
    pman_scroll[scroll_column] += scroll.dy;
    icw_relayout(iw, 1, 0, 0, 0, 0);
    return 0;
}

// Both columns go back to the top, as an old offset could leave a shorter column out of sight.
void after_list_change()
{
    pman_scroll[0] = pman_scroll[1] = 0;
    icw_relayout(pw(), 1, 0, 0, 0, 0);
    redraw_views(pw());
}

void info_click() { help_show(app.dragdrop_window ? app.dragdrop_window : app.main_window, "PKLBENCH"); }

void clear_click()
{
    if (pkl_main_id)
        pkl_clear_objects(pkl_main_id);
    after_list_change();
}

void clear_drop(intptr_t o)
{
    std::vector<intptr_t> objects = selection_of(pw());
    if (objects.empty())
        objects.push_back(o);
    // in_main is also false without a main list, so nothing is removed in that case.
    for (intptr_t s : objects)
        if (in_main(OBJ(s)))
            pkl_remove_object(pkl_main_id, GEO(OBJ(s)));
    icw_relayout(pw(), 1, 0, 0, 0, 0);
}

void all_click()
{
    if (pkl_main_id)
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            QVL_OBJEKT* o = OBJ(n->data);
            // Only objects the list can take and does not hold yet are tried; the first failed add
            // ends the pass.
            if (!obj_is_a(o, CLS_GEO_OBJEKT) || obj_is_secret(o) || in_main(o))
                continue;
            if (!pkl_add_object(pkl_main_id, GEO(o)))
                break;
        }
    after_list_change();
}

void all_drop(intptr_t o)
{
    std::vector<intptr_t> objects = selection_of(pw());
    if (objects.empty())
        objects.push_back(o);
    // The tests run in order, so an unsuitable or already listed object is skipped, and only a
    // failed add stops the loop.
    for (intptr_t s : objects)
        if (obj_is_a(OBJ(s), CLS_GEO_OBJEKT) && !in_main(OBJ(s)) && !pkl_add_object(pkl_main_id, GEO(OBJ(s))))
            break;
    icw_relayout(pw(), 1, 0, 0, 0, 0);
}

}  // namespace

int pman_init(void)
{
    IconWindow* iw = pw();
    if (!iw)
        return 0;
    item_height = 0;
    pman_scroll[0] = pman_scroll[1] = 0;
    // scroll_column needs no reset, because left_down sets it before each drag.
    scroll.active = 0;
    scroll.items.clear();
    static const IcwTypeEntry types[] = {
        {mgr_accept_geo, mgr_size_pkl, mgr_draw_object, mgr_label_pkl, drop, place},
    };
    static const IcwToolEntry tools[] = {
        {"Info", info_click, mgr_object_info, nullptr},
        {"Clear", clear_click, clear_drop, nullptr},
        {"All", all_click, all_drop, nullptr},
        {"Edit", mgr_edit_info_click, mgr_edit_drop, nullptr},
        {"Seq", mgr_edit_info_click, mgr_sequence, nullptr},
        {"Save", mgr_save_all_click, mgr_save, nullptr},
    };
    return icw_set_up(iw, {left_down, left_up, move, pre_draw, arrange}, types, tools);
}
