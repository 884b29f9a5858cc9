// Bars of picture buttons: a row or column of cells inside a rectangle of a
// window, each a box with a scaled button picture, pressed or raised.
#include <cstdlib>

#include "modeler/ui/ui_services.h"

ListNode* bar_all = nullptr;

namespace {

// The window whose bar took the last press, until its release.
TwinWindow* pressed_window = nullptr;

// A copy of the description scaled to the cell less its frame; null for a
// button without picture. *failed is set when a copy could not be made.
TwinPicture* scaled_picture(const TwinPictureDescription* source, int cell_width, int cell_height, bool* failed)
{
    if (!source)
        return nullptr;
    TwinPicture* p = tdraw_new_picture(source);
    if (!p) {
        *failed = true;
        return nullptr;
    }
    int w = cell_width - 3 > 1 ? cell_width - 3 : 1;
    int h = cell_height - 3 > 1 ? cell_height - 3 : 1;
    tdraw_scale_picture(p, 0, 0, w - 1, h - 1);
    return p;
}

void free_pictures(ListNode* scaled)
{
    for (ListNode* n = scaled; n; n = n->next)
        tdraw_free_picture(reinterpret_cast<TwinPicture*>(n->data));
    list_free(scaled);
}

// The scaled copies of count sources for the cell size, or null with
// *failed set (everything made so far freed).
ListNode* make_pictures(const ListNode* sources, int cell_width, int cell_height, bool* failed)
{
    ListNode* scaled = nullptr;
    *failed = false;
    for (const ListNode* n = sources; n; n = n->next) {
        auto* source = reinterpret_cast<const TwinPictureDescription*>(n->data);
        TwinPicture* p = scaled_picture(source, cell_width, cell_height, failed);
        if (*failed || !list_append(&scaled, reinterpret_cast<intptr_t>(p))) {
            tdraw_free_picture(p);
            free_pictures(scaled);
            *failed = true;
            return nullptr;
        }
    }
    return scaled;
}

ListNode* source_list(const TwinPictureDescription* const* pictures, int count, bool* failed)
{
    ListNode* list = nullptr;
    *failed = false;
    for (int i = 0; i < count; ++i) {
        if (!list_append(&list, reinterpret_cast<intptr_t>(pictures ? pictures[i] : nullptr))) {
            list_free(list);
            *failed = true;
            return nullptr;
        }
    }
    return list;
}

void set_rect_fields(ImageButtonBar* bar, int x0, int y0, int x1, int y1)
{
    bar->x0 = x0;
    bar->y0 = y0;
    bar->x1 = x1;
    bar->y1 = y1;
    bar->width = x1 - x0 + 1;
    bar->height = y1 - y0 + 1;
}

// Top-left corner of button i: from x0 + 1, y0 + 1 on, one pixel between cells.
void button_origin(const ImageButtonBar* bar, int i, int* x, int* y)
{
    *x = bar->x0 + 1 + (bar->vertical ? 0 : i * (bar->cell_width + 1));
    *y = bar->y0 + 1 + (bar->vertical ? i * (bar->cell_height + 1) : 0);
}

void draw_button(ImageButtonBar* bar, int i)
{
    TwinWindow* w = bar->window;
    int x, y;
    button_origin(bar, i, &x, &y);
    tdraw_box(w, x, y, x + bar->cell_width - 1, y + bar->cell_height - 1, bar->state[i]);
    if (auto* p = reinterpret_cast<TwinPicture*>(list_nth_data(bar->scaled, i)))
        tdraw_button_picture(w, p, x + 2, y + 2);
}

// Draws within the bar's rectangle; the window's clip and colour are kept.
template <typename Draw>
void draw_clipped(ImageButtonBar* bar, Draw draw)
{
    TwinWindow* w = bar->window;
    if (!bar->shown || !w || !w->open)
        return;
    int cx0, cy0, cx1, cy1;
    tdraw_get_clip(w, &cx0, &cy0, &cx1, &cy1);
    int colour = tdraw_get_color(w);
    tdraw_set_clip(w, bar->x0, bar->y0, bar->x1, bar->y1);
    draw();
    tdraw_set_color(w, colour);
    tdraw_set_clip(w, cx0, cy0, cx1, cy1);
}

// An up button goes down and its select callback runs; a down button comes
// up and its release callback runs. The callback comes last: it may free
// the bar.
void press_button(ImageButtonBar* bar, int i, bool down)
{
    bar->state[i] = down ? 1 : 0;
    draw_clipped(bar, [&] { draw_button(bar, i); });
    BarButtonFn fn = down ? bar->select : bar->release;
    if (fn)
        fn(i);
}

bool window_has_bar(TwinWindow* window, const ImageButtonBar* except)
{
    for (ListNode* n = bar_all; n; n = n->next) {
        auto* b = reinterpret_cast<ImageButtonBar*>(n->data);
        if (b != except && b->window == window)
            return true;
    }
    return false;
}

ImageButtonBar* shown_bar_at(TwinWindow* window, int x, int y)
{
    for (ListNode* n = bar_all; n; n = n->next) {
        auto* b = reinterpret_cast<ImageButtonBar*>(n->data);
        if (b->window == window && b->shown && bar_hit(b, x, y))
            return b;
    }
    return nullptr;
}

// Left down: the first shown bar under the mouse takes the click.
int on_left_down(TwinWindow* window, int x, int y)
{
    ImageButtonBar* bar = shown_bar_at(window, x, y);
    pressed_window = bar ? window : nullptr;
    if (!bar)
        return 1;
    int i = bar_index_at(bar, x, y);
    if (i >= 0)
        press_button(bar, i, bar->state[i] == 0);
    return 0;
}

// Left up over a shown bar belongs to a click that began on a bar; the
// release of a drag that began elsewhere (an object dragged in a view and
// let go over the bars) goes on to the window's other handlers, which end
// the drag.
int on_left_up(TwinWindow* window, int x, int y)
{
    bool own = pressed_window == window;
    pressed_window = nullptr;
    return own && shown_bar_at(window, x, y) ? 0 : 1;
}

void remove_handlers(TwinWindow* window)
{
    twin_remove_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down);
    twin_remove_mouse_handler(window, TWIN_LEFT_UP, on_left_up);
}

