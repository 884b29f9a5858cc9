// Whole frames: every true-colour picture type, stop requests, empty
// scenes, primitives the camera must not see, stale resume files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "renderer/output/frame_lines.h"
#include "renderer/shading/scanline.h"
#include "renderer/walk/prepass.h"
#include "tests/renderer/render_kit.h"
#include "renderer/settings.h"

namespace {

bool exists(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

int stop_after = 0;
void count_down_pump()
{
    if (stop_after > 0 && --stop_after == 0)
        rnd_frame.stop_request = 1;
}

int pumps = 0;
void count_pump() { pumps++; }

// The nearest primitive along a ray from the eye, testing every one.
int32_t nearest_of_all(const Vec3& eye, const Vec3& dir)
{
    RndRay ray{eye, dir};
    RndHitState hit{1e30, 0, {}, 0};
    for (int i = 1; i <= rnd_scene.prim_count; i++)
        rnd_isect_object(&ray, i, &hit);
    return hit.object;
}

}  // namespace

// The same frame written as Kalto, IFF24, RGB, TIFF24 and JPEG pictures
// reads back with the same size; the lossless ones with the same pixels,
// the Kalto picture (its runs are straight lines within 1) and JPEG close.
TEST(RndFrame, WritesEveryTrueColourType)
{
    kit::small_scene();
    kit::Picture ref;
    ASSERT_TRUE(kit::render(24, 16, &ref, 3)) << rnd_main_error;
    const int types[] = {0, 2, 10, 9};
    for (int type : types) {
        SCOPED_TRACE(type);
        kit::Picture pic;
        ASSERT_TRUE(kit::render(24, 16, &pic, type)) << rnd_main_error;
        EXPECT_EQ(pic.width, 24);
        EXPECT_EQ(pic.height, 16);
        if (type == 9) {
            long diff = 0;
            for (size_t i = 0; i < ref.r.size(); i++)
                diff += std::abs(ref.r[i] - pic.r[i]);
            EXPECT_LT(diff / static_cast<long>(ref.r.size()), 12);
        } else if (type == 0) {
            int worst = 0;
            for (size_t i = 0; i < ref.r.size(); i++)
                worst = std::max({worst, std::abs(ref.r[i] - pic.r[i]), std::abs(ref.g[i] - pic.g[i]),
                                  std::abs(ref.b[i] - pic.b[i])});
            EXPECT_LE(worst, 2);
        } else {
            EXPECT_EQ(pic.r, ref.r);
            EXPECT_EQ(pic.g, ref.g);
            EXPECT_EQ(pic.b, ref.b);
        }
    }
    // Red triangle in front at the bottom centre, grey sphere above it.
    EXPECT_GT(ref.at(12, 13, 0), 0);
    EXPECT_EQ(ref.at(12, 13, 1), 0);
    EXPECT_EQ(ref.at(12, 3, 0), ref.at(12, 3, 1));
    EXPECT_GT(ref.at(12, 3, 0), 0);
}

// The same scene gives the same picture bit for bit.
TEST(RndFrame, SameSceneSamePicture)
{
    kit::small_scene();
    kit::Picture a, b;
    ASSERT_TRUE(kit::render(32, 24, &a));
    kit::small_scene();
    ASSERT_TRUE(kit::render(32, 24, &b));
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
}

// Deleting the scene frees what the tracer built for it: no grid of the
// old scene is left for the next one, and the next frame sets the scene up
// anew.
TEST(RndFrame, DeletingTheSceneFreesWhatTheTracerBuiltForIt)
{
    kit::small_scene();
    kit::Picture picture;
    ASSERT_TRUE(kit::render(32, 24, &picture));
    ASSERT_EQ(rnd_scene.new_scene, 0);
    ASSERT_NE(rnd_grid_top(), nullptr);
    rnd_scn_delete();
    EXPECT_EQ(rnd_scene.new_scene, 1);
    EXPECT_EQ(rnd_grid_top(), nullptr);
}

// A stop before the frame starts touches no file; a stop between lines
// returns success and deletes the picture being written.
TEST(RndFrame, StopRequests)
{
    kit::small_scene();
    rnd_scn_bounds();
    rnd_settings.output_type = 3;
    std::string name = kit::temp_name("stopped.rgb");
    remove(name.c_str());
    rnd_frame.stop_request = 1;
    EXPECT_EQ(rnd_render_frame("scene", 20, 20, name.c_str()), 1);
    EXPECT_FALSE(exists(name));

    rnd_frame.stop_request = 0;
    stop_after = 5;
    rnd_hooks.event_hook = count_down_pump;
    EXPECT_EQ(rnd_render_frame("scene", 20, 20, name.c_str()), 1);
    rnd_hooks.event_hook = nullptr;
    EXPECT_EQ(rnd_frame.stop_request, 1);
    EXPECT_FALSE(exists(name));
    rnd_frame.stop_request = 0;
}

// A picture or depth map that cannot be created fails the frame with its
// message; an empty picture name renders without writing anything.
TEST(RndFrame, OutputFailuresAndNoOutput)
{
    kit::small_scene();
    rnd_scn_bounds();
    EXPECT_EQ(rnd_render_frame("scene", 8, 8, "/nonexistent-dir/x.rgb"), 0);
    EXPECT_STREQ(rnd_main_error, "/nonexistent-dir/x.rgb nicht zu oeffnen");
    // A depth map that cannot be created: the picture just begun goes too.
    std::string name = kit::temp_name("nodepth.klt"), depth = kit::temp_name("nodepth.dpt");
    ASSERT_EQ(mkdir(depth.c_str(), 0700), 0);
    rnd_scene.dof_on = 1;
    EXPECT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 0);
    rnd_scene.dof_on = 0;
    EXPECT_EQ(std::string(rnd_main_error), depth + " nicht zu oeffnen");
    EXPECT_FALSE(exists(name));
    remove(name.c_str());
    rmdir(depth.c_str());
    EXPECT_EQ(rnd_render_frame("scene", 8, 8, ""), 1);
    // The status shows the last tenth line and a dot per line since.
    EXPECT_STREQ(rnd_status_text, "Zeile :    1 ........");
}

