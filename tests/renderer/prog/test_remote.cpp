// Remote control through the command files: the loop in this process under
// virtual time, and the built kalto3 program driven as the modeler drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/list.h"
#include "pictures/picture.h"
#include "platform/testing.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/remote.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "tests/renderer/scene_bytes.h"

extern char** environ;

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

namespace fs = std::filesystem;

class RndRemote : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        plat_test_reset();
        plat_test_virtual_time(true);
        ASSERT_EQ(rnd_script_table_build(), 1);
        rnd_remote_abort = 0;
        rnd_loop_end = 0;
        dir = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        rnd_script_table_free();
        plat_test_virtual_time(false);
        fs::remove_all(dir);
    }
    void send(const std::string& script)
    {
        put(dir + "bscript.txt", script);
        put(dir + "bscript.sem", "xxxx");
    }
};

TEST_F(RndRemote, FertigAnswersOkAndEnds)
{
    send("KALTO_HUHU\nKALTO_FERTIG\n");
    uint64_t start = plat_test_now();
    EXPECT_EQ(rnd_remote_loop(dir.c_str()), 1);
    // The loop slept about a second before it looked.
    EXPECT_GE(plat_test_now() - start, 1000u);
    EXPECT_LT(plat_test_now() - start, 3000u);
    EXPECT_EQ(slurp(dir + "bergeb.txt"), "OK\n\n");
    EXPECT_EQ(slurp(dir + "bergeb.sem"), "xxxx\n");
    EXPECT_FALSE(fs::exists(dir + "bscript.sem"));
    EXPECT_TRUE(fs::exists(dir + "bscript.txt"));
}

TEST_F(RndRemote, FailingScriptsAnswerErrorAndEnd)
{
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"KALTO_HUHU\nKALTO_GIBTS_NICHT\n", "ERROR\nunbekannter Befehl : KALTO_GIBTS_NICHT\n\n"},
        {"KALTO_AUFLOESUNG 320\n", "ERROR\nparameter falsch : KALTO_AUFLOESUNG 320\n\n"},
        {"KALTO_BILD_TYP GIF\n", "ERROR\nunbekannter Bildtyp\n\n"},
    };
    for (const auto& c : cases) {
        fs::remove(dir + "bergeb.txt");
        fs::remove(dir + "bergeb.sem");
        send(c.script);
        EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0) << c.script;
        EXPECT_EQ(slurp(dir + "bergeb.txt"), c.answer) << c.script;
        EXPECT_TRUE(fs::exists(dir + "bergeb.sem"));
        EXPECT_FALSE(fs::exists(dir + "bscript.sem"));
    }
}

TEST_F(RndRemote, UnwritableAnswerEndsTheLoop)
{
    // No "KALTO_FERTIG": only the failed answer ends the loop, so that the
    // client is not left waiting for an answer that never comes.
    fs::create_directory(dir + "bergeb.sem");
    send("KALTO_HUHU\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bergeb.sem nicht zu schreiben"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "bscript.sem"));

    fs::remove_all(dir + "bergeb.sem");
    fs::remove(dir + "bergeb.txt");
    fs::create_directory(dir + "bergeb.txt");
    send("KALTO_HUHU\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bergeb.txt nicht zu schreiben"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "bergeb.sem"));
}

int pump_calls = 0;
void close_on_third_line()
{
    if (++pump_calls == 3)
        rnd_remote_close_request();
}

TEST_F(RndRemote, CloseDuringARenderAnswersAbbruchAndDropsThePicture)
{
    TestFrame f, cam;
    cam.origin = {0.5f, 5, 0.5f};
    SceneBytes file = scene_file({dre2("K", f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, {0}), rka2(cam, 30.0f)});
    ASSERT_TRUE(file.write(dir + "s.q3"));
    send("KALTO_LESE_SZENE " + dir + "s.q3\nKALTO_BILD_NAME " + dir + "bild.rgb\nKALTO_BILD_TYP RGB\n" +
         "KALTO_AUFLOESUNG 16 12\nKALTO_BERECHNE_BILD\nKALTO_SCHATTEN 1\n");
    pump_calls = 0;
    rnd_hooks.event_hook = close_on_third_line;
    rnd_settings.shadows_on = 0;
    EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0);
    rnd_hooks.event_hook = nullptr;
    EXPECT_EQ(slurp(dir + "bergeb.txt"), "ABBRUCH\n\n");
    EXPECT_FALSE(fs::exists(dir + "bild.rgb"));
    // The rest of the script still ran.
    EXPECT_EQ(rnd_settings.shadows_on, 1);
    rnd_frame.stop_request = 0;
    rnd_remote_abort = 0;
    rnd_frame_scene_free();
    rnd_scn_delete();
}

