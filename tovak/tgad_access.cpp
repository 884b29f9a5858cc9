// Gadgets addressed by id: values and texts, cycles and toggles, actions by
// program, enabling, and making the native controls.
#include <cstdio>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tgad.h"
#include "tovak/twin_text.h"

namespace {

// Null covers an unknown id and a gadget of another type alike, so the setters simply return. The
// cast relies on head being the first member of TgadField.
TgadField* field(int id, int32_t type)
{
    TwinGadget* g = tgad_find(id);
    return g && g->type == type ? reinterpret_cast<TgadField*>(g) : nullptr;
}

// The bytes allocated for text: a max_length of 20 gives 22, ample for "-2147483648", which takes
// 12 with its terminator.
size_t buffer_size(const TgadField* f) { return static_cast<size_t>(f->max_length) + 2; }

// With no control there is nothing to send; the text waits in the field and tgad_make_native puts
// it into the control it creates.
void show_text(TgadField* f)
{
    if (f->head.native)
        SendMessageA(f->head.native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f->text));
}

}  // namespace

// A result of 0 may also mean an unknown id or another type. Typing updates the value only while
// the text scans as a number; otherwise the last value stays.
float tgad_get_float(int id)
{
    TgadField* f = field(id, TGAD_FLOAT);
    return f ? f->float_value : 0.0f;
}

void tgad_set_int(int id, int32_t value, int notify)
{
    TgadField* f = field(id, TGAD_INT);
    if (!f)
        return;
    f->int_value = value;
    snprintf(f->text, buffer_size(f), "%d", value);
    show_text(f);
    // The callback comes last, with value, text and control already agreeing, because it may
    // dispose the gadget; f is not touched afterwards.
    if (notify && f->int_callback)
        f->int_callback(f->head.user_data, value);
}

void tgad_set_float(int id, float value, int notify)
{
    TgadField* f = field(id, TGAD_FLOAT);
    if (!f)
        return;
    f->float_value = value;
    tgad_format_float(f->text, buffer_size(f), value);
    show_text(f);
    if (notify && f->float_callback)
        f->float_callback(f->head.user_data, value);
}

// Copies at most the field's maximum length.
void tgad_set_string(int id, const char* text, int notify)
{
    TgadField* f = field(id, TGAD_STRING);
    if (!f)
        return;
    // A null text empties the field. The callback below gets the field's own, possibly shortened
    // copy, not the caller's string.
    twin_copy_text(f->text, static_cast<size_t>(f->max_length) + 1, text ? text : "");
    show_text(f);
    if (notify && f->string_callback)
        f->string_callback(f->head.user_data, f->text);
}

int tgad_get_string(int id, char* buffer, int size)
{
    TwinGadget* g = tgad_find(id);
    if (!g || !buffer || size <= 0 || (g->type != TGAD_STRING && g->type != TGAD_INT && g->type != TGAD_FLOAT))
        return 0;
    // This is the stored text, not the control's. Integer and float fields read typing back after
    // each character, a string field when Enter or tgad_trigger runs.
    twin_copy_text(buffer, static_cast<size_t>(size), reinterpret_cast<TgadField*>(g)->text);
    return 1;
}

// Steps the cycle as presses would, calling the callback at each step. A
// choice outside 0 .. count - 1 is refused (it could never be reached).
void tgad_set_cycle(int id, int choice)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_CYCLE)
        return;
    auto* c = reinterpret_cast<TgadCycle*>(g);
    if (choice < 0 || choice >= c->count)
        return;
    // Steps wrap: with 4 items, going from 2 to 1 passes 3 and 0 and calls back three times. The
    // step limit ends the loop even if a callback keeps changing the choice.
    for (int steps = 0; c->choice != choice && steps < c->count; ++steps) {
        // Erasing draws the current choice in the background colour, so it must come before the
        // choice changes.
        tgad_draw_cycle_text(c, 1);
        c->choice = (c->choice + 1) % c->count;
        tgad_draw_cycle_text(c, 0);
        if (c->callback)
            c->callback(g->user_data, c->choice);
        // The callback may have disposed the gadget. Ids are not reused, so a lookup that no
        // longer gives g means that g and c must not be touched.
        if (tgad_find(id) != g)
            return;
    }
}

// Jumps straight to the choice, so the callback runs at most once, and not when the choice is
// already set.
void tgad_set_cycle_quiet(int id, int choice, int notify)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_CYCLE)
        return;
    auto* c = reinterpret_cast<TgadCycle*>(g);
    if (choice < 0 || choice >= c->count || choice == c->choice)
        return;
    tgad_draw_cycle_text(c, 1);
    c->choice = choice;
    tgad_draw_cycle_text(c, 0);
    if (notify && c->callback)
        c->callback(g->user_data, choice);
}

void tgad_toggle_on(int id, int notify)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_TOGGLE)
        return;
    auto* t = reinterpret_cast<TgadToggle*>(g);
    if (t->state)
        return;
    // The state is set before drawing because tgad_draw takes the frame and the tick from it.
    // Unlike a click, this also works on a disabled toggle.
    t->state = 1;
    tgad_draw(g);
    if (notify && t->on_callback)
        t->on_callback(g->user_data);
}

void tgad_toggle_off(int id, int notify)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_TOGGLE)
        return;
    auto* t = reinterpret_cast<TgadToggle*>(g);
    if (!t->state)
        return;
    t->state = 0;
    tgad_draw(g);
    if (notify && t->off_callback)
        t->off_callback(g->user_data);
}