// A scene without renderable primitives renders its background.
TEST(RndFrame, EmptySceneShowsBackground)
{
    kit::reset();
    kit::tri({0, 0, 0}, {1, 1, 1}, {2, 2, 2});  // degenerate: type 255
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    rnd_scene.background[0] = 0.5f, rnd_scene.background[1] = 0.25f, rnd_scene.background[2] = 0;
    kit::Picture pic;
    ASSERT_TRUE(kit::render(6, 4, &pic)) << rnd_main_error;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            EXPECT_EQ(pic.at(x, y, 0), 128);
            EXPECT_EQ(pic.at(x, y, 1), 64);
            EXPECT_EQ(pic.at(x, y, 2), 0);
        }
}

// An edge-on triangle and spheres behind or around the eye never take a
// primary pixel; a triangle reaching behind the eye is clipped and shows
// only its visible part.
TEST(RndFrame, CameraNeverSeesWhatIsNotInFront)
{
    kit::reset();
    int white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    kit::tri({-1, -3, 0}, {1, -3, 0}, {0, 3, 0}, white);  // in the plane z = 0 through the eye
    kit::sphere({0, -9, 0}, 1, white);                    // behind the eye
    kit::sphere({0, -5, 0}, 0.5f, white);                 // around the eye
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    kit::Picture pic;
    ASSERT_TRUE(kit::render(11, 11, &pic)) << rnd_main_error;
    for (size_t i = 0; i < pic.r.size(); i++)
        ASSERT_EQ(pic.r[i], 0) << i;

    // A floor triangle under the eye that reaches far behind it.
    kit::reset();
    white = kit::material(1, 1, 1, 0, 0, 0, 1.0f, 1.0f);
    kit::tri({-50, -50, -1}, {50, -50, -1}, {0, 50, -1}, white);
    kit::camera_y({0, -5, 0}, 2, 1, 1);
    kit::light({0, -5, 0});
    ASSERT_TRUE(kit::render(11, 11, &pic)) << rnd_main_error;
    EXPECT_EQ(pic.at(5, 10, 0), 255);  // the bottom line sees the floor
    EXPECT_EQ(pic.at(5, 0, 0), 0);     // the top line looks above it
}

