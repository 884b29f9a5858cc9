// Binary file routines over buffered streams.
#include "base/bfile.h"
#include "base/path_sep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/path_map.h"
#include "platform/win_kernel.h"

// Paths are the suite's own (backslashes, drive letters, any case): the
// platform layer maps them to host paths wherever a file is opened.
FILE* file_open_read(const char* path) { return path ? plat_fopen(path, "rb") : nullptr; }
FILE* file_open_update(const char* path) { return path ? plat_fopen(path, "rb+") : nullptr; }
FILE* file_create(const char* path) { return path ? plat_fopen(path, "wb") : nullptr; }
FILE* file_open_append(const char* path) { return path ? plat_fopen(path, "ab") : nullptr; }

int file_close(FILE* stream) { return stream ? std::fclose(stream) : EOF; }

int file_remove(const char* path) { return path && plat_remove(path) == 0 ? 1 : 0; }
int file_exists(const char* path) { return path && plat_access(path, 0) == 0 ? 1 : 0; }

int file_readable(const char* path)
{
    FILE* f = file_open_read(path);
    if (!f)
        return 0;
    file_close(f);
    return 1;
}

int file_is_regular(const char* path)
{
    struct stat st;
    return path && stat(plat_map_path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int file_absent(const char* path)
{
    struct stat st;
    return path && lstat(plat_map_path(path).c_str(), &st) != 0 ? 1 : 0;
}

int file_may_open(const char* path, bool to_create)
{
    return file_is_regular(path) || (to_create && file_absent(path)) ? 1 : 0;
}

FILE* file_open_read_plain(const char* path) { return file_may_open(path, false) ? file_open_read(path) : nullptr; }

char file_separator_for(const char* folder)
{
    if (!folder || strchr(folder, '\\') || !strchr(folder, '/'))
        return '\\';
    return '/';
}

// Nothing to move (or no buffer) moves nothing.
size_t file_read(void* buffer, size_t item_size, size_t item_count, FILE* stream)
{
    if (!buffer || !stream || item_size == 0 || item_count == 0)
        return 0;
    return std::fread(buffer, item_size, item_count, stream);
}

size_t file_write(const void* buffer, size_t item_size, size_t item_count, FILE* stream)
{
    if (!buffer || !stream || item_size == 0 || item_count == 0)
        return 0;
    return std::fwrite(buffer, item_size, item_count, stream);
}

long file_tell(FILE* stream) { return stream ? std::ftell(stream) : -1; }

int file_seek(FILE* stream, long position) { return stream ? std::fseek(stream, position, SEEK_SET) : -1; }

// The size from a seek to the end; the position is put back where it was.
// An empty file has size 0. -1 when the stream cannot seek.
long file_size(FILE* stream)
{
    if (!stream)
        return -1;
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return size;
}

// Two or four raw bytes; 1 when all were read.
static int read_bytes(FILE* stream, unsigned char* bytes, size_t n)
{
    return stream && std::fread(bytes, 1, n, stream) == n ? 1 : 0;
}

static int write_bytes(FILE* stream, const unsigned char* bytes, size_t n)
{
    return stream && std::fwrite(bytes, 1, n, stream) == n ? 1 : 0;
}

int file_read_be16(FILE* stream, uint16_t* value)
{
    if (!value)
        return 0;
    unsigned char b[2];
    if (!read_bytes(stream, b, 2))
        return 0;
    *value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return 1;
}

int file_read_u16(FILE* stream, uint16_t* value)
{
    if (!value)
        return 0;
    unsigned char b[2];
    if (!read_bytes(stream, b, 2))
        return 0;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return 1;
}

// High half first, then the low half, each a big-endian 16-bit value.
int file_read_be32(FILE* stream, uint32_t* value)
{
    uint16_t high, low;
    if (!value || !file_read_be16(stream, &high) || !file_read_be16(stream, &low))
        return 0;
    *value = (static_cast<uint32_t>(high) << 16) | low;
    return 1;
}

int file_read_u32(FILE* stream, uint32_t* value)
{
    if (!value)
        return 0;
    unsigned char b[4];
    if (!read_bytes(stream, b, 4))
        return 0;
    *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
             (static_cast<uint32_t>(b[3]) << 24);
    return 1;
}

int file_write_be16(FILE* stream, uint16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return write_bytes(stream, b, 2);
}

int file_write_u16(FILE* stream, uint32_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return write_bytes(stream, b, 2);
}

int file_write_be32(FILE* stream, uint32_t value)
{
    int high = file_write_be16(stream, static_cast<uint16_t>(value >> 16));
    int low = file_write_be16(stream, static_cast<uint16_t>(value));
    return high && low ? 1 : 0;
}

int file_write_u32(FILE* stream, uint32_t value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return write_bytes(stream, b, 4);
}

// Floats travel as the big-endian image of their IEEE single bits.
int file_read_be_float(FILE* stream, float* value)
{
    uint32_t bits;
    if (!value || !file_read_be32(stream, &bits))
        return 0;
    std::memcpy(value, &bits, sizeof bits);
    return 1;
}

int file_write_be_float(FILE* stream, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return file_write_be32(stream, bits);
}

// ---- Saves through a file beside the target ---------------------------------
namespace {

// Makes the file beside the target, exclusively: it is created new, never
// reached through a link and never a pipe waited on. A plain file left
// there by an earlier save that did not end gives way; anything else under
// the name (a link, a pipe, a folder) stays as it is and refuses the save
// (false). A folder that is missing or takes no new file is left to the
// writer, whose own open fails there and says so (true, nothing made).
bool create_side_file(const std::string& part)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        if (errno != EEXIST)
            return true;
        struct stat st;
        if (lstat(part.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || unlink(part.c_str()) != 0)
            return false;
    }
    return false;
}

}  // namespace

int file_save_allowed(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::string target = plat_map_path(path);
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return 1;
    return S_ISREG(st.st_mode) && access(target.c_str(), W_OK) == 0 ? 1 : 0;
}

FileSave file_save_plan(const char* path, const char* suffix)
{
    FileSave s;
    s.target = plat_map_path(path ? path : "");
    struct stat st;
    if (stat(s.target.c_str(), &st) == 0) {
        // A pipe or a device is no file to save into, nor a folder.
        if (!S_ISREG(st.st_mode))
            return s;
        char real[PATH_MAX];
        if (realpath(s.target.c_str(), real))
            s.target = real;
        s.mode = static_cast<int>(st.st_mode & 07777);
        // A file kept from writing is not replaced behind its back.
        if (access(s.target.c_str(), W_OK) != 0)
            return s;
    }
    std::string part = s.target + suffix;
    if (create_side_file(part))
        s.part = std::move(part);
    return s;
}

int file_save_finish(const FileSave& s, int ok)
{
    if (s.part.empty())
        return 0;
    if (ok && s.mode >= 0 && chmod(s.part.c_str(), static_cast<mode_t>(s.mode)) != 0)
        ok = 0;
    // rename replaces the target in one step: there is always a whole file
    // under its name, the old one or the new one.
    if (ok && std::rename(s.part.c_str(), s.target.c_str()) != 0)
        ok = 0;
    if (!ok)
        unlink(s.part.c_str());
    return ok ? 1 : 0;
}

FILE* file_save_create(FileSave* s, const char* path)
{
    *s = file_save_plan(path);
    if (s->part.empty())
        return nullptr;
    FILE* f = plat_fopen_host(s->part.c_str(), "wb");
    if (!f)
        file_save_finish(*s, 0);
    return f;
}

FILE* file_create_new(const char* path) { return path ? plat_fopen(path, "wbx") : nullptr; }

FILE* file_create_anew(const char* path)
{
    if (!path)
        return nullptr;
    const std::string host = plat_map_path(path);
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        unlink(host.c_str());
    return plat_fopen_host(host.c_str(), "wbx");
}
