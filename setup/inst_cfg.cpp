// The files the installer writes besides the copies: qvl3.cfg in the
// installation folder, and the line that sets QVL3 in c:\autoexec.bat.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/bfile.h"
#include "base/path_sep.h"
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
    std::string joined = std::string(home) + folder;
    if (file_separator_for(home) == '/')
        for (size_t i = strlen(home); i < joined.size(); i++)
            if (joined[i] == '\\')
                joined[i] = '/';
    return joined;
}

}  // namespace

int inst_write_config()
{
    const char* home = inst_run.install_folder;
    std::string name = std::string(home) + "qvl3.cfg";
    inst_log("Schreibe %s", name.c_str());
    FILE* f = file_create(name.c_str());
    if (!f) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Konfig-datei %s nicht zu oeffnen", name.c_str());
        return 0;
    }
    put(f, "%s;    Konfigurations-Datei fuer Quarvel V 3.0  \n%s\n\n\n", banner, banner);
    put(f, ";*********Display_Ratio**************************\nRATIO %f\n\n", static_cast<double>(inst_plan.ratio));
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
    bool ok = !ferror(f);
    if (file_close(f) != 0)
        ok = false;
    if (!ok) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Fehler beim schreiben von %s", name.c_str());
        return 0;
    }
    return 1;
}

int inst_autoexec()
{
    const char* autoexec = "c:\\autoexec.bat";
    char text[INST_ERROR_TEXT + 200];

    // The backup: the name up to its last "." with a number that is still free.
    std::string base = autoexec;
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.erase(dot);
    std::string backup;
    for (int number = 1;; number++) {
        backup = base + "." + std::to_string(number);
        if (!file_exists(backup.c_str()))
            break;
    }

    snprintf(text, sizeof text, "Quarvel benötigt die Umgebungsvariable QVL3, die auf \"%s\" gesetzt werden muss",
             inst_run.install_folder);
    inst_notice(text);
    snprintf(text, sizeof text, "Soll in Ihrer AUTOEXEC.BAT die Zeile \"set QVL3=%s \" angefügt werden",
             inst_run.install_folder);
    if (!inst_question(text))
        return 1;
    if (inst_question("Soll ich zuvor eine Kopie der AUTOEXEC.BAT erstellen ?")) {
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
    fprintf(f, "\n\nREM***** Quarvel 3.0 ************\n");
    fprintf(f, "set QVL3=%s\n", inst_run.install_folder);
    bool ok = !ferror(f);
    if (file_close(f) != 0)
        ok = false;
    if (!ok) {
        snprintf(inst_run.error_text, sizeof inst_run.error_text, "Fehler beim schreiben von %s", autoexec);
        return 0;
    }
    return 1;
}
