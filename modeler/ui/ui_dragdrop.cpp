// The drag-and-drop layer: drop areas on windows, drag items inside them,
// pick-up with a press, an outline following the mouse and the drop onto
// another item or free space.
//
// Callbacks of the owners may free items and areas, the dragged one
// included; after every callback the layer looks up again what it still
// holds and never touches a record that is gone.
#include <cstdlib>

#include "modeler/ui/ui_services.h"
#include "platform/windows.h"
#include "tovak/twin_loop.h"

ListNode* dnd_areas = nullptr;
ListNode* dnd_items = nullptr;

namespace {

int32_t dnd_next_id = 1;
int32_t dnd_next_serial = 1;
DndAfterDropFn dnd_after_drop = nullptr;
TwinWindow* dnd_poll_window = nullptr;  // the window of the drag the pending-input hook watches

// Still a live record: listed, and for the same item id or area serial (a
// freed record's address may come back for a new one).
bool item_alive(const DragItem* item, int32_t id)
{
    return item && list_find(reinterpret_cast<intptr_t>(item), dnd_items) && item->id == id;
}

bool area_alive(const DropArea* area, int32_t serial)
{
    return area && list_find(reinterpret_cast<intptr_t>(area), dnd_areas) && area->serial == serial;
}

DropArea* area_of_window(TwinWindow* window)
{
    for (ListNode* n = dnd_areas; n; n = n->next) {
        auto* a = reinterpret_cast<DropArea*>(n->data);
        if (a->window == window)
            return a;
    }
    return nullptr;
}

// The first item of the area (newest first) whose rectangle holds the point
// strictly inside and whose hit callback agrees; except is left out. The hit
// callback may free items, so the walk starts again from the list after it
// and takes the item only when it is still there.
DragItem* item_at(DropArea* area, int x, int y, const DragItem* except)
{
    int32_t serial = area->serial;
    for (ListNode* n = area->items; n; n = n->next) {
        auto* item = reinterpret_cast<DragItem*>(n->data);
        if (item == except)
            continue;
        RECT r{item->x, item->y, item->x + item->width, item->y + item->height};
        if (!tdraw_rect_contains(x, y, &r))
            continue;
        if (!item->hit)
            return item;
        int32_t id = item->id;
        int agreed = item->hit(area->window, item->data, x, y);
        if (!area_alive(area, serial))
            return nullptr;
        if (!item_alive(item, id) || !list_find(reinterpret_cast<intptr_t>(item), area->items))
            return item_at(area, x, y, except);
        if (agreed)
            return item;
    }
    return nullptr;
}

// The item's outline as a closed polyline in complement mode: drawn twice it
// is gone.
void draw_outline(const DragItem* item)
{
    TwinWindow* w = item->window;
    int x1 = item->x + item->width - 1, y1 = item->y + item->height - 1;
    int32_t xs[5] = {item->x, x1, x1, item->x, item->x};
    int32_t ys[5] = {item->y, item->y, y1, y1, item->y};
    tdraw_mode_complement(w);
    tdraw_set_color(w, tdraw_text_color(w));
    tdraw_polyline(w, 5, xs, ys);
}

int moves_waiting() { return dnd_poll_window ? twin_input_pending(dnd_poll_window, TWIN_PENDING_MOVE) : 0; }

void pop_hook(DropArea* area)
{
    if (!area->hook_pushed)
        return;
    twin_pop_poll_hook();
    area->hook_pushed = 0;
    dnd_poll_window = nullptr;
}

// The place the drag cleared at the press goes back to the window's redraw.
void repaint_home(DropArea* area)
{
    twin_repaint_rect(area->window, area->home_x0, area->home_y0, area->home_x1, area->home_y1);
}

// Ends the area's drag without a drop: hook gone, drawing state back.
void cancel_drag(DropArea* area)
{
    if (area->dragging && !area->press_consumed) {
        tdraw_set_color(area->window, area->saved_colour);
        tdraw_set_mode(area->window, area->saved_mode);
        repaint_home(area);
    }
    pop_hook(area);
    area->current = nullptr;
    area->dragging = 0;
    area->press_consumed = 0;
}

void item_release(DragItem* item)
{
    list_remove(&dnd_items, reinterpret_cast<intptr_t>(item));
    if (DropArea* a = item->area) {
        list_remove(&a->items, reinterpret_cast<intptr_t>(item));
        if (a->current == item)
            cancel_drag(a);
    }
    free(item);
}

// ---- Handlers of the window ----

int on_left_down(TwinWindow* window, int x, int y)
{
    DropArea* area = area_of_window(window);
    if (!area || area->disabled)
        return 1;
    if (area->dragging || area->current)
        return 0;
    area->press_consumed = 0;
    int32_t serial = area->serial;
    DragItem* item = item_at(area, x, y, nullptr);
    if (!item)
        return area_alive(area, serial) ? 1 : 0;

    int32_t id = item->id;
    int dx = item->x - x, dy = item->y - y;
    if (item->press) {
        int drag = item->press(window, item->data, dx, dy);
        if (!area_alive(area, serial) || !item_alive(item, id) || item->area != area)
            return 0;
        if (area->dragging || area->current)
            return 0;  // the callback started something of its own
        if (drag == 0) {
            // Taken without dragging: nothing drawn, the drop still comes.
            area->offset_x = dx;
            area->offset_y = dy;
            area->current = item;
            area->dragging = 1;
            area->press_consumed = 1;
            return 0;
        }
    }
    // Following the mouse: the area under the item is cleared and its
    // outline drawn.
    dnd_poll_window = window;
    twin_push_poll_hook(moves_waiting);
    area->hook_pushed = 1;
    area->saved_colour = tdraw_get_color(window);
    area->saved_mode = tdraw_get_mode(window);
    tdraw_set_color(window, tdraw_background_color(window));
    area->home_x0 = item->x, area->home_y0 = item->y;
    area->home_x1 = item->x + item->width - 1, area->home_y1 = item->y + item->height - 1;
    tdraw_fill_rect(window, area->home_x0, area->home_y0, area->home_x1, area->home_y1);
    draw_outline(item);
    area->offset_x = dx;
    area->offset_y = dy;
    area->current = item;
    area->dragging = 1;
    return 0;
}

int on_move(TwinWindow* window, int x, int y)
{
    DropArea* area = area_of_window(window);
    if (!area || !area->dragging || !area->current)
        return 1;
    if (area->press_consumed)
        return 0;
    int32_t serial = area->serial;
    DragItem* item = area->current;
    int32_t id = item->id;
    if (area->move && !twin_input_pending(window, TWIN_PENDING_MOVE)) {
        area->move(x, y);
        if (!area_alive(area, serial) || !item_alive(item, id) || area->current != item)
            return 0;
    }
    draw_outline(item);
    item->x = x + area->offset_x;
    item->y = y + area->offset_y;
    draw_outline(item);
    return 0;
}

int on_left_up(TwinWindow* window, int x, int y)
{
    DropArea* area = area_of_window(window);
    if (!area || !area->dragging || !area->current)
        return 1;
    int32_t serial = area->serial;
    DragItem* item = area->current;
    int32_t id = item->id;
    bool picked_up = !area->press_consumed;
    if (picked_up) {
        pop_hook(area);
        draw_outline(item);
        item->x = x + area->offset_x;
        item->y = y + area->offset_y;
        tdraw_set_color(window, area->saved_colour);
        tdraw_set_mode(window, area->saved_mode);
        repaint_home(area);
    }
    const int drop_x = item->x, drop_y = item->y;
    // The drag is over before anyone is called back.
    area->current = nullptr;
    area->dragging = 0;
    area->press_consumed = 0;
    // The place the item left is drawn again before the drop: the drop's
    // action may wait for the user in a list's own loop, which paints no
    // other window.
    if (picked_up && window->data && window->data->hwnd)
        UpdateWindow(window->data->hwnd);
    if (area_alive(area, serial) && item_alive(item, id) && item->drop) {
        if (DragItem* target = item_at(area, x, y, item))
            item->drop(window, item->data, drop_x, drop_y, x, y, target->data, x - target->x, y - target->y);
        else
            item->drop(window, item->data, drop_x, drop_y, x, y, 0, -1, -1);
    }
    if (DndAfterDropFn after = dnd_after_drop) {
        dnd_after_drop = nullptr;
        after();
    }
    return 0;
}

}  // namespace

