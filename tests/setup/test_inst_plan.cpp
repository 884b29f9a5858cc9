// Reading the installation plan: the word count that selects a line's form,
// the keys, the settings and lists they fill, and lines that are skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "setup/inst.h"

namespace fs = std::filesystem;

namespace {

// A summary of everything a line can change, so that one table checks both
// what a line sets and that it sets nothing else.
std::string plan_state()
{
    char text[2048];
    snprintf(text, sizeof text, "ratio=%g font=%s size=%d dd=%d temp=%s sz=%s mat=%s fp=%s bild=%s anim=%s",
             static_cast<double>(inst_plan.ratio), inst_plan.font, inst_plan.size_font, inst_plan.dragdrop_window,
             inst_plan.temp_dir, inst_plan.szenen_pfad, inst_plan.material_pfad, inst_plan.font_pfad,
             inst_plan.bild_pfad, inst_plan.animations_pfad);
    std::string s = text;
    for (auto& f : inst_plan.folders)
        s += " dir=" + f;
    for (auto& t : inst_plan.texture_paths)
        s += " tex=" + t;
    for (auto& r : inst_plan.resolutions)
        s += " res=" + std::to_string(r.width) + "x" + std::to_string(r.height);
    for (auto& d : inst_plan.disks)
        s += " disk=" + std::to_string(d.number) + "/" + d.label + "/" + d.path + "/" + d.prompt;
    for (auto& e : inst_plan.entries)
        s += " entry=" + std::to_string(e.type) + "/" + std::to_string(e.program) + "/" + std::to_string(e.ffp) + "/" +
             e.disk + "/" + e.source + "/" + e.target + "/" + e.disk2 + "/" + e.source2;
    return s;
}

const std::string defaults = "ratio=1 font= size=10 dd=0 temp= sz= mat= fp= bild= anim=";

}  // namespace

TEST(InstPlan, LinesAndWhatTheySet)
{
    struct Case {
        const char* line;
        int taken;
        std::string lists;               // the list entries the line adds
        const char* settings = nullptr;  // the settings afterwards; null: the defaults
    } cases[] = {
        // forms and keys
        {"auf 800 600", 1, " res=800x600"},
        {"AUFLOESUNG 640 480", 1, " res=640x480"},
        {"a 320 240", 1, " res=320x240"},
        {"aufloesungen 320 240", 0, ""},
        {"auf  800 600", 1, " res=800x600"},  // two blanks are one separator
        {" auf 800 600", 1, " res=800x600"},  // a leading blank starts no word
        {"auf 800 600 ", 0, ""},              // a trailing blank makes four words
        {"auf 800", 0, ""},                   // wrong word count: ignored
        {"auf 800 x", 0, ""},                 // a word that is no number
        {"RATIO 1.333333", 1, "", "ratio=1.33333 font= size=10 dd=0 temp= sz= mat= fp= bild= anim="},
        {"ratio x", 0, ""},
        // values qvl3.cfg must not get: the line is skipped, the default stays
        {"RATIO nan", 0, ""},
        {"RATIO -nan", 0, ""},
        {"RATIO inf", 0, ""},
        {"RATIO 1e39", 0, ""},  // overflows a float
        {"RATIO 0", 0, ""},
        {"RATIO -1.333333", 0, ""},
        {"auf -640 480", 0, ""},
        {"auf 640 -480", 0, ""},
        {"auf 0 0", 0, ""},
        {"auf 100000 480", 0, ""},
        {"auf 32768 32768", 1, " res=32768x32768"},
        {"SIZEFONT -5", 0, ""},
        {"SIZEFONT 0", 0, ""},
        {"SIZEFONT 4294967306", 0, ""},  // would wrap to 10
        {"DRAGDROP_WINDOW 7", 1, "", "ratio=1 font= size=10 dd=1 temp= sz= mat= fp= bild= anim="},
        {"FONT helvetica", 1, "", "ratio=1 font=helvetica size=10 dd=0 temp= sz= mat= fp= bild= anim="},
        {"SIZEFONT 12", 1, "", "ratio=1 font= size=12 dd=0 temp= sz= mat= fp= bild= anim="},
        {"TEMP_DIR tmp\\", 1, "", "ratio=1 font= size=10 dd=0 temp=tmp\\ sz= mat= fp= bild= anim="},
        {"szenen_pfad szenen\\", 1, "", "ratio=1 font= size=10 dd=0 temp= sz=szenen\\ mat= fp= bild= anim="},
        {"ANIMATIONS anim\\", 1, "", "ratio=1 font= size=10 dd=0 temp= sz= mat= fp= bild= anim=anim\\"},
        {"ANIMATIONS_PFAD anim\\", 0, ""},
        {"QVL3_SUBDIR szenen", 1, " dir=szenen"},
        {"TEXTUR_PFAD texturen\\", 1, " tex=texturen\\"},
        {"TEMP_DIR tmp\\ extra", 0, ""},
        {"UNBEKANNT x", 0, ""},
        {"; QVL3_SUBDIR kommentar", 0, ""},
        {"", 0, ""},
        {"COPY_DIR TINSTALL hilfe hilfe", 1, " entry=3/0/0/TINSTALL/hilfe/hilfe//"},
        {"COPY_DIR TINSTALL .. kopie", 0, ""},  // out of the disk folder
        {"COPY_DIR TINSTALL hilfe ..", 0, ""},
        {"FILE 1 D1 ../a.txt a.txt", 0, ""},
        {"FILE 1 D1 a.txt b.txt", 1, " entry=1/0/0/D1/a.txt/b.txt//"},
        {"PROGRAMM 1 D1 kalto3 kalto3", 1, " entry=1/1/0/D1/kalto3/kalto3//"},
        {"programm_ffp 2 D1 k.1 k D2 k.2", 1, " entry=2/1/1/D1/k.1/k/D2/k.2"},
        {"FILE 2 D1 k.1 k D2 k.2", 0, ""},  // seven words only for programs
        {"FILE 4 D1 a b", 0, ""},           // no such copy type
        {"DATENTRAEGER 1 D1 /quelle/ Diskette_1", 1, " disk=1/D1//quelle//Diskette_1"},
        {"DATENTRAEGER 2 D2 /quelle Diskette_2", 1, " disk=2/D2//quelle//Diskette_2"},
        {"DATENTRAEGER 5 HIER egal Bitte", 1, " disk=5/HIER//start\\/Bitte"},  // the start folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        inst_plan_reset();
        EXPECT_EQ(inst_plan_line(c.line, "/start\\"), c.taken);
        EXPECT_EQ(plan_state(), (c.settings ? std::string(c.settings) : defaults) + c.lists);
    }
    inst_plan_free();
}

