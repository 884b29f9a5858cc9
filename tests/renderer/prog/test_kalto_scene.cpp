// A whole scene of the object model rendered by the built kalto3 program,
// driven through the command files with the script the modeler sends for one
// picture: a floor with a picture texture, a fog body, a glass ball and two
// lights, antialiased and written as a 24-bit TIFF.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pictures/picture.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/written_scene.h"

extern char** environ;

namespace {

using namespace written;
namespace fs = std::filesystem;

constexpr int k_width = 64, k_height = 48;
constexpr int k_threshold = 35;  // MAX_ANTIAL of the test's configuration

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

// A picture as rows of red, green and blue bytes, top row first.
struct Picture {
    int width = 0, height = 0, type = -1;
    std::vector<std::array<std::vector<uint8_t>, 3>> rows;
    int at(int x, int y, int c) const
    {
        return rows[static_cast<size_t>(y)][static_cast<size_t>(c)][static_cast<size_t>(x)];
    }
};

bool read_picture(const std::string& path, Picture* p)
{
    if (img_open_read(path.c_str(), &p->height, &p->width, &p->type) != 1)
        return false;
    p->rows.resize(static_cast<size_t>(p->height));
    bool ok = true;
    for (auto& row : p->rows) {
        for (auto& channel : row)
            channel.assign(static_cast<size_t>(p->width), 0);
        ok = ok && img_read_line(row[0].data(), row[1].data(), row[2].data()) == 1;
    }
    img_close_read();
    return ok;
}

class KaltoScene : public ::testing::Test {
protected:
    std::string base, home, tmp, textures;
    pid_t pid = -1;

    void SetUp() override
    {
        start_object_model();
        base = test_scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        home = base + "home/";
        tmp = base + "tmp/";
        textures = home + "texturen/";
        fs::create_directories(tmp);
        fs::create_directories(textures);
        put(home + "qvl3.cfg", "; Testkonfiguration\nAUFLOESUNG 64 48\nMAX_ANTIAL " + std::to_string(k_threshold) +
                                   "\nTEXTUR_PFAD " + textures + "\n");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        list_free_with_data(txm_texture_paths);
        txm_texture_paths = nullptr;
        stop_object_model();
        fs::remove_all(base);
    }

    // An 8 x 8 checker of red and white tiles, written with our writer.
    void write_checker(const std::string& path)
    {
        ASSERT_EQ(img_open_write(path.c_str(), 8, 8, IMG_TYPE_RGB, 0), 1);
        for (int y = 0; y < 8; y++) {
            uint8_t r[8], g[8], b[8];
            for (int x = 0; x < 8; x++) {
                bool white = ((x / 2) + (y / 2)) % 2 == 0;
                r[x] = 240;
                g[x] = b[x] = white ? 240 : 30;
            }
            ASSERT_EQ(img_write_line(r, g, b), 1);
        }
        ASSERT_EQ(img_close_write(), 1);
    }

    // The scene, written to tmp.q3 in the temporary folder as the modeler
    // writes it before a render.
    void write_scene()
    {
        write_checker(textures + "fliesen.rgb");
        list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(strdup(textures.c_str())));

        ambient(0.15f, 0.15f, 0.17f);
        QVL_OBJEKT* tiles = named(CLS_TEXTUR_MAT, "Fliesen");
        float tile_rgb[3] = {0.5f, 0.5f, 0.5f};
        int status = 0;
        ASSERT_TRUE(mat_set_colour(tiles, tile_rgb) && txm_set_file(tiles, 0, "fliesen.rgb", &status));
        ASSERT_EQ(status, 0);
        QVL_OBJEKT* glass = surface("Glas", {0.85f, 0.95f, 1.0f}, 0.05f, 0.1f, 0.85f, 1.5f);
        QVL_OBJEKT* fog = named(CLS_NEBEL, "Dunst");
        float fog_values[NEBEL_VALUE_COUNT] = {0.3f, 0.6f, 1.5f, 1.0f, 0.0f};
        ASSERT_TRUE(nebel_set_mode(fog, 1) && nebel_set_values(fog, fog_values));

        GEO_OBJEKT* floor = body("Boden");
        Vec3 floor_centre = {0, 0, -0.25f};
        ASSERT_TRUE(prim_build_box(floor, &floor_centre, 12.0f, 12.0f, 0.5f));
        bind(floor, tiles, 0, drei_get_triangle_count(floor) - 1);

