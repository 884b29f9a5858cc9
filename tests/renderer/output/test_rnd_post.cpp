// The post pass over written frames: flares painted, depth of field, the
// picture left in the type asked for, and nothing left beside it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/renderer/failing_new.h"
#include "tests/renderer/render_kit.h"
#include "renderer/output/flare.h"
#include "renderer/pool.h"
#include "renderer/output/post.h"
#include "renderer/settings.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> statuses;
void keep_status(const char* text) { statuses.push_back(text); }

std::vector<char> bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RndPost : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        ASSERT_TRUE(rnd_recpool_create());
        ASSERT_TRUE(rnd_fml_set_defaults());
        dir = kit::temp_name("post") + "/";
        fs::create_directories(dir);
        statuses.clear();
        rnd_hooks.status_hook = keep_status;
    }
    void TearDown() override
    {
        rnd_hooks.status_hook = nullptr;
        rnd_flare_release();
        rnd_fml_free_all();
        kit::reset();
        rnd_recpool_free();
        fs::remove_all(dir);
    }
    // A dim grey wall behind the origin, the camera looking at it along +y,
    // a light in front of the wall on the view axis with the flare flags.
    void scene(int flags, bool hidden = false)
    {
        kit::reset();
        rnd_settings.shadows_on = 1;
        int grey = kit::material(0.3f, 0.3f, 0.3f, 0.5f, 0, 0, 0, 1.0f);
        kit::tri({-9, 4, -9}, {9, 4, -9}, {0, 4, 9}, grey);
        if (hidden)
            kit::tri({-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, grey);
        kit::camera_y({0, -5, 0}, 2, 1, 0.75f);
        kit::light({0, 2, 0})->flare_flags = flags;
    }
    // Renders and runs the post pass: its result, the message in message.
    int render(const std::string& name, int type, int width = 80, int height = 60)
    {
        rnd_scn_bounds();
        rnd_settings.output_type = type;
        EXPECT_TRUE(rnd_render_frame("scene", width, height, name.c_str())) << rnd_main_error;
        message[0] = 0;
        return rnd_post_pass(message, sizeof message);
    }
    bool saw(const char* status) const { return std::find(statuses.begin(), statuses.end(), status) != statuses.end(); }
    // What a render whose allocation n failed left: nothing beside the
    // picture, and either the whole picture (it coped: no shape or row
    // missing) or the answer "kein Speicher" with the older picture as it
    // was. Counts the refusals.
    void left_right(long n, bool escaped, bool passed, const std::string& answer, const std::string& pic,
                    const kit::Picture& whole, const std::vector<char>& old_bytes, int* refused)
    {
        ASSERT_FALSE(escaped) << "an exception left the render at allocation " << n;
        ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "something was left beside the picture at allocation " << n;
        if (passed) {
            kit::Picture p;
            ASSERT_TRUE(kit::read_picture(pic, &p)) << "allocation " << n;
            ASSERT_TRUE(p.r == whole.r && p.g == whole.g && p.b == whole.b) << "allocation " << n;
            return;
        }
        ++*refused;
        ASSERT_EQ(answer, "kein Speicher") << "allocation " << n;
        ASSERT_EQ(bytes_of(pic), old_bytes) << "the older picture was replaced at allocation " << n;
    }
    char message[256] = "";
};

}  // namespace

