// The icon-window engine: tool row layout and faces, icon placement and
// drawing, right-button selection with a rubber band, and the drops of icons
// and tool buttons that call the owner back.
//
// Several icon windows may share one display window (the managers take turns
// in the main window); they then share its drop area and its handlers, and
// the items of a closed icon window take no hits.
#include "modeler/managers/icw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modeler/app/app.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

ListNode* icw_all = nullptr;
int icw_count = 0;

namespace {

int widest_tool = 0;
IconWindow* current = nullptr;
IconWindow* band_window = nullptr;

template <class T>
T* at(ListNode* n)
{
    return reinterpret_cast<T*>(n->data);
}

bool alive(const IconWindow* iw) { return iw && list_find(reinterpret_cast<intptr_t>(iw), icw_all); }

// The open icon window shown in a display window, or none.
IconWindow* open_on(TwinWindow* window)
{
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n)->window == window && at<IconWindow>(n)->open)
            return at<IconWindow>(n);
    return nullptr;
}

bool window_used_by_other(TwinWindow* window, const IconWindow* except)
{
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n) != except && at<IconWindow>(n)->window == window)
            return true;
    return false;
}

void text_size(IconWindow* iw, const char* text, int* w, int* h)
{
    *w = *h = 0;
    if (iw && iw->window && iw->window->data)
        tdraw_text_size(iw->window, text ? text : "", w, h);
    else
        tdraw_text_size_screen(text ? text : "", w, h);
}

bool drawable(IconWindow* iw) { return iw->open && !iw->frozen && iw->window && iw->window->open; }

// Runs an owner callback with icw_current set to the icon window.
template <class F>
void as_current(IconWindow* iw, F f)
{
    IconWindow* before = current;
    current = iw;
    f();
    current = before;
}

// ---- Measuring and layout ---------------------------------------------------

void measure(IconWindow* iw)
{
    TwinWindow* w = iw->window;
    if (!w)
        return;
    iw->top = twin_border(w, 0);
    iw->bottom = w->h - twin_border(w, 1) - 2;
    iw->left = twin_border(w, 2);
    iw->right = w->w - twin_border(w, 3) - 2;
    if (w->data) {
        iw->char_width = tdraw_font_width(w);
        iw->char_height = tdraw_font_height(w);
    }
    iw->tool_row_height = iw->char_height * 7 / 6 + 6;
}

// Tool buttons left to right, wrapping into further rows; 0 when the rows
// do not fit into the window.
int layout_tools(IconWindow* iw)
{
    TwinWindow* w = iw->window;
    int x = iw->left + 4, y = iw->top + 2, rows = 1;
    int limit = w ? w->w - twin_border(w, 3) : 0;
    for (ListNode* n = iw->tools; n; n = n->next) {
        IconToolButton* t = at<IconToolButton>(n);
        if (x + t->width + 3 > limit && x != iw->left + 4) {
            x = iw->left + 4;
            y += iw->tool_row_height;
            rows++;
        }
        t->x = t->home_x = x;
        t->y = t->home_y = y;
        if (t->item) {
            dnd_item_set_size(t->item, t->width, t->height);
            dnd_item_set_pos(t->item, x, y);
        }
        x += t->width + iw->char_width / 2;
    }
    iw->tool_area_height = rows * iw->tool_row_height + 2;
    iw->icon_top = iw->top + iw->tool_area_height + 2;
    iw->layout_ok = iw->icon_top < iw->bottom;
    return iw->layout_ok;
}

bool overlaps(IconWindow* iw, const Icon* self, int x, int y, int w, int h)
{
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next) {
            Icon* o = at<Icon>(n);
            if (o == self)
                continue;
            if (x < o->x + o->width && o->x < x + w && y < o->y + o->height && o->y < y + h)
                return true;
        }
    return false;
}

