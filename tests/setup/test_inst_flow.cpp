// The installer's flow on the headless desktop: the folder requester, folder
// creation, the copy types, the messages of failed steps.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>

#include "tests/setup/setup_fixture.h"

using namespace setup_test;

namespace {

// These answers go to run_setup as its second list and are used up in the order the message boxes
// appear, so {kYes, kOk} answers a question first and a notice second.
const int kYes = IDYES, kNo = IDNO, kOk = IDOK;

}  // namespace

// One plan runs both PROGRAMM forms, FILE and COPY_DIR, and is then checked twice: in the log,
// which names source and target of each copy, and in the files themselves. A return of 1 means the
// run ended without an error.
TEST_F(SetupRun, CopiesByEntryTypeAndLogsEachStep)
{
    put(disk / "a.txt", "eins");
    put(disk / "prog", std::string(10000, 'p'));  // more than two blocks
    put(disk / "teil.1", "vorne-");
    put(disk / "teil.2", "hinten");
    put(disk / "leer", "");
    put(disk / "daten" / "x.txt", "x");
    put(disk / "daten" / "y.txt", "y");
    // The hidden file and the subfolder are bait: COPY_DIR takes the visible plain files lying
    // directly in the folder and neither of these two.
    put(disk / "daten" / ".versteckt", "h");
    fs::create_directories(disk / "daten" / "unterordner");
    plan(
        "QVL3_SUBDIR szenen\n"
        "QVL3_SUBDIR daten\n"
        "FILE 1 TINSTALL a.txt a.txt\n"
        "FILE 1 TINSTALL a.txt szenen\\*\n"
        "PROGRAMM 1 TINSTALL prog prog\n"
        "PROGRAMM 2 TINSTALL teil.1 ganz TINSTALL teil.2\n"
        "FILE 1 TINSTALL leer leer\n"
        "COPY_DIR TINSTALL daten daten\n");
    EXPECT_EQ(run_setup(), 1);

    EXPECT_TRUE(logged("Erzeuge Ordner : c:\\qvl3\\szenen"));
    EXPECT_TRUE(logged("Kopiere    " + source("a.txt") + "   ----->   c:\\qvl3\\a.txt"));
    // The target "szenen\*" keeps the name of the source, so a.txt arrives as szenen\a.txt.
    EXPECT_TRUE(logged("Kopiere    " + source("a.txt") + "   ----->   c:\\qvl3\\szenen\\a.txt"));
    EXPECT_TRUE(logged("Kopiere    " + source("daten/x.txt") + "   ----->   c:\\qvl3\\daten\\x.txt"));
    EXPECT_TRUE(logged("Schreibe c:\\qvl3\\qvl3.cfg"));

    EXPECT_EQ(slurp(home / "a.txt"), "eins");
    EXPECT_EQ(slurp(home / "szenen" / "a.txt"), "eins");
    EXPECT_EQ(slurp(home / "prog"), std::string(10000, 'p'));
    EXPECT_EQ(slurp(home / "ganz"), "vorne-hinten");  // type 2 appends its second part
    EXPECT_FALSE(fs::exists(home / "leer"));          // an empty source makes no target
    EXPECT_EQ(slurp(home / "daten" / "x.txt"), "x");
    EXPECT_EQ(slurp(home / "daten" / "y.txt"), "y");
    EXPECT_FALSE(fs::exists(home / "daten" / ".versteckt"));
    EXPECT_FALSE(fs::exists(home / "daten" / "unterordner"));
    EXPECT_TRUE(fs::exists(home / "qvl3.cfg"));

    // Programs leave the copy executable; plain files stay as they were.
    auto exec = [](const fs::path& p) {
        return (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    EXPECT_TRUE(exec(home / "prog"));
    EXPECT_TRUE(exec(home / "ganz"));
    EXPECT_FALSE(exec(home / "a.txt"));

    // back() on an empty list is undefined, so the test stops here if no box came up at all.
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "fertig");
}

// The plan's names in the suite's form ("daten\x.txt") continue a folder in
// that folder's form: the host disk folder gives "/", the suite's "c:\qvl3\"
// keeps "\", and an installation folder named as a host path gives "/".
TEST_F(SetupRun, PlanNamesTakeTheFormOfTheirFolder)
{
    put(disk / "daten" / "x.txt", "x");
    put(disk / "daten" / "unter" / "y.txt", "y");
    const std::string text =
        "QVL3_SUBDIR daten\n"
        "QVL3_SUBDIR daten\\neu\n"
        "FILE 1 TINSTALL daten\\x.txt daten\\x.txt\n"
        "FILE 1 TINSTALL daten\\x.txt daten\\neu\\*\n"
        "COPY_DIR TINSTALL daten\\unter daten\\neu\n";
    struct Case {
        bool host;  // installation folder named as a host path
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host ? "host folder" : "suite folder");
        plat_test_reset();
        // Log lines of the first round must not satisfy the checks of the second.
        inst_output.clear();
        const std::string target = (base / "ziel").string();
        // Both possible targets are removed, so neither round meets the question about an existing
        // folder, for which no answer is prepared.
        fs::remove_all(target);
        fs::remove_all(home);
        // The folder ends in its separator in both forms, because in_home only appends the rest.
        // The requester below gets the host folder without that slash, and the log is still
        // expected to show it once.
        const std::string to = c.host ? target + "/" : "c:\\qvl3\\";
        const char sep = c.host ? '/' : '\\';
        // Builds the name the log should show. "daten\neu" becomes "c:\qvl3\daten\neu" in the
        // suite round and "<target>/daten/neu" in the host round, since each backslash of the rest
        // is exchanged for the folder's own separator.
        auto in_home = [&](std::string rest) {
            std::replace(rest.begin(), rest.end(), '\\', sep);
            return to + rest;
        };
        plan(text);
        EXPECT_EQ(c.host ? run_setup({answer(target)}) : run_setup(), 1);
        EXPECT_TRUE(logged("Erzeuge Ordner : " + in_home("daten\\neu")));
        EXPECT_TRUE(logged("Kopiere    " + source("daten/x.txt") + "   ----->   " + in_home("daten\\x.txt")));
        EXPECT_TRUE(logged("Kopiere    " + source("daten/x.txt") + "   ----->   " + in_home("daten\\neu\\x.txt")));
        EXPECT_TRUE(
            logged("Kopiere    " + source("daten/unter/y.txt") + "   ----->   " + in_home("daten\\neu\\y.txt")));
        // The log differs between the rounds, but the files are looked up through host paths in
        // both, so a wrong separator that ended up inside a file name would be noticed here.
        const fs::path installed = c.host ? fs::path(target) : home;
        EXPECT_EQ(slurp(installed / "daten" / "neu" / "x.txt"), "x");
        EXPECT_EQ(slurp(installed / "daten" / "neu" / "y.txt"), "y");
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), "fertig");
    }
}

