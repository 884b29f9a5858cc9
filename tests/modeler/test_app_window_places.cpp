// Every window the running modeler opens from a menu entry, a key or a tool,
// looked at as the user meets it (tests/common/gadget_places.h): each gadget
// inside the window's inner area, with its control, drawn and on top.
#include <set>
#include <string>

#include "app_fixture.h"
#include "objects/geo_objekt.h"
#include "objects/wire_model.h"
#include "modeler/edit/edit_mode.h"
#include "modeler/edit/edit_mode_internal.h"
#include "modeler/ui/ui_services.h"
#include "tests/common/gadget_places.h"

namespace shell_test {
namespace {

std::set<TwinWindow*> open_before;

std::set<TwinWindow*> open_now()
{
    std::set<TwinWindow*> s;
    for (ListNode* n = twin_open_windows; n; n = n->next)
        s.insert(reinterpret_cast<TwinWindow*>(n->data));
    return s;
}
void remember_open() { open_before = open_now(); }

// The windows opened since remember_open: at least one, each checked, then
// closed as the close box would.
void check_new_windows(const char* what)
{
    SCOPED_TRACE(what);
    std::vector<BYTE> desktop;
    int dw = 0, dh = 0;
    plat_test_snapshot(nullptr, desktop, &dw, &dh);
    std::vector<TwinWindow*> fresh;
    for (TwinWindow* w : open_now())
        if (!open_before.count(w))
            fresh.push_back(w);
    EXPECT_FALSE(fresh.empty()) << "no window opened";
    for (TwinWindow* w : fresh)
        gadget_places::check_window(w, desktop, dw, dh);
    for (TwinWindow* w : fresh)
        if (w->open && w->data->hwnd)
            PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
}

struct MenuOpening {
    const char* what;
    int title, item, sub;
};

// Menu entries that open windows of their own (entries that only ask for a
// file or a value open the requesters, which have their own tests; the
// managers of Kontrolle > Tools are icon areas of the main window).
const MenuOpening kMenuOpenings[] = {
    {"Kontrolle > Fenster > Skala", 2, 0, 0},
    {"Kontrolle > Fenster > Koordinaten", 2, 0, 1},
    {"Kontrolle > Fenster > Sequenz", 2, 0, 2},
    {"Kontrolle > Darstellung > Ansicht", 2, 1, 0},
    {"Kontrolle > Darstellung > Plotfarbe", 2, 1, 1},
    {"Kontrolle > Darstellung > PlotModus", 2, 1, 2},
    {"Erzeugen > Dreieck > Quader", 3, 0, 1},
    {"Erzeugen > Dreieck > Kugel", 3, 0, 2},
    {"Erzeugen > Dreieck > Torus", 3, 0, 3},
    {"Erzeugen > Dreieck > Tetra", 3, 0, 4},
    {"Erzeugen > Dreieck > Zylinder", 3, 0, 5},
    {"Erzeugen > Dreieck > Schach", 3, 0, 6},
    {"Erzeugen > Dreieck > Funkt.", 3, 0, 7},
    {"Erzeugen > 3D-Linie > Kreis", 3, 1, 1},
    {"Erzeugen > 3D-Linie > Spirale", 3, 1, 2},
    {"Erzeugen > Polygon > Kreis", 3, 2, 1},
    {"Erzeugen > Bezier > flach", 3, 3, 0},
    {"Erzeugen > Material > Oberfläche", 3, 4, 0},
    {"Erzeugen > Material > Textur", 3, 4, 1},
    {"Erzeugen > Material > Nebel", 3, 4, 2},
    {"Erzeugen > Lichtquelle > Punkt", 3, 5, 0},
    {"Erzeugen > Lichtquelle > Spot", 3, 5, 1},
    {"Erzeugen > Lichtquelle > lokal", 3, 5, 2},
    {"Erzeugen > Lichtquelle > LokalSpot", 3, 5, 3},
    {"Projekt > Information", 0, 3, -1},
    {"Render > Bild > Renderoptions", 5, 0, 0},
    {"Render > ANIMATION > Neu", 5, 1, 0},
    {"Render > ANIMATION > Bearbeiten", 5, 1, 1},
};

TEST_F(App, EveryWindowHasItsGadgetsInsideItsInnerArea)
{
    for (const MenuOpening& o : kMenuOpenings) {
        // The information window stays open to be looked at.
        choose_menu(o.title, o.item, o.sub, [] {
            remember_open();
            keep_info_windows = true;
        });
        step([&o] {
            check_new_windows(o.what);
            keep_info_windows = false;
        });
    }
    // Erzeugen > Dreieck > Neu: the new body's points in edit mode.
    choose_menu(3, 0, 0);
    // A tool: the object tool bar's cell of the body functions.
    step([] {
        remember_open();
        ImageButtonBar* bar = edm.bars[EDM_BAR_OBJECT_TOOLS];
        ASSERT_TRUE(bar && bar->shown);
        int cell = -1;
        for (int i = 0; i < EDM_CELLS && cell < 0; i++) {
            char id[64] = "";
            if (edm.cells[i] && edm.cells[i]->help_id && edm.cells[i]->help_id(id) && !strcmp(id, "KP_FUNCS"))
                cell = i;
        }
        ASSERT_GE(cell, 0);
        const int x = bar->x0 + (bar->vertical ? 0 : cell * bar->cell_width) + bar->cell_width / 2;
        const int y = bar->y0 + (bar->vertical ? cell * bar->cell_height : 0) + bar->cell_height / 2;
        plat_test_click(bar->window->x + x, bar->window->y + y, 0);
    });
    step([] { check_new_windows("Koerper-Funktionen"); });
    // A key: "t" in the view window in edit mode.
    step([] { plat_test_type("D"); });
    step([] {
        remember_open();
        plat_test_type("t");
    });
    step([] { check_new_windows("Taste t"); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