// A free place for a new icon (or the window's centre when it is closed).
void free_place(IconWindow* iw, Icon* icon)
{
    if (!iw->open || !iw->window) {
        icon->x = iw->window ? iw->window->w / 2 : 0;
        icon->y = iw->window ? iw->window->h / 2 : 0;
        return;
    }
    int cw = std::max(1, iw->char_width), ch = std::max(1, iw->char_height);
    int x = iw->left + cw, y = iw->icon_top + 2;
    for (int row = 0; row < 1002; row++, y += ch) {
        for (x = iw->left + cw; x + icon->width < iw->right - iw->side_width; x += 2 * cw)
            if (!overlaps(iw, icon, x, y, icon->width, icon->height)) {
                icon->x = x;
                icon->y = y;
                return;
            }
    }
    icon->x = iw->left + cw;
    icon->y = y - ch;
}

void sync_item(Icon* icon)
{
    if (icon->item) {
        dnd_item_set_size(icon->item, icon->width + 1, icon->height + 1);
        dnd_item_set_pos(icon->item, icon->x, icon->y);
    }
}

void measure_icon(IconWindow* iw, Icon* icon)
{
    int w = 0, h = 0;
    if (icon->type->size) {
        icon->type->size(iw, icon->data, &w, &h);
    } else {
        text_size(iw, icon->type->label ? icon->type->label(icon->data) : "", &w, &h);
        w = w * 4 / 3;
        h = h * 4 / 3;
    }
    icon->width = w;
    icon->height = h;
}

// ---- Drawing -----------------------------------------------------------------

void draw_icon(IconWindow* iw, Icon* icon)
{
    TwinWindow* w = iw->window;
    if (icon->selected)
        tdraw_frame_3d(w, icon->x - 2, icon->y - 2, icon->x + icon->width + 2, icon->y + icon->height + 2, 1);
    if (icon->type->draw) {
        icon->type->draw(iw, icon->data, icon->x, icon->y);
        return;
    }
    tdraw_box(w, icon->x, icon->y, icon->x + icon->width, icon->y + icon->height, 0);
    tdraw_set_color(w, tdraw_text_color(w));
    tdraw_text(w, icon->type->label ? icon->type->label(icon->data) : "", icon->x + 3, icon->y + icon->height - 2);
}

void draw_tool(IconWindow* iw, IconToolButton* t)
{
    TwinWindow* w = iw->window;
    int x0 = t->x, y0 = t->y, x1 = t->x + t->width - 4, y1 = t->y + t->height - 4;
    if (t->kind == 2) {
        tdraw_set_color(w, tdraw_black_color(w));
        tdraw_fill_rect(w, x0 + 3, y0 + 3, x1 + 3, y1 + 3);
        tdraw_set_color(w, tdraw_background_color(w));
        tdraw_fill_rect(w, x0, y0, x1, y1);
        tdraw_set_color(w, tdraw_text_color(w));
        int32_t xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
        tdraw_polyline(w, 5, xs, ys);
        int32_t xi[5] = {x0 + 1, x1 - 1, x1 - 1, x0 + 1, x0 + 1}, yi[5] = {y0 + 1, y0 + 1, y1 - 1, y1 - 1, y0 + 1};
        tdraw_polyline(w, 5, xi, yi);
    } else {
        tdraw_box(w, x0, y0, x1 + 3, y1 + 3, 0);
        tdraw_set_color(w, tdraw_background_color(w));
        tdraw_fill_rect(w, x0 + 3, y0 + 2, x1, y1 + 1);
    }
    int tw = 0, th = 0;
    tdraw_text_size(w, t->name, &tw, &th);
    tdraw_set_color(w, tdraw_text_color(w));
    tdraw_text(w, t->name, x0 + (t->width - 3 - tw) / 2, y1 - 2);
}

// Every icon whose selection frame meets the rectangle, after a fill.
void redraw_icons_in(IconWindow* iw, int x0, int y0, int x1, int y1)
{
    if (!drawable(iw))
        return;
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next) {
            Icon* i = at<Icon>(n);
            if (i->x - 2 <= x1 && x0 <= i->x + i->width + 2 && i->y - 2 <= y1 && y0 <= i->y + i->height + 2)
                draw_icon(iw, i);
        }
}

