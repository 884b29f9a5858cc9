// The whole way a user goes: the disk the build stages is installed by
// setup (Enter accepts c:\qvl3), and the installed kalto3 answers and
// renders the sample scene with QVL3 set to the installation folder, started
// as the modeler starts it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/setup/setup_fixture.h"

extern char** environ;

using namespace setup_test;

namespace {

class SetupDisk : public SetupRun {
protected:
    pid_t pid = -1;
    fs::path tmp;

    void SetUp() override
    {
        SetupRun::SetUp();
        fs::current_path(QVL3_DISK_DIR);  // setup runs in the disk folder
        tmp = base / "tmp";
        fs::create_directories(tmp);
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SetupRun::TearDown();
    }
    void send(const std::string& script)
    {
        put(tmp / "bscript.txt", script);
        put(tmp / "bscript.sem", "xxxx");
    }
    std::string answer(int seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(tmp / "bergeb.sem")) {
                std::string text = slurp(tmp / "bergeb.txt");
                fs::remove(tmp / "bergeb.sem");
                fs::remove(tmp / "bergeb.txt");
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
};

}  // namespace

TEST_F(SetupDisk, InstalledRendererAnswersAndRendersTheSampleScene)
{
    ASSERT_EQ(run_setup(), 1);
    ASSERT_FALSE(boxes().empty());
    ASSERT_EQ(boxes().back(), "fertig");

    // The programs are there and can run; the data came along.
    fs::path kalto3 = home / "kalto3";
    ASSERT_TRUE(fs::is_regular_file(kalto3));
    EXPECT_EQ(access(kalto3.c_str(), X_OK), 0);
    EXPECT_EQ(access((home / "setup").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::is_regular_file(home / "szenen" / "beispiel.q3"));
    EXPECT_TRUE(fs::is_regular_file(home / "texturen" / "schach.bmp"));
    for (const char* folder : {"tmp", "szenen", "materialien", "texturen", "bilder", "fonts", "anim", "hilfe"})
        EXPECT_TRUE(fs::is_directory(home / folder)) << folder;
#ifdef QVL3_DISK_HAS_FONTS
    // 3D text needs its fonts, and they come with their licence.
    for (const char* font : {"sans.alp", "serif.alp", "LICENSE-fonts.txt"})
        EXPECT_GT(fs::file_size(home / "fonts" / font), 0u) << font;
#endif
    std::string config = slurp(home / "qvl3.cfg");
    EXPECT_NE(config.find("RATIO 1.333333\n"), std::string::npos);
    EXPECT_NE(config.find("TEXTUR_PFAD c:\\qvl3\\texturen\\\n"), std::string::npos);

    // Started as the modeler starts it: QVL3 names the home folder, the one
    // argument the temporary directory. The drive c: mapping is inherited.
    std::string err = (base / "kalto3.err").string();
    std::string cmd =
        "exec env QVL3='c:\\qvl3\\' QVL3_HEADLESS=1 '" + kalto3.string() + "' " + tmp.string() + "/ 2>" + err;
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    send("KALTO_HUHU\n");
    ASSERT_EQ(answer(20).substr(0, 2), "OK") << slurp(err);

    std::string picture = (tmp / "beispiel.tif").string();
    send("KALTO_DISPLAY_RATIO 1.333333\nKALTO_LESE_SZENE c:\\qvl3\\szenen\\beispiel.q3\nKALTO_BILD_NAME " + picture +
         "\nKALTO_AUFLOESUNG 64 48\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 2\nKALTO_ANTIALIAS 0\n"
         "KALTO_BILD_TYP TIFF24\nKALTO_BERECHNE_BILD\n");
    ASSERT_EQ(answer(120).substr(0, 2), "OK") << slurp(err);
    EXPECT_GT(fs::file_size(picture), 64u * 48u * 3u);

    send("KALTO_FERTIG\n");
    EXPECT_EQ(answer(10).substr(0, 2), "OK");
}