// A resume file without its picture is deleted and the picture rendered
// from line 1.
TEST(RndFrame, StaleResumeFileIsDeleted)
{
    kit::small_scene();
    rnd_scn_bounds();
    rnd_settings.output_type = 3;
    std::string name = kit::temp_name("resumed.rgb");
    std::string resume = name + ".abbr";
    remove(name.c_str());
    FILE* f = fopen(resume.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("stale", f);
    fclose(f);
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    EXPECT_FALSE(exists(resume));
    kit::Picture pic;
    EXPECT_TRUE(kit::read_picture(name, &pic));
    EXPECT_EQ(pic.height, 8);
    remove(name.c_str());
}

// Under remote control an error never waits for a click: the notice box is
// not used, the text goes to the status line.
TEST(RndFrame, RemoteModeNeverOpensANotice)
{
    static int notices = 0;
    rnd_hooks.notice_hook = [](const char*) { notices++; };
    rnd_set_error("%s", "kein Speicher");
    rnd_settings.remote_mode = 1;
    rnd_report_error();
    EXPECT_EQ(notices, 0);
    EXPECT_STREQ(rnd_status_text, "kein Speicher");
    rnd_settings.remote_mode = 0;
    rnd_report_error();
    EXPECT_EQ(notices, 1);
    rnd_hooks.notice_hook = nullptr;
}

// A camera inside a medium sphere starts with that body in its inside list;
// one outside it does not.
TEST(RndFrame, CameraMediaProbe)
{
    kit::reset();
    int fog = kit::material(1, 1, 1, 0, 0, 0, 0, 1);
    rnd_scene.materials[fog].medium = 1;
    int k = rnd_medium_new();
    rnd_scene.media[k].material = fog;
    kit::sphere({0, 0, 0}, 3, RND_MEDIUM_BASE + k);
    for (int i = 0; i < 250; i++)
        kit::sphere({8, 8, 8.0f - i * 0.01f}, 0.01f);
    ASSERT_TRUE(kit::prepare());
    Vec3 eye = {0.5f, 0, 0};
    rnd_trace_camera_media(&eye);
    ASSERT_EQ(rnd_frame.camera_inside.count, 1);
    EXPECT_EQ(rnd_frame.camera_inside.body[0], RND_MEDIUM_BASE + k);
    eye = Vec3{0, 0, -5};
    rnd_trace_camera_media(&eye);
    EXPECT_EQ(rnd_frame.camera_inside.count, 0);
}

#include "renderer/scene/scnread.h"

namespace {

void put16(std::vector<uint8_t>& v, int x)
{
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

void put_ffp_le(std::vector<uint8_t>& v, double x)
{
    uint32_t w = rnd_double_to_ffp(x);
    for (int b = 0; b < 4; b++)
        v.push_back(static_cast<uint8_t>(w >> (8 * b)));
}

// The picture "name" (Kalto unless type says otherwise) with its first four
// lines in a colour of their own and the rest from ref, and its resume file
// saying: go on at line 5, at the byte position taken behind line
// `position_line`, moved by `shift` bytes.
void write_half_done_picture(const std::string& name, const kit::Picture& ref, int type = 0, int position_line = 4,
                             long shift = 0)
{
    const int w = ref.width, h = ref.height;
    std::vector<uint8_t> r(static_cast<size_t>(w), 200), g(static_cast<size_t>(w), 10), b(static_cast<size_t>(w), 10);
    ASSERT_TRUE(img_open_write(name.c_str(), h, w, type, 0));
    long position = 0;
    for (int y = 0; y < h; y++) {
        if (y == position_line)
            position = img_write_tell() + shift;
        if (y < 4)
            ASSERT_TRUE(img_write_line(r.data(), g.data(), b.data()));
        else
            img_write_line(&ref.r[y * w], &ref.g[y * w], &ref.b[y * w]);
    }
    img_close_write();

    std::vector<uint8_t> resume;
    for (int i = 0; i < 4; i++)
        resume.push_back(0);
    for (int s = 24; s >= 0; s -= 8)
        resume.push_back(static_cast<uint8_t>(position >> s));
    put16(resume, w), put16(resume, h), put16(resume, 5), put16(resume, 1), put16(resume, 1), put16(resume, 0);
    put16(resume, 0);
    for (int i = 0; i < 2 * w; i++)
        resume.push_back(0);
    const Vec3 vecs[4] = {rnd_scene.camera.eye, rnd_scene.camera.corner, rnd_scene.camera.right, rnd_scene.camera.up};
    for (const Vec3& v : vecs)
        put_ffp_le(resume, v.x), put_ffp_le(resume, v.y), put_ffp_le(resume, v.z);
    FILE* f = fopen((name + ".abbr").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(resume.data(), 1, resume.size(), f);
    fclose(f);
}

}  // namespace

// A picture with its resume file is continued at the stored line: the lines
// before it are kept as they are in the file, the rest is rendered from the
// stored camera, and the resume file is deleted. With depth of field the
// depth map is written anew: its header and the rows of the lines rendered,
// also when no depth map lay beside the picture.
TEST(RndFrame, ResumeContinuesAtStoredLine)
{
    kit::small_scene();
    rnd_scn_bounds();
    rnd_settings.output_type = 0;
    std::string name = kit::temp_name("resume.klt");
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    kit::Picture ref;
    ASSERT_TRUE(kit::read_picture(name, &ref));

    write_half_done_picture(name, ref);
    std::string resume_name = name + ".abbr";
    // The rest is rendered with the settings the picture was begun with
    // (depth 1, shadows on, no antialiasing), not with the ones set now.
    const RndSettings settings = rnd_settings;
    rnd_settings.ray_depth = 6;
    rnd_settings.shadows_on = 0;
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_settings.ray_depth, 1);
    EXPECT_EQ(rnd_settings.shadows_on, 1);
    EXPECT_EQ(rnd_settings.antialias_level, 0);
    rnd_settings = settings;
    EXPECT_FALSE(exists(resume_name));
    kit::Picture pic;
    ASSERT_TRUE(kit::read_picture(name, &pic));
    for (int x = 0; x < 8; x++) {
        EXPECT_NEAR(pic.at(x, 3, 0), 200, 2) << x;
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(pic.at(x, 6, c), ref.at(x, 6, c), 2) << x;
    }

    // A picture wider than high goes on in its own size.
    ASSERT_EQ(rnd_render_frame("scene", 12, 8, name.c_str()), 1) << rnd_main_error;
    kit::Picture wide;
    ASSERT_TRUE(kit::read_picture(name, &wide));
    write_half_done_picture(name, wide);
    ASSERT_EQ(rnd_render_frame("scene", 12, 8, name.c_str()), 1) << rnd_main_error;
    EXPECT_FALSE(exists(resume_name));
    ASSERT_TRUE(kit::read_picture(name, &pic));
    ASSERT_EQ(pic.width, 12);
    ASSERT_EQ(pic.height, 8);
    for (int x = 0; x < 12; x++) {
        EXPECT_NEAR(pic.at(x, 3, 0), 200, 2) << x;
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(pic.at(x, 6, c), wide.at(x, 6, c), 2) << x;
    }

    std::string depth_name = kit::temp_name("resume.dpt");
    remove(depth_name.c_str());
    write_half_done_picture(name, ref);
    rnd_scene.dof_on = 1;
    EXPECT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    rnd_scene.dof_on = 0;
    EXPECT_FALSE(exists(resume_name));
    FILE* f = fopen(depth_name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> depth(1000);
    depth.resize(fread(depth.data(), 1, depth.size(), f));
    fclose(f);
    const std::vector<uint8_t> header = {0, 0, 0, 8, 0, 0, 0, 8};
    ASSERT_EQ(depth.size(), 8u + 4 * 8 * 4);
    EXPECT_EQ(std::vector<uint8_t>(depth.begin(), depth.begin() + 8), header);
    remove(depth_name.c_str());
    remove(name.c_str());
}

// A resume file whose byte position is not the end of the line before its
// start line (inside a line, behind another line, past the file) does not
// fit the picture: it is discarded and the whole picture rendered from line
// 1, so no picture comes out with lines missing, doubled or cut.
TEST(RndFrame, ResumePositionThatIsNoLineEndRendersAnew)
{
    kit::small_scene();
    rnd_scn_bounds();
    struct Case {
        const char* what;
        int type;
        int position_line;
        long shift;
    } const cases[] = {
        {"Kalto, inside a line", IMG_TYPE_KALTO, 4, 1}, {"Kalto, two bytes into the next line", IMG_TYPE_KALTO, 4, 2},
        {"Kalto, behind line 3", IMG_TYPE_KALTO, 3, 0}, {"Kalto, past the end", IMG_TYPE_KALTO, 8, 4000},
        {"IFF24, inside a line", IMG_TYPE_IFF24, 4, 3}, {"IFF24, behind line 6", IMG_TYPE_IFF24, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rnd_settings.output_type = c.type;
        std::string name = kit::temp_name(c.type == IMG_TYPE_KALTO ? "badpos.klt" : "badpos.iff");
        ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
        kit::Picture ref;
        ASSERT_TRUE(kit::read_picture(name, &ref));

        write_half_done_picture(name, ref, c.type, c.position_line, c.shift);
        ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
        EXPECT_FALSE(exists(name + ".abbr"));
        kit::Picture pic;
        ASSERT_TRUE(kit::read_picture(name, &pic)) << img_error_text();
        EXPECT_EQ(pic.height, 8);
        EXPECT_EQ(pic.width, 8);
        EXPECT_EQ(pic.r, ref.r);
        EXPECT_EQ(pic.g, ref.g);
        EXPECT_EQ(pic.b, ref.b);
        remove(name.c_str());
    }
    // The same picture with a fitting position is continued (the lines
    // before the start line are kept as they are).
    rnd_settings.output_type = IMG_TYPE_IFF24;
    std::string name = kit::temp_name("goodpos.iff");
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    kit::Picture ref, pic;
    ASSERT_TRUE(kit::read_picture(name, &ref));
    write_half_done_picture(name, ref, IMG_TYPE_IFF24);
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name.c_str()), 1) << rnd_main_error;
    ASSERT_TRUE(kit::read_picture(name, &pic));
    EXPECT_EQ(pic.height, 8);
    EXPECT_EQ(pic.at(0, 3, 0), 200);
    EXPECT_EQ(pic.at(5, 6, 1), ref.at(5, 6, 1));
    remove(name.c_str());
}

// A picture name that is there as no plain file (a device node, a folder, a
// pipe, a link to nothing) is refused before the first line, stopped or
// not, and stays as it was: a pipe is never opened (it would wait for a
// reader), a link to nothing does not become a file.
TEST(RndFrame, FailedOrStoppedRenderKeepsWhatIsNoPlainFile)
{
    const std::string dir = kit::temp_name("keep");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A private node standing for /dev/full: every write fails.
    const std::string full = dir + "/full";
    const bool have_node = mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const std::string folder = dir + "/folder";
    std::filesystem::create_directories(folder);
    const std::string pipe = dir + "/pipe.tif";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string dangling = dir + "/nirgends.tif";
    ASSERT_EQ(symlink((dir + "/gibt-es-nicht.tif").c_str(), dangling.c_str()), 0);
    struct Case {
        const char* what;
        std::string name;
        int type;
        bool stop;
        bool needs_node;
        mode_t kind;
    } const cases[] = {
        {"full device, Kalto", full, IMG_TYPE_KALTO, false, true, S_IFCHR},
        {"full device, RGB", full, IMG_TYPE_RGB, false, true, S_IFCHR},
        {"full device, stopped", full, IMG_TYPE_KALTO, true, true, S_IFCHR},
        {"folder, TIFF24", folder, IMG_TYPE_TIFF24, false, false, S_IFDIR},
        {"folder, JPEG", folder, IMG_TYPE_JPEG, false, false, S_IFDIR},
        {"folder, stopped", folder, IMG_TYPE_TIFF24, true, false, S_IFDIR},
        {"pipe, IFF24", pipe, IMG_TYPE_IFF24, false, false, S_IFIFO},
        {"pipe, Kalto", pipe, IMG_TYPE_KALTO, false, false, S_IFIFO},
        {"link to nothing, RGB", dangling, IMG_TYPE_RGB, false, false, S_IFLNK},
    };
    for (const Case& c : cases) {
        if (c.needs_node && !have_node)
            continue;
        SCOPED_TRACE(c.what);
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.output_type = c.type;
        rnd_frame.stop_request = 0;
        stop_after = c.stop ? 3 : 0;
        rnd_hooks.event_hook = count_down_pump;
        const int result = rnd_render_frame("scene", 16, 16, c.name.c_str());
        rnd_hooks.event_hook = nullptr;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::string(rnd_main_error), c.name + " nicht zu oeffnen");
        rnd_frame.stop_request = 0;
        struct stat st;
        ASSERT_EQ(lstat(c.name.c_str(), &st), 0) << "deleted";
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    }
    // Nothing was made beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              have_node ? 4 : 3);
    if (!have_node && geteuid() == 0)
        ADD_FAILURE() << "no device node could be made";
    std::filesystem::remove_all(dir);
}

namespace {

// A drive "q:" that maps onto a fresh host folder with a subfolder "out".
class RndFrameMapped : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = kit::temp_name("drive_q");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/out");
        setenv("QVL3_DRIVE_Q", root.c_str(), 1);
        host_pic = root + "/out/pic.tif";
        host_depth = root + "/out/pic.dpt";
        host_resume = host_pic + ".abbr";
    }
    void TearDown() override
    {
        rnd_hooks.event_hook = nullptr;
        rnd_frame.stop_request = 0;
        rnd_scene.dof_on = 0;
        unsetenv("QVL3_DRIVE_Q");
        std::filesystem::remove_all(root);
    }
    std::string root, host_pic, host_depth, host_resume;
};

