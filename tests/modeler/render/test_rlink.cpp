// The renderer link's files: answers read and removed, stale answers before
// a command, the time-out under virtual time, and the picture script.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "modeler/render/rlink.h"
#include "platform/clock.h"

namespace {

class RenderLink : public ::testing::Test {
protected:
    std::string dir = "/tmp/qvl3_rlink_" + std::to_string(getpid()) + "/";
    void SetUp() override
    {
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", dir.c_str());
        plat_clock_set_virtual(true);
        ASSERT_EQ(rlink_reset_files(), 1);
    }
    void TearDown() override
    {
        plat_clock_set_virtual(false);
        rlink_temp_dir[0] = '\0';
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    void put(const char* name, const char* text)
    {
        FILE* f = fopen((dir + name).c_str(), "w");
        fputs(text, f);
        fclose(f);
    }
    bool there(const char* name) { return access((dir + name).c_str(), F_OK) == 0; }
    std::string read(const char* name)
    {
        std::string s;
        FILE* f = fopen((dir + name).c_str(), "r");
        for (int c; f && (c = fgetc(f)) != EOF;)
            s += static_cast<char>(c);
        if (f)
            fclose(f);
        return s;
    }
    void answer(const char* text)
    {
        put("bergeb.txt", text);
        put("bergeb.sem", "xxxx");
    }
};

TEST_F(RenderLink, AnswersAreReadByPrefixAndRemoved)
{
    struct Case {
        const char* text;
        int status;
        const char* message;
    } cases[] = {
        {"OK\n", RLINK_OK, ""},
        {"ERROR\nDatei fehlt\n", RLINK_ERROR, "Datei fehlt"},
        {"ERRORX\nweiter\n", RLINK_ERROR, "weiter"},
        {"ABBRUCH\nvom Benutzer\n", RLINK_ABORT, "vom Benutzer"},
        {"FERTIG\n", RLINK_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        answer(c.text);
        int status = -1;
        char message[RLINK_MSG_LEN] = "";
        ASSERT_EQ(rlink_read_answer(&status, message), 1);
        EXPECT_EQ(status, c.status);
        EXPECT_STREQ(message, c.message);
        EXPECT_FALSE(there("bergeb.txt"));
        EXPECT_FALSE(there("bergeb.sem"));
    }
    // The signal without the answer is no answer, and the signal goes.
    put("bergeb.sem", "xxxx");
    int status = -1;
    char message[RLINK_MSG_LEN] = "";
    EXPECT_EQ(rlink_read_answer(&status, message), 0);
    EXPECT_FALSE(there("bergeb.sem"));
    EXPECT_EQ(rlink_read_answer(&status, message), 0);
}

TEST_F(RenderLink, StaleAnswersBeforeACommand)
{
    char message[RLINK_MSG_LEN] = "";
    // A stale "ERROR" fails the command without sending it.
    answer("ERROR\nalt\n");
    EXPECT_EQ(rlink_command("KALTO_HUHU", message, 5), 0);
    EXPECT_STREQ(message, "alt");
    EXPECT_FALSE(there("bscript.txt"));
    // A stale "ABBRUCH" reports the abort.
    answer("ABBRUCH\nweg\n");
    EXPECT_EQ(rlink_command("KALTO_HUHU", message, 5), -1);
    EXPECT_FALSE(there("bscript.txt"));
    // A stale "OK" is consumed; the command goes out and, with no renderer
    // answering, times out after the given seconds of the platform clock.
    answer("OK\n");
    uint64_t before = plat_clock_ms();
    EXPECT_EQ(rlink_command("KALTO_HUHU", message, 3), 0);
    EXPECT_EQ(read("bscript.txt"), "KALTO_HUHU\n");
    EXPECT_EQ(read("bscript.sem"), "xxxx");
    uint64_t waited = plat_clock_ms() - before;
    EXPECT_GT(waited, 3000u);
    EXPECT_LT(waited, 6000u);
}

// A pipe in place of a command file is neither read nor written (either
// would hold the modeler until the other end opened): the answer counts as
// none, the command is not sent.
TEST_F(RenderLink, PipesInPlaceOfCommandFilesAreNotOpened)
{
    ASSERT_EQ(mkfifo((dir + "bergeb.txt").c_str(), 0600), 0);
    put("bergeb.sem", "xxxx");
    int status = -1;
    char message[RLINK_MSG_LEN] = "";
    EXPECT_EQ(rlink_read_answer(&status, message), 0);
    EXPECT_FALSE(there("bergeb.sem"));
    unlink((dir + "bergeb.txt").c_str());
    for (const char* name : {"bscript.txt", "bscript.sem"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mkfifo((dir + name).c_str(), 0600), 0);
        EXPECT_EQ(rlink_send("KALTO_HUHU"), 0);
        unlink((dir + name).c_str());
    }
    EXPECT_EQ(rlink_send("KALTO_HUHU"), 1);
    EXPECT_EQ(read("bscript.txt"), "KALTO_HUHU\n");
}

TEST_F(RenderLink, ResetRemovesTheFourFiles)
{
    for (const char* f : {"bscript.txt", "bscript.sem", "bergeb.txt", "bergeb.sem"})
        put(f, "x");
    ASSERT_EQ(rlink_reset_files(), 1);
    for (const char* f : {"bscript.txt", "bscript.sem", "bergeb.txt", "bergeb.sem"})
        EXPECT_FALSE(there(f)) << f;
}

TEST_F(RenderLink, PictureScriptHasNineLinesWithTheRatioFirst)
{
    char script[1024];
    ASSERT_GT(
        rlink_picture_script(script, sizeof script, 1.5f, 1.25f, "t/tmp.q3", "bild.klt", 320, 200, 1, 4, 2, "KALTO"),
        0u);
    EXPECT_STREQ(script,
                 "KALTO_DISPLAY_RATIO 1.200000\nKALTO_LESE_SZENE t/tmp.q3\nKALTO_BILD_NAME bild.klt\n"
                 "KALTO_AUFLOESUNG 320 200\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 4\nKALTO_ANTIALIAS 2\n"
                 "KALTO_BILD_TYP KALTO\nKALTO_BERECHNE_BILD\n");
    // No aspect chosen yet: width / height; no picture name: tmp.klt.
    ASSERT_GT(rlink_picture_script(script, sizeof script, 0.0f, 1.0f, "s.q3", "", 64, 48, 0, 1, 0, "RGB"), 0u);
    std::string s = script;
    EXPECT_EQ(s.rfind("KALTO_DISPLAY_RATIO 1.333333\n", 0), 0u);
    EXPECT_NE(s.find("KALTO_BILD_NAME " + dir + "tmp.klt\n"), std::string::npos);
    // Too small a buffer gives nothing.
    EXPECT_EQ(rlink_picture_script(script, 20, 1, 1, "s.q3", "", 64, 48, 0, 1, 0, "RGB"), 0u);
}

}  // namespace
