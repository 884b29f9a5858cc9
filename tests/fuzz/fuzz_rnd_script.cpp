// libFuzzer harness: the render-script interpreter on arbitrary script
// text, against an empty scene. Everything the commands read or write stays
// in a scratch directory: it is the home directory and, while an input
// runs, the working directory, and
// separators and drive colons in the lines become "_", so every file name
// is relative to it. Pictures are kept small (at most 32 x 32).
// With FUZZ_SCRIPT_SCENE set, that scene file is copied to "s.q3" in the
// scene folder of the scratch home for KALTO_LESE_SZENE to find.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/list.h"
#include "renderer/output/frame_driver.h"
#include "renderer/prog/kalto.h"
#include "renderer/prog/script.h"
#include "renderer/settings.h"
#include "renderer/shading/shade.h"
#include "renderer/scene/store.h"
#include "fuzz_file.h"

namespace {

std::string home;

bool prepare()
{
    setenv("QVL3_HEADLESS", "1", 1);
    home = fuzz_scratch_dir() + "qvl3_fuzz_script_" + std::to_string(getpid()) + "/";
    std::string cmd = "mkdir -p " + home + "szenen";
    if (std::system(cmd.c_str()) != 0)
        return false;
    if (const char* scene = std::getenv("FUZZ_SCRIPT_SCENE")) {
        cmd = std::string("cp '") + scene + "' " + home + "szenen/s.q3";
        if (std::system(cmd.c_str()) != 0)
            return false;
    }
    list_pool_init();
    if (!rnd_script_table_build())
        return false;
    rnd_copy_text(rnd_settings.home_dir, sizeof rnd_settings.home_dir, home.c_str());
    return true;
}

void clamp_picture()
{
    if (rnd_settings.width > 32)
        rnd_settings.width = 32;
    if (rnd_settings.height > 32)
        rnd_settings.height = 32;
}

void run_input(const uint8_t* data, size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = prepare();
    if (!ready)
        return 0;
    // The input runs in the scratch folder; libFuzzer's own files (the
    // corpus, given relative or not, and the artifacts) stay where it was
    // started.
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0 || chdir(home.c_str()) != 0) {
        if (back >= 0)
            close(back);
        return 0;
    }
    run_input(data, size);
    if (fchdir(back) != 0)
        std::abort();
    close(back);
    return 0;
}

namespace {

void run_input(const uint8_t* data, size_t size)
{
    rnd_scn_delete();
    rnd_settings.width = 16, rnd_settings.height = 16;
    rnd_settings.ray_depth = 0;
    rnd_settings.shadows_on = 0;
    rnd_set_antialias_mode(0);
    rnd_settings.half_frame = 0;
    rnd_delete_scene_file = 0;
    rnd_loop_end = 0;
    rnd_scene.camera_needed = 1;
    rnd_picture_name.clear();

    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64; lines++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        int lookup = 0, code = 0;
        char error[RND_SCRIPT_MSG_SIZE] = "";
        std::string result;
        clamp_picture();
        rnd_script_exec_line(rnd_script_table, line.c_str(), &lookup, &code, error, &result);
        clamp_picture();
    }
    // The whole text once more as a script file.
    FILE* f = std::fopen("bscript.txt", "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        char error[RND_SCRIPT_MSG_SIZE] = "";
        if (text.find("KALTO_AUFLOESUNG") == std::string::npos)
            rnd_script_run_file("bscript.txt", error);
    }
    rnd_scn_delete();
    rnd_tex_delete_all();
}

}  // namespace
