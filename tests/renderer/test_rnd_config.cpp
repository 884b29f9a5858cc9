// Configuration lines, the configuration file, the status line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "renderer/config.h"
#include "renderer/settings.h"
#include "renderer/tracer_thread.h"
#include "scene_bytes.h"

namespace {

std::vector<std::pair<int, std::string>> flare_calls;
void record_flare(int number, const char* text) { flare_calls.emplace_back(number, text); }

class RndConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        rnd_cfg_reset();
        flare_calls.clear();
        rnd_flare_formula_hook = record_flare;
    }
    void TearDown() override
    {
        rnd_flare_formula_hook = nullptr;
        rnd_cfg_reset();
    }
};

TEST_F(RndConfig, KeysMatchAsPrefixes)
{
    struct Case {
        const char* line;
        float ratio;
        int type;
        int antial;
        int cache;
        int max_list;
    };
    const Case cases[] = {
        {"RATIO 1.25", 1.25f, 0, 35, 500, 6},
        {"R I", 1.0f, 2, 35, 500, 6},  // RATIO (no number) and RGB_FILE both match
        {"R 0.5", 0.5f, 0, 35, 500, 6},
        {"rgb_file iff", 1.0f, 2, 35, 500, 6},  // value upper-cased
        {"RGB_FILE RGB3", 1.0f, 3, 35, 500, 6},
        {"RGB_FILE KALTO", 1.0f, 0, 35, 500, 6},
        {"RGB_FILE TIFF", 1.0f, 0, 35, 500, 6},  // no match: unchanged
        {"MAX_ANTIAL 20", 1.0f, 0, 20, 500, 6},
        {"MAX_A x", 1.0f, 0, 35, 500, 6},  // not a number: unchanged
        {"OBJ 100", 1.0f, 0, 35, 100, 6},
        {"OBJ_CACHE 306783378", 1.0f, 0, 35, 306783378, 6},  // the largest whose sevenfold fits
        {"OBJ_CACHE 999999999", 1.0f, 0, 35, 500, 6},        // sevenfold too large: unchanged
        {"OBJ_CACHE -999999999", 1.0f, 0, 35, 500, 6},
        {"MAX_L 9", 1.0f, 0, 35, 500, 9},
        {"MAX_LIST -1", 1.0f, 0, 35, 500, 6},  // a negative limit is not taken
        {"MAX_LIST 0", 1.0f, 0, 35, 500, 0},
        {";RATIO 3", 1.0f, 0, 35, 500, 6},  // comment
        {"RATIO  2", 1.0f, 0, 35, 500, 6},  // two blanks: three words, ignored
        {"RATIO", 1.0f, 0, 35, 500, 6},
        {"DISPLAY 1024", 1.0f, 0, 35, 500, 6},       // a key the renderer ignores
        {"RATIO 1.5\t;breit", 1.5f, 0, 35, 500, 6},  // one blank: key and value, the rest dropped
        {"RATIO\t1.5", 1.0f, 0, 35, 500, 6},         // no blank: one word, ignored
        // A ratio that would flatten the picture to one colour is not taken.
        {"RATIO 0", 1.0f, 0, 35, 500, 6},
        {"RATIO 1e39", 1.0f, 0, 35, 500, 6},  // beyond a float
        {"RATIO nan", 1.0f, 0, 35, 500, 6},
        {"RATIO 1e-9", 1.0f, 0, 35, 500, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        rnd_cfg_reset();
        rnd_cfg_line(c.line);
        EXPECT_FLOAT_EQ(rnd_settings.display_ratio, c.ratio);
        EXPECT_EQ(rnd_settings.picture_type, c.type);
        EXPECT_EQ(rnd_settings.antialias_threshold, c.antial);
        EXPECT_EQ(rnd_settings.obj_cache, c.cache);
        EXPECT_EQ(rnd_settings.max_list, c.max_list);
        EXPECT_EQ(static_cast<long long>(rnd_settings.obj_cache2), 7LL * c.cache);
    }
    rnd_cfg_reset();
    rnd_cfg_line("OBJ_CACHE 100");
    EXPECT_EQ(rnd_settings.obj_cache2, 700);
}

TEST_F(RndConfig, ResolutionsPathsAndFormulas)
{
    rnd_cfg_line("AUF 640 480");
    rnd_cfg_line("AUFLOESUNG 320 200");
    rnd_cfg_line("AUFLOESUNGEN 1 1");    // longer than the keyword: no match
    rnd_cfg_line("AUF 800");             // two words: no resolution
    rnd_cfg_line("AUF 1024 768\t;XGA");  // two blanks: the first three words
    ASSERT_EQ(rnd_settings.resolutions.size(), 3u);
    EXPECT_EQ(rnd_settings.resolutions[2].width, 1024);
    EXPECT_EQ(rnd_settings.resolutions[2].height, 768);
    EXPECT_EQ(rnd_settings.resolutions[0].width, 640);
    EXPECT_EQ(rnd_settings.resolutions[0].height, 480);
    EXPECT_EQ(rnd_settings.resolutions[1].width, 320);

    rnd_cfg_line("TEXTUR_PFAD /tex/a/");
    rnd_cfg_line("TEXTUR_PFAD /tex/b/ ");  // blank before the line end: three words
    rnd_cfg_line("TEX /tex/c/");
    ASSERT_EQ(rnd_settings.texture_paths.size(), 2u);
    EXPECT_EQ(rnd_settings.texture_paths[0], "/tex/a/");
    EXPECT_EQ(rnd_settings.texture_paths[1], "/tex/c/");

    rnd_cfg_line("SZ /szenen/");
    EXPECT_STREQ(rnd_settings.scene_dir, "/szenen/");
    EXPECT_STREQ(rnd_settings.dof_formula[RND_DOF_RAD], "(ABS(TIEFE-FOCUS)/MAXTIEFE)^2");
    rnd_cfg_line("TIEFSCHAERFE_R FOCUS*2");
    rnd_cfg_line("TIEFSCHAERFE_MAXA 3");
    EXPECT_STREQ(rnd_settings.dof_formula[RND_DOF_RAD], "FOCUS*2");
    EXPECT_STREQ(rnd_settings.dof_formula[RND_DOF_MAXABST], "3");
    EXPECT_STREQ(rnd_settings.dof_formula[RND_DOF_MAXRAD], "0.01+(BRENNWEITE/45)*0.02");

    rnd_cfg_line("LF_SK 0.01");
    rnd_cfg_line("sf_alpha2 0.3");
    rnd_cfg_line("FL_RAD 1+ 2");  // formula with a blank: ignored
    ASSERT_EQ(flare_calls.size(), 2u);
    EXPECT_EQ(flare_calls[0], std::make_pair(0, std::string("0.01")));
    EXPECT_EQ(flare_calls[1], std::make_pair(19, std::string("0.3")));
}

TEST_F(RndConfig, NumbersIgnoreTheLocale)
{
    float f = 0;
    int i = 0;
    EXPECT_EQ(rnd_parse_float("1.5", &f), 1);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_EQ(rnd_parse_float(" -2.25e1", &f), 1);
    EXPECT_FLOAT_EQ(f, -22.5f);
    EXPECT_EQ(rnd_parse_float("abc", &f), 0);
    EXPECT_EQ(rnd_parse_float("inf", &f), 0);
    EXPECT_FLOAT_EQ(f, -22.5f);
    EXPECT_EQ(rnd_parse_int("+640x", &i), 1);
    EXPECT_EQ(i, 640);
    EXPECT_EQ(rnd_parse_int("99999999999", &i), 0);
    EXPECT_EQ(i, 640);
}

TEST_F(RndConfig, FileReadingAndStartFailures)
{
    std::string dir = test_scratch_dir("cfg");
    EXPECT_EQ(rnd_cfg_read(dir.c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), "Konfig-Datei " + dir + "qvl3.cfg nicht da");

    {
        std::ofstream out(dir + "qvl3.cfg", std::ios::binary);
        out << "; Quarvel\r\nAUFLOESUNG 640 480\r\nAUF 800 600\r\nAUF 1024 768\r\nRGB_FILE IFF\r\nRATIO 1.2";
    }
    EXPECT_EQ(rnd_cfg_read(dir.c_str()), 1);
    ASSERT_EQ(rnd_settings.resolutions.size(), 3u);
    EXPECT_EQ(rnd_settings.resolutions[2].height, 768);
    EXPECT_EQ(rnd_settings.picture_type, 2);
    EXPECT_FLOAT_EQ(rnd_settings.display_ratio, 1.2f);
    EXPECT_STREQ(rnd_status_text, "Config-Datei Lesen..");

    // The home directory without a trailing separator works too.
    std::string bare = dir.substr(0, dir.size() - 1);
    rnd_cfg_reset();
    EXPECT_EQ(rnd_cfg_read(bare.c_str()), 1);
    EXPECT_EQ(rnd_settings.resolutions.size(), 3u);
    std::filesystem::remove_all(dir);

    // A qvl3.cfg that opens but cannot be read (a folder) stops the start
    // instead of passing as an empty configuration.
    std::filesystem::create_directories(dir + "qvl3.cfg");
    EXPECT_EQ(rnd_cfg_read(dir.c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "qvl3.cfg nicht zu oeffnen");
    std::filesystem::remove_all(dir);
}

TEST(RndSettings, HomeFromQvl3)
{
    const char* old = getenv("QVL3");
    std::string keep = old ? old : "";
    unsetenv("QVL3");
    EXPECT_EQ(rnd_settings_home(), 0);
    EXPECT_STREQ(rnd_main_error, "QVL3 nicht gesetzt");
    setenv("QVL3", "/opt/qvl3/", 1);
    EXPECT_EQ(rnd_settings_home(), 1);
    EXPECT_STREQ(rnd_settings.home_dir, "/opt/qvl3/");
    if (old)
        setenv("QVL3", keep.c_str(), 1);
    else
        unsetenv("QVL3");
}

std::string hooked;
void status_hook(const char* text) { hooked = text; }

TEST(RndSettings, StatusLineKeepsTheCallersTextAndFitsTheLabel)
{
    rnd_hooks.status_hook = status_hook;
    char text[] = "Rechenzeit\n";
    EXPECT_EQ(rnd_status(text), 1);
    EXPECT_STREQ(text, "Rechenzeit\n");
    EXPECT_EQ(hooked, "Rechenzeit");
    std::string longer(300, 'x');
    rnd_status(longer.c_str());
    EXPECT_EQ(hooked.size(), RND_STATUS_SIZE - 1);
    // A cut never splits a character.
    std::string umlauts;
    for (int i = 0; i < 80; i++)
        umlauts += "\xC3\xA4";
    rnd_status(umlauts.c_str());
    EXPECT_EQ(hooked.size() % 2, 0u);
    rnd_hooks.status_hook = nullptr;
}

// A line worker's messages neither change the status text nor reach the
// window: both belong to the main thread, which updates them meanwhile.
TEST(RndSettings, StatusLineIsTheMainThreads)
{
    rnd_hooks.status_hook = status_hook;
    rnd_status("Zeile : 10");
    std::thread worker([] {
        RndTracerThread state;
        state.pumps = false;
        rnd_tracer = &state;
        rnd_status("alle objekte in gitter_liste");
        rnd_tracer = &rnd_main_tracer;
    });
    worker.join();
    EXPECT_STREQ(rnd_status_text, "Zeile : 10");
    EXPECT_EQ(hooked, "Zeile : 10");
    rnd_hooks.status_hook = nullptr;
}

}  // namespace