TEST_F(SetupRun, ExistingSubfolderIsReportedAndTheRunGoesOn)
{
    // This creates the installation folder along with szenen, so two boxes are due: the question
    // about c:\qvl3 and then the notice about szenen.
    fs::create_directories(home / "szenen");
    plan("QVL3_SUBDIR szenen\nQVL3_SUBDIR tmp\n");
    // "existiert bereits, Dorthin kopieren ?" yes, then the notice for szenen.
    EXPECT_EQ(run_setup({enter()}, {kYes, kOk}), 1);
    std::vector<std::string> b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], "c:\\qvl3 existiert bereits, Dorthin kopieren ?");
    EXPECT_EQ(b[1], "c:\\qvl3\\szenen existiert bereits");
    // tmp stands after szenen in the plan, so its existence shows that the notice did not stop the
    // work on the remaining folders.
    EXPECT_TRUE(fs::is_directory(home / "tmp"));
    EXPECT_TRUE(fs::exists(home / "qvl3.cfg"));
    EXPECT_EQ(b.back(), "fertig");
}

// Answering no is a decision of the user and not an error, so the run returns 1 just as a finished
// one does. What tells them apart is the list of boxes: the question stands alone, with no
// "fertig" after it.
TEST_F(SetupRun, ExistingInstallationFolderAndNoEndsTheRun)
{
    fs::create_directories(home);
    plan("QVL3_SUBDIR szenen\n");
    EXPECT_EQ(run_setup({enter()}, {kNo}), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"c:\\qvl3 existiert bereits, Dorthin kopieren ?"});
    EXPECT_FALSE(fs::exists(home / "szenen"));
    EXPECT_FALSE(fs::exists(home / "qvl3.cfg"));
}

