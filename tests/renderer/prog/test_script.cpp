// The render-script interpreter: command lines, argument checks, script
// files, scene loading and the elapsed-time text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/list.h"
#include "pictures/picture.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "tests/renderer/scene_bytes.h"

namespace {

// Feeds command lines and whole script files to the render-script interpreter and compares the
// lookup result, the message and the global state they leave behind. Single lines go through exec,
// which folds the interpreter's several outputs into one code, and files go through
// rnd_script_run_file. The commands act on process-wide settings, the loaded scene and the picture
// name, so SetUp puts these back to known values and builds the command table before each fixture
// test. Within a test the lines run in order and build on each other: a scene, a size and a type
// must be set before a render is asked for.
class RndScript : public ::testing::Test {
protected:
    // Names are appended with no separator in between, so the folder text has to end in one;
    // otherwise the files would land beside the folder and remove_all would leave them behind.
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        // A fatal failure in SetUp keeps the test body from running, so no line is ever executed
        // without a table.
        ASSERT_EQ(rnd_script_table_build(), 1);
        rnd_scn_delete();
        rnd_settings.width = RND_DEFAULT_WIDTH, rnd_settings.height = RND_DEFAULT_HEIGHT;
        rnd_settings.ray_depth = 0;
        rnd_settings.shadows_on = 0;
        rnd_set_antialias_mode(0);
        rnd_settings.output_type = -1;
        rnd_settings.display_ratio = 1.0f;
        rnd_settings.half_frame = 0;
        rnd_delete_scene_file = 0;
        rnd_loop_end = 0;
        // Loading a scene that has a camera turns this to 0; starting from 1 lets the load test
        // see the change.
        rnd_scene.camera_needed = 1;
        rnd_picture_name.clear();
        dir = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, dir.c_str());
    }
    void TearDown() override
    {
        rnd_script_table_free();
        rnd_scn_delete();
        rnd_delete_scene_file = 0;
        std::filesystem::remove_all(dir);
    }
    // Runs a line; the lookup code (0, 1, 2), -1 for a failing handler, or
    // 3 for success.
    int exec(const std::string& line, std::string* error = nullptr)
    {
        // A lookup of 0 together with a failure means the word and its arguments were accepted and
        // the handler itself refused, which becomes -1. "KALTO_HUHU 1" gives 2, "KALTO_BILD_TYP
        // GIF" gives -1, and 0 is never returned.
        int lookup = 0, code = 0;
        char err[RND_SCRIPT_MSG_SIZE] = "";
        std::string result;
        int ok = rnd_script_exec_line(rnd_script_table, line.c_str(), &lookup, &code, err, &result);
        if (error)
            *error = err;
        if (ok)
            return 3;
        return lookup ? lookup : -1;
    }
    std::string write_script(const std::string& text)
    {
        std::string path = dir + "bscript.txt";
        // Binary mode keeps the CR-LF and LF line ends exactly as the test wrote them. The name is
        // fixed, so each call replaces the script before it.
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return path;
    }
};

