// The modeler's table of the object model's shell services: installed whole,
// every slot filled.
#include "modeler/app/shell_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "objects/system/services.h"

TEST(ModelerShellServices, InstallFillsEverySlot)
{
    shell_services_reset();
    shell_services_install();
    void (*slots[SHELL_SERVICE_SLOTS])();
    std::memcpy(slots, &shell_svc, sizeof shell_svc);
    for (int i = 0; i < SHELL_SERVICE_SLOTS; i++)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
    shell_services_reset();
}
