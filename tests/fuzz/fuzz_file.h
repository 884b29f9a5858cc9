// The readers take a file name: each input is written to a scratch file of
// the harness first. The scratch files lie in memory (/dev/shm) where there
// is such a folder: rewriting a file on a disk file system costs a flush of
// its data at every close, which made a file harness several times slower.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The folder of the scratch files, ending with a slash.
inline const std::string& fuzz_scratch_dir()
{
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    return dir;
}

// Writes the bytes into the file; false when it cannot be written.
inline bool fuzz_write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline const char* fuzz_input_file(const char* format, const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty())
        path = fuzz_scratch_dir() + "qvl3_fuzz_" + std::string(format) + "_" + std::to_string(getpid());
    return fuzz_write_file(path, data, size) ? path.c_str() : nullptr;
}
