// The modeler's windows and every way they open and close: a layout opens
// exactly the windows it records as open, on top of the main window, and
// closes the others; the main window keeps the width it was recorded with.
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "modeler/layout/layout.h"
#include "modeler/managers/icw.h"
#include "modeler/managers/managers.h"
#include "modeler/render/ajob_win.h"
#include "modeler/render/animator.h"
#include "modeler/state/busy.h"
#include "modeler/render/render_ops.h"
#include "modeler/seq/seqman.h"
#include "pictures/anim.h"
#include "tests/modeler/app_fixture.h"
#include "tests/modeler/render/grey_picture.h"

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
    // The desktop's last column beside the main window's caption: the main
    // window, or a window over it, never the bare desktop.
    EXPECT_NE(plat_test_window_at(app.screen->width - 1, app.main_window->y + twin_border(app.main_window, 0) + 4),
              nullptr);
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
// were open before. The drag-and-drop window exists with DRAGDROP_WINDOW 1.
TEST_F(App, LayoutOpensExactlyTheWindowsItRecordsAsOpen)
{
    std::vector<const char*> rows(std::begin(kWindows), std::end(kWindows));
    rows.push_back("Dragdrop-Tools");
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        SetUp();
        const bool dragdrop = !strcmp(row, "Dragdrop-Tools");
        std::vector<const char*> titles(std::begin(kWindows), std::end(kWindows));
        if (dragdrop) {
            titles.push_back(row);
            write_file(home + "qvl3.cfg", read_file(home + "qvl3.cfg") + "DRAGDROP_WINDOW 1\n");
        }
        const std::string file = home + "fenster.cfg";
        step([&] {
            write_file(file, layout_file_text([&](const char* t) {
                           return !strcmp(t, row) || !strcmp(t, "QVL3.0") ||
                                  (!strcmp(t, "Qvl3") && strcmp(row, "Qvl3"));
                       }));
        });
        choose_menu(1, 0, 5, [&] { plat_test_filedlg_answer(file.c_str()); });  // Lesen
        step([&] {
            for (const char* t : titles)
                twin_open_window(screen_window(t));
            twin_focus(app.main_window);
            plat_test_type("x");  // choose a layout and apply it
        });
        step([] { pick_first_layout(); });
        step([&] {
            for (const char* t : titles) {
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

// "Koordinaten" opened from the menu is a tool window, which layouts leave
// alone; closed by its close box (or its menu entry) it is one no more: a
// layout that records it open opens it.
TEST_F(App, LayoutOpensTheCoordinateWindowTheUserClosed)
{
    const std::string file = home + "fenster.cfg";
    const struct {
        const char* how;
        std::function<void()> close;
    } cases[] = {{"close box", [] { step([] { close_by_box("Koordinaten"); }); }},
                 {"menu", [] { choose_menu(2, 0, 1); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        choose_menu(2, 0, 1);  // Kontrolle > Fenster > Koordinaten
        c.close();
        step([&] {
            EXPECT_FALSE(screen_window("Koordinaten")->open);
            write_file(file, layout_file_text([](const char* t) {
                           return !strcmp(t, "Koordinaten") || !strcmp(t, "QVL3.0") || !strcmp(t, "Qvl3");
                       }));
        });
        choose_menu(1, 0, 5, [&] { plat_test_filedlg_answer(file.c_str()); });
        choose_menu(1, 0, 2);
        step([] { pick_first_layout(); });
        step([] {
            EXPECT_TRUE(shown(screen_window("Koordinaten")));
            twin_close_window(screen_window("Koordinaten"));
        });
        end_with_ende();
        EXPECT_EQ(run(), 1);
    }
}

// ---- Windows closed by their close boxes ------------------------------------

void click_button_labelled(TwinWindow* win, const char* label)
{
    for (ListNode* n = win->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !strcmp(g->label, label) && g->type == TGAD_BUTTON) {
            tgad_click_button(g->id);
            return;
        }
    }
    ADD_FAILURE() << "no button " << label;
}

// A click on the tool button of an icon window (the Display-Manager's in
// the main window, the sequence manager's in "Sequenz").
void click_tool(IconWindow* iw, TwinWindow* win, const char* name)
{
    for (ListNode* n = iw ? iw->tools : nullptr; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        if (!strcmp(t->name, name)) {
            plat_test_click(win->x + t->x + 5, win->y + t->y + 5, 0);
            return;
        }
    }
    ADD_FAILURE() << "no tool " << name;
}

// A way the user acts: the steps it takes, and the windows of kWindows it
// is there to open.
struct Path {
    const char* name;
    std::function<void()> steps;
    std::vector<const char*> opens;
};

// The windows the sweep follows, by the record each title had at the start
// (an object window may later take the title of a panel).
std::map<std::string, TwinWindow*> followed;

void follow_windows()
{
    followed.clear();
    for (const char* t : kWindows) {
        followed[t] = screen_window(t);
        ASSERT_TRUE(followed[t]) << t;
    }
}

// Every followed window but the bar closed unless the path opens it; then
// what it opened is closed by its close box again, and so is every window
// it made on the way (a requester, an object window, a picture).
void check_and_tidy(const Path& p)
{
    // A window made anew (the job window and its parts, "KALTO-Param") is
    // followed by its title from then on.
    for (auto& [title, w] : followed)
        if (!list_find(reinterpret_cast<intptr_t>(w), app.screen->windows))
            w = screen_window(title.c_str());
    for (const auto& [title, w] : followed) {
        if (title == "Qvl3")
            continue;
        bool opened =
            std::find_if(p.opens.begin(), p.opens.end(), [&](const char* t) { return title == t; }) != p.opens.end();
        EXPECT_EQ(w && w->open, opened) << p.name << ": " << title << (w ? "" : " (gone)");
    }
    EXPECT_TRUE(app.main_window->open) << p.name;
    EXPECT_TRUE(app.bar_window->open) << p.name;
    for (ListNode* n = twin_open_windows; n; n = n->next) {
        auto* w = reinterpret_cast<TwinWindow*>(n->data);
        if (w != app.main_window && w != app.bar_window && w->data && w->data->hwnd)
            PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
    }
}

// Every window of the modeler, each opened the user's way where there is
// one, then closed by its close box, stays closed through every other menu
// entry, bar button, hotkey and tool until the user opens it again.
TEST_F(App, WindowsClosedByTheirCloseBoxesStayClosed)
{
    const std::string pic = home + "grau.klt", flc = home + "film.flc", scene = home + "szene.q3";
    std::filesystem::copy_file(QVL3_SAMPLE_SCENE, scene);
    step([&] {
        follow_windows();
        grey_picture(pic, 16, 8, 10);
        Animation* a = anim_new(8, 16, ANIM_TYPE_FLC, 256);
        std::vector<uint8_t> pal(768, 128), frame(16 * 8, 3);
        char msg[200] = "";
        ASSERT_TRUE(a && anim_add_colour_map(a, 256, pal.data()));
        for (int i = 0; i < 2; i++)
            ASSERT_TRUE(anim_add_frame(a, frame.data(), i, msg)) << msg;
        ASSERT_TRUE(anim_write_file(a, flc.c_str(), msg, nullptr)) << msg;
        anim_free(a, 0, msg);
    });
    choose_menu(2, 0, 2);  // Kontrolle > Fenster > Sequenz
    choose_menu(2, 0, 1);  // Koordinaten
    choose_menu(2, 0, 0);  // Skala
    choose_menu(5, 0, 0);  // Render > Bild > Renderoptions
    choose_menu(5, 1, 1);  // Render > ANIMATION > Bearbeiten: "Anim-Job" and "#Farb"
    step([] {
        click_button_labelled(ajob_window, "Kalto");
        click_bar_button("Erzeugen");
    });
    step([] {
        for (int i = 0; i < 6; i++)
            click_panel_button(app.create_panel, i);
        click_bar_button("Kontrolle");
    });
    step([] {
        for (int i = 1; i < 3; i++)
            click_panel_button(app.control_panel, i);
    });
    step([] {
        for (const auto& [title, w] : followed)
            if (!w->open)
                twin_open_window(w);  // the rest ("Interpol", "Koerper-Funktionen", the choosers)
    });
    step([] {
        for (const auto& [title, w] : followed) {
            EXPECT_TRUE(w->open) << title;
            if (title != "Qvl3" && w->open)
                PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
        }
    });
    const Path none{"closing", [] {}, {}};
    step([none] { check_and_tidy(none); });

    const Path paths[] = {
        {"Projekt > Lesen > Alles",
         [scene] { choose_menu(0, 0, 0, [scene] { plat_test_filedlg_answer(scene.c_str()); }); },
         {}},
        {"Projekt > Schreiben > Alles",
         [this] { choose_menu(0, 1, 0, [this] { plat_test_filedlg_answer((home + "neu.q3").c_str()); }); },
         {}},
        {"Projekt > Information", [] { choose_menu(0, 3); }, {}},
        {"Projekt > Neu", [] { choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); }); }, {}},
        {"Konfig > Fenster > Neu and Auswaehlen",
         [] {
             choose_menu(1, 0, 0);
             step([] { answer("Zu"); });
             choose_menu(1, 0, 2);
             step([] { pick_first_layout(); });
         },
         {}},
        {"Konfig > Fenster > Schreiben and Lesen",
         [this] {
             const std::string f = home + "fenster.cfg";
             choose_menu(1, 0, 4, [f] { plat_test_filedlg_answer(f.c_str()); });
             choose_menu(1, 0, 5, [f] { plat_test_filedlg_answer(f.c_str()); });
         },
         {}},
        {"Kontrolle > Tools > PKL, Hira, Material",
         [] {
             choose_menu(2, 2, 0);
             choose_menu(2, 2, 1);
             choose_menu(2, 2, 2);
         },
         {}},
        {"Kontrolle > Fenster > Sequenz", [] { choose_menu(2, 0, 2); }, {"Sequenz"}},
        {"Kontrolle > Darstellung > Ansicht", [] { choose_menu(2, 1, 0); }, {"Ansicht"}},
        {"Erzeugen > Dreieck > Neu", [] { choose_menu(3, 0, 0); }, {}},
        {"Erzeugen > Dreieck > Kugel", [] { choose_menu(3, 0, 2); }, {}},
        {"Erzeugen > 3D-Linie > Neu and Kreis",
         [] {
             choose_menu(3, 1, 0);
             choose_menu(3, 1, 1);
         },
         {}},
        {"Erzeugen > Polygon > Neu and Kreis",
         [] {
             choose_menu(3, 2, 0);
             choose_menu(3, 2, 1);
         },
         {}},
        {"Erzeugen > Bezier > flach", [] { choose_menu(3, 3, 0); }, {}},
        {"Erzeugen > Material > Oberfläche", [] { choose_menu(3, 4, 0); }, {}},
        {"Erzeugen > Lichtquelle > Punkt", [] { choose_menu(3, 5, 0); }, {}},
        {"Bild > RGB->CMAP",
         [this, pic] {
             choose_menu(4, 2, -1, [this, pic] {
                 plat_test_filedlg_answer(pic.c_str());
                 plat_test_filedlg_answer((home + "grau.cma").c_str());
                 choices = {0};
             });
         },
         {}},
        {"Bild > Window->CMAP (no window chosen)", [] { choose_menu(4, 3); }, {}},
        {"Render > ANIMATION > Lade Anim-Job (cancelled)",
         [] { choose_menu(5, 1, 2, [] { plat_test_filedlg_cancel(); }); },
         {}},
        {"Render > ANIMATION > Abspielen (not loaded)",
         [flc] {
             choose_menu(5, 1, 3, [flc] {
                 plat_test_filedlg_answer(flc.c_str());
                 plat_test_msgbox_answer(IDNO);
             });
         },
         {}},
        {"Render > Bild > Renderoptions", [] { choose_menu(5, 0, 0); }, {"KALTO-Param"}},
        {"Render > ANIMATION > Neu", [] { choose_menu(5, 1, 0); }, {"Anim-Job", "#Farb"}},
        {"bar: Geometrie twice, Display",
         [] {
             step([] { click_bar_button("Geometrie"); });
             step([] { click_bar_button("Geometrie"); });
             step([] { click_bar_button("Display"); });
         },
         {}},
        {"keys y, w, D, P, H, M",
         [] {
             step([] {
                 twin_focus(app.main_window);
                 plat_test_type("ywDPHM");
             });
         },
         {}},
        {"keys X, x and Ctrl-X",
         [] {
             step([] {
                 twin_focus(app.main_window);
                 plat_test_type("X");
             });
             step([] { answer("Taste"); });
             step([] {
                 twin_focus(app.main_window);
                 plat_test_type("x");
             });
             step([] { pick_first_layout(); });
             step([] {
                 twin_focus(app.main_window);
                 plat_test_type("\x18");
             });
             step([] { pick_first_layout(); });
         },
         {}},
        {"Konfig > Qvl3.cfg > Sichern (no copy of the old file)",
         [] { choose_menu(1, 1, 0, [] { plat_test_msgbox_answer(IDNO); }); },
         {}},
        {"Display-Manager tools Info, Center, Seq",
         [] {
             step([] { click_tool(mgr_windows[MGR_DISPLAY], app.main_window, "Info"); });
             step([] { click_tool(mgr_windows[MGR_DISPLAY], app.main_window, "Center"); });
             step([] { click_tool(mgr_windows[MGR_DISPLAY], app.main_window, "Seq"); });
         },
         {}},
        {"Sequenz tools Snap, Prev, Info",
         [] {
             choose_menu(2, 0, 2);
             step([] { click_tool(seqman.iw, seqman.window, "Snap"); });
             step([] { click_tool(seqman.iw, seqman.window, "Prev"); });
             step([] { click_tool(seqman.iw, seqman.window, "Info"); });
         },
         {"Sequenz"}},
        {"the resolution list made anew", [] { step([] { render_windows_create(); }); }, {}},
        // The job window's colour form closed by its close box while the
        // job window stays: it stays closed whatever brings the job window
        // back or makes it anew.
        {"the resolution list made anew with the job window open",
         [] {
             choose_menu(5, 1, 1);
             step([] { close_by_box("#Farb"); });
             step([] { render_windows_create(); });
         },
         {"Anim-Job"}},
        {"Render > ANIMATION > Neu and Bearbeiten with the job window open",
         [] {
             choose_menu(5, 1, 1);
             step([] { close_by_box("#Farb"); });
             choose_menu(5, 1, 0);
             choose_menu(5, 1, 1);
         },
         {"Anim-Job"}},
        {"an animation's end after its compact window stood in for the job window",
         [] {
             choose_menu(5, 1, 1);
             step([] { close_by_box("#Farb"); });
             step([] {
                 anim_running = 1;
                 click_button_labelled(ajob_window, "Ok");  // the compact window instead
             });
             step([] {
                 EXPECT_TRUE(ajob_progress_window(ajob_window)->open);
                 anim_running = 0;
                 animator_close_progress();
             });
         },
         {"Anim-Job"}},
        {"the compact window closed by its close box while an animation runs",
         [] {
             choose_menu(5, 1, 1);
             step([] { close_by_box("#Farb"); });
             step([] {
                 anim_running = 1;
                 click_button_labelled(ajob_window, "Ok");
             });
             step([] { PostMessageA(ajob_progress_window(ajob_window)->data->hwnd, WM_CLOSE, 0, 0); });
             step([] { anim_running = 0; });
         },
         {"Anim-Job"}},
        // "Sequenz" is off the screen while an animation renders; opened
        // meanwhile and closed by its close box, the animation's end does
        // not bring it back.
        {"an animation's end after \"Sequenz\" was closed while it ran",
         [] {
             choose_menu(2, 0, 2);
             step([] {
                 anim_running = 1;
                 animator_hide_windows();
             });
             choose_menu(2, 0, 2);
             step([] { close_by_box("Sequenz"); });
             step([] {
                 anim_running = 0;
                 animator_show_windows();
             });
         },
         {}},
    };
    for (const Path& p : paths) {
        p.steps();
        step([&p] { check_and_tidy(p); });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
