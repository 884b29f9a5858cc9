// Gadget records: ids, the program-wide list, the constructors and the
// label placement, disposal, and the window core's slots for gadgets.
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"
#include "tovak/twin_init.h"
#include "tovak/twin_text.h"

// Builds gadget records, keeps them in two lists and takes them down again. A constructor gets a
// zeroed record with its common head from tgad_new, fills in the part special to its type and
// passes it to finish, which lists it through tgad_add or frees it. The window's list drives
// opening, closing and disposal, while this program-wide list serves tgad_find. Native controls
// come and go with the window, whereas the records live until tgad_dispose_window; native_state
// links the two.
ListNode* tgad_all = nullptr;
int tgad_next_focus_id = 0;
WNDPROC tgad_edit_proc = nullptr;

namespace {

intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

char* copy_text(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char* c = static_cast<char*>(malloc(n));
    if (c)
        memcpy(c, s, n);
    return c;
}

// The far edges may touch the window's: in a window 200 wide, x 150 with w 50 fits and w 51 does
// not. A zero width or height is accepted.
bool fits(TwinWindow* window, int x, int y, int w, int h)
{
    return window && window->data && x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= window->w && y + h <= window->h;
}

// Label offsets relative to the gadget's corner; integer divisions truncate toward zero.
void place_label(TwinGadget* g, const char* label, int placement)
{
    // A gadget with a picture shows no label, so its offsets stay zero.
    if (!label || g->picture)
        return;
    int lw = 0, lh = 0;
    tgad_text_size(g->window, label, &lw, &lh);
    switch (placement) {
    case TGAD_LABEL_LEFT:
        // The text ends 8 pixels left of the gadget: a label 40 wide starts at -48.
        g->label_x = -8 - lw;
        g->label_y = g->h;
        break;
    case TGAD_LABEL_RIGHT:
        g->label_x = g->w + 8;
        g->label_y = g->h;
        break;
    case TGAD_LABEL_ABOVE:
        // A label wider than the gadget gets a negative offset and sticks out on both sides: width
        // 50 with a text of 53 gives -3 / 2, that is -1.
        g->label_x = (g->w - lw) / 2;
        g->label_y = -(lh / 4);
        break;
    case TGAD_LABEL_BELOW:
        g->label_x = (g->w - lw) / 2;
        g->label_y = lh + g->h;
        break;
    default:
        // The text's whole height, descent included, centred in the gadget:
        // underscores and descenders stay off the bottom border.
        g->label_x = (g->w - lw) / 2;
        // With a gadget 30 high, a text height of 16 and a descent of 3, this gives 16 + 7 - 3 =
        // 20.
        g->label_y = lh + (g->h - lh) / 2 - tdraw_text_descent(g->window);
        break;
    }
}

// Frees a record of any type together with what it owns, and also serves for half-built ones,
// since unset pointers are null from calloc. The gadget must be out of the lists first, and its
// native control is not touched here.
void free_gadget(TwinGadget* g)
{
    free(g->label);
    if (g->picture)
        tdraw_free_picture(g->picture);
    switch (g->type) {
    case TGAD_CYCLE: {
        auto* c = reinterpret_cast<TgadCycle*>(g);
        // The null check covers a cycle whose item array could not be allocated; entries not yet
        // filled are null, which free accepts.
        for (int i = 0; c->items && i < c->count; ++i)
            free(c->items[i]);
        free(c->items);
        break;
    }
    case TGAD_STRING:
    case TGAD_INT:
    case TGAD_FLOAT: free(reinterpret_cast<TgadField*>(g)->text); break;
    case TGAD_LIST_VIEW: tgad_list_free_parts(reinterpret_cast<TgadListView*>(g)); break;
    default: break;
    }
    free(g);
}

}  // namespace

// ---- What the window core does with a window's gadgets ---------------------

// WM_DESTROY: the native controls died with the window and are made again
// when it opens.
void tgad_mark_native(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    for (ListNode* n = window->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        // State 1 means a native control exists and 2 that one is to be made at the next opening.
        // Other gadgets, such as those left at 0, are passed over.
        if (g->native_state == 1) {
            g->native_state = 2;
            g->native = nullptr;
        }
    }
}