// Command files are read and written only as plain files: a pipe in their
// place would hold the renderer until someone opened its other end. A pipe
// for the script fails the script with its message; a pipe for the answer
// ends the loop as any answer that cannot be written does.
TEST_F(RndRemote, PipesInPlaceOfCommandFilesDoNotHoldTheLoop)
{
    ASSERT_EQ(mkfifo((dir + "bscript.txt").c_str(), 0600), 0);
    put(dir + "bscript.sem", "xxxx");
    EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0);
    EXPECT_EQ(slurp(dir + "bergeb.txt"), "ERROR\nDatei " + dir + "bscript.txt nicht zu oeffnen\n\n");
    EXPECT_FALSE(fs::exists(dir + "bscript.sem"));
    fs::remove(dir + "bscript.txt");
    fs::remove(dir + "bergeb.txt");
    fs::remove(dir + "bergeb.sem");

    for (const char* answer_file : {"bergeb.txt", "bergeb.sem"}) {
        SCOPED_TRACE(answer_file);
        ASSERT_EQ(mkfifo((dir + answer_file).c_str(), 0600), 0);
        send("KALTO_HUHU\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(rnd_remote_loop(dir.c_str()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(dir + answer_file + " nicht zu schreiben"), std::string::npos) << err;
        fs::remove(dir + "bergeb.txt");
        fs::remove(dir + "bergeb.sem");
    }
}

TEST_F(RndRemote, CloseRequestsBeforeAndAfterTheFirstScript)
{
    rnd_remote_waiting_first = 1;
    rnd_remote_close_request();
    EXPECT_EQ(rnd_remote_abort, 0);
    rnd_remote_waiting_first = 0;
    rnd_frame.stop_request = 0;
    rnd_remote_close_request();
    EXPECT_EQ(rnd_remote_abort, 1);
    EXPECT_EQ(rnd_frame.stop_request, 1);
    rnd_frame.stop_request = 0;
    rnd_remote_abort = 0;
}

// ---- The program, started as the modeler starts it ------------------------------

