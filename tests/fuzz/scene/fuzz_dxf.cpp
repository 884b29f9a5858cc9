// libFuzzer harness of the DXF import: every input is read as a DXF file
// through the importer, which melts and centres the body. Links
// qvl_animation and qvl_tools.
#include "objects/import/imp_qvl2.h"
#include "tests/fuzz/scene/import_world.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        import_fuzz::setup_world();
        ready = true;
    }
    static std::string path = fuzz_scratch_dir() + "qvl3_fuzz_dxf_" + std::to_string(getpid()) + ".dxf";
    if (!import_fuzz::write_file(path, data, size))
        return 0;
    int status = 0;
    imp_read_qvl2_project(path.c_str(), &status, nullptr, nullptr);
    import_fuzz::clear_world();
    return 0;
}
