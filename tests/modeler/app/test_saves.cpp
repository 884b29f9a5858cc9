// The modeler's own files (configuration, copies of it, window layouts,
// animation jobs) are saved beside the old file first: a save that cannot
// make that file new (something has its name already), or that the disk cuts
// short, fails and leaves the old file as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "animation/anim_job.h"
#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/layout/layout.h"
#include "modeler/render/animator.h"
#include "tests/modeler/shell_fixture.h"

namespace {

using namespace shell_test;

class Saves : public ScratchHome {};

// Runs the save while the disk takes no byte past the first four of a file,
// as a full disk would.
int on_a_full_disk(const std::function<int()>& save)
{
    struct rlimit saved;
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return -1;
    struct rlimit tiny = saved;
    tiny.rlim_cur = 4;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &tiny) != 0) {
        signal(SIGXFSZ, old_handler);
        return -1;
    }
    int result = save();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    return result;
}

TEST_F(Saves, AFailedSaveKeepsTheOldFile)
{
    write_file(home + "quelle", std::string(5000, 'q'));
    AnimJob job{};
    snprintf(job.job_name, sizeof job.job_name, "%sfilm.job", home.c_str());
    const struct {
        const char* what;
        std::string target;
        std::function<int()> save;
    } cases[] = {
        {"configuration", home + "qvl3.cfg",
         [] {
             char msg[APP_MSG];
             return cfg_write(msg);
         }},
        {"copy of a file", home + "kopie",
         [this] {
             int code = 0;
             return app_copy_file((home + "quelle").c_str(), (home + "kopie").c_str(), &code);
         }},
        {"window layouts", home + "fenster.cfg", [this] { return layout_write_file((home + "fenster.cfg").c_str()); }},
        {"animation job", home + "film.job",
         [&job] {
             char error[ANIMATOR_ERR_LEN];
             return animator_write_job(&job, 0, 0, error);
         }},
    };
    const std::string old = "das alte File, das bleiben soll\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(c.target, old);
        // A folder stands where the new file would be made beside the old
        // one (as a folder that takes no new files would refuse it).
        std::filesystem::create_directory(c.target + "~");
        EXPECT_EQ(c.save(), 0);
        EXPECT_EQ(read_file(c.target), old);
        EXPECT_TRUE(std::filesystem::is_directory(c.target + "~"));
        std::filesystem::remove(c.target + "~");

        // Nor is a link there (to another file) written through, nor a pipe
        // waited on (the alarm ends a save that would hang).
        for (bool pipe : {false, true}) {
            SCOPED_TRACE(pipe ? "pipe beside it" : "link beside it");
            write_file(home + "anderes", "anderes File");
            if (pipe)
                ASSERT_EQ(mkfifo((c.target + "~").c_str(), 0600), 0);
            else
                std::filesystem::create_symlink(home + "anderes", c.target + "~");
            alarm(10);
            EXPECT_EQ(c.save(), 0);
            alarm(0);
            EXPECT_EQ(read_file(c.target), old);
            EXPECT_EQ(read_file(home + "anderes"), "anderes File");
            EXPECT_EQ(std::filesystem::symlink_status(c.target + "~").type(),
                      pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
            std::filesystem::remove(c.target + "~");
        }

        // The disk cuts the new file short.
        EXPECT_EQ(on_a_full_disk(c.save), 0);
        EXPECT_EQ(read_file(c.target), old);
        EXPECT_FALSE(std::filesystem::exists(c.target + "~"));

        // Otherwise the new file takes the old one's place.
        EXPECT_EQ(c.save(), 1);
        EXPECT_NE(read_file(c.target), old);
        EXPECT_FALSE(std::filesystem::exists(c.target + "~"));
    }
}

}  // namespace