// What the host folder held when the stop came.
bool picture_was_there = false, depth_was_there = false;
std::string watched_picture, watched_depth;
size_t files_at_stop = 0;  // in the picture's folder when the stop came
void stop_and_look()
{
    if (stop_after > 0 && --stop_after == 0) {
        rnd_frame.stop_request = 1;
        picture_was_there = exists(watched_picture);
        depth_was_there = exists(watched_depth);
        const std::filesystem::path folder = std::filesystem::path(watched_picture).parent_path();
        files_at_stop = static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }
}

}  // namespace

// A render to a name with a drive letter and backslashes, stopped half-way,
// leaves nothing behind in the folder the name maps to: the stale resume
// file beside it is deleted before the frame begins, the cut picture (with
// its depth map under depth of field) when the stop comes. The picture's
// own name is never written while the frame runs.
TEST_F(RndFrameMapped, StoppedRenderLeavesNoCutPictureOrStaleResumeFile)
{
    const char* const name = "q:\\out\\pic.tif";
    for (int dof : {0, 1}) {
        SCOPED_TRACE(dof ? "with depth map" : "picture only");
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.output_type = IMG_TYPE_TIFF24;
        FILE* f = fopen(host_resume.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("stale", f);
        fclose(f);

        watched_picture = host_pic, watched_depth = host_depth;
        picture_was_there = depth_was_there = false;
        stop_after = 10;
        rnd_hooks.event_hook = stop_and_look;
        rnd_scene.dof_on = dof;
        EXPECT_EQ(rnd_render_frame("scene", 20, 20, name), 1) << rnd_main_error;
        rnd_scene.dof_on = 0;
        rnd_hooks.event_hook = nullptr;
        EXPECT_EQ(rnd_frame.stop_request, 1);
        rnd_frame.stop_request = 0;

        EXPECT_FALSE(picture_was_there);
        if (dof) {
            // The Kalto work picture and the depth map are written line by
            // line beside the name (a TIFF picture only when it is closed);
            // the work picture's own name is held by an empty file until the
            // finished work picture takes it.
            EXPECT_TRUE(depth_was_there);
            EXPECT_EQ(files_at_stop, 3u);
        }
        EXPECT_FALSE(exists(host_pic));
        EXPECT_FALSE(exists(host_depth));
        EXPECT_FALSE(exists(host_resume));
        EXPECT_TRUE(std::filesystem::is_empty(root + "/out"));
    }
}

// A half-done picture under a mapped name is continued and, once whole,
// loses its resume file in the mapped folder.
TEST_F(RndFrameMapped, ContinuedPictureLosesItsResumeFile)
{
    const char* const name = "q:\\out\\pic.tif";
    kit::small_scene();
    rnd_scn_bounds();
    rnd_settings.output_type = IMG_TYPE_KALTO;
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name), 1) << rnd_main_error;
    kit::Picture ref;
    ASSERT_TRUE(kit::read_picture(host_pic, &ref));

    write_half_done_picture(host_pic, ref);
    ASSERT_TRUE(exists(host_resume));
    ASSERT_EQ(rnd_render_frame("scene", 8, 8, name), 1) << rnd_main_error;
    EXPECT_FALSE(exists(host_resume));
    kit::Picture pic;
    ASSERT_TRUE(kit::read_picture(host_pic, &pic));
    EXPECT_NEAR(pic.at(0, 3, 0), 200, 2);  // a line kept from the half-done picture
}