void dnd_init()
{
    dnd_next_id = 1;
    dnd_after_drop = nullptr;
}

void dnd_exit()
{
    for (ListNode* n = dnd_areas; n; n = n->next)
        pop_hook(reinterpret_cast<DropArea*>(n->data));
    for (ListNode* n = dnd_items; n; n = n->next)
        free(reinterpret_cast<DragItem*>(n->data));
    list_free(dnd_items);
    dnd_items = nullptr;
    for (ListNode* n = dnd_areas; n; n = n->next) {
        auto* a = reinterpret_cast<DropArea*>(n->data);
        list_free(a->items);
        free(a);
    }
    list_free(dnd_areas);
    dnd_areas = nullptr;
    dnd_after_drop = nullptr;
}

DropArea* dnd_area_new(TwinWindow* window)
{
    if (!window || !window->data || area_of_window(window))
        return nullptr;
    auto* area = static_cast<DropArea*>(calloc(1, sizeof(DropArea)));
    if (!area)
        return nullptr;
    area->window = window;
    area->disabled = 1;
    area->serial = dnd_next_serial++;
    bool ok = twin_add_mouse_handler(window, TWIN_MOVE, on_move) &&
              twin_add_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down) &&
              twin_add_mouse_handler(window, TWIN_LEFT_UP, on_left_up) &&
              list_append(&dnd_areas, reinterpret_cast<intptr_t>(area));
    if (!ok) {
        twin_remove_mouse_handler(window, TWIN_MOVE, on_move);
        twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
        twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
        free(area);
        return nullptr;
    }
    return area;
}

