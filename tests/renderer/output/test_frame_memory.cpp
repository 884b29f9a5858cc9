// Frames whose memory runs out at any one allocation: a replaced operator
// new fails the n-th allocation of a frame, for every n the frame makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "renderer/output/frame_driver.h"
#include "renderer/settings.h"
#include "tests/renderer/failing_new.h"
#include "tests/renderer/render_kit.h"

#if QVL3_FAILING_NEW
using failing_new::allocations_left;
using failing_new::failed_one;

namespace {

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace
#endif

// Whichever allocation of a frame fails, no exception leaves the renderer:
// the frame either copes or answers "kein Speicher", the older picture of
// that name stays byte for byte with nothing beside it, and the next frame
// renders the same pixels as before. On several threads the allocations of
// the threads that trace the lines fail in turn: one that fails there must
// not end the program.
TEST(RndFrameMemory, EveryFailedAllocationIsAnsweredKeinSpeicherAndKeepsTheOldPicture)
{
#if !QVL3_FAILING_NEW
    GTEST_SKIP() << "the sanitizers' operator new is not replaced";
#else
    const std::string dir = kit::temp_name("newfail");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/bild";
    const char* threads_env = getenv("QVL3_THREADS");
    const std::string old_threads = threads_env ? threads_env : "";
    struct Case {
        int type;
        int antialias;
        const char* threads = "1";  // more than one: only the line threads' allocations fail
    } const cases[] = {{IMG_TYPE_TIFF24, 0}, {IMG_TYPE_KALTO, 2}, {IMG_TYPE_RGB, 0}, {IMG_TYPE_TIFF24, 2, "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(img_type_name(c.type)) + ", antialias " + std::to_string(c.antialias) + ", " +
                     c.threads + " threads");
        setenv("QVL3_THREADS", c.threads, 1);
        kit::small_scene();
        rnd_scn_bounds();
        rnd_settings.antialias_level = c.antialias;
        rnd_settings.supersample = 2;
        rnd_settings.output_type = c.type;
        rnd_frame.stop_request = 0;
        ASSERT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1) << rnd_main_error;
        kit::Picture whole;
        ASSERT_TRUE(kit::read_picture(name, &whole));
        const std::vector<char> old_bytes = {'a', 'l', 't'};
        int refused = 0;
        long n = 1;
        struct LineThreadsOnly {
            explicit LineThreadsOnly(bool on) { failing_new::off_main_thread_only = on; }
            ~LineThreadsOnly() { failing_new::off_main_thread_only = false; }
        } line_threads_only(strcmp(c.threads, "1") != 0);
        for (; n < 100000; n++) {
            std::ofstream(name, std::ios::binary)
                .write(old_bytes.data(), static_cast<std::streamsize>(old_bytes.size()));
            failed_one = false;
            allocations_left = n;
            int result = -1;
            bool escaped = false;
            try {
                result = rnd_render_frame("scene", 24, 16, name.c_str());
            } catch (...) {
                escaped = true;
            }
            allocations_left = 0;
            ASSERT_FALSE(escaped) << "an exception left the frame at allocation " << n;
            if (!failed_one) {
                EXPECT_EQ(result, 1) << rnd_main_error;
                break;
            }
            if (result == 1)
                continue;
            refused++;
            ASSERT_STREQ(rnd_main_error, "kein Speicher") << "allocation " << n;
            ASSERT_EQ(file_bytes(name), old_bytes) << "the older picture was replaced at allocation " << n;
            ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
                << "something was left beside the picture at allocation " << n;
        }
        EXPECT_GT(refused, 0) << "no allocation of the frame was failed";
        EXPECT_LT(n, 100000);

        ASSERT_EQ(rnd_render_frame("scene", 24, 16, name.c_str()), 1) << rnd_main_error;
        kit::Picture again;
        ASSERT_TRUE(kit::read_picture(name, &again));
        EXPECT_TRUE(again.r == whole.r && again.g == whole.g && again.b == whole.b);
        std::filesystem::remove(name);
    }
    rnd_settings.antialias_level = 0;
    if (threads_env)
        setenv("QVL3_THREADS", old_threads.c_str(), 1);
    else
        unsetenv("QVL3_THREADS");
    std::filesystem::remove_all(dir);
#endif
}