class Kalto3Program : public ::testing::Test {
protected:
    std::string home, tmp;
    pid_t pid = -1;
    std::string shell_before;  // shell commands run before kalto3 takes the shell's place
    void SetUp() override
    {
        std::string base = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        home = base + "home/";
        tmp = base + "tmp/";
        fs::create_directories(home);
        fs::create_directories(tmp);
        put(home + "qvl3.cfg", "; Testkonfiguration\nAUFLOESUNG 32 24\n");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(fs::path(home).parent_path().parent_path());
    }
    bool start(bool with_home = true) { return spawn(&pid, tmp, tmp + "stderr.txt", with_home); }
    // A square wall and a camera in front of it, as tmp.q3.
    void write_wall()
    {
        TestFrame f, cam;
        cam.origin = {0.5f, 5, 0.5f};
        SceneBytes scene = scene_file({dre2("Wand", f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2},
                                            {0, 0}, {}, 0xFFFFFFFFu, {0}),
                                       rka2(cam, 30.0f)});
        ASSERT_TRUE(scene.write(tmp + "tmp.q3"));
    }
    // Starts kalto3 with one argument (as the modeler does), its standard
    // error into err, in the folder cwd (the test's own when empty).
    bool spawn(pid_t* child, const std::string& argument, const std::string& err, bool with_home = true,
               const std::string& cwd = "")
    {
        std::string cmd = (cwd.empty() ? std::string() : "cd '" + cwd + "' && ") + shell_before + "exec " +
                          (with_home ? "env QVL3=" + home : std::string("env -u QVL3")) + " QVL3_HEADLESS=1 '" +
                          KALTO3_EXE + "' " + argument + " 2>" + err;
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        return posix_spawn(child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    void send(const std::string& script)
    {
        put(tmp + "bscript.txt", script);
        put(tmp + "bscript.sem", "xxxx");
    }
    // The answer file's contents once bergeb.sem is there (both are then
    // deleted, as the modeler does), or "" after the time-out.
    std::string answer(int seconds = 20)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(tmp + "bergeb.sem")) {
                std::string text = slurp(tmp + "bergeb.txt");
                fs::remove(tmp + "bergeb.sem");
                fs::remove(tmp + "bergeb.txt");
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
    // Waits for the program to end; its exit status, or -1 after the time-out.
    int ended(int seconds = 10) { return wait_end(&pid, seconds); }
    static int wait_end(pid_t* child, int seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(*child, &status, WNOHANG) == *child) {
                *child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // Processor time used by the program so far, in clock ticks.
    long cpu_ticks()
    {
        std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream in(stat.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> field; i++) {
            if (i == 14)
                utime = std::stol(field);
            if (i == 15)
                stime = std::stol(field);
        }
        return utime + stime;
    }
};

TEST_F(Kalto3Program, RendersASceneUnderRemoteControl)
{
    ASSERT_TRUE(start());
    send("KALTO_HUHU\n");
    ASSERT_EQ(answer(), "OK\n\n");
    EXPECT_FALSE(fs::exists(tmp + "bscript.sem"));

    // While it waits for the next script it sleeps.
    long before = cpu_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    long used = cpu_ticks() - before;
    EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2) << "processor time while idle: " << used << " ticks";

    // A scene: a red square facing the camera and the camera; the renderer
    // adds its default light.
    TestFrame f, cam;
    cam.origin = {0.5f, 5, 0.5f};  // looking along -y at the wall
    const float factors[5] = {0.8f, 0.0f, 0.0f, 0.0f, 1.0f};
    SceneBytes surf;
    surf.chunk("SURF", surf_payload("Rot", {1, 0, 0}, factors, 13));
    SceneBytes scene = scene_file({surf,
                                   dre2("Wand", f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2},
                                        {0, 0}, {}, 0xFFFFFFFFu, {0}),
                                   rka2(cam, 30.0f)});
    ASSERT_TRUE(scene.write(tmp + "tmp.q3"));
    std::string picture = tmp + "bild.rgb";
    send("KALTO_DISPLAY_RATIO 1.000000\nKALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture +
         "\nKALTO_AUFLOESUNG 32 24\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 2\nKALTO_ANTIALIAS 0\n"
         "KALTO_BILD_TYP RGB\nKALTO_BERECHNE_BILD\n");
    ASSERT_EQ(answer(60), "OK\n\n") << slurp(tmp + "stderr.txt");

    int h = 0, w = 0, type = -1;
    ASSERT_EQ(img_open_read(picture.c_str(), &h, &w, &type), 1);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(type, IMG_TYPE_RGB);
    // The wall lies in the middle of the picture, lit from the camera; the
    // background around it stays black.
    std::vector<uint8_t> r(32), g(32), b(32);
    int lit = 0, lit_border = 0;
    for (int y = 0; y < h; y++) {
        ASSERT_EQ(img_read_line(r.data(), g.data(), b.data()), 1);
        for (int x = 0; x < w; x++) {
            bool on = r[x] + g[x] + b[x] > 60;
            lit += on;
            if (on && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
                lit_border++;
        }
    }
    img_close_read();
    EXPECT_GT(lit, 4);
    EXPECT_LT(lit, w * h / 2);
    EXPECT_EQ(lit_border, 0);

    // Without a display the status line's texts go to standard error as
    // plain lines: the commands, the line progress (a few times a second at
    // most, not once a picture line) and the time taken.
    const std::string err = slurp(tmp + "stderr.txt");
    EXPECT_NE(err.find("kalto3: KALTO_BERECHNE_BILD\n"), std::string::npos) << err;
    EXPECT_NE(err.find("kalto3: Rechenzeit:  0 Stunden, 0 Minuten, "), std::string::npos) << err;
    size_t progress = 0;
    for (size_t at = err.find("kalto3: Zeile : "); at != std::string::npos; at = err.find("kalto3: Zeile : ", at + 1))
        progress++;
    EXPECT_GE(progress, 1u) << err;
    EXPECT_LE(progress, 3u) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos);

    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(), "OK\n\n");
    EXPECT_EQ(ended(), 0);
}

// Remote mode takes no resolution from the configuration: a render before
// any KALTO_AUFLOESUNG or KALTO_DISPLAY_RATIO has the default picture size.
TEST_F(Kalto3Program, RenderBeforeAnySizeHasTheDefaultSize)
{
    ASSERT_TRUE(start());
    TestFrame f;
    SceneBytes scene = scene_file({dre2("Wand", f, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, {0})});
    ASSERT_TRUE(scene.write(tmp + "tmp.q3"));
    std::string picture = tmp + "bild.rgb";
    send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture +
         "\nKALTO_BILD_TYP RGB\nKALTO_BERECHNE_BILD\n");
    ASSERT_EQ(answer(60), "OK\n\n") << slurp(tmp + "stderr.txt");
    int h = 0, w = 0, type = -1;
    ASSERT_EQ(img_open_read(picture.c_str(), &h, &w, &type), 1);
    img_close_read();
    EXPECT_EQ(w, RND_DEFAULT_WIDTH);
    EXPECT_EQ(h, RND_DEFAULT_HEIGHT);
    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(), "OK\n\n");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Kalto3Program, SemaphoreWithoutScriptAndBadArguments)
{
    ASSERT_TRUE(start());
    put(tmp + "bscript.sem", "xxxx");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists(tmp + "bscript.sem") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(tmp + "bscript.sem"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(tmp + "bergeb.sem"));

    send("KALTO_AUFLOESUNG 32\n");
    EXPECT_EQ(answer(), "ERROR\nparameter falsch : KALTO_AUFLOESUNG 32\n\n");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Kalto3Program, CloseRequestWhileIdleAnswersAbbruch)
{
    ASSERT_TRUE(start());
    send("KALTO_HUHU\n");
    ASSERT_EQ(answer(), "OK\n\n");
    kill(pid, SIGTERM);
    EXPECT_EQ(answer(), "ABBRUCH\n\n");
    EXPECT_EQ(ended(), 0);
}