void dnd_area_free(DropArea* area)
{
    if (!area || !list_find(reinterpret_cast<intptr_t>(area), dnd_areas))
        return;
    cancel_drag(area);
    while (area->items)
        item_release(reinterpret_cast<DragItem*>(area->items->data));
    twin_remove_mouse_handler(area->window, TWIN_MOVE, on_move);
    twin_remove_mouse_handler(area->window, TWIN_LEFT_DOWN, on_left_down);
    twin_remove_mouse_handler(area->window, TWIN_LEFT_UP, on_left_up);
    list_remove(&dnd_areas, reinterpret_cast<intptr_t>(area));
    free(area);
}

void dnd_area_enable(DropArea* area)
{
    if (area)
        area->disabled = 0;
}

void dnd_area_disable(DropArea* area)
{
    if (area)
        area->disabled = 1;
}

void dnd_area_set_move_callback(DropArea* area, DndMoveFn move)
{
    if (area)
        area->move = move;
}

DragItem* dnd_item_new(DropArea* area, intptr_t data, int width, int height, DndPressFn press, DndDropFn drop,
                       DndHitFn hit)
{
    if (!area || !list_find(reinterpret_cast<intptr_t>(area), dnd_areas))
        return nullptr;
    auto* item = static_cast<DragItem*>(calloc(1, sizeof(DragItem)));
    if (!item)
        return nullptr;
    if (!list_push_front(&area->items, reinterpret_cast<intptr_t>(item))) {
        free(item);
        return nullptr;
    }
    if (!list_append(&dnd_items, reinterpret_cast<intptr_t>(item))) {
        list_remove(&area->items, reinterpret_cast<intptr_t>(item));
        free(item);
        return nullptr;
    }
    TwinWindow* w = area->window;
    item->id = dnd_next_id++;
    item->data = data;
    item->width = width;
    item->height = height;
    item->area = area;
    item->window = w;
    item->press = press;
    item->drop = drop;
    item->hit = hit;
    // At the window's centre; the owner hears of the position through the
    // drop callback as of a drop without target.
    item->x = w->w / 2;
    item->y = w->h / 2;
    if (drop) {
        int32_t id = item->id;
        drop(w, data, item->x, item->y, item->x, item->y, 0, -1, -1);
        if (!item_alive(item, id))
            return nullptr;
    }
    return item;
}

void dnd_item_free(DragItem* item)
{
    if (!item || !list_find(reinterpret_cast<intptr_t>(item), dnd_items))
        return;
    item_release(item);
}

void dnd_item_set_pos(DragItem* item, int x, int y)
{
    if (!item)
        return;
    item->x = x;
    item->y = y;
}

void dnd_item_set_size(DragItem* item, int width, int height)
{
    if (!item)
        return;
    item->width = width;
    item->height = height;
}

void dnd_set_after_drop(DndAfterDropFn fn) { dnd_after_drop = fn; }
