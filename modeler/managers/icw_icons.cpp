// The icons of an icon window: found, added, removed, moved, refreshed,
// resized and erased, their places and sizes, and their selection.
#include "modeler/managers/icw_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

using namespace icw;

// ---- Icons ---------------------------------------------------------------------

Icon* icw_find_icon(IconWindow* iw, intptr_t data)
{
    // A null window finds nothing, so callers that test the result need no null test of their own.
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
    // The first type that accepts the data wins, so the order in which types were added decides
    // between overlapping ones.
    for (ListNode* tn = iw->types; tn && !type; tn = tn->next)
        if (at<IconType>(tn)->accept && at<IconType>(tn)->accept(data))
            type = at<IconType>(tn);
    if (!type)
        return 0;
    // Adding data that is already shown succeeds without a second icon, which keeps data words
    // unique for the searches.
    if (icw_find_icon(iw, data))
        return 1;
    auto* icon = static_cast<Icon*>(calloc(1, sizeof(Icon)));
    if (!icon)
        return 0;
    icon->kind = 1;
    icon->data = data;
    icon->type = type;
    // Measuring comes first because the drag item is created with the icon's size.
    measure_icon(iw, icon);
    if (iw->area) {
        icon->item = dnd_item_new(iw->area, reinterpret_cast<intptr_t>(icon), icon->width + 1, icon->height + 1,
                                  icon_press, icon_dropped, item_hit);
        if (!icon->item) {
            free(icon);
            return 0;
        }
    }
    // The icon is in no list yet, so freeing it with its drag item undoes everything.
    if (!list_append(&type->icons, reinterpret_cast<intptr_t>(icon))) {
        free_icon(icon);
        return 0;
    }
    type->count++;
    // The icon is already listed here; the search for a place skips it by its pointer.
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
    // Both lists must let go of the icon before it is freed. Nothing is redrawn, and
    // icw_erase_icon works only while the icon can still be found, so it has to be called before
    // this.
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
    // Home moves along with the place, otherwise a later icw_refresh_object would take the icon
    // back.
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
    // Refreshing also returns the icon to its home place, and its drag item with it.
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
    // Only the pixels go: the icon stays in its list and keeps its drag item, so the next full
    // drawing shows it again.
    if (drawable(iw)) {
        // The margin of 2 takes in the selection frame, which is drawn outside the icon.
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

// The right edge still includes side_width; icw_arrange takes it off before calling the owner.
void icw_get_content_rect(IconWindow* iw, int* x0, int* y0, int* x1, int* y1)
{
    *x0 = iw->left;
    *y0 = iw->icon_top + 1;
    *x1 = iw->right;
    *y1 = iw->bottom;
}

// This is the live list and not a copy, so it changes with every later selection or clearing.
ListNode* icw_get_selection(IconWindow* iw) { return iw ? iw->selection : nullptr; }

void icw_clear_selection(IconWindow* iw)
{
    if (!iw)
        return;
    // The loop ends because each pass takes the first word off the list, through set_selected or
    // directly when its icon is gone. That relies on a listed icon having its selected flag set.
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

// The accept function serves as the type's identity, and types sharing one are merged. The list is
// built anew for the caller and the engine keeps no hold on it.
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