// Before the first script the close box does nothing, but kill or Ctrl-C
// still end a renderer that nobody talks to.
TEST_F(Kalto3Program, SignalBeforeTheFirstScriptEndsTheProgram)
{
    ASSERT_TRUE(start());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // signals taken by then
    kill(pid, SIGTERM);
    EXPECT_EQ(answer(), "ABBRUCH\n\n");
    EXPECT_NE(ended(), -1);
}

// A signal during a render (kill, Ctrl-C, a closed terminal) stops it: the
// answer is ABBRUCH, the cut picture is removed and the program ends.
TEST_F(Kalto3Program, SignalsDuringARenderAnswerAbbruchAndDropThePicture)
{
    write_wall();
    if (HasFatalFailure())
        return;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string err = tmp + "stderr_" + std::to_string(sig) + ".txt";
        const std::string picture = tmp + "bild.rgb";
        ASSERT_TRUE(spawn(&pid, tmp, err));
        send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture +
             "\nKALTO_AUFLOESUNG 8000 6000\nKALTO_ANTIALIAS 4\nKALTO_BILD_TYP RGB\nKALTO_BERECHNE_BILD\n");
        // Once the render shows its progress, the signal comes.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (slurp(err).find("Zeile : ") == std::string::npos && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(slurp(err).find("Zeile : "), std::string::npos) << slurp(err);
        kill(pid, sig);
        EXPECT_EQ(answer(), "ABBRUCH\n\n") << slurp(err);
        EXPECT_NE(ended(), -1);
        EXPECT_FALSE(fs::exists(picture));
    }
}

// A bumpy ring of n x n points and 2 n n triangles (a closed mesh, so that
// the triangles may outnumber the points a scene can bring), a camera above
// it, with depth of field when dof, and a light.
SceneBytes ring_scene(int n, bool dof)
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const float u = 6.2831853f * i / n, v = 6.2831853f * j / n;
            const float r = 0.15f + 0.01f * std::sin(u * 13) * std::cos(v * 11);
            points.push_back({0.5f + (0.35f + r * std::cos(v)) * std::cos(u), r * std::sin(v),
                              0.5f + (0.35f + r * std::cos(v)) * std::sin(u)});
        }
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const uint32_t a = j * n + i, b = j * n + (i + 1) % n, c = ((j + 1) % n) * n + i,
                           d = ((j + 1) % n) * n + (i + 1) % n;
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    TestFrame f, cam, lamp;
    cam.origin = {0.5f, 2.2f, 0.5f};
    lamp.origin = {0.5f, 4, 1.5f};
    return scene_file({dre2("Ring", f, points, triangles, std::vector<uint8_t>(triangles.size() / 3, 0)),
                       rka2(cam, 30.0f, dof ? 1u : 0u), lgh3(lamp, 1, {1, 1, 1}, 90.0f, 0)});
}

// A signal asks the renderer to end, whatever its script is doing when it
// comes: handed over but not yet picked up, reading the scene, tracing the
// lines, writing the picture, or in the post pass (depth of field) over it.
// Each time the answer is ABBRUCH, the program ends, and the picture folder
// holds the older picture as it was and nothing else (no cut picture, no
// work file, no depth map).
TEST_F(Kalto3Program, SignalAtEveryMomentOfAScriptAnswersAbbruchAndKeepsTheOldPicture)
{
    enum Moment { HANDED_OVER, READING, LINES, WRITING, POST_PASS };
    struct Case {
        const char* name;
        Moment moment;
        bool dof;  // the scene has depth of field: a post pass follows the lines
        int sig;
    } const cases[] = {
        {"handed over, not yet picked up", HANDED_OVER, true, SIGTERM},
        {"reading the scene", READING, false, SIGHUP},
        {"tracing the lines", LINES, true, SIGINT},
        {"writing the picture", WRITING, false, SIGTERM},
        {"post pass", POST_PASS, true, SIGTERM},
    };
    // 173 x 173 points: nearly 60000 triangles to read; the small ring
    // renders fast, so that its post pass starts soon.
    ASSERT_TRUE(ring_scene(173, false).write(tmp + "gross.q3"));
    ASSERT_TRUE(ring_scene(60, true).write(tmp + "dof.q3"));
    const std::string pictures = tmp + "bilder/", picture = pictures + "bild.tif";
    // Some file beside the older picture holds bytes: the new picture (or
    // a work file) is being written.
    auto writing = [&] {
        for (const auto& e : fs::directory_iterator(pictures))
            if (e.path() != picture && e.is_regular_file() && e.file_size() > 0)
                return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(pictures);
        fs::create_directories(pictures);
        put(picture, "alt");
        const std::string err = tmp + "stderr_" + std::to_string(c.moment) + ".txt";
        ASSERT_TRUE(spawn(&pid, tmp, err));
        send("KALTO_HUHU\n");
        ASSERT_EQ(answer(), "OK\n\n") << slurp(err);
        send("KALTO_LESE_SZENE " + tmp + (c.dof ? "dof.q3" : "gross.q3") + "\nKALTO_BILD_NAME " + picture +
             "\nKALTO_AUFLOESUNG 4000 3000\nKALTO_BILD_TYP TIFF24\nKALTO_BERECHNE_BILD\n");
        const char* shown = c.moment == READING     ? "kalto3: KALTO_LESE_SZENE"
                            : c.moment == LINES     ? "kalto3: Zeile : "
                            : c.moment == POST_PASS ? "kalto3: Bild-Nachbrenner"
                                                    : nullptr;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto reached = [&] {
            return c.moment == WRITING ? writing() : !shown || slurp(err).find(shown) != std::string::npos;
        };
        while (!reached() && !fs::exists(tmp + "bergeb.sem") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(reached()) << slurp(err);
        kill(pid, c.sig);
        EXPECT_EQ(answer(), "ABBRUCH\n\n") << slurp(err);
        EXPECT_NE(ended(), -1) << "still running after the signal";
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(pictures))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"bild.tif"});
        const std::string kept = slurp(picture);
        EXPECT_TRUE(kept == "alt") << "the older picture was replaced by " << kept.size() << " bytes";
        fs::remove(tmp + "bscript.txt");
    }
}