void free_bar_record(ImageButtonBar* bar)
{
    free_pictures(bar->scaled);
    list_free(bar->source);
    free(bar);
}

}  // namespace

ImageButtonBar* bar_new(TwinWindow* window, int count, const TwinPictureDescription* const* pictures, int x0, int y0,
                        int x1, int y1, BarButtonFn select, BarButtonFn release, int vertical)
{
    if (!window || !window->data || count < 1 || count > BAR_MAX_BUTTONS)
        return nullptr;
    auto* bar = static_cast<ImageButtonBar*>(calloc(1, sizeof(ImageButtonBar)));
    if (!bar)
        return nullptr;
    bar->window = window;
    bar->count = count;
    bar->vertical = vertical ? 1 : 0;
    bar->select = select;
    bar->release = release;
    set_rect_fields(bar, x0, y0, x1, y1);
    if (bar->vertical) {
        bar->cell_width = x1 - x0 - 3;
        bar->cell_height = (bar->height - 2 * count) / count;
    } else {
        bar->cell_height = y1 - y0 - 3;
        bar->cell_width = (bar->width - 2 * count) / count;
    }
    bool failed = false;
    bar->source = source_list(pictures, count, &failed);
    if (!failed)
        bar->scaled = make_pictures(bar->source, bar->cell_width, bar->cell_height, &failed);
    if (failed) {
        free_bar_record(bar);
        return nullptr;
    }
    bool first = !window_has_bar(window, nullptr);
    if (first && (!twin_add_mouse_handler(window, TWIN_LEFT_DOWN, on_left_down) ||
                  !twin_add_mouse_handler(window, TWIN_LEFT_UP, on_left_up))) {
        remove_handlers(window);
        free_bar_record(bar);
        return nullptr;
    }
    if (!list_append(&bar_all, reinterpret_cast<intptr_t>(bar))) {
        if (first)
            remove_handlers(window);
        free_bar_record(bar);
        return nullptr;
    }
    return bar;
}