void fill_background(IconWindow* iw, int x0, int y0, int x1, int y1)
{
    tdraw_set_color(iw->window, tdraw_background_color(iw->window));
    tdraw_fill_rect(iw->window, x0, y0, x1, y1);
}

void redraw_icon(IconWindow* iw, Icon* icon)
{
    if (!drawable(iw))
        return;
    if (!icon->selected)
        fill_background(iw, icon->x - 2, icon->y - 2, icon->x + icon->width + 2, icon->y + icon->height + 2);
    draw_icon(iw, icon);
}

// ---- Selection ---------------------------------------------------------------

void set_selected(IconWindow* iw, Icon* icon, int on)
{
    if (!!icon->selected == !!on)
        return;
    icon->selected = on ? 1 : 0;
    if (on)
        list_append(&iw->selection, icon->data);
    else
        list_remove(&iw->selection, icon->data);
    redraw_icon(iw, icon);
}

void band_finished(int x0, int y0, int x1, int y1)
{
    IconWindow* iw = band_window;
    band_window = nullptr;
    if (!alive(iw))
        return;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next) {
            Icon* i = at<Icon>(n);
            if (!i->selected && i->x >= x0 && i->y >= y0 && i->x + i->width <= x1 && i->y + i->height <= y1)
                set_selected(iw, i, 1);
        }
}

void band_cancelled() { band_window = nullptr; }

// ---- Window handlers -----------------------------------------------------------

int on_key(TwinWindow*, int) { return 1; }

int on_left_down(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    return iw && iw->left_down ? iw->left_down(iw, x, y) : 1;
}

int on_left_up(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    return iw && iw->left_up ? iw->left_up(iw, x, y) : 1;
}

int on_move(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    if (!iw || iw->right_down)
        return 1;
    return iw->move ? iw->move(iw, x, y) : 1;
}

int on_right_down(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    if (!iw || treq_value_bar_active())
        return 1;
    iw->right_down = 1;
    iw->press_x = x;
    iw->press_y = y;
    return 0;
}

int on_right_up(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    if (!iw || !iw->right_down)
        return 1;
    iw->right_down = 0;
    bool toggled = false;
    if (std::abs(x - iw->press_x) < 4 && std::abs(y - iw->press_y) < 4) {
        for (ListNode* tn = iw->types; tn; tn = tn->next)
            for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next) {
                Icon* i = at<Icon>(n);
                if (x >= i->x && x <= i->x + i->width && y > i->y && y <= i->y + i->height) {
                    set_selected(iw, i, !i->selected);
                    toggled = true;
                }
            }
    }
    if (!toggled && x >= iw->left && x <= iw->right - iw->side_width && y >= iw->icon_top && y <= iw->bottom) {
        band_window = iw;
        treq_value_bar(window, 0, 1, x, y, x + 25, y + 25, band_cancelled, band_finished);
    }
    return 0;
}

// ---- Drag items ----------------------------------------------------------------

int item_hit(TwinWindow*, intptr_t data, int, int)
{
    auto* kind = reinterpret_cast<int32_t*>(data);
    IconWindow* owner =
        *kind == 1 ? reinterpret_cast<Icon*>(data)->type->owner : reinterpret_cast<IconToolButton*>(data)->owner;
    return owner->open;
}

int icon_press(TwinWindow*, intptr_t data, int, int)
{
    Icon* icon = reinterpret_cast<Icon*>(data);
    icon->home_x = icon->x;
    icon->home_y = icon->y;
    return 1;
}

int tool_press(TwinWindow*, intptr_t data, int, int) { return reinterpret_cast<IconToolButton*>(data)->kind == 2; }

