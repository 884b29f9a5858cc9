// The interactive kalto3 on a headless desktop: the main loop of rnd_main is
// driven step by step from the idle hook, as a user would work the menus,
// the render window and the options window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "platform/testing.h"
#include "platform/testing_controls.h"
#include "tests/common/gadget_places.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/interactive.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/written_scene.h"
#include "tovak/tgad.h"
#include "tovak/treq.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_window.h"

namespace {

namespace fs = std::filesystem;

// The user's actions, one per wait of the message loop.
std::vector<std::function<void()>> steps;
size_t next_step = 0;
int run_step()
{
    if (next_step >= steps.size())
        return 0;
    steps[next_step++]();
    return 1;
}

// A click in the middle of the n-th title of the main window's bar, then of
// the n-th entry of the pull-down (two steps).
void choose_menu(int title, int item)
{
    steps.push_back([title] {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_bar_item(rnd_main_window->data->hwnd, title, &p));
        plat_test_click(p.x, p.y, 0);
    });
    steps.push_back([item] {
        POINT p{};
        ASSERT_TRUE(plat_test_menu_popup_item(0, item, &p));
        plat_test_click(p.x, p.y, 0);
    });
}

// A click in the middle of a gadget.
void click_gadget(int id)
{
    TwinGadget* g = tgad_find(id);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->window->open);
    plat_test_click(g->window->x + g->x + g->w / 2, g->window->y + g->y + g->h / 2, 0);
}

void step(std::function<void()> f) { steps.push_back(std::move(f)); }

// Projekt > Neu: the scene is deleted and another can be loaded.
void choose_new_expect_empty()
{
    choose_menu(0, 0);
    step([] {
        EXPECT_EQ(rnd_scene.prim_count, 0);
        EXPECT_TRUE(tgad_find(rnd_ui.scene_button)->enabled);
    });
}

int notices_with(const std::string& text)
{
    int n = 0;
    for (const PlatMessageBoxRecord& r : plat_test_msgbox_transcript())
        if (r.title == "Meldung" && r.text.find(text) != std::string::npos)
            n++;
    return n;
}

// A click on the close box of a window.
void click_close_box(const TwinWindow* w) { plat_test_click(w->x + w->w - 1 - 10, w->y + 10, 0); }

// Runs the program's window loop over the steps queued (one of them ends
// it) and gives back what it wrote to standard error.
std::string run_program()
{
    char name[] = "main";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(rnd_main(1, argv), 1) << rnd_main_error;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(next_step, steps.size());
    return err;
}

class RndInteractive : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        plat_test_reset();
        plat_test_virtual_time(true);
        twin_program = ProgramDescriptor{};
        twin_program.instance = GetModuleHandleA(nullptr);
        strcpy(twin_program.class_name, "prog");
        setenv("QVL3", dir.c_str(), 1);
        std::ofstream cfg(dir + "qvl3.cfg");
        cfg << "AUFLOESUNG 8 6\nAUFLOESUNG 16 12\nSZENEN_PFAD " << dir << "\n";
        rnd_picture_name.clear();
        steps.clear();
        next_step = 0;
        plat_test_set_idle_hook(run_step);
    }
    void TearDown() override
    {
        plat_test_set_idle_hook(nullptr);
        plat_test_virtual_time(false);
        unsetenv("QVL3");
        fs::remove_all(dir);
    }
    // A box under a camera and a light, written by the scene writer. The
    // object model is stopped again before the window library starts (it
    // starts its own list pool).
    std::string write_scene()
    {
        using namespace written;
        start_object_model();
        ambient(0.2f, 0.2f, 0.2f);
        QVL_OBJEKT* red = surface("Rot", {0.9f, 0.1f, 0.1f}, 1.0f, 0.0f, 0.0f, 1.0f);
        GEO_OBJEKT* box = body("Block");
        Vec3 centre = {0, 0, 0};
        EXPECT_TRUE(prim_build_box(box, &centre, 2.0f, 2.0f, 2.0f));
        bind(box, red, 0, 11);
        GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
        kam_set_opening_angle(cam, 30.0f);
        aim(cam, {3, -8, 4}, {0, 0, 0});
        GEO_OBJEKT* lamp = GEO(named(CLS_LICHT, "Lampe"));
        aim(lamp, {5, -5, 8}, {0, 0, 0});
        std::string path = dir + "block.q3";
        EXPECT_TRUE(write_world(path));
        stop_object_model();
        return path;
    }
};