// Closing: the native controls are destroyed.
void tgad_destroy_native(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    for (ListNode* n = window->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->native_state == 1) {
            HWND h = g->native;
            // The record is updated before DestroyWindow, which sends its messages before it
            // returns; code run by them finds no handle, and tgad_mark_native skips the gadget
            // because its state is already 2.
            g->native = nullptr;
            g->native_state = 2;
            if (h)
                DestroyWindow(h);
        }
    }
}

// Opening: the native controls still to be made are made.
void tgad_make_waiting(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    // The walk goes over a copy, so it does not depend on the window's list staying unchanged
    // while controls are made.
    ListNode* copy = list_copy(window->data->gadgets);
    for (ListNode* n = copy; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->native_state == 2)
            tgad_make_native(g);
    }
    list_free(copy);
}

// Opening: the focus moves on from the first gadget.
void tgad_focus_first(TwinWindow* window)
{
    if (window && window->data && window->data->gadgets)
        tgad_focus_next(reinterpret_cast<TwinGadget*>(window->data->gadgets->data));
}

// Disposing: the window's gadgets are freed.
void tgad_dispose_window(TwinWindow* window)
{
    if (!window || !window->data)
        return;
    TwinWindowData* d = window->data;
    while (d->gadgets) {
        auto* g = reinterpret_cast<TwinGadget*>(list_pop_front(&d->gadgets));
        // Everything that still points at the gadget is cleared before the record is freed: the
        // program's list, the window's list views, and the captured and clicked gadgets.
        list_remove(&tgad_all, word(g));
        list_remove(&d->list_views, word(g));
        if (d->captured_gadget == g)
            d->captured_gadget = nullptr;
        if (d->clicked_list_view == g)
            d->clicked_list_view = nullptr;
        // The handle may have died with its window already, so it is checked before it is
        // destroyed.
        if (g->native && IsWindow(g->native))
            DestroyWindow(g->native);
        free_gadget(g);
    }
}

// Library exit: the program's gadget list.
void tgad_free_all()
{
    // Just the list goes here; the records belong to their windows and are freed by
    // tgad_dispose_window.
    list_free(tgad_all);
    tgad_all = nullptr;
    tgad_next_focus_id = 0;
}

// A zeroed record of `size` bytes with the common head filled, or null when
// the rectangle does not fit the window or memory runs out.
TwinGadget* tgad_new(size_t size, int32_t type, TwinWindow* window, int x, int y, int w, int h, const char* label,
                     int placement, const TwinPictureDescription* picture, intptr_t user)
{
    if (!fits(window, x, y, w, h))
        return nullptr;
    // The size is that of the full typed record, whose common head must come first: the
    // constructors cast this pointer to their type, and free_gadget casts it back and frees it.
    auto* g = static_cast<TwinGadget*>(calloc(1, size));
    if (!g)
        return nullptr;
    g->type = type;
    g->enabled = 1;
    g->window = window;
    if (picture) {
        // Scaled into the gadget, one pixel inside its frame.
        g->picture = tdraw_new_picture(picture);
        if (!g->picture) {
            // Nothing else is owned yet, so a plain free is enough.
            free(g);
            return nullptr;
        }
        // For x 10 and w 20 the picture runs from 11 to 28.
        tdraw_scale_picture(g->picture, x + 1, y + 1, x + w - 2, y + h - 2);
    }
    g->x = x;
    g->y = y;
    g->w = w;
    g->h = h;
    g->user_data = user;
    // A picture takes precedence: the label is then not even copied.
    if (label && !picture) {
        g->label = copy_text(label);
        if (!g->label) {
            free_gadget(g);
            return nullptr;
        }
        // Placement reads the gadget's width, height and window, so it comes after they are set.
        place_label(g, label, placement);
    }
    return g;
}

