// A program on the platform's entry alone. With QVL3_TEST_REGISTER set it
// registers an entry that ends with 0 only for the command line "a b,c" (the
// arguments joined by blanks, as the window library splits them); without, it
// registers none and the entry must refuse to start.
#include <cstdlib>
#include <cstring>

#include "platform/win_kernel.h"

namespace {

int test_entry(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int)
{
    return instance && !previous && strcmp(command_line, "a b,c") == 0 ? 0 : 3;
}

const int g_registered = getenv("QVL3_TEST_REGISTER") ? plat_register_program_entry(test_entry) : 0;

}  // namespace