TEST(InstPlan, WordsLongerThanTheirFieldSkipTheLine)
{
    inst_plan_reset();
    std::string label49(49, 'L'), label50(50, 'L');
    EXPECT_EQ(inst_plan_line(("FILE 1 " + label49 + " a b").c_str(), nullptr), 1);
    EXPECT_EQ(inst_plan_line(("FILE 1 " + label50 + " a b").c_str(), nullptr), 0);
    std::string word255(255, 'w'), word256(256, 'w');
    EXPECT_EQ(inst_plan_line(("TEMP_DIR " + word255).c_str(), nullptr), 1);
    EXPECT_EQ(inst_plan_line(("TEMP_DIR " + word256).c_str(), nullptr), 0);
    EXPECT_EQ(std::string(inst_plan.temp_dir), word255);
    EXPECT_EQ(inst_plan.entries.size(), 1u);
    inst_plan_free();
}

class InstPlanFile : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qvl3_plan_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        inst_plan_free();
        fs::remove_all(dir);
    }
    std::string write(const std::string& text)
    {
        std::string path = (dir / "inst.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(InstPlanFile, MissingPlanIsReported)
{
    char error[INST_ERROR_TEXT] = "";
    std::string path = (dir / "fehlt.txt").string();
    inst_plan_reset();
    EXPECT_EQ(inst_read_plan(path.c_str(), "/start\\", error), 0);
    EXPECT_EQ(std::string(error), path + " nicht da");
}

TEST_F(InstPlanFile, ReadsLinesInOrderAndSkipsOtherKeys)
{
    std::string plan =
        "; Plan\r\n"
        "QVL3_SUBDIR tmp\r\n"
        "NEUER_SCHLUESSEL a b\n"  // a key of no plan: skipped
        "\n"
        "QVL3_SUBDIR szenen\n"
        "DATENTRAEGER 5 TINSTALL x Bitte\n"
        "AUFLOESUNG 800 600\n";
    inst_plan_reset();
    char error[INST_ERROR_TEXT] = "";
    ASSERT_EQ(inst_read_plan(write(plan).c_str(), "/start\\", error), 1) << error;
    EXPECT_EQ(plan_state(), defaults + " dir=tmp dir=szenen res=800x600 disk=5/TINSTALL//start\\/Bitte");
}

// A plan that is not whole is refused, with nothing of it kept: a line over
// the plan's limit and an entry of the plan's own keys that cannot be read
// are named by their line; a last line without its line end may have lost
// the rest of the plan.
TEST_F(InstPlanFile, IncompletePlansAreRefused)
{
    const std::string good = "QVL3_SUBDIR tmp\nAUFLOESUNG 800 600\n";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } const cases[] = {
        {"line of 201 characters", good + "TEMP_DIR " + std::string(192, 'x') + "\nQVL3_SUBDIR a\n",
         ": Zeile 3 ist länger als 200 Zeichen"},
        {"over-long comment", good + ";" + std::string(300, '-') + "\n", ": Zeile 3 ist länger als 200 Zeichen"},
        {"last line without its end", good + "PROGRAMM 1 QVL3_DISK kalto3 kalto3", " ist unvollständig"},
        {"last line cut in a word", good + "PROGRAMM 1 QVL3_DISK kal", " ist unvollständig"},
        {"label longer than its field", good + "FILE 1 " + std::string(60, 'L') + " a b\n", ": Zeile 3 ist fehlerhaft"},
        {"entry with a word too few", "QVL3_SUBDIR tmp\nPROGRAMM 1 QVL3_DISK kalto3\n" + good,
         ": Zeile 2 ist fehlerhaft"},
        {"size that is no number", good + "AUFLOESUNG 800 x\n", ": Zeile 3 ist fehlerhaft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst_plan_reset();
        char error[INST_ERROR_TEXT] = "";
        const std::string path = write(c.text);
        EXPECT_EQ(inst_read_plan(path.c_str(), "/start\\", error), 0);
        EXPECT_EQ(std::string(error), path + c.message);
        EXPECT_EQ(plan_state(), defaults);
    }
}

TEST_F(InstPlanFile, LineOfTwoHundredCharactersIsRead)
{
    std::string word(200 - 9, 'y');
    inst_plan_reset();
    char error[INST_ERROR_TEXT] = "";
    ASSERT_EQ(inst_read_plan(write("TEMP_DIR " + word + "\nQVL3_SUBDIR a\n").c_str(), nullptr, error), 1);
    EXPECT_EQ(std::string(inst_plan.temp_dir), word);
    EXPECT_EQ(inst_plan.folders.size(), 1u);
}
