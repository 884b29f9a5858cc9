// The modeler's table of the object model's shell services: installed whole,
// with only the slots it does not support yet left empty.
#include "modeler/app/shell_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "objects/services.h"

TEST(ModelerShellServices, InstallFillsEverySlotButTheUnsupportedOnes)
{
    shell_services_reset();
    shell_services_install();
    void (*slots[SHELL_SERVICE_SLOTS])();
    std::memcpy(slots, &shell_svc, sizeof shell_svc);
    // The slots left empty, by their place in the table.
    ShellServices probe{};
    probe.gui_defer_call = [](DeferredFn, intptr_t) { return 1; };
    void (*empty[SHELL_SERVICE_SLOTS])();
    std::memcpy(empty, &probe, sizeof probe);
    for (int i = 0; i < SHELL_SERVICE_SLOTS; i++) {
        if (empty[i])
            EXPECT_EQ(slots[i], nullptr) << "slot " << i;
        else
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
    }
    shell_services_reset();
}