void icon_dropped(TwinWindow*, intptr_t data, int x, int y, int, int, intptr_t target, int, int)
{
    Icon* icon = reinterpret_cast<Icon*>(data);
    IconWindow* iw = icon->type->owner;
    intptr_t object = icon->data;
    // The layer announces a new item's place as a drop; the icon is placed
    // by the engine itself (its item is not handed back yet).
    if (!iw->open || !icon->item)
        return;
    sync_item(icon);  // the item follows the icon again; callbacks move it
    if (target && *reinterpret_cast<int32_t*>(target) == 1) {
        Icon* t = reinterpret_cast<Icon*>(target);
        if (!icon->type->drop) {
            icw_relayout(iw, 1, 0, 0, 0, 0);
            return;
        }
        if (!(icon->selected && !t->selected))
            icw_clear_selection(iw);
        IcwDropFn drop = icon->type->drop;
        intptr_t to = t->data;
        as_current(iw, [&] { drop(object, to); });
        if (alive(iw)) {
            icw_clear_selection(iw);
            icw_relayout(iw, 1, 0, 0, 0, 0);
        }
        return;
    }
    if (target) {
        auto* t = reinterpret_cast<IconToolButton*>(target);
        if (!icon->selected)
            icw_clear_selection(iw);
        if (IcwObjectFn fn = t->object)
            as_current(iw, [&] { fn(object); });
        if (alive(iw)) {
            icw_clear_selection(iw);
            icw_relayout(iw, 1, 0, 0, 0, 0);
        }
        return;
    }
    if (y < iw->icon_top) {
        icw_relayout(iw, 1, 0, 0, 0, 0);
        return;
    }
    if (IcwPlaceFn place = icon->type->place) {
        as_current(iw, [&] { place(object, x, y); });
    } else {
        icw_move_icon(iw, object, x, y);
    }
    if (alive(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

void tool_dropped(TwinWindow*, intptr_t data, int x, int y, int mouse_x, int mouse_y, intptr_t target, int, int)
{
    auto* t = reinterpret_cast<IconToolButton*>(data);
    IconWindow* iw = t->owner;
    if (!iw->open || !t->item)
        return;
    int moved = std::abs(x - t->home_x) + std::abs(y - t->home_y);
    t->x = t->home_x;
    t->y = t->home_y;
    if (t->item)
        dnd_item_set_pos(t->item, t->x, t->y);
    if (target && *reinterpret_cast<int32_t*>(target) == 1) {
        Icon* i = reinterpret_cast<Icon*>(target);
        if (!i->selected)
            icw_clear_selection(iw);
        intptr_t object = i->data;
        if (IcwObjectFn fn = t->object)
            as_current(iw, [&] { fn(object); });
        if (alive(iw)) {
            icw_clear_selection(iw);
            icw_relayout(iw, 1, 0, 0, 0, 0);
        }
        return;
    }
    if (moved > 5 && t->position) {
        IcwPositionFn fn = t->position;
        as_current(iw, [&] { fn(mouse_x, mouse_y); });
    } else if (t->click) {
        IcwClickFn fn = t->click;
        as_current(iw, [&] { fn(); });
    }
    if (alive(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
}

void main_refresh(TwinWindow* window, int x0, int y0, int x1, int y1)
{
    if (IconWindow* iw = open_on(window))
        icw_relayout(iw, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void free_icon(Icon* icon)
{
    if (icon->item)
        dnd_item_free(icon->item);
    free(icon);
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------

void icw_init(void)
{
    icw_all = nullptr;
    icw_count = 0;
    widest_tool = 0;
    current = nullptr;
    band_window = nullptr;
}

IconWindow* icw_create(const char* name, IcwMouseFn left_down, IcwMouseFn left_up, IcwMouseFn move,
                       IcwPreDrawFn pre_draw, IcwArrangeFn arrange, IcwOpenFn on_open, IcwOpenFn on_close)
{
    auto* iw = static_cast<IconWindow*>(calloc(1, sizeof(IconWindow)));
    if (!iw)
        return nullptr;
    snprintf(iw->name, sizeof iw->name, "%s", name ? name : "");
    iw->left_down = left_down;
    iw->left_up = left_up;
    iw->move = move;
    iw->pre_draw = pre_draw;
    iw->arrange = arrange;
    iw->on_open = on_open;
    iw->on_close = on_close;
    if (!list_push_front(&icw_all, reinterpret_cast<intptr_t>(iw))) {
        free(iw);
        return nullptr;
    }
    icw_count++;
    return iw;
}

int icw_open_window(IconWindow* iw, TwinWindow* window)
{
    if (!iw || !window || !window->data)
        return 0;
    if (iw->window)
        return iw->window == window;
    for (ListNode* n = icw_all; n; n = n->next) {
        IconWindow* other = at<IconWindow>(n);
        if (other != iw && other->window == window) {
            iw->window = window;
            iw->area = other->area;
            measure(iw);
            return 1;
        }
    }
    bool ok = twin_add_key_handler(window, on_key) && twin_add_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down) &&
              twin_add_mouse_handler(window, TWIN_LEFT_UP, on_left_up) &&
              twin_add_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down) &&
              twin_add_mouse_handler(window, TWIN_RIGHT_UP, on_right_up) &&
              twin_add_mouse_handler(window, TWIN_MOVE, on_move);
    DropArea* area = ok ? dnd_area_new(window) : nullptr;
    if (!area) {
        twin_remove_key_handler(window, on_key);
        twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
        twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
        twin_remove_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down);
        twin_remove_mouse_handler(window, TWIN_RIGHT_UP, on_right_up);
        twin_remove_mouse_handler(window, TWIN_MOVE, on_move);
        return 0;
    }
    iw->window = window;
    iw->area = area;
    measure(iw);
    return 1;
}

int icw_open(IconWindow* iw)
{
    if (!iw || !iw->window)
        return 0;
    iw->open = 1;
    iw->pen = tdraw_get_color(iw->window);
    measure(iw);
    layout_tools(iw);
    dnd_area_enable(iw->area);
    twin_update_inner(iw->window);
    if (iw->on_open)
        iw->on_open(iw);
    if (iw->window == app.main_window && app.main_window)
        app_push_refresh(main_refresh);
    icw_relayout(iw, 1, 0, 0, 0, 0);
    return 1;
}

void icw_close(IconWindow* iw)
{
    if (!iw || !iw->open)
        return;
    iw->open = 0;
    iw->right_down = 0;
    if (band_window == iw)
        band_window = nullptr;
    if (!open_on(iw->window))
        dnd_area_disable(iw->area);
    if (iw->on_close)
        iw->on_close(iw);
    if (iw->window->open) {
        tdraw_set_color(iw->window, tdraw_background_color(iw->window));
        tdraw_fill_rect(iw->window, iw->left, iw->top, iw->right, iw->bottom);
        tdraw_set_color(iw->window, iw->pen);
    }
    if (iw->window == app.main_window && app.main_window)
        app_pop_refresh();
}

int icw_is_open(IconWindow* iw) { return iw && iw->open ? 1 : 0; }
void icw_freeze(IconWindow* iw)
{
    if (iw)
        iw->frozen = 1;
}
void icw_thaw(IconWindow* iw)
{
    if (iw)
        iw->frozen = 0;
}
TwinWindow* icw_get_window(IconWindow* iw) { return iw ? iw->window : nullptr; }
IconWindow* icw_current(void) { return current; }

IconType* icw_add_type(IconWindow* iw, IcwAcceptFn accept, IcwSizeFn size, IcwDrawFn draw, IcwLabelFn label,
                       IcwDropFn drop, IcwPlaceFn place)
{
    if (!iw)
        return nullptr;
    auto* t = static_cast<IconType*>(calloc(1, sizeof(IconType)));
    if (!t)
        return nullptr;
    *t = IconType{iw, accept, 0, nullptr, size, draw, label, drop, place};
    if (!list_append(&iw->types, reinterpret_cast<intptr_t>(t))) {
        free(t);
        return nullptr;
    }
    iw->type_count++;
    return t;
}

IconToolButton* icw_add_tool(IconWindow* iw, const char* name, IcwClickFn click, IcwObjectFn object,
                             IcwPositionFn position)
{
    if (!iw)
        return nullptr;
    auto* t = static_cast<IconToolButton*>(calloc(1, sizeof(IconToolButton)));
    if (!t)
        return nullptr;
    t->kind = object || position ? 2 : 3;
    snprintf(t->name, sizeof t->name, "%s", name ? name : "");
    t->click = click;
    t->object = object;
    t->position = position;
    t->owner = iw;
    int tw = 0, th = 0;
    text_size(iw, t->name, &tw, &th);
    t->width = tw * 6 / 5 + 10 + 3;
    t->height = th * 7 / 6 + 2 + 3;
    if (iw->area) {
        t->item = dnd_item_new(iw->area, reinterpret_cast<intptr_t>(t), t->width, t->height, tool_press, tool_dropped,
                               item_hit);
        if (!t->item) {
            free(t);
            return nullptr;
        }
    }
    if (!list_append(&iw->tools, reinterpret_cast<intptr_t>(t))) {
        if (t->item)
            dnd_item_free(t->item);
        free(t);
        return nullptr;
    }
    iw->tool_count++;
    widest_tool = std::max(widest_tool, t->width);
    return t;
}

void icw_equalise_tools(void)
{
    for (ListNode* n = icw_all; n; n = n->next)
        for (ListNode* tn = at<IconWindow>(n)->tools; tn; tn = tn->next) {
            IconToolButton* t = at<IconToolButton>(tn);
            t->width = widest_tool;
            if (t->item)
                dnd_item_set_size(t->item, t->width, t->height);
        }
}

int icw_widest_tool(void) { return widest_tool; }

// ---- Icons ---------------------------------------------------------------------

Icon* icw_find_icon(IconWindow* iw, intptr_t data)
{
    if (!iw)
        return nullptr;
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next)
            if (at<Icon>(n)->data == data)
                return at<Icon>(n);
    return nullptr;
}

int icw_add_object(IconWindow* iw, intptr_t data)
{
    if (!iw)
        return 0;
    IconType* type = nullptr;
    for (ListNode* tn = iw->types; tn && !type; tn = tn->next)
        if (at<IconType>(tn)->accept && at<IconType>(tn)->accept(data))
            type = at<IconType>(tn);
    if (!type)
        return 0;
    if (icw_find_icon(iw, data))
        return 1;
    auto* icon = static_cast<Icon*>(calloc(1, sizeof(Icon)));
    if (!icon)
        return 0;
    icon->kind = 1;
    icon->data = data;
    icon->type = type;
    measure_icon(iw, icon);
    if (iw->area) {
        icon->item = dnd_item_new(iw->area, reinterpret_cast<intptr_t>(icon), icon->width + 1, icon->height + 1,
                                  icon_press, icon_dropped, item_hit);
        if (!icon->item) {
            free(icon);
            return 0;
        }
    }
    if (!list_append(&type->icons, reinterpret_cast<intptr_t>(icon))) {
        free_icon(icon);
        return 0;
    }
    type->count++;
    free_place(iw, icon);
    icon->home_x = icon->x;
    icon->home_y = icon->y;
    sync_item(icon);
    redraw_icon(iw, icon);
    return 1;
}

int icw_remove_object(IconWindow* iw, intptr_t data)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    list_remove(&iw->selection, data);
    list_remove(&icon->type->icons, reinterpret_cast<intptr_t>(icon));
    icon->type->count--;
    free_icon(icon);
    return 1;
}

int icw_move_icon(IconWindow* iw, intptr_t data, int x, int y)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    icon->x = icon->home_x = x;
    icon->y = icon->home_y = y;
    sync_item(icon);
    if (drawable(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
    return 1;
}

int icw_refresh_object(IconWindow* iw, intptr_t data)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    icon->x = icon->home_x;
    icon->y = icon->home_y;
    sync_item(icon);
    redraw_icon(iw, icon);
    return 1;
}

int icw_resize_icon(IconWindow* iw, intptr_t data)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    measure_icon(iw, icon);
    sync_item(icon);
    if (drawable(iw))
        icw_relayout(iw, 1, 0, 0, 0, 0);
    return 1;
}

int icw_erase_icon(IconWindow* iw, intptr_t data)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    if (drawable(iw)) {
        int x0 = icon->x - 2, y0 = icon->y - 2, x1 = icon->x + icon->width + 2, y1 = icon->y + icon->height + 2;
        fill_background(iw, x0, y0, x1, y1);
        Icon keep = *icon;
        icon->x = -100000;  // out of the way while the others are drawn
        redraw_icons_in(iw, x0, y0, x1, y1);
        icon->x = keep.x;
    }
    return 1;
}

int icw_get_icon_pos(IconWindow* iw, intptr_t data, int* x, int* y)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    *x = icon->x;
    *y = icon->y;
    return 1;
}

