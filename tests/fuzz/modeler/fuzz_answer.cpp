// libFuzzer harness: the modeler's side of the command files, reading the
// renderer's answer (bergeb.txt with its signal file bergeb.sem) from a
// scratch temporary folder. Links qvl_modeler.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/kalto_link.h"
#include "modeler/render/rlink.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string dir = fuzz_scratch_dir() + "qvl3_fuzz_answer_" + std::to_string(getpid()) + "/";
    static bool ready = false;
    if (!ready) {
        if (std::system(("mkdir -p " + dir).c_str()) != 0)
            return 0;
        snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", dir.c_str());
        ready = true;
    }
    FILE* f = std::fopen((dir + KALTO_ANSWER_TXT).c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    f = std::fopen((dir + KALTO_ANSWER_SEM).c_str(), "wb");
    if (!f)
        return 0;
    std::fputs(KALTO_SEM_TEXT, f);
    std::fclose(f);
    int status = -1;
    char message[RLINK_MSG_LEN];
    std::memset(message, 'x', sizeof message);
    if (rlink_read_answer(&status, message) && status != RLINK_OK && std::memchr(message, 0, sizeof message) == nullptr)
        __builtin_trap();  // the message must end inside its buffer
    return 0;
}