TEST_F(RndInteractive, MenusWindowsOptionsAndARender)
{
    const std::string scene = write_scene();
    const std::string picture = dir + "bild.rgb";
    const std::string stopped = dir + "halb.rgb";

    // The start-up state, seen at the first wait.
    step([] {
        EXPECT_TRUE(rnd_main_window->open);
        EXPECT_FALSE(rnd_ui.render->open);
        EXPECT_FALSE(rnd_ui.options->open);
        EXPECT_EQ(rnd_settings.output_type, 0);  // the first true-colour type
        EXPECT_EQ(rnd_settings.width, 8);        // the first configured resolution
        EXPECT_EQ(rnd_settings.height, 6);
        EXPECT_EQ(rnd_settings.ray_depth, 0);
        EXPECT_EQ(rnd_settings.shadows_on, 0);  // off, as the "Schatten" toggle shows
        // The status line is a label near the main window's lower left corner.
        ASSERT_GE(rnd_status_label, 0);
        const TwinLabel* label = tdraw_labels[rnd_status_label];
        EXPECT_EQ(label->window, rnd_main_window);
        EXPECT_EQ(label->x, twin_border(rnd_main_window, 2) + 10);
        EXPECT_EQ(label->y, rnd_main_window->h - twin_border(rnd_main_window, 1) - 10);
        // Start-up's last step does not stay in the status line.
        EXPECT_STREQ(label->text, "");
        // The depth slider's thumb stands at the depth in use, 0 (its
        // left end), as the field beside it says.
        const auto* slider = reinterpret_cast<TgadSlider*>(tgad_find(rnd_ui.depth_slider));
        EXPECT_EQ(slider->value_x, 0.0f);
        EXPECT_EQ(slider->position, 0);
        EXPECT_EQ(reinterpret_cast<TgadField*>(tgad_find(rnd_ui.depth_field))->int_value, 0);
    });
    // "Rechnen": "Render" and "Render-Optionen" open the two windows.
    choose_menu(1, 0);
    choose_menu(1, 1);
    step([] {
        ASSERT_TRUE(rnd_ui.render->open);
        ASSERT_TRUE(rnd_ui.options->open);
        EXPECT_STREQ(rnd_ui.render->title, "Render");
        EXPECT_STREQ(rnd_ui.options->title, "Render-Optionen");
        gadget_places::check_window(rnd_ui.render);
        gadget_places::check_window(rnd_ui.options);
        // Options through their controls.
        click_gadget(rnd_ui.resolution_choice);  // second resolution
        click_gadget(rnd_ui.shadow_toggle);
        click_gadget(rnd_ui.type_choice);  // IFF24
        click_gadget(rnd_ui.type_choice);  // RGB
    });
    step([] {
        EXPECT_EQ(rnd_settings.width, 16);
        EXPECT_EQ(rnd_settings.height, 12);
        EXPECT_EQ(rnd_settings.shadows_on, 1);
        EXPECT_EQ(rnd_settings.output_type, IMG_TYPE_RGB);
        tgad_set_slider(rnd_ui.depth_slider, 7.4f, 1);
        EXPECT_EQ(rnd_settings.ray_depth, 7);
        EXPECT_EQ(reinterpret_cast<TgadField*>(tgad_find(rnd_ui.depth_field))->int_value, 7);
        tgad_set_cycle(rnd_ui.antialias_choice, 4);
        EXPECT_EQ(rnd_settings.antialias_level, 3);
        EXPECT_EQ(rnd_settings.sampling_mode, 3);
        EXPECT_FLOAT_EQ(rnd_settings.sample_weight, 0.333333f);
        tgad_set_cycle(rnd_ui.antialias_choice, 0);  // steps round to "aus"
        EXPECT_EQ(rnd_settings.antialias_level, 0);
        EXPECT_EQ(rnd_settings.sampling_mode, 2);
        // A depth typed into the field moves the slider.
        click_gadget(rnd_ui.depth_field);
    });
    step([] { plat_test_type("\b3\r"); });
    step([] {
        EXPECT_EQ(rnd_settings.ray_depth, 3);
        EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(rnd_ui.depth_slider))->value_x, 3.0f);
        // Closing the options window only hides it.
        click_close_box(rnd_ui.options);
    });
    step([&] {
        EXPECT_FALSE(rnd_ui.options->open);
        EXPECT_EQ(tgad_find(rnd_ui.shadow_toggle)->window, rnd_ui.options);
        // "Szene" with the requester's answer loads the scene and is disabled.
        plat_test_filedlg_answer(scene.c_str());
        click_gadget(rnd_ui.scene_button);
    });
    step([&] {
        ASSERT_FALSE(plat_test_filedlg_transcript().empty());
        EXPECT_EQ(plat_test_filedlg_transcript().back().title, "Welche Szene Rendern");
        EXPECT_EQ(plat_test_filedlg_transcript().back().initial_dir, dir);
        EXPECT_EQ(rnd_scene.prim_count, 12);
        EXPECT_EQ(rnd_scene_name, scene);
        EXPECT_FALSE(tgad_find(rnd_ui.scene_button)->enabled);
        // "Bild-Datei" puts the chosen path into the field and the settings.
        plat_test_filedlg_answer(picture.c_str());
        click_gadget(rnd_ui.picture_button);
    });
    step([&] {
        EXPECT_EQ(plat_test_filedlg_transcript().back().title, "Wo Bild speichern");
        EXPECT_EQ(rnd_picture_name, picture);
        char text[300] = "";
        ASSERT_TRUE(tgad_get_string(rnd_ui.picture_field, text, sizeof text));
        EXPECT_EQ(text, picture);
        click_gadget(rnd_ui.start_button);
    });
    step([&] {
        // The picture is there at the chosen size and type; the time went
        // into a notice and the controls are usable again.
        int h = 0, w = 0, t = -1;
        ASSERT_EQ(img_open_read(picture.c_str(), &h, &w, &t), 1) << picture;
        img_close_read();
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 12);
        EXPECT_EQ(t, IMG_TYPE_RGB);
        EXPECT_EQ(notices_with("Rechenzeit: "), 1);
        EXPECT_EQ(std::string(tdraw_labels[rnd_status_label]->text).rfind("Rechenzeit: ", 0), 0u);
        // The main window is wide enough for the whole text.
        int tw = 0, th = 0;
        tdraw_text_size(rnd_main_window, tdraw_labels[rnd_status_label]->text, &tw, &th);
        EXPECT_LE(tdraw_labels[rnd_status_label]->x + tw, rnd_main_window->w - twin_border(rnd_main_window, 3));
        EXPECT_TRUE(tgad_find(rnd_ui.start_button)->enabled);
        EXPECT_TRUE(tgad_find(rnd_ui.depth_slider)->enabled);
        // A second render stopped while it runs: both abort flags are set and
        // the picture is not kept.
        tgad_set_string(rnd_ui.picture_field, stopped.c_str(), 1);
        click_gadget(rnd_ui.start_button);
        click_gadget(rnd_ui.stop_button);
    });
    step([&] {
        EXPECT_EQ(rnd_job_abort, 1);
        EXPECT_EQ(rnd_frame.stop_request, 1);
        EXPECT_FALSE(fs::exists(stopped));
        EXPECT_EQ(notices_with("Rechenzeit: "), 2);
    });
    choose_new_expect_empty();
    // The render window reopens from the menu.
    step([] { twin_close_window(rnd_ui.render); });
    choose_menu(1, 0);
    step([] { EXPECT_TRUE(rnd_ui.render->open); });
    // "Fertig" ends the loop.
    choose_menu(0, 1);

    rnd_settings.shadows_on = 1;  // whatever was set before, the program starts without shadows
    const std::string err = run_program();
    EXPECT_EQ(rnd_ui.render, nullptr);
    EXPECT_EQ(rnd_main_window, nullptr);
    // Headless, the notices went to standard error.
    EXPECT_NE(err.find("Meldung: Rechenzeit: "), std::string::npos) << err;
}

