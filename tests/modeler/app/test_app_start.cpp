// Start-up of the modeler in-process: the default scene, the windows and the
// information text; every start failure with its text; the warnings; the
// bar's rows.
#include <csignal>

#include "tests/modeler/app_fixture.h"
#include "modeler/views/dm.h"
#include "platform/presenter.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/textur_mat.h"
#include "tovak/tdraw.h"
#include "tovak/twin_init.h"
#include "tovak/twin_screen.h"

namespace {

using namespace shell_test;

TEST_F(App, StartsWithTheDefaultSceneAndEnds)
{
    step([] {
        // The views start in navigation mode: the status line says so.
        EXPECT_STREQ(dm.status, "Display-Manager");
        QVL_OBJEKT* cam = obj_find_exact("Kamera");
        QVL_OBJEKT* amb = obj_find_exact("Ambientes Licht");
        ASSERT_TRUE(cam);
        ASSERT_TRUE(amb);
        EXPECT_EQ(obj_get_type(cam), 10);
        EXPECT_EQ(obj_get_type(amb), 4);
        EXPECT_EQ(app.camera, cam);
        // The windows: the bar at the top, the main window directly below.
        ASSERT_TRUE(app.main_window && app.bar_window);
        EXPECT_STREQ(app.main_window->title, "QVL3.0");
        EXPECT_STREQ(app.bar_window->title, "Qvl3");
        EXPECT_TRUE(app.main_window->open);
        EXPECT_TRUE(app.bar_window->open);
        EXPECT_EQ(app.main_window->y, app.bar_window->y + app.bar_window->h);
        EXPECT_EQ(app.main_window->h, app.screen->height - app.bar_window->h);
        // 1024 x 768: the larger of 1024 x 8 / 640 and 768 x 8 / 400.
        EXPECT_EQ(app.font_size, 15);
        EXPECT_EQ(app.screen->width, 1024);
        // The interface colours on the free palette entries, and the grey
        // ramp of the picture display behind them.
        int r, g, b;
        const AppColours& c = app.colours;
        EXPECT_EQ(c.preview, app.screen->first_free + (c.grey >= app.screen->first_free ? 1 : 0));
        EXPECT_EQ(c.red, c.preview + 1);
        twin_get_palette_entry(app.main_window, c.brown, &r, &g, &b);
        EXPECT_EQ(r * 1000000 + g * 1000 + b, 164083036);
        app_set_grey_ramp(app.main_window);
        EXPECT_EQ(app.ramp_first, c.brown + 1 + 4);
        EXPECT_EQ(app.ramp_size, app.screen->usable_colours - app.ramp_first);
        twin_get_palette_entry(app.main_window, app.ramp_first + 2, &r, &g, &b);
        EXPECT_EQ(r, 2 * (256 / app.ramp_size));
        twin_set_palette_entry(app.main_window, c.red, 1, 2, 3);
        app_set_ui_colours(app.main_window);
        twin_get_palette_entry(app.main_window, c.red, &r, &g, &b);
        EXPECT_EQ(r * 1000000 + g * 1000 + b, 200000000);
        // Nothing to warn about.
        EXPECT_EQ(transcript_text(), "");
        // The information text of the start, byte for byte.
        ASSERT_EQ(info_texts.size(), 1u);
        EXPECT_EQ(info_texts[0],
                  "HELP\n2\nEndlich! INFOTEXT\nWeitere-Infos STARTHELP\n&Endlich! \n"
                  "Quarvel V3.02\n\n"
                  "Betriebssystem     : Windows NT\n"
                  "Maschine           : PC\n"
                  "Prozessor          : INTEL PENTIUM\n"
                  "Mathe-Version      : Intel 80387\n"
                  "\nAnzahl Objekte      : 2\n"
                  "Anzahl Punkte       : 0\n"
                  "\n\n&Weitere-Infos \n");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes_with("Wirklich fertig"), 1);
    // Nothing is left: no window, object, list or texture path.
    EXPECT_EQ(ObjectWorld, nullptr);
    EXPECT_EQ(geo_object_list, nullptr);
    EXPECT_EQ(MaterialList, nullptr);
    EXPECT_EQ(txm_texture_paths, nullptr);
    EXPECT_EQ(twin_all_windows, nullptr);
    EXPECT_EQ(app.main_window, nullptr);
    EXPECT_EQ(app.screen, nullptr);
    EXPECT_EQ(mat_ambient_light, nullptr);
}

// Each failure of the start ends app_main with 0 and its text for the entry.
TEST_F(App, StartFailuresGiveTheirText)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& home)> spoil;
        std::function<std::string(const std::string& home)> text;
    } cases[] = {
        // A sound home without the renderer beside the modeler names the
        // renderer, not the variable.
        {"no kalto3", [](const std::string& h) { std::filesystem::remove(h + "kalto3"); },
         [](const std::string& h) { return "Renderer nicht zu finden: " + h + "kalto3"; }},
        // Only a file of that name in the home: the renderer that would be
        // started is the one beside the modeler, and there is none.
        {"kalto3 only in the home",
         [](const std::string& h) {
             std::filesystem::create_directories(h + "prog");
             plat_test_set_program_dir((h + "prog").c_str());
         },
         [](const std::string& h) { return "Renderer nicht zu finden: " + h + "prog/kalto3"; }},
        {"home is no folder", [](const std::string& h) { setenv("QVL3", (h + "kalto3").c_str(), 1); },
         [](const std::string& h) {
             return "Die Umgebungsvariable qvl3 ist nicht richtig gesetzt : " + h + "kalto3/";
         }},
        {"no help index", [](const std::string& h) { std::filesystem::remove(h + "hilfe/help_ind.txt"); },
         [](const std::string& h) {
             return "Ordner für hilfe-system \"" + h + "hilfe/\" nicht richtig oder Datei " + h +
                    "hilfe/help_ind.txt fehlt";
         }},
        {"no qvl3.cfg", [](const std::string& h) { std::filesystem::remove(h + "qvl3.cfg"); },
         [](const std::string& h) { return "Konfigurationsdatei nicht zu finden: " + h + "qvl3.cfg"; }},
        {"4 bits per pixel", [](const std::string&) { plat_test_set_display_depth(4); },
         [](const std::string&) { return std::string("Benoetige Bildschirm mit mindestens 256 Farben"); }},
        // A home too long for its 199 characters is refused, not cut.
        {"home too long", [](const std::string& h) { setenv("QVL3", (h + std::string(200, 'x')).c_str(), 1); },
         [](const std::string& h) {
             return "Die Umgebungsvariable qvl3 ist nicht richtig gesetzt : " + h + std::string(200, 'x');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.spoil(home);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(std::string(twin_error_text()), c.text(home).substr(0, 199));
        EXPECT_EQ(twin_all_windows, nullptr);
        EXPECT_EQ(ObjectWorld, nullptr);
    }
}

// The renderer the start checks for is the one that would be started: the
// kalto3 beside the modeler, also when the home holds none.
TEST_F(App, StartsWithTheRendererBesideTheModeler)
{
    std::filesystem::remove(home + "kalto3");
    std::filesystem::create_directories(home + "prog");
    write_file(home + "prog/kalto3", "#!/bin/sh\n");
    plat_set_executable((home + "prog/kalto3").c_str());
    plat_test_set_program_dir((home + "prog").c_str());
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Warnings start the program: an unusable TEMP_DIR, and QVL3 unset with the
// home as the current directory. The home without its separator gets one.
TEST_F(App, WarningsAndTheHomeSeparator)
{
    std::string cfg_text = config_template(home + "fehlt/");
    write_file(home + "qvl3.cfg", cfg_text);
    std::string bare = home.substr(0, home.size() - 1);
    setenv("QVL3", bare.c_str(), 1);
    step([&] {
        EXPECT_EQ(std::string(app.home), bare + "/");
        EXPECT_EQ(boxes_with("In der Konfig-Datei ist ein falsches \"TEMP_DIR\" eingestellt."), 1);
        EXPECT_EQ(app.temp_usable, 0);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);

    SetUp();
    unsetenv("QVL3");
    std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(home);
    step([&] {
        EXPECT_EQ(app.home_from_cwd, 1);
        EXPECT_EQ(app.temp_usable, 1);
        EXPECT_EQ(boxes_with("Umgebungsvariable QVL3 ist nicht gesetzt."), 1);
        EXPECT_EQ(boxes_with("Ich benutze erstmal das aktuelle Verzeichnis : " + std::string(app.home)), 1);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    // Elsewhere (no renderer beside the modeler there either) the current
    // directory is no home.
    SetUp();
    unsetenv("QVL3");
    std::filesystem::current_path(old);
    plat_test_set_program_dir(old.c_str());
    EXPECT_EQ(run(), 0);
    EXPECT_NE(std::string(twin_error_text()).find("Das aktuelle Verzeichnis "), std::string::npos);
    EXPECT_NE(std::string(twin_error_text()).find(" ist nicht das Quarvel-Verzeichnis"), std::string::npos);
    // A folder holding nothing of a home, with the renderer beside the
    // modeler as installed: the same text, not the first file it lacks.
    SetUp();
    unsetenv("QVL3");
    const std::string elsewhere = home + "anderswo/";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::current_path(elsewhere);
    EXPECT_EQ(run(), 0);
    std::filesystem::current_path(old);
    EXPECT_EQ(std::string(twin_error_text()),
              "Das aktuelle Verzeichnis " + elsewhere + " ist nicht das Quarvel-Verzeichnis");
}

// SIGTERM with windows open ends the program at once, as "Ende" answered yes
// would, whichever window is on top: none of them takes it for its close
// box. In a child process: the signal stays noted for good.
TEST_F(App, SigtermEndsTheProgramWithWindowsOpen)
{
    EXPECT_EXIT(
        {
            plat_install_close_signals();
            choose_menu(2, 0, 1);  // Kontrolle > Fenster > Koordinaten
            choose_menu(5, 1, 1);  // Render > ANIMATION > Neu: "Anim-Job"
            choose_menu(2, 0, 2);  // Kontrolle > Fenster > Sequenz
            static int open_when_signalled = 0;
            step([] {
                for (ListNode* n = twin_open_windows; n; n = n->next) {
                    std::string title = reinterpret_cast<TwinWindow*>(n->data)->title;
                    open_when_signalled += title == "Koordinaten" || title == "Anim-Job" || title == "Sequenz";
                }
                raise(SIGTERM);
            });
            // Without an end the harness aborts once its steps are used.
            int r = run();
            exit(r == 1 && open_when_signalled == 3 && next_step == steps.size() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Buttons of the bar: their widths and rows on wide and narrow desktops.
TEST_F(App, BarRows)
{
    struct Case {
        int width;
        int rows;
        bool one_row_width;  // (usable - 30) / 5
    } cases[] = {{1024, 1, true}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetUp();
        int width = c.width;
        if (width == 0) {
            // A desktop on which two buttons fit: measure the labels first.
            twin_init(&twin_program);
            int w = 0, h = 0, widest = 0;
            tdraw_set_font("", 15);
            for (const char* l : {"Kontrolle", "Erzeugen", "Geometrie", "Display", "Render"}) {
                tdraw_text_size_screen(l, &w, &h);
                widest = std::max(widest, w);
            }
            twin_exit();
            int border = 2 * 4;  // generous: two buttons and their gaps fit, three do not
            width = 2 * (widest * 4 / 3 + 5) + border + 10;
        }
        plat_test_set_desktop_size(width, 768);
        step([c] {
            TwinWindow* bar = app.bar_window;
            std::vector<int> ys, ws;
            for (ListNode* n = bar->data->gadgets; n; n = n->next) {
                auto* g = reinterpret_cast<TwinGadget*>(n->data);
                if (std::find(ys.begin(), ys.end(), g->y) == ys.end())
                    ys.push_back(g->y);
                ws.push_back(g->w);
            }
            ASSERT_EQ(ws.size(), 5u);
            EXPECT_EQ(static_cast<int>(ys.size()), c.rows);
            int usable = app.screen->width - twin_border(bar, 2) - twin_border(bar, 3);
            if (c.one_row_width) {
                EXPECT_EQ(ws[0], (usable - 30) / 5);
            }
            EXPECT_EQ(app.main_window->y, bar->y + bar->h);
            // A screen narrower than one button still gets one per row.
            int width = app.screen->width;
            app.screen->width = 40;
            ASSERT_EQ(app_create_bar(), 1);
            std::vector<int> rows;
            for (ListNode* n = app.bar_window->data->gadgets; n; n = n->next) {
                auto* g = reinterpret_cast<TwinGadget*>(n->data);
                if (std::find(rows.begin(), rows.end(), g->y) == rows.end())
                    rows.push_back(g->y);
            }
            EXPECT_EQ(rows.size(), 5u);
            twin_dispose_window(app.bar_window);
            app.bar_window = bar;
            app.screen->width = width;
        });
        end_with_ende();
        EXPECT_EQ(run(), 1);
    }
}

}  // namespace