// Flares are painted over a Kalto intermediate; the picture ends in the
// type asked for, also when nothing is painted (a hidden light).
TEST_F(RndPost, FinalPictureHasTheRequestedType)
{
    const struct {
        bool hidden;
        int type;
        const char* name;
    } cases[] = {
        {false, IMG_TYPE_JPEG, "bild.jpg"},
        {true, IMG_TYPE_JPEG, "versteckt.jpg"},
        {false, IMG_TYPE_RGB, "bild.rgb"},
        {false, IMG_TYPE_KALTO, "bild.klt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene(1 | 16, c.hidden);
        statuses.clear();
        std::string pic = dir + c.name;
        ASSERT_EQ(render(pic, c.type), 1) << message;
        EXPECT_EQ(rnd_flare_list, nullptr);
        kit::Picture p;
        ASSERT_TRUE(kit::read_picture(pic, &p));
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.width, 80);
        EXPECT_EQ(p.height, 60);
        // The core and the star on the view axis make the centre near white.
        if (!c.hidden) {
            for (int ch = 0; ch < 3; ch++)
                EXPECT_GT(p.at(40, 30, ch), 200) << ch;
            auto first = std::find(statuses.begin(), statuses.end(), "Bild-Nachbrenner...");
            auto last = std::find(statuses.begin(), statuses.end(), "Nachbrenner fertig");
            EXPECT_TRUE(first < last && last != statuses.end());
        } else {
            EXPECT_LT(p.at(40, 30, 0), 120);
        }
        std::string a = pic;
        a.back() = 'A';
        EXPECT_FALSE(fs::exists(a));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        fs::remove(pic);
    }
}

// A frame without flares and depth of field is left as the tracer wrote it.
TEST_F(RndPost, NothingToDoLeavesThePictureAlone)
{
    scene(0);
    std::string pic = dir + "bild.jpg";
    rnd_scn_bounds();
    rnd_settings.output_type = IMG_TYPE_JPEG;
    ASSERT_TRUE(rnd_render_frame("scene", 40, 30, pic.c_str()));
    std::vector<char> before = bytes_of(pic);
    ASSERT_EQ(rnd_post_pass(message, sizeof message), 1);
    EXPECT_EQ(bytes_of(pic), before);
    EXPECT_FALSE(saw("Bild-Nachbrenner..."));
}

// Without a picture name there is nothing to work on: no pass, no failure.
TEST_F(RndPost, NoPictureNameRunsNoPass)
{
    scene(1 | 2 | 4 | 8 | 16);
    ASSERT_EQ(render("", IMG_TYPE_JPEG), 1) << message;
    EXPECT_EQ(rnd_flare_list, nullptr);
    EXPECT_FALSE(saw("Bild-Nachbrenner..."));
}

// Depth of field: the picture is blurred through its depth map, which is
// gone afterwards.
TEST_F(RndPost, DepthOfFieldReadsAndDropsTheDepthMap)
{
    scene(0, true);
    std::string sharp = dir + "scharf.rgb";
    ASSERT_EQ(render(sharp, IMG_TYPE_RGB), 1) << message;
    rnd_scene.dof_on = 1;
    rnd_scene.dof_values[0] = 1.0f;  // FOCUS near the eye: the scene is out of focus
    rnd_scene.dof_values[1] = 45.0f;
    std::string pic = dir + "tief.rgb";
    ASSERT_EQ(render(pic, IMG_TYPE_RGB), 1) << message;
    rnd_scene.dof_on = 0;
    EXPECT_FALSE(fs::exists(dir + "tief.dpt"));
    EXPECT_TRUE(saw("Nachbrenner fertig"));
    kit::Picture p, q;
    ASSERT_TRUE(kit::read_picture(pic, &p));
    ASSERT_TRUE(kit::read_picture(sharp, &q));
    EXPECT_EQ(p.type, IMG_TYPE_RGB);
    // The edges of the triangle in front of the wall are soft now.
    int changed = 0;
    for (size_t i = 0; i < p.r.size(); i++)
        changed += p.r[i] != q.r[i];
    EXPECT_GT(changed, 40);
}

