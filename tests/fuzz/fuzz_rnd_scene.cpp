// libFuzzer harness: the renderer's scene reader on scene files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/list.h"
#include "renderer/scene/scnread.h"
#include "renderer/scene/store.h"
#include "fuzz_file.h"

// Passes each input through a scratch file to rnd_scn_read, then deletes the scene and the
// textures so that the next input in the same process starts without them. write_input returns an
// empty path when the file cannot be opened, which ends the run before anything is read.
static std::string write_input(const char* tag, const uint8_t* data, size_t size, const char* suffix = "")
{
    std::string path = fuzz_scratch_dir() + "qvl3_fuzz_" + std::string(tag) + "_" + std::to_string(getpid()) + suffix;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "";
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = list_pool_init() != 0;
    (void)ready;
    std::string path = write_input("rnd_scene", data, size);
    if (path.empty())
        return 0;
    rnd_scn_read(path.c_str());
    rnd_scn_delete();
    rnd_tex_delete_all();
    return 0;
}
