// The icon-window engine's measuring, layout and drawing: the tool row and
// the content area, the icons' places and sizes, the faces of icons and
// tool buttons, and the arrangement and redrawing of a whole window.
#include "modeler/managers/icw_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modeler/state/app_state.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace icw {

// ---- Measuring and layout ---------------------------------------------------

void measure(IconWindow* iw)
{
    TwinWindow* w = iw->window;
    if (!w)
        return;
    // These are the inner edges left by the window's borders. With a height of 400 and a bottom
    // border of 10, bottom is 388.
    iw->top = twin_border(w, 0);
    iw->bottom = w->h - twin_border(w, 1) - 2;
    iw->left = twin_border(w, 2);
    iw->right = w->w - twin_border(w, 3) - 2;
    // Without w->data the font is not asked and the earlier character size stays in use.
    if (w->data) {
        iw->char_width = tdraw_font_width(w);
        iw->char_height = tdraw_font_height(w);
    }
    // A character height of 12 gives 12 * 7 / 6 + 6 = 20.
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
        // The second test keeps the first button of a row where it is, so one wider than the
        // window does not leave an empty row before it.
        if (x + t->width + 3 > limit && x != iw->left + 4) {
            x = iw->left + 4;
            y += iw->tool_row_height;
            rows++;
        }
        // Home is set too, since tool_dropped puts a dragged button back there.
        t->x = t->home_x = x;
        t->y = t->home_y = y;
        if (t->item) {
            dnd_item_set_size(t->item, t->width, t->height);
            dnd_item_set_pos(t->item, x, y);
        }
        x += t->width + iw->char_width / 2;
    }
    // Two rows of 20 give a tool area of 42, and with top at 10 the icons begin at 54.
    iw->tool_area_height = rows * iw->tool_row_height + 2;
    iw->icon_top = iw->top + iw->tool_area_height + 2;
    iw->layout_ok = iw->icon_top < iw->bottom;
    return iw->layout_ok;
}

namespace {

// Edges that merely touch do not overlap: beside an icon at x 10 with width 20, x 30 is free. The
// icon itself is skipped because it is already in its type's list.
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

}  // namespace

// A free place for a new icon (or the window's centre when it is closed).
void free_place(IconWindow* iw, Icon* icon)
{
    if (!iw->open || !iw->window) {
        icon->x = iw->window ? iw->window->w / 2 : 0;
        icon->y = iw->window ? iw->window->h / 2 : 0;
        return;
    }
    // At least 1, because a character size still at zero would give steps of 0 and the inner loop
    // would never end.
    int cw = std::max(1, iw->char_width), ch = std::max(1, iw->char_height);
    int x = iw->left + cw, y = iw->icon_top + 2;
    // The search goes along a row in steps of two characters, then down by one character height,
    // and takes the first spot that overlaps no icon. The window's bottom is not tested, so in a
    // full window the place can lie below it.
    for (int row = 0; row < 1002; row++, y += ch) {
        for (x = iw->left + cw; x + icon->width < iw->right - iw->side_width; x += 2 * cw)
            if (!overlaps(iw, icon, x, y, icon->width, icon->height)) {
                icon->x = x;
                icon->y = y;
                return;
            }
    }
    // Reached when no spot was free or the icon is too wide for a row. The loop has already
    // stepped y past the last row, so one step is taken back.
    icon->x = iw->left + cw;
    icon->y = y - ch;
}

// The item is one pixel larger each way because an icon's box runs from x to x + width inclusive.
// Call this after changing an icon's place or size, or the drag layer keeps the old rectangle.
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
        // Without a size callback the label decides, with a third added for room: a text 60 wide
        // gives an icon 80 wide.
        text_size(iw, icon->type->label ? icon->type->label(icon->data) : "", &w, &h);
        w = w * 4 / 3;
        h = h * 4 / 3;
    }
    icon->width = w;
    icon->height = h;
}

// ---- Drawing -----------------------------------------------------------------

namespace {

void draw_icon(IconWindow* iw, Icon* icon)
{
    TwinWindow* w = iw->window;
    if (icon->selected)
        tdraw_frame_3d(w, icon->x - 2, icon->y - 2, icon->x + icon->width + 2, icon->y + icon->height + 2, 1);
    // An owner's draw callback replaces the box and the label, but not the selection frame drawn
    // before it.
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
    // The face is kept smaller to leave room for the shadow, 3 pixels down and right. A button at
    // x 10 with width 60 has its face from 10 to 66 and its shadow to 69, its last column.
    int x0 = t->x, y0 = t->y, x1 = t->x + t->width - 4, y1 = t->y + t->height - 4;
    if (t->kind == 2) {
        tdraw_set_color(w, tdraw_black_color(w));
        tdraw_fill_rect(w, x0 + 3, y0 + 3, x1 + 3, y1 + 3);
        tdraw_set_color(w, tdraw_background_color(w));
        tdraw_fill_rect(w, x0, y0, x1, y1);
        tdraw_set_color(w, tdraw_text_color(w));
        // The fifth point repeats the first to close the outline; a second one, a pixel further
        // in, makes it two pixels thick.
        int32_t xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
        tdraw_polyline(w, 5, xs, ys);
        int32_t xi[5] = {x0 + 1, x1 - 1, x1 - 1, x0 + 1, x0 + 1}, yi[5] = {y0 + 1, y0 + 1, y1 - 1, y1 - 1, y0 + 1};
        tdraw_polyline(w, 5, xi, yi);
    } else {
        tdraw_box(w, x0, y0, x1 + 3, y1 + 3, 0);
        tdraw_set_color(w, tdraw_background_color(w));
        tdraw_fill_rect(w, x0 + 3, y0 + 2, x1, y1 + 1);
    }
    // The name's whole line, descenders included, ends 2 pixels above the
    // face's bottom edge.
    int tw = 0, th = 0;
    tdraw_text_size(w, t->name, &tw, &th);
    tdraw_set_color(w, tdraw_text_color(w));
    tdraw_text(w, t->name, x0 + (t->width - 3 - tw) / 2, y1 - 2 - tdraw_text_descent(w));
}

}  // namespace

