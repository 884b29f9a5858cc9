// Every window the running modeler opens from a menu entry, a key or a tool,
// looked at as the user meets it (tests/common/gadget_places.h): each gadget
// inside the window's inner area, with its control, drawn and on top.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "tests/modeler/app_fixture.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/wire_model.h"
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

// The lines a window draws between its gadget groups, as the user sees
// them: between two groups a row of the window drawn across the whole span
// of their gadgets, and with side frames, a drawn pixel left and right of
// the group's gadgets in every one of its rows.
struct GroupedWindow {
    const char* title;
    int menu_title, menu_item, menu_sub;
    std::vector<std::vector<std::string>> groups;  // gadget labels
    bool side_frames;
};

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
};

// The gadgets with the labels and those in the same rows.
Box group_box(TwinWindow* w, const std::vector<std::string>& labels)
{
    std::set<int> rows;
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        for (const std::string& l : labels)
            if (g->label && l == g->label)
                rows.insert(g->y);
    }
    Box b;
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (rows.count(g->y)) {
            b.x0 = std::min(b.x0, g->x), b.y0 = std::min(b.y0, g->y);
            b.x1 = std::max(b.x1, g->x + g->w - 1), b.y1 = std::max(b.y1, g->y + g->h - 1);
        }
    }
    return b;
}

void check_group_lines(const GroupedWindow& gw, TwinWindow* w)
{
    SCOPED_TRACE(gw.title);
    std::vector<BYTE> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, px, &pw, &ph));
    // The background: the commonest pixel of the inner area.
    std::map<BYTE, int> count;
    for (int y = twin_border(w, 0); y < ph - twin_border(w, 1); y++)
        for (int x = twin_border(w, 2); x < pw - twin_border(w, 3); x++)
            count[px[size_t(y) * pw + x]]++;
    BYTE background = 0;
    for (auto [index, n] : count)
        if (n > count[background])
            background = index;
    auto drawn = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < pw && y < ph && px[size_t(y) * pw + x] != background;
    };
    std::vector<Box> boxes;
    for (const auto& labels : gw.groups) {
        boxes.push_back(group_box(w, labels));
        ASSERT_GE(boxes.back().x1, 0) << labels[0];
    }
    for (size_t i = 0; i + 1 < boxes.size(); i++) {
        const Box &a = boxes[i], &b = boxes[i + 1];
        const int x0 = std::min(a.x0, b.x0), x1 = std::max(a.x1, b.x1);
        bool line = false;
        for (int y = a.y1 + 1; y < b.y0 && !line; y++) {
            line = true;
            for (int x = x0; x <= x1 && line; x++)
                line = drawn(x, y);
        }
        EXPECT_TRUE(line) << "no line between group " << i << " and " << i + 1;
    }
    if (!gw.side_frames)
        return;
    for (size_t i = 0; i < boxes.size(); i++) {
        const Box& b = boxes[i];
        for (int y = b.y0; y <= b.y1; y++) {
            bool left = false, right = false;
            for (int x = twin_border(w, 2); x < b.x0; x++)
                left = left || drawn(x, y);
            for (int x = b.x1 + 1; x < pw - twin_border(w, 3); x++)
                right = right || drawn(x, y);
            EXPECT_TRUE(left && right) << "group " << i << " not framed in row " << y;
            if (!(left && right))
                break;
        }
    }
}

const GroupedWindow kGroupedWindows[] = {
    {"Koordinaten", 2, 0, 1, {{"Nord", "Ost", "Höhe", "Winkel", "Delta", "Dw"}, {"Grab"}}, false},
    {"Anim-Job",
     5,
     1,
     1,
     {{"Info"},
      {"Job", "Szene"},
      {"Kalto", "Seq.Intervall"},
      {"End", "#Bilder"},
      {"Anim-Typ", "Anim-Datei"},
      {"Neu", "Ok", "Sichern"}},
     true},
};

TEST_F(App, GadgetGroupsAreSeparatedByTheirLines)
{
    for (const GroupedWindow& gw : kGroupedWindows) {
        choose_menu(gw.menu_title, gw.menu_item, gw.menu_sub);
        step([&gw] {
            TwinWindow* w = nullptr;
            for (TwinWindow* o : open_now())
                if (o->open && std::string(o->title) == gw.title)
                    w = o;
            ASSERT_TRUE(w) << gw.title;
            check_group_lines(gw, w);
            PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