int icw_get_home_pos(IconWindow* iw, intptr_t data, int* x, int* y)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    *x = icon->home_x;
    *y = icon->home_y;
    return 1;
}

int icw_get_icon_size(IconWindow* iw, intptr_t data, int* width, int* height)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    *width = icon->width;
    *height = icon->height;
    return 1;
}

void icw_get_content_rect(IconWindow* iw, int* x0, int* y0, int* x1, int* y1)
{
    *x0 = iw->left;
    *y0 = iw->icon_top + 1;
    *x1 = iw->right;
    *y1 = iw->bottom;
}

ListNode* icw_get_selection(IconWindow* iw) { return iw ? iw->selection : nullptr; }

void icw_clear_selection(IconWindow* iw)
{
    if (!iw)
        return;
    while (iw->selection) {
        intptr_t data = iw->selection->data;
        if (Icon* icon = icw_find_icon(iw, data))
            set_selected(iw, icon, 0);
        else
            list_remove(&iw->selection, data);
    }
}

int icw_select(IconWindow* iw, intptr_t data, int on)
{
    Icon* icon = icw_find_icon(iw, data);
    if (!icon)
        return 0;
    set_selected(iw, icon, on);
    return 1;
}

ListNode* icw_objects_of_type(IconWindow* iw, IcwAcceptFn accept)
{
    ListNode* out = nullptr;
    if (!iw)
        return nullptr;
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        if (at<IconType>(tn)->accept == accept)
            for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next)
                list_append(&out, at<Icon>(n)->data);
    return out;
}