// The pre-pass and the line tracer give every pixel the primitive that a
// test of all primitives finds first along its primary ray: random
// triangles and spheres seen from outside and from inside the scene, with
// and without sub-rows.
TEST(RndFrame, PrimaryHitsMatchTestingEveryPrimitive)
{
    struct Case {
        unsigned seed;
        int triangles, spheres;
        Vec3 eye;
        int k;
    };
    const Case cases[] = {{1, 300, 40, {0, -30, 0}, 1}, {2, 300, 40, {0, -30, 0}, 3}, {3, 120, 150, {1, -4, 2}, 2}};
    const int W = 96, H = 72;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 rng(c.seed);
        kit::reset();
        std::uniform_real_distribution<float> pos(-10, 10), off(-2, 2), rad(0.05f, 2);
        for (int i = 0; i < c.triangles; i++) {
            Vec3 m = {pos(rng), pos(rng), pos(rng)};
            kit::tri(Vec3{m.x + off(rng), m.y + off(rng), m.z + off(rng)},
                     Vec3{m.x + off(rng), m.y + off(rng), m.z + off(rng)},
                     Vec3{m.x + off(rng), m.y + off(rng), m.z + off(rng)});
        }
        for (int i = 0; i < c.spheres; i++) {
            Vec3 m = {pos(rng), pos(rng), pos(rng)};
            float r = rad(rng);
            float dx = m.x - c.eye.x, dy = m.y - c.eye.y, dz = m.z - c.eye.z;
            if (dx * dx + dy * dy + dz * dz <= r * r)
                continue;  // the eye stays outside every sphere
            kit::sphere(m, r);
        }
        kit::camera_y(c.eye, 1.0f, 1.2f, 0.9f);
        ASSERT_TRUE(kit::prepare(c.eye));
        ASSERT_TRUE(rnd_scanline_alloc(W));
        const Vec3 eye = rnd_scene.camera.eye, origin = rnd_scene.camera.corner, hspan = rnd_scene.camera.right,
                   vspan = rnd_scene.camera.up;
        ASSERT_TRUE(rnd_prepass_frame(H, W, c.k, &eye, &origin, &hspan, &vspan));
        // Candidates come by first row and, within a row, in the order they
        // were made (primitive, then clip piece); a second pre-pass of the
        // same view, on the tables the first one leaves, gives the same.
        const std::vector<RndCandidate> first(rnd_prepass.cand.begin(), rnd_prepass.cand.end());
        for (size_t i = 1; i < first.size(); i++) {
            const RndCandidate &a = first[i - 1], &b = first[i];
            ASSERT_TRUE(a.first_row < b.first_row ||
                        (a.first_row == b.first_row && (a.prim < b.prim || (a.prim == b.prim && a.tri < b.tri))))
                << "candidate " << i;
        }
        ASSERT_TRUE(rnd_prepass_frame(H, W, c.k, &eye, &origin, &hspan, &vspan));
        ASSERT_EQ(rnd_prepass.cand.size(), first.size());
        for (size_t i = 0; i < first.size(); i++)
            ASSERT_TRUE(rnd_prepass.cand[i].prim == first[i].prim && rnd_prepass.cand[i].tri == first[i].tri &&
                        rnd_prepass.cand[i].first_row == first[i].first_row)
                << "candidate " << i;
        std::vector<Vec3> dirs(W);
        std::vector<uint8_t> r(W), g(W), b(W);
        std::vector<int32_t> materials(W), objects(W);
        std::vector<RndSpan> spans;
        int hits = 0;
        for (int y = 1; y <= H; y++) {
            // The line's view points and its plane through the eye, as the
            // frame driver makes them.
            double lx = origin.x + vspan.x - y * (vspan.x / H) - eye.x;
            double ly = origin.y + vspan.y - y * (vspan.y / H) - eye.y;
            double lz = origin.z + vspan.z - y * (vspan.z / H) - eye.z;
            for (int x = 0; x < W; x++)
                dirs[x] = Vec3{static_cast<float>(lx + x * hspan.x / W), static_cast<float>(ly + x * hspan.y / W),
                               static_cast<float>(lz + x * hspan.z / W)};
            double nx = ly * hspan.z - lz * hspan.y, ny = lz * hspan.x - lx * hspan.z, nz = lx * hspan.y - ly * hspan.x;
            double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            double plane[4] = {nx / nl, ny / nl, nz / nl, (nx * eye.x + ny * eye.y + nz * eye.z) / nl};
            ASSERT_TRUE(rnd_prepass_advance(y * c.k) && rnd_prepass_spans(y * c.k, plane, rnd_prepass.active, &spans));
            rnd_trace_line(y, &spans, dirs.data(), W, 0.0, c.k, r.data(), g.data(), b.data(), 1.0f, materials.data(),
                           objects.data(), nullptr);
            for (int x = 0; x < W; x++) {
                ASSERT_EQ(objects[x], nearest_of_all(eye, dirs[x])) << "pixel " << x << ", line " << y;
                hits += objects[x] != 0;
            }
        }
        EXPECT_GT(hits, W * H / 10);
    }
}

