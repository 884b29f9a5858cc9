// What gadgets do: press and release from the window's button events, the
// slider steps from WM_HSCROLL and WM_VSCROLL, the keys of entry fields, and
// moving the keyboard focus from field to field.
#include <cstdio>
#include <cstring>

#include "platform/windows.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

bool strictly_inside(const TwinGadget* g, int x, int y)
{
    return g->x < x && x < g->x + g->w && g->y < y && y < g->y + g->h;
}

bool is_field(const TwinGadget* g) { return g->type == TGAD_STRING || g->type == TGAD_INT || g->type == TGAD_FLOAT; }

TwinGadget* gadget_of_native(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    for (ListNode* n = tgad_all; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->native == hwnd)
            return g;
    }
    return nullptr;
}

// The field's text read back from its control, bounded by the field's buffer
// (at most max_length - 2 characters arrive, as the control is asked with a
// buffer of max_length - 1).
void read_back(TgadField* f)
{
    if (!f->head.native)
        return;
    int size = f->max_length - 1;
    if (size < 1) {
        f->text[0] = 0;
        return;
    }
    SendMessageA(f->head.native, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(f->text));
    f->text[f->max_length + 1] = 0;
}

void scan(TgadField* f)
{
    if (f->head.type == TGAD_INT) {
        int v = 0;
        if (sscanf(f->text, "%d", &v) == 1)
            f->int_value = v;
    } else if (f->head.type == TGAD_FLOAT && tgad_number_text_kind(f->text)) {
        float v = 0.0f;
        if (sscanf(f->text, "%f", &v) == 1)
            f->float_value = v;
    }
}

// Enter in a field: an empty text is ignored; else the callback gets the
// text or the value and the focus moves on.
void enter(TgadField* f)
{
    read_back(f);
    if (!f->text[0])
        return;
    scan(f);
    intptr_t user = f->head.user_data;
    int id = f->head.id;  // a callback may dispose the gadget
    TwinGadget* self = &f->head;
    switch (f->head.type) {
    case TGAD_STRING:
        if (f->string_callback)
            f->string_callback(user, f->text);
        break;
    case TGAD_INT:
        if (f->int_callback)
            f->int_callback(user, f->int_value);
        break;
    case TGAD_FLOAT:
        if (f->float_callback)
            f->float_callback(user, f->float_value);
        break;
    default: break;
    }
    if (tgad_find(id) == self)
        tgad_focus_next(self);
}

// The position 0..100 of a value, rounded to the nearest step: cut off, a
// value of 35 in 0..100 would come back as 34 (0.35 is not exact in binary)
// and the thumb would creep at every step.
int position_of(float v, float lo, float hi)
{
    if (hi == lo)
        return 0;
    return static_cast<int>((static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo) * 100.0 + 0.5);
}

float slider_value(const TgadSlider* s) { return s->orientation ? s->value_y : s->value_x; }

// Position 0..100 to value, clamped to the range, and the position recomputed from the value.
void slider_apply(TgadSlider* s, int position)
{
    float lo = s->orientation ? s->min_y : s->min_x, hi = s->orientation ? s->max_y : s->max_x;
    float v = lo + (hi - lo) * static_cast<float>(position) / 100.0f;
    float a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
    if (v < a)
        v = a;
    if (v > b)
        v = b;
    if (s->orientation)
        s->value_y = v;
    else
        s->value_x = v;
    s->position = position_of(v, lo, hi);
    if (s->head.native)
        SetScrollPos(s->head.native, SB_CTL, s->position, TRUE);
}

}  // namespace

void tgad_press(TwinGadget* g)
{
    if (!g->enabled)
        return;
    switch (g->type) {
    case TGAD_BUTTON:
        twin_focus(g->window);
        tgad_draw_pressed(g, 1);
        break;
    case TGAD_CYCLE: {
        auto* c = reinterpret_cast<TgadCycle*>(g);
        twin_focus(g->window);
        tgad_draw_cycle_text(c, 1);
        c->choice = (c->choice + 1) % c->count;
        tgad_draw_cycle_text(c, 0);
        if (c->callback)
            c->callback(g->user_data, c->choice);
        break;
    }
    default: break;
    }
}

void tgad_release(TwinGadget* g)
{
    if (!g->enabled)
        return;
    switch (g->type) {
    case TGAD_BUTTON: {
        auto* b = reinterpret_cast<TgadButton*>(g);
        tgad_draw_pressed(g, 0);
        if (b->callback)
            b->callback(g->user_data);
        break;
    }
    case TGAD_TOGGLE:
        if (reinterpret_cast<TgadToggle*>(g)->state)
            tgad_toggle_off(g->id, 1);
        else
            tgad_toggle_on(g->id, 1);
        break;
    case TGAD_HSLIDER:
    case TGAD_VSLIDER:
    case TGAD_SLIDER_2D: {
        auto* s = reinterpret_cast<TgadSlider*>(g);
        s->dragging = 0;
        if (s->end)
            s->end(g->user_data, slider_value(s));
        break;
    }
    case TGAD_STRING:
    case TGAD_INT:
    case TGAD_FLOAT: enter(reinterpret_cast<TgadField*>(g)); break;
    default: break;
    }
}

