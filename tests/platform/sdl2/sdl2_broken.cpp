// Run with the library path leading to an SDL2 without its functions: the
// SDL2 presenter reports no host display depth and refuses to open (saying
// why on standard error), and the program goes on. Exit status 0 when it
// does; a crash or another status otherwise.
#include "platform/presenter.h"

extern const PlatPresenter plat_sdl2_presenter;

int main()
{
    if (plat_sdl2_presenter.display_depth() != 0)
        return 1;
    if (plat_sdl2_presenter.open(64, 48))
        return 2;
    if (plat_sdl2_presenter.open(64, 48))  // asked again: the same answer
        return 3;
    return 0;
}