// Every icon whose selection frame meets the rectangle, after a fill.
void redraw_icons_in(IconWindow* iw, int x0, int y0, int x1, int y1)
{
    // Nothing is filled here; the caller has to clear the rectangle first.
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
    // An icon just deselected still has its frame on the screen, and this fill wipes it. A
    // selected icon is drawn over what is there.
    if (!icon->selected)
        fill_background(iw, icon->x - 2, icon->y - 2, icon->x + icon->width + 2, icon->y + icon->height + 2);
    draw_icon(iw, icon);
}

}  // namespace icw

using namespace icw;

// ---- Arrangement and drawing --------------------------------------------------------

void icw_arrange(IconWindow* iw)
{
    if (!iw)
        return;
    // An owner's arrange callback replaces the columns below entirely, and its right edge leaves
    // side_width free.
    if (iw->arrange) {
        int x0, y0, x1, y1;
        icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
        iw->arrange(iw, x0, y0, x1 - iw->side_width, y1);
        return;
    }
    // Without icon types there are no columns to share the width.
    if (iw->type_count <= 0)
        return;
    // A width of 600 with three types gives columns of 200, so the second type's icons start at
    // left + 200 plus one character width.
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
            // The gap below an icon is as high as the icon itself.
            y += 2 * i->height;
        }
    }
}

void icw_draw_tools(IconWindow* iw)
{
    // After a layout whose rows did not fit, the button places are not worth drawing.
    if (!drawable(iw) || !iw->layout_ok)
        return;
    // The row is drawn the same whatever clip an earlier drawing left.
    TwinWindow* w = iw->window;
    int c0, c1, c2, c3;
    tdraw_get_clip(w, &c0, &c1, &c2, &c3);
    tdraw_set_clip(w, 0, 0, w->w, w->h);
    tdraw_box(w, iw->left, iw->top, iw->right - 1, iw->icon_top - 1, 0);
    for (ListNode* n = iw->tools; n; n = n->next)
        draw_tool(iw, at<IconToolButton>(n));
    tdraw_set_clip(w, c0, c1, c2, c3);
}

void icw_draw_contents(IconWindow* iw, int x0, int y0, int x1, int y1)
{
    if (!drawable(iw))
        return;
    if (iw->pre_draw && !iw->pre_draw(iw, x0, y0, x1, y1))
        return;
    // The owner's callback may have closed or destroyed the window, so both are tested again
    // before anything is drawn.
    if (!alive(iw) || !drawable(iw))
        return;
    // The whole icon area is filled and all icons are drawn, whatever the rectangle; the rectangle
    // only goes to pre_draw, and the clip set by icw_relayout limits what appears.
    fill_background(iw, iw->left, iw->icon_top, iw->right - iw->side_width - 5, iw->bottom);
    for (ListNode* tn = iw->types; tn; tn = tn->next)
        for (ListNode* n = at<IconType>(tn)->icons; n; n = n->next)
            draw_icon(iw, at<Icon>(n));
}

int icw_relayout(IconWindow* iw, int whole, int x, int y, int w, int h)
{
    if (!iw || iw->frozen || !iw->open || !iw->window)
        return 0;
    // measure has to run first: layout_tools works from its edges, character width and row height.
    measure(iw);
    if (!layout_tools(iw) || !iw->window->open)
        return 0;
    TwinWindow* win = iw->window;
    // Colour, mode, line style and clip are saved here and put back at the end, so a relayout in
    // the middle of other drawing does not disturb it.
    int colour = tdraw_get_color(win), mode = tdraw_get_mode(win), style = tdraw_get_line_style(win);
    int c0, c1, c2, c3;
    tdraw_get_clip(win, &c0, &c1, &c2, &c3);
    // An empty rectangle stands for the whole window, which is how the drop handlers call this,
    // with zeros. The pre_draw callback then gets the corners 0, 0, -1, -1.
    bool empty = w <= 0 || h <= 0;
    if (empty || y < iw->icon_top)
        icw_draw_tools(iw);
    int ax0 = iw->left, ay0 = iw->icon_top, ax1 = iw->right - iw->side_width, ay1 = iw->bottom;
    // The clip keeps icons out of the tool row and the owner's side strip.
    tdraw_set_clip(win, ax0, ay0, ax1, ay1);
    // Corners are inclusive, so x 10 with w 5 covers 10 to 14. A rectangle wholly inside the tool
    // row skips the contents unless whole is set.
    bool meets = empty || (x <= ax1 && ax0 <= x + w - 1 && y <= ay1 && ay0 <= y + h - 1);
    if (whole || meets)
        icw_draw_contents(iw, x, y, x + w - 1, y + h - 1);
    tdraw_set_color(win, colour);
    tdraw_set_mode(win, mode);
    tdraw_set_line_style(win, style);
    tdraw_set_clip(win, c0, c1, c2, c3);
    return 1;
}