// Button events of a window: list views first, then a gadget that has the
// mouse, then the first gadget whose rectangle holds the point strictly
// inside. 1 when a gadget took the event.
int tgad_button_event(TwinWindow* window, int x, int y, int32_t mask)
{
    if (!window || !window->data || (mask != TWIN_LEFT_DOWN && mask != TWIN_LEFT_UP))
        return 0;
    TwinWindowData* d = window->data;
    TgadListView* hit = nullptr;
    for (ListNode* n = d->list_views; n; n = n->next) {
        auto* lv = reinterpret_cast<TgadListView*>(n->data);
        if (strictly_inside(&lv->head, x, y)) {
            hit = lv;
            break;
        }
    }
    d->clicked_list_view = hit;
    if (mask == TWIN_LEFT_UP && d->captured_gadget) {
        auto* g = static_cast<TwinGadget*>(d->captured_gadget);
        d->captured_gadget = nullptr;
        tgad_release(g);
        return 1;
    }
    if (!hit) {
        for (ListNode* n = d->gadgets; n; n = n->next) {
            auto* g = reinterpret_cast<TwinGadget*>(n->data);
            if (g->type == TGAD_LIST_VIEW || !strictly_inside(g, x, y))
                continue;
            if (mask == TWIN_LEFT_DOWN)
                tgad_press(g);
            else
                tgad_release(g);
            return 1;
        }
        return 0;
    }
    if (hit->head.enabled) {
        if (mask == TWIN_LEFT_DOWN)
            tgad_list_press(hit, x, y);
        else
            tgad_list_release(hit, x, y);
    }
    return 1;
}

// WM_HSCROLL and WM_VSCROLL from a slider's scroll bar.
void tgad_slider_event(TwinWindow*, UINT, WPARAM wp, LPARAM lp)
{
    TwinGadget* g = gadget_of_native(reinterpret_cast<HWND>(lp));
    if (!g || (g->type != TGAD_HSLIDER && g->type != TGAD_VSLIDER && g->type != TGAD_SLIDER_2D))
        return;
    auto* s = reinterpret_cast<TgadSlider*>(g);
    int id = g->id;
    if (!s->dragging) {
        if (s->begin)
            s->begin(g->user_data, slider_value(s));
        if (tgad_find(id) != g)
            return;
        s->dragging = 1;
    }
    int code = LOWORD(wp);
    int pos = s->position;
    bool step = true;
    switch (code) {
    case SB_LINEUP: pos -= 5; break;
    case SB_LINEDOWN: pos += 5; break;
    case SB_PAGEUP: pos -= 20; break;
    case SB_PAGEDOWN: pos += 20; break;
    case SB_TOP: pos -= 200; break;
    case SB_BOTTOM: pos += 200; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = static_cast<int16_t>(HIWORD(wp));
        step = false;
        break;
    case SB_ENDSCROLL: break;
    default: return;
    }
    if (step)
        s->dragging = 0;
    if (pos < 0)
        pos = 0;
    if (pos > 100)
        pos = 100;
    slider_apply(s, pos);
    if (s->dragging) {
        if (s->change)
            s->change(g->user_data, slider_value(s));
    } else if (s->end) {
        s->end(g->user_data, slider_value(s));
    }
}

void tgad_set_slider(int id, float value, int notify)
{
    TwinGadget* g = tgad_find(id);
    if (!g || g->type != TGAD_HSLIDER)
        return;
    auto* s = reinterpret_cast<TgadSlider*>(g);
    float lo = s->min_x, hi = s->max_x;
    float a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
    if (value < a)
        value = a;
    if (value > b)
        value = b;
    s->value_x = value;
    s->position = position_of(value, lo, hi);
    if (g->native)
        SetScrollPos(g->native, SB_CTL, s->position, TRUE);
    if (notify) {
        if (s->begin)
            s->begin(g->user_data, value);
        if (s->change)
            s->change(g->user_data, value);
        if (s->end)
            s->end(g->user_data, value);
    }
}

// The focus goes to the gadget named by tgad_set_next_focus (once), else to
// the next entry field after `from` in its window's list, wrapping round.
void tgad_focus_next(TwinGadget* from)
{
    if (!from || !from->window || !from->window->data)
        return;
    TwinGadget* target = nullptr;
    if (tgad_next_focus_id) {
        target = tgad_find(tgad_next_focus_id);
        tgad_next_focus_id = 0;
    } else {
        ListNode* list = from->window->data->gadgets;
        ListNode* at = list_find(reinterpret_cast<intptr_t>(from), list);
        if (!at)
            return;
        for (ListNode* n = at->next ? at->next : list; n && n != at; n = n->next ? n->next : list) {
            auto* g = reinterpret_cast<TwinGadget*>(n->data);
            if (is_field(g)) {
                target = g;
                break;
            }
        }
    }
    if (target && target->native)
        SetFocus(target->native);
}

// The window procedure of entry fields' "edit" controls.
LRESULT tgad_field_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    TwinGadget* g = gadget_of_native(hwnd);
    if (msg != WM_CHAR || !g || !is_field(g))
        return CallWindowProcA(tgad_edit_proc, hwnd, msg, wp, lp);
    auto* f = reinterpret_cast<TgadField*>(g);
    int ch = static_cast<int>(wp);
    if (ch == 13) {
        enter(f);
        return 0;
    }
    if (ch == 9) {
        tgad_focus_next(g);
        return 0;
    }
    bool control = ch < 32;
    bool digit = ch >= '0' && ch <= '9';
    if (g->type == TGAD_INT && !control && !digit)
        return 0;
    if (g->type == TGAD_FLOAT && !control && !digit && ch != '-' && ch != '.')
        return 0;
    int id = g->id;
    LRESULT r = CallWindowProcA(tgad_edit_proc, hwnd, msg, wp, lp);
    if (tgad_find(id) == g && g->type != TGAD_STRING) {
        read_back(f);
        scan(f);
    }
    return r;
}