        GEO_OBJEKT* ball = body("Glaskugel");
        Vec3 ball_centre = {-0.8f, 0.0f, 1.0f};
        ASSERT_TRUE(prim_build_sphere(ball, &ball_centre, 1.0f, 16, 24, 1));
        bind(ball, glass, 0, drei_get_triangle_count(ball) - 1);

        GEO_OBJEKT* cloud = body("Nebelkugel");
        Vec3 cloud_centre = {1.6f, -1.0f, 1.2f};
        ASSERT_TRUE(prim_build_sphere(cloud, &cloud_centre, 1.2f, 8, 12, 1));
        bind(cloud, fog, 0, drei_get_triangle_count(cloud) - 1);

        const struct {
            const char* name;
            Vec3 at, rgb;
        } lights[] = {{"Sonne", {6, 9, 11}, {1.0f, 0.97f, 0.9f}}, {"Fuelllicht", {-9, 5, 6}, {0.4f, 0.4f, 0.5f}}};
        for (const auto& l : lights) {
            GEO_OBJEKT* light = GEO(named(CLS_LICHT, l.name));
            float colour[3] = {l.rgb.x, l.rgb.y, l.rgb.z};
            ASSERT_TRUE(licht_set_kind(light, 0) && licht_set_colour(light, colour));
            aim(light, l.at, {0, 0, 0});
        }

        GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
        ASSERT_TRUE(kam_set_opening_angle(cam, 40.0f));
        aim(cam, {0.4f, 4.5f, 2.4f}, {0.4f, -0.5f, 0.9f});
        ASSERT_TRUE(write_world(tmp + "tmp.q3"));
    }

