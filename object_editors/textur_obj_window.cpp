// The texture-object editor: the "TXO" gadget group with the projection
// kind and the covered texture area U, DU, V, DV (a float field and a slider
// each).
#include "object_editors/textur_obj_window.h"

#include <cstdlib>

#include "base/list.h"
#include "object_editors/obj_window.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

// Shows and edits how a texture object projects its texture: a cycle for the kind and four rows,
// each a float field with a slider from 0 to 1. A change in one gadget of a row is written to the
// object and then copied to its partner. A drag is bracketed by geo_begin_edit and geo_end_edit.
// txo_editor_refresh goes the other way and loads the gadgets from the object. Gadget ids start
// with the cycle, then come field and slider of each row.
enum { ROWS = 4, G_COUNT = 1 + 2 * ROWS };

// Rows in gadget order: U [1, 2], DU [3, 4], V [5, 6], DV [7, 8].
const char* const row_labels[ROWS] = {"U", "DU", "V", "DV"};

struct TxoEditor;
// A callback gets a single user value but needs the editor and the row, so each row has this
// record inside the editor; both gadgets of the row get its address.
struct TxoRow {
    TxoEditor* editor;
    int row;
};

struct TxoEditor {
    GEO_OBJEKT* owner;
    int ids[G_COUNT];
    TxoRow rows[ROWS];
};

// The four values in row order.
void get_rows(GEO_OBJEKT* o, float* r)
{
    float u = 0, v = 0, du = 0, dv = 0;
    txo_get_projection(o, &u, &v, &du, &dv);
    // The object lists u, v, du, dv, the rows U, DU, V, DV, so the middle two change places here
    // and once more in set_row.
    r[0] = u, r[1] = du, r[2] = v, r[3] = dv;
}

void set_row(TxoRow* row, float value)
{
    GEO_OBJEKT* o = row->editor->owner;
    float r[ROWS];
    // The object takes the four values together, so the other three are read first and written
    // back unchanged.
    get_rows(o, r);
    r[row->row] = value;
    txo_set_projection(o, r[0], r[2], r[1], r[3]);
}

TxoRow* row_of(intptr_t user) { return reinterpret_cast<TxoRow*>(user); }

void field_changed(intptr_t user, float value)
{
    TxoRow* row = row_of(user);
    set_row(row, value);
    // Field ids sit at 1 + 2 * row and slider ids at 2 + 2 * row: V is row 2, so field 5 and
    // slider 6.
    tgad_set_slider(row->editor->ids[2 + 2 * row->row], value, 0);
}

void slider_begin(intptr_t user, float) { geo_begin_edit(row_of(user)->editor->owner); }

void slider_changed(intptr_t user, float value)
{
    TxoRow* row = row_of(user);
    set_row(row, value);
    tgad_set_float(row->editor->ids[1 + 2 * row->row], value, 0);
}

void slider_end(intptr_t user, float value)
{
    TxoRow* row = row_of(user);
    slider_changed(user, value);
    // slider_changed has set the last value while the edit was open; only then is it closed.
    if (row->editor->owner->edit)
        geo_end_edit(row->editor->owner);
    // The grid was left as it was during the drag.
    set_row(row, value);
}

void mode_changed(intptr_t user, int choice)
{
    TxoEditor* e = reinterpret_cast<TxoEditor*>(user);
    int kind = txo_mode_changed(e->owner, choice);
    // The object may settle on another kind than the one chosen; the cycle then follows it,
    // provided the kind is one of its three entries.
    if (kind != choice && kind >= 0 && kind <= 2)
        tgad_set_cycle_quiet(e->ids[0], kind, 0);
}

}  // namespace

int txo_editor_refresh(TwinWindow* win)
{
    QVL_OBJEKT* o = obj_window_object(win);
    TxoEditor* e = o ? reinterpret_cast<TxoEditor*>(obj_group_data(o, "TXO")) : nullptr;
    if (!e)
        return 0;
    int kind = txo_get_kind(e->owner);
    if (kind >= 0 && kind <= 2)
        tgad_set_cycle_quiet(e->ids[0], kind, 0);
    float r[ROWS];
    get_rows(e->owner, r);
    for (int i = 0; i < ROWS; i++) {
        tgad_set_float(e->ids[1 + 2 * i], r[i], 0);
        tgad_set_slider(e->ids[2 + 2 * i], r[i], 0);
    }
    return 1;
}

int txo_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    TxoEditor* e = static_cast<TxoEditor*>(std::calloc(1, sizeof(TxoEditor)));
    if (!e)
        return 0;
    e->owner = GEO(o);
    TwinWindow* main = shell_settings.main_window ? shell_settings.main_window : win;
    int lw = 0, th = 0, cw = 0, fw = 0;
    tdraw_text_size(main, "Modusxx", &lw, &th);
    tdraw_text_size(main, "Zylinderxxxx", &cw, &th);
    tdraw_text_size(main, "0000.0000", &fw, &th);
    int gh = th * 4 / 3;
    int x0 = shell_settings.left_margin + twin_border(main, 2) + lw;
    int y = *h + 8;
    static const char* const kinds[3] = {"Flach", "Kugel", "Zylinder"};
    int ok = 1;
    e->ids[0] =
        tgad_cycle(win, x0, y, cw, gh, "Modus", TGAD_LABEL_LEFT, 3, reinterpret_cast<intptr_t>(e), kinds, mode_changed);
    ok = e->ids[0] != 0;
    y += gh + 6;
    int sw = cw + lw;
    for (int i = 0; i < ROWS && ok; i++) {
        // Filled before the gadgets are made, as its address inside the editor is their user data.
        e->rows[i] = TxoRow{e, i};
        auto user = reinterpret_cast<intptr_t>(&e->rows[i]);
        e->ids[1 + 2 * i] = tgad_float_field(win, x0, y, fw, gh, row_labels[i], TGAD_LABEL_LEFT, user, field_changed);
        // No slider is tried after a failed field; its id 0 ends the loop.
        e->ids[2 + 2 * i] = e->ids[1 + 2 * i] ? tgad_hslider(win, x0 + fw + 6, y, sw, gh, nullptr, TGAD_LABEL_LEFT,
                                                             0.0f, 1.0f, user, slider_begin, slider_changed, slider_end)
                                              : 0;
        ok = e->ids[1 + 2 * i] && e->ids[2 + 2 * i];
        y += gh + 6;
    }
    ListNode* gadgets = nullptr;
    for (int i = 0; i < G_COUNT && ok; i++)
        if (!list_append(&gadgets, reinterpret_cast<intptr_t>(tgad_find(e->ids[i]))))
            ok = 0;
    int right = x0 + fw + 6 + sw + 15;
    int width = right > *w ? right : *w;
    if (!ok || !obj_add_gadget_group(o, "TXO", gadgets, reinterpret_cast<intptr_t>(e), width, y, txo_editor_refresh,
                                     nullptr)) {
        // The gadgets made belong to the window, which the caller disposes.
        list_free(gadgets);
        std::free(e);
        return 0;
    }
    *w = width;
    *h = y;
    return 1;
}
