// The animator without a renderer: frame names, the frame script, the
// frame time, the job file written and loaded, fields interleaved, and
// colour-mapped frames packed into a new or a growing animation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/state/app_state.h"
#include "tests/modeler/render/grey_picture.h"
#include "modeler/render/animator.h"
#include "modeler/state/busy.h"
#include "modeler/render/rlink.h"
#include "animation/sequence.h"
#include "base/bfile.h"
#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/anim_packer.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "platform/path_map.h"
#include "platform/testing.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

namespace {

// Gives each test a scratch folder, a fresh job of 160 x 128 and the renderer link's temporary
// folder pointed at that scratch folder. The early tests call single animator steps and compare
// the returned text, times or files. The last two run the whole path: animator_start launches a
// shell script in the renderer's place, which takes each script from the folder, logs it to
// scripts.txt and answers through files. Settings such as rlink_temp_dir, rpar_display_correction
// and app are globals, so what SetUp does not set again has to be put back by the test that
// changed it.
class AnimatorTest : public ::testing::Test {
protected:
    std::string dir = "/tmp/qvl3_animator_" + std::to_string(getpid()) + "/";
    AnimJob* job = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        list_pool_init();
        snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", dir.c_str());
        job = ajob_create();
        ASSERT_TRUE(job);
        job->render.width = 160;
        job->render.height = 128;
        job->render.picture_type = IMG_TYPE_KALTO;
        // Set again for each test because the script test raises it to 2, which would halve the
        // ratio derived from the picture size.
        rpar_display_correction = 1.0f;
    }
    void TearDown() override
    {
        ajob_free(job);
        rlink_temp_dir[0] = '\0';
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    // Builds the script for time t and splits it at the newlines, so a test can compare by line
    // index. The scene and picture names are plain text here; no such files are needed.
    std::vector<std::string> script_lines(float t, int first_field)
    {
        char out[4096];
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a vector.
        EXPECT_GT(animator_frame_script(job, t, first_field, "S.q3", "P.rgb", out, sizeof out), 0u);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // A colour-mapped picture of w x h whose pixels are (x + y + shift) % 4.
    void cmap_picture(const std::string& name, int w, int h, int shift)
    {
        ASSERT_EQ(img_cmap_open_write(name.c_str(), h, w, 4, 4), 1);
        // Entries 0 to 3 are black, red, green and blue, the four values the pixels below can
        // take; the rest stay black.
        uint32_t r[256] = {0, 255, 0, 0}, g[256] = {0, 0, 255, 0}, b[256] = {0, 0, 0, 255};
        ASSERT_EQ(img_cmap_write_palette(r, g, b), 1);
        std::vector<uint8_t> line(static_cast<size_t>(w));
        // Two pictures whose shifts differ by 1 differ in every pixel: at x = 2, y = 1 shift 0
        // gives 3 and shift 1 gives 0. Shifts 0 and 4 would give the same picture.
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++)
                line[static_cast<size_t>(x)] = static_cast<uint8_t>((x + y + shift) % 4);
            ASSERT_EQ(img_cmap_write_line(line.data()), 1);
        }
        ASSERT_EQ(img_cmap_close_write(), 1);
    }
};

