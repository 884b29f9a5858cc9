// The Bezier editor: the "BEZ" gadget group (plot mode and the button
// "Netzfeinheit") and its sampling form with the fields for rx and ry.
#include "object_editors/bezier_window.h"

#include <climits>
#include <cstdlib>

#include "base/list.h"
#include "objects/classes/bezier.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/twin_window.h"

namespace {

// Adds a plot-mode cycle and a sampling button to a Bezier object's window and runs the small form
// that the button opens. One heap record per object window ties the gadgets to the object; it is
// stored as the group's user data and also passed to the callbacks. The form reads the current rx
// and ry when it opens, and OK passes the typed values on and closes it. Because the form's button
// holds a pointer to the record, the form must be gone before the record is freed.
enum { FORM_RX = 0, FORM_RY = 1, FORM_OK = 2, FORM_GADGETS = 3 };

// The editor record: the group's user data, freed with the group.
struct BezEditor {
    GEO_OBJEKT* owner;
    int cycle_id;
    int button_id;
    TwinWindow* form;  // the sampling form, or none
    int form_ids[FORM_GADGETS];
};

// Gives null for a missing object, an object without a window, or a window without the group, so
// the public form functions can be called at any time.
BezEditor* editor_of(GEO_OBJEKT* b)
{
    if (!b || !b->obj.window)
        return nullptr;
    return reinterpret_cast<BezEditor*>(obj_group_data(&b->obj, "BEZ"));
}

// The inverse of plot_mode, which stores choice + 1: flags 1, 2 and 3 show items 0, 1 and 2. Other
// flag values show item 0.
int cycle_choice(int flags) { return flags == 2 ? 1 : flags == 3 ? 2 : 0; }

void plot_mode(intptr_t user, int choice)
{
    BezEditor* e = reinterpret_cast<BezEditor*>(user);
    if (choice < 0 || choice > 2)
        return;
    bez_set_plot_flags(e->owner, static_cast<uint32_t>(choice + 1));
    svc_dm_redraw();
}

// The record drops the window and the gadget ids before the window is disposed, so nothing can
// reach the form through the record during or after that. A second call does nothing.
void close_form(BezEditor* e)
{
    TwinWindow* f = e->form;
    e->form = nullptr;
    for (int& id : e->form_ids)
        id = 0;
    if (f)
        twin_dispose_window(f);
}

// The close callback receives only the window, so the record is found by searching the object list
// for the Bezier object whose editor holds this form.
BezEditor* editor_of_form(TwinWindow* win)
{
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (!o || !o->window || !obj_is_a(o, CLS_BEZIER))
            continue;
        BezEditor* e = editor_of(GEO(o));
        if (e && e->form == win)
            return e;
    }
    return nullptr;
}

void form_closed(TwinWindow* win)
{
    if (BezEditor* e = editor_of_form(win))
        close_form(e);
}

// An unreadable or empty field gives 0, and strtol stops at the first character that is not part
// of the number, so "12abc" gives 12.
int field_value(int id)
{
    char text[32] = "";
    if (!tgad_get_string(id, text, sizeof text))
        return 0;
    // Held to the integer range, so a long number cannot wrap into a small one.
    long v = std::strtol(text, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void form_ok(intptr_t user)
{
    BezEditor* e = reinterpret_cast<BezEditor*>(user);
    // The fields' texts as they stand, typed with or without Enter.
    int rx = field_value(e->form_ids[FORM_RX]), ry = field_value(e->form_ids[FORM_RY]);
    // Both fields are read before this point because close_form clears the ids. The form closes
    // whether or not the values were accepted; only accepted values cause a redraw.
    if (bez_sampling_form_ok(e->owner, rx, ry))
        svc_dm_redraw();
    close_form(e);
}

void sampling_button(intptr_t user) { bez_sampling_form_open(reinterpret_cast<BezEditor*>(user)->owner); }

void free_editor(intptr_t data)
{
    BezEditor* e = reinterpret_cast<BezEditor*>(data);
    if (!e)
        return;
    // The form goes first, as its OK button carries a pointer to this record.
    close_form(e);
    std::free(e);
}

}  // namespace

void bez_show_notice(const char* text) { treq_message(shell_settings.main_window, text); }

int bez_editor_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    BezEditor* e = o ? reinterpret_cast<BezEditor*>(obj_group_data(o, "BEZ")) : nullptr;
    if (!e)
        return 0;
    // Converts the object's flags back to a list position, so a mode changed elsewhere shows up in
    // the cycle.
    tgad_set_cycle_quiet(e->cycle_id, cycle_choice(bez_get_plot_flags(e->owner)), 0);
    return 1;
}

