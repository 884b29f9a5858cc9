// libFuzzer harness: the renderer's reader of older object files and their
// material files. The first byte of the input says where the object file
// ends and the material file begins.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/list.h"
#include "renderer/scene/camera.h"
#include "renderer/scene/scnread.h"
#include "renderer/scene/store.h"
#include "fuzz_file.h"

static bool write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(data, 1, size, f);
    return std::fclose(f) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = list_pool_init() != 0;
    (void)ready;
    if (size < 1)
        return 0;
    size_t split = 1 + static_cast<size_t>(data[0]) * 4;
    if (split > size)
        split = size;
    std::string path = fuzz_scratch_dir() + "qvl3_fuzz_rnd_object_" + std::to_string(getpid()) + ".con";
    // The object file starts with its tag so that the reader takes it.
    std::string object = std::string("\0C\0O\0N", 6) + std::string(reinterpret_cast<const char*>(data + 1), split - 1);
    if (!write_file(path, reinterpret_cast<const uint8_t*>(object.data()), object.size()))
        return 0;
    std::string material =
        std::string("\0M\0A\0T", 6) + std::string(reinterpret_cast<const char*>(data + split), size - split);
    if (!write_file(path + ".mat", reinterpret_cast<const uint8_t*>(material.data()), material.size()))
        return 0;
    rnd_scn_read(path.c_str());
    // The same object bytes as a camera file with lights.
    std::string camera = std::string(
                             "\0K\0A\0"
                             "1",
                             6) +
                         object.substr(6);
    if (write_file(path + ".kam", reinterpret_cast<const uint8_t*>(camera.data()), camera.size()))
        rnd_cam_read_file((path + ".kam").c_str());
    rnd_scn_delete();
    rnd_tex_delete_all();
    return 0;
}
