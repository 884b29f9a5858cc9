// The Display-Manager's small windows: the choosers "Ansicht", "Farb-Modus"
// and "Plotmodus", and the settings bar "Skala" with "Fix" and "Snap".
#include "modeler/views/dm_internal.h"

#include <cmath>

#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_window.h"

// ---- Choosers ------------------------------------------------------------------------------

namespace {
// "Ansicht", "Farb-Modus" and "Plotmodus", in the order of the "Darstellung"
// panel's entries.
TwinWindow* choosers[3];
// The position of a label is the entry number handed to dm_choose_view_entry, so reordering these
// labels changes which command each one runs. The array length must also match the count given in
// create_choosers.
const char* const view_chooser_labels[10] = {"Süd->Nord",   "Nord->Süd",  "West->Ost",   "Ost->West",   "Unten->Oben",
                                             "Oben->Unten", "Kamera (k)", "Schraeg (K)", "4Seiten (4)", "Skala(s)"};
const char* const colour_chooser_labels[4] = {"Einfarbig", "Geo -farb", "Hira-farb", "Mat -farb"};
const char* const plot_chooser_labels[3] = {"Hidd-0 (0)", "Hidd-1 (1)", "Hidd-2 (2)"};
void chooser_closed(TwinWindow*) {}
void view_chosen(int index) { dm_choose_view_entry(index); }
// The index is stored unchanged as dm.colour_mode, whose values 0 to 3 follow the order of
// colour_chooser_labels.
void colour_chosen(int index)
{
    dm.colour_mode = index;
    dm_redraw();
}
void plot_chosen(int index) { dm_set_plot_mode(index); }
}  // namespace

// Stops at the first list that cannot be built. Those built before it stay in choosers, where
// dm_close_choosers finds and frees them.
int create_choosers(TwinWindow* win)
{
    struct Def {
        const char* title;
        int count;
        const char* const* labels;
        TreqChoiceFn press;
    };
    const Def defs[3] = {{"Ansicht", 10, view_chooser_labels, view_chosen},
                         {"Farb-Modus", 4, colour_chooser_labels, colour_chosen},
                         {"Plotmodus", 3, plot_chooser_labels, plot_chosen}};
    for (int k = 0; k < 3; k++) {
        choosers[k] =
            treq_choice(win, defs[k].title, defs[k].count, defs[k].labels, chooser_closed, defs[k].press, nullptr, 0);
        if (!choosers[k])
            return 0;
        // They start hidden; the "Darstellung" panel shows them.
        if (choosers[k]->open)
            twin_close_window(choosers[k]);
    }
    return 1;
}

// Bit k stands for choosers[k]: with "Ansicht" and "Plotmodus" open the result is 1 | 4 = 5.
// Passing that value to dm_show_choosers brings the same set back.
int dm_choosers_open(void)
{
    int open = 0;
    for (int k = 0; k < 3; k++)
        if (choosers[k] && choosers[k]->open)
            open |= 1 << k;
    return open;
}

// Touches only the windows whose state differs from their bit; 0 hides all three.
void dm_show_choosers(int which)
{
    for (int k = 0; k < 3; k++) {
        if (!choosers[k])
            continue;
        bool want = (which >> k) & 1;
        if (want && !choosers[k]->open)
            twin_open_window(choosers[k]);
        else if (!want && choosers[k]->open)
            twin_close_window(choosers[k]);
    }
}

void dm_close_choosers(void)
{
    // Iterates by reference so that the null reaches the array itself; a second call then finds
    // nothing to free.
    for (TwinWindow*& c : choosers) {
        if (c)
            treq_list_window_free(c);
        c = nullptr;
    }
}

TwinWindow* dm_chooser(int index) { return index >= 0 && index < 3 ? choosers[index] : nullptr; }

// ---- The settings bar "Skala" ------------------------------------------------------------------