void bar_free(ImageButtonBar* bar)
{
    if (!bar || !list_find(reinterpret_cast<intptr_t>(bar), bar_all))
        return;
    list_remove(&bar_all, reinterpret_cast<intptr_t>(bar));
    if (!window_has_bar(bar->window, nullptr))
        remove_handlers(bar->window);
    free_bar_record(bar);
}

int bar_set_rect(ImageButtonBar* bar, int x0, int y0, int x1, int y1)
{
    if (!bar)
        return 0;
    int width = x1 - x0 + 1, height = y1 - y0 + 1;
    int cell_width = bar->vertical ? x1 - x0 - 3 : (width - 2 * bar->count) / bar->count;
    int cell_height = bar->vertical ? (height - bar->count) / bar->count : y1 - y0 - 3;
    bool failed = false;
    ListNode* scaled = make_pictures(bar->source, cell_width, cell_height, &failed);
    if (failed)
        return 0;
    free_pictures(bar->scaled);
    bar->scaled = scaled;
    // A shown bar that moves leaves its old place to the window's redraw.
    if (bar->shown && (x0 != bar->x0 || y0 != bar->y0 || x1 != bar->x1 || y1 != bar->y1))
        twin_repaint_rect(bar->window, bar->x0, bar->y0, bar->x1, bar->y1);
    set_rect_fields(bar, x0, y0, x1, y1);
    bar->cell_width = cell_width;
    bar->cell_height = cell_height;
    return 1;
}

int bar_set_pictures(ImageButtonBar* bar, const TwinPictureDescription* const* pictures)
{
    if (!bar)
        return 0;
    bool failed = false;
    ListNode* source = source_list(pictures, bar->count, &failed);
    if (failed)
        return 0;
    ListNode* scaled = make_pictures(source, bar->cell_width, bar->cell_height, &failed);
    if (failed) {
        list_free(source);
        return 0;
    }
    free_pictures(bar->scaled);
    list_free(bar->source);
    bar->source = source;
    bar->scaled = scaled;
    for (int i = 0; i < bar->count; ++i)
        bar->state[i] = 0;
    return 1;
}

void bar_select(ImageButtonBar* bar, int index)
{
    if (bar && index >= 0 && index < bar->count && bar->state[index] == 0)
        press_button(bar, index, true);
}

void bar_toggle(ImageButtonBar* bar, int index)
{
    if (bar && index >= 0 && index < bar->count && bar->state[index] != 0)
        press_button(bar, index, false);
}

int bar_is_down(const ImageButtonBar* bar, int index)
{
    return bar && index >= 0 && index < bar->count ? bar->state[index] : 0;
}

void bar_redraw(ImageButtonBar* bar)
{
    if (!bar)
        return;
    draw_clipped(bar, [&] {
        TwinWindow* w = bar->window;
        tdraw_set_color(w, tdraw_background_color(w));
        tdraw_fill_rect(w, bar->x0, bar->y0, bar->x1, bar->y1);
        for (int i = 0; i < bar->count; ++i)
            draw_button(bar, i);
    });
}

void bar_show(ImageButtonBar* bar)
{
    if (!bar)
        return;
    bar->shown = 1;
    bar_redraw(bar);
}

void bar_hide(ImageButtonBar* bar)
{
    if (!bar || !bar->shown)
        return;
    bar->shown = 0;
    twin_repaint_rect(bar->window, bar->x0, bar->y0, bar->x1, bar->y1);
}

int bar_hit(const ImageButtonBar* bar, int x, int y)
{
    return bar && x >= bar->x0 && x <= bar->x1 && y >= bar->y0 && y <= bar->y1;
}

int bar_index_at(const ImageButtonBar* bar, int x, int y)
{
    if (!bar)
        return -1;
    if (x - bar->x0 <= 2 || bar->x1 - x <= 2)
        return -1;
    // Along the bar from the first picture on; a point before it is no
    // button (the division would round it to button 0).
    int along = bar->vertical ? y - (bar->y0 + 1) - 2 : x - (bar->x0 + 1) - 2;
    int extent = (bar->vertical ? bar->cell_height : bar->cell_width) + 1;
    if (along < 0 || extent <= 0)
        return -1;
    int i = along / extent;
    return i < bar->count ? i : -1;
}