// With every work name taken the frame renders into the picture's own name
// and the pass makes the picture from it in place: the picture ends in the
// type asked for, the other files stay as they were, the flare records go
// back.
TEST_F(RndPost, NoFreeWorkNameMakesThePictureInPlace)
{
    scene(1);
    // File names are compared without case: "bild.rgB" is the picture
    // itself, never its work file.
    std::string pic = dir + "bild.rgb";
    for (char c = 'A'; c <= 'Z'; c++) {
        if (c == 'B')
            continue;
        std::string taken = pic;
        taken.back() = c;
        std::ofstream(taken) << "x";
    }
    ASSERT_EQ(render(pic, IMG_TYPE_RGB), 1) << message;
    EXPECT_EQ(rnd_flare_list, nullptr);
    kit::Picture p;
    ASSERT_TRUE(kit::read_picture(pic, &p));
    EXPECT_EQ(p.type, IMG_TYPE_RGB);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 26);
    std::string a = pic;
    a.back() = 'A';
    EXPECT_EQ(bytes_of(a), std::vector<char>{'x'});
}

// A star of more rays than the outline holds is painted with 40.
TEST_F(RndPost, StarOfManyRaysIsCutTo40)
{
    char text[200];
    ASSERT_TRUE(rnd_fml_set(RND_FML_SF_NSTRAHL, "100", text, sizeof text));
    scene(16);
    std::string pic = dir + "stern.rgb";
    ASSERT_EQ(render(pic, IMG_TYPE_RGB), 1) << message;
    kit::Picture p;
    ASSERT_TRUE(kit::read_picture(pic, &p));
    EXPECT_GT(p.at(40, 30, 0), 200);
}