TEST_F(AnimatorTest, FrameNamesFromPatterns)
{
    // A "?" becomes the number padded to three digits, a "*" the bare number, and a pattern with
    // neither gets the bare number at its end. Both marks may stand in one pattern, and numbers
    // above 999 keep all their digits.
    struct Case {
        const char* pattern;
        int frame;
        const char* name;
    } cases[] = {
        {"bild?.rgb", 7, "bild007.rgb"},
        {"bild*.rgb", 7, "bild7.rgb"},
        {"bild", 7, "bild7"},
        {"b?.rgb", 42, "b042.rgb"},
        {"b?.rgb", 123, "b123.rgb"},
        {"a?_*x", 5, "a005_5x"},
        // Where the padding shortens: one digit less of zeros from 10, none from 100.
        {"b?", 0, "b000"},
        {"b?", 9, "b009"},
        {"b?", 10, "b010"},
        {"b?", 11, "b011"},
        {"b?", 99, "b099"},
        {"b?", 100, "b100"},
        {"b?", 1000, "b1000"},
        {"b*", 10, "b10"},
        {"b", 100, "b100"},
    };
    for (const Case& c : cases) {
        char out[64];
        animator_frame_name(c.pattern, c.frame, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.pattern;
    }
}

TEST_F(AnimatorTest, FrameScriptWholeAndHalfFrames)
{
    // The ratio is set by hand here and goes into the first line as it is; with 0 it would be
    // worked out from the size, as at the end of this test.
    job->display_ratio = 1.25f;
    std::vector<std::string> l = script_lines(7.0f, 0);
    const std::vector<std::string> expected = {"KALTO_DISPLAY_RATIO 1.250000",
                                               "KALTO_LESE_SZENE S.q3",
                                               "KALTO_LOESCHE_SZENEN_FILE",
                                               "KALTO_BILD_NAME P.rgb",
                                               "KALTO_AUFLOESUNG 160 128",
                                               "KALTO_SCHATTEN 0",
                                               "KALTO_ANTIALIAS 0",
                                               "KALTO_RAYTRACE_TIEFE 1",
                                               "KALTO_BILD_TYP KALTO",
                                               "KALTO_SCHREIBE_GITTER 0",
                                               "KALTO_BEHALTE_TEXTUREN 1",
                                               "KALTO_BILD_NR 7",
                                               "KALTO_BERECHNE_BILD",
                                               "KALTO_LOESCHE_SZENE"};
    // The expected list holds depth 1, so the job must have it before the script that is compared
    // is built.
    job->render.ray_depth = 1;
    l = script_lines(7.0f, 0);
    EXPECT_EQ(l, expected);

    // Half frames: half the height, type KALTO whatever the job's type, and
    // the first field says so before the render command.
    job->state[3] = 1;
    job->render.picture_type = IMG_TYPE_IFF24;
    l = script_lines(7.5f, 1);
    // One line more than the 14 of a whole frame, the KALTO_HALB_BILD line. The check is fatal
    // because the indices below would otherwise reach past a shorter list.
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[4], "KALTO_AUFLOESUNG 160 64");
    EXPECT_EQ(l[8], "KALTO_BILD_TYP KALTO");
    // Time 7.5 still belongs to picture 7: the fraction is dropped, not rounded up to 8.
    EXPECT_EQ(l[11], "KALTO_BILD_NR 7");
    EXPECT_EQ(l[12], "KALTO_HALB_BILD 1");
    EXPECT_EQ(l[13], "KALTO_BERECHNE_BILD");

    // No ratio chosen yet: width / height / display correction, never 0.
    job->display_ratio = 0.0f;
    rpar_display_correction = 2.0f;
    // 160 / 128 = 1.25, divided by the correction 2 gives 0.625.
    EXPECT_EQ(script_lines(0, 0)[0], "KALTO_DISPLAY_RATIO 0.625000");
}