// Cancelling also returns 1. The requester comes before any folder is made, so nothing may exist
// on the drive afterwards.
TEST_F(SetupRun, CancelledFolderRequesterEndsSilently)
{
    plan("QVL3_SUBDIR szenen\n");
    EXPECT_EQ(run_setup({cancel()}), 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(fs::exists(home));
}

TEST_F(SetupRun, FolderWithBlankOrCommaIsRefusedAndAskedAgain)
{
    plan("QVL3_SUBDIR szenen\n");
    // The first two answers are refused, one for its blank and one for its comma, and each refusal
    // brings the requester back. The third answer is accepted, so the run still ends with 1.
    EXPECT_EQ(run_setup({answer("c:\\mein qvl3"), answer("c:\\a,b"), answer("c:\\qvl3")}), 1);
    std::vector<std::string> b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], "Der Ordner darf weder Leerzeichen noch Kommas enthalten");
    EXPECT_EQ(b[1], b[0]);
    EXPECT_FALSE(fs::exists(drive_c / "mein qvl3"));
    EXPECT_FALSE(fs::exists(drive_c / "a,b"));
    EXPECT_TRUE(fs::is_directory(home / "szenen"));
}

TEST_F(SetupRun, FailedStepsShowTheirTextAndEndTheRun)
{
    put(disk / "a.txt", "eins");
    fs::create_directories(disk / "ordner");
    struct Case {
        const char* name;
        std::string plan;
        std::string message;
    } cases[] = {
        {"unknown disk", "FILE 1 NIRGENDS a.txt a.txt\n", "Datentraeger <NIRGENDS> nicht definiert"},
        {"unknown second disk", "PROGRAMM 2 TINSTALL a.txt b NIRGENDS a.txt\n",
         "Datentraeger <NIRGENDS> nicht definiert"},
        {"missing source", "FILE 1 TINSTALL fehlt.txt fehlt.txt\n", source("fehlt.txt") + " nicht zu lesen"},
        {"missing folder", "COPY_DIR TINSTALL fehlt ziel\n",
         "Konnte files aus direktory " + source("fehlt/") + " nicht kopieren"},
        {"no target folder", "FILE 1 TINSTALL a.txt nicht\\da.txt\n", "c:\\qvl3\\nicht\\da.txt nicht zu schreiben"},
        // A folder opens but cannot be read: the read error is no end of file.
        {"read error", "FILE 1 TINSTALL ordner kopie\n", source("ordner") + " nicht zu lesen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder left by the previous case would bring up the question about an existing
        // installation and add a box to the list compared below.
        fs::remove_all(home);
        plat_test_reset();
        plan(c.plan);
        EXPECT_EQ(run_setup(), 0);
        std::vector<std::string> b = boxes();
        EXPECT_EQ(b, std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(home / "qvl3.cfg"));
    }
    // home is only cleared at the start of a round, so this looks at what the last case left
    // behind. The read error case, which has "kopie" as its target, must therefore stay last in
    // the table.
    EXPECT_FALSE(fs::exists(home / "kopie"));  // the half-read copy is deleted
}

// The 10000 bytes of the source exceed the limit of 4096, so the copy breaks off after it has
// begun. The old file can only survive this if the new content is first written under another
// name.
TEST_F(SetupRun, WriteErrorKeepsTheOldFileAndLeavesNoCopy)
{
    put(disk / "a.txt", std::string(10000, 'n'));
    put(home / "voll", "alt");
    plan("FILE 1 TINSTALL a.txt voll\n");
    {
        // The limit lives in its own block so that it is gone before the results are read and
        // before the test framework writes anything more.
        FileSizeLimit limit(4096);  // the disk is full after 4 KB
        EXPECT_EQ(run_setup({enter()}, {kYes}), 0);
    }
    EXPECT_EQ(boxes().back(), "Fehler beim schreiben von c:\\qvl3\\voll");
    EXPECT_EQ(slurp(home / "voll"), "alt");
    // Unfinished copies have names with a leading point, such as ".a.txt.neu", so an empty list
    // means that the broken copy was cleaned up.
    EXPECT_TRUE(hidden_files(home).empty());
}

// An update that runs out of disk space half-way leaves the old installation
// whole: no program removed, none mixed in, the configuration unchanged.
TEST_F(SetupRun, FullDiskLeavesTheOldInstallationWorking)
{
    const std::map<std::string, std::string> old_files = {{"kalto3", "alter kalto3"},
                                                          {"modeler", "alter modeler"},
                                                          {"setup", "alter setup"},
                                                          {"qvl3.cfg", "RATIO 1.0\n"},
                                                          {"szenen/beispiel.q3", "alte szene"}};
    for (const auto& [name, text] : old_files)
        put(home / name, text);
    // kalto3 with 3000 bytes stays below the limit of 8192 and modeler with 20000 does not. The
    // run thus fails when one program has already been copied, and the check that kalto3 still has
    // its old text holds only if finished copies wait until all the others have succeeded.
    put(disk / "kalto3", std::string(3000, 'k'));
    put(disk / "modeler", std::string(20000, 'm'));  // does not fit any more
    put(disk / "setup", std::string(3000, 's'));
    put(disk / "szenen" / "beispiel.q3", "neue szene");
    plan(
        "QVL3_SUBDIR szenen\n"
        "PROGRAMM 1 TINSTALL kalto3 kalto3\nPROGRAMM 1 TINSTALL modeler modeler\n"
        "PROGRAMM 1 TINSTALL setup setup\nCOPY_DIR TINSTALL szenen szenen\n");
    {
        FileSizeLimit limit(8192);
        // The old scene file means that szenen exists too, hence the second answer for its notice.
        EXPECT_EQ(run_setup({enter()}, {kYes, kOk}), 0);
    }
    EXPECT_EQ(boxes().back(), "Fehler beim schreiben von c:\\qvl3\\modeler");
    for (const auto& [name, text] : old_files)
        EXPECT_EQ(slurp(home / name), text) << name;
    EXPECT_TRUE(hidden_files(home).empty());
}

// An installation folder the user may not write to: the message names the
// file, the old one stays. Root writes anywhere, so the run drops to the
// unprivileged user "nobody" in a child process.
TEST_F(SetupRun, ReadOnlyTargetIsNamedAndKeepsItsFiles)
{
    put(disk / "a.txt", "neu");
    put(home / "a.txt", "alt");
    // tmp is there beforehand because it could not be created in a folder without write
    // permission. That way the run gets past the folder step and fails at the file, which is the
    // message under test.
    fs::create_directories(home / "tmp");
    plan("QVL3_SUBDIR tmp\nFILE 1 TINSTALL a.txt a.txt\n");
    const bool root = geteuid() == 0;
    if (!root)
        fs::permissions(home, fs::perms::owner_write, fs::perm_options::remove);
    // fork copies text still waiting in the stdio buffers. Writing it out first keeps the child
    // from printing it a second time.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted. Exit code 2 tells the parent that the user could not be changed, which is no
        // failure of the installer.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        int result = run_setup({enter()}, {kYes, kOk});
        // The boxes are recorded in the child's memory, which the parent cannot see. The child
        // therefore judges them itself and hands back only an exit code: 0 for the expected
        // outcome, 1 for any other.
        std::vector<std::string> b = boxes();
        bool named = !b.empty() && b.back() == "c:\\qvl3\\a.txt nicht zu schreiben";
        // _exit ends the child at once, without running exit handlers or returning into the test
        // framework, so the clean-up of the test happens only in the parent.
        _exit(result == 0 && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write permission comes back before the skip below can leave the test, because an ordinary
    // user could not delete the entries of the folder without it.
    fs::permissions(home, fs::perms::owner_write, fs::perm_options::add);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(slurp(home / "a.txt"), "alt");
    EXPECT_TRUE(hidden_files(home).empty());
}

// Drive c: on a file system mounted read-only, in a child process with a
// mount namespace of its own.
TEST_F(SetupRun, ReadOnlyFileSystemIsNamed)
{
    plan("QVL3_SUBDIR tmp\n");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root may mount after getting a mount namespace alone. An ordinary user also needs a new
        // user namespace, which gives the child the right to mount inside it.
        int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        // Mounts are first made private throughout the tree, so that the read-only one stays
        // inside the child and does not spread to the rest of the system. The tmpfs then covers
        // drive c: with an empty folder, so c:\qvl3 is missing and creating it must fail. Where
        // any of this is not permitted, the child reports 2 and the test is skipped.
        if (unshare(flags) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", drive_c.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
            _exit(2);
        int result = run_setup();
        std::vector<std::string> b = boxes();
        // The text after the colon is the reason for the failure. Comparing the whole list makes
        // sure that this is the only box.
        bool named = b == std::vector<std::string>{"Ordner c:\\qvl3 kann nicht erzeugt werden: schreibgeschützt"};
        _exit(result == 0 && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(SetupRun, PlanThatIsNoPlanIsRefused)
{
    // A readable plan that serves as the base of three cases, so that each is refused only for
    // what is added to it: a NUL byte, a last line without its end, or two megabytes of
    // semicolons.
    const std::string suite_plan =
        "DATENTRAEGER 5 QVL3_DISK . Disk\nQVL3_SUBDIR szenen\nRATIO 1.333333\n"
        "PROGRAMM 1 QVL3_DISK kalto3 kalto3\n";
    std::string random;
    // The fixed start value gives the same "random" bytes on every run, so a failure can be
    // repeated. Unsigned arithmetic wraps by definition.
    unsigned x = 12345;
    for (int i = 0; i < 3000; i++) {
        x = x * 1103515245u + 12345u;
        // The remainder lies between 0 and 254, so adding 1 gives 1 to 255.
        random += static_cast<char>(1 + (x >> 16) % 255);  // no NUL: that is a case of its own
    }
    // The text is a std::string because it may hold NUL bytes, at which a C string would end. The
    // message is only the part after the path of the plan, which the check puts in front.
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "ist kein Installationsplan"},
        {"comments and blanks only", "; nur Kommentar\n\n   \n", "ist kein Installationsplan"},
        {"random bytes", random, "ist kein Installationsplan"},
        {"NUL bytes", std::string(4096, '\0'), "ist kein Installationsplan"},
        {"NUL inside a good plan", suite_plan + std::string(1, '\0') + "FILE 1 QVL3_DISK a a\n",
         "ist kein Installationsplan"},
        {"cut in its last line", suite_plan + "PROGRAMM 1 QVL3_DISK mode", "ist unvollständig"},
        {"far too big", suite_plan + std::string(2 << 20, ';'), "ist kein Installationsplan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        plat_test_reset();
        plan(c.text);
        EXPECT_EQ(run_setup({}), 0);  // refused before the folder is asked for
        EXPECT_EQ(boxes(), std::vector<std::string>{disk.string() + "/inst.txt " + c.message});
        EXPECT_FALSE(fs::exists(home));
    }
}

TEST_F(SetupRun, PlanPathsStayInTheDiskAndTheInstallationFolder)
{
    // The forbidden source really exists, so a refusal comes from the path itself and not from a
    // file that cannot be found.
    put(base / "geheim.txt", "geheim");
    put(disk / "a.txt", "a");
    // The table covers sources and targets, both separators, absolute paths, a drive letter, a
    // home folder sign and a ".." that comes only after a harmless first folder. The path is
    // repeated in the message exactly as the plan spells it.
    struct Case {
        const char* line;
        const char* path;
    } refused[] = {
        {"FILE 1 TINSTALL a.txt ..\\..\\x", "..\\..\\x"},
        {"FILE 1 TINSTALL a.txt szenen/../../x", "szenen/../../x"},
        {"FILE 1 TINSTALL ..\\geheim.txt geheim.txt", "..\\geheim.txt"},
        {"FILE 1 TINSTALL /etc/hostname hostname", "/etc/hostname"},
        {"FILE 1 TINSTALL a.txt c:\\autoexec.bat", "c:\\autoexec.bat"},
        {"FILE 1 TINSTALL a.txt \\x", "\\x"},
        {"PROGRAMM 2 TINSTALL a.txt b TINSTALL ..\\geheim.txt", "..\\geheim.txt"},
        {"COPY_DIR TINSTALL .. kopie", ".."},
        {"COPY_DIR TINSTALL * ..", ".."},
        {"QVL3_SUBDIR ..\\daneben", "..\\daneben"},
        {"TEMP_DIR ..\\..\\tmp\\", "..\\..\\tmp\\"},
        {"TEXTUR_PFAD ~/bilder", "~/bilder"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        fs::remove_all(home);
        plat_test_reset();
        // A valid folder line comes first. Since home must not exist afterwards, the check of the
        // paths has to cover the whole plan before the first step is carried out.
        plan(std::string("QVL3_SUBDIR tmp\n") + c.line + "\n");
        EXPECT_EQ(run_setup({}), 0);
        EXPECT_EQ(boxes(), std::vector<std::string>{disk.string() + "/inst.txt: Pfad " + c.path +
                                                    " zeigt aus dem Ordner heraus"});
        EXPECT_FALSE(fs::exists(home));
    }
    EXPECT_FALSE(fs::exists(drive_c / "x"));
    EXPECT_FALSE(fs::exists(base / "x"));

    // Names with points in them are no step out.
    fs::remove_all(home);
    plat_test_reset();
    put(disk / "..a..", "punkte");
    plan("QVL3_SUBDIR tmp\nFILE 1 TINSTALL ..a.. tmp\\..b..\nFILE 1 TINSTALL a.txt tmp\\*\n");
    EXPECT_EQ(run_setup(), 1);
    EXPECT_EQ(slurp(home / "tmp" / "..b.."), "punkte");
    EXPECT_EQ(slurp(home / "tmp" / "a.txt"), "a");
}

// A data file the user changed is replaced only on yes; a file as it was
// shipped and the programs are replaced without asking.
TEST_F(SetupRun, ChangedFileIsReplacedOnlyWhenTheUserAgrees)
{
    // The scene on the disk is what the installed one is compared with: "meine szene" differs and
    // raises the question, "neue szene" is equal and does not. kalto3 differs in every case, yet
    // as a PROGRAMM entry it never leads to a question.
    put(disk / "szenen" / "beispiel.q3", "neue szene");
    put(disk / "kalto3", "neuer kalto3");
    plan("QVL3_SUBDIR szenen\nCOPY_DIR TINSTALL szenen szenen\nPROGRAMM 1 TINSTALL kalto3 kalto3\n");
    const std::string question = "c:\\qvl3\\szenen\\beispiel.q3 wurde verändert. Ersetzen ?";
    struct Case {
        const char* name;
        std::string old_scene;
        std::vector<int> answers;  // existing folder, szenen notice, then the question
        bool asked;
        std::string scene_after;
    } cases[] = {
        {"changed, no", "meine szene", {kYes, kOk, kNo}, true, "meine szene"},
        {"changed, yes", "meine szene", {kYes, kOk, kYes}, true, "neue szene"},
        {"unchanged", "neue szene", {kYes, kOk}, false, "neue szene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        put(home / "szenen" / "beispiel.q3", c.old_scene);
        put(home / "kalto3", "alter kalto3");
        plat_test_reset();
        EXPECT_EQ(run_setup({enter()}, c.answers), 1);
        std::vector<std::string> b = boxes();
        // The other boxes of the run are in the list as well, so only the question is counted.
        EXPECT_EQ(std::count(b.begin(), b.end(), question), c.asked ? 1 : 0);
        EXPECT_EQ(slurp(home / "szenen" / "beispiel.q3"), c.scene_after);
        EXPECT_EQ(slurp(home / "kalto3"), "neuer kalto3");
        EXPECT_EQ(b.back(), "fertig");
        // The log line about keeping the file has to appear exactly when the old scene was kept,
        // so this one comparison checks both its presence and its absence.
        EXPECT_EQ(logged("Behalte c:\\qvl3\\szenen\\beispiel.q3"), c.scene_after == "meine szene");
        EXPECT_TRUE(hidden_files(home).empty());
    }
}

TEST_F(SetupRun, DiskIsPromptedOnceBeforeItsFirstUse)
{
    put(base / "diskette" / "a.txt", "a");
    put(base / "diskette" / "b.txt", "b");
    put(disk / "c.txt", "c");
    // Blanks separate the words of a plan line, so the prompt is written with underscores, and the
    // box shows it that way. D1 has number 1 and serves two files but asks once; D4 has number 4,
    // and its prompt must not appear.
    plan("DATENTRAEGER 1 D1 " + (base / "diskette").string() +
         " Diskette_1_einlegen\n"
         "DATENTRAEGER 4 D4 " +
         (base / "diskette").string() +
         " nie\n"
         "FILE 1 D1 a.txt a.txt\nFILE 1 D1 b.txt b.txt\nFILE 1 D4 b.txt b4.txt\nFILE 1 TINSTALL c.txt c.txt\n");
    EXPECT_EQ(run_setup(), 1);
    std::vector<std::string> b = boxes();
    EXPECT_EQ(std::count(b.begin(), b.end(), "Diskette_1_einlegen"), 1);
    EXPECT_EQ(std::count(b.begin(), b.end(), "nie"), 0);
    EXPECT_EQ(slurp(home / "a.txt"), "a");
    EXPECT_EQ(slurp(home / "b4.txt"), "b");
    EXPECT_EQ(slurp(home / "c.txt"), "c");
}

// Source and target are the same files here. Opening a target for writing before its source was
// read would empty it, so the contents are checked after a FILE entry and after a COPY_DIR of the
// whole folder, which includes the plan itself.
TEST_F(SetupRun, InstallingIntoTheDiskFolderKeepsItsFiles)
{
    put(disk / "a.txt", "eins");
    plan("FILE 1 TINSTALL a.txt a.txt\nCOPY_DIR TINSTALL * *\n");
    // The disk folder exists already, so the question about it needs a yes.
    EXPECT_EQ(run_setup({answer(disk.string())}, {IDYES}), 1);
    EXPECT_EQ(slurp(disk / "a.txt"), "eins");
    EXPECT_EQ(slurp(disk / "inst.txt"), "FILE 1 TINSTALL a.txt a.txt\nCOPY_DIR TINSTALL * *\n");
    EXPECT_EQ(boxes().back(), "fertig");
}

TEST_F(SetupRun, PlanWithoutEntriesStillMakesFoldersAndConfig)
{
    plan("QVL3_SUBDIR tmp\nQVL3_SUBDIR szenen\nTEMP_DIR tmp\\\n");
    EXPECT_EQ(run_setup(), 1);
    EXPECT_TRUE(fs::is_directory(home / "tmp"));
    EXPECT_TRUE(fs::is_directory(home / "szenen"));
    // The plan gives "tmp\" relative to the installation folder, and the configuration gets the
    // full path. The line end in the search text makes sure that nothing follows the last
    // backslash.
    EXPECT_NE(slurp(home / "qvl3.cfg").find("TEMP_DIR c:\\qvl3\\tmp\\\n"), std::string::npos);
    EXPECT_EQ(boxes().back(), "fertig");
}

TEST_F(SetupRun, PlanNamedByTheArgumentOrMissing)
{
    put(base / "anderer.txt", "QVL3_SUBDIR anders\n");
    // The third argument names the plan to read, which here lies outside the disk folder.
    EXPECT_EQ(run_setup({enter()}, {}, (base / "anderer.txt").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(home / "anders"));

    plat_test_reset();
    // The folder of the first run still exists, but that does not matter: a missing plan ends the
    // run before a folder is asked for, so the message is the only box.
    EXPECT_EQ(run_setup({}), 0);  // no inst.txt in the disk folder
    EXPECT_EQ(boxes(), std::vector<std::string>{disk.string() + "/inst.txt nicht da"});
}

// A link on the disk is followed only while it stays in the disk folder: a
// link to any other file of the machine is refused with its name, and
// nothing of the run is installed.
TEST_F(SetupRun, LinksOnTheDiskDoNotLeadOutOfIt)
{
    put(base / "geheim.txt", "geheim");
    put(disk / "a.txt", "a");
    put(disk / "szenen" / "beispiel.q3", "szene");
    fs::create_directories(disk / "links");
    fs::create_symlink(base / "geheim.txt", disk / "links" / "passwd.q3");
    // A relative link is resolved from the folder it lies in, so this one leads from szenen up to
    // a.txt and stays in the disk folder. The link above points past the disk folder and has to be
    // refused.
    fs::create_symlink("../a.txt", disk / "szenen" / "innen.q3");
    struct Case {
        const char* line;
        std::string refused;  // the file named in the message; empty: installed
    } const cases[] = {
        {"COPY_DIR TINSTALL links szenen", (disk / "links" / "passwd.q3").string()},
        {"FILE 1 TINSTALL links\\passwd.q3 szenen\\*", (disk / "links" / "passwd.q3").string()},
        {"COPY_DIR TINSTALL szenen szenen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(home);
        plat_test_reset();
        // The entry for a.txt is good and stands before the line under test. When that line is
        // refused, a.txt must be missing too, which shows that no earlier entry was installed on
        // its own.
        plan(std::string("QVL3_SUBDIR szenen\nFILE 1 TINSTALL a.txt a.txt\n") + c.line + "\n");
        if (c.refused.empty()) {
            EXPECT_EQ(run_setup(), 1);
            // What arrives is the content of the file the link points to.
            EXPECT_EQ(slurp(home / "szenen" / "innen.q3"), "a");
            EXPECT_EQ(slurp(home / "szenen" / "beispiel.q3"), "szene");
            continue;
        }
        EXPECT_EQ(run_setup(), 0);
        std::vector<std::string> b = boxes();
        EXPECT_NE(std::find(b.begin(), b.end(), c.refused + " zeigt aus dem Ordner heraus"), b.end());
        EXPECT_FALSE(fs::exists(home / "szenen" / "passwd.q3"));
        EXPECT_FALSE(fs::exists(home / "a.txt"));
    }
}

// The files the installer makes beside the ones it installs (a copy, the new
// configuration) are made new: a link (to a file elsewhere), a pipe or a
// folder under such a name is never written through nor waited on (the
// alarm ends a run that would hang). The step fails with its message, the
// old file, the file elsewhere and what was put there stay as they were. A
// plain file left there by an earlier run gives way.
TEST_F(SetupRun, NamesBesideTheInstalledFilesAreMadeNew)
{
    put(disk / "a.txt", "neu");
    const fs::path elsewhere = base / "anderswo";
    // "made" is the name the installer writes to first, the final name with a point in front and
    // ".neu" behind; "kept" is the installed file it is meant to replace.
    const struct {
        const char* what;
        fs::path made, kept;
        std::string message;
    } rows[] = {
        {"copy", home / ".a.txt.neu", home / "a.txt", "c:\\qvl3\\a.txt nicht zu schreiben"},
        {"configuration", home / ".qvl3.cfg.neu", home / "qvl3.cfg",
         "Konfig-datei c:\\qvl3\\qvl3.cfg nicht zu oeffnen"},
    };
    enum Planted { LINK, PIPE, FOLDER };
    for (const auto& row : rows) {
        for (Planted planted : {LINK, PIPE, FOLDER}) {
            SCOPED_TRACE(std::string(row.what) + (planted == LINK   ? ", link"
                                                  : planted == PIPE ? ", pipe"
                                                                    : ", folder"));
            fs::remove_all(home);
            plat_test_reset();
            // This file also makes the installation folder exist, which is why the run below needs
            // a yes.
            put(row.kept, "alt");
            put(elsewhere, "anderswo");
            if (planted == LINK)
                fs::create_symlink(elsewhere, row.made);
            else if (planted == PIPE)
                ASSERT_EQ(mkfifo(row.made.c_str(), 0600), 0);
            else
                fs::create_directories(row.made);
            plan("FILE 1 TINSTALL a.txt a.txt\n");
            // The signal is not handled, so after 30 seconds it ends the whole test process;
            // alarm(0) takes it back once the run has returned.
            alarm(30);
            EXPECT_EQ(run_setup({enter()}, {kYes}), 0);
            alarm(0);
            ASSERT_FALSE(boxes().empty());
            EXPECT_EQ(boxes().back(), row.message);
            EXPECT_EQ(slurp(row.kept), "alt");
            EXPECT_EQ(slurp(elsewhere), "anderswo");
            // symlink_status looks at the link itself. status would follow it and report the plain
            // file elsewhere, hiding whether the link is still in place.
            EXPECT_EQ(fs::symlink_status(row.made).type(), planted == LINK   ? fs::file_type::symlink
                                                           : planted == PIPE ? fs::file_type::fifo
                                                                             : fs::file_type::directory);
        }
        SCOPED_TRACE(std::string(row.what) + ", left by an earlier run");
        fs::remove_all(home);
        plat_test_reset();
        put(row.kept, "alt");
        put(row.made, "rest");
        plan("FILE 1 TINSTALL a.txt a.txt\n");
        // In the copy row the installed a.txt holds "alt" and the disk has "neu", so the second
        // yes answers the question about replacing a changed file.
        EXPECT_EQ(run_setup({enter()}, {kYes, kYes}), 1);
        EXPECT_EQ(slurp(home / "a.txt"), "neu");
        // The leftover "rest" was replaced and its name used up, so no ".neu" file remains in
        // either row.
        EXPECT_TRUE(hidden_files(home).empty());
    }
}
