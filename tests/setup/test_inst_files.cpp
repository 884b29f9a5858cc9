// The files setup writes besides the copies: qvl3.cfg against golden texts,
// and the QVL3 line in c:\autoexec.bat with its numbered backup.
#include "tests/setup/setup_fixture.h"

using namespace setup_test;

namespace {

// Message box results that the tests pass to run_setup as answers. They are used up in the order
// the boxes appear, so a list must match the sequence of boxes.
const int kYes = IDYES, kOk = IDOK;

// qvl3.cfg for the installation folder c:\qvl3\; `font` holds the FONT
// block or nothing.
std::string golden_config(const std::string& font, const std::string& textures, const std::string& resolutions,
                          const std::string& paths)
{
    // The ruler line frames both title blocks, the one at the top and the one before the KALTO
    // entries, so it occurs four times in the text.
    const std::string b = ";*************************************************\n";
    // The comparison is byte for byte, so blanks at line ends and runs of empty lines count.
    // `textures` and `resolutions` bring their own newline, and the "\n\n" after each adds two
    // empty lines. DRAGDROP_WINDOW is expected as 1 although the plan of the test below gives 3.
    return b + ";    Konfigurations-Datei fuer Quarvel V 3.0  \n" + b + "\n\n\n" +
           ";*********Display_Ratio**************************\nRATIO 1.333333\n\n" + font +
           ";*********DRAGDROP_WINDOW**************************\nDRAGDROP_WINDOW 1\n\n" +
           ";*********Textur-Pfade **************************\n" + textures + "\n\n" +
           ";*********Bildaufloesungen fuers Rendern *********\n" + resolutions + "\n\n" + paths + b +
           ";    Eintraege fuer KALTO  V 3.0                  \n" + b +
           "MAX_ANTIAL 30\n\nOBJ_CACHE 2000\n\nMAX_LIST 40\n;bei FFP-Version weniger MAX_LIST\n;MAX_LIST 10\n\n\n\n";
}

}  // namespace