// The rows depend on their order. A refused line is checked against the values of the last
// accepted one: after "640 480" the line with only "64" must leave the width at 640, and
// "KALTO_ANTIALIAS 5" must still find the level 2 set by the row before it.
TEST_F(RndScript, CommandLinesTable)
{
    const std::string long_path = "/" + std::string(300, 'p') + "/bild.rgb";
    // Twenty arguments for a command that takes none: they must be counted as bad arguments (2),
    // however many there are.
    std::string many = "KALTO_HUHU";
    for (int i = 0; i < 20; i++)
        many += " 1";
    struct Case {
        std::string line;
        int expect;  // 1 unknown, 2 bad arguments, -1 handler failed, 3 success
        // Left empty where only the result code matters. Calling an empty std::function throws, so
        // the loop tests it first.
        std::function<bool()> check;
    };
    // Only blanks separate words. "KALTO_SCHATTEN\t1" is therefore one unknown word (1), while
    // "KALTO_SCHATTEN 1\t" finds the command and fails on the argument "1\t" (2). Accepted numbers
    // may still be converted: a depth of 3.7 is stored as 3, and a shadow value of 7 as 1.
    const Case cases[] = {
        {"KALTO_HUHU", 3, nullptr},
        {"KALTO_HUHU 1", 2, nullptr},
        {"kalto_huhu", 1, nullptr},
        {"   ", 1, nullptr},
        {"KALTO_AUFLOESUNG 640 480", 3, [] { return rnd_settings.width == 640 && rnd_settings.height == 480; }},
        {"KALTO_AUFLOESUNG 64", 2, [] { return rnd_settings.width == 640; }},
        {"KALTO_AUFLOESUNG 640 480 2", 2, nullptr},
        {"KALTO_AUFLOESUNG 64x 48", 2, nullptr},
        // Sizes no picture can have are bad arguments too, and change nothing.
        {"KALTO_AUFLOESUNG 0 0", 2, [] { return rnd_settings.width == 640 && rnd_settings.height == 480; }},
        {"KALTO_AUFLOESUNG -640 480", 2, nullptr},
        {"KALTO_AUFLOESUNG 640 -1", 2, nullptr},
        {"KALTO_AUFLOESUNG 640 0", 2, [] { return rnd_settings.height == 480; }},
        {"KALTO_AUFLOESUNG - +", 2, nullptr},
        {"KALTO_AUFLOESUNG 65536 8", 2, [] { return rnd_settings.width == 640 && rnd_settings.height == 480; }},
        {"KALTO_AUFLOESUNG 1 65535", 3, [] { return rnd_settings.width == 1 && rnd_settings.height == 65535; }},
        {"KALTO_AUFLOESUNG 640 480", 3, nullptr},
        {"KALTO_RAYTRACE_TIEFE 3.7", 3, [] { return rnd_settings.ray_depth == 3; }},
        {"KALTO_RAYTRACE_TIEFE 1e3", 2, [] { return rnd_settings.ray_depth == 3; }},
        {"KALTO_RAYTRACE_TIEFE 4-", 2, nullptr},
        {"KALTO_SCHATTEN  7", 3, [] { return rnd_settings.shadows_on == 1; }},
        {"KALTO_SCHATTEN\t1", 1, nullptr},
        {"KALTO_SCHATTEN 1\t", 2, nullptr},
        {"KALTO_BILD_TYP tiff24", 3, [] { return rnd_settings.output_type == IMG_TYPE_TIFF24; }},
        {"KALTO_BILD_TYP Kalto", 3, [] { return rnd_settings.output_type == IMG_TYPE_KALTO; }},
        {"KALTO_BILD_TYP GIF", -1, [] { return rnd_settings.output_type == IMG_TYPE_KALTO; }},
        {"KALTO_ANTIALIAS 4", 3,
         [] {
             // Mode 4 maps to level 3 with a weight of about a third, which has no exact float
             // value, hence the bound; the 0.5 of mode 2 is exact and can be compared directly.
             return rnd_settings.antialias_level == 3 && rnd_settings.sampling_mode == 3 &&
                    rnd_settings.sample_weight < 0.34f;
         }},
        {"KALTO_ANTIALIAS 7", 3, [] { return rnd_settings.antialias_level == 3 && rnd_settings.sampling_mode == 3; }},
        {"KALTO_ANTIALIAS 2", 3,
         [] {
             return rnd_settings.antialias_level == 2 && rnd_settings.sampling_mode == 2 &&
                    rnd_settings.sample_weight == 0.5f;
         }},
        // Modes beyond 4 change nothing.
        {"KALTO_ANTIALIAS 5", 3, [] { return rnd_settings.antialias_level == 2 && rnd_settings.sampling_mode == 2; }},
        {"KALTO_DISPLAY_RATIO 1.25", 3, [] { return rnd_settings.display_ratio == 1.25f; }},
        {"KALTO_DISPLAY_RATIO -.5", 3, [] { return rnd_settings.display_ratio == -0.5f; }},
        {"KALTO_DISPLAY_RATIO abc", 2, [] { return rnd_settings.display_ratio == -0.5f; }},
        // A ratio that would flatten the picture to one colour is refused.
        {"KALTO_DISPLAY_RATIO 0", 2, [] { return rnd_settings.display_ratio == -0.5f; }},
        {"KALTO_DISPLAY_RATIO .", 2, [] { return rnd_settings.display_ratio == -0.5f; }},
        {"KALTO_DISPLAY_RATIO 1e99999", 2, [] { return rnd_settings.display_ratio == -0.5f; }},
        {"KALTO_DISPLAY_RATIO 0.0000000001", 2, [] { return rnd_settings.display_ratio == -0.5f; }},
        {"KALTO_HALB_BILD 1", 3, [] { return rnd_settings.half_frame == 1; }},
        {"KALTO_BILD_NR 12", 3, [] { return rnd_picture_number == 12; }},
        {"KALTO_TIEFEN_UNSCHAERFE 2", 3,
         [] {
             // The check also switches the field off again, because SetUp does not set it and a
             // later render in the same process could otherwise start with it on.
             bool on = rnd_scene.dof_on == 1;
             rnd_scene.dof_on = 0;
             return on;
         }},
        {"KALTO_LOESCHE_SZENEN_FILE", 3, [] { return rnd_delete_scene_file == 1; }},
        {"KALTO_FERTIG", 3, [] { return rnd_loop_end == 1; }},
        // A word longer than any fixed word buffer is taken whole.
        {"KALTO_BILD_NAME " + long_path, 3, [&] { return rnd_picture_name == long_path; }},
        {many, 2, nullptr},
    };
    // Each check sees the settings that the lines before it left.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(exec(c.line, &error), c.expect) << c.line;
        // The unknown picture type is the one row with a failing handler, so a single fixed text
        // is enough here; another such row would need its own expected message.
        if (c.expect == -1) {
            EXPECT_EQ(error, "unbekannter Bildtyp") << c.line;
        }
        if (c.check) {
            EXPECT_TRUE(c.check()) << c.line;
        }
    }
}