// A line's spans come from the pre-pass in the order the first-hit pass
// takes them (farthest first, equally far by candidate index), and they are
// the spans of every candidate whose rows reach the line: a fan of
// triangles sharing their farthest corner and two spheres as far as each
// other, so that many spans are equally far, and a triangle cut by the
// sides of the view.
TEST(RndFrame, LineSpansComeInTheFirstHitOrder)
{
    kit::reset();
    const Vec3 apex = {0, 20, 0};
    for (int i = 0; i < 24; i++) {
        const double a = 2 * M_PI * i / 24, b = 2 * M_PI * (i + 1) / 24;
        kit::tri(apex, Vec3{static_cast<float>(3 * std::cos(a)), 8, static_cast<float>(3 * std::sin(a))},
                 Vec3{static_cast<float>(3 * std::cos(b)), 8, static_cast<float>(3 * std::sin(b))});
    }
    kit::sphere({-2, 10, 1}, 0.5f);
    kit::sphere({2, 10, 1}, 0.5f);
    kit::tri({-40, 15, -2}, {40, 15, -2}, {0, 15, 2});
    const Vec3 eye = {0, -10, 0};
    kit::camera_y(eye, 1.0f, 1.2f, 0.9f);
    ASSERT_TRUE(kit::prepare(eye));
    const Vec3 origin = rnd_scene.camera.corner, hspan = rnd_scene.camera.right, vspan = rnd_scene.camera.up;
    const int W = 64, H = 48;
    ASSERT_TRUE(rnd_prepass_frame(H, W, 1, &eye, &origin, &hspan, &vspan));
    const auto before = [](const RndSpan& a, const RndSpan& b) {
        return rnd_span_before(a.far, a.cand, b.far, b.cand);
    };
    std::vector<RndSpan> spans;
    int equally_far = 0;
    for (int y = 1; y <= H; y++) {
        const double lx = origin.x + vspan.x - y * (vspan.x / H) - eye.x;
        const double ly = origin.y + vspan.y - y * (vspan.y / H) - eye.y;
        const double lz = origin.z + vspan.z - y * (vspan.z / H) - eye.z;
        const double nx = ly * hspan.z - lz * hspan.y, ny = lz * hspan.x - lx * hspan.z,
                     nz = lx * hspan.y - ly * hspan.x;
        const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        const double plane[4] = {nx / nl, ny / nl, nz / nl, (nx * eye.x + ny * eye.y + nz * eye.z) / nl};
        ASSERT_TRUE(rnd_prepass_advance(y) && rnd_prepass_spans(y, plane, rnd_prepass.active, &spans));
        ASSERT_TRUE(std::is_sorted(spans.begin(), spans.end(), before)) << "line " << y;
        std::vector<int32_t> want, got;
        for (size_t c = 0; c < rnd_prepass.cand.size(); c++) {
            const RndCandidate& cd = rnd_prepass.cand[c];
            RndSpan s;
            if (cd.first_row <= y && cd.last_row >= y && rnd_prepass_span(static_cast<int32_t>(c), y, plane, &s))
                want.push_back(static_cast<int32_t>(c));
        }
        for (size_t i = 0; i < spans.size(); i++) {
            got.push_back(spans[i].cand);
            equally_far += i > 0 && spans[i].far == spans[i - 1].far;
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "line " << y;
    }
    EXPECT_GT(equally_far, 0);
}

// Every span test counts as a ray: 65536 of them hand one window message
// to the window system, even when they cover no pixel.
TEST(RndFrame, SpanTestsCountTowardsTheWindowMessage)
{
    kit::reset();
    kit::tri({-1, 0, -1}, {1, 0, -1}, {0, 0, 1});
    ASSERT_TRUE(kit::prepare({0, -5, 0}));
    ASSERT_TRUE(rnd_scanline_alloc(4));
    RndSpan empty{0, 1, 1.0f, 5.0, 4.0};  // xs > xe: no pixel
    std::vector<RndSpan> spans(65536, empty);
    const Vec3 dirs[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    pumps = 0;
    rnd_hooks.event_hook = count_pump;
    rnd_line_first_hits(&spans, dirs, 4, 0.0, 1.0);
    rnd_hooks.event_hook = nullptr;
    EXPECT_EQ(pumps, 1);
}

// A re-render that is stopped, or whose writing a file-size limit cuts,
// leaves the older picture of that name byte for byte and nothing beside
// it, whatever the type.
TEST(RndFrame, FailedOrStoppedReRenderKeepsTheOldPicture)
{
    const std::string dir = kit::temp_name("rerender");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/bild";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int type : {IMG_TYPE_KALTO, IMG_TYPE_IFF24, IMG_TYPE_RGB, IMG_TYPE_TIFF24, IMG_TYPE_JPEG}) {
        SCOPED_TRACE(img_type_name(type));
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.output_type = type;
        rnd_frame.stop_request = 0;
        ASSERT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1) << rnd_main_error;
        const std::vector<char> old_bytes = bytes(name);

        stop_after = 3;
        rnd_hooks.event_hook = count_down_pump;
        EXPECT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1);
        rnd_hooks.event_hook = nullptr;
        EXPECT_EQ(rnd_frame.stop_request, 1);
        rnd_frame.stop_request = 0;
        EXPECT_EQ(bytes(name), old_bytes) << "stopped";

        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        small.rlim_cur = old_bytes.size() / 2;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = rnd_render_frame("scene", 24, 16, name.c_str());
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::string(rnd_main_error), "Fehler beim Schreiben von  " + name);
        EXPECT_EQ(bytes(name), old_bytes) << "cut by the limit";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
        std::filesystem::remove(name);
    }
    std::filesystem::remove_all(dir);
}