// ---- Arrangement and drawing --------------------------------------------------------

void icw_arrange(IconWindow* iw)
{
    if (!iw)
        return;
    if (iw->arrange) {
        int x0, y0, x1, y1;
        icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
        iw->arrange(iw, x0, y0, x1 - iw->side_width, y1);
        return;
    }
    // Without icon types there are no columns to share the width.
    if (iw->type_count <= 0)
        return;
    int column = (iw->right - iw->left) / iw->type_count;
    int index = 0;
    for (ListNode* tn = iw->types; tn; tn = tn->next, index++) {
        int x = iw->left + index * column + iw->char_width;
        int y = iw->icon_top + 2;
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next) {
            Icon* i = at<Icon>(n);
            i->x = i->home_x = x;
            i->y = i->home_y = y;
            sync_item(i);
            if (drawable(iw))
                draw_icon(iw, i);
            y += 2 * i->height;
        }
    }
}

void icw_draw_tools(IconWindow* iw)
{
    if (!drawable(iw) || !iw->layout_ok)
        return;
    tdraw_box(iw->window, iw->left, iw->top, iw->right - 1, iw->icon_top - 1, 0);
    for (ListNode* n = iw->tools; n; n = n->next)
        draw_tool(iw, at<IconToolButton>(n));
}