// A picture size that the picture's type cannot hold is answered at once,
// before any line is traced, with the cause; the older picture stays. A
// frame with depth of field is rendered into a Kalto picture first, whose
// limit then counts too.
TEST_F(Kalto3Program, SizeThePictureTypeCannotHoldIsRefusedBeforeRendering)
{
    write_wall();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ring_scene(20, true).write(tmp + "dof.q3"));
    struct Case {
        const char* scene;
        const char* size;
        const char* type;
        const char* message;
    } const cases[] = {
        {"tmp.q3", "65535 21850", "TIFF24",
         "TIFF24-Bild zu gross: 65535 x 21850 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
        {"tmp.q3", "65535 21850", "IFF24",
         "IFF24-Bild zu gross: 65535 x 21850 Pixel passen nicht in eine Datei von hoechstens 4 GB"},
        {"dof.q3", "40000 100", "TIFF24", "KALTO-Bild hoechstens 32767 x 32767 Pixel"},
    };
    const std::string picture = tmp + "bild";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.size + " " + c.scene);
        put(picture, "alt");
        const std::string err = tmp + "stderr_size.txt";
        ASSERT_TRUE(spawn(&pid, tmp, err));
        send("KALTO_LESE_SZENE " + tmp + c.scene + "\nKALTO_BILD_NAME " + picture + "\nKALTO_AUFLOESUNG " + c.size +
             "\nKALTO_BILD_TYP " + c.type + "\nKALTO_BERECHNE_BILD\n");
        EXPECT_EQ(answer(20), std::string("ERROR\n") + c.message + "\n\n") << slurp(err);
        EXPECT_NE(ended(), -1);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        EXPECT_EQ(slurp(picture), "alt");
    }
}

TEST_F(Kalto3Program, MissingHomeVariableStopsTheStart)
{
    ASSERT_TRUE(start(false));
    const int status = ended();
    EXPECT_NE(status, -1);
    EXPECT_NE(status, 0) << "a failed start ends with a non-zero status";
    EXPECT_NE(slurp(tmp + "stderr.txt").find("QVL3 nicht gesetzt"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp + "bergeb.sem"));
}

TEST_F(Kalto3Program, MissingConfigurationStopsTheStart)
{
    fs::remove(home + "qvl3.cfg");
    ASSERT_TRUE(start());
    const int status = ended();
    EXPECT_NE(status, -1);
    EXPECT_NE(status, 0) << "a failed start ends with a non-zero status";
    EXPECT_NE(slurp(tmp + "stderr.txt").find("Konfig-Datei " + home + "qvl3.cfg nicht da"), std::string::npos)
        << slurp(tmp + "stderr.txt");
    EXPECT_FALSE(fs::exists(tmp + "bergeb.sem"));
}

