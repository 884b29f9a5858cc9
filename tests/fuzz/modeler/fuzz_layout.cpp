// libFuzzer harness: the reader of the window layout file; its notices go to
// the headless platform's message boxes, which answer at once. What was read
// is written back and read once more. Links qvl_modeler.
#include <cstdint>
#include <cstdlib>

#include "base/list.h"
#include "modeler/layout/layout.h"
#include "platform/testing.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        setenv("QVL3_HEADLESS", "1", 1);
        list_pool_init();
        return true;
    }();
    (void)ready;
    plat_test_reset();
    const char* name = fuzz_input_file("layout", data, size);
    if (!name)
        return 0;
    ListNode* layouts = layout_read_file(name);
    if (!layouts)
        return 0;
    layout_free_list(layout_list);
    layout_list = layouts;
    if (layout_write_file(name))
        layout_free_list(layout_read_file(name));
    layout_free_list(layout_list);
    layout_list = nullptr;
    return 0;
}