namespace {
TwinWindow* skala_bar;
// Gadget ids, 0 while the bar does not exist.
int skala_field, fix_toggle, snap_toggle;

// An accepted value also switches "Fix" on.
void skala_entered(intptr_t, float value)
{
    // A refused value puts the old one back into the field.
    if (!dm_skala_value(value))
        tgad_set_float(skala_field, dm.skala, 0);
    else if (fix_toggle)
        tgad_toggle_on(fix_toggle, 0);
}
void fix_on(intptr_t)
{
    dm.fix = 1;
    // An empty or zero field keeps the previous scale. The sign stays in dm.skala but not in the
    // steps: -2.5 gives steps of 2.5.
    dm.skala = tgad_get_float(skala_field) != 0.0f ? tgad_get_float(skala_field) : dm.skala;
    dm.step_x = dm.step_y = std::fabs(dm.skala);
    dm_redraw();
}
void fix_off(intptr_t)
{
    dm.fix = 0;
    dm_redraw();
}
void snap_on(intptr_t) { dm.snap = 1; }
void snap_off(intptr_t) { dm.snap = 0; }
// Escape (27) only closes the bar, so dm_toggle_window can open it again; other keys are passed
// on.
int skala_key(TwinWindow* w, int c)
{
    if (c != 27)
        return 1;
    twin_close_window(w);
    return 0;
}
}  // namespace

// All sizes derive from the text "Skala". With cw 40 and ch 16, row is 24, field 80, width 80 + 80
// + 128 + 40 = 328 and height 36.
int create_skala_bar(TwinWindow* win)
{
    int cw = 0, ch = 0;
    tdraw_text_size(win, "Skala", &cw, &ch);
    int row = ch * 3 / 2, field = cw * 2;
    int width = cw * 2 + field + 2 * (cw + row) + 40, height = row + 12;
    // Built closed: its gadgets get their native parts when it opens.
    skala_bar =
        twin_new_window(win->screen, win->x + 20, win->y + 40, width, height, "Skala", nullptr, nullptr, TWIN_MOVABLE);
    if (!skala_bar)
        return 0;
    // Places count from the inner area's corner, clear of the title bar.
    const int bx = twin_border(skala_bar, 2), by = twin_border(skala_bar, 0);
    // The borders can be asked only of an existing window, so it is created at the inner size and
    // then enlarged by them.
    twin_resize_window(skala_bar, bx + width + twin_border(skala_bar, 3), by + height + twin_border(skala_bar, 1));
    int x = bx + cw + 8, y = by + 6;
    skala_field = tgad_float_field(skala_bar, x, y, field, row, "Skala", TGAD_LABEL_LEFT, 0, skala_entered);
    x += field + 8;
    fix_toggle = tgad_toggle(skala_bar, x, y, row, row, "Fix", TGAD_LABEL_RIGHT, nullptr, 0, fix_on, fix_off);
    // Skips the button and cw pixels for the "Fix" label to its right.
    x += row + cw + 8;
    snap_toggle = tgad_toggle(skala_bar, x, y, row, row, "Snap", TGAD_LABEL_RIGHT, nullptr, 0, snap_on, snap_off);
    // On failure the window stays in skala_bar for free_skala_bar to dispose of.
    if (!skala_field || !fix_toggle || !snap_toggle || !twin_add_key_handler(skala_bar, skala_key))
        return 0;
    tgad_set_float(skala_field, dm.skala, 0);
    return 1;
}

void free_skala_bar(void)
{
    if (skala_bar)
        twin_dispose_window(skala_bar);
    skala_bar = nullptr;
    skala_field = fix_toggle = snap_toggle = 0;
}

TwinWindow* dm_skala_bar(void) { return skala_bar; }
int dm_skala_field(void) { return skala_field; }

void dm_toggle_window(int panel, int index)
{
    // Any other panel or index gives null and does nothing.
    TwinWindow* w = panel == 1 ? dm_chooser(index) : panel == 0 && index == 0 ? skala_bar : nullptr;
    if (!w)
        return;
    if (w->open)
        twin_close_window(w);
    else
        twin_open_window(w);
}
