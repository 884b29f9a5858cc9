// The built kalto3 driven through the command files as the modeler drives
// it, on a scene written with the object model: lens flares and depth of
// field end in a JPEG picture and leave nothing beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/written_scene.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment, PATH included.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace written;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// caller's next step; send() relies on that.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class RndFlareProgram : public ::testing::Test {
protected:
    std::string base, home, tmp;
    // Stays -1 until start() succeeds. TearDown signals only a positive value, because kill() with
    // -1 would reach every process the user may signal.
    pid_t pid = -1;
    void SetUp() override
    {
        start_object_model();
        base = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        home = base + "home/";
        tmp = base + "tmp/";
        fs::create_directories(home);
        fs::create_directories(tmp);
        // A flare formula the renderer refuses: it keeps its default.
        put(home + "qvl3.cfg", "; Testkonfiguration\nAUFLOESUNG 64 48\nFL_RAD 0.03+#\n");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            // Reaps the child, also one that has already exited by itself, before its folders are
            // removed.
            waitpid(pid, nullptr, 0);
        }
        stop_object_model();
        fs::remove_all(base);
    }
    bool start()
    {
        // exec makes the shell, and then env, give way to the renderer, so pid names the renderer
        // itself and the SIGKILL in TearDown hits it.
        std::string cmd =
            "exec env QVL3=" + home + " QVL3_HEADLESS=1 '" + KALTO3_EXE + "' " + tmp + " 2>" + base + "stderr.txt";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        // Zero only means that the shell was started. If the renderer cannot run, this shows
        // later, as an empty answer().
        return posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    void send(const std::string& script)
    {
        // The script goes first: the semaphore file announces it, so the reverse order could let a
        // half-written script be read.
        put(tmp + "bscript.txt", script);
        put(tmp + "bscript.sem", "xxxx");
    }
    // Polls every 50 ms for the reply's semaphore and then takes the text. Both files are deleted
    // so that the next call cannot pick up an old reply. A timeout gives an empty string, which
    // never equals the expected "OK\n\n".
    std::string answer(int seconds = 60)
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
    std::string render_script(const std::string& scene, const std::string& picture, const char* type)
    {
        return "KALTO_DISPLAY_RATIO 1.333333\nKALTO_LESE_SZENE " + scene + "\nKALTO_BILD_NAME " + picture +
               "\nKALTO_AUFLOESUNG 64 48\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 2\nKALTO_ANTIALIAS 0\n"
               "KALTO_BILD_TYP " +
               type + "\nKALTO_BERECHNE_BILD\n";
    }
};

// A binary PPM as djpeg writes it: width, height and the pixel bytes.
struct Ppm {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y, int c) const
    {
        // Three bytes per pixel, row by row: at width 64, pixel (32, 24) starts at (24 * 64 + 32)
        // * 3 = 4704. Without the cast, a signed char would turn 200 into -56. The caller keeps x
        // and y inside the picture.
        return static_cast<unsigned char>(pixels[(static_cast<size_t>(y) * width + x) * 3 + c]);
    }
};

bool read_ppm(const std::string& text, Ppm* ppm)
{
    int maxval = 0, used = 0;
    // %n stores the header length and does not count towards the 3. For "P6\n64 48\n255\n" used is
    // 12, and the one whitespace byte after 255 is skipped below, leaving 64 * 48 * 3 = 9216 pixel
    // bytes.
    if (sscanf(text.c_str(), "P6 %d %d %d%n", &ppm->width, &ppm->height, &maxval, &used) != 3 || maxval != 255)
        return false;
    ppm->pixels = text.substr(static_cast<size_t>(used) + 1);
    return ppm->pixels.size() == static_cast<size_t>(ppm->width) * ppm->height * 3;
}

}  // namespace

TEST_F(RndFlareProgram, FlaresAndDepthOfFieldEndInAJpeg)
{
    // A grey wall, a camera in front of it with depth of field, a white
    // light on the camera axis with core and star flares.
    ambient(0.1f, 0.1f, 0.1f);
    QVL_OBJEKT* grey = surface("Grau", {0.4f, 0.4f, 0.4f}, 0.8f, 0.0f, 0.0f, 1.0f);
    GEO_OBJEKT* wall = body("Wand");
    Vec3 centre = {0, 3, 0};
    ASSERT_TRUE(prim_build_box(wall, &centre, 20, 1, 20));
    bind(wall, grey, 0, 11);
    GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
    aim(cam, {0, -6, 0}, {0, 0, 0});
    // 8.5 is the distance from the camera at y -6 to the wall's near face at y 2.5.
    float focus[KAM_FOCUS_WORDS] = {8.5f, 45.0f};
    ASSERT_TRUE(kam_set_focus(cam, 1) && kam_set_focus_params(cam, focus));
    GEO_OBJEKT* lamp = GEO(named(CLS_LICHT, "Lampe"));
    float white[3] = {1, 1, 1};
    ASSERT_TRUE(licht_set_kind(lamp, 0) && licht_set_colour(lamp, white));
    aim(lamp, {0, -1, 0}, {0, 3, 0});
    ASSERT_TRUE(licht_set_effects(lamp, LICHT_FX_KREIS | 16));
    // The renderer is a separate process and sees the scene only through this file, so it is
    // written before the script names it.
    ASSERT_TRUE(write_world(tmp + "tmp.q3"));

    ASSERT_TRUE(start());
    send("KALTO_HUHU\n");
    ASSERT_EQ(answer(20), "OK\n\n") << slurp(base + "stderr.txt");
    // The reply above shows that the bad formula in the configuration is reported without stopping
    // the program.
    EXPECT_NE(slurp(base + "stderr.txt").find("Unerlaubte Zeichen in Formel : "), std::string::npos);

    const std::string picture = tmp + "bild.jpg";
    send(render_script(tmp + "tmp.q3", picture, "JPEG"));
    ASSERT_EQ(answer(), "OK\n\n") << slurp(base + "stderr.txt");
    EXPECT_FALSE(fs::exists(tmp + "bild.dpt"));
    EXPECT_FALSE(fs::exists(tmp + "bild.jpA"));

    const std::string ppm_name = base + "bild.ppm";
    std::string cmd = "djpeg -ppm '" + picture + "' > '" + ppm_name + "'";
    // Needs djpeg on the PATH; a missing tool or an undecodable picture gives a non-zero status.
    ASSERT_EQ(system(cmd.c_str()), 0);
    Ppm ppm;
    ASSERT_TRUE(read_ppm(slurp(ppm_name), &ppm));
    EXPECT_EQ(ppm.width, 64);
    EXPECT_EQ(ppm.height, 48);
    // The light lies on the camera axis, so its flare covers the middle of the 64 by 48 picture.
    // The bounds are loose since JPEG does not keep exact values.
    for (int c = 0; c < 3; c++)
        EXPECT_GT(ppm.at(32, 24, c), 200) << c;
    // The wall away from the light is lit grey, not white.
    EXPECT_LT(ppm.at(2, 2, 0), 200);

    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(20), "OK\n\n");
}