// An argument that names no folder the renderer can work in ends the start
// at once with a message and a non-zero status; no command file is written
// beside it or in the current folder.
TEST_F(Kalto3Program, ArgumentThatIsNoUsableFolderEndsTheStart)
{
    const std::string cwd = tmp + "cwd/";
    fs::create_directories(cwd);
    put(tmp + "datei", "keine Mappe");
    const std::string cases[] = {"/does/not/exist/", "/does/not/exist", "hilfe", tmp + "datei", tmp + "datei/"};
    for (const std::string& argument : cases) {
        SCOPED_TRACE(argument);
        pid_t child = -1;
        const std::string err = tmp + "err.txt";
        ASSERT_TRUE(spawn(&child, argument, err, true, cwd));
        const int status = wait_end(&child, 10);
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        EXPECT_NE(status, -1) << "still running";
        EXPECT_NE(status, 0);
        EXPECT_NE(slurp(err).find("Temp-Verzeichnis " + argument + " nicht zu benutzen"), std::string::npos)
            << slurp(err);
        EXPECT_TRUE(fs::is_empty(cwd));
        for (const auto& entry : fs::directory_iterator(tmp))
            EXPECT_EQ(entry.path().filename().string().find("bergeb"), std::string::npos) << entry.path();
    }
}

// A folder named without its trailing separator is the folder: the command
// files are looked for inside it and the answers written there.
TEST_F(Kalto3Program, FolderWithoutTrailingSeparatorIsServed)
{
    const std::string folder = tmp.substr(0, tmp.size() - 1);
    ASSERT_TRUE(spawn(&pid, folder, home + "stderr.txt"));
    send("KALTO_HUHU\n");
    EXPECT_EQ(answer(), "OK\n\n") << slurp(home + "stderr.txt");
    EXPECT_FALSE(fs::exists(folder + "bergeb.txt"));
    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(), "OK\n\n");
    EXPECT_EQ(ended(), 0);
}

// A second renderer on a folder that one already serves says so and ends;
// the first one goes on answering alone, and once it has ended the folder
// can be served again.
TEST_F(Kalto3Program, SecondRendererOnOneFolderEnds)
{
    ASSERT_TRUE(start());
    send("KALTO_HUHU\n");
    ASSERT_EQ(answer(), "OK\n\n");
    pid_t second = -1;
    const std::string err = home + "second.txt";
    ASSERT_TRUE(spawn(&second, tmp, err));
    const int status = wait_end(&second, 10);
    if (second > 0) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    EXPECT_NE(status, -1) << "the second renderer still runs";
    EXPECT_NE(status, 0);
    EXPECT_NE(slurp(err).find("schon von einem anderen kalto3 bedient"), std::string::npos) << slurp(err);

    send("KALTO_HUHU\n");
    EXPECT_EQ(answer(), "OK\n\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(tmp + "bergeb.sem")) << "a second answer";
    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(), "OK\n\n");
    EXPECT_EQ(ended(), 0);

    ASSERT_TRUE(start());
    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(), "OK\n\n");
    EXPECT_EQ(ended(), 0);
}

// Through the command files, as the modeler sends them: a picture that
// cannot be written is answered "ERROR" (never "OK") and what stands at its
// name stays when it is no plain file (a private device node standing for
// /dev/full, an empty folder); sizes no picture can have are bad arguments.
TEST_F(Kalto3Program, BrokenPicturesAreErrorsAndKeepWhatIsNoPlainFile)
{
    write_wall();
    if (HasFatalFailure())
        return;
    const std::string full = tmp + "full", folder = tmp + "leer";
    const bool have_node = mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (!have_node && geteuid() == 0)
        ADD_FAILURE() << "no device node could be made";
    fs::create_directories(folder);
    struct Case {
        std::string picture, type, size;
        std::string answer_start;
        bool needs_node;
    } const cases[] = {
        {full, "KALTO", "32 24", "ERROR\n" + full + " nicht zu oeffnen\n", true},
        {folder, "TIFF24", "32 24", "ERROR\n", false},
        {folder, "JPEG", "32 24", "ERROR\n", false},
        {tmp + "bild.rgb", "RGB", "0 0", "ERROR\nparameter falsch : KALTO_AUFLOESUNG 0 0\n", false},
        {tmp + "bild.rgb", "RGB", "- +", "ERROR\nparameter falsch : KALTO_AUFLOESUNG - +\n", false},
    };
    for (const Case& c : cases) {
        if (c.needs_node && !have_node)
            continue;
        SCOPED_TRACE(c.type + " " + c.picture + " " + c.size);
        ASSERT_TRUE(start());
        send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + c.picture + "\nKALTO_BILD_TYP " + c.type +
             "\nKALTO_AUFLOESUNG " + c.size + "\nKALTO_RAYTRACE_TIEFE 1\nKALTO_BERECHNE_BILD\n");
        const std::string got = answer(60);
        EXPECT_EQ(got.rfind(c.answer_start, 0), 0u) << got;
        EXPECT_NE(ended(), -1);
        struct stat st;
        if (c.picture != tmp + "bild.rgb") {
            ASSERT_EQ(stat(c.picture.c_str(), &st), 0) << "deleted";
        }
        if (c.needs_node) {
            EXPECT_TRUE(S_ISCHR(st.st_mode));
        } else if (c.picture == folder) {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
        EXPECT_FALSE(fs::exists(tmp + "bild.rgb"));
    }
}

