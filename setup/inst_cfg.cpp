// The files the installer writes besides the copies: qvl3.cfg in the
// installation folder, and the line that sets QVL3 in c:\autoexec.bat.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/path_sep.h"
#include "platform/win_kernel.h"
#include "setup/inst_run.h"

namespace {

const char* const banner = ";*************************************************\n";
const char* const separator = "\n\n";

// printf into the configuration file; the stream's error flag keeps any failure.
void put(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put(FILE* f, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
}

// A folder of the plan (in the suite's form, "texturen\") inside the
// installation folder, written in the installation folder's own form.
std::string in_home(const char* home, const std::string& folder)
{
    // Plain joining, so home must already end with its separator. With home "/opt/qvl3/" and
    // file_separator_for giving '/', "texturen\" becomes "/opt/qvl3/texturen/". An empty folder
    // yields home itself.
    std::string joined = std::string(home) + folder;
    // The loop starts behind home, so the folder the user typed stays as it was entered.
    if (file_separator_for(home) == '/')
        for (size_t i = strlen(home); i < joined.size(); i++)
            if (joined[i] == '\\')
                joined[i] = '/';
    return joined;
}

// The backup name of a file: the name up to its last "." with a number
// that is still free.
std::string numbered_backup(const std::string& path)
{
    std::string base = path;
    size_t dot = base.find_last_of('.');
    // A dot followed by a separator belongs to a folder name: "c:\a.b\file" keeps its whole name,
    // while "c:\qvl3\qvl3.cfg" is cut to "c:\qvl3\qvl3".
    if (dot != std::string::npos && base.find_first_of("\\/", dot) == std::string::npos)
        base.erase(dot);
    std::string backup;
    // Counts up from 1, so earlier backups are not overwritten: with qvl3.1 present the result is
    // qvl3.2.
    for (int number = 1;; number++) {
        backup = base + "." + std::to_string(number);
        if (!file_exists(backup.c_str()))
            return backup;
    }
}

bool is_folder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out first or a missing name would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The user's qvl3.cfg stays beside the new one when the two differ.
int keep_old_config(const std::string& name, const std::string& temp, std::string* backup)
{
    FILE* old = file_open_read_plain(name.c_str());
    if (!old)
        return 1;
    file_close(old);
    // Equal contents need no backup, so repeating an installation with the same settings adds no
    // numbered file.
    if (!inst_differ(name.c_str(), temp.c_str()))
        return 1;
    std::string copy = numbered_backup(name);
    // On failure inst_copy_file has already put its message in error_text. Progress is 0, so the
    // start and share values go unused.
    if (!inst_copy_file(name.c_str(), copy.c_str(), 0, 0.0f, 0.0f, 0))
        return 0;
    if (!file_exists(copy.c_str()))
        return 1;  // an empty old file leaves nothing to keep
    inst_log("Sichere %s   ----->   %s", name.c_str(), copy.c_str());
    *backup = copy;
    return 1;
}

}  // namespace

// Builds the file under its temporary name and only stages it; the old qvl3.cfg stays in place
// until inst_commit_staged renames the new one over it. On 0 the message is in error_text and the
// temporary file is gone. backup stays empty unless an old file was saved, and the caller uses
// that to choose its closing message.
int inst_write_config(std::string* backup)
{
    const char* home = inst_run.install_folder;
    std::string name = std::string(home) + "qvl3.cfg";
    std::string temp = inst_temp_name(name);
    backup->clear();
    inst_log("Schreibe %s", name.c_str());
    // A folder named qvl3.cfg is refused here, before anything is written, because the later
    // rename could not replace it.
    FILE* f = is_folder(name) ? nullptr : file_create_anew(temp.c_str());
    if (!f) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Konfig-datei %s nicht zu oeffnen", name.c_str());
        return 0;
    }
    put(f, "%s;    Konfigurations-Datei fuer Quarvel V 3.0  \n%s\n\n\n", banner, banner);
    put(f, ";*********Display_Ratio**************************\nRATIO %f\n\n", static_cast<double>(inst_plan.ratio));
    // SIZEFONT depends on FONT: a plan without a font writes neither line, even though size_font
    // has a value.
    if (inst_plan.font[0]) {
        put(f, ";*********Default-FONT**************************\nFONT %s\n\n", inst_plan.font);
        put(f, ";*************SIZEFONT**************************\nSIZEFONT %d\n\n", inst_plan.size_font);
    }
    put(f, ";*********DRAGDROP_WINDOW**************************\nDRAGDROP_WINDOW %d\n\n", inst_plan.dragdrop_window);
    put(f, "%s", ";*********Textur-Pfade **************************\n");
    for (const std::string& p : inst_plan.texture_paths)
        put(f, "TEXTUR_PFAD %s\n", in_home(home, p).c_str());
    put(f, "%s", separator);
    put(f, "%s", ";*********Bildaufloesungen fuers Rendern *********\n");
    for (const InstResolution& r : inst_plan.resolutions)
        put(f, "AUFLOESUNG %d %d\n", r.width, r.height);
    put(f, "%s", separator);
    put(f, ";*********Verzeichsniss fuer temporaere Dateien****\nTEMP_DIR %s\n%s",
        in_home(home, inst_plan.temp_dir).c_str(), separator);
    put(f, ";*Wo sucht der file-requester zuerst nach szenen***\nSZENEN_PFAD %s\n%s",
        in_home(home, inst_plan.szenen_pfad).c_str(), separator);
    put(f, ";*Wo sucht der file-requester zuerst nach materialien*\nMATERIAL_PFAD %s\n%s",
        in_home(home, inst_plan.material_pfad).c_str(), separator);
    put(f, ";*Wo sucht der file-requester zuerst nach 3D-Fonts*\nFONT_PFAD %s\n%s",
        in_home(home, inst_plan.font_pfad).c_str(), separator);
    put(f, ";*Wo sucht der file-requester zuerst nach Bildern s*\nBILD_PFAD %s\n%s",
        in_home(home, inst_plan.bild_pfad).c_str(), separator);
    put(f, ";*Wo sucht der file-requester zuerst nach anims s*\nANIMATIONS_PFAD %s\n%s%s",
        in_home(home, inst_plan.animations_pfad).c_str(), separator, separator);
    put(f, "%s;    Eintraege fuer KALTO  V 3.0                  \n%s", banner, banner);
    put(f, "%s", "MAX_ANTIAL 30\n\nOBJ_CACHE 2000\n\nMAX_LIST 40\n;bei FFP-Version weniger MAX_LIST\n;MAX_LIST 10\n\n");
    put(f, "%s", separator);
    // The error flag has to be read while the stream is open. Closing is checked too, since
    // buffered text may reach the disk only then.
    bool ok = !ferror(f);
    if (file_close(f) != 0)
        ok = false;
    if (!ok) {
        file_remove(temp.c_str());
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Fehler beim schreiben von %s", name.c_str());
        return 0;
    }
    // Runs only after the new file is closed, because the comparison reads it back from disk.
    if (!keep_old_config(name, temp, backup)) {
        file_remove(temp.c_str());
        return 0;
    }
    // Staged directly instead of through inst_stage, which would ask the user before replacing a
    // changed file; here the backup takes the place of that question.
    inst_staged.push_back({temp, name});
    return 1;
}