// The user's clicks while a render runs: the frame driver's message pump is
// wrapped, so that each click is made once the one before it has been taken
// (the menu opens on the first, its entry is under the second).
RndPumpHook program_pump = nullptr;
std::vector<POINT> clicks_while_rendering;
int pumps_while_rendering = 0;
void pump_with_clicks()
{
    int n = pumps_while_rendering++;
    if (n % 3 == 0 && n / 3 < static_cast<int>(clicks_while_rendering.size())) {
        const POINT& p = clicks_while_rendering[n / 3];
        plat_test_click(p.x, p.y, 0);
    }
    program_pump();
}

// "Neu" chosen while a render runs (the frame driver pumps the messages, so
// the menu answers) must not delete the scene under the render: the render
// ends with its picture and the scene stays loaded. After the render "Neu"
// deletes it as usual.
TEST_F(RndInteractive, NewDuringARenderLeavesTheSceneToTheRender)
{
    const std::string scene = write_scene();
    const std::string picture = dir + "bild.rgb";
    // Lines enough for the menu to open and choose while they are rendered.
    std::ofstream(dir + "qvl3.cfg") << "AUFLOESUNG 64 200\n";
    POINT title{}, entry{};
    choose_menu(1, 0);
    step([&] {
        plat_test_filedlg_answer(scene.c_str());
        click_gadget(rnd_ui.scene_button);
    });
    step([&] {
        ASSERT_EQ(rnd_scene.prim_count, 12);
        tgad_set_string(rnd_ui.picture_field, picture.c_str(), 1);
        ASSERT_TRUE(plat_test_menu_bar_item(rnd_main_window->data->hwnd, 0, &title));
        plat_test_click(title.x, title.y, 0);
    });
    step([&] {
        // Where "Neu" lies in the open menu; Esc closes it again.
        ASSERT_TRUE(plat_test_menu_popup_item(0, 0, &entry));
        plat_test_key(VK_ESCAPE, 0);
    });
    step([&] {
        // Start, and while it renders: Projekt > Neu.
        program_pump = rnd_hooks.event_hook;
        ASSERT_NE(program_pump, nullptr);
        clicks_while_rendering = {title, entry};
        pumps_while_rendering = 0;
        rnd_hooks.event_hook = pump_with_clicks;
        click_gadget(rnd_ui.start_button);
    });
    step([&] {
        rnd_hooks.event_hook = program_pump;
        EXPECT_GE(pumps_while_rendering, 6) << "both clicks made while rendering";
        EXPECT_EQ(rnd_scene.prim_count, 12);
        EXPECT_TRUE(fs::exists(picture));
        EXPECT_EQ(notices_with("Rechenzeit: "), 1);
    });
    choose_new_expect_empty();
    choose_menu(0, 1);
    run_program();
}