TEST_F(RndScript, WordsAndNumberTexts)
{
    std::vector<std::string> words;
    // Runs of blanks count as one separator, a tab stays inside its word, and the newline ends the
    // line, so "e" is not taken.
    EXPECT_EQ(rnd_script_split_words("  A  b\tc  d\n e", &words), 3);
    EXPECT_EQ(words, (std::vector<std::string>{"A", "b\tc", "d"}));
    EXPECT_EQ(rnd_script_next_word("   \n X"), nullptr);
    // This looks only at the characters: digits, dots and one leading sign. "-" and ".." pass, so
    // the refusal of "KALTO_AUFLOESUNG - +" in the table cannot come from this check.
    for (const char* good : {"0", "+3", "-3.5", "..", "1.2.3", "-"})
        EXPECT_EQ(rnd_script_number_text(good), 1) << good;
    // Exponents, hex, blanks and a sign anywhere but in front are refused, as is the empty text.
    for (const char* bad : {"", "1e3", "3-", "+-1", " 1", "0x10"})
        EXPECT_EQ(rnd_script_number_text(bad), 0) << bad;

    RndScriptResults r{};
    snprintf(r.text, sizeof r.text, "ok");
    r.values[1].i = 7;
    r.values[2].r = 0.5f;
    std::string out;
    rnd_script_format_results("SIR", 3, &r, &out);
    EXPECT_EQ(out, "ok 7 0.500000 ");
}

TEST_F(RndScript, ScriptFiles)
{
    std::string error;
    // Overwrites error on every call, so a message never survives from the run before.
    auto run_file = [&error](const std::string& name) {
        char text[RND_SCRIPT_MSG_SIZE] = "";
        const int ok = rnd_script_run_file(name.c_str(), text);
        error = text;
        return ok;
    };
    // A script that is not there, and one that opens but cannot be read (a
    // folder): neither may pass as an empty script that succeeded.
    std::filesystem::create_directories(dir + "ordner.txt");
    for (const std::string& unreadable : {dir + "fehlt.txt", dir + "ordner.txt"}) {
        error.clear();
        EXPECT_EQ(run_file(unreadable), 0) << unreadable;
        EXPECT_EQ(error, "Datei " + unreadable + " nicht zu oeffnen");
    }

    // Comments, empty lines and CR-LF line ends; a line longer than any line
    // buffer is one command.
    const std::string long_name = dir + std::string(700, 'b') + ".rgb";
    // The last line has no line end and must run all the same; the shadow check below proves it.
    std::string path = write_script("; Kommentar\r\n# noch einer\n\nKALTO_AUFLOESUNG 40 30\r\nKALTO_BILD_NAME " +
                                    long_name + "\r\nKALTO_SCHATTEN 1");
    EXPECT_EQ(run_file(path), 1) << error;
    EXPECT_EQ(rnd_settings.width, 40);
    // Equality also shows that the CR was cut off, since it would otherwise be the last character
    // of the name.
    EXPECT_EQ(rnd_picture_name, long_name);
    EXPECT_EQ(rnd_settings.shadows_on, 1);

    // The first failing line stops the script; the lines before it count.
    path = write_script("KALTO_RAYTRACE_TIEFE 5\nKALTO_GIBTS_NICHT 1\r\nKALTO_SCHATTEN 0\n");
    EXPECT_EQ(run_file(path), 0);
    EXPECT_EQ(error, "unbekannter Befehl : KALTO_GIBTS_NICHT 1");
    EXPECT_EQ(rnd_settings.ray_depth, 5);
    // Still 1 from the previous script: the line setting it to 0 comes after the failing one and
    // is not reached.
    EXPECT_EQ(rnd_settings.shadows_on, 1);

    path = write_script("KALTO_AUFLOESUNG 1\n");
    EXPECT_EQ(run_file(path), 0);
    EXPECT_EQ(error, "parameter falsch : KALTO_AUFLOESUNG 1");
}

