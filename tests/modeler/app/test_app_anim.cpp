// An animation job rendered from the modeler by the built kalto3: the sample
// scene with a body moved by a sequence, the job set up in "Anim-Job" (Neu,
// five frames, FLC, the file names, Sichern) and started; the animation file
// holds the five frames. A job stopped after a frame is resumed in a new run
// through "Lade Anim-Job" and gives the same file byte for byte.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/render/animator.h"
#include "modeler/render/rlink.h"
#include "animation/sequence.h"
#include "tests/modeler/app_fixture.h"
#include "platform/path_map.h"
#include "tovak/twin_loop.h"
#include "objects/geo/geo_objekt.h"
#include "pictures/anim.h"
#include "modeler/render/ajob_win.h"
#include "modeler/render/render_ops.h"
#include "modeler/seq/seqman.h"
#include "objects/geo/pkl.h"
#include "pictures/show/img_show.h"

namespace shell_test {
namespace {

TwinGadget* gadget(TwinWindow* win, const char* label, int32_t type = 0)
{
    for (ListNode* n = win ? win->data->gadgets : nullptr; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !strcmp(g->label, label) && (!type || g->type == type))
            return g;
    }
    ADD_FAILURE() << "no gadget " << label;
    return nullptr;
}
int id_of(TwinWindow* win, const char* label, int32_t type = 0)
{
    TwinGadget* g = gadget(win, label, type);
    return g ? g->id : 0;
}

// Repeats a step (with a real pause) until the condition holds.
void wait_for(std::function<bool()> done, const char* what)
{
    auto tries = std::make_shared<int>(0);
    step([done, tries, what] {
        if (done())
            return;
        if (++*tries > 600) {
            ADD_FAILURE() << "waited in vain for " << what;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        next_step--;  // the same step again at the next wait
    });
}

int flc_frames(const std::string& name)
{
    int w = 0, h = 0, colours = 0, frames = 0, type = 0;
    char msg[200] = "";
    return anim_probe_file(name.c_str(), &w, &h, &colours, &frames, &type, msg) ? frames : -1;
}

std::vector<int> frames_seen;

// A watch on the running animation, called at every tick of the animator's
// own timer before the animator's tick. The steps cannot look meanwhile:
// under virtual time the program never waits idle while its frame timer
// runs. A timer of the test's own would not do: the main loop drops thread
// timer messages once the program's timer has ended, so a watch that missed
// the end (a frame that fails) would be due for ever and the program would
// never wait idle again. The watch ends with the animator's timer, or
// earlier by itself (stop_watch) once it has seen what it waits for.
void (*watch_fn)() = nullptr;
TwinTimerCallback watched_tick = nullptr;
int watch_tick()
{
    TwinTimerCallback tick = watched_tick;
    if (watch_fn)
        watch_fn();
    // The watch may have stopped the animator's timer itself.
    return twin_timer.id && tick ? tick() : 0;
}
void start_watch(void (*fn)())
{
    ASSERT_TRUE(twin_timer.id && twin_timer.callback) << "no animator timer to watch";
    watch_fn = fn;
    watched_tick = twin_timer.callback;
    twin_timer.callback = watch_tick;
}
void stop_watch()
{
    if (twin_timer.callback == watch_tick)
        twin_timer.callback = watched_tick;
    watch_fn = nullptr;
}

class AppAnim : public App {
protected:
    // A fresh start of the modeler in the same home.
    void new_run()
    {
        steps.clear();
        next_step = 0;
        plat_test_reset();
        plat_test_virtual_time(true);
        plat_set_program_dir(home.c_str());
        anim_running = 0;
        cfg_reset_kept();
        plat_test_set_idle_hook(run_step);
    }
    std::string scene, job_file, anim_file, saved_program_dir;
    void TearDown() override
    {
        plat_set_program_dir(saved_program_dir.c_str());
        App::TearDown();
    }
    void SetUp() override
    {
        App::SetUp();
        steps.reserve(2000);  // steps that repeat themselves stay where they are
        // A short TEMP_DIR, one small resolution, and the real renderer.
        std::istringstream lines(read_file(home + "qvl3.cfg"));
        std::string cfg;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("AUFLOESUNG", 0) != 0)
                cfg += line + "\n";
        write_file(home + "qvl3.cfg", cfg + "AUFLOESUNG 64 48\n");
        std::filesystem::remove(home + "kalto3");
        std::filesystem::create_symlink(std::string(QVL3_RENDERER_DIR) + "kalto3", home + "kalto3");
        std::filesystem::copy_file(QVL3_SAMPLE_SCENE, home + "szenen/beispiel.q3");
        saved_program_dir = plat_program_dir();
        plat_set_program_dir(home.c_str());  // kalto3 is started from beside the modeler
        scene = home + "film.q3";
        job_file = home + "film.job";
        anim_file = home + "film.flc";
    }
    // Projekt > Lesen > Alles of the sample scene; its first body moves from
    // x - 2 to x + 2 over the time 0 to 1.
    void read_scene_with_sequence()
    {
        const std::string sample = home + "szenen/beispiel.q3";
        choose_menu(0, 0, 0, [sample] { plat_test_filedlg_answer(sample.c_str()); });
        step([] {
            QVL_OBJEKT* body = first_body(ObjectWorld);
            ASSERT_TRUE(body) << transcript_text();
            char msg[APP_MSG] = "";
            ASSERT_EQ(seq_new_for_object(body, msg), 1) << msg;
            SequenceRecord* s = seq_find_for_object(body);
            ASSERT_TRUE(s);
            std::vector<float> v(static_cast<size_t>(s->track_count));
            obj_prop_write(body, s->track_count, 0, v.data());
            float x = v[0];
            v[0] = x - 2.0f;
            trkset_insert_keys(s->tracks, 0.0f, v.data());
            v[0] = x + 2.0f;
            trkset_insert_keys(s->tracks, 1.0f, v.data());
        });
    }
    // ANIMATION > Neu, the names, 0 to 1 in five frames, FLC; Neu, Sichern
    // with the scene; then Start.
    // With a watch, the watch looks at the animation while it runs.
    void set_up_job_and_start(void (*watch)() = nullptr)
    {
        step([this, watch] {
            set_up_job();
            tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
            EXPECT_EQ(anim_running, 1) << transcript_text();
            // The main window is off the screen while the frames render.
            EXPECT_FALSE(app.main_window->open);
            if (watch)
                start_watch(watch);
        });
    }
    void set_up_job()
    {
        anim_job_command(0);
        ASSERT_TRUE(ajob_window && ajob_window->open);
        AnimJob* j = ajob_current;
        EXPECT_EQ(j->render.width, 64);
        EXPECT_EQ(j->render.height, 48);
        snprintf(j->job_name, sizeof j->job_name, "%s", job_file.c_str());
        snprintf(j->scene_name, sizeof j->scene_name, "%s", scene.c_str());
        snprintf(j->anim_name, sizeof j->anim_name, "%s", anim_file.c_str());
        ajob_refresh_fields(ajob_window);
        tgad_set_float(id_of(ajob_window, "Start", TGAD_FLOAT), 0.0f, 1);
        tgad_set_float(id_of(ajob_window, "End", TGAD_FLOAT), 1.0f, 1);
        tgad_set_int(id_of(ajob_window, "#Bilder"), 5, 1);
        AnimType types[10];
        int n = anim_list_types(types, 10);
        for (int i = 0; i < n; i++)
            if (types[i] == ANIM_TYPE_FLC)
                tgad_set_cycle_quiet(id_of(ajob_window, "Anim-Typ"), i, 1);
        EXPECT_EQ(j->anim_type, ANIM_TYPE_FLC);
        EXPECT_EQ(j->settings[3], 4);
        if (std::filesystem::exists(anim_file))
            plat_test_msgbox_answer(IDYES);
        tgad_click_button(id_of(ajob_window, "Neu"));
        plat_test_msgbox_answer(IDYES);
        tgad_click_button(id_of(ajob_window, "Sichern"));
        ASSERT_TRUE(std::filesystem::exists(job_file)) << transcript_text();
        ASSERT_TRUE(std::filesystem::exists(scene)) << transcript_text();
    }
};

// The steps of the animator as the job window names them while it works,
// each once in a row (a label erased and drawn again repeats its text).
std::vector<std::string> statuses_drawn()
{
    static const char* const steps_named[] = {"Starte Kalto",
                                              "Animator:Schreibe Zwischen-Szene",
                                              "Speichere Halbbild1",
                                              "Speichere Halbbild2",
                                              "Kombiniere Halbbilder",
                                              "Sichere RGB-Bild nach ",
                                              "Show:Berechne Colormap-Bild",
                                              "Sichere Colormap-Bild nach ",
                                              "Packer: Animation eroeffnen",
                                              "Packer:Bild an Animation anhaengen"};
    std::vector<std::string> out;
    for (const PlatDrawCall& c : plat_test_drawing()) {
        if (c.kind != PLAT_DRAW_TEXT)
            continue;
        for (const char* named : steps_named)
            if (c.text.rfind(named, 0) == 0 && (out.empty() || out.back() != c.text))
                out.push_back(c.text);
    }
    return out;
}

// Two frames, the pictures kept on the way: the job window names every step
// of each frame as the animator takes it; in half-frame mode also the
// fields' steps.
TEST_F(AppAnim, JobWindowNamesEachStepOfTheFrames)
{
    for (int half : {0, 1}) {
        SCOPED_TRACE(half ? "half frames" : "whole frames");
        if (half)
            new_run();
        read_scene_with_sequence();
        step([this, half] {
            set_up_job();
            AnimJob* j = ajob_current;
            tgad_set_int(id_of(ajob_window, "#Bilder"), 2, 1);
            j->keep_rgb = 1;
            j->keep_cmap = 1;
            snprintf(j->rgb_pattern, sizeof j->rgb_pattern, "%sr?.klt", home.c_str());
            snprintf(j->cmap_pattern, sizeof j->cmap_pattern, "%sc?.cma", home.c_str());
            j->state[3] = half;
            plat_test_record_drawing(true);
            tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
            EXPECT_EQ(anim_running, 1) << transcript_text();
        });
        wait_for([] { return anim_running == 0; }, "the animation");
        step([this, half] {
            const std::vector<std::string> drawn = statuses_drawn();
            plat_test_record_drawing(false);
            EXPECT_EQ(boxes_with("Animation fertig"), 1) << transcript_text();
            std::vector<std::string> want = {"Starte Kalto"};
            for (int f = 0; f < 2; f++) {
                want.push_back("Animator:Schreibe Zwischen-Szene");
                if (half) {
                    want.insert(want.end(), {"Speichere Halbbild1", "Animator:Schreibe Zwischen-Szene",
                                             "Speichere Halbbild2", "Kombiniere Halbbilder"});
                }
                want.push_back("Sichere RGB-Bild nach " + home + "r00" + std::to_string(f) + ".klt ");
                want.push_back("Show:Berechne Colormap-Bild");
                want.push_back("Sichere Colormap-Bild nach " + home + "c00" + std::to_string(f) + ".cma ");
                want.push_back(f == 0 ? "Packer: Animation eroeffnen" : "Packer:Bild an Animation anhaengen");
            }
            EXPECT_EQ(drawn, want);
        });
        end_with_ende();
        EXPECT_EQ(run(), 1);
    }
}

// Render > Bild > Renderszene through the real renderer: the picture is shown
// in the picture viewer when it is done, in the palette entries the modeler
// leaves free, without a notice.
TEST_F(AppAnim, RenderedPictureIsShownWhenDone)
{
    const std::string sample = home + "szenen/beispiel.q3";
    choose_menu(0, 0, 0, [sample] { plat_test_filedlg_answer(sample.c_str()); });
    choose_menu(5, 0, 1);
    wait_for([] { return rlink_render_running == 0; }, "the picture");
    step([sample] {
        // The scene handed to the renderer holds all the file read: the same
        // chunks, so the same length (the sky's material included).
        const std::string handed = std::string(rlink_temp_dir) + "tmp.q3";
        ASSERT_TRUE(std::filesystem::exists(handed));
        EXPECT_EQ(std::filesystem::file_size(handed), std::filesystem::file_size(sample));
        EXPECT_NE(read_file(handed).find("Himmel"), std::string::npos);
        // The camera as it was read: reading fits the views, not the camera.
        const std::string got = read_file(handed), want = read_file(sample);
        const size_t at_got = got.find("RKA2"), at_want = want.find("RKA2");
        ASSERT_NE(at_got, std::string::npos);
        ASSERT_NE(at_want, std::string::npos);
        EXPECT_EQ(got.substr(at_got, 208), want.substr(at_want, 208));
        EXPECT_EQ(boxes_with("Keine freien Farben"), 0) << transcript_text();
        EXPECT_EQ(transcript_text(), "");
        TwinWindow* w = img_show_window();
        ASSERT_TRUE(w && w->open);
        EXPECT_STREQ(w->title, "show");
        // Closed again: it lies over the bar.
        PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
    });
    step([] { EXPECT_FALSE(img_show_window()); });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

TEST_F(AppAnim, JobRenderedThroughKaltoAndResumedAfterAStop)
{
    read_scene_with_sequence();
    set_up_job_and_start();
    wait_for([] { return anim_running == 0; }, "the animation");
    std::vector<char> whole;
    step([&] {
        EXPECT_EQ(boxes_with("Animation fertig"), 1) << transcript_text();
        EXPECT_TRUE(app.main_window->open);
        EXPECT_EQ(flc_frames(anim_file), 5);
        std::string bytes = read_file(anim_file);
        whole.assign(bytes.begin(), bytes.end());
        if (system("command -v ffprobe >/dev/null 2>&1") == 0) {
            std::string cmd =
                "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                "-of csv=p=0 " +
                anim_file;
            FILE* p = popen(cmd.c_str(), "r");
            char line[64] = "";
            ASSERT_TRUE(p);
            ASSERT_TRUE(fgets(line, sizeof line, p));
            pclose(p);
            EXPECT_EQ(atoi(line), 6);  // five frames and the ring frame
        }
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    ASSERT_FALSE(whole.empty());

    // Again, stopped once frame 2 is out (the user's stop: no more frames,
    // the renderer ended when its frame is done, the modeler closed).
    new_run();
    read_scene_with_sequence();
    set_up_job_and_start([] {
        if (anim_running && animator_job->current_frame >= 3) {
            anim_running = 0;
            ttimer_stop();
        }
        if (!anim_running)
            stop_watch();
    });
    wait_for([this] { return anim_running == 0 && std::filesystem::exists(home + "tmp/bergeb.sem"); },
             "the renderer's answer");
    step([] {
        char answer[RLINK_MSG_LEN] = "";
        EXPECT_EQ(rlink_command("KALTO_FERTIG", answer, 10), 1);
        animator_show_windows();
    });
    end_with_ende();
    run();
    EXPECT_LT(flc_frames(anim_file), 5);

    // A new modeler: Lade Anim-Job and Start render frames 3 and 4 only.
    new_run();
    step([this] {
        frames_seen.clear();
        plat_test_filedlg_answer(job_file.c_str());
        anim_job_command(2);
        ASSERT_TRUE(ajob_window && ajob_window->open) << transcript_text();
        EXPECT_EQ(ajob_current->current_frame, 3);
        EXPECT_TRUE(seq_list());  // the job's scene came with its sequence
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        EXPECT_EQ(anim_running, 1) << transcript_text();
        // The frames the animator works on, each seen while it renders.
        // It ends at the last frame: a timer left running when the animation
        // ends would keep the program from ever waiting idle.
        start_watch([] {
            if (anim_running && (frames_seen.empty() || frames_seen.back() != animator_job->current_frame))
                frames_seen.push_back(animator_job->current_frame);
            if (!anim_running || animator_job->current_frame >= animator_job->settings[3])
                stop_watch();
        });
    });
    wait_for([] { return anim_running == 0; }, "the resumed animation");
    step([&] {
        EXPECT_EQ(boxes_with("Animation fertig"), 1) << transcript_text();
        EXPECT_EQ(frames_seen, (std::vector<int>{3, 4}));
        std::string bytes = read_file(anim_file);
        EXPECT_TRUE(std::vector<char>(bytes.begin(), bytes.end()) == whole);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// "Start" pressed while "Prev" plays: the preview ends and the animation
// renders all its frames; when it is done, the plot-body list holds what it
// held before the start, in its order, and the views show it.
TEST_F(AppAnim, StartDuringAPreviewRendersEveryFrameAndGivesThePlotListBack)
{
    read_scene_with_sequence();
    static std::vector<intptr_t> shown;
    step([this] {
        shown.clear();
        for (ListNode* n = pkl_get_objects(app.main_pkl); n; n = n->next)
            shown.push_back(n->data);
        ASSERT_GT(shown.size(), 1u);
        seq_toggle_window();
        for (ListNode* n = seq_list(); n; n = n->next)
            seq_show_for_object(reinterpret_cast<SequenceRecord*>(n->data)->object, 1);
        set_up_job();
    });
    step([] {
        // The user's click on "Start" waits in the queue while the preview
        // plays, which takes it in.
        TwinGadget* go = gadget(ajob_window, "Start", TGAD_BUTTON);
        ASSERT_TRUE(go);
        twin_to_front(ajob_window);
        const POINT p{ajob_window->x + go->x + go->w / 2, ajob_window->y + go->y + go->h / 2};
        ASSERT_EQ(plat_test_window_at(p.x, p.y), ajob_window->data->hwnd);
        plat_test_click(p.x, p.y, 0);
        for (ListNode* n = seqman.iw->tools; n; n = n->next)
            if (!strcmp(reinterpret_cast<IconToolButton*>(n->data)->name, "Prev"))
                reinterpret_cast<IconToolButton*>(n->data)->click();
        EXPECT_EQ(anim_running, 1) << transcript_text();
        EXPECT_FALSE(app.main_window->open);
        EXPECT_TRUE(pkl_get_objects(app.main_pkl) == nullptr);
    });
    wait_for([] { return anim_running == 0; }, "the animation");
    step([this] {
        EXPECT_EQ(boxes_with("Animation fertig"), 1) << transcript_text();
        EXPECT_EQ(flc_frames(anim_file), 5);
        EXPECT_TRUE(app.main_window->open);
        std::vector<intptr_t> now;
        for (ListNode* n = pkl_get_objects(app.main_pkl); n; n = n->next)
            now.push_back(n->data);
        EXPECT_EQ(now, shown);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