TEST_F(RndInteractive, TheStatusLineHoldsItsLatestText)
{
    step([&] {
        // Line progress comes for every line and need not be drawn each
        // time, but the label holds the latest text at once.
        rnd_status("Rechenzeit:  0 Stunden, 0 Minuten, 1 Sekunden");
        for (const char* text : {"Zeile :    1 .", "Zeile :    1 ..", "fertig"}) {
            rnd_status(text);
            EXPECT_STREQ(tdraw_labels[rnd_status_label]->text, text);
        }
        click_close_box(rnd_main_window);
    });
    run_program();
}

// A run that fails nowhere leaves the entry no text to show, whatever an
// earlier run in the same process left behind.
TEST_F(RndInteractive, AGoodRunEndsWithoutAnEarlierError)
{
    rnd_set_error("%s", "kein Speicher");
    step([] { click_close_box(rnd_main_window); });
    run_program();
    EXPECT_STREQ(rnd_main_error, "");
    EXPECT_STREQ(twin_error_text(), "");
}

TEST_F(RndInteractive, FailuresGoIntoNoticesAndTheCloseBoxEnds)
{
    const std::string missing = dir + "fehlt.q3";
    choose_menu(1, 0);
    step([&] {
        // A scene that is not there: the reader's message in a notice, the
        // button stays usable.
        plat_test_filedlg_answer(missing.c_str());
        click_gadget(rnd_ui.scene_button);
    });
    step([&] {
        EXPECT_EQ(notices_with("Datei nicht da"), 1);
        EXPECT_TRUE(tgad_find(rnd_ui.scene_button)->enabled);
        // A cancelled requester changes nothing.
        plat_test_filedlg_cancel();
        click_gadget(rnd_ui.picture_button);
    });
    step([&] {
        EXPECT_EQ(rnd_picture_name, "");
        // "Start" with a picture file that cannot be written: the job's
        // message in a notice, then the time, and the controls are usable
        // again.
        tgad_set_string(rnd_ui.picture_field, (dir + "fehlt/bild.rgb").c_str(), 1);
        click_gadget(rnd_ui.start_button);
    });
    step([] {
        const auto& notices = plat_test_msgbox_transcript();
        ASSERT_GE(notices.size(), 3u);
        EXPECT_NE(notices[notices.size() - 2].text, "ok");
        EXPECT_FALSE(notices[notices.size() - 2].text.empty());
        EXPECT_EQ(notices.back().text.rfind("Rechenzeit: ", 0), 0u);
        EXPECT_TRUE(tgad_find(rnd_ui.start_button)->enabled);
        // The renderer's own error report is a notice too.
        rnd_set_error("%s", "kein Speicher");
        rnd_report_error();
        EXPECT_EQ(notices_with("kein Speicher"), 1);
        // The close box of the main window ends the loop.
        click_close_box(rnd_main_window);
    });
    run_program();
}

}  // namespace
