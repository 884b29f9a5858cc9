// Whole-file loading for the readers.
#include "renderer/scene/bytes.h"

#include <new>

#include "base/bfile.h"

// Reads a whole file into either kind of byte vector; both rnd_load_file versions empty their
// vector and come here. The size is checked against the limit before memory is taken, and each way
// out after opening closes the file.
template <typename Bytes>
static int load_file(const char* path, Bytes* bytes, size_t max_size)
{
    FILE* file = file_open_read_plain(path);
    if (!file)
        return 0;
    long size = file_size(file);
    if (size < 0) {
        file_close(file);
        return 0;
    }
    if (static_cast<unsigned long>(size) > max_size) {
        file_close(file);
        return -1;
    }
    // The exception stops here and becomes a return code, so callers need no handler for it.
    try {
        bytes->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        file_close(file);
        return RND_LOAD_NO_MEMORY;
    }
    size_t got = size > 0 ? file_read(bytes->data(), 1, static_cast<size_t>(size), file) : 0;
    bool failed = ferror(file) != 0;
    file_close(file);
    if (failed)
        return 0;
    // The size routine answers 1 for an empty file: keep what was there.
    bytes->resize(got);
    // The vector now holds just the bytes really read, which may be fewer than the size announced.
    return 1;
}

int rnd_load_file(const char* path, std::vector<uint8_t>* bytes, size_t max_size)
{
    bytes->clear();
    return load_file(path, bytes, max_size);
}

int rnd_load_file(const char* path, RndFileBytes* bytes, size_t max_size)
{
    bytes->clear();
    return load_file(path, bytes, max_size);
}
