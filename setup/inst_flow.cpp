// The installer's flow: the windows "Install" and "Information", the choice
// of the installation folder, the folders, the plan's copy jobs with the
// progress window, qvl3.cfg and the AUTOEXEC.BAT step.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/path_sep.h"
#include "platform/win_kernel.h"
#include "setup/inst_run.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_entry.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "tovak/twin_screen.h"
#include "tovak/twin_window.h"

InstRun inst_run;
std::vector<std::string> inst_output;

namespace {

const char* const info_text = "Die Installation nimmt einige Zeit in Anspruch";
const char* const sample_text = "Kopiere Datei wwwww nach wwwwww";
constexpr int list_lines = 20;  // lines the window "Install" shows

TwinWindow* info_window = nullptr;
int line_height = 16;

// The output list: the newest lines that fit, from the top.
void refresh_install(TwinWindow* w, int, int, int, int)
{
    if (!w || !w->open)
        return;
    tdraw_clear(w);
    int top = twin_border(w, 0);
    int left = twin_border(w, 2) + 4;
    int inner = w->h - top - twin_border(w, 1);
    int fit = inner / line_height;
    size_t first = inst_output.size() > static_cast<size_t>(fit) ? inst_output.size() - fit : 0;
    tdraw_set_color(w, tdraw_text_color(w));
    int y = top + line_height;
    for (size_t i = first; i < inst_output.size(); i++, y += line_height)
        tdraw_text(w, inst_output[i].c_str(), left, y - line_height / 5);
}

void refresh_info(TwinWindow* w, int, int, int, int)
{
    if (!w || !w->open)
        return;
    tdraw_clear(w);
    tdraw_set_color(w, tdraw_text_color(w));
    tdraw_text(w, info_text, twin_border(w, 2) + 8, twin_border(w, 0) + line_height);
}

void close_install(TwinWindow*) { twin_quit(); }

// An installation folder becomes part of command lines split at blanks and
// commas and of qvl3.cfg lines read word by word: it may hold neither.
bool folder_name_usable(const char* folder) { return !strpbrk(folder, " ,\t"); }

// Asks for the installation folder until a usable one is given; null when
// the user cancels.
const char* ask_install_folder()
{
    const char* proposal = "c:\\qvl3";
    for (;;) {
        const char* answer = treq_ask_string(inst_run.window, "Wo soll Quarvel V 3.0 installiert werden", proposal);
        if (!answer)
            return nullptr;
        if (folder_name_usable(answer))
            return answer;
        inst_notice("Der Ordner darf weder Leerzeichen noch Kommas enthalten");
    }
}

// Steps 11 and 12: the copy jobs, each with its share of the progress bar,
// and qvl3.cfg, all into temporary files; only then, with every copy
// complete, the old files give way. 1, or 0 after the failure was shown.
int install_files(std::string* backup)
{
    treq_progress_open(inst_run.window, "Kopieren der Dateien");
    inst_run.progress_start = 0.0f;
    inst_run.progress_share = inst_plan.entries.empty() ? 0.0f : 1.0f / static_cast<float>(inst_plan.entries.size());
    inst_run.current_disk = nullptr;
    for (const InstEntry& entry : inst_plan.entries) {
        if (!inst_execute_entry(entry)) {
            inst_discard_staged();
            treq_progress_close();
            inst_notice(inst_run.error_text);
            return 0;
        }
        inst_run.progress_start += inst_run.progress_share;
    }
    treq_progress_close();

    if (!inst_write_config(backup)) {
        inst_discard_staged();
        inst_notice(inst_run.error_text);
        return 0;
    }
    if (!inst_commit_staged()) {
        inst_notice(inst_run.error_text);
        return 0;
    }
    return 1;
}

// Steps 5 to 14 of a run on an opened library; 1 when the run came to its end.
int run(const char* plan_path)
{
    if (!inst_read_plan(plan_path, inst_run.source_folder, inst_run.error_text)) {
        inst_notice(inst_run.error_text);
        return 0;
    }
    twin_open_window(inst_run.window);
    twin_refresh(inst_run.window);
    int tw = 0, th = 0;
    tdraw_text_size_screen(info_text, &tw, &th);
    // Below the output list, so that it hides none of its lines.
    info_window =
        twin_new_window(inst_run.window->screen, inst_run.window->x, inst_run.window->y + inst_run.window->h + 8,
                        tw + 40, th + 60, "Information", nullptr, refresh_info, TWIN_MOVABLE);

    // The installation folder.
    const char* chosen = ask_install_folder();
    if (!chosen)
        return 1;
    snprintf(inst_run.install_folder, sizeof inst_run.install_folder, "%s", chosen);
    int exists = 0;
    if (!inst_make_folder(inst_run.install_folder, &exists)) {
        if (!exists) {
            inst_notice(inst_run.error_text);
            return 0;
        }
        char question[INST_TEXT + 64];
        snprintf(question, sizeof question, "%s existiert bereits, Dorthin kopieren ?", inst_run.install_folder);
        if (!inst_question(question))
            return 1;
    }
    size_t n = strlen(inst_run.install_folder);
    if (n && inst_run.install_folder[n - 1] != '\\' && inst_run.install_folder[n - 1] != '/' &&
        n + 1 < sizeof inst_run.install_folder) {
        inst_run.install_folder[n] = file_separator_for(inst_run.install_folder);
        inst_run.install_folder[n + 1] = 0;
    }
    if (info_window)
        twin_open_window(info_window);

    // The folder setup runs in is a disk of its own.
    InstDisk start{};
    start.number = 5;
    snprintf(start.label, sizeof start.label, "%s", "TINSTALL");
    snprintf(start.path, sizeof start.path, "%s", inst_run.source_folder);
    snprintf(start.prompt, sizeof start.prompt, "%s", "Legen Sie Diskette 1 in ein Laufwerk");
    inst_plan.disks.push_back(start);

    for (const std::string& folder : inst_plan.folders) {
        std::string path = inst_in_folder(inst_run.install_folder, folder);
        inst_log("Erzeuge Ordner : %s", path.c_str());
        if (!inst_make_folder(path.c_str(), &exists)) {
            inst_notice(inst_run.error_text);
            if (!exists)
                return 0;
        }
    }

    std::string backup;
    if (!install_files(&backup))
        return 0;
    if (!inst_autoexec())
        inst_notice(inst_run.error_text);
    twin_close_window(inst_run.window);
    if (backup.empty()) {
        inst_notice("fertig");
    } else {
        std::string closing = "fertig. Die bisherige qvl3.cfg liegt in " + backup;
        inst_notice(closing.c_str());
    }
    return 1;
}

}  // namespace

