// Files, folders and searches, each name through the path mapping.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/path_map.h"
#include "platform/win_kernel.h"

namespace {

DWORD g_last_error = 0;

DWORD error_from_errno()
{
    switch (errno) {
    case ENOENT: return 2;   // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM: return 5;     // ERROR_ACCESS_DENIED
    case EEXIST: return 183;  // ERROR_ALREADY_EXISTS
    default: return 31;       // ERROR_GEN_FAILURE
    }
}

BOOL result(bool ok)
{
    g_last_error = ok ? 0 : error_from_errno();
    return ok ? TRUE : FALSE;
}

DWORD attributes_of(const struct stat& st, const char* name)
{
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    if (name && name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    if (!a)
        a = FILE_ATTRIBUTE_NORMAL;
    return a;
}

}  // namespace

DWORD GetLastError() { return g_last_error; }
void SetLastError(DWORD code) { g_last_error = code; }

FILE* plat_fopen_host(const char* host, const char* mode)
{
    if (!host || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    const bool both = strchr(mode, '+') != nullptr;
    int flags = 0;
    switch (mode[0]) {
    case 'r': flags = both ? O_RDWR : O_RDONLY; break;
    // A file written anew is never one a link points to: whatever stands
    // under the name is what gets written, or nothing.
    case 'w': flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    case 'a': flags = (both ? O_RDWR : O_WRONLY) | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    if (mode[0] == 'w' && strchr(mode, 'x'))
        flags |= O_EXCL;
    // The open itself must not wait: a pipe would hold it until someone
    // came to the other end. Only a plain file is kept; a pipe, device or
    // folder is let go at once.
    int fd = open(host, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    // An appended file is reached through a link only when it is there: a
    // link to nothing does not make one wherever it points.
    if (fd < 0 && errno == ENOENT && mode[0] == 'a')
        fd = open(host, flags | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        return nullptr;
    }
    char stream_mode[4] = {mode[0], 'b', both ? '+' : '\0', '\0'};
    FILE* f = fdopen(fd, stream_mode);
    if (!f)
        close(fd);
    return f;
}

FILE* plat_fopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return plat_fopen_host(plat_map_path(path).c_str(), mode);
}

int plat_access(const char* path, int mode)
{
    if (!path)
        return -1;
    return access(plat_map_path(path).c_str(), mode) == 0 ? 0 : -1;
}

int plat_remove(const char* path) { return path ? remove(plat_map_path(path).c_str()) : -1; }

int plat_folder_usable(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::string host = plat_map_path(path);
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(host.c_str(), R_OK | W_OK | X_OK) == 0 ? 1 : 0;
}

int plat_folder_lock(const char* path)
{
    if (!path || !*path)
        return -1;
    int fd = open(plat_map_path(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void plat_folder_unlock(int handle)
{
    if (handle >= 0)
        close(handle);
}

namespace {

bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int plat_same_file(const char* a, const char* b)
{
    return a && b && same_file(plat_map_path(a), plat_map_path(b)) ? 1 : 0;
}

int plat_mkdir(const char* path) { return path ? mkdir(plat_map_path(path).c_str(), 0755) : -1; }

int plat_set_executable(const char* path)
{
    if (!path)
        return -1;
    std::string host = plat_map_path(path);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    mode_t mode = st.st_mode & 07777;
    if (mode & S_IRUSR)
        mode |= S_IXUSR;
    if (mode & S_IRGRP)
        mode |= S_IXGRP;
    if (mode & S_IROTH)
        mode |= S_IXOTH;
    return chmod(host.c_str(), mode) == 0 ? 0 : -1;
}

BOOL CreateDirectoryA(LPCSTR path, const void*) { return result(path && plat_mkdir(path) == 0); }

DWORD GetFileAttributesA(LPCSTR path)
{
    struct stat st;
    if (!path || stat(plat_map_path(path).c_str(), &st) != 0) {
        g_last_error = error_from_errno();
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string p = path;
    size_t cut = p.find_last_of("\\/");
    return attributes_of(st, (cut == std::string::npos ? p : p.substr(cut + 1)).c_str());
}

// Searches: the pattern's folder is mapped; its last component is matched
// without regard to case, "*.*" matching every name as on Windows.
struct PlatFindHandle {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {

bool fill_find_data(PlatFindHandle* f, WIN32_FIND_DATAA* data)
{
    while (f->next < f->names.size()) {
        const std::string& name = f->names[f->next++];
        struct stat st;
        if (stat((f->folder + "/" + name).c_str(), &st) != 0)
            continue;
        memset(data, 0, sizeof *data);
        data->dwFileAttributes = attributes_of(st, name.c_str());
        auto size = static_cast<uint64_t>(st.st_size);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        uint64_t ft = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
        data->ftLastWriteTime = FILETIME{static_cast<DWORD>(ft), static_cast<DWORD>(ft >> 32)};
        size_t n = std::min(name.size(), sizeof data->cFileName - 1);
        memcpy(data->cFileName, name.data(), n);
        data->cFileName[n] = 0;
        return true;
    }
    return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    std::string p = pattern;
    size_t cut = p.find_last_of("\\/");
    std::string folder_part, mask;
    if (cut == std::string::npos) {
        if (p.size() >= 2 && p[1] == ':') {
            folder_part = p.substr(0, 2);
            mask = p.substr(2);
        } else {
            folder_part = ".";
            mask = p;
        }
    } else {
        folder_part = cut == 0 ? "/" : p.substr(0, cut);
        if (folder_part.size() == 2 && folder_part[1] == ':')
            folder_part += "\\";
        mask = p.substr(cut + 1);
    }
    if (mask == "*.*")
        mask = "*";
    // Only "*" and "?" are wildcards on Windows: a bracket is part of the name.
    std::string glob;
    for (char c : mask) {
        if (c == '[')
            glob += '\\';
        glob += c;
    }
    auto* f = new PlatFindHandle;
    f->folder = plat_map_path(folder_part.c_str());
    if (DIR* d = opendir(f->folder.c_str())) {
        while (dirent* e = readdir(d))
            if (fnmatch(glob.c_str(), e->d_name, FNM_CASEFOLD) == 0)
                f->names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(f->names.begin(), f->names.end());
    if (!fill_find_data(f, data)) {
        delete f;
        g_last_error = 2;
        return INVALID_HANDLE_VALUE;
    }
    return f;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    if (!fill_find_data(static_cast<PlatFindHandle*>(find), data)) {
        g_last_error = 18;  // ERROR_NO_MORE_FILES
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<PlatFindHandle*>(find);
    return TRUE;
}

// Folders.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        g_last_error = error_from_errno();
        return 0;
    }
    DWORD n = static_cast<DWORD>(strlen(cwd));
    if (!buffer || size <= n)
        return n + 1;
    memcpy(buffer, cwd, n + 1);
    return n;
}

// The full form of a path as the suite writes it: relative names are joined to
// the current directory, "." and ".." are resolved by name (".." at the root
// stays there), a trailing separator is kept; nothing is looked up. A drive
// path is joined with backslashes, a host path with slashes. The file part is
// the last component, null when the path ends in a separator.
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part)
{
    if (!path || !*path) {
        g_last_error = 123;  // ERROR_INVALID_NAME
        return 0;
    }
    std::string p = path;
    bool drive = p.size() >= 2 && p[1] == ':';
    bool absolute = drive || p[0] == '/' || p[0] == '\\';
    if (!absolute) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            g_last_error = error_from_errno();
            return 0;
        }
        p = std::string(cwd) + "/" + p;
    }
    char sep = drive ? '\\' : '/';
    std::string full = drive ? p.substr(0, 2) + sep : std::string(1, sep);
    size_t root = full.size();
    size_t i = drive ? 2 : 0;
    while (i <= p.size()) {
        size_t j = std::min(p.find_first_of("\\/", i), p.size());
        std::string comp = p.substr(i, j - i);
        if (comp == "..") {
            size_t cut = full.find_last_of(sep, full.size() - 2);
            full.erase(full.size() > root && cut != std::string::npos && cut + 1 >= root ? cut + 1 : root);
        } else if (!comp.empty() && comp != ".") {
            full += comp + sep;
        }
        i = j + 1;
    }
    char last = p.back();
    if (full.size() > root && last != '/' && last != '\\')
        full.pop_back();  // no separator after a file name
    DWORD n = static_cast<DWORD>(full.size());
    if (!buffer || size <= n)
        return n + 1;
    memcpy(buffer, full.c_str(), n + 1);
    if (file_part) {
        size_t cut = full.find_last_of(sep);
        *file_part = cut + 1 < full.size() ? buffer + cut + 1 : nullptr;
    }
    return n;
}