// Under a file-size limit below the picture's size the write fails and is
// answered "ERROR" with its reason; kalto3 is not killed (it ends as after
// any error), and the older picture of that name stays byte for byte with
// nothing left beside it.
TEST_F(Kalto3Program, FileSizeLimitIsAWriteErrorAndKeepsTheOldPicture)
{
    write_wall();
    if (HasFatalFailure())
        return;
    // 8 blocks of 512 bytes; the pictures of 400 x 300 take from 6,600 (TIFF24)
    // to 360,000 bytes (RGB).
    shell_before = "ulimit -f 8 && ";
    for (const char* type : {"TIFF24", "IFF24", "RGB"}) {
        SCOPED_TRACE(type);
        const std::string picture = tmp + "bild." + type;
        put(picture, "altes Bild");
        ASSERT_TRUE(start());
        send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture + "\nKALTO_BILD_TYP " + type +
             "\nKALTO_AUFLOESUNG 400 300\nKALTO_RAYTRACE_TIEFE 1\nKALTO_BERECHNE_BILD\n");
        const std::string got = answer(60);
        EXPECT_EQ(got.rfind("ERROR\nFehler beim Schreiben von  " + picture, 0), 0u) << got;
        const int status = ended();
        EXPECT_NE(status, 128) << "killed by a signal";
        EXPECT_NE(status, -1);
        EXPECT_TRUE(slurp(picture) == "altes Bild") << "the old picture was replaced";
        EXPECT_FALSE(fs::exists(picture + "~"));
        fs::remove(picture);
    }
}

// Under an address-space limit the picture writer gets no memory for a
// large picture: the answer names memory as the cause (not the file or a
// write error), kalto3 is not killed, and the older picture of that name
// stays as it was.
TEST_F(Kalto3Program, MemoryLimitIsAnsweredKeinSpeicherAndKeepsTheOldPicture)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
#endif
    write_wall();
    if (HasFatalFailure())
        return;
    // One tracing thread under an address-space limit: the program, the
    // scene and the lines fit; the JPEG writer's picture does not, when it
    // opens a picture of 8000 x 6000 (over 144 MB), or when the post pass
    // writes the blurred picture of a frame rendered with depth of field
    // into a small work file. (The TIFF writer streams its strips to the
    // file and needs little memory.) Eight threads keep more of the widest
    // lines in flight (about 19 of 65535 pixels, over 30 MB) than the limit
    // leaves, where one thread's fit: the line loop runs out of memory.
    struct Case {
        const char* type;
        const char* size;
        int limit_kb;
        bool depth_of_field;
        const char* threads;
    } const cases[] = {
        {"JPEG", "8000 6000", 131072, false, "1"},
        {"JPEG", "4000 3000", 40960, true, "1"},
        {"TIFF24", "65535 2", 45056, false, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.size + (c.depth_of_field ? " after the post pass" : "") + ", " +
                     c.threads + " threads");
        shell_before =
            "ulimit -v " + std::to_string(c.limit_kb) + " && QVL3_THREADS=" + c.threads + " && export QVL3_THREADS && ";
        const std::string picture = tmp + "bild." + c.type;
        put(picture, "altes Bild");
        ASSERT_TRUE(start());
        send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture + "\nKALTO_BILD_TYP " + c.type +
             "\nKALTO_AUFLOESUNG " + c.size + "\nKALTO_RAYTRACE_TIEFE 1\nKALTO_TIEFEN_UNSCHAERFE " +
             (c.depth_of_field ? "1" : "0") + "\nKALTO_BERECHNE_BILD\n");
        EXPECT_EQ(answer(60), "ERROR\nkein Speicher\n\n") << slurp(tmp + "stderr.txt");
        const int status = ended();
        EXPECT_NE(status, 128) << "killed by a signal";
        EXPECT_NE(status, -1);
        if (c.depth_of_field) {
            EXPECT_NE(slurp(tmp + "stderr.txt").find("Bild-Nachbrenner"), std::string::npos)
                << "the limit stopped the frame before its post pass";
        }
        EXPECT_TRUE(slurp(picture) == "altes Bild") << "the old picture was replaced";
        for (const auto& entry : fs::directory_iterator(tmp)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "tmp.q3" || name == "stderr.txt" || name == "bscript.txt" ||
                        name == "bild." + std::string(c.type))
                << "left behind: " << name;
        }
        fs::remove(picture);
    }
}

