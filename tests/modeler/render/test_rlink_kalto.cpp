// One picture rendered by the built kalto3 through the command files: the
// ping, the script, the answer taken by the timer callback, and the
// renderer told to end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "modeler/render/rlink.h"
#include "platform/path_map.h"

namespace {

int done_status = -1;
std::string done_message;
void record_done(int status, const char* message)
{
    done_status = status;
    done_message = message;
}

TEST(RenderLinkKalto, RendersThePictureIntoTmpKltAndEndsTheRenderer)
{
    std::string home = QVL3_RENDERER_DIR;
    std::string dir = "/tmp/qvl3_rlink_kalto_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    setenv("QVL3", home.c_str(), 1);
    setenv("QVL3_HEADLESS", "1", 1);
    plat_set_program_dir(home.c_str());
    snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", dir.c_str());
    rlink_home[0] = '\0';
    rlink_render_running = 0;

    std::string scene = home + "szenen/beispiel.q3";
    ASSERT_EQ(rlink_render_picture(scene.c_str(), 64, 48, 0, 1, 0, "KALTO", "", record_done), 1);
    EXPECT_EQ(rlink_render_running, 1);
    // The timer's calls, once a second, until it ends.
    int polls = 0;
    while (rlink_timer_poll() && polls++ < 120)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(done_status, 1) << done_message;
    EXPECT_EQ(rlink_render_running, 0);
    EXPECT_EQ(access((dir + "tmp.klt").c_str(), F_OK), 0);
    // The renderer confirmed its end; no answer is left behind.
    EXPECT_NE(access((dir + "bergeb.sem").c_str(), F_OK), 0);

    unsetenv("QVL3_HEADLESS");
    unsetenv("QVL3");
    rlink_temp_dir[0] = '\0';
    ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
