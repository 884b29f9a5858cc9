// The edit mode's bars: what each cell stands for, the texts and help
// topics of the geo modes and point tools, buttons put up and pressed, and
// the bars' place, drawing, hits and help in the view window.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/system/tool_regs.h"
#include "tovak/twin_loop.h"
#include "modeler/tools/body_tools.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/edit/edit_pictures.h"
#include "modeler/edit/ptedit.h"
#include "modeler/edit/pttool.h"
#include "modeler/ui/ui_services.h"
#include "modeler/views/dm.h"

namespace edit_mode {

// Cells of the geo bars: the mode of each cell, -1 for an empty cell.
const int kGeoButtonModes[EDM_CELLS] = {0, 2, 14, 15, 4, 6, 8, 10, 9, -1, -1, -1, -1, -1, -1};
// Together the two tables hold every geo mode but 12 exactly once, so a mode leads back to a
// single cell.
const int kGeoToolModes[EDM_CELLS] = {1, 13, 3, 16, 5, 7, 17, 18, 19, 11, -1, -1, -1, -1, -1};

// Indexed by the mode number, so the rows must keep the order of the enum. The empty row stands
// for the unused mode 12 and keeps 13 and up in place.
const GeoModeText kGeoModes[EDM_GEO_MODES] = {
    {"TL_SWITCH_PT", ""},
    {"TL_GEO_SELECT", "Selectiere Geo-Obj."},
    {"TL_GEO_MOVE_XY", "Bewege Geo-Obj in Nord-Süd-West-Ost-Ebene"},
    {"TL_GEO_ROT_XY", "Rotiere Geo-Obj.in Nord-Süd-West-Ost-Ebene"},
    {"TL_GEO_ROT1_XY", "Rotiere Geo-Obj. um Punkt"},
    {"TL_GEO_SIZE", "Vergroessere Geo-Obj."},
    {"TL_GEO_STD_OR", "Standard-Orientierung"},
    {"TL_GEO_NEW_OR", "Neue Grundorientierung"},
    {"TL_GEO_ROLL", "Rolle Geo-Obj"},
    {"TL_GEO_STEIG", "Steige Geo-Obj"},
    {"TL_GEO_DREH", "drehe Geo-Obj"},
    {"TL_GEO_MOVE_0", "Bewege 0-Pkt"},
    {"", ""},
    {"TL_GEO_MOVE_XZ", "Bewege Geo-Obj in Nord-Süd-Oben-Unten-Ebene."},
    {"TL_GEO_MOVE_YZ", "Bewege Geo-Obj in West-Ost-Oben-Unten-Ebene.."},
    {"TL_GEO_ROT_XZ", "Rotiere Geo-Obj.in Nord-Süd-Oben-Unten-Ebene"},
    {"TL_GEO_ROT_YZ", "Rotiere Geo-Obj.in West-Ost-Oben-Unten-Ebene"},
    {"TL_GEO_LM_VOR", "Geo-Objekt vor/zurueck"},
    {"TL_GEO_LM_RECHTS", "Geo-Objekt links/rechts"},
    {"TL_GEO_LM_HOCH", "Geo-Objekt hoch/runter"},
};

// Here the cell number is also the tool number, so no table of cells is needed as for the geo
// bars.
const GeoModeText kPointTools[EDM_PT_TOOLS] = {
    {"TL_SWITCH_GEO", ""},
    {"TL_SELECT_ALL_PTS", ""},
    {"TL_UNSELECT_ALL_PTS", ""},
    {"TL_SELECT_PT", "Selektiere Punkt"},
    {"TL_UNSELECT_PT", "Deselektiere Punkt"},
    {"TL_SELECT_PT_RECT", "Selektiere  Punkte mit Rechteck"},
    {"TL_UNSELECT_PT_RECT", "Deselektiere  Punkte mit Rechteck"},
    {"TL_MV_SELECTED", "Bewege selekt. Punkte"},
    {"TL_ROT_SELECTED", "Rotiere selekt. Punkte"},
    {"TL_SIZE_SELECTED", "Dehne selekt. Punkte"},
    {"TL_SIZE2D_SELECTED", "Dehne selekt. Punkte in Ebene"},
    {"TL_MV_PT", "Bewege Punkt"},
    {"TL_DEL_PT", "Loesche Punkt"},
    {"TL_DEL_SELECTED", "Loesche_selekt.Punkte"},
    {"", "Neuer Punkt"},
};

// Mode 15 gives cell 3 of the button bar, mode 16 cell 3 of the tool bar. An unknown mode gives -1
// and leaves *bar alone, so callers preset it. Do not pass -1: it would match the first empty
// cell, cell 9 of the button bar.
int geo_cell_of_mode(int mode, int* bar)
{
    for (int c = 0; c < EDM_CELLS; c++) {
        if (kGeoButtonModes[c] == mode) {
            *bar = EDM_BAR_GEO_BUTTONS;
            return c;
        }
        if (kGeoToolModes[c] == mode) {
            *bar = EDM_BAR_GEO_TOOLS;
            return c;
        }
    }
    return -1;
}

// Puts a bar button up; its release callback runs when it was down.
void release_cell(int bar, int cell)
{
    // bar_toggle flips the button, so without the test for down this would press a button that is
    // up. A cell of -1, as geo_cell_of_mode may return, is ignored.
    if (edm.bars[bar] && cell >= 0 && bar_is_down(edm.bars[bar], cell))
        bar_toggle(edm.bars[bar], cell);
}

// Presses a bar button; its select callback runs when it was up.
void press_cell(int bar, int cell)
{
    if (edm.bars[bar] && cell >= 0 && !bar_is_down(edm.bars[bar], cell))
        bar_select(edm.bars[bar], cell);
}

}  // namespace edit_mode

