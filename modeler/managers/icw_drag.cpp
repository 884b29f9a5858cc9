// The icon-window engine's mouse: right-button selection with a rubber
// band, the display window's handlers, and the drags of icons and tool
// buttons whose drops call the owner back.
#include "modeler/managers/icw_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace icw {
namespace {

// Runs an owner callback with icw_current set to the icon window.
template <class F>
void as_current(IconWindow* iw, F f)
{
    // Saving the previous window lets callbacks nest: when an inner one returns, the outer
    // callback's window is current again.
    IconWindow* before = current;
    current = iw;
    f();
    current = before;
}
}  // namespace

// ---- Selection ---------------------------------------------------------------

void set_selected(IconWindow* iw, Icon* icon, int on)
{
    // Both sides are reduced to 0 or 1, so an unchanged state returns here and a data word cannot
    // enter the selection list twice.
    if (!!icon->selected == !!on)
        return;
    icon->selected = on ? 1 : 0;
    if (on)
        list_append(&iw->selection, icon->data);
    else
        list_remove(&iw->selection, icon->data);
    redraw_icon(iw, icon);
}

namespace {

// The band reports corners but no window, so the window comes from band_window, and it may have
// been destroyed while the band was up. Icons lying wholly inside join the existing selection: one
// at x 10 with width 20 needs the right edge at 30 or beyond.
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

}  // namespace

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
    // While the right button is held, moves are passed on without reaching the owner.
    if (!iw || iw->right_down)
        return 1;
    return iw->move ? iw->move(iw, x, y) : 1;
}

int on_right_down(TwinWindow* window, int x, int y)
{
    IconWindow* iw = open_on(window);
    // The press is not recorded while a value bar runs, so on_right_up passes the release on too
    // unless an earlier press is still pending.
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
    // A click is a release less than 4 pixels from the press on both axes: after a press at x 100,
    // 103 still counts and 104 does not. The loops do not stop at a hit, so overlapping icons
    // under the point are all toggled.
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
    // Both a click on empty ground and a longer right drag come here, and the band starts from the
    // release point. band_window has to be set before the call because the band's callbacks are
    // given no window.
    if (!toggled && x >= iw->left && x <= iw->right - iw->side_width && y >= iw->icon_top && y <= iw->bottom) {
        band_window = iw;
        treq_value_bar(window, 0, 1, x, y, x + 25, y + 25, band_cancelled, band_finished);
    }
    return 0;
}

// ---- Drag items ----------------------------------------------------------------

int item_hit(TwinWindow*, intptr_t data, int, int)
{
    // Both records begin with their kind, so it can be read before the record's type is known. An
    // icon reaches its window through its type, a tool button directly.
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
    // The data word is copied now because a callback may remove the icon and free its record.
    intptr_t object = icon->data;
    // The layer announces a new item's place as a drop; the icon is placed
    // by the engine itself (its item is not handed back yet).
    if (!iw->open || !icon->item)
        return;
    sync_item(icon);  // the item follows the icon again; callbacks move it
    if (target && *reinterpret_cast<int32_t*>(target) == 1) {
        Icon* t = reinterpret_cast<Icon*>(target);
        // Without a drop callback the relayout just shows the icon at its old place again.
        if (!icon->type->drop) {
            icw_relayout(iw, 1, 0, 0, 0, 0);
            return;
        }
        // The selection survives only when a selected icon lands on an unselected one, so the
        // callback can read the whole group with icw_get_selection. With three icons selected,
        // dropping one on a fourth keeps all three; dropping it on another of the three empties
        // the selection first.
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
    // A drop in the tool row that hit no button leaves the icon's place unchanged.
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
    // The distance has to be taken before the button is put back, which happens for any drop
    // because tool buttons never stay where they are dragged.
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
    // The distance is the sum of both axes: 3 right and 3 down make 6 and call position, 3 and 2
    // make 5 and count as a click. A button without a position callback is clicked however far it
    // moved.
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

}  // namespace icw

using namespace icw;

void icw_set_after_drop(DndAfterDropFn fn) { dnd_set_after_drop(fn); }
