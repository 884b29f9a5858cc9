// Folder creation and copying: single files (whole or in two parts) and
// the plain files of a folder, with the progress bar.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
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
    default: set_error("%s", "nicht geklappt, weiss nicht wieso ??"); break;
    }
    return 0;
}

const InstDisk* inst_find_disk(const char* label)
{
    for (const InstDisk& d : inst_plan.disks)
        if (strcmp(d.label, label) == 0)
            return &d;
    return nullptr;
}

int inst_copy_file(const char* source, const char* target, int progress, float start, float share, int append)
{
    std::vector<char> buffer;
    try {
        buffer.resize(4096);
    } catch (...) {
        set_error("%s", "kein Speicher");
        return 0;
    }
    FILE* in = file_open_read(source);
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
    FILE* out = append ? file_open_append(target) : file_create(target);
    if (!out) {
        file_close(in);
        set_error("%s nicht zu schreiben", target);
        return 0;
    }
    long copied = 0;
    bool ok = true;
    for (;;) {
        size_t n = file_read(buffer.data(), 1, buffer.size(), in);
        if (n > 0 && file_write(buffer.data(), 1, n, out) != n) {
            set_error("Fehler beim schreiben von %s", target);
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
        set_error("Fehler beim schreiben von %s", target);
        ok = false;
    }
    if (!ok)
        file_remove(target);
    return ok;
}

namespace {

// Copy types 1 and 2: one file, or two parts into the same target.
int copy_single(const InstEntry& e, const InstDisk* disk)
{
    std::string source = std::string(disk->path) + e.source;
    std::string target_word = e.target;
    size_t cut = target_word.find_last_of("\\/");
    std::string folder_part = cut == std::string::npos ? "" : target_word.substr(0, cut + 1);
    std::string name_part = cut == std::string::npos ? target_word : target_word.substr(cut + 1);
    std::string target = inst_run.install_folder;
    if (!name_part.empty() && name_part[0] == '*')
        target += folder_part + file_name_of(source);
    else
        target += target_word;
    inst_log("Kopiere    %s   ----->   %s", source.c_str(), target.c_str());
    float share = e.type == 2 ? inst_run.progress_share / 2 : inst_run.progress_share;
    if (!inst_copy_file(source.c_str(), target.c_str(), 1, inst_run.progress_start, share, 0))
        return 0;
    if (e.type == 2) {
        const InstDisk* disk2 = inst_find_disk(e.disk2);
        if (!disk2) {
            set_error("Datentraeger <%s> nicht definiert", e.disk2);
            return 0;
        }
        change_disk(disk2);
        std::string source2 = std::string(disk2->path) + e.source2;
        inst_log("Kopiere    %s   ----->   %s", source2.c_str(), target.c_str());
        if (!inst_copy_file(source2.c_str(), target.c_str(), 1, inst_run.progress_start + share, share, 1))
            return 0;
    }
    if (e.program && file_exists(target.c_str()))
        plat_set_executable(target.c_str());
    return 1;
}

// Copy type 3: the plain files of a folder (no folders, no hidden or system files).
int copy_folder(const InstEntry& e, const InstDisk* disk)
{
    std::string source = disk->path;
    if (strcmp(e.source, "*") != 0)
        source = with_separator(source + e.source);
    std::string target = inst_run.install_folder;
    if (strcmp(e.target, "*") != 0)
        target = with_separator(target + e.target);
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
        if (!inst_copy_file(from.c_str(), to.c_str(), 1, start, share, 0))
            return 0;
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