using namespace edit_mode;

void edm_geo_button_press(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return;
    int b = bar ? EDM_BAR_GEO_TOOLS : EDM_BAR_GEO_BUTTONS;
    press_cell(b, cell);
}
void edm_geo_button_release(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return;
    release_cell(bar ? EDM_BAR_GEO_TOOLS : EDM_BAR_GEO_BUTTONS, cell);
}
void edm_point_button_press(int cell) { press_cell(EDM_BAR_POINT_BUTTONS, cell); }

// An out-of-range cell and an empty one both give -1, so callers need a single test.
int edm_geo_mode_of_cell(int bar, int cell)
{
    if (cell < 0 || cell >= EDM_CELLS)
        return -1;
    return bar ? kGeoToolModes[cell] : kGeoButtonModes[cell];
}

// ---- Bars ------------------------------------------------------------------------------

void edm_layout_bars(int x0, int y0, int x1, int y1)
{
    int s = edm.set;
    if (edm.rect_valid[s] && edm.rect[s][0] == x0 && edm.rect[s][1] == y0 && edm.rect[s][2] == x1 &&
        edm.rect[s][3] == y1)
        return;
    int m = (x0 + x1) / 2;
    if (edm.bars[s * 2])
        bar_set_rect(edm.bars[s * 2], m, y0, x1, y1);
    if (edm.bars[s * 2 + 1])
        bar_set_rect(edm.bars[s * 2 + 1], x0, y0, m, y1);
    // Kept for each set, for the test above and for edm_switch_set, which passes it on to the
    // other pair.
    edm.rect[s][0] = x0, edm.rect[s][1] = y0, edm.rect[s][2] = x1, edm.rect[s][3] = y1;
    edm.rect_valid[s] = 1;
}

void edm_redraw_bars(void)
{
    if (!edm.on || !edm.bars_shown)
        return;
    for (int b = 0; b < 2; b++)
        if (edm.bars[edm.set * 2 + b])
            bar_redraw(edm.bars[edm.set * 2 + b]);
}

