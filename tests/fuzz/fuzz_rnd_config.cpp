// libFuzzer harness: the renderer's configuration reader. The input is
// read line by line and, written as qvl3.cfg into a scratch home
// directory, as a whole file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "renderer/config.h"
#include "fuzz_file.h"

// Feeds the input to the configuration parser twice, split into lines through rnd_cfg_line and
// then from disk through rnd_cfg_read, with a reset before, between and after. The hook set on the
// first run traps on a null text or a number outside 0 to RND_FLARE_KEYS - 1, and its strlen walks
// the text to the end.
static void flare_formula(int number, const char* text)
{
    if (number < 0 || number >= RND_FLARE_KEYS || !text)
        __builtin_trap();
    (void)std::strlen(text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string home = fuzz_scratch_dir() + "qvl3_fuzz_cfg_" + std::to_string(getpid()) + "/";
    static bool ready = false;
    if (!ready) {
        std::string cmd = "mkdir -p " + home;
        if (std::system(cmd.c_str()) != 0)
            return 0;
        rnd_flare_formula_hook = flare_formula;
        ready = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    rnd_cfg_reset();
    size_t start = 0;
    // With <= an empty input still gives one empty line, and "a\n" gives "a" and then "" before
    // start reaches 3.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        rnd_cfg_line(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    rnd_cfg_reset();
    FILE* f = std::fopen((home + "qvl3.cfg").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    rnd_cfg_read(home.c_str());
    for (const auto& path : rnd_settings.texture_paths)
        (void)path.size();
    rnd_cfg_reset();
    return 0;
}
