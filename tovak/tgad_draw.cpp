// Drawing of gadgets: raised frames around buttons, cycles and list views (a
// button or cycle is filled with the background first, so that a hatch or
// an old text does not stay), a sunk frame for a pressed button and a toggle
// that is on (a check box shows a tick then), the cross hatch over a disabled button, toggle or cycle, and
// labels in the text colour. Sizes of texts come from the window's font.
#include <cstring>

#include "tovak/tgad.h"
#include "tovak/tdraw.h"
#include "tovak/twin_screen.h"

namespace {

// Draws in colour `index` and restores the window's colour.
void gad_text(TwinWindow* win, const char* text, int x, int y, int index)
{
    int old = tdraw_get_color(win);
    tdraw_set_color(win, index);
    tdraw_text(win, text, x, y);
    tdraw_set_color(win, old);
}

void gad_fill_background(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    int old = tdraw_get_color(win);
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, x0, y0, x1, y1);
    tdraw_set_color(win, old);
}

// A tick inside the box: down from the left third to the lower middle,
// then up to the upper right, two pixels thick.
void gad_tick(TwinWindow* win, int x0, int y0, int x1, int y1)
{
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w < 8 || h < 8)
        return;
    const int ax = x0 + w / 4, ay = y0 + h / 2;
    const int bx = x0 + w * 2 / 5, by = y1 - h / 4;
    const int cx = x1 - w / 4, cy = y0 + h / 4;
    int old = tdraw_get_color(win);
    tdraw_set_color(win, tdraw_text_color(win));
    for (int d = 0; d < 2; d++) {
        tdraw_line(win, ax, ay + d, bx, by + d);
        tdraw_line(win, bx, by + d, cx, cy + d);
    }
    tdraw_set_color(win, old);
}

}  // namespace