// Returns 1 also when the user declines. On 0 the message is in error_text; the caller shows it
// and still finishes, as the files are already in place by then.
int inst_autoexec()
{
    const char* autoexec = "c:\\autoexec.bat";
    char text[INST_ERROR_TEXT + 200];

    std::string backup = numbered_backup(autoexec);

    snprintf(text, sizeof text, "Quarvel benötigt die Umgebungsvariable QVL3, die auf \"%s\" gesetzt werden muss",
             inst_run.install_folder);
    inst_notice(text);
    snprintf(text, sizeof text, "Soll in Ihrer AUTOEXEC.BAT die Zeile \"set QVL3=%s \" angefügt werden",
             inst_run.install_folder);
    if (!inst_question(text))
        return 1;
    if (inst_question("Soll ich zuvor eine Kopie der AUTOEXEC.BAT erstellen ?")) {
        // A failed backup ends the step before autoexec.bat is opened for appending, so the file
        // stays untouched.
        if (!inst_copy_file(autoexec, backup.c_str(), 0, 0.0f, 0.0f, 0))
            return 0;
        snprintf(text, sizeof text, "Habe %s nach %s kopiert", autoexec, backup.c_str());
        inst_notice(text);
    }
    FILE* f = file_open_append(autoexec);
    if (!f) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Konnte %s nicht öffnen", autoexec);
        return 0;
    }
    // The leading line breaks keep the new text apart from a last line that has no line break of
    // its own.
    fprintf(f, "\n\nREM***** Quarvel 3.0 ************\n");
    fprintf(f, "set QVL3=%s\n", inst_run.install_folder);
    bool ok = !ferror(f);
    // A failed close counts as a write error, even when ferror saw nothing before it.
    if (file_close(f) != 0)
        ok = false;
    if (!ok) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Fehler beim schreiben von %s", autoexec);
        return 0;
    }
    return 1;
}