void icw_draw_contents(IconWindow* iw, int x0, int y0, int x1, int y1)
{
    if (!drawable(iw))
        return;
    if (iw->pre_draw && !iw->pre_draw(iw, x0, y0, x1, y1))
        return;
    if (!alive(iw) || !drawable(iw))
        return;
    fill_background(iw, iw->left, iw->icon_top, iw->right - iw->side_width - 5, iw->bottom);
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next)
            draw_icon(iw, at<Icon>(n));
}

int icw_relayout(IconWindow* iw, int whole, int x, int y, int w, int h)
{
    if (!iw || iw->frozen || !iw->open || !iw->window)
        return 0;
    measure(iw);
    if (!layout_tools(iw) || !iw->window->open)
        return 0;
    TwinWindow* win = iw->window;
    int colour = tdraw_get_color(win), mode = tdraw_get_mode(win), style = tdraw_get_line_style(win);
    int c0, c1, c2, c3;
    tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    bool empty = w <= 0 || h <= 0;
    if (empty || y < iw->icon_top)
        icw_draw_tools(iw);
    int ax0 = iw->left, ay0 = iw->icon_top, ax1 = iw->right - iw->side_width, ay1 = iw->bottom;
    tdraw_set_clip(win, ax0, ay0, ax1, ay1);
    bool meets = empty || (x <= ax1 && ax0 <= x + w - 1 && y <= ay1 && ay0 <= y + h - 1);
    if (whole || meets)
        icw_draw_contents(iw, x, y, x + w - 1, y + h - 1);
    tdraw_set_color(win, colour);
    tdraw_set_mode(win, mode);
    tdraw_set_line_style(win, style);
    tdraw_set_clip(win, c0, c1, c2, c3);
    return 1;
}

