// Reading the installation plan: one line at a time, a key and its words,
// into the plan's settings and lists.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/bfile.h"
#include "base/path_sep.h"
#include "setup/inst.h"

InstPlan inst_plan;

void inst_plan_reset()
{
    inst_plan_free();
    inst_plan.ratio = 1.0f;
    inst_plan.font[0] = 0;
    inst_plan.size_font = 10;
    inst_plan.dragdrop_window = 0;
    inst_plan.temp_dir[0] = 0;
    inst_plan.szenen_pfad[0] = 0;
    inst_plan.material_pfad[0] = 0;
    inst_plan.font_pfad[0] = 0;
    inst_plan.bild_pfad[0] = 0;
    inst_plan.animations_pfad[0] = 0;
}

void inst_plan_free()
{
    inst_plan.folders.clear();
    inst_plan.texture_paths.clear();
    inst_plan.resolutions.clear();
    inst_plan.disks.clear();
    inst_plan.entries.clear();
}

namespace {

// Words start at the beginning of the line and after every blank that
// follows a non-blank character; so a blank at the end counts one word more.
int count_words(const char* line)
{
    int n = 1;
    for (size_t i = 1; line[i]; i++)
        if (line[i] == ' ' && line[i - 1] != ' ')
            n++;
    return n;
}

std::vector<std::string> split_words(const char* line)
{
    std::vector<std::string> words;
    const char* p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
        words.emplace_back(start, p);
    }
    return words;
}

// A word into a field of size bytes; 0 when it does not fit.
bool copy_word(char* field, size_t size, const std::string& word)
{
    if (word.size() >= size)
        return false;
    memcpy(field, word.c_str(), word.size() + 1);
    return true;
}

