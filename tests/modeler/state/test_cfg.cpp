// The configuration file: reading lines into values, the exact bytes the
// writer writes, the renderer's lines kept, and the template's round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "objects/materials/textur_mat.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "tests/modeler/shell_fixture.h"

namespace {

using namespace shell_test;

class Cfg : public ScratchHome {
protected:
    int read(const std::string& text)
    {
        write_file(home + "qvl3.cfg", text);
        return cfg_read();
    }
    std::vector<std::string> texture_paths()
    {
        std::vector<std::string> v;
        for (ListNode* n = txm_texture_paths; n; n = n->next)
            v.emplace_back(reinterpret_cast<const char*>(n->data));
        return v;
    }
};

TEST_F(Cfg, LinesGiveValues)
{
    std::string text =
        "; comment RATIO 9.0\n"
        "\n"
        "ratio 1.5\n"  // keys are upper-cased
        "DRAGDROP_WINDOW 1\n"
        "FONT Arial\n"
        "SIZEFONT 17\n"
        "SIZEFONT zwoelf\n"  // a malformed number keeps the value
        "TEMP_DIR /a/b \n"   // three words: ignored
        "SZENEN_PFAD /s/\n"
        "MATERIAL_PFAD /m/\n"
        "ANIMATIONS_PFAD /a/\n"
        "BILD_PFAD /b/\n"
        "FONT_PFAD /f/\n"
        "AUF 640 480\n"       // a beginning of AUFLOESUNG
        "AUFLOESUNGEN 1 2\n"  // longer than the key: not one
        "AUFLOESUNG 0 480\n"  // outside 1..32767: refused
        "AUFLOESUNG 40000 10\n"
        "aufloesung 320 240\n"
        "DISPLAY 800 600 8\n"
        "WIN_KONFIG_DATEI fenster.cfg\n"
        "START_KONFIG Anfang\n"
        "MAX_INTERAKTIV 9\n"
        "UNBEKANNT 5\n"
        "TEXTUR_PFAD /t1/\n"
        "TEXTUR_PFAD /t2/\n";
    ASSERT_EQ(read(text), 1);
    EXPECT_FLOAT_EQ(cfg.ratio, 1.5f);
    EXPECT_FLOAT_EQ(cfg.ratio2, 1.5f);
    EXPECT_EQ(cfg.dragdrop_window, 1);
    EXPECT_STREQ(cfg.font, "Arial");
    EXPECT_EQ(cfg.sizefont, 17);
    EXPECT_STREQ(cfg.temp_dir, "/env/tmp\\");  // the environment's
    EXPECT_STREQ(cfg.szenen_pfad, "/s/");
    EXPECT_STREQ(cfg.material_pfad, "/m/");
    EXPECT_STREQ(cfg.animations_pfad, "/a/");
    EXPECT_STREQ(cfg.bild_pfad, "/b/");
    EXPECT_STREQ(cfg.font_pfad, "/f/");
    ASSERT_EQ(cfg_resolution_count(), 2);
    int w = 0, h = 0;
    EXPECT_TRUE(cfg_get_resolution(0, &w, &h));
    EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
    EXPECT_TRUE(cfg_get_resolution(1, &w, &h));
    EXPECT_EQ(w * 10000 + h, 320 * 10000 + 240);
    EXPECT_FALSE(cfg_get_resolution(2, &w, &h));
    EXPECT_EQ(cfg.display_given, 1);
    EXPECT_EQ(cfg.display_width, 800);
    EXPECT_EQ(cfg.display_height, 600);
    EXPECT_STREQ(cfg.win_konfig_datei, "fenster.cfg");
    EXPECT_STREQ(cfg.start_konfig, "Anfang");
    EXPECT_EQ(cfg.max_interaktiv, 9);
    // The last line's path is added once.
    EXPECT_EQ(texture_paths(), (std::vector<std::string>{"/t1/", "/t2/"}));

    // Every read starts from the defaults.
    ASSERT_EQ(read("TEMP_DIR /tmp/x\n"), 1);
    EXPECT_FLOAT_EQ(cfg.ratio, 1.0f);
    EXPECT_EQ(cfg.sizefont, -1);
    EXPECT_EQ(cfg.display_given, 0);
    EXPECT_STREQ(cfg.szenen_pfad, "---");
    EXPECT_EQ(cfg_resolution_count(), 0);
    EXPECT_TRUE(texture_paths().empty());
    // TEMP_DIR ends in a separator, of its own form, before names are built
    // from it.
    EXPECT_STREQ(cfg.temp_dir, "/tmp/x/");
    ASSERT_EQ(read("TEMP_DIR /tmp/y/\n"), 1);
    EXPECT_STREQ(cfg.temp_dir, "/tmp/y/");
    // So does the environment's.
    strcpy(app.temp_dir, "/env/tmp");
    ASSERT_EQ(read("RATIO 1.0\n"), 1);
    EXPECT_STREQ(cfg.temp_dir, "/env/tmp/");

    // At most 20 resolutions.
    std::string many;
    for (int i = 1; i <= 21; i++)
        many += "AUFLOESUNG " + std::to_string(i) + " " + std::to_string(i) + "\n";
    ASSERT_EQ(read(many), 1);
    EXPECT_EQ(cfg_resolution_count(), 20);

    // A missing file or home leaves the defaults.
    std::filesystem::remove(home + "qvl3.cfg");
    EXPECT_EQ(cfg_read(), 0);
    app.home[0] = 0;
    EXPECT_EQ(cfg_read(), 0);
}

TEST_F(Cfg, WriterBytes)
{
    ASSERT_EQ(read("RATIO 1.25\nDISPLAY 640 480 8\nFONT Helv\nSIZEFONT 12\nTEMP_DIR /t/\nSZENEN_PFAD /s/\n"
                   "TEXTUR_PFAD /a/\nTEXTUR_PFAD /b/\nAUFLOESUNG 320 200\nWIN_KONFIG_DATEI w.cfg\n"
                   "START_KONFIG Start\nMAX_ANTIAL 30\nOBJ_CACHE 2000\nMAX_LIST 40\n"),
              1);
    char msg[APP_MSG] = "";
    ASSERT_EQ(cfg_write(msg), 1) << msg;
    const std::string expected =
        ";*************************************************\n"
        ";    Konfigurations-Datei fuer Quarvel V 3.0  \n"
        ";*************************************************\n"
        "\n\n\n"
        "RATIO 1.250000\n\n"
        "DISPLAY 640 480 8\n\n"
        "DRAGDROP_WINDOW 0\n\n"
        "FONT Helv\n\n"
        "SIZEFONT 12\n\n"
        ";*********Verzeichsniss fuer temporaere Dateien****\nTEMP_DIR /t/\n\n"
        ";*Wo sucht der file-requester zuerst nach szenen***\nSZENEN_PFAD /s/\n\n"
        ";*Wo sucht der file-requester zuerst nach materialien*\nMATERIAL_PFAD ---\n\n"
        ";*Wo sucht der file-requester zuerst nach anims s*\nANIMATIONS_PFAD ---\n\n"
        ";*Wo sucht der file-requester zuerst nach Bildern s*\nBILD_PFAD ---\n\n"
        ";*Wo sucht der file-requester zuerst nach 3D-Fonts*\nFONT_PFAD \n\n"
        ";*********Textur-Pfade **************************\n"
        "TEXTUR_PFAD /a/\nTEXTUR_PFAD /b/\n\n\n"
        ";*********Bildaufloesungen fuers Rendern *********\n"
        "AUFLOESUNG 320 200\n"
        ";*******Datei mit fenster-konfigurationen *********\nWIN_KONFIG_DATEI w.cfg\n"
        ";*******Anfangs-konfiguration *********\nSTART_KONFIG Start\n"
        "\n\n"
        ";*************************************************\n"
        ";    Eintraege fuer KALTO  V 3.0                  \n"
        ";*************************************************\n"
        "MAX_ANTIAL 30\n\nOBJ_CACHE 2000\n\nMAX_LIST 40\n\n\n\n";
    EXPECT_EQ(read_file(home + "qvl3.cfg"), expected);

    // A file that cannot be created is reported with its full name.
    std::string gone = home + "fehlt/";
    strcpy(app.home, gone.c_str());
    EXPECT_EQ(cfg_write(msg), 0);
    EXPECT_EQ(std::string(msg), "Konnte " + gone + "qvl3.cfg nicht zum schreiben öffnen");
}

// The renderer's own lines survive a rewrite as they were read; its three
// numbers missing from the file are written as the renderer's defaults.
TEST_F(Cfg, RendererLinesKept)
{
    ASSERT_EQ(read("MAX_INTERAKTIV 7\nRGB_FILE iff\nTIEFSCHAERFE_RAD (ABS(TIEFE-FOCUS)/MAXTIEFE)^2\n"
                   "LF_SK_RAD 0.5\nSF_ALPHA2 1\n"),
              1);
    char msg[APP_MSG];
    ASSERT_EQ(cfg_write(msg), 1);
    std::string text = read_file(home + "qvl3.cfg");
    EXPECT_NE(text.find("\nMAX_INTERAKTIV 7\n\nRGB_FILE iff\n\nTIEFSCHAERFE_RAD (ABS(TIEFE-FOCUS)/MAXTIEFE)^2\n\n"
                        "LF_SK_RAD 0.5\n\nSF_ALPHA2 1\n\nMAX_ANTIAL 35\n\nOBJ_CACHE 500\n\nMAX_LIST 6\n\n\n\n"),
              std::string::npos)
        << text;
    // Read back, they stay once each.
    ASSERT_EQ(cfg_read(), 1);
    ASSERT_EQ(cfg_write(msg), 1);
    EXPECT_EQ(read_file(home + "qvl3.cfg"), text);
    // Values read once are kept by a later file without them.
    ASSERT_EQ(read("MAX_ANTIAL 20\nOBJ_CACHE 100\nMAX_LIST 3\n"), 1);
    ASSERT_EQ(read("RATIO 1.0\n"), 1);
    EXPECT_EQ(cfg.max_antial * 1000000 + cfg.obj_cache * 100 + cfg.max_list, 20 * 1000000 + 100 * 100 + 3);
}

// A display ratio that is no number, 0 or beyond a float is not taken, nor
// is a font size beyond an int (it is not wrapped into a small one): the
// defaults stay.
TEST_F(Cfg, RatiosAndSizesThatCannotBeAreNotTaken)
{
    const struct {
        const char* line;
        float ratio;
        int sizefont;
    } cases[] = {
        {"RATIO nan\n", 1.0f, -1},
        {"RATIO inf\n", 1.0f, -1},
        {"RATIO 0\n", 1.0f, -1},
        {"RATIO -0.0\n", 1.0f, -1},
        {"RATIO .\n", 1.0f, -1},
        {"RATIO 1e39\n", 1.0f, -1},
        {"RATIO 1e-30\n", 1.0f, -1},
        {"RATIO 1.5\n", 1.5f, -1},
        {"SIZEFONT 4294967313\n", 1.0f, -1},  // 2^32 + 17
        {"SIZEFONT -4294967295\n", 1.0f, -1},
        {"SIZEFONT 99999999999999999999\n", 1.0f, -1},
        {"SIZEFONT 24\n", 1.0f, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(read(c.line), 1);
        EXPECT_FLOAT_EQ(cfg.ratio, c.ratio);
        EXPECT_FLOAT_EQ(cfg.ratio2, c.ratio);
        EXPECT_EQ(cfg.sizefont, c.sizefont);
    }
}

TEST_F(Cfg, TemplateReadAndSavedKeepsItsBytes)
{
    std::string tmpl = config_template(home + "tmp/");
    ASSERT_NE(tmpl.find("TEMP_DIR " + home + "tmp/\n"), std::string::npos);
    ASSERT_EQ(read(tmpl), 1);
    EXPECT_FLOAT_EQ(cfg.ratio, 1.333333f);
    EXPECT_EQ(cfg_resolution_count(), 4);
    EXPECT_EQ(cfg.max_antial, 30);
    char msg[APP_MSG];
    ASSERT_EQ(cfg_write(msg), 1);
    EXPECT_EQ(read_file(home + "qvl3.cfg"), tmpl);
}

TEST_F(Cfg, CopyFile)
{
    std::string big(10000, 'q');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 7);
    write_file(home + "a", big);
    int code = -1;
    EXPECT_EQ(app_copy_file((home + "a").c_str(), (home + "b").c_str(), &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(home + "b"), big);
    EXPECT_EQ(app_copy_file((home + "fehlt").c_str(), (home + "c").c_str(), &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(app_copy_file((home + "a").c_str(), (home + "nicht/da").c_str(), &code), 0);
    EXPECT_EQ(code, 2);
    // A source that cannot be read (a folder) fails, and no target is left.
    std::filesystem::create_directories(home + "ordner");
    EXPECT_EQ(app_copy_file((home + "ordner").c_str(), (home + "d").c_str(), &code), 0);
    EXPECT_EQ(code == 1 || code == 3, true);
    EXPECT_FALSE(std::filesystem::exists(home + "d"));
}

}  // namespace
