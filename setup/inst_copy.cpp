// Folder creation and copying: single files (whole or in two parts) and
// the plain files of a folder, with the progress bar. Every copy goes into a
// temporary file beside its target; the targets are replaced only when every
// copy of the run is complete, so a failed run leaves the old files working.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bfile.h"
#include "base/path_sep.h"
#include "platform/path_map.h"
#include "platform/win_kernel.h"
#include "setup/inst_run.h"
#include "tovak/treq_panels.h"

namespace {

void set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(inst_run.error_text, sizeof inst_run.error_text, format, args);
    va_end(args);
}

bool is_folder(const char* path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether two of the suite's names are one file (an installation into the
// disk folder itself): opening the target for writing would empty the source.
bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return stat(plat_map_path(a).c_str(), &sa) == 0 && stat(plat_map_path(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A file of a disk that is a link leading out of the disk's folder (to
// any file of the machine): such a link is not followed. A file that is not
// there is left to the copy, which says so.
bool leads_out_of_disk(const std::string& file, const InstDisk* disk)
{
    char real_file[PATH_MAX], real_disk[PATH_MAX];
    if (!realpath(plat_map_path(file.c_str()).c_str(), real_file) ||
        !realpath(plat_map_path(disk->path).c_str(), real_disk))
        return false;
    std::string folder = real_disk;
    if (folder.back() != '/')
        folder += '/';
    return strncmp(real_file, folder.c_str(), folder.size()) != 0;
}

// Refuses a disk file that leads out of its disk; true when it may be read.
bool on_disk(const std::string& file, const InstDisk* disk)
{
    if (!leads_out_of_disk(file, disk))
        return true;
    set_error("%s zeigt aus dem Ordner heraus", file.c_str());
    return false;
}

}  // namespace

int inst_differ(const char* a, const char* b)
{
    FILE* fa = file_open_read_plain(a);
    FILE* fb = file_open_read_plain(b);
    bool differ = !fa || !fb || file_size(fa) != file_size(fb);
    char ba[4096], bb[4096];
    while (!differ) {
        size_t na = file_read(ba, 1, sizeof ba, fa), nb = file_read(bb, 1, sizeof bb, fb);
        if (na != nb || memcmp(ba, bb, na) != 0 || ferror(fa) || ferror(fb))
            differ = true;
        if (na < sizeof ba)
            break;
    }
    if (fa)
        file_close(fa);
    if (fb)
        file_close(fb);
    return differ;
}

namespace {

bool ends_with_separator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

std::string with_separator(std::string s)
{
    if (!ends_with_separator(s))
        s += file_separator_for(s.c_str());
    return s;
}

// The file name of a path: what follows its last separator.
std::string file_name_of(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Asks for a disk when it is not the disk in use; disks of numbers 4 and 5
// (the folder setup runs in) are never asked for.
void change_disk(const InstDisk* disk)
{
    if (disk != inst_run.current_disk && disk->number != 4 && disk->number != 5)
        inst_notice(disk->prompt);
    inst_run.current_disk = disk;
}

}  // namespace

int inst_make_folder(const char* path, int* exists)
{
    if (exists)
        *exists = 0;
    if (CreateDirectoryA(path, nullptr))
        return 1;
    switch (GetLastError()) {
    case 2: set_error("%s nicht gefunden", path); break;
    case 5: set_error("Ordner %s kann nicht erzeugt werden", path); break;
    case 3: set_error("Es existiert eine Datei %s", path); break;
    case 183:
        if (is_folder(path)) {
            set_error("%s existiert bereits", path);
            if (exists)
                *exists = 1;
        } else {
            set_error("Es existiert eine Datei %s", path);
        }
        break;
    default: {
        int cause = errno;
        if (cause == EROFS)
            set_error("Ordner %s kann nicht erzeugt werden: schreibgeschützt", path);
        else if (cause == ENOSPC || cause == EDQUOT)
            set_error("Ordner %s kann nicht erzeugt werden: kein Platz", path);
        else
            set_error("%s", "nicht geklappt, weiss nicht wieso ??");
        break;
    }
    }
    return 0;
}

std::vector<InstStaged> inst_staged;

std::string inst_temp_name(const std::string& target)
{
    // Hidden (a leading point), so that a folder copy never takes it along.
    size_t cut = target.find_last_of("\\/");
    size_t name = cut == std::string::npos ? 0 : cut + 1;
    return target.substr(0, name) + "." + target.substr(name) + ".neu";
}

std::string inst_in_folder(const std::string& folder, const std::string& name)
{
    std::string s = folder;
    bool host = file_separator_for(folder.c_str()) == '/';
    for (char c : name)
        s += host && c == '\\' ? '/' : c;
    return s;
}

int inst_stage(const std::string& temp, const std::string& target, int program)
{
    if (!file_exists(temp.c_str()))
        return 1;  // an empty source makes no file
    if (is_folder(target.c_str())) {
        file_remove(temp.c_str());
        set_error("%s nicht zu schreiben", target.c_str());
        return 0;
    }
    // A data file the user changed is replaced only when the user agrees;
    // programs are the installation's own.
    if (!program && file_exists(target.c_str()) && inst_differ(temp.c_str(), target.c_str())) {
        char question[INST_TEXT + 64];
        snprintf(question, sizeof question, "%s wurde verändert. Ersetzen ?", target.c_str());
        if (!inst_question(question)) {
            file_remove(temp.c_str());
            inst_log("Behalte %s", target.c_str());
            return 1;
        }
    }
    inst_staged.push_back({temp, target});
    return 1;
}

int inst_commit_staged()
{
    int ok = 1;
    for (const InstStaged& s : inst_staged) {
        // rename replaces the old file in one step: it is whole before and after.
        if (ok && rename(plat_map_path(s.temp.c_str()).c_str(), plat_map_path(s.target.c_str()).c_str()) != 0) {
            set_error("%s nicht zu schreiben", s.target.c_str());
            ok = 0;
        }
        if (!ok)
            file_remove(s.temp.c_str());
    }
    inst_staged.clear();
    return ok;
}

void inst_discard_staged()
{
    for (const InstStaged& s : inst_staged)
        file_remove(s.temp.c_str());
    inst_staged.clear();
}

const InstDisk* inst_find_disk(const char* label)
{
    for (const InstDisk& d : inst_plan.disks)
        if (strcmp(d.label, label) == 0)
            return &d;
    return nullptr;
}

namespace {

// Copies source to target; messages name the file as shown.
int copy_file_as(const char* source, const char* target, const char* shown, int progress, float start, float share,
                 int append)
{
    std::vector<char> buffer;
    try {
        buffer.resize(4096);
    } catch (...) {
        set_error("%s", "kein Speicher");
        return 0;
    }
    FILE* in = file_open_read_plain(source);
    long size = in ? file_size(in) : -1;
    if (!in || size < 0) {
        if (in)
            file_close(in);
        set_error("%s nicht zu lesen", source);
        return 0;
    }
    if (size == 0 || (!append && same_file(source, target))) {
        // Nothing to copy: an empty source makes no target, and a file that
        // is its own target is there already.
        file_close(in);
        return 1;
    }
    // A file begun here is made new: an older one the installer left gives
    // way, a link or anything else under the name refuses the copy.
    FILE* out = append ? file_open_append(target) : file_create_anew(target);
    if (!out) {
        file_close(in);
        set_error("%s nicht zu schreiben", shown);
        return 0;
    }
    long copied = 0;
    bool ok = true;
    for (;;) {
        size_t n = file_read(buffer.data(), 1, buffer.size(), in);
        if (n > 0 && file_write(buffer.data(), 1, n, out) != n) {
            set_error("Fehler beim schreiben von %s", shown);
            ok = false;
            break;
        }
        copied += static_cast<long>(n);
        if (progress)
            treq_progress_set(start + static_cast<float>(copied) / static_cast<float>(size) * share);
        if (n < buffer.size()) {
            // A short block ends the file, unless it came from a read error.
            if (ferror(in)) {
                set_error("%s nicht zu lesen", source);
                ok = false;
            }
            break;
        }
    }
    file_close(in);
    if (file_close(out) != 0 && ok) {
        set_error("Fehler beim schreiben von %s", shown);
        ok = false;
    }
    if (!ok)
        file_remove(target);
    return ok;
}

}  // namespace

int inst_copy_file(const char* source, const char* target, int progress, float start, float share, int append)
{
    return copy_file_as(source, target, target, progress, start, share, append);
}

namespace {

// Copy types 1 and 2: one file, or two parts into the same target.
int copy_single(const InstEntry& e, const InstDisk* disk)
{
    std::string source = inst_in_folder(disk->path, e.source);
    std::string target_word = e.target;
    size_t cut = target_word.find_last_of("\\/");
    std::string folder_part = cut == std::string::npos ? "" : target_word.substr(0, cut + 1);
    std::string name_part = cut == std::string::npos ? target_word : target_word.substr(cut + 1);
    bool keeps_name = !name_part.empty() && name_part[0] == '*';
    std::string target =
        inst_in_folder(inst_run.install_folder, keeps_name ? folder_part + file_name_of(source) : target_word);
    inst_log("Kopiere    %s   ----->   %s", source.c_str(), target.c_str());
    if (!on_disk(source, disk))
        return 0;
    if (same_file(source.c_str(), target.c_str()))
        return 1;  // installing into the disk folder: the file is there already
    std::string temp = inst_temp_name(target);
    float share = e.type == 2 ? inst_run.progress_share / 2 : inst_run.progress_share;
    if (!copy_file_as(source.c_str(), temp.c_str(), target.c_str(), 1, inst_run.progress_start, share, 0))
        return 0;
    if (e.type == 2) {
        const InstDisk* disk2 = inst_find_disk(e.disk2);
        if (!disk2) {
            file_remove(temp.c_str());
            set_error("Datentraeger <%s> nicht definiert", e.disk2);
            return 0;
        }
        change_disk(disk2);
        std::string source2 = inst_in_folder(disk2->path, e.source2);
        if (!on_disk(source2, disk2)) {
            file_remove(temp.c_str());
            return 0;
        }
        inst_log("Kopiere    %s   ----->   %s", source2.c_str(), target.c_str());
        if (!copy_file_as(source2.c_str(), temp.c_str(), target.c_str(), 1, inst_run.progress_start + share, share,
                          1)) {
            file_remove(temp.c_str());
            return 0;
        }
    }
    if (e.program && file_exists(temp.c_str()))
        plat_set_executable(temp.c_str());
    return inst_stage(temp, target, e.program);
}

// Copy type 3: the plain files of a folder (no folders, no hidden or system files).
int copy_folder(const InstEntry& e, const InstDisk* disk)
{
    std::string source = disk->path;
    if (strcmp(e.source, "*") != 0)
        source = with_separator(inst_in_folder(source, e.source));
    std::string target = inst_run.install_folder;
    if (strcmp(e.target, "*") != 0)
        target = with_separator(inst_in_folder(target, e.target));
    std::vector<std::string> names;
    if (!is_folder(source.c_str())) {
        set_error("Konnte files aus direktory %s nicht kopieren", source.c_str());
        return 0;
    }
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((source + "*.*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | 0x04;  // 0x04: system
            if (!(found.dwFileAttributes & skip))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    float share = names.empty() ? 0.0f : inst_run.progress_share / static_cast<float>(names.size());
    float start = inst_run.progress_start;
    for (const std::string& name : names) {
        std::string from = source + name, to = target + name;
        inst_log("Kopiere    %s   ----->   %s", from.c_str(), to.c_str());
        if (!on_disk(from, disk))
            return 0;
        if (!same_file(from.c_str(), to.c_str())) {
            std::string temp = inst_temp_name(to);
            if (!copy_file_as(from.c_str(), temp.c_str(), to.c_str(), 1, start, share, 0) || !inst_stage(temp, to, 0))
                return 0;
        }
        start += share;
    }
    return 1;
}

}  // namespace

int inst_execute_entry(const InstEntry& e)
{
    const InstDisk* disk = inst_find_disk(e.disk);
    if (!disk) {
        set_error("Datentraeger <%s> nicht definiert", e.disk);
        return 0;
    }
    change_disk(disk);
    if (e.type == 3)
        return copy_folder(e, disk);
    return copy_single(e, disk);
}