void tgad_text_size(TwinWindow* window, const char* text, int* width, int* height)
{
    int w = 0, h = 0;
    tdraw_text_size(window, text ? text : "", &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// The baseline of a cycle's text: the text's whole height, descent
// included, centred in the gadget, so that underscores stay off its border.
static int cycle_baseline(const TwinGadget* g)
{
    int w = 0, h = 0;
    tdraw_text_size(g->window, "W", &w, &h);
    return g->y + h + (g->h - h) / 2 - tdraw_text_descent(g->window);
}

void tgad_draw(TwinGadget* g)
{
    TwinWindow* win = g->window;
    if (!win || !win->open)
        return;
    if (g->native_state == 2)
        tgad_make_native(g);
    int x0 = g->x, y0 = g->y, x1 = g->x + g->w - 1, y1 = g->y + g->h - 1;
    switch (g->type) {
    case TGAD_BUTTON: tdraw_box(win, x0, y0, x1, y1, 0); break;
    case TGAD_CYCLE: {
        auto* c = reinterpret_cast<TgadCycle*>(g);
        tdraw_box(win, x0, y0, x1, y1, 0);
        if (c->choice >= 0 && c->choice < c->count)
            gad_text(win, c->items[c->choice], g->x + 4, cycle_baseline(g), tdraw_text_color(win));
        break;
    }
    case TGAD_TOGGLE: {
        const int on = reinterpret_cast<TgadToggle*>(g)->state;
        gad_fill_background(win, x0, y0, x1, y1);
        tdraw_frame_3d(win, x0, y0, x1, y1, on);
        // A check box (its label beside it, or none) shows a tick when on.
        const bool label_inside =
            g->label && g->label_x >= 0 && g->label_x < g->w && g->label_y > 0 && g->label_y <= g->h;
        if (on && !label_inside)
            gad_tick(win, x0, y0, x1, y1);
        break;
    }
    case TGAD_LIST_VIEW:
        tdraw_frame_3d(win, x0, y0, x1, y1, 0);
        tgad_list_draw(reinterpret_cast<TgadListView*>(g));
        break;
    default: break;
    }
    if (g->label)
        gad_text(win, g->label, g->x + g->label_x, g->y + g->label_y, tdraw_text_color(win));
    if (g->picture)
        tdraw_button_picture(win, g->picture, 0, 0);
    if (!g->enabled && (g->type == TGAD_BUTTON || g->type == TGAD_TOGGLE || g->type == TGAD_CYCLE))
        tdraw_hatch_rect(win, x0 + 2, y0 + 1, x1 - 2, y1 - 1);
}

// A pressed button is drawn sunk; a cycle's old text goes in grey, the new one in the text colour.
void tgad_draw_pressed(TwinGadget* g, int sunk)
{
    if (g->window && g->window->open)
        tdraw_frame_3d(g->window, g->x, g->y, g->x + g->w - 1, g->y + g->h - 1, sunk);
}

void tgad_draw_cycle_text(TgadCycle* c, int erase)
{
    TwinGadget* g = &c->head;
    if (!g->window || !g->window->open || c->choice < 0 || c->choice >= c->count)
        return;
    gad_text(g->window, c->items[c->choice], g->x + 4, cycle_baseline(g),
             erase ? tdraw_background_color(g->window) : tdraw_text_color(g->window));
}

void tgad_redraw_all(TwinWindow* window)
{
    if (!window || !window->open || !window->data)
        return;
    ListNode* copy = list_copy(window->data->gadgets);
    for (ListNode* n = copy; n; n = n->next)
        tgad_draw(reinterpret_cast<TwinGadget*>(n->data));
    list_free(copy);
}

void tgad_list_draw(TgadListView* lv)
{
    TwinWindow* win = lv->head.window;
    if (!win || !win->open)
        return;
    // The title stands clear of the frame line below it: its baseline a
    // descender's depth and a pixel above the line.
    if (lv->title)
        gad_text(win, lv->title, lv->lines_x, lv->lines_y - 3 - lv->char_h / 4, tdraw_text_color(win));
    tdraw_frame_3d(win, lv->lines_x - 2, lv->lines_y - 2, lv->lines_x + lv->lines_w + 1, lv->lines_y + lv->lines_h + 1,
                   1);
    gad_fill_background(win, lv->lines_x, lv->lines_y, lv->lines_x + lv->lines_w - 1, lv->lines_y + lv->lines_h - 1);
    tgad_list_show_slider(lv);
    ListNode* n = list_nth_node(lv->items, lv->top);
    for (int line = 0; n && line < lv->visible; ++line, n = n->next) {
        auto* item = reinterpret_cast<TgadListItem*>(n->data);
        const char* text = lv->item_text ? lv->item_text(item->data) : reinterpret_cast<const char*>(item->data);
        int y = lv->lines_y + line * lv->line_h;
        // A chosen line stands out as menus and the file dialog show theirs:
        // white text on navy over the whole line.
        if (item->selected) {
            int old = tdraw_get_color(win);
            tdraw_set_color(win, tdraw_nearest_color(win, 0, 0, 128));
            tdraw_fill_rect(win, lv->lines_x, y, lv->lines_x + lv->lines_w - 1, y + lv->line_h - 1);
            tdraw_set_color(win, old);
        }
        gad_text(win, text ? text : "", lv->lines_x + 2, y + lv->line_h - 2,
                 item->selected ? tdraw_white_color(win) : tdraw_text_color(win));
    }
    if (lv->has_buttons) {
        tdraw_frame_3d(win, lv->ok_x, lv->buttons_y, lv->ok_x + lv->buttons_w - 1, lv->buttons_y + lv->buttons_h - 1,
                       0);
        gad_text(win, "OK", lv->ok_x + 4, lv->buttons_y + lv->buttons_h - 4, tdraw_text_color(win));
        tdraw_frame_3d(win, lv->new_x, lv->buttons_y, lv->new_x + lv->buttons_w - 1, lv->buttons_y + lv->buttons_h - 1,
                       0);
        gad_text(win, "Neu", lv->new_x + 4, lv->buttons_y + lv->buttons_h - 4, tdraw_text_color(win));
    }
}