// The scene is read only as a plain file (or through a link to one), the
// depth map is made new as the frame's own file: a pipe or a folder under
// either name, or a link at the depth map's name, is answered "<name> nicht
// zu oeffnen" at once (opening a pipe would hold kalto3 until someone wrote
// into it, a link would have the depth map written into the file it points
// to and then deleted), and what has the name stays as it was.
TEST_F(Kalto3Program, SceneAndDepthMapNamesThatAreNoPlainFileAreRefused)
{
    write_wall();
    if (HasFatalFailure())
        return;
    enum Kind { PIPE, FOLDER, LINK };
    struct Case {
        bool depth_map;  // the depth map's name, else the scene's
        Kind kind;
    } const cases[] = {{false, PIPE}, {false, FOLDER}, {false, LINK}, {true, PIPE}, {true, FOLDER}, {true, LINK}};
    for (const Case& c : cases) {
        const std::string picture = tmp + "bild.rgb", depth = tmp + "bild.dpt";
        const std::string name = c.depth_map ? depth : tmp + "szene.q3";
        SCOPED_TRACE(name + (c.kind == PIPE ? " pipe" : c.kind == FOLDER ? " folder" : " link"));
        if (c.kind == PIPE) {
            ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
        } else if (c.kind == FOLDER) {
            ASSERT_TRUE(fs::create_directory(name));
        } else if (c.depth_map) {
            put(tmp + "tiefen.dat", "");
            fs::create_symlink(tmp + "tiefen.dat", name);
        } else {
            fs::create_symlink(tmp + "tmp.q3", name);
        }
        ASSERT_TRUE(start());
        send("KALTO_LESE_SZENE " + (c.depth_map ? tmp + "tmp.q3" : name) + "\nKALTO_BILD_NAME " + picture +
             "\nKALTO_TIEFEN_UNSCHAERFE " + (c.depth_map ? "1" : "0") +
             "\nKALTO_BILD_TYP RGB\nKALTO_AUFLOESUNG 32 24\nKALTO_RAYTRACE_TIEFE 1\nKALTO_BERECHNE_BILD\n");
        const std::string got = answer(20);
        if (c.kind == LINK && !c.depth_map) {
            EXPECT_EQ(got, "OK\n\n") << slurp(tmp + "stderr.txt");
            EXPECT_TRUE(fs::exists(picture));
        } else {
            EXPECT_EQ(got, "ERROR\n" + name + " nicht zu oeffnen\n\n") << slurp(tmp + "stderr.txt");
            EXPECT_FALSE(fs::exists(picture));
            const fs::file_status st = fs::symlink_status(name);
            EXPECT_EQ(st.type(), c.kind == PIPE     ? fs::file_type::fifo
                                 : c.kind == FOLDER ? fs::file_type::directory
                                                    : fs::file_type::symlink);
            if (c.kind == LINK) {
                EXPECT_EQ(slurp(tmp + "tiefen.dat"), "");
            }
        }
        if (got == "OK\n\n") {
            send("KALTO_FERTIG\n");
            EXPECT_EQ(answer(), "OK\n\n");
        }
        EXPECT_NE(ended(), -1);  // after an error kalto3 ends by itself
        if (pid > 0) {           // still held by the pipe
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        fs::remove_all(name);
        fs::remove(picture);
    }
}

// The file a picture is written into beside its name is made new: a pipe, a
// folder or a link (to a file elsewhere) under that name is answered
// "<picture> nicht zu oeffnen" at once, where a pipe held kalto3 for ever
// and a link had the picture written into the file it points to. The older
// picture, the file elsewhere and what was put there stay as they were, and
// kalto3 ends after the error as after any other.
TEST_F(Kalto3Program, PictureWrittenBesideItsNameNeverThroughWhatHasThatName)
{
    write_wall();
    if (HasFatalFailure())
        return;
    const std::string picture = tmp + "bild.rgb", side = picture + "~", elsewhere = tmp + "anderswo.dat";
    for (const char* kind : {"pipe", "folder", "link"}) {
        SCOPED_TRACE(kind);
        put(picture, "altes Bild");
        put(elsewhere, "anderswo");
        if (std::string(kind) == "pipe")
            ASSERT_EQ(mkfifo(side.c_str(), 0600), 0);
        else if (std::string(kind) == "folder")
            ASSERT_TRUE(fs::create_directory(side));
        else
            fs::create_symlink(elsewhere, side);
        ASSERT_TRUE(start());
        send("KALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture +
             "\nKALTO_BILD_TYP RGB\nKALTO_AUFLOESUNG 32 24\nKALTO_RAYTRACE_TIEFE 1\nKALTO_BERECHNE_BILD\n");
        EXPECT_EQ(answer(20), "ERROR\n" + picture + " nicht zu oeffnen\n\n") << slurp(tmp + "stderr.txt");
        EXPECT_NE(ended(), -1);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        EXPECT_EQ(slurp(picture), "altes Bild");
        EXPECT_EQ(slurp(elsewhere), "anderswo");
        fs::remove_all(side);
    }
}

}  // namespace