void tgad_click_button(int id)
{
    TwinGadget* g = tgad_find(id);
    // Only the release half of a click runs: the callback is called, but the focus stays put. A
    // disabled button ignores it.
    if (g && g->type == TGAD_BUTTON)
        tgad_release(g);
}

void tgad_click_toggle(int id)
{
    TwinGadget* g = tgad_find(id);
    if (g && g->type == TGAD_TOGGLE)
        tgad_release(g);
}

// Does what a mouse release does for the type: a toggle flips, a slider calls its end callback, a
// field acts as on Enter. Cycles and list views do nothing, nor does a disabled gadget.
void tgad_trigger(int id)
{
    if (TwinGadget* g = tgad_find(id))
        tgad_release(g);
}

namespace {

void set_enabled(int id, int enabled)
{
    TwinGadget* g = tgad_find(id);
    if (!g)
        return;
    g->enabled = enabled;
    if (g->native)
        EnableWindow(g->native, enabled ? TRUE : FALSE);
    // A list's slider is a gadget of its own, with its own flag and control, so it has to follow
    // the list.
    if (g->type == TGAD_LIST_VIEW) {
        auto* lv = reinterpret_cast<TgadListView*>(g);
        if (TwinGadget* s = tgad_find(lv->slider_id)) {
            s->enabled = enabled;
            if (s->native)
                EnableWindow(s->native, enabled ? TRUE : FALSE);
        }
    }
    tgad_draw(g);
}

}  // namespace

void tgad_enable(int id) { set_enabled(id, 1); }
void tgad_disable(int id) { set_enabled(id, 0); }

// The native control of a slider ("scrollbar", range 0..100) or entry field
// ("edit", subclassed), at the gadget rectangle less the window's left and
// top borders, with the gadget id as control id.
void tgad_make_native(TwinGadget* g)
{
    TwinWindow* win = g->window;
    if (!win || !win->open || !win->data || !win->data->hwnd)
        return;
    // Keeps a repeated call from making a second control. List views have no native handle, so
    // they pass this test each time.
    if (g->native_state == 1 && g->native)
        return;
    HWND parent = win->data->hwnd;
    // Child windows are placed from the parent's client area, while gadget coordinates include the
    // borders: x 30 with a left border of 4 becomes 26.
    int x = g->x - twin_border(win, 2), y = g->y - twin_border(win, 0);
    auto id = reinterpret_cast<HMENU>(static_cast<intptr_t>(g->id));
    HWND h = nullptr;
    switch (g->type) {
    case TGAD_HSLIDER:
    case TGAD_VSLIDER:
    case TGAD_SLIDER_2D: {
        auto* s = reinterpret_cast<TgadSlider*>(g);
        DWORD style = WS_CHILD | WS_VISIBLE | (s->orientation ? SBS_VERT : SBS_HORZ);
        h = CreateWindowExA(0, "scrollbar", "", style, x, y, g->w, g->h, parent, id, nullptr, nullptr);
        if (h) {
            SetScrollRange(h, SB_CTL, 0, 100, FALSE);
            SetScrollPos(h, SB_CTL, s->position, TRUE);
            // A list's slider shows only while the list needs it.
            for (ListNode* n = win->data->list_views; n; n = n->next) {
                auto* lv = reinterpret_cast<TgadListView*>(n->data);
                if (lv->slider_id == g->id) {
                    // Set here already, because tgad_list_show_slider runs before the common
                    // assignment after the switch.
                    g->native = h;
                    tgad_list_show_slider(lv);
                }
            }
        }
        break;
    }
    case TGAD_STRING:
    case TGAD_INT:
    case TGAD_FLOAT: {
        auto* f = reinterpret_cast<TgadField*>(g);
        h = CreateWindowExA(0, "edit", "", 0x50801080, x, y, g->w, g->h, parent, id, nullptr, nullptr);
        if (h) {
            SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(win->data->font), 0);
            SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f->text));
            auto old =
                reinterpret_cast<WNDPROC>(SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(tgad_field_proc)));
            // Storing tgad_field_proc here would make it call itself without end, as it passes
            // messages on to tgad_edit_proc.
            if (old != tgad_field_proc)
                tgad_edit_proc = old;
        }
        break;
    }
    case TGAD_LIST_VIEW: {
        auto* lv = reinterpret_cast<TgadListView*>(g);
        // The list must be registered before its slider is made, since the slider case searches
        // list_views to decide on showing it. The search keeps a second call from adding it twice.
        if (!list_find(reinterpret_cast<intptr_t>(g), win->data->list_views))
            list_append(&win->data->list_views, reinterpret_cast<intptr_t>(g));
        if (TwinGadget* s = tgad_find(lv->slider_id))
            tgad_make_native(s);
        tgad_list_show_slider(lv);
        g->native_state = 1;
        return;
    }
    default:
        g->native_state = 1;  // nothing native to make
        return;
    }
    // On failure native_state is unchanged, so a gadget in state 2 is tried again at the next
    // draw.
    if (!h)
        return;
    g->native = h;
    g->native_state = 1;
    // A new control starts enabled, so a tgad_disable made before it existed is applied now.
    if (!g->enabled)
        EnableWindow(h, FALSE);
}

void tgad_realize(int id)
{
    TwinGadget* g = tgad_find(id);
    if (!g)
        return;
    if (g->window && g->window->open) {
        tgad_make_native(g);
        tgad_draw(g);
    } else {
        g->native_state = 2;
    }
}

// Holds for one move: tgad_focus_next clears the id even if no such gadget or control exists, and
// the focus then stays where it is. 0 restores the normal order.
void tgad_set_next_focus(int id) { tgad_next_focus_id = id; }