// The frame of a picture the pass finishes is rendered into a work file of
// its own: a picture name that is a link keeps the link, and the file it
// points to gets the finished picture in one step; the older picture there
// stays until then, and nothing is written through the link before.
TEST_F(RndPost, LinkedPictureNameGetsOnlyTheFinishedPicture)
{
    scene(1 | 16);
    const std::string real = dir + "echt.rgb", link = dir + "bild.rgb";
    std::ofstream(real) << "altes Bild";
    ASSERT_EQ(symlink("echt.rgb", link.c_str()), 0);
    rnd_scn_bounds();
    rnd_settings.output_type = IMG_TYPE_RGB;
    ASSERT_TRUE(rnd_render_frame("scene", 80, 60, link.c_str())) << rnd_main_error;
    // Between the frame and the pass: the old picture is as it was.
    EXPECT_EQ(bytes_of(real), (std::vector<char>{'a', 'l', 't', 'e', 's', ' ', 'B', 'i', 'l', 'd'}));
    ASSERT_EQ(rnd_post_pass(message, sizeof message), 1) << message;
    EXPECT_TRUE(fs::is_symlink(link));
    kit::Picture p;
    ASSERT_TRUE(kit::read_picture(real, &p));
    EXPECT_EQ(p.type, IMG_TYPE_RGB);
    EXPECT_GT(p.at(40, 30, 0), 200);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A pass that fails leaves the older picture of that name as it was and no
// work file behind.
TEST_F(RndPost, FailedPassKeepsTheOldPicture)
{
    scene(1);
    const std::string pic = dir + "bild.jpg";
    std::ofstream(pic) << "altes Bild";
    rnd_scn_bounds();
    rnd_settings.output_type = IMG_TYPE_JPEG;
    ASSERT_TRUE(rnd_render_frame("scene", 80, 60, pic.c_str())) << rnd_main_error;
    // A file-size limit cuts the finished picture's writing.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int passed = rnd_post_pass(message, sizeof message);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(passed, 0);
    EXPECT_STREQ(message, "Lensflare-berechung nicht geklappt");
    EXPECT_EQ(bytes_of(pic), (std::vector<char>{'a', 'l', 't', 'e', 's', ' ', 'B', 'i', 'l', 'd'}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Whichever allocation of the pass fails, on a frame with every kind of
// flare and depth of field, no exception leaves it: the pass either copes
// or answers "kein Speicher", the older picture of that name stays byte for
// byte with neither the work file nor the depth map beside it, the flare
// records are back, and the next pass makes the same picture as before.
TEST_F(RndPost, EveryFailedAllocationIsAnsweredKeinSpeicherAndKeepsTheOldPicture)
{
#if !QVL3_FAILING_NEW
    GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#else
    const std::string pic = dir + "bild.rgb";
    const std::vector<char> old_bytes = {'a', 'l', 't'};
    auto frame = [&] {
        scene(1 | 2 | 4 | 8 | 16);
        rnd_scene.dof_on = 1;
        rnd_scene.dof_values[0] = 1.0f;
        rnd_scene.dof_values[1] = 45.0f;
        rnd_scn_bounds();
        rnd_settings.output_type = IMG_TYPE_RGB;
        std::ofstream(pic, std::ios::binary).write(old_bytes.data(), static_cast<std::streamsize>(old_bytes.size()));
        ASSERT_TRUE(rnd_render_frame("scene", 40, 30, pic.c_str())) << rnd_main_error;
        ASSERT_NE(rnd_flare_list, nullptr);
        ASSERT_TRUE(fs::exists(dir + "bild.dpt"));
    };
    frame();
    ASSERT_EQ(rnd_post_pass(message, sizeof message), 1) << message;
    kit::Picture whole;
    ASSERT_TRUE(kit::read_picture(pic, &whole));

    // Only the pass's own allocations fail, not the status lines kept here.
    rnd_hooks.status_hook = nullptr;
    int passed = 0, refused = 0;
    const long failed_runs = failing_new::sweep(
        frame, [&] { passed = rnd_post_pass(message, sizeof message); },
        [&](long n, bool escaped) {
            EXPECT_EQ(rnd_flare_list, nullptr) << "allocation " << n;
            left_right(n, escaped, passed, message, pic, whole, old_bytes, &refused);
        });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(failed_runs, 0);
    EXPECT_GT(refused, 0) << "no allocation of the pass was failed";
    EXPECT_EQ(passed, 1) << message;

    frame();
    ASSERT_EQ(rnd_post_pass(message, sizeof message), 1) << message;
    kit::Picture again;
    ASSERT_TRUE(kit::read_picture(pic, &again));
    EXPECT_TRUE(again.r == whole.r && again.g == whole.g && again.b == whole.b);
#endif
}

// A JPEG picture is coded as it is closed, by the frame or, after flares,
// by the post pass: memory that runs out for the coder there is answered
// "kein Speicher", and the older picture of that name stays byte for byte
// with nothing beside it. A closing that copes gives the whole picture.
TEST_F(RndPost, MemoryRunningOutAsThePictureIsClosedIsAnsweredKeinSpeicher)
{
    const std::string pic = dir + "bild.jpg";
    const std::vector<char> old_bytes = {'a', 'l', 't'};
    for (const int flags : {0, 1 | 16}) {
        SCOPED_TRACE(flags ? "closed by the post pass" : "closed by the frame");
        scene(flags);
        rnd_scn_bounds();
        rnd_settings.output_type = IMG_TYPE_JPEG;
        ASSERT_TRUE(rnd_render_frame("scene", 40, 30, pic.c_str())) << rnd_main_error;
        ASSERT_EQ(rnd_post_pass(message, sizeof message), 1) << message;
        kit::Picture whole;
        ASSERT_TRUE(kit::read_picture(pic, &whole));

        int result = 0, refused = 0;
        std::string answer;
        const long failed_runs = failing_new::sweep(
            [&] {
                scene(flags);
                rnd_scn_bounds();
                rnd_settings.output_type = IMG_TYPE_JPEG;
                std::ofstream(pic, std::ios::binary)
                    .write(old_bytes.data(), static_cast<std::streamsize>(old_bytes.size()));
            },
            [&] {
                result = rnd_render_frame("scene", 40, 30, pic.c_str());
                answer = rnd_main_error;
                if (result) {
                    result = rnd_post_pass(message, sizeof message);
                    answer = message;
                } else {
                    rnd_flare_release();
                }
            },
            [&](long n, bool escaped) { left_right(n, escaped, result, answer, pic, whole, old_bytes, &refused); },
            failing_new::jpeg_allocations_left);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(failed_runs, 0) << "the JPEG coder's memory was not failed";
        EXPECT_GT(refused, 0);
        fs::remove(pic);
    }
}

// Every file a frame with flares and depth of field makes beside its
// picture is made new: a link (to a file outside), a pipe or a folder put
// under any of their names is never written through nor waited on (the
// alarm ends a frame that would hang). Under the work picture's name it is
// passed over for the next letter; under the name of a file the frame
// writes into, the frame or the pass is refused and the older picture
// stays. What was put there stays as it was, and the frame leaves nothing
// of its own behind.
TEST_F(RndPost, FilesBesideThePictureAreMadeNewNeverThroughWhatHasTheirName)
{
    enum Planted { LINK, PIPE, FOLDER };
    const struct {
        const char* name;   // beside the picture bild.rgb
        const char* fails;  // the step refused, or null: the picture is made
        const char* shown;  // the file a refused frame names
    } rows[] = {
        {"bild.rgA", nullptr, nullptr},                               // the work picture's name
        {"bild.rgA~", "frame", "bild.rgA"},                           // the work picture written
        {"bild.dpt", "frame", "bild.dpt"},                            // the depth map
        {"bild.rgb~", "Lensflare-berechung nicht geklappt", nullptr}  // the finished picture written
    };
    const std::string pic = dir + "bild.rgb", outside = kit::temp_name("post_outside");
    for (const auto& row : rows) {
        for (Planted planted : {LINK, PIPE, FOLDER}) {
            SCOPED_TRACE(std::string(row.name) + (planted == LINK ? " link" : planted == PIPE ? " pipe" : " folder"));
            const std::string name = dir + row.name;
            std::ofstream(outside) << "draussen";
            std::ofstream(pic) << "alt";
            if (planted == LINK)
                ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0);
            else if (planted == PIPE)
                ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
            else
                ASSERT_TRUE(fs::create_directory(name));
            scene(1 | 16);
            rnd_scene.dof_on = 1;
            rnd_scn_bounds();
            rnd_settings.output_type = IMG_TYPE_RGB;
            alarm(20);
            const int framed = rnd_render_frame("scene", 40, 30, pic.c_str());
            const int passed = framed ? rnd_post_pass(message, sizeof message) : 0;
            alarm(0);
            rnd_scene.dof_on = 0;
            if (!row.fails) {
                EXPECT_EQ(framed, 1) << rnd_main_error;
                EXPECT_EQ(passed, 1) << message;
                kit::Picture p;
                EXPECT_TRUE(kit::read_picture(pic, &p));
            } else {
                if (std::string(row.fails) == "frame") {
                    EXPECT_EQ(framed, 0);
                    EXPECT_EQ(std::string(rnd_main_error), dir + row.shown + " nicht zu oeffnen");
                } else {
                    EXPECT_EQ(framed, 1) << rnd_main_error;
                    EXPECT_EQ(passed, 0);
                    EXPECT_STREQ(message, row.fails);
                }
                EXPECT_EQ(bytes_of(pic), (std::vector<char>{'a', 'l', 't'}));
            }
            EXPECT_EQ(bytes_of(outside), (std::vector<char>{'d', 'r', 'a', 'u', 's', 's', 'e', 'n'}));
            const fs::file_type kind = fs::symlink_status(name).type();
            EXPECT_EQ(kind, planted == LINK   ? fs::file_type::symlink
                            : planted == PIPE ? fs::file_type::fifo
                                              : fs::file_type::directory);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
                << "only the picture and what was put beside it";
            fs::remove(name);
            fs::remove(pic);
        }
    }
    fs::remove(outside);
}
