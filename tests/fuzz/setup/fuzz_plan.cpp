// libFuzzer harness: the installer's plan reader on arbitrary plan text
// (disks, folders, copy jobs and the settings for qvl3.cfg), as a whole file
// and line by line. Links qvl_setup.
#include <cstdint>
#include <string>

#include "setup/inst.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* name = fuzz_input_file("plan", data, size);
    if (!name)
        return 0;
    static const std::string disk = fuzz_scratch_dir() + "qvl3_fuzz_disk/";
    char error[INST_ERROR_TEXT] = {};
    inst_plan_reset();
    inst_read_plan(name, disk.c_str(), error);
    inst_plan_free();
    inst_plan_reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        inst_plan_line(text.substr(start, end - start).c_str(), disk.c_str());
        start = end + 1;
    }
    inst_plan_free();
    return 0;
}