bool read_int(const std::string& word, int32_t* value)
{
    errno = 0;
    char* end = nullptr;
    long v = strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The display ratio: a finite number above 0 (a ratio of 0, NaN or infinity
// would go into qvl3.cfg and flatten every picture).
bool read_ratio(const std::string& word, float* value)
{
    char* end = nullptr;
    float v = strtof(word.c_str(), &end);
    if (end == word.c_str() || !std::isfinite(v) || v <= 0.0f)
        return false;
    *value = v;
    return true;
}

// Picture sizes and font sizes: whole numbers from 1 to the limit.
bool read_size(const std::string& word, int32_t limit, int32_t* value)
{
    int32_t v = 0;
    if (!read_int(word, &v) || v < 1 || v > limit)
        return false;
    *value = v;
    return true;
}

constexpr int32_t max_resolution = 32768;
constexpr int32_t max_font_size = 1000;

// The first path of the plan that would lead out of its folder (an absolute
// path, a drive or a ".." step); empty while there is none.
std::string bad_path;

// Plan paths are relative to the disk folder or the installation folder and
// stay inside it.
bool path_confined(const std::string& path)
{
    if (path.empty())
        return true;
    if (path[0] == '\\' || path[0] == '/' || path[0] == '~' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        size_t cut = path.find_first_of("\\/", start);
        std::string step = path.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        if (step == "..")
            return false;
        if (cut == std::string::npos)
            return true;
        start = cut + 1;
    }
}

// Records the first path that leads outside; false for it.
bool check_path(const std::string& path)
{
    if (path_confined(path))
        return true;
    if (bad_path.empty())
        bad_path = path;
    return false;
}

// The key matches AUFLOESUNG when it is that word or a leading part of it.
bool is_aufloesung(const std::string& key)
{
    static const char full[] = "AUFLOESUNG";
    return !key.empty() && key.size() <= strlen(full) && strncmp(full, key.c_str(), key.size()) == 0;
}

bool read_entry(const std::vector<std::string>& w, uint32_t program, uint32_t ffp)
{
    InstEntry e{};
    int32_t type = 0;
    if (!read_int(w[1], &type) || type < 1 || type > 3)
        return false;
    e.type = static_cast<uint32_t>(type);
    e.program = program;
    e.ffp = ffp;
    if (!check_path(w[3]) || !check_path(w[4]) || (w.size() == 7 && !check_path(w[6])))
        return false;
    if (!copy_word(e.disk, sizeof e.disk, w[2]) || !copy_word(e.source, sizeof e.source, w[3]) ||
        !copy_word(e.target, sizeof e.target, w[4]))
        return false;
    if (w.size() == 7 && (!copy_word(e.disk2, sizeof e.disk2, w[5]) || !copy_word(e.source2, sizeof e.source2, w[6])))
        return false;
    inst_plan.entries.push_back(e);
    return true;
}

bool read_disk(const std::vector<std::string>& w, const char* start_folder)
{
    InstDisk d{};
    int32_t number = 0;
    if (!read_int(w[1], &number) || !copy_word(d.label, sizeof d.label, w[2]) ||
        !copy_word(d.path, sizeof d.path, w[3]) || !copy_word(d.prompt, sizeof d.prompt, w[4]))
        return false;
    d.number = static_cast<uint32_t>(number);
    if (d.number == 5 && start_folder && !copy_word(d.path, sizeof d.path, start_folder))
        return false;
    // Files are found as path + name: the path ends with a backslash.
    size_t n = strlen(d.path);
    if (n && d.path[n - 1] != '\\' && d.path[n - 1] != '/') {
        if (n + 1 >= sizeof d.path)
            return false;
        d.path[n] = file_separator_for(d.path);
        d.path[n + 1] = 0;
    }
    inst_plan.disks.push_back(d);
    return true;
}

// The two-word settings that hold a path or text.
struct TextKey {
    const char* key;
    char* field;
};

}  // namespace

int inst_plan_line(const char* line, const char* start_folder)
{
    if (!line[0] || line[0] == ';')
        return 0;
    int count = count_words(line);
    std::vector<std::string> w = split_words(line);
    if (w.empty() || static_cast<int>(w.size()) != count)
        return 0;
    std::string key = w[0];
    for (char& c : key)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    if (count == 2) {
        if (key == "DRAGDROP_WINDOW") {
            int32_t v = 0;
            if (!read_int(w[1], &v))
                return 0;
            inst_plan.dragdrop_window = v != 0;
            return 1;
        }
        if (key == "RATIO")
            return read_ratio(w[1], &inst_plan.ratio);
        if (key == "SIZEFONT")
            return read_size(w[1], max_font_size, &inst_plan.size_font);
        if (key == "QVL3_SUBDIR" || key == "TEXTUR_PFAD") {
            if (w[1].size() >= INST_TEXT || !check_path(w[1]))
                return 0;
            (key == "QVL3_SUBDIR" ? inst_plan.folders : inst_plan.texture_paths).push_back(w[1]);
            return 1;
        }
        const TextKey text_keys[] = {
            {"FONT", inst_plan.font},
            {"TEMP_DIR", inst_plan.temp_dir},
            {"SZENEN_PFAD", inst_plan.szenen_pfad},
            {"MATERIAL_PFAD", inst_plan.material_pfad},
            {"FONT_PFAD", inst_plan.font_pfad},
            {"BILD_PFAD", inst_plan.bild_pfad},
            {"ANIMATIONS", inst_plan.animations_pfad},
        };
        for (const TextKey& k : text_keys)
            if (key == k.key)
                return (k.field == inst_plan.font || check_path(w[1])) && copy_word(k.field, INST_TEXT, w[1]);
        return 0;
    }
    if (count == 3 && is_aufloesung(key)) {
        InstResolution r{};
        if (!read_size(w[1], max_resolution, &r.width) || !read_size(w[2], max_resolution, &r.height))
            return 0;
        inst_plan.resolutions.push_back(r);
        return 1;
    }
    if (count == 4 && key == "COPY_DIR") {
        InstEntry e{};
        e.type = 3;
        if (!check_path(w[2]) || !check_path(w[3]))
            return 0;
        if (!copy_word(e.disk, sizeof e.disk, w[1]) || !copy_word(e.source, sizeof e.source, w[2]) ||
            !copy_word(e.target, sizeof e.target, w[3]))
            return 0;
        inst_plan.entries.push_back(e);
        return 1;
    }
    if (count == 5) {
        if (key == "FILE")
            return read_entry(w, 0, 0);
        if (key == "PROGRAMM")
            return read_entry(w, 1, 0);
        if (key == "PROGRAMM_FFP")
            return read_entry(w, 1, 1);
        if (key == "DATENTRAEGER")
            return read_disk(w, start_folder);
        return 0;
    }
    if (count == 7) {
        if (key == "PROGRAMM")
            return read_entry(w, 1, 0);
        if (key == "PROGRAMM_FFP")
            return read_entry(w, 1, 1);
    }
    return 0;
}

namespace {

constexpr long max_plan_size = 1 << 20;

// 1 when the line's key is one of the plan's own: such a line must be
// taken, a line of another key is skipped.
bool known_key(const char* line)
{
    std::vector<std::string> w = split_words(line);
    if (w.empty())
        return false;
    std::string key = w[0];
    for (char& c : key)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    static const char* const keys[] = {
        "DRAGDROP_WINDOW", "RATIO",         "FONT",        "SIZEFONT",  "QVL3_SUBDIR",  "TEMP_DIR",
        "SZENEN_PFAD",     "MATERIAL_PFAD", "TEXTUR_PFAD", "FONT_PFAD", "BILD_PFAD",    "ANIMATIONS",
        "AUFLOESUNG",      "COPY_DIR",      "FILE",        "PROGRAMM",  "PROGRAMM_FFP", "DATENTRAEGER",
    };
    for (const char* k : keys)
        if (key == k)
            return true;
    // A leading part of AUFLOESUNG is that key only in its own form.
    return w.size() == 3 && is_aufloesung(key);
}

// What the whole file shows before its lines are read: a plan is text of
// modest size. 1, or 0 with the message.
int check_plan_file(FILE* f, const char* path, char* error_text)
{
    long size = file_size(f);
    if (size < 0 || size > max_plan_size) {
        snprintf(error_text, INST_ERROR_TEXT, "%s ist kein Installationsplan", path);
        return 0;
    }
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && file_read(text.data(), 1, text.size(), f) != text.size()) {
        snprintf(error_text, INST_ERROR_TEXT, "%s nicht zu lesen", path);
        return 0;
    }
    if (text.find('\0') != std::string::npos) {
        snprintf(error_text, INST_ERROR_TEXT, "%s ist kein Installationsplan", path);
        return 0;
    }
    rewind(f);
    return 1;
}

}  // namespace