void edm_show_bars(void)
{
    edm.bars_shown = 1;
    set_bars(edm.set, 1);
}

void edm_hide_bars(void)
{
    // The flag holds for both sets: edm_switch_set shows the new pair only while it is set.
    edm.bars_shown = 0;
    set_bars(edm.set, 0);
}

int edm_bars_shown(void) { return edm.bars_shown; }

int edm_bar_event(int x, int y)
{
    if (!edm.on)
        return 0;
    // Both sets share the same strip, so only the active pair may answer for a position.
    for (int b = 0; b < 2; b++)
        if (edm.bars[edm.set * 2 + b] && bar_hit(edm.bars[edm.set * 2 + b], x, y))
            return 1;
    return 0;
}

int edm_bar_event_none(int, int) { return 0; }

int edm_bar_help_id(int x, int y, char* buffer)
{
    if (!edm.on || !buffer)
        return 0;
    for (int b = 0; b < 2; b++) {
        int bar = edm.set * 2 + b;
        if (!edm.bars[bar] || !bar_hit(edm.bars[bar], x, y))
            continue;
        int cell = bar_index_at(edm.bars[bar], x, y);
        if (bar == EDM_BAR_OBJECT_TOOLS) {
            // A hit on the bar need not be a hit on a cell, so the index is checked before use.
            const BarToolRecord* r = cell >= 0 && cell < EDM_CELLS ? edm.cells[cell] : nullptr;
            if (!r) {
                std::strcpy(buffer, "Tool_Leiste");
                return 1;
            }
            // The tool's own callback fills the buffer and its return value goes straight back to
            // the caller.
            if (r->help_id)
                return r->help_id(buffer);
            std::snprintf(buffer, 64, "Tool-Leiste: Button %d", cell);
            return 1;
        }
        if (bar == EDM_BAR_POINT_BUTTONS) {
            if (cell < 0 || cell >= EDM_PT_TOOLS) {
                std::strcpy(buffer, "Button_Leiste");
                return 1;
            }
            std::strcpy(buffer, kPointTools[cell].help);
            return 2;
        }
        // Only the geo bars are left here, and their numbers 0 and 1 serve directly as the bar
        // argument. Cell 3 of the tool bar gives mode 16 and so the help of row 16.
        int mode = edm_geo_mode_of_cell(bar, cell);
        if (mode < 0) {
            std::strcpy(buffer, "Button_Leiste");
            return 1;
        }
        std::strcpy(buffer, kGeoModes[mode].help);
        return 2;
    }
    return 0;
}

int edm_restore_tool_selection(int flag)
{
    if (!edm.on)
        return 0;
    if (flag == 0) {
        if (edm.set == 0) {
            // Read before the release and stored after it, so whatever the release does to these
            // fields, the mode is still remembered. The point tool below is treated the same way.
            int m = edm.geo_mode;
            edm_release_geo_mode();
            edm.geo_remembered = m;
        } else {
            int t = edm.point_tool;
            edm_release_point_tool();
            edm.point_remembered = t;
        }
        edm_release_object_tool();
        dm_set_title(1);
        return 1;
    }
    dm_set_title(0);
    // Presses only when something was remembered and nothing is current, so a selection made
    // meanwhile is kept. A remembered mode 13 presses cell 1 of the tool bar, and the button's
    // select callback starts the mode as a click would. The object tool given up above is not
    // taken again.
    if (edm.set == 0 && edm.geo_remembered >= 0 && edm.geo_mode < 0) {
        int bar = 0;
        int cell = geo_cell_of_mode(edm.geo_remembered, &bar);
        press_cell(bar, cell);
    } else if (edm.set == 1 && edm.point_remembered >= 0 && edm.point_tool < 0) {
        press_cell(EDM_BAR_POINT_BUTTONS, edm.point_remembered);
    }
    return 1;
}
