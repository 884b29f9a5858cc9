// The modeler's windows and every way they open and close: a layout opens
// exactly the windows it records as open, on top of the main window, and
// closes the others; the main window keeps the width it was recorded with.
#include <sstream>

#include "modeler/layout/layout.h"
#include "tests/modeler/app_fixture.h"

namespace shell_test {
namespace {

// Every window of the modeler's screen but the main window, by title.
const char* const kWindows[] = {"Qvl3",        "Erzeugen",  "Dreieck",     "3D-Linie",           "Polygon",
                                "Bezier",      "Material",  "Lichtquelle", "Kontrolle",          "Fenster",
                                "Darstellung", "Tools",     "Sequenz",     "Interpol",           "KALTO-Param",
                                "Anim-Job",    "Kalto",     "#Farb",       "Koerper-Funktionen", "Ansicht",
                                "Farb-Modus",  "Plotmodus", "Skala",       "Koordinaten"};

// The window of this title on the screen, open or closed.
TwinWindow* screen_window(const char* title)
{
    for (ListNode* n = app.screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (!strcmp(w->title, title))
            return w;
    }
    return nullptr;
}

// Open, and its caption is not under the main window: the user sees it.
bool shown(TwinWindow* w)
{
    if (!w || !w->open || !w->data->hwnd)
        return false;
    HWND top = plat_test_window_at(w->x + twin_border(w, 2) + 4, w->y + twin_border(w, 0) / 2);
    return top && top != app.main_window->data->hwnd;
}

void close_by_box(const char* title)
{
    TwinWindow* w = window_titled(title);
    ASSERT_TRUE(w) << title;
    PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
}

// A layout file of one layout "Nur" with every window of the screen where
// it stands, open as the test says.
std::string layout_file_text(const std::function<bool(const char* title)>& open)
{
    std::ostringstream entries;
    int count = 0;
    for (ListNode* n = app.screen->windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (strchr(w->title, ' ') || !w->title[0])
            continue;
        entries << "WIN_POS\n"
                << w->title << "\n"
                << w->x << " " << w->y << " " << w->w << " " << w->h << " " << (open(w->title) ? 1 : 0) << "\n";
        count++;
    }
    return "QVL3_WIN_KONFIGS\n1\nWIN_KONFIG\nNur\n" + std::to_string(count) + "\n" + entries.str();
}

// The main window as wide as the screen after a layout, recorded so again,
// and no desktop strip at its right edge.
void expect_main_full_width()
{
    EXPECT_EQ(app.main_window->w, app.screen->width);
    EXPECT_EQ(plat_test_window_at(app.screen->width - 1, app.main_window->y + twin_border(app.main_window, 0) + 4),
              app.main_window->data->hwnd);
    Layout* again = layout_snapshot();
    ASSERT_TRUE(again);
    for (ListNode* n = again->entries; n; n = n->next) {
        auto* e = reinterpret_cast<LayoutEntry*>(n->data);
        if (!strcmp(e->title, "QVL3.0")) {
            EXPECT_EQ(e->w, app.screen->width);
        }
    }
    layout_free(again);
}

// "Sequenz" and "KALTO-Param" open when the layout is saved, closed by their
// close boxes, the layout chosen: both open again in front of the main
// window. The same in a fresh modeler that reads the layout file.
TEST_F(App, LayoutOpensTheWindowsClosedByTheirCloseBoxes)
{
    const std::string file = home + "fenster.cfg";
    const std::vector<const char*> two = {"Sequenz", "KALTO-Param"};
    auto close_both_and_choose = [&] {
        step([&] {
            for (const char* t : two)
                close_by_box(t);
        });
        step([&] {
            for (const char* t : two)
                EXPECT_FALSE(window_titled(t)) << t;
        });
        choose_menu(1, 0, 2);  // Konfig > Fenster > Auswaehlen
        step([] { pick_first_layout(); });
        step([&] {
            for (const char* t : two)
                EXPECT_TRUE(shown(screen_window(t))) << t;
            expect_main_full_width();
        });
    };
    choose_menu(2, 0, 2);  // Kontrolle > Fenster > Sequenz
    choose_menu(5, 0, 0);  // Render > Bild > Renderoptions
    choose_menu(1, 0, 0);  // Konfig > Fenster > Neu
    step([] { answer("Zwei"); });
    choose_menu(1, 0, 4, [&] { plat_test_filedlg_answer(file.c_str()); });  // Schreiben
    step([&] {
        std::string text = read_file(file);
        for (const char* t : two)
            EXPECT_NE(text.find(std::string("WIN_POS\n") + t + "\n"), std::string::npos) << t;
        EXPECT_NE(text.find("WIN_POS\nSequenz\n0 384 1024 384 1\n"), std::string::npos) << text;
    });
    close_both_and_choose();
    end_with_ende();
    ASSERT_EQ(run(), 1);

    const std::string text = read_file(file);
    SetUp();
    write_file(file, text);
    choose_menu(2, 0, 2);
    choose_menu(5, 0, 0);
    choose_menu(1, 0, 5, [&] { plat_test_filedlg_answer(file.c_str()); });  // Lesen
    step([] { EXPECT_EQ(layout_count(), 1); });
    close_both_and_choose();
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// One row per window: a layout read from its file in a fresh modeler that
// records only that window open (besides the main window) opens it in
// front of the main window and closes every other window, however many
// were open before.
TEST_F(App, LayoutOpensExactlyTheWindowsItRecordsAsOpen)
{
    for (const char* row : kWindows) {
        SCOPED_TRACE(row);
        SetUp();
        const std::string file = home + "fenster.cfg";
        step([&] {
            write_file(file, layout_file_text([&](const char* t) {
                           return !strcmp(t, row) || !strcmp(t, "QVL3.0") ||
                                  (!strcmp(t, "Qvl3") && strcmp(row, "Qvl3"));
                       }));
        });
        choose_menu(1, 0, 5, [&] { plat_test_filedlg_answer(file.c_str()); });  // Lesen
        step([] {
            for (const char* t : kWindows)
                twin_open_window(screen_window(t));
            twin_focus(app.main_window);
            plat_test_type("x");  // choose a layout and apply it
        });
        step([] { pick_first_layout(); });
        step([&] {
            for (const char* t : kWindows) {
                TwinWindow* w = screen_window(t);
                ASSERT_TRUE(w) << t;
                if (!strcmp(t, row))
                    EXPECT_TRUE(shown(w)) << t;
                else if (!strcmp(t, "Qvl3"))
                    EXPECT_TRUE(w->open) << t;
                else
                    EXPECT_FALSE(w->open) << t;
            }
            EXPECT_TRUE(app.main_window->open);
            expect_main_full_width();
            // Out of the way of the bar's menus.
            twin_close_window(screen_window(row));
            twin_open_window(app.bar_window);
        });
        end_with_ende();
        EXPECT_EQ(run(), 1);
    }
}

}  // namespace
}  // namespace shell_test
