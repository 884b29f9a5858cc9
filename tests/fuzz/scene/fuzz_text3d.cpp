// libFuzzer harness: the 3D text's reader of vector fonts (.alp), the input
// being the font; a text of two lines is built from it into a
// fresh body, which is deleted again. Links qvl_geometry.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"
#include "geometry/body_functions.h"
#include "geometry/text3d.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        list_pool_init();
        tree_pool_init();
        obj_classes_reset();
        shell_services_reset();
        tool_services_reset();
        obj_class_init();
        geo_class_init();
        mat_class_init();
        drei_class_init();
        pol_class_init();
        body_tools_install();
        return true;
    }();
    (void)ready;
    // The reader makes the name's extension "alp".
    static const std::string name = fuzz_scratch_dir() + "qvl3_fuzz_text3d_" + std::to_string(getpid()) + ".alp";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    GEO_OBJEKT* body = GEO(obj_create(CLS_DREI_OBJEKT));
    if (!body)
        return 0;
    text3d_build(name.c_str(), "Hi A\nw0.", body);
    obj_delete(OBJ(body));
    return 0;
}