// Gives the record its id and puts it into the window's and the program's lists; the id, or 0.
int tgad_add(TwinGadget* g)
{
    if (!list_append(&g->window->data->gadgets, word(g)))
        return 0;
    // A gadget is in both lists or in neither, so a failure here undoes the first append. The
    // record itself stays with the caller, who has to free it.
    if (!list_append(&tgad_all, word(g))) {
        list_remove(&g->window->data->gadgets, word(g));
        return 0;
    }
    g->id = twin_gadget_counter++;
    // A gadget added while its window is closed gets its native part when
    // the window opens; on an open window the caller realizes it.
    if (!g->window->open)
        g->native_state = 2;
    return g->id;
}

namespace {

// The last step of the constructors. A null record, from a failed build, gives 0; a record that
// cannot be listed is freed, so the caller has nothing to clean up.
int finish(TwinGadget* g)
{
    if (!g)
        return 0;
    int id = tgad_add(g);
    if (!id)
        free_gadget(g);
    return id;
}

TgadSlider* new_slider(int type, TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                       float minimum, float maximum, intptr_t user, TgadSliderFn begin, TgadSliderFn change,
                       TgadSliderFn end)
{
    auto* s = reinterpret_cast<TgadSlider*>(
        tgad_new(sizeof(TgadSlider), type, window, x, y, w, h, label, placement, nullptr, user));
    if (!s)
        return nullptr;
    // Slider labels sit 3 pixels higher than place_label put them: an offset of -4 becomes -7.
    if (s->head.label)
        s->head.label_y -= 3;
    s->min_x = s->min_y = minimum;
    s->max_x = s->max_y = maximum;
    // The slider starts in the middle, in line with position 50: a range from 20 to 30 gives 20 +
    // 10 / 2 = 25.
    s->value_x = s->value_y = minimum + (maximum - minimum) / 2.0f;
    s->position = 50;
    s->orientation = type == TGAD_VSLIDER ? 1 : 0;
    s->begin = begin;
    s->change = change;
    s->end = end;
    return s;
}

TgadField* new_field(int type, TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                     int max_length, intptr_t user)
{
    // A field must hold at least one character, else no gadget is made.
    if (max_length < 1)
        return nullptr;
    auto* f = reinterpret_cast<TgadField*>(
        tgad_new(sizeof(TgadField), type, window, x, y, w, h, label, placement, nullptr, user));
    if (!f)
        return nullptr;
    f->max_length = max_length;
    // Two bytes more than the longest text, all zero, so a string field starts out empty and
    // terminated. Number fields get the text of zero below.
    f->text = static_cast<char*>(calloc(static_cast<size_t>(max_length) + 2, 1));
    if (!f->text) {
        // Fields are built without a picture, so the label and the record are all there is to
        // free.
        free(f->head.label);
        free(f);
        return nullptr;
    }
    if (type == TGAD_INT)
        snprintf(f->text, static_cast<size_t>(max_length) + 2, "%d", 0);
    else if (type == TGAD_FLOAT)
        tgad_format_float(f->text, static_cast<size_t>(max_length) + 2, 0.0f);
    return f;
}

}  // namespace

int tgad_button(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                const TwinPictureDescription* picture, intptr_t user, TgadButtonFn callback)
{
    auto* b = reinterpret_cast<TgadButton*>(
        tgad_new(sizeof(TgadButton), TGAD_BUTTON, window, x, y, w, h, label, placement, picture, user));
    if (b)
        b->callback = callback;
    // The callback is set before the gadget is listed. A null record must not have its head's
    // address taken, hence the test.
    return finish(b ? &b->head : nullptr);
}

int tgad_toggle(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement,
                const TwinPictureDescription* picture, intptr_t user, TgadButtonFn on_callback,
                TgadButtonFn off_callback)
{
    auto* t = reinterpret_cast<TgadToggle*>(
        tgad_new(sizeof(TgadToggle), TGAD_TOGGLE, window, x, y, w, h, label, placement, picture, user));
    if (t) {
        t->on_callback = on_callback;
        t->off_callback = off_callback;
    }
    return finish(t ? &t->head : nullptr);
}

