// The path mapping (see path_map.h).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path_map.h"

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone; any lstat failure
// reads as absent.
bool exists(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Creates the prefixes from the outside in: "/a/b" yields "", "/a" and "/a/b", with the empty one
// skipped. The results of mkdir are ignored, so folders already there do no harm and a failure
// goes unreported.
void make_dirs(const std::string& path)
{
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty())
            mkdir(cur.c_str(), 0755);
        i = j + 1;
    }
}

std::string drive_root(char letter)
{
    char upper = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
    char lower = static_cast<char>(tolower(static_cast<unsigned char>(letter)));
    std::string var = std::string("QVL3_DRIVE_") + upper;
    const char* v = getenv(var.c_str());
    // A folder named by the variable is returned as it stands and is not created; an empty value
    // counts as unset.
    if (v && *v)
        return v;
    const char* home = getenv("HOME");
    std::string root = std::string(home && *home ? home : "/tmp") + "/.qvl3/drive_" + lower;
    if (!exists(root))
        make_dirs(root);
    return root;
}

// Looks each component up again, without regard to case, where the written
// form does not exist. Components that match nothing stay as written.
std::string fold_lookup(const std::string& path)
{
    // An exact match wins, so the directory scans below run only for a path that is missing as
    // written.
    if (exists(path))
        return path;
    std::string out = path[0] == '/' ? "/" : "";
    size_t i = path[0] == '/' ? 1 : 0;
    // Set once a component has no match: nothing below it can exist either, so the rest is copied
    // unscanned and a new file keeps its written case.
    bool lost = false;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string comp = path.substr(i, j - i);
        if (!comp.empty()) {
            std::string candidate = out + comp;
            if (!lost && !exists(candidate) && comp != "." && comp != "..") {
                DIR* d = opendir(out.empty() ? "." : out.c_str());
                bool found = false;
                if (d) {
                    while (dirent* e = readdir(d))
                        if (strcasecmp(e->d_name, comp.c_str()) == 0) {
                            // Takes the spelling on disk. If several names differ only in case,
                            // the first one readdir returns is used.
                            candidate = out + e->d_name;
                            found = true;
                            break;
                        }
                    closedir(d);
                }
                if (!found)
                    lost = true;
            }
            out = candidate;
            if (j < path.size())
                out += '/';
        } else if (j < path.size() && !out.empty() && out.back() != '/') {
            out += '/';
        }
        i = j + 1;
    }
    return out;
}

std::string g_program_dir;

}  // namespace

std::string plat_map_path(const char* suite_path)
{
    if (!suite_path)
        return std::string();
    std::string p = suite_path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.size() >= 2 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        // "." and ".." are resolved by name, as Windows does; ".." at the
        // drive's root stays there, so no name leads out of the drive's folder.
        std::string rest;
        // Starts right after the colon, so "c:foo" and "c:\foo" map to the same path; there is no
        // current folder per drive. For "c:\a\..\..\b", rest goes "a", "", "", "b".
        size_t i = 2;
        while (i <= p.size()) {
            size_t j = std::min(p.find('/', i), p.size());
            std::string comp = p.substr(i, j - i);
            if (comp == "..") {
                size_t cut = rest.find_last_of('/');
                rest.erase(cut == std::string::npos ? 0 : cut);
            } else if (!comp.empty() && comp != ".") {
                rest += (rest.empty() ? "" : "/") + comp;
            }
            i = j + 1;
        }
        // The loop drops empty components, and with them a trailing slash, so it is put back here.
        if (!rest.empty() && p.back() == '/')
            rest += '/';
        std::string root = drive_root(p[0]);
        p = rest.empty() ? root : root + "/" + rest;
    }
    if (p.empty())
        return p;
    return fold_lookup(p);
}

void plat_set_program_dir(const char* dir) { g_program_dir = dir ? dir : ""; }

std::string plat_program_dir()
{
    if (!g_program_dir.empty())
        return g_program_dir;
    char buf[4096];
    // readlink does not terminate the string; the byte held back leaves room for the zero.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    std::string exe = buf;
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string plat_map_program(const char* program_name)
{
    if (!program_name)
        return std::string();
    std::string name = program_name;
    // Any folder or drive in the name is dropped, since only the program's own folder is searched.
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    for (char& c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // A bare ".exe" is too short to be stripped and stays a name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    std::string path = plat_program_dir() + "/" + name;
    if (access(path.c_str(), X_OK) != 0)
        return std::string();
    // access with X_OK also succeeds for a searchable directory, so the regular file check is
    // needed. stat follows links, so a link to a program counts.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    return path;
}

// Null, or a path ending in a separator, leaves no name and gives 0.
int plat_program_exists(const char* path)
{
    // One rule with WinExec: the program exists when WinExec would find it.
    return plat_map_program(path).empty() ? 0 : 1;
}
