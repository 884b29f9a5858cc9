// The readers take a file name: each input is written to a scratch file of
// the harness first.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline const char* fuzz_input_file(const char* format, const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty())
        path = "/tmp/qvl3_fuzz_" + std::string(format) + "_" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return nullptr;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path.c_str();
}