void inst_log(const char* format, ...)
{
    char line[2 * INST_TEXT + 64];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    inst_output.emplace_back(line);
    if (inst_run.window && inst_run.window->open)
        twin_refresh(inst_run.window);
}

void inst_notice(const char* text) { treq_message(inst_run.window, text); }
int inst_question(const char* text) { return treq_ask(inst_run.window, text); }

int inst_main(int argc, char** argv)
{
    inst_run = InstRun{};
    inst_output.clear();
    inst_plan_reset();
    info_window = nullptr;

    ProgramDescriptor* descriptor = twin_descriptor ? twin_descriptor : &twin_program;
    if (!twin_init(descriptor)) {
        twin_set_error_text("Konnte Tovak-Windows nicht öffnen");
        return 0;
    }
    if (!treq_init()) {
        twin_exit();
        twin_set_error_text("Konnte Tovak-Windows nicht öffnen");
        return 0;
    }
    TwinScreen* screen = twin_open_screen(640, 480);
    if (!screen) {
        treq_exit();
        twin_exit();
        twin_set_error_text("Konnte keinen Display öffnen");
        return 0;
    }
    char cwd[INST_TEXT];
    DWORD len = GetCurrentDirectoryA(sizeof cwd - 1, cwd);
    if (len == 0 || len >= sizeof cwd - 1)
        cwd[0] = 0;
    snprintf(inst_run.source_folder, sizeof inst_run.source_folder, "%s%c", cwd, file_separator_for(cwd));

    // The output list: its line height from the sample text.
    int tw = 0, th = 0;
    tdraw_text_size_screen(sample_text, &tw, &th);
    line_height = th > 0 ? th * 5 / 4 : 16;
    inst_run.window = twin_new_window(screen, 20, 20, tw * 3, line_height * list_lines + 40, "Install", close_install,
                                      refresh_install, TWIN_MOVABLE);
    int ok = 0;
    if (!inst_run.window) {
        twin_set_error_text("Konnte kein Fenster öffnen");
    } else {
        std::string plan_path =
            argc == 2 ? twin_whole_argument(1, argv[1]) : std::string(inst_run.source_folder) + "inst.txt";
        // A failure has been shown already: the entry shows nothing more.
        twin_set_error_text("");
        ok = run(plan_path.c_str());
    }
    inst_discard_staged();

    inst_plan_free();
    if (info_window)
        twin_dispose_window(info_window);
    info_window = nullptr;
    if (inst_run.window)
        twin_dispose_window(inst_run.window);
    inst_run.window = nullptr;
    twin_close_screen(screen);
    treq_exit();
    twin_exit();
    return ok;
}