TEST_F(AnimatorTest, FrameTimesInsideTheFrameCount)
{
    char error[ANIMATOR_ERR_LEN] = "";
    // Ten frames, 0 to 9, are spread over the times 2 to 8 with both ends included, so one frame
    // is 6 / 9 of a time unit. Frame 9 falls on 8, and 4.5 on 2 + 4.5 * 6 / 9 = 5.
    job->frame_count = 10;
    job->start_time = 2.0f;
    job->end_time = 8.0f;
    EXPECT_EQ(animator_set_frame_time(job, 10.0f, error, nullptr, 0), 0);
    EXPECT_STREQ(error, "Bildnr 10 ungueltig");
    // Cut to an integer, -0.5 would be 0 and pass, so this value shows that the lower bound holds
    // for the fraction too.
    EXPECT_EQ(animator_set_frame_time(job, -0.5f, error, nullptr, 0), 0);
    ASSERT_EQ(animator_set_frame_time(job, 9.0f, error, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(seq_state.current_time, 8.0f);
    ASSERT_EQ(animator_set_frame_time(job, 4.5f, error, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(seq_state.current_time, 5.0f);
    // A job of one frame renders its start time.
    job->frame_count = 1;
    // With one frame there is no last frame to spread towards, and dividing the span by the count
    // less one would divide by zero.
    ASSERT_EQ(animator_set_frame_time(job, 0.0f, error, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(seq_state.current_time, 2.0f);
}

TEST_F(AnimatorTest, JobFileHoldsTheFrameAndLoadsBack)
{
    char error[ANIMATOR_ERR_LEN] = "";
    snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", dir.c_str());
    job->settings[5] = AJOB_CMAP | AJOB_PACK;  // not rendered: no scene needed
    ASSERT_EQ(animator_write_job(job, 3, 1, error), 1) << error;
    // The mark for an unfinished frame goes into the file only: the job in memory keeps 0, while
    // the copy loaded below has 1.
    EXPECT_EQ(job->settings[1], 0);
    AnimJob* back = animator_load_job((dir + "film.job").c_str(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->current_frame, 3);
    EXPECT_EQ(back->settings[1], 1);  // written from the middle of a frame
    EXPECT_STREQ(animator_state_text(back), "irgentwie abgebrochen ? ?");
    // The loaded job is a separate one that belongs to the caller; TearDown frees only the
    // fixture's own.
    ajob_free(back);

    // A rendered job needs its scene.
    job->settings[5] = AJOB_RENDER;
    snprintf(job->scene_name, sizeof job->scene_name, "%sweg.q3", dir.c_str());
    // Writing succeeds although the scene file does not exist; the scene is looked for only when
    // the job is loaded.
    ASSERT_EQ(animator_write_job(job, 0, 0, error), 1);
    EXPECT_FALSE(animator_load_job((dir + "film.job").c_str(), error));
    EXPECT_EQ(std::string(error), "Szene nicht zu laden");
    EXPECT_FALSE(animator_load_job((dir + "nichts.job").c_str(), error));
    EXPECT_EQ(std::string(error), dir + "nichts.job nicht zu oeffnen");
}

TEST_F(AnimatorTest, FieldsInterleaveWithEvenLinesFromTheFirst)
{
    char error[ANIMATOR_ERR_LEN] = "";
    // The fields hold the values 10 to 12 and 100 to 102. They share none, so each output value
    // tells which field and which line it came from.
    grey_picture(dir + "f0", 5, 3, 10);
    grey_picture(dir + "f1", 5, 3, 100);
    ASSERT_EQ(animator_combine_fields((dir + "f0").c_str(), (dir + "f1").c_str(), (dir + "out").c_str(), 1, error), 1)
        << error;
    int h = 0, w = 0, t = 0;
    ASSERT_EQ(img_open_read((dir + "out").c_str(), &h, &w, &t), 1);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(w, 5);
    std::vector<uint8_t> r(5), g(5), b(5);
    const int expected[6] = {10, 100, 11, 101, 12, 102};
    for (int y = 0; y < 6; y++) {
        ASSERT_EQ(img_read_line(r.data(), g.data(), b.data()), 1);
        EXPECT_EQ(r[0], expected[y]) << y;
    }
    img_close_read();
    // A missing field leaves no output behind.
    EXPECT_EQ(animator_combine_fields((dir + "f0").c_str(), (dir + "weg").c_str(), (dir + "out2").c_str(), 1, error),
              0);
    EXPECT_FALSE(file_exists((dir + "out2").c_str()));
}

TEST_F(AnimatorTest, PackingStartsANewAnimationWithoutWorkFileAndAppendsAfter)
{
    char error[ANIMATOR_ERR_LEN] = "";
    snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", dir.c_str());
    snprintf(job->anim_name, sizeof job->anim_name, "%sfilm.flc", dir.c_str());
    job->anim_type = 6;
    job->colour_count = 256;
    std::string cma = dir + "tmp.cma";
    cmap_picture(cma, 8, 6, 0);
    ASSERT_EQ(animator_pack_frame(job, cma.c_str(), 0, error), 1) << error;
    char work[300];
    anim_packer_work_name(job->anim_name, work, sizeof work);
    // The work file beside the animation is what tells a growing animation from a new one: it
    // appears with the first frame, lets the next one append, and goes when the animation is
    // finished.
    EXPECT_TRUE(file_exists(work));
    cmap_picture(cma, 8, 6, 1);
    ASSERT_EQ(animator_pack_frame(job, cma.c_str(), 1, error), 1) << error;
    ASSERT_EQ(animator_finish(job, 0, error), 1) << error;
    EXPECT_EQ(job->state[0], ANIMATOR_DONE);
    EXPECT_FALSE(file_exists(work));
    int w = 0, h = 0, colours = 0, frames = 0, type = 0;
    char msg[200] = "";
    ASSERT_EQ(anim_probe_file(job->anim_name, &w, &h, &colours, &frames, &type, msg), 1) << msg;
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    // Two frames show that the second call appended and did not start over.
    EXPECT_EQ(frames, 2);

    // Without the work file the animation starts anew with this frame.
    cmap_picture(cma, 8, 6, 2);
    // animator_finish removed the work file, so this call takes the path of a first frame again
    // although film.flc already exists.
    ASSERT_EQ(animator_pack_frame(job, cma.c_str(), 0, error), 1) << error;
    EXPECT_TRUE(file_exists(work));
    // Finishing without an animation file says so.
    snprintf(job->anim_name, sizeof job->anim_name, "%sweg.flc", dir.c_str());
    EXPECT_EQ(animator_finish(job, 0, error), 0);
    EXPECT_EQ(std::string(error), "Keine Animationsdatei " + dir + "weg.flc gefunden");
}

// A stand-in renderer: answers OK to every script and keeps them all; it
// ends on KALTO_FERTIG.
const char* const kFakeRenderer = R"(#!/bin/sh
d="$1"
i=0
while [ $i -lt 1200 ]; do
  if [ -f "${d}bscript.sem" ]; then
    s=$(cat "${d}bscript.txt")
    printf '%s\n' "$s" >> "${d}scripts.txt"
    rm -f "${d}bscript.sem"
    echo OK > "${d}bergeb.txt"
    echo xxxx > "${d}bergeb.sem"
    case "$s" in *KALTO_FERTIG*) exit 0 ;; esac
  fi
  sleep 0.05
  i=$((i+1))
done
)";

// The animator takes the main window off the screen while it renders and
// brings it back when the first frame fails: a real window stands in for
// the modeler's.
TEST_F(AnimatorTest, AFailedFirstFrameEndsTheRendererOnceAndBringsTheWindowsBack)
{
    plat_test_reset();
    twin_program = ProgramDescriptor{};
    twin_program.instance = GetModuleHandleA(nullptr);
    strcpy(twin_program.class_name, "prog");
    ASSERT_EQ(twin_init(&twin_program), 1);
    TwinScreen* screen = twin_open_screen(640, 480);
    ASSERT_TRUE(screen);
    app.main_window = twin_create_window(screen, 10, 10, 200, 100, "Haupt", nullptr, nullptr, TWIN_MOVABLE);
    ASSERT_TRUE(app.main_window && app.main_window->open);
    plat_test_run_until_idle();
    // Kept to compare later: a window that was closed and opened again has another native handle,
    // while one that was never taken down would keep this one.
    HWND before = app.main_window->data->hwnd;
    std::string bin = dir + "bin/";
    ASSERT_EQ(system(("mkdir -p " + bin).c_str()), 0);
    FILE* f = fopen((bin + "kalto3").c_str(), "w");
    ASSERT_TRUE(f);
    // The script looks for work at most 1200 times with pauses of 0.05 s, so it ends by itself
    // after about a minute if no KALTO_FERTIG reaches it.
    fputs(kFakeRenderer, f);
    // Closing writes out the buffered text; the script has to be complete on disk before it is
    // started.
    fclose(f);
    ASSERT_EQ(system(("chmod +x " + bin + "kalto3").c_str()), 0);
    plat_set_program_dir(bin.c_str());
    rlink_home[0] = '\0';
    rlink_temp_usable = 1;
    // The intermediate scene cannot be written: a folder stands in its way.
    ASSERT_EQ(system(("mkdir -p " + dir + "tmp.q3").c_str()), 0);
    snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", dir.c_str());
    job->settings[5] = AJOB_RENDER;
    job->frame_count = 3;
    job->settings[3] = 2;
    char error[ANIMATOR_ERR_LEN] = "";
    EXPECT_EQ(animator_start(job, error, nullptr), 0);
    ttimer_stop();
    EXPECT_EQ(std::string(error), "Konnte Szene " + dir + "tmp.q3 nicht schreiben !");
    EXPECT_EQ(anim_running, 0);
    // Closed once and opened again: a new native window in the old one's place.
    EXPECT_TRUE(app.main_window->open);
    EXPECT_NE(app.main_window->data->hwnd, before);
    std::string scripts;
    FILE* in = fopen((dir + "scripts.txt").c_str(), "r");
    // If the log is missing nothing is read, and the comparison below fails on an empty text
    // instead of the loop reading from a null file.
    for (int c; in && (c = fgetc(in)) != EOF;)
        scripts += static_cast<char>(c);
    if (in)
        fclose(in);
    EXPECT_EQ(scripts, "KALTO_HUHU\nKALTO_FERTIG\n");
    twin_dispose_window(app.main_window);
    // app outlives the test, and the next one starts the animator without a main window; a pointer
    // left here would lead to the disposed window.
    app.main_window = nullptr;
    twin_exit();
}

// A frame that fails after the renderer answered: the renderer is told to
// end once, and the completion shows the frame's error.
int done_status = -1;
// The completion callback below captures nothing, so it leaves its results in these two variables.
// The string copies the text, which can then be read after the callback has returned.
std::string done_message;

TEST_F(AnimatorTest, AFailedFrameEndsTheRendererOnceWithTheFramesError)
{
    std::string bin = dir + "bin/";
    ASSERT_EQ(system(("mkdir -p " + bin).c_str()), 0);
    FILE* f = fopen((bin + "kalto3").c_str(), "w");
    ASSERT_TRUE(f);
    fputs(kFakeRenderer, f);
    fclose(f);
    ASSERT_EQ(system(("chmod +x " + bin + "kalto3").c_str()), 0);
    plat_set_program_dir(bin.c_str());
    rlink_home[0] = '\0';
    rlink_temp_usable = 1;
    snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", dir.c_str());
    job->settings[5] = AJOB_RENDER | AJOB_CMAP;  // the stand-in writes no picture to convert
    job->frame_count = 3;
    job->settings[3] = 2;
    // Neither success nor failure: if the callback is not called, the check for 0 further down
    // fails.
    done_status = -1;
    char error[ANIMATOR_ERR_LEN] = "";
    ASSERT_EQ(animator_start(job, error,
                             [](int st, const char* m) {
                                 done_status = st;
                                 done_message = m;
                             }),
              1)
        << error;
    EXPECT_EQ(anim_running, 1);
    // The ticks are called directly, without a message loop, until one returns 0. At most 100 with
    // 0.1 s between them bounds the wait to about ten seconds if the renderer hangs.
    for (int i = 0; i < 100 && animator_frame_tick(); i++)
        usleep(100000);
    ttimer_stop();
    EXPECT_EQ(anim_running, 0);
    EXPECT_EQ(done_status, 0);
    EXPECT_FALSE(done_message.empty());
    std::string scripts;
    FILE* in = fopen((dir + "scripts.txt").c_str(), "r");
    for (int c; in && (c = fgetc(in)) != EOF;)
        scripts += static_cast<char>(c);
    if (in)
        fclose(in);
    size_t first = scripts.find("KALTO_FERTIG");
    ASSERT_NE(first, std::string::npos);
    // The search goes on one character behind the first hit, so any second end command in the log
    // would be found.
    EXPECT_EQ(scripts.find("KALTO_FERTIG", first + 1), std::string::npos);
    // Frame 0 did reach the renderer, so the failure came after its answer and not while the frame
    // was being prepared, as in the test before.
    EXPECT_NE(scripts.find("KALTO_BILD_NR 0"), std::string::npos);
}

}  // namespace