TEST_F(RndScript, LoadSceneAndDeleteSceneFile)
{
    TestFrame f, cam;
    cam.origin = {0, -10, 0};
    SceneBytes file = scene_file({dre2("K", f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0}), rka2(cam, 30.0f)});
    std::string scene = dir + "s.q3";
    ASSERT_TRUE(file.write(scene));

    // Set to 1 beforehand so that the 0 after loading can only come from the load.
    rnd_settings.half_frame = 1;
    std::string error;
    EXPECT_EQ(exec("KALTO_LESE_SZENE " + scene, &error), 3) << error;
    EXPECT_EQ(rnd_settings.half_frame, 0);
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    EXPECT_GT(rnd_scene.prim_count, 0);
    EXPECT_EQ(rnd_scene_name, scene);
    EXPECT_TRUE(std::filesystem::exists(scene));

    EXPECT_EQ(exec("KALTO_LOESCHE_SZENE"), 3);
    EXPECT_EQ(rnd_scene.prim_count, 0);

    // The flag takes effect at the next load: the scene is read first and its file removed
    // afterwards.
    EXPECT_EQ(exec("KALTO_LOESCHE_SZENEN_FILE"), 3);
    EXPECT_EQ(exec("KALTO_LESE_SZENE " + scene, &error), 3) << error;
    EXPECT_FALSE(std::filesystem::exists(scene));

    // The reader's message is the command's message.
    EXPECT_EQ(exec("KALTO_LESE_SZENE " + scene, &error), -1);
    EXPECT_NE(error.find("Datei nicht da"), std::string::npos) << error;

    // A scene without a camera after one with a camera gets the default
    // camera again, not the camera of the scene before.
    std::string bare = dir + "ohne.q3";
    ASSERT_TRUE(scene_file({dre2("K", f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0})}).write(bare));
    // The load with the delete flag removed this file, so it has to be written again.
    ASSERT_TRUE(file.write(scene));
    EXPECT_EQ(exec("KALTO_LESE_SZENE " + scene, &error), 3) << error;
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    EXPECT_EQ(exec("KALTO_LESE_SZENE " + bare, &error), 3) << error;
    EXPECT_EQ(rnd_scene.camera_needed, 1);
}

TEST_F(RndScript, RenderCommandAnswersWithTheJobsMessage)
{
    TestFrame f, cam;
    cam.origin = {0.5f, 5, 0.5f};
    SceneBytes file = scene_file({dre2("K", f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, {0}), rka2(cam, 30.0f)});
    ASSERT_TRUE(file.write(dir + "s.q3"));
    std::string error;
    ASSERT_EQ(exec("KALTO_LESE_SZENE " + dir + "s.q3", &error), 3) << error;
    EXPECT_EQ(exec("KALTO_AUFLOESUNG 8 6"), 3);
    EXPECT_EQ(exec("KALTO_BILD_TYP RGB"), 3);

    // Naming a picture only stores the text, so a folder that does not exist is accepted here and
    // the failure appears when the render opens the file.
    EXPECT_EQ(exec("KALTO_BILD_NAME " + dir + "fehlt/bild.rgb"), 3);
    EXPECT_EQ(exec("KALTO_BERECHNE_BILD", &error), -1);
    EXPECT_NE(error.find("nicht zu oeffnen"), std::string::npos) << error;

    // The failed render must leave scene, size and type in place, because the second one sets
    // nothing but a new name.
    EXPECT_EQ(exec("KALTO_BILD_NAME " + dir + "bild.rgb"), 3);
    EXPECT_EQ(exec("KALTO_BERECHNE_BILD", &error), 3) << error;
    int h = 0, w = 0, type = -1;
    // The height comes before the width in this call; the uneven size 8 by 6 would expose a swap.
    EXPECT_EQ(img_open_read((dir + "bild.rgb").c_str(), &h, &w, &type), 1);
    img_close_read();
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    // Only the start is compared, as the measured time differs from run to run.
    EXPECT_EQ(std::string(rnd_status_text).rfind("Rechenzeit: ", 0), 0u) << rnd_status_text;
    rnd_frame_scene_free();
}

TEST(RndShell, ElapsedTimeText)
{
    char text[100];
    // 3725 = 1 * 3600 + 2 * 60 + 5. The prefix brings one blank and the formatter adds another,
    // hence two after the colon.
    rnd_format_elapsed("Rechenzeit: ", text, sizeof text, 3725);
    EXPECT_STREQ(text, "Rechenzeit:  1 Stunden, 2 Minuten, 5 Sekunden");
    // Units that are zero are still written out, and the unit words do not change with the number.
    rnd_format_elapsed("Rechenzeit: ", text, sizeof text, 59);
    EXPECT_STREQ(text, "Rechenzeit:  0 Stunden, 0 Minuten, 59 Sekunden");
}

}  // namespace
