// libFuzzer harness: the modeler's reader of qvl3.cfg, the input written as
// qvl3.cfg into a scratch home folder; what was read is written back there
// and read once more. Links qvl_modeler.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/list.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string home = fuzz_scratch_dir() + "qvl3_fuzz_modcfg_" + std::to_string(getpid()) + "/";
    static bool ready = false;
    if (!ready) {
        if (std::system(("mkdir -p " + home).c_str()) != 0)
            return 0;
        list_pool_init();
        snprintf(app.home, sizeof app.home, "%s", home.c_str());
        ready = true;
    }
    FILE* f = std::fopen((home + "qvl3.cfg").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    cfg_read();
    char message[APP_MSG] = {};
    if (cfg_write(message))
        cfg_read();
    cfg_free();
    return 0;
}