// Memory that runs out for a line in flight ends the frame with "kein
// Speicher" (not a write error), on one thread or several, on the first,
// a middle or the last line, whether a step of the line says so or an
// allocation deep in its tracing throws (on a line thread that must not end
// the program); the older picture of that name stays byte for byte with
// nothing beside it, and the next frame renders whole again.
TEST(RndFrame, LineWithoutMemoryIsAnsweredKeinSpeicherAndKeepsTheOldPicture)
{
    const std::string dir = kit::temp_name("nomem");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/bild";
    const char* threads_env = getenv("QVL3_THREADS");
    const std::string old_threads = threads_env ? threads_env : "";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    struct Case {
        int type;
        const char* threads;
        int line;
        bool thrown = false;  // the allocation throws std::bad_alloc
    } const cases[] = {
        {IMG_TYPE_TIFF24, "1", 1},    {IMG_TYPE_TIFF24, "1", 9},       {IMG_TYPE_RGB, "1", 16},
        {IMG_TYPE_TIFF24, "3", 1},    {IMG_TYPE_RGB, "3", 9},          {IMG_TYPE_KALTO, "3", 16},
        {IMG_TYPE_IFF24, "1", 5},     {IMG_TYPE_TIFF24, "1", 9, true}, {IMG_TYPE_TIFF24, "3", 1, true},
        {IMG_TYPE_RGB, "3", 9, true}, {IMG_TYPE_KALTO, "3", 16, true}, {IMG_TYPE_IFF24, "4", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(img_type_name(c.type)) + ", " + c.threads + " threads, line " +
                     std::to_string(c.line) + (c.thrown ? ", thrown" : ""));
        setenv("QVL3_THREADS", c.threads, 1);
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.output_type = c.type;
        rnd_frame.stop_request = 0;
        ASSERT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1) << rnd_main_error;
        // The pixels, as a TIFF picture's bytes hold the time it was written.
        kit::Picture whole;
        ASSERT_TRUE(kit::read_picture(name, &whole));
        const std::vector<char> old_bytes = {'a', 'l', 't'};
        std::ofstream(name, std::ios::binary).write(old_bytes.data(), static_cast<std::streamsize>(old_bytes.size()));

        (c.thrown ? rnd_line_bad_alloc_at : rnd_line_no_memory_at) = c.line;
        const int result = rnd_render_frame("scene", 24, 16, name.c_str());
        rnd_line_no_memory_at = rnd_line_bad_alloc_at = 0;
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(rnd_main_error, "kein Speicher");
        EXPECT_EQ(bytes(name), old_bytes) << "the older picture was replaced";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
            << "something was left beside the picture";

        ASSERT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1) << rnd_main_error;
        kit::Picture again;
        ASSERT_TRUE(kit::read_picture(name, &again));
        EXPECT_TRUE(again.r == whole.r && again.g == whole.g && again.b == whole.b);
        std::filesystem::remove(name);
    }
    if (threads_env)
        setenv("QVL3_THREADS", old_threads.c_str(), 1);
    else
        unsetenv("QVL3_THREADS");
    std::filesystem::remove_all(dir);
}