void icw_set_after_drop(DndAfterDropFn fn) { dnd_set_after_drop(fn); }

// ---- Ending --------------------------------------------------------------------------

void icw_close_all_of_window(TwinWindow* window)
{
    for (ListNode* n = icw_all; n; n = n->next)
        if (at<IconWindow>(n)->window == window)
            icw_close(at<IconWindow>(n));
}

void icw_destroy(IconWindow* iw)
{
    if (!alive(iw))
        return;
    icw_close(iw);
    if (current == iw)
        current = nullptr;
    for (ListNode* tn = iw->types; tn; tn = tn->next) {
        IconType* t = at<IconType>(tn);
        for (ListNode* n = t->icons; n; n = n->next)
            free_icon(at<Icon>(n));
        list_free(t->icons);
        free(t);
    }
    list_free(iw->types);
    for (ListNode* n = iw->tools; n; n = n->next) {
        IconToolButton* t = at<IconToolButton>(n);
        if (t->item)
            dnd_item_free(t->item);
        free(t);
    }
    list_free(iw->tools);
    list_free(iw->selection);
    list_remove(&icw_all, reinterpret_cast<intptr_t>(iw));
    icw_count--;
    TwinWindow* window = iw->window;
    if (window && !window_used_by_other(window, iw)) {
        dnd_area_free(iw->area);
        if (window->data) {
            twin_remove_key_handler(window, on_key);
            twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
            twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
            twin_remove_mouse_handler(window, TWIN_RIGHT_DOWN, on_right_down);
            twin_remove_mouse_handler(window, TWIN_RIGHT_UP, on_right_up);
            twin_remove_mouse_handler(window, TWIN_MOVE, on_move);
        }
    }
    free(iw);
}

void icw_destroy_all(void)
{
    while (icw_all)
        icw_destroy(at<IconWindow>(icw_all));
    widest_tool = 0;
}

int icw_rect_fits(TwinWindow* window, int x, int y, int width, int height)
{
    return window && x >= 1 && y >= 1 && x + width < window->w && y + height < window->h;
}