TEST_F(SetupRun, ConfigMatchesTheGoldenText)
{
    // The folders are relative here, and setup must put the installation folder in front:
    // "texturen\" becomes "c:\qvl3\texturen\". MATERIAL_PFAD, BILD_PFAD and ANIMATIONS_PFAD are
    // left out so that their defaults get tested as well.
    const std::string settings =
        "RATIO 1.333333\nDRAGDROP_WINDOW 3\n"
        "TEXTUR_PFAD texturen\\\nTEXTUR_PFAD bilder\\\n"
        "AUFLOESUNG 640 480\nAUFLOESUNG 800 600\n"
        "TEMP_DIR tmp\\\nSZENEN_PFAD szenen\\\nFONT_PFAD fonts\\\n";
    const std::string textures = "TEXTUR_PFAD c:\\qvl3\\texturen\\\nTEXTUR_PFAD c:\\qvl3\\bilder\\\n";
    const std::string resolutions = "AUFLOESUNG 640 480\nAUFLOESUNG 800 600\n";
    // Unset paths give the installation folder alone.
    const std::string paths =
        ";*********Verzeichsniss fuer temporaere Dateien****\nTEMP_DIR c:\\qvl3\\tmp\\\n\n\n"
        ";*Wo sucht der file-requester zuerst nach szenen***\nSZENEN_PFAD c:\\qvl3\\szenen\\\n\n\n"
        ";*Wo sucht der file-requester zuerst nach materialien*\nMATERIAL_PFAD c:\\qvl3\\\n\n\n"
        ";*Wo sucht der file-requester zuerst nach 3D-Fonts*\nFONT_PFAD c:\\qvl3\\fonts\\\n\n\n"
        ";*Wo sucht der file-requester zuerst nach Bildern s*\nBILD_PFAD c:\\qvl3\\\n\n\n"
        ";*Wo sucht der file-requester zuerst nach anims s*\nANIMATIONS_PFAD c:\\qvl3\\\n\n\n\n\n";
    // Both headings belong to the block, so a plan without FONT and SIZEFONT must produce neither
    // heading nor value.
    const std::string font_block =
        ";*********Default-FONT**************************\nFONT arial\n\n"
        ";*************SIZEFONT**************************\nSIZEFONT 14\n\n";
    struct Case {
        const char* name;
        std::string plan;
        std::string font;
    } cases[] = {
        {"without FONT", settings, ""},
        {"with FONT", settings + "FONT arial\nSIZEFONT 14\n", font_block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without an installation folder; otherwise the second run would meet the
        // qvl3.cfg of the first.
        fs::remove_all(home);
        plat_test_reset();
        plan(c.plan);
        EXPECT_EQ(run_setup(), 1);
        EXPECT_EQ(slurp(home / "qvl3.cfg"), golden_config(c.font, textures, resolutions, paths));
    }
}

TEST_F(SetupRun, ConfigThatCannotBeWrittenEndsWithoutFertig)
{
    plan("QVL3_SUBDIR tmp\n");
    // `prepare` brings the home folder into the state that provokes the error. In the first case a
    // folder occupies the name qvl3.cfg, so no file can be opened there. In the second the limit
    // of 600 bytes is smaller than the configuration text, so writing breaks off partway.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        rlim_t file_size_limit;
        std::string message;
    } cases[] = {
        {"cannot be opened", [this] { fs::create_directories(home / "qvl3.cfg"); }, RLIM_INFINITY,
         "Konfig-datei c:\\qvl3\\qvl3.cfg nicht zu oeffnen"},
        // The disk fills up: the user's old file stays as it was.
        {"cannot be written", [this] { put(home / "qvl3.cfg", "RATIO 2.0\n"); }, 600,
         "Fehler beim schreiben von c:\\qvl3\\qvl3.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(home);
        // Must run before the limit is set and after the folder has been emptied, since the old
        // qvl3.cfg it may write is what the final checks look for.
        c.prepare();
        plat_test_reset();
        {
            // The inner block ends the limit right after the run, so nothing the test does later
            // is subject to it.
            FileSizeLimit limit(c.file_size_limit);
            // A run that fails on qvl3.cfg returns 0; the home folder exists beforehand, and one
            // Yes is scripted for the first box.
            EXPECT_EQ(run_setup({enter()}, {kYes}), 0);
        }
        std::vector<std::string> b = boxes();
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.back(), c.message);
        // No temporary file with a leading point may stay behind after either failure.
        EXPECT_TRUE(hidden_files(home).empty());
    }
    // The folder is emptied only at the start of a pass, so it still holds the result of the last
    // case: the old text intact and no numbered copy.
    EXPECT_EQ(slurp(home / "qvl3.cfg"), "RATIO 2.0\n");
    EXPECT_FALSE(fs::exists(home / "qvl3.1"));
}

TEST_F(SetupRun, UsersConfigIsKeptBesideTheNewOneAndNamedAtTheEnd)
{
    plan("QVL3_SUBDIR tmp\nRATIO 1.25\n");
    const std::string users = "RATIO 2.0\nFONT mein_font\n";
    put(home / "qvl3.cfg", users);
    // Number 1 is taken, so the user's file must go to qvl3.2 and this one must keep its content.
    put(home / "qvl3.1", "aelter");
    EXPECT_EQ(run_setup({enter()}, {kYes}), 1);
    EXPECT_EQ(boxes().back(), "fertig. Die bisherige qvl3.cfg liegt in c:\\qvl3\\qvl3.2");
    EXPECT_EQ(slurp(home / "qvl3.2"), users);
    EXPECT_EQ(slurp(home / "qvl3.1"), "aelter");
    const std::string written = slurp(home / "qvl3.cfg");
    // The ratio is written with six decimals: 1.25 in the plan becomes 1.250000.
    EXPECT_NE(written.find("RATIO 1.250000\n"), std::string::npos);

    // Installed again: the file is the one setup wrote, nothing to keep.
    plat_test_reset();
    EXPECT_EQ(run_setup({enter()}, {kYes}), 1);
    EXPECT_EQ(boxes().back(), "fertig");
    // With 1 and 2 taken, a needless copy would have appeared under this number.
    EXPECT_FALSE(fs::exists(home / "qvl3.3"));
    EXPECT_EQ(slurp(home / "qvl3.cfg"), written);
}