    bool start()
    {
        std::string cmd =
            "exec env QVL3=" + home + " QVL3_HEADLESS=1 '" + KALTO3_EXE + "' " + tmp + " 2>" + base + "stderr.txt";
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        return posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    // As the modeler sends: the text and a newline into bscript.txt, then
    // "xxxx" into bscript.sem.
    void send(const std::string& script)
    {
        put(tmp + "bscript.txt", script + "\n");
        put(tmp + "bscript.sem", "xxxx");
    }
    // The answer once bergeb.sem is there (both files then deleted), or ""
    // after the time-out.
    std::string answer(int seconds)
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
    int ended(int seconds = 10)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // The nine-line script of one picture, as the modeler builds it.
    std::string render_script(const std::string& picture, int antialias)
    {
        return "KALTO_DISPLAY_RATIO 1.333333\nKALTO_LESE_SZENE " + tmp + "tmp.q3\nKALTO_BILD_NAME " + picture +
               "\nKALTO_AUFLOESUNG " + std::to_string(k_width) + " " + std::to_string(k_height) +
               "\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 4\nKALTO_ANTIALIAS " + std::to_string(antialias) +
               "\nKALTO_BILD_TYP TIFF24\nKALTO_BERECHNE_BILD\n";
    }
    // One renderer run per picture, ended with KALTO_FERTIG as the modeler
    // ends it after the answer.
    void render(const std::string& picture, int antialias)
    {
        ASSERT_TRUE(start());
        send("KALTO_HUHU");
        ASSERT_EQ(answer(20), "OK\n\n") << slurp(base + "stderr.txt");
        send(render_script(picture, antialias));
        ASSERT_EQ(answer(120), "OK\n\n") << slurp(base + "stderr.txt");
        send("KALTO_FERTIG");
        EXPECT_EQ(answer(10), "OK\n\n");
        EXPECT_EQ(ended(), 0);
    }
};

// A pixel the antialiasing marks: a channel differs by more than the
// threshold from its left neighbour, in its own line or the line above, or
// from the pixel above; the left neighbour of such a pixel is marked too.
// Lines and pixels from the second on. (Pixels between background only are
// left out by the renderer: this mark is the wider set.)
std::vector<uint8_t> marks_of(const Picture& p)
{
    std::vector<uint8_t> marked(static_cast<size_t>(p.width * p.height), 0);
    for (int y = 1; y < p.height; y++)
        for (int x = 1; x < p.width; x++)
            for (int c = 0; c < 3; c++) {
                auto differs = [&](int a, int b) { return std::abs(a - b) > k_threshold; };
                if (differs(p.at(x, y, c), p.at(x - 1, y, c)) || differs(p.at(x, y - 1, c), p.at(x - 1, y - 1, c)) ||
                    differs(p.at(x, y, c), p.at(x, y - 1, c))) {
                    marked[static_cast<size_t>(y * p.width + x)] = 1;
                    marked[static_cast<size_t>(y * p.width + x - 1)] = 1;
                }
            }
    return marked;
}

TEST_F(KaltoScene, TexturedFogAndGlassSceneRendersAntialiased)
{
    write_scene();
    if (HasFatalFailure())
        return;
    const std::string level3 = tmp + "bild3.tif", level0 = tmp + "bild0.tif", level1 = tmp + "bild1.tif";
    render(level3, 3);
    if (HasFatalFailure())
        return;

    Picture p3;
    ASSERT_TRUE(read_picture(level3, &p3));
    EXPECT_EQ(p3.type, IMG_TYPE_TIFF24);
    EXPECT_EQ(p3.width, k_width);
    EXPECT_EQ(p3.height, k_height);
    // The floor shows its tiles: both reddish and whitish pixels.
    int red = 0, white = 0;
    for (int y = 0; y < p3.height; y++)
        for (int x = 0; x < p3.width; x++) {
            int r = p3.at(x, y, 0), g = p3.at(x, y, 1), b = p3.at(x, y, 2);
            red += r > 60 && r > 2 * g && r > 2 * b;
            white += g > 60 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);

    // Levels 1 and 3 against level 0: the same traced lines, so a pixel
    // differs only where it is marked; at level 1 it is then the integer mean
    // of its 2 x 2 block up and to the left in the plain picture.
    render(level0, 0);
    render(level1, 1);
    if (HasFatalFailure())
        return;
    Picture p0, p1;
    ASSERT_TRUE(read_picture(level0, &p0));
    ASSERT_TRUE(read_picture(level1, &p1));
    const std::vector<uint8_t> marked = marks_of(p0);
    const struct {
        const Picture* picture;
        bool mean;
    } levels[] = {{&p1, true}, {&p3, false}};
    for (const auto& level : levels) {
        const Picture& p = *level.picture;
        ASSERT_EQ(p.width, p0.width);
        ASSERT_EQ(p.height, p0.height);
        int changed = 0, stray = 0;
        for (int y = 0; y < p0.height && stray < 5; y++)
            for (int x = 0; x < p0.width && stray < 5; x++) {
                bool same = true, mean = y > 0 && x > 0;
                for (int c = 0; c < 3; c++) {
                    same = same && p.at(x, y, c) == p0.at(x, y, c);
                    if (mean) {
                        int sum = p0.at(x - 1, y, c) + p0.at(x, y, c) + p0.at(x - 1, y - 1, c) + p0.at(x, y - 1, c);
                        mean = p.at(x, y, c) == sum / 4;
                    }
                }
                if (same)
                    continue;
                changed++;
                if (!marked[static_cast<size_t>(y * p0.width + x)] || (level.mean && !mean)) {
                    stray++;
                    ADD_FAILURE() << "level " << (level.mean ? 1 : 3) << ": pixel " << x << ", " << y
                                  << " changed without its mark";
                }
            }
        EXPECT_GT(changed, 0) << "level " << (level.mean ? 1 : 3);  // the scene has edges to smooth
    }
}

}  // namespace

// A texture picture that is a pipe holds kalto3 nowhere: the render is
// answered with a message naming the texture, and a stop signal ends the
// renderer (blocked in opening the pipe it would hear neither the script
// nor the signal).
TEST_F(KaltoScene, TextureThatIsAPipeIsAnsweredAndTheRendererEnds)
{
    write_scene();
    if (HasFatalFailure())
        return;
    fs::remove(textures + "fliesen.rgb");
    ASSERT_EQ(mkfifo((textures + "fliesen.rgb").c_str(), 0600), 0);
    ASSERT_TRUE(start());
    send(render_script(tmp + "bild.tif", 0));
    const std::string got = answer(20);
    EXPECT_NE(got.find("fliesen.rgb"), std::string::npos) << got << slurp(base + "stderr.txt");
    if (ended(1) == -1) {
        kill(pid, SIGTERM);
        EXPECT_NE(ended(), -1);
    }
}