// A JPEG picture wider or higher than the JPEG coder allows is refused
// before the frame is traced, with a message naming the limit; the older
// picture of that name stays. The same sizes in another type, and the
// largest JPEG size, are rendered.
TEST(RndFrame, JpegBeyondItsSizeLimitIsRefusedWithTheCause)
{
    const std::string dir = kit::temp_name("jpegsize");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/bild";
    struct Case {
        int type;
        int width, height;
        bool refused;
    } const cases[] = {
        {IMG_TYPE_JPEG, 65535, 1, true},  {IMG_TYPE_JPEG, 1, 65501, true},    {IMG_TYPE_JPEG, 65500, 1, false},
        {IMG_TYPE_JPEG, 1, 65500, false}, {IMG_TYPE_TIFF24, 65535, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(img_type_name(c.type)) + " " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.output_type = c.type;
        rnd_frame.stop_request = 0;
        std::ofstream(name, std::ios::binary) << "alt";
        const int result = rnd_render_frame("scene", c.width, c.height, name.c_str());
        if (c.refused) {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(rnd_main_error, "JPEG-Bild hoechstens 65500 x 65500 Pixel");
            std::ifstream in(name, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "alt");
        } else {
            ASSERT_EQ(result, 1) << rnd_main_error;
            int h = 0, w = 0, t = -1;
            ASSERT_TRUE(img_open_read(name.c_str(), &h, &w, &t));
            img_close_read();
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            EXPECT_EQ(t, c.type);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
            << "something was left beside the picture";
    }
    std::filesystem::remove_all(dir);
}
