// libFuzzer harness of the Qvl2 import: the input's first two bytes give the
// length of the imported file, the rest is its material file. Sphere
// questions are answered yes with the fineness 3 and 3. Links qvl_animation
// and qvl_tools.
#include "objects/import/imp_qvl2.h"
#include "tests/fuzz/scene/import_world.h"
#include "tests/fuzz/fuzz_file.h"

namespace {
int yes(void*, const char*) { return 1; }
int fineness(void*, const char*, int, const char* const*, int32_t* v)
{
    v[0] = v[1] = 3;
    return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        import_fuzz::setup_world();
        ready = true;
    }
    if (size < 2)
        return 0;
    size_t first = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
    static std::string path = fuzz_scratch_dir() + "qvl3_fuzz_qvl2_" + std::to_string(getpid());
    static std::string mat = path + ".mat";
    if (!import_fuzz::write_file(path + ".con", data + 2, first) ||
        !import_fuzz::write_file(mat, data + 2 + first, size - 2 - first))
        return 0;
    int status = 0;
    const ImpQuestions expand{yes, fineness, nullptr};
    imp_read_qvl2_project((path + ".con").c_str(), &status, &expand, nullptr);
    import_fuzz::clear_world();
    return 0;
}