int inst_read_plan(const char* path, const char* start_folder, char* error_text)
{
    FILE* f = file_open_read_plain(path);
    if (!f) {
        snprintf(error_text, INST_ERROR_TEXT, "%s nicht da", path);
        return 0;
    }
    if (!check_plan_file(f, path, error_text)) {
        file_close(f);
        return 0;
    }
    bad_path.clear();
    char buffer[INST_LINE + 2];
    bool ok = true;
    int taken = 0;
    int line_number = 0;
    int long_line = 0;  // the first line longer than a plan line
    int bad_line = 0;   // the first line of a plan key that cannot be read
    bool cut = false;   // the last line ends without a line end
    try {
        while (fgets(buffer, sizeof buffer, f)) {
            line_number++;
            size_t n = strlen(buffer);
            bool whole = n > 0 && buffer[n - 1] == '\n';
            if (!whole && !feof(f)) {
                // Longer than a plan line: its rest is not read as a line
                // of its own, and the plan is refused.
                int c;
                while ((c = fgetc(f)) != EOF && c != '\n') {
                }
                if (!long_line)
                    long_line = line_number;
                continue;
            }
            // A plan whose end is missing may have lost entries with it.
            cut = !whole;
            while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
                buffer[--n] = 0;
            int line_taken = inst_plan_line(buffer, start_folder);
            taken += line_taken;
            if (!line_taken && !bad_line && buffer[0] != ';' && known_key(buffer))
                bad_line = line_number;
        }
    } catch (const std::bad_alloc&) {
        snprintf(error_text, INST_ERROR_TEXT, "%s", "kein Speicher");
        ok = false;
    }
    bool read_error = ferror(f) != 0;
    file_close(f);
    if (!ok)
        return 0;
    if (read_error) {
        snprintf(error_text, INST_ERROR_TEXT, "%s nicht zu lesen", path);
        ok = false;
    } else if (!bad_path.empty()) {
        // Every file goes from the disk folder into the installation folder.
        snprintf(error_text, INST_ERROR_TEXT, "%s: Pfad %s zeigt aus dem Ordner heraus", path, bad_path.c_str());
        ok = false;
    } else if (taken == 0) {
        snprintf(error_text, INST_ERROR_TEXT, "%s ist kein Installationsplan", path);
        ok = false;
    } else if (long_line) {
        snprintf(error_text, INST_ERROR_TEXT, "%s: Zeile %d ist länger als %d Zeichen", path, long_line, INST_LINE);
        ok = false;
    } else if (cut) {
        snprintf(error_text, INST_ERROR_TEXT, "%s ist unvollständig", path);
        ok = false;
    } else if (bad_line) {
        snprintf(error_text, INST_ERROR_TEXT, "%s: Zeile %d ist fehlerhaft", path, bad_line);
        ok = false;
    }
    if (!ok)
        inst_plan_reset();
    return ok;
}