int bez_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    // Directs the following call to the parent class's version, which builds the geometric groups
    // and sets the width and height that this group continues from.
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    // Zeroed memory means no form and no gadget ids, the state close_form and the form functions
    // rely on.
    BezEditor* e = static_cast<BezEditor*>(std::calloc(1, sizeof(BezEditor)));
    if (!e)
        return 0;
    e->owner = GEO(o);
    auto user = reinterpret_cast<intptr_t>(e);
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int lw = 0, th = 0, cw = 0;
    tdraw_text_size(main, "Plot-Modusxxx", &lw, &th);
    tdraw_text_size(main, "WWSTUETZWNETZWW", &cw, &th);
    int gh = th * 4 / 3;
    int x0 = shell_settings.left_margin + twin_border(main, 2);
    // The group starts 8 below the existing ones and each row takes gh + 6. With a text height of
    // 12, gh is 16; from a height of 100 the cycle sits at 108, the button at 130, and the new
    // height is 152.
    int y = *h + 8;
    static const char* const modes[3] = {"Stuetz", "Netz", "Stuetz+Netz"};
    e->cycle_id = tgad_cycle(win, x0 + lw, y, cw, gh, "Plot-Modus", TGAD_LABEL_LEFT, 3, user, modes, plot_mode);
    y += gh + 6;
    e->button_id = e->cycle_id ? tgad_button(win, x0 + lw, y, cw, gh, "Netzfeinheit", TGAD_LABEL_CENTRED, nullptr, user,
                                             sampling_button)
                               : 0;
    y += gh + 6;
    ListNode* gadgets = nullptr;
    // The checks stop at the first failure, so tgad_find is never asked for an id of 0.
    int ok = e->cycle_id && e->button_id && list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(e->cycle_id))) &&
             list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(e->button_id)));
    int right = x0 + lw + cw + 15;
    int width = right > *w ? right : *w;
    // On success the window's group owns the record and frees it through free_editor. Until then
    // it belongs to this function, and w and h keep the parent's values if the group fails.
    if (!ok || !obj_add_gadget_group(o, "BEZ", gadgets, user, width, y, bez_editor_refresh, free_editor)) {
        // The gadgets made belong to the window, which the caller disposes.
        list_free(gadgets);
        std::free(e);
        return 0;
    }
    *w = width;
    *h = y;
    return 1;
}

int bez_sampling_form_open(GEO_OBJEKT* b)
{
    BezEditor* e = editor_of(b);
    if (!e)
        return 0;
    // One form per editor: a second press brings the standing form forward and leaves what has
    // been typed in its fields.
    if (e->form) {
        twin_to_front(e->form);
        return 1;
    }
    TwinWindow* owner = b->obj.window;
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : owner;
    int lw = 0, th = 0, fw = 0;
    tdraw_text_size(main, "rxxx", &lw, &th);
    tdraw_text_size(main, "000000", &fw, &th);
    int gh = th * 4 / 3;
    int left = twin_border(main, 2), top = twin_border(main, 0);
    int inner_w = lw + fw + 20;
    // Three rows of gh + 6 plus 6 more: with gh 16 this is 72. The rows start at 6, 28 and 50, so
    // the last ends at 66 and 6 remain below it.
    int inner_h = 3 * (gh + 6) + 6;
    int w = left + inner_w + twin_border(main, 3);
    int h = top + inner_h + twin_border(main, 1);
    int x = owner->x + owner->w;
    TwinScreen* screen = owner->screen;
    // On a screen 800 wide, a form of width 120 at x 700 would end at 820 and moves to 679. A form
    // wider than the screen starts at 0.
    if (screen && x + w > screen->width)
        x = screen->width - w - 1 < 0 ? 0 : screen->width - w - 1;
    TwinWindow* f = twin_new_window(screen, x, owner->y, w, h, "Netzfeinheit", form_closed, nullptr, TWIN_MOVABLE);
    if (!f)
        return 0;
    int nx = 0, ny = 0, rx = 0, ry = 0;
    bez_get_net_size(b, &nx, &ny, &rx, &ry);
    int fx = left + 6 + lw, y = top + 6;
    int ids[FORM_GADGETS] = {};
    ids[FORM_RX] = tgad_int_field(f, fx, y, fw, gh, "rx", TGAD_LABEL_LEFT, 0, nullptr);
    ids[FORM_RY] = tgad_int_field(f, fx, y + gh + 6, fw, gh, "ry", TGAD_LABEL_LEFT, 0, nullptr);
    ids[FORM_OK] = tgad_button(f, fx, y + 2 * (gh + 6), fw, gh, "OK", TGAD_LABEL_CENTRED, nullptr,
                               reinterpret_cast<intptr_t>(e), form_ok);
    // The record has not been touched yet, so a partly made form can be disposed of here and the
    // editor still counts as having none.
    if (!ids[FORM_RX] || !ids[FORM_RY] || !ids[FORM_OK]) {
        twin_dispose_window(f);
        return 0;
    }
    tgad_set_int(ids[FORM_RX], rx, 0);
    tgad_set_int(ids[FORM_RY], ry, 0);
    e->form = f;
    for (int i = 0; i < FORM_GADGETS; i++) {
        e->form_ids[i] = ids[i];
        tgad_realize(ids[i]);
    }
    twin_open_window(f);
    return 1;
}

TwinWindow* bez_sampling_form_window(GEO_OBJEKT* b)
{
    BezEditor* e = editor_of(b);
    return e ? e->form : nullptr;
}

int bez_sampling_form_gadget(GEO_OBJEKT* b, int i)
{
    BezEditor* e = editor_of(b);
    // Returns 0 when there is no form or the index is out of range, the same value a failed gadget
    // has.
    return e && e->form && i >= 0 && i < FORM_GADGETS ? e->form_ids[i] : 0;
}