int tgad_hslider(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, float minimum,
                 float maximum, intptr_t user, TgadSliderFn begin, TgadSliderFn change, TgadSliderFn end)
{
    TgadSlider* s =
        new_slider(TGAD_HSLIDER, window, x, y, w, h, label, placement, minimum, maximum, user, begin, change, end);
    return finish(s ? &s->head : nullptr);
}

int tgad_vslider(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, float minimum,
                 float maximum, intptr_t user, TgadSliderFn begin, TgadSliderFn change, TgadSliderFn end)
{
    TgadSlider* s =
        new_slider(TGAD_VSLIDER, window, x, y, w, h, label, placement, minimum, maximum, user, begin, change, end);
    return finish(s ? &s->head : nullptr);
}

int tgad_cycle(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, int count,
               intptr_t user, const char* const* items, TgadCycleFn callback)
{
    if (count < 1 || !items)
        return 0;
    auto* c = reinterpret_cast<TgadCycle*>(
        tgad_new(sizeof(TgadCycle), TGAD_CYCLE, window, x, y, w, h, label, placement, nullptr, user));
    if (!c)
        return 0;
    c->callback = callback;
    c->items = static_cast<char**>(calloc(static_cast<size_t>(count), sizeof(char*)));
    // The count stays 0 without an array, so the two always agree when free_gadget walks them.
    c->count = c->items ? count : 0;
    for (int i = 0; c->items && i < count; ++i)
        if (!(c->items[i] = copy_text(items[i] ? items[i] : ""))) {
            // If the second of three copies fails, the first is freed and the other two entries
            // are still null. A null item in the caller's array is no failure; it becomes an empty
            // text.
            free_gadget(&c->head);
            return 0;
        }
    if (!c->items) {
        free_gadget(&c->head);
        return 0;
    }
    return finish(c ? &c->head : nullptr);
}

int tgad_string_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, int max_length,
                      intptr_t user, TgadStringFn callback)
{
    TgadField* f = new_field(TGAD_STRING, window, x, y, w, h, label, placement, max_length, user);
    if (f)
        f->string_callback = callback;
    return finish(f ? &f->head : nullptr);
}

int tgad_int_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, intptr_t user,
                   TgadIntFn callback)
{
    // Number fields have a fixed capacity, TGAD_NUMBER_TEXT, instead of one given by the caller.
    TgadField* f = new_field(TGAD_INT, window, x, y, w, h, label, placement, TGAD_NUMBER_TEXT, user);
    if (f)
        f->int_callback = callback;
    return finish(f ? &f->head : nullptr);
}

int tgad_float_field(TwinWindow* window, int x, int y, int w, int h, const char* label, int placement, intptr_t user,
                     TgadFloatFn callback)
{
    TgadField* f = new_field(TGAD_FLOAT, window, x, y, w, h, label, placement, TGAD_NUMBER_TEXT, user);
    if (f)
        f->float_callback = callback;
    return finish(f ? &f->head : nullptr);
}

// A new picture for a gadget, scaled into the rectangle; the old one is freed.
int tgad_set_picture(TwinGadget* gadget, const TwinPictureDescription* picture, int x0, int y0, int x1, int y1)
{
    if (!gadget || !picture)
        return 0;
    // The new picture is made before the old one is freed, so on failure the gadget keeps what it
    // had. The rectangle is used as given, without the one-pixel inset of tgad_new.
    TwinPicture* p = tdraw_new_picture(picture);
    if (!p)
        return 0;
    tdraw_scale_picture(p, x0, y0, x1, y1);
    if (gadget->picture)
        tdraw_free_picture(gadget->picture);
    gadget->picture = p;
    return 1;
}

TwinGadget* tgad_find(int id)
{
    // A linear search over the gadgets of all windows; an id that is not listed, such as that of a
    // disposed gadget, gives null.
    for (ListNode* n = tgad_all; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->id == id)
            return g;
    }
    return nullptr;
}