TEST_F(SetupRun, AutoexecGetsTheLineAfterANumberedBackup)
{
    const std::string original = "@echo off\r\nPATH c:\\dos\r\n";
    put(drive_c / "autoexec.bat", original);
    // Three occupied numbers make autoexec.4 the first free name for the backup.
    for (const char* n : {"autoexec.1", "autoexec.2", "autoexec.3"})
        put(drive_c / n, "alt");
    plan("QVL3_SUBDIR tmp\n");
    // The notice, yes to the line, yes to the backup, the notice of the backup.
    EXPECT_EQ(run_setup({enter()}, {kOk, kYes, kYes, kOk}), 1);
    std::vector<std::string> b = boxes();
    // Four scripted boxes and the closing "fertig", which gets the default OK.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0], "Quarvel benötigt die Umgebungsvariable QVL3, die auf \"c:\\qvl3\\\" gesetzt werden muss");
    EXPECT_EQ(b[1], "Soll in Ihrer AUTOEXEC.BAT die Zeile \"set QVL3=c:\\qvl3\\ \" angefügt werden");
    EXPECT_EQ(b[2], "Soll ich zuvor eine Kopie der AUTOEXEC.BAT erstellen ?");
    EXPECT_EQ(b[3], "Habe c:\\autoexec.bat nach c:\\autoexec.4 kopiert");
    EXPECT_EQ(b[4], "fertig");
    // The backup holds the text without the new line, so it was taken before the file was
    // extended.
    EXPECT_EQ(slurp(drive_c / "autoexec.4"), original);
    EXPECT_EQ(slurp(drive_c / "autoexec.bat"),
              original + "\n\nREM***** Quarvel 3.0 ************\nset QVL3=c:\\qvl3\\\n");
}

TEST_F(SetupRun, AutoexecStaysUnchangedOnNo)
{
    const std::string original = "@echo off\n";
    put(drive_c / "autoexec.bat", original);
    plan("QVL3_SUBDIR tmp\n");
    EXPECT_EQ(run_setup(), 1);  // unscripted questions answer No
    EXPECT_EQ(slurp(drive_c / "autoexec.bat"), original);
    // Without the line there is nothing to back up, so no copy may appear either.
    EXPECT_FALSE(fs::exists(drive_c / "autoexec.1"));
    EXPECT_EQ(boxes().back(), "fertig");
}

TEST_F(SetupRun, FailedAutoexecStepIsShownAndTheRunGoesOn)
{
    // No c:\autoexec.bat to copy: the backup fails, its text shows, and
    // setup still comes to its end.
    plan("QVL3_SUBDIR tmp\n");
    // The answers cover the notice, yes to the line and yes to the backup. The run still returns
    // 1, unlike a failure on qvl3.cfg.
    EXPECT_EQ(run_setup({enter()}, {kOk, kYes, kYes}), 1);
    std::vector<std::string> b = boxes();
    // Guards the index b.size() - 2 below, which would wrap around with fewer than two boxes.
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "c:\\autoexec.bat nicht zu lesen");
    EXPECT_EQ(b.back(), "fertig");
}

// An installation folder named as a host path gets host paths in qvl3.cfg
// and in what setup shows: the plan's folders ("texturen\") follow its "/".
TEST_F(SetupRun, HostFolderGetsSlashesInConfigAndLog)
{
    plan("QVL3_SUBDIR szenen\nTEXTUR_PFAD texturen\\\nSZENEN_PFAD szenen\\\nTEMP_DIR tmp\\\n");
    // The target lies under `base`, so TearDown removes it with the rest.
    const std::string target = (base / "ziel").string();
    EXPECT_EQ(run_setup({answer(target)}), 1);
    const std::string cfg = slurp(fs::path(target) / "qvl3.cfg");
    // MATERIAL_PFAD is not in the plan and so shows the default, the target folder with a closing
    // "/".
    for (const std::string& line : {"TEXTUR_PFAD " + target + "/texturen/\n", "SZENEN_PFAD " + target + "/szenen/\n",
                                    "TEMP_DIR " + target + "/tmp/\n", "MATERIAL_PFAD " + target + "/\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
    // Not one backslash may remain in the whole file, not only in the lines checked above.
    EXPECT_EQ(cfg.find('\\'), std::string::npos) << cfg;
    // `logged` compares whole lines, so the folder must appear exactly so, without a closing
    // slash.
    EXPECT_TRUE(logged("Erzeuge Ordner : " + target + "/szenen"));
    EXPECT_TRUE(logged("Schreibe " + target + "/qvl3.cfg"));
}
